// The loan windows driven by their controls: lending and returning from the main window down to the saved
// file, the loan list's actions and state choice, and the loan settings.

#include "QtPrinters.h"
#include "app/cGatherixPrefs.h"
#include "app/fFormPlacement.h"
#include "book/cBookData.h"
#include "edit/frLookupCombo.h"
#include "loans/fLoan.h"
#include "loans/fLoanList.h"
#include "loans/fLoanSettings.h"
#include "platform/Messenger.h"
#include "platform/SettingsStore.h"
#include "views/cFolderTree.h"
#include "views/fMain.h"
#include "views/fQuorvaneListView.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// With a 14-day default period, a loan made on this date falls due on 15 March, as the first test
// expects.
const QDate FirstOfMarch(2025, 3, 1);

// Fixes the program's notion of now at 9:15 on the given day.
void Today(const QDate& date) { SetNowForTesting(QDateTime(date, QTime(9, 15))); }

class LoanWindowsTest : public ::testing::Test {
protected:
    TRecordingMessenger Messages;
    QTemporaryDir Dir;
    QString File;
    std::unique_ptr<TfmMain> Window;

    // The books are saved and loaded back before the window is built, so the window works on a
    // collection read from File. Saved() rereads that file to see what the window wrote.
    void SetUp() override
    {
        SetMessenger(&Messages);
        Prefs().NrDaysBetweenUpdateChecks = -1;
        Prefs().DefaultLoanPeriod = 14;
        Today(FirstOfMarch);
        auto root = TRootItem::New<TBookRoot>();
        for (const char* title : {"Alpha", "Beta"})
            static_cast<TBook*>(root->Items->NewItem())->Main().Title = QString::fromLatin1(title);
        File = Dir.filePath("books.tmk");
        ASSERT_TRUE(root->SaveToFile(File));
        ASSERT_TRUE(root->LoadFromFile(File));
        Window = std::make_unique<TfmMain>(std::move(root));
        Window->show();
        Window->Folders().ResetView();
    }
    void TearDown() override
    {
        // The window is destroyed while the test's clock and messenger are still in place; they
        // are reset only afterwards.
        SetModalHook({});
        Window.reset();
        SetNowForTesting({});
        SetMessenger(nullptr);
    }
    TRootItem& Root() const { return Window->Root(); }
    TBook* Book(int i) const { return static_cast<TBook*>(Root().Items->Items(i)); }
    // Selects the row of book `i` (the rows are in title order, as the books).
    void Select(int i) const
    {
        // The actions' enabled state follows the selection only after UpdateActions.
        Window->Folders().List.SelectRow(i);
        Window->UpdateActions();
    }
    QAction* Action(const char* name) const { return Window->findChild<QAction*>(QLatin1String(name)); }
    std::unique_ptr<TBookRoot> Saved() const
    {
        auto root = TRootItem::New<TBookRoot>();
        EXPECT_TRUE(root->LoadFromFile(File));
        return root;
    }
    // Lends book `i` to `person` through the loan dialog.
    void LendThroughDialog(int i, const QString& person)
    {
        Select(i);
        SetModalHook([person](QDialog& dialog) {
            auto& form = static_cast<TfmLoan&>(dialog);
            form.cbLoanedTo->setEditText(person);
            form.btOK->click();
        });
        Action("acLoanItem")->trigger();
    }
};

TEST_F(LoanWindowsTest, LendingAndReturningFromTheMainWindowAreSavedAtOnce)
{
    Select(0);
    ASSERT_TRUE(Action("acLoanItem")->isEnabled());
    EXPECT_FALSE(Action("acReturnItem")->isEnabled());
    QString caption;
    QDate due;
    SetModalHook([&](QDialog& dialog) {
        auto& form = static_cast<TfmLoan&>(dialog);
        caption = form.windowTitle();
        due = form.ckDueDate->isChecked() ? form.dtDueDate->date() : QDate();
        EXPECT_EQ(form.edItem->text(), "Alpha");
        form.cbLoanedTo->setEditText(QStringLiteral("Bob"));  // a new borrower
        form.btOK->click();
    });
    Action("acLoanItem")->trigger();
    EXPECT_EQ(caption, "Loan Item");
    // 1 March plus the 14-day default.
    EXPECT_EQ(due, QDate(2025, 3, 15));
    {
        auto saved = Saved();
        TBook* lent = static_cast<TBook*>(saved->Items->Items(0));
        ASSERT_TRUE(lent->CurrentLoan);
        EXPECT_EQ(lent->CurrentLoan->LoanedTo->GetDisplayText(), "Bob");
        EXPECT_EQ(lent->CurrentLoan->LoanPeriod, 14);
    }
    EXPECT_FALSE(Action("acLoanItem")->isEnabled());
    ASSERT_TRUE(Action("acReturnItem")->isEnabled());

    // Return with the proposed date unchecked and the notes corrected: the book stays lent, to the copy.
    Today(QDate(2025, 3, 20));
    SetModalHook([&](QDialog& dialog) {
        auto& form = static_cast<TfmLoan&>(dialog);
        caption = form.windowTitle();
        // The return date proposed is today's date.
        EXPECT_TRUE(form.ckReturnDate->isChecked());
        EXPECT_EQ(form.dtReturnDate->date(), QDate(2025, 3, 20));
        form.ckReturnDate->setChecked(false);
        form.edNotes->setText(QStringLiteral("asked twice"));
        form.btOK->click();
    });
    Action("acReturnItem")->trigger();
    EXPECT_EQ(caption, "Return Loaned Item");
    ASSERT_TRUE(Book(0)->CurrentLoan);
    EXPECT_EQ(Book(0)->CurrentLoan->Notes, "asked twice");
    // Due on 15 March and still out on 20 March, so one loan counts as overdue.
    EXPECT_EQ(Window->findChild<QToolButton*>("pnLoans")->text(), "1 overdue loan");

    // The proposed date accepted as it is returns the book.
    SetModalHook([](QDialog& dialog) { static_cast<TfmLoan&>(dialog).btOK->click(); });
    Action("acReturnItem")->trigger();
    EXPECT_FALSE(Book(0)->CurrentLoan);
    EXPECT_TRUE(Window->findChild<QToolButton*>("pnLoans")->isHidden());
    auto saved = Saved();
    EXPECT_FALSE(static_cast<TBook*>(saved->Items->Items(0))->CurrentLoan);
    // The returned loan stays in the loan list with its return date and notes.
    ASSERT_EQ(saved->Loans->Count(), 1);
    EXPECT_EQ(saved->Loans->Loan(0)->ReturnDate, DateToDayNumber(QDate(2025, 3, 20)));
    EXPECT_EQ(saved->Loans->Loan(0)->Notes, "asked twice");
}

TEST_F(LoanWindowsTest, LoanListActsOnTheSelectedLoanAndKeepsTheStateChoice)
{
    // Both books are lent on 1 March. By 16 March both are overdue.
    LendThroughDialog(0, QStringLiteral("Ann"));
    LendThroughDialog(1, QStringLiteral("Bob"));
    Today(QDate(2025, 3, 16));
    // The list's state choice is preset in the settings; it must come back as the last one
    // clicked.
    Prefs().Settings().WriteInteger("Loan", "Status selection", 0);

    QStringList seen;
    SetModalHook([&](QDialog& dialog) {
        // The hook serves both the list and the edit dialog it opens; the dialog's object name
        // tells them apart.
        if (dialog.objectName() == "fmLoan") {  // Edit opened from the list
            auto& loan = static_cast<TfmLoan&>(dialog);
            EXPECT_EQ(loan.windowTitle(), "Edit Loan Info");
            loan.edNotes->setText(QStringLiteral("call"));
            loan.btOK->click();
            return;
        }
        auto& form = static_cast<TfmLoanList&>(dialog);
        auto rows = [&] {
            QStringList texts;
            for (int row = 0; row < form.lvLoans->model()->rowCount(); ++row)
                texts << form.lvLoans->model()->index(row, 0).data().toString();
            return texts.join(',');
        };
        // The preset state lists both open loans. After Alpha's is returned, only Beta's remains;
        // Overdue shows it too, and All shows Alpha's returned loan again.
        seen << rows();
        form.lvLoans->header()->sectionClicked(0);
        form.lvLoans->header()->sectionClicked(0);  // descending
        seen << rows();
        // The sorted column shows a sort icon in its header.
        EXPECT_FALSE(form.lvLoans->model()->headerData(0, Qt::Horizontal, Qt::DecorationRole).isNull());
        form.acEditLoan->trigger();  // the selection stays on Alpha's loan while sorting
        seen << rows();              // back in the list's order
        form.acReturnLoan->trigger();
        seen << rows();
        form.rbOverdue->click();
        seen << rows();
        form.rbAll->click();
        seen << rows();
        EXPECT_FALSE(form.acReturnLoan->isEnabled());  // Alpha's, returned
        // Row 1 is Beta's loan, still open, so it can be returned.
        form.lvLoans->setCurrentIndex(form.lvLoans->model()->index(1, 0));
        EXPECT_TRUE(form.acReturnLoan->isEnabled());
        form.acRemoveLoan->trigger();  // Beta's open loan
        seen << rows();
        form.btClose->click();
    });
    Select(0);
    Action("acLoanList")->trigger();
    EXPECT_EQ(seen,
              (QStringList{"Alpha,Beta", "Beta,Alpha", "Alpha,Beta", "Beta", "Beta", "Alpha,Beta", "Alpha"}));
    // All, the last state clicked, is saved as 2.
    EXPECT_EQ(Prefs().Settings().ReadInteger("Loan", "Status selection", -1), 2);
    EXPECT_FALSE(Book(0)->CurrentLoan);
    EXPECT_FALSE(Book(1)->CurrentLoan);
    auto saved = Saved();
    ASSERT_EQ(saved->Loans->Count(), 1);
    EXPECT_EQ(saved->Loans->Loan(0)->Notes, "call");
    // Removing Beta's open loan leaves only Alpha's returned loan, with the edited notes.
    EXPECT_NE(saved->Loans->Loan(0)->ReturnDate, 0);
}

TEST_F(LoanWindowsTest, LoanSettingsStoreThePeriodOnlyOnOk)
{
    // Cancel first, then OK. The changed value may reach the preferences only on OK, and
    // LoanSettings returns true only then.
    for (const bool ok : {false, true}) {
        SetModalHook([ok](QDialog& dialog) {
            auto& form = static_cast<TfmLoanSettings&>(dialog);
            EXPECT_EQ(form.seDefaultLoanPeriod->value(), 14);
            EXPECT_EQ(form.seDefaultLoanPeriod->maximum(), 100);
            form.seDefaultLoanPeriod->setValue(30);
            (ok ? form.btOK : form.btCancel)->click();
        });
        EXPECT_EQ(TfmLoanSettings::LoanSettings(Window.get()), ok);
        EXPECT_EQ(Prefs().DefaultLoanPeriod, ok ? 30 : 14);
    }
    // Puts the period back to the value SetUp gives it.
    Prefs().DefaultLoanPeriod = 14;
}

}  // namespace
