// The list report over synthetic collections: from the preview command to its first page on the screen
// (the sort included), and the whole report written as PDF.

#include "SyntheticCollection.h"

#include "book/cBookData.h"
#include "export/cPrintList.h"
#include "export/fPreview.h"
#include "platform/Messenger.h"
#include "platform/SettingsStore.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int Small = 10000;
constexpr int Large = 100000;

// The preview is a window and needs a QApplication; a plain application made by another benchmark file
// cannot show it.
bool PrepareWidgets(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "tomekeep_bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        state.SkipWithError("run the print benchmarks on their own (--benchmark_filter=Print)");
        return false;
    }
    static TRecordingMessenger messenger;
    SetMessenger(&messenger);
    return true;
}

// A session over every book with the stored choices of a first run: the default columns, sorted by title.
std::unique_ptr<TPrintListSession> Session(TRootItem& root)
{
    static const QTemporaryDir folder;
    TSettingsStore settings(folder.filePath(QStringLiteral("settings.reg")));
    auto session = std::make_unique<TPrintListSession>(root, *root.Items, ikMain);
    session->Load(settings);
    session->Sort.AddField(root.FieldByID(bfTitle), 1);
    return session;
}

void PreviewFirstPage(benchmark::State& state)
{
    if (!PrepareWidgets(state))
        return;
    const std::unique_ptr<TBookRoot> root = MakeSyntheticCollection(int(state.range(0)));
    auto session = Session(*root);
    for (auto _ : state) {
        session->SortItems();
        const std::unique_ptr<TrpListBase> report = session->MakeReport();
        TfmPreview preview(nullptr, *report);
        preview.resize(800, 900);
        benchmark::DoNotOptimize(preview.grab());
    }
    state.counters["pages"] = session->MakeReport()->PageCount();
}

void WholeReportAsPdf(benchmark::State& state)
{
    if (!PrepareWidgets(state))
        return;
    const std::unique_ptr<TBookRoot> root = MakeSyntheticCollection(int(state.range(0)));
    auto session = Session(*root);
    session->SortItems();
    const std::unique_ptr<TrpListBase> report = session->MakeReport();
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("list.pdf"));
    for (auto _ : state)
        if (const QString error = report->SaveAsPdf(file); !error.isEmpty())
            state.SkipWithError(qPrintable(error));
    state.counters["pages"] = report->PageCount();
    state.counters["pdf_mb"] = QFile(file).size() / 1e6;
}

}  // namespace

BENCHMARK(PreviewFirstPage)
    ->Name("Print/PreviewFirstPage")
    ->Arg(Small)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(PreviewFirstPage)
    ->Name("Print/PreviewFirstPage")
    ->Arg(Large)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(WholeReportAsPdf)
    ->Name("Print/Pdf")
    ->Arg(Small)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(WholeReportAsPdf)
    ->Name("Print/Pdf")
    ->Arg(Large)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
