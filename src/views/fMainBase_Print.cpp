// The main window's print commands: the list report of the selected items or of the whole collection,
// from the File menu, the File toolbar's print button and the list's context menu.

#include "export/fPrintList.h"
#include "views/cFolderTree.h"
#include "views/fMainBase.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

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

    // File > Print > List, between Save As and what follows it.
    QMenu* miPrint = new QMenu(QStringLiteral("&Print"), miFile);
    miPrint->setObjectName(QStringLiteral("miPrint"));
    miPrint->setIcon(QIcon::fromTheme(QStringLiteral("document-print")));
    QMenu* miPrintList = miPrint->addMenu(QStringLiteral("&List"));
    miPrintList->setObjectName(QStringLiteral("miPrintList"));
    miPrintList->addActions({acPrintListReportofSelectedItems, acPrintListReportofCollection});
    QAction* after = miFile->actions().value(miFile->actions().indexOf(acSaveAs) + 1);
    miFile->insertMenu(after, miPrint);
    miFile->insertSeparator(after);

    // The toolbar's print button drops down the list report's two commands.
    pmPrint = new QMenu(this);
    pmPrint->setObjectName(QStringLiteral("pmPrint"));
    pmPrint->addActions({acPrintListReportofCollection, acPrintListReportofSelectedItems});
    auto* btPrint = new QToolButton(tbFile);
    btPrint->setObjectName(QStringLiteral("btPrint"));
    btPrint->setIcon(QIcon::fromTheme(QStringLiteral("document-print")));
    btPrint->setText(QStringLiteral("Print"));
    btPrint->setToolTip(QStringLiteral("Print"));
    btPrint->setMenu(pmPrint);
    btPrint->setPopupMode(QToolButton::InstantPopup);
    tbFile->addWidget(btPrint);

    acPrintSelectedItemsFromList = NewAction("acPrintSelectedItemsFromList", "&Print Selected Items...",
                                             "Print List Report of Selected Items", QString());
    connect(acPrintSelectedItemsFromList, &QAction::triggered, this,
            &TfmMainBase::acPrintListReportofSelectedItemsExecute);
    const QList<QAction*> listActions = pmList->actions();
    QAction* selectAll = listActions.contains(acSelectAll) ? acSelectAll : nullptr;
    pmList->insertAction(selectAll, acPrintSelectedItemsFromList);
}

void TfmMainBase::UpdatePrintActions()
{
    const int kind = Folders().ListKind();
    const bool items = kind == lkMainItems || kind == lkChildItems;
    const bool selected = items && Folders().List.FirstSelectedRow() >= 0;
    acPrintListReportofSelectedItems->setEnabled(selected);
    acPrintSelectedItemsFromList->setEnabled(selected);
}

void TfmMainBase::acPrintListReportofSelectedItemsExecute()
{
    const int kind = Folders().ListKind();
    if (kind != lkMainItems && kind != lkChildItems)
        return;
    TDataRefList items;
    Folders().SelectedItems(items);
    if (!items.IsEmpty())
        PrintList(this, Root(), items, kind == lkMainItems ? ikMain : ikChild);
}

void TfmMainBase::acPrintListReportofCollectionExecute() { PrintList(this, Root(), *Root().Items, ikMain); }
