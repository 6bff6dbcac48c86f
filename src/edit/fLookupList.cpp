/*
 * Runs the modal window that manages one lookup list at a time: browse its entries, add, edit,
 * remove, select unused ones, and merge entries by hand or by detected duplicate groups.
 * TLookupManager owns the open list, its columns, sort order and merge list; two TLookupRowsModel
 * instances show its rows and its merge list, and are reset after each change instead of being
 * told about single rows. ManageLookupList is the entry point: it opens the given or last shown
 * list, runs the dialog and announces changes afterwards, while done writes column widths, the
 * list ID and the merge pane height back to the settings.
 */
#include "edit/fLookupList.h"

#include "app/cGatherixPrefs.h"
#include "app/dGlobal.h"
#include "app/fFormPlacement.h"
#include "edit/cLookupManager.h"
#include "edit/fLookupItem.h"
#include "model/cData_FieldRefs.h"
#include "platform/Messenger.h"
#include "platform/SettingsStore.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Settings section for the last shown list ID and the merge pane height; column widths go through
// the manager.
const QString Section = QStringLiteral("fmLookupList");

}  // namespace

// One model class serves both views; mergeList picks whether rows come from the manager's merge
// list or its main rows.
TLookupRowsModel::TLookupRowsModel(TLookupManager& manager, bool mergeList, QObject* parent)
    : QAbstractTableModel(parent), FManager(manager), FMergeList(mergeList)
{}

void TLookupRowsModel::Reset()
{
    // Nothing changes between the two calls: the reset only makes attached views drop their rows
    // and selection and ask the manager again.
    beginResetModel();
    endResetModel();
}

TLookupItem* TLookupRowsModel::Entry(int row) const
{
    // For the merge list, value gives nullptr past the end, which data then shows as an empty
    // cell.
    return FMergeList ? FManager.MergeList().value(row) : FManager.Row(row);
}

int TLookupRowsModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: child indexes have no rows, and with no list open there is nothing to show.
    if (parent.isValid() || !FManager.Record())
        return 0;
    return FMergeList ? int(FManager.MergeList().size()) : FManager.RowCount();
}

int TLookupRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !FManager.Record() ? 0 : FManager.Columns().Count();
}

QVariant TLookupRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    TLookupItem* entry = Entry(index.row());
    // Each column maps to a field of the manager's column list; the cell is the entry's value for
    // that field as a string.
    return entry ? entry->GetValueAsString(FManager.Columns().Column(index.column())->Field) : QVariant();
}

QVariant TLookupRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display text for existing columns; columnCount() here is asked for the root
    // parent.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= columnCount())
        return {};
    return FManager.Columns().Column(section)->Field->GetDisplayNamePlain();
}

// ---------------------------------------------------------------------------------------------------

TfmLookupListBase::TfmLookupListBase(QWidget* owner, TRootItem& root)
    : QDialog(owner), tbLookup(new QToolBar), btLists(new QToolButton), pmLists(new QMenu(this)),
      laList(new QLabel), lvLookup(new QTreeView), lvMerge(new QTreeView), lvDuplicates(new QListWidget),
      laMergeEffect(new QLabel), pnSplit(new QSplitter(Qt::Vertical)), pnMerge(new QWidget),
      sbStatus(new QStatusBar), pnCount(new QLabel), pnSearch(new QLabel), FRoot(root),
      FManager(std::make_unique<TLookupManager>(root)), FRows(new TLookupRowsModel(*FManager, false, this)),
      FMergeRows(new TLookupRowsModel(*FManager, true, this))
{
    setObjectName(QStringLiteral("fmLookupList"));
    setWindowTitle(QStringLiteral("Manage Lookup Lists"));
    tbLookup->setObjectName(QStringLiteral("tbLookup"));
    tbLookup->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btLists->setObjectName(QStringLiteral("btLists"));
    btLists->setText(QStringLiteral("Lists"));
    btLists->setMenu(pmLists);
    btLists->setPopupMode(QToolButton::InstantPopup);
    pmLists->setObjectName(QStringLiteral("pmLists"));
    tbLookup->addWidget(btLists);
    tbLookup->addSeparator();
    // Makes an action on `target`; with this shortcut context a key fires only while focus is
    // inside a widget the action is added to, which is why the toolbar actions are added to the
    // dialog below.
    auto action = [this](QWidget* target, const char* name, const QString& caption, const QString& hint,
                         const QKeySequence& keys, void (TfmLookupListBase::*slot)()) {
        auto* made = new QAction(caption, this);
        made->setObjectName(QString::fromLatin1(name));
        made->setToolTip(hint);
        if (!keys.isEmpty()) {
            made->setShortcut(keys);
            made->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        connect(made, &QAction::triggered, this, slot);
        target->addAction(made);
        return made;
    };
    acAddItem = action(tbLookup, "acAddItem", QStringLiteral("Add Item"), QStringLiteral("Add Item (Ins)"),
                       QKeySequence(Qt::Key_Insert), &TfmLookupListBase::acAddItemExecute);
    acEditItem = action(tbLookup, "acEditItem", QStringLiteral("Edit Item"),
                        QStringLiteral("Edit Item (Enter)"), {}, &TfmLookupListBase::acEditItemExecute);
    acRemoveItems = action(tbLookup, "acRemoveItems", QStringLiteral("Remove Selected Items"),
                           QStringLiteral("Remove Selected Items (Del)"), QKeySequence(Qt::Key_Delete),
                           &TfmLookupListBase::acRemoveItemsExecute);
    acSelectUnused = action(tbLookup, "acSelectUnused", QStringLiteral("Select Unused"),
                            QStringLiteral("Select Unused"), {}, &TfmLookupListBase::acSelectUnusedExecute);
    acRefresh = action(tbLookup, "acRefresh", QStringLiteral("&Refresh"), QStringLiteral("Refresh (F5)"),
                       QKeySequence(Qt::Key_F5), &TfmLookupListBase::acRefreshExecute);
    tbLookup->addSeparator();
    acClose = action(tbLookup, "acClose", QStringLiteral("&Close"), QStringLiteral("Close"), {},
                     &TfmLookupListBase::accept);
    // Adding the toolbar's actions to the dialog lets Ins, Del and F5 work while the list view has
    // focus; the merge bar actions carry no shortcuts and stay on their bar.
    for (QAction* each : tbLookup->actions())
        addAction(each);

    laList->setObjectName(QStringLiteral("laList"));
    QFont bold = laList->font();
    bold.setBold(true);
    laList->setFont(bold);
    for (QTreeView* view : {lvLookup, lvMerge}) {
        view->setRootIsDecorated(false);
        view->setUniformRowHeights(true);
        view->setAllColumnsShowFocus(true);
        view->setAlternatingRowColors(true);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Entries change only through the item dialog, so in-place editing is off in both views.
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    lvLookup->setObjectName(QStringLiteral("lvLookup"));
    lvLookup->setModel(FRows);
    lvLookup->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvLookup->header()->setSectionsClickable(true);
    lvLookup->header()->setSortIndicatorShown(true);
    // The dialog filters the list's key presses for Enter-to-edit and type-ahead search.
    lvLookup->installEventFilter(this);
    lvMerge->setObjectName(QStringLiteral("lvMerge"));
    lvMerge->setModel(FMergeRows);
    // The merge list is for display only; entries reach it from the main list.
    lvMerge->setSelectionMode(QAbstractItemView::NoSelection);
    lvDuplicates->setObjectName(QStringLiteral("lvDuplicates"));
    // Shown only after Find Duplicates fills it.
    lvDuplicates->hide();
    laMergeEffect->setObjectName(QStringLiteral("laMergeEffect"));
    connect(lvLookup->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        // Sorting resets the model and moves rows, so the topmost selected entry is kept and
        // selected again afterwards.
        TLookupItem* current = SelectedEntries().value(0);
        FManager->SortByColumn(column);
        RefreshRows(current);
    });
    connect(lvLookup, &QTreeView::doubleClicked, this, &TfmLookupListBase::acEditItemExecute);
    // Edit, remove and merge actions follow the selection.
    connect(lvLookup->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfmLookupListBase::UpdateActions);
    connect(lvDuplicates, &QListWidget::itemActivated, this, [this](QListWidgetItem* line) {
        // Groups are computed again and matched to the activated line by its position in the list.
        const QList<TDuplicateGroup> groups = FManager->FindDuplicates();
        const int at = lvDuplicates->row(line);
        // While no group exists the "No likely duplicates" line sits at row 0, and 0 >= 0 ends
        // here.
        if (at < 0 || at >= groups.size())
            return;
        FManager->ClearMergeList();
        // All but the first entry go to the merge list and the first is selected, so Merge To
        // would fold the group into its first entry.
        FManager->AddToMerge(groups[at].Entries.mid(1));
        FMergeRows->Reset();
        SelectEntry(groups[at].Entries.first());
    });

    auto* mergeBar = new QToolBar;
    mergeBar->setObjectName(QStringLiteral("tbMerge"));
    mergeBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    acAddToMerge = action(mergeBar, "acAddToMerge", QStringLiteral("Add to Merge List"),
                          QStringLiteral("Add Select Item(s) to Merge List"), {},
                          &TfmLookupListBase::acAddToMergeExecute);
    acMergeTo = action(mergeBar, "acMergeTo", QStringLiteral("Merge To"),
                       QStringLiteral("Merge All Merge List Items to Select Item"), {},
                       &TfmLookupListBase::acMergeToExecute);
    acClearMerge = action(mergeBar, "acClearMerge", QStringLiteral("Clear Merge List"),
                          QStringLiteral("Clear Merge List"), {}, &TfmLookupListBase::acClearMergeExecute);
    mergeBar->addSeparator();
    acFindDuplicates = action(mergeBar, "acFindDuplicates", QStringLiteral("Find &Duplicates"),
                              QStringLiteral("Find entries that look like the same value"), {},
                              &TfmLookupListBase::acFindDuplicatesExecute);
    acMergeGroups = action(mergeBar, "acMergeGroups", QStringLiteral("Merge Checked Groups"),
                           QStringLiteral("Merge every checked group into its first entry"), {},
                           &TfmLookupListBase::acMergeGroupsExecute);
    auto* mergeCaption = new QLabel(QStringLiteral("Merge List"));
    mergeCaption->setFont(bold);
    auto* mergeLayout = new QVBoxLayout(pnMerge);
    mergeLayout->setContentsMargins(0, 0, 0, 0);
    auto* mergeHead = new QHBoxLayout;
    mergeHead->addWidget(mergeCaption);
    mergeHead->addWidget(mergeBar, 1);
    mergeLayout->addLayout(mergeHead);
    auto* mergeBody = new QHBoxLayout;
    mergeBody->addWidget(lvMerge, 2);
    mergeBody->addWidget(lvDuplicates, 1);
    mergeLayout->addLayout(mergeBody, 1);
    mergeLayout->addWidget(laMergeEffect);
    pnMerge->setObjectName(QStringLiteral("pnMerge"));

    auto* top = new QWidget;
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(laList);
    topLayout->addWidget(lvLookup, 1);
    pnSplit->setObjectName(QStringLiteral("pnSplit"));
    pnSplit->addWidget(top);
    pnSplit->addWidget(pnMerge);
    // Only the list pane takes extra height when the window grows; the merge pane keeps its size.
    pnSplit->setStretchFactor(0, 1);
    sbStatus->setObjectName(QStringLiteral("sbStatus"));
    pnCount->setObjectName(QStringLiteral("pnCount"));
    pnSearch->setObjectName(QStringLiteral("pnSearch"));
    pnCount->setMinimumWidth(100);
    sbStatus->addPermanentWidget(pnCount);
    sbStatus->addPermanentWidget(pnSearch, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 0);
    layout->addWidget(tbLookup);
    layout->addWidget(pnSplit, 1);
    layout->addWidget(sbStatus);
    resize(760, 560);
    // The Lists menu is built once, before any list is shown; ShowList only updates its check
    // marks.
    BuildListsMenu();
}

TfmLookupListBase::~TfmLookupListBase() = default;

bool TfmLookupListBase::ManageLookupList(QWidget* owner, TRootItem& root, TLookupListInfo* record,
                                         const QList<TDataItem*>& otherHolders)
{
    TfmLookupListBase form(owner, root);
    // Other holders are handed to the manager before any list is opened.
    form.FManager->OtherHolders = otherHolders;
    TSettingsStore& settings = Prefs().Settings();
    // Without a given list the last one shown is reopened; if no list has that ID, the dialog is
    // never shown and false comes back.
    if (!record)
        record = form.FManager->RecordWithKey(settings.ReadInteger(Section, QStringLiteral("ListID"), 0));
    if (!record)
        return false;
    const int mergeHeight = settings.ReadInteger(Section, QStringLiteral("MergeListHeight"), 150, 40, 2000);
    // Splits the initial 560-pixel height: with a stored 150 the list pane gets 410 and the merge
    // pane 150.
    form.pnSplit->setSizes({form.height() - mergeHeight, mergeHeight});
    // The views let go of rows that may point at entries a merge or a removal frees.
    TLookupListNotifier::AboutToChange();
    form.ShowList(*record);
    CenterOver(&form, owner);
    ExecModal(form);
    // Observers are told only when the manager marked a change during the session, and the same
    // flag is the result.
    if (form.FManager->Changed)
        TLookupListNotifier::Changed();
    return form.FManager->Changed;
}

void TfmLookupListBase::BuildListsMenu()
{
    // Rebuilt from scratch, so calling it again leaves no stale entries.
    pmLists->clear();
    for (const auto& [group, records] : FManager->ListsMenu()) {
        QMenu* sub = pmLists->addMenu(group);
        // A group with no lists keeps its submenu hidden instead of showing it empty.
        sub->menuAction()->setVisible(!records.isEmpty());
        for (TLookupListInfo* record : records) {
            QAction* entry = sub->addAction(QStringLiteral("%1 List...").arg(LookupListName(FRoot, *record)));
            entry->setCheckable(true);
            // The list ID on each entry lets ShowList check the one being shown.
            entry->setData(record->ID);
            connect(entry, &QAction::triggered, this, [this, record] { ShowList(*record); });
        }
    }
}

void TfmLookupListBase::ShowList(TLookupListInfo& record)
{
    // Widths of the list being left are saved before Open replaces the columns; on the first call
    // no list is open yet.
    if (FManager->Record())
        StoreColumnWidths();
    FManager->Open(record);
    FManager->LoadWidths(Prefs().Settings());
    laList->setText(QStringLiteral(" List: %1").arg(FManager->ListName()));
    // Only the entry whose ID matches the shown list stays checked, across all submenus.
    for (QAction* sub : pmLists->actions())
        if (QMenu* menu = sub->menu())
            for (QAction* entry : menu->actions())
                entry->setChecked(entry->data().toInt() == record.ID);
    // Duplicate groups and the merge view belong to the list just left, so both are cleared.
    lvDuplicates->clear();
    lvDuplicates->hide();
    FMergeRows->Reset();
    RefreshRows(nullptr);
    // Widths are applied after the reset so they land on the new list's columns.
    ApplyColumns();
    // The first row becomes current so keyboard use can start at once; an empty list has no row to
    // pick.
    if (FManager->RowCount() > 0)
        lvLookup->setCurrentIndex(FRows->index(0, 0));
}

void TfmLookupListBase::ApplyColumns()
{
    const TColumnFieldRefList& columns = FManager->Columns();
    // Both views show the same manager columns, so both take the same widths.
    for (int i = 0; i < columns.Count(); ++i) {
        lvLookup->setColumnWidth(i, columns.Column(i)->Width);
        lvMerge->setColumnWidth(i, columns.Column(i)->Width);
    }
}

void TfmLookupListBase::StoreColumnWidths()
{
    TColumnFieldRefList& columns = FManager->Columns();
    // Widths are read from the main view only; the merge view's columns are never stored.
    for (int i = 0; i < columns.Count(); ++i)
        columns.Column(i)->Width = lvLookup->columnWidth(i);
    FManager->SaveWidths(Prefs().Settings());
}

void TfmLookupListBase::RefreshRows(TLookupItem* select)
{
    FRows->Reset();
    // The sort indicator follows the manager's sort field and order: a positive order shows
    // ascending, anything else descending.
    const int sortColumn = FManager->Columns().IndexOfField(FManager->SortField());
    lvLookup->header()->setSortIndicator(sortColumn, FManager->SortOrder() > 0 ? Qt::AscendingOrder
                                                                               : Qt::DescendingOrder);
    pnCount->setText(FManager->CountText());
    // With no entry to restore, the reset leaves nothing selected.
    if (select)
        SelectEntry(select);
    UpdateActions();
}

QList<TLookupItem*> TfmLookupListBase::SelectedEntries() const
{
    QList<TLookupItem*> entries;
    QModelIndexList rows = lvLookup->selectionModel()->selectedRows();
    // selectedRows keeps the order rows were selected in; sorting by row makes value(0) the
    // topmost selected entry, so selecting row 5 then row 2 gives the entries of rows 2 and 5.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& row : rows)
        entries << FRows->Entry(row.row());
    return entries;
}

void TfmLookupListBase::SelectEntry(TLookupItem* entry)
{
    // An entry the manager cannot find among the rows is ignored.
    const int row = FManager->RowOf(entry);
    if (row < 0)
        return;
    const QModelIndex index = FRows->index(row, 0);
    // Makes the entry the only selected row and the current one.
    lvLookup->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                           | QItemSelectionModel::Rows);
    lvLookup->scrollTo(index);
}

void TfmLookupListBase::UpdateActions()
{
    const QList<TLookupItem*> selected = SelectedEntries();
    acEditItem->setEnabled(!selected.isEmpty());
    acRemoveItems->setEnabled(!selected.isEmpty());
    acAddToMerge->setEnabled(!selected.isEmpty());
    // Merge To needs exactly one selected target the manager accepts; the effect line then shows
    // how many entries and books the merge would change.
    const bool canMerge = selected.size() == 1 && FManager->CanMergeTo(selected.first());
    acMergeTo->setEnabled(canMerge);
    if (canMerge) {
        const auto [entries, books] = FManager->MergeEffect(selected.first());
        laMergeEffect->setText(
            QStringLiteral("Merging changes %1 entries and %2 books.").arg(entries).arg(books));
    } else {
        laMergeEffect->clear();
    }
    // Merge Checked Groups is on only while the duplicate list is shown and has lines.
    acMergeGroups->setEnabled(lvDuplicates->isVisible() && lvDuplicates->count() > 0);
}

void TfmLookupListBase::acAddItemExecute()
{
    // The entry is created before the editor opens, so Cancel has to hand it back through Discard.
    TLookupItem* entry = FManager->NewEntry();
    const QString name = FManager->ListName();
    // The editor gets the first field of the list's record; a record with no fields gives ID 0.
    const TDataField* field = FRoot.FieldByID(FManager->Record()->FieldIDs.value(0));
    if (!EditLookupItem(this, field, *entry, QStringLiteral("Add ") + name, FManager->List())) {
        FManager->Discard(entry);
        RefreshRows(nullptr);
        return;
    }
    // EntryChanged runs only after OK; the refresh then selects the new entry.
    FManager->EntryChanged();
    RefreshRows(entry);
}

void TfmLookupListBase::acEditItemExecute()
{
    // Edits the topmost selected entry; with nothing selected nothing happens.
    TLookupItem* entry = SelectedEntries().value(0);
    if (!entry)
        return;
    const TDataField* field = FRoot.FieldByID(FManager->Record()->FieldIDs.value(0));
    if (!EditLookupItem(this, field, *entry, QStringLiteral("Edit ") + FManager->ListName(),
                        FManager->List()))
        return;
    FManager->EntryChanged();
    RefreshRows(entry);
}

void TfmLookupListBase::acRemoveItemsExecute()
{
    const QList<TLookupItem*> entries = SelectedEntries();
    if (entries.isEmpty())
        return;
    if (Messenger().AskYesNo(TLookupManager::RemoveQuestion(entries)) != TMessageAnswer::Yes)
        return;
    // The current row is kept so the row at the same position is selected after removal: current
    // row 7 with 5 rows left selects row 4.
    const int row = lvLookup->currentIndex().row();
    // Whatever the manager reports during removal is shown as an info message.
    FManager->Remove(entries, [](const QString& text) { Messenger().ShowInfo(text); });
    // Removed entries may have been in the merge list, so its view is reset too.
    FMergeRows->Reset();
    RefreshRows(nullptr);
    if (FManager->RowCount() > 0)
        SelectEntry(FManager->Row(std::clamp(row, 0, FManager->RowCount() - 1)));
}

void TfmLookupListBase::acSelectUnusedExecute()
{
    const QList<int> rows = FManager->UnusedRows();
    QItemSelection selection;
    // Each unused row is selected across all its columns.
    for (int row : rows)
        selection.select(FRows->index(row, 0), FRows->index(row, FRows->columnCount() - 1));
    // ClearAndSelect also clears the selection when no row is unused; only then does the method
    // return without a message.
    lvLookup->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (rows.isEmpty())
        return;
    lvLookup->scrollTo(FRows->index(rows.first(), 0));
    Messenger().ShowInfo(TLookupManager::UnusedMessage(int(rows.size())));
}

void TfmLookupListBase::acRefreshExecute()
{
    TLookupItem* current = SelectedEntries().value(0);
    // Counts are taken again before the reset so the view shows them updated; the topmost selected
    // entry is selected again.
    FManager->Recount();
    RefreshRows(current);
    FMergeRows->Reset();
}

void TfmLookupListBase::acAddToMergeExecute()
{
    FManager->AddToMerge(SelectedEntries());
    FMergeRows->Reset();
    // Whether Merge To is allowed depends on the merge list, so the action states are set again.
    UpdateActions();
}

void TfmLookupListBase::acMergeToExecute()
{
    TLookupItem* target = SelectedEntries().value(0);
    if (!target || !FManager->CanMergeTo(target))
        return;
    FManager->MergeTo(target);
    // Merged refreshes with nothing selected; the refresh after it selects the target.
    Merged();
    RefreshRows(target);
}

void TfmLookupListBase::acClearMergeExecute()
{
    FManager->ClearMergeList();
    FMergeRows->Reset();
    UpdateActions();
}

void TfmLookupListBase::acFindDuplicatesExecute()
{
    lvDuplicates->clear();
    // Each group becomes one checkable line of its names and usage: entries "A" and "B" used 3
    // times show "A / B (used 3)".
    for (const TDuplicateGroup& group : FManager->FindDuplicates()) {
        QStringList names;
        for (TLookupItem* entry : group.Entries)
            names << entry->DisplayName;
        auto* line = new QListWidgetItem(
            QStringLiteral("%1 (used %2)").arg(names.join(QStringLiteral(" / "))).arg(group.Usage),
            lvDuplicates);
        line->setFlags(line->flags() | Qt::ItemIsUserCheckable);
        line->setCheckState(Qt::Unchecked);
    }
    if (lvDuplicates->count() == 0)
        new QListWidgetItem(QStringLiteral("No likely duplicates"), lvDuplicates);
    lvDuplicates->show();
    UpdateActions();
}

void TfmLookupListBase::acMergeGroupsExecute()
{
    // Groups are computed once before any merge, and each line's row is its group's index.
    const QList<TDuplicateGroup> groups = FManager->FindDuplicates();
    bool merged = false;
    // The bound on groups.size keeps a line without a group, such as the placeholder, from
    // indexing past the groups.
    for (int row = 0; row < lvDuplicates->count() && row < groups.size(); ++row) {
        if (lvDuplicates->item(row)->checkState() != Qt::Checked)
            continue;
        // Each checked group is merged on its own: the merge list is emptied, filled with all but
        // the first entry, and merged into the first.
        FManager->ClearMergeList();
        FManager->AddToMerge(groups[row].Entries.mid(1));
        FManager->MergeTo(groups[row].Entries.first());
        merged = true;
    }
    // With no group checked nothing was merged, so neither view is refreshed.
    if (!merged)
        return;
    Merged();
    // Rebuilds the duplicate list from the merged state.
    acFindDuplicatesExecute();
}

void TfmLookupListBase::Merged()
{
    FMergeRows->Reset();
    RefreshRows(nullptr);
}

bool TfmLookupListBase::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lvLookup && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Plain Enter or Return edits the topmost selected entry and is consumed here, so the list
        // view never handles the key itself.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && key->modifiers() == Qt::NoModifier) {
            acEditItemExecute();
            return true;
        }
        const QString text = key->text();
        // Every other modifier flag has a higher value than Shift, so this passes only for no
        // modifier or Shift alone; keys with Ctrl or Alt go on to their shortcuts.
        if (!text.isEmpty() && text.at(0).isPrint() && key->modifiers() <= Qt::ShiftModifier) {
            TypeAhead(text);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfmLookupListBase::TypeAhead(const QString& text)
{
    // A function-level static: one timer shared by every instance of the dialog.
    static QElapsedTimer typed;
    // A pause longer than the platform's keyboard input interval starts a new search; keys typed
    // quickly accumulate, so "s" then "m" search for "sm".
    if (!typed.isValid() || typed.elapsed() > QApplication::keyboardInputInterval())
        FSearch.clear();
    typed.restart();
    FSearch += text;
    pnSearch->setText(FSearch);
    // No match leaves the selection where it was, while the status bar still shows the typed text.
    if (const int row = FManager->FindRow(FSearch); row >= 0)
        SelectEntry(FManager->Row(row));
}

// Every way of closing ends here, so widths, the list ID and the merge pane height are written on
// OK, Close and Escape alike.
void TfmLookupListBase::done(int result)
{
    if (FManager->Record()) {
        StoreColumnWidths();
        TSettingsStore& settings = Prefs().Settings();
        settings.WriteInteger(Section, QStringLiteral("ListID"), FManager->Record()->ID);
        // value(1) is the merge pane's height, or 0 if the splitter reports fewer sizes.
        settings.WriteInteger(Section, QStringLiteral("MergeListHeight"), pnSplit->sizes().value(1));
    }
    QDialog::done(result);
}
