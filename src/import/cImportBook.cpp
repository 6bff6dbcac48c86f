/*
 * Fills a temporary book collection, one text value at a time, from another cataloguer's file. The
 * builder owns the collection until TakeRoot hands it on. Entry, Person and SetDate find or make
 * pick-list entries through one name index per list, and each entry they make goes into its index
 * at once, so a name repeated in a later row finds the same entry. Apply chooses the handling by
 * field ID, and what it cannot use goes into the caller's notes.
 */
#include "import/cImportBook.h"

#include "model/cIsbn.h"

#include <QLocale>
#include <limits>

namespace {

QString FieldName(const TBookRoot& root, int fieldID) { return root.FieldByID(fieldID)->Name; }

// Adds the text after what the field holds, with a blank line between, so several columns mapped
// to one text field all keep their values: "Good copy" then "Signed" gives "Good copy\n\nSigned".
// An empty text changes nothing.
template <class TText>
void AppendText(TText& target, const QString& text)
{
    if (text.isEmpty())
        return;
    const QString& before = target;
    target = before.isEmpty() ? text : before + QStringLiteral("\n\n") + text;
}

}  // namespace

// Made once, on the first call. Each ID listed has a case in Apply or is in its pick-list loop.
const QList<int>& ImportFieldIDs()
{
    static const QList<int> ids{bfTitle,
                                bfSubTitle,
                                bfAuthor,
                                bfIllustrator,
                                bfTranslator,
                                bfEditor,
                                bfCoverArtist,
                                bfPhotographer,
                                bfForewordAuthor,
                                bfPublisher,
                                bfGenre,
                                bfSeries,
                                bfIssueNr,
                                bfVolume,
                                bfISBN,
                                bfPublicationDate,
                                bfOriginalTitle,
                                bfOriginalDate,
                                bfPages,
                                bfCoverPrice,
                                bfPurchasePrice,
                                bfCurrentValue,
                                bfPurchaseDate,
                                bfRating,
                                bfReadIt,
                                bfReadingDate,
                                bfInCollection,
                                bfNotes,
                                bfPlot,
                                bfFormat,
                                bfLanguage,
                                bfOriginalLanguage,
                                bfCountry,
                                bfLocation,
                                bfStore,
                                bfCondition,
                                bfEdition,
                                bfDewey,
                                bfLoCClassification,
                                bfURL,
                                bfUserText1,
                                bfUserText2};
    return ids;
}

TImportBuilder::TImportBuilder() : FRoot(TRootItem::New<TBookRoot>())
{
    // Whatever entries a new collection starts with are freed, loan persons included, so the lists
    // hold only entries the imported books use.
    for (TDataItem* row : FRoot->MetaInfo->LookupLists)
        static_cast<TLookupListInfo*>(row)->List->FreeAll();
    FRoot->LoanPersons->FreeAll();
}

std::unique_ptr<TBookRoot> TImportBuilder::TakeRoot()
{
    // The indexes point into this collection's lists, so they go first. Afterwards the builder
    // holds no collection and must not be used again.
    FIndexes.clear();
    return std::move(FRoot);
}

TBook& TImportBuilder::NewBook()
{
    auto* book = static_cast<TBook*>(FRoot->Books().NewItem());
    book->InCollection = true;
    return *book;
}

TLookupNameIndex& TImportBuilder::Index(TLookupList& list)
{
    // There is one index per list, keyed by the list's address and built from the list's entries
    // on first use. From then on it learns of new entries only through Add, so each entry made in
    // a list must also be added to its index.
    auto found = FIndexes.find(&list);
    if (found == FIndexes.end())
        found = FIndexes.emplace(&list, TLookupNameIndex(list)).first;
    return found->second;
}

TLookupItem* TImportBuilder::Entry(int fieldID, const QString& name)
{
    const QString trimmed = name.trimmed();
    TLookupList* list = FRoot->LookupListForFieldID(fieldID);
    // A blank name or a field with no pick list gives none. " Tor " and "Tor" give the same entry.
    if (trimmed.isEmpty() || !list)
        return nullptr;
    TLookupNameIndex& index = Index(*list);
    if (TLookupItem* found = index.Find(trimmed))
        return found;
    // Appended, not sorted in: the merge adds the entries to the open collection's lists, which sort
    // when they are next shown.
    auto* entry = static_cast<TLookupItem*>(list->NewItem());
    entry->SetNames(trimmed, QString());
    index.Add(entry);
    return entry;
}

TLookupItem* TImportBuilder::Person(int fieldID, const QString& name)
{
    const QString trimmed = name.trimmed();
    TLookupList* list = FRoot->LookupListForFieldID(fieldID);
    if (trimmed.isEmpty() || !list)
        return nullptr;
    TLookupNameIndex& index = Index(*list);
    if (TLookupItem* found = index.Find(trimmed))
        return found;
    // "Herbert, Frank" and "Frank Herbert" are one person: the entry made from either has the same
    // display name, by which the other finds it.
    auto* entry = static_cast<TLookupItem*>(list->NewItem());
    // A comma marks "Last, First", which SetNames takes as it stands. Any other name is split by
    // ParseDisplayName and its display name rebuilt.
    if (trimmed.contains(QLatin1Char(','))) {
        entry->SetNames(trimmed, QString());
    } else {
        entry->DisplayName = trimmed;
        entry->ParseDisplayName();
        entry->RebuildDisplayName();
    }
    // When the other spelling of this person already has an entry with this display name, the
    // entry just made is dropped. FreeAt on the last position relies on NewItem having appended it
    // there.
    if (TLookupItem* found = index.Find(entry->DisplayName)) {
        list->FreeAt(list->Count() - 1);
        return found;
    }
    index.Add(entry);
    return entry;
}

void TImportBuilder::AddCredit(TSection& section, int role, const QString& name)
{
    if (TLookupItem* person = Person(role, name))
        section.Credits.AddCredit(role, person);
}

void TImportBuilder::SetDate(TPartialDate& date, const QString& text, const QString& fieldName,
                             QStringList& notes)
{
    // A blank text, or one that is no date, leaves the date as it was; the latter also adds a
    // note.
    if (text.trimmed().isEmpty())
        return;
    const std::optional<TDateParts> parts = ParseImportDate(text);
    if (!parts) {
        notes << QStringLiteral("%1 \"%2\" is not a date; left empty").arg(fieldName, text.trimmed());
        return;
    }
    // Each date field keeps its year as an entry of the publication year list, so that list must
    // exist. For example, "2021-03" gives the entry "2021", month 3 and day 0.
    TLookupList& years = *FRoot->LookupListForFieldID(bfPublicationYear);
    TLookupNameIndex& index = Index(years);
    const QString year = QString::number(parts->Year);
    date.Year = index.Find(year);
    if (!date.Year) {
        date.Year = static_cast<TLookupItem*>(years.NewItem());
        date.Year->DisplayName = year;
        index.Add(date.Year);
    }
    date.Month = parts->Month;
    date.Day = parts->Day;
}

void TImportBuilder::SetSeriesNumber(TBook& book, const QString& number)
{
    const QString trimmed = number.trimmed();
    if (trimmed.isEmpty())
        return;
    // "3" goes to IssueNr. "3.5", "1-3", "-1" (below 0) and a number beyond qint32 each become a
    // Volume entry.
    if (const std::optional<int> whole = ParseWholeNumber(trimmed, 0, std::numeric_limits<qint32>::max()))
        book.IssueNr = *whole;
    else
        book.SetEntry(bfVolume, Entry(bfVolume, trimmed));
}

void TImportBuilder::Apply(TBook& book, int fieldID, const QString& text, QStringList& notes)
{
    const QString value = text.trimmed();
    // A blank cell never clears what another column set.
    if (value.isEmpty())
        return;
    TBookSection& main = book.Main();
    const QString name = FieldName(*FRoot, fieldID);
    auto notNumber = [&] {
        notes << QStringLiteral("%1 \"%2\" is not a number that fits; left empty").arg(name, value);
    };
    // Only whole numbers from 0 to the qint32 maximum are taken; "12.5" or "-3" is noted and the
    // field is kept.
    auto number = [&](qint32& target) {
        if (const std::optional<int> parsed = ParseWholeNumber(value, 0, std::numeric_limits<qint32>::max()))
            target = *parsed;
        else
            notNumber();
    };
    auto isZero = [&] {
        bool ok = false;
        return QLocale::c().toDouble(value, &ok) == 0 && ok;
    };
    auto amount = [&](TCurrency& target) {
        // A plain number first: the system's reading of one is much slower, and files from elsewhere
        // mostly write amounts that way. An amount beyond the currency range reads as 0 as well.
        bool plain = false;
        const double number = QLocale::c().toDouble(value, &plain);
        target = plain ? FloatToCurrency(number) : CurrencyFromText(value);
        // A result of 0 from a text that does not read as zero in the C locale is noted, while "0"
        // and "0.00" pass silently.
        if (target == 0 && !isZero())
            notNumber();
    };
    // An unreadable flag leaves the field as it was, so InCollection stays true from NewBook.
    auto flag = [&](bool& target) {
        if (const std::optional<bool> parsed = ParseYesNo(value))
            target = *parsed;
        else
            notes << QStringLiteral("%1 \"%2\" is neither yes nor no; left as it was").arg(name, value);
    };
    switch (fieldID) {
    case bfTitle:
        main.Title = value;
        return;
    case bfSubTitle:
        main.SubTitle = value;
        return;
    // Each case here is a credit role. The splits keep commas, which Person reads as "Last,
    // First".
    case bfAuthor:
    case bfIllustrator:
    case bfTranslator:
    case bfEditor:
    case bfCoverArtist:
    case bfPhotographer:
    case bfForewordAuthor:
        // Spreadsheets join persons with ";" or with "/" ("Lewis Carroll/Helen Oxenbury").
        for (const QString& persons : SplitValues(value, QLatin1Char(';')))
            for (const QString& person : SplitValues(persons, QLatin1Char('/')))
                AddCredit(main, fieldID, person);
        return;
    case bfGenre:
        // A genre the book already has is not added twice, and new genres add to those set before.
        for (const QString& genre : SplitValues(value, QLatin1Char(';')))
            if (TLookupItem* entry = Entry(bfGenre, genre); book.Genres.IndexOf(entry) < 0)
                book.Genres.Add(entry);
        return;
    case bfSeries:
        main.Series = Entry(bfSeries, value);
        return;
    case bfIssueNr:
        SetSeriesNumber(book, value);
        return;
    case bfISBN:
        // Spreadsheet wrappings without digits (="") stand for no ISBN.
        if (NormalizeIsbn(value).isEmpty())
            return;
        // If the digits are left but the result is not 10 or 13 characters long, the ISBN is left
        // empty and a note is added.
        book.ISBN = CleanIsbn(value);
        if (book.ISBN.isEmpty())
            notes << QStringLiteral("ISBN \"%1\" is not an ISBN; left empty").arg(value);
        return;
    case bfPublicationDate:
        SetDate(book.PublicationDate, value, name, notes);
        return;
    case bfOriginalDate:
        SetDate(main.EditOriginal().OriginalPublicationDate, value, name, notes);
        return;
    case bfPurchaseDate:
        SetDate(book.PurchaseDate, value, name, notes);
        return;
    case bfReadingDate:
        SetDate(book.EditRare().ReadingDate, value, name, notes);
        return;
    case bfOriginalTitle:
        main.EditOriginal().OriginalTitle = value;
        return;
    case bfPages:
        number(main.PageCount);
        return;
    case bfCoverPrice:
        amount(book.CoverPrice);
        return;
    case bfPurchasePrice:
        amount(book.PurchasePrice);
        return;
    case bfCurrentValue:
        amount(book.CurrentValue);
        return;
    case bfRating:
        // The value is scaled by RatingScale, e.g. "4.5" on Stars gives 9. "0" gives no rating
        // and, since isZero holds, no note.
        if (const std::optional<int> rating = ScaleRating(value, RatingScale))
            main.Rating = *rating;
        else if (!isZero())
            notes
                << QStringLiteral("Rating \"%1\" is not a rating on the scale chosen; left empty").arg(value);
        return;
    case bfReadIt:
        flag(book.ReadIt);
        return;
    case bfInCollection:
        flag(book.InCollection);
        return;
    case bfNotes:
        AppendText(main.EditRare().Notes, value);
        return;
    case bfPlot:
        AppendText(main.Plot, value);
        return;
    case bfOriginalLanguage:
        main.EditOriginal().OriginalLanguage = Entry(fieldID, value);
        return;
    case bfDewey:
        book.Dewey = value;
        return;
    case bfLoCClassification:
        book.EditRare().LoCClassification = value;
        return;
    case bfURL:
        book.URL = value;
        return;
    case bfUserText1:
        AppendText(main.EditRare().UserText1, value);
        return;
    case bfUserText2:
        AppendText(main.EditRare().UserText2, value);
        return;
    default:
        break;
    }
    // The single pick-list fields of the book.
    for (int id : {bfVolume, bfPublisher, bfFormat, bfLanguage, bfCountry, bfLocation, bfStore, bfCondition,
                   bfEdition})
        if (id == fieldID) {
            book.SetEntry(fieldID, Entry(fieldID, value));
            return;
        }
}
