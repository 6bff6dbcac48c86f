// The main window's exports: File > "Export To" with a submenu for each kind of export, each exporting
// the selected items or the entire collection, and the collection XML written to a file.

#include "app/cGatherixPrefs.h"
#include "app/cGlobal.h"
#include "export/cExport.h"
#include "export/fExportAsciiBase.h"
#include "export/fExportHtmlBase.h"
#include "export/fExportXSL.h"
#include "model/cData_FieldRefs.h"
#include "platform/Messenger.h"
#include "views/cFolderTree.h"
#include "views/fMainBase.h"

#include <QAction>
#include <QMenu>

// Builds the "Export To" menu from the table below: each row becomes a submenu holding a
// selected-items command and an entire-collection command, in the table's order. The submenus are
// text, HTML table, XML and XSL.
void TfmMainBase::InstallExportCommands()
{
    auto* miExportTo = new QMenu(QStringLiteral("Export To"), this);
    miExportTo->setObjectName(QStringLiteral("miExportTo"));
    const struct {
        TExportKind Kind;
        const char* Menu;
        const char* Caption;
        const char* Selected;
        const char* SelectedCaption;
        const char* All;
        // The two pointer fields hold the addresses of the window's own action members, so the
        // loop fills those members. They must be set before the icon texts below and
        // UpdateExportActions use them.
        QAction** SelectedAction;
        QAction** AllAction;
    } kinds[] = {
        {ekAscii, "miExportAscii", "&Text", "acExportAsciiSelectedItems", "&Selected Items...",
         "acExportAsciiAllItems", &acExportAsciiSelectedItems, &acExportAsciiAllItems},
        {ekHtml, "miExportHtml", "&HTML Table", "acExportHtmlSelectedItems", "&Selected Items...",
         "acExportHtmlAllItems", &acExportHtmlSelectedItems, &acExportHtmlAllItems},
        {ekXml, "miExportXML", "&XML", "acExportXMLSelectedItems", "&Selected Items...",
         "acExportXMLAllItems", &acExportXMLSelectedItems, &acExportXMLAllItems},
        {ekXsl, "miExportXSL", "X&SL", "acExportXSLSelectedItems", "Selected Items...", "acExportXSLAllItems",
         &acExportXSLSelectedItems, &acExportXSLAllItems},
    };
    for (const auto& kind : kinds) {
        QMenu* menu = miExportTo->addMenu(QLatin1String(kind.Caption));
        menu->setObjectName(QLatin1String(kind.Menu));
        *kind.SelectedAction = NewAction(kind.Selected, kind.SelectedCaption, QString(), QString());
        *kind.AllAction = NewAction(kind.All, QStringLiteral("&Entire Collection..."), QString(), QString());
        menu->addActions({*kind.SelectedAction, *kind.AllAction});
        // The table is local and ends when this method returns, so the lambdas copy the kind
        // instead of referring to the row.
        const TExportKind exportKind = kind.Kind;
        connect(*kind.SelectedAction, &QAction::triggered, this,
                [this, exportKind] { ExportItems(exportKind, true); });
        connect(*kind.AllAction, &QAction::triggered, this,
                [this, exportKind] { ExportItems(exportKind, false); });
    }
    // The text and HTML pair are "All Items..." on buttons; the menu names the collection.
    acExportAsciiAllItems->setIconText(QStringLiteral("All &Items..."));
    acExportHtmlAllItems->setIconText(QStringLiteral("All &Items..."));
    // Inserting before Exit puts the menu directly above it. The separator, also inserted before
    // Exit, then falls between the menu and Exit.
    miFile->insertMenu(acExit, miExportTo);
    miFile->insertSeparator(acExit);
}

// Only the four selected-items commands are switched here; the entire-collection ones stay
// enabled. A selection counts only under the root, with at least one selected row, in a list of
// main or child items.
void TfmMainBase::UpdateExportActions()
{
    const int kind = Folders().ListKind();
    const bool selection = Folders().SelectionUnderRoot() && !Folders().List.SelectedRows().isEmpty()
                           && (kind == lkMainItems || kind == lkChildItems);
    for (QAction* action : {acExportAsciiSelectedItems, acExportHtmlSelectedItems, acExportXMLSelectedItems,
                            acExportXSLSelectedItems})
        action->setEnabled(selection);
}

// For a selection, the list kind currently shown goes along with the items. For the entire
// collection it is always the main kind.
void TfmMainBase::ExportItems(TExportKind kind, bool selected)
{
    // The selection is handed over as a list of its own; the entire collection as the main list itself.
    TDataRefList selection;
    TDataRefList* items = Root().Items.get();
    int itemKind = lkMainItems;
    if (selected) {
        Folders().SelectedItems(selection);
        // An empty selection ends the command quietly, with no dialog.
        if (selection.IsEmpty())
            return;
        items = &selection;
        itemKind = Folders().ListKind();
    } else if (kind == ekAscii || kind == ekHtml) {
        // This sorts the collection's own list in place, not a copy, so the stored order changes.
        // XML and XSL exports of the entire collection get the order as it stands. If the main
        // list has no sort fields, nothing is sorted.
        if (const TSortFieldRefList* sort = Folders().SortFieldsFor(lkMainItems))
            items->SortByFields(sort->Keys());
    }
    switch (kind) {
    case ekAscii:
        TfmExportAsciiBase::Execute(this, Root(), *items, itemKind);
        break;
    case ekHtml:
        TfmExportHtmlBase::Execute(this, Root(), *items, itemKind);
        break;
    // The XML export takes no item kind.
    case ekXml:
        ExportXml(*items);
        break;
    case ekXsl:
        TfmExportXSL::Execute(this, Root(), *items, itemKind);
        break;
    }
}

// The file dialog opens on the last file chosen for this export, or on the data folder the first
// time.
void TfmMainBase::ExportXml(TDataRefList& items)
{
    const QString start = XmlExportFile.isEmpty() ? Prefs().DataFolder : XmlExportFile;
    const QString file = FileDialogs().SaveFile(QStringLiteral("Save Details"), start,
                                                QStringLiteral("XML files (*.xml)"), QStringLiteral("xml"));
    if (file.isEmpty())
        return;
    // The choice is remembered before writing, so it is kept even when the write fails.
    XmlExportFile = file;
    QString error;
    if (!ExportXmlFile(Root(), items, file, &error))
        Messenger().ShowError(QStringLiteral("Could not write export file \"%1\": %2").arg(file, error));
}
