// The main window's commands on whole items: add, edit, duplicate, remove, undo and redo. The
// sequences live in TItemCommands; the window supplies the dialog, the save and the refresh.

#include "app/cGatherixPrefs.h"
#include "app/dGlobal.h"
#include "edit/cItemCommands.h"
#include "model/cData.h"
#include "views/cFolderTree.h"
#include "views/fMainBase.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QTreeView>
#include <utility>

// Creates the book commands with their shortcuts and places them in the Edit menu, the Edit
// toolbar and both context menus. It also lets a double-click in the tree edit a book.
void TfmMainBase::InstallItemCommands()
{
    acAddItem = NewAction("acAddItem", "&Add Book...", "Add New Book", "list-add");
    acAddItem->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Insert));
    acEditItem = NewAction("acEditItem", "&Edit Book...", "Edit Selected Book", "document-properties");
    acEditItem->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    acDuplicateItem =
        NewAction("acDuplicateItem", "&Duplicate Book...", "Duplicate Selected Book", "edit-copy");
    acDuplicateItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    acRemoveItem = NewAction("acRemoveItem", "&Remove Book(s)...", "Remove Selected Book(s)", "list-remove");
    acRemoveItem->setShortcut(QKeySequence(Qt::Key_Delete));
    acUndo = NewAction("acUndo", "&Undo", "Undo the last change to the books", "edit-undo");
    acUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    acRedo = NewAction("acRedo", "&Redo", "Make the undone change again", "edit-redo");
    acRedo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    // Added to the window itself, so the shortcuts work wherever the actions are shown.
    addActions({acAddItem, acEditItem, acDuplicateItem, acRemoveItem, acUndo, acRedo});
    connect(acAddItem, &QAction::triggered, this, &TfmMainBase::acAddItemExecute);
    connect(acEditItem, &QAction::triggered, this, &TfmMainBase::acEditItemExecute);
    connect(acDuplicateItem, &QAction::triggered, this, &TfmMainBase::acDuplicateItemExecute);
    connect(acRemoveItem, &QAction::triggered, this, &TfmMainBase::acRemoveItemExecute);
    connect(acUndo, &QAction::triggered, this, &TfmMainBase::acUndoExecute);
    connect(acRedo, &QAction::triggered, this, &TfmMainBase::acRedoExecute);

    // Each group goes before the menu's old first entry. The result is Undo, Redo, a separator,
    // Add, Edit, Duplicate, Remove, a separator, then the earlier entries. On an empty menu,
    // value(0) is null and the same order is appended.
    QAction* first = miEdit->actions().value(0);
    miEdit->insertActions(first, {acUndo, acRedo});
    miEdit->insertSeparator(first);
    miEdit->insertActions(first, {acAddItem, acEditItem, acDuplicateItem, acRemoveItem});
    miEdit->insertSeparator(first);
    tbEdit->addActions({acAddItem, acEditItem, acDuplicateItem, acRemoveItem});
    tbEdit->addSeparator();
    tbEdit->addActions({acUndo, acRedo});

    // The context menus have captions of their own for the same commands.
    auto entry = [this](const char* name, const char* caption, void (TfmMainBase::*slot)()) {
        QAction* action = NewAction(name, caption, QString(), QString());
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    acAddItemFromList = entry("acAddItemFromList", "&Add...", &TfmMainBase::acAddItemExecute);
    acEditItemFromList = entry("acEditItemFromList", "&Edit...", &TfmMainBase::acEditItemExecute);
    acRemoveItemFromList = entry("acRemoveItemFromList", "&Remove", &TfmMainBase::acRemoveItemExecute);
    acEditItemFromTree = entry("acEditItemFromTree", "&Edit...", &TfmMainBase::acEditItemExecute);
    acRemoveItemFromTree = entry("acRemoveItemFromTree", "&Remove", &TfmMainBase::acRemoveItemExecute);
    // The list menu gets Add, Edit, Remove and a separator at the top; the tree menu gets only
    // Edit and Remove.
    QAction* listFirst = pmList->actions().value(0);
    pmList->insertActions(listFirst, {acAddItemFromList, acEditItemFromList, acRemoveItemFromList});
    pmList->insertSeparator(listFirst);
    QAction* treeFirst = pmTree->actions().value(0);
    pmTree->insertActions(treeFirst, {acEditItemFromTree, acRemoveItemFromTree});
    pmTree->insertSeparator(treeFirst);

    // Only a node carrying a data item opens the editor. The root and folder values (lookup items)
    // do not respond.
    connect(tvMain, &QTreeView::doubleClicked, this, [this] {
        TTreeNode* node = Folders().SelectedNode();
        if (node && node->Data && node != Folders().RootNode && dynamic_cast<TDataItem*>(node->Data)
            && !dynamic_cast<TLookupItem*>(node->Data))
            acEditItemExecute();
    });
}

// Walks up while the parent is itself a data item, so a section at any depth resolves to its
// top-level book. It returns null when nothing is current.
TDataItem* TfmMainBase::CommandItem() const
{
    TDataItem* item = Folders().CurrentMainItem();
    // A section stands for its book.
    while (item && dynamic_cast<TDataItem*>(item->Parent))
        item = static_cast<TDataItem*>(item->Parent);
    return item;
}

void TfmMainBase::UpdateItemActions()
{
    const bool underRoot = Folders().SelectionUnderRoot();
    const bool current = CommandItem() != nullptr;
    acAddItem->setEnabled(underRoot);
    acAddItemFromList->setEnabled(underRoot);
    for (QAction* action : {acEditItem, acDuplicateItem, acRemoveItem, acEditItemFromList,
                            acRemoveItemFromList, acEditItemFromTree, acRemoveItemFromTree})
        action->setEnabled(current);
    // Undo and Redo stay disabled while FItemCommands does not exist.
    acUndo->setEnabled(FItemCommands && FItemCommands->CanUndo());
    acRedo->setEnabled(FItemCommands && FItemCommands->CanRedo());
    UpdateProductActions();
}

// Every command on books and lists ends here.
void TfmMainBase::FinishItemCommand(bool changed, TDataItem* item)
{
    // A pick list may have changed on the way (the book dialog's "Manage List..."): that change is one
    // the undo steps do not know of, so its save ends them.
    const bool listsChanged = std::exchange(FListsChanged, false);
    // Both flags are read and cleared in one step, so each change is handled by exactly one
    // finishing call. The list notifier handlers set them.
    const bool released = std::exchange(FListsReleased, false);
    if (changed || listsChanged) {
        // FCommandSaving is true only for the length of the save, and only when no pick list
        // changed.
        FCommandSaving = !listsChanged;
        acSaveExecute();
        FCommandSaving = false;
    }
    // A release alone, with nothing saved, still needs the rebuild because the views let go of
    // their rows. Example: an edit cancelled with no list touched has every flag false and only
    // refreshes the actions.
    if (changed || listsChanged || released) {
        Folders().RebuildTree();
        Folders().RestoreState(item, true);
        UpdateCaption();
    }
    UpdateActions();
}

// The dialog is called with section row -1, so it opens on no section. The command reports the new
// book for selection.
void TfmMainBase::acAddItemExecute()
{
    if (!Folders().SelectionUnderRoot())
        return;
    Folders().SnapshotState(TopRow());
    const TItemCommands::TOutcome outcome = FItemCommands->Add(
        [this](TDataItem& item, bool editing) { return EditItemDialog(item, editing, -1); });
    FinishItemCommand(outcome.Changed, outcome.Select);
}

// When a section is current, the book opens on that section. Example: with the third section
// selected, IndexOf gives 2; with the book itself selected, the row stays -1.
void TfmMainBase::acEditItemExecute()
{
    TDataItem* item = CommandItem();
    if (!item)
        return;
    // In the contents view the book opens on the section that was selected.
    TDataItem* current = Folders().CurrentMainItem();
    int sectionRow = -1;
    if (current != item) {
        TDataRefList sections;
        item->AddItemsTo(sections);
        sectionRow = sections.IndexOf(current);
    }
    Folders().SnapshotState(TopRow());
    const TItemCommands::TOutcome outcome =
        FItemCommands->Edit(*item, [this, sectionRow](TDataItem& copy, bool editing) {
            return EditItemDialog(copy, editing, sectionRow);
        });
    FinishItemCommand(outcome.Changed, outcome.Select);
}

// Duplicating runs no dialog here.
void TfmMainBase::acDuplicateItemExecute()
{
    TDataItem* item = CommandItem();
    if (!item)
        return;
    Folders().SnapshotState(TopRow());
    const TItemCommands::TOutcome outcome = FItemCommands->Duplicate(*item);
    FinishItemCommand(outcome.Changed, outcome.Select);
}

// In the main items list every selected book is removed. In any other list, or with no selection,
// the command item alone is removed.
void TfmMainBase::acRemoveItemExecute()
{
    QList<TDataItem*> items;
    if (Folders().ListKind() == lkMainItems) {
        TDataRefList selected;
        Folders().SelectedItems(selected);
        for (TDataItem* item : selected)
            items << item;
    }
    if (items.isEmpty())
        if (TDataItem* item = CommandItem())
            items << item;
    if (items.isEmpty())
        return;
    Folders().SnapshotState(TopRow());
    const TItemCommands::TOutcome outcome =
        FItemCommands->Remove(items, Prefs().ConfirmItemRemoval, [this] { Folders().ReleaseCollection(); });
    // No item is passed, since the removed books cannot be selected.
    FinishItemCommand(outcome.Changed, nullptr);
}

void TfmMainBase::acUndoExecute()
{
    Folders().SnapshotState(TopRow());
    // Undo and Redo pass the same release callback, as their steps may take books out of the
    // collection.
    const TItemCommands::TOutcome outcome = FItemCommands->Undo([this] { Folders().ReleaseCollection(); });
    FinishItemCommand(outcome.Changed, outcome.Select);
}

void TfmMainBase::acRedoExecute()
{
    Folders().SnapshotState(TopRow());
    const TItemCommands::TOutcome outcome = FItemCommands->Redo([this] { Folders().ReleaseCollection(); });
    FinishItemCommand(outcome.Changed, outcome.Select);
}
