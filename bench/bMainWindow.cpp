// The main window over synthetic collections, driven offscreen: opening a collection until the window is
// ready, the keep-view refresh after a change, and re-sorting the list by a header click.

#include "BenchWidgets.h"
#include "SyntheticCollection.h"

#include "app/cGatherixPrefs.h"
#include "app/fFormPlacement.h"
#include "book/cBookData.h"
#include "edit/cLookupChoices.h"
#include "edit/cLookupManager.h"
#include "edit/fBook.h"
#include "edit/fLookupList.h"
#include "edit/frSectionFields.h"
#include "platform/Messenger.h"
#include "views/cFolderTree.h"
#include "views/fMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>

namespace {

constexpr int Small = 10000;
constexpr int Medium = 30000;
constexpr int Large = 100000;

}  // namespace

// The window needs a QApplication; another benchmark file may already have made a plain application.
bool PrepareWidgets(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "tomekeep_bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Windows register the collection file type when they go: into a folder of our own, not the user's.
        static const QTemporaryDir desktopData;
        qputenv("XDG_DATA_HOME", QFile::encodeName(desktopData.path()));
        new QApplication(argc, argv);
    }
    // The windows measured never go looking for a newer version.
    Prefs().NrDaysBetweenUpdateChecks = -1;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        state.SkipWithError("run the window benchmarks on their own (--benchmark_filter=MainWindow)");
        return false;
    }
    static TRecordingMessenger messenger;
    SetMessenger(&messenger);
    return true;
}

namespace {

// The collection's file, written once per size.
QString CollectionFile(int books)
{
    static const QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("window%1.tmk").arg(books));
    if (!QFile::exists(file) && !MakeSyntheticCollection(books)->SaveToFile(file))
        qFatal("cannot write %s", qPrintable(file));
    return file;
}

// A shown window over a fresh synthetic collection.
std::unique_ptr<TfmMain> ShownWindow(int books)
{
    auto form = std::make_unique<TfmMain>(MakeSyntheticCollection(books));
    form->resize(1000, 700);
    form->show();
    QCoreApplication::processEvents();
    return form;
}

void Open(benchmark::State& state)
{
    if (!PrepareWidgets(state))
        return;
    const QString file = CollectionFile(int(state.range(0)));
    for (auto _ : state) {
        TfmMain form(file);
        form.show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        form.hide();
        state.ResumeTiming();
    }
}

// Grouped by Author with the biggest author's folder selected; a refresh as every change ends with it.
void KeepViewRefresh(benchmark::State& state)
{
    if (!PrepareWidgets(state))
        return;
    auto form = ShownWindow(int(state.range(0)));
    TFolderTree& folders = form->Folders();
    folders.CurrentPreset = 0;
    folders.ApplyPreset(0);
    form->ResetView();
    TTreeNode* biggest = nullptr;
    for (const auto& child : folders.RootNode->Children) {
        auto* author = static_cast<TLookupItem*>(child->Data);
        if (!biggest || author->UsageCount > static_cast<TLookupItem*>(biggest->Data)->UsageCount)
            biggest = child.get();
    }
    folders.SelectNode(biggest);
    folders.List.SelectRow(folders.List.rowCount() / 2);
    for (auto _ : state)
        form->RefreshView();
    state.counters["rows"] = folders.List.rowCount();
}

// No folders: the collection node lists every book; each click reverses the title order.
void HeaderSort(benchmark::State& state)
{
    if (!PrepareWidgets(state))
        return;
    auto form = ShownWindow(int(state.range(0)));
    TFolderTree& folders = form->Folders();
    folders.ItemSortFields.FreeAll();
    folders.ItemSortFields.AddField(form->Root().FieldByID(bfTitle), 1);
    for (auto _ : state)
        folders.HeaderClicked(0);
    state.counters["rows"] = folders.List.rowCount();
}

// The editing figures are taken with 20,000 persons in the Author list, as a large collection of a
// reader of anthologies has: the generated ones and unused names added to them.
std::unique_ptr<TBookRoot> EditingCollection(int books)
{
    auto root = MakeSyntheticCollection(books);
    TLookupList& authors = *root->List("Author");
    for (int i = authors.Count(); i < 20000; ++i)
        authors.AddNew(QStringLiteral("Extra Author %1").arg(i));
    return root;
}

// A window over a collection that has a file, so that every command ends in a real save.
std::unique_ptr<TfmMain> SavingWindow(int books)
{
    static const QTemporaryDir folder;
    auto root = EditingCollection(books);
    root->FileName = folder.filePath(QStringLiteral("edit%1.tmk").arg(books));
    auto form = std::make_unique<TfmMain>(std::move(root));
    form->resize(1000, 700);
    form->show();
    form->Folders().ResetView();
    QCoreApplication::processEvents();
    return form;
}

// From the command to the book dialog on screen, ready for typing.
void BookDialogReady(benchmark::State& state)
{
    if (!PrepareWidgets(state))
        return;
    auto root = EditingCollection(int(state.range(0)));
    TDataItem& book = *root->Items->Items(root->Items->Count() / 2);
    QElapsedTimer clock;
    SetModalHook([&](QDialog& dialog) {
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        dialog.reject();
    });
    for (auto _ : state) {
        clock.start();
        TfmBook::Execute(nullptr, *root, book, true);
    }
    SetModalHook({});
    state.counters["persons"] = root->List("Author")->Count();
}

// OK on an edited book: the copy replaces the book, the collection is saved, the tree rebuilt and the
// book selected again.
void OkOnEdit(benchmark::State& state)
{
    if (!PrepareWidgets(state))
        return;
    auto form = SavingWindow(int(state.range(0)));
    QElapsedTimer clock;
    SetModalHook([&](QDialog& dialog) {
        auto& book = static_cast<TfmBook&>(dialog);
        book.Fields().edTitle->setText(book.Fields().edTitle->text() + QLatin1Char('!'));
        clock.start();
        book.btOK->click();
    });
    for (auto _ : state) {
        form->Folders().RestoreState(form->Root().Items->Items(1000), true);
        form->acEditItemExecute();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    SetModalHook({});
}

void Duplicate(benchmark::State& state)
{
    if (!PrepareWidgets(state))
        return;
    auto form = SavingWindow(int(state.range(0)));
    for (auto _ : state) {
        form->Folders().RestoreState(form->Root().Items->Items(1000), true);
        form->acDuplicateItemExecute();
        state.PauseTiming();
        form->acUndoExecute();
        state.ResumeTiming();
    }
}

// 1,000 selected books removed without questions, saved and the tree rebuilt.
void RemoveThousand(benchmark::State& state)
{
    if (!PrepareWidgets(state))
        return;
    auto form = SavingWindow(int(state.range(0)));
    Prefs().ConfirmItemRemoval = false;
    TFolderTree& folders = form->Folders();
    for (auto _ : state) {
        state.PauseTiming();
        folders.RestoreState(nullptr, true);
        folders.List.Selection().select(
            QItemSelection(folders.List.index(100, 0),
                           folders.List.index(1099, folders.List.columnCount() - 1)),
            QItemSelectionModel::ClearAndSelect);
        state.ResumeTiming();
        form->acRemoveItemExecute();
        state.PauseTiming();
        form->acUndoExecute();
        state.ResumeTiming();
    }
    Prefs().ConfirmItemRemoval = true;
}

// What the Author combo does per keystroke: the completions for the text typed so far.
void AuthorCompletion(benchmark::State& state)
{
    auto root = EditingCollection(int(state.range(0)));
    TLookupChoices choices(*root->List("Author"));
    const QStringList typed{"m", "ma", "mar", "s", "sm", "smi", "j", "jo", "joh", "w"};
    int i = 0;
    for (auto _ : state) {
        QStringList texts;
        for (int row : choices.Completions(typed.at(i++ % typed.size()), 50))
            texts << choices.Text(row);
        benchmark::DoNotOptimize(texts);
    }
    state.counters["persons"] = choices.rowCount();
}

// The pick-list manager on the Author list: usage counted, rows sorted, the window shown.
void ManagerOpen(benchmark::State& state)
{
    if (!PrepareWidgets(state))
        return;
    auto root = EditingCollection(int(state.range(0)));
    TLookupListInfo* authors = root->MetaInfo->LookupLists.FindByFieldID(bfAuthor);
    QElapsedTimer clock;
    SetModalHook([&](QDialog& dialog) {
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        dialog.reject();
    });
    for (auto _ : state) {
        clock.start();
        TfmLookupListBase::ManageLookupList(nullptr, *root, authors);
    }
    SetModalHook({});
}

// Switching the open manager from the Author list to the Publisher list and back.
void ManagerSwitch(benchmark::State& state)
{
    if (!PrepareWidgets(state))
        return;
    auto root = EditingCollection(int(state.range(0)));
    TfmLookupListBase form(nullptr, *root);
    TLookupListInfo* authors = root->MetaInfo->LookupLists.FindByFieldID(bfAuthor);
    TLookupListInfo* publishers = root->MetaInfo->LookupLists.FindByFieldID(bfPublisher);
    form.ShowList(*authors);
    int i = 0;
    for (auto _ : state)
        form.ShowList(*(i++ % 2 ? authors : publishers));
}

// Two of the most used authors merged from the window's Lists menu, with the save and the rebuild.
void MergeAuthors(benchmark::State& state)
{
    if (!PrepareWidgets(state))
        return;
    auto form = SavingWindow(int(state.range(0)));
    TLookupListInfo* authors = form->Root().MetaInfo->LookupLists.FindByFieldID(bfAuthor);
    int books = 0;
    SetModalHook([&](QDialog& dialog) {
        auto& manager = static_cast<TfmLookupListBase&>(dialog);
        TLookupManager& lists = manager.Manager();
        QList<TLookupItem*> byUse;
        for (int row = 0; row < lists.RowCount(); ++row)
            byUse << lists.Row(row);
        std::partial_sort(byUse.begin(), byUse.begin() + 2, byUse.end(),
                          [](auto* a, auto* b) { return a->UsageCount > b->UsageCount; });
        books = byUse[0]->UsageCount + byUse[1]->UsageCount;
        lists.AddToMerge({byUse[1]});
        manager.SelectEntry(byUse[0]);
        manager.acMergeTo->trigger();
        manager.acClose->trigger();
    });
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        form->RunListManager(authors);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    SetModalHook({});
    state.counters["books"] = books;
}

void FindDuplicates(benchmark::State& state)
{
    auto root = EditingCollection(int(state.range(0)));
    TLookupManager manager(*root);
    manager.Open(*root->MetaInfo->LookupLists.FindByFieldID(bfAuthor));
    for (auto _ : state)
        benchmark::DoNotOptimize(manager.FindDuplicates());
    state.counters["persons"] = manager.RowCount();
}

}  // namespace

BENCHMARK(Open)->Name("MainWindow/Open")->Arg(Small)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Open)->Name("MainWindow/Open")->Arg(Medium)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Open)
    ->Name("MainWindow/Open")
    ->Arg(Large)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(KeepViewRefresh)->Name("MainWindow/KeepViewRefresh")->Arg(Small)->Unit(benchmark::kMillisecond);
BENCHMARK(KeepViewRefresh)->Name("MainWindow/KeepViewRefresh")->Arg(Medium)->Unit(benchmark::kMillisecond);
BENCHMARK(KeepViewRefresh)
    ->Name("MainWindow/KeepViewRefresh")
    ->Arg(Large)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(HeaderSort)->Name("MainWindow/HeaderSort")->Arg(Small)->Unit(benchmark::kMillisecond);
BENCHMARK(HeaderSort)->Name("MainWindow/HeaderSort")->Arg(Medium)->Unit(benchmark::kMillisecond);
BENCHMARK(HeaderSort)
    ->Name("MainWindow/HeaderSort")
    ->Arg(Large)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BookDialogReady)
    ->Name("Edit/BookDialogReady")
    ->Arg(Large)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(OkOnEdit)
    ->Name("Edit/OkOnEdit")
    ->Arg(Large)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Duplicate)
    ->Name("Edit/Duplicate")
    ->Arg(Large)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(RemoveThousand)
    ->Name("Edit/Remove1000")
    ->Arg(Large)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(AuthorCompletion)->Name("Edit/AuthorCompletion")->Arg(Large)->Unit(benchmark::kMillisecond);
BENCHMARK(ManagerOpen)
    ->Name("Lists/ManagerOpen")
    ->Arg(Large)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ManagerSwitch)
    ->Name("Lists/Switch")
    ->Arg(Large)
    ->Iterations(4)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(MergeAuthors)
    ->Name("Lists/MergeAuthors")
    ->Arg(Large)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(FindDuplicates)
    ->Name("Lists/FindDuplicates")
    ->Arg(Large)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
