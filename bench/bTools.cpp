// The statistics, the loan list and the currency conversion on synthetic collections: counting, sorting
// and summing for the chart, listing and re-sorting 5,000 loans, opening the main window on them, and
// converting every price.

#include "BenchWidgets.h"
#include "SyntheticCollection.h"

#include "book/cBookData.h"
#include "currency/cCurrencyConvertor.h"
#include "loans/cLoans.h"
#include "platform/Messenger.h"
#include "views/cStats.h"
#include "views/fMain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>

namespace {

constexpr int Large = 100000;
constexpr int LoanCount = 5000;

TBookRoot& Collection(int books)
{
    static int argc = 1;
    static char name[] = "tomekeep_bench";
    static char* argv[] = {name, nullptr};
    static const std::unique_ptr<QCoreApplication> application(
        QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv));
    static TRecordingMessenger messenger;
    SetMessenger(&messenger);
    static std::map<int, std::unique_ptr<TBookRoot>> collections;
    std::unique_ptr<TBookRoot>& collection = collections[books];
    if (!collection)
        collection = MakeSyntheticCollection(books, 24);
    return *collection;
}

// Every pick-list field of books and of sections charted in turn: counts (or an amount summed per value),
// sorted bars and the first page; the slowest field is reported.
void StatsEveryField(benchmark::State& state, TStatsAmount amount)
{
    TBookRoot& root = Collection(int(state.range(0)));
    double slowest = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(StatsTotals(root));
        for (int kind : {int(ikMain), int(ikChild)})
            for (TDataField* field : StatsFields(root, kind)) {
                QElapsedTimer timer;
                timer.start();
                const QList<TStatsBar> bars = StatsBars(root, *field, kind, ssByCount, amount);
                benchmark::DoNotOptimize(StatsPage(bars, 1, StatsBarsPerPage(600)));
                slowest = std::max(slowest, timer.nsecsElapsed() / 1e6);
            }
    }
    state.counters["slowest_field_ms"] = slowest;
}
BENCHMARK_CAPTURE(StatsEveryField, Count, saCount)
    ->Name("Stats/EveryField")
    ->Arg(Large)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(StatsEveryField, PurchasePrice, saPurchasePrice)
    ->Name("Stats/EveryFieldPurchasePrice")
    ->Arg(Large)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

void StatsBooksPerYear(benchmark::State& state)
{
    TBookRoot& root = Collection(int(state.range(0)));
    QList<TStatsYear> years;
    for (auto _ : state)
        years = StatsYears(root);
    state.counters["years"] = double(years.size());
}
BENCHMARK(StatsBooksPerYear)->Name("Stats/BooksPerYear")->Arg(Large)->Unit(benchmark::kMillisecond);

// The loan list of a collection with 5,000 loans: opened on "All", then a header click.
TLoanList& Loans(TBookRoot& root)
{
    static bool made = false;
    if (!made) {
        for (int i = root.Loans->Count(); i < LoanCount; ++i) {
            auto loan = MakeLoan(root, *root.Items->Items(i % root.Items->Count()));
            loan->LoanDate = 45000 + i % 400;
            loan->LoanPeriod = 14;
            loan->ReturnDate = i % 3 ? 45000 + i % 400 + 10 : 0;
            loan->LoanedTo = root.LoanPersons->FindOrAdd(QStringLiteral("Borrower %1").arg(i % 200));
            AddLoan(root, std::move(loan));
        }
        made = true;
    }
    return *root.Loans;
}

void LoanListOpen(benchmark::State& state)
{
    TBookRoot& root = Collection(Large);
    Loans(root);
    for (auto _ : state) {
        TLoanRows rows(root, std::nullopt);
        rows.Rebuild(lsAll);
        // What the view paints first: the visible rows' texts.
        for (int row = 0; row < std::min(rows.Count(), 40); ++row)
            for (int column = 0; column < LoanColumnCount; ++column)
                benchmark::DoNotOptimize(LoanCellText(*rows.Row(row), column));
    }
    state.counters["loans"] = root.Loans->Count();
}
BENCHMARK(LoanListOpen)->Name("Loans/ListOpen/5000")->Unit(benchmark::kMillisecond);

void LoanListHeaderSort(benchmark::State& state)
{
    TBookRoot& root = Collection(Large);
    Loans(root);
    TLoanRows rows(root, std::nullopt);
    rows.Rebuild(lsAll);
    int column = 0;
    for (auto _ : state)
        rows.SortClick(column++ % LoanColumnCount);
}
BENCHMARK(LoanListHeaderSort)->Name("Loans/HeaderSort/5000")->Unit(benchmark::kMillisecond);

// The main window opened on the file of 100,000 books with 5,000 loans until it is ready for input.
void OpenWithLoans(benchmark::State& state)
{
    if (!PrepareWidgets(state))
        return;
    static const QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("loans.tmk"));
    TBookRoot& root = Collection(Large);
    Loans(root);
    if (!QFile::exists(file) && !root.SaveToFile(file)) {
        state.SkipWithError("the collection could not be written");
        return;
    }
    for (auto _ : state) {
        TfmMain form(file);
        form.show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        form.hide();
        state.ResumeTiming();
    }
    state.counters["loans"] = root.Loans->Count();
}
BENCHMARK(OpenWithLoans)
    ->Name("MainWindow/OpenWithLoans/5000")
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Every price of every book converted; the rate alternates so the prices stay where they were.
void ConvertAllPrices(benchmark::State& state)
{
    TBookRoot& root = Collection(int(state.range(0)));
    bool up = true;
    for (auto _ : state) {
        TCurrencyConvertor convertor(root);
        convertor.ShowWindow = false;
        if (convertor.ConvertPrices(up ? 2.0 : 0.5) != TCurrencyConvertor::crDone)
            state.SkipWithError("the conversion did not finish");
        up = !up;
    }
}
BENCHMARK(ConvertAllPrices)->Name("Currency/ConvertAll")->Arg(Large)->Unit(benchmark::kMillisecond);

}  // namespace
