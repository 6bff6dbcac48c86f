/*
 * Decodes imported bytes into text and splits delimited text into rows. DecodeImportText picks
 * UTF-16 only on a byte order mark when detecting, and reads bytes that fail as UTF-8 as
 * Windows-1252. DetectDelimiter scores each candidate by running a TDelimitedReader over the first
 * twenty rows. The reader keeps only a reference to the text, so the text must outlive it. Next
 * returns one row per call and moves FPos forward only, which lets line numbers be counted lazily
 * in the same direction.
 */
#include "import/cImportText.h"

#include "model/cCryptStream.h"

#include <QStringDecoder>
#include <array>

TDecodedText DecodeImportText(const QByteArray& bytes, TTextEncoding encoding)
{
    const QByteArrayView view(bytes);
    const bool utf8Mark = view.startsWith("\xEF\xBB\xBF");
    const bool utf16Mark = view.startsWith("\xFF\xFE") || view.startsWith("\xFE\xFF");
    // Detect picks UTF-16 only when a mark of either order is present; otherwise it takes UTF-8
    // with the Windows-1252 fallback below.
    if (encoding == TTextEncoding::Detect)
        encoding = utf16Mark ? TTextEncoding::Utf16 : TTextEncoding::Utf8;
    TDecodedText decoded;
    decoded.Encoding = encoding;
    switch (encoding) {
    case TTextEncoding::Utf16: {
        // Without a mark, the byte order of Windows.
        QStringDecoder decoder(view.startsWith("\xFE\xFF") ? QStringDecoder::Utf16BE
                                                           : QStringDecoder::Utf16LE,
                               QStringDecoder::Flag::Stateless);
        // A forced UTF-16 without a mark reads little-endian. Decoding errors are not checked
        // here, so UTF-16 never falls back.
        decoded.Text = decoder(utf16Mark ? view.sliced(2) : view);
        return decoded;
    }
    case TTextEncoding::Windows1252:
        // The whole view is decoded, so a UTF-8 mark becomes three characters of text.
        decoded.Text = Win1252::Decode(view);
        return decoded;
    case TTextEncoding::Utf8:
    case TTextEncoding::Detect:
        break;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QByteArrayView body = utf8Mark ? view.sliced(3) : view;
    decoded.Text = decoder(body);
    // The fallback also applies when UTF-8 was forced, and Encoding and FellBack change in that
    // case too.
    if (decoder.hasError()) {
        decoded.Text = Win1252::Decode(body);
        decoded.Encoding = TTextEncoding::Windows1252;
        decoded.FellBack = true;
    }
    return decoded;
}

QString EncodingName(TTextEncoding encoding)
{
    switch (encoding) {
    case TTextEncoding::Detect:
        return QStringLiteral("Detect");
    case TTextEncoding::Utf8:
        return QStringLiteral("UTF-8");
    case TTextEncoding::Utf16:
        return QStringLiteral("UTF-16");
    case TTextEncoding::Windows1252:
        return QStringLiteral("Windows-1252");
    }
    // Reached only for a value outside the enumerators.
    return {};
}

QChar DetectDelimiter(const QString& text)
{
    constexpr int LinesLooked = 20;
    const std::array<QChar, 3> candidates{QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t')};
    QChar best = QLatin1Char(',');
    int bestScore = 0;
    // Example: a header "a,b,c" and 19 more rows of three fields give a comma score of 20 × 3 =
    // 60. If the first row holds one field under a candidate, that candidate scores 0. The strict
    // > keeps the earlier candidate on a tie, and when every score is 0 the result is a comma.
    for (QChar candidate : candidates) {
        // Rows that split like the first, weighed by their number of fields; a tie keeps the earlier.
        TDelimitedReader reader(text, candidate);
        TDelimitedRow row;
        qsizetype firstCount = -1;
        int score = 0;
        // Rows with errors still use up one of the twenty, and firstCount comes from the first row
        // without one.
        for (int i = 0; i < LinesLooked && reader.Next(row); ++i) {
            if (!row.Error.isEmpty())
                continue;
            if (firstCount < 0)
                firstCount = row.Fields.size();
            if (firstCount > 1 && row.Fields.size() == firstCount)
                score += int(firstCount);
        }
        if (score > bestScore) {
            best = candidate;
            bestScore = score;
        }
    }
    return best;
}

TDelimitedReader::TDelimitedReader(const QString& text, QChar delimiter) : FText(text), FDelimiter(delimiter)
{}

int TDelimitedReader::LineAt(qsizetype position)
{
    for (; FLineAt < position && FLineAt < FText.size(); ++FLineAt) {
        const QChar c = FText.at(FLineAt);
        if (c == QLatin1Char('\n')
            || (c == QLatin1Char('\r')
                && (FLineAt + 1 >= FText.size() || FText.at(FLineAt + 1) != QLatin1Char('\n'))))
            ++FLine;
    }
    return FLine;
}

void TDelimitedReader::SkipLine(qsizetype from)
{
    // Stops at the first CR or LF from `from` and passes one CR, LF or CR LF. After an error,
    // reading resumes on the line after the row's start, even when a quoted field ran over later
    // lines.
    qsizetype at = from;
    while (at < FText.size() && FText.at(at) != QLatin1Char('\n') && FText.at(at) != QLatin1Char('\r'))
        ++at;
    if (at < FText.size() && FText.at(at) == QLatin1Char('\r'))
        ++at;
    if (at < FText.size() && FText.at(at) == QLatin1Char('\n'))
        ++at;
    FPos = at;
}

bool TDelimitedReader::Next(TDelimitedRow& row)
{
    const qsizetype size = FText.size();
    const QChar* text = FText.constData();
    // Empty lines carry no row.
    while (FPos < size && (text[FPos] == QLatin1Char('\n') || text[FPos] == QLatin1Char('\r')))
        ++FPos;
    if (FPos >= size)
        return false;
    const qsizetype start = FPos;
    // The line is taken after empty lines are skipped, so it is the line where the row's text
    // begins.
    row.Line = LineAt(start);
    row.Fields.clear();
    row.Error.clear();
    QString field;
    qsizetype at = start;
    // Returns true, because a failed row is still a row: Error is set and Fields holds what was
    // read before the failure, so callers must check Error.
    auto fail = [&](const QString& reason) {
        row.Error = reason;
        SkipLine(start);
        return true;
    };
    for (;;) {
        field.clear();
        // A quote opens a field only as its first character; a"b is read unquoted, as it stands.
        if (at < size && text[at] == QLatin1Char('"')) {
            // Quoted: up to the quote that is not doubled.
            ++at;
            for (;;) {
                // indexOf searches the rest of the text, so a quoted field may span line breaks.
                const qsizetype quote = FText.indexOf(QLatin1Char('"'), at);
                if (quote < 0)
                    return fail(QStringLiteral("a quote is not closed"));
                field += QStringView(text + at, quote - at);
                // A doubled quote "" adds one quote and the field goes on.
                if (quote + 1 < size && text[quote + 1] == QLatin1Char('"')) {
                    field += QLatin1Char('"');
                    at = quote + 2;
                } else {
                    at = quote + 1;
                    break;
                }
                // Checked only after a doubled quote; any longer field is caught by the check
                // after the field ends.
                if (field.size() > MaxFieldLength)
                    break;
            }
            // A quoted field that ran over a line end into text that goes on after its closing quote paired
            // its quote with one of a later row: the quote of this row was never closed.
            const bool ended = at >= size || text[at] == FDelimiter || text[at] == QLatin1Char('\n')
                               || text[at] == QLatin1Char('\r');
            // Example: "a, a line break, b" followed by c gives a field with a break that is not
            // followed by a delimiter or line end, so the row fails.
            if (!ended && (field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r'))))
                return fail(QStringLiteral("a quote is not closed"));
            // Otherwise text between the closing quote and the delimiter is kept, as spreadsheets do.
            while (at < size && text[at] != FDelimiter && text[at] != QLatin1Char('\n')
                   && text[at] != QLatin1Char('\r'))
                field += text[at++];
        } else {
            const qsizetype begin = at;
            while (at < size && text[at] != FDelimiter && text[at] != QLatin1Char('\n')
                   && text[at] != QLatin1Char('\r'))
                ++at;
            field = FText.mid(begin, at - begin);
        }
        if (field.size() > MaxFieldLength)
            return fail(QStringLiteral("a field is longer than %1 characters").arg(MaxFieldLength));
        row.Fields << field;
        // A trailing delimiter adds an empty last field: "a,b," gives three fields.
        if (at < size && text[at] == FDelimiter) {
            ++at;
            continue;
        }
        break;
    }
    // At a line end or the end of the text.
    if (at < size && text[at] == QLatin1Char('\r'))
        ++at;
    if (at < size && text[at] == QLatin1Char('\n'))
        ++at;
    // FPos now sits after the row's line end, or at the end of the text.
    FPos = at;
    return true;
}
