/*
 * Shows a modal list of loans, with the rows kept in TLoanRows and presented to the list view
 * through a TLoanTableModel built on those rows. A radio button per TLoanState picks which loans
 * are listed, and a header click re-sorts the rows. The toolbar and context-menu actions edit,
 * return or remove the selected loan, then call the change callback, rebuild the rows and reselect
 * through ShowRows. The state last shown is read from the settings on opening and written back in
 * done.
 */
#include "loans/fLoanList.h"

#include "app/cGatherixPrefs.h"
#include "app/dGlobal.h"
#include "app/fFormPlacement.h"
#include "loans/cLoans.h"
#include "loans/fLoan.h"
#include "platform/Messenger.h"
#include "platform/SettingsStore.h"
#include "views/fQuorvaneListView.h"

#include <QAction>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Settings section and key for the chosen state: read in the constructor and written in done.
const QString Section = QStringLiteral("Loan");
const QString StateValue = QStringLiteral("Status selection");

}  // namespace

// FModel is built on *FRows, so FRows must stay declared before FModel in the class, or the model
// would be built on an empty pointer.
TfmLoanList::TfmLoanList(QWidget* owner, TRootItem& root, std::optional<QList<TDataItem*>> items,
                         const std::function<void()>& changed, std::optional<int> shown)
    : QDialog(owner), tbLoanList(new QToolBar),
      rbOutstanding(new QRadioButton(QStringLiteral("Outstanding"))),
      rbOverdue(new QRadioButton(QStringLiteral("Overdue"))), rbAll(new QRadioButton(QStringLiteral("All"))),
      lvLoans(new TQuorvaneListView), btClose(new QPushButton(QStringLiteral("&Close"))), FRoot(root),
      FRows(std::make_unique<TLoanRows>(root, std::move(items))),
      FModel(std::make_unique<TLoanTableModel>(*FRows, root)), FChanged(changed)
{
    setObjectName(QStringLiteral("fmLoanList"));
    setWindowTitle(QStringLiteral("Manage Loans"));
    tbLoanList->setObjectName(QStringLiteral("tbLoanList"));
    tbLoanList->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Adds one toolbar action wired to a member slot and returns it so the same action can go in
    // the context menu.
    auto action = [this](const char* name, const char* caption, const char* hint, const char* icon,
                         void (TfmLoanList::*slot)()) {
        QAction* made = tbLoanList->addAction(TdmGlobal::ActionIcon(QLatin1String(icon)),
                                              QString::fromLatin1(caption), this, slot);
        made->setObjectName(QLatin1String(name));
        made->setToolTip(QString::fromLatin1(hint));
        return made;
    };
    acEditLoan = action("acEditLoan", "&Edit Loan Info...", "Edit Loan Info", "document-properties",
                        &TfmLoanList::acEditLoanExecute);
    acReturnLoan = action("acReturnLoan", "&Return Loaned Item", "Return Loaned Item", "go-previous",
                          &TfmLoanList::acReturnLoanExecute);
    acRemoveLoan = action("acRemoveLoan", "R&emove Loan Info", "Remove Loan Info", "edit-delete",
                          &TfmLoanList::acRemoveLoanExecute);

    rbOutstanding->setObjectName(QStringLiteral("rbOutstanding"));
    rbOverdue->setObjectName(QStringLiteral("rbOverdue"));
    rbAll->setObjectName(QStringLiteral("rbAll"));
    auto* states = new QButtonGroup(this);
    // Each button's id is its TLoanState value, so button(state) below finds the button for a
    // stored state.
    states->addButton(rbOutstanding, lsOutstanding);
    states->addButton(rbOverdue, lsOverdue);
    states->addButton(rbAll, lsAll);
    // An explicit state passed in takes precedence over the one stored in the settings.
    const int state = shown.value_or(
        Prefs().Settings().ReadInteger(Section, StateValue, lsOutstanding, lsOutstanding, lsAll));
    states->button(state)->setChecked(true);
    // idClicked fires only on user clicks, not on the setChecked above, so the constructor builds
    // the first rows itself at the end.
    connect(states, &QButtonGroup::idClicked, this, &TfmLoanList::StateClick);

    lvLoans->setObjectName(QStringLiteral("lvLoans"));
    lvLoans->setRootIsDecorated(false);
    lvLoans->setUniformRowHeights(true);
    lvLoans->setAllColumnsShowFocus(true);
    lvLoans->setSelectionMode(QAbstractItemView::SingleSelection);
    // Indexes 0 and 1 are the ascending and descending sort images, which SmallImages turns into
    // the style's up and down arrows.
    lvLoans->ImageIndexAscending = 0;
    lvLoans->ImageIndexDescending = 1;
    lvLoans->SmallImages = [this](int index) {
        return style()->standardIcon(index == 0 ? QStyle::SP_ArrowUp : QStyle::SP_ArrowDown);
    };
    FModel->RowIcon = TdmGlobal::ActionIcon(QStringLiteral("x-office-document"));
    FModel->OverdueIcon = TdmGlobal::ActionIcon(QStringLiteral("dialog-warning"));
    // The model must be set before the selection model is connected below, since setModel gives
    // the view a new selection model.
    lvLoans->setModel(FModel.get());
    for (const auto& [column, width] : {std::pair{0, 150}, {1, 100}, {2, 70}, {3, 70}, {4, 100}})
        lvLoans->setColumnWidth(column, width);
    lvLoans->header()->setSectionsClickable(true);
    connect(lvLoans->header(), &QHeaderView::sectionClicked, this, &TfmLoanList::HeaderClick);
    connect(lvLoans->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfmLoanList::UpdateActions);
    // A double-click runs the same path as the Edit action.
    connect(lvLoans, &QAbstractItemView::doubleClicked, this, &TfmLoanList::acEditLoanExecute);
    lvLoans->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("pmLoans"));
    popup->addActions({acEditLoan, acReturnLoan, acRemoveLoan});
    connect(lvLoans, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint& at) { popup->popup(lvLoans->viewport()->mapToGlobal(at)); });

    btClose->setObjectName(QStringLiteral("btClose"));
    // Close accepts, so done runs and stores the state.
    connect(btClose, &QPushButton::clicked, this, &QDialog::accept);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Show: ")));
    top->addWidget(rbOutstanding);
    top->addWidget(rbOverdue);
    top->addWidget(rbAll);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btClose);
    top->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tbLoanList);
    layout->addLayout(top);
    layout->addWidget(lvLoans, 1);
    layout->addLayout(bottom);
    resize(640, 360);

    // Rows for the initial state, then the first row is selected.
    FRows->Rebuild(TLoanState(state));
    ShowRows(nullptr);
}

// The model must be detached here: FModel is destroyed after this body, while the view, a child
// widget, lives on until the QDialog base destroys it.
TfmLoanList::~TfmLoanList() { lvLoans->setModel(nullptr); }

int TfmLoanList::ManageLoans(QWidget* owner, TRootItem& root, std::optional<QList<TDataItem*>> items,
                             const std::function<void()>& changed, std::optional<int> state)
{
    TfmLoanList form(owner, root, std::move(items), changed, state);
    return ExecModal(form);
}

void TfmLoanList::done(int result)
{
    // done handles every close, including Escape, so the state is stored however the dialog ends.
    Prefs().Settings().WriteInteger(Section, StateValue, FRows->State());
    QDialog::done(result);
}

// Without a current index the row is -1; callers treat a null result as no selection.
TLoanInfo* TfmLoanList::Selected() const { return FRows->Row(lvLoans->currentIndex().row()); }

void TfmLoanList::ShowRows(const TLoanInfo* select)
{
    FModel->Reset();
    // A rebuild cancels the column sort, so the header indicator is cleared to match.
    lvLoans->SortIndicator(-1, true);
    // If `select` is absent or not among the rows, e.g. a returned loan under Outstanding, the
    // first row is selected.
    const int row = select ? FRows->RowOf(select) : -1;
    // An empty list selects nothing, and UpdateActions then sees no loan.
    if (FRows->Count() > 0)
        lvLoans->setCurrentIndex(FModel->index(row >= 0 ? row : 0, 0));
    UpdateActions();
}

void TfmLoanList::HeaderClick(int column)
{
    // The loan is remembered before sorting because its row number changes with the new order.
    TLoanInfo* current = Selected();
    FRows->SortClick(column);
    FModel->Reset();
    lvLoans->SortIndicator(column, FRows->SortAscending());
    if (current)
        lvLoans->setCurrentIndex(FModel->index(FRows->RowOf(current), 0));
    UpdateActions();
}

void TfmLoanList::UpdateActions()
{
    TLoanInfo* loan = Selected();
    // Edit and Remove share one test, CanEdit.
    acEditLoan->setEnabled(TLoanRows::CanEdit(loan));
    acRemoveLoan->setEnabled(TLoanRows::CanEdit(loan));
    acReturnLoan->setEnabled(TLoanRows::CanReturn(loan));
}

void TfmLoanList::StateClick()
{
    // The state is read from the buttons, not from the clicked id; with none checked it falls back
    // to Outstanding.
    const TLoanState state = rbAll->isChecked() ? lsAll : rbOverdue->isChecked() ? lsOverdue : lsOutstanding;
    FRows->Rebuild(state);
    ShowRows(nullptr);
}

void TfmLoanList::acEditLoanExecute()
{
    TLoanInfo* loan = Selected();
    if (!loan)
        return;
    // The dialog edits a copy, so Cancel leaves the stored loan untouched; only on OK does
    // ReplaceLoan put the copy in its place.
    std::unique_ptr<TLoanInfo> copy = CopyLoan(*loan);
    if (!TfmLoan::ExecuteLoan(this, *copy, false, 1))
        return;
    TLoanInfo* edited = ReplaceLoan(FRoot, loan, std::move(copy));
    FChanged();
    // Rows are rebuilt because the edit may move the loan into or out of the state shown.
    FRows->Rebuild();
    // The loan selected afterwards is the one ReplaceLoan returned.
    ShowRows(edited);
}

void TfmLoanList::acReturnLoanExecute()
{
    TLoanInfo* loan = Selected();
    if (!TLoanRows::CanReturn(loan))
        return;
    // Unlike Edit, Return changes the loan in place, setting today as the return day number.
    loan->SetReturnDate(DateTimeToDayNumber(Now()));
    FChanged();
    FRows->Rebuild();
    ShowRows(loan);
}

void TfmLoanList::acRemoveLoanExecute()
{
    TLoanInfo* loan = Selected();
    if (!loan)
        return;
    // The removed loan can no longer be selected, so ShowRows falls back to the first row.
    RemoveLoan(FRoot, loan);
    FChanged();
    FRows->Rebuild();
    ShowRows(nullptr);
}
