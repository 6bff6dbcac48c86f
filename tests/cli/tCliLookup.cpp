// tomekeep-cli lookup against a loopback server standing in for a source: the hits it lists, the book it
// merges (the same the engine gives the program), and its usage errors.

#include "app/cGatherixPrefs.h"
#include "app/cInternetConnection.h"
#include "book/cBookData.h"
#include "online/LoopbackServer.h"
#include "online/cOnlineQueryBook.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// An api/books answer of Open Library for one ISBN.
const QByteArray BooksAnswer = R"({"ISBN:0679450041": {
  "title": "The Amazing Adventures of Kavalier & Clay", "publish_date": "2000",
  "authors": [{"name": "Michael Chabon"}], "publishers": [{"name": "Random House"}],
  "number_of_pages": 639, "identifiers": {"isbn_10": ["0679450041"]}}})";

// Result of one cli run: the exit code (-1 until a run fills it in), standard output as raw bytes
// for exact comparison, and standard error decoded as UTF-8 for reason matching.
struct TRun {
    int ExitCode = -1;
    QByteArray Out;
    QString Err;
};

// Each test gets its own temporary folder for the cli's settings file and its own loopback server,
// which SetUp makes answer /api/books with BooksAnswer.
class CliLookupTest : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    TLoopbackServer Server;

    // Points the "Open Library" source at the loopback server, with MinInterval "0", and stops the
    // test if the settings file cannot be saved, since the cli would then not reach the server.
    void SetUp() override
    {
        Server.On("/api/books", {200, BooksAnswer});
        // The same settings for the cli (through its settings file) and for the engine in this process.
        TSettingsStore store(SettingsPath());
        // The same values go into the file the cli reads and into this process's Prefs, so the
        // engine run in DetailsPrintTheBookTheEngineMerges asks the same server as the cli.
        for (TSettingsStore* settings : {&store, &Prefs().Settings()}) {
            settings->WriteString("OnlineQuery\\Open Library", "BaseURL", Server.BaseURL());
            settings->WriteString("OnlineQuery\\Open Library", "MinInterval", "0");
        }
        ASSERT_TRUE(store.Save());
    }

    // The settings file lives inside Dir, so it goes away with the fixture.
    QString SettingsPath() const { return Dir.filePath("settings.reg"); }

    // Runs the cli while this process's event loop keeps the loopback server answering.
    TRun Lookup(const QStringList& arguments)
    {
        // The cli is started asynchronously and a local QEventLoop is run instead of
        // waitForFinished, because the loopback server lives in this process and answers only
        // while its event loop turns; the loop ends on finish, on a process error or after 60
        // seconds.
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // TOMEKEEP_SETTINGS points the cli at this fixture's settings file; the rest of the
        // environment is inherited.
        environment.insert("TOMEKEEP_SETTINGS", SettingsPath());
        process.setProcessEnvironment(environment);
        QEventLoop loop;
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        // The binary is looked up in bin beside the test's own folder, and "lookup" always comes
        // before the test's arguments.
        process.start(QCoreApplication::applicationDirPath() + "/../bin/tomekeep-cli",
                      QStringList{"lookup"} + arguments);
        loop.exec();
        // Only a timeout leaves the process running here; it is then recorded as a failure and
        // killed, and the partial output is still returned.
        EXPECT_EQ(process.state(), QProcess::NotRunning) << "tomekeep-cli lookup did not end";
        process.kill();
        process.waitForFinished();
        return {process.exitCode(), process.readAllStandardOutput(),
                QString::fromUtf8(process.readAllStandardError())};
    }
};

// The source name is given in lower case and the listing still shows "Open Library", and the
// hyphens of the ISBN are dropped before the request is made.
TEST_F(CliLookupTest, ListsTheHitsOfTheChosenSource)
{
    const TRun run = Lookup({"--source", "open library", "0-679-45004-1"});
    ASSERT_EQ(run.ExitCode, 0) << qPrintable(run.Err);
    EXPECT_EQ(
        run.Out,
        "1. The Amazing Adventures of Kavalier & Clay / Michael Chabon (2000) [Open Library: 0679450041]\n");
    // Exactly one request reached the server, with the bare ISBN as the bibkey.
    EXPECT_EQ(Server.Targets, QList<QByteArray>{"/api/books?bibkeys=ISBN:0679450041&format=json&jscmd=data"});
}

// --details 1 prints the merged book of the first hit; the same search is then repeated in this
// process through the engine and its XML must equal the cli output byte for byte.
TEST_F(CliLookupTest, DetailsPrintTheBookTheEngineMerges)
{
    const TRun run = Lookup({"--source", "Open Library", "0679450041", "--details", "1"});
    ASSERT_EQ(run.ExitCode, 0) << qPrintable(run.Err);

    TOpenLibraryBookInfoSource source;
    source.ScriptFolder = QStringLiteral(TOMEKEEP_RESOURCES_DIR "/Scripts/");
    // The engine uses this process's HTTP client and Prefs settings, which SetUp pointed at the
    // loopback server.
    source.Context = {&HttpClient(), &Prefs().Settings(), QString(), QString()};
    TQueryMatchList matches;
    TBookSearchCriteria criteria;
    criteria.ISBN = "0679450041";
    source.Search(criteria, matches);
    ASSERT_EQ(matches.Count(), 1);
    // The book is placed in a fresh root so WriteXMLText serializes it with nothing else in the
    // collection.
    auto root = TRootItem::New<TBookRoot>();
    TDataItem* book = root->Books().NewItem();
    ASSERT_TRUE(source.ImportDetails(matches[0], *book));
    EXPECT_EQ(run.Out, root->WriteXMLText(book));
    // The & of the title must come out escaped in the XML.
    EXPECT_TRUE(run.Out.contains("<title>The Amazing Adventures of Kavalier &amp; Clay</title>"))
        << run.Out.constData();
}

// Usage errors exit with 64 and failed lookups with 1; either way standard output stays empty and
// the reason is written to standard error.
TEST_F(CliLookupTest, BadRequestsFailWithTheirReason)
{
    // The title search gets an empty list of documents ("no hits") and the author search an HTML
    // page, which the cli cannot read as an answer.
    Server.On("/search.json", {200, R"({"docs": []})"});
    Server.On("/search.json?author=", {200, "<html>Too many requests</html>"});
    const struct {
        QStringList Arguments;
        int ExitCode;
        const char* Reason;
    } cases[] = {
        {{"--source", "Open Library"}, 64, "needs an ISBN, a title or an author"},
        {{"--source", "Nowhere", "1"}, 64, "\"Open Library\""},
        {{"--source", "Open Library", "--title"}, 64, "--title needs a value"},
        {{"--source", "Open Library", "1", "--details", "x"}, 64, "hit number"},
        {{"--source", "Open Library", "1", "2"}, 64, "unexpected argument \"2\""},
        {{"--source", "Open Library", "--title", "Nothing"}, 1, "no hits"},
        {{"--source", "Open Library", "--author", "Nobody"},
         1,
         "the answer of \"Open Library\" could not be read"},
        {{"--source", "Open Library", "0679450041", "--details", "2"}, 1, "there is no hit 2"},
    };
    for (const auto& c : cases) {
        // Labels every failure with the arguments of its case.
        SCOPED_TRACE(qPrintable(c.Arguments.join(' ')));
        const TRun run = Lookup(c.Arguments);
        EXPECT_EQ(run.ExitCode, c.ExitCode);
        EXPECT_TRUE(run.Out.isEmpty()) << run.Out.constData();
        EXPECT_TRUE(run.Err.contains(QLatin1String(c.Reason))) << qPrintable(run.Err);
    }
}

}  // namespace
