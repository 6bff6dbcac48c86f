// The main window's commands on field lists and field names: the columns and the sort order of the list,
// the custom folder fields, the order in which the index numbers are given again, and the user's names
// for the fields. Each runs its dialog and then refreshes what the change affects.

#include "app/cGatherixPrefs.h"
#include "app/fFormPlacement.h"
#include "export/fFieldNames.h"
#include "export/fSelectFields.h"
#include "model/cData_FieldRefs.h"
#include "views/cFolderTree.h"
#include "views/fMainBase.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

void TfmMainBase::InstallFieldCommands()
{
    acColumnFields = NewAction("acColumnFields", "&Columns...", "Columns", "format-justify-fill");
    acSortFields = NewAction("acSortFields", "Sort Order...", "Sort Order", "view-sort-ascending");
    acFolderFields = NewAction("acFolderFields", "&Folder Fields...", "Folder Fields", "folder");
    acAssignIndex = NewAction("acAssignIndex", "Re-Assign &Index fields...",
                              "Re-Assign the Index fields of all books", QString());
    acFieldNames = NewAction("acFieldNames", "Field &Names...", QString(), QString());
    connect(acColumnFields, &QAction::triggered, this, &TfmMainBase::acColumnFieldsExecute);
    connect(acSortFields, &QAction::triggered, this, &TfmMainBase::acSortFieldsExecute);
    connect(acFolderFields, &QAction::triggered, this, [this] { acFolderFieldsExecute(); });
    connect(acAssignIndex, &QAction::triggered, this, &TfmMainBase::acAssignIndexExecute);
    connect(acFieldNames, &QAction::triggered, this, &TfmMainBase::acFieldNamesExecute);

    // View menu and toolbar, and the list's context menu: Columns and Sort Order before what follows.
    QMenu* toolbarMenu = miView->findChild<QMenu*>(QStringLiteral("miToolbar"));
    for (auto [widget, before] : {std::pair<QWidget*, QAction*>{miView, toolbarMenu->menuAction()},
                                  {tbView, acListView},
                                  {pmList, acSelectAll}}) {
        widget->insertActions(before, {acColumnFields, acSortFields});
        if (auto* menu = qobject_cast<QMenu*>(widget))
            menu->insertSeparator(before);
        else
            static_cast<QToolBar*>(widget)->insertSeparator(before);
    }
    // The toolbar's folder button chooses the folder fields; its arrow drops the folder menu down.
    btFolders->setDefaultAction(acFolderFields);
    btFolders->setMenu(pmFolders);
    btFolders->setPopupMode(QToolButton::MenuButtonPopup);
    miEdit->addSeparator();
    miEdit->addAction(acAssignIndex);
    miSettings->insertAction(miSettings->actions().value(0), acFieldNames);
}

void TfmMainBase::UpdateFieldActions()
{
    const int kind = Folders().ListKind();
    const bool items = kind == lkMainItems || kind == lkChildItems;
    acColumnFields->setEnabled(items && Folders().ColumnFieldsFor(kind));
    acSortFields->setEnabled(items && Folders().SortFieldsFor(kind));
}

void TfmMainBase::acColumnFieldsExecute()
{
    TFolderTree& folders = Folders();
    TColumnFieldRefList* columns = folders.ColumnFieldsFor(folders.ListKind());
    if (!columns)
        return;
    // The widths the user dragged are part of what the dialog edits.
    folders.SaveColumns();
    if (SelectFields(*columns, QString(), this))
        folders.BuildColumns();
}

void TfmMainBase::acSortFieldsExecute()
{
    TFolderTree& folders = Folders();
    TSortFieldRefList* sort = folders.SortFieldsFor(folders.ListKind());
    if (sort && SelectFields(*sort, QString(), this))
        folders.ResortList();
}

void TfmMainBase::acFolderFieldsExecute()
{
    TFolderTree& folders = Folders();
    if (SelectFields(folders.CustomGroupFieldsFor(folders.ViewMode), QString(), this))
        miFolderPresetClick(-2);
    else
        BuildFolderMenus();  // "&Custom..." took the check mark when it was chosen
}

void TfmMainBase::acAssignIndexExecute()
{
    TFolderTree& folders = Folders();
    if (!SelectFields(folders.ItemIndexSortFields, QStringLiteral(" for Index sequence"), this))
        return;
    Root().Items->SortByFields(folders.ItemIndexSortFields.Keys());
    Root().Renumber();
    // New numbers are a change like any other: kept at once, and the undo steps, which would put old
    // numbers back into single books, end here.
    acSaveExecute();
    RefreshView();
}

void TfmMainBase::acFieldNamesExecute()
{
    Folders().SaveColumns();
    if (FieldNames(this, *Root().MetaInfo, FieldNameItemKinds()) != mrOK)
        return;
    Folders().BuildColumns();
    BuildFolderMenus();
    acSaveExecute();
    Root().MetaInfo->SaveFieldNames(Prefs().Settings());
    RefreshView();
}
