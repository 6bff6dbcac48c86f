// The main window's imports: File > Import From, each command a file dialog, the import dialog over the
// file, then the merge, the save, the rebuild and the first imported book selected.

#include "app/cCollectionDocument.h"
#include "app/cFormPlacement.h"
#include "app/cGatherixPrefs.h"
#include "app/cGlobal.h"
#include "import/cImport.h"
#include "import/fImport.h"
#include "platform/Messenger.h"
#include "views/cFolderTree.h"
#include "views/fMainBase.h"

#include <QAction>
#include <QMenu>

// Each command passes its format to acImportExecute as an int, captured by value in the
// connection.
void TfmMainBase::InstallImportCommands()
{
    auto command = [this](const char* name, const char* caption, const char* hint, TImportFormat format) {
        QAction* action = NewAction(name, caption, hint, QString());
        connect(action, &QAction::triggered, this, [this, format] { acImportExecute(int(format)); });
        return action;
    };
    acImportOtherCollection = command("acImportOtherCollection", "Other &Collection...",
                                      "Import Other Collection", TImportFormat::Tomekeep);
    acImportCsv = command("acImportCsv", "&CSV/TSV File...", "Import a CSV or TSV File", TImportFormat::Csv);
    acImportGoodreads = command("acImportGoodreads", "&Goodreads Export...", "Import a Goodreads Export",
                                TImportFormat::Goodreads);
    acImportLibraryThing = command("acImportLibraryThing", "&LibraryThing Export...",
                                   "Import a LibraryThing Export", TImportFormat::LibraryThing);
    acImportTellico = command("acImportTellico", "&Tellico Collection...", "Import a Tellico Collection",
                              TImportFormat::Tellico);

    // The menu is parented to the File menu.
    miImport = new QMenu(QStringLiteral("&Import From"), miFile);
    miImport->setObjectName(QStringLiteral("miImport"));
    miImport->addActions(
        {acImportOtherCollection, acImportCsv, acImportGoodreads, acImportLibraryThing, acImportTellico});
    // After Save As, in a group of its own.
    const QList<QAction*> actions = miFile->actions();
    // value() returns null when Save As is the last entry, and the menu is then appended. If Save
    // As is absent, indexOf gives -1, so the index is 0 and the menu goes first.
    QAction* after = actions.value(actions.indexOf(acSaveAs) + 1);
    miFile->insertMenu(after, miImport);
    // The separator goes before the Import menu, between it and Save As.
    miFile->insertSeparator(miImport->menuAction());
}

// Imports go only into a book collection; for any other root the command does nothing.
void TfmMainBase::acImportExecute(int format)
{
    auto* target = dynamic_cast<TBookRoot*>(&Root());
    if (!target)
        return;
    const auto kind = TImportFormat(format);
    const QString allFiles = QStringLiteral(";;All Files (*)");
    QString filter;
    // Another collection uses the same filter as opening a file. Every other format adds "All
    // Files" as a second choice.
    switch (kind) {
    case TImportFormat::Tomekeep:
        filter = FileFilter();
        break;
    case TImportFormat::Csv:
        filter = QStringLiteral("CSV/TSV Files (*.csv *.tsv *.txt)") + allFiles;
        break;
    case TImportFormat::Goodreads:
        filter = QStringLiteral("Goodreads Exports (*.csv)") + allFiles;
        break;
    case TImportFormat::LibraryThing:
        filter = QStringLiteral("LibraryThing Exports (*.tsv *.csv *.txt)") + allFiles;
        break;
    case TImportFormat::Tellico:
        filter = QStringLiteral("Tellico Collections (*.tc *.xml)") + allFiles;
        break;
    }
    // Another collection is chosen as for Open.
    const QString title = kind == TImportFormat::Tomekeep
                              ? QStringLiteral("Open Collection")
                              : QStringLiteral("Import %1").arg(FormatCaption(kind));
    // The dialog starts in the current document's folder.
    const QString file = FileDialogs().OpenFile(title, Document().Folder(), filter);
    if (file.isEmpty())
        return;
    TImportSession session;
    // A file that cannot be opened shows the session's error text, and nothing is imported.
    if (!session.Open(file)) {
        Messenger().ShowError(session.Error);
        return;
    }
    // Anything but OK from the import dialog leaves the collection untouched.
    if (TfmImport::Execute(this, session, *target, Prefs().Settings()) != mrOK)
        return;
    // The view's state is taken before Commit changes the collection. After the rebuild it is
    // restored with the first imported book selected, the book that Commit returns.
    Folders().SnapshotState(TopRow());
    TBook* first = session.Commit(*target, Prefs().ImageBaseFolder);
    // Not an item command: the save clears the undo steps, which know nothing of the imported books.
    acSaveExecute();
    Folders().RebuildTree();
    Folders().RestoreState(first, true);
    UpdateCaption();
    UpdateActions();
}
