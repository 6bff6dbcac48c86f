// Catalogued items and their sections: values by field, file records, XML, equality and defaults.

#include "book/cBookDataBase.h"

#include "model/cCryptStream.h"
#include "model/cData_FieldRefs.h"
#include "model/cModelOptions.h"
#include "model/cXmlUtil.h"
#include "platform/SettingsStore.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace {

// Gives an empty string for no entry; the cast lets a const pointer reach GetDisplayText, which is
// not const.
QString EntryText(const TLookupItem* entry)
{
    return entry ? const_cast<TLookupItem*>(entry)->GetDisplayText() : QString();
}

// Zero means unset here, so it shows as blank text: 0 gives "", 12 gives "12". Page counts,
// ratings, start pages and issue counts all pass through this.
QString NumberText(qint32 n) { return n == 0 ? QString() : QString::number(n); }

// The same words are used for display and for XML, so both show "Yes" or "No".
QString YesNo(bool value) { return value ? QStringLiteral("Yes") : QStringLiteral("No"); }

// Credit fields are answered by role through a credit list, not through an entry slot. Callers
// test this before asking EntrySlot.
bool IsCredit(const TDataField* field) { return field->LookupKind == TDataField::TLookupKind::Credit; }

// The stored ID is always read, even when there is no list, so the values after it stay in step
// with the record. Without a list the result is nullptr.
TLookupItem* ReadEntry(TValueReader& reader, TLookupList* list)
{
    const qint32 id = reader.ReadInteger();
    return list ? static_cast<TLookupItem*>(list->FindByID(id)) : nullptr;
}

// Writes -1 for no entry, else the entry's ID; ReadEntry later looks the ID up in the field's
// list.
void WriteEntry(TValueWriter& writer, TLookupItem* entry)
{
    writer.WriteInteger(entry ? entry->GetID() : -1);
}

// A child element holding the entry's own elements, only when there is an entry.
// The entry an element below `node` names: its displayname, or the element's own text when it has none.
QString XmlEntryName(xmlNode* node, const char* name)
{
    // Given <publisher><displayname>X</displayname></publisher> or <publisher>X</publisher>, the
    // result is X in both cases.
    xmlNode* element = XmlFindElement(node, name);
    return XmlFindElement(element, "displayname") ? XmlElementText(element, "displayname")
                                                  : XmlElementText(node, name);
}

// Pairs with XmlEntryName when reading, which takes the displayname back out of the element the
// entry writes.
void WriteEntryXML(xmlNode* node, const char* name, TLookupItem* entry)
{
    if (entry)
        entry->WriteXMLElement(node, name);
}

// Every call in this file passes false for `always`, so an empty list writes no element at all.
void WriteRefsXML(xmlNode* node, const char* listName, const char* itemName, TDataRefList& refs, bool always)
{
    if (always || !refs.IsEmpty())
        refs.WriteXML(XmlAddElement(node, listName), itemName);
}

// With `always` false an empty date writes no element, as every call in this file does.
void WriteDateXML(xmlNode* node, const char* name, const TPartialDate& date, bool always)
{
    if (always || !date.IsEmpty())
        date.WriteXML(XmlAddElement(node, name));
}

// Compares the two lists' references through IsEqualRefs, so entries count as equal by identity,
// not by name.
bool SameEntries(const TLookupItemRefList& a, const TLookupItemRefList& b) { return a.IsEqualRefs(b); }

// Stores an entry through a slot that EntrySlot gave; a slot of a part not made holds nullptr and is
// only ever given for storing nullptr, which leaves it as it is.
void StoreEntry(TLookupItem** slot, TLookupItem* entry)
{
    if (*slot != entry)
        *slot = entry;
}

// Years of items that have no collection yet live here, so a date is never bound to nothing.
TLookupList& OrphanYearList()
{
    // Built on the first call and shared by every item without a root until the program ends. It
    // has no parent or container.
    static TLookupList list(nullptr, nullptr);
    return list;
}

}  // namespace

// Falls back to the shared orphan list when there is no parent or root, when the root has no
// MetaInfo yet, or when it has no list for the field. Purchase and publication dates both use the
// publication-year list.
TLookupList& TBookItem::YearListFor(TDataObject* parent)
{
    TRootItem* root = parent ? parent->GetRoot() : nullptr;
    TLookupList* years = root && root->MetaInfo ? root->LookupListForFieldID(bfPublicationYear) : nullptr;
    return years ? *years : OrphanYearList();
}

namespace {

// A TCurrency counts 1/10000 units. 12.50 is stored as 125000; with factor 1.1 it becomes 13.75,
// stored as 137500. Going through FloatToCurrency gives 0 for results that overflow.
TCurrency Scaled(TCurrency amount, double factor) { return FloatToCurrency(amount / 10000.0 * factor); }

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Money

QString CurrencyText(TCurrency amount)
{
    // An amount of zero is treated as unset and shows blank. Otherwise it is shown in the current
    // locale with its currency symbol and two decimals, so 125000 shows as 12.50 with the symbol.
    if (amount == 0)
        return {};
    return QLocale().toCurrencyString(double(amount) / 10000.0, QLocale().currencySymbol(), 2);
}

// Rounds to the nearest 1/10000 with nearbyint: 1.23456 scales to 12345.6 and becomes 12346.
TCurrency FloatToCurrency(double value)
{
    // The range of a 64-bit integer, -2^63 included and 2^63 not; NaN fails both tests.
    const double scaled = std::nearbyint(value * 10000.0);
    // Out-of-range values and NaN give 0, the same value as an unset price, so a bad value never
    // wraps.
    if (!(scaled >= -0x1p63 && scaled < 0x1p63))
        return 0;
    return TCurrency(scaled);
}

// Example: "$ 12.50" fails in both locales as it stands. Stripped to "12.50", it parses and gives
// 125000.
TCurrency CurrencyFromText(const QString& text)
{
    // The text as a number first, so that "1e300" is that number and not 1300; else the digits
    // between the symbols or codes around them.
    static const QRegularExpression notNumber(QStringLiteral("[^0-9.,+-]"));
    const QString trimmed = text.trimmed();
    // Tries the trimmed text first, then the same text with every character other than digits,
    // points, commas and signs removed.
    for (const QString& plain : {trimmed, QString(trimmed).remove(notNumber)}) {
        bool ok = false;
        double value = QLocale().toDouble(plain, &ok);
        // Falls back to the C locale, so text with a point as its decimal separator still parses
        // where the current locale expects a comma.
        if (!ok)
            value = QLocale::c().toDouble(plain, &ok);
        if (ok)
            return FloatToCurrency(value);
    }
    // Text that parses neither way gives 0, which reads as no price.
    return 0;
}

// ---------------------------------------------------------------------------------------------------
// TBookItem

TBookItem::TBookItem(TDataObject* parent, TDataObject* container)
    : TDataItem(parent, container), Genres(this, this, bfGenre), Sections(*this)
{}

TBookItem::~TBookItem() = default;

// The section slot calls this the first time the list is needed. A subclass overrides it to choose
// which list type its sections live in.
std::unique_ptr<TSectionList> TBookItem::CreateSections()
{
    return std::make_unique<TSectionList>(this, this);
}

TSectionListSlot::~TSectionListSlot() = default;

// The list is made on the first call through the owner's CreateSections, so an item that never
// touches its sections never allocates a list.
TSectionList& TSectionListSlot::List() const
{
    if (!FList)
        FList = FOwner.CreateSections();
    return *FList;
}

// A list never made and a list made but empty both give nullptr. Because of this, writing,
// comparing, XML and ID gathering treat them the same way.
TSectionList* TSectionListSlot::IfAny() const { return FList && !FList->IsEmpty() ? FList.get() : nullptr; }

// An item is shown by the title of its main section.
QString TBookItem::GetDisplayText() { return MainSection->Title; }

// The item's own lookup fields give the address of a member, and the two year fields give the Year
// entry inside the date. Every other field is passed to the main section, which may answer
// nullptr. `make` matters only for the section's rare-value slots.
TLookupItem** TBookItem::EntrySlot(int fieldID, bool make)
{
    switch (fieldID) {
    case bfFormat:
        return &Format;
    case bfPublisher:
        return &Publisher;
    case bfPrintedBy:
        return &PrintedBy;
    case bfCountry:
        return &Country;
    case bfLanguage:
        return &Language;
    case bfStore:
        return &Store;
    case bfCondition:
        return &Condition;
    case bfOwner:
        return &Owner;
    case bfLocation:
        return &Location;
    case bfPurchaseYear:
        return &PurchaseDate.Year;
    case bfPublicationYear:
        return &PublicationDate.Year;
    default:
        return MainSection->EntrySlot(fieldID, make);
    }
}

// Title, notes, counts and other values live on the main section. Rare values are read with Get,
// which is relied on to give empty values when the part was never made.
QString TBookItem::GetValueAsString(const TDataField* field)
{
    TSection& main = *MainSection;
    switch (field->ID) {
    case bfTitle:
        return main.Title;
    case bfTitleSort:
        return main.TitleSort;
    case bfTitleThe:
        return main.RareValues.Get().TitleThe;
    case bfSubTitle:
        return main.SubTitle;
    case bfNotes:
        return main.RareValues.Get().Notes;
    case bfPlot:
        return main.Plot;
    case bfUserText1:
        return main.RareValues.Get().UserText1;
    case bfUserText2:
        return main.RareValues.Get().UserText2;
    case bfInCollection:
        return YesNo(InCollection);
    case bfRare:
        return YesNo(Rare);
    case bfGenre:
        return Genres.GetText();
    case bfFrontCover:
        return FrontCover;
    case bfBackCover:
        return BackCover;
    case bfURL:
        return URL;
    case bfISBN:
        return ISBN;
    case bfPurchasePrice:
        return CurrencyText(PurchasePrice);
    case bfCurrentValue:
        return CurrencyText(CurrentValue);
    case bfCoverPrice:
        return CurrencyText(CoverPrice);
    case bfPurchaseDate:
        return PurchaseDate.GetText();
    case bfPublicationDate:
        return PublicationDate.GetText();
    case bfPages:
        return NumberText(main.PageCount);
    case bfRating:
        return NumberText(main.Rating);
    case bfStartPage:
        return NumberText(main.StartPage);
    case bfIssueNr:
        // The NoIssueNr marker shows as blank, so issue number 0 still shows as "0".
        return IssueNr == NoIssueNr ? QString() : QString::number(IssueNr);
    case bfCharacter:
        return main.Characters().GetText();
    default:
        break;
    }
    // Credit roles and single-entry fields are checked after the switch. Looking up the slot with
    // make false never creates a rare part just to read it.
    if (IsCredit(field))
        return main.Credits.GetRoleText(field->ID);
    if (TLookupItem** slot = EntrySlot(field->ID, false))
        return EntryText(*slot);
    return TDataItem::GetValueAsString(field);
}

// These are the raw numbers, so an unset page count is 0 here, while GetValueAsString shows it
// blank.
qint32 TBookItem::GetValueAsInteger(const TDataField* field)
{
    switch (field->ID) {
    case bfPages:
        return MainSection->PageCount;
    case bfRating:
        return MainSection->Rating;
    case bfStartPage:
        return MainSection->StartPage;
    case bfIssueNr:
        return IssueNr;
    default:
        return TDataItem::GetValueAsInteger(field);
    }
}

int TBookItem::GetValueAsBoolean(const TDataField* field)
{
    switch (field->ID) {
    case bfInCollection:
        return InCollection;
    case bfRare:
        return Rare;
    default:
        return TDataItem::GetValueAsBoolean(field);
    }
}

double TBookItem::GetValueAsDate(const TDataField* field)
{
    switch (field->ID) {
    case bfPurchaseDate:
        return PurchaseDate.AsDate();
    case bfPublicationDate:
        return PublicationDate.AsDate();
    default:
        return TDataItem::GetValueAsDate(field);
    }
}

// Prices come back in whole units: a stored 125000 gives 12.5.
double TBookItem::GetValueAsFloat(const TDataField* field)
{
    switch (field->ID) {
    case bfPurchasePrice:
        return PurchasePrice / 10000.0;
    case bfCurrentValue:
        return CurrentValue / 10000.0;
    case bfCoverPrice:
        return CoverPrice / 10000.0;
    default:
        return TDataItem::GetValueAsFloat(field);
    }
}

// List fields come first, giving their first entry. Then credit roles give their first person,
// then single slots. Anything else goes to the base.
TLookupItem* TBookItem::GetValueAsLookupItem(const TDataField* field, bool inherit)
{
    if (TLookupItemRefList* refs = GetLookupRefList(field, false))
        return refs->First();
    if (IsCredit(field))
        return MainSection->Credits.FirstPerson(field->ID);
    if (TLookupItem** slot = EntrySlot(field->ID, false))
        return *slot;
    return TDataItem::GetValueAsLookupItem(field, inherit);
}

// Gives the main section's credits only for a credit field whose role is present there. Otherwise
// it gives nullptr.
TCreditList* TBookItem::GetCreditList(const TDataField* field, bool)
{
    TCreditList& credits = MainSection->Credits;
    return IsCredit(field) && !credits.RoleAbsent(field->ID) ? &credits : nullptr;
}

// Genres always exist. Characters give nullptr until their list has been made, so reading never
// creates it.
TLookupItemRefList* TBookItem::GetLookupRefList(const TDataField* field, bool)
{
    switch (field->ID) {
    case bfGenre:
        return &Genres;
    case bfCharacter:
        return MainSection->RareValues.Get().Characters.IfMade();
    default:
        return nullptr;
    }
}

// Used for writing: unlike GetLookupRefList it makes the characters list when asked.
TLookupItemRefList* TBookItem::MakeLookupRefList(int fieldID)
{
    switch (fieldID) {
    case bfGenre:
        return &Genres;
    case bfCharacter:
        return &MainSection->EditCharacters();
    default:
        return nullptr;
    }
}

// Asks for a slot with make only when storing a real entry. Clearing a value therefore never
// creates a rare part.
void TBookItem::SetEntry(int fieldID, TLookupItem* entry)
{
    if (TLookupItem** slot = EntrySlot(fieldID, entry != nullptr))
        StoreEntry(slot, entry);
}

// List fields are tried before credits and credits before slots. The order matters because a
// character field must reach its list, not a slot.
void TBookItem::setValueAsLookupItem(const TDataField* field, TLookupItem* entry, int mode,
                                     TLookupItem* oldEntry)
{
    if (TLookupItemRefList* refs = MakeLookupRefList(field->ID))
        refs->SetEntry(entry, oldEntry, mode);
    else if (IsCredit(field))
        MainSection->Credits.SetCredit(field->ID, entry, mode, oldEntry);
    else if (TLookupItem** slot = EntrySlot(field->ID, entry != nullptr))
        StoreEntry(slot, entry);
    else
        TDataItem::setValueAsLookupItem(field, entry, mode, oldEntry);
    // A value taken away may leave its part empty.
    if (!entry)
        DropEmptyParts();
}

// The item's own values have no separate parts, so only the main section is tidied.
void TBookItem::DropEmptyParts() { MainSection->DropEmptyParts(); }

// The item's own values are checked without inheritance. Sections are searched only when `deep`
// and only if any exist, and the search stops at the first match.
bool TBookItem::HasLookupItem(const TDataField* field, TLookupItem* entry, bool inherit, bool deep)
{
    if (TDataItem::HasLookupItem(field, entry, false, deep))
        return true;
    if (TSectionList* sections = deep ? Sections.IfAny() : nullptr)
        for (TDataItem* section : *sections)
            if (section->HasLookupItem(field, entry, inherit, deep))
                return true;
    return false;
}

// noneCount adds up over the item and each of its sections.
void TBookItem::CountLookupUse(const TDataField* field, bool deep, int& noneCount, bool)
{
    TDataItem::CountLookupUse(field, deep, noneCount, false);
    if (TSectionList* sections = deep ? Sections.IfAny() : nullptr)
        for (TDataItem* section : *sections)
            section->CountLookupUse(field, deep, noneCount, false);
}

// A field's ItemKinds decide where replacing happens: ikMain covers the item, ikChild covers its
// sections, and a field with both covers both.
void TBookItem::ReplaceLookupItems(const TDataField* field, const TLookupReplacements& replacements)
{
    if (field->ItemKinds.test(ikMain))
        TDataItem::ReplaceLookupItems(field, replacements);
    if (TSectionList* sections = field->ItemKinds.test(ikChild) ? Sections.IfAny() : nullptr)
        for (TDataItem* section : *sections)
            section->ReplaceLookupItems(field, replacements);
}

// After the base clears, the issue number returns to NoIssueNr, so a cleared item shows no issue
// number rather than 0.
void TBookItem::Clear()
{
    TDataItem::Clear();
    ThumbnailIndex = 0;
    IssueNr = NoIssueNr;
}

// Lookup entries are copied as pointers, so the copy shares the same collection entries. The
// genres of the copy are emptied before refilling, so none are doubled.
void TBookItem::CopyItemTo(TBookItem& copy, bool keepID) const
{
    copy.FrontCover = FrontCover;
    copy.BackCover = BackCover;
    copy.URL = URL;
    copy.ISBN = ISBN;
    copy.IssueNr = IssueNr;
    copy.PurchasePrice = PurchasePrice;
    copy.CurrentValue = CurrentValue;
    copy.CoverPrice = CoverPrice;
    PurchaseDate.AssignTo(copy.PurchaseDate);
    PublicationDate.AssignTo(copy.PublicationDate);
    copy.InCollection = InCollection;
    copy.Rare = Rare;
    copy.Format = Format;
    copy.Genres.Clear();
    copy.Genres.AddAll(Genres);
    copy.Publisher = Publisher;
    copy.PrintedBy = PrintedBy;
    copy.Country = Country;
    copy.Language = Language;
    copy.Store = Store;
    copy.Condition = Condition;
    copy.Owner = Owner;
    copy.Location = Location;
    // The main section is cloned with the copy as its parent and container, so the copy's section
    // answers for the copy.
    copy.MainSection.reset(static_cast<TSection*>(MainSection->Clone(&copy, &copy, keepID).release()));
    // Sections the copy already had are freed first, so the result holds exactly the source's
    // sections. Using copy.Sections makes the list only when there is a section to add.
    if (TSectionList* old = copy.Sections.IfAny())
        old->FreeAll();
    if (TSectionList* sections = Sections.IfAny())
        for (TDataItem* section : *sections)
            copy.Sections->Add(section->Clone(&copy, copy.Sections.get(), keepID).release());
}

// The static_cast assumes TDataItem::Clone returns an object of this item's own type.
std::unique_ptr<TDataItem> TBookItem::Clone(TDataObject* parent, TDataObject* container, bool keepID)
{
    auto copy = TDataItem::Clone(parent, container, keepID);
    CopyItemTo(static_cast<TBookItem&>(*copy), keepID);
    return copy;
}

// Lookup fields are compared by pointer.
bool TBookItem::IsEqual(TDataItem* other)
{
    auto* item = dynamic_cast<TBookItem*>(other);
    if (!item || !TDataItem::IsEqual(other))
        return false;
    if (InCollection != item->InCollection || Rare != item->Rare || !SameEntries(Genres, item->Genres)
        || FrontCover != item->FrontCover || BackCover != item->BackCover || URL != item->URL)
        return false;
    if (Format != item->Format || Publisher != item->Publisher || PrintedBy != item->PrintedBy
        || Country != item->Country || Language != item->Language || Store != item->Store)
        return false;
    if (PurchasePrice != item->PurchasePrice || CurrentValue != item->CurrentValue
        || CoverPrice != item->CoverPrice || !PurchaseDate.IsEqual(item->PurchaseDate)
        || Condition != item->Condition || Owner != item->Owner || IssueNr != item->IssueNr
        || !PublicationDate.IsEqual(item->PublicationDate) || ISBN != item->ISBN
        || Location != item->Location)
        return false;
    // Because IfAny gives nullptr for an empty list, an item with an empty list equals one whose
    // list was never made.
    const TSectionList* sections = Sections.IfAny();
    const TSectionList* others = item->Sections.IfAny();
    return MainSection->IsEqual(item->MainSection.get())
           && (sections && others ? sections->IsEqualList(*others) : !sections && !others);
}

// The record order here must match Read field for field. Prices are written as floats in whole
// units, so 125000 is written as 12.5.
void TBookItem::Write(TValueWriter& writer)
{
    TDataItem::Write(writer);
    writer.WriteBoolean(InCollection);
    writer.WriteBoolean(Rare);
    Genres.Write(writer);
    writer.WriteScrambled(FrontCover.View());
    writer.WriteScrambled(BackCover.View());
    writer.WriteScrambled(URL.View());
    for (TCurrency amount : {PurchasePrice, CurrentValue, CoverPrice})
        writer.WriteFloat(amount / 10000.0);
    PurchaseDate.Write(writer);
    writer.WriteInteger(IssueNr);
    PublicationDate.Write(writer);
    writer.WriteScrambled(ISBN.View());
    WriteThumbnail(writer);
    for (TLookupItem* entry :
         {Format, Publisher, PrintedBy, Country, Language, Store, Condition, Owner, Location})
        WriteEntry(writer, entry);
    MainSection->Write(writer);
    // With no sections an empty list is still written, so Read can always step over it with
    // SkipEmptyList.
    if (TSectionList* sections = Sections.IfAny()) {
        sections->Write(writer);
    } else {
        writer.WriteListBegin();
        writer.WriteListEnd();
    }
}

// Mirrors Write step by step; reading any field out of order would shift all the values after it.
void TBookItem::Read(TValueReader& reader, int formatVersion, int dataVersion)
{
    TDataItem::Read(reader, formatVersion, dataVersion);
    InCollection = reader.ReadBoolean();
    Rare = reader.ReadBoolean();
    Genres.Read(reader, formatVersion, dataVersion);
    FrontCover = reader.ReadScrambledText();
    BackCover = reader.ReadScrambledText();
    URL = reader.ReadScrambledText();
    // Prices read back through FloatToCurrency, so a float in the file out of range becomes 0.
    for (TCurrency* amount : {&PurchasePrice, &CurrentValue, &CoverPrice})
        *amount = FloatToCurrency(reader.ReadFloat());
    TLookupList& years = YearListFor(this);
    PurchaseDate.Read(reader, years);
    IssueNr = reader.ReadInteger();
    PublicationDate.Read(reader, years);
    ISBN = reader.ReadScrambledText();
    ReadThumbnail(reader);
    TRootItem* root = GetRoot();
    // Without a root every entry reads as nullptr. SetEntry then stores nothing and makes no rare
    // part.
    for (int id : {bfFormat, bfPublisher, bfPrintedBy, bfCountry, bfLanguage, bfStore, bfCondition, bfOwner,
                   bfLocation})
        SetEntry(id, ReadEntry(reader, root ? root->LookupListForFieldID(id) : nullptr));
    MainSection->Read(reader, formatVersion, dataVersion);
    // Most items have no further sections: their list is made only when the file holds some.
    if (!reader.SkipEmptyList())
        Sections->Read(reader, formatVersion, dataVersion);
}

// Prices go through CurrencyText, so a zero price is written as empty text.
void TBookItem::WriteXML(xmlNode* node)
{
    XmlAddText(node, "id", QString::number(GetID()));
    XmlAddText(node, "index", QString::number(Index));
    MainSection->WriteXML(XmlAddElement(node, "mainsection"));
    XmlAddText(node, "incollection", YesNo(InCollection));
    XmlAddText(node, "rare", YesNo(Rare));
    // A cover is written only when its file resolves to one that exists, and the resolved path is
    // written rather than the stored one.
    for (const auto& [name, file] : {std::pair{"coverfront", FrontCover}, {"coverback", BackCover}}) {
        const TResolvedFile resolved = ResolveImageFile(file, ModelOptions().ImageBaseFolder);
        if (resolved.Exists)
            XmlAddText(node, name, resolved.Path);
    }
    XmlAddText(node, "url", URL);
    WriteEntryXML(node, "format", Format);
    WriteEntryXML(node, "publisher", Publisher);
    WriteEntryXML(node, "printedby", PrintedBy);
    WriteEntryXML(node, "country", Country);
    WriteEntryXML(node, "language", Language);
    WriteEntryXML(node, "store", Store);
    XmlAddText(node, "purchaseprice", CurrencyText(PurchasePrice));
    XmlAddText(node, "currentprice", CurrencyText(CurrentValue));
    XmlAddText(node, "coverprice", CurrencyText(CoverPrice));
    WriteDateXML(node, "purchasedate", PurchaseDate, false);
    WriteEntryXML(node, "condition", Condition);
    WriteEntryXML(node, "owner", Owner);
    XmlAddText(node, "issuenr", IssueNr == NoIssueNr ? QString() : QString::number(IssueNr));
    WriteDateXML(node, "publicationdate", PublicationDate, false);
    XmlAddText(node, "isbn", ISBN);
    WriteEntryXML(node, "location", Location);
    WriteRefsXML(node, "genres", "genre", Genres, false);
    if (CurrentLoan)
        CurrentLoan->WriteXML(XmlAddElement(node, "loan"));
    if (TSectionList* sections = Sections.IfAny())
        WriteRefsXML(node, "sections", "section", *sections, false);
}

// Only a subset of values is read back: covers, ISBN, URL, the publication date, format,
// publisher, genres, series, credits, title, subtitle, page count, notes and cover price.
void TBookItem::ReadXML(xmlNode* node, bool overwrite)
{
    // With overwrite a value the document holds replaces the item's, even an empty one; without, only
    // empty values are filled.
    auto text = [&](auto& target, const char* name) {
        if ((overwrite || target.isEmpty()) && XmlFindElement(node, name))
            target = XmlElementText(node, name);
    };
    TRootItem* root = GetRoot();
    // Names not yet in the collection are added to its list by FindOrAdd. Nothing is read for a
    // field when there is no root or no list.
    auto entry = [&](TLookupItem*& target, int fieldID, const char* name) {
        TLookupList* list = root ? root->LookupListForFieldID(fieldID) : nullptr;
        if (XmlFindElement(node, name) && list && (overwrite || !target))
            target = list->FindOrAdd(XmlEntryName(node, name));
    };
    text(FrontCover, "coverfront");
    text(ISBN, "isbn");
    text(URL, "url");
    if (xmlNode* date = XmlFindElement(node, "publicationdate");
        date && (overwrite || PublicationDate.IsEmpty()))
        PublicationDate.ReadXML(date, overwrite, YearListFor(this));
    entry(Format, bfFormat, "format");
    entry(Publisher, bfPublisher, "publisher");
    if (xmlNode* genres = XmlFindElement(node, "genres"))
        Genres.ReadXML(genres, "genre", overwrite);
    entry(MainSection->Series, bfSeries, "series");
    if (xmlNode* credits = XmlFindElement(node, "credits"))
        MainSection->Credits.ReadXML(credits, "credit", overwrite, GetRoot());
    text(MainSection->Title, "title");
    text(MainSection->SubTitle, "subtitle");
    // Text that is not a number gives 0 from toInt, which reads as no page count.
    if ((overwrite || MainSection->PageCount == 0) && XmlFindElement(node, "pagecount"))
        MainSection->PageCount = XmlElementText(node, "pagecount").trimmed().toInt();
    // The rare part is made so the notes have somewhere to go. DropEmptyParts then removes it
    // again if it stayed empty.
    if (XmlFindElement(node, "notes")) {
        text(MainSection->EditRare().Notes, "notes");
        MainSection->DropEmptyParts();
    }
    if ((overwrite || CoverPrice == 0) && XmlFindElement(node, "coverprice"))
        CoverPrice = CurrencyFromText(XmlElementText(node, "coverprice"));
}

// State index 1 marks an item in the collection and 2 one that is not, and only when the option is
// on.
TTreeNode* TBookItem::AddToTree(TTreeNodes& tree, TTreeNode* parentNode)
{
    TTreeNode* node = TDataItem::AddToTree(tree, parentNode);
    if (ModelOptions().ShowInCollectionIndicator)
        tree.SetStateIndex(node, InCollection ? 1 : 2);
    return node;
}

// Does nothing without a root or without defaults of this type.
void TBookItem::ApplyDefaults()
{
    TRootItem* root = GetRoot();
    auto* defaults = root ? dynamic_cast<TBookItemDefaults*>(root->Defaults.get()) : nullptr;
    if (!defaults)
        return;
    auto findOrAdd = [&](int fieldID, const QString& name) {
        TLookupList* list = root->LookupListForFieldID(fieldID);
        return list ? list->FindOrAdd(name) : nullptr;
    };
    // InCollection is always overwritten, while the other defaults fill only values still empty.
    InCollection = defaults->InCollection;
    if (Genres.IsEmpty())
        Genres.Add(findOrAdd(bfGenre, defaults->Genre));
    const std::pair<int, const QString*> singles[] = {{bfFormat, &defaults->Format},
                                                      {bfCountry, &defaults->Country},
                                                      {bfLanguage, &defaults->Language},
                                                      {bfStore, &defaults->Store},
                                                      {bfOwner, &defaults->Owner},
                                                      {bfUserLookup1, &defaults->UserLookup1},
                                                      {bfUserLookup2, &defaults->UserLookup2}};
    // The slot is asked with make false only to see whether it is empty. SetEntry then makes the
    // rare part if a default entry is found for a user lookup.
    for (const auto& [id, name] : singles)
        if (TLookupItem** slot = EntrySlot(id, false); slot && !*slot)
            SetEntry(id, findOrAdd(id, *name));
    // A rating of 0 means not rated, so only unrated items take the default.
    if (MainSection->Rating == 0)
        MainSection->Rating = defaults->Rating;
}

// These are only hints to the processor and change no values. Stage 0 covers the item, stage 1 its
// main section and genre storage, and any other stage the data those point to.
void TBookItem::Prefetch(int stage) const
{
    // The item's own lines first, then its main section and list blocks, then the texts and credits
    // the section points to.
    auto lines = [](const void* at, size_t size) {
        // Steps through the object in 64-byte strides, one hint per stride.
        for (size_t offset = 0; offset < size; offset += 64)
            __builtin_prefetch(static_cast<const char*>(at) + offset);
    };
    const TSection& main = *MainSection;
    switch (stage) {
    case 0:
        lines(this, sizeof(TBookItem));
        break;
    case 1:
        lines(&main, sizeof(TSection));
        __builtin_prefetch(Genres.Storage());
        break;
    default:
        __builtin_prefetch(main.Title.Storage());
        __builtin_prefetch(main.Credits.Storage());
        for (TDataItem* genre : Genres)
            __builtin_prefetch(genre);
        break;
    }
}

// Each price is scaled on its own through FloatToCurrency, so rounding and overflow apply to each
// separately.
void TBookItem::ScalePrices(double factor)
{
    PurchasePrice = Scaled(PurchasePrice, factor);
    CurrentValue = Scaled(CurrentValue, factor);
    CoverPrice = Scaled(CoverPrice, factor);
}

// Gathers IDs from the item, its main section with its credits, and any further sections.
void TBookItem::AddIDsTo(QSet<qint32>& ids) const
{
    TDataItem::AddIDsTo(ids);
    MainSection->AddIDsTo(ids);
    if (TSectionList* sections = Sections.IfAny())
        sections->AddIDsTo(ids);
}

// Only the further sections are children here. The main section is part of the item itself.
void TBookItem::AddChildrenTo(TDataRefList& list) const
{
    if (TSectionList* sections = Sections.IfAny())
        for (TDataItem* section : *sections)
            list.Add(section);
}

// ---------------------------------------------------------------------------------------------------
// TSection

bool TSectionRareValues::IsEmpty() const
{
    // Decides whether DropEmptyParts may drop the rare part. Every text must be empty, both user
    // lookups unset, and the characters empty.
    return TitleThe.isEmpty() && Notes.isEmpty() && UserText1.isEmpty() && UserText2.isEmpty() && !UserLookup1
           && !UserLookup2 && Characters.Get().IsEmpty();
}

bool TSectionRareValues::IsEqual(const TSectionRareValues& other) const
{
    return TitleThe == other.TitleThe && Notes == other.Notes && UserText1 == other.UserText1
           && UserText2 == other.UserText2 && UserLookup1 == other.UserLookup1
           && UserLookup2 == other.UserLookup2 && SameEntries(Characters.Get(), other.Characters.Get());
}

// The target's characters are reset first and made through the owner only when the source has
// some. A copy therefore never holds a made but empty list.
void TSectionRareValues::AssignTo(TSectionRareValues& other, TSection& otherOwner) const
{
    other.TitleThe = TitleThe;
    other.Notes = Notes;
    other.UserText1 = UserText1;
    other.UserText2 = UserText2;
    other.UserLookup1 = UserLookup1;
    other.UserLookup2 = UserLookup2;
    other.Characters.Reset();
    if (!Characters.Get().IsEmpty())
        otherOwner.EditCharacters().AddAll(Characters.Get());
}

TSection::TSection(TDataObject* owner, TDataObject* container) : TDataItem(owner, container) {}

// With make false the slot points into what Get returns. Per the rule at StoreEntry, only nullptr
// is ever stored through such a slot. Series is a plain member and always has a slot.
TLookupItem** TSection::EntrySlot(int fieldID, bool make)
{
    auto user = [&]() -> TSectionRareValues& {
        return make ? EditRare() : const_cast<TSectionRareValues&>(RareValues.Get());
    };
    switch (fieldID) {
    case bfSeries:
        return &Series;
    case bfUserLookup1:
        return &user().UserLookup1;
    case bfUserLookup2:
        return &user().UserLookup2;
    default:
        return nullptr;
    }
}

// Gives the section's own value without inheritance. The index shown is the owning item's, and it
// is blank when there is none.
QString TSection::OwnString(const TDataField* field)
{
    switch (field->ID) {
    case fiIndex:
        return Item() ? QString::number(Item()->Index) : QString();
    case bfTitle:
        return Title;
    case bfTitleSort:
        return TitleSort;
    case bfTitleThe:
        return RareValues.Get().TitleThe;
    case bfSubTitle:
        return SubTitle;
    case bfNotes:
        return RareValues.Get().Notes;
    case bfPlot:
        return Plot;
    case bfUserText1:
        return RareValues.Get().UserText1;
    case bfUserText2:
        return RareValues.Get().UserText2;
    case bfPages:
        return NumberText(PageCount);
    case bfRating:
        return NumberText(Rating);
    case bfStartPage:
        return NumberText(StartPage);
    case bfCharacter:
        return Characters().GetText();
    default:
        break;
    }
    if (IsCredit(field))
        return Credits.GetRoleText(field->ID);
    if (TLookupItem** slot = EntrySlot(field->ID, false))
        return EntryText(*slot);
    return TDataItem::GetValueAsString(field);
}

// The section's own text goes to InheritString, which gives the final value.
QString TSection::GetValueAsString(const TDataField* field) { return InheritString(field, OwnString(field)); }

// Every branch sets `own`. For the index, a section with no item falls back to its own Index,
// while OwnString shows blank.
qint32 TSection::GetValueAsInteger(const TDataField* field)
{
    qint32 own = -1;
    switch (field->ID) {
    case fiIndex:
        own = Item() ? Item()->Index : Index;
        break;
    case bfPages:
        own = PageCount;
        break;
    case bfRating:
        own = Rating;
        break;
    case bfStartPage:
        own = StartPage;
        break;
    default:
        own = TDataItem::GetValueAsInteger(field);
    }
    return InheritInteger(field, own);
}

int TSection::GetValueAsBoolean(const TDataField* field)
{
    return InheritBoolean(field, TDataItem::GetValueAsBoolean(field));
}

double TSection::GetValueAsDate(const TDataField* field)
{
    return InheritDate(field, TDataItem::GetValueAsDate(field));
}

double TSection::GetValueAsFloat(const TDataField* field)
{
    return InheritFloat(field, TDataItem::GetValueAsFloat(field));
}

// Same order as the item's: characters, then credit roles, then slots, then the base.
TLookupItem* TSection::OwnLookupItem(const TDataField* field)
{
    if (field->ID == bfCharacter)
        return Characters().First();
    if (IsCredit(field))
        return Credits.FirstPerson(field->ID);
    if (TLookupItem** slot = EntrySlot(field->ID, false))
        return *slot;
    return TDataItem::GetValueAsLookupItem(field, false);
}

// When inheriting, a field that belongs only to main items is answered wholly by the owning item,
// and the section's own value is not consulted.
TLookupItem* TSection::GetValueAsLookupItem(const TDataField* field, bool inherit)
{
    if (inherit && Item() && field->ItemKinds == Kinds({ikMain}))
        return Item()->GetValueAsLookupItem(field, inherit);
    TLookupItem* own = OwnLookupItem(field);
    return inherit ? InheritLookupItem(field, own) : own;
}

// Like the item's, but the section's own credit list is passed through InheritCreditList when
// inheriting.
TCreditList* TSection::GetCreditList(const TDataField* field, bool inherit)
{
    TCreditList* own = IsCredit(field) && !Credits.RoleAbsent(field->ID) ? &Credits : nullptr;
    return inherit ? InheritCreditList(field, own) : own;
}

// Characters that were never made give nullptr here, which leaves the inherit step free to supply
// the item's list.
TLookupItemRefList* TSection::GetLookupRefList(const TDataField* field, bool inherit)
{
    TLookupItemRefList* own = field->ID == bfCharacter ? RareValues.Get().Characters.IfMade() : nullptr;
    return inherit ? InheritLookupRefList(field, own) : own;
}

// The order is characters, credits, slots, base, matching OwnLookupItem.
void TSection::setValueAsLookupItem(const TDataField* field, TLookupItem* entry, int mode,
                                    TLookupItem* oldEntry)
{
    if (field->ID == bfCharacter)
        EditCharacters().SetEntry(entry, oldEntry, mode);
    else if (IsCredit(field))
        Credits.SetCredit(field->ID, entry, mode, oldEntry);
    else if (TLookupItem** slot = EntrySlot(field->ID, entry != nullptr))
        StoreEntry(slot, entry);
    else
        TDataItem::setValueAsLookupItem(field, entry, mode, oldEntry);
    // A value taken away may leave its part empty.
    if (!entry)
        DropEmptyParts();
}

// An empty characters list is freed even when other rare values keep the part alive. The whole
// part goes only when everything in it is empty.
void TSection::DropEmptyParts()
{
    if (TSectionRareValues* rare = RareValues.IfMade()) {
        if (rare->Characters.Get().IsEmpty())
            rare->Characters.Reset();
        if (rare->IsEmpty())
            RareValues.Reset();
    }
}

void TSection::Clear()
{
    TDataItem::Clear();
    ThumbnailIndex = 0;
}

// The target's rare part is reset and made again only when the source has one, so a copy of a
// section with no rare values holds none either.
void TSection::CopySectionTo(TSection& copy) const
{
    copy.Title = Title;
    copy.TitleSort = TitleSort;
    copy.SubTitle = SubTitle;
    copy.Plot = Plot;
    copy.Rating = Rating;
    copy.PageCount = PageCount;
    copy.StartPage = StartPage;
    copy.RareValues.Reset();
    if (const TSectionRareValues* rare = RareValues.IfMade())
        rare->AssignTo(copy.EditRare(), copy);
    copy.Series = Series;
    // Credits are copied through CopyTo; Series, like the other entries, is shared by pointer.
    Credits.CopyTo(copy.Credits);
}

std::unique_ptr<TDataItem> TSection::Clone(TDataObject* parent, TDataObject* container, bool keepID)
{
    auto copy = TDataItem::Clone(parent, container, keepID);
    CopySectionTo(static_cast<TSection&>(*copy));
    return copy;
}

// Rare values are compared through Get, so a section whose part was never made equals one whose
// part is empty.
bool TSection::IsEqual(TDataItem* other)
{
    auto* section = dynamic_cast<TSection*>(other);
    return section && TDataItem::IsEqual(other) && Title == section->Title && TitleSort == section->TitleSort
           && SubTitle == section->SubTitle && Plot == section->Plot
           && Credits.IsEqualCredits(section->Credits) && Rating == section->Rating
           && StartPage == section->StartPage && PageCount == section->PageCount
           && RareValues.Get().IsEqual(section->RareValues.Get()) && Series == section->Series;
}

// Rare values are written whether or not the part exists, so every record has the same layout. The
// order must match Read.
void TSection::Write(TValueWriter& writer)
{
    TDataItem::Write(writer);
    const TSectionRareValues& rare = RareValues.Get();
    writer.WriteScrambled(Title.View());
    writer.WriteScrambled(TitleSort.View());
    writer.WriteScrambled(rare.TitleThe.View());
    writer.WriteScrambled(SubTitle.View());
    writer.WriteScrambled(Plot.View());
    writer.WriteScrambled(rare.Notes.View());
    Credits.Write(writer, GetRoot());
    writer.WriteInteger(Rating);
    writer.WriteInteger(StartPage);
    writer.WriteInteger(PageCount);
    writer.WriteScrambled(rare.UserText1.View());
    writer.WriteScrambled(rare.UserText2.View());
    WriteEntry(writer, rare.UserLookup1);
    WriteEntry(writer, rare.UserLookup2);
    rare.Characters.Get().WriteRefs(writer);
    WriteEntry(writer, Series);
}

void TSection::Read(TValueReader& reader, int formatVersion, int dataVersion)
{
    TDataItem::Read(reader, formatVersion, dataVersion);
    // The reset makes sure no rare values left from before the read survive; the part comes back
    // only for values the file holds.
    RareValues.Reset();
    // A rare value makes the part only when the file holds one.
    auto rare = [&](TCompactText TSectionRareValues::*member, TCompactText text) {
        if (!text.isEmpty())
            EditRare().*member = std::move(text);
    };
    Title = reader.ReadScrambledText();
    TitleSort = reader.ReadScrambledText();
    rare(&TSectionRareValues::TitleThe, reader.ReadScrambledText());
    SubTitle = reader.ReadScrambledText();
    Plot = reader.ReadScrambledText();
    rare(&TSectionRareValues::Notes, reader.ReadScrambledText());
    Credits.Read(reader, GetRoot());
    Rating = reader.ReadInteger();
    StartPage = reader.ReadInteger();
    PageCount = reader.ReadInteger();
    TRootItem* root = GetRoot();
    auto list = [&](int id) { return root ? root->LookupListForFieldID(id) : nullptr; };
    rare(&TSectionRareValues::UserText1, reader.ReadScrambledText());
    rare(&TSectionRareValues::UserText2, reader.ReadScrambledText());
    // A user lookup makes the rare part only when its ID resolves to an entry.
    if (TLookupItem* entry = ReadEntry(reader, list(bfUserLookup1)))
        EditRare().UserLookup1 = entry;
    if (TLookupItem* entry = ReadEntry(reader, list(bfUserLookup2)))
        EditRare().UserLookup2 = entry;
    // A characters list is made only when the file holds a non-empty list.
    if (!reader.SkipEmptyList())
        EditCharacters().Read(reader, formatVersion, dataVersion);
    Series = ReadEntry(reader, list(bfSeries));
}

// Values go through GetValueAsString and inherit, so a section's XML includes what it takes from
// its item. A field the root does not know writes empty text.
void TSection::WriteXML(xmlNode* node)
{
    TRootItem* root = GetRoot();
    auto value = [&](int id) {
        const TDataField* field = root ? root->FieldByID(id) : nullptr;
        return field ? GetValueAsString(field) : QString();
    };
    auto entry = [&](const char* name, int id) {
        const TDataField* field = root ? root->FieldByID(id) : nullptr;
        WriteEntryXML(node, name, field ? GetValueAsLookupItem(field, true) : nullptr);
    };
    const std::pair<const char*, int> texts[] = {
        {"title", bfTitle},         {"titlesort", bfTitleSort}, {"titlethe", bfTitleThe},
        {"subtitle", bfSubTitle},   {"plot", bfPlot},           {"notes", bfNotes},
        {"myrating", bfRating},     {"startpage", bfStartPage}, {"pagecount", bfPages},
        {"usertext1", bfUserText1}, {"usertext2", bfUserText2}};
    for (const auto& [name, id] : texts)
        XmlAddText(node, name, value(id));
    entry("userlookup1", bfUserLookup1);
    entry("userlookup2", bfUserLookup2);
    // Credits are written only when some are shown, so a section without any writes no credits
    // element.
    const QVarLengthArray<const TCreditItem*, 8> credits = ShownCredits();
    if (!credits.isEmpty()) {
        xmlNode* list = XmlAddElement(node, "credits");
        for (const TCreditItem* credit : credits)
            credit->WriteXML(XmlAddElement(list, "credit"), root);
    }
    if (const TDataField* field = root ? root->FieldByID(bfCharacter) : nullptr)
        if (TLookupItemRefList* characters = GetLookupRefList(field, true))
            WriteRefsXML(node, "characters", "character", *characters, false);
    entry("series", bfSeries);
}

void TSection::AddIDsTo(QSet<qint32>& ids) const
{
    TDataItem::AddIDsTo(ids);
    Credits.AddIDsTo(ids);
}

// Example: if the item credits an author and the section credits none, the item's author is added,
// but only when inheriting that role gives the item's own list.
QVarLengthArray<const TCreditItem*, 8> TSection::ShownCredits()
{
    // Per role, as the role's column shows it: the section's own credits, else its item's.
    QVarLengthArray<const TCreditItem*, 8> shown;
    for (const TCreditItem& credit : Credits)
        shown.append(&credit);
    TRootItem* root = GetRoot();
    if (!Item() || !root)
        return shown;
    TCreditList& itemCredits = Item()->MainSection->Credits;
    for (const TCreditItem& credit : itemCredits) {
        const TDataField* field = root->FieldByID(credit.Role);
        // A role the root has no field for is skipped, and so is a role the section credits
        // itself.
        if (field && Credits.RoleAbsent(credit.Role) && GetCreditList(field, true) == &itemCredits)
            shown.append(&credit);
    }
    return shown;
}

// ---------------------------------------------------------------------------------------------------
// Series

QString TSeriesLookupItem::GetValueAsString(const TDataField* field)
{
    switch (field->ID) {
    case bfNumberOfIssues:
        return NumberText(NumberOfIssues);
    case bfFrequency:
        return EntryText(Frequency);
    case bfComplete:
        return YesNo(Complete);
    case bfISSN:
        return ISSN;
    default:
        return TSortLookupItem::GetValueAsString(field);
    }
}

TLookupItem* TSeriesLookupItem::GetValueAsLookupItem(const TDataField* field, bool inherit)
{
    return field->ID == bfFrequency ? Frequency : TSortLookupItem::GetValueAsLookupItem(field, inherit);
}

// Two series are the same only when the base agrees and every series value matches; frequency is
// compared by pointer.
bool TSeriesLookupItem::SameAs(TDataItem* other)
{
    auto* series = dynamic_cast<TSeriesLookupItem*>(other);
    return series && TSortLookupItem::SameAs(other) && series->NumberOfIssues == NumberOfIssues
           && series->Complete == Complete && series->Frequency == Frequency && series->ISSN == ISSN;
}

std::unique_ptr<TDataItem> TSeriesLookupItem::CreateNew(TDataObject* parent, TDataObject* container) const
{
    return std::make_unique<TSeriesLookupItem>(parent, container);
}

// The base clone is expected to come from CreateNew, so the cast finds a series entry.
std::unique_ptr<TDataItem> TSeriesLookupItem::Clone(TDataObject* parent, TDataObject* container, bool keepID)
{
    auto copy = TSortLookupItem::Clone(parent, container, keepID);
    auto& series = static_cast<TSeriesLookupItem&>(*copy);
    series.NumberOfIssues = NumberOfIssues;
    series.Frequency = Frequency;
    series.Complete = Complete;
    series.ISSN = ISSN;
    return copy;
}

// The order here must match Read: count, frequency ID, complete flag, ISSN.
void TSeriesLookupItem::Write(TValueWriter& writer)
{
    TSortLookupItem::Write(writer);
    writer.WriteInteger(NumberOfIssues);
    WriteEntry(writer, Frequency);
    writer.WriteBoolean(Complete);
    writer.WriteScrambled(ISSN);
}

// Without a root, the frequency ID is still read but resolves to nullptr.
void TSeriesLookupItem::Read(TValueReader& reader, int formatVersion, int dataVersion)
{
    TSortLookupItem::Read(reader, formatVersion, dataVersion);
    NumberOfIssues = reader.ReadInteger();
    TRootItem* root = GetRoot();
    Frequency = ReadEntry(reader, root ? root->LookupListForFieldID(bfFrequency) : nullptr);
    Complete = reader.ReadBoolean();
    ISSN = reader.ReadScrambled();
}

// A zero issue count and no frequency are both written as empty text.
void TSeriesLookupItem::WriteXML(xmlNode* node)
{
    TSortLookupItem::WriteXML(node);
    XmlAddText(node, "issuecount", NumberText(NumberOfIssues));
    XmlAddText(node, "frequency", EntryText(Frequency));
    XmlAddText(node, "complete", YesNo(Complete));
}

// The series list makes series entries, so each entry carries the series values above.
std::unique_ptr<TLookupItem> TSeriesLookupList::MakeEntry()
{
    return std::make_unique<TSeriesLookupItem>(this, this);
}

// Pairs of field ID and column width, in display order.
QList<std::pair<int, int>> TSeriesLookupDataField::DefaultColumns() const
{
    return {{fiSortName, 100},  {fiDisplayName, 100}, {fiName, 100}, {fiArticle, 70}, {bfNumberOfIssues, 70},
            {bfFrequency, 100}, {bfComplete, 70},     {fiUsed, 70},  {fiID, 70}};
}

// ---------------------------------------------------------------------------------------------------
// Lists with built-in entries

TDefaultsLookupList::TDefaultsLookupList(TDataObject* root, QStringList defaults)
    : TSortLookupList(root, root), FDefaults(std::move(defaults))
{}

// Each built-in name passes through Added, so a subclass can shape the new entry.
void TDefaultsLookupList::FillDefaults()
{
    for (const QString& name : FDefaults)
        Added(static_cast<TSortLookupItem*>(AddNew(name)));
}

// Listed from best to worst.
TConditionLookupList::TConditionLookupList(TDataObject* root)
    : TDefaultsLookupList(root,
                          {"Mint", "Near Mint", "Very Fine", "Fine", "Very Good", "Good", "Fair", "Poor"})
{}

// Name becomes a three-digit grade before the display name. "Fine" gives "060 Fine" and "Poor"
// gives "005 Poor", so names compare in grade order. A name missing from the table gets "000".
void TConditionLookupList::Added(TSortLookupItem* entry)
{
    static const QHash<QString, int> grades{{"Mint", 100}, {"Near Mint", 94}, {"Very Fine", 80},
                                            {"Fine", 60},  {"Very Good", 40}, {"Good", 20},
                                            {"Fair", 10},  {"Poor", 5}};
    entry->Name = QStringLiteral("%1 %2")
                      .arg(grades.value(entry->DisplayName), 3, 10, QLatin1Char('0'))
                      .arg(entry->DisplayName);
    ItemChanged(entry);
}

// These are added with AddNew alone and do not pass through Added.
void TBookPublisherLookupList::FillDefaults()
{
    for (const char* name : {"Random House", "HarperCollins", "Penguin", "McGraw", "Marvel", "Addison Wesley",
                             "Prentice Hall", "Microsoft Press", "Pearson", "Basic Books", "Bantam",
                             "Harcourt", "Del Rey", "Rainbow", "Simon & Schuster", "Harlequin", "Dorchester"})
        AddNew(QString::fromLatin1(name));
}

// ---------------------------------------------------------------------------------------------------
// Defaults

namespace {
// All default keys live under this one settings section.
const QString DefaultsSection = QStringLiteral("Defaults");
}

// Keys must match WriteToSettings exactly. The rating is stored under "MyRating", not under the
// member's name.
void TBookItemDefaults::ReadFromSettings(const TSettingsStore& settings)
{
    InCollection = settings.ReadBool(DefaultsSection, "InCollection", true);
    Genre = settings.ReadString(DefaultsSection, "Genre", {});
    Format = settings.ReadString(DefaultsSection, "Format", {});
    Country = settings.ReadString(DefaultsSection, "Country", {});
    Language = settings.ReadString(DefaultsSection, "Language", {});
    Store = settings.ReadString(DefaultsSection, "Store", {});
    Owner = settings.ReadString(DefaultsSection, "Owner", {});
    Rating = settings.ReadInteger(DefaultsSection, "MyRating", 0, 0, 10);  // 0 not rated, else 1 to 10
    UserLookup1 = settings.ReadString(DefaultsSection, "UserLookup1", {});
    UserLookup2 = settings.ReadString(DefaultsSection, "UserLookup2", {});
}

// Writes the same keys that ReadFromSettings reads, so defaults survive from one run to the next.
void TBookItemDefaults::WriteToSettings(TSettingsStore& settings) const
{
    settings.WriteBool(DefaultsSection, "InCollection", InCollection);
    settings.WriteString(DefaultsSection, "Genre", Genre);
    settings.WriteString(DefaultsSection, "Format", Format);
    settings.WriteString(DefaultsSection, "Country", Country);
    settings.WriteString(DefaultsSection, "Language", Language);
    settings.WriteString(DefaultsSection, "Store", Store);
    settings.WriteString(DefaultsSection, "Owner", Owner);
    settings.WriteInteger(DefaultsSection, "MyRating", Rating);
    settings.WriteString(DefaultsSection, "UserLookup1", UserLookup1);
    settings.WriteString(DefaultsSection, "UserLookup2", UserLookup2);
}
