/*
 * Tests a settings store that keeps sections and typed values (strings, 32-bit integers, binary
 * data, floats and dates) in a text file in registry export form, all under one fixed root key.
 * Most tests open a store on a file in a temporary folder, write through it, save, and then open a
 * fresh store on the same path to see what the file itself carried. Case tables under SCOPED_TRACE
 * cover several areas: round trips, the exact bytes written, the type rules for integer and
 * boolean reads, damaged or hand-edited input, the moving aside of files that could not be read
 * whole, and failed saves. Describe turns one value into a short typed line, so a table can state
 * its expected results as text.
 */
#include "platform/SettingsStore.h"

#include "platform/AtomicFile.h"
#include "platform/Messenger.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <vector>

// With this overload, gtest prints QString values in failure messages as quoted UTF-8 text rather
// than as raw objects.
static void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

using TValueType = TSettingsStore::TValueType;

// The store writes this header first, followed by a blank line. Several cases leave it out to show
// that reading does not need it.
const QByteArray Header = "Windows Registry Editor Version 5.00\n\n";
// Every section sits under this key: section "S" maps to Root\S, which KeyS spells out with its
// brackets and newline.
const QByteArray Root = "HKEY_CURRENT_USER\\Software\\Quorvane\\Book";
const QByteArray KeyS = "[" + Root + "\\S]\n";

// One readable line per value, so that a table can say what a file must give.
QString Describe(const TSettingsStore& store, const QString& section, const QString& ident)
{
    // Absence has to be checked first, because ValueType reports String for a missing value, so
    // the type alone cannot tell a missing value from a string.
    if (!store.ValueExists(section, ident))
        return QStringLiteral("absent");
    const TValueType type = store.ValueType(section, ident);
    // Integers print in decimal, so dword A shows as "dword:10". Binary prints as lowercase hex
    // with no separators, so bytes 01 02 show as "hex:0102". Anything else is read as a string.
    if (type == TValueType::Integer)
        return QStringLiteral("dword:%1").arg(store.ReadInteger(section, ident, 0));
    if (type == TValueType::Binary)
        return QStringLiteral("hex:") + QString::fromLatin1(store.ReadBinary(section, ident).toHex());
    return QStringLiteral("string:") + store.ReadString(section, ident, QString());
}

// Each UTF-16 code unit is written low byte first, with no byte order mark; "A" becomes 41 00.
QByteArray Utf16LE(const QString& text)
{
    QByteArray bytes;
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// FF FE is the UTF-16LE byte order mark.
QByteArray Utf16LEWithBom(const QString& text) { return "\xFF\xFE" + Utf16LE(text); }

class SettingsStoreTest : public ::testing::Test {
protected:
    // Without a valid temporary folder, every path below would point nowhere, so the test stops at
    // once.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    std::unique_ptr<TSettingsStore> Open() const { return std::make_unique<TSettingsStore>(m_path); }

    // The save must succeed and clear Modified. The fresh store that is returned sees only what
    // reached the file, not what the first store still holds in memory.
    std::unique_ptr<TSettingsStore> SaveAndReopen(TSettingsStore& store) const
    {
        QString error;
        EXPECT_TRUE(store.Save(&error)) << error.toStdString();
        EXPECT_FALSE(store.Modified());
        return Open();
    }

    void WriteFile(const QByteArray& bytes) const
    {
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A short write would leave a damaged file that is not the one the case meant, so the test
        // stops there.
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QByteArray FileBytes() const
    {
        QFile file(m_path);
        // A missing file gives empty bytes, which lets tests compare against an empty array.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // QTemporaryDir replaces XXXXXX with a unique name, so each test gets its own folder, removed
    // when the fixture ends.
    QTemporaryDir m_dir{qEnvironmentVariable("TOMEKEEP_TEST_TMPDIR") + QStringLiteral("/settings-XXXXXX")};
    QString m_path = m_dir.filePath(QStringLiteral("settings.reg"));
};

// --- values keep their content and type through the file ---

TEST_F(SettingsStoreTest, StringsSurviveSaveAndReload)
{
    // The cases cover text that the file form must escape or encode: quotes, backslashes, line
    // breaks, a NUL inside and at the end, a lone surrogate, a leading byte order mark, and the
    // empty name, which the hand-written case below reads from @.
    const struct {
        QString ident;
        QString value;
    } cases[] = {
        {"plain", "text"},
        {"empty", ""},
        {"quote\"d", "say \"hi\""},
        {"back\\slash", "C:\\Data\\"},
        {"Grüße", "Grüße, 日本語, \U0001F600"},
        {"line break", "two\nlines"},
        {"crlf", "first\r\nsecond\r\n"},
        {"tab", "a\tb"},
        {"byte order mark first", QChar(0xFEFF) + QStringLiteral("x")},
        {"inner nul", QStringLiteral("x") + QChar(0) + QStringLiteral("y")},
        {"trailing nul", QStringLiteral("x") + QChar(0)},
        {"lone surrogate", QStringLiteral("x") + QChar(0xD800)},
        {"", "the default value"},
    };
    auto store = Open();
    for (const auto& c : cases)
        store->WriteString("Strings", c.ident, c.value);
    const auto reread = SaveAndReopen(*store);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ident.toStdString());
        // Every value, whatever it held, must come back with the string type.
        EXPECT_EQ(reread->ValueType("Strings", c.ident), TValueType::String);
        EXPECT_TRUE(reread->ValueExists("Strings", c.ident));
        EXPECT_EQ(reread->ReadString("Strings", c.ident, "default"), c.value);
    }
}

TEST_F(SettingsStoreTest, IntegersSurviveSaveAndReload)
{
    // The extremes, -1 among them, check that the whole signed 32-bit range passes through the
    // dword form unchanged.
    const qint32 cases[] = {0, 10, -1, std::numeric_limits<qint32>::min(),
                            std::numeric_limits<qint32>::max()};
    auto store = Open();
    for (qint32 value : cases)
        store->WriteInteger("Integers", QString::number(value), value);
    const auto reread = SaveAndReopen(*store);
    for (qint32 value : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(reread->ValueType("Integers", QString::number(value)), TValueType::Integer);
        EXPECT_EQ(reread->ReadInteger("Integers", QString::number(value), 99), value);
    }
}

TEST_F(SettingsStoreTest, BinaryAndDoublesSurviveSaveAndReload)
{
    QByteArray allBytes;
    // allBytes holds each byte value from 0 to 255 once, so every byte must survive the hex form.
    for (int i = 0; i < 256; ++i)
        allBytes.append(char(i));
    // Each value is named by its length, "0", "1" and "256", so the empty array and the single NUL
    // are stored too.
    const QByteArray binaries[] = {QByteArray(), QByteArray(1, '\0'), allBytes};
    const double doubles[] = {0.0,
                              45000.75,
                              -1.5,
                              1e308,
                              std::numeric_limits<double>::denorm_min(),
                              std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()};
    auto store = Open();
    for (const QByteArray& bytes : binaries)
        store->WriteBinary("Binary", QString::number(bytes.size()), bytes);
    for (double value : doubles) {
        // Each value is named by its printed form; QString::number gives "nan" and "inf" for the
        // special values, so all seven names differ.
        store->WriteFloat("Float", QString::number(value), value);
        store->WriteDate("Date", QString::number(value), value);
    }
    const auto reread = SaveAndReopen(*store);
    for (const QByteArray& bytes : binaries) {
        EXPECT_EQ(reread->ValueType("Binary", QString::number(bytes.size())), TValueType::Binary);
        EXPECT_EQ(reread->ReadBinary("Binary", QString::number(bytes.size())), bytes);
    }
    for (double value : doubles) {
        SCOPED_TRACE(value);
        // Comparing bit patterns instead of doubles lets the NaN case pass only if its exact bits
        // come back, since NaN never compares equal to itself. The default 7.0 would show as a
        // mismatch.
        const auto bits = std::bit_cast<quint64>(value);
        EXPECT_EQ(std::bit_cast<quint64>(reread->ReadFloat("Float", QString::number(value), 7.0)), bits);
        EXPECT_EQ(std::bit_cast<quint64>(reread->ReadDate("Date", QString::number(value), 7.0)), bits);
        // A date is kept as eight raw bytes, so it also reads back as binary of size 8.
        EXPECT_EQ(reread->ReadBinary("Date", QString::number(value)).size(), 8);
    }
}

TEST_F(SettingsStoreTest, WritesTheRegistryExportForm)
{
    {
        TSettingsStore store(m_path);
        store.WriteString("Settings", "Name", "C:\\x \"y\"");
        store.WriteInteger("Settings", "Count", 10);
        store.WriteString("Settings", "Lines", "a\nb");
        // A nested section written alone still gives its parent "Deep" a header in the file.
        store.WriteBinary("Deep\\Sub", "Bytes", QByteArray::fromHex("0102ff"));
    }  // saved by the destructor
    // The expected layout is as follows. The root key and each parent get a header even without
    // values. Sections and the values within them are sorted by name. A dword is written as eight
    // lowercase hex digits, so 10 becomes 0000000a. A string holding a line break goes out as
    // hex(1): UTF-16LE bytes plus a two-byte terminator. Backslash and quote are escaped with a
    // backslash.
    EXPECT_EQ(FileBytes(), Header
                               + "[HKEY_CURRENT_USER\\Software\\Quorvane\\Book]\n"
                                 "\n"
                                 "[HKEY_CURRENT_USER\\Software\\Quorvane\\Book\\Deep]\n"
                                 "\n"
                                 "[HKEY_CURRENT_USER\\Software\\Quorvane\\Book\\Deep\\Sub]\n"
                                 "\"Bytes\"=hex:01,02,ff\n"
                                 "\n"
                                 "[HKEY_CURRENT_USER\\Software\\Quorvane\\Book\\Settings]\n"
                                 "\"Count\"=dword:0000000a\n"
                                 "\"Lines\"=hex(1):61,00,0a,00,62,00,00,00\n"
                                 "\"Name\"=\"C:\\\\x \\\"y\\\"\"\n"
                                 "\n");
}

TEST_F(SettingsStoreTest, LongHexValuesAreWrappedIntoIndentedLines)
{
    auto store = Open();
    // Written as "7a," the 300 bytes take about 900 characters, which must wrap. The 101-character
    // string with a line break goes out as hex(1): 202 bytes plus a terminator of two.
    store->WriteBinary("S", "Long", QByteArray(300, 'z'));
    store->WriteString("S", "Long text", QString(100, u'x') + u'\n');
    const auto reread = SaveAndReopen(*store);

    const QList<QByteArray> lines = FileBytes().split('\n');
    int continued = 0;
    for (const QByteArray& line : lines) {
        // Every line, continuation lines included, must fit in 80 columns.
        EXPECT_LE(line.size(), 80) << line.toStdString();
        continued += line.startsWith("  ") ? 1 : 0;
    }
    // This is a loose lower bound: two wrapped values with at least three indented continuation
    // lines each.
    EXPECT_GE(continued, 2 * 3);
    EXPECT_EQ(reread->ReadBinary("S", "Long"), QByteArray(300, 'z'));
    EXPECT_EQ(reread->ReadString("S", "Long text", ""), QString(100, u'x') + u'\n');
}

TEST_F(SettingsStoreTest, WriteReadWriteGivesTheSameBytes)
{
    {
        TSettingsStore store(m_path);
        // The empty section and empty name address the root key's own default value.
        store.WriteString("", "", "root default");
        store.WriteString("Folders", "Data", "/home/me/Tomekeep Data/");
        store.WriteString("Notes", "Two lines", "one\r\ntwo");
        store.WriteInteger("Settings", "Doubleclick", -3);
        store.WriteBool("Settings", "ConfirmItemRemoval", true);
        store.WriteDate("Settings", "LastUpdateCheck", 45123.5);
        store.WriteBinary("Windows\\fMain", "Placement", QByteArray(44, '\x7f'));
        store.WriteString("Lists\\Recent\\0", "File", "a.tmk");
    }
    const QByteArray first = FileBytes();
    {
        TSettingsStore store(m_path);
        store.WriteInteger("Settings", "Doubleclick", 0);
        store.WriteInteger("Settings", "Doubleclick", -3);
        // Modified stays true even though the value is back where it was, so the destructor does
        // write. The comparison below then shows that the rewrite is byte-identical.
        ASSERT_TRUE(store.Modified());
    }
    EXPECT_EQ(FileBytes(), first);
}

// --- the integer and boolean rules ---

TEST_F(SettingsStoreTest, WriteIntegerKeepsAStringValueAString)
{
    // Over an existing string, including a boolean (kept as the string "1"), WriteInteger keeps
    // the string type and writes decimal text. Over a dword, binary data or nothing, it stores a
    // dword.
    const struct {
        const char* label;
        std::function<void(TSettingsStore&)> before;
        TValueType expected;
    } cases[] = {
        {"string", [](TSettingsStore& s) { s.WriteString("S", "V", "12"); }, TValueType::String},
        {"boolean", [](TSettingsStore& s) { s.WriteBool("S", "V", true); }, TValueType::String},
        {"dword", [](TSettingsStore& s) { s.WriteInteger("S", "V", 12); }, TValueType::Integer},
        {"binary", [](TSettingsStore& s) { s.WriteBinary("S", "V", "1234"); }, TValueType::Integer},
        {"absent", [](TSettingsStore&) {}, TValueType::Integer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QFile::remove(m_path);
        auto store = Open();
        c.before(*store);
        store->WriteInteger("S", "V", 13);
        const auto reread = SaveAndReopen(*store);
        EXPECT_EQ(reread->ValueType("S", "V"), c.expected);
        EXPECT_EQ(reread->ReadInteger("S", "V", 99), 13);
        // Only the string cases must also read as the text "13".
        if (c.expected == TValueType::String) {
            EXPECT_EQ(reread->ReadString("S", "V", ""), "13");
        }
    }
}

TEST_F(SettingsStoreTest, IntegerAndBooleanReadsAcceptBothForms)
{
    // Each value is read three ways: as an integer with default 99, and as a boolean with default
    // false and with default true. The two boolean columns differ only where the value is not a
    // whole 32-bit number, so the default shows through. "4294967296" is 2^32, one past the range.
    const struct {
        const char* label;
        std::function<void(TSettingsStore&)> put;
        qint32 integer;  // read with the default 99
        bool boolWhenFalse, boolWhenTrue;
    } cases[] = {
        {"string 1", [](TSettingsStore& s) { s.WriteString("S", "V", "1"); }, 1, true, true},
        {"string 0", [](TSettingsStore& s) { s.WriteString("S", "V", "0"); }, 0, false, false},
        {"string -7", [](TSettingsStore& s) { s.WriteString("S", "V", "-7"); }, -7, true, true},
        {"string abc", [](TSettingsStore& s) { s.WriteString("S", "V", "abc"); }, 99, false, true},
        {"string 12abc", [](TSettingsStore& s) { s.WriteString("S", "V", "12abc"); }, 99, false, true},
        {"empty string", [](TSettingsStore& s) { s.WriteString("S", "V", ""); }, 99, false, true},
        {"too big", [](TSettingsStore& s) { s.WriteString("S", "V", "4294967296"); }, 99, false, true},
        {"dword 5", [](TSettingsStore& s) { s.WriteInteger("S", "V", 5); }, 5, true, true},
        {"dword 0", [](TSettingsStore& s) { s.WriteInteger("S", "V", 0); }, 0, false, false},
        {"dword ffffffff", [](TSettingsStore& s) { s.WriteInteger("S", "V", -1); }, -1, true, true},
        {"bool true", [](TSettingsStore& s) { s.WriteBool("S", "V", true); }, 1, true, true},
        {"bool false", [](TSettingsStore& s) { s.WriteBool("S", "V", false); }, 0, false, false},
        {"binary", [](TSettingsStore& s) { s.WriteBinary("S", "V", QByteArray(4, '\1')); }, 99, false, true},
        {"absent", [](TSettingsStore&) {}, 99, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh file named after the label means no value from an earlier case is present.
        TSettingsStore store(m_dir.filePath(c.label));
        c.put(store);
        EXPECT_EQ(store.ReadInteger("S", "V", 99), c.integer);
        EXPECT_EQ(store.ReadBool("S", "V", false), c.boolWhenFalse);
        EXPECT_EQ(store.ReadBool("S", "V", true), c.boolWhenTrue);
    }
}

TEST_F(SettingsStoreTest, WriteBoolStoresTheStringsZeroAndOne)
{
    auto store = Open();
    store->WriteBool("S", "On", true);
    store->WriteBool("S", "Off", false);
    // Booleans are kept as the strings "1" and "0", not as dwords.
    EXPECT_EQ(Describe(*store, "S", "On"), "string:1");
    EXPECT_EQ(Describe(*store, "S", "Off"), "string:0");
}

TEST_F(SettingsStoreTest, AbsentValuesAndOtherTypesGiveTheDefault)
{
    auto store = Open();
    store->WriteInteger("S", "Dword", 5);
    store->WriteString("S", "Text", "45000");
    store->WriteBinary("S", "Four", QByteArray(4, '\1'));
    store->WriteBinary("S", "Nine", QByteArray(9, '\1'));
    store->WriteFloat("S", "Eight", 2.5);

    // The three misses are a missing value in an existing section, a missing section, and a
    // missing section below an existing one.
    for (const char* section : {"S", "Missing", "S\\Missing"}) {
        SCOPED_TRACE(section);
        EXPECT_EQ(store->ReadString(section, "Missing", "def"), "def");
        EXPECT_EQ(store->ReadInteger(section, "Missing", 42), 42);
        EXPECT_EQ(store->ReadFloat(section, "Missing", 1.5), 1.5);
        EXPECT_TRUE(store->ReadBinary(section, "Missing").isEmpty());
        EXPECT_FALSE(store->ValueExists(section, "Missing"));
        EXPECT_EQ(store->ValueType(section, "Missing"), TValueType::String);
    }
    // Reads do not convert between types. A dword gives no string, four bytes give no string, and
    // float and date reads take only an eight-byte binary; four or nine bytes give the default.
    EXPECT_EQ(store->ReadString("S", "Dword", "def"), "def");
    EXPECT_EQ(store->ReadString("S", "Four", "def"), "def");
    EXPECT_EQ(store->ReadInteger("S", "Eight", 42), 42);
    for (const char* ident : {"Dword", "Text", "Four", "Nine"}) {
        EXPECT_EQ(store->ReadDate("S", ident, 1.5), 1.5) << ident;
        EXPECT_EQ(store->ReadFloat("S", ident, 1.5), 1.5) << ident;
    }
    EXPECT_TRUE(store->ReadBinary("S", "Dword").isEmpty());
    EXPECT_TRUE(store->ReadBinary("S", "Text").isEmpty());
    EXPECT_EQ(store->ReadFloat("S", "Eight", 1.5), 2.5);
}

// --- sections ---

TEST_F(SettingsStoreTest, NamesCompareCaseInsensitivelyAndKeepTheirFirstCase)
{
    // Names match without regard to case. The second write replaces the value, but the saved names
    // keep the spelling of the first write, "Settings\\Sub" and "Value".
    auto store = Open();
    store->WriteString("Settings\\Sub", "Value", "first");
    store->WriteString("SETTINGS\\sub", "VALUE", "second");
    EXPECT_EQ(store->ReadString("settings\\SUB", "value", ""), "second");
    EXPECT_TRUE(store->SectionExists("sEtTiNgS"));

    const auto reread = SaveAndReopen(*store);
    EXPECT_EQ(reread->SubSections(""), QStringList{"Settings"});
    EXPECT_EQ(reread->SubSections("settings"), QStringList{"Sub"});
    EXPECT_EQ(reread->ValueNames("SETTINGS\\SUB"), QStringList{"Value"});
    EXPECT_EQ(reread->ReadString("Settings\\Sub", "Value", ""), "second");
}

TEST_F(SettingsStoreTest, SubSectionsListTheKeysDirectlyBelow)
{
    auto store = Open();
    for (const char* section : {"List\\0", "List\\1", "List\\10", "List\\1\\Deeper"})
        store->WriteString(section, "Name", section);
    store->WriteString("Other", "Name", "x");

    const auto reread = SaveAndReopen(*store);
    EXPECT_EQ(reread->SubSections(""), (QStringList{"List", "Other"}));
    EXPECT_EQ(reread->SubSections("List"), (QStringList{"0", "1", "10"}));
    // SubSections lists one level only: "Deeper" shows under "List\\1" but not under "List".
    EXPECT_EQ(reread->SubSections("List\\1"), QStringList{"Deeper"});
    EXPECT_TRUE(reread->SubSections("List\\0").isEmpty());
    EXPECT_TRUE(reread->SubSections("Missing").isEmpty());
    EXPECT_TRUE(reread->SectionExists("List"));  // a parent key exists even without values
    EXPECT_TRUE(reread->ValueNames("List").isEmpty());
    EXPECT_EQ(reread->ReadString("List\\1\\Deeper", "Name", ""), "List\\1\\Deeper");
}

TEST_F(SettingsStoreTest, EraseSectionAndDeleteValueRemoveForGood)
{
    auto store = Open();
    for (const char* section : {"A", "A\\B", "A\\B\\C", "AB"})
        store->WriteString(section, "V", "x");
    store->WriteString("Keep", "Gone", "x");
    store->WriteString("Keep", "Stays", "x");
    // EraseSection matches without regard to case and takes every key below with it. "AB", which
    // only shares the first letter, stays.
    store->EraseSection("a");
    store->DeleteValue("keep", "GONE");

    const auto reread = SaveAndReopen(*store);
    for (const char* section : {"A", "A\\B", "A\\B\\C"}) {
        EXPECT_FALSE(reread->SectionExists(section)) << section;
        EXPECT_FALSE(reread->ValueExists(section, "V")) << section;
    }
    EXPECT_TRUE(reread->ValueExists("AB", "V"));
    EXPECT_EQ(reread->ValueNames("Keep"), QStringList{"Stays"});
    // No header for the erased key is left in the file, not even as an empty parent.
    EXPECT_FALSE(FileBytes().contains("\\A]"));
}

// --- damaged and hand-edited files ---

TEST_F(SettingsStoreTest, DamagedFilesGiveWhatCanBeRead)
{
    // Each TExpect names one value and the Describe line it must give.
    struct TExpect {
        QString section, ident, value;
    };
    // This key is 600 levels deep; the case below expects its value to be dropped.
    const QString deepSection = QStringList(600, "a").join(u'\\');
    // Some cases drop only the faulty value: a bad hex pair, a three-digit byte, and nine, non-hex
    // or no dword digits. One-digit bytes and a short dword such as A (10) are taken. An unclosed
    // string, or a continuation cut off by the next key or the end, drops that value. Values
    // before any key are dropped, and so are values under a foreign key, under a key that only
    // starts like the root, under a deleted [-...] key, or 600 levels deep. Duplicate keys merge,
    // and the later value wins without regard to case.
    const struct {
        const char* label;
        QByteArray file;
        std::vector<TExpect> expected;
    } cases[] = {
        {"garbage lines",
         Header + KeyS + "this is no value\n;a comment\n\x01\x02\xff\n=\"x\"\n\"Good\"=\"yes\"\n",
         {{"S", "Good", "string:yes"}}},
        {"bad hex",
         KeyS + "\"Bad\"=hex:01,zz,03\n\"Big\"=hex:100\n\"Good\"=hex:01,02\n",
         {{"S", "Bad", "absent"}, {"S", "Big", "absent"}, {"S", "Good", "hex:0102"}}},
        {"odd digit counts",
         KeyS + "\"Short\"=hex:1,2\n\"Long\"=hex:012\n",
         {{"S", "Short", "hex:0102"}, {"S", "Long", "absent"}}},
        {"bad dwords",
         KeyS + "\"Nine\"=dword:000000001\n\"Word\"=dword:xyz\n\"Empty\"=dword:\n\"Short\"=dword:A\n",
         {{"S", "Nine", "absent"},
          {"S", "Word", "absent"},
          {"S", "Empty", "absent"},
          {"S", "Short", "dword:10"}}},
        {"truncated lines",
         Header + KeyS + "\"Str\"=\"abc\n\"Name\n\"NoData\"=\n\"Cut\"=hex:01,02,\\\n" + "[" + Root
             + "\\T]\n\"After\"=\"x\"\n\"End\"=hex:01,\\",
         {{"S", "Str", "absent"},
          {"S", "NoData", "absent"},
          {"S", "Cut", "absent"},
          {"T", "After", "string:x"},
          {"T", "End", "absent"}}},
        {"missing header", KeyS + "\"Good\"=\"yes\"\n", {{"S", "Good", "string:yes"}}},
        {"values outside the root key",
         "\"Early\"=\"x\"\n" + KeyS + "\"Good\"=\"yes\"\n"
             + "[HKEY_CURRENT_USER\\Software\\Other]\n\"Foreign\"=\"x\"\n" + "[" + Root
             + "X]\n\"Near\"=\"x\"\n" + "[-" + Root + "\\S]\n\"Deleted\"=\"x\"\n" + "[" + Root + "\\"
             + deepSection.toUtf8() + "]\n\"Deep\"=\"x\"\n",
         {{"", "Early", "absent"},
          {"S", "Good", "string:yes"},
          {"S", "Foreign", "absent"},
          {"S", "Near", "absent"},
          {"S", "Deleted", "absent"},
          {deepSection, "Deep", "absent"}}},
        {"duplicate keys and values",
         KeyS + "\"V\"=\"1\"\n[" + Root + "\\T]\n" + KeyS + "\"v\"=\"2\"\n\"W\"=dword:1\n",
         {{"S", "V", "string:2"}, {"S", "W", "dword:1"}}},
        {"hand-written forms",
         "[hkey_current_user\\software\\quorvane\\book\\s]\r\n  \"A\" = \"x\"\r\n\"B\"=DWORD:0000000A\r\n"
         "\"C\"=hex:01,\\\r\n02,\\\r\n   03\r\n@=\"default\"\r\n\"E\"=hex(2):61,00,00,00\r\n"
         "\"M\"=hex(7):61,00,00,00,00,00\r\n\"D\"=-\r\n",
         {{"S", "A", "string:x"},
          {"S", "B", "dword:10"},
          {"S", "C", "hex:010203"},
          {"S", "", "string:default"},
          {"S", "E", "string:a"},
          {"S", "M", "absent"},
          {"S", "D", "absent"}}},
        {"gigantic lines and values",
         KeyS + QByteArray(8 << 20, 'x') + "\n\"Huge\"=\"" + QByteArray(2 << 20, 'y') + "\"\n\"HugeHex\"=hex:"
             + QByteArray(1 << 20, '1').replace("1", "01,") + "01\n\"Good\"=\"yes\"\n",
         {{"S", "Huge", "absent"}, {"S", "HugeHex", "absent"}, {"S", "Good", "string:yes"}}},
        {"UTF-16LE with byte order mark",
         Utf16LEWithBom(QString::fromUtf8(Header + KeyS + "\"Name\"=\"Grüße\"\r\n")),
         {{"S", "Name", "string:Grüße"}}},
        {"UTF-8 with byte order mark",
         "\xEF\xBB\xBF" + Header + KeyS + "\"Name\"=\"Grüße\"\n",
         {{"S", "Name", "string:Grüße"}}},
    };
    // Other cases show what is accepted: CRLF, spaces around =, a lowercase root, DWORD in
    // capitals, continuation lines, @ as the empty name, and hex(2) read as the string "a". hex(7)
    // and the =- form are dropped. An 8 MB line is skipped and values over a megabyte are dropped,
    // while later lines still read.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WriteFile(c.file);
        const TSettingsStore store(m_path);
        for (const TExpect& e : c.expected)
            EXPECT_EQ(Describe(store, e.section, e.ident), e.value) << e.ident.toStdString();
        // Reading alone never marks the store modified, however much of the file was dropped.
        EXPECT_FALSE(store.Modified());
    }
}

TEST_F(SettingsStoreTest, ValuesOverOneMegabyteAreNotReadBack)
{
    auto store = Open();
    // Exactly 1 << 20 bytes still read back; one byte more does not, and the small value saved
    // after it is still read.
    store->WriteBinary("S", "Limit", QByteArray(1 << 20, 'a'));
    store->WriteBinary("S", "Over", QByteArray((1 << 20) + 1, 'a'));
    store->WriteString("S", "Small", "x");
    const auto reread = SaveAndReopen(*store);
    EXPECT_EQ(reread->ReadBinary("S", "Limit").size(), 1 << 20);
    EXPECT_FALSE(reread->ValueExists("S", "Over"));
    EXPECT_EQ(reread->ReadString("S", "Small", ""), "x");
}

// A file the store could not read whole is moved aside before the first save writes a new one; one it read
// whole is simply written over.
TEST_F(SettingsStoreTest, FilesNotReadWholeAreKeptBesideBeforeTheFirstSave)
{
    const QByteArray good = "\"Good\"=\"yes\"\n";
    // kept is true where part of the file was skipped or not understood: an unknown encoding, a
    // dropped line, or more than the store reads. A file understood throughout, even one in a
    // hand-written form or with a value given twice, is just rewritten.
    const struct {
        const char* label;
        QByteArray file;
        bool kept;
        // goodRead is "absent" where nothing in the file can be read: the empty file, and UTF-16
        // without a byte order mark.
        const char* goodRead = "yes";
    } cases[] = {
        {"our own form", Header + KeyS + good, false},
        {"empty", "", false, "absent"},
        {"hand-written: no header, comments, CRLF, spaces, expandable text",
         ";comment\r\n\r\n" + KeyS + "  \"A\" = \"x\"\r\n\"E\"=hex(2):61,00,00,00\r\n" + good, false},
        {"a value given twice", KeyS + "\"Good\"=\"no\"\n" + good, false},
        {"UTF-16 with byte order mark", Utf16LEWithBom(QString::fromUtf8(Header + KeyS + good)), false},
        {"UTF-8 with byte order mark", "\xEF\xBB\xBF" + Header + KeyS + good, false},
        {"UTF-16 without byte order mark", Utf16LE(QString::fromUtf8(Header + KeyS + good)), true, "absent"},
        {"not UTF-8", Header + KeyS + good + "\"Name\"=\"Gr\xFC\xDF\x65\"\n", true},
        {"a garbage line", Header + KeyS + good + "Good=no\n", true},
        {"a value before any key", "\"Early\"=\"x\"\n" + KeyS + good, true},
        {"another program's key", KeyS + good + "[HKEY_CURRENT_USER\\Software\\Other]\n", true},
        {"a type the store does not keep", KeyS + good + "\"M\"=hex(7):61,00,00,00,00,00\n", true},
        {"a value cut in the middle", KeyS + good + "\"Cut\"=hex:01,02,\\\n", true},
        {"a value over a megabyte", KeyS + good + "\"Big\"=\"" + QByteArray((1 << 20) + 1, 'b') + "\"\n",
         true},
        {"larger than the store reads", KeyS + good + QByteArray(64 << 20, '\n') + "\"Late\"=\"x\"\n", true},
    };
    // With the clock fixed, the name of the moved-aside file is known in advance: the file name,
    // ".unreadable-", then date and time as digits.
    SetNowForTesting(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    const QString keptName = "settings.reg.unreadable-20240506-070809";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A folder per case keeps one case's moved-aside file out of the next case's listing.
        QTemporaryDir dir(m_dir.filePath("case-XXXXXX"));
        const QString path = dir.filePath("settings.reg");
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(c.file), c.file.size());
        }
        {
            TSettingsStore store(path);
            EXPECT_EQ(store.ReadString("S", "Good", "absent"), c.goodRead);
            store.WriteString("S", "New", "value");
            // Saving twice shows that only the first save moves the old file aside. The second
            // overwrites the new file, so exactly one file is expected beside it.
            ASSERT_TRUE(store.Save());
            store.WriteString("S", "New", "again");
            ASSERT_TRUE(store.Save());
        }
        const QStringList beside = QDir(dir.path()).entryList({"*.unreadable-*"});
        if (c.kept) {
            ASSERT_EQ(beside, QStringList{keptName});
            QFile kept(dir.filePath(keptName));
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_TRUE(kept.readAll() == c.file) << "kept byte for byte";
        } else {
            EXPECT_TRUE(beside.isEmpty());
        }
        const TSettingsStore reread(path);
        EXPECT_EQ(reread.ReadString("S", "New", ""), "again");
        // What the store could read from the damaged file is written back by the first save.
        EXPECT_EQ(reread.ReadString("S", "Good", "absent"), c.goodRead)
            << "what could be read is written again";
    }
    SetNowForTesting({});
}

TEST_F(SettingsStoreTest, AFileKeptBesideIsNeverWrittenOverNorKeptWithoutASave)
{
    SetNowForTesting(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    const QByteArray damaged[] = {KeyS + "first damage\n", KeyS + "second damage\n"};
    WriteFile(damaged[0]);
    {
        TSettingsStore store(m_path);
        // A store that changed nothing does not write, so a damaged file is neither moved aside
        // nor rewritten.
        EXPECT_TRUE(store.Save()) << "nothing changed, nothing written";
    }
    EXPECT_TRUE(QDir(m_dir.path()).entryList({"*.unreadable-*"}).isEmpty());
    EXPECT_EQ(FileBytes(), damaged[0]);

    // Each pass writes a damaged file, changes a value, and lets the destructor save. With the
    // clock fixed both moves want the same name, so the second gets "-2" rather than replacing the
    // first.
    for (const QByteArray& bytes : damaged) {
        WriteFile(bytes);
        TSettingsStore store(m_path);
        store.WriteString("S", "V", "x");
    }
    const QString base = m_dir.filePath("settings.reg.unreadable-20240506-070809");
    const QString kept[] = {base, base + "-2"};
    for (int i = 0; i < 2; ++i) {
        QFile file(kept[i]);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << kept[i].toStdString();
        EXPECT_EQ(file.readAll(), damaged[i]);
    }
    SetNowForTesting({});
}

// --- saving ---

TEST_F(SettingsStoreTest, NothingChangedLeavesTheFileAlone)
{
    // Not in the form the store writes, so any rewrite would show.
    const QByteArray handWritten = KeyS + "\"Name\" = \"x\"\r\n\"Count\"=dword:0000000A\r\n\"On\"=\"1\"\r\n";
    WriteFile(handWritten);
    {
        TSettingsStore store(m_path);
        // Writing back each value as it was read, even under names in another case, must leave
        // Modified false for strings, dwords and booleans alike. Save then has nothing to write,
        // and the hand-written bytes stay.
        store.WriteString("s", "name", store.ReadString("S", "Name", ""));
        store.WriteInteger("S", "Count", 10);
        store.WriteBool("S", "On", true);
        EXPECT_FALSE(store.Modified());
        EXPECT_TRUE(store.Save());
    }
    EXPECT_EQ(FileBytes(), handWritten);

    {
        // A store on a missing file that is left untouched creates no file when destroyed.
        TSettingsStore nothing(m_dir.filePath("new.reg"));
    }
    EXPECT_FALSE(QFile::exists(m_dir.filePath("new.reg")));
}

TEST_F(SettingsStoreTest, SavedFileIsReadableByTheOwnerOnly)
{
    // These are all permission bits except owner read and write.
    const QFileDevice::Permissions notOwnerOnly =
        QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    WriteFile(KeyS);
    ASSERT_TRUE(QFile::setPermissions(m_path, QFileDevice::Permissions(0x6666)));  // rw for everyone
    // The first path starts with wider permissions, which saving must narrow. The second lies in
    // folders that do not exist yet; Save must create them, and that file too must be owner-only.
    const QString paths[] = {m_path, m_dir.filePath("missing/folder/settings.reg")};
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        TSettingsStore store(path);
        store.WriteString("S", "V", "x");
        ASSERT_TRUE(store.Save());
        const QFileDevice::Permissions permissions = QFile::permissions(path);
        EXPECT_TRUE(permissions.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        EXPECT_EQ((permissions & notOwnerOnly).toInt(), 0);
    }
}

TEST_F(SettingsStoreTest, FailedSaveReportsAndKeepsTheValues)
{
    // settings.reg is made a plain file, so nothing can be created below it. The second path is an
    // existing folder, which cannot be written as a file.
    WriteFile("not a folder");
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder"));
    const QString paths[] = {m_path + "/settings.reg", m_dir.filePath("folder")};
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        TSettingsStore store(path);
        store.WriteString("S", "V", "kept");
        QString error;
        EXPECT_FALSE(store.Save(&error));
        EXPECT_FALSE(error.isEmpty());
        // After a failed save the values stay in memory and Modified stays true, so a later save
        // can try again.
        EXPECT_TRUE(store.Modified());
        EXPECT_EQ(store.ReadString("S", "V", ""), "kept");
    }
}

TEST_F(SettingsStoreTest, FailedWriteKeepsTheOldFileAndALaterSaveSucceeds)
{
    WriteFile(Header + KeyS + "\"V\"=\"old\"\n");
    const QByteArray before = FileBytes();
    auto store = Open();
    store->WriteString("S", "V", "new");

    // The hook returns false, which makes the write fail. It is cleared straight after, so the
    // later save runs normally.
    TAtomicFile::SetFaultHookForTesting([](qint64) { return false; });
    QString error;
    EXPECT_FALSE(store->Save(&error));
    TAtomicFile::SetFaultHookForTesting({});
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(FileBytes(), before);
    EXPECT_TRUE(store->Modified());

    EXPECT_EQ(SaveAndReopen(*store)->ReadString("S", "V", ""), "new");
}

TEST(SettingsStoreDefaultPath, FollowsTheEnvironmentThenTheConfigFolder)
{
    // The variable is saved here and restored at the end, so later tests see it unchanged. Setting
    // it empty gives the config folder path, as if it were unset.
    const QByteArray saved = qgetenv("TOMEKEEP_SETTINGS");
    qputenv("TOMEKEEP_SETTINGS", "/somewhere/else.reg");
    EXPECT_EQ(TSettingsStore::DefaultPath(), "/somewhere/else.reg");
    EXPECT_EQ(TSettingsStore().FilePath(), "/somewhere/else.reg");
    qputenv("TOMEKEEP_SETTINGS", "");
    EXPECT_EQ(TSettingsStore::DefaultPath(),
              QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                  + "/tomekeep/settings.reg");
    qputenv("TOMEKEEP_SETTINGS", saved);
}

}  // namespace
