/*
 * Builds and runs the dialog for one loan record on top of TfmDataItemBase, which ExecuteLoan
 * starts by passing Execute a lambda that creates the form. Each date is a row holding a check box
 * and a date edit, and an unchecked box means the date is absent. LoadControls fills the controls
 * from the TLoanValues that InitialLoanValues works out from the loan, the mode, FReturning, today
 * and the default loan period. SaveControls reads the controls back into a fresh TLoanValues and
 * hands it to SaveLoanValues for the loan. The other overrides set the label captions, the
 * borrower choices and the window title.
 */
#include "loans/fLoan.h"

#include "app/cGatherixPrefs.h"
#include "edit/cLookupChoices.h"
#include "edit/frLookupCombo.h"
#include "loans/cLoans.h"
#include "platform/Messenger.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// A date picker with its check box: unchecked means no date.
QWidget* DateRow(QCheckBox* check, QDateEdit* date)
{
    // Zero margins keep the check box and date edit level with the other fields of the form
    // layout.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(check);
    // Stretch factor 1 gives the date edit all spare width, so the check box stays at its natural
    // size.
    layout->addWidget(date, 1);
    date->setCalendarPopup(true);
    // The date edit follows the box only while the form is open; ShowDate sets the enabled state
    // itself as well.
    QObject::connect(check, &QCheckBox::toggled, date, &QWidget::setEnabled);
    return row;
}

void ShowDate(QCheckBox* check, QDateEdit* edit, const std::optional<QDate>& date)
{
    // With no date, the edit still shows today, so checking the box later starts from today.
    edit->setDate(date.value_or(Now().date()));
    check->setChecked(date.has_value());
    // Needed because setChecked emits toggled only on a change: a box already unchecked whose edit
    // is still enabled would otherwise stay enabled.
    edit->setEnabled(date.has_value());
}

std::optional<QDate> DateShown(const QCheckBox* check, const QDateEdit* edit)
{
    // An unchecked box yields nullopt whatever date the edit still holds.
    return check->isChecked() ? std::optional<QDate>(edit->date()) : std::nullopt;
}

}  // namespace

TfmLoan::TfmLoan(QWidget* owner, TRootItem& root, bool returning)
    : TfmDataItemBase(owner, root), edItem(new QLineEdit), cbLoanedTo(new TLookupCombo),
      ckLoanDate(new QCheckBox), ckDueDate(new QCheckBox), ckReturnDate(new QCheckBox),
      dtLoanDate(new QDateEdit), dtDueDate(new QDateEdit), dtReturnDate(new QDateEdit),
      edNotes(new QLineEdit), FReturning(returning), laLoanedTo(new QLabel), laLoanDate(new QLabel),
      laDueDate(new QLabel), laReturnDate(new QLabel), laNotes(new QLabel)
{
    setObjectName(QStringLiteral("fmLoan"));
    edItem->setObjectName(QStringLiteral("edItem"));
    edItem->setReadOnly(true);
    cbLoanedTo->setObjectName(QStringLiteral("cbLoanedTo"));
    edNotes->setObjectName(QStringLiteral("edNotes"));
    // Builds the object names from one suffix per pair, e.g. "DueDate" gives "ckDueDate" and
    // "dtDueDate".
    for (auto [check, date, name] : {std::tuple{ckLoanDate, dtLoanDate, "LoanDate"},
                                     {ckDueDate, dtDueDate, "DueDate"},
                                     {ckReturnDate, dtReturnDate, "ReturnDate"}}) {
        check->setObjectName(QStringLiteral("ck") + QLatin1String(name));
        date->setObjectName(QStringLiteral("dt") + QLatin1String(name));
    }

    // The fields go on page 0 of pcMain, which the base class provides.
    auto* form = new QFormLayout(pcMain->widget(0));
    auto* itemLabel = new QLabel(QStringLiteral("Item"));
    itemLabel->setBuddy(edItem);
    form->addRow(itemLabel, edItem);
    form->addRow(laLoanedTo, LookupRow(cbLoanedTo, fiLoanedTo));
    form->addRow(laLoanDate, DateRow(ckLoanDate, dtLoanDate));
    form->addRow(laDueDate, DateRow(ckDueDate, dtDueDate));
    form->addRow(laReturnDate, DateRow(ckReturnDate, dtReturnDate));
    form->addRow(laNotes, edNotes);
    laLoanedTo->setBuddy(cbLoanedTo);
    laLoanDate->setBuddy(dtLoanDate);
    laDueDate->setBuddy(dtDueDate);
    laReturnDate->setBuddy(dtReturnDate);
    laNotes->setBuddy(edNotes);
    // The static_cast gives both branches of the conditional the same type, QWidget*.
    FocusOnShow = returning ? static_cast<QWidget*>(dtReturnDate) : cbLoanedTo;
    resize(420, 300);
}

bool TfmLoan::ExecuteLoan(QWidget* owner, TLoanInfo& loan, bool returning, int mode)
{
    // The lambda captures by reference and runs within this call, so owner and loan outlive it;
    // the form is built on the loan's own root.
    return TfmDataItemBase::Execute(
        [&] { return std::unique_ptr<TfmDataItemBase>(new TfmLoan(owner, *loan.GetRoot(), returning)); },
        loan, mode);
}

void TfmLoan::SetFieldCaptions()
{
    for (auto [label, field] : {std::pair{laLoanedTo, fiLoanedTo},
                                {laLoanDate, fiLoanDate},
                                {laDueDate, fiDueDate},
                                {laReturnDate, fiReturnDate},
                                {laNotes, fiLoanNotes}})
        label->setText(FieldCaption(field));
}

void TfmLoan::FillLookups() { cbLoanedTo->SetChoices(Choices().For(*Root().LoanPersons)); }

void TfmLoan::LoadControls(TDataItem& item)
{
    // Relies on the item being the TLoanInfo that ExecuteLoan supplied.
    auto& loan = static_cast<TLoanInfo&>(item);
    const TLoanValues values =
        InitialLoanValues(loan, Mode(), FReturning, Now().date(), Prefs().DefaultLoanPeriod);
    // A loan with no item shows an empty field rather than failing.
    edItem->setText(loan.Item ? loan.Item->GetItemText() : QString());
    cbLoanedTo->ShowEntry(values.LoanedTo);
    ShowDate(ckLoanDate, dtLoanDate, values.LoanDate);
    ShowDate(ckDueDate, dtDueDate, values.DueDate);
    ShowDate(ckReturnDate, dtReturnDate, values.ReturnDate);
    edNotes->setText(values.Notes);
}

void TfmLoan::SaveControls(TDataItem& item, TEntryResolver& resolver)
{
    TLoanValues values;
    // The typed borrower text is matched against the combo's own choice list through the resolver.
    values.LoanedTo = resolver.Resolve(*cbLoanedTo->Choices(), cbLoanedTo->currentText());
    values.LoanDate = DateShown(ckLoanDate, dtLoanDate);
    values.DueDate = DateShown(ckDueDate, dtDueDate);
    values.ReturnDate = DateShown(ckReturnDate, dtReturnDate);
    values.Notes = edNotes->text();
    // Every field is taken from the controls, so an empty notes box or unchecked date is saved as
    // such.
    SaveLoanValues(values, static_cast<TLoanInfo&>(item));
}

// The title depends on both the mode and whether an item is being returned.
void TfmLoan::UpdateCaption() { setWindowTitle(LoanDialogCaption(Mode(), FReturning)); }
