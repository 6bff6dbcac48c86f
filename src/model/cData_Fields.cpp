// Field descriptors, their comparisons and the collection metadata.

#include "model/cCryptStream.h"
#include "model/cData.h"
#include "model/cDataText.h"
#include "model/cData_FieldRefs.h"
#include "model/cXmlUtil.h"

#include <cmath>

namespace {

// Field descriptors decide how one kind of value on an item is compared for sorting. String fields
// compare a sort key, which may come from another field. Lookup and credit fields compare their
// entries by sort text, position by position, and number and date fields compare numbers, with
// dates cut to whole days. TDataFieldList owns the descriptors and keeps a by-ID map in which the
// first field added for an ID wins. TMetaInfo builds the base and loan fields and stores
// user-given field names. The GetSortValue methods work out once per item the same order Compare
// gives, sharing collator keys per lookup entry through TSortKeyCache, and CompareSortValues then
// compares those values.
template <class T>
int Compare3(T a, T b)
{
    // Gives -1, 0 or 1 without subtracting, so large values cannot overflow: a=3, b=7 gives 0-1 =
    // -1. When either double is NaN both tests are false and the result is 0.
    return (a > b) - (a < b);
}

// The persons of an item's credits in one role, in list order.
void CreditPersons(TDataItem* item, int role, TDataRefList& persons)
{
    // The credit list is found through the field whose ID is the role. Credits of other roles in
    // the same list are skipped, and persons are taken in credit order.
    if (TCreditList* credits = item->GetCreditList(item->GetRoot()->FieldByID(role), true))
        for (const TCreditItem& credit : *credits)
            if (credit.Role == role)
                persons.Add(credit.Person);
}

}  // namespace

TItemKinds Kinds(std::initializer_list<int> kinds)
{
    TItemKinds set;
    // Each kind sets its own bit, so a kind given twice sets the same bit once.
    for (int kind : kinds)
        set.set(size_t(kind));
    return set;
}

// ---------------------------------------------------------------------------------------------------
// Descriptors

TDataField::TDataField(int id, const QString& name, TItemKinds kinds, int category, int defaultOrder,
                       int defaultWidth, bool inherit)
    : Name(name), Inherit(inherit), DefaultWidth(defaultWidth), DefaultOrder(defaultOrder), ItemKinds(kinds),
      Category(category)
{
    // ID is set in the body rather than in the initializer list, as the language requires for a
    // member that belongs to a base class.
    ID = id;
}

void TDataField::WriteXML(xmlNode* node)
{
    // The stored name and the plain display label go out as attributes of the one element.
    XmlSetAttribute(node, "name", Name);
    XmlSetAttribute(node, "label", GetDisplayNamePlain());
}

TStringDataField::TStringDataField(int id, const QString& name, TItemKinds kinds, int category,
                                   int defaultOrder, int defaultWidth, bool inherit, int sortFieldID)
    : TDataField(id, name, kinds, category, defaultOrder, defaultWidth, inherit), SortFieldID(sortFieldID)
{}

QString TStringDataField::SortKey(TDataItem* item) const
{
    // The sort field is looked up only on the first call and kept in the mutable members,
    // including the result "no sort field". That result follows from SortFieldID -1 or from a
    // missing root.
    if (!FSortFieldLooked) {
        TRootItem* root = GetRoot();
        FSortField = SortFieldID != -1 && root ? root->FieldByID(SortFieldID) : nullptr;
        FSortFieldLooked = true;
    }
    if (FSortField) {
        const QString key = item->GetValueAsString(FSortField);
        // An item whose sort-field text is empty falls back to this field's own text. For example,
        // an empty sort name sorts by the name itself.
        if (!key.isEmpty())
            return key;
    }
    return item->GetValueAsString(this);
}

int TStringDataField::Compare(TDataItem* a, TDataItem* b) const
{
    // Sorts on the same key that GetSortValue turns into a collator key, so both orders agree.
    return CompareText(SortKey(a), SortKey(b));
}

TLookupDataField::TLookupDataField(int id, const QString& name, TItemKinds kinds, int category,
                                   int defaultOrder, int defaultWidth, bool inherit, int maxCount,
                                   int sortFieldID)
    : TStringDataField(id, name, kinds, category, defaultOrder, defaultWidth, inherit, sortFieldID),
      MaxCount(maxCount <= 0 ? 0 : maxCount)
{
    // maxCount of zero or less is stored as 0. Only a MaxCount of exactly 1 makes a single-entry
    // field; -3 stores 0 and gives Multi.
    LookupKind = MaxCount == 1 ? TLookupKind::Single : TLookupKind::Multi;
}

int TLookupDataField::Compare(TDataItem* a, TDataItem* b) const
{
    // A single-entry field compares its one entry, and a null entry counts as empty text. Other
    // lookup fields compare their entry lists position by position.
    if (IsSingle())
        return CompareEntries(a->GetValueAsLookupItem(this, true), b->GetValueAsLookupItem(this, true));
    return CompareEntryLists(a->GetLookupRefList(this, true), b->GetLookupRefList(this, true));
}

TCreditDataField::TCreditDataField(int id, const QString& name, TItemKinds kinds, int category,
                                   int defaultWidth, bool inherit, int creditGroup)
    : TPersonLookupDataField(id, name, kinds, category, 1, defaultWidth, inherit, 0), CreditGroup(creditGroup)
{
    // The base constructor has already set a lookup kind, and this replaces it with Credit.
    LookupKind = TLookupKind::Credit;
}

int TCreditDataField::Compare(TDataItem* a, TDataItem* b) const
{
    TDataRefList personsA;
    TDataRefList personsB;
    // The field's own ID is the role, so only credits in this field's role take part in the
    // comparison, ordered like a multi-entry list.
    CreditPersons(a, ID, personsA);
    CreditPersons(b, ID, personsB);
    return CompareEntryLists(&personsA, &personsB);
}

int TIntegerDataField::Compare(TDataItem* a, TDataItem* b) const
{
    return Compare3(a->GetValueAsInteger(this), b->GetValueAsInteger(this));
}

int TDateDataField::Compare(TDataItem* a, TDataItem* b) const
{
    // Cutting to whole days makes two times on the same day equal: 45000.25 and 45000.9 both
    // become 45000, and the result is 0.
    return Compare3(std::trunc(a->GetValueAsDate(this)), std::trunc(b->GetValueAsDate(this)));
}

int TFloatDataField::Compare(TDataItem* a, TDataItem* b) const
{
    return Compare3(a->GetValueAsFloat(this), b->GetValueAsFloat(this));
}

// ---------------------------------------------------------------------------------------------------
// TDataFieldList

TDataField* TDataFieldList::FindByName(const QString& text) const
{
    // The match is exact and case-sensitive, and the first field in list order wins. If no field
    // matches, the result is null.
    for (TDataItem* item : FItems)
        if (static_cast<TDataField*>(item)->Name == text)
            return static_cast<TDataField*>(item);
    return nullptr;
}

TDataField* TDataFieldList::AddField(std::unique_ptr<TDataField> field)
{
    // The list takes ownership of the field and becomes both its parent and its container.
    TDataField* added = field.release();
    added->Parent = this;
    added->Container = this;
    Add(added);
    // A later field with an ID already in the map is still added to the list, but the map keeps
    // pointing at the earlier one.
    if (!FById.contains(added->ID))
        FById.insert(added->ID, added);
    return added;
}

void TDataFieldList::WriteXML(xmlNode* node, const char* elementName)
{
    // Fields with an ID of 1000 or more are left out. Each remaining field gets a new element
    // named elementName.
    for (TDataItem* item : FItems)
        if (item->ID < 1000)
            item->WriteXML(XmlAddElement(node, elementName));
}

// ---------------------------------------------------------------------------------------------------
// TMetaInfo

TMetaInfo::TMetaInfo(TRootItem* root)
    : TDataObject(root, root), Fields(this, this), LookupLists(this, this), FRoot(root)
{}

void TMetaInfo::DefineFields()
{
    // A field's category is an index into FieldGroups, so category 0 here is the "ID" group. Entry
    // fields use -1, which names no group.
    FieldGroups << QStringLiteral("ID") << QStringLiteral("Main");
    const TItemKinds main = Kinds({ikMain});
    const TItemKinds entries = Kinds({ikLookup});
    Fields.AddField(std::make_unique<TIntegerDataField>(fiID, QStringLiteral("ID"), main, 0, 1, 20, false));
    Fields.AddField(
        std::make_unique<TIntegerDataField>(fiIndex, QStringLiteral("Index"), main, 0, 1, 20, false));
    Fields.AddField(
        std::make_unique<TIntegerDataField>(fiUsed, QStringLiteral("Used"), entries, -1, 1, 20, false));
    // These text fields describe lookup entries rather than main items, and none has a separate
    // sort field (-1).
    const std::pair<int, const char*> texts[] = {{fiDisplayName, "Display Name"}, {fiName, "Name"},
                                                 {fiFirstName, "First Name"},     {fiArticle, "The"},
                                                 {fiSortName, "Sort Name"},       {fiURL, "URL"}};
    for (const auto& [id, name] : texts)
        Fields.AddField(std::make_unique<TStringDataField>(id, QString::fromLatin1(name), entries, -1, 1, 100,
                                                           false, -1));
    LookupGroups << QStringLiteral("Main");
}

void TMetaInfo::AddLoanFields()
{
    FieldGroups << QStringLiteral("Loan");
    // loan is the index of the "Loan" group just appended. After DefineFields the list holds "ID",
    // "Main" and "Loan", which gives 2.
    const int loan = int(FieldGroups.size()) - 1;
    const TItemKinds main = Kinds({ikMain});
    Fields.AddField(std::make_unique<TPersonLookupDataField>(fiLoanedTo, QStringLiteral("Loaned To"), main,
                                                             loan, 1, 150, true, 1, -1));
    Fields.AddField(
        std::make_unique<TDateDataField>(fiLoanDate, QStringLiteral("Loan Date"), main, loan, 1, 100, true));
    Fields.AddField(
        std::make_unique<TDateDataField>(fiDueDate, QStringLiteral("Due Date"), main, loan, 1, 100, true));
    Fields.AddField(std::make_unique<TBooleanDataField>(fiOverdue, QStringLiteral("Overdue"), main, loan, 1,
                                                        50, false, -1));
    Fields.AddField(std::make_unique<TDateDataField>(fiReturnDate, QStringLiteral("Return Date"), main, loan,
                                                     1, 100, true));
    Fields.AddField(std::make_unique<TStringDataField>(fiLoanNotes, QStringLiteral("Loan Notes"), main, loan,
                                                       1, 100, false, -1));
    LookupGroups << QStringLiteral("Personal");
    // This registry row, keyed 1000, ties the loan-persons list to fiLoanedTo, so lookups for that
    // field find the list. Its group is the "Personal" entry just appended.
    LookupLists.Add(new TLookupListInfo(&LookupLists, 1000, QStringLiteral("Loaned To"),
                                        FRoot->LoanPersons.get(), {fiLoanedTo},
                                        int(LookupGroups.size()) - 1));
}

void TMetaInfo::ReadFieldNames(TValueReader& reader, int, int)
{
    // Every user name is cleared first, so a field missing from the stream goes back to its
    // default name.
    for (TDataItem* item : Fields)
        static_cast<TDataField*>(item)->UserName.clear();
    reader.ReadListBegin();
    while (!reader.EndOfList()) {
        const qint32 id = reader.ReadInteger();
        // The name is read even when no field has this ID, which keeps the stream aligned for the
        // next pair.
        const QString name = reader.ReadScrambled();
        if (TDataField* field = Fields.FindByID(id))
            field->SetUserName(name);
    }
    reader.ReadListEnd();
}

void TMetaInfo::WriteFieldNames(TValueWriter& writer)
{
    writer.WriteListBegin();
    // Only fields with a user name are written, as ID and text pairs in the layout ReadFieldNames
    // expects.
    for (TDataItem* item : Fields) {
        auto* field = static_cast<TDataField*>(item);
        if (!field->UserName.isEmpty()) {
            writer.WriteInteger(field->ID);
            writer.WriteScrambled(field->GetDisplayName());
        }
    }
    writer.WriteListEnd();
}

// ---------------------------------------------------------------------------------------------------
// Sort values: the same order as Compare, worked out once per item

const QCollatorSortKey& TSortKeyCache::EntryKey(const TLookupItem* entry)
{
    // Keys are memoised by entry pointer, and a null entry is keyed as empty text. The returned
    // reference points into the cache, so the cache must outlive any use of it.
    auto found = Entries.find(entry);
    if (found == Entries.end())
        found = Entries.emplace(entry, TextSortKey(entry ? entry->GetSortText() : QString())).first;
    return found->second;
}

int TDataField::CompareSortValues(const TSortValue& a, const TSortValue& b)
{
    // Number is used only when neither value holds any text keys, which is the case for integer,
    // date and float fields.
    if (a.Texts.empty() && b.Texts.empty())
        return Compare3(a.Number, b.Number);
    static const QCollatorSortKey empty = TextSortKey(QString());
    const size_t count = std::max(a.Texts.size(), b.Texts.size());
    // The shorter list is compared as if padded with empty text, as CompareEntryLists does with
    // null entries. For example, ["Smith"] against ["Smith", "Jones"] ties at 0 and then compares
    // empty text with "Jones".
    for (size_t i = 0; i < count; ++i) {
        const QCollatorSortKey& keyA = i < a.Texts.size() ? a.Texts[i] : empty;
        const QCollatorSortKey& keyB = i < b.Texts.size() ? b.Texts[i] : empty;
        if (const int result = keyA.compare(keyB))
            return result;
    }
    return 0;
}

bool TStringDataField::GetSortValue(TDataItem* item, TSortValue& value, TSortKeyCache&) const
{
    // This builds one key from the same SortKey text that Compare uses.
    value.Texts.push_back(TextSortKey(SortKey(item)));
    return true;
}

bool TLookupDataField::GetSortValue(TDataItem* item, TSortValue& value, TSortKeyCache& cache) const
{
    if (IsSingle()) {
        // A single-entry field always pushes one key, and a null entry pushes the empty-text key.
        // A multi-entry field with no list or an empty list pushes none.
        value.Texts.push_back(cache.EntryKey(item->GetValueAsLookupItem(this, true)));
    } else if (TLookupItemRefList* refs = item->GetLookupRefList(this, true)) {
        for (TDataItem* entry : *refs)
            value.Texts.push_back(cache.EntryKey(static_cast<TLookupItem*>(entry)));
    }
    return true;
}

bool TCreditDataField::GetSortValue(TDataItem* item, TSortValue& value, TSortKeyCache& cache) const
{
    TDataRefList persons;
    // Persons come in credit order for this field's role, matching Compare.
    CreditPersons(item, ID, persons);
    for (TDataItem* person : persons)
        value.Texts.push_back(cache.EntryKey(static_cast<TLookupItem*>(person)));
    return true;
}

bool TIntegerDataField::GetSortValue(TDataItem* item, TSortValue& value, TSortKeyCache&) const
{
    value.Number = item->GetValueAsInteger(this);
    return true;
}

bool TDateDataField::GetSortValue(TDataItem* item, TSortValue& value, TSortKeyCache&) const
{
    // Truncated to whole days, like TDateDataField::Compare.
    value.Number = std::trunc(item->GetValueAsDate(this));
    return true;
}

bool TFloatDataField::GetSortValue(TDataItem* item, TSortValue& value, TSortKeyCache&) const
{
    value.Number = item->GetValueAsFloat(this);
    return true;
}
