// The six store and library sources end to end: an answer of the service's own format (fixtures under
// fixtures/<source>/) goes through the real scripts into hits, and the first hit's details into a book.

#include "book/cBookData.h"
#include "online/OnlineTestSupport.h"
#include "online/cOnlineQueryBook.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <functional>
#include <tuple>

namespace {

// Runs each classic book source end to end against a loopback server. Fixture answers are served
// for the search and details requests, the source's real script turns them into hits, and the
// first hit's details are imported into a new book whose fields are compared with the expected
// ones. TCase holds one source's factory, fixtures, details prefix and expectations, and
// ExpectSourceEndToEnd checks it. Two further tests check that a single-book page answering a
// search gives one hit, and that a page padded to about 15 MB is parsed within a time limit and a
// memory bound.
QByteArray Fixture(const QString& name)
{
    // The folder comes from the compiled-in resources macro, so the fixtures are found whatever
    // the working directory is.
    return ReadAll(QStringLiteral(TOMEKEEP_RESOURCES_DIR "/../tests/online/fixtures/") + name);
}

// An empty string or zero stands for a field the source does not fill, matching how
// ExpectSourceEndToEnd reads a missing publisher, format or year.
struct TBookWant {
    QString Title;
    QStringList Authors;
    QString Publisher, Isbn, Format;
    int Year = 0, Pages = 0;
};

// Make builds a fresh source for each case, so one case's settings and state do not reach the
// next.
struct TCase {
    std::function<std::unique_ptr<TBookInfoSource>()> Make;
    QString SearchAnswer, DetailsAnswer;  // fixture names
    QByteArray DetailsPrefix;             // request target prefix of the details address
    QStringList Ids;                      // the hits, in order
    QString FirstDescription;
    TBookWant Book;
};

template <class T>
std::unique_ptr<TBookInfoSource> Make()
{
    return std::make_unique<T>();
}

// Keeps the credits' order, so the order of the authors is checked as well.
QStringList Names(const TCreditList& credits)
{
    QStringList names;
    for (const TCreditItem& credit : credits)
        names << credit.Person->GetDisplayText();
    return names;
}

void ExpectSourceEndToEnd(const TCase& c)
{
    const std::unique_ptr<TBookInfoSource> source = c.Make();
    // All cases run inside one TEST, so each failure is tagged with the source that produced it.
    SCOPED_TRACE(source->Name.toStdString());
    TLoopbackServer server;
    SetSourceSetting(source->Name, "BaseURL", server.BaseURL());
    // The search fixture is registered for the root prefix and the details fixture for the details
    // prefix. In the last case both are the same page.
    server.On("/", {200, Fixture(c.SearchAnswer)});
    server.On(c.DetailsPrefix, {200, Fixture(c.DetailsAnswer)});
    QStringList log;
    Prepare(*source, log);

    TQueryMatchList matches;
    TBookSearchCriteria criteria;
    criteria.Title = "Kavalier";
    source->Search(criteria, matches);
    // Hits without an identity are dropped before the comparison, so the expected lists hold only
    // hits that can be fetched again.
    matches.RemoveUnidentified();
    QStringList ids;
    for (const auto& match : matches)
        ids << match->Id;
    // ASSERT rather than EXPECT, so matches[0] is never read from a list that is empty or wrong.
    // The script log goes into the failure message.
    ASSERT_EQ(ids, c.Ids) << log.join('\n').toStdString();
    EXPECT_EQ(matches[0].Description, c.FirstDescription);

    auto root = TRootItem::New<TBookRoot>();
    auto* book = static_cast<TBook*>(root->Books().NewItem());
    ASSERT_TRUE(source->ImportDetails(matches[0], *book)) << log.join('\n').toStdString();
    EXPECT_EQ(book->Main().Title, c.Book.Title);
    EXPECT_EQ(Names(book->Main().Credits), c.Book.Authors);
    // A missing publisher, format or year compares as an empty string or 0. The year is parsed
    // from its display text.
    EXPECT_EQ(book->Publisher ? book->Publisher->GetDisplayText() : QString(), c.Book.Publisher);
    EXPECT_EQ(book->Format ? book->Format->GetDisplayText() : QString(), c.Book.Format);
    EXPECT_EQ(book->PublicationDate.Year ? book->PublicationDate.Year->GetDisplayText().toInt() : 0,
              c.Book.Year);
    EXPECT_EQ(book->Main().PageCount, c.Book.Pages);
    EXPECT_EQ(book->ISBN, c.Book.Isbn);
}

TEST(ClassicSources, AnswersBecomeHitsAndBooks)
{
    // The static session is set for the last case and cleared after the loop, so later tests do
    // not see it.
    TLoCBookInfoSource::Session = QStringLiteral("AB12");
    const QString kavalier = QStringLiteral("The Amazing Adventures of Kavalier & Clay");
    const TCase cases[] = {
        {Make<TAmazonUSBookInfoSource>,
         "amazonus/search.xml",
         "amazonus/details.xml",
         "/onca/xml?v=1.0&t=tomekeep-20&dev-t=D3TKQ7M2X9BOOK&AsinSearch=",
         {"0679450041", "0312282990"},
         kavalier + " / Michael Chabon (2000)",
         {kavalier, {"Michael Chabon"}, "Random House", "0679450041", "Hardcover", 2000, 639}},
        {Make<TAmazonUKBookInfoSource>,
         "amazonuk/search.html",
         "amazonuk/details.html",
         "/exec/obidos/ASIN/",
         {"0007119577", "0747571821"},
         "The Amazing Adventures of Kavalier and Clay / Michael Chabon",
         {"The Amazing Adventures of Kavalier and Clay",
          {"Michael Chabon", "Ann Example"},
          "Fourth Estate",
          "0007119577",
          "Paperback",
          2001,
          656}},
        {Make<TAmazonFRBookInfoSource>,
         "amazonfr/search.html",
         "amazonfr/details.html",
         "/exec/obidos/ASIN/",
         {"2264036555", "0747571821"},
         "Les extraordinaires aventures de Kavalier & Clay / Michael Chabon",
         {"Les extraordinaires aventures de Kavalier & Clay",
          {"Michael Chabon", "Ann Example"},
          "Fourth Estate",
          "2264036555",
          "Broch\u00e9",
          2003,
          656}},
        {Make<TAmazonDEBookInfoSource>,
         "amazonde/search.html",
         "amazonde/details.html",
         "/exec/obidos/ASIN/",
         {"3462032011", "0747571821"},
         "Die unglaublichen Abenteuer von Kavalier & Clay / Michael Chabon",
         {"Die unglaublichen Abenteuer von Kavalier & Clay",
          {"Michael Chabon", "Ann Example"},
          "Fourth Estate",
          "3462032011",
          "Taschenbuch",
          2004,
          656}},
        {Make<TBoeknetBookInfoSource>,
         "boeknet/search.html",
         "boeknet/details.html",
         "/servlet/book?id=",
         {"1045332", "2210987"},
         "De wonderbaarlijke avonturen van Kavalier & Clay / Michael Chabon",
         {"De wonderbaarlijke avonturen van Kavalier & Clay",
          {"Michael Chabon", "Ann Example"},
          "Ambo",
          "9026317697",
          "Paperback",
          2002,
          704}},
        // The second record has no ISBN and so cannot be fetched again.
        {Make<TLoCBookInfoSource>,
         "loc/search.html",
         "loc/search.html",
         "/cgi-bin/zgate?ACTION=SEARCH&ESNAME=F&TERM_1=0679450041",
         {"0679450041"},
         "The amazing adventures of Kavalier and Clay: a novel / Michael Chabon (2000)",
         {"The amazing adventures of Kavalier and Clay",
          {"Michael Chabon"},
          "Random House",
          "0679450041",
          "",
          2000,
          639}},
    };
    for (const TCase& c : cases)
        ExpectSourceEndToEnd(c);
    TLoCBookInfoSource::Session.clear();
}

// A store that answers a search with the page of a single book gives that book as the one hit.
TEST(ClassicSources, ADetailsPageAnswerIsOneHit)
{
    for (const auto& [make, page, id] :
         {std::tuple{&Make<TAmazonUKBookInfoSource>, "amazonuk/details.html", "0007119577"},
          std::tuple{&Make<TBoeknetBookInfoSource>, "boeknet/details.html", "1045332"}}) {
        const std::unique_ptr<TBookInfoSource> source = make();
        TLoopbackServer server;
        SetSourceSetting(source->Name, "BaseURL", server.BaseURL());
        server.On("/", {200, Fixture(page)});
        QStringList log;
        Prepare(*source, log);
        TQueryMatchList matches;
        TBookSearchCriteria criteria;
        // The ISBN's value does not matter, because every request gets the details page.
        criteria.ISBN = "1";
        source->Search(criteria, matches);
        ASSERT_EQ(matches.Count(), 1) << page;
        EXPECT_EQ(matches[0].Id, id);
    }
}

// A page near the download limit, padded with rows of Windows-1252 text, goes through the real script in a
// few times its size in memory and well inside the script's time limit.
TEST(ClassicSources, ALargeAnswerIsParsedInLittleMemory)
{
    // At 43 bytes a row, 15 * 1024 * 1024 / 43 gives 365782 rows, which is about 15 MB inserted
    // before the closing table tag. The match count below shows that none of these rows becomes a
    // hit.
    const QByteArray row = "<tr><td>Caf\xe9 \x80 12,50 \x93gebonden\x94</td></tr>\r\n";
    QByteArray page = Fixture("boeknet/search.html");
    page.replace("</table>", row.repeated(15 * 1024 * 1024 / row.size()) + "</table>");
    TBoeknetBookInfoSource source;
    TLoopbackServer server;
    SetSourceSetting(source.Name, "BaseURL", server.BaseURL());
    server.On("/", {200, page});
    QStringList log;
    Prepare(source, log);
    // The script runs inside one that notes its peak memory at the end.
    QTemporaryDir wrapper, work;
    // The wrapper takes the real script's file name in its own folder, so the source runs the
    // wrapper. The wrapper then loads the real script with do.
    QFile script(wrapper.filePath(source.SearchScript));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // VmHWM in /proc/self/status is the process's peak resident size in kB. The END block writes
    // it to peak.txt in the work folder, where the test reads it.
    script.write(QStringLiteral(R"(use lib '%1';
END {
    open my $status, '<', '/proc/self/status'; open my $out, '>', 'peak.txt';
    print $out /^VmHWM:\s*(\d+)/ ? $1 : '' while <$status>;
}
do '%1%2' or die $@;
)")
                     .arg(ScriptsFolder(), source.SearchScript)
                     .toUtf8());
    script.close();
    source.ScriptFolder = wrapper.path() + '/';
    source.SetWorkFolder(work.path());

    TQueryMatchList matches;
    TBookSearchCriteria criteria;
    criteria.Title = "Kavalier";
    QElapsedTimer timer;
    timer.start();
    source.Search(criteria, matches);
    EXPECT_LT(timer.elapsed(), 10000);
    ASSERT_EQ(matches.Count(), 2) << log.join('\n').toStdString();
    EXPECT_EQ(matches[1].Id, "2210987");
    // The kB value is scaled to bytes. A missing file reads as 0, which fails the next check.
    const qint64 peak = ReadAll(work.filePath("peak.txt")).toLongLong() * 1024;
    EXPECT_GT(peak, page.size());
    // For a page of about 15.7 MB, the bound is roughly 4 * 15.7 + 32, which is about 95 MB.
    EXPECT_LT(peak, 4 * page.size() + 32 * 1024 * 1024) << peak / 1024 / 1024 << " MB";
}

}  // namespace
