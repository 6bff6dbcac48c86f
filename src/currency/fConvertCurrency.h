#pragma once
// The currency conversion dialog: asks for the exchange rate and multiplies every price by it.

#include <QDialog>

class QLineEdit;
class QPushButton;
class TRootItem;

class TfmConvertCurrency : public QDialog {
    Q_OBJECT

public:
    // Centred over `owner`; true when the prices were converted and the dialog closed with OK.
    static bool ConvertCurrency(QWidget* owner, TRootItem& root);

    void btOKClick();

    QLineEdit* edExchangeRate;
    QPushButton* btOK;
    QPushButton* btCancel;

private:
    TfmConvertCurrency(QWidget* owner, TRootItem& root);

    TRootItem& FRoot;
};
