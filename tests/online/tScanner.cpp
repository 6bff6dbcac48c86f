// Barcode scanner input: decoding CueCat scans, ISBNs from barcodes, and telling timed keystrokes of a
// scanner from typing on several keyboard layouts.

#include "edit/cIsbnCheck.h"
#include "online/cCueCat.h"
#include "online/cScannerInput.h"

#include <gtest/gtest.h>

#include <QFile>

static void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// The rows of a tab-separated test data file, without its header; empty (and the test skipped by the
// caller) when the shared test data is absent.
QList<QStringList> TestData(const QString& name)
{
    QFile file(qEnvironmentVariable("TOMEKEEP_TESTDATA") + QLatin1Char('/') + name);
    QList<QStringList> rows;
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    file.readLine();
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).chopped(1);
        if (!line.isEmpty())
            rows << line.split(QLatin1Char('\t'));
    }
    return rows;
}

TEST(CueCat, EveryPublishedScanDecodesToItsIsbnOrTheMessage)
{
    const QList<QStringList> rows = TestData("cuecat/cuecat-scans.tsv");
    if (rows.isEmpty())
        GTEST_SKIP() << "shared test data cuecat/cuecat-scans.tsv is absent";
    for (const QStringList& row : rows) {
        const QString raw = row.value(1);
        EXPECT_EQ(DecodeScannerField(raw, 2), row.value(3)) << row.value(0).toStdString();
        EXPECT_EQ(DecodeScannerField(raw, 3), row.value(5)) << row.value(0).toStdString();
        // The same without the leading dot.
        EXPECT_EQ(DecodeScannerField(raw.mid(1), 3), row.value(5)) << row.value(0).toStdString();
        const TScanResult scan = ReadCueCatScan(raw + QLatin1Char('\r'));
        EXPECT_EQ(scan.Isbn, row.value(6)) << row.value(0).toStdString();
        if (!scan.Accepted()) {
            EXPECT_EQ(scan.Message(),
                      QStringLiteral("Sorry, %1 is not an ISBN barcode.\r\nPlease scan the code "
                                     "that starts with 978.")
                          .arg(scan.Data));
        }
    }
}

TEST(CueCat, FieldsDecodeInGroupsOfFourWithPadding)
{
    // "IBN" is "cGen"; "=" pads a group to one or two bytes.
    EXPECT_EQ(DecodeScannerField(".x.cGen.", 2), "IBN");
    EXPECT_EQ(DecodeScannerField(".x.cGen", 2), "IBN");
    EXPECT_EQ(DecodeScannerField(".x.cG==.", 2), "I");
    EXPECT_EQ(DecodeScannerField(".x.cGe=.", 2), "IB");
    EXPECT_EQ(DecodeScannerField(".x.cGenXY.", 2), "IBN");
    EXPECT_EQ(DecodeScannerField(".x.", 3), "");
    EXPECT_EQ(DecodeScannerField("", 3), "");
}

TEST(CueCat, CheckDigitsAndQueryIsbns)
{
    const QList<QStringList> rows = TestData("isbn/isbn-cases.tsv");
    if (rows.isEmpty())
        GTEST_SKIP() << "shared test data isbn/isbn-cases.tsv is absent";
    int checked = 0;
    for (const QStringList& row : rows) {
        if (row.value(1) == u"isbn10_check_digit") {
            const QString input = row.value(2);
            const QString expected = row.value(4).isEmpty() ? input : input + row.value(4);
            EXPECT_EQ(AppendIsbnCheckDigit(input), expected) << row.value(0).toStdString();
            ++checked;
        } else if (row.value(1) == u"same_isbn") {
            EXPECT_EQ(SameIsbn(row.value(2), row.value(3)), row.value(4) == u"true")
                << row.value(0).toStdString();
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

TEST(CueCat, TextsThatAreNotNineDigitsKeepTheirForm)
{
    struct {
        const char* In;
        const char* CheckDigit;
        const char* Query;
    } cases[] = {
        {"080442957", "080442957X", "080442957"},
        {"978-0-306-40615-7", "978-0-306-40615-7", "0306406152"},
        {"9780306406157", "9780306406157", "0306406152"},
        {"978ABCDEFGHI", "978ABCDEFGHI", "978"},
        {"ABCDEFGHI", "ABCDEFGHI", ""},
        {"9791234567896", "9791234567896", "9791234567896"},
        {"0-306-40615-x", "0-306-40615-x", "030640615X"},
        {"", "", ""},
        {"12345678", "12345678", "12345678"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppendIsbnCheckDigit(c.In), c.CheckDigit) << c.In;
        EXPECT_EQ(IsbnForQuery(c.In), c.Query) << c.In;
    }
    EXPECT_TRUE(SameIsbn("0306406152", "978-0-306-40615-7"));
    EXPECT_FALSE(SameIsbn("", ""));
    EXPECT_FALSE(SameIsbn("0306406152", "0306406153"));
}

TEST(CueCat, BarcodesReadByPlainScanners)
{
    struct {
        const char* Digits;
        const char* Isbn;
    } cases[] = {
        {"9780306406157", "0306406152"},
        {"978030640615751500", "0306406152"},  // five-digit add-on
        {"978030640615712", "0306406152"},     // two-digit add-on
        {"9791234567896", "9791234567896"},    // no ISBN-10 exists
        {"9780306406158", ""},                 // wrong check digit
        {"0306406152", "0306406152"},
        {"080442957x", "080442957X"},
        {"0306406153", ""},
        {"4006381333931", ""},  // a grocery EAN
        {"691839000011", ""},   // UPC-A
        {"97803064061", ""},
    };
    for (const auto& c : cases) {
        const TScanResult scan = ReadBarcodeDigits(c.Digits);
        EXPECT_EQ(scan.Isbn, c.Isbn) << c.Digits;
        EXPECT_EQ(scan.Data, c.Digits);
    }
}

// Key presses as an X11 keyboard sends them: the physical key's code and the text of the layout.
struct TLayout {
    const char* Name;
    QString Digits;  // what the keys 1..9, 0 type without Shift
    int Keys[10];    // their Qt key codes
};
const TLayout US{"US",
                 "1234567890",
                 {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5, Qt::Key_6, Qt::Key_7, Qt::Key_8,
                  Qt::Key_9, Qt::Key_0}};
const TLayout French{"French",
                     QString::fromUtf8("&\xC3\xA9\"'(-\xC3\xA8_\xC3\xA7\xC3\xA0"),
                     {Qt::Key_Ampersand, Qt::Key_Eacute, Qt::Key_QuoteDbl, Qt::Key_Apostrophe,
                      Qt::Key_ParenLeft, Qt::Key_Minus, Qt::Key_Egrave, Qt::Key_Underscore, Qt::Key_Ccedilla,
                      Qt::Key_Agrave}};
const TLayout German{"German",
                     "1234567890",
                     {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5, Qt::Key_6, Qt::Key_7, Qt::Key_8,
                      Qt::Key_9, Qt::Key_0}};

TKeyPress DigitKey(const TLayout& layout, QChar digit, qint64 time)
{
    const int index = digit == u'0' ? 9 : digit.digitValue() - 1;
    return {time, layout.Keys[index], QString(layout.Digits.at(index)), quint32(10 + index), 0, false};
}
TKeyPress Enter(qint64 time) { return {time, Qt::Key_Return, "\r", 36, 0, false}; }
TKeyPress Letter(QChar c, qint64 time) { return {time, c.toUpper().unicode(), QString(c), 40, 0, false}; }

// Feeds the presses and notes what reaches the controls and what was scanned.
struct TRun {
    QString Typed;
    QStringList Scans;
};
TRun Feed(TScannerInput& input, const QList<TKeyPress>& keys, qint64 idleAt = -1)
{
    TRun run;
    input.OnScan = [&](const TScan& scan) { run.Scans << (scan.CueCat ? "cuecat:" : "") + scan.Raw; };
    const auto take = [&](const TKeyVerdict& verdict) {
        for (const TKeyPress& key : verdict.Replay)
            run.Typed += key.Text;
    };
    for (const TKeyPress& key : keys) {
        const TKeyVerdict verdict = input.Key(key);
        take(verdict);
        if (!verdict.Swallow)
            run.Typed += key.Text;
    }
    if (idleAt >= 0)
        take(input.Idle(idleAt));
    return run;
}

QList<TKeyPress> Burst(const TLayout& layout, const QString& digits, qint64 start, int gap)
{
    QList<TKeyPress> keys;
    for (QChar c : digits) {
        keys << DigitKey(layout, c, start);
        start += gap;
    }
    return keys;
}

TEST(ScannerInput, FastDigitBurstsAreScansOnEveryLayoutAndTypingStaysTyping)
{
    for (const TLayout* layout : {&US, &French, &German}) {
        SCOPED_TRACE(layout->Name);
        TScannerInput input;
        input.Listening = [] { return true; };
        QList<TKeyPress> scan = Burst(*layout, "9780306406157", 1000, 8);
        scan << Enter(1000 + 13 * 8);
        TRun run = Feed(input, scan);
        EXPECT_EQ(run.Scans, QStringList({"9780306406157"}));
        EXPECT_EQ(run.Typed, "");

        // The same keys at a person's pace reach the control as typed, Enter included.
        QList<TKeyPress> slow = Burst(*layout, "9780306406157", 5000, 120);
        slow << Enter(5000 + 13 * 120);
        run = Feed(input, slow);
        EXPECT_TRUE(run.Scans.isEmpty());
        QString typed;
        for (const TKeyPress& key : slow)
            typed += key.Text;
        EXPECT_EQ(run.Typed, typed);
    }
}

TEST(ScannerInput, HeldKeysComeBackInOrderWhenTheyProveToBeTyping)
{
    TScannerInput input;
    input.Listening = [] { return true; };
    // A short fast run ended by Enter: too short for a barcode.
    QList<TKeyPress> keys = Burst(US, "123", 0, 5);
    keys << Enter(20);
    EXPECT_EQ(Feed(input, keys).Typed, "123\r");
    // Digits then a letter within the interval.
    keys = Burst(US, "42", 100, 5);
    keys << Letter('a', 110);
    EXPECT_EQ(Feed(input, keys).Typed, "42a");
    // Digits then silence: the timer gives them back.
    EXPECT_EQ(Feed(input, Burst(US, "7", 200, 5), 300).Typed, "7");
    // Key repeat of a held digit is typing, however fast.
    keys = Burst(US, "11", 400, 5);
    keys[1].AutoRepeat = true;
    EXPECT_EQ(Feed(input, keys).Typed, "11");
    // Nobody takes scans: nothing is held.
    input.Listening = [] { return false; };
    keys = Burst(US, "9780306406157", 500, 5);
    keys << Enter(570);
    const TRun run = Feed(input, keys);
    EXPECT_EQ(run.Typed, "9780306406157\r");
    EXPECT_TRUE(run.Scans.isEmpty());
}

TEST(ScannerInput, TheHotKeyCapturesUntilEnterSilenceEscOrTooMuch)
{
    const QString raw = ".C3nZC3nZC3n2ChnWENz7DxnY.cGen.ENr7C3z0CNj3Dhj1EW.";
    const auto typed = [](const QString& text, qint64 start, int gap) {
        QList<TKeyPress> keys;
        for (QChar c : text) {
            keys << TKeyPress{
                start, c.toUpper().unicode(), QString(c), 0, c.isUpper() ? int(Qt::ShiftModifier) : 0, false};
            start += gap;
        }
        return keys;
    };
    const auto hotKey = [](qint64 time) {
        return TKeyPress{time, Qt::Key_F10, QString(), 76, int(Qt::AltModifier), false};
    };
    TScannerInput input;
    QList<TKeyPress> keys{hotKey(0)};
    keys << typed(raw, 1, 3) << Enter(200);
    TRun run = Feed(input, keys);
    EXPECT_EQ(run.Scans, QStringList({"cuecat:" + raw}));
    EXPECT_EQ(run.Typed, "");
    EXPECT_EQ(ReadCueCatScan(raw).Isbn, "057114716X");

    // Alt+F10 by habit, then a title typed slowly: the text reaches the control after the silence.
    keys = {hotKey(0)};
    keys << typed("Dune", 100, 150);
    run = Feed(input, keys, 2000);
    EXPECT_EQ(run.Typed, "Dune");
    EXPECT_FALSE(input.Capturing());
    // Esc ends it at once.
    keys = {hotKey(2990)};
    keys << typed("ab", 3000, 10) << TKeyPress{3030, Qt::Key_Escape, "\x1b", 9, 0, false};
    run = Feed(input, keys);
    EXPECT_EQ(run.Typed, "ab");
    // More than a scan can be.
    keys = {hotKey(3990)};
    keys << typed(QString(101, QLatin1Char('a')), 4000, 1);
    run = Feed(input, keys);
    EXPECT_EQ(run.Typed, QString(101, QLatin1Char('a')));
    EXPECT_FALSE(input.Capturing());

    // A CueCat whose hot key the desktop took: its fast burst is a scan all the same.
    input.Listening = [] { return true; };
    keys = typed(raw, 6000, 3);
    keys << Enter(6000 + 3 * raw.size());
    run = Feed(input, keys);
    EXPECT_EQ(run.Scans, QStringList({"cuecat:" + raw}));
}

}  // namespace
