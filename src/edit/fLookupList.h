#pragma once
// The pick-list manager "Manage Lookup Lists": one pick list at a time with its usage, entries added,
// edited, removed and merged, likely duplicates found; the rules live in TLookupManager.

#include <QAbstractTableModel>
#include <QDialog>
#include <memory>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QSplitter;
class QStatusBar;
class QToolBar;
class QToolButton;
class QTreeView;
class TDataItem;
class TLookupItem;
class TLookupListInfo;
class TLookupManager;
class TRootItem;

// The rows of the manager's lists, read on demand: all entries of the list, or the merge list.
class TLookupRowsModel : public QAbstractTableModel {
public:
    TLookupRowsModel(TLookupManager& manager, bool mergeList, QObject* parent);
    void Reset();
    TLookupItem* Entry(int row) const;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    TLookupManager& FManager;
    bool FMergeList;
};

class TfmLookupListBase : public QDialog {
    Q_OBJECT

public:
    TfmLookupListBase(QWidget* owner, TRootItem& root);
    ~TfmLookupListBase() override;

    // Runs the manager on `record` (none: the list shown last); whether anything changed. Items outside
    // the collection that refer to its entries (a book being edited) follow merges too.
    static bool ManageLookupList(QWidget* owner, TRootItem& root, TLookupListInfo* record,
                                 const QList<TDataItem*>& otherHolders = {});

    TLookupManager& Manager() const { return *FManager; }
    void ShowList(TLookupListInfo& record);
    QList<TLookupItem*> SelectedEntries() const;
    void SelectEntry(TLookupItem* entry);

    void acAddItemExecute();
    void acEditItemExecute();
    void acRemoveItemsExecute();
    void acSelectUnusedExecute();
    void acRefreshExecute();
    void acAddToMergeExecute();
    void acMergeToExecute();
    void acClearMergeExecute();
    void acFindDuplicatesExecute();
    void acMergeGroupsExecute();

    QToolBar* tbLookup;
    QToolButton* btLists;
    QMenu* pmLists;
    QLabel* laList;
    QTreeView* lvLookup;
    QTreeView* lvMerge;
    QListWidget* lvDuplicates;
    QLabel* laMergeEffect;
    QSplitter* pnSplit;
    QWidget* pnMerge;
    QStatusBar* sbStatus;
    QLabel* pnCount;
    QLabel* pnSearch;
    QAction *acAddItem, *acEditItem, *acRemoveItems, *acSelectUnused, *acRefresh, *acClose;
    QAction *acAddToMerge, *acMergeTo, *acClearMerge, *acFindDuplicates, *acMergeGroups;

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildListsMenu();
    void RefreshRows(TLookupItem* select);
    void ApplyColumns();
    void StoreColumnWidths();
    void UpdateActions();
    void Merged();
    void TypeAhead(const QString& text);

    TRootItem& FRoot;
    std::unique_ptr<TLookupManager> FManager;
    TLookupRowsModel* FRows;
    TLookupRowsModel* FMergeRows;
    QList<TDataItem*> FOtherHolders;
    QString FSearch;
};
