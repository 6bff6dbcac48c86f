// Currency conversion: the rate as typed, every price multiplied or none, also when a price would
// overflow or the user cancels half-way; the dialog stays open on anything but a finished conversion.

#include "QtPrinters.h"
#include "app/fFormPlacement.h"
#include "currency/cCurrencyConvertor.h"
#include "currency/fConvertCurrency.h"
#include "edit/EditFixture.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

// Fixture for currency conversion on the book collection of EditTest.
class CurrencyTest : public EditTest {
protected:
    // Clears the modal hook so a later test does not run this test's dialog handler.
    void TearDown() override
    {
        SetModalHook({});
        EditTest::TearDown();
    }
    // Adds a book with the three prices that a conversion multiplies.
    TBook* Priced(TCurrency purchase, TCurrency current, TCurrency cover)
    {
        TBook* book = NewBook("Priced");
        book->PurchasePrice = purchase;
        book->CurrentValue = current;
        book->CoverPrice = cover;
        return book;
    }
    // All prices in book order, three per book: purchase, current, cover.
    QList<TCurrency> Prices() const
    {
        QList<TCurrency> prices;
        for (int i = 0; i < Root->Books().Count(); ++i) {
            TBook* book = Root->Books().Book(i);
            prices << book->PurchasePrice << book->CurrentValue << book->CoverPrice;
        }
        return prices;
    }
};

// Parsing follows the given locale, so "1,10" is 1.1 in German; zero, negatives, NaN, infinity,
// empty and non-numeric text give no rate, while 1e300 is still a valid rate and is refused only
// at conversion.
TEST_F(CurrencyTest, RatesAreFiniteNumbersAboveZeroInTheUsersLocale)
{
    const struct {
        const char* Text;
        QLocale::Language Language;
        std::optional<double> Rate;
    } cases[] = {
        {"2", QLocale::English, 2},         {"1.10", QLocale::English, 1.1}, {"1,10", QLocale::German, 1.1},
        {"abc", QLocale::English, {}},      {"0", QLocale::English, {}},     {"-1", QLocale::English, {}},
        {"nan", QLocale::English, {}},      {"inf", QLocale::English, {}},   {"", QLocale::English, {}},
        {"1e300", QLocale::English, 1e300},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExchangeRateFromText(c.Text, QLocale(c.Language)), c.Rate) << c.Text;
}

// Amounts have four decimals (99900 is 9.99): doubling gives 199800 and 0 stays 0, halving
// restores every price exactly, and 1.10 turns 99900 into 109890.
TEST_F(CurrencyTest, EveryPriceIsMultipliedOrNone)
{
    Priced(99900, 20000, 0);
    Priced(10000, 0, 5000);
    const QList<TCurrency> before = Prices();
    {
        TCurrencyConvertor convertor(*Root);
        EXPECT_EQ(convertor.ConvertPrices(2), TCurrencyConvertor::crDone);
        EXPECT_EQ(Prices(), (QList<TCurrency>{199800, 40000, 0, 20000, 0, 10000}));
        EXPECT_EQ(convertor.ConvertPrices(0.5), TCurrencyConvertor::crDone);
        ASSERT_EQ(Prices(), before);
        EXPECT_EQ(convertor.ConvertPrices(1.10), TCurrencyConvertor::crDone);
        EXPECT_EQ(Prices().first(), 109890);  // 9.99 becomes 10.989
    }
    const QList<TCurrency> converted = Prices();
    // A rate that takes one price beyond what an amount holds changes nothing at all.
    for (const double rate : {1e300, 1e15, 0.0, -1.0}) {
        TCurrencyConvertor convertor(*Root);
        EXPECT_EQ(convertor.ConvertPrices(rate), TCurrencyConvertor::crInvalidFactor) << rate;
        EXPECT_EQ(Prices(), converted) << rate;
    }
    // Cancel after the first book puts its prices back.
    TCurrencyConvertor convertor(*Root);
    // With no progress window, OnProgress is called and cancels at its first call, after the first
    // book; the cancellation then puts back the prices already multiplied.
    convertor.ShowWindow = false;  // progress reaches the callback
    convertor.OnProgress = [](TProcess& process, int) { process.Cancel(); };
    EXPECT_EQ(convertor.ConvertPrices(3), TCurrencyConvertor::crCancelled);
    EXPECT_EQ(Prices(), converted);
}

// The hook stands in for the modal run of the dialog: after each OK it records the newest error if
// the dialog is still visible, or "closed" once it has gone.
TEST_F(CurrencyTest, DialogStaysOpenUntilAConversionIsDone)
{
    Priced(10000, 0, 0);
    QStringList errors;
    SetModalHook([&](QDialog& dialog) {
        auto& form = static_cast<TfmConvertCurrency&>(dialog);
        EXPECT_EQ(form.windowTitle(), "Currency Conversion");
        EXPECT_EQ(form.edExchangeRate->text(), "1");
        for (const char* rate : {"abc", "1e300", "2"}) {
            form.edExchangeRate->setText(rate);
            form.btOK->click();
            // value(n) is the n-th error reported so far, or an empty string if there are fewer,
            // so a missing message shows up as "".
            errors << (form.isVisible() ? Messages.Errors.value(errors.size()) : QStringLiteral("closed"));
        }
    });
    // Only "2" finishes a conversion, so the one price of 10000 becomes 20000.
    EXPECT_TRUE(TfmConvertCurrency::ConvertCurrency(nullptr, *Root));
    EXPECT_EQ(errors, (QStringList{"Not a valid factor", "Not a valid factor", "closed"}));
    EXPECT_EQ(Prices().first(), 20000);
}

}  // namespace
