// Adding books by ISBN over a 100,000-book collection: a batch of ISBNs answered by a loopback server
// through the real parse scripts, the query dialog opening with a long ISBN list, a scan-mode row, and
// the barcodes of a 12-megapixel photo.

#include "SyntheticCollection.h"

#include "app/cGatherixPrefs.h"
#include "app/cInternetConnection.h"
#include "app/fFormPlacement.h"
#include "book/cBookData.h"
#include "online/LoopbackServer.h"
#include "online/cBarcodePicture.h"
#include "online/cOnlineQuery.h"
#include "online/cScanMode.h"
#include "online/fOnlineQueryBook.h"
#include "platform/Messenger.h"
#include "platform/SettingsStore.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <ctime>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

namespace {

double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

constexpr int Large = 100000;

void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "tomekeep_bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// The ISBN-10 of the n-th made-up 978 book.
QString Isbn(int n)
{
    const QString body = QStringLiteral("%1").arg(100000000 + n, 9, 10, QLatin1Char('0')).right(9);
    return AppendIsbnCheckDigit(body);
}

// A batch of 100 ISBNs, each one search and one details request through Open Library's scripts; half of
// them are books of the collection, half new. Counters: requests per ISBN, and the time per ISBN.
void Online_Batch(benchmark::State& state)
{
    EnsureApplication();
    const int books = int(state.range(0));
    TLoopbackServer server;
    QTemporaryDir images;
    TSettingsStore& settings = Prefs().Settings();
    settings.WriteString(QStringLiteral("OnlineQuery\\Open Library"), QStringLiteral("BaseURL"),
                         server.BaseURL());
    settings.WriteString(QStringLiteral("OnlineQuery\\Open Library"), QStringLiteral("MinInterval"),
                         QStringLiteral("0"));
    QStringList lines;
    for (int n = 0; n < 100; ++n) {
        const QByteArray isbn = Isbn(n).toUtf8();
        server.On("/api/books?bibkeys=ISBN:" + isbn,
                  {200, "{\"ISBN:" + isbn + "\": {\"title\": \"Book " + QByteArray::number(n)
                            + "\", \"authors\": [{\"name\": \"Ann Author\"}], \"publish_date\": \"1999\"}}"});
        lines << Isbn(n);
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<TBookRoot> root = MakeSyntheticCollection(books);
        for (int n = 0; n < 100; n += 2)
            static_cast<TBook*>(root->Items->Items(n))->ISBN = Isbn(n);
        TOnlineContext context{&HttpClient(), &settings, images.path(),
                               QStringLiteral(TOMEKEEP_RESOURCES_DIR "/Scripts/")};
        TOnlineQuery query(*root, settings, context);
        std::vector<std::unique_ptr<TInfosource>> sources;
        for (auto& source : CreateBookInfoSources(context))
            if (source->Name == u"Open Library")
                sources.push_back(std::move(source));
        query.SetSources(std::move(sources));
        QStringList batch = lines;
        const qsizetype requests = server.Targets.size();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        const double cpuBefore = ThreadCpuMs();
        const TBatchSummary summary = query.RunBatch(batch);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        const double ownMs = ThreadCpuMs() - cpuBefore;
        state.PauseTiming();
        state.counters["ms_per_isbn"] = ms / 100;
        // The program's own work: this thread's processor time, which leaves out waiting for the
        // transfers and the parse scripts, which run as processes of their own.
        state.counters["own_ms_per_isbn"] = ownMs / 100;
        if (summary.Added + summary.Updated != 100)
            state.SkipWithError("the batch did not import every ISBN");
        state.counters["requests_per_isbn"] = double(server.Targets.size() - requests) / 100;
        root.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(Online_Batch)->Name("Online/Batch")->Arg(Large)->Unit(benchmark::kMillisecond)->Iterations(1);

// The online query dialog opened on its Multiple page with a batch list of 1,000 ISBNs, until it is shown
// and has handled what its opening queued.
void Online_DialogOpen(benchmark::State& state)
{
    EnsureApplication();
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        state.SkipWithError("the dialog needs a QApplication");
        return;
    }
    std::unique_ptr<TBookRoot> root = MakeSyntheticCollection(int(state.range(0)));
    // The batch list lives in the user's data folder: one of our own here.
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    QStringList lines;
    for (int n = 0; n < 1000; ++n)
        lines << Isbn(n);
    TRecordingMessenger messenger;
    SetMessenger(&messenger);
    QElapsedTimer clock;
    SetModalHook([&](QDialog&) {
        QCoreApplication::processEvents();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    });
    for (auto _ : state) {
        if (!SaveBatchList(BatchListPath(), lines)) {
            state.SkipWithError("the batch list cannot be written");
            break;
        }
        TBookSearchCriteria criteria;
        TfmOnlineQueryBase::TRequest request;
        request.Criteria = &criteria;
        request.Multiple = true;
        clock.start();
        TfmOnlineQueryBook::Execute(nullptr, *root, request);
    }
    SetModalHook({});
    SetMessenger(nullptr);
    if (savedDataHome.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", savedDataHome);
}
BENCHMARK(Online_DialogOpen)
    ->Name("Online/DialogOpen")
    ->Arg(Large)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// One scan checked against a collection of 100,000 books and queued.
void ScanMode_Row(benchmark::State& state)
{
    EnsureApplication();
    std::unique_ptr<TBookRoot> root = MakeSyntheticCollection(int(state.range(0)));
    QTemporaryDir folder;
    TScanQueue queue(*root, folder.filePath("batchlist.txt"));
    int n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(queue.Add(ReadBarcodeDigits(Isbn(n++))));
}
BENCHMARK(ScanMode_Row)->Name("ScanMode/Row")->Arg(Large)->Unit(benchmark::kMillisecond);

// A 12-megapixel photo with one book's barcode somewhere in it.
void BarcodePicture_Photo(benchmark::State& state)
{
    EnsureApplication();
    QImage photo(4000, 3000, QImage::Format_RGB32);
    photo.fill(qRgb(180, 170, 160));
    const ZXing::BitMatrix bits = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::EAN13)
                                      .setMargin(10)
                                      .encode(std::string("9780306406157"), 600, 240);
    for (int y = 0; y < bits.height(); ++y)
        for (int x = 0; x < bits.width(); ++x)
            photo.setPixel(1700 + x, 1400 + y, bits.get(x, y) ? qRgb(20, 20, 20) : qRgb(250, 250, 250));
    for (auto _ : state) {
        const TPictureCodes codes = ReadPictureCodes(photo);
        if (PictureIsbns(codes) != QStringList{QStringLiteral("0306406152")})
            state.SkipWithError("the barcode was not read");
    }
}
BENCHMARK(BarcodePicture_Photo)->Name("BarcodePicture/Photo12MP")->Unit(benchmark::kMillisecond);

}  // namespace
