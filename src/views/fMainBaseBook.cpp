/*
 * Extends the generic main window for book-like collections: a book view and a contents view in
 * the View menu and toolbar, a thumbnail repair command in the File menu and a field defaults
 * command in the Settings menu. The folder tree it creates is a TBookFolderTree, and BookFolders
 * and SetViewMode depend on that.
 */
#include "views/fMainBaseBook.h"

#include "app/cCollectionDocument.h"
#include "book/cBookDataBase.h"
#include "edit/fFieldDefaults.h"
#include "platform/Messenger.h"
#include "views/cFolderTree.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QToolBar>

TfmMainBaseBook::TfmMainBaseBook(QWidget* parent) : TfmMainBase(parent)
{
    acItemView = NewAction("acItemView", "&Book View", "Book View", "x-office-address-book");
    acSectionView = NewAction("acSectionView", "&Contents View", "Contents View", "text-x-generic");
    // The group makes the two view actions exclusive; the book view starts checked.
    auto* views = new QActionGroup(this);
    for (QAction* action : {acItemView, acSectionView}) {
        action->setCheckable(true);
        views->addAction(action);
    }
    acItemView->setChecked(true);
    connect(acItemView, &QAction::triggered, this, [this] { SetViewMode(vmMain); });
    connect(acSectionView, &QAction::triggered, this, [this] { SetViewMode(vmChild); });

    acRepairThumbnails =
        NewAction("acRepairThumbnails", "Repair Thumbnails...", "Repair Thumbnails", "view-refresh");
    connect(acRepairThumbnails, &QAction::triggered, this, &TfmMainBaseBook::acRepairThumbnailsExecute);
    QAction* exit = acExit;
    // Repair Thumbnails goes just above Exit, with a separator between them.
    miFile->insertAction(exit, acRepairThumbnails);
    miFile->insertSeparator(exit);

    // An empty View menu gives a null action here, and the insert then appends.
    QAction* first = miView->actions().value(0);
    miView->insertActions(first, {acItemView, acSectionView});
    miView->insertSeparator(first);
    QAction* up = acUp;
    tbView->insertActions(up, {acItemView, acSectionView});
    tbView->insertSeparator(up);

    acFieldDefaults = NewAction("acFieldDefaults", "&Field Defaults...", QString(), QString());
    connect(acFieldDefaults, &QAction::triggered, this, &TfmMainBaseBook::acFieldDefaultsExecute);
    miSettings->insertAction(miSettings->actions().value(0), acFieldDefaults);
}

void TfmMainBaseBook::acFieldDefaultsExecute()
{
    // The window of a book-like collection holds a book-like root.
    EditFieldDefaults(this, static_cast<TBookItemRoot&>(Root()));
}

// Safe only because CreateFolderTree below always makes a TBookFolderTree.
TBookFolderTree& TfmMainBaseBook::BookFolders() const { return static_cast<TBookFolderTree&>(Folders()); }

std::unique_ptr<TFolderTree> TfmMainBaseBook::CreateFolderTree(TRootItem& root)
{
    return std::make_unique<TBookFolderTree>(root);
}

void TfmMainBaseBook::acRepairThumbnailsExecute()
{
    // Nothing is saved or refreshed when the user declines or the repair reports no change.
    if (Messenger().AskYesNo(QStringLiteral("Repair thumbnail images now?")) != TMessageAnswer::Yes
        || !Document().RepairThumbnails())
        return;
    acSaveExecute();
    RefreshView();
}

void TfmMainBaseBook::SetViewMode(int mode)
{
    TBookFolderTree& folders = BookFolders();
    // Choosing the current mode again does nothing, so no rebuild happens.
    if (folders.ViewMode == mode)
        return;
    folders.SetViewMode(mode);
    acItemView->setChecked(mode == vmMain);
    acSectionView->setChecked(mode == vmChild);
    // Folder menus and view are rebuilt after the tree switches mode.
    BuildFolderMenus();
    ResetView();
}
