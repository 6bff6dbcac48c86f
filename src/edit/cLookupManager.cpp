/*
 * Runs the pick-list manager and the entry editors without a window. Open records the list, counts
 * usage and fills the sorted row references; every call that edits the list ends by re-reading
 * those rows, so row indices are valid only until the next such call. The merge list collects
 * entries that MergeTo re-points to one target in the collection and in OtherHolders, then frees
 * them and counts again. TEntryEdit works on scratch entries filled from plain values, so
 * generating names, sort texts and the duplicate check leave the real entry alone until Commit. A
 * single process-wide pair of handlers tells views about list changes.
 */
#include "edit/cLookupManager.h"

#include "book/cBookDataBase.h"
#include "edit/cLookupChoices.h"
#include "model/cDataText.h"
#include "model/cData_FieldRefs.h"
#include "platform/Messenger.h"
#include "platform/SettingsStore.h"

#include <QHash>
#include <algorithm>

namespace {

// Settings section under which column widths are stored, one key per list name.
const QString Section = QStringLiteral("fmLookupList");

// Stored widths outside 10 to 2000 are ignored and the column keeps its current width.
constexpr int MinWidth = 10;
constexpr int MaxWidth = 2000;

}  // namespace

QString LookupListName(const TRootItem&, const TLookupListInfo& record)
{
    // The root is not needed; the name comes from the record alone.
    return record.GetFieldNamesPlain();
}

void CountListUsage(TRootItem& root, const TLookupListInfo& record)
{
    root.CountUsageAll(record);
    // Holders that are not books: series keep a frequency, loan records a borrower.
    for (int id : record.FieldIDs) {
        // Each series entry that has a frequency adds one to that frequency entry, and the cast
        // requires the series list to hold only series items. A loan record counts for its
        // borrower when it has no item or is not that item's current loan, so a current loan is
        // not counted twice.
        if (id == bfFrequency)
            if (TLookupList* series = root.LookupListForFieldID(bfSeries))
                for (TDataItem* entry : *series)
                    if (TLookupItem* frequency = static_cast<TSeriesLookupItem*>(entry)->Frequency)
                        ++frequency->UsageCount;
        // The books count their current loans; the other records, returned ones, count here.
        if (id == fiLoanedTo)
            for (TDataItem* each : *root.Loans)
                if (auto* loan = static_cast<TLoanInfo*>(each);
                    loan->LoanedTo && (!loan->Item || loan->Item->CurrentLoan != loan))
                    ++loan->LoanedTo->UsageCount;
    }
}

namespace {

struct TKeyWord {
    QString Text;
    // Holds one word for DuplicateKey: its case-folded letters and digits, plus whether a dot
    // followed it.
    bool Abbreviated = false;  // written with a dot: an initial, never an article
};

// The words of a text without accents, case and punctuation; initials run together ("J.R.R.") part.
QList<TKeyWord> Words(QStringView text)
{
    QList<TKeyWord> words;
    TKeyWord word;
    // Pushes only non-empty words and resets the flag too, so runs of separators add nothing.
    auto flush = [&] {
        if (!word.Text.isEmpty())
            words << word;
        word = {};
    };
    // Compatibility decomposition splits accented letters into a base letter and combining marks;
    // skipping the marks turns "é" into "e".
    for (QChar c : text.toString().normalized(QString::NormalizationForm_KD)) {
        if (c.isMark())
            continue;
        if (c.isLetterOrNumber()) {
            word.Text += c.toCaseFolded();
            continue;
        }
        // Any other character ends the current word, and a dot marks that word as abbreviated.
        // "J.R.R. Tolkien" gives "j", "r", "r" (all abbreviated) and "tolkien"; the blank after
        // the last dot meets an empty word, which flush drops.
        word.Abbreviated = word.Abbreviated || c == QLatin1Char('.');
        flush();
    }
    flush();
    return words;
}

bool IsArticle(const TKeyWord& word)
{
    // Only the English "the", "a" and "an" count, and never when written with a dot, so the
    // initial "A." stays.
    return !word.Abbreviated
           && (word.Text == QLatin1String("the") || word.Text == QLatin1String("a")
               || word.Text == QLatin1String("an"));
}

// The words of a name without its article: the first word of "The Hobbit", the part after the comma of
// "Hobbit, The".
QStringList KeyWords(const QString& name)
{
    // Only the first comma splits the name; later commas just separate words.
    const qsizetype comma = name.indexOf(QLatin1Char(','));
    QList<TKeyWord> words = Words(QStringView(name).left(comma < 0 ? name.size() : comma));
    QList<TKeyWord> after = comma < 0 ? QList<TKeyWord>() : Words(QStringView(name).mid(comma + 1));
    // A trailing article goes only when it is the sole word after the comma ("Hobbit, The" gives
    // "hobbit"), and a leading one only when there is no comma and another word follows, so "The"
    // alone stays "the".
    if (after.size() == 1 && IsArticle(after.first()))
        after.clear();
    else if (comma < 0 && words.size() > 1 && IsArticle(words.first()))
        words.removeFirst();
    QStringList texts;
    for (const TKeyWord& word : words + after)
        texts << word.Text;
    return texts;
}

}  // namespace

QString DuplicateKey(const QString& name)
{
    // "Tolkien, J.R.R." and "J. R. R. Tolkien" both give "j r r tolkien". A name with no letter or
    // digit gives an empty key.
    QStringList words = KeyWords(name);
    // "Last, First" and "First Last" meet when the words are taken in one order.
    std::sort(words.begin(), words.end());
    return words.join(QLatin1Char(' '));
}

// ---------------------------------------------------------------------------------------------------

TLookupManager::TLookupManager(TRootItem& root) : FRoot(root), FRows(std::make_unique<TDataRefList>()) {}

// Defined here rather than in the header so that the owned TDataRefList is a complete type where
// it is destroyed.
TLookupManager::~TLookupManager() = default;

// A linear search by ID; with no records at all the result is null.
TLookupListInfo* TLookupManager::RecordWithKey(int key) const
{
    const TLookupListInfoList& records = FRoot.MetaInfo->LookupLists;
    for (int i = 0; i < records.Count(); ++i)
        if (records.Row(i)->ID == key)
            return records.Row(i);
    return records.Count() > 0 ? records.Row(0) : nullptr;
}

QList<std::pair<QString, QList<TLookupListInfo*>>> TLookupManager::ListsMenu() const
{
    QList<std::pair<QString, QList<TLookupListInfo*>>> groups;
    // Groups are made from the group names in their stored order, and a record's Group is an index
    // into them; records with an index out of range appear in no group.
    for (const QString& name : FRoot.MetaInfo->LookupGroups)
        groups.append({name, {}});
    const TLookupListInfoList& records = FRoot.MetaInfo->LookupLists;
    for (int i = 0; i < records.Count(); ++i)
        if (TLookupListInfo* record = records.Row(i); record->Group >= 0 && record->Group < groups.size())
            groups[record->Group].second << record;
    for (auto& group : groups)
        std::sort(group.second.begin(), group.second.end(), [this](auto* a, auto* b) {
            // Comparing UTF-8 bytes sorts by code point and by case, so "Zebra" comes before
            // "apple".
            return LookupListName(FRoot, *a).toUtf8() < LookupListName(FRoot, *b).toUtf8();
        });
    return groups;
}

void TLookupManager::Open(TLookupListInfo& record)
{
    // Every other member that reads the list, its name or its columns dereferences FRecord, so
    // Open must come first.
    FRecord = &record;
    // The merge list held entries of the previous list.
    FMergeList.clear();
    CountListUsage(FRoot, record);
    TColumnFieldRefList& columns = Columns();
    // The sort field stays only when the new columns still show it; otherwise the list sorts
    // ascending by sort name.
    if (!FSortField || columns.IndexOfField(FSortField) < 0) {
        FSortField = FRoot.FieldByID(fiSortName);
        FSortOrder = 1;
    }
    CollectRows();
}

TLookupList& TLookupManager::List() const { return *FRecord->List; }

QString TLookupManager::ListName() const { return LookupListName(FRoot, *FRecord); }

TColumnFieldRefList& TLookupManager::Columns() const
{
    // The columns belong to the field of the record's first field ID, and the cast requires that
    // field to be a lookup data field.
    auto* field = static_cast<TLookupDataField*>(FRoot.FieldByID(FRecord->FieldIDs.value(0)));
    return field->GetColumns();
}

void TLookupManager::LoadWidths(const TSettingsStore& settings)
{
    // The key is built from the list's current name, so after a field is renamed the widths are
    // read from a different key and the columns keep their present widths.
    const QString key = Section + QStringLiteral("\\Columns\\") + ListName();
    TColumnFieldRefList& columns = Columns();
    for (int i = 0; i < columns.Count(); ++i) {
        TColumnField* column = columns.Column(i);
        const int width = settings.ReadInteger(key, column->Field->Name, column->Width);
        // The current width is both the default read and the fallback, so a stored 5 or 5000
        // leaves it unchanged.
        column->Width = width >= MinWidth && width <= MaxWidth ? width : column->Width;
    }
}

void TLookupManager::SaveWidths(TSettingsStore& settings) const
{
    const QString key = Section + QStringLiteral("\\Columns\\") + ListName();
    const TColumnFieldRefList& columns = Columns();
    for (int i = 0; i < columns.Count(); ++i)
        settings.WriteInteger(key, columns.Column(i)->Field->Name, columns.Column(i)->Width);
}

void TLookupManager::CollectRows()
{
    // The rows are rebuilt from the list in list order and only then sorted.
    FRows->Clear();
    FRows->SetCapacity(List().Count());
    for (TDataItem* entry : List())
        FRows->Add(entry);
    Sort();
}

void TLookupManager::Sort()
{
    // Without a sort field the rows stay in list order.
    if (FSortField)
        FRows->SortByFields({TSortKey{FSortField, FSortOrder}});
}

void TLookupManager::Recount()
{
    CountListUsage(FRoot, *FRecord);
    CollectRows();
}

int TLookupManager::RowCount() const { return FRows->Count(); }

TLookupItem* TLookupManager::Row(int row) const { return static_cast<TLookupItem*>(FRows->Items(row)); }

int TLookupManager::RowOf(const TLookupItem* entry) const { return FRows->IndexOf(entry); }

QString TLookupManager::Text(int row, int column) const
{
    return Row(row)->GetValueAsString(Columns().Column(column)->Field);
}

void TLookupManager::SortByColumn(int column)
{
    const TDataField* field = Columns().Column(column)->Field;
    // Clicking the same column twice goes from 1 to -1 and back; another column always starts at
    // 1.
    FSortOrder = field == FSortField ? -FSortOrder : 1;
    FSortField = field;
    Sort();
}

int TLookupManager::FindRow(const QString& typed) const
{
    // The rows are scanned in their current order, so the first match is the one shown highest; an
    // empty text gives -1 rather than row 0.
    if (typed.isEmpty() || !FSortField)
        return -1;
    for (int row = 0; row < RowCount(); ++row)
        if (Row(row)->GetValueAsString(FSortField).startsWith(typed, Qt::CaseInsensitive))
            return row;
    return -1;
}

QString TLookupManager::CountText() const { return QStringLiteral("%1 items").arg(RowCount()); }

// The rows are not re-read here, so the new entry gets a row only with EntryChanged, or is dropped
// with Discard.
TLookupItem* TLookupManager::NewEntry() { return static_cast<TLookupItem*>(List().NewItem()); }

void TLookupManager::Discard(TLookupItem* entry)
{
    // An entry that is not in the list frees nothing, but the rows are re-read anyway.
    if (const int at = List().IndexOf(entry); at >= 0)
        List().FreeAt(at);
    CollectRows();
}

void TLookupManager::EntryChanged()
{
    Changed = true;
    CollectRows();
}

QString TLookupManager::RemoveQuestion(const QList<TLookupItem*>& entries)
{
    // One entry is named in the question; any other count, zero included, is asked about by
    // number.
    if (entries.size() == 1)
        return QStringLiteral("Are you sure you want to remove item \"%1\"?")
            .arg(entries.first()->GetDisplayText());
    return QStringLiteral("Are you sure you want to remove the %1 selected items?").arg(entries.size());
}

bool TLookupManager::Remove(const QList<TLookupItem*>& entries,
                            const std::function<void(const QString&)>& refused)
{
    bool removed = false;
    for (TLookupItem* entry : entries) {
        // Usage is that of the last count, so it is as current as the last Open, Recount or merge.
        if (entry->UsageCount >= 1) {
            refused(QStringLiteral(
                        "The item\r\n\"%1\"\r\ncannot be removed because it is still in use. Use the Merge "
                        "function to merge this item with another item.")
                        .arg(entry->DisplayName));
            continue;
        }
        // The entry leaves the merge list before it is freed, so that list never keeps a freed
        // pointer.
        FMergeList.removeAll(entry);
        List().FreeAt(List().IndexOf(entry));
        removed = true;
    }
    // The list counts as changed and the rows are re-read even when every entry was refused.
    Changed = true;
    CollectRows();
    return removed;
}

// Row indices into the current sorted rows, valid until they are next re-read.
QList<int> TLookupManager::UnusedRows() const
{
    QList<int> rows;
    for (int row = 0; row < RowCount(); ++row)
        if (Row(row)->UsageCount == 0)
            rows << row;
    return rows;
}

QString TLookupManager::UnusedMessage(int count)
{
    return QStringLiteral(
               "Found and selected %1 unused items. Use \"Remove Selected Items (Del)\" to remove them "
               "from the list.")
        .arg(count);
}

void TLookupManager::AddToMerge(const QList<TLookupItem*>& entries)
{
    // Entries already on the merge list are skipped; the others keep the order in which they were
    // added.
    for (TLookupItem* entry : entries)
        if (!FMergeList.contains(entry))
            FMergeList << entry;
}

bool TLookupManager::CanMergeTo(const TLookupItem* target) const
{
    // Merging needs a target, something to merge, and a target that is not itself on the merge
    // list.
    return target && !FMergeList.isEmpty() && !FMergeList.contains(target);
}

std::pair<int, int> TLookupManager::MergeEffect(const TLookupItem* target) const
{
    int entries = 0;
    int books = 0;
    QList<const TDataField*> fields;
    for (int id : FRecord->FieldIDs)
        if (const TDataField* field = FRoot.FieldByID(id))
            fields << field;
    // The counts cover books in Items only. With merge list {A, B}, target C, one book holding A
    // and another holding both A and B, the result is 2 entries and 2 books, as each book counts
    // once.
    for (TLookupItem* entry : FMergeList)
        entries += entry != target;
    for (TDataItem* item : *FRoot.Items) {
        const bool touched = std::any_of(FMergeList.begin(), FMergeList.end(), [&](TLookupItem* entry) {
            return entry != target && std::any_of(fields.begin(), fields.end(), [&](const TDataField* field) {
                       return item->HasLookupItem(field, entry, false, true);
                   });
        });
        books += touched;
    }
    return {entries, books};
}

void TLookupManager::MergeTo(TLookupItem* target)
{
    // Nothing happens unless CanMergeTo allows it.
    if (!CanMergeTo(target))
        return;
    // Every reference re-pointed in one walk per field, then the merged entries go.
    TLookupReplacements replacements;
    for (TLookupItem* entry : std::as_const(FMergeList))
        if (entry != target)
            replacements.insert(entry, target);
    for (int id : FRecord->FieldIDs) {
        const TDataField* field = FRoot.FieldByID(id);
        // Field IDs with no field are skipped.
        if (!field)
            continue;
        FRoot.ReplaceLookupReferences(field, replacements);
        for (TDataItem* holder : std::as_const(OtherHolders))
            holder->ReplaceLookupItems(field, replacements);
    }
    // The merged entries are freed only after every field has been re-pointed; the target is not a
    // key and stays.
    for (auto it = replacements.cbegin(); it != replacements.cend(); ++it)
        List().FreeAt(List().IndexOf(it.key()));
    FMergeList.clear();
    Changed = true;
    // Re-pointing moved the usage to the target, so the counts are made again before the rows are
    // read.
    CountListUsage(FRoot, *FRecord);
    CollectRows();
}

QList<TDuplicateGroup> TLookupManager::FindDuplicates() const
{
    QHash<QString, QList<TLookupItem*>> byKey;
    // The order of first appearance keeps the groups in list order instead of hash order.
    QStringList order;
    for (TDataItem* item : List()) {
        auto* entry = static_cast<TLookupItem*>(item);
        const QString key = DuplicateKey(entry->DisplayName);
        // Names without any letter or digit give an empty key and never form a group.
        if (key.isEmpty())
            continue;
        QList<TLookupItem*>& group = byKey[key];
        if (group.isEmpty())
            order << key;
        group << entry;
    }
    QList<TDuplicateGroup> groups;
    for (const QString& key : order) {
        QList<TLookupItem*> entries = byKey.value(key);
        // A key held by one entry only is no duplicate.
        if (entries.size() < 2)
            continue;
        // A stable sort keeps entries with equal usage in list order behind the most used.
        std::stable_sort(entries.begin(), entries.end(),
                         [](auto* a, auto* b) { return a->UsageCount > b->UsageCount; });
        TDuplicateGroup group{entries, 0};
        for (TLookupItem* entry : entries)
            group.Usage += entry->UsageCount;
        groups << group;
    }
    return groups;
}

// ---------------------------------------------------------------------------------------------------
// Entry editors

namespace {

TEntryKind KindOf(const TLookupItem& entry)
{
    // The first matching class in this order decides, so a class that derives from several of
    // these gets the kind checked earliest.
    if (dynamic_cast<const TSeriesLookupItem*>(&entry))
        return TEntryKind::Series;
    if (dynamic_cast<const TPersonLookupItem*>(&entry))
        return TEntryKind::Person;
    if (dynamic_cast<const TURLLookupItem*>(&entry))
        return TEntryKind::URL;
    if (dynamic_cast<const TSortLookupItem*>(&entry))
        return TEntryKind::Sort;
    return TEntryKind::Plain;
}

}  // namespace

TEntryEdit::TEntryEdit(TLookupList& list, TLookupItem& entry)
    : FList(list), FEntry(entry), FKind(KindOf(entry))
{}

TEntryEdit::~TEntryEdit() = default;

TEntryValues TEntryEdit::Values(const TLookupItem& entry)
{
    TEntryValues values;
    values.DisplayName = entry.DisplayName;
    // The casts are independent, so an entry of a class derived from several of these fills each
    // matching group; a series without a frequency gives an empty frequency name.
    if (auto* sort = dynamic_cast<const TSortLookupItem*>(&entry)) {
        values.Name = sort->Name;
        values.Article = sort->Article;
    }
    if (auto* url = dynamic_cast<const TURLLookupItem*>(&entry))
        values.URL = url->URL;
    if (auto* person = dynamic_cast<const TPersonLookupItem*>(&entry))
        values.FirstName = person->FirstName;
    if (auto* series = dynamic_cast<const TSeriesLookupItem*>(&entry)) {
        values.NumberOfIssues = series->NumberOfIssues;
        values.Frequency = series->Frequency ? series->Frequency->DisplayName : QString();
        values.Complete = series->Complete;
        values.ISSN = series->ISSN;
    }
    return values;
}

TEntryValues TEntryEdit::Load() const { return Values(FEntry); }

TLookupList* TEntryEdit::FrequencyList() const
{
    TRootItem* root = FList.GetRoot();
    // Without a root there is no frequency list and the series editor gets null.
    return root ? root->LookupListForFieldID(bfFrequency) : nullptr;
}

QString TEntryEdit::StoredIssn(const QString& masked)
{
    // A mask with any letter or digit is kept as typed: "1234-____" stays, while a blank mask
    // "____-____" gives an empty ISSN.
    for (QChar c : masked)
        if (c.isLetterOrNumber())
            return masked;
    return {};
}

void TEntryEdit::Fill(TLookupItem& target, const TEntryValues& values, bool commitFrequency) const
{
    target.DisplayName = values.DisplayName;
    if (auto* sort = dynamic_cast<TSortLookupItem*>(&target)) {
        sort->Name = values.Name;
        sort->Article = values.Article;
    }
    if (auto* url = dynamic_cast<TURLLookupItem*>(&target))
        url->URL = values.URL;
    if (auto* person = dynamic_cast<TPersonLookupItem*>(&target))
        person->FirstName = values.FirstName;
    if (auto* series = dynamic_cast<TSeriesLookupItem*>(&target)) {
        series->NumberOfIssues = values.NumberOfIssues;
        series->Complete = values.Complete;
        series->ISSN = StoredIssn(values.ISSN);
        TLookupList* frequencies = FrequencyList();
        // Only a commit may add a new frequency to its list; otherwise the name is merely looked
        // up.
        if (frequencies && commitFrequency) {
            series->Frequency = frequencies->FindOrAdd(values.Frequency);
        } else if (frequencies) {
            // Comparing only: an unknown frequency is one no series has.
            const QString name = TrimControls(values.Frequency);
            // A blank frequency name gives no frequency.
            series->Frequency = name.isEmpty() ? nullptr : frequencies->FindByName(name);
            if (!series->Frequency && !name.isEmpty())
                series->Frequency = &FEntry;
        }
    }
}

std::unique_ptr<TLookupItem> TEntryEdit::Scratch(const TEntryValues& values, bool commitFrequency) const
{
    // The scratch is owned by the returned pointer, so it is destroyed when the caller lets it go.
    std::unique_ptr<TDataItem> made = FEntry.CreateNew(&FList, &FList);
    std::unique_ptr<TLookupItem> scratch(static_cast<TLookupItem*>(made.release()));
    Fill(*scratch, values, commitFrequency);
    return scratch;
}

QString TEntryEdit::SortText(const TEntryValues& values) const
{
    // Passing false keeps a new frequency name out of the frequency list while only a sort text is
    // built.
    return Scratch(values, false)->GetSortText();
}

TEntryValues TEntryEdit::NameFromParts(const TEntryValues& values) const
{
    std::unique_ptr<TLookupItem> scratch = Scratch(values, false);
    // Only the display name is taken from the rebuilt scratch; every other value is returned as
    // given.
    scratch->RebuildDisplayName();
    TEntryValues result = values;
    result.DisplayName = scratch->DisplayName;
    return result;
}

TEntryValues TEntryEdit::PartsFromName(const TEntryValues& values) const
{
    std::unique_ptr<TLookupItem> scratch = Scratch(values, false);
    scratch->ParseDisplayName();
    // The parse yields the name parts, and the URL and series values are copied back from the
    // input, so only the name fields come from the parse.
    TEntryValues parts = Values(*scratch);
    parts.URL = values.URL;
    parts.NumberOfIssues = values.NumberOfIssues;
    parts.Frequency = values.Frequency;
    parts.Complete = values.Complete;
    parts.ISSN = values.ISSN;
    return parts;
}

QString TEntryEdit::Refusal(const TEntryValues& values) const
{
    std::unique_ptr<TLookupItem> scratch = Scratch(values, false);
    // The edited entry itself is skipped, so saving it unchanged is never refused; the first equal
    // entry gives the message.
    for (TDataItem* other : FList)
        if (other != &FEntry && other->SameAs(scratch.get()))
            return QStringLiteral("%1 is already in the list.").arg(scratch->GetDisplayText());
    return {};
}

void TEntryEdit::Commit(const TEntryValues& values)
{
    // Committing may add a new frequency entry to the frequency list before the list learns of the
    // change.
    Fill(FEntry, values, true);
    FList.ItemChanged(&FEntry);
}

// ---------------------------------------------------------------------------------------------------

namespace {

// One slot for the whole process: the handlers of a single owner at a time.
struct TNotifierHandlers {
    const void* Owner = nullptr;
    TLookupListNotifier::THandler AboutToChange;
    TLookupListNotifier::THandler Changed;
};

TNotifierHandlers& Handlers()
{
    // A function-local static, built on first use.
    static TNotifierHandlers handlers;
    return handlers;
}

}  // namespace

void TLookupListNotifier::SetHandlers(const void* owner, THandler aboutToChange, THandler changed)
{
    // Replaces whatever another owner had set.
    Handlers() = {owner, std::move(aboutToChange), std::move(changed)};
}

void TLookupListNotifier::ClearHandlers(const void* owner)
{
    // When another owner has set handlers since, an earlier owner's call leaves them in place.
    if (Handlers().Owner == owner)
        Handlers() = {};
}

void TLookupListNotifier::AboutToChange()
{
    // Without a handler set, the notice is dropped.
    if (Handlers().AboutToChange)
        Handlers().AboutToChange();
}

void TLookupListNotifier::Changed()
{
    if (Handlers().Changed)
        Handlers().Changed();
}
