#pragma once
// The loan settings dialog: the number of days a new loan is given.

#include <QDialog>

class QPushButton;
class QSpinBox;

class TfmLoanSettings : public QDialog {
    Q_OBJECT

public:
    // Shows the dialog centred over `owner`; on OK the default loan period takes the value. True on OK.
    static bool LoanSettings(QWidget* owner);

    QSpinBox* seDefaultLoanPeriod;
    QPushButton* btOK;
    QPushButton* btCancel;

private:
    explicit TfmLoanSettings(QWidget* owner);
};
