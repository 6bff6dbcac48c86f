// The loan rules without windows: which state a loan is in, what the loan dialog shows and writes back,
// the loan list's rows and sorting, and the changes that must never leave a book pointing at a freed or
// closed loan record, checked again after a save and a reload.

#include "QtPrinters.h"
#include "edit/EditFixture.h"
#include "loans/cLoans.h"
#include "views/cDetails.h"

#include <QTemporaryDir>

namespace {

QDate March(int day) { return QDate(2025, 3, day); }
double Day(const QDate& date) { return DateToDayNumber(date); }

class LoansTest : public EditTest {
protected:
    void TearDown() override
    {
        SetNowForTesting({});
        EditTest::TearDown();
    }
    static void Today(const QDate& date) { SetNowForTesting(QDateTime(date, QTime(10, 30))); }

    TLoanInfo* LendOn(TBook* book, const QDate& day, int period)
    {
        TLoanInfo* loan = Lend(book);
        loan->LoanDate = Day(day);
        loan->LoanPeriod = period;
        return loan;
    }
    // The collection after a save and a reload.
    std::unique_ptr<TBookRoot> Reloaded()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("loans.tmk");
        EXPECT_TRUE(Root->SaveToFile(file));
        auto loaded = TRootItem::New<TBookRoot>();
        EXPECT_TRUE(loaded->LoadFromFile(file));
        return loaded;
    }
};

TEST_F(LoansTest, StatesFollowTheDueDateByWholeDays)
{
    struct Case {
        int Period;
        bool Returned;
        QDate Today;
        bool Outstanding, Overdue;
    };
    const Case cases[] = {
        {14, false, March(15), true, false},         // due today
        {14, false, March(16), true, true},          // a day late
        {0, false, QDate(2030, 1, 1), true, false},  // no period: never overdue
        {14, true, March(20), false, false},
    };
    TBook* book = NewBook("A");
    for (const Case& c : cases) {
        TLoanInfo* loan = LendOn(book, March(1), c.Period);
        loan->ReturnDate = c.Returned ? Day(March(10)) : 0;
        Today(c.Today);
        SCOPED_TRACE((c.Today.toString() + QStringLiteral(" period %1").arg(c.Period)).toStdString());
        EXPECT_EQ(LoanInState(*loan, lsOutstanding), c.Outstanding);
        EXPECT_EQ(LoanInState(*loan, lsOverdue), c.Overdue);
        EXPECT_TRUE(LoanInState(*loan, lsAll));
    }
}

TEST_F(LoansTest, OverduePaneCountsOnlyLateOpenLoans)
{
    Today(March(20));
    EXPECT_EQ(OverdueLoansText(*Root->Loans), QString());
    LendOn(NewBook("A"), March(1), 14);
    EXPECT_EQ(OverdueLoansText(*Root->Loans), "1 overdue loan");
    LendOn(NewBook("B"), March(2), 7);
    LendOn(NewBook("C"), March(19), 7);
    EXPECT_EQ(OverdueLoansText(*Root->Loans), "2 overdue loans");
}

TEST_F(LoansTest, DialogShowsAndWritesWholeDays)
{
    TBook* book = NewBook("A");
    auto fresh = MakeLoan(*Root, *book);
    TLoanValues shown = InitialLoanValues(*fresh, 0, false, March(1), 14);
    EXPECT_EQ(shown.LoanDate, March(1));
    EXPECT_EQ(shown.DueDate, March(15));
    EXPECT_FALSE(shown.ReturnDate);
    EXPECT_FALSE(InitialLoanValues(*fresh, 0, false, March(1), 0).DueDate);

    // Unchecking the due date leaves a loan without period, never overdue.
    shown.DueDate.reset();
    SaveLoanValues(shown, *fresh);
    EXPECT_EQ(fresh->LoanDate, Day(March(1)));
    EXPECT_EQ(fresh->LoanPeriod, 0);
    shown.DueDate = March(11);
    SaveLoanValues(shown, *fresh);
    EXPECT_EQ(fresh->LoanPeriod, 10);

    // Returning proposes today for an open loan and keeps the date of a returned one.
    TLoanInfo* open = LendOn(book, March(1), 14);
    open->LoanDate += 0.75;  // lent in the evening
    EXPECT_EQ(InitialLoanValues(*open, 1, true, March(9), 14).ReturnDate, March(9));
    EXPECT_FALSE(InitialLoanValues(*open, 1, false, March(9), 14).ReturnDate);
    EXPECT_EQ(InitialLoanValues(*open, 1, false, March(9), 14).DueDate, March(15));
    open->ReturnDate = Day(March(4));
    EXPECT_EQ(InitialLoanValues(*open, 1, true, March(9), 14).ReturnDate, March(4));

    EXPECT_EQ(LoanDialogCaption(0, false), "Loan Item");
    EXPECT_EQ(LoanDialogCaption(1, false), "Edit Loan Info");
    EXPECT_EQ(LoanDialogCaption(1, true), "Return Loaned Item");
}

// Every way a record is replaced or removed, then the collection saved, reloaded and rendered: the book
// points at its open record or at none, never at a freed or closed one.
TEST_F(LoansTest, CurrentLoanFollowsReplacedAndRemovedRecords)
{
    enum Change { ReturnUnchecked, ReturnDated, EditOpen, RemoveOpen, RemoveReturned };
    struct Case {
        Change What;
        bool StillLent;
    };
    for (const Case& c : {Case{ReturnUnchecked, true}, Case{ReturnDated, false}, Case{EditOpen, true},
                          Case{RemoveOpen, false}, Case{RemoveReturned, true}}) {
        SCOPED_TRACE(int(c.What));
        Root = TRootItem::New<TBookRoot>();
        TBook* book = NewBook("Lent");
        TLoanInfo* returned = LendOn(book, March(1), 7);
        returned->SetReturnDate(Day(March(5)));
        TLoanInfo* open = LendOn(book, March(6), 14);
        ASSERT_EQ(book->CurrentLoan, open);

        switch (c.What) {
        case ReturnUnchecked:
        case ReturnDated:
        case EditOpen: {
            auto copy = CopyLoan(*open);
            TLoanValues values = InitialLoanValues(*copy, 1, c.What != EditOpen, March(9), 14);
            if (c.What == ReturnUnchecked)
                values.ReturnDate.reset();
            values.Notes = QStringLiteral("corrected");
            SaveLoanValues(values, *copy);
            TLoanInfo* placed = ReplaceLoan(*Root, open, std::move(copy));
            EXPECT_EQ(Root->Loans->IndexOf(placed), 1);
            EXPECT_EQ(book->CurrentLoan, c.StillLent ? placed : nullptr);
            break;
        }
        case RemoveOpen:
            RemoveLoan(*Root, open);
            break;
        case RemoveReturned:
            RemoveLoan(*Root, returned);
            EXPECT_EQ(book->CurrentLoan, open);
            break;
        }
        EXPECT_EQ(book->CurrentLoan != nullptr, c.StillLent);
        if (book->CurrentLoan) {
            EXPECT_EQ(book->CurrentLoan->ReturnDate, 0);
        }
        // The loan columns read through the link; the notes show only for a book still lent.
        EXPECT_EQ(book->GetValueAsString(Root->FieldByID(fiLoanNotes)),
                  c.StillLent && c.What != RemoveReturned ? QStringLiteral("corrected") : QString());
        EXPECT_FALSE(ItemXmlText(*Root, book).isEmpty());

        auto loaded = Reloaded();
        TBook* again = loaded->Books().Book(0);
        EXPECT_EQ(again->CurrentLoan != nullptr, c.StillLent);
        EXPECT_EQ(loaded->Loans->Count(), Root->Loans->Count());
        EXPECT_FALSE(ItemXmlText(*loaded, again).isEmpty());
    }
}

TEST_F(LoansTest, ListRowsByStateAndItemsWithTheirTexts)
{
    Today(March(20));
    TBook* a = NewBook("Alpha");
    TBook* b = NewBook("Beta");
    TLoanInfo* lateA = LendOn(a, March(1), 14);
    TLoanInfo* backB = LendOn(b, March(2), 0);
    backB->SetReturnDate(Day(March(3)));
    TLoanInfo* openB = LendOn(b, March(10), 0);
    TLoanInfo* orphan = static_cast<TLoanInfo*>(Root->Loans->NewItem());
    orphan->Notes = QStringLiteral("lost track");

    TLoanRows all(*Root, std::nullopt);
    auto rows = [](TLoanRows& list) {
        QList<TLoanInfo*> found;
        for (int i = 0; i < list.Count(); ++i)
            found << list.Row(i);
        return found;
    };
    all.Rebuild(lsOutstanding);
    EXPECT_EQ(rows(all), (QList<TLoanInfo*>{lateA, openB, orphan}));
    all.Rebuild(lsOverdue);
    EXPECT_EQ(rows(all), (QList<TLoanInfo*>{lateA}));
    all.Rebuild(lsAll);
    EXPECT_EQ(rows(all), (QList<TLoanInfo*>{lateA, backB, openB, orphan}));

    // Only the given items, each with its loans in the list's order; the items' order counts.
    TLoanRows some(*Root, QList<TDataItem*>{b, a});
    some.Rebuild(lsAll);
    EXPECT_EQ(rows(some), (QList<TLoanInfo*>{backB, openB, lateA}));

    EXPECT_EQ(LoanCellText(*orphan, 0), "???");
    EXPECT_EQ(LoanCellText(*lateA, 0), "Alpha");
    EXPECT_EQ(LoanCellText(*lateA, 1), "Ann");
    EXPECT_EQ(LoanCellText(*lateA, 3), QString());                      // not returned
    EXPECT_EQ(LoanCellText(*lateA, 4), DayNumberText(Day(March(15))));  // due
    EXPECT_EQ(LoanColumnCaptions(*Root),
              (QStringList{"Item", "Loaned To", "Loan Date", "Return Date", "Due Date", "Loan Notes"}));
    EXPECT_FALSE(TLoanRows::CanReturn(backB));
    EXPECT_TRUE(TLoanRows::CanReturn(openB));
}

TEST_F(LoansTest, HeaderClicksToggleOnlyTheSortedColumn)
{
    TBook* a = NewBook("Alpha");
    TBook* b = NewBook("Beta");
    TLoanInfo* early = LendOn(b, March(1), 0);
    early->SetReturnDate(Day(March(2)));
    TLoanInfo* late = LendOn(a, March(8), 0);
    late->SetReturnDate(Day(March(9)));
    TLoanInfo* open = LendOn(a, March(12), 0);

    TLoanRows rows(*Root, std::nullopt);
    rows.Rebuild(lsAll);
    auto order = [&] { return QList<TLoanInfo*>{rows.Row(0), rows.Row(1), rows.Row(2)}; };
    rows.SortClick(3);  // return date, ascending: open loans (no date) first
    EXPECT_TRUE(rows.SortAscending());
    EXPECT_EQ(order(), (QList<TLoanInfo*>{open, early, late}));
    rows.SortClick(3);
    EXPECT_FALSE(rows.SortAscending());
    EXPECT_EQ(order(), (QList<TLoanInfo*>{late, early, open}));
    rows.SortClick(0);  // another column starts ascending; equal items by identity
    EXPECT_TRUE(rows.SortAscending());
    EXPECT_EQ(order(), (QList<TLoanInfo*>{late, open, early}));
    rows.Rebuild();
    EXPECT_EQ(rows.SortColumn(), -1);
    EXPECT_EQ(order(), (QList<TLoanInfo*>{early, late, open}));
}

}  // namespace
