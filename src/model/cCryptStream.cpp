/*
 * Implements the tagged value stream: TValueWriter appends one-byte tags and little-endian
 * payloads to a buffer it grows itself, and TValueReader walks a byte view held by the caller,
 * throwing EStreamRead when bytes run short or a tag does not fit the value asked for. Texts pass
 * through Windows-1252 helpers built on a 256-entry decode table and a search of the 32 high
 * characters. Scrambled texts are XORed with an 8-byte key, byte i using key[(i + 1) % 8]. The
 * writer always scrambles with the current key; the reader uses whichever key SetFormatVersion
 * picked before the read. Floats travel as 80-bit extended values converted bit by bit.
 */
#include "model/cCryptStream.h"

#include <QStringDecoder>
#include <QtEndian>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

namespace Tag {
// Tag numbers as they appear in the stream; no reader case accepts any other number, except
// ReadBoolean, which takes any tag as false.
constexpr int ListEnd = 0;
constexpr int List = 1;
constexpr int Int8 = 2;
constexpr int Int16 = 3;
constexpr int Int32 = 4;
constexpr int Extended = 5;
constexpr int ShortText = 6;
constexpr int False = 8;
constexpr int True = 9;
constexpr int LongText = 12;
constexpr int Date = 17;
constexpr int WideText = 18;
constexpr int Int64 = 19;
constexpr int Utf8Text = 20;
}  // namespace Tag

using TKey = std::array<quint8, 8>;

// Marks scrambled plain bytes that hold UTF-8 because Windows-1252 cannot hold the text.
constexpr QByteArrayView Utf8Bom("\xEF\xBB\xBF");

// Characters of the bytes 0x80 to 0x9F; the rest of the code page equals its character code.
constexpr char16_t HighChars[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Runs at compile time: bytes 0x80 to 0x9F take their HighChars entry, and every other byte is the
// character of the same code, so 0x41 gives U+0041 and 0xE9 gives U+00E9.
constexpr std::array<char16_t, 256> MakeDecodeTable()
{
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[b] = b >= 0x80 && b < 0xA0 ? HighChars[b - 0x80] : char16_t(b);
    return table;
}
constexpr std::array<char16_t, 256> DecodeTable = MakeDecodeTable();

// The byte of a character, or -1 when the code page has none.
int ByteOf(char32_t c)
{
    // Only the 32 characters between the two plain ranges need the linear search below.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    const auto* found = std::find(std::begin(HighChars), std::end(HighChars), c);
    // The match's position gives the byte, so the entry at index 3 yields 0x83; a character
    // outside the code page, such as U+4E2D or a surrogate half, gives -1.
    return found == std::end(HighChars) ? -1 : int(0x80 + (found - HighChars));
}

char EncodeChar(char32_t c)
{
    const int b = ByteOf(c);
    // Unencodable characters become '?' instead of failing; code that must know uses ByteOf or
    // Win1252::TryEncode.
    return char(b < 0 ? '?' : b);
}

char EncodeQChar(QChar c) { return EncodeChar(c.unicode()); }

// XOR is its own inverse, so the same call scrambles and unscrambles. The key index is offset by
// one: byte 0 uses key[1], byte 7 uses key[0], and byte 8 uses key[1] again.
void ScrambleInPlace(char* bytes, qsizetype n, const TKey& key)
{
    for (qsizetype i = 0; i < n; ++i)
        bytes[i] = char(quint8(bytes[i]) ^ key[(i + 1) % 8]);
}

// ASCII bytes are the same in Windows-1252 and UTF-8, so this test lets texts take the one-byte
// tags 6 and 12.
bool IsAscii(QStringView s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80; });
}

bool IsAscii(QByteArrayView b)
{
    return std::all_of(b.begin(), b.end(), [](char c) { return quint8(c) < 0x80; });
}

// QString::fromUtf8 drops a leading U+FEFF, which belongs to the text; only then the slower decoder.
QString Utf8ToString(QByteArrayView utf8)
{
    if (!utf8.startsWith(Utf8Bom))
        return QString::fromUtf8(utf8);
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(utf8);
}

QString Utf16LEToString(QByteArrayView bytes)
{
    // The integer division drops an odd trailing byte; ReadTextValue always passes an even size
    // for tag 18 because it doubles the stored count.
    QString s(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i)
        s.data()[i] = QChar(qFromLittleEndian<quint16>(bytes.data() + 2 * i));
    return s;
}

// Scrambled texts are mostly stored as UTF-8, so they are taken to Windows-1252 bytes in one pass
// instead of through a QString. For valid UTF-8 the result equals Win1252::Encode of the decoded
// text (a character beyond U+FFFF gives two '?', one for each UTF-16 unit); a malformed byte gives
// one '?'. Writes at most utf8.size() bytes to out and returns how many.
qsizetype Utf8ToWin1252(QByteArrayView utf8, char* out)
{
    const auto* in = reinterpret_cast<const quint8*>(utf8.data());
    const auto* end = in + utf8.size();
    char* const start = out;
    while (in < end) {
        const quint8 lead = *in;
        if (lead < 0x80) {
            *out++ = char(lead);
            ++in;
            continue;
        }
        // The lead byte gives the sequence length: 0xC0 to 0xDF two bytes, 0xE0 to 0xEF three,
        // 0xF0 to 0xF7 four. A stray continuation byte (0x80 to 0xBF) or 0xF8 and above gets 0 and
        // so one '?'.
        const int length = lead >= 0xF8 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        // The mask keeps the lead's payload bits: for length 2 it is 0x7F >> 2 = 0x1F, so lead
        // 0xC3 contributes 0x03.
        char32_t c = lead & (0x7F >> length);
        int taken = 1;
        // Stops at a missing or non-continuation byte without consuming it, so a cut sequence
        // costs one '?' for its lead and the bytes after it are decoded on their own. Example: C3
        // A9 gives c = 0x03 << 6 | 0x29 = 0xE9, written as byte 0xE9.
        while (taken < length && in + taken < end && (in[taken] & 0xC0) == 0x80)
            c = c << 6 | (in[taken++] & 0x3F);
        if (length == 0 || taken < length) {
            *out++ = '?';
            ++in;
            continue;
        }
        in += length;
        // A four-byte sequence is a character above U+FFFF, two UTF-16 units; this '?' stands for
        // the first unit, and EncodeChar finds no byte for c and adds the second.
        if (length == 4)
            *out++ = '?';
        *out++ = EncodeChar(c);
    }
    // A sequence of n bytes yields at most two outputs and n is at least 2 for those, so the count
    // never exceeds the input size.
    return out - start;
}

[[noreturn]] void ThrowUnexpectedTag(int tag)
{
    throw EStreamRead("Unexpected tag " + std::to_string(tag) + " in the value stream");
}

// Converting a normal value adds 16383 - 1023 = 15360 to the stored exponent, so 1.0 with double
// exponent 1023 gets extended exponent 16383.
constexpr int DoubleBias = 1023;
constexpr int ExtendedBias = 16383;
constexpr int DenormalScale = 1074;  // a denormal double is its fraction times 2^-1074
// The extended format stores the leading 1 explicitly at bit 63, where a double leaves it
// implicit; the 52 fraction bits sit just below it after a shift by 11.
constexpr quint64 IntegerBit = quint64(1) << 63;
constexpr quint64 FractionMask = (quint64(1) << 52) - 1;

}  // namespace

QString Win1252::Decode(QByteArrayView bytes)
{
    // One byte gives one UTF-16 unit, so the string is sized once and filled through the table
    // with no growth.
    QString s(bytes.size(), Qt::Uninitialized);
    std::transform(bytes.begin(), bytes.end(), s.data(),
                   [](char b) { return QChar(DecodeTable[quint8(b)]); });
    return s;
}

bool Win1252::CanEncode(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return ByteOf(c.unicode()) >= 0; });
}

QByteArray Win1252::Encode(QStringView text)
{
    // Same length as the text: each UTF-16 unit gives exactly one byte, possibly '?'.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    std::transform(text.begin(), text.end(), bytes.data(), EncodeQChar);
    return bytes;
}

bool Win1252::TryEncode(QStringView text, QByteArray& bytes)
{
    // The result is sized before the loop, so after false the array is only partly written.
    bytes.resize(text.size());
    char* out = bytes.data();
    for (const QChar c : text) {
        const int b = ByteOf(c.unicode());
        if (b < 0)
            return false;
        *out++ = char(b);
    }
    return true;
}

std::array<quint8, 10> DoubleToExtended(double v)
{
    const quint64 bits = std::bit_cast<quint64>(v);
    const int exponent = int((bits >> 52) & 0x7FF);
    const quint64 fraction = bits & FractionMask;
    quint64 significand = 0;
    int biased = 0;
    if (exponent == 0x7FF) {  // inf and NaN keep their payload
        biased = 0x7FFF;
        significand = IntegerBit | (fraction << 11);
    } else if (exponent != 0) {
        // For 1.0, exponent 1023 and fraction 0 give biased 16383 and significand
        // 0x8000000000000000.
        biased = exponent - DoubleBias + ExtendedBias;
        significand = IntegerBit | (fraction << 11);
    } else if (fraction != 0) {  // a denormal double is a normal extended value
        // The fraction is shifted until its top set bit reaches bit 63, where it acts as the
        // explicit integer bit, and the exponent drops by the same shift. The smallest denormal,
        // fraction 1, gives shift 63 and biased 16383 + 63 - 1074 - 63 = 15309, which is 2^63 ×
        // 2^(15309 - 16383 - 63) = 2^-1074.
        const int shift = std::countl_zero(fraction);
        significand = fraction << shift;
        biased = ExtendedBias + 63 - DenormalScale - shift;
    }
    // Zero of either sign leaves exponent and significand 0, so only the sign bit survives; the
    // sign goes to bit 15, above the 15-bit exponent.
    const quint16 signAndExponent = quint16((bits >> 63) << 15 | quint16(biased));
    std::array<quint8, 10> out{};
    // Significand in bytes 0 to 7, then sign and exponent in bytes 8 and 9, each little-endian.
    qToLittleEndian(significand, out.data());
    qToLittleEndian(signAndExponent, out.data() + 8);
    return out;
}

double ExtendedToDouble(const quint8* bytes)
{
    const quint64 significand = qFromLittleEndian<quint64>(bytes);
    const quint16 signAndExponent = qFromLittleEndian<quint16>(bytes + 8);
    const bool negative = signAndExponent >> 15;
    // The value is significand × 2^(exponent - 16383 - 63): exponent 16383 with significand 2^63
    // is 2^63 × 2^-63 = 1.0.
    const int exponent = signAndExponent & 0x7FFF;
    // Exponent 0x7FFF with any bit besides the integer bit is a NaN; the top 52 bits below the
    // integer bit carry over, mirroring the shift by 11 in DoubleToExtended.
    if (exponent == 0x7FFF && (significand & ~IntegerBit) != 0) {
        quint64 fraction = (significand >> 11) & FractionMask;
        if (fraction == 0)  // payload only in the bits a double lacks: still a NaN
            fraction = quint64(1) << 51;
        return std::bit_cast<double>(quint64(negative) << 63 | quint64(0x7FF) << 52 | fraction);
    }
    // ldexp rounds, overflows to inf and underflows to 0 by itself; denormal extended values use
    // the smallest exponent.
    const double magnitude = exponent == 0x7FFF
                                 ? std::numeric_limits<double>::infinity()
                                 : std::ldexp(double(significand), std::max(exponent, 1) - ExtendedBias - 63);
    // The sign is applied last, so a negative extended zero gives -0.0; exponent 0x7FFF with only
    // the integer bit set, or none, gives an infinity.
    return negative ? -magnitude : magnitude;
}

// Several bytes above 0x7F in each key make scrambled texts regularly take the UTF-8 path.
const std::array<quint8, 8> OldScrambleKey = {0x5A, 0xC3, 0x17, 0x9E, 0x41, 0xB8, 0x2D, 0xF0};
const std::array<quint8, 8> CurrentScrambleKey = {0xA7, 0x3C, 0xE1, 0x58, 0x92, 0x0B, 0xD4, 0x6F};

// Non-const data() detaches the array before the XOR in place; applying the call twice with the
// same key returns the input.
QByteArray ScrambleBytes(QByteArray bytes, const std::array<quint8, 8>& key)
{
    ScrambleInPlace(bytes.data(), bytes.size(), key);
    return bytes;
}

// --- TValueWriter ---

TValueWriter::TValueWriter(qsizetype expectedSize)
{
    // A negative estimate gives no room. The whole array counts as space, and m_size marks how
    // much of it holds written bytes.
    m_out.resize(std::max<qsizetype>(expectedSize, 0));
    m_data = m_out.data();
}

void TValueWriter::Expand(qsizetype n)
{
    // Grows to at least double the current size and at least 4096 bytes, or to exactly what one
    // value needs when that is more: with 4096 bytes full, a 10-byte write gives 8192, and a
    // 20000-byte raw block gives 24096.
    m_out.resize(std::max(m_size + n, std::max<qsizetype>(2 * m_out.size(), 4096)));
    // resize may move the data, so the cached pointer is refreshed; a pointer that Grow returned
    // earlier is stale after this.
    m_data = m_out.data();
}

// Copies only the m_size written bytes, never the spare room.
QByteArray TValueWriter::Bytes() const { return QByteArray(m_data, m_size); }

QByteArray TValueWriter::TakeBytes()
{
    // Truncating first drops the spare room so the moved-out array has exactly the written length;
    // the reset fields make the next write start a new buffer through Expand.
    m_out.truncate(m_size);
    QByteArray bytes = std::move(m_out);
    m_out = QByteArray();
    m_data = nullptr;
    m_size = 0;
    return bytes;
}

void TValueWriter::WriteTag(int tag) { *Grow(1) = char(tag); }

template <typename T>
void TValueWriter::WriteLE(T v)
{
    qToLittleEndian(v, Grow(sizeof(T)));
}

void TValueWriter::WriteInteger(qint32 v)
{
    // -128 to 127 take tag 2 and one byte, values within qint16 take tag 3 and two, the rest tag 4
    // and four: 200 is written 03 C8 00 and -5 is written 02 FB.
    if (v >= std::numeric_limits<qint8>::min() && v <= std::numeric_limits<qint8>::max()) {
        WriteTag(Tag::Int8);
        WriteLE(qint8(v));
    } else if (v >= std::numeric_limits<qint16>::min() && v <= std::numeric_limits<qint16>::max()) {
        WriteTag(Tag::Int16);
        WriteLE(qint16(v));
    } else {
        WriteTag(Tag::Int32);
        WriteLE(v);
    }
}

void TValueWriter::WriteText(const QString& s)
{
    // Any non-ASCII text goes as UTF-8 with tag 20, even one that Windows-1252 could hold, such as
    // "café".
    if (IsAscii(s))
        WriteAsciiText(Win1252::Encode(s));
    else
        WriteUtf8Text(s.toUtf8());
}

// The plain bytes of a scrambled text go through a buffer the writer keeps, and a text that scrambles
// to bytes above 0x7F is stored as the UTF-8 of those bytes read as Windows-1252, encoded straight
// into the output: a collection of many texts is written without an allocation per text.
void TValueWriter::WriteScrambled(QAnyStringView s)
{
    // SetPlainBytes leaves Windows-1252 bytes or the marker followed by UTF-8 in m_plain, and the
    // scramble runs over those bytes.
    SetPlainBytes(s);
    ScrambleInPlace(m_plain.data(), m_plain.size(), CurrentScrambleKey);
    // Scrambled bytes that all stay below 0x80 are stored as they are under tag 6 or 12.
    if (IsAscii(QByteArrayView(m_plain))) {
        WriteAsciiText(m_plain);
        return;
    }
    // The first pass only counts: each byte's table character needs one UTF-8 byte below U+0080,
    // two below U+0800 and three otherwise, so byte 0xE9 (U+00E9) counts 2.
    qsizetype length = 0;
    for (const char b : m_plain) {
        const char16_t c = DecodeTable[quint8(b)];
        length += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
    }
    // The counted length is written before Grow so that tag and length precede the payload; the
    // second pass then fills exactly length bytes.
    WriteLength32(Tag::Utf8Text, length);
    char* out = Grow(length);
    // The same table and thresholds as the count, so the bytes written match it; reading turns
    // these back into the scrambled bytes through Utf8ToWin1252.
    for (const char b : m_plain) {
        const char16_t c = DecodeTable[quint8(b)];
        if (c < 0x80) {
            *out++ = char(c);
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else {
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        }
    }
}

// A Windows-1252 text that happens to start with the marker's three characters goes the UTF-8 way,
// so that reading it back cannot mistake it for marked UTF-8.
void TValueWriter::SetPlainBytes(QAnyStringView s)
{
    // One byte per unit of the view is room enough for a successful encoding; the array is cut to
    // the bytes actually written below.
    m_plain.resize(s.size());
    char* out = m_plain.data();
    // Returning false stops the all_of at the first character without a byte, which makes encoded
    // false and discards the partial bytes.
    auto put = [&](char32_t c) {
        const int b = ByteOf(c);
        if (b >= 0)
            *out++ = char(b);
        return b >= 0;
    };
    auto putAll = [&](QStringView chars) {
        return std::all_of(chars.begin(), chars.end(), [&](QChar c) { return put(c.unicode()); });
    };
    // Latin-1 views go byte by byte, UTF-16 views directly, and UTF-8 views are first converted to
    // a QString.
    const bool encoded = s.visit([&](auto chars) {
        if constexpr (std::is_same_v<decltype(chars), QLatin1StringView>)
            return std::all_of(chars.begin(), chars.end(), [&](char c) { return put(uchar(c)); });
        else if constexpr (std::is_same_v<decltype(chars), QStringView>)
            return putAll(chars);
        else
            return putAll(chars.toString());
    });
    m_plain.resize(out - m_plain.data());
    // Fallback: the marker followed by the whole text in UTF-8, so a text with a character such as
    // U+4E2D is stored as EF BB BF and its UTF-8 bytes before scrambling.
    if (!encoded || m_plain.startsWith(Utf8Bom))
        m_plain = Utf8Bom.toByteArray() + s.toString().toUtf8();
}

void TValueWriter::WriteBoolean(bool v) { WriteTag(v ? Tag::True : Tag::False); }

// Tag 5 and the ten extended bytes: eleven bytes per float.
void TValueWriter::WriteFloat(double v)
{
    WriteTag(Tag::Extended);
    const std::array<quint8, 10> extended = DoubleToExtended(v);
    WriteRaw(QByteArrayView(extended.data(), qsizetype(extended.size())));
}

// Dates keep the raw eight bytes of the double rather than the extended form; ReadDate reverses
// this with bit_cast.
void TValueWriter::WriteDate(double dayNumber)
{
    WriteTag(Tag::Date);
    WriteLE(std::bit_cast<quint64>(dayNumber));
}

void TValueWriter::WriteListBegin() { WriteTag(Tag::List); }

void TValueWriter::WriteListEnd() { WriteTag(Tag::ListEnd); }

// Empty input writes nothing, so WriteThumbnail can pass an empty bitmap without a check.
void TValueWriter::WriteRaw(QByteArrayView bytes)
{
    if (!bytes.isEmpty())
        std::memcpy(Grow(bytes.size()), bytes.data(), size_t(bytes.size()));
}

void TValueWriter::WriteAsciiText(QByteArrayView bytes)
{
    // Up to 255 bytes fit tag 6's one-byte length; 256 and more take tag 12 and a four-byte
    // length.
    if (bytes.size() <= 255) {
        WriteTag(Tag::ShortText);
        WriteLE(quint8(bytes.size()));
    } else {
        WriteLength32(Tag::LongText, bytes.size());
    }
    WriteRaw(bytes);
}

void TValueWriter::WriteUtf8Text(QByteArrayView utf8)
{
    WriteLength32(Tag::Utf8Text, utf8.size());
    WriteRaw(utf8);
}

void TValueWriter::WriteLength32(int tag, qsizetype n)
{
    // Compared as an unsigned 64-bit number, so a length above 4294967295 throws instead of being
    // cut by the quint32 cast, and a negative one does too.
    if (quint64(n) > std::numeric_limits<quint32>::max())
        throw EStreamWrite("Text too long for the value stream");
    WriteTag(tag);
    WriteLE(quint32(n));
}

// --- TValueReader ---

TValueReader::TValueReader(QByteArrayView data) : m_data(data) {}

void TValueReader::SetFormatVersion(int version)
{
    // Versions up to 120 use the old key, later ones the current key; the pointer refers to the
    // global arrays, which outlive any reader.
    m_key = version <= 120 ? &OldScrambleKey : &CurrentScrambleKey;
}

qint32 TValueReader::ReadInteger()
{
    // Tag 19 holds eight bytes and is refused rather than narrowed; tags 2, 3 and 4 are
    // sign-extended to 32 bits.
    const int tag = ReadTag();
    if (tag == Tag::Int64)
        ThrowUnexpectedTag(tag);
    return qint32(ReadIntegerPayload(tag));
}

QString TValueReader::ReadText()
{
    const TTextValue value = ReadTextValue();
    // Tags 6 and 12 reach the default and decode one byte per character.
    switch (value.Tag) {
    case Tag::Utf8Text:
        return Utf8ToString(value.Payload);
    case Tag::WideText:
        return Utf16LEToString(value.Payload);
    default:
        return Win1252::Decode(value.Payload);
    }
}

QString TValueReader::ReadScrambled() { return ScrambledText(ReadTextValue()); }

TCompactText TValueReader::ReadScrambledText()
{
    const TTextValue value = ReadTextValue();
    // Only the one-byte tags can be unscrambled directly into a TCompactText; tags 20 and 18 go
    // through ScrambledText.
    if (value.Tag == Tag::ShortText || value.Tag == Tag::LongText) {
        // Unscrambled straight into the text's block, unless a byte needs two (or the text turns out
        // to be marked UTF-8, whose bytes are all two-byte ones there).
        const QByteArrayView payload = value.Payload;
        const TKey& key = *m_key;
        // The fill gives up on a plain byte from 0x80 to 0x9F, the bytes whose characters come
        // from HighChars instead of equalling the byte.
        TCompactText text = TCompactText::FromBytes(payload.size(), [&](char* out) {
            for (qsizetype i = 0; i < payload.size(); ++i) {
                const quint8 plain = quint8(payload[i]) ^ key[(i + 1) % 8];
                if (plain >= 0x80 && plain <= 0x9F)
                    return false;
                out[i] = char(plain);
            }
            // A leading marker is found only after unscrambling, so it is checked once the bytes
            // are in place.
            return !QByteArrayView(out, payload.size()).startsWith(Utf8Bom);
        });
        // An empty result for a non-empty payload is taken as the fill having given up, and the
        // text is decoded the general way below; an empty payload is a real empty text.
        if (!text.isEmpty() || payload.isEmpty())
            return text;
    }
    return TCompactText(ScrambledText(value));
}

QString TValueReader::ScrambledText(const TTextValue& value)
{
    // Most texts are Windows-1252: unscrambled and decoded in one pass, straight into the result.
    const QByteArrayView payload = value.Payload;
    const TKey& key = *m_key;
    auto plainByte = [&](qsizetype i) { return quint8(quint8(payload[i]) ^ key[(i + 1) % 8]); };
    // Unscrambles only the first three bytes to test for the marker, so a plain Windows-1252 text
    // is decoded without a copy of its bytes.
    const bool markedUtf8 = payload.size() >= Utf8Bom.size() && plainByte(0) == quint8(Utf8Bom[0])
                            && plainByte(1) == quint8(Utf8Bom[1]) && plainByte(2) == quint8(Utf8Bom[2]);
    if ((value.Tag == Tag::ShortText || value.Tag == Tag::LongText) && !markedUtf8) {
        QString text(payload.size(), Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(text.data());
        // QString stores UTF-16, so each unscrambled byte's table character is written straight
        // into its storage.
        for (qsizetype i = 0; i < payload.size(); ++i)
            out[i] = DecodeTable[plainByte(i)];
        return text;
    }
    // The remaining cases rebuild the scrambled bytes in m_plain and unscramble them there. Tag 20
    // holds the UTF-8 of those bytes read as Windows-1252, as WriteScrambled writes them, so it is
    // converted back first.
    if (value.Tag == Tag::Utf8Text) {
        m_plain.resize(value.Payload.size());
        // Utf8ToWin1252 writes at most the input size, so the first resize gives room enough and
        // the second trims to the count it returns.
        m_plain.resize(Utf8ToWin1252(value.Payload, m_plain.data()));
    } else if (value.Tag == Tag::WideText) {
        // Tag 18 goes through a QString and back to Windows-1252 bytes, with '?' for characters
        // that have no byte.
        const QByteArray bytes = Win1252::Encode(Utf16LEToString(value.Payload));
        m_plain.assign(bytes.begin(), bytes.end());
    } else {
        // Reached for tags 6 and 12 whose bytes unscramble to the marker; they are copied as
        // stored.
        m_plain.assign(value.Payload.begin(), value.Payload.end());
    }
    ScrambleInPlace(m_plain.data(), qsizetype(m_plain.size()), *m_key);
    const QByteArrayView plain(m_plain.data(), qsizetype(m_plain.size()));
    // After unscrambling, a leading marker means the rest is UTF-8 and the marker is dropped;
    // otherwise each byte is a Windows-1252 character.
    return plain.startsWith(Utf8Bom) ? Utf8ToString(plain.sliced(Utf8Bom.size())) : Win1252::Decode(plain);
}

bool TValueReader::ReadBoolean() { return ReadTag() == Tag::True; }

double TValueReader::ReadFloat()
{
    const int tag = ReadTag();
    // ReadIntegerPayload throws for any tag other than 2, 3, 4 and 19.
    if (tag != Tag::Extended)
        return double(ReadIntegerPayload(tag));
    // PeekRaw checks that ten bytes remain before the conversion reads them; the position moves
    // only afterwards.
    const double v = ExtendedToDouble(reinterpret_cast<const quint8*>(PeekRaw(10).data()));
    m_pos += 10;
    return v;
}

double TValueReader::ReadDate()
{
    const int tag = ReadTag();
    // A date stored as an integer counts whole days, with no time of day.
    return tag == Tag::Date ? std::bit_cast<double>(ReadLE<quint64>()) : double(ReadIntegerPayload(tag));
}

void TValueReader::ReadListBegin() { ExpectTag(Tag::List); }

bool TValueReader::EndOfList()
{
    // A list that runs into the end of the data is damage, not an empty remainder.
    const int tag = PeekTag();
    if (tag < 0)
        throw EStreamRead("list not terminated");
    return tag == Tag::ListEnd;
}

void TValueReader::ReadListEnd() { ExpectTag(Tag::ListEnd); }

bool TValueReader::SkipEmptyList()
{
    // Looks at the two bytes directly rather than through ReadTag, so nothing is consumed unless
    // they are exactly tag 1 then tag 0.
    if (Remaining() < 2 || quint8(m_data[m_pos]) != Tag::List || quint8(m_data[m_pos + 1]) != Tag::ListEnd)
        return false;
    m_pos += 2;
    return true;
}

int TValueReader::PeekTag() const { return m_pos < m_data.size() ? quint8(m_data[m_pos]) : -1; }

qint64 TValueReader::Position() const { return m_pos; }

void TValueReader::SetPosition(qint64 pos)
{
    // A position equal to the size is allowed: it is the end, where the next read throws.
    if (pos < 0 || pos > m_data.size())
        throw EStreamRead("Position outside the value stream");
    m_pos = pos;
}

QByteArrayView TValueReader::PeekRaw(qint64 n) const
{
    // Need rejects a negative n as well as one past the end; the position does not move.
    Need(n);
    return m_data.sliced(m_pos, n);
}

void TValueReader::Skip(qint64 n)
{
    Need(n);
    m_pos += n;
}

void TValueReader::ThrowEndOfData() { throw EStreamRead("Unexpected end of the value stream"); }

int TValueReader::ReadTag()
{
    Need(1);
    return quint8(m_data[m_pos++]);
}

void TValueReader::ExpectTag(int tag)
{
    const int found = ReadTag();
    if (found != tag)
        ThrowUnexpectedTag(found);
}

template <typename T>
T TValueReader::ReadLE()
{
    Need(sizeof(T));
    const T v = qFromLittleEndian<T>(m_data.data() + m_pos);
    m_pos += sizeof(T);
    return v;
}

// Each width is read as a signed value and widened, so byte 0xFF under tag 2 gives -1.
qint64 TValueReader::ReadIntegerPayload(int tag)
{
    switch (tag) {
    case Tag::Int8:
        return ReadLE<qint8>();
    case Tag::Int16:
        return ReadLE<qint16>();
    case Tag::Int32:
        return ReadLE<qint32>();
    case Tag::Int64:
        return ReadLE<qint64>();
    default:
        ThrowUnexpectedTag(tag);
    }
}

TValueReader::TTextValue TValueReader::ReadTextValue()
{
    const int tag = ReadTag();
    qint64 size = 0;
    switch (tag) {
    case Tag::ShortText:
        // Tag 6 has a one-byte length, so its payload is at most 255 bytes.
        size = ReadLE<quint8>();
        break;
    case Tag::LongText:
    case Tag::Utf8Text:
        size = ReadLE<quint32>();
        break;
    case Tag::WideText:
        // Tag 18 stores a count of UTF-16 units; doubling in 64 bits keeps the largest count from
        // overflowing.
        size = 2 * qint64(ReadLE<quint32>());
        break;
    default:
        ThrowUnexpectedTag(tag);
    }
    // PeekRaw checks that the payload fits before the position moves; the returned view points
    // into the caller's data and lasts only as long as that data.
    const QByteArrayView payload = PeekRaw(size);
    m_pos += size;
    return {tag, payload};
}
