#pragma once
// What the loan windows decide without widgets: a loan made ready for its dialog and the dialog's values
// written back, the loan list's rows by state with their texts and header sorting, and the changes to the
// collection's loans that keep every book's current loan pointing at a live, open record.

#include "model/cData.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QIcon>
#include <QList>
#include <memory>
#include <optional>

// The loan list's state choice, as stored: 0 Outstanding, 1 Overdue, 2 All.
enum TLoanState { lsOutstanding = 0, lsOverdue = 1, lsAll = 2 };

bool LoanInState(const TLoanInfo& loan, TLoanState state);
// The status bar's word on overdue loans, "%d overdue loan(s)"; empty when none is.
QString OverdueLoansText(const TLoanList& loans);

// ---------------------------------------------------------------------------------------------------
// The loan dialog

// "Loan Item", "Edit Loan Info" or "Return Loaned Item".
QString LoanDialogCaption(int mode, bool returning);

// The dialog's values; an unchecked date is none. The person is resolved by the form.
struct TLoanValues {
    TLookupItem* LoanedTo = nullptr;
    std::optional<QDate> LoanDate;
    std::optional<QDate> DueDate;
    std::optional<QDate> ReturnDate;
    QString Notes;
};

// What the dialog shows first: a new loan (mode 0) starts today with the default period; returning an
// open loan proposes today as its return date. The loan itself is left as it is, so that a return
// accepted as proposed counts as a change.
TLoanValues InitialLoanValues(const TLoanInfo& loan, int mode, bool returning, const QDate& today,
                              int defaultPeriod);
// Dates are kept as whole days; a due date sets the period in days from the loan date, none sets 0.
void SaveLoanValues(const TLoanValues& values, TLoanInfo& loan);

// ---------------------------------------------------------------------------------------------------
// Changes to the collection's loans

// A new, open loan of `item`, not yet in the collection's list.
std::unique_ptr<TLoanInfo> MakeLoan(TRootItem& root, TDataItem& item);
// Appends an accepted new loan and makes it its item's current loan.
TLoanInfo* AddLoan(TRootItem& root, std::unique_ptr<TLoanInfo> loan);
// A copy of `loan` with the same identity, for an edit that may be cancelled.
std::unique_ptr<TLoanInfo> CopyLoan(TLoanInfo& loan);
// The copy takes the place of `old`, which is freed; the item's current loan follows.
TLoanInfo* ReplaceLoan(TRootItem& root, TLoanInfo* old, std::unique_ptr<TLoanInfo> copy);
// Takes the loan out of the collection and frees it; its item no longer refers to it.
void RemoveLoan(TRootItem& root, TLoanInfo* loan);
// The item's current loan as loading links it: its last open record in list order, or none.
void RelinkCurrentLoan(const TLoanList& loans, TDataItem& item);

// ---------------------------------------------------------------------------------------------------
// The loan list

// The six columns: "Item", "Loaned To", "Loan Date", "Return Date", "Due Date", "Notes".
constexpr int LoanColumnCount = 6;
// The loan field a column shows and sorts by.
int LoanColumnField(int column);
// The column headers; all but "Item" are the loan fields' names.
QStringList LoanColumnCaptions(const TRootItem& root);
QString LoanCellText(TLoanInfo& loan, int column);

// The rows of the loan list, optionally only of some items, and what its actions may do.
class TLoanRows {
public:
    // `items`: only loans of these items, in their order; none: every loan.
    TLoanRows(TRootItem& root, std::optional<QList<TDataItem*>> items);
    ~TLoanRows();

    TLoanState State() const { return FState; }
    // Rows again from the loan list's order, only those of `state`.
    void Rebuild(TLoanState state);
    void Rebuild() { Rebuild(FState); }

    int Count() const { return FRows->Count(); }
    TLoanInfo* Row(int row) const;
    int RowOf(const TLoanInfo* loan) const { return FRows->IndexOf(loan); }

    // A header click: the column sorted last toggles from ascending to descending, any other ascends.
    void SortClick(int column);
    int SortColumn() const { return FSortColumn; }
    bool SortAscending() const { return FSortDirection > 0; }

    static bool CanEdit(const TLoanInfo* loan) { return loan; }
    static bool CanReturn(const TLoanInfo* loan) { return loan && loan->ReturnDate == 0; }

private:
    TRootItem& FRoot;
    std::optional<QList<TDataItem*>> FItems;
    std::unique_ptr<TLoanRefList> FRows;
    TLoanState FState = lsOutstanding;
    int FSortColumn = -1;
    int FSortDirection = 1;
};

// The rows as a table for the list window; the texts are worked out when a row is painted.
class TLoanTableModel : public QAbstractTableModel {
public:
    TLoanTableModel(TLoanRows& rows, const TRootItem& root);

    // Tells the views that the rows were rebuilt or re-sorted.
    void Reset();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The header keeps the sort arrows the view gives it.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;

    // The picture of every row, and the one of an overdue row.
    QIcon RowIcon;
    QIcon OverdueIcon;

private:
    TLoanRows& FRows;
    QStringList FCaptions;
    QVariant FHeaderIcons[LoanColumnCount];
};

// The loan list as text: a header line and one tab-separated line per row.
QStringList LoanListLines(TLoanRows& rows, const TRootItem& root);
