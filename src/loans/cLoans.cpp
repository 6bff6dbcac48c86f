/*
 * Holds the loan logic that needs no widgets. One part sets up the loan dialog's starting values
 * and writes them back as whole day numbers, where 0 stands for no date. Another part changes the
 * collection's loan list while keeping each item's CurrentLoan pointer on a live record with no
 * return date. The last part selects and sorts the rows of the loan list for a state, and
 * TLoanTableModel shows those rows without copying them. After Rebuild or SortClick the model
 * needs Reset so the views fetch again.
 */
#include "loans/cLoans.h"

#include "app/cGlobal.h"

#include <QBrush>
#include <QColor>
#include <cmath>

namespace {

// The loan field for each of the six columns, in column order; captions, cell texts and sorting
// all index this table.
const int ColumnFields[LoanColumnCount] = {fiLoanItem,   fiLoanedTo, fiLoanDate,
                                           fiReturnDate, fiDueDate,  fiLoanNotes};

// No date is stored as day number 0, and DateOf reads 0 back as none.
double DayOf(const std::optional<QDate>& date) { return date ? DateToDayNumber(*date) : 0; }

std::optional<QDate> DateOf(double dayNumber)
{
    if (dayNumber == 0)
        return std::nullopt;
    return DayNumberToDate(dayNumber);
}

}  // namespace

bool LoanInState(const TLoanInfo& loan, TLoanState state)
{
    switch (state) {
    case lsOutstanding:
        // A loan is outstanding while it has no return date.
        return loan.ReturnDate == 0;
    case lsOverdue:
        return loan.IsOverdue();
    case lsAll:
        return true;
    }
    // Reached only for a value outside the three states.
    return false;
}

QString OverdueLoansText(const TLoanList& loans)
{
    int count = 0;
    for (int i = 0; i < loans.Count(); ++i)
        count += loans.Loan(i)->IsOverdue();
    return count > 0 ? CountOf(count, QStringLiteral("overdue loan")) : QString();
}

// ---------------------------------------------------------------------------------------------------
// The loan dialog

QString LoanDialogCaption(int mode, bool returning)
{
    // Mode 0 is a new loan; any other mode edits or returns an existing one.
    if (mode == 0)
        return QStringLiteral("Loan Item");
    return returning ? QStringLiteral("Return Loaned Item") : QStringLiteral("Edit Loan Info");
}

TLoanValues InitialLoanValues(const TLoanInfo& loan, int mode, bool returning, const QDate& today,
                              int defaultPeriod)
{
    TLoanValues values{loan.LoanedTo, DateOf(loan.LoanDate), DateOf(loan.GetDueDate()),
                       DateOf(loan.ReturnDate), loan.Notes};
    // A new loan starts today, and its due date is today plus the default period; a period of 0 or
    // less leaves no due date.
    if (mode == 0) {
        values.LoanDate = today;
        values.DueDate =
            defaultPeriod > 0 ? std::optional<QDate>(today.addDays(defaultPeriod)) : std::nullopt;
    } else if (returning && !values.ReturnDate) {
        values.ReturnDate = today;
    }
    return values;
}

void SaveLoanValues(const TLoanValues& values, TLoanInfo& loan)
{
    loan.LoanedTo = values.LoanedTo;
    loan.LoanDate = DayOf(values.LoanDate);
    // Plainly stored: the change to the collection (ReplaceLoan) moves the item's current loan.
    loan.ReturnDate = DayOf(values.ReturnDate);
    // SetDueDate works out the period from the day number; with no due date the period is set to
    // 0.
    if (values.DueDate)
        loan.SetDueDate(DayOf(values.DueDate));
    else
        loan.LoanPeriod = 0;
    loan.Notes = values.Notes;
}

// ---------------------------------------------------------------------------------------------------
// Changes to the collection's loans

std::unique_ptr<TLoanInfo> MakeLoan(TRootItem& root, TDataItem& item)
{
    // The collection's loan list is passed as both parent and container, but the loan is not added
    // to the list yet.
    auto loan = std::make_unique<TLoanInfo>(root.Loans.get(), root.Loans.get());
    loan->SetItem(&item);
    return loan;
}

TLoanInfo* AddLoan(TRootItem& root, std::unique_ptr<TLoanInfo> loan)
{
    // Ownership passes to the loan list.
    TLoanInfo* added = loan.release();
    root.Loans->Add(added);
    added->GetID();
    // Only an open loan becomes its item's current loan; a loan entered as already returned leaves
    // the pointer as it was.
    if (added->Item && added->ReturnDate == 0)
        added->Item->CurrentLoan = added;
    return added;
}

std::unique_ptr<TLoanInfo> CopyLoan(TLoanInfo& loan)
{
    auto copy = loan.Clone(loan.Parent, loan.Container, true);
    return std::unique_ptr<TLoanInfo>(static_cast<TLoanInfo*>(copy.release()));
}

TLoanInfo* ReplaceLoan(TRootItem& root, TLoanInfo* old, std::unique_ptr<TLoanInfo> copy)
{
    TLoanList& loans = *root.Loans;
    TLoanInfo* added = copy.release();
    // The copy takes the old record's place in the list, so list order and the "last open record"
    // rule are kept.
    loans.Put(loans.IndexOf(old), added);
    // Anything still pointing at the old record is pointed elsewhere before it goes.
    for (TDataItem* item : {old->Item, added->Item})
        if (item && item->CurrentLoan == old)
            item->CurrentLoan = nullptr;
    delete old;
    if (added->Item)
        RelinkCurrentLoan(loans, *added->Item);
    return added;
}

void RemoveLoan(TRootItem& root, TLoanInfo* loan)
{
    TLoanList& loans = *root.Loans;
    // The item is saved before FreeAt frees the loan, and the pointer is cleared before the
    // freeing so no current loan points at a freed record.
    TDataItem* item = loan->Item;
    if (item && item->CurrentLoan == loan)
        item->CurrentLoan = nullptr;
    loans.FreeAt(loans.IndexOf(loan));
    if (item)
        RelinkCurrentLoan(loans, *item);
}

void RelinkCurrentLoan(const TLoanList& loans, TDataItem& item)
{
    // The last open loan of the item in list order wins. With open loans at indexes 2 and 5, index
    // 5 becomes current, and with none the pointer stays null.
    item.CurrentLoan = nullptr;
    for (int i = 0; i < loans.Count(); ++i) {
        TLoanInfo* loan = loans.Loan(i);
        if (loan->Item == &item && loan->ReturnDate == 0)
            item.CurrentLoan = loan;
    }
}

// ---------------------------------------------------------------------------------------------------
// The loan list

int LoanColumnField(int column) { return ColumnFields[column]; }

QStringList LoanColumnCaptions(const TRootItem& root)
{
    QStringList captions{QStringLiteral("Item"),      QStringLiteral("Loaned To"),
                         QStringLiteral("Loan Date"), QStringLiteral("Return Date"),
                         QStringLiteral("Due Date"),  QStringLiteral("Notes")};
    // Column 0 always stays "Item"; the other captions change only when the collection defines
    // that field.
    for (int column = 1; column < LoanColumnCount; ++column)
        if (const TDataField* field = root.FieldByID(ColumnFields[column]))
            captions[column] = field->GetDisplayNamePlain();
    return captions;
}

QString LoanCellText(TLoanInfo& loan, int column)
{
    const int field = ColumnFields[column];
    if (field == fiLoanItem && !loan.Item)
        return QStringLiteral("???");
    return loan.FieldText(field);
}

TLoanRows::TLoanRows(TRootItem& root, std::optional<QList<TDataItem*>> items)
    : FRoot(root), FItems(std::move(items)), FRows(std::make_unique<TLoanRefList>(nullptr, nullptr))
{}

TLoanRows::~TLoanRows() = default;

TLoanInfo* TLoanRows::Row(int row) const
{
    // Out-of-range rows give null, which data turns into an empty value.
    return row >= 0 && row < Count() ? static_cast<TLoanInfo*>(FRows->Items(row)) : nullptr;
}

void TLoanRows::Rebuild(TLoanState state)
{
    // A rebuild drops any sort, so the rows are back in list order until the next header click.
    FState = state;
    FSortColumn = -1;
    FSortDirection = 1;
    FRows->Clear();
    const TLoanList& loans = *FRoot.Loans;
    auto take = [&](TLoanInfo* loan) {
        if (LoanInState(*loan, state))
            FRows->Add(loan);
    };
    // With no item list, the rows follow the collection's list order.
    if (!FItems) {
        for (int i = 0; i < loans.Count(); ++i)
            take(loans.Loan(i));
        return;
    }
    // With an item list, rows are grouped by item in the given order and matched by ID, keeping
    // list order within each item.
    for (TDataItem* item : *FItems) {
        const qint32 id = item->GetID();
        for (int i = 0; i < loans.Count(); ++i)
            if (loans.Loan(i)->ItemID == id)
                take(loans.Loan(i));
    }
}

void TLoanRows::SortClick(int column)
{
    // Clicking column 2 three times gives ascending, then descending, then ascending again; a
    // click on another column always starts ascending.
    FSortDirection = column == FSortColumn && FSortDirection > 0 ? -1 : 1;
    FSortColumn = column;
    FRows->SortByLoanField(ColumnFields[column], FSortDirection);
}

TLoanTableModel::TLoanTableModel(TLoanRows& rows, const TRootItem& root)
    : FRows(rows), FCaptions(LoanColumnCaptions(root))
{}

void TLoanTableModel::Reset()
{
    // The rows live in TLoanRows, so there is nothing to change between these calls; the pair only
    // makes the views fetch everything again.
    beginResetModel();
    endResetModel();
}

int TLoanTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FRows.Count();
}

int TLoanTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : LoanColumnCount;
}

QVariant TLoanTableModel::data(const QModelIndex& index, int role) const
{
    TLoanInfo* loan = FRows.Row(index.row());
    if (!loan)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return LoanCellText(*loan, index.column());
    case Qt::DecorationRole:
        if (index.column() != 0)
            return {};
        // OverdueIcon is used only when it is set; otherwise an overdue row shows RowIcon.
        return loan->IsOverdue() && !OverdueIcon.isNull() ? OverdueIcon : RowIcon;
    case Qt::ForegroundRole:
        // Overdue loans stand out in the warning colour.
        if (loan->IsOverdue())
            return QBrush(QColor(0xb0, 0x00, 0x20));
        return {};
    default:
        return {};
    }
}

QVariant TLoanTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= LoanColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return FCaptions.at(section);
    // Returns whatever the view last set through setHeaderData, so the model does not work out the
    // sort arrows itself.
    if (role == Qt::DecorationRole)
        return FHeaderIcons[section];
    // The list view puts its sort arrows on the column whose tag it is given.
    if (role == Qt::UserRole)
        return section;
    return {};
}

bool TLoanTableModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    // Only horizontal decorations within the six columns are accepted; captions cannot be changed
    // this way.
    if (orientation != Qt::Horizontal || role != Qt::DecorationRole || section < 0
        || section >= LoanColumnCount)
        return false;
    FHeaderIcons[section] = value;
    // The signal makes the header repaint that one section.
    emit headerDataChanged(orientation, section, section);
    return true;
}

QStringList LoanListLines(TLoanRows& rows, const TRootItem& root)
{
    // The first line is the column captions, joined by tabs like the rows below.
    QStringList lines{LoanColumnCaptions(root).join(QLatin1Char('\t'))};
    for (int row = 0; row < rows.Count(); ++row) {
        QStringList cells;
        for (int column = 0; column < LoanColumnCount; ++column)
            cells << LoanCellText(*rows.Row(row), column);
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines;
}
