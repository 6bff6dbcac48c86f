#pragma once
// The tagged value stream of the collection file: each value is a one-byte tag and a little-endian
// payload; most texts are stored scrambled with an 8-byte XOR key.

#include "model/cCompactText.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <array>
#include <stdexcept>
#include <vector>

// Error of the value stream: running out of bytes, an unexpected tag, an impossible length.
class EStreamRead : public std::runtime_error {
public:
    using runtime_error::runtime_error;
};
// A value the stream cannot hold (a text longer than a 4-byte length).
class EStreamWrite : public std::runtime_error {
public:
    using runtime_error::runtime_error;
};

// The collection file's code page. The five bytes Windows leaves undefined map to the C1 controls of
// the same value, so bytes and characters correspond one to one.
namespace Win1252 {
QString Decode(QByteArrayView bytes);
bool CanEncode(QStringView text);
QByteArray Encode(QStringView text);  // characters without a byte become '?'
// The bytes of a text that the code page holds whole, in one pass; false when a character has no byte.
bool TryEncode(QStringView text, QByteArray& bytes);
}  // namespace Win1252

// 80-bit IEEE extended (tag 5): 64-bit significand with explicit integer bit, then 15-bit exponent
// and sign, little-endian. Converted bit by bit, so it does not depend on the compiler's long double.
std::array<quint8, 10> DoubleToExtended(double v);
double ExtendedToDouble(const quint8* bytes);  // out of double range gives inf or 0, as IEEE rounding would

extern const std::array<quint8, 8> OldScrambleKey;      // files of format version 120 and below
extern const std::array<quint8, 8> CurrentScrambleKey;  // files above 120; always used for writing
QByteArray ScrambleBytes(QByteArray bytes, const std::array<quint8, 8>& key);  // its own inverse

// Writes tagged values into a byte buffer of its own, which Bytes copies and TakeBytes hands over.
class TValueWriter {
public:
    TValueWriter() = default;
    // Room for about that many bytes from the start.
    explicit TValueWriter(qsizetype expectedSize);
    void WriteInteger(qint32 v);  // smallest of tag 2, 3, 4
    void WriteText(const QString& s);
    void WriteScrambled(QAnyStringView s);  // always the current key
    void WriteBoolean(bool v);
    void WriteFloat(double v);
    void WriteDate(double dayNumber);
    void WriteListBegin();
    void WriteListEnd();
    void WriteRaw(QByteArrayView bytes);  // untagged bytes (thumbnail bitmaps)
    qint64 Size() const { return m_size; }
    // What was written so far.
    QByteArray Bytes() const;
    // What was written, taken out; the writer starts again empty.
    QByteArray TakeBytes();

private:
    // Room for n more bytes after what was written; the buffer grows only when it is full, so a value
    // costs a comparison and a copy.
    char* Grow(qsizetype n)
    {
        if (m_out.size() - m_size < n)
            Expand(n);
        char* at = m_data + m_size;
        m_size += n;
        return at;
    }
    void Expand(qsizetype n);
    void WriteTag(int tag);
    void SetPlainBytes(QAnyStringView s);
    template <typename T>
    void WriteLE(T v);
    void WriteAsciiText(QByteArrayView bytes);
    void WriteUtf8Text(QByteArrayView utf8);
    void WriteLength32(int tag, qsizetype n);  // tag and 4-byte length

    QByteArray m_out;  // never shared, so m_data stays valid until the buffer grows
    char* m_data = nullptr;
    qsizetype m_size = 0;  // the bytes written; the rest of m_out is room
    QByteArray m_plain;    // the plain bytes of the scrambled text being written
};

// Reads tagged values from a byte buffer held by the caller. Every read checks the remaining bytes
// before it allocates, so damaged or hostile data gives EStreamRead and nothing worse.
class TValueReader {
public:
    explicit TValueReader(QByteArrayView data);
    explicit TValueReader(QByteArray&&) = delete;  // the reader would outlive its bytes
    void SetFormatVersion(int version);            // picks the scrambling key (default: current)
    qint32 ReadInteger();                          // tags 2, 3, 4
    QString ReadText();                            // tags 6, 12 (Windows-1252), 18 (UTF-16LE), 20 (UTF-8)
    QString ReadScrambled();
    // ReadScrambled for a text the model keeps: a one-byte text goes from the file into its block.
    TCompactText ReadScrambledText();
    bool ReadBoolean();  // true exactly for tag 9; any other tag is read, its payload is not; raises at end
    double ReadFloat();  // tag 5, or an integer (tags 2, 3, 4, 19)
    double ReadDate();   // tag 17, or an integer (tags 2, 3, 4, 19) of whole days
    void ReadListBegin();
    bool EndOfList();  // the next tag is 0; the end of the data is a read error
    void ReadListEnd();
    // Reads an empty list when one comes next and says so; anything else is left to be read.
    bool SkipEmptyList();
    int PeekTag() const;  // -1 at end of data
    qint64 Position() const;
    void SetPosition(qint64 pos);
    qint64 Remaining() const { return m_data.size() - m_pos; }
    QByteArrayView PeekRaw(qint64 n) const;
    void Skip(qint64 n);

private:
    struct TTextValue {
        int Tag;
        QByteArrayView Payload;  // for tag 18 the 2n bytes of UTF-16LE
    };

    void Need(qint64 n) const
    {
        if (n < 0 || n > Remaining())
            ThrowEndOfData();
    }
    [[noreturn]] static void ThrowEndOfData();
    int ReadTag();
    void ExpectTag(int tag);
    template <typename T>
    T ReadLE();
    qint64 ReadIntegerPayload(int tag);  // tags 2, 3, 4 and 19
    TTextValue ReadTextValue();
    QString ScrambledText(const TTextValue& value);

    QByteArrayView m_data;
    qint64 m_pos = 0;
    const std::array<quint8, 8>* m_key = &CurrentScrambleKey;
    // Reused between scrambled texts so that reading one costs one allocation (the result).
    std::vector<char> m_plain;
};
