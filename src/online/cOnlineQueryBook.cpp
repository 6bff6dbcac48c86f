/*
 * Builds, for each online book source, the URLs for a search, for a hit's details and for its
 * public page, and runs every search along one path. Search accepts only book criteria. Fetch
 * downloads and prepares the answer, Classify tells a hit list from a single book's page, and
 * ParsePage turns the page into matches; any std::exception goes to SearchFailed. Subclasses
 * replace only the steps they need, such as the URL builders, Classify, Escape, Download or the
 * whole Fetch. The gateway source keeps one static session id and reopens it once when the gateway
 * reports it expired.
 */
#include "online/cOnlineQueryBook.h"

#include "app/cGlobal.h"
#include "model/cCryptStream.h"
#include "model/cIsbn.h"
#include "platform/HttpClient.h"

#include <QUrl>

// All three fields empty also gives Combined, so callers still get a two-term query, with both
// terms empty.
TSearchKind SearchKindOf(const TBookSearchCriteria& criteria)
{
    if (!criteria.ISBN.isEmpty())
        return TSearchKind::Isbn;
    if (!criteria.Title.isEmpty() && criteria.Author.isEmpty())
        return TSearchKind::Title;
    if (!criteria.Author.isEmpty() && criteria.Title.isEmpty())
        return TSearchKind::Author;
    return TSearchKind::Combined;
}

// Percent-encodes the bytes that Win1252::Encode yields instead of UTF-8; the result is pure
// ASCII, so fromLatin1 keeps it unchanged.
QString EscapeAnsi(const QString& text)
{
    return QString::fromLatin1(Win1252::Encode(text).toPercentEncoding());
}

// QUrl::toPercentEncoding works on UTF-8, so "é" becomes "%C3%A9" and a space becomes "%20".
QString EscapeUtf8(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

// ---------------------------------------------------------------------------------------------------
// Common search steps

void TBookInfoSource::Search(const TSearchCriteria& criteria, TQueryMatchList& matches)
{
    // Any other criteria type adds no matches: the cast yields null and the method returns
    // quietly.
    const auto* book = dynamic_cast<const TBookSearchCriteria*>(&criteria);
    if (!book)
        return;
    // A throw from download, preparation, classification or parsing ends the search here, and
    // ParsePage may already have appended to matches by then.
    try {
        const QByteArray page = Fetch(*book);
        // Classify and ParsePage receive the same prepared bytes, so every marker a Classify
        // override looks for must match the prepared text.
        ParsePage(Classify(page), page, matches);
    } catch (const std::exception& error) {
        SearchFailed(error, *book);
    }
}

QByteArray TBookInfoSource::Fetch(const TBookSearchCriteria& criteria)
{
    // One request per search; a source that needs several requests, such as the session gateway,
    // overrides Fetch as a whole.
    return PreparePageText(Download(SearchURL(criteria)));
}

// ---------------------------------------------------------------------------------------------------
// Amazon's web service (US store)

TAmazonUSBookInfoSource::TAmazonUSBookInfoSource()
    : TBookInfoSource(QStringLiteral("Amazon US"), QStringLiteral("amazonussearch.pl"),
                      QStringLiteral("amazonusdetails.pl"))
{}

// Both values come from this source's settings, with built-in defaults, and go into the query
// without Escape, so they must already be URL-safe.
QString TAmazonUSBookInfoSource::ServiceQuery() const
{
    return QStringLiteral("v=1.0&t=%1&dev-t=%2")
        .arg(Setting(QStringLiteral("AssociateTag"), QStringLiteral("tomekeep-20")),
             Setting(QStringLiteral("DeveloperToken"), QStringLiteral("D3TKQ7M2X9BOOK")));
}

QString TAmazonUSBookInfoSource::SearchURL(const TBookSearchCriteria& c)
{
    QString search;
    // Example: author "Tolkien" alone gives "AuthorSearch=Tolkien"; author "Eco" with title "Rosa"
    // gives "KeywordSearch=Eco%20Rosa".
    switch (SearchKindOf(c)) {
    case TSearchKind::Isbn:
        search = QStringLiteral("AsinSearch=") + Escape(c.ISBN);
        break;
    case TSearchKind::Title:
        search = QStringLiteral("KeywordSearch=") + Escape(c.Title);
        break;
    case TSearchKind::Author:
        search = QStringLiteral("AuthorSearch=") + Escape(c.Author);
        break;
    case TSearchKind::Combined:
        search =
            QStringLiteral("KeywordSearch=") + Escape(c.Author) + QStringLiteral("%20") + Escape(c.Title);
        break;
    }
    // BaseURL replaces only the host part; the path and query below are appended to whatever the
    // setting returns.
    return BaseURL(QStringLiteral("http://xml.amazon.com")) + QStringLiteral("/onca/xml?") + ServiceQuery()
           + QLatin1Char('&') + search + QStringLiteral("&mode=books&type=lite&f=xml");
}

QString TAmazonUSBookInfoSource::GetDetailsURL(const QString& id)
{
    // The ISBN search uses the same AsinSearch parameter, so a hit id is sent as the ASIN, here in
    // the heavy form.
    return BaseURL(QStringLiteral("http://xml.amazon.com")) + QStringLiteral("/onca/xml?") + ServiceQuery()
           + QStringLiteral("&AsinSearch=") + Escape(id) + QStringLiteral("&type=heavy&f=xml");
}

QString TAmazonUSBookInfoSource::GetViewURL(const QString& id)
{
    // Uses its own StoreURL setting rather than BaseURL, so moving the XML host leaves the public
    // link unchanged.
    return Setting(QStringLiteral("StoreURL"), QStringLiteral("http://www.amazon.com"))
           + QStringLiteral("/exec/obidos/ASIN/") + Escape(id);
}

// ---------------------------------------------------------------------------------------------------
// Amazon's UK, French and German stores

namespace {

// Fields follow TStore order: name, script prefix, search index, home page, default affiliate tag,
// single-book marker, result-list marker.
const TAmazonStoreBookInfoSource::TStore UKStore{
    "Amazon UK",   "amazonuk",    "books-uk",      "http://www.amazon.co.uk",
    "tomekeep-21", "At a glance", "Search Results"};
// The markers are plain substrings of the page bytes, so a fragment of a heading is enough to
// match.
const TAmazonStoreBookInfoSource::TStore FRStore{
    "Amazon France",          "amazonfr",      "books-fr",
    "http://www.amazon.fr",   "tomekeep0e-21", "Amazon.fr&nbsp;: ",
    "sultats de la recherche"};
const TAmazonStoreBookInfoSource::TStore DEStore{"Amazon Deutschland",   "amazonde",      "books-de",
                                                 "http://www.amazon.de", "tomekeep03-21", "Detailseite",
                                                 "Suchergebnisse"};

}  // namespace

// Store is held by reference, not copied; the three store constants live at namespace scope for
// the whole run. Script names are the prefix plus "search.pl" or "details.pl", e.g.
// "amazonuksearch.pl".
TAmazonStoreBookInfoSource::TAmazonStoreBookInfoSource(const TStore& store)
    : TBookInfoSource(QLatin1String(store.Name), QLatin1String(store.Prefix) + QStringLiteral("search.pl"),
                      QLatin1String(store.Prefix) + QStringLiteral("details.pl")),
      Store(store)
{}

TAmazonUKBookInfoSource::TAmazonUKBookInfoSource() : TAmazonStoreBookInfoSource(UKStore) {}
TAmazonFRBookInfoSource::TAmazonFRBookInfoSource() : TAmazonStoreBookInfoSource(FRStore) {}
TAmazonDEBookInfoSource::TAmazonDEBookInfoSource() : TAmazonStoreBookInfoSource(DEStore) {}

QString TAmazonStoreBookInfoSource::SearchURL(const TBookSearchCriteria& c)
{
    // "%01" and "%02" separate the field names from the terms, as the store expects.
    QString query;
    switch (SearchKindOf(c)) {
    case TSearchKind::Isbn:
        query = QStringLiteral("asin%01") + Escape(c.ISBN);
        break;
    case TSearchKind::Title:
        query = QStringLiteral("title%01") + Escape(c.Title);
        break;
    case TSearchKind::Author:
        query = QStringLiteral("author-like%01") + Escape(c.Author);
        break;
    case TSearchKind::Combined:
        // Example: author "Eco" and title "Rosa" give fqp=author-like%01Eco%02title%01Rosa.
        query = QStringLiteral("author-like%01") + Escape(c.Author) + QStringLiteral("%02title%01")
                + Escape(c.Title);
        break;
    }
    // The AffiliateTag setting falls back to the store's own tag, so each store keeps a distinct
    // default.
    return BaseURL(QLatin1String(Store.BaseURL)) + QStringLiteral("/exec/obidos/search-handle-url/index=")
           + QLatin1String(Store.Index) + QStringLiteral("&rank=+salesrank&tag=")
           + Setting(QStringLiteral("AffiliateTag"), QLatin1String(Store.AffiliateTag))
           + QStringLiteral("&fqp=") + query + QStringLiteral("&sz=50&pg=1/ref=s_b_np/");
}

TPageKind TAmazonStoreBookInfoSource::Classify(const QByteArray& page) const
{
    // The details marker is tested first, so a page carrying both markers counts as a single book;
    // a page with neither gives pkNone.
    if (page.contains(Store.DetailsMarker))
        return pkDetails;
    return page.contains(Store.ListMarker) ? pkResultList : pkNone;
}

QString TAmazonStoreBookInfoSource::GetDetailsURL(const QString& id)
{
    // Same path form as the US source's public page, built on the configurable store host.
    return BaseURL(QLatin1String(Store.BaseURL)) + QStringLiteral("/exec/obidos/ASIN/") + Escape(id);
}

// ---------------------------------------------------------------------------------------------------
// Boeknet

TBoeknetBookInfoSource::TBoeknetBookInfoSource()
    : TBookInfoSource(QStringLiteral("Boeknet"), QStringLiteral("boeknetsearch.pl"),
                      QStringLiteral("boeknetdetails.pl"))
{}

namespace {

// The site takes a single free-text query: the ISBN first, otherwise the title, otherwise the
// author. With both title and author given, the author is dropped, and all fields empty give an
// empty query.
QString BoeknetQuery(const TBookSearchCriteria& c)
{
    if (!c.ISBN.isEmpty())
        return c.ISBN;
    return c.Title.isEmpty() ? c.Author : c.Title;
}

const QString BoeknetHome = QStringLiteral("http://www.boeknet.nl");

}  // namespace

QString TBoeknetBookInfoSource::SearchURL(const TBookSearchCriteria& criteria)
{
    return BaseURL(BoeknetHome)
           + QStringLiteral("/servlet/search.MultiArticle?template=shop&searchType=MultiArticle&searchQuery=")
           + Escape(BoeknetQuery(criteria));
}

TPageKind TBoeknetBookInfoSource::Classify(const QByteArray& page) const
{
    // The list test comes first, so a page with " t/m" counts as a list even when it also contains
    // "article".
    if (page.contains(" t/m"))
        return pkResultList;
    return page.contains("article") ? pkDetails : pkNone;
}

void TBoeknetBookInfoSource::SearchFailed(const std::exception& error, const TBookSearchCriteria& criteria)
{
    // An empty query is treated as the cause of the failure and gets a hint instead of the error
    // text; any other failure is logged unchanged.
    if (BoeknetQuery(criteria).isEmpty())
        Log(QStringLiteral("Please enter ISBN or title to search for."));
    else
        LogError(error);
}

QString TBoeknetBookInfoSource::GetDetailsURL(const QString& id)
{
    return BaseURL(BoeknetHome) + QStringLiteral("/servlet/book?id=") + Escape(id);
}

// ---------------------------------------------------------------------------------------------------
// Library of Congress, Z39.50 web gateway

QString TLoCBookInfoSource::Session;

TLoCBookInfoSource::TLoCBookInfoSource()
    : TBookInfoSource(QStringLiteral("Library of Congress"), QStringLiteral("locsearch.pl"),
                      QStringLiteral("locdetails.pl"))
{}

QString TLoCBookInfoSource::Gateway() const
{
    // The session request, the search and the details lookup all pass through here, so one BaseURL
    // setting moves all three.
    return BaseURL(QStringLiteral("http://lcweb.loc.gov")) + QStringLiteral("/cgi-bin/zgate");
}

void TLoCBookInfoSource::OpenSession(QByteArray& received)
{
    // Errors are logged, not rethrown; a failed attempt leaves Session unchanged, and Fetch tests
    // it afterwards.
    Log(QStringLiteral("Establishing session..."));
    try {
        const QByteArray page = Download(
            Gateway() + QStringLiteral("?ACTION=INIT&FORM_HOST_PORT=/prod/www/data/z3950/locils.html,")
            + Setting(QStringLiteral("Z3950Host"), QStringLiteral("z3950.loc.gov"))
            + QStringLiteral(",7090"));
        // The raw page joins the buffer before any parsing, so the scripts see it even when it
        // holds no session id.
        received += page;
        // Looked for in this page only: an expiry page before it may name the old session.
        const QByteArray prepared = PreparePageText(page);
        static const QByteArray field = "<INPUT NAME=\"SESSION_ID\" VALUE=\"";
        const qsizetype at = prepared.indexOf(field);
        if (at < 0) {
            Log(QStringLiteral("No session available; search not executed."));
            return;
        }
        // Takes at most six bytes after the field and cuts them at the closing quote, so
        // VALUE="4711" gives "4711".
        const QByteArray id = prepared.mid(at + field.size(), 6);
        Session = QString::fromUtf8(id.left(id.indexOf('"') < 0 ? id.size() : id.indexOf('"')));
        Log(QStringLiteral("Session established, searching..."));
    } catch (const std::exception& error) {
        LogError(error);
    }
}

QString TLoCBookInfoSource::SearchURL(const TBookSearchCriteria& c)
{
    QString terms;
    // Each kind sends its own USE_ value with TERM_1; the combined kind adds a second term and
    // joins the two with OPERATOR_2=AND.
    switch (SearchKindOf(c)) {
    case TSearchKind::Isbn:
        terms = QStringLiteral("TERM_1=%1&USE_1=7").arg(Escape(c.ISBN));
        break;
    case TSearchKind::Title:
        terms = QStringLiteral("TERM_1=%1&USE_1=4").arg(Escape(c.Title));
        break;
    case TSearchKind::Author:
        terms = QStringLiteral("TERM_1=%1&USE_1=1003").arg(Escape(c.Author));
        break;
    case TSearchKind::Combined:
        terms = QStringLiteral("TERM_1=%1&USE_1=1003&TERM_2=%2&USE_2=4&OPERATOR_2=AND")
                    .arg(Escape(c.Author), Escape(c.Title));
        break;
    }
    // Session is appended escaped; Fetch calls this only once Session is non-empty.
    return Gateway() + QStringLiteral("?ACTION=SEARCH&ESNAME=F&") + terms
           + QStringLiteral("&DBNAME=VOYAGER&MAXRECORDS=50&RECSYNTAX=1.2.840.10003.5.10&SESSION_ID=")
           + Escape(Session);
}

QByteArray TLoCBookInfoSource::Fetch(const TBookSearchCriteria& criteria)
{
    // One buffer for the whole search: the scripts get every page of it, in arrival order.
    QByteArray received;
    // A session is opened only when none exists yet in this run; its page goes into the buffer
    // ahead of the search page.
    if (Session.isEmpty())
        OpenSession(received);
    // Still no session: the session page alone is returned, prepared, and no search request is
    // sent.
    if (Session.isEmpty())
        return PreparePageText(received);
    received += Download(SearchURL(criteria));
    // The expiry test runs over the whole prepared buffer and leads to at most one retry; a second
    // expiry page is returned as it is.
    if (PreparePageText(received).contains("Your session has expired")) {
        // Cleared first, so a failed reopen leaves Session empty and the next search tries a fresh
        // session.
        Session.clear();
        OpenSession(received);
        if (!Session.isEmpty())
            received += Download(SearchURL(criteria));
    }
    // Example: after an expiry the buffer holds the expired search page, then the new session
    // page, then the new search page.
    return PreparePageText(received);
}

TPageKind TLoCBookInfoSource::Classify(const QByteArray& page) const
{
    // Only result lists are recognised; any page without "Query Results" gives pkNone.
    return page.contains("Query Results") ? pkResultList : pkNone;
}

QString TLoCBookInfoSource::GetDetailsURL(const QString& id)
{
    // Looks the id up with the same USE_1=7 the ISBN search uses, within the current Session
    // value.
    return Gateway()
           + QStringLiteral("?ACTION=SEARCH&ESNAME=F&TERM_1=%1&USE_1=7&SESSION_ID=%2")
                 .arg(Escape(id), Escape(Session));
}

// ---------------------------------------------------------------------------------------------------
// Open Library

namespace {

const QString OpenLibraryHome = QStringLiteral("https://openlibrary.org");

// An Open Library edition key ("OL22951843M") rather than an ISBN.
bool IsEditionKey(const QString& id)
{
    // Example: "OL22951843M" is an edition key; "9780441013593" and "OL123W" are not.
    return id.startsWith(QStringLiteral("OL")) && id.endsWith(QLatin1Char('M'));
}

}  // namespace

TOpenLibraryBookInfoSource::TOpenLibraryBookInfoSource()
    : TBookInfoSource(QStringLiteral("Open Library"), QStringLiteral("openlibrarysearch.pl"),
                      QStringLiteral("openlibrarydetails.pl"))
{}

QString TOpenLibraryBookInfoSource::BooksURL(const QString& bibkey) const
{
    // The bibkey goes in as given, so callers escape it first.
    return BaseURL(OpenLibraryHome) + QStringLiteral("/api/books?bibkeys=") + bibkey
           + QStringLiteral("&format=json&jscmd=data");
}

QString TOpenLibraryBookInfoSource::SearchURL(const TBookSearchCriteria& c)
{
    const QString search = BaseURL(OpenLibraryHome) + QStringLiteral("/search.json?");
    const QString fields =
        QStringLiteral("&fields=key,title,subtitle,author_name,first_publish_year,isbn,edition_key&limit=20");
    switch (SearchKindOf(c)) {
    case TSearchKind::Isbn:
        // An ISBN is normalized and sent to the books endpoint, the one GetDetailsURL also uses,
        // not to search.json.
        return BooksURL(QStringLiteral("ISBN:") + Escape(NormalizeIsbn(c.ISBN)));
    case TSearchKind::Title:
        return search + QStringLiteral("title=") + Escape(c.Title) + fields;
    case TSearchKind::Author:
        return search + QStringLiteral("author=") + Escape(c.Author) + fields;
    case TSearchKind::Combined:
        // Combined leaves the switch so that the return below handles it; the other three kinds
        // return inside the switch.
        break;
    }
    return search + QStringLiteral("author=%1&title=%2").arg(Escape(c.Author), Escape(c.Title)) + fields;
}

QString TOpenLibraryBookInfoSource::GetDetailsURL(const QString& id)
{
    // An edition key is sent as "OLID:" and any other id as "ISBN:".
    return BooksURL((IsEditionKey(id) ? QStringLiteral("OLID:") : QStringLiteral("ISBN:")) + Escape(id));
}

QString TOpenLibraryBookInfoSource::GetViewURL(const QString& id)
{
    // Example: "OL22951843M" gives /books/OL22951843M, and "9780441013593" gives
    // /isbn/9780441013593.
    return BaseURL(OpenLibraryHome)
           + (IsEditionKey(id) ? QStringLiteral("/books/") : QStringLiteral("/isbn/")) + Escape(id);
}

QByteArray TOpenLibraryBookInfoSource::Download(const QString& url)
{
    // The contact part is the Contact setting, which falls back to ProductMailAddress(); this
    // header is sent on every request made through this Download.
    const QString agent = QStringLiteral("Tomekeep/%1 (%2)")
                              .arg(VersionText(), Setting(QStringLiteral("Contact"), ProductMailAddress()));
    return Get(url, {{"User-Agent", agent.toUtf8()}});
}

// ---------------------------------------------------------------------------------------------------
// Google Books

namespace {

const QString GoogleBooksHome = QStringLiteral("https://www.googleapis.com/books/v1");

}  // namespace

TGoogleBooksBookInfoSource::TGoogleBooksBookInfoSource()
    : TBookInfoSource(QStringLiteral("Google Books"), QStringLiteral("googlebookssearch.pl"),
                      QStringLiteral("googlebooksdetails.pl"))
{}

QString TGoogleBooksBookInfoSource::KeyParameter(QChar separator) const
{
    // With no key configured the result is an empty string, so the URLs carry no key parameter at
    // all.
    const QString key = Setting(QStringLiteral("APIKey"), QString());
    // The caller picks the separator: '&' after the search query, '?' on the bare volume URL,
    // which has no query yet.
    return key.isEmpty() ? QString() : separator + QStringLiteral("key=") + Escape(key);
}

QString TGoogleBooksBookInfoSource::SearchURL(const TBookSearchCriteria& c)
{
    QString query;
    switch (SearchKindOf(c)) {
    case TSearchKind::Isbn:
        query = QStringLiteral("isbn:") + Escape(NormalizeIsbn(c.ISBN));
        break;
    case TSearchKind::Title:
        query = QStringLiteral("intitle:") + Escape(c.Title);
        break;
    case TSearchKind::Author:
        query = QStringLiteral("inauthor:") + Escape(c.Author);
        break;
    case TSearchKind::Combined:
        // Example: author "Le Guin" and title "Earthsea" give
        // q=inauthor:Le%20Guin%20intitle:Earthsea.
        query =
            QStringLiteral("inauthor:") + Escape(c.Author) + QStringLiteral("%20intitle:") + Escape(c.Title);
        break;
    }
    return BaseURL(GoogleBooksHome) + QStringLiteral("/volumes?q=") + query + QStringLiteral("&maxResults=20")
           + KeyParameter(QLatin1Char('&'));
}

QString TGoogleBooksBookInfoSource::GetDetailsURL(const QString& id)
{
    return BaseURL(GoogleBooksHome) + QStringLiteral("/volumes/") + Escape(id)
           + KeyParameter(QLatin1Char('?'));
}

QString TGoogleBooksBookInfoSource::GetViewURL(const QString& id)
{
    // Not built on BaseURL, so moving the API host leaves this public link unchanged.
    return QStringLiteral("https://books.google.com/books?id=") + Escape(id);
}

void TGoogleBooksBookInfoSource::LogError(const std::exception& error)
{
    const auto* http = dynamic_cast<const EHttp*>(&error);
    // Only HTTP 429 gets the quota hint, which names this source's settings section; every other
    // error, other HTTP statuses included, goes to the base logger.
    if (http && http->Status == 429)
        Log(QStringLiteral(
                "The daily quota of requests is used up; an API key of your own, entered as \"APIKey\" in "
                "the settings section \"%1\", lifts it.")
                .arg(SettingsSection()));
    else
        TBookInfoSource::LogError(error);
}

// ---------------------------------------------------------------------------------------------------
// Library of Congress, SRU

TLoCSruBookInfoSource::TLoCSruBookInfoSource()
    : TBookInfoSource(QStringLiteral("Library of Congress (SRU)"), QStringLiteral("locsrusearch.pl"),
                      QStringLiteral("locsrudetails.pl"))
{}

namespace {

// A CQL term in quotes; quotes and backslashes in it would end or escape it.
QString CqlTerm(QString text)
{
    // Quotes and backslashes are removed, not escaped: a title of He said "Hi" becomes the term
    // "He said Hi".
    return QLatin1Char('"') + text.remove(QLatin1Char('"')).remove(QLatin1Char('\\')) + QLatin1Char('"');
}

}  // namespace

QString TLoCSruBookInfoSource::QueryURL(const QString& cql) const
{
    // The whole CQL query is escaped once here, so callers pass it raw and the spaces between
    // clauses become %20.
    return BaseURL(QStringLiteral("http://lx2.loc.gov:210/LCDB"))
           + QStringLiteral("?version=1.1&operation=searchRetrieve&query=") + Escape(cql)
           + QStringLiteral("&maximumRecords=20&recordSchema=marcxml");
}

QString TLoCSruBookInfoSource::SearchURL(const TBookSearchCriteria& c)
{
    switch (SearchKindOf(c)) {
    case TSearchKind::Isbn:
        return QueryURL(QStringLiteral("bath.isbn=") + CqlTerm(NormalizeIsbn(c.ISBN)));
    case TSearchKind::Title:
        return QueryURL(QStringLiteral("bath.title=") + CqlTerm(c.Title));
    case TSearchKind::Author:
        return QueryURL(QStringLiteral("bath.author=") + CqlTerm(c.Author));
    case TSearchKind::Combined:
        break;
    }
    // Combined joins both clauses: bath.author="Eco" and bath.title="Rosa".
    return QueryURL(QStringLiteral("bath.author=") + CqlTerm(c.Author) + QStringLiteral(" and bath.title=")
                    + CqlTerm(c.Title));
}

QString TLoCSruBookInfoSource::GetDetailsURL(const QString& id)
{
    // Hits without an ISBN are known by their control number.
    if (id.startsWith(QStringLiteral("lccn:")))
        return QueryURL(QStringLiteral("bath.lccn=") + CqlTerm(id.mid(5)));
    // Ids with the "lccn:" prefix are handled above with the five prefix characters cut off; any
    // other id is searched as an ISBN, as given, without NormalizeIsbn.
    return QueryURL(QStringLiteral("bath.isbn=") + CqlTerm(id));
}

// ---------------------------------------------------------------------------------------------------

std::vector<std::unique_ptr<TBookInfoSource>> CreateBookInfoSources(const TOnlineContext& context)
{
    // This push order is the order the dialog lists the sources in, and the loop below also uses
    // it to pick the defaults.
    std::vector<std::unique_ptr<TBookInfoSource>> sources;
    sources.push_back(std::make_unique<TOpenLibraryBookInfoSource>());
    sources.push_back(std::make_unique<TGoogleBooksBookInfoSource>());
    sources.push_back(std::make_unique<TLoCSruBookInfoSource>());
    sources.push_back(std::make_unique<TAmazonUSBookInfoSource>());
    sources.push_back(std::make_unique<TAmazonUKBookInfoSource>());
    sources.push_back(std::make_unique<TLoCBookInfoSource>());
    sources.push_back(std::make_unique<TAmazonFRBookInfoSource>());
    sources.push_back(std::make_unique<TAmazonDEBookInfoSource>());
    sources.push_back(std::make_unique<TBoeknetBookInfoSource>());
    // The first three answer today; the classic services stay on offer, chosen by the user.
    for (std::size_t i = 0; i < sources.size(); ++i) {
        sources[i]->Context = context;
        // Index 0 to 2 are both selected and selected by default, so moving a source in the list
        // above changes the defaults.
        sources[i]->SelectedByDefault = sources[i]->Selected = i < 3;
        // An empty script folder in the context leaves each source's ScriptFolder as the source
        // set it.
        if (!context.ScriptFolder.isEmpty())
            sources[i]->ScriptFolder = context.ScriptFolder;
    }
    return sources;
}
