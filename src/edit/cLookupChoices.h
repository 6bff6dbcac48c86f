#pragma once
// The entries of one pick list as an edit dialog offers them: one row per entry in sort order, the
// typed text of a combo box matched back to its entry, and completions while typing. Built once per
// list and dialog, and shared by every combo box and grid editor on that list.

#include <QAbstractListModel>
#include <QHash>
#include <QStringList>

class TLookupItem;
class TLookupList;

class TLookupChoices : public QAbstractListModel {
public:
    explicit TLookupChoices(TLookupList& list, QObject* parent = nullptr);

    TLookupList& List() const { return FList; }
    // Reads the list again, after an entry was added, renamed or removed.
    void Refill();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    QString Text(int row) const { return FTexts.at(row); }
    TLookupItem* Entry(int row) const { return FEntries.at(row); }
    // The row of `entry`; -1 for none or an entry the list does not hold.
    int RowOf(const TLookupItem* entry) const { return entry ? FRowOf.value(entry, -1) : -1; }
    // The row whose text is `text` regardless of letter case and outer blanks; -1 when there is none.
    int FindText(const QString& text) const;
    // At most `limit` rows for a typed text: the rows that begin with it, then the rows with a later
    // word that begins with it, each group in list order.
    QList<int> Completions(const QString& typed, int limit) const;

private:
    TLookupList& FList;
    QStringList FTexts;
    QList<TLookupItem*> FEntries;
    QStringList FFolded;
    QHash<QString, int> FRowOfFolded;
    QHash<const TLookupItem*, int> FRowOf;
};

// How a dialog's texts become entries when it writes its values: for real, where a new name is added
// to its pick list, or only to compare with the item as it was, where a new name gives a stand-in
// entry that no list holds (so a cancelled dialog adds nothing to any list).
class TEntryResolver {
public:
    enum TMode { Commit, Probe };
    explicit TEntryResolver(TMode mode) : FMode(mode) {}
    ~TEntryResolver();
    TEntryResolver(const TEntryResolver&) = delete;
    TEntryResolver& operator=(const TEntryResolver&) = delete;

    TMode Mode() const { return FMode; }
    // A name typed for a value of `list`: its entry, made when the list has none; blank gives none.
    TLookupItem* Resolve(TLookupList& list, const QString& text);
    // The combo rule: a row of `choices` shown with that text, else as Resolve.
    TLookupItem* Resolve(const TLookupChoices& choices, const QString& text);

private:
    TMode FMode;
    QList<TLookupItem*> FStandIns;
};
