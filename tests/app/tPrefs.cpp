/*
 * Tests how TBookPrefs gives defaults, stores each preference with its value type in a
 * TSettingsStore file and reads it back, and what replaces numbers out of range and folders that
 * are missing. They also cover how TProxySettings is loaded, tested against a server and applied
 * to a QNetworkProxy, and how TWindowPlacement records are encoded, checked and restored by
 * TFormPlacement. Most preference tests use PrefsTest: Stored writes what an earlier run left,
 * Open loads preferences from that file, and SaveAndReopenStore destroys them so they save before
 * the raw file is inspected. Placement tests pass monitor rectangles in by hand, while the last
 * test uses the platform's primary screen with preferences installed through SetPrefs.
 */
#include "app/cBookPrefs.h"
#include "app/cFormPlacement.h"
#include "app/cGatherixPrefs.h"
#include "app/cGlobal.h"
#include "app/cProxySettings.h"
#include "app/fFormPlacement.h"
#include "book/cBookDataBase.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMainWindow>
#include <QNetworkProxy>
#include <QScreen>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QToolBar>
#include <QVariant>
#include <QWidget>
#include <QtEndian>
#include <bit>
#include <cstdlib>
#include <functional>
#include <ostream>

// These overloads give gtest a readable form for QString and QRect values in its failure messages.
static void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
static void PrintTo(const QRect& r, std::ostream* os)
{
    *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}

namespace {

using TValueType = TSettingsStore::TValueType;
using TValues = std::vector<std::pair<QString, QVariant>>;

// The program folder always ends in "/", so the expected default folders below are built by plain
// concatenation.
QString ProgramFolder() { return QCoreApplication::applicationDirPath() + "/"; }

// The order of these pairs is the order ExpectValues compares in, so every expected list in the
// tests must list the same names in the same order.
TValues Values(const TBookPrefs& p)
{
    return {{"DataFolder", p.DataFolder},
            {"CurrentDatabase", p.CurrentDatabase},
            {"LastImageFolder", p.LastImageFolder},
            {"DetailsTemplate", p.DetailsTemplate},
            {"ImageBaseFolder", p.ImageBaseFolder},
            {"ShowLookupSortNames", p.ShowLookupSortNames},
            {"AutoIncrementIndex", p.AutoIncrementIndex},
            {"ConfirmItemRemoval", p.ConfirmItemRemoval},
            {"ConfirmItemCancel", p.ConfirmItemCancel},
            {"ShowInCollectionIndicator", p.ShowInCollectionIndicator},
            {"LookupHintShown", p.LookupHintShown},
            {"Proxy.Server", p.Proxy.Server},
            {"Proxy.Port", p.Proxy.Port},
            {"Proxy.UserID", p.Proxy.UserID},
            {"Proxy.Password", p.Proxy.Password},
            {"LastUpdateCheck", p.LastUpdateCheck},
            {"NrDaysBetweenUpdateChecks", p.NrDaysBetweenUpdateChecks},
            {"DefaultLoanPeriod", p.DefaultLoanPeriod},
            {"AffiliateUrl", p.AffiliateUrl},
            {"AffiliateName", p.AffiliateName},
            {"DoubleClickAction", p.DoubleClickAction}};
}

// ASSERT_EQ on the sizes stops this helper before any indexing when the lists differ in length;
// after that each pair is compared by name and by value, and the message names the preference with
// both values.
void ExpectValues(const TValues& actual, const TValues& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].first, expected[i].first);
        EXPECT_EQ(actual[i].second, expected[i].second)
            << actual[i].first.toStdString() << ": " << actual[i].second.toString().toStdString()
            << " instead of " << expected[i].second.toString().toStdString();
    }
}

// Every pair with that name gets the new value; a name that is not in the list leaves the list as
// it was.
void Replace(TValues& values, const QString& name, const QVariant& value)
{
    for (auto& [n, v] : values)
        if (n == name)
            v = value;
}

// Builds the 8 bytes of the double's bit pattern, least significant byte first, which is what the
// store is expected to hold for a double written as binary.
QByteArray DoubleBytes(double value)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian(std::bit_cast<quint64>(value), bytes.data());
    return bytes;
}

// Each value type is read with its own reader, so a test can compare the raw stored value with a
// QVariant of the matching kind.
QVariant Read(const TSettingsStore& store, const QString& section, const QString& ident, TValueType type)
{
    switch (type) {
    case TValueType::String:
        return store.ReadString(section, ident, QString());
    case TValueType::Integer:
        return store.ReadInteger(section, ident, 0);
    case TValueType::Binary:
        return store.ReadBinary(section, ident);
    }
    // Only reached for a type value outside the three listed cases; an empty QVariant then matches
    // no expected value.
    return {};
}

// Preferences on a store file of their own; destroying them saves, as at the end of the program.
class PrefsTest : public ::testing::Test {
protected:
    // Each test gets its own temporary folder, removed with the fixture, so no store file is
    // carried from one test into another.
    QTemporaryDir Dir;

    QString StorePath() const { return Dir.filePath("settings.reg"); }
    // What an earlier run or an older installation left in the store.
    void Stored(const std::function<void(TSettingsStore&)>& write)
    {
        TSettingsStore store(StorePath());
        write(store);
        // ASSERT_TRUE inside a void helper only leaves this helper, and the test goes on after a
        // failed save.
        ASSERT_TRUE(store.Save());
    }
    std::unique_ptr<TBookPrefs> Open() { return TPrefs::Create<TBookPrefs>(StorePath()); }
    std::unique_ptr<TSettingsStore> SaveAndReopenStore(std::unique_ptr<TBookPrefs> prefs)
    {
        // Destroying the preferences is what saves them, so the store has to be opened only after
        // this reset to see what they wrote.
        prefs.reset();
        return std::make_unique<TSettingsStore>(StorePath());
    }
    QString ExistingFolder(const QString& name)
    {
        // mkpath also creates any missing parent folders; the returned path ends in "/" because
        // that is how the preferences hold folders.
        QDir(Dir.path()).mkpath(name);
        return Dir.filePath(name) + "/";
    }
};

// --- preferences ---

TEST_F(PrefsTest, FirstStartAndTheBuiltInObjectGiveTheDefaults)
{
    const QString data = ProgramFolder() + "Data/";
    const TValues defaults = {{"DataFolder", data},
                              {"CurrentDatabase", data + "demo.tmk"},
                              {"LastImageFolder", data + "Images/"},
                              {"DetailsTemplate", ProgramFolder() + "Templates/details.xsl"},
                              {"ImageBaseFolder", data + "Images/"},
                              {"ShowLookupSortNames", false},
                              {"AutoIncrementIndex", true},
                              {"ConfirmItemRemoval", true},
                              {"ConfirmItemCancel", true},
                              {"ShowInCollectionIndicator", true},
                              {"LookupHintShown", false},
                              {"Proxy.Server", QString()},
                              {"Proxy.Port", "8080"},  // offered by the proxy dialog
                              {"Proxy.UserID", QString()},
                              {"Proxy.Password", QString()},
                              {"LastUpdateCheck", 0.0},
                              {"NrDaysBetweenUpdateChecks", 7},
                              {"DefaultLoanPeriod", 21},
                              {"AffiliateUrl", QString()},
                              {"AffiliateName", QString()},
                              {"DoubleClickAction", 0}};
    {
        SCOPED_TRACE("first start");
        // With no store file yet, freshly opened preferences must hold every default.
        ExpectValues(Values(*Open()), defaults);
    }
    {
        SCOPED_TRACE("nothing installed");
        // Without SetPrefs, Prefs() still returns an object; it must be a TBookPrefs with the same
        // defaults, and its store must not be at the default path.
        const auto* builtIn = dynamic_cast<const TBookPrefs*>(&Prefs());
        ASSERT_NE(builtIn, nullptr);
        ExpectValues(Values(*builtIn), defaults);
        EXPECT_NE(Prefs().Settings().FilePath(), TSettingsStore::DefaultPath());
    }
}

TEST_F(PrefsTest, EveryPreferenceIsStoredWithItsTypeAndReadBack)
{
    // Values that only an earlier run wrote: another program folder, an older version text and the
    // partner's affiliate settings.
    Stored([](TSettingsStore& s) {
        s.WriteString("Folders", "App", "/where/it/ran/before/");
        s.WriteString("Version info", "Version", "0.0.1");
        s.WriteString("Affiliates", "AffiliateUrl", "https://partner.example/");
        s.WriteString("Affiliates", "AffiliateName", "Partner");
    });
    // Both folders must exist, because a stored folder that is missing is replaced for the run.
    const QString data = ExistingFolder("Books");
    const QString images = ExistingFolder("Covers");
    auto prefs = Open();
    prefs->DataFolder = data;
    prefs->CurrentDatabase = data + "mine.tmk";
    prefs->LastImageFolder = "/somewhere/else/";
    prefs->DetailsTemplate = "/templates/mine.xsl";
    prefs->ImageBaseFolder = images;
    prefs->ShowLookupSortNames = true;
    prefs->AutoIncrementIndex = false;
    prefs->ConfirmItemRemoval = false;
    prefs->ConfirmItemCancel = false;
    prefs->ShowInCollectionIndicator = false;
    prefs->LookupHintShown = true;
    prefs->Proxy = {"proxy.example", "3128", "me", "se cret"};
    prefs->LastUpdateCheck = 45000.75;
    prefs->NrDaysBetweenUpdateChecks = -1;
    prefs->DefaultLoanPeriod = 30;
    prefs->AffiliateUrl = "https://changed.example/";
    prefs->DoubleClickAction = 2;
    // The expected values are taken after all the assignments, then adjusted for the two
    // preferences that do not come back as they were set.
    TValues expected = Values(*prefs);
    Replace(expected, "LastImageFolder", images);  // where picture dialogs start is not kept
    Replace(expected, "AffiliateUrl",
            QString("https://partner.example/"));  // the partner's are never written

    // The preferences are saved here by being destroyed, and the table below checks the raw file.
    const auto store = SaveAndReopenStore(std::move(prefs));
    // Each entry is where a preference lands and the type the store must record: flags become the
    // text "1" or "0", LastUpdateCheck is stored as binary, some numbers are stored as integers,
    // and "Folders/App" now holds this run's program folder instead of the one stored before.
    const struct {
        const char* section;
        const char* ident;
        TValueType type;
        QVariant value;
    } stored[] = {
        {"Folders", "Data", TValueType::String, data},
        {"Folders", "App", TValueType::String, ProgramFolder()},
        {"Databases", "CurrentDatabase", TValueType::String, data + "mine.tmk"},
        {"Settings", "ImageBaseFolder", TValueType::String, images},
        {"Settings", "ShowLookupSortNames", TValueType::String, "1"},
        {"Settings", "AutoIncrementIndex", TValueType::String, "0"},
        {"Settings", "ConfirmItemRemoval", TValueType::String, "0"},
        {"Settings", "ConfirmItemCancel", TValueType::String, "0"},
        {"Settings", "ShowInCollectionIndicator", TValueType::String, "0"},
        {"Settings", "Lookup Hint Shown", TValueType::String, "1"},
        {"Version info", "Version", TValueType::String, VersionText()},  // "0.1" for 0.1.0
        {"Settings", "LastUpdateCheck", TValueType::Binary, DoubleBytes(45000.75)},
        {"Settings", "NrDaysBetweenUpdateChecks", TValueType::Integer, -1},
        {"XSL", "Current XSL Details Template", TValueType::String, "/templates/mine.xsl"},
        {"Settings", "Default Loan Period", TValueType::Integer, 30},
        {"Settings", "Doubleclick", TValueType::Integer, 2},
        {"Proxy", "Server", TValueType::String, "proxy.example"},
        {"Proxy", "Port", TValueType::String, "3128"},
        {"Proxy", "UserID", TValueType::String, "me"},
        {"Proxy", "Password", TValueType::String, "se cret"},
        {"Affiliates", "AffiliateUrl", TValueType::String, "https://partner.example/"},
    };
    for (const auto& c : stored) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.ident);
        EXPECT_EQ(store->ValueType(c.section, c.ident), c.type);
        // The value is read with the reader of the expected type, so a value stored with another
        // type fails both checks.
        EXPECT_EQ(Read(*store, c.section, c.ident, c.type), c.value);
    }
    // LastImageFolder is not among the stored values at all.
    EXPECT_FALSE(store->ValueExists("Settings", "LastImageFolder"));

    // A second Open on the same file must give back everything that was set, apart from the two
    // replaced values.
    ExpectValues(Values(*Open()), expected);
}

// A number found stored as text is read as a number and written back as text, for example "5" read
// as 5, set to 9, stored as the text "9".
TEST_F(PrefsTest, AnIntegerStoredAsTextStaysText)
{
    const struct {
        const char* ident;
        // A pointer to member lets one loop read and set each of the three fields.
        qint32 TBookPrefs::*member;
    } cases[] = {
        {"NrDaysBetweenUpdateChecks", &TBookPrefs::NrDaysBetweenUpdateChecks},
        {"Default Loan Period", &TBookPrefs::DefaultLoanPeriod},
        {"Doubleclick", &TBookPrefs::DoubleClickAction},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ident);
        // The same store file is reused across iterations, and each iteration writes only its own
        // ident.
        Stored([&](TSettingsStore& s) { s.WriteString("Settings", c.ident, "5"); });
        auto prefs = Open();
        EXPECT_EQ((*prefs).*c.member, 5);
        (*prefs).*c.member = 9;
        const auto store = SaveAndReopenStore(std::move(prefs));
        EXPECT_EQ(store->ValueType("Settings", c.ident), TValueType::String);
        EXPECT_EQ(store->ReadString("Settings", c.ident, QString()), "9");
    }
}

// Damaged or hostile numbers: what the program uses instead (and, for the preferences, writes back).
TEST_F(PrefsTest, StoredNumbersOutsideWhatMakesSenseGiveTheDefault)
{
    // Each call opens fresh preferences and destroys them again at the end of the expression, so
    // every read also saves what was used.
    auto pref = [this](qint32 TBookPrefs::*member) {
        return std::function<qint32()>([this, member] { return (*Open()).*member; });
    };
    const auto days = pref(&TBookPrefs::NrDaysBetweenUpdateChecks);
    const auto loan = pref(&TBookPrefs::DefaultLoanPeriod);
    const auto maxSize = pref(&TBookPrefs::MaxCollectionSize);
    // The rating is loaded by TBookItemDefaults from a store it does not save, which is why those
    // cases expect no write-back.
    const std::function<qint32()> rating = [this] {
        TBookItemDefaults defaults;
        defaults.ReadFromSettings(TSettingsStore(StorePath()));
        return defaults.Rating;
    };
    // Cases by number: update checks keep -1 and up to 3650 but give 7 for -2, 3651 and text
    // beyond 32 bits; the loan period keeps 0 to 100 and gives 21 otherwise; MaxCollectionSize
    // keeps up to 1 << 20 but gives 1024 for 0 or one more; MyRating keeps 10 and gives 0 for 11
    // or -1.
    const struct {
        const char* section;
        const char* ident;
        QVariant stored;  // an int is stored as a 32-bit value, a text as text
        std::function<qint32()> read;
        qint32 used;
        bool writtenBack;
    } cases[] = {
        {"Settings", "NrDaysBetweenUpdateChecks", 2147483647, days, 7, true},
        {"Settings", "NrDaysBetweenUpdateChecks", -2, days, 7, true},
        {"Settings", "NrDaysBetweenUpdateChecks", "99999999999", days, 7, true},
        {"Settings", "NrDaysBetweenUpdateChecks", -1, days, -1, true},
        {"Settings", "NrDaysBetweenUpdateChecks", 3650, days, 3650, true},
        {"Settings", "NrDaysBetweenUpdateChecks", 3651, days, 7, true},
        {"Settings", "Default Loan Period", -2147483647 - 1, loan, 21, true},
        {"Settings", "Default Loan Period", -1, loan, 21, true},
        {"Settings", "Default Loan Period", 0, loan, 0, true},
        {"Settings", "Default Loan Period", 100, loan, 100, true},
        {"Settings", "Default Loan Period", "101", loan, 21, true},
        {"Settings", "MaxCollectionSize", 0, maxSize, 1024, true},
        {"Settings", "MaxCollectionSize", 1 << 20, maxSize, 1 << 20, true},
        {"Settings", "MaxCollectionSize", (1 << 20) + 1, maxSize, 1024, true},
        {"Defaults", "MyRating", 10, rating, 10, false},
        {"Defaults", "MyRating", 11, rating, 0, false},
        {"Defaults", "MyRating", -1, rating, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ident) + " = " + c.stored.toString().toStdString());
        // The file is removed first so that the write-back of an earlier case cannot be what this
        // case reads.
        QFile::remove(StorePath());
        Stored([&](TSettingsStore& s) {
            // Only values held as int are written as integers; the others, such as "101", are
            // written as text.
            if (c.stored.typeId() == QMetaType::Int)
                s.WriteInteger(c.section, c.ident, c.stored.toInt());
            else
                s.WriteString(c.section, c.ident, c.stored.toString());
        });
        EXPECT_EQ(c.read(), c.used);
        if (c.writtenBack) {
            // The default 12345 would come back only if the value were gone; otherwise the store
            // must now hold the value that was used instead of the one stored.
            EXPECT_EQ(TSettingsStore(StorePath()).ReadInteger(c.section, c.ident, 12345), c.used);
        }
    }
}

// Folders stored without a final separator come back with one, and the defaults that depend on
// them follow: the current database lies in the data folder and the last picture folder is the
// image folder.
TEST_F(PrefsTest, StoredFoldersAreReadWithAFinalSeparator)
{
    const QString data = ExistingFolder("Books");
    const QString images = ExistingFolder("Covers");
    Stored([&](TSettingsStore& s) {
        // chopped(1) drops the trailing "/" that ExistingFolder added.
        s.WriteString("Folders", "Data", data.chopped(1));
        s.WriteString("Settings", "ImageBaseFolder", images.chopped(1));
    });
    const auto prefs = Open();
    EXPECT_EQ(prefs->DataFolder, data);
    EXPECT_EQ(prefs->CurrentDatabase, data + "demo.tmk");
    EXPECT_EQ(prefs->ImageBaseFolder, images);
    EXPECT_EQ(prefs->LastImageFolder, images);
}

// A folder on a drive that is not mounted at start: this run uses the folder below the program, but the
// user's folder is what the store keeps, unless the user picks another one meanwhile.
TEST_F(PrefsTest, AMissingFolderIsReplacedForThisRunOnly)
{
    const QString data = ProgramFolder() + "Data/";
    // This folder is never created, so it stands for a drive that is not mounted.
    const QString unmounted = Dir.filePath("unmounted/Books/");
    const QString chosen = ExistingFolder("Chosen");
    const struct {
        const char* section;
        const char* ident;
        QString TBookPrefs::*member;
        QString fallback;
    } folders[] = {
        {"Folders", "Data", &TBookPrefs::DataFolder, data},
        {"Settings", "ImageBaseFolder", &TBookPrefs::ImageBaseFolder, data + "Images/"},
    };
    for (const auto& f : folders) {
        // Each folder is tried once left as it is and once set to an existing folder during the
        // run.
        for (const bool changed : {false, true}) {
            SCOPED_TRACE(std::string(f.ident) + (changed ? ", changed during the run" : ", unchanged"));
            Stored([&](TSettingsStore& s) { s.WriteString(f.section, f.ident, unmounted); });
            auto prefs = Open();
            // The run uses the fallback below the program, not the folder that was stored.
            EXPECT_EQ((*prefs).*f.member, f.fallback);
            if (changed)
                (*prefs).*f.member = chosen;
            const auto store = SaveAndReopenStore(std::move(prefs));
            // Saving keeps the stored folder unless the member was changed, so the fallback is
            // never written.
            EXPECT_EQ(store->ReadString(f.section, f.ident, QString()), changed ? chosen : unmounted);
        }
    }
}

// Port, user and password are read only when a server is stored; with no server, or with no stored
// port, the port is "8080".
TEST(ProxySettings, PortAndCredentialsAreOnlyReadWithAServer)
{
    const struct {
        const char* storedServer;
        const char* storedPort;  // nullptr: absent
        QStringList expected;    // server, port, user, password
    } cases[] = {
        {"", "3128", {"", "8080", "", ""}},  // the dialog offers the default port
        {"proxy.example", nullptr, {"proxy.example", "8080", "me", "pw"}},
        {"proxy.example", "3128", {"proxy.example", "3128", "me", "pw"}},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.storedServer);
        // Each case opens the same file again, so the port is deleted when it is not wanted, in
        // case it is still there from an earlier case.
        TSettingsStore store(dir.filePath("proxy.reg"));
        store.WriteString("Proxy", "Server", c.storedServer);
        if (c.storedPort)
            store.WriteString("Proxy", "Port", c.storedPort);
        else
            store.DeleteValue("Proxy", "Port");
        store.WriteString("Proxy", "UserID", "me");
        store.WriteString("Proxy", "Password", "pw");
        TProxySettings proxy;
        proxy.Load(store);
        EXPECT_EQ(QStringList({proxy.Server, proxy.Port, proxy.UserID, proxy.Password}), c.expected);
    }
}

TEST(ProxySettings, TheConnectionTestSaysWhetherTheServerAnswers)
{
    QTcpServer listening;
    ASSERT_TRUE(listening.listen(QHostAddress::LocalHost));
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // The port of a server that listened and was then closed, so nothing should answer on it.
    const QString closedPort = QString::number(closed.serverPort());
    closed.close();
    const struct {
        QString Server;
        QString Port;
        QString Says;
    } cases[] = {
        {"", "8080", "No proxy server is set: requests go out directly."},
        {"127.0.0.1", QString::number(listening.serverPort()),
         QStringLiteral("The proxy server 127.0.0.1:%1 answers.").arg(listening.serverPort())},
        {"127.0.0.1", closedPort, "The proxy server 127.0.0.1:" + closedPort + " cannot be reached: "},
    };
    for (const auto& c : cases) {
        TProxySettings proxy;
        proxy.Server = c.Server;
        proxy.Port = c.Port;
        // Only the start of the text is compared, because after "cannot be reached: " a reason
        // follows; the failure message calls the test again without the second argument.
        EXPECT_TRUE(TestProxyConnection(proxy, 3000).startsWith(c.Says))
            << qPrintable(TestProxyConnection(proxy));
    }
}

// An empty server leaves the proxy untouched; with a server, the type becomes HttpProxy unless it
// is already Socks5Proxy, a port that does not parse or is empty gives 8080, and the user and
// password are set.
TEST(ProxySettings, ApplyToSetsTheProxyOnlyWithAServer)
{
    const struct {
        TProxySettings settings;
        QNetworkProxy::ProxyType typeBefore;
        QNetworkProxy::ProxyType type;
        const char* host;
        quint16 port;
        const char* user;
    } cases[] = {
        {{"", "3128", "me", "pw"}, QNetworkProxy::NoProxy, QNetworkProxy::NoProxy, "untouched", 1, ""},
        {{"proxy.example", "3128", "me", "pw"},
         QNetworkProxy::DefaultProxy,
         QNetworkProxy::HttpProxy,
         "proxy.example",
         3128,
         "me"},
        {{"proxy.example", "eighty", "me", "pw"},
         QNetworkProxy::NoProxy,
         QNetworkProxy::HttpProxy,
         "proxy.example",
         8080,
         "me"},
        {{"proxy.example", "", "me", "pw"},
         QNetworkProxy::NoProxy,
         QNetworkProxy::HttpProxy,
         "proxy.example",
         8080,
         "me"},
        {{"socks.example", "1080", "", ""},
         QNetworkProxy::Socks5Proxy,
         QNetworkProxy::Socks5Proxy,
         "socks.example",
         1080,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        // The marker host "untouched" and port 1 show whether ApplyTo changed anything when there
        // is no server.
        QNetworkProxy proxy(c.typeBefore, "untouched", 1);
        c.settings.ApplyTo(proxy);
        EXPECT_EQ(proxy.type(), c.type);
        EXPECT_EQ(proxy.hostName(), c.host);
        EXPECT_EQ(proxy.port(), c.port);
        EXPECT_EQ(proxy.user(), c.user);
        // The password is set only when a server is given; otherwise it stays empty.
        EXPECT_EQ(proxy.password(), c.settings.Server.isEmpty() ? "" : c.settings.Password);
    }
}

// --- window placement ---

TWindowPlacement Placement(const QRect& normal, quint32 showCmd = TWindowPlacement::ShowNormal)
{
    // Only the show command and the normal rectangle are set; every other field keeps its default.
    TWindowPlacement placement;
    placement.ShowCmd = showCmd;
    placement.NormalPosition = normal;
    return placement;
}

TEST(WindowPlacementRecord, HasTheWindowsLayoutAndReadsBack)
{
    TWindowPlacement placement = Placement(QRect(10, 20, 300, 200), TWindowPlacement::ShowMaximized);
    placement.Flags = 2;
    placement.MinPosition = QPoint(-32000, -32000);
    // The encoded bytes must match the expected record byte for byte, and decoding them must give
    // back an equal record.
    const QByteArray bytes = placement.Encode();
    EXPECT_EQ(bytes.toHex(' '),
              "2c 00 00 00 02 00 00 00 03 00 00 00 00 83 ff ff 00 83 ff ff ff ff ff ff ff ff ff "
              "ff 0a 00 00 00 14 00 00 00 36 01 00 00 dc 00 00 00");
    EXPECT_EQ(TWindowPlacement::Decode(bytes), placement);
}

// Decode refuses empty data, a record one byte short or one byte long, a length field that does
// not match, and a coordinate moved far out of range.
TEST(WindowPlacementRecord, DamagedRecordsAreRefused)
{
    const QByteArray good = Placement(QRect(10, 20, 300, 200)).Encode();
    QByteArray wrongLength = good;
    // The first byte holds the record length, and 40 does not match the real 44 bytes.
    wrongLength[0] = 40;
    QByteArray farAway = good;
    // One 32-bit field is overwritten, little endian like the rest of the record, with a
    // coordinate far outside any screen.
    qToLittleEndian<qint32>(0x7FFFFFF0, farAway.data() + 36);
    for (const QByteArray& bytes : {QByteArray(), good.left(43), good + '\0', wrongLength, farAway}) {
        SCOPED_TRACE(bytes.toHex(' ').toStdString());
        EXPECT_FALSE(TWindowPlacement::Decode(bytes));
    }
}

// Secondary lies to the right of Primary and is shorter, 1024 rows against 1080.
const QRect Primary(0, 0, 1920, 1080);
const QRect Secondary(1920, 0, 1280, 1024);

// The limits checked: x 100 with width 1818 ends at 1918 and is visible, width 1819 ends on the
// last column 1919 and is not; height 979 from y 100 reaches the last row 1079 and is not visible.
// A maximised placement is visible even with no monitors, while zero or negative width never is.
TEST(FormPlacement, AStoredPlacementIsVisibleWhenAllFourCornersAreOnAMonitor)
{
    const struct {
        const char* what;
        TWindowPlacement placement;
        QList<QRect> monitors;
        bool visible;
    } cases[] = {
        {"inside", Placement(QRect(100, 100, 800, 600)), {Primary}, true},
        {"from the origin", Placement(QRect(0, 0, 800, 600)), {Primary}, true},
        {"left of the origin", Placement(QRect(-1, 0, 800, 600)), {Primary}, false},
        {"right edge one before the last column", Placement(QRect(100, 100, 1818, 600)), {Primary}, true},
        {"right edge on the last column", Placement(QRect(100, 100, 1819, 600)), {Primary}, false},
        {"bottom edge on the last row", Placement(QRect(100, 100, 800, 979)), {Primary}, false},
        {"across two monitors", Placement(QRect(1500, 100, 800, 600)), {Primary, Secondary}, true},
        {"across two, second detached", Placement(QRect(1500, 100, 800, 600)), {Primary}, false},
        {"on the detached second monitor", Placement(QRect(2000, 100, 800, 600)), {Primary}, false},
        {"below the shorter monitor", Placement(QRect(1500, 900, 800, 150)), {Primary, Secondary}, false},
        {"maximised anywhere",
         Placement(QRect(5000, 5000, 800, 600), TWindowPlacement::ShowMaximized),
         {},
         true},
        {"no width", Placement(QRect(100, 100, 0, 600)), {Primary}, false},
        {"right edge left of the left edge", Placement(QRect(900, 100, -800, 600)), {Primary}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TFormPlacement::IsVisible(c.placement, c.monitors), c.visible);
    }
}

// Only the form's size counts, not its position (5, 5). Centred on the screen, a 401 by 301 form
// lands at (1920-401)/2 = 759 and (1080-301)/2 = 389; over the owner at 100+(800-401)/2 = 299 and
// 100+(600-301)/2 = 249; it is then kept inside, up to 1920-401 = 1519 and 1080-301 = 779.
TEST(FormPlacement, CenterOverStaysOnTheScreen)
{
    const QSize form(401, 301);
    const struct {
        const char* what;
        std::optional<QRect> owner;
        QRect screen;
        QPoint expected;
    } cases[] = {
        {"no owner", std::nullopt, Primary, {759, 389}},
        {"over the owner", QRect(100, 100, 800, 600), Primary, {299, 249}},
        {"owner past the top left", QRect(-200, -100, 300, 200), Primary, {0, 0}},
        {"owner past the bottom right", QRect(1800, 1000, 400, 300), Primary, {1519, 779}},
        {"screen below a top panel", QRect(0, 0, 401, 301), QRect(0, 30, 1920, 1050), {0, 30}},
        {"form larger than the screen", QRect(0, 0, 100, 100), QRect(0, 0, 300, 200), {-101, -101}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TFormPlacement::CenterOver(QRect(QPoint(5, 5), form), c.owner, c.screen),
                  QRect(c.expected, form));
    }
}

// A usable stored placement is taken as it is, and a fixed-size window keeps its own size at the
// stored position. Nothing stored, a position on a detached monitor or a negative width all centre
// the window: (1920-400)/2 = 760, (1080-300)/2 = 390. The stored maximised state is kept in every
// case.
TEST(FormPlacement, RestoreTakesTheStoredPlacementOrCentres)
{
    const TWindowState resizable{"fmProbe", QRect(0, 0, 400, 300), false, true};
    TWindowState fixedSize = resizable;
    fixedSize.Normal.setSize(QSize(420, 310));
    fixedSize.Resizable = false;
    const QRect stored(100, 50, 640, 480);
    const struct {
        const char* what;
        std::optional<TWindowState> saved;  // nullopt: nothing stored
        TWindowState window;
        QRect expected;
        bool maximized;
    } cases[] = {
        {"nothing stored", std::nullopt, resizable, QRect(760, 390, 400, 300), false},
        {"stored", TWindowState{"fmProbe", stored, false, true}, resizable, stored, false},
        {"stored maximised", TWindowState{"fmProbe", stored, true, true}, resizable, stored, true},
        {"fixed size", TWindowState{"fmProbe", stored, false, true}, fixedSize, QRect(100, 50, 420, 310),
         false},
        {"on a detached monitor", TWindowState{"fmProbe", QRect(2000, 100, 640, 480), false, true}, resizable,
         QRect(760, 390, 400, 300), false},
        {"maximised, restored on a detached monitor",
         TWindowState{"fmProbe", QRect(2000, 100, 640, 480), true, true}, resizable,
         QRect(760, 390, 400, 300), true},
        {"maximised, restored with no size", TWindowState{"fmProbe", QRect(100, 50, -640, 480), true, true},
         resizable, QRect(760, 390, 400, 300), true},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TSettingsStore store(dir.filePath("placement.reg"));
        // Each case starts without the entry written by the one before.
        store.EraseSection("WindowPlacement");
        if (c.saved)
            TFormPlacement::SavePlacement(store, *c.saved);
        const TWindowState placed = TFormPlacement::RestorePlacement(store, c.window, {Primary}, Primary);
        EXPECT_EQ(placed.Normal, c.expected);
        EXPECT_EQ(placed.Maximized, c.maximized);
    }
}

TEST(FormPlacement, AStoredValueThatIsNoPlacementCentres)
{
    QTemporaryDir dir;
    TSettingsStore store(dir.filePath("placement.reg"));
    // Ten bytes cannot be a placement record, so Decode refuses them and the window is centred.
    store.WriteBinary("WindowPlacement", "fmProbe", QByteArray(10, '\x7f'));
    const TWindowState window{"fmProbe", QRect(0, 0, 400, 300), false, true};
    EXPECT_EQ(TFormPlacement::RestorePlacement(store, window, {Primary}, Primary).Normal,
              QRect(760, 390, 400, 300));
}

// Three tool bars with a break after the second give a saved state that passes the check; each
// damaged copy must fail it, as must the sound state when the window has fewer tool bars than it
// holds.
TEST(FormPlacement, OnlyToolbarStatesOfTheWindowsShapeAreRestored)
{
    QMainWindow window;
    for (int i = 0; i < 3; ++i) {
        QToolBar* bar = window.addToolBar(QStringLiteral("Bar %1").arg(i));
        bar->setObjectName(QStringLiteral("tb%1").arg(i));
        bar->addAction(QStringLiteral("Action"));
        if (i == 1)
            window.addToolBarBreak();
    }
    const QByteArray saved = window.saveState();
    ASSERT_TRUE(TFormPlacement::IsSoundToolbarState(saved, 3));
    // After the version, the docked windows' part (none) and then the tool bars' part.
    const int toolbars = 4 + 4 + 1 + 4 * 7;
    // The damaged states below patch fields at offsets from this position, so this check ensures
    // the saved layout is as the offset assumes.
    ASSERT_EQ(quint8(saved[toolbars]), 0xfc);
    // Values are patched in big-endian order, the byte order QDataStream uses.
    auto patched = [&](int at, qint32 value) {
        QByteArray bytes = saved;
        qToBigEndian(value, bytes.data() + at);
        return bytes;
    };
    const struct {
        const char* what;
        QByteArray state;
    } damaged[] = {
        {"nothing", QByteArray()},
        {"not a saved layout", QByteArray(40, '\x7f')},
        {"cut short", saved.chopped(1)},
        {"an unknown part after it", saved + '\x01'},
        {"a docked window", patched(9, 1)},
        {"endless lines", patched(toolbars + 1, 0x7fffffff)},
        {"negative lines", patched(toolbars + 1, -1)},
        {"an unknown area", patched(toolbars + 5, 4)},
        {"endless tool bars on a line", patched(toolbars + 9, 0x7fffffff)},
    };
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(TFormPlacement::IsSoundToolbarState(c.state, 3));
    }
    EXPECT_FALSE(TFormPlacement::IsSoundToolbarState(saved, 2)) << "more tool bars than the window has";
}

// The widget side, on the offscreen platform's screen, with the program's preferences installed.
TEST_F(PrefsTest, FormsGetBackWhereTheyWere)
{
    auto prefs = Open();
    // With the preferences installed, the widget functions read and write their store.
    SetPrefs(prefs.get());
    QWidget form;
    form.setObjectName("fmProbe");
    form.setGeometry(50, 60, 300, 200);
    // The placement is stored under the widget's object name and must decode to the geometry it
    // had.
    SavePlacement(&form);
    EXPECT_EQ(
        TWindowPlacement::Decode(prefs->Settings().ReadBinary("WindowPlacement", "fmProbe"))->NormalPosition,
        QRect(50, 60, 300, 200));

    form.setGeometry(0, 0, 100, 100);
    RestorePlacement(&form);
    EXPECT_EQ(form.geometry(), QRect(50, 60, 300, 200));

    form.setFixedSize(250, 150);
    // After setFixedSize the stored position is used with the widget's own size.
    RestorePlacement(&form);
    EXPECT_EQ(form.geometry(), QRect(50, 60, 250, 150));

    QWidget stranger;
    stranger.setObjectName("fmNeverSaved");
    stranger.resize(200, 100);
    // A widget with no stored placement is centred on the available area of the primary screen;
    // the checks allow one pixel for odd leftover space.
    RestorePlacement(&stranger);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect centred = stranger.geometry();
    EXPECT_EQ(centred.size(), QSize(200, 100));
    EXPECT_LE(std::abs((centred.left() - screen.left()) - (screen.right() - centred.right())), 1);
    EXPECT_LE(std::abs((centred.top() - screen.top()) - (screen.bottom() - centred.bottom())), 1);

    const TGatherixPrefs* installed = prefs.get();
    // Destroying installed preferences uninstalls them, so Prefs() no longer returns them.
    prefs.reset();
    EXPECT_NE(&Prefs(), installed);
}

}  // namespace
