// The rules of the online query without its dialog: the sources' order and choice, choosing hits, adding
// and updating books from them, the cover download, and the batch run over a list of ISBNs, against the
// loopback server and the program's real Open Library scripts.

#include "book/cBookData.h"
#include "edit/cIsbnCheck.h"
#include "online/OnlineTestSupport.h"
#include "online/cOnlineQuery.h"
#include "platform/Messenger.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

// Tests the online query's rules without its dialog. The OnlineQueryTest fixture erases every
// OnlineQuery settings section and points the Open Library source at the loopback server with no
// minimum interval. It then builds a query over the chosen sources, with their log lines gathered
// in Log. Its helpers register one ISBN's answer and add books to the root. Tests drive search,
// hit choice, AddFromChosen, RunBatch, DownloadCover, Stop and RequestClose, and check the books,
// settings, requests and log they leave. Free functions for cover names, batch list files and the
// request throttle are tested without the fixture. PrintTo lets gtest print QString values in
// failure messages.
static void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// A JPEG picture of the given size, large enough to count as a cover.
QByteArray Picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x * y) % 256));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // Quality 95 keeps the position-dependent pattern, and the result holds the JPEG file bytes
    // that the server returns.
    image.save(&buffer, "JPG", 95);
    return data;
}

// Members are destroyed in reverse order, so Query, which is built over *Root, goes before Root.
// TearDown resets it even earlier, before the settings are erased.
class OnlineQueryTest : public ::testing::Test {
protected:
    TLoopbackServer Server;
    QTemporaryDir Images;
    std::unique_ptr<TBookRoot> Root = TRootItem::New<TBookRoot>();
    std::unique_ptr<TOnlineQuery> Query;
    QStringList Log;

    void SetUp() override
    {
        // Stored source choices and places from earlier tests are erased first, so every test
        // starts from the default order and selection.
        ClearSettings();
        SetSourceSetting("Open Library", "BaseURL", Server.BaseURL());
        // An interval of 0 keeps the throttle from delaying repeated requests.
        // SourcesDoNotWaitForEachOther raises it to 1000 on purpose.
        SetSourceSetting("Open Library", "MinInterval", "0");
        Query = MakeQuery({"Open Library"});
    }
    void TearDown() override
    {
        Query.reset();
        ClearSettings();
    }
    static void ClearSettings()
    {
        // Each source's subsection is erased first, and then the OnlineQuery section itself.
        for (const QString& section : Prefs().Settings().SubSections(QStringLiteral("OnlineQuery")))
            Prefs().Settings().EraseSection(QStringLiteral("OnlineQuery\\") + section);
        Prefs().Settings().EraseSection(QStringLiteral("OnlineQuery"));
    }

    // A query over the named book sources, or over all of them.
    std::unique_ptr<TOnlineQuery> MakeQuery(const QStringList& names = {})
    {
        TOnlineContext context = TestContext();
        // Downloaded covers land in the temporary Images folder. The trailing slash matters,
        // because cover targets are the folder followed directly by the file name.
        context.ImageBaseFolder = Images.path() + QLatin1Char('/');
        auto query = std::make_unique<TOnlineQuery>(*Root, Prefs().Settings(), context);
        std::vector<std::unique_ptr<TInfosource>> sources;
        // An empty names list keeps every source. Otherwise only sources whose Name is listed are
        // kept, in creation order.
        for (auto& source : CreateBookInfoSources(context))
            if (names.isEmpty() || names.contains(source->Name))
                sources.push_back(std::move(source));
        query->SetSources(std::move(sources));
        query->OnLog = [this](const QString& line) { Log << line; };
        return query;
    }

    // The answer of the books service for one ISBN, for the search and the details alike.
    void Answer(const QString& isbn, const QString& title, const QString& cover = QString())
    {
        // The title and cover are pasted into the JSON without escaping, so callers pass text
        // without quotes or backslashes.
        QByteArray book = "{\"title\": \"" + title.toUtf8() + "\", \"authors\": [{\"name\": \"Ann Author\"}]";
        if (!cover.isEmpty())
            book += ", \"cover\": {\"large\": \"" + cover.toUtf8() + "\"}";
        // Registered for the prefix without the request's further parameters. A real target looks
        // like /api/books?bibkeys=ISBN:9791234567896&format=json&jscmd=data, so both the search
        // and the details requests match.
        Server.On("/api/books?bibkeys=ISBN:" + isbn.toUtf8(),
                  {200, "{\"ISBN:" + isbn.toUtf8() + "\": " + book + "}}"});
    }
    // An empty JSON object gives zero hits, as SearchLogsEachSourceAndItsCount checks.
    void NoHits(const QString& isbn) { Server.On("/api/books?bibkeys=ISBN:" + isbn.toUtf8(), {200, "{}"}); }

    void SearchIsbn(const QString& isbn)
    {
        TBookSearchCriteria criteria;
        criteria.ISBN = isbn;
        Query->Search(criteria);
    }
    TBook* NewBook(const QString& title, const QString& isbn)
    {
        auto* book = static_cast<TBook*>(Root->Items->NewItem());
        book->Main().Title = title;
        book->ISBN = isbn;
        // Called right away, so the book has the ID that the cover file names below are built
        // from.
        book->GetID();
        return book;
    }
    QStringList Titles() const
    {
        QStringList titles;
        for (int i = 0; i < Root->Books().Count(); ++i)
            titles << Root->Books().Book(i)->Main().Title;
        return titles;
    }
};

QStringList Names(const QList<TInfosource*>& rows)
{
    QStringList names;
    for (const TInfosource* source : rows)
        names << source->Name + (source->Selected ? QStringLiteral(" [x]") : QString());
    return names;
}

TEST_F(OnlineQueryTest, FirstDisplayListsTheAnsweringSourcesFirstAndKeepsTheUsersOrder)
{
    // A choice stored without a place changes the choice only.
    Prefs().Settings().WriteBool("OnlineQuery\\Google Books", "Selected", false);
    // This choice puts Boeknet's mark on, without giving it a place. So it stays last, while its
    // row shows [x].
    Prefs().Settings().WriteBool("OnlineQuery\\Boeknet", "Selected", true);
    Query = MakeQuery();
    EXPECT_EQ(Names(Query->Rows()),
              QStringList({"Open Library [x]", "Google Books", "Library of Congress (SRU) [x]", "Amazon US",
                           "Amazon UK", "Library of Congress", "Amazon France", "Amazon Deutschland",
                           "Boeknet [x]"}));
    // Rows are addressed by their displayed index: 1 is Google Books and 8 is Boeknet.
    Query->SetChecked(1, true);
    Query->SetChecked(8, false);
    EXPECT_EQ(
        Names(Query->Rows()),
        QStringList({"Open Library [x]", "Google Books [x]", "Library of Congress (SRU) [x]", "Amazon US",
                     "Amazon UK", "Library of Congress", "Amazon France", "Amazon Deutschland", "Boeknet"}));

    Query->SetChecked(1, false);
    Query->SetChecked(8, true);
    // MoveUp and MoveDown return the row's new index. Moving the top row up leaves it at 0.
    EXPECT_EQ(Query->MoveUp(8), 7);
    EXPECT_EQ(Query->MoveDown(0), 1);
    EXPECT_EQ(Query->MoveUp(0), 0);
    // The order and choices are saved and read back by a fresh query. Google Books and Open
    // Library swap places, and Boeknet moves above Amazon Deutschland with its mark on.
    Query->SaveSettings();
    Query = MakeQuery();
    EXPECT_EQ(Names(Query->Rows()),
              QStringList({"Google Books", "Open Library [x]", "Library of Congress (SRU) [x]", "Amazon US",
                           "Amazon UK", "Library of Congress", "Amazon France", "Boeknet [x]",
                           "Amazon Deutschland"}));
}

TEST_F(OnlineQueryTest, SourcesWithoutPlacesAreListedInReverseAndPlacesDecideOtherwise)
{
    TAmazonUSBookInfoSource a;
    TAmazonUKBookInfoSource b;
    TBoeknetBookInfoSource c;
    // With no Sequence stored, the given sources are shown last to first. Once every source has a
    // Sequence, the lowest value comes first.
    EXPECT_EQ(Names(TOnlineQuery::DisplayOrder({&a, &b, &c})),
              QStringList({"Boeknet [x]", "Amazon UK [x]", "Amazon US [x]"}));
    a.Sequence = 2;
    b.Sequence = 0;
    c.Sequence = 1;
    EXPECT_EQ(Names(TOnlineQuery::DisplayOrder({&a, &b, &c})),
              QStringList({"Amazon UK [x]", "Boeknet [x]", "Amazon US [x]"}));
}

TEST_F(OnlineQueryTest, ChoosingAHitDropsTheOtherHitsOfItsSourceOnly)
{
    SetSourceSetting("Google Books", "BaseURL", Server.BaseURL());
    Query = MakeQuery({"Open Library", "Google Books"});
    Server.On("/search.json", {200, R"({"docs": [{"title": "One", "isbn": ["0306406152"]},
                                                {"title": "Two", "isbn": ["080442957X"]}]})"});
    Server.On("/volumes", {200, R"({"items": [{"id": "G1", "volumeInfo": {"title": "Three"}}]})"});
    TBookSearchCriteria criteria;
    criteria.Title = "Measuring";
    Query->Search(criteria);
    // Two hits come from search.json and one from /volumes.
    ASSERT_EQ(Query->Results().size(), 3u);
    const auto chosen = [this] {
        QString marks;
        for (const auto& hit : Query->Results())
            marks += hit->Selected ? u'x' : u'-';
        return marks;
    };
    Query->Toggle(2);
    Query->Toggle(0);
    // Choosing hit 1 drops hit 0, the other hit of its source, but leaves hit 2 of the other
    // source. Choosing hit 1 again drops it.
    EXPECT_EQ(chosen(), "x-x");
    Query->Toggle(1);
    EXPECT_EQ(chosen(), "-xx");
    Query->Toggle(1);
    EXPECT_EQ(chosen(), "--x");
    Query->ChooseFirstOfEachSource();
    // The first hit of each source is chosen again, which is hit 0 and hit 2.
    EXPECT_EQ(chosen(), "x-x");
}

TEST_F(OnlineQueryTest, SearchLogsEachSourceAndItsCount)
{
    Answer("0306406152", "Measuring");
    SearchIsbn("0306406152");
    EXPECT_EQ(Log, QStringList({"Open Library: Searching...", "Open Library: 1 match found."}));
    NoHits("0000000000");
    SearchIsbn("0000000000");
    EXPECT_EQ(Log.last(), "Open Library: 0 matches found.");
    EXPECT_TRUE(Query->Results().empty());
}

TEST_F(OnlineQueryTest, AnAdditionKeepsTheBookOnlyWhenDetailsArrivedAndTheEditWasAccepted)
{
    TBook* earlier = NewBook("Earlier", "");
    Answer("0306406152", "Measuring");
    SearchIsbn("0306406152");
    Query->Toggle(0);
    Query->Item = earlier;
    // A cancelled addition must not use up an index, so the value is compared after the cancel.
    const qint32 index = Root->NextIndex;

    // Cancelled: the new book goes, and the item is still one the collection holds.
    EXPECT_EQ(Query->AddFromChosen([](TDataItem&) { return false; }), nullptr);
    EXPECT_EQ(Titles(), QStringList({"Earlier"}));
    EXPECT_EQ(Query->Item, earlier);
    EXPECT_EQ(Root->NextIndex, index);

    TDataItem* edited = nullptr;
    // The edit function receives the new item before it is kept. Returning true keeps it and makes
    // it the query's Item.
    TDataItem* added = Query->AddFromChosen([&](TDataItem& item) {
        edited = &item;
        return true;
    });
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added, edited);
    EXPECT_EQ(Query->Item, added);
    EXPECT_EQ(Titles(), QStringList({"Earlier", "Measuring"}));
    EXPECT_EQ(static_cast<TBook*>(added)->ISBN, "0306406152");
    EXPECT_EQ(Root->NextIndex, index + 1);

    // The details cannot be fetched: no empty book appears.
    Server.On("/api/books?bibkeys=ISBN:0306406152&", {500, "down"});
    Query->EditResult = false;
    // With EditResult off, no edit function is passed, so the null result and unchanged titles
    // come from the failed details alone.
    EXPECT_EQ(Query->AddFromChosen({}), nullptr);
    EXPECT_EQ(Titles(), QStringList({"Earlier", "Measuring"}));
    EXPECT_TRUE(Log.contains("No details could be imported."));
}

TEST_F(OnlineQueryTest, ABatchImportsWhatItFindsAndKeepsTheRest)
{
    // Stored with dashes as an ISBN-13; the list line is its ISBN-10.
    TBook* stored = NewBook("", "978-0-306-40615-7");
    // Here is how the lines turn out. The first line, as an ISBN-10, matches the stored book and
    // updates it. The 979 ISBN and 080442957x, upper-cased to match the registration, are added.
    // 0000000019 has no hits and 0140286780 has no details, so these two are not found and stay in
    // the list. The blank line is not counted, so the total is 5.
    Answer("0306406152", "Measuring");
    NoHits("0000000019");
    Answer("9791234567896", "Nine Seven Nine");
    Answer("080442957X", "Lost");
    // Found, but its details cannot be fetched: the line stays for another run.
    Answer("0140286780", "Unreachable");
    Server.On("/api/books?bibkeys=ISBN:0140286780&", {500, "down"});
    QStringList lines{"978-0-306-40615-7", "0000000019", "979-1-234-56789-6", "  ",
                      "0140286780",        "080442957x"};
    const QList<TDataItem*> none;
    QList<std::pair<int, int>> progress;
    Query->OnProgress = [&](int done, int total) { progress << std::pair{done, total}; };

    const TBatchSummary summary = Query->RunBatch(lines, none);
    EXPECT_EQ(lines, QStringList({"0000000019", "0140286780"}));
    EXPECT_EQ(summary.Text(), "2 added, 1 updated, 2 not found");
    EXPECT_EQ(Log.last(), "2 added, 1 updated, 2 not found");
    EXPECT_EQ(progress, (QList<std::pair<int, int>>{{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}));
    EXPECT_EQ(Titles(), QStringList({"Measuring", "Nine Seven Nine", "Lost"}));
    EXPECT_EQ(stored->Main().Title, "Measuring");
    EXPECT_EQ(stored->ISBN, "978-0-306-40615-7");
    // The requests carry the ISBN as the services know it; a 979 ISBN never becomes a false ISBN-10.
    EXPECT_TRUE(Server.Targets.contains("/api/books?bibkeys=ISBN:9791234567896&format=json&jscmd=data"));
    // A batch leaves Mode and EditResult as it found them.
    EXPECT_EQ(Query->Mode, TOnlineQuery::qmAdd);
    EXPECT_TRUE(Query->EditResult);
}

TEST_F(OnlineQueryTest, ABatchPrefersTheSelectedBooks)
{
    NewBook("First copy", "0306406152");
    // Two books share the ISBN. The selected one, stored as an ISBN-13, is updated, and "First
    // copy" is left alone.
    TBook* selected = NewBook("", "9780306406157");
    Answer("0306406152", "Measuring");
    QStringList lines{selected->ISBN};
    Query->RunBatch(lines, {selected});
    EXPECT_EQ(Titles(), QStringList({"First copy", "Measuring"}));
}

TEST_F(OnlineQueryTest, StopDuringAStalledAnswerEndsTheBatchAndKeepsItsLines)
{
    // The true flag is expected to stall the answer, so Stop arrives while the first request is
    // still waiting.
    Server.On("/api/books", {200, {}, true});
    QStringList lines{"0306406152", "080442957X"};
    QTimer::singleShot(300, [this] { Query->Stop(); });
    const TBatchSummary summary = Query->RunBatch(lines, {});
    EXPECT_TRUE(summary.Stopped);
    // Both lines stay. The server saw one request, so the second line was never tried.
    EXPECT_EQ(lines, QStringList({"0306406152", "080442957X"}));
    EXPECT_EQ(Server.Targets.size(), 1);
    EXPECT_TRUE(Titles().isEmpty());
}

TEST_F(OnlineQueryTest, ClosingWhileSearchingStopsFirstAndClosesAfterwards)
{
    // When idle, a close is allowed at once. During the stalled search, RequestClose returns
    // false, and CloseWhenIdle reports that the close can go ahead after the search ends.
    EXPECT_TRUE(Query->RequestClose());
    Server.On("/api/books", {200, {}, true});
    bool closeNow = true;
    QTimer::singleShot(200, [&] { closeNow = Query->RequestClose(); });
    SearchIsbn("0306406152");
    EXPECT_FALSE(closeNow);
    EXPECT_TRUE(Query->CloseWhenIdle());
    EXPECT_FALSE(Query->Searching());
    EXPECT_TRUE(Query->Results().empty());
}

TEST(OnlineQueryNames, CoverTargetsStayInTheImageFolderWithAPictureExtension)
{
    struct {
        const char* Title;
        const char* Address;
        const char* Target;
    } cases[] = {
        {"Dune", "http://covers.example/b/id/8-L.jpg", "/img/Dune42.jpg"},
        {"Dune", "https://covers.example/a.PNG?size=L#x", "/img/Dune42.png"},
        {"Dune", "http://host/img.php?f=a.hta", "/img/Dune42.jpg"},
        {"Dune", "http://host/a.exe", "/img/Dune42.jpg"},
        {"Dune", "http://host/a./x/y", "/img/Dune42.jpg"},
        {"Dune", "http://host/cover", "/img/Dune42.jpg"},
        {"a/b\\c:d*e?f\"g<h>i|j", "http://h/c.gif", "/img/a_b_c_d_e_f_g_h_i_j42.gif"},
        {"../../etc/passwd", "http://h/c.jpeg", "/img/.._.._etc_passwd42.jpeg"},
        {"Line\nbreak\ttab. . ", "http://h/c.bmp", "/img/Line_break_tab42.bmp"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CoverTarget("/img/", c.Title, 42, c.Address), c.Target) << c.Title << ' ' << c.Address;
    // Title parts are cut to 100 characters. Without an image folder, there is no target.
    EXPECT_EQ(SafeFileNamePart(QString(300, QLatin1Char('t'))).size(), 100);
    EXPECT_EQ(CoverTarget(QString(), "Dune", 1, "http://h/c.jpg"), "");

    // Only http and https addresses with "://" count, and the scheme is matched in any case. Local
    // paths containing "http", other schemes and "http:/h" do not count.
    for (const char* address : {"http://h/c.jpg", "HTTPS://h/c.jpg", "https://h"})
        EXPECT_TRUE(IsDownloadAddress(address)) << address;
    for (const char* local : {"D:\\httpdocs\\covers\\a.jpg", "/home/me/http/a.jpg", "covers/http.jpg",
                              "ftp://h/a.jpg", "file:///etc/passwd", "", "http:/h"})
        EXPECT_FALSE(IsDownloadAddress(local)) << local;
}

TEST_F(OnlineQueryTest, CoversAreDownloadedWithTheirThumbnailAndBoundedInSize)
{
    Server.On("/cover-L.jpg", {200, Picture(120, 180)});
    Server.On("/huge.jpg", {200, Picture(10001, 8)});
    TBook* book = NewBook("Dune", "");

    struct {
        QString Cover;
        bool Download;
        QString Kept;  // "*" for the downloaded file
    } cases[] = {
        {Server.BaseURL() + "/cover-L.jpg", true, "*"},
        {Server.BaseURL() + "/cover-L.jpg", false, ""},
        {Server.BaseURL() + "/huge.jpg", true, ""},
        {Server.BaseURL() + "/missing.jpg", true, ""},
        {"D:\\httpdocs\\covers\\a.jpg", true, "D:\\httpdocs\\covers\\a.jpg"},
        {"D:\\httpdocs\\covers\\a.jpg", false, "D:\\httpdocs\\covers\\a.jpg"},
    };
    // Each case starts from a cleared thumbnail. A web cover is downloaded only when DownloadImage
    // is on; otherwise it is cleared. A picture 10001 pixels wide and a missing file also clear
    // it. A local path is kept either way, with no thumbnail.
    for (const auto& c : cases) {
        book->FrontCover = c.Cover;
        book->ClearThumbnail();
        Query->DownloadImage = c.Download;
        Query->DownloadCover(*book);
        if (c.Kept == u"*") {
            EXPECT_EQ(book->FrontCover, Images.path() + QStringLiteral("/Dune%1.jpg").arg(book->ID));
            EXPECT_TRUE(book->HasThumbnail());
        } else {
            EXPECT_EQ(book->FrontCover, c.Kept) << c.Cover.toStdString();
            EXPECT_FALSE(book->HasThumbnail());
        }
    }
    // The oversized picture and the missing file leave no file behind.
    EXPECT_EQ(QDir(Images.path()).entryList(QDir::Files),
              QStringList({QStringLiteral("Dune%1.jpg").arg(book->ID)}));

    // A book a batch adds comes with its cover and thumbnail.
    Answer("0306406152", "Measuring", Server.BaseURL() + "/cover-L.jpg");
    QStringList lines{"0306406152"};
    Query->DownloadImage = true;
    Query->RunBatch(lines, {});
    // Index 1, because "Dune" is book 0.
    const TBook* added = Root->Books().Book(1);
    EXPECT_TRUE(added->FrontCover.Text().endsWith(QStringLiteral("Measuring%1.jpg").arg(added->ID)));
    EXPECT_TRUE(added->HasThumbnail());
}

TEST(OnlineQueryNames, BatchListFilesReportWhatCannotBeWritten)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("sub/batchlist.txt");
    // A missing file loads as an empty list. Saving then creates the missing sub folder.
    EXPECT_TRUE(LoadBatchList(path).isEmpty());
    ASSERT_TRUE(SaveBatchList(path, {"0306406152", "080442957X"}));
    EXPECT_EQ(LoadBatchList(path), QStringList({"0306406152", "080442957X"}));
    QString error;
    // A path under an existing file cannot be written, and the error text says so.
    EXPECT_FALSE(SaveBatchList(folder.filePath("sub/batchlist.txt/x"), {"1"}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(BatchListPath().endsWith("/batchlist.txt"));
    EXPECT_TRUE(BatchListPath().startsWith(qEnvironmentVariable("TOMEKEEP_TEST_TMPDIR")));
}

}  // namespace

namespace {

TEST(RequestThrottle, EachRequestWaitsForTheIntervalFromThePreviousStart)
{
    TRequestThrottle throttle;
    throttle.Interval = 1000;
    struct {
        qint64 Now;
        bool Start;
        qint64 Wait;
    } steps[] = {{0, false, 0},    {0, true, 0},    {300, false, 700},  {999, false, 1},
                 {1000, false, 0}, {1500, true, 0}, {1600, false, 900}, {5000, false, 0}};
    for (const auto& step : steps) {
        // WaitBefore returns what is left of Interval since the last Started call, or 0. For
        // example, a start at 1500 and a query at 1600 leave 1000 - 100 = 900. With no start yet,
        // the wait is 0.
        EXPECT_EQ(throttle.WaitBefore(step.Now), step.Wait) << step.Now;
        if (step.Start)
            throttle.Started(step.Now);
    }
}

TEST_F(OnlineQueryTest, BusyServersAreAskedOnceMoreAfterTheirWaitAndStopEndsTheWait)
{
    // Two answers are registered for this target. The first request gets 429 and the repeat gets
    // the book, after the one-second Retry-After.
    Server.On("/api/books?bibkeys=ISBN:0306406152", {429, "busy", false, "Retry-After: 1\r\n"});
    Answer("0306406152", "Measuring");
    SearchIsbn("0306406152");
    EXPECT_EQ(Query->Results().size(), 1u);
    ASSERT_EQ(Server.Arrivals.size(), 2);
    // At least 950 ms apart, to allow for timer granularity within the one-second wait.
    EXPECT_GE(Server.Arrivals[1] - Server.Arrivals[0], 950);
    EXPECT_TRUE(Log.contains("Open Library: The server is busy; asking again in 1 seconds."));

    // Longer than any wait is worth: an error at once.
    Server.On("/api/books?bibkeys=ISBN:080442957X", {503, "busy", false, "Retry-After: 120\r\n"});
    SearchIsbn("080442957X");
    EXPECT_TRUE(Query->Results().empty());
    EXPECT_EQ(Server.Arrivals.size(), 3);

    Server.On("/api/books?bibkeys=ISBN:0000000019", {429, "busy", false, "Retry-After: 30\r\n"});
    QElapsedTimer clock;
    clock.start();
    // Stop cuts the 30-second wait short and is logged as an error.
    QTimer::singleShot(200, [this] { Query->Stop(); });
    SearchIsbn("0000000019");
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(Log.contains("Open Library: Error occurred: Stopped"));
}

TEST_F(OnlineQueryTest, SourcesDoNotWaitForEachOther)
{
    SetSourceSetting("Google Books", "BaseURL", Server.BaseURL());
    // Only Open Library is throttled, to one request per second. Google Books is checked as well,
    // so each search asks both.
    SetSourceSetting("Open Library", "MinInterval", "1000");
    Query = MakeQuery({"Open Library", "Google Books"});
    Query->SetChecked(1, true);
    Server.On("/search.json", {200, R"({"docs": []})"});
    Server.On("/volumes", {200, R"({"items": []})"});
    TBookSearchCriteria criteria;
    criteria.Title = "Dune";
    Query->Search(criteria);
    Query->Search(criteria);
    // Two searches over two sources give four requests, with Open Library's first as arrival 0 and
    // Google Books' first as arrival 1.
    ASSERT_EQ(Server.Targets.size(), 4);
    // Open Library's second request waited its second; Google's first did not wait for Open Library.
    EXPECT_LT(Server.Arrivals[1] - Server.Arrivals[0], 500);
    EXPECT_GE(Server.Arrivals[2] - Server.Arrivals[0], 950);
}

}  // namespace
