// Importing another cataloguer's file: a CSV of 10,000 and 100,000 rows read, mapped, ready for the
// preview and merged into an empty collection (saving is its own figure). TOMEKEEP_BENCH_IMPORT names a
// file to import instead of the generated one (a UTF-8 CSV with the columns below, several values
// joined by "; ", or a Tellico collection of the same books).

#include "SyntheticCollection.h"

#include "import/cImport.h"
#include "platform/Messenger.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>

namespace {

// Creates a QCoreApplication only if none exists, and installs a recording messenger on every
// call.
void PrepareProcess()
{
    static int argc = 1;
    static char name[] = "tomekeep_bench";
    static char* argv[] = {name, nullptr};
    static const std::unique_ptr<QCoreApplication> application(
        QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv));
    static TRecordingMessenger messenger;
    SetMessenger(&messenger);
}

// Wraps text in CSV quotes and doubles any inner quote; for example, He said "hi" becomes "He said
// ""hi""". Because the parameter is const, replace works on a copy.
QString Quoted(const QString& text)
{
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\""))
           + QLatin1Char('"');
}

// Every entry is cast to TLookupItem, so the list must hold only lookup items.
QString Joined(const TDataRefList& entries)
{
    QStringList names;
    for (TDataItem* entry : entries)
        names << static_cast<TLookupItem*>(entry)->DisplayName;
    return names.join(QStringLiteral("; "));
}

// The synthetic collection written as the CSV the peers import.
QString CsvFile(int books)
{
    // The generated files live for the process, one per book count. An empty cached path means the
    // file has not been written yet, or the last write failed.
    static const QTemporaryDir folder;
    static std::map<int, QString> files;
    QString& path = files[books];
    if (!path.isEmpty())
        return path;
    path = folder.filePath(QStringLiteral("books-%1.csv").arg(books));
    const std::unique_ptr<TBookRoot> root = MakeSyntheticCollection(books);
    QByteArray text =
        "title,subtitle,authors,publisher,genres,series,series_index,isbn,year,pages,price,rating,notes\n";
    for (TDataItem* item : root->Books()) {
        auto* book = static_cast<TBook*>(item);
        TBookSection& main = book->Main();
        QStringList authors;
        for (const TCreditItem& credit : main.Credits)
            if (credit.Role == bfAuthor)
                authors << credit.Person->DisplayName;
        const QStringList fields{
            Quoted(main.Title),
            Quoted(main.SubTitle),
            Quoted(authors.join(QStringLiteral("; "))),
            Quoted(book->Publisher ? book->Publisher->DisplayName : QString()),
            Quoted(Joined(book->Genres)),
            Quoted(main.Series ? main.Series->DisplayName : QString()),
            book->IssueNr != NoIssueNr ? QString::number(book->IssueNr) : QString(),
            book->ISBN,
            book->PublicationDate.Year ? book->PublicationDate.Year->DisplayName : QString(),
            main.PageCount ? QString::number(main.PageCount) : QString(),
            book->CoverPrice ? QString::number(double(book->CoverPrice) / 10000, 'f', 2) : QString(),
            main.Rating ? QString::number(main.Rating) : QString(),
            Quoted(main.RareValues.Get().Notes)};
        text += fields.join(QLatin1Char(',')).toUtf8() + '\n';
    }
    QFile file(path);
    // A failed open or a short write clears the cached path, so the empty result reaches the
    // caller and the next call tries again.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        path.clear();
    return path;
}

void Import(benchmark::State& state)
{
    PrepareProcess();
    const QString given = qEnvironmentVariable("TOMEKEEP_BENCH_IMPORT");
    // When the environment variable is set, it replaces the generated file, and the range argument
    // only labels the run.
    const QString path = given.isEmpty() ? CsvFile(int(state.range(0))) : given;
    int imported = 0;
    for (auto _ : state) {
        // Creating and destroying the empty target happen while timing is paused, so each timed
        // span covers only open, read and commit.
        state.PauseTiming();
        auto target = TRootItem::New<TBookRoot>();
        state.ResumeTiming();
        TImportSession session;
        if (!session.Open(path)) {
            state.SkipWithError(qPrintable(session.Error));
            return;
        }
        session.Read(target.get());
        // Taken before Commit. The counter reports the value from the last iteration.
        imported = session.BooksToImport();
        session.Commit(*target, QString());
        benchmark::DoNotOptimize(target->Books().Count());
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
    state.counters["books"] = imported;
}

}  // namespace

BENCHMARK(Import)->Name("Import/Csv")->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Import)
    ->Name("Import/Csv")
    ->Arg(100000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
