/*
 * Reads exchange rates typed by the user and multiplies the purchase, current and cover prices of
 * every book by one, as a TProcess that reports progress and can be cancelled. ConvertPrices
 * refuses, before touching any price, a factor that is not positive and finite or that PricesFit
 * rejects. Otherwise it scales each book while keeping its old prices, so that a Cancel can put
 * them back.
 */
#include "currency/cCurrencyConvertor.h"

#include "book/cBookDataBase.h"

#include <QElapsedTimer>
#include <cmath>
#include <limits>

namespace {

constexpr int ProgressInterval = 50;  // ms between progress reports

struct TPrices {
    TCurrency Purchase, Current, Cover;
};

}  // namespace

std::optional<double> ExchangeRateFromText(const QString& text, const QLocale& locale)
{
    bool ok = false;
    // Parsed by the given locale: with a decimal comma "1,5" is 1.5. Outer spaces are trimmed
    // first.
    const double rate = locale.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(rate) || rate <= 0)
        return std::nullopt;
    return rate;
}

bool PricesFit(const TRootItem& root, double factor)
{
    // Amounts are 1/10000 units in 64 bits; stay clear of the very edge, where a double rounds up.
    const double limit = 9.2e18;
    for (TDataItem* item : *root.Items)
        if (auto* book = dynamic_cast<TBookItem*>(item))
            for (TCurrency amount : {book->PurchasePrice, book->CurrentValue, book->CoverPrice})
                if (!(std::fabs(double(amount) * factor) < limit))
                    return false;
    return true;
}

QString InvalidFactorText() { return QStringLiteral("Not a valid factor"); }

QString ConversionCancelledText() { return QStringLiteral("Conversion cancelled; no price was changed."); }

TCurrencyConvertor::TCurrencyConvertor(TRootItem& root, QObject* owner) : TProcess(owner), FRoot(root) {}

TCurrencyConvertor::TResult TCurrencyConvertor::ConvertPrices(double factor)
{
    SetCaption(QStringLiteral("Currency Convertor"));
    SetMessage(QStringLiteral("Multiplying Prices with factor %1").arg(factor, 0, 'f', 2));
    Factor = factor;
    // Everything is checked before Start. A refused factor stops the process and leaves every
    // price as it was.
    if (!(factor > 0) || !std::isfinite(factor) || !PricesFit(FRoot, factor)) {
        Stop();
        return crInvalidFactor;
    }
    const TDataRefList& items = *FRoot.Items;
    Max = items.Count();
    Start();
    QList<TPrices> before;
    before.reserve(items.Count());
    QElapsedTimer sinceReport;
    sinceReport.start();
    int done = 0;
    // `before` gets one entry per item, book or not, so entry i always belongs to item i when
    // prices are restored.
    for (; done < items.Count() && !IsCancelled(); ++done) {
        auto* book = dynamic_cast<TBookItem*>(items.Items(done));
        before << (book ? TPrices{book->PurchasePrice, book->CurrentValue, book->CoverPrice} : TPrices{});
        if (book)
            book->ScalePrices(factor);
        // Progress is reported for the first item and then at most about once every 50 ms.
        if (done == 0 || sinceReport.elapsed() >= ProgressInterval) {
            SetProgress(done + 1);
            sinceReport.restart();
        }
    }
    if (IsCancelled()) {
        // Only the first `done` items were scaled, so only they are restored.
        for (int i = 0; i < done; ++i)
            if (auto* book = dynamic_cast<TBookItem*>(items.Items(i))) {
                book->PurchasePrice = before.at(i).Purchase;
                book->CurrentValue = before.at(i).Current;
                book->CoverPrice = before.at(i).Cover;
            }
    }
    Finish();
    return IsCancelled() ? crCancelled : crDone;
}
