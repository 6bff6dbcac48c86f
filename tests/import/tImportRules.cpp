// The rules single values and delimited rows of other cataloguers' files are read by, as tables.

#include "import/cImportFields.h"
#include "import/cImportText.h"

#include <gtest/gtest.h>

namespace {

// A trailing group with "#" and a number is split off. The series is everything before the last ",
// #" or " #", and the number is kept as text ("0.5", "1-3"). Parentheses without "#" stay in the
// title, as does a group with no title before it.
TEST(ImportFields, SeriesInTitles)
{
    const struct {
        const char* Text;
        const char* Title;
        const char* Series;
        const char* Number;
    } cases[] = {
        {"Dune (Dune Chronicles, #1)", "Dune", "Dune Chronicles", "1"},
        {"Dune Messiah (Dune Chronicles #2)", "Dune Messiah", "Dune Chronicles", "2"},
        {"Guards! Guards! (Discworld, #8; City Watch, #1)", "Guards! Guards!", "Discworld, #8; City Watch",
         "1"},
        {"The Hobbit (Middle-earth Universe, #0.5)", "The Hobbit", "Middle-earth Universe", "0.5"},
        {"Foundation (Foundation, #1-3)", "Foundation", "Foundation", "1-3"},
        {"Brave New World (Annotated)", "Brave New World (Annotated)", "", ""},
        {"Catch-22", "Catch-22", "", ""},
        {"(#3)", "(#3)", "", ""},
    };
    for (const auto& c : cases) {
        const TSeriesTitle split = SplitSeriesTitle(QString::fromUtf8(c.Text));
        EXPECT_EQ(split.Title, QString::fromUtf8(c.Title)) << c.Text;
        EXPECT_EQ(split.Series, QString::fromUtf8(c.Series)) << c.Text;
        EXPECT_EQ(split.Number, QString::fromUtf8(c.Number)) << c.Text;
    }
}

// The cleaning strips wrappers (="…", brackets, surrounding words) and the hyphens and spaces
// between digits, and upper-cases a final x. A result that is not a 10- or 13-character ISBN, such
// as 5 or 15 digits, gives an empty string.
TEST(ImportFields, IsbnsCleaned)
{
    const std::pair<const char*, const char*> cases[] = {
        {"=\"0441172717\"", "0441172717"},
        {"[0441172717]", "0441172717"},
        {"978-0-441-17271-9", "9780441172719"},
        {"0 306 40615 x", "030640615X"},
        {"=\"\"", ""},
        {"12345", ""},
        {"ISBN 0441172717 (pbk.)", "0441172717"},
        {"044117271700000", ""},
    };
    for (const auto& [text, isbn] : cases)
        EXPECT_EQ(CleanIsbn(QString::fromUtf8(text)), QString::fromUtf8(isbn)) << text;
}

// Stars are doubled (4.5 → 9, 0.5 → 1). Ten is taken as it is, and hundred is divided by ten (85 →
// 9). A tiny non-zero value like 3 still gives 1. Zero, out-of-range, negative and non-numeric
// texts give no rating.
TEST(ImportFields, RatingsScaledToTen)
{
    const struct {
        const char* Text;
        TRatingScale Scale;
        std::optional<int> Rating;
    } cases[] = {
        {"5", TRatingScale::Stars, 10},   {"4.5", TRatingScale::Stars, 9}, {"0.5", TRatingScale::Stars, 1},
        {"0", TRatingScale::Stars, {}},   {"6", TRatingScale::Stars, {}},  {"", TRatingScale::Stars, {}},
        {"7", TRatingScale::Ten, 7},      {"10", TRatingScale::Ten, 10},   {"11", TRatingScale::Ten, {}},
        {"85", TRatingScale::Hundred, 9}, {"3", TRatingScale::Hundred, 1}, {"nan", TRatingScale::Ten, {}},
        {"inf", TRatingScale::Stars, {}}, {"-2", TRatingScale::Ten, {}},   {"four", TRatingScale::Stars, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScaleRating(QString::fromUtf8(c.Text), c.Scale), c.Rating) << c.Text;
}

// Only the parts present are filled in, with 0 for an unknown month or day. Year-first, day-dotted
// and month-first forms are read. Impossible days and months, year 0, month names and empty text
// give nothing.
TEST(ImportFields, DatesAsTheirKnownParts)
{
    const struct {
        const char* Text;
        bool Valid;
        int Year, Month, Day;
    } cases[] = {
        {"1965", true, 1965, 0, 0},
        {"2021/03/14", true, 2021, 3, 14},
        {"2021-03", true, 2021, 3, 0},
        {"14.03.2021", true, 2021, 3, 14},
        {"03/14/2021", true, 2021, 3, 14},
        {"2019-06-10T12:00:00", true, 2019, 6, 10},
        {"2021-02-30", false, 0, 0, 0},
        {"2021-13", false, 0, 0, 0},
        {"March 2021", false, 0, 0, 0},
        {"0000", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const std::optional<TDateParts> parts = ParseImportDate(QString::fromUtf8(c.Text));
        // ASSERT stops the test at the first case whose validity is wrong, before parts is read.
        ASSERT_EQ(parts.has_value(), c.Valid) << c.Text;
        if (parts) {
            EXPECT_EQ(parts->Year, c.Year) << c.Text;
            EXPECT_EQ(parts->Month, c.Month) << c.Text;
            EXPECT_EQ(parts->Day, c.Day) << c.Text;
        }
    }
}

// Numbers from outside that do not fit give no value rather than a wrapped or clamped one.
TEST(ImportFields, WholeNumbersThatFit)
{
    const int max = std::numeric_limits<qint32>::max();
    const struct {
        const char* Text;
        std::optional<int> Value;
    } cases[] = {
        {"535", 535}, {" +12 ", 12}, {"2147483647", max}, {"2147483648", {}}, {"99999999999", {}},
        {"-1", {}},   {"1e3", {}},   {"12.5", {}},        {"", {}},           {"0x10", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseWholeNumber(QString::fromUtf8(c.Text), 0, max), c.Value) << c.Text;
}

TEST(ImportText, EncodingsDetected)
{
    const QString text = QStringLiteral("Título;Müller");
    // fromRawData makes no copy, so the bytes stay valid only while text lives, which is the whole
    // test.
    const QByteArray utf16 =
        QByteArray::fromRawData(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    QByteArray utf16be;
    // The big-endian bytes are built by hand, high byte first.
    for (char16_t c : text.toStdU16String())
        utf16be += char(c >> 8), utf16be += char(c & 0xFF);
    const struct {
        const char* Name;
        QByteArray Bytes;
        TTextEncoding Encoding;
        bool FellBack;
    } cases[] = {
        {"UTF-8", text.toUtf8(), TTextEncoding::Utf8, false},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + text.toUtf8(), TTextEncoding::Utf8, false},
        {"UTF-16 LE with mark", "\xFF\xFE" + utf16, TTextEncoding::Utf16, false},
        {"UTF-16 BE with mark", "\xFE\xFF" + utf16be, TTextEncoding::Utf16, false},
        {"Windows-1252", QByteArray("T\xEDtulo;M\xFCller"), TTextEncoding::Windows1252, true},
    };
    for (const auto& c : cases) {
        const TDecodedText decoded = DecodeImportText(c.Bytes);
        EXPECT_EQ(decoded.Text, text) << c.Name;
        EXPECT_EQ(decoded.Encoding, c.Encoding) << c.Name;
        EXPECT_EQ(decoded.FellBack, c.FellBack) << c.Name;
    }
}

// One row object is reused. Next fills it and returns false at the end, and each row is copied
// into the list.
QList<TDelimitedRow> ReadAll(const QString& text, QChar delimiter = QLatin1Char(','))
{
    TDelimitedReader reader(text, delimiter);
    QList<TDelimitedRow> rows;
    TDelimitedRow row;
    while (reader.Next(row))
        rows << row;
    return rows;
}

// LF, CR LF and CR all end a row, and a missing last line end still yields the row. Empty lines
// give no row. A quoted field keeps its delimiters and line breaks, and doubled quotes become one.
TEST(ImportText, DelimitedRowsWithQuotesAndLineEnds)
{
    const struct {
        const char* Name;
        const char* Text;
        QList<QStringList> Rows;
    } cases[] = {
        {"LF", "a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}},
        {"CR LF, no last line end", "a,b\r\nc,d", {{"a", "b"}, {"c", "d"}}},
        {"CR", "a,b\rc,d\r", {{"a", "b"}, {"c", "d"}}},
        {"empty lines passed over", "a\n\n\r\nb\n", {{"a"}, {"b"}}},
        {"doubled quotes", "\"say \"\"hi\"\"\",x\n", {{"say \"hi\"", "x"}}},
        {"line break in quotes", "\"one\r\ntwo\",x\ny,z\n", {{"one\r\ntwo", "x"}, {"y", "z"}}},
        {"delimiter in quotes", "\"a,b\",c\n", {{"a,b", "c"}}},
        {"empty fields", ",,\n", {{"", "", ""}}},
    };
    for (const auto& c : cases) {
        const QList<TDelimitedRow> rows = ReadAll(QString::fromUtf8(c.Text));
        ASSERT_EQ(rows.size(), c.Rows.size()) << c.Name;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].Fields, c.Rows[i]) << c.Name;
            EXPECT_TRUE(rows[i].Error.isEmpty()) << c.Name;
        }
    }
}

// A damaged row is set aside with its line and reason; the rows after it still read.
TEST(ImportText, DamagedRowsSetAsideAlone)
{
    // One character over the cap makes the field too long.
    const QString big = QString(TDelimitedReader::MaxFieldLength + 1, QLatin1Char('x'));
    const struct {
        const char* Name;
        QString Text;
        int BadLine;
        const char* Reason;
    } cases[] = {
        {"quote never closed", QStringLiteral("a,b\n\"open,c\nd,e\n"), 2, "a quote is not closed"},
        {"quote closed rows later", QStringLiteral("a,b\n\"open,c\nd,\"e\"\nf,g\n"), 2,
         "a quote is not closed"},
        {"field over the cap", QStringLiteral("a,b\n") + big + QStringLiteral(",c\nd,e\n"), 2, "longer than"},
    };
    for (const auto& c : cases) {
        const QList<TDelimitedRow> rows = ReadAll(c.Text);
        // At least the good first row, the damaged one and one good row after it.
        ASSERT_GE(rows.size(), 3) << c.Name;
        EXPECT_EQ(rows[1].Line, c.BadLine) << c.Name;
        EXPECT_TRUE(rows[1].Error.contains(QLatin1String(c.Reason)))
            << c.Name << ": " << qPrintable(rows[1].Error);
        EXPECT_EQ(rows.last().Fields.first(), rows.last().Line == 4 ? "f" : "d") << c.Name;
        EXPECT_TRUE(rows.last().Error.isEmpty()) << c.Name;
    }
}

TEST(ImportText, DelimiterDetected)
{
    // A tab-delimited line containing commas still gives tab.
    EXPECT_EQ(DetectDelimiter(QStringLiteral("a\tb,c\td\n1\t2,3\t4\n")), QLatin1Char('\t'));
    // The comma inside quotes is not counted, so semicolon wins.
    EXPECT_EQ(DetectDelimiter(QStringLiteral("a;b;c\n\"1,5\";2;3\n")), QLatin1Char(';'));
    // One comma and one semicolon per line: the tie goes to comma, which is also what a
    // single-column text gets.
    EXPECT_EQ(DetectDelimiter(QStringLiteral("a,b;c\n1,2;3\n")), QLatin1Char(','));
    EXPECT_EQ(DetectDelimiter(QStringLiteral("title\nDune\n")), QLatin1Char(','));
}

}  // namespace
