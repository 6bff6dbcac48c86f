#pragma once
// The loan dialog: lends an item, edits a loan or takes a loaned item back. An item dialog on one loan
// record, so OK writes only a changed record and Cancel leaves it as it was.

#include "edit/fDataItemBase.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class TLoanInfo;
struct TLoanValues;

class TfmLoan : public TfmDataItemBase {
    Q_OBJECT

public:
    // `mode` 0 a new loan, 1 an existing one; `returning` proposes today as the return date. True on OK.
    static bool ExecuteLoan(QWidget* owner, TLoanInfo& loan, bool returning, int mode);

    QLineEdit* edItem;
    TLookupCombo* cbLoanedTo;
    QCheckBox *ckLoanDate, *ckDueDate, *ckReturnDate;
    QDateEdit *dtLoanDate, *dtDueDate, *dtReturnDate;
    QLineEdit* edNotes;

protected:
    void SetFieldCaptions() override;
    void FillLookups() override;
    void LoadControls(TDataItem& item) override;
    void SaveControls(TDataItem& item, TEntryResolver& resolver) override;
    void UpdateCaption() override;

private:
    TfmLoan(QWidget* owner, TRootItem& root, bool returning);

    bool FReturning;
    QLabel *laLoanedTo, *laLoanDate, *laDueDate, *laReturnDate, *laNotes;
};
