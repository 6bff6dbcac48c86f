#pragma once
// Text files brought in from other cataloguers: the bytes decoded whatever their encoding, and delimited
// rows (CSV, TSV) read field by field, where a damaged row is set aside with its reason and the rest of
// the file still reads.

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The encodings a file can be read with; Detect looks at the bytes.
enum class TTextEncoding { Detect, Utf8, Utf16, Windows1252 };

struct TDecodedText {
    QString Text;
    TTextEncoding Encoding = TTextEncoding::Utf8;
    // Detection found bytes that are not UTF-8 and read the file as Windows-1252.
    bool FellBack = false;
};

// UTF-8 with or without a byte order mark, UTF-16 with one (either byte order); bytes that are not UTF-8
// are read as Windows-1252. A forced encoding is used as it stands (a matching mark is dropped).
TDecodedText DecodeImportText(const QByteArray& bytes, TTextEncoding encoding = TTextEncoding::Detect);
QString EncodingName(TTextEncoding encoding);

// The field delimiter of a delimited text: the one of comma, semicolon and tab that splits the first
// lines alike into the most fields (outside quotes); a comma when none does.
QChar DetectDelimiter(const QString& text);

// One row of a delimited text. `Line` is the line it starts on (1-based); `Error` says why it cannot be
// used, and then `Fields` may be incomplete.
struct TDelimitedRow {
    int Line = 0;
    QStringList Fields;
    QString Error;
};

// Reads rows separated by CR LF, LF or CR; fields may be quoted with doubled quotes and line breaks
// inside. A quote that never ends makes its row an error, and reading goes on at the next line; so does a
// field longer than `MaxFieldLength`. Empty lines are passed over.
class TDelimitedReader {
public:
    static constexpr qsizetype MaxFieldLength = 1 << 20;

    TDelimitedReader(const QString& text, QChar delimiter);
    // The next row; false at the end of the text.
    bool Next(TDelimitedRow& row);

private:
    // Moves to the start of the line after `from`.
    void SkipLine(qsizetype from);
    int LineAt(qsizetype position);

    const QString& FText;
    QChar FDelimiter;
    qsizetype FPos = 0;
    // Line counting goes forward only: the line of FLineAt.
    qsizetype FLineAt = 0;
    int FLine = 1;
};
