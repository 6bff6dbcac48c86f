// The exports of a synthetic collection: delimited text, the HTML table and the collection XML of all
// books written to a file, and the web site made through the Bookshelf templates (index and a page per book,
// no pictures).

#include "SyntheticCollection.h"

#include "book/cBookData.h"
#include "export/cExport.h"
#include "export/cExportXSL.h"
#include "model/cData_FieldRefs.h"
#include "platform/Messenger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <climits>
#include <map>
#include <sys/resource.h>

namespace {

// Book counts passed as the benchmark argument; each count is registered as its own run of every
// export below.
constexpr int Small = 10000;
constexpr int Large = 100000;

// Builds one synthetic collection per book count on first request and keeps it for the whole
// process, so every benchmark with the same count shares it. A QCoreApplication is created only
// when none exists; otherwise the unique_ptr holds null and the existing application is left
// alone.
TBookRoot& Collection(int books)
{
    static int argc = 1;
    static char name[] = "tomekeep_bench";
    static char* argv[] = {name, nullptr};
    static const std::unique_ptr<QCoreApplication> application(
        QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv));
    static TRecordingMessenger messenger;
    SetMessenger(&messenger);
    SetProgressWindowFactory({});
    static std::map<int, std::unique_ptr<TBookRoot>> collections;
    // operator[] creates an empty slot on the first request for a count, and the check below fills
    // it.
    std::unique_ptr<TBookRoot>& collection = collections[books];
    if (!collection)
        collection = MakeSyntheticCollection(books);
    return *collection;
}

// The books' default columns plus ISBN and Notes, the books sorted by title beforehand.
template <class TTableExport>
void TableExport(benchmark::State& state)
{
    TBookRoot& root = Collection(int(state.range(0)));
    TDataRefList books;
    books.AddAll(*root.Items);
    // The columns are the main view's default column IDs, each given width 100, followed by ISBN
    // and Notes.
    TColumnFieldRefList columns(&root, ikMain);
    for (int id : root.MetaInfo->ViewColumnDefaults.value(ikMain))
        columns.AddField(root.FieldByID(id), 100);
    columns.AddField(root.FieldByID(bfISBN), 100);
    columns.AddField(root.FieldByID(bfNotes), 100);
    // Sorting happens before the timing loop, so only the export itself is measured.
    books.SortByField(root.FieldByID(bfTitle), 1);
    const QTemporaryDir folder;
    TTableExport exporter;
    exporter.Items = &books;
    exporter.Columns = &columns;
    exporter.FileName = folder.filePath(QStringLiteral("export"));
    qint64 size = 0;
    // The file size is read and the file removed while timing is paused, so each iteration writes
    // a fresh file and only the export is timed. The size kept is the one from the last iteration.
    for (auto _ : state) {
        if (!exporter.Run(INT_MAX, etFile))
            state.SkipWithError("the export failed");
        state.PauseTiming();
        size = QFileInfo(exporter.FileName).size();
        QFile::remove(exporter.FileName);
        state.ResumeTiming();
    }
    // Converts bytes to MiB; for example, 3,145,728 bytes gives 3.0.
    state.counters["file_mb"] = double(size) / (1 << 20);
}

// What File > Export To > XML writes: the collection XML of all books, in one line, to a file.
void Xml(benchmark::State& state)
{
    TBookRoot& root = Collection(int(state.range(0)));
    TDataRefList books;
    books.AddAll(*root.Items);
    const QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("books.xml"));
    qint64 size = 0;
    for (auto _ : state) {
        QString error;
        if (!ExportXmlFile(root, books, file, &error))
            state.SkipWithError("the export failed");
        state.PauseTiming();
        size = QFileInfo(file).size();
        QFile::remove(file);
        state.ResumeTiming();
    }
    state.counters["xml_mb"] = double(size) / (1 << 20);
}

void Site(benchmark::State& state)
{
    TBookRoot& root = Collection(int(state.range(0)));
    TDataRefList books;
    books.AddAll(*root.Items);
    const QString templates = QStringLiteral(TOMEKEEP_RESOURCES_DIR "/Templates/Export/");
    const QTemporaryDir folder;
    TXslExportOptions options;
    options.IndexTemplate = templates + QStringLiteral("Index/Bookshelf.xsl");
    options.DetailsTemplate = templates + QStringLiteral("Details/Bookshelf.xsl");
    options.AbsoluteLinks = true;
    TExportProcess process;
    int run = 0;
    for (auto _ : state) {
        // Each iteration writes into a new numbered subfolder (0, 1, …), so a run never meets the
        // pages of the one before it. All of them are removed only when the temporary folder goes
        // out of scope.
        options.Folder = folder.filePath(QString::number(run++));
        if (!process.ExportPages(root, books, options))
            state.SkipWithError("the export failed");
    }
    // The PagesWritten value left after the loop is multiplied by the iteration count, and kIsRate
    // divides that by the measured time.
    state.counters["pages_per_s"] = benchmark::Counter(
        double(process.PagesWritten) * double(state.iterations()), benchmark::Counter::kIsRate);
    // ru_maxrss is the process-wide peak in kilobytes, so dividing by 1024 gives MB. The peak also
    // includes collections cached by earlier benchmarks.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = double(usage.ru_maxrss) / 1024;
}

}  // namespace

BENCHMARK(TableExport<TExportAscii>)
    ->Name("Export/Text")
    ->Arg(Small)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The large size runs a fixed number of iterations to bound its time. UseRealTime reports
// wall-clock time, which includes the disk writes.
BENCHMARK(TableExport<TExportAscii>)
    ->Name("Export/Text")
    ->Arg(Large)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(TableExport<TExportHTML>)
    ->Name("Export/HtmlTable")
    ->Arg(Small)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(TableExport<TExportHTML>)
    ->Name("Export/HtmlTable")
    ->Arg(Large)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Xml)->Name("Export/Xml")->Arg(Small)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Xml)->Name("Export/Xml")->Arg(Large)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Site)->Name("Export/Site")->Arg(Small)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Site)->Name("Export/Site")->Arg(Large)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
