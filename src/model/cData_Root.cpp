// The collection root: identities, pick lists, loans, thumbnails and the collection file.

#include "model/cCryptStream.h"
#include "model/cData.h"
#include "model/cDataText.h"
#include "model/cModelOptions.h"
#include "model/cXmlUtil.h"
#include "platform/AtomicFile.h"
#include "platform/Messenger.h"

#include <libxml/tree.h>

// After tree.h, which brings the types it uses.
#include <libxml/dict.h>

#include <QFile>
#include <QFileInfo>
#include <limits>

namespace {
const QString FamilySignature = QStringLiteral("Quorvane");
}

// Loans and loan persons exist from construction, but Items, MetaInfo and Defaults are made only
// by Setup, so Setup must run before Clear, Load or anything else that reaches them.
TRootItem::TRootItem()
    : Loans(std::make_unique<TLoanList>(this, this)),
      LoanPersons(std::make_unique<TPersonLookupList>(this, this))
{}

// Items stays null when Setup never ran, hence the check below; Loans is created in the
// constructor and is always present.
TRootItem::~TRootItem()
{
    // Items refer to entries and loans; free them first so nothing outlives what it points at.
    if (Items)
        Items->FreeAll();
    Loans->FreeAll();
}

// MetaInfo must exist before FillDefaultLookups, which walks its lookup lists, so the order of
// these calls matters.
void TRootItem::Setup()
{
    Items = CreateItems();
    MetaInfo = CreateMetaInfo();
    Defaults = CreateDefaults();
    FillDefaultLookups();
    LargeImages.Reset();
}

std::unique_ptr<TMainDataList> TRootItem::CreateItems()
{
    return std::make_unique<TMainDataList>(this, this);
}

std::unique_ptr<TMetaInfo> TRootItem::CreateMetaInfo()
{
    // DefineFields runs before AddLoanFields on the freshly made meta information.
    auto meta = std::make_unique<TMetaInfo>(this);
    meta->DefineFields();
    meta->AddLoanFields();
    return meta;
}

std::unique_ptr<TFieldDefaults> TRootItem::CreateDefaults() { return std::make_unique<TFieldDefaults>(); }

QString TRootItem::FileFilterCaption() const
{
    // For an extension "xyz" the caption reads "Collections (*.xyz)".
    return QStringLiteral("Collections (*.%1)").arg(FileExtension());
}

QString TRootItem::GetDisplayText()
{
    // Only the name is shown, without its folder: "/data/books.col" shows as "books.col"; a
    // collection with no file name shows a placeholder.
    return FileName.isEmpty() ? QStringLiteral("[New Collection]") : QFileInfo(FileName).fileName();
}

// Gives each pick list its default entries.
void TRootItem::FillDefaultLookups()
{
    for (TDataItem* row : MetaInfo->LookupLists)
        static_cast<TLookupListInfo*>(row)->List->FillDefaults();
}

// Counters return to their start values, NextID 0 and NextIndex 1, and the cached set of used IDs
// is marked stale so the next FreeID rebuilds it; pick lists are reset rather than freed.
void TRootItem::Clear()
{
    FileName.clear();
    NextID = 0;
    FUsedIDsKnown = false;
    FSurveyed = 0;
    NextIndex = 1;
    Items->FreeAll();
    LargeImages.Reset();
    Loans->FreeAll();
    for (TDataItem* row : MetaInfo->LookupLists)
        static_cast<TLookupListInfo*>(row)->List->Reset();
}

// NextID is 64 bits wide, so it can pass the 32-bit maximum without wrapping: at 2147483647 that
// value is returned and NextID becomes 2147483648, after which every call falls to FreeID. A
// NextID of -1 is first moved to 0, so -1 is never handed out.
qint32 TRootItem::NewID()
{
    if (NextID == -1)  // -1 stands for no identity
        ++NextID;
    if (NextID <= std::numeric_limits<qint32>::max())
        return qint32(NextID++);
    return FreeID();
}

// The used set is gathered from items, pick lists and loans once, then kept up to date by
// inserting each ID returned; the search resumes from the last free ID rather than from 0, and
// throws EData when even the maximum is taken.
qint32 TRootItem::FreeID()
{
    // Every identity up to the largest has been handed out; the smallest that no item holds now is.
    if (!FUsedIDsKnown) {
        FUsedIDs.clear();
        AddIDsTo(FUsedIDs);
        FUsedIDsKnown = true;
        FFreeID = 0;
    }
    while (FUsedIDs.contains(FFreeID)) {
        if (FFreeID == std::numeric_limits<qint32>::max())
            throw EData(QStringLiteral("No free identity is left"));
        ++FFreeID;
    }
    FUsedIDs.insert(FFreeID);
    return FFreeID;
}

void TRootItem::RaiseNextID(qint64 n)
{
    // NextID only rises: with NextID 500, a stored 300 leaves it at 500. The used-ID cache is
    // dropped either way.
    NextID = std::max(NextID, n);
    FUsedIDsKnown = false;
}

// Collects into one set the IDs held by items, by every pick list and by loans.
void TRootItem::AddIDsTo(QSet<qint32>& ids) const
{
    Items->AddIDsTo(ids);
    for (TDataItem* row : MetaInfo->LookupLists)
        static_cast<TLookupListInfo*>(row)->List->AddIDsTo(ids);
    Loans->AddIDsTo(ids);
}

void TRootItem::IncNextIndex()
{
    // Whether the index advances is left to the model option; with it off, NextIndex stays where
    // it is.
    if (ModelOptions().AutoIncrementIndex)
        ++NextIndex;
}

// Items are numbered 1 to Count in list order and NextIndex follows the last: three items get 1, 2
// and 3, and NextIndex becomes 4.
void TRootItem::Renumber()
{
    for (int i = 0; i < Items->Count(); ++i)
        Items->Items(i)->Index = i + 1;
    NextIndex = Items->Count() + 1;
}

void TRootItem::ReloadThumbnails()
{
    for (TDataItem* item : *Items) {
        QImage thumbnail;
        // The front image is resolved against the image base folder; a missing file or one that
        // gives no thumbnail clears the item's thumbnail, while a foreign path leaves the current
        // one untouched.
        const TResolvedFile file = ResolveImageFile(item->GetFrontImage(), ModelOptions().ImageBaseFolder);
        if (file.Foreign)
            continue;  // the picture may well be there, seen from Windows
        if (file.Exists && MakeThumbnail(file.Path, nullptr, &thumbnail, TImageList::ImageSize))
            item->SetThumbnail(thumbnail);
        else
            item->ClearThumbnail();
    }
}

TLookupList* TRootItem::LookupListForField(const TDataField* field) const
{
    // A null field gives a null list.
    return field ? LookupListForFieldID(field->ID) : nullptr;
}

TLookupList* TRootItem::LookupListForFieldID(int id) const
{
    // Null when no pick list is bound to this field ID.
    const TLookupListInfo* row = MetaInfo->LookupLists.FindByFieldID(id);
    return row ? row->List : nullptr;
}

// Only the field's own pick list, if it has one, is cleared; noneCount starts at 0 and
// CountLookupUse adds to it for each item passing both filters, where an empty filter passes every
// item.
void TRootItem::CountUsage(const TDataField* field, const TItemFilter& filter, int& noneCount,
                           const TItemFilter& filter2)
{
    if (TLookupList* list = LookupListForField(field))
        list->ClearUsage();
    noneCount = 0;
    for (int i = 0; i < Items->Count(); ++i) {
        PrefetchAhead(*Items, i);
        TDataItem* item = Items->Items(i);
        if ((!filter || filter(item)) && (!filter2 || filter2(item)))
            item->CountLookupUse(field, false, noneCount, true);
    }
}

// Counts over every item for each field bound to the list, skipping IDs that name no field; the
// none count is not wanted here and goes to a scratch variable.
void TRootItem::CountUsageAll(const TLookupListInfo& info)
{
    info.List->ClearUsage();
    int scratch = 0;
    for (int id : info.FieldIDs)
        if (const TDataField* field = FieldByID(id))
            for (int i = 0; i < Items->Count(); ++i) {
                PrefetchAhead(*Items, i);
                Items->Items(i)->CountLookupUse(field, true, scratch, false);
            }
}

// The index advances only when a loan is kept, since FreeAt moves the next loan into position i.
// Normally each loan is bound to its item and an open loan, with ReturnDate 0, becomes the item's
// current loan; loans whose item is absent are freed.
void TRootItem::LinkLoans()
{
    for (int i = 0; i < Loans->Count();) {
        TLoanInfo* loan = Loans->Loan(i);
        if (FVisitor) {
            // The items are gone: a loan counts when its item was read.
            if (loan->ItemID != -1 && FSurveyedIDs.contains(loan->ItemID))
                ++i;
            else
                Loans->FreeAt(i);
            continue;
        }
        TDataItem* item = Items->FindByID(loan->ItemID);
        if (!item) {
            Loans->FreeAt(i);
            continue;
        }
        loan->Item = item;
        if (loan->ReturnDate == 0)
            item->CurrentLoan = loan;
        ++i;
    }
}

// Loans are not among Items, so for the loaned-to field their LoanedTo values are remapped here
// too; values with no entry in the replacements keep their value.
void TRootItem::ReplaceLookupReferences(const TDataField* field, const TLookupReplacements& replacements)
{
    for (TDataItem* item : *Items)
        item->ReplaceLookupItems(field, replacements);
    if (field->ID == fiLoanedTo)
        for (TDataItem* item : *Loans) {
            auto* loan = static_cast<TLoanInfo*>(item);
            if (const auto found = replacements.constFind(loan->LoanedTo); found != replacements.cend())
                loan->LoanedTo = *found;
        }
}

// ---------------------------------------------------------------------------------------------------
// The collection XML

TXmlDocument TRootItem::WriteXMLDocument(TDataObject* itemOrList, const QString& styleSheet)
{
    // Element names come from XMLItemElement: with "book" the root is "bookinfo", holding
    // "bookmetadata" with one "field" per field and "booklist" with the items.
    const QByteArray item = XMLItemElement().toUtf8();
    TXmlDocument document(xmlNewDoc(BAD_CAST "1.0"));
    xmlDoc* doc = document.get();
    doc->dict = xmlDictCreate();
    if (!styleSheet.isEmpty()) {
        const QByteArray data = QStringLiteral("type=\"text/xsl\" href=\"%1\"").arg(styleSheet).toUtf8();
        xmlAddChild(reinterpret_cast<xmlNode*>(doc),
                    xmlNewDocPI(doc, BAD_CAST "xml-stylesheet", BAD_CAST data.constData()));
    }
    // A DOCTYPE naming the root element, with no public or system identifier.
    xmlCreateIntSubset(doc, BAD_CAST(item + "info").constData(), nullptr, nullptr);
    xmlNode* info = xmlNewDocNode(doc, nullptr, BAD_CAST(item + "info").constData(), nullptr);
    xmlDocSetRootElement(doc, info);
    MetaInfo->Fields.WriteXML(XmlAddElement(info, (item + "metadata").constData()), "field");
    xmlNode* list = XmlAddElement(info, (item + "list").constData());
    // A single item gets one item element of its own, a list writes its item elements itself, and
    // any other object leaves the list empty.
    if (auto* single = dynamic_cast<TDataItem*>(itemOrList))
        single->WriteXML(XmlAddElement(list, item.constData()));
    else if (auto* items = dynamic_cast<TDataRefList*>(itemOrList))
        items->WriteXML(list, item.constData());
    return document;
}

// The sink accepts every block, so the whole text is gathered into one array.
QByteArray TRootItem::WriteXMLText(TDataObject* itemOrList, const QString& styleSheet, bool indent)
{
    QByteArray text;
    WriteXMLText(itemOrList, styleSheet, indent, [&](QByteArrayView block) {
        text += block;
        return true;
    });
    return text;
}

// The frame is the document rendered with an empty list; the items' text is spliced in where the
// empty list element stands and handed to the sink in blocks of at least BlockSize, stopping with
// false as soon as the sink refuses one.
bool TRootItem::WriteXMLText(TDataObject* itemOrList, const QString& styleSheet, bool indent,
                             const TXmlSink& sink)
{
    constexpr qsizetype BlockSize = 1 << 20;
    TDataRefList items;
    if (auto* single = dynamic_cast<TDataItem*>(itemOrList))
        items.Add(single);
    else if (auto* list = dynamic_cast<TDataRefList*>(itemOrList))
        items.AddAll(*list);
    TDataRefList none;
    const QByteArray frame = XmlDocumentText(WriteXMLDocument(&none, styleSheet).get(), indent);
    const QByteArray item = XMLItemElement().toUtf8();
    const QByteArray emptyList = "<" + item + "list/>";
    const qsizetype at = frame.indexOf(emptyList);
    // With no items, or when the empty list element is not found in the frame, the frame alone is
    // sent.
    if (items.IsEmpty() || at < 0)
        return sink(frame);
    std::string text = (frame.left(at) + "<" + item + "list>").toStdString();
    // Text is flushed only after it reaches BlockSize, so room is kept for a full block plus a
    // margin.
    text.reserve(BlockSize + 64 * 1024);
    const auto sinkText = [&] { return sink(QByteArrayView(text.data(), qsizetype(text.size()))); };
    // Straight to text, without a tree: the same text as the whole tree's, at a fraction of the cost.
    {
        // The stream is scoped so it is finished before the closing tag and the rest of the frame
        // are appended directly.
        TXmlTextStream stream(text, indent);
        for (int i = 0; i < items.Count(); ++i) {
            PrefetchAhead(items, i);
            items.Items(i)->WriteXML(stream.Open(item.constData(), 2));
            stream.Close();
            if (qsizetype(text.size()) >= BlockSize) {
                if (!sinkText())
                    return false;
                text.clear();
            }
        }
    }
    // Matches the indented layout, where the closing list tag sits two spaces in.
    if (indent)
        text += "\n  ";
    // The remainder of the frame after the empty list element closes the document.
    text += ("</" + item + "list>" + frame.mid(at + emptyList.size())).toStdString();
    return sinkText();
}

// ---------------------------------------------------------------------------------------------------
// Merging another collection

bool TRootItem::ImportCollection(const QString&)
{
    // Always refuses by throwing EData; the file name is ignored.
    throw EData(QStringLiteral("This collection type cannot import other collections"));
}

void TRootItem::MergeLookups(TRootItem& other)
{
    // Pick lists are paired by position; rows past the end of the shorter table are not merged.
    const int rows = std::min(MetaInfo->LookupLists.Count(), other.MetaInfo->LookupLists.Count());
    for (int i = 0; i < rows; ++i)
        MetaInfo->LookupLists.Row(i)->List->MergeFrom(*other.MetaInfo->LookupLists.Row(i), other);
}

void TRootItem::MergeCollection(TRootItem& other)
{
    // Pick lists are merged before the items are moved in.
    MergeLookups(other);
    ImportItems(other);
}

void TRootItem::ImportItems(TRootItem& other)
{
    // Only the items held before are compared: one list never holds the same item twice, and comparing
    // with every item moved in would make a large import quadratic.
    const int held = Items->Count();
    auto heldBefore = [&](TDataItem* item) {
        for (int i = 0; i < held; ++i)
            if (Items->Items(i)->SameAs(item))
                return true;
        return false;
    };
    // position advances only past a skipped item; a moved item is deleted from the other list, so
    // the next one slides into the same position. With nothing held before, every item is moved
    // without comparing.
    int position = 0;
    while (position < other.Items->Count()) {
        TDataItem* item = other.Items->Items(position);
        if (held > 0 && heldBefore(item))
            ++position;
        else
            MoveItem(other, item, position);
    }
}

void TRootItem::MoveItem(TRootItem& other, TDataItem* item, int position)
{
    // The item is added here and reparented before its entry is deleted from the other list at the
    // given position.
    Items->Add(item);
    item->Parent = Items.get();
    item->Container = Items.get();
    other.Items->Delete(position);
    // Loan records stay with the other collection, and its identities may already be in use here.
    item->CurrentLoan = nullptr;
    // -1 is the value treated elsewhere as no identity.
    item->ID = -1;
}

// ---------------------------------------------------------------------------------------------------
// The collection file

void TRootItem::ReadLookupLists(TValueReader& reader, int formatVersion, int dataVersion)
{
    // Pick lists are read in table order, the same order WriteLookupLists writes them.
    for (TDataItem* row : MetaInfo->LookupLists)
        static_cast<TLookupListInfo*>(row)->List->Read(reader, formatVersion, dataVersion);
}

void TRootItem::WriteLookupLists(TValueWriter& writer)
{
    for (TDataItem* row : MetaInfo->LookupLists)
        static_cast<TLookupListInfo*>(row)->List->Write(writer);
}

void TRootItem::ReadLegacyBlock(TValueReader& reader, int formatVersion)
{
    // The block carries nothing for the collection; whatever it holds is skipped.
    try {
        reader.ReadDate();
        reader.ReadListBegin();
        while (!reader.EndOfList()) {
            reader.ReadScrambled();
            reader.ReadInteger();
            // From format 110 on, each entry holds one more integer.
            if (formatVersion >= 110)
                reader.ReadInteger();
        }
        reader.ReadListEnd();
    } catch (const EStreamRead&) {
    }
}

void TRootItem::ReadHeader(TValueReader& reader, TLoadResult& result)
{
    // A file that does not even hold the signature is some other file, not a damaged collection.
    QString signature;
    // A failed read leaves the signature empty, so the not-a-database message is given.
    try {
        signature = reader.ReadText();
    } catch (const EStreamRead&) {
    }
    if (signature != FamilySignature)
        throw EData(QStringLiteral("This is not a Quorvane database"));
    const QString typeName = reader.ReadText();
    // The stored type name goes through EscapeControls before it is shown.
    if (typeName != TypeName())
        throw EData(QStringLiteral("This is not a %1 database, please use Quorvane %2 to open this database")
                        .arg(TypeName(), EscapeControls(typeName)));
    // Both versions go into the result, where ReadBody and the conversion check take them from.
    result.FormatVersion = reader.ReadInteger();
    result.DataVersion = reader.ReadInteger();
}

// The reads follow the file layout of the given format: before 110 NextID comes first; from 110 to
// 129 it comes after the extra data; before 130 a legacy block follows the pick lists; from 130
// loans come last and are linked to their items.
void TRootItem::ReadBody(TValueReader& reader, int formatVersion, int dataVersion)
{
    reader.SetFormatVersion(formatVersion);
    if (formatVersion < 110)
        NextID = reader.ReadInteger();
    MetaInfo->ReadFieldNames(reader, formatVersion, dataVersion);
    ReadLookupLists(reader, formatVersion, dataVersion);
    if (formatVersion < 130)
        ReadLegacyBlock(reader, formatVersion);
    if (FVisitor)
        SurveyItems(reader, formatVersion, dataVersion);
    else
        Items->Read(reader, formatVersion, dataVersion);
    ReadExtra(reader, formatVersion, dataVersion);
    AfterLoad(formatVersion, dataVersion);
    // A stored counter never lowers the one rebuilt from the IDs read.
    if (formatVersion >= 110 && formatVersion < 130)
        RaiseNextID(reader.ReadInteger());
    if (formatVersion >= 110)
        NextIndex = reader.ReadInteger();
    if (formatVersion >= 130) {
        Loans->Read(reader, formatVersion, dataVersion);
        LinkLoans();
    }
    // Trims the list's spare room down to the items actually read.
    Items->SetCapacity(Items->Count());
}

// Each item is read, shown to the visitor, its ID recorded for LinkLoans, counted, and freed at
// once, so only one item is held at a time.
void TRootItem::SurveyItems(TValueReader& reader, int formatVersion, int dataVersion)
{
    reader.ReadListBegin();
    while (!reader.EndOfList()) {
        // An item that breaks off stays in the list, as it would in a full load.
        TDataItem* item = Items->ReadItem(reader, formatVersion, dataVersion);
        (*FVisitor)(*item);
        if (item->ID != -1)
            FSurveyedIDs.insert(item->ID);
        ++FSurveyed;
        Items->FreeAt(Items->Count() - 1);
    }
    reader.ReadListEnd();
}

TLoadResult TRootItem::Survey(const QString& fileName, const TItemVisitor& visit)
{
    FVisitor = &visit;
    FSurveyedIDs.clear();
    FSurveyed = 0;
    const TLoadResult result = Load(fileName);
    FVisitor = nullptr;
    FSurveyedIDs.clear();
    return result;
}

TLoadResult TRootItem::Load(const QString& fileName)
{
    Clear();
    TLoadResult result;
    const QFileInfo info(fileName);
    if (!info.exists()) {
        result.Status = TLoadResult::NotFound;
        return result;
    }
    // Only a regular file of a size a collection can have is read: a device or pipe never ends, and the
    // whole file is held in memory while it is read.
    result.Status = TLoadResult::Refused;
    // Example: a limit of 5 MB and a file of 5,242,881 bytes report 6 MB against 5 MB, since the
    // size rounds up to whole megabytes and the limit rounds down.
    const qint64 limit = ModelOptions().MaxCollectionSize;
    if (info.isDir())
        result.Message = QStringLiteral("\"%1\" is a folder, not a collection file").arg(fileName);
    else if (!info.isFile())
        result.Message = QStringLiteral("\"%1\" is a device or a pipe, not a collection file").arg(fileName);
    else if (info.size() > limit)
        result.Message =
            QStringLiteral("The file \"%1\" holds %2 MB, more than the %3 MB a collection file may have")
                .arg(fileName)
                .arg((info.size() + (1 << 20) - 1) >> 20)
                .arg(limit >> 20);
    if (!result.Message.isEmpty())
        return result;
    TBusyCursor busy;
    // Leftover temporary files carrying this collection's signature are removed before reading.
    TAtomicFile::RemoveStaleTemporaries(fileName, FileSignature());
    FileDate = info.lastModified();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        result.Status = TLoadResult::NotFound;
        result.Message = QStringLiteral("The file \"%1\" was not found").arg(fileName);
        return result;
    }
    // One buffer of the file's size: reading to the end grows a buffer by doubling, up to half as much
    // again as the file while the collection is being built.
    QByteArray bytes(qsizetype(info.size()), Qt::Uninitialized);
    const qint64 read = file.read(bytes.data(), bytes.size());
    // A short read keeps only what was read, and a failed read (-1) leaves an empty buffer, which
    // then fails the signature check.
    bytes.truncate(qsizetype(std::max<qint64>(read, 0)));
    file.close();
    return LoadFromBytes(bytes, fileName);
}

// Stream errors inside the inner block become EDataRead, so any damage after the header leads to a
// salvaged result; other exceptions fail the load and discard everything.
TLoadResult TRootItem::LoadFromBytes(const QByteArray& bytes, const QString& fileName)
{
    Clear();
    FileName = fileName;
    TLoadResult result;
    TValueReader reader(bytes);
    try {
        try {
            ReadHeader(reader, result);
            ReadBody(reader, result.FormatVersion, result.DataVersion);
            // A list that ended early leaves the rest of the file unread: damage, not the end.
            if (reader.PeekTag() != -1)
                throw EDataRead();
        } catch (const EStreamRead&) {
            throw EDataRead();
        }
        result.Status = TLoadResult::Loaded;
        if (result.FormatVersion < FormatVersion || result.DataVersion < DataVersion()) {
            // FileName is cleared, as the message says, so saving needs a new file.
            FileName.clear();
            result.Status = TLoadResult::Converted;
            result.Message =
                QStringLiteral(
                    "The collection \"%1\" was created with an older version of %2.\r\nChoose \"File | "
                    "Save\" from the menu to save the converted collection to a NEW file.\r\n(NOTE: The "
                    "converted collection can NOT be opened in older versions of %3)")
                    .arg(fileName, ProductName(), ProductName());
        }
    } catch (const EDataRead&) {
        FileName.clear();
        result.Status = TLoadResult::Salvaged;
        // A salvaged load keeps whatever was read before the damage, so the count is the surveyed
        // items plus those held.
        result.Recovered = FSurveyed + Items->Count();
        const QString count = QString::number(result.Recovered);
        result.Message =
            QStringLiteral(
                "Error reading from file %1.\r\n%2 items have been recovered from the corrupted file.\r\n"
                "Choose \"File | Save\" from the menu to save the %3 remaining items as a new file.")
                .arg(fileName, count, count);
    } catch (const std::exception& error) {
        // Unlike a salvaged load, a failed one keeps nothing that was read.
        Clear();
        result.Status = TLoadResult::Failed;
        result.Message = QString::fromStdString(error.what());
    }
    return result;
}

void ShowLoadResult(const TLoadResult& result)
{
    // Errors are shown as errors and other messages as information; an empty message shows
    // nothing.
    if (result.IsError())
        Messenger().ShowError(result.Message);
    else if (!result.Message.isEmpty())
        Messenger().ShowInfo(result.Message);
}

bool TRootItem::LoadFromFile(const QString& fileName)
{
    const TLoadResult result = Load(fileName);
    ShowLoadResult(result);
    // The result's Usable flag decides the return value; its message has already been shown.
    return result.Usable();
}

// Always writes the newest format, in the order ReadBody reads from format 130 on: field names,
// pick lists, items, extra data, NextIndex, then loans. Stream write errors become EDataWrite.
void TRootItem::Write(TValueWriter& writer)
{
    try {
        writer.WriteText(FamilySignature);
        writer.WriteText(TypeName());
        writer.WriteInteger(FormatVersion);
        writer.WriteInteger(DataVersion());
        MetaInfo->WriteFieldNames(writer);
        WriteLookupLists(writer);
        Items->Write(writer);
        WriteExtra(writer);
        writer.WriteInteger(NextIndex);
        Loans->Write(writer);
    } catch (const EStreamWrite&) {
        throw EDataWrite();
    }
}

QByteArray TRootItem::SaveToBytes()
{
    // A collection mostly grows by little between saves: room for the last size and a bit spares the
    // copies of a buffer that doubles its way up to tens of megabytes.
    TValueWriter writer(FSavedSize + FSavedSize / 16);
    Write(writer);
    FSavedSize = writer.Size();
    return writer.TakeBytes();
}

QByteArray TRootItem::FileSignature() const
{
    // The same two leading values Write puts at the start of every collection file.
    TValueWriter writer;
    writer.WriteText(FamilySignature);
    writer.WriteText(TypeName());
    return writer.TakeBytes();
}

bool TRootItem::SaveToFile(const QString& fileName)
{
    TBusyCursor busy;
    // The default reason is replaced by the system's error text when one is given.
    QString reason = QStringLiteral("This is probably caused by a diskspace problem.");
    try {
        // The new file is complete in memory and replaces the old one only once it is safely on disk.
        const QByteArray bytes = SaveToBytes();
        QString error;
        if (!TAtomicFile::Write(fileName, bytes, &error)) {
            reason = error.isEmpty() ? reason : QStringLiteral("The system says: %1.").arg(error);
            throw EDataWrite();
        }
        // The file name and date change only after a successful write; any failure shows a message
        // and returns false.
        FileName = fileName;
        FileDate = Now();
        return true;
    } catch (const EDataWrite&) {
        Messenger().ShowError(
            QStringLiteral("Error writing to file %1.\r\n%2\r\nChoose \"File | Save As\" from the "
                           "menu to save your data to a different location.")
                .arg(fileName, reason));
    } catch (const std::exception& error) {
        Messenger().ShowError(QString::fromStdString(error.what()));
    }
    return false;
}
