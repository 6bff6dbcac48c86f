// The fields and pick lists every book-like collection shares, and its root.

#include "book/cBookDataBase.h"

namespace {

// The kinds of the catalogue's fields.
const TItemKinds Book = Kinds({ikMain});
// Fields of kind Both are held by books and by their sections alike; sections are the child items
// that CountSectionUsage walks below.
const TItemKinds Both = Kinds({ikMain, ikChild});
// Entry fields belong to pick-list entries rather than to books. They are the only fields in this
// file added with category -1.
const TItemKinds Entry = Kinds({ikLookup});

// Category numbers given to the fields below. Only these values and -1 are used as categories in
// this file.
enum TCategory { ctMain = 1, ctPersonal = 3, ctImages = 4, ctCredits = 5, ctUser = 6 };
// Group numbers passed as the last argument of Register, one for each pick list.
enum TGroup { grMain = 0, grPersonal = 1, grCredits = 2, grDetails = 3, grUser = 4 };
// Passed as the count argument of the lookup fields. Genre, Character and Frequency are the ones
// given Multi; every other lookup gets Single.
constexpr int Multi = 0;
constexpr int Single = 1;

// Adds a lookup field of type TField with inheritance on and the fixed trailing -1. Frequency is
// added with inheritance off, so it is built directly instead.
template <class TField>
void AddLookup(TDataFieldList& fields, int id, const char* name, TItemKinds kinds, int category, int width,
               int count)
{
    fields.AddField(std::make_unique<TField>(id, name, kinds, category, 1, width, true, count, -1));
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// TBookItemMetaInfo

void TBookItemMetaInfo::Register(int key, const QString& caption, const QString& list, QList<int> fieldIDs,
                                 int group)
{
    // FRoot is cast to TBookItemRoot, so this only holds when the meta info belongs to a book
    // root. The list is fetched from the root by its caption at registration. The key, caption,
    // field IDs and group go into a new TLookupListInfo added to LookupLists.
    auto* root = static_cast<TBookItemRoot*>(FRoot);
    LookupLists.Add(
        new TLookupListInfo(&LookupLists, key, caption, root->List(list), std::move(fieldIDs), group));
}

void TBookItemMetaInfo::DefineFields()
{
    // The base fields and the loan fields come first. Only after them can the ID field be found
    // and marked as a child kind too, so sections carry an ID as books do.
    TMetaInfo::DefineFields();
    AddLoanFields();
    FieldByID(fiID)->ItemKinds.set(ikChild);
    // These group names are appended after whatever groups the base class set up.
    FieldGroups << QStringLiteral("Personal") << QStringLiteral("Images") << QStringLiteral("Credits")
                << QStringLiteral("User Defined");
    auto& f = Fields;
    // The lambdas fix the arguments shared by every field of one type. Each passes 1 in fifth
    // place except credit, whose constructor takes no such value.
    auto text = [&](int id, const char* name, TItemKinds kinds, int category, int width, bool inherit,
                    int sortBy = -1) {
        f.AddField(std::make_unique<TStringDataField>(id, name, kinds, category, 1, width, inherit, sortBy));
    };
    auto flag = [&](int id, const char* name, TItemKinds kinds, int category, int width, bool inherit) {
        f.AddField(std::make_unique<TBooleanDataField>(id, name, kinds, category, 1, width, inherit, -1));
    };
    auto number = [&](int id, const char* name, TItemKinds kinds, int category, int width, bool inherit) {
        f.AddField(std::make_unique<TIntegerDataField>(id, name, kinds, category, 1, width, inherit));
    };
    auto date = [&](int id, const char* name, TItemKinds kinds, int category, int width, bool inherit) {
        f.AddField(std::make_unique<TDateDataField>(id, name, kinds, category, 1, width, inherit));
    };
    // Money fields are all personal, 100 wide, inherited and held only by books.
    auto money = [&](int id, const char* name) {
        f.AddField(std::make_unique<TFloatDataField>(id, name, Book, ctPersonal, 1, 100, true));
    };
    // Credits are held by books and sections, inherit, and take a group number. All three credits
    // below use group 1.
    auto credit = [&](int id, const char* name, int group) {
        f.AddField(std::make_unique<TCreditDataField>(id, name, Both, ctCredits, 100, true, group));
    };
    // The title names bfTitleSort as its sort field, so sorting by title uses the sort form
    // defined on the next line.
    text(bfTitle, "Title", Both, ctMain, 150, false, bfTitleSort);
    text(bfTitleSort, "Title Sort", Both, ctMain, 100, false);
    text(bfTitleThe, "Title The", Both, ctMain, 30, false);
    text(bfSubTitle, "Sub Title", Both, ctMain, 150, false);
    flag(bfInCollection, "In Collection", Book, ctMain, 50, true);
    flag(bfRare, "Rare", Book, ctMain, 50, true);
    AddLookup<TSortLookupDataField>(f, bfGenre, "Genre", Book, ctMain, 150, Multi);
    AddLookup<TPersonLookupDataField>(f, bfCharacter, "Character", Both, ctMain, 150, Multi);
    AddLookup<TSeriesLookupDataField>(f, bfSeries, "Series", Both, ctMain, 100, Single);
    AddLookup<TSortLookupDataField>(f, bfFormat, "Format", Book, ctMain, 100, Single);
    AddLookup<TURLLookupDataField>(f, bfPublisher, "Publisher", Book, ctMain, 100, Single);
    AddLookup<TSortLookupDataField>(f, bfPrintedBy, "Printed By", Book, ctMain, 100, Single);
    AddLookup<TSortLookupDataField>(f, bfCountry, "Country", Book, ctMain, 100, Single);
    AddLookup<TSortLookupDataField>(f, bfLanguage, "Language", Book, ctMain, 100, Single);
    number(bfPages, "Nr of Pages", Both, ctMain, 100, false);
    text(bfPlot, "Plot", Both, ctMain, 100, false);
    number(bfIssueNr, "Issue Nr", Book, ctMain, 100, true);
    date(bfPublicationDate, "Publication Date", Book, ctMain, 100, true);
    number(bfStartPage, "Start Page", Both, ctMain, 50, false);
    text(bfISBN, "ISBN", Book, ctMain, 100, true);
    // Publication Year and Purchase Year are lookup fields that share the single "Year" pick list
    // registered further down.
    AddLookup<TLookupDataField>(f, bfPublicationYear, "Publication Year", Book, ctMain, 120, Single);
    money(bfPurchasePrice, "Purchase Price");
    money(bfCurrentValue, "Current Value");
    money(bfCoverPrice, "Cover Price");
    AddLookup<TSortLookupDataField>(f, bfStore, "Store", Book, ctPersonal, 100, Single);
    date(bfPurchaseDate, "Purchase Date", Book, ctPersonal, 100, true);
    AddLookup<TLookupDataField>(f, bfPurchaseYear, "Purchase Year", Book, ctPersonal, 120, Single);
    number(bfRating, "Rating", Both, ctPersonal, 50, true);
    AddLookup<TLookupDataField>(f, bfCondition, "Condition", Book, ctPersonal, 120, Single);
    AddLookup<TPersonLookupDataField>(f, bfOwner, "Owner", Book, ctPersonal, 120, Single);
    text(bfNotes, "Notes", Both, ctPersonal, 100, false);
    // URL and the two cover fields have their own field types, so they are added directly rather
    // than through the helpers.
    f.AddField(std::make_unique<TURLDataField>(bfURL, "URL", Book, ctPersonal, 1, 100, true, -1));
    AddLookup<TSortLookupDataField>(f, bfLocation, "Location", Book, ctPersonal, 100, Single);
    f.AddField(std::make_unique<TFileReferenceDataField>(bfFrontCover, "Front Cover", Book, ctImages, 1, 100,
                                                         false));
    f.AddField(
        std::make_unique<TFileReferenceDataField>(bfBackCover, "Back Cover", Book, ctImages, 1, 100, false));
    credit(bfTranslator, "Translator", 1);
    credit(bfCoverArtist, "Cover Artist", 1);
    credit(bfEditor, "Editor", 1);
    AddLookup<TPersonLookupDataField>(f, bfUserLookup1, "User Lookup 1", Both, ctUser, 100, Single);
    AddLookup<TPersonLookupDataField>(f, bfUserLookup2, "User Lookup 2", Both, ctUser, 100, Single);
    text(bfUserText1, "User Text 1", Both, ctUser, 100, true);
    text(bfUserText2, "User Text 2", Both, ctUser, 100, true);
    // The last three fields belong to series entries, as ReplaceLookupReferences shows for
    // Frequency. They get category -1 and no inheritance.
    text(bfNumberOfIssues, "Number of Issues", Entry, -1, 50, false);
    f.AddField(
        std::make_unique<TSortLookupDataField>(bfFrequency, "Frequency", Entry, -1, 1, 50, false, Multi, -1));
    flag(bfComplete, "Complete", Entry, -1, 50, false);

    // Pick-list groups are appended after any the base class defined; the gr values say where each
    // list below goes.
    LookupGroups << QStringLiteral("Credits") << QStringLiteral("Details") << QStringLiteral("User Defined");
    // Each call gives the key, the caption, the name of the root's list, the fields that use it
    // and the group. Keys are not in order and need not be. Year is the only list here fed by two
    // fields.
    Register(30, "Year", "Year", {bfPurchaseYear, bfPublicationYear}, grMain);
    Register(1, "Genre", "Genre", {bfGenre}, grMain);
    Register(25, "Character", "Character", {bfCharacter}, grDetails);
    Register(26, "Frequency", "Frequency", {bfFrequency}, grDetails);
    Register(2, "Series", "Series", {bfSeries}, grMain);
    Register(3, "Format", "Format", {bfFormat}, grMain);
    Register(5, "Publisher", "Publisher", {bfPublisher}, grMain);
    Register(7, "Printed By", "Printed By", {bfPrintedBy}, grDetails);
    Register(8, "Country", "Country", {bfCountry}, grDetails);
    Register(10, "Translator", "Translator", {bfTranslator}, grCredits);
    Register(23, "Cover Artist", "Cover Artist", {bfCoverArtist}, grCredits);
    Register(24, "Editor", "Editor", {bfEditor}, grCredits);
    Register(12, "Language", "Language", {bfLanguage}, grDetails);
    Register(13, "Store", "Store", {bfStore}, grPersonal);
    Register(14, "Condition", "Condition", {bfCondition}, grPersonal);
    Register(15, "Owner", "Owner", {bfOwner}, grPersonal);
    Register(27, "User Lookup 1", "User Lookup 1", {bfUserLookup1}, grUser);
    Register(28, "User Lookup 2", "User Lookup 2", {bfUserLookup2}, grUser);
    Register(29, "Location", "Location", {bfLocation}, grPersonal);
}

// ---------------------------------------------------------------------------------------------------
// TBookItemRoot

TBookItemRoot::TBookItemRoot() = default;

// Creates the root's pick lists by caption. A caption must equal the name Register looks up, e.g.
// "Printed By" here and in the Register call for bfPrintedBy. Most lists get the root as `this`,
// and Condition gets no second argument. Country, Language and Frequency are built with a fixed
// list of names instead.
void TBookItemRoot::MakeSharedLists()
{
    MakeList<TYearLookupList>("Year", this);
    MakeList<TPersonLookupList>("Character", this);
    MakeList<TSeriesLookupList>("Series", this);
    // The three credit lists are person lists, built alike.
    for (const char* caption : {"Translator", "Cover Artist", "Editor"})
        MakeList<TPersonLookupList>(caption, this);
    MakeList<TSortLookupList>("Printed By", this);
    MakeList<TDefaultsLookupList>("Country",
                                  QStringList{"USA", "Netherlands", "Great Britain", "Germany", "France",
                                              "Spain", "Belgium", "Canada", "Russia", "Italy", "India",
                                              "Australia", "Sweden", "Denmark", "Switzerland"});
    MakeList<TDefaultsLookupList>("Language", QStringList{"Dutch", "English", "German", "French", "Spanish",
                                                          "Russian", "Italian", "Swedish", "Danish"});
    MakeList<TSortLookupList>("Store", this);
    MakeList<TConditionLookupList>("Condition");
    MakeList<TPersonLookupList>("Owner", this);
    MakeList<TDefaultsLookupList>("Frequency", QStringList{"Daily", "Weekly", "Bi-Weekly", "Monthly",
                                                           "Quarterly", "Yearly", "Irregular"});
    MakeList<TPersonLookupList>("User Lookup 1", this);
    MakeList<TPersonLookupList>("User Lookup 2", this);
    MakeList<TSortLookupList>("Location", this);
}

// Hands out the book-specific defaults object; the caller owns it.
std::unique_ptr<TFieldDefaults> TBookItemRoot::CreateDefaults()
{
    return std::make_unique<TBookItemDefaults>();
}

void TBookItemRoot::MoveItem(TRootItem& other, TDataItem* item, int position)
{
    // The thumbnail lives in the other collection's image list; it moves with the item.
    QImage thumbnail;
    // Copied before the base move, while the item's index still points at the other collection's
    // image list.
    item->GetThumbnail(&thumbnail);
    TRootItem::MoveItem(other, item, position);
    // The old index belongs to the other collection's image list. Resetting it to 0 drops it, and
    // an item without a thumbnail keeps 0.
    item->ThumbnailIndex = 0;
    // Only a non-null image is stored again.
    if (!thumbnail.isNull())
        item->SetThumbnail(thumbnail);
}

// The base class replaces references held by items; series entries are updated here. Replacements
// maps old entries to new ones. With A→B, a series whose Frequency is A gets B, and a Frequency
// not in the map is left as it is.
void TBookItemRoot::ReplaceLookupReferences(const TDataField* field, const TLookupReplacements& replacements)
{
    TRootItem::ReplaceLookupReferences(field, replacements);
    // Frequencies are held by series entries, not by items.
    if (field->ID == bfFrequency)
        for (TDataItem* entry : *List("Series"))
            if (auto* series = static_cast<TSeriesLookupItem*>(entry))
                if (const auto found = replacements.constFind(series->Frequency);
                    found != replacements.cend())
                    series->Frequency = *found;
}

// Counts how often each entry of the field's pick list is used by books or sections that pass both
// filters; an empty filter lets everything through. Usage is cleared first, so a second call does
// not add to the first. The return value is noneCount, which each CountLookupUse call updates by
// reference.
int TBookItemRoot::CountSectionUsage(const TDataField* field, const TItemFilter& filter,
                                     const TItemFilter& filter2)
{
    if (TLookupList* list = LookupListForField(field))
        list->ClearUsage();
    int noneCount = 0;
    for (TDataItem* item : *Items)
        static_cast<TBookItem*>(item)->ForEachSectionOrMain([&](TSection* section) {
            if ((!filter || filter(section)) && (!filter2 || filter2(section)))
                section->CountLookupUse(field, false, noneCount, true);
        });
    return noneCount;
}
