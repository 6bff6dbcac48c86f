#pragma once
// The loan list ("Manage Loans"): the loans of the collection or of some items, by state, sortable by
// any column, with Edit, Return and Remove on the selected loan.

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QPushButton;
class QRadioButton;
class QToolBar;
class TDataItem;
class TLoanInfo;
class TLoanRows;
class TLoanTableModel;
class TQuorvaneListView;
class TRootItem;

class TfmLoanList : public QDialog {
    Q_OBJECT

public:
    // `items`: only the loans of these; none: all. `changed` runs after every action that changed a loan
    // (the collection is saved at once). `state`: the state shown first instead of the one last chosen.
    // The modal result.
    static int ManageLoans(QWidget* owner, TRootItem& root, std::optional<QList<TDataItem*>> items,
                           const std::function<void()>& changed, std::optional<int> state = std::nullopt);
    ~TfmLoanList() override;

    void acEditLoanExecute();
    void acReturnLoanExecute();
    void acRemoveLoanExecute();

    QToolBar* tbLoanList;
    QAction *acEditLoan, *acReturnLoan, *acRemoveLoan;
    QRadioButton *rbOutstanding, *rbOverdue, *rbAll;
    TQuorvaneListView* lvLoans;
    QPushButton* btClose;

private:
    TfmLoanList(QWidget* owner, TRootItem& root, std::optional<QList<TDataItem*>> items,
                const std::function<void()>& changed, std::optional<int> state);

    TLoanInfo* Selected() const;
    // Rows again from the loan list, `select` (or the first row) selected.
    void ShowRows(const TLoanInfo* select);
    void HeaderClick(int column);
    void UpdateActions();
    void StateClick();
    void done(int result) override;

    TRootItem& FRoot;
    std::unique_ptr<TLoanRows> FRows;
    std::unique_ptr<TLoanTableModel> FModel;
    std::function<void()> FChanged;
};
