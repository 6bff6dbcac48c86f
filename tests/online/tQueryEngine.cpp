// The query engine: hits from the parse scripts, their failures, the merge of details, the downloads.

#include "app/cGlobal.h"
#include "app/cInternetConnection.h"
#include "book/cBookData.h"
#include "online/OnlineTestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <thread>

namespace {

// A source whose scripts the test writes; it searches and fetches details from the loopback server.
class TScriptedSource : public TInfosource {
public:
    TScriptedSource(const QString& name, const QString& folder, const QString& server)
        : TInfosource(name, QStringLiteral("search.pl"), QStringLiteral("details.pl")), Server(server)
    {
        // The trailing slash is added here, so the script names can simply be appended to the
        // folder.
        ScriptFolder = folder + QLatin1Char('/');
        Context = TestContext();
    }
    // An id of "1" gives BaseURL/details/1, which matches the paths the import test registers.
    QString GetDetailsURL(const QString& id) override { return Server + QStringLiteral("/details/") + id; }
    // A fixed view address, used when the details page names none (see the import test).
    QString GetViewURL(const QString& id) override { return QStringLiteral("http://view.example/") + id; }
    // Ignores the criteria and always downloads /search, then hands the page to the search script.
    // Errors are caught and logged through LogError, so Search does not throw, and the tests read
    // the outcome from Log.
    void Search(const TSearchCriteria&, TQueryMatchList& matches) override
    {
        try {
            ParsePage(pkResultList, PreparePageText(Download(Server + QStringLiteral("/search"))), matches);
        } catch (const std::exception& error) {
            LogError(error);
        }
    }
    QString Server;
};

class QueryEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        Server.On("/search", {200, "page"});
        // A one-second script limit lets the sleeping script in the bad-scripts test fail quickly.
        Prefs().Settings().WriteInteger(QStringLiteral("OnlineQuery"), QStringLiteral("ScriptTimeLimit"), 1);
    }
    void TearDown() override { Prefs().Settings().EraseSection(QStringLiteral("OnlineQuery")); }

    // A script that writes `output` (Perl string syntax) as `file`, or runs `body` when given.
    void Script(const char* name, const QByteArray& file, const QByteArray& output)
    {
        QFile script(Scripts.filePath(QLatin1String(name)));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("open my $f, '>', '" + file + "' or die; print $f <<'XML';\n" + output + "\nXML\n");
    }
    void RawScript(const char* name, const QByteArray& body)
    {
        QFile script(Scripts.filePath(QLatin1String(name)));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(body);
    }
    std::unique_ptr<TScriptedSource> Source(const QString& name = QStringLiteral("Test"))
    {
        auto source = std::make_unique<TScriptedSource>(name, Scripts.path(), Server.BaseURL());
        // Log lines read "Name: message", so errors look like "Test: Error occurred: ...".
        source->OnLog = [this](TInfosource& s, const QString& m) {
            Log << s.Name + QStringLiteral(": ") + m;
        };
        return source;
    }

    QTemporaryDir Scripts;
    TLoopbackServer Server;
    QStringList Log;
};

TEST_F(QueryEngine, HitsAreUniquePerSourceAndNeedAnId)
{
    // The XML parser turns &amp;amp; into "&amp;", which the engine decodes again into "Black &
    // White"; "&amp;#65;BC" becomes "ABC" the same way. The second A1 in the same source is
    // dropped, and matches without an id or with an empty id are removed by RemoveUnidentified.
    Script(
        "search.pl", "parsedresults.xml",
        "<results><group><match><id>A1</id><description>Black &amp;amp; White</description></match></group>"
        "<match><id>A1</id><description>again</description></match>"
        "<match><description>no id</description></match><match><id></id></match>"
        "<match><id>%41</id><description>&amp;#65;BC</description></match></results>");
    auto first = Source(QStringLiteral("One"));
    auto second = Source(QStringLiteral("Two"));
    TQueryMatchList matches;
    first->Search(TSearchCriteria(), matches);
    second->Search(TSearchCriteria(), matches);
    matches.RemoveUnidentified();
    // Two hits per source: One's A1 and %41, then Two's A1 and %41.
    ASSERT_EQ(matches.Count(), 4) << Log.join('\n').toStdString();
    EXPECT_EQ(matches[0].Description, "Black & White");
    EXPECT_EQ(matches[0].Source, first.get());
    EXPECT_EQ(matches[1].Id, "%41");  // ids go back to the source as they came
    EXPECT_EQ(matches[1].Description, "ABC");
    EXPECT_EQ(matches[2].Source, second.get());
    EXPECT_FALSE(matches[0].Selected);
}

TEST_F(QueryEngine, StaleOutputNeverStandsInForAMissingOne)
{
    RawScript("search.pl", "exit 0;\n");
    auto source = Source();
    // Output files from an earlier run are put in the work folder. The script writes nothing, so
    // they must not be read, and the folder must be empty afterwards.
    const QDir work(source->WorkFolder());
    for (const char* name : {"parsedresults.xml", "searchresult.html"}) {
        QFile stale(work.filePath(QLatin1String(name)));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("<results><match><id>OLD</id></match></results>");
    }
    TQueryMatchList matches;
    source->Search(TSearchCriteria(), matches);
    EXPECT_EQ(matches.Count(), 0);
    EXPECT_TRUE(work.entryList(QDir::Files).isEmpty()) << work.entryList(QDir::Files).join(' ').toStdString();
}

TEST_F(QueryEngine, BadScriptsEndTheSearchWithALoggedErrorAndTheNextSourceRuns)
{
    struct TCase {
        QByteArray Script;
        const char* Logged;
    } cases[] = {
        {"sleep 30;", "did not finish within 1 seconds"},
        {"open my $f, '>', 'parsedresults.xml'; print $f '<results><match>';",
         "The answer could not be read: the parsed page parsedresults.xml is no XML document"},
        {"open my $f, '>', 'parsedresults.xml'; print $f '<!DOCTYPE r [<!ENTITY x SYSTEM "
         "\"file:///etc/passwd\">]>"
         "<r><match><id>1</id><description>&x;</description></match></r>';",
         "The answer could not be read: the parsed page parsedresults.xml declares entities"},
        {"open my $f, '>', 'parsedresults.xml'; print $f "
         "'<r><match><id>1</id><description>AT&amp;#T</description>"
         "</match></r>';",
         "The answer could not be read: unterminated character code"},
        {"open my $f, '>', 'parsedresults.xml'; print $f '<unreadable>it is no JSON object</unreadable>';",
         "The answer could not be read: it is no JSON object"},
    };
    for (const TCase& c : cases) {
        RawScript("search.pl", c.Script);
        Log.clear();
        auto source = Source();
        TQueryMatchList matches;
        QElapsedTimer timer;
        timer.start();
        source->Search(TSearchCriteria(), matches);
        // The 30-second sleep must be cut short by the one-second limit.
        EXPECT_LT(timer.elapsed(), 5000);
        EXPECT_EQ(matches.Count(), 0);
        ASSERT_EQ(Log.size(), 1) << c.Logged;
        EXPECT_TRUE(Log[0].startsWith("Test: Error occurred: ")) << Log[0].toStdString();
        EXPECT_TRUE(Log[0].contains(QLatin1String(c.Logged))) << Log[0].toStdString();
        // Told apart from a search without hits.
        EXPECT_EQ(source->UnreadableAnswers, Log[0].contains("could not be read") ? 1 : 0);
    }
}

TEST_F(QueryEngine, ImportMergesWithoutOverwritingAndAddsTheViewAddress)
{
    Server.On("/details/1", {200, "ONE"});
    Server.On("/details/2", {200, "TWO"});
    RawScript("details.pl", R"(
        open my $in, '<', 'searchdetails.html' or die;
        my $page = <$in>;
        open my $f, '>', 'parseddetails.xml' or die;
        if ($page =~ /ONE/) {
            print $f '<book><title>First</title><isbn>111</isbn><credits><credit><role>Author</role>'
                   . '<displayname>Ann Author</displayname></credit></credits>'
                   . '<coverfront>/etc/passwd</coverfront><coverfront>http://covers/a.jpg</coverfront></book>';
        } else {
            print $f '<book><title>Second</title><subtitle>Sub</subtitle><url>http://script/</url><credits>'
                   . '<credit><role>Author</role><displayname>Ann Author</displayname></credit><credit>'
                   . '<role>Editor</role><displayname>Ed Editor</displayname></credit></credits></book>';
        }
    )");
    auto root = TRootItem::New<TBookRoot>();
    auto* book = static_cast<TBook*>(root->Books().NewItem());
    auto source = Source();
    TQueryMatch one{QString(), QStringLiteral("1"), true, source.get()};
    TQueryMatch two{QString(), QStringLiteral("2"), true, source.get()};
    // The second import fills only what is still empty: the title stays "First", the subtitle
    // comes from the second page, and Ann Author is not credited twice, so there are two credits.
    EXPECT_TRUE(source->ImportDetails(one, *book)) << Log.join('\n').toStdString();
    EXPECT_TRUE(source->ImportDetails(two, *book));
    EXPECT_EQ(book->Main().Title, "First");
    EXPECT_EQ(book->Main().SubTitle, "Sub");
    EXPECT_EQ(book->ISBN, "111");
    EXPECT_EQ(book->URL, "http://view.example/1");       // the first hit had no address of its own
    // The path that is not an http address is skipped, and the next front cover is taken.
    EXPECT_EQ(book->FrontCover, "http://covers/a.jpg");  // a local path from a page is no cover
    EXPECT_EQ(book->Main().Credits.Count(), 2);

    auto other = static_cast<TBook*>(root->Books().NewItem());
    EXPECT_TRUE(source->ImportDetails(two, *other));
    // A book without an address takes the one the script gives, not the view address.
    EXPECT_EQ(other->URL, "http://script/");  // the script's own address wins
}

TEST_F(QueryEngine, FailedImportLeavesTheBookAloneAndSaysSo)
{
    // Every details path gets the 500 answer. The import returns false, leaves the title empty and
    // logs exactly one line.
    Server.On("/details/", {500, "broken"});
    auto root = TRootItem::New<TBookRoot>();
    auto* book = static_cast<TBook*>(root->Books().NewItem());
    auto source = Source();
    TQueryMatch match{QString(), QStringLiteral("1"), true, source.get()};
    EXPECT_FALSE(source->ImportDetails(match, *book));
    EXPECT_TRUE(book->Main().Title.isEmpty());
    ASSERT_EQ(Log.size(), 1);
    EXPECT_EQ(Log[0], "Test: Error occurred: 500 Failed");
}

TEST_F(QueryEngine, DownloadFileNeedsAPictureAndFixesTheExtension)
{
    const QByteArray gif = "GIF89a" + QByteArray(2000, 'x');
    const QByteArray jfif = QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10) + QByteArray(2000, 'x');
    // A GIF of 1024 bytes in all is refused, while the 2006-byte GIF below is taken.
    Server.On("/small", {200, "GIF89a" + QByteArray(1018, 'x')});
    Server.On("/html", {200, "<html>" + QByteArray(2000, ' ') + "</html>"});
    Server.On("/gif", {200, gif});
    Server.On("/jpeg", {200, jfif});
    Server.On("/missing", {404, QByteArray(2000, 'x')});
    QTemporaryDir images;
    const QString base = images.filePath(QStringLiteral("Title12"));
    struct TCase {
        const char* Path;
        QString Target;
        bool Result;
        QString Written;
    } cases[] = {
        {"/small", base + ".jpg", false, QString()},    {"/html", base + ".jpg", false, QString()},
        {"/missing", base + ".jpg", false, QString()},  {"/gif", base + ".jpg", true, base + ".gif"},
        {"/jpeg", base + ".jpeg", true, base + ".jpg"}, {"/jpeg", base + ".jpg", true, base + ".jpg"},
    };
    for (TCase& c : cases) {
        QString target = c.Target;
        // `target` is updated in place to the name actually written, with its extension set by the
        // picture's type.
        EXPECT_EQ(DownloadFile(HttpClient(), Server.BaseURL() + QLatin1String(c.Path), target), c.Result)
            << c.Path;
        if (c.Result) {
            EXPECT_EQ(target, c.Written);
            // Only the first six bytes are compared, which is enough to tell the GIF signature
            // from the JFIF one.
            EXPECT_EQ(ReadAll(target).left(6), QByteArray(c.Path == QByteArray("/gif") ? gif : jfif).left(6));
        }
    }
    // The .jpeg target was saved as .jpg, so no .jpeg file was left behind.
    EXPECT_FALSE(QFile::exists(base + ".jpeg"));
}

TEST(HttpClient, SendsItsHeadersAndFailsOnStatusAndStall)
{
    TLoopbackServer server;
    server.On("/ok", {200, "body"});
    server.On("/gone", {404, "x"});
    server.On("/stall", {200, "", true});
    THttpClient client;
    EXPECT_EQ(client.Get(server.BaseURL() + "/ok"), "body");
    // The client identifies itself with this fixed User-Agent.
    EXPECT_EQ(server.UserAgents.value(0), "Mozilla/3.0 (compatible)");
    try {
        client.Get(server.BaseURL() + "/gone");
        ADD_FAILURE() << "no error";
    } catch (const EHttp& error) {
        EXPECT_EQ(error.Status, 404);
        EXPECT_STREQ(error.what(), "404 Failed");
    }
    // The stalled answer must end in EHttp within 300 ms rather than hang.
    client.TimeLimit = 300;
    EXPECT_THROW(client.Get(server.BaseURL() + "/stall"), EHttp);
    // The 4-byte body is over a 2-byte limit.
    client.SizeLimit = 2;
    EXPECT_THROW(client.Get(server.BaseURL() + "/ok"), EHttp);
}

// A value of this process's status in bytes: "VmRSS" now, "VmHWM" the peak since ResetPeakMemory.
qint64 MemoryStatus(const QByteArray& field)
{
    // Lines look like "VmRSS:   1234 kB". The first number is taken and multiplied by 1024; the
    // function returns -1 if the field is missing.
    for (const QByteArray& line : ReadAll(QStringLiteral("/proc/self/status")).split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

void ResetPeakMemory()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    // On Linux, writing "5" to clear_refs resets VmHWM to the current resident size.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("5") == 1);
}

// An endless answer ends in "too large" with memory bounded by the limit, also while the window's thread is
// too busy to take what arrives as fast as it comes.
TEST(HttpClient, AnEndlessAnswerStopsAtTheLimit)
{
    TEndlessServer server;
    THttpClient client;
    client.SizeLimit = 4 * 1024 * 1024;
    QTimer busy;
    // Sleeps 50 ms every 10 ms, so the event loop falls behind while the endless answer keeps
    // coming.
    QObject::connect(&busy, &QTimer::timeout,
                     [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); });
    busy.start(10);
    ResetPeakMemory();
    const qint64 before = MemoryStatus("VmRSS");
    try {
        client.Get(server.BaseURL() + "/endless");
        ADD_FAILURE() << "no error";
    } catch (const EHttp& error) {
        EXPECT_STREQ(error.what(), "The answer is too large");
    }
    const qint64 growth = MemoryStatus("VmHWM") - before;
    // With a 4 MiB limit this allows at most 32 MiB of growth.
    EXPECT_LT(growth, 4 * client.SizeLimit + 16 * 1024 * 1024) << growth / 1024 / 1024 << " MB";
}

// Qt gives no reason when it cannot decompress an answer; the client names one.
TEST(HttpClient, AnAnswerThatCannotBeDecompressedSaysWhy)
{
    TLoopbackServer server;
    // Deflated zeros unpack to a thousand times their size.
    server.On("/bomb", {200, qCompress(QByteArray(16 * 1024 * 1024, '\0')).mid(4), false,
                        "Content-Encoding: deflate\r\n"});
    server.On("/damaged", {200, "no deflated data", false, "Content-Encoding: deflate\r\n"});
    THttpClient client;
    for (const char* path : {"/bomb", "/damaged"}) {
        try {
            client.Get(server.BaseURL() + path);
            ADD_FAILURE() << path << ": no error";
        } catch (const EHttp& error) {
            EXPECT_STREQ(error.what(),
                         "Decompression failed: the compressed answer is damaged or unpacks to far "
                         "more than was sent")
                << path;
        }
    }
}

TEST(UpdateCheck, ComparesTextsAndKeepsTheDateWhenUnreachable)
{
    const QStringList same{"LatestVersion=1.1", "LatestBuild=6"};
    // Equal version and build give vcSameVersion. A different LatestVersion, even a lower one,
    // gives vcNewVersion, a different build alone gives vcNewBuild, and an empty list gives
    // vcNoInformation.
    EXPECT_EQ(CompareVersionInfo(same, "1.1", "6"), vcSameVersion);
    EXPECT_EQ(CompareVersionInfo({"LatestVersion=1.0", "LatestBuild=6"}, "1.1", "6"), vcNewVersion);
    EXPECT_EQ(CompareVersionInfo({"LatestVersion=1.1", "LatestBuild=7"}, "1.1", "6"), vcNewBuild);
    EXPECT_EQ(CompareVersionInfo({}, "1.1", "6"), vcNoInformation);

    TLoopbackServer server;
    server.On("/book/versioninfo.txt",
              {200, "LatestVersion=99\r\nLatestBuild=1\r\nDownloadURL=https://x/\r\n"});
    const QString section = QStringLiteral("Update");
    Prefs().Settings().WriteString(section, "VersionInfoURL", server.BaseURL() + "/book/versioninfo.txt");
    Prefs().LastUpdateCheck = 0;
    QStringList info;
    THttpClient client;
    // The third line of the fetched text comes back in info, and a successful fetch records the
    // time of the check.
    EXPECT_EQ(FetchVersionInfo(info, client), vcNewVersion);
    EXPECT_EQ(info.value(2), "DownloadURL=https://x/");
    EXPECT_GT(Prefs().LastUpdateCheck, 0);

    Prefs().LastUpdateCheck = 0;
    Prefs().Settings().WriteString(section, "VersionInfoURL", server.BaseURL() + "/none");
    // A 404 gives no information and leaves LastUpdateCheck at 0.
    EXPECT_EQ(FetchVersionInfo(info, client), vcNoInformation);
    EXPECT_EQ(Prefs().LastUpdateCheck, 0);
    Prefs().Settings().EraseSection(section);

    // Nothing is fetched by itself from the program's own address while it is an example name.
    const struct {
        const char* Address;  // the version file's address; empty: the program's own
        qint32 Days;
        bool Due;
    } cases[] = {
        {"", 7, false},
        {"https://updates.example.com/v.txt", 7, false},
        {"http://127.0.0.1:1/v.txt", -1, false},
        {"http://127.0.0.1:1/v.txt", 7, true},
    };
    for (const auto& c : cases) {
        // An empty address leaves the section erased, so UpdateCheckDue uses the program's own
        // address.
        if (*c.Address)
            Prefs().Settings().WriteString(section, "VersionInfoURL", c.Address);
        Prefs().NrDaysBetweenUpdateChecks = c.Days;
        // LastUpdateCheck is still 0 from the failed fetch above. So only the reachable address
        // with a positive number of days is due.
        EXPECT_EQ(UpdateCheckDue(50000), c.Due) << c.Address << " " << c.Days;
        Prefs().Settings().EraseSection(section);
    }
    // The built-in version address is an example name, which is why the empty-address case is not
    // due.
    EXPECT_TRUE(IsExampleAddress(QUrl(VersionInfoURL())));
}

}  // namespace
