#pragma once
// Multiplying every price of the collection by an exchange rate, all or nothing: a rate that would take
// any price beyond what an amount holds changes nothing, and a Cancel puts back every price converted.

#include "export/cProcess.h"

#include <QLocale>
#include <QString>
#include <optional>

class TRootItem;

// A rate as typed in the user's locale: a finite number above 0, or none.
std::optional<double> ExchangeRateFromText(const QString& text, const QLocale& locale = QLocale());
// Whether every price of every book, multiplied by `factor`, is still an amount.
bool PricesFit(const TRootItem& root, double factor);

QString InvalidFactorText();        // "Not a valid factor"
QString ConversionCancelledText();  // "Conversion cancelled; no price was changed."

class TCurrencyConvertor : public TProcess {
public:
    enum TResult { crDone, crInvalidFactor, crCancelled };

    TCurrencyConvertor(TRootItem& root, QObject* owner = nullptr);

    double Factor = 0;
    TResult ConvertPrices(double factor);

private:
    TRootItem& FRoot;
};
