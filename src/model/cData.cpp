// Data objects, items, reference and owning lists, thumbnails and the picture helpers.

#include "model/cData.h"

#include "model/cCryptStream.h"
#include "model/cDataText.h"
#include "model/cModelOptions.h"
#include "model/cXmlUtil.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPainter>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Filled by SetStandardImages and called on every Reset; while empty, Reset falls back to blank
// images.
TImageList::TStandardImages StandardImages;

// Without the program's icons the thumbnails still must not start at position 0.
QList<QImage> BlankStandardImages()
{
    // Eight white squares of the thumbnail size, so the first thumbnail added after Reset gets
    // index 8.
    QImage blank(TImageList::ImageSize, TImageList::ImageSize, QImage::Format_RGB32);
    blank.fill(Qt::white);
    return QList<QImage>(8, blank);
}

// Reduces a difference to -1, 0 or 1; callers pass differences of two qint32 IDs widened to
// qint64, which cannot overflow.
int Sign(qint64 v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

}  // namespace

// ---------------------------------------------------------------------------------------------------
// TImageList

void TImageList::SetStandardImages(TStandardImages provider) { StandardImages = std::move(provider); }

// The returned position is what an item keeps as its ThumbnailIndex.
int TImageList::Add(const QImage& image)
{
    FImages << image;
    return Count() - 1;
}

// The index is not checked here; SetThumbnail checks the range before calling.
void TImageList::Replace(int index, const QImage& image) { FImages[index] = image; }

void TImageList::Reset()
{
    // A provider that returns no images counts as absent, so the list always starts with standard
    // or blank images and a real thumbnail never gets index 0, which items use for none.
    FImages = StandardImages ? StandardImages() : BlankStandardImages();
    if (FImages.isEmpty())
        FImages = BlankStandardImages();
}

// ---------------------------------------------------------------------------------------------------
// TDataObject

TDataObject::TDataObject(TDataObject* parent, TDataObject* container) : Parent(parent), Container(container)
{}

// Walks up the Parent chain; this base version gives null at an object without a parent.
TRootItem* TDataObject::GetRoot() const { return Parent ? Parent->GetRoot() : nullptr; }

QString TDataObject::GetDisplayText() { return QStringLiteral("-"); }

// The base versions of Write, Read, WriteXML, ReadXML and AddChildrenToTree throw EData, so
// calling one on a class that does not override it is an error rather than a no-op.
void TDataObject::Write(TValueWriter&) { throw EData(QStringLiteral("Abstract Write")); }

void TDataObject::Read(TValueReader&, int, int) { throw EData(QStringLiteral("Abstract Read")); }

void TDataObject::WriteXML(xmlNode*) { throw EData(QStringLiteral("Abstract WriteXML")); }

// Adds the named child element under parent and lets WriteXML fill it.
void TDataObject::WriteXMLElement(xmlNode* parent, const char* name)
{
    WriteXML(XmlAddElement(parent, name));
}

void TDataObject::ReadXML(xmlNode*, bool) { throw EData(QStringLiteral("Abstract ReadXML")); }

TTreeNode* TDataObject::AddToTree(TTreeNodes& tree, TTreeNode* parentNode)
{
    return tree.AddItemNode(parentNode, this, GetImageIndex(), GetSelectedIndex());
}

TTreeNode* TTreeNodes::AddItemNode(TTreeNode* parent, TDataObject* data, int imageIndex, int selectedIndex)
{
    // The display text is cut by TreeText before it becomes the node's caption.
    return AddNode(parent, TDataObject::TreeText(data->GetDisplayText()), data, imageIndex, selectedIndex);
}

void TDataObject::AddChildrenToTree(TTreeNodes&, TTreeNode*)
{
    throw EData(QStringLiteral("Abstract AddChildrenToTree"));
}

void TDataObject::AddItemsTo(TDataRefList&) {}

QString TDataObject::TreeText(const QString& text)
{
    // Texts up to 253 characters stay whole; a longer one keeps 250 characters and gets "...", so
    // a 300-character text becomes 253 characters.
    return text.size() > 253 ? text.left(250) + QStringLiteral("...") : text;
}

// ---------------------------------------------------------------------------------------------------
// TDataItem

TDataItem::TDataItem(TDataObject* parent, TDataObject* container) : TDataObject(parent, container) {}

// ID -1 means no identity yet; GetID assigns one on the first request.
void TDataItem::Clear()
{
    ID = -1;
    Index = 0;
    CurrentLoan = nullptr;
}

qint32 TDataItem::GetID()
{
    // The ID is taken lazily from the root; an item not attached to a root cannot get one and
    // throws.
    if (ID == -1) {
        TRootItem* root = GetRoot();
        if (!root)
            throw EData(QStringLiteral("Item without a collection"));
        ID = root->NewID();
    }
    return ID;
}

QString TDataItem::GetDisplayText() { return QString::number(GetID()); }

// Collects only IDs already assigned; unlike GetID, it never assigns one.
void TDataItem::AddIDsTo(QSet<qint32>& ids) const
{
    if (ID != -1)
        ids.insert(ID);
}

QString TDataItem::GetValueTextByID(int fieldID)
{
    TRootItem* root = GetRoot();
    // Empty when the item has no root or the root has no field with that ID.
    const TDataField* field = root ? root->FieldByID(fieldID) : nullptr;
    return field ? GetValueAsString(field) : QString();
}

void TDataItem::Write(TValueWriter& writer)
{
    // GetID may assign an ID here, so writing an item gives it an identity.
    writer.WriteInteger(GetID());
    writer.WriteInteger(Index);
}

void TDataItem::Read(TValueReader& reader, int, int)
{
    ID = reader.ReadInteger();
    Index = reader.ReadInteger();
    // The root is told ID + 1, computed in 64 bits so the largest qint32 ID does not overflow.
    if (TRootItem* root = GetRoot())
        root->RaiseNextID(qint64(ID) + 1);
}

// Clone calls this for the new object and then copies the base fields with CopyBaseTo; this
// version makes a plain TDataItem.
std::unique_ptr<TDataItem> TDataItem::CreateNew(TDataObject* parent, TDataObject* container) const
{
    return std::make_unique<TDataItem>(parent, container);
}

void TDataItem::CopyBaseTo(TDataItem& copy, bool keepID)
{
    // The ID is copied only with keepID, and GetID on the source may assign one first. The
    // thumbnail index is copied as a number, so both items then refer to the same image.
    if (keepID)
        copy.ID = GetID();
    copy.Index = Index;
    copy.ThumbnailIndex = ThumbnailIndex;
}

std::unique_ptr<TDataItem> TDataItem::Clone(TDataObject* parent, TDataObject* container, bool keepID)
{
    auto copy = CreateNew(parent, container);
    CopyBaseTo(*copy, keepID);
    return copy;
}

namespace {
// Depends on the loan field IDs forming one consecutive range, with fiLoanItem the one excluded
// inside it.
bool IsLoanField(int id) { return id >= fiLoanedTo && id <= fiReturnDate && id != fiLoanItem; }
}  // namespace

QString TDataItem::GetValueAsString(const TDataField* field)
{
    // Base items answer only ID, Index and, through the current loan, the loan fields; every other
    // field gives an empty string, which InheritString treats as no own value.
    switch (field->ID) {
    case fiID:
        return QString::number(GetID());
    case fiIndex:
        return QString::number(Index);
    default:
        if (IsLoanField(field->ID) && CurrentLoan)
            return CurrentLoan->GetValueAsString(field);
        return {};
    }
}

qint32 TDataItem::GetValueAsInteger(const TDataField* field)
{
    switch (field->ID) {
    case fiID:
        return GetID();
    case fiIndex:
        return Index;
    default:
        // -1 is the "no value" marker that InheritInteger looks for.
        return -1;
    }
}

TLookupItem* TDataItem::GetValueAsLookupItem(const TDataField* field, bool inherit)
{
    if (field->ID == fiLoanedTo && CurrentLoan)
        return CurrentLoan->GetValueAsLookupItem(field, inherit);
    return nullptr;
}

double TDataItem::GetValueAsDate(const TDataField* field)
{
    const int id = field->ID;
    if ((id == fiLoanDate || id == fiDueDate || id == fiReturnDate) && CurrentLoan)
        return CurrentLoan->GetValueAsDate(field);
    return -1;
}

int TDataItem::GetValueAsBoolean(const TDataField* field)
{
    if (field->ID == fiOverdue && CurrentLoan)
        return CurrentLoan->GetValueAsBoolean(field);
    // Booleans are three-state ints, and 2 means no value, the marker InheritBoolean looks for.
    return 2;
}

void TDataItem::setValueAsLookupItem(const TDataField* field, TLookupItem* entry, int mode,
                                     TLookupItem* oldEntry)
{
    if (field->ID != fiLoanedTo)
        throw EData(
            QStringLiteral("Invalid field \"%1\" in setValueAsLookupItem").arg(field->GetDisplayNamePlain()));
    // Without a current loan or with a null entry nothing changes.
    if (CurrentLoan && entry)
        CurrentLoan->setValueAsLookupItem(field, entry, mode, oldEntry);
}

TDataItem* TDataItem::ParentItem() const { return dynamic_cast<TDataItem*>(Parent); }

bool TDataItem::HasLookupItem(const TDataField* field, TLookupItem* entry, bool inherit, bool deep)
{
    // Without inheritance or a parent item, only a null entry counts as present, so asking for
    // "none" matches an empty field.
    auto parentAnswers = [&]() -> bool {
        TDataItem* parent = inherit ? ParentItem() : nullptr;
        return parent ? parent->HasLookupItem(field, entry, inherit, deep) : entry == nullptr;
    };
    using TKind = TDataField::TLookupKind;
    // A credit list holding the role decides on its own: the item has the entry only if a credit
    // in that role names it. Only when the role is absent does the parent answer.
    if (field->LookupKind == TKind::Credit) {
        TCreditList* credits = GetCreditList(field, false);
        if (credits && !credits->RoleAbsent(field->ID))
            return entry && credits->FindCredit(field->ID, entry);
        return parentAnswers();
    }
    // Single-value fields compare the entry with the item's value, so a null entry matches an
    // empty field.
    if (field->LookupKind != TKind::Multi)
        return entry == GetValueAsLookupItem(field, inherit);
    // A non-empty reference list decides; a missing or empty one passes the question to the
    // parent.
    TLookupItemRefList* refs = GetLookupRefList(field, false);
    if (refs && !refs->IsEmpty())
        return entry && refs->IndexOf(entry) >= 0;
    return parentAnswers();
}

void TDataItem::ReplaceLookupItem(const TDataField* field, TLookupItem* oldEntry, TLookupItem* newEntry)
{
    // A one-pair map sent down the general path.
    ReplaceLookupItems(field, TLookupReplacements{{oldEntry, newEntry}});
}

void TDataItem::ReplaceLookupItems(const TDataField* field, const TLookupReplacements& replacements)
{
    using TKind = TDataField::TLookupKind;
    // Only entries found as keys in the map are replaced, and the rest stay. Lists are fetched
    // without inheriting, so parents are never changed through a child.
    if (field->LookupKind == TKind::None)
        return;
    if (field->LookupKind == TKind::Credit) {
        if (TCreditList* credits = GetCreditList(field, false))
            for (TCreditItem& credit : *credits)
                if (credit.Role == field->ID)
                    if (const auto found = replacements.constFind(credit.Person);
                        found != replacements.cend())
                        credit.Person = *found;
    } else if (field->LookupKind == TKind::Multi) {
        if (TLookupItemRefList* refs = GetLookupRefList(field, false))
            for (int i = 0; i < refs->Count(); ++i)
                if (const auto found = replacements.constFind(refs->Entry(i)); found != replacements.cend())
                    refs->Put(i, *found);
    } else {
        TLookupItem* current = GetValueAsLookupItem(field, false);
        // A null current value is looked up too, so a map with a null key fills empty single-value
        // fields.
        if (const auto found = replacements.constFind(current); found != replacements.cend())
            setValueAsLookupItem(field, *found, smReplace, current);
    }
}

void TDataItem::CountLookupUse(const TDataField* field, bool deep, int& noneCount, bool inherit)
{
    // Climbs to the first ancestor with its own value; reaching the top without one counts one use
    // of "none".
    auto parentCounts = [&] {
        TDataItem* parent = inherit ? ParentItem() : nullptr;
        if (parent)
            parent->CountLookupUse(field, deep, noneCount, inherit);
        else
            ++noneCount;
    };
    using TKind = TDataField::TLookupKind;
    if (field->LookupKind == TKind::Credit) {
        TCreditList* credits = GetCreditList(field, false);
        if (credits && !credits->RoleAbsent(field->ID))
            credits->CountRoleUse(field->ID, noneCount);
        else
            parentCounts();
    } else if (field->LookupKind != TKind::Multi) {
        // Each item adds one use to the entry it shows, or one to noneCount.
        if (TLookupItem* entry = GetValueAsLookupItem(field, inherit))
            ++entry->UsageCount;
        else
            ++noneCount;
    } else {
        // Unlike the credit case, the list is fetched with inherit here; a non-empty list counts
        // its entries, and the count IncrementUsage passes back is discarded.
        TLookupItemRefList* refs = GetLookupRefList(field, inherit);
        if (refs && !refs->IsEmpty()) {
            int unused = 0;
            refs->IncrementUsage(unused);
        } else {
            parentCounts();
        }
    }
}

void TDataItem::Prefetch(int stage) const
{
    // A base item only has its own memory to fetch, at stage 0; later stages do nothing here.
    if (stage == 0)
        __builtin_prefetch(this);
}

// The furthest item gets the earliest stage: with at = 10, item 22 gets stage 0, item 18 stage 1
// and item 14 stage 2, and any of these past the list's end is skipped.
void PrefetchAhead(const TDataRefList& items, int at)
{
    // Three stages four items apart: far enough for a block to arrive, near enough to stay cached.
    constexpr int Stages = 3;
    constexpr int Apart = 4;
    for (int stage = 0; stage < Stages; ++stage)
        if (const int ahead = at + (Stages - stage) * Apart; ahead < items.Count())
            items.Items(ahead)->Prefetch(stage);
}

// Base items compare only Index; a null other is never equal.
bool TDataItem::IsEqual(TDataItem* other) { return other && Index == other->Index; }

TDataItem* TDataItem::InheritFrom(const TDataField* field) const
{
    // Inheritance is switched on per field; a field without Inherit, or an item whose parent is no
    // item, gives null.
    return field->Inherit ? ParentItem() : nullptr;
}

// Each helper asks the parent only when its own value carries its type's empty marker (empty
// string, -1, null, an empty list or 2), and the parent's getter may pass the question further up.
QString TDataItem::InheritString(const TDataField* field, const QString& own)
{
    TDataItem* parent = own.isEmpty() ? InheritFrom(field) : nullptr;
    return parent ? parent->GetValueAsString(field) : own;
}

qint32 TDataItem::InheritInteger(const TDataField* field, qint32 own)
{
    TDataItem* parent = own == -1 ? InheritFrom(field) : nullptr;
    return parent ? parent->GetValueAsInteger(field) : own;
}

TLookupItem* TDataItem::InheritLookupItem(const TDataField* field, TLookupItem* own)
{
    TDataItem* parent = !own ? InheritFrom(field) : nullptr;
    return parent ? parent->GetValueAsLookupItem(field, true) : own;
}

TCreditList* TDataItem::InheritCreditList(const TDataField* field, TCreditList* own)
{
    // An empty list counts as no own value, the same as none.
    TDataItem* parent = !own || own->IsEmpty() ? InheritFrom(field) : nullptr;
    return parent ? parent->GetCreditList(field, true) : own;
}

TLookupItemRefList* TDataItem::InheritLookupRefList(const TDataField* field, TLookupItemRefList* own)
{
    TDataItem* parent = !own || own->IsEmpty() ? InheritFrom(field) : nullptr;
    return parent ? parent->GetLookupRefList(field, true) : own;
}

double TDataItem::InheritDate(const TDataField* field, double own)
{
    TDataItem* parent = own == -1 ? InheritFrom(field) : nullptr;
    return parent ? parent->GetValueAsDate(field) : own;
}

double TDataItem::InheritFloat(const TDataField* field, double own)
{
    TDataItem* parent = own == -1 ? InheritFrom(field) : nullptr;
    return parent ? parent->GetValueAsFloat(field) : own;
}

int TDataItem::InheritBoolean(const TDataField* field, int own)
{
    TDataItem* parent = own == 2 ? InheritFrom(field) : nullptr;
    return parent ? parent->GetValueAsBoolean(field) : own;
}

// ---------------------------------------------------------------------------------------------------
// Thumbnails

namespace {

// The BMP file header and the info header; the width and height read below sit at offsets 18 and
// 22, just past the file header and the info header's size field.
constexpr int BmpFileHeaderSize = 14;
constexpr int BmpInfoHeaderSize = 40;
// A 32x32 picture needs at most 4 KB plus headers and a palette; anything far larger is not ours.
constexpr qint64 MaxThumbnailBmpSize = 64 * 1024;

bool IsThumbnailSized(const QImage& picture)
{
    return !picture.isNull() && picture.width() == TImageList::ImageSize
           && picture.height() == TImageList::ImageSize;
}

// The 32x32 picture as a complete 24-bit Windows BMP file image; empty on failure.
QByteArray EncodeBmp(const QImage& picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Converted to 24-bit RGB so that the saved BMP is 24-bit whatever the source format; the
    // buffer writes into bytes, which holds the whole file on success.
    if (!picture.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP"))
        return {};
    return bytes;
}

// Decodes a BMP file image whose header says it is a 32x32 picture; a null image otherwise.
QImage DecodeThumbnailBmp(QByteArrayView bmp)
{
    // Too short to hold both headers.
    if (bmp.size() < BmpFileHeaderSize + BmpInfoHeaderSize)
        return {};
    const auto* p = reinterpret_cast<const uchar*>(bmp.data());
    const qint32 width = qFromLittleEndian<qint32>(p + 18);
    const qint32 height = qFromLittleEndian<qint32>(p + 22);
    // Dimensions are checked from the header before decoding, so a bitmap claiming a large size is
    // refused without decoding it; a negative height is a top-down bitmap and passes too.
    if (width != TImageList::ImageSize
        || (height != TImageList::ImageSize && height != -TImageList::ImageSize))
        return {};
    QImage picture;
    picture.loadFromData(bmp, "BMP");
    // The decoded image is checked again, since the header check says nothing of what the decoder
    // produced.
    return IsThumbnailSized(picture) ? picture : QImage();
}

}  // namespace

const TImageList* TDataItem::Images() const
{
    // The root's large image list holds every item's thumbnail.
    TRootItem* root = GetRoot();
    return root ? &root->LargeImages : nullptr;
}

bool TDataItem::SetThumbnail(const QImage& picture)
{
    TRootItem* root = GetRoot();
    if (root && IsThumbnailSized(picture)) {
        // Index 0 means no thumbnail yet, so the picture is appended; an item with an index in
        // range overwrites its own slot.
        if (ThumbnailIndex == 0) {
            ThumbnailIndex = root->LargeImages.Add(picture);
            return true;
        }
        if (ThumbnailIndex > 0 && ThumbnailIndex < root->LargeImages.Count()) {
            root->LargeImages.Replace(ThumbnailIndex, picture);
            return true;
        }
    }
    // A failed set, including a picture of the wrong size, leaves the item with no thumbnail
    // rather than its old one.
    ThumbnailIndex = 0;
    return false;
}

bool TDataItem::HasThumbnail() const
{
    const TImageList* images = Images();
    // The range check guards against an index left over from another image list.
    return images && ThumbnailIndex > 0 && ThumbnailIndex < images->Count();
}

void TDataItem::GetThumbnail(QImage* picture) const
{
    if (picture && HasThumbnail())
        *picture = Images()->Image(ThumbnailIndex);
}

void TDataItem::CopyThumbnailTo(TDataItem* other) const
{
    if (!HasThumbnail())
        return;
    // The index is reset first so that SetThumbnail appends a copy rather than overwriting a slot
    // the two items may share after CopyBaseTo.
    other->ThumbnailIndex = 0;
    other->SetThumbnail(Images()->Image(ThumbnailIndex).copy());
}

void TDataItem::WriteThumbnail(TValueWriter& writer) const
{
    // The bitmap is encoded completely before anything is written, so a failure leaves just "false".
    QByteArray bmp;
    if (HasThumbnail()) {
        const QImage& picture = Images()->Image(ThumbnailIndex);
        if (IsThumbnailSized(picture))
            bmp = EncodeBmp(picture);
    }
    // The flag is true only when encoding gave bytes; the raw BMP follows untagged, and on reading
    // its length comes from its own header.
    writer.WriteBoolean(!bmp.isEmpty());
    writer.WriteRaw(bmp);
}

void TDataItem::ReadThumbnail(TValueReader& reader)
{
    // Any tag other than 9 means no thumbnail and no bitmap after it.
    if (!reader.ReadBoolean()) {
        ClearThumbnail();
        return;
    }
    // The bitmap's extent comes from its file header; a picture that does not decode costs only the
    // thumbnail, never the rest of the file.
    const QByteArrayView header = reader.PeekRaw(BmpFileHeaderSize);
    const auto* p = reinterpret_cast<const uchar*>(header.data());
    const quint32 size = qFromLittleEndian<quint32>(p + 2);
    // Bytes 0 and 1 hold "BM" and bytes 2 to 5 the file size. A size below the header or past the
    // remaining data fails the whole read, because the position of the next value would be
    // unknown.
    if (p[0] != 'B' || p[1] != 'M' || size < BmpFileHeaderSize || size > reader.Remaining())
        throw EStreamRead("Bad thumbnail bitmap");
    // An oversized bitmap is not decoded; either way the reader moves past exactly size bytes. A
    // 32x32 24-bit BMP is 54 header bytes plus 32 rows of 96, 3126 bytes in all.
    const QImage picture = size <= MaxThumbnailBmpSize ? DecodeThumbnailBmp(reader.PeekRaw(size)) : QImage();
    reader.Skip(size);
    // The old thumbnail is cleared whether or not the new picture decoded.
    ClearThumbnail();
    if (!picture.isNull())
        SetThumbnail(picture);
}

// ---------------------------------------------------------------------------------------------------
// TDataRefList

void TDataRefList::WriteXML(xmlNode* node, const char* elementName)
{
    for (TDataItem* item : FItems)
        item->WriteXMLElement(node, elementName);
}

void TDataRefList::SortWith(const std::function<int(TDataItem*, TDataItem*)>& compare)
{
    // The a != b test makes an item never sort before itself, keeping the order strict; Changed is
    // signalled once after the sort.
    std::sort(FItems.begin(), FItems.end(),
              [&](TDataItem* a, TDataItem* b) { return a != b && compare(a, b) < 0; });
    Changed();
}

void TDataRefList::SortByField(const TDataField* field, int direction)
{
    // Tries the sort on precomputed keys first, and compares items pairwise only when a field
    // cannot give sort values.
    if (SortByValues({{field, direction}}, direction))
        return;
    SortWith([&](TDataItem* a, TDataItem* b) {
        const int result = field->Compare(a, b) * direction;
        // Equal values fall back to the ID in the same direction, so the order is fully determined
        // and a descending sort also reverses ties.
        return result != 0 ? result : Sign(qint64(a->GetID()) - b->GetID()) * direction;
    });
}

void TDataRefList::SortByFields(const QList<TSortKey>& sortFields)
{
    // With several keys, each uses its own Order and ties fall back to ascending ID.
    if (SortByValues(sortFields, 1))
        return;
    SortWith([&](TDataItem* a, TDataItem* b) {
        for (const TSortKey& key : sortFields)
            if (const int result = key.Field->Compare(a, b) * key.Order)
                return result;
        return Sign(qint64(a->GetID()) - b->GetID());
    });
}

bool TDataRefList::SortByValues(const QList<TSortKey>& sortFields, int idOrder)
{
    // Each item's place on every field is worked out once; the comparisons then only compare keys.
    struct TDecorated {
        TDataItem* Item;
        qint64 ID;
        std::vector<TSortValue> Values;
    };
    TSortKeyCache cache;
    std::vector<TDecorated> decorated;
    decorated.reserve(size_t(Count()));
    for (TDataItem* item : FItems) {
        // One TSortValue per key for each item; GetID may assign IDs to items that had none.
        TDecorated entry{item, item->GetID(), std::vector<TSortValue>(size_t(sortFields.size()))};
        // When a field refuses, false returns before FItems is touched, so the pairwise sort works
        // on the unchanged list.
        for (qsizetype k = 0; k < sortFields.size(); ++k)
            if (!sortFields[k].Field->GetSortValue(item, entry.Values[size_t(k)], cache))
                return false;
        decorated.push_back(std::move(entry));
    }
    // The first key that differs decides, scaled by its Order; full ties go by ID in idOrder's
    // direction.
    std::sort(decorated.begin(), decorated.end(), [&](const TDecorated& a, const TDecorated& b) {
        for (qsizetype k = 0; k < sortFields.size(); ++k)
            if (const int result = TDataField::CompareSortValues(a.Values[size_t(k)], b.Values[size_t(k)]))
                return result * sortFields[k].Order < 0;
        return Sign(a.ID - b.ID) * idOrder < 0;
    });
    // The sorted pointers are written back in place, keeping the list's own storage.
    for (size_t i = 0; i < decorated.size(); ++i)
        FItems[qsizetype(i)] = decorated[i].Item;
    Changed();
    return true;
}

int TDataRefList::Add(TDataItem* item)
{
    FItems << item;
    Changed();
    return Count() - 1;
}

int TDataRefList::Insert(TDataItem* item, TDataItem* before)
{
    // Inserts only in front of an item that is in the list; otherwise the result is -1 and nothing
    // is added.
    const int position = IndexOf(before);
    if (position < 0)
        return -1;
    FItems.insert(position, item);
    Changed();
    return position;
}

int TDataRefList::Remove(TDataItem* item)
{
    // Only the first occurrence is removed.
    const int position = IndexOf(item);
    if (position >= 0)
        Delete(position);
    return position;
}

void TDataRefList::AddChildrenToTree(TTreeNodes& tree, TTreeNode* node)
{
    for (TDataItem* item : FItems)
        item->AddToTree(tree, node);
    // The node is marked as having children exactly when the list is non-empty; a null node is not
    // marked.
    if (node)
        tree.SetHasChildren(node, !FItems.isEmpty());
}

void TDataRefList::AddItemsTo(TDataRefList& list)
{
    for (TDataItem* item : FItems)
        list.Add(item);
}

void TDataRefList::SetCapacity(int n)
{
    // A target at or below the count releases spare memory; a larger one reserves ahead.
    if (n <= FItems.size())
        FItems.squeeze();
    else
        FItems.reserve(n);
}

int TDataRefList::IndexOf(const TDataItem* item) const { return int(FItems.indexOf(item)); }

void TDataRefList::Delete(int i)
{
    // Removes the pointer only; TDataList::FreeAt also deletes the item.
    FItems.removeAt(i);
    Changed();
}

void TDataRefList::Clear()
{
    FItems.clear();
    Changed();
}

void TDataRefList::AddAll(const TDataRefList& other)
{
    for (TDataItem* item : other.FItems)
        Add(item);
}

TDataItem* TDataRefList::FindSame(TDataItem* item) const
{
    for (TDataItem* candidate : FItems)
        if (candidate->SameAs(item))
            return candidate;
    return nullptr;
}

bool TDataRefList::IsEqualList(const TDataRefList& other) const
{
    // Same length, then IsEqual pair by pair in order, so the same items in another order are
    // unequal.
    if (Count() != other.Count())
        return false;
    for (int i = 0; i < Count(); ++i)
        if (!FItems[i]->IsEqual(other.FItems[i]))
            return false;
    return true;
}

void TDataRefList::Put(int i, TDataItem* item)
{
    FItems[i] = item;
    Changed();
}

// ---------------------------------------------------------------------------------------------------
// TDataList

TDataList::~TDataList() { FreeAll(); }

TDataItem* TDataList::ReadItem(TValueReader& reader, int formatVersion, int dataVersion)
{
    TDataItem* item = NewItem();
    // A null NewItem means this list type does not read items. For TMainDataList, NewItem also
    // appends the item, so Read fills an item already in the list.
    if (!item)
        throw EData(QStringLiteral("This list cannot read items"));
    item->Read(reader, formatVersion, dataVersion);
    return item;
}

void TDataList::ReadXML(xmlNode* node, const char* elementName, bool overwrite)
{
    // Children are read only when NewItem gives an item; a list whose NewItem returns null skips
    // them without error, unlike ReadItem.
    for (xmlNode* child : XmlChildElements(node, elementName))
        if (TDataItem* item = NewItem())
            item->ReadXML(child, overwrite);
}

void TDataList::Write(TValueWriter& writer)
{
    writer.WriteListBegin();
    for (TDataItem* item : FItems)
        item->Write(writer);
    writer.WriteListEnd();
}

void TDataList::Read(TValueReader& reader, int formatVersion, int dataVersion)
{
    reader.ReadListBegin();
    // EndOfList throws when the data ends before tag 0, so a cut list fails rather than ending
    // early.
    while (!reader.EndOfList())
        ReadItem(reader, formatVersion, dataVersion);
    reader.ReadListEnd();
    // Trims memory to the count read.
    SetCapacity(Count());
}

void TDataList::FreeAll()
{
    // The items are moved out and the list emptied before any is deleted, so the list already
    // reads as empty while they are destroyed.
    const QList<TDataItem*> items = std::move(FItems);
    FItems.clear();
    Changed();
    qDeleteAll(items);
}

void TDataList::AddIDsTo(QSet<qint32>& ids) const
{
    for (TDataItem* item : FItems)
        item->AddIDsTo(ids);
}

void TDataList::FreeAt(int i)
{
    // The pointer is taken before Delete and deleted only once it has left the list.
    TDataItem* item = Items(i);
    Delete(i);
    delete item;
}

void TDataList::TIdIndex::Build(const QList<TDataItem*>& items)
{
    Dense.clear();
    Items.clear();
    // low and high start inverted; if no item has an ID, low stays above high and both tables stay
    // empty.
    qint64 low = std::numeric_limits<qint64>::max(), high = std::numeric_limits<qint64>::min();
    for (TDataItem* item : items)
        if (item->ID != -1) {
            low = std::min<qint64>(low, item->ID);
            high = std::max<qint64>(high, item->ID);
        }
    if (low > high)
        return;
    // By position when that takes at most four slots per item.
    if (high - low < 4 * qint64(items.size()) + 64) {
        // For 100 items with IDs 5 to 300, the span 295 is below 4 × 100 + 64 = 464, so a vector
        // of 296 slots indexed by ID - 5 is used.
        First = qint32(low);
        Dense.assign(size_t(high - low + 1), nullptr);
        // The first item with each ID wins, as a front-to-back linear search would find it.
        for (TDataItem* item : items)
            if (item->ID != -1 && !Dense[size_t(item->ID - low)])
                Dense[size_t(item->ID - low)] = item;
        return;
    }
    // IDs spread too widely for the vector go into a hash, again keeping the first item per ID.
    Items.reserve(items.size());
    for (TDataItem* item : items)
        if (item->ID != -1 && !Items.contains(item->ID))
            Items.insert(item->ID, item);
}

TDataItem* TDataList::TIdIndex::Find(qint32 id) const
{
    // An empty vector means the hash is in use or no item had an ID; either way the hash answers,
    // with null for a miss.
    if (Dense.empty())
        return Items.value(id);
    const qint64 at = qint64(id) - First;
    return at >= 0 && at < qint64(Dense.size()) ? Dense[size_t(at)] : nullptr;
}

TDataItem* TDataList::FindByID(qint32 id)
{
    // -1 is the marker for no ID and is never searched for.
    if (id == -1)
        return nullptr;
    // The index holds the first item of each identity in list order, as a linear search would find it;
    // items without an identity get one only when a search has to walk past them.
    if (!FIdIndex)
        FIdIndex = std::make_unique<TIdIndex>();
    // The index is rebuilt lazily whenever the list's version differs from the one it was built
    // for.
    if (FIdIndex->Version != Version()) {
        FIdIndex->Build(FItems);
        FIdIndex->Version = Version();
    }
    TDataItem* hit = FIdIndex->Find(id);
    if (hit && hit->ID == id)
        return hit;
    // An item's ID may have changed since the index was built.
    for (TDataItem* item : FItems)
        if (item->GetID() == id)
            return item;
    return nullptr;
}

void TDataList::FixDuplicateIDs()
{
    // Sorting by GetID assigns IDs to items that lack one, and leaves the list in ID order. Every
    // item after the first with the same ID loses it, so IDs 3, 3, 3, 5 become 3, -1, -1, 5.
    SortWith([](TDataItem* a, TDataItem* b) { return Sign(qint64(a->GetID()) - b->GetID()); });
    qint32 previous = -2147483647;
    for (TDataItem* item : FItems) {
        if (item->ID == previous)
            item->ID = -1;
        else
            previous = item->ID;
    }
    Changed();
}

void TDataList::CloneAllFrom(const TDataRefList& source, TDataObject* parent, bool keepID,
                             TDataObject* container)
{
    // release hands each clone to this list, which owns and deletes its items.
    for (TDataItem* item : source)
        Add(item->Clone(parent, container, keepID).release());
}

// ---------------------------------------------------------------------------------------------------
// TMainDataList

int TMainDataList::Insert(TDataItem* item, TDataItem* before)
{
    // With the option set, the item takes the root's NextIndex before it is placed; without a root
    // the index is left as it is.
    if (ModelOptions().AutoIncrementIndex)
        AssignNextIndex(item);
    return TDataList::Insert(item, before);
}

TDataItem* TMainDataList::NewItem()
{
    // The list is both parent and container of the new item, which is appended at once.
    auto* item = new TDataItem(this, this);
    Add(item);
    return item;
}

void TMainDataList::AssignNextIndex(TDataItem* item)
{
    if (TRootItem* root = GetRoot())
        item->Index = root->NextIndex;
}

// ---------------------------------------------------------------------------------------------------
// Pictures and dates

TResolvedFile ResolveImageFile(const QString& name, const QString& baseFolder)
{
    // An empty name gives a default-constructed result.
    if (name.isEmpty())
        return {};
    // Windows paths ("X:\...", "X:/...", "\\server\...") count as absolute here too, so that they are
    // never appended to the base folder.
    const bool windowsAbsolute = name.indexOf(QLatin1String(":\\")) == 1
                                 || name.indexOf(QLatin1String(":/")) == 1
                                 || name.startsWith(QLatin1String("\\\\"));
    const bool absolute = QFileInfo(name).isAbsolute();
    // "C:\pics\a.jpg" counts through the ":\" at position 1. The third value is true when only the
    // Windows test found the name absolute, that is when QFileInfo does not.
    if (windowsAbsolute || absolute)
        return {QFileInfo(name).isFile(), name, !absolute};
    QString folder = baseFolder;
    // A separator is added only when the base folder lacks one; an empty base leaves the name
    // relative to the working directory.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    // Backslashes in the relative name become slashes: base "/data" and "img\a.png" give
    // "/data/img/a.png".
    const QString path = folder + QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
    return {QFileInfo(path).isFile(), path};
}

bool MakeThumbnail(const QString& fileName, QImage* picture, QImage* thumbnail, int size)
{
    // A size of zero or less, or a name that is no file, gives false with both outputs untouched.
    if (size <= 0 || !QFileInfo(fileName).isFile())
        return false;
    QImage source;
    if (!source.load(fileName) || source.width() <= 0 || source.height() <= 0)
        return false;
    QImage result(size, size, QImage::Format_RGB32);
    result.fill(Qt::white);
    const double ratio = double(source.height()) / source.width();
    QRect target;
    // Letterboxed on white: a portrait picture fills the height and is centred across, a landscape
    // or square one fills the width. A 200×100 picture at size 32 gives ratio 0.5, height 16 and a
    // top edge at 8.
    if (source.width() < source.height()) {
        const int width = int(std::nearbyint(size / ratio));
        target = QRect((size - width) / 2, 0, width, size);
    } else {
        const int height = int(std::nearbyint(size * ratio));
        target = QRect(0, (size - height) / 2, size, height);
    }
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, source);
    // The painter is ended before result is copied out, so the copy holds the finished drawing.
    painter.end();
    if (picture)
        *picture = source;
    if (thumbnail)
        *thumbnail = result;
    return true;
}

namespace {
// Day numbers count days from DayZero; the day after it is 1.
const QDate DayZero(1899, 12, 30);
}

// An invalid date gives 0, the same as DayZero itself.
double DateToDayNumber(const QDate& date) { return date.isValid() ? double(DayZero.daysTo(date)) : 0; }

double DateTimeToDayNumber(const QDateTime& dateTime)
{
    const QTime time = dateTime.time();
    // The time of day becomes the fraction, so noon adds 0.5.
    return DateToDayNumber(dateTime.date()) + time.msecsSinceStartOfDay() / 86400000.0;
}

QDate DayNumberToDate(double dayNumber)
{
    // Non-finite day numbers, or ones beyond three million days either way, give an invalid date.
    if (!std::isfinite(dayNumber) || std::fabs(dayNumber) > 3.0e6)
        return {};
    // floor takes the day a time falls on, also before DayZero: -0.25 lies on day -1.
    return DayZero.addDays(qint64(std::floor(dayNumber)));
}

QString DayNumberText(double dayNumber)
{
    // Zero, negatives and NaN all give an empty text, so DayZero itself and the days before it
    // show as no date.
    if (!(dayNumber > 0))
        return {};
    return ShortDateText(DayNumberToDate(dayNumber));
}
