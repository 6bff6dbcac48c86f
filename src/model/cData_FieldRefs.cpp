// Sort, column and group field references, their lists in the settings, and what descriptors make of
// them: manager columns, filter conditions and user field names.

#include "model/cData_FieldRefs.h"

#include "platform/SettingsStore.h"

namespace {

// Value names used inside the settings: "Count" under a list's key and "Field" under each entry
// key key\i.
const QString CountValue = QStringLiteral("Count");
const QString FieldValue = QStringLiteral("Field");
// No view keeps more fields than this; a larger stored count is damage.
constexpr int MaxStoredEntries = 1000;
// Far wider than any screen; a wider column would push every other one out of reach.
constexpr int MaxColumnWidth = 10000;

}  // namespace

// ---------------------------------------------------------------------------------------------------
// References

TDataFieldRef::TDataFieldRef(TDataObject* root, TDataField* field) : TDataItem(root, root), Field(field) {}

// The copy has no field yet; Clone fills it in. The container argument is unused.
std::unique_ptr<TDataItem> TDataFieldRef::CreateNew(TDataObject* parent, TDataObject*) const
{
    return std::make_unique<TDataFieldRef>(parent, nullptr);
}

std::unique_ptr<TDataItem> TDataFieldRef::Clone(TDataObject* parent, TDataObject* container, bool keepID)
{
    // The cast assumes the base Clone returns an object of this object's dynamic type. Each
    // subclass that adds data overrides Clone and chains to its parent's Clone, so each level
    // copies its own fields.
    auto copy = TDataItem::Clone(parent, container, keepID);
    static_cast<TDataFieldRef&>(*copy).Field = Field;
    return copy;
}

std::unique_ptr<TDataItem> TSortField::CreateNew(TDataObject* parent, TDataObject*) const
{
    return std::make_unique<TSortField>(parent, nullptr);
}

std::unique_ptr<TDataItem> TSortField::Clone(TDataObject* parent, TDataObject* container, bool keepID)
{
    auto copy = TDataFieldRef::Clone(parent, container, keepID);
    static_cast<TSortField&>(*copy).Order = Order;
    return copy;
}

std::unique_ptr<TDataItem> TColumnField::CreateNew(TDataObject* parent, TDataObject*) const
{
    return std::make_unique<TColumnField>(parent, nullptr);
}

std::unique_ptr<TDataItem> TColumnField::Clone(TDataObject* parent, TDataObject* container, bool keepID)
{
    auto copy = TDataFieldRef::Clone(parent, container, keepID);
    static_cast<TColumnField&>(*copy).Width = Width;
    return copy;
}

std::unique_ptr<TDataItem> TGroupField::CreateNew(TDataObject* parent, TDataObject*) const
{
    return std::make_unique<TGroupField>(parent, nullptr);
}

// ---------------------------------------------------------------------------------------------------
// Reference lists

TDataFieldRefList::TDataFieldRefList(TDataObject* root, int itemKind)
    : TDataList(root, root), ItemKind(quint8(itemKind))
{}

// Compares pointers, so it returns the first entry for that descriptor or -1; a null field never
// matches.
int TDataFieldRefList::IndexOfField(const TDataField* field) const
{
    if (!field)
        return -1;
    for (int i = 0; i < Count(); ++i)
        if (Ref(i)->Field == field)
            return i;
    return -1;
}

int TDataFieldRefList::StoredCount(TSettingsStore& settings, const QString& key)
{
    // Saving writes every entry below the count, so the first one missing ends a damaged list.
    const int stored = std::clamp(settings.ReadInteger(key, CountValue, 0), 0, MaxStoredEntries);
    int count = 0;
    // The loop stops at the first missing entry section. For example, a stored count of 5 with
    // sections 0, 1 and 3 present gives 2.
    while (count < stored && settings.SectionExists(EntryKey(key, count)))
        ++count;
    return count;
}

TDataField* TDataFieldRefList::StoredField(TSettingsStore& settings, const QString& entryKey) const
{
    TRootItem* root = GetRoot();
    // A missing "Field" value reads as ID 1. The read loops skip entries that resolve to null, so
    // a list can come back shorter than its stored count.
    return root ? root->FieldByID(settings.ReadInteger(entryKey, FieldValue, 1)) : nullptr;
}

TSortField* TSortFieldRefList::AddField(TDataField* field, int order)
{
    // Add takes ownership; the returned pointer belongs to the list.
    auto* ref = new TSortField(GetRoot(), field, order);
    Add(ref);
    return ref;
}

QList<TSortKey> TSortFieldRefList::Keys() const
{
    QList<TSortKey> keys;
    for (int i = 0; i < Count(); ++i)
        keys << TSortKey{Sort(i)->Field, Sort(i)->Order};
    return keys;
}

void TSortFieldRefList::ReadFromSettings(TSettingsStore& settings, const QString& key)
{
    const int count = StoredCount(settings, key);
    for (int i = 0; i < count; ++i)
        if (TDataField* field = StoredField(settings, EntryKey(key, i)))
            AddField(field, settings.ReadInteger(EntryKey(key, i), QStringLiteral("Order"), 1) < 0 ? -1 : 1);
}

void TSortFieldRefList::WriteToSettings(TSettingsStore& settings, const QString& key)
{
    for (int i = 0; i < Count(); ++i) {
        // Entries at and above the new count are not deleted. Writing the count bounds later
        // reads, so those entries are ignored.
        settings.WriteInteger(EntryKey(key, i), FieldValue, Sort(i)->Field->ID);
        settings.WriteInteger(EntryKey(key, i), QStringLiteral("Order"), Sort(i)->Order);
    }
    settings.WriteInteger(key, CountValue, Count());
}

TColumnField* TColumnFieldRefList::AddField(TDataField* field, int width)
{
    auto* ref = new TColumnField(GetRoot(), field, width);
    Add(ref);
    return ref;
}

void TColumnFieldRefList::ReadFromSettings(TSettingsStore& settings, const QString& key)
{
    const int count = StoredCount(settings, key);
    TRootItem* root = GetRoot();
    // A count of zero, whether nothing was stored or an empty list was saved, reads back as the
    // metadata's default columns for this ItemKind, each at its field's DefaultWidth.
    if (count == 0 && root) {
        for (int id : root->MetaInfo->ViewColumnDefaults.value(ItemKind))
            if (TDataField* field = root->FieldByID(id))
                AddField(field, field->DefaultWidth);
        return;
    }
    for (int i = 0; i < count; ++i)
        if (TDataField* field = StoredField(settings, EntryKey(key, i)))
            AddField(field,
                     settings.ReadInteger(EntryKey(key, i), QStringLiteral("Width"), 100, 1, MaxColumnWidth));
}

void TColumnFieldRefList::WriteToSettings(TSettingsStore& settings, const QString& key)
{
    for (int i = 0; i < Count(); ++i) {
        settings.WriteInteger(EntryKey(key, i), FieldValue, Column(i)->Field->ID);
        settings.WriteInteger(EntryKey(key, i), QStringLiteral("Width"), Column(i)->Width);
    }
    settings.WriteInteger(key, CountValue, Count());
}

TGroupField* TGroupFieldRefList::AddField(TDataField* field)
{
    auto* ref = new TGroupField(GetRoot(), field);
    Add(ref);
    return ref;
}

void TGroupFieldRefList::CopyFrom(const TGroupFieldRefList& other)
{
    // Appends without clearing first. Copies are made with keepID false and are rooted at this
    // list's root.
    for (TDataItem* ref : other)
        Add(ref->Clone(GetRoot(), GetRoot(), false).release());
}

void TGroupFieldRefList::ReadFromSettings(TSettingsStore& settings, const QString& key)
{
    const int count = StoredCount(settings, key);
    for (int i = 0; i < count; ++i)
        if (TDataField* field = StoredField(settings, EntryKey(key, i)))
            AddField(field);
}

void TGroupFieldRefList::WriteToSettings(TSettingsStore& settings, const QString& key)
{
    for (int i = 0; i < Count(); ++i)
        settings.WriteInteger(EntryKey(key, i), FieldValue, Ref(i)->Field->ID);
    settings.WriteInteger(key, CountValue, Count());
}

// ---------------------------------------------------------------------------------------------------
// What descriptors make of references

TLookupDataField::~TLookupDataField() = default;

// Pairs of field ID and column width, in display order. Each subclass lists the base columns plus
// its own name, article, URL or first-name columns.
QList<std::pair<int, int>> TLookupDataField::DefaultColumns() const
{
    return {{fiSortName, 100}, {fiDisplayName, 100}, {fiUsed, 70}, {fiID, 70}};
}

QList<std::pair<int, int>> TSortLookupDataField::DefaultColumns() const
{
    return {{fiSortName, 100}, {fiDisplayName, 100}, {fiName, 100},
            {fiArticle, 70},   {fiUsed, 70},         {fiID, 70}};
}

QList<std::pair<int, int>> TURLLookupDataField::DefaultColumns() const
{
    return {{fiSortName, 100}, {fiDisplayName, 100}, {fiName, 100}, {fiArticle, 70},
            {fiURL, 150},      {fiUsed, 70},         {fiID, 70}};
}

QList<std::pair<int, int>> TPersonLookupDataField::DefaultColumns() const
{
    return {{fiSortName, 100}, {fiDisplayName, 100}, {fiFirstName, 70}, {fiName, 100},
            {fiArticle, 70},   {fiURL, 150},         {fiUsed, 70},      {fiID, 70}};
}

void TLookupDataField::FillDefaultColumns()
{
    // The list is created on first need, then always cleared and rebuilt. IDs the root cannot
    // resolve, or every ID when there is no root, are left out.
    if (!FColumns)
        FColumns = std::make_unique<TColumnFieldRefList>(GetRoot(), ikLookup);
    TColumnFieldRefList& columns = *FColumns;
    columns.FreeAll();
    TRootItem* root = GetRoot();
    for (const auto& [id, width] : DefaultColumns())
        if (TDataField* field = root ? root->FieldByID(id) : nullptr)
            columns.AddField(field, width);
}

TColumnFieldRefList& TLookupDataField::GetColumns()
{
    // Refills whenever the list is empty, so callers see an empty list only when no default column
    // resolves.
    if (!FColumns || FColumns->IsEmpty())
        FillDefaultColumns();
    return *FColumns;
}

namespace {
template <class TCondition>
std::unique_ptr<TFilterField> MakeCondition(TDataField* field)
{
    // Each condition is rooted at the field's own root and refers back to that field.
    return std::make_unique<TCondition>(field->GetRoot(), field);
}
}  // namespace

std::unique_ptr<TFilterField> TStringDataField::CreateFilterField()
{
    return MakeCondition<TStringFilterField>(this);
}

std::unique_ptr<TFilterField> TBooleanDataField::CreateFilterField()
{
    return MakeCondition<TBoolFilterField>(this);
}

std::unique_ptr<TFilterField> TLookupDataField::CreateFilterField()
{
    return MakeCondition<TLookupStringFilterField>(this);
}

std::unique_ptr<TFilterField> TCreditDataField::CreateFilterField()
{
    return MakeCondition<TCreditFilterField>(this);
}

std::unique_ptr<TFilterField> TIntegerDataField::CreateFilterField()
{
    return MakeCondition<TIntegerFilterField>(this);
}

std::unique_ptr<TFilterField> TDateDataField::CreateFilterField()
{
    return MakeCondition<TDateFilterField>(this);
}

std::unique_ptr<TFilterField> TFloatDataField::CreateFilterField()
{
    return MakeCondition<TFloatFilterField>(this);
}

namespace {
const QString FieldNamesSection = QStringLiteral("FieldNames");
}

void TDataField::LoadUserName(const TSettingsStore& settings)
{
    // Read from the FieldNames section, keyed by the field's internal Name; a missing value gives
    // an empty UserName.
    UserName = settings.ReadString(FieldNamesSection, Name, QString());
}

void TDataField::SaveUserName(TSettingsStore& settings) const
{
    // Deleting the value when the name is empty means a name reset to the default leaves no entry
    // behind.
    if (UserName.isEmpty())
        settings.DeleteValue(FieldNamesSection, Name);
    else
        settings.WriteString(FieldNamesSection, Name, UserName);
}

void TMetaInfo::LoadFieldNames(const TSettingsStore& settings)
{
    // The cast assumes Fields holds only TDataField descriptors.
    for (TDataItem* field : Fields)
        static_cast<TDataField*>(field)->LoadUserName(settings);
}

void TMetaInfo::SaveFieldNames(TSettingsStore& settings) const
{
    for (TDataItem* field : Fields)
        static_cast<TDataField*>(field)->SaveUserName(settings);
}
