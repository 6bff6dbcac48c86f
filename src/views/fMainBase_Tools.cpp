// The main window's loan commands (lend the current book, take it back, the loan list and the loan
// settings, and the status-bar pane that counts overdue loans; a loan change is saved at once) and the
// preferences dialog, the statistics window, the currency conversion and the browse window.

#include "app/dGlobal.h"
#include "app/fPrefs.h"
#include "book/cBookDataBase.h"
#include "currency/fConvertCurrency.h"
#include "loans/cLoans.h"
#include "loans/fLoan.h"
#include "loans/fLoanList.h"
#include "loans/fLoanSettings.h"
#include "model/cData_FieldRefs.h"
#include "platform/Messenger.h"
#include "views/cFolderTree.h"
#include "views/fBrowse.h"
#include "views/fMainBase.h"
#include "views/fStats.h"

#include <QAction>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

// Creates the tool and loan actions and places each one relative to entries that already exist, so
// the File, Edit, Settings and list pop-up menus, Restore Backup and the loan toolbar must all
// exist before this runs.
void TfmMainBase::InstallToolCommands()
{
    acPrefs = NewAction("acPrefs", "Pre&ferences...", QString(), "preferences-desktop");
    connect(acPrefs, &QAction::triggered, this, &TfmMainBase::acPrefsExecute);
    miSettings->addSeparator();
    miSettings->addAction(acPrefs);
    acStats = NewAction("acStats", "S&tatistics...", QString(), "x-office-spreadsheet");
    connect(acStats, &QAction::triggered, this, &TfmMainBase::acStatsExecute);
    // Statistics goes in front of Restore Backup, and the separator then lands between the two:
    // Statistics, separator, Restore Backup.
    miFile->insertAction(acRestoreBackup, acStats);
    miFile->insertSeparator(acRestoreBackup);
    acConvertCurrency = NewAction("acConvertCurrency", "Convert Currency...", QString(), QString());
    connect(acConvertCurrency, &QAction::triggered, this, &TfmMainBase::acConvertCurrencyExecute);
    miEdit->addAction(acConvertCurrency);
    acBrowseSelectedItems =
        NewAction("acBrowseSelectedItems", "&Browse Selected Items..", QString(), QString());
    connect(acBrowseSelectedItems, &QAction::triggered, this, &TfmMainBase::acBrowseSelectedItemsExecute);
    // Browse goes first in the list's pop-up menu; on an empty menu value(0) gives null and Qt
    // appends instead. The separator goes in front of the entry that used to be first, so it
    // follows Browse.
    pmList->insertAction(pmList->actions().value(0), acBrowseSelectedItems);
    pmList->insertSeparator(pmList->actions().value(1));

    acLoanItem = NewAction("acLoanItem", "&Loan Book", QString(), "go-next");
    acReturnItem = NewAction("acReturnItem", "&Return Book", QString(), "go-previous");
    acLoanList = NewAction("acLoanList", "&Manage Loans", QString(), "x-office-address-book");
    acLoanSettings = NewAction("acLoanSettings", "Loan &Settings", QString(), "preferences-system");
    connect(acLoanItem, &QAction::triggered, this, &TfmMainBase::acLoanItemExecute);
    connect(acReturnItem, &QAction::triggered, this, &TfmMainBase::acReturnItemExecute);
    connect(acLoanList, &QAction::triggered, this, &TfmMainBase::acLoanListExecute);
    connect(acLoanSettings, &QAction::triggered, this, &TfmMainBase::acLoanSettingsExecute);

    miLoans = new QMenu(QStringLiteral("L&oans"), this);
    miLoans->setObjectName(QStringLiteral("miLoans"));
    miLoans->addActions({acLoanItem, acReturnItem, acLoanList});
    miLoans->addSeparator();
    miLoans->addAction(acLoanSettings);
    // The Loans menu sits just before the Settings menu. Loan Settings stays off the toolbar,
    // which carries only the three everyday loan commands.
    menuBar()->insertMenu(miSettings->menuAction(), miLoans);
    tbLoans->addActions({acLoanItem, acReturnItem, acLoanList});

    // The overdue pane starts hidden and gets its text and visibility from UpdateToolActions. A
    // click opens the loan list showing only overdue loans.
    pnLoans = new QToolButton;
    pnLoans->setObjectName(QStringLiteral("pnLoans"));
    pnLoans->setAutoRaise(true);
    pnLoans->setIcon(TdmGlobal::ActionIcon(QStringLiteral("dialog-warning")));
    pnLoans->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    pnLoans->setToolTip(QStringLiteral("Overdue loans"));
    pnLoans->hide();
    statusBar()->addPermanentWidget(pnLoans);
    connect(pnLoans, &QToolButton::clicked, this, [this] { ShowLoanList(lsOverdue); });
}

void TfmMainBase::UpdateToolActions()
{
    TDataItem* item = CommandItem();
    const int kind = Folders().ListKind();
    // Browse needs three things: a selection under the root, at least one selected row, and a list
    // of main or child items. Any other list kind keeps it off.
    acBrowseSelectedItems->setEnabled(Folders().SelectionUnderRoot()
                                      && !Folders().List.SelectedRows().isEmpty()
                                      && (kind == lkMainItems || kind == lkChildItems));
    // Lend and Return exclude each other. An item that is already lent can only be returned, and
    // with no command item both commands are off.
    acLoanItem->setEnabled(item && !item->CurrentLoan);
    acReturnItem->setEnabled(item && item->CurrentLoan);
    // Without a document the text is empty. An empty text also hides the pane, so the pane shows
    // only when OverdueLoansText reports something.
    const QString overdue = FDocument ? OverdueLoansText(*Root().Loans) : QString();
    pnLoans->setText(overdue);
    pnLoans->setVisible(!overdue.isEmpty());
}

// Saves when the command changed data it had not saved itself, or when the borrowers list changed.
// Refreshes when anything changed or the lists were released. Lend and Return pass only changed,
// so an accepted loan is saved and shown at once. The loan list passes saved = true because its
// callback has already saved each change.
void TfmMainBase::FinishLoanCommand(bool changed, bool saved)
{
    // The borrower's "..." may have changed the borrowers list on the way.
    const bool listsChanged = std::exchange(FListsChanged, false);
    // std::exchange reads both flags and clears them, so the next command starts with neither flag
    // set.
    const bool released = std::exchange(FListsReleased, false);
    if ((changed && !saved) || listsChanged)
        acSaveExecute();
    if (changed || listsChanged || released)
        RefreshView();
    UpdateActions();
}

void TfmMainBase::acLoanItemExecute()
{
    TDataItem* item = CommandItem();
    if (!item || item->CurrentLoan)
        return;
    // The new loan stays owned here until the dialog is accepted. On cancel the unique_ptr
    // destroys it when the method returns, and the root is never touched.
    std::unique_ptr<TLoanInfo> loan = MakeLoan(Root(), *item);
    const bool accepted = TfmLoan::ExecuteLoan(this, *loan, false, 0);
    if (accepted)
        AddLoan(Root(), std::move(loan));
    FinishLoanCommand(accepted);
}

void TfmMainBase::acReturnItemExecute()
{
    TDataItem* item = CommandItem();
    if (!item || !item->CurrentLoan)
        return;
    TLoanInfo* loan = item->CurrentLoan;
    // The dialog edits a copy, so cancelling leaves the stored loan as it was. On acceptance
    // ReplaceLoan puts the copy in place of the original.
    std::unique_ptr<TLoanInfo> copy = CopyLoan(*loan);
    const bool accepted = TfmLoan::ExecuteLoan(this, *copy, true, 1);
    if (accepted)
        ReplaceLoan(Root(), loan, std::move(copy));
    FinishLoanCommand(accepted);
}

// With no state filter, the list opens showing every loan.
void TfmMainBase::acLoanListExecute() { ShowLoanList(std::nullopt); }

void TfmMainBase::ShowLoanList(std::optional<int> state)
{
    bool changed = false;
    // ManageLoans calls the callback for each change while the list is open. Each change is saved
    // at once, and changed records that at least one happened, so FinishLoanCommand only
    // refreshes.
    TfmLoanList::ManageLoans(
        this, Root(), std::nullopt,
        [this, &changed] {
            changed = true;
            acSaveExecute();
        },
        state);
    FinishLoanCommand(changed, true);
}

void TfmMainBase::acLoanSettingsExecute() { TfmLoanSettings::LoanSettings(this); }

void TfmMainBase::acPrefsExecute()
{
    // The view is refreshed only when the preferences dialog reports true.
    if (TfmPrefs::Execute(this, Root()))
        RefreshView();
}

void TfmMainBase::acStatsExecute()
{
    // Statistics work only on a book root; for any other root the command does nothing.
    auto* root = dynamic_cast<TBookItemRoot*>(&Root());
    if (!root)
        return;
    TGroupFieldRefList& groups = Folders().GroupFields();
    // The folder tree's first grouping field becomes the chart's starting field, or null when the
    // tree has no grouping. The tree's view mode picks the book or contents view.
    const TDataField* first =
        groups.IsEmpty() ? nullptr : static_cast<TDataFieldRef*>(groups.Items(0))->Field;
    TfmStats::Execute(this, *root, first, Folders().ViewMode);
}

void TfmMainBase::acConvertCurrencyExecute()
{
    const bool converted = TfmConvertCurrency::ConvertCurrency(this, Root());
    // A cancelled or refused conversion changed nothing; there is nothing to save.
    if (converted) {
        // A conversion is saved at once, like a loan change, and the view is then redrawn with the
        // new values.
        acSaveExecute();
        RefreshView();
    }
}

void TfmMainBase::acBrowseSelectedItemsExecute()
{
    TDataRefList selected;
    Folders().SelectedItems(selected);
    // With nothing selected, no window opens.
    if (selected.IsEmpty())
        return;
    // The browse window gets the selection as a plain item list, together with the current list
    // kind.
    TfmBrowse::Execute(Root(), QList<TDataItem*>(selected.begin(), selected.end()), Folders().ListKind(),
                       this, 0);
}
