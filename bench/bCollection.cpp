// Whole-collection operations on synthetic book collections of 10,000 and 100,000 books: loading and
// saving the file, sorting, counting pick-list use, filtering, the collection XML and the memory a
// loaded collection takes.

#include "SyntheticCollection.h"

#include "app/cBookPrefs.h"
#include "app/cCollectionDocument.h"
#include "book/cBookData.h"
#include "model/cData_FieldRefs.h"
#include "model/cXmlDocument.h"
#include "platform/Messenger.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <map>

namespace {

// The sizes every case runs at, in pairs ten times apart so that growth shows; the largest runs the main
// figures only, so that one run of all stays short.
constexpr int Small = 10000;
constexpr int Medium = 30000;
constexpr int Large = 100000;
constexpr int Largest = 300000;

// The application object the program folder is found by, and a messenger that keeps load errors and
// notices out of the benchmark output.
void PrepareProcess()
{
    static int argc = 1;
    static char name[] = "tomekeep_bench";
    static char* argv[] = {name, nullptr};
    // Another benchmark may have made the application object already (a QApplication for widgets).
    static const std::unique_ptr<QCoreApplication> application(
        QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv));
    static TRecordingMessenger messenger;
    SetMessenger(&messenger);
}

const QTemporaryDir& Folder()
{
    static const QTemporaryDir folder;
    return folder;
}

// One collection per size, made the first time it is asked for.
TBookRoot& Collection(int books)
{
    PrepareProcess();
    static std::map<int, std::unique_ptr<TBookRoot>> collections;
    std::unique_ptr<TBookRoot>& collection = collections[books];
    if (!collection)
        collection = MakeSyntheticCollection(books);
    return *collection;
}

// The collection's file, written once.
QString CollectionFile(int books)
{
    PrepareProcess();
    const QString name = Folder().filePath(QStringLiteral("books%1.tmk").arg(books));
    if (!QFile::exists(name) && !Collection(books).SaveToFile(name))
        qFatal("cannot write %s", qPrintable(name));
    return name;
}

// Every book, in collection order.
void AllBooks(TBookRoot& root, TDataRefList& list)
{
    list.Clear();
    list.AddAll(*root.Items);
}

// The resident set of the process, in MB; free heap pages go back to the system first.
double ResidentMB()
{
    malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

void Load(benchmark::State& state)
{
    const QString file = CollectionFile(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto root = TRootItem::New<TBookRoot>();
        state.ResumeTiming();
        if (!root->LoadFromFile(file))
            state.SkipWithError("the collection did not load");
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
    }
}

void Save(benchmark::State& state)
{
    TBookRoot& root = Collection(int(state.range(0)));
    const QString file = Folder().filePath(QStringLiteral("saved.tmk"));
    for (auto _ : state)
        if (!root.SaveToFile(file))
            state.SkipWithError("the collection was not saved");
    state.counters["file_mb"] = QFile(file).size() / (1024.0 * 1024.0);
}

// The first save of a session over an opened file: the file as it was is kept first, then written over.
// Later saves cost what Save does.
void SaveFirstWithBackup(benchmark::State& state)
{
    const QString original = CollectionFile(int(state.range(0)));
    const QString file = Folder().filePath(QStringLiteral("opened.tmk"));
    static TBookPrefs prefs;  // never opened: its settings, and so the backups, sit in a scratch folder
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(file);
        QFile::copy(original, file);
        auto document = std::make_unique<TCollectionDocument>(TRootItem::New<TBookRoot>(), prefs);
        if (!document->Open(file).Usable())
            state.SkipWithError("the collection did not load");
        state.ResumeTiming();
        if (!document->Save())
            state.SkipWithError("the collection was not saved");
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
}

// Sorts all books by the given fields, starting each run from collection order.
void Sort(benchmark::State& state, QList<int> fieldIDs)
{
    TBookRoot& root = Collection(int(state.range(0)));
    QList<TSortKey> keys;
    for (int id : fieldIDs)
        keys << TSortKey{root.FieldByID(id), 1};
    TDataRefList books;
    for (auto _ : state) {
        state.PauseTiming();
        AllBooks(root, books);
        state.ResumeTiming();
        if (keys.size() == 1)
            books.SortByField(keys.first().Field, 1);
        else
            books.SortByFields(keys);
    }
}

void CountUsage(benchmark::State& state)
{
    TBookRoot& root = Collection(int(state.range(0)));
    const TDataField* author = root.FieldByID(bfAuthor);
    int none = 0;
    for (auto _ : state)
        root.CountUsage(author, {}, none);
    state.counters["none"] = none;
}

void Filter(benchmark::State& state)
{
    TBookRoot& root = Collection(int(state.range(0)));
    TFilterFieldRefList filter(&root, ikMain);
    std::unique_ptr<TFilterField> condition = root.FieldByID(bfAuthor)->CreateFilterField();
    static_cast<TStringFilterField&>(*condition).StringValue = QStringLiteral("son");
    filter.Add(condition.release());
    int matches = 0;
    for (auto _ : state) {
        matches = 0;
        const TFilterPass pass(filter);
        // As the folder tree's pass over the books does.
        for (int i = 0; i < root.Items->Count(); ++i) {
            PrefetchAhead(*root.Items, i);
            matches += pass.Matches(root.Items->Items(i));
        }
        benchmark::DoNotOptimize(matches);
    }
    state.counters["matches"] = matches;
}

void Xml(benchmark::State& state)
{
    TBookRoot& root = Collection(int(state.range(0)));
    TDataRefList books;
    AllBooks(root, books);
    qsizetype size = 0;
    for (auto _ : state) {
        size = root.WriteXMLText(&books).size();
    }
    state.counters["xml_mb"] = size / (1024.0 * 1024.0);
}

// What a loaded collection adds to the resident set; runs first, before other cases leave heap behind.
void Memory(benchmark::State& state)
{
    const QString file = CollectionFile(int(state.range(0)));
    double added = 0;
    for (auto _ : state) {
        auto root = TRootItem::New<TBookRoot>();
        const double before = ResidentMB();
        root->LoadFromFile(file);
        added = ResidentMB() - before;
    }
    state.counters["rss_mb"] = added;
    state.counters["bytes_per_book"] = added * 1024 * 1024 / double(state.range(0));
}

// Registers a case at each size: as many runs as fit below 100,000 books, `runs` runs from there on, and
// 300,000 books only when `largest`.
template <class TFunction>
void AtSizes(const std::string& name, TFunction function, int runs, bool largest, bool realTime = false)
{
    for (int books : {Small, Medium, Large, Largest}) {
        if (books == Largest && !largest)
            continue;
        benchmark::internal::Benchmark* bench = benchmark::RegisterBenchmark(name.c_str(), function);
        bench->Arg(books)->Unit(benchmark::kMillisecond);
        if (books >= Large)
            bench->Iterations(runs);
        if (realTime)
            bench->UseRealTime();
    }
}

// Memory first, before other cases leave heap behind.
const bool Registered = [] {
    for (int books : {Small, Medium, Large, Largest})
        benchmark::RegisterBenchmark("Memory/Loaded", Memory)
            ->Arg(books)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    AtSizes("Load", Load, 5, true);
    AtSizes("Save", Save, 5, true, true);
    benchmark::RegisterBenchmark("Save/FirstWithBackup", SaveFirstWithBackup)
        ->Arg(Large)
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    const std::pair<const char*, QList<int>> sorts[] = {
        {"Sort/Title", {bfTitle}}, {"Sort/Author", {bfAuthor}}, {"Sort/AuthorTitle", {bfAuthor, bfTitle}}};
    for (const auto& [name, fields] : sorts)
        AtSizes(
            name, [fields](benchmark::State& state) { Sort(state, fields); }, 5, true);
    AtSizes("CountUsage/Author", CountUsage, 10, true);
    AtSizes("Filter/Author", Filter, 10, true);
    AtSizes("Xml/AllBooks", Xml, 2, false);
    return true;
}();

}  // namespace
