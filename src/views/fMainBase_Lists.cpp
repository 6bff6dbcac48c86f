// The main window's pick-list commands: the Lists menu, "Edit Lists...", and the tree's and list's
// commands on the value of a folder. While a list changes, the views let go of rows that may point at
// entries about to go, and rebuild afterwards.

#include "app/dGlobal.h"
#include "edit/cLookupManager.h"
#include "edit/fLookupItem.h"
#include "edit/fLookupList.h"
#include "model/cData.h"
#include "views/cFolderTree.h"
#include "views/cLookupCommands.h"
#include "views/fMainBase.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

// Adds the Lists menu, the Edit Lists command and the lookup entries of both context menus. It
// also installs the notifier handlers that FinishItemCommand later reads.
void TfmMainBase::InstallListCommands()
{
    miLists = new QMenu(QStringLiteral("&Lists"), this);
    miLists->setObjectName(QStringLiteral("miLists"));
    // The Lists menu sits just before the Settings menu in the menu bar.
    menuBar()->insertMenu(miSettings->menuAction(), miLists);
    // Field names may have changed since the last look: the menu is made when it opens.
    connect(miLists, &QMenu::aboutToShow, this, &TfmMainBase::BuildListsMenu);

    acEditLookupLists =
        NewAction("acEditLookupLists", "Edit &Lists...", "Edit Lists", "accessories-dictionary");
    // With no record, the list manager opens with no list chosen.
    connect(acEditLookupLists, &QAction::triggered, this, [this] { RunListManager(nullptr); });
    tbEdit->addSeparator();
    tbEdit->addAction(acEditLookupLists);

    auto entry = [this](const char* name, const char* caption, void (TfmMainBase::*slot)()) {
        QAction* action = NewAction(name, caption, QString(), QString());
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    acEditLookupItemFromTree = entry("acEditLookupItemFromTree", "Edit &Lookup Item...",
                                     &TfmMainBase::acEditLookupItemFromTreeExecute);
    acManageLookupListFromTree = entry("acManageLookupListFromTree", "Manage Lookup List...",
                                       &TfmMainBase::acManageLookupListFromTreeExecute);
    acEditLookupItemFromList = entry("acEditLookupItemFromList", "Edit &Lookup Item...",
                                     &TfmMainBase::acEditLookupItemFromListExecute);
    acManageLookupListFromList = entry("acManageLookupListFromList", "Manage Lookup List...",
                                       &TfmMainBase::acManageLookupListFromListExecute);
    // After the item entries: "&Edit...", "&Remove", then these.
    QAction* treeAfter = pmTree->actions().value(2);
    pmTree->insertActions(treeAfter, {acEditLookupItemFromTree, acManageLookupListFromTree});
    // Indices 0 to 2 of the list menu are Add, Edit and Remove, and 3 is their separator. The
    // lookup pair goes before index 4, followed by a separator of its own.
    QAction* listAfter = pmList->actions().value(4);
    pmList->insertActions(listAfter, {acEditLookupItemFromList, acManageLookupListFromList});
    pmList->insertSeparator(listAfter);

    // The first handler runs when a list is about to change. Because of the flag, the state is
    // taken and the rows released only once until FinishItemCommand clears the flag. The second
    // handler only marks that a list changed.
    TLookupListNotifier::SetHandlers(
        this,
        [this] {
            if (FListsReleased)
                return;
            Folders().SnapshotState(TopRow());
            Folders().ReleaseCollection();
            FListsReleased = true;
        },
        [this] { FListsChanged = true; });
}

// The menu is rebuilt each time it opens. A group with no lists keeps its submenu, hidden.
void TfmMainBase::BuildListsMenu()
{
    miLists->clear();
    TLookupManager lists(Root());
    for (const auto& [group, records] : lists.ListsMenu()) {
        QMenu* sub = miLists->addMenu(group);
        sub->menuAction()->setVisible(!records.isEmpty());
        for (TLookupListInfo* record : records) {
            QAction* action = sub->addAction(
                FGlobal->SmallIcon(7), QStringLiteral("%1 List...").arg(LookupListName(Root(), *record)));
            // Each entry opens the manager on its own list record.
            connect(action, &QAction::triggered, this, [this, record] { RunListManager(record); });
        }
    }
}

void TfmMainBase::UpdateLookupActions()
{
    // Captions come from the command found for the tree's current node.
    const TLookupCommand tree = TreeLookupCommand(Folders());
    acEditLookupItemFromTree->setText(tree.EditCaption);
    acManageLookupListFromTree->setText(tree.ManageCaption);
    for (QAction* action : {acEditLookupItemFromTree, acManageLookupListFromTree}) {
        // In the tree the lookup entries are hidden as well as disabled when there is no entry.
        action->setEnabled(tree.Entry != nullptr);
        action->setVisible(tree.Entry != nullptr);
    }
    // On a folder the item entries of the menu give way to the value's.
    acEditItemFromTree->setVisible(!tree.Entry);
    acRemoveItemFromTree->setVisible(!tree.Entry);

    const TLookupCommand list = ListLookupCommand(Folders());
    acEditLookupItemFromList->setText(list.EditCaption);
    acManageLookupListFromList->setText(list.ManageCaption);
    // In the list the lookup entries stay visible and are only disabled, while the book entries
    // hide whenever there is a value.
    for (QAction* action : {acEditLookupItemFromList, acManageLookupListFromList})
        action->setEnabled(list.Entry != nullptr);
    acEditItemFromList->setVisible(!list.Entry);
    acRemoveItemFromList->setVisible(!list.Entry);
}

// Nothing on a book changed, but the notifier flags set during the dialog decide whether
// FinishItemCommand saves and rebuilds.
void TfmMainBase::RunListManager(TLookupListInfo* record)
{
    TfmLookupListBase::ManageLookupList(this, Root(), record);
    FinishItemCommand(false, nullptr);
}

// Does nothing without an entry or without a pick list for the field.
void TfmMainBase::EditLookupValue(const TLookupCommand& command)
{
    if (!command.Entry)
        return;
    TLookupList* list = Root().LookupListForField(command.Field);
    if (!list)
        return;
    // Taken before the edit, so FinishItemCommand can restore the view if the notifier released
    // it.
    Folders().SnapshotState(TopRow());
    if (EditLookupItem(this, command.Field, *command.Entry,
                       QStringLiteral("Edit ") + command.Field->GetDisplayNamePlain(), *list))
        TLookupListNotifier::Changed();
    FinishItemCommand(false, nullptr);
}

void TfmMainBase::acEditLookupItemFromTreeExecute() { EditLookupValue(TreeLookupCommand(Folders())); }

void TfmMainBase::acEditLookupItemFromListExecute() { EditLookupValue(ListLookupCommand(Folders())); }

void TfmMainBase::acManageLookupListFromTreeExecute()
{
    // Only the field is needed here, so the list manager opens even where there is no entry. The
    // list found for the field goes in as the record, the same call Edit Lists makes with null.
    if (const TLookupCommand command = TreeLookupCommand(Folders()); command.Field)
        RunListManager(Root().MetaInfo->LookupLists.FindByField(command.Field));
}

void TfmMainBase::acManageLookupListFromListExecute()
{
    if (const TLookupCommand command = ListLookupCommand(Folders()); command.Field)
        RunListManager(Root().MetaInfo->LookupLists.FindByField(command.Field));
}
