// Filter conditions: matching, their words, and their values in the settings.

#include "model/cDataText.h"
#include "model/cData_FieldRefs.h"
#include "platform/SettingsStore.h"

#include <cmath>

namespace {

// Filter conditions each test one field of an item. Text conditions look for a piece of text in
// the field's value or in a lookup entry's names. Folder conditions test for one particular entry,
// ranged conditions test inclusive integer, date or float bounds where -1 leaves a bound open, and
// yes/no conditions test a boolean. TFilterFieldRefList joins its conditions with AND or OR,
// describes them in words, and stores them under a settings key, each condition under its own
// entry key with the field ID written under this "Field" name. TFilterPass brackets a run of
// matches: during it, text conditions test membership in a set of matching lookup entries built
// once by BeginMatching.
const QString FieldValue = QStringLiteral("Field");

// A stored bound; one that is not a finite number leaves the bound open.
double Bound(double value) { return std::isfinite(value) ? value : -1; }

// Formats with the current locale and two decimals, so 3.5 becomes "3.50" with the locale's
// decimal separator.
QString Number(double value) { return QLocale().toString(value, 'f', 2); }

}  // namespace

// ---------------------------------------------------------------------------------------------------
// TFilterField

QString TFilterField::GetDescription() const
{
    // Produces text such as "(Title value)", where the value part comes from the subclass's
    // GetValueText.
    return QStringLiteral("(%1 %2)").arg(FieldName(), GetValueText());
}

void TFilterField::WriteToSettings(TSettingsStore& settings, const QString& key) const
{
    // Only the field ID is written here, and subclasses write their values after calling this.
    // When reading, the ID is taken by TFilterFieldRefList before the condition is created.
    settings.WriteInteger(key, FieldValue, Field->ID);
}

QString TRangedFilterField::GetDescription() const { return TFilterField::GetDescription(); }

// ---------------------------------------------------------------------------------------------------
// Text conditions

QString TStringFilterField::GetDescription() const
{
    // For StringValue "war" on field Title, this gives ("war" in Title).
    return QStringLiteral("(\"%1\" in %2)").arg(StringValue, FieldName());
}

bool TStringFilterField::TextMatches(const QString& text, bool caseSensitive) const
{
    // An empty search text matches nothing rather than everything.
    return !StringValue.isEmpty() && ContainsText(text, StringValue, caseSensitive);
}

void TStringFilterField::BeginMatching(bool caseSensitive)
{
    // Any set left from an earlier pass is dropped before rebuilding.
    FMatchingEntries.clear();
    TRootItem* root = GetRoot();
    TLookupList* list = root ? root->LookupListForField(Field) : nullptr;
    // Without a lookup list FInPass stays false, so EntryMatches goes on testing each entry's
    // text.
    if (!list)
        return;
    // Each entry of the field's list is tested once here. The caseSensitive given now holds for
    // the whole pass, whatever later calls pass.
    for (TDataItem* entry : *list)
        if (EntryTextMatches(static_cast<TLookupItem*>(entry), caseSensitive))
            FMatchingEntries.insert(static_cast<TLookupItem*>(entry));
    FInPass = true;
}

void TStringFilterField::EndMatching()
{
    FInPass = false;
    FMatchingEntries.clear();
}

bool TStringFilterField::EntryMatches(const TLookupItem* entry, bool caseSensitive) const
{
    // During a pass, membership is by pointer, so an entry not in the field's lookup list never
    // matches.
    return FInPass ? FMatchingEntries.count(entry) > 0 : EntryTextMatches(entry, caseSensitive);
}

bool TStringFilterField::EntryTextMatches(const TLookupItem* entry, bool caseSensitive) const
{
    // An entry matches through its sort text, such as "Chabon, Michael", or through its display
    // name. A null entry or an empty search text never matches.
    return entry && !StringValue.isEmpty()
           && (entry->SortTextContains(StringValue, caseSensitive)
               || TextMatches(entry->DisplayName, caseSensitive));
}

bool TStringFilterField::Matches(TDataItem* item, bool caseSensitive)
{
    // Plain text fields test the field's value as a string.
    return TextMatches(item->GetValueAsString(Field), caseSensitive);
}

void TStringFilterField::WriteToSettings(TSettingsStore& settings, const QString& key) const
{
    TFilterField::WriteToSettings(settings, key);
    settings.WriteString(key, QStringLiteral("StringValue"), StringValue);
}

void TStringFilterField::ReadFromSettings(TSettingsStore& settings, const QString& key)
{
    StringValue = settings.ReadString(key, QStringLiteral("StringValue"), QString());
}

std::unique_ptr<TDataItem> TStringFilterField::CreateNew(TDataObject* parent, TDataObject*) const
{
    // This makes a new, empty condition of the same class. Clone is what copies the values across.
    return std::make_unique<TStringFilterField>(parent, nullptr);
}

std::unique_ptr<TDataItem> TStringFilterField::Clone(TDataObject* parent, TDataObject* container, bool keepID)
{
    auto copy = TFilterField::Clone(parent, container, keepID);
    // The cast relies on the base Clone producing an object of this class.
    static_cast<TStringFilterField&>(*copy).StringValue = StringValue;
    return copy;
}

bool TLookupStringFilterField::Matches(TDataItem* item, bool caseSensitive)
{
    auto* field = static_cast<TLookupDataField*>(Field);
    // A single-entry field tests its one entry. A multi-entry field matches when any of its
    // entries matches, and an item with no list does not match.
    if (field->IsSingle())
        return EntryMatches(item->GetValueAsLookupItem(Field, true), caseSensitive);
    if (TLookupItemRefList* refs = item->GetLookupRefList(Field, true))
        for (TDataItem* entry : *refs)
            if (EntryMatches(static_cast<TLookupItem*>(entry), caseSensitive))
                return true;
    return false;
}

std::unique_ptr<TDataItem> TLookupStringFilterField::CreateNew(TDataObject* parent, TDataObject*) const
{
    return std::make_unique<TLookupStringFilterField>(parent, nullptr);
}

bool TCreditFilterField::Matches(TDataItem* item, bool caseSensitive)
{
    // Only credits whose role is this condition's field ID are tested, and any matching person is
    // enough.
    if (TCreditList* credits = item->GetCreditList(Field, true))
        for (const TCreditItem& credit : *credits)
            if (credit.Role == Field->ID && EntryMatches(credit.Person, caseSensitive))
                return true;
    return false;
}

std::unique_ptr<TDataItem> TCreditFilterField::CreateNew(TDataObject* parent, TDataObject*) const
{
    return std::make_unique<TCreditFilterField>(parent, nullptr);
}

// ---------------------------------------------------------------------------------------------------
// Folder conditions

void TLookupFilterField::SetEntry(TLookupItem* entry)
{
    Entry = entry;
    // Both the pointer and the ID are kept, and a null entry stores ID -1.
    EntryID = entry ? entry->GetID() : -1;
}

TLookupItem* TLookupFilterField::FindEntry() const
{
    TRootItem* root = GetRoot();
    TLookupList* list = root ? root->LookupListForField(Field) : nullptr;
    // The entry is found again by EntryID in the field's current lookup list. The result is null
    // when there is no root, no list or no entry with that ID.
    return list ? static_cast<TLookupItem*>(list->FindByID(EntryID)) : nullptr;
}

QString TLookupFilterField::GetDescription() const
{
    return QStringLiteral("(%1 is %2)").arg(FieldName(), GetValueText());
}

QString TLookupFilterField::GetValueText() const
{
    // The pointer is used when set; otherwise the entry is looked up by ID, and one that cannot be
    // found is shown as "[item not found]".
    TLookupItem* entry = Entry ? Entry : FindEntry();
    return entry ? entry->GetDisplayText() : QStringLiteral("[item not found]");
}

bool TLookupFilterField::Matches(TDataItem* item, bool)
{
    // Matching uses only the Entry pointer, not EntryID.
    return item->HasLookupItem(Field, Entry, true, false);
}

std::unique_ptr<TDataItem> TLookupFilterField::CreateNew(TDataObject* parent, TDataObject*) const
{
    return std::make_unique<TLookupFilterField>(parent, nullptr);
}

std::unique_ptr<TDataItem> TLookupFilterField::Clone(TDataObject* parent, TDataObject* container, bool keepID)
{
    auto copy = TFilterField::Clone(parent, container, keepID);
    auto& condition = static_cast<TLookupFilterField&>(*copy);
    // The copy looks its entry up by ID through its own root, so in another collection it points
    // at that collection's entry with the same ID.
    condition.EntryID = EntryID;
    condition.Entry = condition.FindEntry();
    return copy;
}

// ---------------------------------------------------------------------------------------------------
// Ranged conditions

QString TRangedFilterField::GetValueText() const
{
    // Both bounds open describes no restriction, not a value below every other.
    const QString lower = BoundText(1);
    // With only a lower bound of 5 this gives the lower text, such as "<LowerWord> 5". With bounds
    // 5 and 10 it gives "Between 5 and 10".
    const QString upper = BoundText(2);
    if (lower.isEmpty() && upper.isEmpty())
        return QStringLiteral("N/A");
    if (!lower.isEmpty() && !upper.isEmpty())
        return QStringLiteral("Between %1 and %2").arg(lower, upper);
    return lower.isEmpty() ? GetUpperText() : GetLowerText();
}

QString TRangedFilterField::GetLowerText() const
{
    const QString lower = BoundText(1);
    // An open bound gives empty text, which GetValueText uses to pick its case.
    return lower.isEmpty() ? QString() : LowerWord() + QLatin1Char(' ') + lower;
}

QString TRangedFilterField::GetUpperText() const
{
    const QString upper = BoundText(2);
    return upper.isEmpty() ? QString() : UpperWord() + QLatin1Char(' ') + upper;
}

QString TIntegerFilterField::BoundText(int bound) const
{
    // Bound 1 is the lower bound, and any other number selects the upper bound. A value of -1
    // means open.
    const qint32 value = bound == 1 ? IntValue1 : IntValue2;
    return value == -1 ? QString() : QString::number(value);
}

bool TIntegerFilterField::Matches(TDataItem* item, bool)
{
    const qint32 value = item->GetValueAsInteger(Field);
    // Both bounds are inclusive, and an open bound is skipped. With IntValue1 5 and IntValue2 -1,
    // the value 7 matches and 4 does not.
    return !(IntValue1 != -1 && value < IntValue1) && !(IntValue2 != -1 && value > IntValue2);
}

void TIntegerFilterField::WriteToSettings(TSettingsStore& settings, const QString& key) const
{
    TFilterField::WriteToSettings(settings, key);
    settings.WriteInteger(key, QStringLiteral("IntValue1"), IntValue1);
    settings.WriteInteger(key, QStringLiteral("IntValue2"), IntValue2);
}

void TIntegerFilterField::ReadFromSettings(TSettingsStore& settings, const QString& key)
{
    // A missing key reads as -1, which leaves that bound open.
    IntValue1 = settings.ReadInteger(key, QStringLiteral("IntValue1"), -1);
    IntValue2 = settings.ReadInteger(key, QStringLiteral("IntValue2"), -1);
}

std::unique_ptr<TDataItem> TIntegerFilterField::CreateNew(TDataObject* parent, TDataObject*) const
{
    return std::make_unique<TIntegerFilterField>(parent, nullptr);
}

std::unique_ptr<TDataItem> TIntegerFilterField::Clone(TDataObject* parent, TDataObject* container,
                                                      bool keepID)
{
    auto copy = TFilterField::Clone(parent, container, keepID);
    auto& condition = static_cast<TIntegerFilterField&>(*copy);
    condition.IntValue1 = IntValue1;
    condition.IntValue2 = IntValue2;
    return copy;
}

QString TDateFilterField::BoundText(int bound) const
{
    const double value = bound == 1 ? DateValue1 : DateValue2;
    // -1 is an open bound. Any other value is shown as a day by DayNumberText.
    return value == -1 ? QString() : DayNumberText(value);
}

bool TDateFilterField::Matches(TDataItem* item, bool)
{
    // Both the item's date and the bounds are cut to whole days. An upper bound of 45000.7
    // therefore admits every time on day 45000.
    const double day = std::trunc(item->GetValueAsDate(Field));
    return (DateValue1 == -1 || day >= std::trunc(DateValue1))
           && (DateValue2 == -1 || day <= std::trunc(DateValue2));
}

void TDateFilterField::WriteToSettings(TSettingsStore& settings, const QString& key) const
{
    TFilterField::WriteToSettings(settings, key);
    settings.WriteDate(key, QStringLiteral("DateValue1"), DateValue1);
    settings.WriteDate(key, QStringLiteral("DateValue2"), DateValue2);
}

void TDateFilterField::ReadFromSettings(TSettingsStore& settings, const QString& key)
{
    // Bound turns a stored NaN or infinity into -1, so such a value reads back as an open bound.
    DateValue1 = Bound(settings.ReadDate(key, QStringLiteral("DateValue1"), -1));
    DateValue2 = Bound(settings.ReadDate(key, QStringLiteral("DateValue2"), -1));
}

std::unique_ptr<TDataItem> TDateFilterField::CreateNew(TDataObject* parent, TDataObject*) const
{
    return std::make_unique<TDateFilterField>(parent, nullptr);
}

std::unique_ptr<TDataItem> TDateFilterField::Clone(TDataObject* parent, TDataObject* container, bool keepID)
{
    auto copy = TFilterField::Clone(parent, container, keepID);
    auto& condition = static_cast<TDateFilterField&>(*copy);
    condition.DateValue1 = DateValue1;
    condition.DateValue2 = DateValue2;
    return copy;
}

QString TFloatFilterField::BoundText(int bound) const
{
    const double value = bound == 1 ? FloatValue1 : FloatValue2;
    return value == -1 ? QString() : Number(value);
}

bool TFloatFilterField::Matches(TDataItem* item, bool)
{
    const double value = item->GetValueAsFloat(Field);
    // The bounds are inclusive and compared exactly, with no tolerance. A bound of exactly -1
    // counts as open.
    return (FloatValue1 == -1 || value >= FloatValue1) && (FloatValue2 == -1 || value <= FloatValue2);
}

void TFloatFilterField::WriteToSettings(TSettingsStore& settings, const QString& key) const
{
    TFilterField::WriteToSettings(settings, key);
    settings.WriteFloat(key, QStringLiteral("FloatValue1"), FloatValue1);
    settings.WriteFloat(key, QStringLiteral("FloatValue2"), FloatValue2);
}

void TFloatFilterField::ReadFromSettings(TSettingsStore& settings, const QString& key)
{
    FloatValue1 = Bound(settings.ReadFloat(key, QStringLiteral("FloatValue1"), -1));
    FloatValue2 = Bound(settings.ReadFloat(key, QStringLiteral("FloatValue2"), -1));
}

std::unique_ptr<TDataItem> TFloatFilterField::CreateNew(TDataObject* parent, TDataObject*) const
{
    return std::make_unique<TFloatFilterField>(parent, nullptr);
}

std::unique_ptr<TDataItem> TFloatFilterField::Clone(TDataObject* parent, TDataObject* container, bool keepID)
{
    auto copy = TFilterField::Clone(parent, container, keepID);
    auto& condition = static_cast<TFloatFilterField&>(*copy);
    condition.FloatValue1 = FloatValue1;
    condition.FloatValue2 = FloatValue2;
    return copy;
}

// ---------------------------------------------------------------------------------------------------
// Yes/no conditions

QString TBoolFilterField::GetDescription() const
{
    return QStringLiteral("(%1 is %2)").arg(FieldName(), GetValueText());
}

QString TBoolFilterField::GetValueText() const
{
    // 0 and 1 are No and Yes. Any other value is described as "Yes or No".
    switch (BoolValue) {
    case 0:
        return QStringLiteral("No");
    case 1:
        return QStringLiteral("Yes");
    default:
        return QStringLiteral("Yes or No");
    }
}

bool TBoolFilterField::Matches(TDataItem* item, bool) { return item->GetValueAsBoolean(Field) == BoolValue; }

void TBoolFilterField::WriteToSettings(TSettingsStore& settings, const QString& key) const
{
    TFilterField::WriteToSettings(settings, key);
    settings.WriteInteger(key, QStringLiteral("BoolValue"), BoolValue);
}

void TBoolFilterField::ReadFromSettings(TSettingsStore& settings, const QString& key)
{
    // A missing value reads as 2.
    BoolValue = settings.ReadInteger(key, QStringLiteral("BoolValue"), 2, 0, 2);
}

std::unique_ptr<TDataItem> TBoolFilterField::CreateNew(TDataObject* parent, TDataObject*) const
{
    return std::make_unique<TBoolFilterField>(parent, nullptr);
}

std::unique_ptr<TDataItem> TBoolFilterField::Clone(TDataObject* parent, TDataObject* container, bool keepID)
{
    auto copy = TFilterField::Clone(parent, container, keepID);
    static_cast<TBoolFilterField&>(*copy).BoolValue = BoolValue;
    return copy;
}

// ---------------------------------------------------------------------------------------------------
// TFilterFieldRefList

bool TFilterFieldRefList::Matches(TDataItem* item) const
{
    // An inactive filter lets every item through.
    if (!IsActive())
        return true;
    // With OR, the first matching condition returns true. With AND, the first failing condition
    // returns false: for results [true, false], index 1 gives false == any and returns false. With
    // no conditions, AND gives true and OR gives false.
    const bool any = Combination == 1;
    for (int i = 0; i < Count(); ++i)
        if (Condition(i)->Matches(item, CaseSensitive) == any)
            return any;
    return !any;
}

QString TFilterFieldRefList::GetDescription() const
{
    // An empty list is described as "[None]". Otherwise the condition texts are joined with the
    // word for the combination.
    if (IsEmpty())
        return QStringLiteral("[None]");
    QStringList parts;
    for (int i = 0; i < Count(); ++i)
        parts << Condition(i)->GetDescription();
    return parts.join(Combination == 1 ? QLatin1String(" OR ") : QLatin1String(" AND "));
}

void TFilterFieldRefList::ReadFromSettings(TSettingsStore& settings, const QString& key)
{
    // The count is read before the entries. Combination is forced to 0 or 1, and the filter comes
    // back disabled.
    const int count = StoredCount(settings, key);
    Combination = settings.ReadInteger(key, QStringLiteral("Combination"), 0) == 1 ? 1 : 0;
    CaseSensitive = settings.ReadBool(key, QStringLiteral("CaseSensitive"), false);
    Enabled = false;
    for (int i = 0; i < count; ++i) {
        // An entry whose field cannot be found is skipped, so fewer conditions may be read than
        // were stored. Read conditions are appended to whatever the list already holds.
        TDataField* field = StoredField(settings, EntryKey(key, i));
        if (!field)
            continue;
        std::unique_ptr<TFilterField> condition = field->CreateFilterField();
        condition->ReadFromSettings(settings, EntryKey(key, i));
        Add(condition.release());
    }
}

void TFilterFieldRefList::WriteToSettings(TSettingsStore& settings, const QString& key)
{
    // Entry keys use indices 0 to Count-1, the same scheme ReadFromSettings walks.
    settings.WriteInteger(key, QStringLiteral("Combination"), Combination);
    settings.WriteBool(key, QStringLiteral("CaseSensitive"), CaseSensitive);
    for (int i = 0; i < Count(); ++i)
        Condition(i)->WriteToSettings(settings, EntryKey(key, i));
    settings.WriteInteger(key, QStringLiteral("Count"), Count());
}

// ---------------------------------------------------------------------------------------------------
// TFilterPass

TFilterPass::TFilterPass(TFilterFieldRefList& filter) : FFilter(filter)
{
    // Each condition begins with the list's CaseSensitive. The list must outlive the pass and keep
    // the same conditions until the destructor ends them.
    for (int i = 0; i < FFilter.Count(); ++i)
        FFilter.Condition(i)->BeginMatching(FFilter.CaseSensitive);
}

TFilterPass::~TFilterPass()
{
    // Ending each condition drops its set of matching entries, and later matches go back to
    // testing text.
    for (int i = 0; i < FFilter.Count(); ++i)
        FFilter.Condition(i)->EndMatching();
}
