/*
 * A modal dialog asks for an exchange rate and multiplies every price in the collection by it when
 * OK is pressed. ConvertCurrency builds the dialog, centres it over `owner`, runs it, and returns
 * whether it ended with mrOK. Text that is not a rate, a factor the convertor refuses, or a
 * cancelled conversion each shows a message and leaves the dialog open. Only a finished conversion
 * accepts it.
 */
#include "currency/fConvertCurrency.h"

#include "app/fFormPlacement.h"
#include "currency/cCurrencyConvertor.h"
#include "platform/Messenger.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmConvertCurrency::TfmConvertCurrency(QWidget* owner, TRootItem& root)
    : QDialog(owner), edExchangeRate(new QLineEdit(QStringLiteral("1"))),
      btOK(new QPushButton(QStringLiteral("OK"))), btCancel(new QPushButton(QStringLiteral("Cancel"))),
      FRoot(root)
{
    setObjectName(QStringLiteral("fmConvertCurrency"));
    setWindowTitle(QStringLiteral("Currency Conversion"));
    edExchangeRate->setObjectName(QStringLiteral("edExchangeRate"));
    btOK->setObjectName(QStringLiteral("btOK"));
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btOK->setDefault(true);
    connect(btOK, &QPushButton::clicked, this, &TfmConvertCurrency::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* rate = new QLabel(QStringLiteral("&Exchange Rate"));
    rate->setBuddy(edExchangeRate);
    auto* form = new QFormLayout;
    form->addRow(rate, edExchangeRate);
    auto* warning = new QLabel(QStringLiteral(
        "IMPORTANT: All prices in the database will be multiplied by the Exchange Rate you enter above."));
    warning->setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(warning);
    layout->addLayout(buttons);
    resize(360, 0);
}

bool TfmConvertCurrency::ConvertCurrency(QWidget* owner, TRootItem& root)
{
    TfmConvertCurrency form(owner, root);
    CenterOver(&form, owner);
    return ExecModal(form) == mrOK;
}

void TfmConvertCurrency::btOKClick()
{
    // Parsed in the user's default locale, so a decimal comma works where the locale uses one; 0,
    // a negative rate or any other text is refused.
    const std::optional<double> rate = ExchangeRateFromText(edExchangeRate->text());
    if (!rate) {
        Messenger().ShowError(InvalidFactorText());
        return;
    }
    // Lives only for this click, parented to the dialog so that its progress belongs to this
    // window.
    TCurrencyConvertor convertor(FRoot, this);
    switch (convertor.ConvertPrices(*rate)) {
    case TCurrencyConvertor::crDone:
        accept();
        return;
    case TCurrencyConvertor::crInvalidFactor:
        // A rate can parse and still be refused when a price would grow beyond what an amount
        // holds.
        Messenger().ShowError(InvalidFactorText());
        return;
    case TCurrencyConvertor::crCancelled:
        // The dialog stays open with every price as it was before OK, so another rate can be
        // tried.
        Messenger().ShowInfo(ConversionCancelledText());
        return;
    }
}
