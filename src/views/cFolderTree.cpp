/*
 * Shows the collection as a tree whose levels are the values of the grouping fields, loaded as
 * nodes expand, beside a list of what the selected node holds: next-level folders, matching items
 * or an item's children. FillChildren gathers for both, narrowing items by a path filter from the
 * node's ancestors and by the user's filter; a synthetic "[None]" folder holds items without a
 * value. Rebuilds keep the user's place by snapshotting expansion, selection and list row by ID,
 * then restoring. The Updating flag, raised around programmatic tree changes, keeps selection
 * signals from refilling the list. TBookFolderTree adds a contents mode listing sections.
 */
#include "views/cFolderTree.h"

#include "app/cGlobal.h"
#include "book/cBookDataBase.h"
#include "platform/Messenger.h"
#include "platform/SettingsStore.h"

#include <QScopedValueRollback>
#include <QTimer>

namespace {

// A folder list's single column fills the list but for room for the scroll bar.
int FolderColumnWidth(int listWidth)
{
    const int width = listWidth - 30;
    // Example: a 330-wide list gives a 300-wide column; below 30 the width would be negative, so a
    // fixed 100 is used instead.
    return width < 0 ? 100 : width;
}

const QString NoFolders = QStringLiteral("No Folders");

// A null filter lets every item through, which is how the root, with no path above it, is handled.
bool Passes(const TFilterFieldRefList* filter, TDataItem* item) { return !filter || filter->Matches(item); }

}  // namespace

// All base field lists are bound to the main item kind. No tree exists yet; Start builds it.
TFolderTree::TFolderTree(TRootItem& root)
    : Root(root), List(CurrentList), ItemColumnFields(&root, ikMain), ItemSortFields(&root, ikMain),
      ItemIndexSortFields(&root, ikMain), ItemFilterFields(&root, ikMain), ItemGroupFields(&root, ikMain),
      CustomGroupFields(&root, ikMain)
{
    // NoneItem is the "[None]" folder. Its ID -2 differs from the -1 that IdentityOf gives
    // non-items and that snapshots store for the root, so FindChild can find it again after a
    // rebuild.
    NoneItem.DisplayName = QStringLiteral("[None]");
    NoneItem.ID = -2;
    // The tree calls back here when a node is opened, so children are created only on demand.
    Tree.SetExpander([this](TTreeNode* node) { ExpandNode(node); });
    connect(&Tree.Selection(), &QItemSelectionModel::currentChanged, this,
            &TFolderTree::OnCurrentNodeChanged);
    // The cleared state selects and expands the root, which is what the first restore then does.
    ClearState();
}

TFolderTree::~TFolderTree() = default;

// ---------------------------------------------------------------------------------------------------
// Field lists and presets

TColumnFieldRefList* TFolderTree::ColumnFieldsFor(int kind)
{
    // Only main items have columns in the base tree; any other kind yields null, so BuildColumns
    // makes no columns and SaveColumns stores nothing for it.
    return kind == lkMainItems ? &ItemColumnFields : nullptr;
}

TSortFieldRefList* TFolderTree::SortFieldsFor(int kind)
{
    return kind == lkMainItems ? &ItemSortFields : nullptr;
}

// The base tree has one filter and one grouping whatever the view mode.
TFilterFieldRefList& TFolderTree::FilterFieldsFor(int) { return ItemFilterFields; }

TGroupFieldRefList& TFolderTree::GroupFieldsFor(int) { return ItemGroupFields; }

TGroupFieldRefList& TFolderTree::CustomGroupFieldsFor(int) { return CustomGroupFields; }

// Each view mode has its list of presets, each a list of field IDs; a mode without presets yields
// an empty list.
QList<QList<int>> TFolderTree::Presets() const { return Root.MetaInfo->FolderPresets.value(ViewMode); }

QString TFolderTree::PresetCaption(int preset) const
{
    // IDs that name no field are skipped, so a preset of two known fields and one stale ID still
    // reads "A / B".
    QStringList names;
    for (int id : Presets().value(preset))
        if (const TDataField* field = Root.FieldByID(id))
            names << field->GetDisplayNamePlain();
    return names.join(QStringLiteral(" / "));
}

void TFolderTree::ApplyPreset(int preset)
{
    TGroupFieldRefList& groups = GroupFields();
    // Emptied first, so no field of the previous grouping survives. Preset -2 stands for the
    // user's custom grouping of the current mode.
    groups.FreeAll();
    if (preset == -2) {
        groups.CopyFrom(CustomGroupFieldsFor(ViewMode));
        return;
    }
    // A stored index beyond the presets of the view gives no folders.
    for (int id : Presets().value(preset))
        if (TDataField* field = Root.FieldByID(id))
            groups.AddField(field);
}

QString TFolderTree::FolderLabel()
{
    // The folder pane's caption: the grouping fields from the top level down, e.g. "A / B", or "No
    // Folders" when nothing groups.
    TGroupFieldRefList& groups = GroupFields();
    QStringList names;
    for (int i = 0; i < groups.Count(); ++i)
        names << groups.Ref(i)->Field->GetDisplayNamePlain();
    return names.isEmpty() ? NoFolders : names.join(QStringLiteral(" / "));
}

// ---------------------------------------------------------------------------------------------------
// Kinds of nodes and their children

bool TFolderTree::IsMainItem(const TDataObject* object) const
{
    // Main items are those whose parent is the root's item list; in the base tree they are leaves.
    return object && object->Parent == Root.Items.get();
}

// A null node counts as the root's level 0; a folder of level L holds values of grouping field
// L-1, as PathFilter reads it.
int TFolderTree::GroupLevelOf(const TTreeNode* node) const { return node ? node->Level() : 0; }

// Example with two grouping fields: the root and a level-1 folder list folders, a level-2 folder
// lists main items, and a main item lists its children. Without grouping the root lists main items
// directly.
int TFolderTree::ListKindOfNode(const TTreeNode* node)
{
    if (!node)
        return lkNothing;
    if (IsMainItem(node->Data))
        return lkChildItems;
    const int groups = GroupFields().Count();
    if (node == RootNode)
        return groups > 0 ? lkFolders : lkMainItems;
    if (dynamic_cast<TLookupItem*>(node->Data))
        return node->Level() == groups ? lkMainItems : lkFolders;
    return lkNothing;
}

// Everything but a main item may be expanded; whether anything appears is decided later by
// FillChildren.
bool TFolderTree::CanHaveChildren(const TTreeNode* node) { return node && !IsMainItem(node->Data); }

int TFolderTree::CountUsage(const TDataField* field, const TRootItem::TItemFilter& filter)
{
    // The count left in noneCount decides in CollectFolders whether the "[None]" folder is shown.
    int noneCount = 0;
    Root.CountUsage(field, filter, noneCount);
    return noneCount;
}

void TFolderTree::AddItemChildren(TDataObject* object, TDataRefList& list) { object->AddItemsTo(list); }

bool TFolderTree::FillChildren(TTreeNode* node, TDataRefList& list)
{
    const int before = list.Count();
    // A node already expanded in the tree gives its tree children, so the list shows exactly what
    // the tree shows and nothing is collected twice. Results are compared with the count on entry
    // because `list` may already hold entries.
    if (!node->Children.empty()) {
        for (const auto& child : node->Children)
            if (auto* item = dynamic_cast<TDataItem*>(child->Data))
                list.Add(item);
        return list.Count() > before;
    }
    TBusyCursor busy;
    // The user's filter of the current view mode narrows every level: folder counts as well as
    // items.
    const TFilterFieldRefList& userFilter = FilterFieldsFor(ViewMode);
    const int groups = GroupFields().Count();
    if (node == RootNode) {
        if (groups > 0)
            CollectFolders(list, nullptr, 0, userFilter);
        else
            CollectItems(list, nullptr, userFilter);
    } else if (dynamic_cast<TLookupItem*>(node->Data)) {
        // A folder at or below the last grouping level lists its items; one above lists the values
        // of the next field, whose index equals the folder's level.
        const auto pathFilter = PathFilter(node);
        if (node->Level() >= groups)
            CollectItems(list, pathFilter.get(), userFilter);
        else
            CollectFolders(list, pathFilter.get(), node->Level(), userFilter);
    } else if (node->Data) {
        // Any other object, such as a main item, supplies its own children.
        AddItemChildren(node->Data, list);
    }
    return list.Count() > before;
}

void TFolderTree::AddTreeChildren(TTreeNode* node, const TDataRefList& objects)
{
    // Each object creates its own node. A node that reports children but may not have any loses
    // its expander, so no empty branch can be opened.
    Tree.BeginAdd(node);
    for (TDataItem* object : objects)
        if (TTreeNode* child = object->AddToTree(Tree, node);
            child && child->HasChildren && !CanHaveChildren(child))
            child->HasChildren = false;
    Tree.EndAdd();
    // The parent keeps an expander only when something was added.
    Tree.SetHasChildren(node, !objects.IsEmpty());
}

std::unique_ptr<TFilterFieldRefList> TFolderTree::PathFilter(const TTreeNode* node)
{
    // One condition per folder on the way up to the root, each requiring that level's grouping
    // field to hold the folder's value.
    auto filter = std::make_unique<TFilterFieldRefList>(&Root, ViewMode);
    TGroupFieldRefList& groups = GroupFields();
    for (; node; node = node->Parent) {
        auto* value = dynamic_cast<TLookupItem*>(node->Data);
        const int level = node->Level();
        // The root, item nodes and levels outside the current grouping add no condition.
        if (!value || level < 1 || level > groups.Count())
            continue;
        auto* condition = new TLookupFilterField(&Root, groups.Ref(level - 1)->Field);
        // The "[None]" folder is not one of the field's values, so it becomes a null entry.
        condition->SetEntry(value == &NoneItem ? nullptr : value);
        filter->Add(condition);
    }
    filter->Combination = 0;
    filter->Enabled = true;
    return filter;
}

const TDataField* TFolderTree::SortNameField() const { return Root.FieldByID(fiSortName); }

void TFolderTree::CollectFolders(TDataRefList& list, const TFilterFieldRefList* pathFilter, int level,
                                 const TFilterFieldRefList& userFilter)
{
    TGroupFieldRefList& groups = GroupFields();
    // `level` indexes the grouping field whose values are listed: 0 under the root, L under a
    // folder of level L. Anything outside the grouping lists nothing.
    if (level < 0 || level >= groups.Count())
        return;
    const TDataField* field = groups.Ref(level)->Field;
    // Only items passing both the path above and the user's filter count toward the "[None]"
    // folder.
    const int noneCount = CountUsage(
        field, [&](TDataItem* item) { return Passes(pathFilter, item) && Passes(&userFilter, item); });
    TLookupList* values = Root.LookupListForField(field);
    if (!values)
        return;
    // Sort a copy: the pick list keeps its own order.
    TDataRefList sorted;
    sorted.AddAll(*values);
    // Sorted by the sort-name field in GroupSortOrder, 1 or -1; without that field the pick list's
    // own order stands.
    if (const TDataField* sortName = SortNameField())
        sorted.SortByField(sortName, GroupSortOrder);
    // "[None]" comes first, before the sorted values; values no item uses are hidden unless
    // ShowEmptyFolders is set.
    if (ShowEmptyFolders || noneCount > 0)
        list.Add(&NoneItem);
    for (TDataItem* value : sorted)
        if (ShowEmptyFolders || static_cast<TLookupItem*>(value)->UsageCount > 0)
            list.Add(value);
}

void TFolderTree::CollectItems(TDataRefList& list, const TFilterFieldRefList* pathFilter,
                               const TFilterFieldRefList& userFilter)
{
    TDataRefList found;
    const TDataRefList& items = *Root.Items;
    for (int i = 0; i < items.Count(); ++i) {
        PrefetchAhead(items, i);
        if (TDataItem* item = items.Items(i); Passes(pathFilter, item) && Passes(&userFilter, item))
            found.Add(item);
    }
    // Items are sorted by the main item sort keys here and the result is remembered, so a SortList
    // in the same pass can skip sorting the same list again.
    if (const TSortFieldRefList* sort = SortFieldsFor(lkMainItems)) {
        const QList<TSortKey> keys = sort->Keys();
        found.SortByFields(keys);
        RememberSorted(keys, found);
    }
    list.AddAll(found);
}

void TFolderTree::RememberSorted(const QList<TSortKey>& keys, const TDataRefList& items)
{
    // The memo lasts only until control returns to the event loop: the first remember queues a
    // zero-delay timer that clears it, and later remembers before it fires reuse that timer.
    if (!FSorted)
        QTimer::singleShot(0, this, [this] { FSorted.reset(); });
    FSorted = TSortedItems{keys, QList<TDataItem*>(items.begin(), items.end())};
}

bool TFolderTree::ListSortedAlready(const QList<TSortKey>& keys) const
{
    // True only when the keys match field for field and order for order, and CurrentList holds the
    // very items of the memo in the same order. Example: FillList collects into CurrentList,
    // CollectItems sorts and remembers, and SortList then finds nothing to do.
    const auto sameKey = [](const TSortKey& a, const TSortKey& b) {
        return a.Field == b.Field && a.Order == b.Order;
    };
    return FSorted
           && std::equal(keys.begin(), keys.end(), FSorted->Keys.begin(), FSorted->Keys.end(), sameKey)
           && std::equal(CurrentList.begin(), CurrentList.end(), FSorted->Items.begin(),
                         FSorted->Items.end());
}

// ---------------------------------------------------------------------------------------------------
// Building the tree

void TFolderTree::ResetTree()
{
    // Updating is raised so that the selection change caused by the reset does not refill the
    // list; it drops back when the function returns.
    const QScopedValueRollback<bool> updating(Updating, true);
    TBusyCursor busy;
    RootNode = Tree.Reset(QStringLiteral("Collection - %1").arg(Root.GetDisplayText()), &Root, 4);
}

void TFolderTree::RebuildTree()
{
    if (!RootNode)
        ResetTree();
    // The caption is refreshed too, since the collection's display text may have changed.
    Tree.SetText(RootNode, QStringLiteral("Collection - %1").arg(Root.GetDisplayText()));
    {
        const QScopedValueRollback<bool> updating(Updating, true);
        // Deleting children moves the selection; Updating keeps that from reaching
        // OnCurrentNodeChanged.
        Tree.DeleteChildren(RootNode);
    }
    if (!CanHaveChildren(RootNode))
        return;
    // Only the root's first level is filled here; deeper levels load when expanded.
    TDataRefList children;
    FillChildren(RootNode, children);
    AddTreeChildren(RootNode, children);
}

bool TFolderTree::ExpandNode(TTreeNode* node)
{
    // A node that may not, or turns out not to, have children loses its expander and answers
    // false. Children already present are not collected again.
    if (!CanHaveChildren(node)) {
        Tree.SetHasChildren(node, false);
        return false;
    }
    if (node->Children.empty()) {
        TDataRefList children;
        if (!FillChildren(node, children)) {
            Tree.SetHasChildren(node, false);
            return false;
        }
        AddTreeChildren(node, children);
    }
    Tree.Expand(node);
    return true;
}

void TFolderTree::ReleaseCollection()
{
    // The list is emptied and the tree cut back to its root, which is selected first so the
    // selection does not rest on a node being deleted.
    List.BeginFill();
    CurrentList.Clear();
    List.EndFill();
    if (RootNode) {
        const QScopedValueRollback<bool> updating(Updating, true);
        Tree.Select(RootNode);
        Tree.DeleteChildren(RootNode);
    }
}

// ---------------------------------------------------------------------------------------------------
// Snapshot and restore

qint32 TFolderTree::IdentityOf(TDataObject* object)
{
    // Nodes are recreated on every rebuild, so snapshots and lookups match them by ID; anything
    // that is not a data item gives -1.
    auto* item = dynamic_cast<TDataItem*>(object);
    return item ? item->GetID() : -1;
}

TTreeNode* TFolderTree::FindChild(const TTreeNode* node, qint32 id)
{
    // Only direct children are searched; the first with a matching ID wins.
    for (const auto& child : node->Children)
        if (IdentityOf(child->Data) == id)
            return child.get();
    return nullptr;
}

void TFolderTree::ClearState()
{
    State.ListIndex = State.ListID = State.TopIndex = -1;
    State.Root = TStateNode();
    State.Root.Selected = State.Root.Expanded = true;
}

void TFolderTree::SnapshotState(int topRow)
{
    TBusyCursor busy;
    ClearState();
    // The list row is kept both by position and by the ID of its item, so restoring can find the
    // same item after it has moved; topRow is the row the caller had at the top of the list.
    const int row = List.FirstSelectedRow();
    if (List.rowCount() > 0 && row >= 0) {
        State.ListIndex = row;
        State.TopIndex = topRow;
        if (row < CurrentList.Count())
            State.ListID = IdentityOf(CurrentList.Items(row));
    }
    if (RootNode)
        SnapshotNode(RootNode, State.Root, SelectedNode());
}

void TFolderTree::SnapshotNode(const TTreeNode* node, TStateNode& record, const TTreeNode* selected)
{
    // The row index is kept so that, when the value disappears, a neighbour at the same place can
    // take the selection.
    record.Index = node->Row;
    record.ID = node == RootNode ? -1 : IdentityOf(node->Data);
    record.Caption = node->Text();
    record.Expanded = node->Expanded;
    record.Selected = node == selected;
    // HasSelection marks every ancestor of the selected node, so a restore can fall back to the
    // nearest surviving one.
    record.HasSelection = node->Contains(selected);
    for (const auto& child : node->Children) {
        // A collapsed node may still hold the selection; keep the way to it.
        if (!child->Expanded && child.get() != selected && !child->Contains(selected))
            continue;
        record.Children.push_back(std::make_unique<TStateNode>());
        SnapshotNode(child.get(), *record.Children.back(), selected);
    }
}

void TFolderTree::RestoreNode(const TStateNode& record, TTreeNode* node, bool select, TTreeNode*& toSelect)
{
    // Ancestors set toSelect before their descendants overwrite it, so the deepest surviving node
    // on the recorded path ends up selected.
    if (select && (record.Selected || record.HasSelection))
        toSelect = node;
    // Expanding loads a node's children, which FindChild below needs; the root is always expanded.
    if (record.Expanded || node == RootNode)
        ExpandNode(node);
    for (const auto& childRecord : record.Children) {
        // Children are matched by ID, not position, because values may have been added or removed
        // since the snapshot.
        if (TTreeNode* child = FindChild(node, childRecord->ID)) {
            RestoreNode(*childRecord, child, select, toSelect);
        } else if (select && childRecord->Selected && node->ChildCount() > 0) {
            // The value went away: its sibling at the same place, or the last one, takes the selection.
            toSelect = node->Child(std::min(childRecord->Index, node->ChildCount() - 1));
        }
    }
}

TTreeNode* TFolderTree::WalkToObject(TDataItem* object)
{
    // Follows the object's value of each grouping field from the root, expanding as it goes; an
    // object without a value follows "[None]". The answer is the deepest folder, which lists the
    // object, or null when some level's folder is missing; without grouping it is the root.
    TGroupFieldRefList& groups = GroupFields();
    TTreeNode* node = RootNode;
    for (int i = 0; i < groups.Count() && node; ++i) {
        TLookupItem* value = object->GetValueAsLookupItem(groups.Ref(i)->Field, true);
        node = FindChild(node, IdentityOf(value ? value : &NoneItem));
        if (node)
            ExpandNode(node);
    }
    return node;
}

void TFolderTree::RestoreState(TDataItem* object, bool select)
{
    TBusyCursor busy;
    const QScopedValueRollback<bool> updating(Updating, true);
    if (!RootNode)
        ResetTree();
    TTreeNode* toSelect = nullptr;
    RestoreNode(State.Root, RootNode, select, toSelect);
    // A given object's folder overrides the recorded selection, and only in the main view mode.
    if (object && ViewMode == vmMain)
        if (TTreeNode* node = WalkToObject(object); node && select)
            toSelect = node;
    // Without `select` only the expansion comes back; selection and list stay as they are.
    if (!select)
        return;
    if (toSelect) {
        Tree.Select(toSelect);
        // The list is filled for the chosen node before a row is picked from CurrentList below.
        FillList(toSelect);
    }
    int topRow = State.TopIndex;
    // A given object is the row to select, even when the list no longer shows it.
    if (object) {
        ShowList(object, topRow, false);
        return;
    }
    TDataItem* row = nullptr;
    // Without a given object the row is the item with the recorded ID, whose new place makes the
    // old top row meaningless, hence -1; failing that the same index, clamped to the list's end.
    if (State.ListID != -1) {
        for (TDataItem* item : CurrentList)
            if (IdentityOf(item) == State.ListID) {
                row = item;
                topRow = -1;
                break;
            }
    }
    // Example: index 7 was recorded but the list now has 5 rows, so row 4 is selected.
    if (!row && State.ListIndex >= 0 && !CurrentList.IsEmpty())
        row = CurrentList.Items(std::min(State.ListIndex, CurrentList.Count() - 1));
    ShowList(row, topRow, false);
}

void TFolderTree::RefreshView(int topRow)
{
    // Keeps expansion, selection and list row across the rebuild, unlike ResetView below, which
    // starts from a cleared state with the root selected.
    SnapshotState(topRow);
    RebuildTree();
    RestoreState(nullptr, true);
    emit Changed();
}

void TFolderTree::ResetView()
{
    ClearState();
    RebuildTree();
    RestoreState(nullptr, true);
    emit Changed();
}

void TFolderTree::Start(int listViewWidth)
{
    // The preset is applied before BuildColumns, which reads the grouping for the folder column's
    // title; ResetTree then gives a fresh root before the view is filled.
    ApplyPreset(CurrentPreset);
    ListViewWidth = listViewWidth;
    BuildColumns();
    ResetTree();
    ResetView();
}

void TFolderTree::SelectPreset(int preset)
{
    ApplyPreset(preset);
    // CurrentPreset is what SaveSettings stores.
    CurrentPreset = preset;
    ResetView();
}

void TFolderTree::SetShowEmptyFolders(bool show)
{
    ShowEmptyFolders = show;
    ResetView();
}

void TFolderTree::SetFilterEnabled(bool enabled)
{
    CurrentFilter().Enabled = enabled;
    ResetView();
}

bool TFolderTree::Drop(const TTreeNode* target, bool fromTree, int topRow)
{
    // Nothing selected to drop: false, and the tree is untouched.
    TDataRefList items;
    DroppedItems(items, fromTree);
    if (items.IsEmpty())
        return false;
    // The snapshot is taken before values change so that the rebuilt tree can reopen the same
    // branches; when the drop changes nothing, no rebuild follows.
    SnapshotState(topRow);
    if (!DropOnNode(items, target))
        return false;
    // ItemsChanged goes out before the rebuild, while Changed follows the restored view.
    emit ItemsChanged();
    RebuildTree();
    RestoreState(nullptr, true);
    emit Changed();
    return true;
}

TFolderCommands TFolderTree::CommandState()
{
    TFolderCommands state;
    // The tree pane is shown only when the root may have children, which in the contents mode
    // needs grouping.
    state.ShowTree = CanHaveChildren(RootNode);
    state.ShowEmptyFoldersEnabled = GroupFields().Count() > 0;
    state.ShowEmptyFolders = ShowEmptyFolders;
    const TTreeNode* node = SelectedNode();
    // Up is possible from any node below the root.
    state.Up = node && node->Level() > 0;
    const TFilterFieldRefList& filter = CurrentFilter();
    state.EditFilter = SelectionUnderRoot();
    // Enabling the filter is offered only when it has conditions and the selection is inside the
    // root.
    state.EnableFilter = state.EditFilter && !filter.IsEmpty();
    state.FilterActive = filter.IsActive();
    return state;
}

// ---------------------------------------------------------------------------------------------------
// Settings

QList<TFolderTree::TStoredList> TFolderTree::StoredFieldLists()
{
    // Each list with the settings section it is stored under. The grouping fields are absent:
    // ApplyPreset rebuilds them from presets, and only the custom grouping is stored.
    return {{&ItemColumnFields, QStringLiteral("ItemColumnFields")},
            {&ItemSortFields, QStringLiteral("ItemSortFields")},
            {&ItemIndexSortFields, QStringLiteral("ItemIndexSortFields")},
            {&ItemFilterFields, QStringLiteral("ItemFilterFields")},
            {&CustomGroupFields, QStringLiteral("CustomGroupFields")}};
}

void TFolderTree::LoadSettings(TSettingsStore& settings, const QString& section)
{
    // Any negative stored order becomes -1 and anything else 1: -5 reads as -1, 0 as 1.
    GroupSortOrder = settings.ReadInteger(section, QStringLiteral("GroupSortOrder"), 1) < 0 ? -1 : 1;
    if (!PresetSettingName().isEmpty())
        CurrentPreset = settings.ReadInteger(section, PresetSettingName(), DefaultPreset());
    ShowEmptyFolders = settings.ReadBool(section, QStringLiteral("Show Empty Folders"), false);
    for (auto [list, key] : StoredFieldLists()) {
        // Each list is emptied before it is read, so earlier entries never mix with stored ones.
        // The default sort below is added only to a list that read empty from a section without a
        // "Count" value; its field is the first of ViewColumnDefaults for the list's item kind.
        list->FreeAll();
        list->ReadFromSettings(settings, key);
        // A list the user never sorted is in order by its first default column (the title), so the
        // first list is sorted and type-ahead finds rows at once.
        for (int kind : {lkMainItems, lkChildItems})
            if (TSortFieldRefList* sort = SortFieldsFor(kind);
                sort == list && sort->IsEmpty() && !settings.ValueExists(key, QStringLiteral("Count")))
                if (TDataField* field =
                        Root.FieldByID(Root.MetaInfo->ViewColumnDefaults.value(sort->ItemKind).value(0, -1)))
                    sort->AddField(field, 1);
    }
}

void TFolderTree::SaveSettings(TSettingsStore& settings, const QString& section)
{
    settings.WriteInteger(section, QStringLiteral("GroupSortOrder"), GroupSortOrder);
    if (!PresetSettingName().isEmpty())
        settings.WriteInteger(section, PresetSettingName(), CurrentPreset);
    settings.WriteBool(section, QStringLiteral("Show Empty Folders"), ShowEmptyFolders);
    for (auto [list, key] : StoredFieldLists()) {
        // Each list's section is erased before it is written, so entries stored earlier beyond the
        // list's present length do not remain.
        settings.EraseSection(key);
        list->WriteToSettings(settings, key);
    }
}

// ---------------------------------------------------------------------------------------------------
// Navigation

void TFolderTree::SelectNode(TTreeNode* node) { Tree.Select(node); }

void TFolderTree::OnCurrentNodeChanged()
{
    TTreeNode* node = SelectedNode();
    // Tree changes made by this class raise Updating and are ignored here; a user's selection
    // refills the list.
    if (Updating || !node)
        return;
    FillList(node);
    {
        // With no object and no top row, ShowList selects the first row when there is one.
        const QScopedValueRollback<bool> updating(Updating, true);
        ShowList(nullptr, -1, false);
    }
    emit Changed();
}

void TFolderTree::GoUp()
{
    TTreeNode* node = SelectedNode();
    if (node && node->Parent)
        SelectNode(node->Parent);
}

void TFolderTree::OpenFocusedInTree()
{
    const int row = List.FirstSelectedRow();
    TTreeNode* node = SelectedNode();
    if (row < 0 || row >= CurrentList.Count() || !node)
        return;
    TDataItem* object = CurrentList.Items(row);
    // The list row's object is looked for among the selected node's children, which the expansion
    // creates if they are not there yet; a row without a matching node changes nothing.
    ExpandNode(node);
    for (const auto& child : node->Children)
        if (child->Data == object) {
            SelectNode(child.get());
            return;
        }
}

// ---------------------------------------------------------------------------------------------------
// The list

void TFolderTree::FillList(TTreeNode* node)
{
    List.BeginFill();
    CurrentList.Clear();
    if (node) {
        TBusyCursor busy;
        const int kind = ListKindOfNode(node);
        // The list kind, and with it the columns, is set before the rows are filled; a node of no
        // kind leaves the list empty.
        SetListKind(kind);
        if (kind != lkNothing) {
            FillChildren(node, CurrentList);
            SortList();
        }
    }
    List.EndFill();
}

void TFolderTree::SortList()
{
    // Folders sort by the sort-name field in GroupSortOrder; item lists by the sort keys of their
    // kind, unless CollectItems already left them in that order.
    const int kind = ListKind();
    if (kind == lkFolders) {
        if (const TDataField* sortName = SortNameField())
            CurrentList.SortByField(sortName, GroupSortOrder);
    } else if (const TSortFieldRefList* sort = SortFieldsFor(kind)) {
        if (const QList<TSortKey> keys = sort->Keys(); !ListSortedAlready(keys))
            CurrentList.SortByFields(keys);
    }
}

void TFolderTree::ShowList(TDataItem* object, int topRow, bool keepSelection)
{
    // With keepSelection the list's selection is left alone; otherwise the object's row, or -1 for
    // none, is selected.
    if (!keepSelection)
        SelectListEntry(object ? CurrentList.IndexOf(object) : -1, topRow);
    emit ListShown();
}

void TFolderTree::SelectListEntry(int index, int topRow)
{
    const int rows = List.rowCount();
    // Row 0 and rows outside the list are never scrolled to.
    const bool topInside = topRow > 0 && topRow < rows;
    if (topInside)
        emit List.ScrollToTopRequested(topRow);
    // The row chosen is the index when inside the list, else the top row, else the first row; an
    // empty list selects -1. Example: index -1 and topRow 12 in 40 rows scrolls to 12 and selects
    // 12.
    int row = -1;
    if (index >= 0 && index < rows)
        row = index;
    else if (topInside)
        row = topRow;
    else if (rows > 0)
        row = 0;
    List.SelectRow(row);
}

void TFolderTree::SetListKind(int kind)
{
    // Leaving a kind saves its columns first, so widths and order the user set come back later.
    if (kind != ListKind()) {
        SaveColumns();
        List.ListKind = kind;
        BuildColumns();
    } else if (kind == lkFolders) {
        // A folder list rebuilds its column even for the same kind, since its title follows the
        // selected level.
        BuildColumns();
    }
}

void TFolderTree::SetListViewWidth(int width)
{
    ListViewWidth = width;
    // Only a folder list of one column stretches with the view; item columns keep their widths.
    if (ListKind() != lkFolders || List.Columns().size() != 1)
        return;
    List.SetColumnWidth(0, FolderColumnWidth(width));
    emit List.ColumnsChanged();
}

void TFolderTree::BuildColumns()
{
    QList<TItemListModel::TColumn> columns;
    const int kind = ListKind();
    if (kind == lkFolders) {
        // The folders shown are the values of the level below the selected node.
        TGroupFieldRefList& groups = GroupFields();
        // The folder column takes tag 0, which SortIndicatorColumn looks for; a level beyond the
        // grouping gives a column with no title.
        const int level = GroupLevelOf(SelectedNode());
        const TDataField* field = level < groups.Count() ? groups.Ref(level)->Field : nullptr;
        columns << TItemListModel::TColumn{field ? field->GetDisplayNamePlain() : QString(), 0,
                                           FolderColumnWidth(ListViewWidth), nullptr};
    } else if (TColumnFieldRefList* fields = ColumnFieldsFor(kind)) {
        for (int i = 0; i < fields->Count(); ++i) {
            TColumnField* column = fields->Column(i);
            // Item columns are tagged with their field's ID; a stored width below 0 becomes 100.
            columns << TItemListModel::TColumn{column->Field->GetDisplayNamePlain(), column->Field->ID,
                                               column->Width < 0 ? 100 : column->Width, column->Field};
        }
    }
    List.SetColumns(columns);
}

void TFolderTree::SaveColumns()
{
    // Columns are stored in view order, so the user's reordering is kept; the folder column,
    // having no field, is never stored.
    TColumnFieldRefList* fields = ColumnFieldsFor(ListKind());
    if (!fields)
        return;
    fields->FreeAll();
    for (const TItemListModel::TColumn& column : List.ColumnsInViewOrder())
        if (column.Field)
            fields->AddField(column.Field, column.Width);
}

int TFolderTree::SortIndicatorColumn(bool* ascending) const
{
    const int kind = ListKind();
    int tag = -1;
    *ascending = true;
    // The indicator goes to the column tagged with the first sort key's field ID, or to the folder
    // column (tag 0); order 1 means ascending. -1 when no column carries that tag.
    if (kind == lkFolders) {
        tag = 0;
        *ascending = GroupSortOrder == 1;
    } else if (TSortFieldRefList* sort = const_cast<TFolderTree*>(this)->SortFieldsFor(kind);
               sort && sort->Count()) {
        tag = sort->Sort(0)->Field->ID;
        *ascending = sort->Sort(0)->Order == 1;
    }
    const QList<TItemListModel::TColumn>& columns = List.Columns();
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].Tag == tag)
            return i;
    return -1;
}

void TFolderTree::HeaderClicked(int column)
{
    const int kind = ListKind();
    // In a folder list any header flips the folder order.
    if (kind == lkFolders) {
        GroupSortOrder = -GroupSortOrder;
    } else if (TSortFieldRefList* sort = SortFieldsFor(kind)) {
        const QList<TItemListModel::TColumn>& columns = List.Columns();
        if (column < 0 || column >= columns.size() || !columns[column].Field)
            return;
        TDataField* field = columns[column].Field;
        // Clicking the only sort key's column flips its order; any other column replaces all keys
        // with itself, ascending. Example: sorted by one field ascending, a click on it sorts
        // descending, a click elsewhere sorts by that column alone.
        if (sort->Count() == 1 && sort->Sort(0)->Field == field) {
            sort->Sort(0)->Order = -sort->Sort(0)->Order;
        } else {
            sort->FreeAll();
            sort->AddField(field, 1);
        }
    } else {
        return;
    }
    ResortList();
}

void TFolderTree::ResortList()
{
    List.BeginFill();
    SortList();
    List.EndFill();
    // After a resort the first row is selected.
    ShowList(nullptr, -1, false);
    emit Changed();
}

int TFolderTree::FindRow(const QString& typed) const
{
    // Nothing is searched before the list is ready or for empty text.
    if (!List.ListReady() || typed.isEmpty())
        return -1;
    const int kind = ListKind();
    const TDataField* key = nullptr;
    if (kind == lkFolders) {
        key = SortNameField();
    } else if (TSortFieldRefList* sort = const_cast<TFolderTree*>(this)->SortFieldsFor(kind);
               sort && sort->Count()) {
        key = sort->Sort(0)->Field;
    }
    if (!key)
        return -1;
    // The match is a case-insensitive prefix on the first sort key, or on the sort-name field for
    // folders; the first matching row in list order wins.
    const QString wanted = typed.toLower();
    for (int row = 0; row < CurrentList.Count(); ++row) {
        TDataItem* object = CurrentList.Items(row);
        // A folder is found by what it shows ("Victor Hugo") as well as by its sort text ("Hugo").
        if (object->GetValueAsString(key).toLower().startsWith(wanted)
            || (kind == lkFolders && List.ShownText(object).toLower().startsWith(wanted)))
            return row;
    }
    return -1;
}

void TFolderTree::SelectedItems(TDataRefList& list) const
{
    // Selected rows without an object are skipped.
    for (int row : List.SelectedRows())
        if (TDataItem* item = List.RowObject(row))
            list.Add(item);
}

TDataItem* TFolderTree::CurrentItem() const
{
    TTreeNode* node = SelectedNode();
    if (!node || !node->Data)
        return nullptr;
    // In an item list the selected row's object is current; otherwise the selected node's own
    // object, except that a folder value is never an item.
    const int kind = ListKind();
    if (kind == lkMainItems || kind == lkChildItems)
        if (TDataItem* item = List.RowObject(List.FirstSelectedRow()))
            return item;
    auto* item = dynamic_cast<TDataItem*>(node->Data);
    return item && !dynamic_cast<TLookupItem*>(item) ? item : nullptr;
}

bool TFolderTree::SelectionUnderRoot() const { return RootNode && RootNode->Contains(SelectedNode()); }

TDataItem* TFolderTree::CurrentMainItem() const { return SelectionUnderRoot() ? CurrentItem() : nullptr; }

// ---------------------------------------------------------------------------------------------------
// Dragging items onto folders

bool TFolderTree::CanDrag(const TDataObject*) const { return false; }

// The base tree allows no dragging or dropping; TBookFolderTree overrides both.
bool TFolderTree::CanDrop(const TDataObject*, const TTreeNode*) const { return false; }

bool TFolderTree::IsFolderNode(const TTreeNode* node) const
{
    // Folder nodes are value nodes below the root, the "[None]" folder among them.
    return node && node != RootNode && dynamic_cast<TLookupItem*>(node->Data);
}

TDataObject* TFolderTree::DraggedObject(bool fromTree) const
{
    // From the tree the selected node's object; from the list the first selected row's.
    if (fromTree) {
        const TTreeNode* node = SelectedNode();
        return node ? node->Data : nullptr;
    }
    return List.RowObject(List.FirstSelectedRow());
}

void TFolderTree::DroppedItems(TDataRefList& items, bool fromTree) const
{
    // A list drag drops every selected row; a tree drag only the selected node's object.
    if (!fromTree) {
        SelectedItems(items);
        return;
    }
    if (const TTreeNode* node = SelectedNode())
        if (auto* item = dynamic_cast<TDataItem*>(node->Data))
            items.Add(item);
}

QList<TLookupItem*> TFolderTree::FolderChain(const TTreeNode* node, int maxLevel) const
{
    // Folder values from `node` up to the root, deepest first, leaving out levels deeper than
    // maxLevel. Example: a level-3 node with maxLevel 2 gives its level-2 and level-1 folders, in
    // that order.
    QList<TLookupItem*> chain;
    for (; node; node = node->Parent)
        if (node->Level() <= maxLevel && IsFolderNode(node))
            chain << static_cast<TLookupItem*>(node->Data);
    return chain;
}

bool TFolderTree::DropOnNode(const TDataRefList& items, const TTreeNode* target)
{
    // Targets that are not folders go to DropOnItem. The source chain starts at the tree's
    // selected node, the folder the dragged items are listed under.
    if (!IsFolderNode(target))
        return DropOnItem(items, target);
    // Only the levels down to the target's take part: deeper folders of the source keep their values.
    const int level = target->Level();
    return DropOnFolders(items, FolderChain(SelectedNode(), level), FolderChain(target, level));
}

bool TFolderTree::DropOnFolders(const TDataRefList& items, const QList<TLookupItem*>& source,
                                const QList<TLookupItem*>& target)
{
    if (items.IsEmpty())
        return false;
    TGroupFieldRefList& groups = GroupFields();
    // "[None]" stands for no value, so it maps to null on both sides.
    auto valueOf = [this](TLookupItem* folder) { return folder == &NoneItem ? nullptr : folder; };
    bool changed = false;
    for (qsizetype i = 0; i < source.size(); ++i) {
        // Both chains end at level 1; the folders of one level are compared with each other.
        const qsizetype level = source.size() - i;
        // Example: source [B2, A1] and target [D2, C1]; i = 0 gives level 2 and t = 0 (B2 to D2),
        // i = 1 gives level 1 and t = 1 (A1 to C1). A target shorter than the source yields a
        // negative t for the deeper levels, which are left alone.
        const qsizetype t = target.size() - level;
        if (t < 0 || level > groups.Count())
            continue;
        TLookupItem* from = valueOf(source[i]);
        TLookupItem* to = valueOf(target[t]);
        // A level whose folder does not change is skipped.
        if (from == to)
            continue;
        const TDataField* field = groups.Ref(int(level) - 1)->Field;
        for (TDataItem* item : items) {
            // Items that already hold the target value are skipped; the rest get the field set to
            // `to`, with `from` passed as the value being replaced, or cleared when `to` is null,
            // on the object ValueHolder picks.
            if (item->HasLookupItem(field, to, true, false))
                continue;
            // Dropping on "[None]" clears the field: an item is in "[None]" only without any value.
            ValueHolder(item, field)->setValueAsLookupItem(field, to, to ? smReplace : smClear, from);
            changed = true;
        }
    }
    // True when any item was changed; Drop rebuilds the tree only then.
    return changed;
}

bool TFolderTree::DropOnItem(const TDataRefList&, const TTreeNode*) { return false; }

// ---------------------------------------------------------------------------------------------------
// Status texts

QString TFolderTree::KindCountText(int kind, int count) const
{
    // A folder list is counted by the field of the level below the selection: 12 folders of a
    // field named Genre read "12 Genre items".
    if (kind == lkFolders) {
        auto& groups = const_cast<TFolderTree*>(this)->GroupFields();
        const int level = GroupLevelOf(SelectedNode());
        const QString name = level < groups.Count() ? groups.Ref(level)->Field->GetDisplayName() : QString();
        return QStringLiteral("%1 %2 items").arg(count).arg(name);
    }
    if (kind == lkNothing)
        return QStringLiteral("%1 Object items").arg(count);
    return CountOf(count, QStringLiteral("Item"));
}

// The count is of the list's rows, the selection text of its selected rows.
QString TFolderTree::CountText() const { return KindCountText(ListKind(), List.rowCount()); }

QString TFolderTree::SelectionText() const
{
    return QStringLiteral("Selected: ") + KindCountText(ListKind(), int(List.SelectedRows().size()));
}

QString TFolderTree::FilterText()
{
    // The filter of the current view mode, in the form FilterPaneText uses.
    const TFilterFieldRefList& filter = FilterFieldsFor(ViewMode);
    return QStringLiteral("Filter: ")
           + (filter.IsActive() ? filter.GetDescription() : QStringLiteral("[None]"));
}

// ---------------------------------------------------------------------------------------------------
// TBookFolderTree

TBookFolderTree::TBookFolderTree(TRootItem& root)
    : TFolderTree(root), SectionColumnFields(&root, ikChild), SectionSortFields(&root, ikChild),
      SectionFilterFields(&root, ikChild), SectionGroupFields(&root, ikChild),
      SectionCustomGroupFields(&root, ikChild)
{
    // Section lists are bound to the child item kind; the view starts on the book preset.
    CurrentPreset = BookPreset;
}

void TBookFolderTree::SetViewMode(int mode)
{
    // Switches mode and applies that mode's remembered preset; nothing is rebuilt here.
    ViewMode = mode;
    CurrentPreset = mode == vmChild ? SectionPreset : BookPreset;
    ApplyPreset(CurrentPreset);
}

// Writes CurrentPreset into the slot of the current mode.
void TBookFolderTree::RememberPreset() { (ViewMode == vmChild ? SectionPreset : BookPreset) = CurrentPreset; }

void TBookFolderTree::SelectPreset(int preset)
{
    ApplyPreset(preset);
    CurrentPreset = preset;
    // Remembered per mode, so switching back to this mode brings the choice back.
    RememberPreset();
    ResetView();
}

QList<TFolderTree::TStoredList> TBookFolderTree::StoredFieldLists()
{
    // The section lists join the base ones, each under its own settings section.
    return TFolderTree::StoredFieldLists()
           + QList<TStoredList>{{&SectionColumnFields, QStringLiteral("SectionColumnFields")},
                                {&SectionSortFields, QStringLiteral("SectionSortFields")},
                                {&SectionFilterFields, QStringLiteral("SectionFilterFields")},
                                {&SectionGroupFields, QStringLiteral("SectionGroupFields")},
                                {&SectionCustomGroupFields, QStringLiteral("SectionCustomGroupFields")}};
}

void TBookFolderTree::LoadSettings(TSettingsStore& settings, const QString& section)
{
    TFolderTree::LoadSettings(settings, section);
    BookPreset = settings.ReadInteger(section, QStringLiteral("BookGroupFieldPreset"), DefaultPreset());
    SectionPreset = settings.ReadInteger(section, QStringLiteral("SectionGroupFieldPreset"), 0);
    // Whatever the base read put in CurrentPreset is replaced: the book view starts in main mode
    // on the book preset.
    ViewMode = vmMain;
    CurrentPreset = BookPreset;
}

void TBookFolderTree::SaveSettings(TSettingsStore& settings, const QString& section)
{
    // The current mode's latest choice is saved along with the other mode's.
    RememberPreset();
    TFolderTree::SaveSettings(settings, section);
    settings.WriteInteger(section, QStringLiteral("BookGroupFieldPreset"), BookPreset);
    settings.WriteInteger(section, QStringLiteral("SectionGroupFieldPreset"), SectionPreset);
}

TColumnFieldRefList* TBookFolderTree::ColumnFieldsFor(int kind)
{
    // Child kinds and the contents mode use the section lists; everything else the base lists.
    return kind == lkChildItems ? &SectionColumnFields : TFolderTree::ColumnFieldsFor(kind);
}

TSortFieldRefList* TBookFolderTree::SortFieldsFor(int kind)
{
    return kind == lkChildItems ? &SectionSortFields : TFolderTree::SortFieldsFor(kind);
}

TFilterFieldRefList& TBookFolderTree::FilterFieldsFor(int mode)
{
    return mode == vmChild ? SectionFilterFields : TFolderTree::FilterFieldsFor(mode);
}

TGroupFieldRefList& TBookFolderTree::GroupFieldsFor(int mode)
{
    return mode == vmChild ? SectionGroupFields : TFolderTree::GroupFieldsFor(mode);
}

TGroupFieldRefList& TBookFolderTree::CustomGroupFieldsFor(int mode)
{
    return mode == vmChild ? SectionCustomGroupFields : TFolderTree::CustomGroupFieldsFor(mode);
}

int TBookFolderTree::ListKindOfNode(const TTreeNode* node)
{
    // In the contents mode the last folder level, or the root without grouping, lists sections
    // instead of main items.
    if (node && ViewMode == vmChild && !IsMainItem(node->Data)) {
        const int groups = GroupFields().Count();
        const bool lastFolder = dynamic_cast<TLookupItem*>(node->Data) && node->Level() == groups;
        if (lastFolder || (node == RootNode && groups == 0))
            return lkChildItems;
    }
    return TFolderTree::ListKindOfNode(node);
}

// Example with two grouping fields in contents mode: the root and level-1 folders expand, level-2
// folders do not; without grouping even the root has no children.
bool TBookFolderTree::CanHaveChildren(const TTreeNode* node)
{
    // Sections never appear in the tree of the contents view.
    if (ViewMode == vmChild)
        return node && node->Level() < GroupFields().Count();
    return TFolderTree::CanHaveChildren(node);
}

void TBookFolderTree::CollectItems(TDataRefList& list, const TFilterFieldRefList* pathFilter,
                                   const TFilterFieldRefList& userFilter)
{
    if (ViewMode != vmChild) {
        TFolderTree::CollectItems(list, pathFilter, userFilter);
        return;
    }
    // Unsorted: filling the list sorts the sections.
    for (TDataItem* item : *Root.Items)
        static_cast<TBookItem*>(item)->ForEachSectionOrMain([&](TSection* section) {
            // Each section the book offers through ForEachSectionOrMain must pass both the path
            // and the user's filter.
            if (Passes(pathFilter, section) && Passes(&userFilter, section))
                list.Add(section);
        });
}

TDataItem* TBookFolderTree::CurrentItem() const
{
    // A selected section stands for its book.
    TDataItem* item = TFolderTree::CurrentItem();
    if (auto* section = dynamic_cast<TSection*>(item))
        return section->Item();
    return item;
}

bool TBookFolderTree::CanDrag(const TDataObject* object) const
{
    // Books may always be dragged; sections only in the contents mode.
    return dynamic_cast<const TBookItem*>(object)
           || (ViewMode == vmChild && dynamic_cast<const TSection*>(object));
}

bool TBookFolderTree::CanDrop(const TDataObject* object, const TTreeNode* target) const
{
    return CanDrag(object) && IsFolderNode(target);
}

TDataItem* TBookFolderTree::ValueHolder(TDataItem* item, const TDataField* field) const
{
    // A field that is not a child-kind field is stored on the section's book, so dropping a
    // section on such a folder changes the book; a section without a book keeps the value itself.
    if (auto* section = dynamic_cast<TSection*>(item); section && !field->ItemKinds.test(ikChild))
        if (TBookItem* book = section->Item())
            return book;
    return item;
}

int TBookFolderTree::CountUsage(const TDataField* field, const TRootItem::TItemFilter& filter)
{
    // In the contents mode usage is counted over sections.
    if (ViewMode == vmChild)
        return static_cast<TBookItemRoot&>(Root).CountSectionUsage(field, filter);
    return TFolderTree::CountUsage(field, filter);
}

void TBookFolderTree::AddItemChildren(TDataObject* object, TDataRefList& list)
{
    // Only books give children; other objects add nothing.
    if (auto* book = dynamic_cast<TBookItem*>(object))
        book->AddChildrenTo(list);
}

QString TBookFolderTree::KindCountText(int kind, int count) const
{
    // Book-view wording; folder lists and empty kinds keep the base text.
    if (kind == lkMainItems)
        return CountOf(count, QStringLiteral("Book"));
    if (kind == lkChildItems)
        return QStringLiteral("%1 Stories/Articles").arg(count);
    return TFolderTree::KindCountText(kind, count);
}
