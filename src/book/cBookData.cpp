// Books and book sections: the book-only data, and the book collection's fields, lists and root.

#include "book/cBookData.h"

#include "model/cCryptStream.h"
#include "model/cXmlUtil.h"

#include <cmath>
#include <limits>

namespace {

// The same Yes/No text serves as the shown value of a boolean field and as its XML content.
QString YesNo(bool value) { return value ? QStringLiteral("Yes") : QStringLiteral("No"); }

TLookupItem* ReadEntry(TValueReader& reader, TRootItem* root, int fieldID)
{
    // The ID is always read, even when there is no root or no list, so the reader stays in step
    // with the stream. The result is null when there is no root, no list for the field, or no item
    // with that ID.
    const qint32 id = reader.ReadInteger();
    TLookupList* list = root ? root->LookupListForFieldID(fieldID) : nullptr;
    return list ? static_cast<TLookupItem*>(list->FindByID(id)) : nullptr;
}

void WriteEntry(TValueWriter& writer, TLookupItem* entry)
{
    // -1 stands for no entry.
    writer.WriteInteger(entry ? entry->GetID() : -1);
}

void WriteEntryXML(xmlNode* node, const char* name, TLookupItem* entry)
{
    // No entry means no element at all in the XML.
    if (entry)
        entry->WriteXMLElement(node, name);
}

// A dimension from a parsed document: a decimal number rounded half to even, 0 when it is not one or
// does not fit in 32 bits.
qint32 DimensionFromText(const QString& text)
{
    bool ok = false;
    // Uses the C locale, so '.' is the decimal point whatever the user's locale. For example, "
    // 12.5 " gives 12, "13.5" gives 14, "abc" gives 0, and "3e10" gives 0 because it is above
    // 2147483647. NaN fails both range tests and also gives 0.
    const double rounded = std::nearbyint(QLocale::c().toDouble(text.trimmed(), &ok));
    const bool fits =
        rounded >= std::numeric_limits<qint32>::min() && rounded <= std::numeric_limits<qint32>::max();
    return ok && fits ? qint32(rounded) : 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// TBook

TBook::TBook(TDataObject* parent, TDataObject* container) : TBookItem(parent, container)
{
    // The book is both the owner and the container of its main section.
    MainSection = std::make_unique<TBookSection>(this, this);
    TreeImageIndex = 7;
}

std::unique_ptr<TSectionList> TBook::CreateSections()
{
    return std::make_unique<TBookSectionList>(this, this);
}

TBookSection& TBook::Main() const { return static_cast<TBookSection&>(*MainSection); }

QString TBook::GetDisplayText()
{
    // Joined piece by piece: the tree shows this text for every book, so it is made for all of them.
    QString text = MainSection->Title;
    if (TLookupItem* volume = RareValues.Get().Volume)
        text += QLatin1String(" vol. ") + volume->GetDisplayText();
    if (IssueNr != NoIssueNr && IssueNr != 0)
        text += QLatin1String(" #") + QString::number(IssueNr);
    if (!MainSection->Credits.RoleAbsent(bfAuthor))
        text += QLatin1String(" - ") + MainSection->Credits.GetRoleText(bfAuthor);
    return text;
}

TLookupItem** TBook::EntrySlot(int fieldID, bool make)
{
    // With make set, EditRare creates the rare part so the slot can be written. Without it, the
    // slot points into whatever Get returns, which callers may only read.
    auto rare = [&]() -> TBookRareValues& {
        return make ? EditRare() : const_cast<TBookRareValues&>(RareValues.Get());
    };
    switch (fieldID) {
    case bfVolume:
        return &rare().Volume;
    case bfEdition:
        return &rare().Edition;
    case bfPaperType:
        return &rare().PaperType;
    case bfReadingYear:
        // The reading year lookup is the Year slot inside the reading date.
        return &rare().ReadingDate.Year;
    default:
        return TBookItem::EntrySlot(fieldID, make);
    }
}

TLookupItemRefList* TBook::MakeLookupRefList(int fieldID)
{
    // Creates the extras list on demand; other fields go to the base class.
    return fieldID == bfExtras ? &EditExtras() : TBookItem::MakeLookupRefList(fieldID);
}

QString TBook::GetValueAsString(const TDataField* field)
{
    switch (field->ID) {
    case bfReadIt:
        return YesNo(ReadIt);
    case bfFirstEdition:
        return YesNo(FirstEdition);
    case bfReadingDate:
        // The rare part is read through Get, so a book that has none still reports empty text, and
        // its numbers report as 0.
        return RareValues.Get().ReadingDate.GetText();
    case bfDedication:
        return RareValues.Get().Dedication;
    case bfLoCClassification:
        return RareValues.Get().LoCClassification;
    case bfDewey:
        return Dewey;
    case bfPrinting:
        return QString::number(RareValues.Get().Printing);
    case bfHeight:
        return QString::number(RareValues.Get().Height);
    case bfWidth:
        return QString::number(RareValues.Get().Width);
    case bfOriginalTitle:
        // Original-edition values belong to the main section and are read from there.
        return Main().Original.Get().OriginalTitle;
    case bfOriginalSubtitle:
        return Main().Original.Get().OriginalSubtitle;
    case bfOriginalDate:
        return Main().Original.Get().OriginalPublicationDate.GetText();
    case bfExtras:
        return Extras.Get().GetText();
    default:
        return TBookItem::GetValueAsString(field);
    }
}

qint32 TBook::GetValueAsInteger(const TDataField* field)
{
    switch (field->ID) {
    case bfPrinting:
        return RareValues.Get().Printing;
    case bfHeight:
        return RareValues.Get().Height;
    case bfWidth:
        return RareValues.Get().Width;
    default:
        return TBookItem::GetValueAsInteger(field);
    }
}

int TBook::GetValueAsBoolean(const TDataField* field)
{
    switch (field->ID) {
    case bfReadIt:
        return ReadIt;
    case bfFirstEdition:
        return FirstEdition;
    default:
        return TBookItem::GetValueAsBoolean(field);
    }
}

double TBook::GetValueAsDate(const TDataField* field)
{
    switch (field->ID) {
    case bfReadingDate:
        return RareValues.Get().ReadingDate.AsDate();
    case bfOriginalDate:
        return Main().Original.Get().OriginalPublicationDate.AsDate();
    default:
        return TBookItem::GetValueAsDate(field);
    }
}

TLookupItemRefList* TBook::GetLookupRefList(const TDataField* field, bool inherit)
{
    // Gives null when no extras list was ever made. The inherit flag does not apply to extras.
    return field->ID == bfExtras ? Extras.IfMade() : TBookItem::GetLookupRefList(field, inherit);
}

void TBook::Clear() { TBookItem::Clear(); }

std::unique_ptr<TDataItem> TBook::CreateNew(TDataObject* parent, TDataObject* container) const
{
    return std::make_unique<TBook>(parent, container);
}

std::unique_ptr<TDataItem> TBook::Clone(TDataObject* parent, TDataObject* container, bool keepID)
{
    // The base class copies the common data and sections. The book-only fields are copied here.
    auto copy = TBookItem::Clone(parent, container, keepID);
    auto& book = static_cast<TBook&>(*copy);
    book.Dewey = Dewey;
    book.FirstEdition = FirstEdition;
    book.ReadIt = ReadIt;
    // Reset first, so the copy gets a rare part only if the source has made one.
    book.RareValues.Reset();
    if (const TBookRareValues* rare = RareValues.IfMade())
        rare->AssignTo(book.EditRare());
    book.Extras.Reset();
    // AddAll adds the source's references, so both books point to the same lookup items.
    if (!Extras.Get().IsEmpty())
        book.EditExtras().AddAll(Extras.Get());
    return copy;
}

bool TBook::IsEqual(TDataItem* other)
{
    // The dynamic_cast makes a comparison with a non-book item false. Rare values and extras are
    // compared through Get on both sides.
    auto* book = dynamic_cast<TBook*>(other);
    return book && TBookItem::IsEqual(other) && Dewey == book->Dewey && FirstEdition == book->FirstEdition
           && ReadIt == book->ReadIt && RareValues.Get().IsEqual(book->RareValues.Get())
           && Extras.Get().IsEqualRefs(book->Extras.Get());
}

void TBook::Write(TValueWriter& writer)
{
    // This order of fields is the stored format, and Read must follow it exactly. The three texts
    // are written scrambled.
    TBookItem::Write(writer);
    const TBookRareValues& rare = RareValues.Get();
    writer.WriteScrambled(rare.LoCClassification.View());
    writer.WriteScrambled(Dewey.View());
    writer.WriteScrambled(rare.Dedication.View());
    WriteEntry(writer, rare.Edition);
    writer.WriteInteger(rare.Printing);
    WriteEntry(writer, rare.PaperType);
    writer.WriteBoolean(FirstEdition);
    // The extras go in the middle of the rare fields, as references to the lookup list.
    Extras.Get().WriteRefs(writer);
    writer.WriteInteger(rare.Height);
    writer.WriteInteger(rare.Width);
    WriteEntry(writer, rare.Volume);
    writer.WriteBoolean(ReadIt);
    rare.ReadingDate.Write(writer);
}

void TBook::Read(TValueReader& reader, int formatVersion, int dataVersion)
{
    TBookItem::Read(reader, formatVersion, dataVersion);
    TRootItem* root = GetRoot();
    // Values are read into a local copy first, so a book without rare values ends up with no rare
    // part at all.
    TBookRareValues rare;
    rare.LoCClassification = reader.ReadScrambledText();
    Dewey = reader.ReadScrambledText();
    rare.Dedication = reader.ReadScrambledText();
    rare.Edition = ReadEntry(reader, root, bfEdition);
    rare.Printing = reader.ReadInteger();
    rare.PaperType = ReadEntry(reader, root, bfPaperType);
    FirstEdition = reader.ReadBoolean();
    Extras.Reset();
    // SkipEmptyList returning true means no extras were stored, and the list stays unmade.
    if (!reader.SkipEmptyList())
        EditExtras().Read(reader, formatVersion, dataVersion);
    rare.Height = reader.ReadInteger();
    rare.Width = reader.ReadInteger();
    rare.Volume = ReadEntry(reader, root, bfVolume);
    ReadIt = reader.ReadBoolean();
    // The reading date resolves its year through the year list that YearListFor gives for this
    // book.
    rare.ReadingDate.Read(reader, YearListFor(this));
    RareValues.Reset();
    if (!rare.IsEmpty())
        rare.AssignTo(EditRare());
}

void TBook::WriteXML(xmlNode* node)
{
    TBookItem::WriteXML(node);
    const TBookRareValues& rare = RareValues.Get();
    XmlAddText(node, "lccn", rare.LoCClassification);
    XmlAddText(node, "dewey", Dewey);
    XmlAddText(node, "dedication", rare.Dedication);
    WriteEntryXML(node, "edition", rare.Edition);
    XmlAddText(node, "printing", QString::number(rare.Printing));
    WriteEntryXML(node, "papertype", rare.PaperType);
    XmlAddText(node, "firstedition", YesNo(FirstEdition));
    // The extras element is always written, empty when the book has no extras list. Numbers are
    // written even when they are 0.
    xmlNode* extras = XmlAddElement(node, "extras");
    if (TSortLookupItemRefList* list = Extras.IfMade())
        list->WriteXML(extras, "extra");
    XmlAddText(node, "height", QString::number(rare.Height));
    XmlAddText(node, "width", QString::number(rare.Width));
    WriteEntryXML(node, "volume", rare.Volume);
    XmlAddText(node, "readit", YesNo(ReadIt));
    rare.ReadingDate.WriteXML(XmlAddElement(node, "readingdate"));
}

void TBook::ReadXML(xmlNode* node, bool overwrite)
{
    TBookItem::ReadXML(node, overwrite);
    // The rare part is made up front so the lambdas can write into it, and it is dropped again at
    // the end if still empty.
    TBookRareValues& rare = EditRare();
    auto dimension = [&](qint32& target, const char* name) {
        // Without overwrite, only a value still at 0 is filled. With width 0 and <width>21</width>
        // the width becomes 21; with width 15 it stays 15.
        if ((overwrite || target == 0) && XmlFindElement(node, name))
            target = DimensionFromText(XmlElementText(node, name));
    };
    dimension(rare.Width, "width");
    dimension(rare.Height, "height");
    for (const auto& [target, name] : {std::pair{&rare.LoCClassification, "lccn"}, {&Dewey, "dewey"}})
        if ((overwrite || target->isEmpty()) && XmlFindElement(node, name))
            *target = XmlElementText(node, name);
    if ((overwrite || rare.Printing == 0) && XmlFindElement(node, "printing"))
        rare.Printing = XmlElementText(node, "printing").trimmed().toInt();
    TRootItem* root = GetRoot();
    for (const auto& [target, id, name] : {std::tuple{&rare.PaperType, int(bfPaperType), "papertype"},
                                           std::tuple{&rare.Edition, int(bfEdition), "edition"}}) {
        xmlNode* element = XmlFindElement(node, name);
        TLookupList* list = root ? root->LookupListForFieldID(id) : nullptr;
        // An entry is set only when the element exists and the root has a list for the field.
        // FindOrAdd matches the element's displayname text and adds a new entry to the list when
        // no entry has that name.
        if (element && list && (overwrite || !*target))
            *target = list->FindOrAdd(XmlElementText(element, "displayname"));
    }
    if (rare.IsEmpty())
        RareValues.Reset();
}

void TBook::DropEmptyParts()
{
    // Removes parts that hold nothing, so only books with data keep them.
    if (RareValues.Get().IsEmpty())
        RareValues.Reset();
    if (Extras.Get().IsEmpty())
        Extras.Reset();
    TBookItem::DropEmptyParts();
}

// ---------------------------------------------------------------------------------------------------
// TBookRareValues, TOriginalEdition

bool TBookRareValues::IsEmpty() const
{
    // Dewey sits on the book itself, not in this part, so it plays no part here. Entries count as
    // set by pointer.
    return LoCClassification.isEmpty() && Dedication.isEmpty() && Printing == 0 && Height == 0 && Width == 0
           && !Edition && !PaperType && !Volume && ReadingDate.IsEmpty();
}

bool TBookRareValues::IsEqual(const TBookRareValues& other) const
{
    return LoCClassification == other.LoCClassification && Dedication == other.Dedication
           && Edition == other.Edition && Printing == other.Printing && PaperType == other.PaperType
           && Height == other.Height && Width == other.Width && Volume == other.Volume
           && ReadingDate.IsEqual(other.ReadingDate);
}

// Entry pointers are copied, so both parts share the same lookup items. The date copies through
// its own AssignTo.
void TBookRareValues::AssignTo(TBookRareValues& other) const
{
    other.LoCClassification = LoCClassification;
    other.Dedication = Dedication;
    other.Printing = Printing;
    other.Height = Height;
    other.Width = Width;
    other.Edition = Edition;
    other.PaperType = PaperType;
    other.Volume = Volume;
    ReadingDate.AssignTo(other.ReadingDate);
}

bool TOriginalEdition::IsEmpty() const
{
    return OriginalTitle.isEmpty() && OriginalSubtitle.isEmpty() && !OriginalPublisher && !OriginalCountry
           && !OriginalLanguage && OriginalPublicationDate.IsEmpty();
}

bool TOriginalEdition::IsEqual(const TOriginalEdition& other) const
{
    return OriginalTitle == other.OriginalTitle && OriginalSubtitle == other.OriginalSubtitle
           && OriginalPublisher == other.OriginalPublisher && OriginalCountry == other.OriginalCountry
           && OriginalLanguage == other.OriginalLanguage
           && OriginalPublicationDate.IsEqual(other.OriginalPublicationDate);
}

void TOriginalEdition::AssignTo(TOriginalEdition& other) const
{
    other.OriginalTitle = OriginalTitle;
    other.OriginalSubtitle = OriginalSubtitle;
    other.OriginalPublisher = OriginalPublisher;
    other.OriginalCountry = OriginalCountry;
    other.OriginalLanguage = OriginalLanguage;
    OriginalPublicationDate.AssignTo(other.OriginalPublicationDate);
}

// ---------------------------------------------------------------------------------------------------
// TBookSection

TBookSection::TBookSection(TDataObject* owner, TDataObject* container) : TSection(owner, container) {}

TLookupItem** TBookSection::EntrySlot(int fieldID, bool make)
{
    // Same pattern as the book's slots: make creates the original-edition part, otherwise the slot
    // may only be read.
    auto original = [&]() -> TOriginalEdition& {
        return make ? EditOriginal() : const_cast<TOriginalEdition&>(Original.Get());
    };
    switch (fieldID) {
    case bfOriginalPublisher:
        return &original().OriginalPublisher;
    case bfOriginalCountry:
        return &original().OriginalCountry;
    case bfOriginalLanguage:
        return &original().OriginalLanguage;
    case bfOriginalYear:
        return &original().OriginalPublicationDate.Year;
    default:
        return TSection::EntrySlot(fieldID, make);
    }
}

void TBookSection::DropEmptyParts()
{
    TSection::DropEmptyParts();
    if (Original.Get().IsEmpty())
        Original.Reset();
}

QString TBookSection::OwnString(const TDataField* field)
{
    switch (field->ID) {
    case bfOriginalTitle:
        return Original.Get().OriginalTitle;
    case bfOriginalSubtitle:
        return Original.Get().OriginalSubtitle;
    case bfOriginalDate:
        return Original.Get().OriginalPublicationDate.GetText();
    case bfBookTitle:
    case bfBookSubtitle:
    case bfBookPlot:
    case bfBookPages:
    case bfBookID:
        // These book fields are read from the owning book's main section, so every section shows
        // its book's title, plot and so on.
        return BookString(field->ID);
    default:
        return TSection::OwnString(field);
    }
}

QString TBookSection::BookString(int fieldID) const
{
    TBookItem* book = Item();
    // A section with no book gives empty text.
    if (!book)
        return {};
    switch (fieldID) {
    case bfBookTitle:
        return book->MainSection->Title;
    case bfBookSubtitle:
        return book->MainSection->SubTitle;
    case bfBookPlot:
        return book->MainSection->Plot;
    case bfBookPages:
        return QString::number(book->MainSection->PageCount);
    // The only remaining case routed here is bfBookID.
    default:
        return QString::number(book->GetID());
    }
}

qint32 TBookSection::GetValueAsInteger(const TDataField* field)
{
    TBookItem* book = Item();
    switch (field->ID) {
    case bfBookPages:
        // -1 stands for a section with no book.
        return book ? book->MainSection->PageCount : -1;
    case bfBookID:
        return book ? book->GetID() : -1;
    default:
        return TSection::GetValueAsInteger(field);
    }
}

double TBookSection::GetValueAsDate(const TDataField* field)
{
    return field->ID == bfOriginalDate ? Original.Get().OriginalPublicationDate.AsDate()
                                       : TSection::GetValueAsDate(field);
}

std::unique_ptr<TDataItem> TBookSection::CreateNew(TDataObject* parent, TDataObject* container) const
{
    return std::make_unique<TBookSection>(parent, container);
}

std::unique_ptr<TDataItem> TBookSection::Clone(TDataObject* parent, TDataObject* container, bool keepID)
{
    auto copy = TSection::Clone(parent, container, keepID);
    auto& section = static_cast<TBookSection&>(*copy);
    // The copy gets an original-edition part only if the source has made one.
    section.Original.Reset();
    if (const TOriginalEdition* original = Original.IfMade())
        original->AssignTo(section.EditOriginal());
    return copy;
}

bool TBookSection::IsEqual(TDataItem* other)
{
    auto* section = dynamic_cast<TBookSection*>(other);
    return section && TSection::IsEqual(other) && Original.Get().IsEqual(section->Original.Get());
}

void TBookSection::Write(TValueWriter& writer)
{
    TSection::Write(writer);
    const TOriginalEdition& original = Original.Get();
    // The order is title, subtitle, publisher, country, language, then date, and Read expects the
    // same order.
    writer.WriteScrambled(original.OriginalTitle.View());
    writer.WriteScrambled(original.OriginalSubtitle.View());
    for (TLookupItem* entry :
         {original.OriginalPublisher, original.OriginalCountry, original.OriginalLanguage})
        WriteEntry(writer, entry);
    original.OriginalPublicationDate.Write(writer);
}

void TBookSection::Read(TValueReader& reader, int formatVersion, int dataVersion)
{
    TSection::Read(reader, formatVersion, dataVersion);
    TOriginalEdition original;
    original.OriginalTitle = reader.ReadScrambledText();
    original.OriginalSubtitle = reader.ReadScrambledText();
    TRootItem* root = GetRoot();
    original.OriginalPublisher = ReadEntry(reader, root, bfOriginalPublisher);
    original.OriginalCountry = ReadEntry(reader, root, bfOriginalCountry);
    original.OriginalLanguage = ReadEntry(reader, root, bfOriginalLanguage);
    original.OriginalPublicationDate.Read(reader, TBookItem::YearListFor(this));
    // As with the book's rare values, an empty original edition is not kept.
    Original.Reset();
    if (!original.IsEmpty())
        original.AssignTo(EditOriginal());
}

void TBookSection::WriteXML(xmlNode* node)
{
    TSection::WriteXML(node);
    // The original element is always written, even when the section has no original-edition data.
    xmlNode* element = XmlAddElement(node, "original");
    const TOriginalEdition& original = Original.Get();
    XmlAddText(element, "origtitle", original.OriginalTitle);
    XmlAddText(element, "origsubtitle", original.OriginalSubtitle);
    WriteEntryXML(element, "origpublisher", original.OriginalPublisher);
    WriteEntryXML(element, "origcountry", original.OriginalCountry);
    WriteEntryXML(element, "origlanguage", original.OriginalLanguage);
    original.OriginalPublicationDate.WriteXML(XmlAddElement(element, "origpublicationdate"));
}

// ---------------------------------------------------------------------------------------------------
// Lists

TDataItem* TBookSectionList::NewItem()
{
    // The section's parent is the list's Parent, while the list itself is its container.
    auto* section = new TBookSection(Parent, this);
    Add(section);
    return section;
}

TDataItem* TBookList::NewItem()
{
    // Unlike sections, a book has the list as both its parent and its container.
    auto* book = new TBook(this, this);
    Add(book);
    return book;
}

// ---------------------------------------------------------------------------------------------------
// TBookMetaInfo

namespace {
// Category and group codes handed to the fields and registrations below.
enum TCategory { ctMain = 1, ctPersonal = 3, ctCredits = 5, ctOriginal = 7, ctBook = 8 };
enum TGroup { grMain = 0, grCredits = 2, grDetails = 3 };
const TItemKinds Book = Kinds({ikMain});
const TItemKinds Section = Kinds({ikChild});
const TItemKinds Both = Kinds({ikMain, ikChild});
}  // namespace

void TBookMetaInfo::DefineFields()
{
    // The base fields come first; the lambdas fill in the arguments these book fields share.
    TBookItemMetaInfo::DefineFields();
    auto& f = Fields;
    auto text = [&](int id, const char* name, TItemKinds kinds, int category, int width) {
        f.AddField(std::make_unique<TStringDataField>(id, name, kinds, category, 1, width, false, -1));
    };
    auto number = [&](int id, const char* name, TItemKinds kinds, int category, int width) {
        f.AddField(std::make_unique<TIntegerDataField>(id, name, kinds, category, 1, width, false));
    };
    auto sorted = [&](int id, const char* name, TItemKinds kinds, int category, int width, int count) {
        f.AddField(
            std::make_unique<TSortLookupDataField>(id, name, kinds, category, 1, width, true, count, -1));
    };
    auto credit = [&](int id, const char* name, int group) {
        f.AddField(std::make_unique<TCreditDataField>(id, name, Both, ctCredits, 100, true, group));
    };
    FieldGroups << QStringLiteral("Original");
    text(bfLoCClassification, "LoC Classification", Book, ctMain, 100);
    text(bfDewey, "Dewey", Book, ctMain, 30);
    text(bfDedication, "Dedication", Book, ctMain, 30);
    sorted(bfEdition, "Edition", Book, ctMain, 120, 1);
    number(bfPrinting, "Printing", Book, ctMain, 50);
    sorted(bfPaperType, "Paper Type", Book, ctMain, 120, 1);
    f.AddField(
        std::make_unique<TBooleanDataField>(bfFirstEdition, "First Edition", Book, ctMain, 1, 50, false, -1));
    number(bfHeight, "Height", Book, ctMain, 50);
    number(bfWidth, "Width", Book, ctMain, 50);
    sorted(bfVolume, "Volume", Book, ctMain, 100, 1);
    text(bfOriginalTitle, "Original Title", Both, ctOriginal, 150);
    text(bfOriginalSubtitle, "Original Subtitle", Both, ctOriginal, 150);
    f.AddField(std::make_unique<TURLLookupDataField>(bfOriginalPublisher, "Original Publisher", Both,
                                                     ctOriginal, 1, 120, true, 1, -1));
    sorted(bfOriginalCountry, "Original Country", Both, ctOriginal, 120, 1);
    sorted(bfOriginalLanguage, "Original Language", Both, ctOriginal, 120, 1);
    f.AddField(std::make_unique<TLookupDataField>(bfOriginalYear, "Original Publication Year", Both,
                                                  ctOriginal, 1, 120, true, 1, -1));
    f.AddField(std::make_unique<TDateDataField>(bfOriginalDate, "Orginal Publication Date", Both, ctMain, 1,
                                                100, true));
    credit(bfAuthor, "Author", 2);
    credit(bfIllustrator, "Illustrator", 1);
    credit(bfGhostwriter, "Ghostwriter", 1);
    credit(bfForewordAuthor, "Foreword Author", 1);
    credit(bfPhotographer, "Photographer", 1);
    sorted(bfExtras, "Extras", Book, ctMain, 150, 0);
    FieldGroups << QStringLiteral("Book");
    text(bfBookTitle, "Book Title", Section, ctBook, 100);
    text(bfBookSubtitle, "Book Subtitle", Section, ctBook, 100);
    text(bfBookPlot, "Book Plot", Section, ctBook, 100);
    number(bfBookPages, "Book Pages", Section, ctBook, 100);
    number(bfBookID, "Book ID", Section, ctBook, 100);
    f.AddField(std::make_unique<TBooleanDataField>(bfReadIt, "Read It", Both, ctPersonal, 1, 50, false, -1));
    f.AddField(
        std::make_unique<TDateDataField>(bfReadingDate, "Reading Date", Both, ctPersonal, 1, 100, true));
    f.AddField(std::make_unique<TLookupDataField>(bfReadingYear, "Reading Year", Book, ctPersonal, 1, 120,
                                                  true, 1, -1));

    Register(52, "Edition", "Edition", {bfEdition}, grDetails);
    Register(53, "Paper Type", "Paper Type", {bfPaperType}, grDetails);
    Register(54, "Extras", "Extras", {bfExtras}, grDetails);
    Register(4, "Author", "Author", {bfAuthor}, grMain);
    Register(9, "Illustrator", "Illustrator", {bfIllustrator}, grCredits);
    Register(11, "Photographer", "Photographer", {bfPhotographer}, grCredits);
    Register(17, "Volume", "Volume", {bfVolume}, grDetails);
    // Each added field uses the list of an existing field: ghostwriter and foreword author share
    // the author list, the original publisher, country and language share the publisher, country
    // and language lists, and both new year fields share the purchase-year list.
    for (auto [existing, added] : {std::pair{bfAuthor, bfGhostwriter},
                                   {bfAuthor, bfForewordAuthor},
                                   {bfPublisher, bfOriginalPublisher},
                                   {bfCountry, bfOriginalCountry},
                                   {bfLanguage, bfOriginalLanguage},
                                   {bfPurchaseYear, bfOriginalYear},
                                   {bfPurchaseYear, bfReadingYear}})
        LookupLists.AddFieldToListOf(existing, added);

    // Main items and child items start with the same view columns.
    const QList<int> columns{bfTitle, bfAuthor, bfGenre, bfPublicationYear, bfRating, bfPublisher};
    ViewColumnDefaults[ikMain] = columns;
    ViewColumnDefaults[ikChild] = columns;
    FolderPresets[ikMain] = {{bfAuthor},         {bfGenre}, {bfSeries}, {bfFormat}, {bfPublisher, bfAuthor},
                             {bfGenre, bfAuthor}};
    FolderPresets[ikChild] = {{bfAuthor}, {bfGenre}, {bfSeries}, {bfFormat}};
}

// ---------------------------------------------------------------------------------------------------
// TBookRoot

QString TBookRoot::FileFilterCaption() const
{
    return QStringLiteral("Book Collections (*.%1)").arg(FileExtension());
}

std::unique_ptr<TMainDataList> TBookRoot::CreateItems() { return std::make_unique<TBookList>(this, this); }

std::unique_ptr<TMetaInfo> TBookRoot::CreateMetaInfo()
{
    // The root's own lookup lists are made first, then the shared ones, and only then does the
    // meta info define its fields.
    MakeList<TDefaultsLookupList>(
        "Genre", QStringList{"Thriller",  "Science Fiction", "Romantic",    "Comedy",     "Poetry",
                             "Biography", "Autobiography",   "War",         "Scientific", "Reference",
                             "Comic",     "Literature",      "Crime",       "Adventure",  "Fantasy",
                             "Horror",    "Fiction",         "Non-Fiction", "Religious",  "Health",
                             "Hobby",     "Travel"});
    MakeList<TDefaultsLookupList>("Format", QStringList{"Hardcover", "Paperback", "Softcover", "Magazine"});
    MakeList<TBookPublisherLookupList>("Publisher", this);
    for (const char* caption : {"Edition", "Paper Type", "Volume"})
        MakeList<TSortLookupList>(caption, this);
    MakeList<TDefaultsLookupList>("Extras",
                                  QStringList{"Box", "Dust Jacket", "Author autograph", "CD-Rom", "Map",
                                              "Audio CD", "Diskette", "Bookmarker", "Slipcase", "Jewel Case",
                                              "Sound card", "Promotional Item"});
    for (const char* caption : {"Author", "Illustrator", "Photographer"})
        MakeList<TPersonLookupList>(caption, this);
    MakeSharedLists();
    auto meta = std::make_unique<TBookMetaInfo>(this);
    meta->DefineFields();
    return meta;
}

std::unique_ptr<TFieldDefaults> TBookRoot::CreateDefaults() { return std::make_unique<TBookDefaults>(); }

bool TBookRoot::ImportCollection(const QString& fileName)
{
    // The file is loaded into a separate root, so a failed load leaves this collection untouched.
    // Only a successful load is merged.
    auto other = TRootItem::New<TBookRoot>();
    if (!other->LoadFromFile(fileName))
        return false;
    MergeCollection(*other);
    return true;
}

TBook* TBookRoot::FindByIsbn(const QString& text) const
{
    // Walks every item and returns the first whose ISBN matches exactly, or null when none does.
    // An empty text matches the first book that has no ISBN.
    for (TDataItem* item : *Items)
        if (static_cast<TBook*>(item)->ISBN == text)
            return static_cast<TBook*>(item);
    return nullptr;
}
