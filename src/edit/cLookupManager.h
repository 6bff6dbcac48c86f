#pragma once
// The pick-list manager without its window: which list it shows under which name and columns, the
// usage of every entry, the sorted rows, adding, removing, selecting unused entries, finding likely
// duplicates and merging entries into one; and the entry editors' rules (sort text, the two
// "Generate" directions, the duplicate refusal, writing the entry back).

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TColumnFieldRefList;
class TDataField;
class TDataItem;
class TDataRefList;
class TLookupItem;
class TLookupList;
class TLookupListInfo;
class TRootItem;
class TSettingsStore;

// The name of a pick list: the current names of the fields it serves, joined by "\", without "&".
QString LookupListName(const TRootItem& root, const TLookupListInfo& record);
// Counts, for every entry of the record's list, the books, sections, series and loan records (returned
// ones too) that refer to it.
void CountListUsage(TRootItem& root, const TLookupListInfo& record);
// The key under which likely duplicates meet: letter case, accents, punctuation, the spacing of initials,
// "Last, First" against "First Last" and a leading article set aside.
QString DuplicateKey(const QString& name);

// One group of entries that look like the same value.
struct TDuplicateGroup {
    QList<TLookupItem*> Entries;  // the most used first
    int Usage = 0;                // books, sections and other holders of them all
};

class TLookupManager {
public:
    explicit TLookupManager(TRootItem& root);
    ~TLookupManager();

    TRootItem& Root() const { return FRoot; }
    // The record with the stored key, else the first one.
    TLookupListInfo* RecordWithKey(int key) const;
    // The pick-list groups with their records, groups in their order, records by caption.
    QList<std::pair<QString, QList<TLookupListInfo*>>> ListsMenu() const;

    // Shows `record`: counts usage, takes its columns and sorts (keeping the sort field when the new
    // columns have it).
    void Open(TLookupListInfo& record);
    TLookupListInfo* Record() const { return FRecord; }
    TLookupList& List() const;
    QString ListName() const;
    TColumnFieldRefList& Columns() const;
    // Column widths kept per list name; absurd stored values give the defaults.
    void LoadWidths(const TSettingsStore& settings);
    void SaveWidths(TSettingsStore& settings) const;

    int RowCount() const;
    TLookupItem* Row(int row) const;
    int RowOf(const TLookupItem* entry) const;
    QString Text(int row, int column) const;
    const TDataField* SortField() const { return FSortField; }
    int SortOrder() const { return FSortOrder; }
    // A header click: the sort column again reverses, another sorts ascending by it.
    void SortByColumn(int column);
    void Sort();
    // Counts the usage again and re-reads the rows (Refresh).
    void Recount();
    // The first row whose sort-column text begins with `typed`, ignoring case; -1 when none.
    int FindRow(const QString& typed) const;
    QString CountText() const;

    // A new entry in the list, for the editor; Discard takes it out again when the editor is cancelled.
    TLookupItem* NewEntry();
    void Discard(TLookupItem* entry);
    // After an entry was added or edited: the list and the rows in order again.
    void EntryChanged();
    // Removes the entries nothing refers to; for the others `refused` is called with the text to show.
    // Whether any was removed.
    bool Remove(const QList<TLookupItem*>& entries, const std::function<void(const QString&)>& refused);
    static QString RemoveQuestion(const QList<TLookupItem*>& entries);
    QList<int> UnusedRows() const;
    static QString UnusedMessage(int count);

    // The merge list: entries that "Merge To" folds into one target.
    const QList<TLookupItem*>& MergeList() const { return FMergeList; }
    void AddToMerge(const QList<TLookupItem*>& entries);
    void ClearMergeList() { FMergeList.clear(); }
    bool CanMergeTo(const TLookupItem* target) const;
    // What a merge into `target` would change: entries removed and books touched.
    std::pair<int, int> MergeEffect(const TLookupItem* target) const;
    // Every reference to a merge-list entry becomes a reference to `target`; the entries go.
    void MergeTo(TLookupItem* target);

    QList<TDuplicateGroup> FindDuplicates() const;

    bool Changed = false;
    // Items outside the collection that refer to its entries (a copy of a book being edited): merges
    // re-point them too.
    QList<TDataItem*> OtherHolders;

private:
    void CollectRows();

    TRootItem& FRoot;
    TLookupListInfo* FRecord = nullptr;
    std::unique_ptr<TDataRefList> FRows;
    const TDataField* FSortField = nullptr;
    int FSortOrder = 1;
    QList<TLookupItem*> FMergeList;
};

// What an entry editor shows and edits, as plain values.
struct TEntryValues {
    QString DisplayName;
    QString Name;
    QString Article;
    QString FirstName;
    QString URL;
    qint32 NumberOfIssues = 0;
    QString Frequency;
    bool Complete = false;
    QString ISSN;
};

// Which parts an entry editor offers, by the entry's class.
enum class TEntryKind { Plain, Sort, URL, Person, Series };

class TEntryEdit {
public:
    TEntryEdit(TLookupList& list, TLookupItem& entry);
    ~TEntryEdit();

    TEntryKind Kind() const { return FKind; }
    TEntryValues Load() const;
    QString SortText(const TEntryValues& values) const;
    // "Generate": the display name from the parts, or the parts from the display name.
    TEntryValues NameFromParts(const TEntryValues& values) const;
    TEntryValues PartsFromName(const TEntryValues& values) const;
    // "%s is already in the list." when another entry is the same; else empty.
    QString Refusal(const TEntryValues& values) const;
    // Writes the values into the entry; the list re-sorts it.
    void Commit(const TEntryValues& values);

    // The Frequency list of a series editor.
    TLookupList* FrequencyList() const;
    // An ISSN mask left without a digit or letter is no ISSN.
    static QString StoredIssn(const QString& masked);

private:
    std::unique_ptr<TLookupItem> Scratch(const TEntryValues& values, bool commitFrequency) const;
    void Fill(TLookupItem& target, const TEntryValues& values, bool commitFrequency) const;
    static TEntryValues Values(const TLookupItem& entry);

    TLookupList& FList;
    TLookupItem& FEntry;
    TEntryKind FKind;
};

// Tells the views that show a collection's entries that a pick list is about to change (they let go of
// rows that may point at entries about to go) and that it changed (they rebuild, and the change is saved).
class TLookupListNotifier {
public:
    using THandler = std::function<void()>;
    // The handlers of `owner`, which must take them away (ClearHandlers) before it goes.
    static void SetHandlers(const void* owner, THandler aboutToChange, THandler changed);
    // Takes away the handlers when `owner` set them; another owner's stay.
    static void ClearHandlers(const void* owner);
    static void AboutToChange();
    static void Changed();
};
