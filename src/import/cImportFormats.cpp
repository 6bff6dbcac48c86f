/*
 * Handles the whole-file formats: each format's key and caption, which format a header shows, the
 * columns a format reads itself, and how a Goodreads or LibraryThing row becomes one book through
 * the builder. ApplyFormatRow does nothing for the other formats. For plain CSV columns,
 * KnownColumnField suggests a field from the column's name. Values that cannot be used go into the
 * notes list the caller passes.
 */
#include "import/cImportFormats.h"

#include <QRegularExpression>

namespace {

// ApplyGoodreads reads every column listed here, and FormatColumns returns the list as the columns
// the format handles. "Book Id" serves only to recognise the format.
const QStringList GoodreadsColumns{
    "Title",        "Author",          "Author l-f",      "Additional Authors",
    "ISBN",         "ISBN13",          "My Rating",       "Publisher",
    "Binding",      "Number of Pages", "Year Published",  "Original Publication Year",
    "Date Read",    "Bookshelves",     "Exclusive Shelf", "My Review",
    "Private Notes"};
// ApplyLibraryThing reads every column listed here; "Lending " columns are left to IsLoanColumn.
const QStringList LibraryThingColumns{"Title",
                                      "Primary Author",
                                      "Primary Author Role",
                                      "Secondary Author",
                                      "Secondary Author Roles",
                                      "Publication",
                                      "Date",
                                      "Review",
                                      "Rating",
                                      "Comment",
                                      "Private Comment",
                                      "Media",
                                      "Page Count",
                                      "Acquired",
                                      "Date Read",
                                      "Tags",
                                      "Collections",
                                      "Languages",
                                      "Original Languages",
                                      "LC Classification",
                                      "Dewey Decimal",
                                      "ISBN",
                                      "ISBNs"};
// Goodreads' own shelves say what the exclusive shelf says; the others are the user's.
const QStringList GoodreadsStatusShelves{"read", "to-read", "currently-reading"};

// The credit role a LibraryThing role names; Author for one the program has no field for.
int CreditRole(const QString& role, QStringList& notes)
{
    // Keys are lower case because the role is folded before lookup. Two roles can share a field,
    // as "cover artist" and "cover designer" do.
    static const QHash<QString, int> roles{{"author", bfAuthor},
                                           {"editor", bfEditor},
                                           {"translator", bfTranslator},
                                           {"illustrator", bfIllustrator},
                                           {"cover artist", bfCoverArtist},
                                           {"cover designer", bfCoverArtist},
                                           {"photographer", bfPhotographer},
                                           {"foreword", bfForewordAuthor},
                                           {"introduction", bfForewordAuthor}};
    const QString folded = role.trimmed().toLower();
    // An empty role means the plain author and adds no note.
    if (folded.isEmpty())
        return bfAuthor;
    if (const auto found = roles.constFind(folded); found != roles.cend())
        return *found;
    notes << QStringLiteral("Role \"%1\" has no field of its own; credited as Author").arg(role.trimmed());
    return bfAuthor;
}

void ApplyGoodreads(const TRowValues& row, TImportBuilder& builder, TBook& book, int shelvesField,
                    QStringList& notes)
{
    // Apply skips an empty series and SetSeriesNumber an empty number, so a plain title sets
    // neither.
    const TSeriesTitle title = SplitSeriesTitle(row.value("Title"));
    book.Main().Title = title.Title;
    builder.Apply(book, bfSeries, title.Series, notes);
    builder.SetSeriesNumber(book, title.Number);
    // "Author l-f" has the name already split; "Author" is the same person written as spoken.
    const QString author = row.value("Author l-f").trimmed();
    // Person reads the comma of "Herbert, Frank" as "Last, First".
    builder.AddCredit(book.Main(), bfAuthor, author.isEmpty() ? row.value("Author") : author);
    // Additional authors are split at commas, so each must be written first name first.
    for (const QString& other : SplitValues(row.value("Additional Authors"), QLatin1Char(',')))
        builder.AddCredit(book.Main(), bfAuthor, other);
    // Either may be ="" when the book has none.
    const QString isbn = row.value("ISBN");
    // When "ISBN" yields no 10 or 13 character ISBN, the ISBN13 column is used, wrapping and all.
    builder.Apply(book, bfISBN, CleanIsbn(isbn).isEmpty() ? row.value("ISBN13") : isbn, notes);
    // The rating is always read on five stars, whatever RatingScale says. "0" gives no rating and
    // no note.
    if (const std::optional<int> rating = ScaleRating(row.value("My Rating"), TRatingScale::Stars))
        book.Main().Rating = *rating;
    builder.Apply(book, bfPublisher, row.value("Publisher"), notes);
    builder.Apply(book, bfFormat, row.value("Binding"), notes);
    builder.Apply(book, bfPages, row.value("Number of Pages"), notes);
    builder.Apply(book, bfPublicationDate, row.value("Year Published"), notes);
    builder.Apply(book, bfOriginalDate, row.value("Original Publication Year"), notes);
    builder.Apply(book, bfReadingDate, row.value("Date Read"), notes);
    // Each remaining shelf goes through Apply for the chosen field, so with Genre each becomes one
    // more genre.
    for (const QString& shelf : SplitValues(row.value("Bookshelves"), QLatin1Char(',')))
        if (!GoodreadsStatusShelves.contains(shelf))
            builder.Apply(book, shelvesField, shelf, notes);
    // ReadIt comes from the exclusive shelf alone and is false for any shelf other than "read".
    book.ReadIt = row.value("Exclusive Shelf").trimmed() == QLatin1String("read");
    // The review comes first, then the private notes, with a blank line between.
    builder.Apply(book, bfNotes, row.value("My Review"), notes);
    builder.Apply(book, bfNotes, row.value("Private Notes"), notes);
}

void ApplyLibraryThing(const TRowValues& row, TImportBuilder& builder, TBook& book, int shelvesField,
                       QStringList& notes)
{
    book.Main().Title = row.value("Title").trimmed();
    builder.AddCredit(book.Main(), CreditRole(row.value("Primary Author Role"), notes),
                      row.value("Primary Author"));
    const QStringList others = SplitValues(row.value("Secondary Author"), QLatin1Char(';'));
    // Roles are split without dropping empty parts, and the role at position i goes to the name at
    // position i. A missing or empty role is credited as Author.
    const QStringList roles = row.value("Secondary Author Roles").split(QLatin1Char(';'));
    for (qsizetype i = 0; i < others.size(); ++i)
        builder.AddCredit(book.Main(), CreditRole(roles.value(i), notes), others[i]);
    // "Ace Books (1990), Edition: 1, Paperback, 528 pages": the publisher comes before the year.
    const QString publication = row.value("Publication");
    // Cut at the first "(" or "," and the spaces before it; with neither, the whole text is taken.
    const qsizetype cut = publication.indexOf(QRegularExpression(QStringLiteral("\\s*[(,]")));
    builder.Apply(book, bfPublisher, cut < 0 ? publication : publication.left(cut), notes);
    builder.Apply(book, bfPublicationDate, row.value("Date"), notes);
    // Stars in halves.
    if (const std::optional<int> rating = ScaleRating(row.value("Rating"), TRatingScale::Stars))
        book.Main().Rating = *rating;
    // All three become notes in this order, separated by blank lines.
    for (const char* column : {"Review", "Comment", "Private Comment"})
        builder.Apply(book, bfNotes, row.value(column), notes);
    builder.Apply(book, bfFormat, row.value("Media"), notes);
    builder.Apply(book, bfPages, row.value("Page Count"), notes);
    builder.Apply(book, bfPurchaseDate, row.value("Acquired"), notes);
    builder.Apply(book, bfReadingDate, row.value("Date Read"), notes);
    // Any text in Date Read marks the book as read, even one that does not parse as a date.
    if (!row.value("Date Read").trimmed().isEmpty())
        book.ReadIt = true;
    for (const QString& tag : SplitValues(row.value("Tags"), QLatin1Char(',')))
        builder.Apply(book, shelvesField, tag, notes);
    // A "Wishlist" collection, in any letter case, marks the book as not owned; other collections
    // are ignored.
    for (const QString& collection : SplitValues(row.value("Collections"), QLatin1Char(',')))
        if (collection.compare(QLatin1String("Wishlist"), Qt::CaseInsensitive) == 0)
            book.InCollection = false;
    // Only the first language in each list is taken.
    builder.Apply(book, bfLanguage, SplitValues(row.value("Languages"), QLatin1Char(',')).value(0), notes);
    builder.Apply(book, bfOriginalLanguage,
                  SplitValues(row.value("Original Languages"), QLatin1Char(',')).value(0), notes);
    builder.Apply(book, bfLoCClassification, row.value("LC Classification"), notes);
    builder.Apply(book, bfDewey, row.value("Dewey Decimal"), notes);
    const QString isbn = row.value("ISBN");
    // Falls back to the first entry of "ISBNs", just as Goodreads falls back to ISBN13.
    builder.Apply(
        book, bfISBN,
        CleanIsbn(isbn).isEmpty() ? SplitValues(row.value("ISBNs"), QLatin1Char(',')).value(0) : isbn, notes);
}

}  // namespace

QString FormatKey(TImportFormat format)
{
    // FormatFromKey compares keys exactly, so each format needs its own distinct lower-case key.
    switch (format) {
    case TImportFormat::Csv:
        return QStringLiteral("csv");
    case TImportFormat::Goodreads:
        return QStringLiteral("goodreads");
    case TImportFormat::LibraryThing:
        return QStringLiteral("librarything");
    case TImportFormat::Tellico:
        return QStringLiteral("tellico");
    case TImportFormat::Tomekeep:
        return QStringLiteral("tomekeep");
    }
    return {};
}

bool FormatFromKey(const QString& key, TImportFormat& format)
{
    // `format` changes only on a match; an unknown key returns false and leaves it as it was.
    for (TImportFormat each : {TImportFormat::Csv, TImportFormat::Goodreads, TImportFormat::LibraryThing,
                               TImportFormat::Tellico, TImportFormat::Tomekeep})
        if (FormatKey(each) == key) {
            format = each;
            return true;
        }
    return false;
}

QString FormatCaption(TImportFormat format)
{
    switch (format) {
    case TImportFormat::Csv:
        return QStringLiteral("CSV/TSV file");
    case TImportFormat::Goodreads:
        return QStringLiteral("Goodreads export");
    case TImportFormat::LibraryThing:
        return QStringLiteral("LibraryThing export");
    case TImportFormat::Tellico:
        return QStringLiteral("Tellico collection");
    case TImportFormat::Tomekeep:
        return QStringLiteral("Tomekeep collection");
    }
    return {};
}

TImportFormat FormatOfHeader(const QStringList& header)
{
    // Goodreads needs both columns and is checked first. Tellico and Tomekeep are never chosen
    // from a header, and any other header reads as plain CSV.
    if (header.contains(QLatin1String("Book Id")) && header.contains(QLatin1String("Exclusive Shelf")))
        return TImportFormat::Goodreads;
    if (header.contains(QLatin1String("Primary Author")) && header.contains(QLatin1String("Collections")))
        return TImportFormat::LibraryThing;
    return TImportFormat::Csv;
}

QStringList FormatColumns(TImportFormat format)
{
    switch (format) {
    case TImportFormat::Goodreads:
        return GoodreadsColumns;
    case TImportFormat::LibraryThing:
        return LibraryThingColumns;
    // Other formats have no columns of their own.
    default:
        return {};
    }
}

bool IsLoanColumn(TImportFormat format, const QString& column)
{
    // Only LibraryThing has loan columns, matched by the case-sensitive prefix "Lending ".
    return format == TImportFormat::LibraryThing && column.startsWith(QLatin1String("Lending "));
}

void ApplyFormatRow(TImportFormat format, const TRowValues& row, TImportBuilder& builder, TBook& book,
                    int shelvesField, QStringList& notes)
{
    // Rows of any other format leave the book untouched.
    if (format == TImportFormat::Goodreads)
        ApplyGoodreads(row, builder, book, shelvesField, notes);
    else if (format == TImportFormat::LibraryThing)
        ApplyLibraryThing(row, builder, book, shelvesField, notes);
}

int KnownColumnField(const QString& column, const TBookRoot& root)
{
    // Matched against the trimmed, lower-cased header. Several headers share a field; "tags",
    // "shelves" and "keywords" all go to Genre.
    static const QHash<QString, int> known{{"title", bfTitle},
                                           {"subtitle", bfSubTitle},
                                           {"author", bfAuthor},
                                           {"authors", bfAuthor},
                                           {"publisher", bfPublisher},
                                           {"genre", bfGenre},
                                           {"genres", bfGenre},
                                           {"tags", bfGenre},
                                           {"shelves", bfGenre},
                                           {"keywords", bfGenre},
                                           {"series", bfSeries},
                                           {"series_index", bfIssueNr},
                                           {"series number", bfIssueNr},
                                           {"isbn", bfISBN},
                                           {"isbn13", bfISBN},
                                           {"year", bfPublicationDate},
                                           {"published", bfPublicationDate},
                                           {"pages", bfPages},
                                           {"page count", bfPages},
                                           {"price", bfCoverPrice},
                                           {"rating", bfRating},
                                           {"notes", bfNotes},
                                           {"comments", bfNotes},
                                           {"language", bfLanguage},
                                           {"format", bfFormat},
                                           {"binding", bfFormat},
                                           {"read", bfReadIt},
                                           {"date read", bfReadingDate},
                                           {"description", bfPlot},
                                           {"summary", bfPlot},
                                           {"illustrator", bfIllustrator},
                                           {"translator", bfTranslator},
                                           {"editor", bfEditor},
                                           {"location", bfLocation},
                                           {"edition", bfEdition}};
    const QString folded = column.trimmed().toLower();
    if (const auto found = known.constFind(folded); found != known.cend())
        return *found;
    // The program's own field names ("Nr of Pages", "Issue Nr").
    for (int id : ImportFieldIDs())
        if (root.FieldByID(id)->Name.compare(column.trimmed(), Qt::CaseInsensitive) == 0)
            return id;
    // 0 means no field, the same value as SkipColumn.
    return 0;
}
