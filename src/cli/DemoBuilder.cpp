/*
 * Builds a new book collection from a JSON demo source and refuses any source it cannot take
 * whole. BuildDemoCollection parses the text and checks the "format" and "version" marker and the
 * top-level keys. It then passes the "series", "books" and "loans" lists to a TDemoBuilder in that
 * order; loans must come after books, because a loan finds its book by the ISBN of a book already
 * added. Each small reader checks the JSON type and range of one key and sends any problem through
 * Fail, with a place such as "books[3].credits[0]" that points at the object at fault. Pick-list
 * values come from the root's lookup lists through FindOrAdd, FindByName or AddNew.
 */
#include "cli/DemoBuilder.h"

#include "book/cBookData.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cmath>

namespace {

// The top object must carry exactly this name and version number; any other pair is refused before
// a single key is read.
const QString FormatName = QStringLiteral("tomekeep-demo");
constexpr int FormatVersion = 1;

// Keys every section takes, the main section included.
const QStringList SectionKeys{"title",   "titleSort",     "titleThe",         "subtitle",
                              "credits", "series",        "rating",           "notes",
                              "pages",   "originalTitle", "originalLanguage", "originalPublished"};
// Keys of the book itself. "isbn13" stays in the source for reference only: the ISBN field holds the
// ten-digit form, which is what the barcode scanner and the online queries look books up by.
const QStringList BookKeys{"issue",  "publisher", "published", "isbn",      "isbn13",  "language",
                           "format", "genres",    "location",  "condition", "sections"};

// Every validation error ends here, so one bad value stops the whole build. For example,
// Fail("books[3]", "unknown key \"autor\"") throws "books[3]: unknown key \"autor\"". At the top
// level the place is empty and only the problem is kept.
[[noreturn]] void Fail(const QString& where, const QString& problem)
{
    throw EDemoSource(where.isEmpty() ? problem : QStringLiteral("%1: %2").arg(where, problem));
}

// The source is ours: a misspelt key would silently drop data, so it is an error.
void CheckKeys(const QJsonObject& object, const QStringList& known, const QString& where)
{
    // The first key not in `known` stops the build, so a single typo cannot be read past.
    for (const QString& key : object.keys())
        if (!known.contains(key))
            Fail(where, QStringLiteral("unknown key \"%1\"").arg(key));
}

// An absent key reads as an empty text. A present key of any other JSON type, null included, is an
// error.
QString Text(const QJsonObject& object, const QString& key, const QString& where)
{
    const QJsonValue value = object.value(key);
    if (!value.isUndefined() && !value.isString())
        Fail(where, QStringLiteral("\"%1\" must be a text").arg(key));
    return value.toString();
}

// Text made only of whitespace counts as missing, but the text returned keeps its spaces.
QString RequiredText(const QJsonObject& object, const QString& key, const QString& where)
{
    const QString text = Text(object, key, where);
    if (text.trimmed().isEmpty())
        Fail(where, QStringLiteral("\"%1\" is missing").arg(key));
    return text;
}

// JSON numbers are doubles, so a whole number is one equal to its own truncation: 3 passes, while
// 3.5 fails, as does any value outside [min, max]. A missing key returns `absent`, which lets
// callers choose 0 or NoIssueNr.
int Number(const QJsonObject& object, const QString& key, const QString& where, int min, int max, int absent)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return absent;
    const double number = value.toDouble();
    if (!value.isDouble() || number != std::trunc(number) || number < min || number > max)
        Fail(where, QStringLiteral("\"%1\" must be a whole number from %2 to %3").arg(key).arg(min).arg(max));
    return int(number);
}

// An absent key is false; only a JSON true or false is accepted when the key is present.
bool Flag(const QJsonObject& object, const QString& key, const QString& where)
{
    const QJsonValue value = object.value(key);
    if (!value.isUndefined() && !value.isBool())
        Fail(where, QStringLiteral("\"%1\" must be true or false").arg(key));
    return value.toBool();
}

// An absent key gives an empty list, so a missing "sections", "genres" or "loans" just adds
// nothing.
QJsonArray Array(const QJsonObject& object, const QString& key, const QString& where)
{
    const QJsonValue value = object.value(key);
    if (!value.isUndefined() && !value.isArray())
        Fail(where, QStringLiteral("\"%1\" must be a list").arg(key));
    return value.toArray();
}

// Every element must be a string that is not blank; the strings are kept as written, untrimmed.
QStringList TextList(const QJsonObject& object, const QString& key, const QString& where)
{
    QStringList texts;
    for (const QJsonValue& value : Array(object, key, where)) {
        if (!value.isString() || value.toString().trimmed().isEmpty())
            Fail(where, QStringLiteral("\"%1\" must hold texts that are not empty").arg(key));
        texts << value.toString();
    }
    return texts;
}

// Calls `add` with each object of the list and its place ("books[3]").
template <class TAdd>
void ForEachObject(const QJsonArray& array, const QString& where, TAdd&& add)
{
    for (qsizetype i = 0; i < array.size(); ++i) {
        // The place names the element by its index, so errors inside it read like "books[3]: ...".
        const QString place = QStringLiteral("%1[%2]").arg(where).arg(i);
        if (!array.at(i).isObject())
            Fail(place, QStringLiteral("must be an object"));
        add(array.at(i).toObject(), place);
    }
}

// "YYYY", "YYYY-MM" or "YYYY-MM-DD"; empty leaves the date empty. The year is found or made in `years`.
void SetPartialDate(TPartialDate& date, TLookupList& years, const QString& text, const QString& where)
{
    if (text.isEmpty())
        return;
    // A four-digit year with an optional two-digit month, then an optional day; a day without a
    // month cannot match.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})(?:-(\\d{2})(?:-(\\d{2}))?)?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    // Groups that did not match give an empty text, and its toInt is 0, so a bare year leaves
    // Month and Day at 0.
    const int year = match.captured(1).toInt();
    const int month = match.captured(2).toInt();
    const int day = match.captured(3).toInt();
    // Month and day are checked through QDate. "2023-02" is tested as 1 February 2023, "2023-00"
    // and "2023-02-30" fail, and a bare year is checked only for its four digits.
    if (!match.hasMatch()
        || (match.hasCaptured(2) && !QDate(year, month, match.hasCaptured(3) ? day : 1).isValid()))
        Fail(where, QStringLiteral("\"%1\" is not a date of the form YYYY, YYYY-MM or YYYY-MM-DD").arg(text));
    // The year is stored as an entry of the years list, found or added by its number text.
    date.Year = years.FindOrAdd(QString::number(year));
    date.Month = month;
    date.Day = day;
}

// A whole day "YYYY-MM-DD" as a day number; 0 when absent and not required.
double Day(const QJsonObject& object, const QString& key, const QString& where, bool required)
{
    // A required day fails in RequiredText when blank, so returning 0 is reached only for an
    // optional key left out.
    const QString text = required ? RequiredText(object, key, where) : Text(object, key, where);
    if (text.isEmpty())
        return 0;
    // Only the ISO form is accepted here, with no partial dates, unlike SetPartialDate.
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid())
        Fail(where, QStringLiteral("\"%1\" is not a date of the form YYYY-MM-DD").arg(text));
    return DateToDayNumber(date);
}

// Keeps no state besides the root; each Add method reads one JSON object and adds what it
// describes to that root.
class TDemoBuilder {
public:
    explicit TDemoBuilder(TBookRoot& root) : FRoot(root) {}

    void AddSeries(const QJsonObject& object, const QString& where);
    void AddBook(const QJsonObject& object, const QString& where);
    void AddLoan(const QJsonObject& object, const QString& where);

private:
    // The entry of the field's pick list with that name, made when missing; none for an empty name.
    TLookupItem* Entry(int fieldID, const QString& name) const;
    TLookupItem* Person(int fieldID, const QString& name) const;
    void FillSection(TBookSection& section, const QJsonObject& object, const QString& where) const;
    void AddCredits(TCreditList& credits, const QJsonArray& array, const QString& where) const;

    // Not owned: the root belongs to the unique_ptr in BuildDemoCollection, which outlives the
    // builder.
    TBookRoot& FRoot;
};

TLookupItem* TDemoBuilder::Entry(int fieldID, const QString& name) const
{
    return FRoot.LookupListForFieldID(fieldID)->FindOrAdd(name);
}

// Persons are written "Last, First" so that names with particles ("Cervantes Saavedra, Miguel de") split
// where the source says; a name without a comma is taken whole.
TLookupItem* TDemoBuilder::Person(int fieldID, const QString& name) const
{
    TLookupList* list = FRoot.LookupListForFieldID(fieldID);
    // A person already in the list under that name is reused rather than added a second time.
    if (TLookupItem* found = list->FindByName(name))
        return found;
    // A new person gets the whole written text as the first argument of SetNames and an empty
    // second one, and the list is told of the change only after that.
    TLookupItem* person = list->AddNew(name);
    person->SetNames(name, QString());
    list->ItemChanged(person);
    return person;
}

void TDemoBuilder::AddSeries(const QJsonObject& object, const QString& where)
{
    // A series takes only these four keys; "name" is required, and the others fall back to 0, an
    // empty frequency and false.
    CheckKeys(object, {"name", "issues", "frequency", "complete"}, where);
    auto* series = dynamic_cast<TSeriesLookupItem*>(Entry(bfSeries, RequiredText(object, "name", where)));
    // The Series list must hand back a series entry; if it does not, the issue count, frequency
    // and completeness would have nowhere to go.
    if (!series)
        Fail(where, QStringLiteral("the Series list does not hold series entries"));
    // From 1 to 100000 issues, or 0 when "issues" is absent.
    series->NumberOfIssues = Number(object, "issues", where, 1, 100000, 0);
    series->Frequency = Entry(bfFrequency, Text(object, "frequency", where));
    series->Complete = Flag(object, "complete", where);
}

void TDemoBuilder::AddCredits(TCreditList& credits, const QJsonArray& array, const QString& where) const
{
    // Each credit needs both a role and a name. The role is matched against the field names of the
    // meta information, and it must be a credit field.
    ForEachObject(array, where, [&](const QJsonObject& object, const QString& place) {
        CheckKeys(object, {"role", "name"}, place);
        const QString role = RequiredText(object, "role", place);
        const auto* field = dynamic_cast<const TCreditDataField*>(FRoot.MetaInfo->Fields.FindByName(role));
        if (!field)
            Fail(place, QStringLiteral("\"%1\" is not a credit role").arg(role));
        // The person is looked up in the list of the role's own field ID, not in a list shared by
        // all roles.
        credits.AddCredit(field->ID, Person(field->ID, RequiredText(object, "name", place)));
    });
}

// Shared by the main section and every extra section. The title is the only required key, and
// every other key may be absent.
void TDemoBuilder::FillSection(TBookSection& section, const QJsonObject& object, const QString& where) const
{
    section.Title = RequiredText(object, "title", where);
    section.TitleSort = Text(object, "titleSort", where);
    section.EditRare().TitleThe = Text(object, "titleThe", where);
    section.SubTitle = Text(object, "subtitle", where);
    section.EditRare().Notes = Text(object, "notes", where);
    // A rating runs from 1 to 10; 0 means none was given.
    section.Rating = Number(object, "rating", where, 1, 10, 0);
    section.PageCount = Number(object, "pages", where, 1, 100000, 0);
    section.Series = Entry(bfSeries, Text(object, "series", where));
    // Credit errors carry places like "books[3].credits[0]", or "books[3].sections[1].credits[0]"
    // for an extra section.
    AddCredits(section.Credits, Array(object, "credits", where), where + QStringLiteral(".credits"));
    TOriginalEdition& original = section.EditOriginal();
    original.OriginalTitle = Text(object, "originalTitle", where);
    original.OriginalLanguage = Entry(bfOriginalLanguage, Text(object, "originalLanguage", where));
    SetPartialDate(original.OriginalPublicationDate, TBookItem::YearListFor(&section),
                   Text(object, "originalPublished", where), where);
    // Runs last, after every field that can open the rare or original part has been written.
    section.DropEmptyParts();
}

void TDemoBuilder::AddBook(const QJsonObject& object, const QString& where)
{
    CheckKeys(object, SectionKeys + BookKeys, where);
    // Loans name their book by its ISBN.
    const QString isbn = Text(object, "isbn", where);
    // The check runs before the book is made. An empty ISBN is never checked, so any number of
    // books may leave it out, though no loan can then refer to them.
    if (!isbn.isEmpty() && FRoot.FindByIsbn(isbn))
        Fail(where, QStringLiteral("another book has the ISBN %1").arg(isbn));
    auto* book = static_cast<TBook*>(FRoot.Books().NewItem());
    book->InCollection = true;
    book->ISBN = isbn;
    FillSection(book->Main(), object, where);
    // From 1 to 1000000, or NoIssueNr when "issue" is absent.
    book->IssueNr = Number(object, "issue", where, 1, 1000000, NoIssueNr);
    book->Publisher = Entry(bfPublisher, Text(object, "publisher", where));
    SetPartialDate(book->PublicationDate, TBookItem::YearListFor(book), Text(object, "published", where),
                   where);
    book->Language = Entry(bfLanguage, Text(object, "language", where));
    book->Format = Entry(bfFormat, Text(object, "format", where));
    book->Location = Entry(bfLocation, Text(object, "location", where));
    book->Condition = Entry(bfCondition, Text(object, "condition", where));
    // Each genre adds its own entry, in source order; a blank genre fails in TextList.
    for (const QString& genre : TextList(object, "genres", where))
        book->Genres.Add(Entry(bfGenre, genre));
    ForEachObject(Array(object, "sections", where), where + QStringLiteral(".sections"),
                  [&](const QJsonObject& sectionObject, const QString& place) {
                      // Sections accept only SectionKeys, so a book-level key such as "isbn"
                      // inside a section is an error.
                      CheckKeys(sectionObject, SectionKeys, place);
                      FillSection(*static_cast<TBookSection*>(book->Sections->NewItem()), sectionObject,
                                  place);
                  });
}

void TDemoBuilder::AddLoan(const QJsonObject& object, const QString& where)
{
    // A loan needs "isbn", "to" and "lent". "days" runs from 1 to 3650 and is 0 when absent, and
    // "returned" is optional.
    CheckKeys(object, {"isbn", "to", "lent", "days", "returned", "notes"}, where);
    const QString isbn = RequiredText(object, "isbn", where);
    TBook* book = FRoot.FindByIsbn(isbn);
    if (!book)
        Fail(where, QStringLiteral("no book has the ISBN %1").arg(isbn));
    auto* loan = static_cast<TLoanInfo*>(FRoot.Loans->NewItem());
    loan->SetItem(book);
    loan->LoanedTo = Person(fiLoanedTo, RequiredText(object, "to", where));
    loan->LoanDate = Day(object, "lent", where, true);
    loan->LoanPeriod = Number(object, "days", where, 1, 3650, 0);
    loan->ReturnDate = Day(object, "returned", where, false);
    loan->Notes = Text(object, "notes", where);
    // A return on the lending day passes; only a return date earlier than the loan date fails.
    if (loan->ReturnDate != 0 && loan->ReturnDate < loan->LoanDate)
        Fail(where, QStringLiteral("the book comes back before it was lent"));
    // Only an unreturned loan becomes the book's current loan, and at most one per book; any
    // number of returned loans may share a book.
    if (loan->ReturnDate == 0) {
        if (book->CurrentLoan)
            Fail(where, QStringLiteral("the book is already out on another loan"));
        book->CurrentLoan = loan;
    }
}

}  // namespace

std::unique_ptr<TBookRoot> BuildDemoCollection(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // The offset counts bytes into `json`, so a message such as "not valid JSON at offset 120"
    // points into the source text.
    if (error.error != QJsonParseError::NoError)
        Fail({},
             QStringLiteral("not valid JSON at offset %1: %2").arg(error.offset).arg(error.errorString()));
    // A document whose top is an array gives an empty object here, which then fails the format
    // check below.
    const QJsonObject top = document.object();
    if (top.value(QLatin1String("format")) != QJsonValue(FormatName)
        || top.value(QLatin1String("version")) != QJsonValue(FormatVersion))
        Fail({}, QStringLiteral("not a demo source (\"format\": \"%1\", \"version\": %2)")
                     .arg(FormatName)
                     .arg(FormatVersion));
    // The keys are checked after the marker, so a foreign file gets "not a demo source" rather
    // than an unknown-key message.
    CheckKeys(top, {"format", "version", "series", "books", "loans"}, {});

    auto root = TRootItem::New<TBookRoot>();
    TDemoBuilder builder(*root);
    ForEachObject(Array(top, "series", {}), QStringLiteral("series"),
                  [&](const QJsonObject& object, const QString& place) { builder.AddSeries(object, place); });
    ForEachObject(Array(top, "books", {}), QStringLiteral("books"),
                  [&](const QJsonObject& object, const QString& place) { builder.AddBook(object, place); });
    ForEachObject(Array(top, "loans", {}), QStringLiteral("loans"),
                  [&](const QJsonObject& object, const QString& place) { builder.AddLoan(object, place); });
    // Runs once, after every series, book, section and loan exists.
    root->Renumber();
    // When Fail throws earlier, `root` is destroyed as the exception leaves, so the caller gets
    // either a whole collection or none.
    return root;
}
