// The book window's online commands: adding a book by online query, updating the selected books from
// the online sources, and what a barcode scan does.

#include "app/cGatherixPrefs.h"
#include "book/cBookData.h"
#include "model/cData_FieldRefs.h"
#include "online/cCueCat.h"
#include "online/cOnlineQuery.h"
#include "online/cScannerInput.h"
#include "online/fOnlineQueryBook.h"
#include "online/fScanMode.h"
#include "platform/KeyEventFilter.h"
#include "platform/Messenger.h"
#include "platform/SettingsStore.h"
#include "views/cFolderTree.h"
#include "views/fMain.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QToolBar>

void TfmMain::InstallOnlineCommands()
{
    // The Insert key adds a book by online query.
    acAddByOnlineQuery =
        NewAction("acAddByOnlineQuery", "Add By Online Query", "Add By Online Query", "edit-find");
    acAddByOnlineQuery->setShortcut(QKeySequence(Qt::Key_Insert));
    acBatchUpdate = NewAction("acBatchUpdate", "Update Selection by Online Query...",
                              "Update Selected Books by Online Query...", "view-refresh");
    acScanMode = NewAction("acScanMode", "Scan &Mode...", "Scan books one after another", "scanner");
    addActions({acAddByOnlineQuery, acBatchUpdate, acScanMode});
    connect(acScanMode, &QAction::triggered, this, &TfmMain::acScanModeExecute);
    connect(acAddByOnlineQuery, &QAction::triggered, this, &TfmMain::acAddByOnlineQueryExecute);
    connect(acBatchUpdate, &QAction::triggered, this, &TfmMain::acBatchUpdateExecute);

    // Edit menu: Add By Online Query first; Update Selection after the item commands.
    const QList<QAction*> entries = miEdit->actions();
    // Add By Online Query goes just before Add Item, both in the Edit menu and on the Edit
    // toolbar.
    miEdit->insertAction(acAddItem, acAddByOnlineQuery);
    // entries was taken before any insertion, so this is the entry that originally followed Remove
    // Item. When Remove Item is last, value gives null and the new entries are appended at the
    // end.
    const qsizetype remove = entries.indexOf(acRemoveItem);
    QAction* afterRemove = entries.value(remove + 1);
    // Insertions before the same entry keep their call order: separator, Update Selection, Scan
    // Mode, then the original follower.
    miEdit->insertSeparator(afterRemove);
    miEdit->insertAction(afterRemove, acBatchUpdate);
    miEdit->insertAction(afterRemove, acScanMode);
    tbEdit->insertAction(acAddItem, acAddByOnlineQuery);

    // The scanner must exist before the key filter is made, because the filter's callbacks go
    // straight to FScanner.
    FScanner = std::make_unique<TScannerInput>();
    FScanner->LoadSettings(Prefs().Settings());
    // Listening answers from TakesScans, and OnScan hands each scan to ScannerScan.
    FScanner->Listening = [this] { return TakesScans(); };
    FScanner->OnScan = [this](const TScan& scan) { ScannerScan(scan); };
    // Key presses go to the scanner's Key, and idle ticks, with the current time, go to Idle.
    FKeyFilter = new TKeyEventFilter([this](const TKeyPress& key) { return FScanner->Key(key); },
                                     [this](qint64 now) { return FScanner->Idle(now); }, this);
}

void TfmMain::UpdateProductActions()
{
    // When this is called before InstallOnlineCommands has made the actions, it does nothing.
    if (!acAddByOnlineQuery)
        return;
    acAddByOnlineQuery->setEnabled(Folders().SelectionUnderRoot());
    TDataRefList selected;
    Folders().SelectedItems(selected);
    // Batch update needs the main item list and at least one selected book.
    acBatchUpdate->setEnabled(Folders().ListKind() == lkMainItems && !selected.IsEmpty());
}

void TfmMain::acAddByOnlineQueryExecute()
{
    TBookSearchCriteria criteria;
    // ScannedIsbn is set only while ScannerScan calls this, so a query started from the menu
    // begins with an empty ISBN.
    criteria.ISBN = ScannedIsbn;
    TfmOnlineQueryBase::TRequest request;
    request.Criteria = &criteria;
    // The folder state is snapshotted before the dialog opens. FinishItemCommand then gets whether
    // the dialog changed anything and the item it reports.
    Folders().SnapshotState(TopRow());
    TfmOnlineQueryBook::Execute(this, Root(), request);
    FinishItemCommand(request.Changed, request.Item);
}

void TfmMain::acBatchUpdateExecute()
{
    TDataRefList selected;
    Folders().SelectedItems(selected);
    // The selected refs are copied into a plain list, which both the ISBN list file and the batch
    // dialog take.
    QList<TDataItem*> books;
    for (TDataItem* item : selected)
        books << item;
    QString error;
    // A list that cannot be written would leave the dialog with an old one: no batch then.
    if (!SaveBatchList(BatchListPath(), BatchLinesOf(books), &error)) {
        Messenger().ShowError(QStringLiteral("The ISBN list cannot be written: %1").arg(error));
        return;
    }
    RunBatchDialog(books);
}

void TfmMain::RunBatchDialog(const QList<TDataItem*>& books)
{
    TBookSearchCriteria criteria;
    TfmOnlineQueryBase::TRequest request;
    request.Criteria = &criteria;
    // Multiple together with BatchBooks asks the dialog to update these books in one batch; scan
    // mode passes none.
    request.Multiple = true;
    request.BatchBooks = books;
    Folders().SnapshotState(TopRow());
    TfmOnlineQueryBook::Execute(this, Root(), request);
    FinishItemCommand(request.Changed, request.Item);
}

void TfmMain::acScanModeExecute()
{
    // Only an accepted scan mode leads on to the batch dialog, and then with an empty book list.
    if (TfmScanMode::Execute(this, static_cast<TBookRoot&>(Root())))
        RunBatchDialog({});
}

namespace {

// The window a scan is meant for: an open modal dialog, else the active window.
QWidget* ScanTarget()
{
    QWidget* modal = QApplication::activeModalWidget();
    return modal ? modal : QApplication::activeWindow();
}

}  // namespace

bool TfmMain::TakesScans() const
{
    // Returns true for the main window, the scan-mode dialog, or a query dialog that is not
    // searching. Any other window, or a query dialog in the middle of a search, gives false.
    const QWidget* active = ScanTarget();
    if (active == this)
        return true;
    if (qobject_cast<const TfmScanMode*>(active))
        return true;
    const auto* query = qobject_cast<const TfmOnlineQueryBook*>(active);
    return query && !query->Query().Searching();
}

void TfmMain::ScannerScan(const TScan& scan)
{
    // A CueCat scan is decoded by its own reader; any other scan is read as plain barcode digits.
    const TScanResult result = scan.CueCat ? ReadCueCatScan(scan.Raw) : ReadBarcodeDigits(scan.Raw);
    QWidget* active = ScanTarget();
    // An open query or scan-mode dialog takes the result as it is, even a rejected one. Only the
    // main window checks acceptance below.
    if (auto* query = qobject_cast<TfmOnlineQueryBook*>(active)) {
        query->TakeScan(result);
        return;
    }
    if (auto* scanMode = qobject_cast<TfmScanMode*>(active)) {
        scanMode->TakeScan(result);
        return;
    }
    // A scan meant for another window of the program is not acted on.
    if (active != this)
        return;
    // A rejected scan shows its message and goes no further.
    if (!result.Accepted()) {
        Messenger().ShowInfo(result.Message());
        return;
    }
    TBook* book = FindBookByIsbn(static_cast<TBookRoot&>(Root()), result.Isbn);
    // An ISBN that is not in the collection opens Add By Online Query with that ISBN filled in.
    // ScannedIsbn is cleared afterwards so a later menu call starts empty.
    if (!book) {
        ScannedIsbn = result.Isbn;
        acAddByOnlineQueryExecute();
        ScannedIsbn.clear();
        return;
    }
    TFilterFieldRefList& filter = Folders().CurrentFilter();
    // If the active filter would hide the book, the filter is turned off. The action is unchecked
    // first so it matches the unfiltered list.
    if (filter.IsActive() && !TFilterPass(filter).Matches(book)) {
        acEnableFilter->setChecked(false);
        acEnableFilterExecute(false);
    }
    // The state is snapshotted, the found book is made current, and the edit command then runs on
    // it.
    Folders().SnapshotState(TopRow());
    Folders().RestoreState(book, true);
    acEditItemExecute();
}
