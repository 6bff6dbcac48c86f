// The main window's print commands: the list report and the details printing of the selected items or
// of the whole collection, from the File menu, the File toolbar's print button, the list's context menu
// and the details view's.

#include "export/fPrintHTML.h"
#include "export/fPrintList.h"
#include "views/cFolderTree.h"
#include "views/fDetails.h"
#include "views/fMainBase.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

// Creates the list-report and details commands for the selection and for the whole collection.
// They go into File > Print, the File toolbar's print button and the list's context menu, and the
// details pane's print action is connected to print the current book.
void TfmMainBase::InstallPrintCommands()
{
    acPrintListReportofSelectedItems = NewAction("acPrintListReportofSelectedItems", "&Selected Items...",
                                                 "Print List Report of Selected Items", QString());
    acPrintListReportofCollection = NewAction("acPrintListReportofCollection", "&Entire Collection...",
                                              "Print List Report of Entire Collection...", QString());
    connect(acPrintListReportofSelectedItems, &QAction::triggered, this,
            &TfmMainBase::acPrintListReportofSelectedItemsExecute);
    connect(acPrintListReportofCollection, &QAction::triggered, this,
            &TfmMainBase::acPrintListReportofCollectionExecute);
    acPrintDetailsReportOfSelectedItems =
        NewAction("acPrintDetailsReportOfSelectedItems", "&Selected Items...",
                  "Print Details of Selected Items", QString());
    acPrintDetailsReportOfCollection = NewAction("acPrintDetailsReportOfCollection", "&Entire Collection...",
                                                 "Print Details of Entire Collection...", QString());
    connect(acPrintDetailsReportOfSelectedItems, &QAction::triggered, this,
            &TfmMainBase::acPrintDetailsReportOfSelectedItemsExecute);
    connect(acPrintDetailsReportOfCollection, &QAction::triggered, this,
            &TfmMainBase::acPrintDetailsReportOfCollectionExecute);
    // The details pane's own print action prints the book of the current item.
    connect(pnDetails->PrintAction(), &QAction::triggered, this, &TfmMainBase::acPrintCurrentItemExecute);

    // File > Print > List and Details, between Save As and what follows it.
    QMenu* miPrint = new QMenu(QStringLiteral("&Print"), miFile);
    miPrint->setObjectName(QStringLiteral("miPrint"));
    miPrint->setIcon(QIcon::fromTheme(QStringLiteral("document-print")));
    QMenu* miPrintList = miPrint->addMenu(QStringLiteral("&List"));
    miPrintList->setObjectName(QStringLiteral("miPrintList"));
    miPrintList->addActions({acPrintListReportofSelectedItems, acPrintListReportofCollection});
    QMenu* miPrintDetails = miPrint->addMenu(QStringLiteral("&Details"));
    miPrintDetails->setObjectName(QStringLiteral("miPrintDetails"));
    miPrintDetails->addActions({acPrintDetailsReportOfSelectedItems, acPrintDetailsReportOfCollection});
    // The entry after Save As becomes the anchor: the Print menu goes right after Save As, with a
    // separator after it. If Save As is last, the anchor is null and both are appended.
    QAction* after = miFile->actions().value(miFile->actions().indexOf(acSaveAs) + 1);
    miFile->insertMenu(after, miPrint);
    miFile->insertSeparator(after);

    // The toolbar's print button drops down the list report's two commands.
    pmPrint = new QMenu(this);
    pmPrint->setObjectName(QStringLiteral("pmPrint"));
    // Here the entire collection comes first, unlike the submenu.
    pmPrint->addActions({acPrintListReportofCollection, acPrintListReportofSelectedItems});
    auto* btPrint = new QToolButton(tbFile);
    btPrint->setObjectName(QStringLiteral("btPrint"));
    btPrint->setIcon(QIcon::fromTheme(QStringLiteral("document-print")));
    btPrint->setText(QStringLiteral("Print"));
    btPrint->setToolTip(QStringLiteral("Print"));
    btPrint->setMenu(pmPrint);
    // A click anywhere on the button opens the menu; the button has no command of its own.
    btPrint->setPopupMode(QToolButton::InstantPopup);
    tbFile->addWidget(btPrint);

    acPrintSelectedItemsFromList = NewAction("acPrintSelectedItemsFromList", "&Print Selected Items...",
                                             "Print List Report of Selected Items", QString());
    connect(acPrintSelectedItemsFromList, &QAction::triggered, this,
            &TfmMainBase::acPrintListReportofSelectedItemsExecute);
    const QList<QAction*> listActions = pmList->actions();
    // When Select All is not in the list menu, the anchor is null and the entry is appended at the
    // end.
    QAction* selectAll = listActions.contains(acSelectAll) ? acSelectAll : nullptr;
    pmList->insertAction(selectAll, acPrintSelectedItemsFromList);
}

void TfmMainBase::UpdatePrintActions()
{
    const int kind = Folders().ListKind();
    const bool items = kind == lkMainItems || kind == lkChildItems;
    // The selection commands need a list of main or child items and at least one selected row. The
    // entire-collection commands are never switched here.
    const bool selected = items && Folders().List.FirstSelectedRow() >= 0;
    acPrintListReportofSelectedItems->setEnabled(selected);
    acPrintSelectedItemsFromList->setEnabled(selected);
    acPrintDetailsReportOfSelectedItems->setEnabled(selected);
    pnDetails->PrintAction()->setEnabled(CommandItem() != nullptr);
}

// Returns false for any other list kind without touching its arguments. It also returns false when
// the selection is empty. A main list maps to the main item kind and a child list to the child
// kind.
bool TfmMainBase::SelectedItemsToPrint(TDataRefList& items, int& itemKind)
{
    const int kind = Folders().ListKind();
    if (kind != lkMainItems && kind != lkChildItems)
        return false;
    Folders().SelectedItems(items);
    itemKind = kind == lkMainItems ? ikMain : ikChild;
    return !items.IsEmpty();
}

void TfmMainBase::acPrintListReportofSelectedItemsExecute()
{
    TDataRefList items;
    int kind = ikMain;
    // The callers start with the main kind, which the helper overwrites on success.
    if (SelectedItemsToPrint(items, kind))
        PrintList(this, Root(), items, kind);
}

// The whole collection prints as main items in its stored order.
void TfmMainBase::acPrintListReportofCollectionExecute() { PrintList(this, Root(), *Root().Items, ikMain); }

void TfmMainBase::acPrintDetailsReportOfSelectedItemsExecute()
{
    TDataRefList items;
    int kind = ikMain;
    if (SelectedItemsToPrint(items, kind))
        PrintDetails(this, Root(), items, kind);
}

void TfmMainBase::acPrintDetailsReportOfCollectionExecute()
{
    PrintDetails(this, Root(), *Root().Items, ikMain);
}

// A selected section prints its whole book, since CommandItem resolves it to the top-level item.
void TfmMainBase::acPrintCurrentItemExecute()
{
    TDataItem* book = CommandItem();
    if (!book)
        return;
    TDataRefList items;
    // The single book is wrapped in a list because PrintDetails takes a list.
    items.Add(book);
    PrintDetails(this, Root(), items, ikMain);
}
