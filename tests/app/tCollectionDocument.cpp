// The collection as a document, without a window: opening with its fallbacks, saving under a name, and
// what leaving a collection takes.

#include "app/cBackups.h"
#include "app/cBookPrefs.h"
#include "app/cCollectionDocument.h"
#include "app/cPrefs.h"
#include "book/cBookData.h"
#include "platform/Messenger.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Tests the collection document without a window, on files written into a temporary folder the
// fixture owns. Each test builds collections with MakeFile, then drives the document through Open,
// OpenStart, Save, SaveAs, New, OpenBackup, RepairThumbnails and PrepareLeave. It checks three
// things: what the shared preferences remember, what the recording messenger collected, and the
// bytes left on disk. Several tests change the process's current folder so that relative names
// resolve, and set it back before they end. The last tests follow TBackups, which keeps copies of
// a file before the program writes over it.
class CollectionDocument : public ::testing::Test {
protected:
    // Errors the code under test reports land in Messages; TearDown clears the messenger again so
    // it never points at a destroyed fixture.
    void SetUp() override { SetMessenger(&Messages); }
    void TearDown() override { SetMessenger(nullptr); }

    QString Path(const QString& name) const { return Dir.filePath(name); }

    // A saved collection of `books` books.
    QString MakeFile(const QString& name, int books)
    {
        // A fresh book root with `books` new items, saved at once under the temporary folder.
        auto root = TRootItem::New<TBookRoot>();
        for (int i = 0; i < books; ++i)
            root->Books().NewItem();
        // EXPECT rather than ASSERT: GoogleTest's ASSERT macros only work in functions returning
        // void, and this helper returns the path.
        EXPECT_TRUE(root->SaveToFile(Path(name)));
        return Path(name);
    }
    std::unique_ptr<TCollectionDocument> NewDocument()
    {
        // Every document shares Prefs, so what one document remembers is what the next one starts
        // from.
        auto document = std::make_unique<TCollectionDocument>(TRootItem::New<TBookRoot>(), Prefs);
        // Counts AboutToReplace, which the opening test expects exactly once per Open, whatever
        // the outcome.
        QObject::connect(document.get(), &TCollectionDocument::AboutToReplace, [this] { ++Replacements; });
        return document;
    }

    QTemporaryDir Dir;
    TBookPrefs Prefs;  // never opened: nothing reaches the user's settings
    TRecordingMessenger Messages;
    int Replacements = 0;
};

TEST_F(CollectionDocument, OpeningRemembersWhatItCanUseAndFallsBackOnWhatItCannot)
{
    const QString good = MakeFile("good.tmk", 3);
    QByteArray damaged;
    {
        QFile file(good);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        damaged = file.readAll();
    }
    // Keeps the first two thirds of the saved bytes, e.g. 900 bytes become 600, so the file breaks
    // off partway through.
    damaged.chop(damaged.size() / 3);
    QFile cut(Path("cut.tmk"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(damaged);
    cut.close();
    // A file with the collection's extension whose content is plain text.
    QFile foreign(Path("notes.tmk"));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("not a collection");
    foreign.close();

    struct TCase {
        const char* What;
        QString File;
        TLoadResult::TStatus Status;
        QString Remembered;  // CurrentDatabase afterwards
        qsizetype Books;     // in the root afterwards
        qsizetype Errors;
    } cases[] = {
        {"a collection", good, TLoadResult::Loaded, good, 3, 0},
        {"a damaged one: what was read is kept", Path("cut.tmk"), TLoadResult::Salvaged, Path("cut.tmk"), -1,
         1},
        {"no collection: the open one comes back", Path("notes.tmk"), TLoadResult::Failed, good, 3, 1},
        {"a missing file: the open one comes back", Path("gone.tmk"), TLoadResult::NotFound, good, 3, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // Each case starts with the good file remembered, so the failing cases can show it is
        // still there and reopened.
        Prefs.CurrentDatabase = good;
        Messages.Reset();
        Replacements = 0;
        auto document = NewDocument();
        const TLoadResult result = document->Open(c.File);
        EXPECT_EQ(result.Status, c.Status);
        EXPECT_EQ(Prefs.CurrentDatabase, c.Remembered);
        // All the files sit in Dir, so the data folder is Dir with a trailing slash in every case.
        EXPECT_EQ(Prefs.DataFolder, Dir.path() + "/");
        // A Books of -1 skips the count, since how much a cut file yields is not fixed; the
        // salvaged case checks it against Recovered instead.
        if (c.Books >= 0) {
            EXPECT_EQ(document->Root().Items->Count(), c.Books);
        }
        EXPECT_EQ(Messages.Errors.size(), c.Errors) << qPrintable(Messages.Errors.join('\n'));
        EXPECT_EQ(Replacements, 1) << "the views let go before the collection changes";
        if (c.Status == TLoadResult::Salvaged) {
            EXPECT_TRUE(document->Root().FileName.isEmpty()) << "nothing is saved over a damaged file";
            EXPECT_EQ(result.Recovered, document->Root().Items->Count());
        }
    }
}

TEST_F(CollectionDocument, AStartFileThatCannotBeOpenedIsForgotten)
{
    Prefs.CurrentDatabase = Path("gone.tmk");
    auto document = NewDocument();
    // An empty name makes OpenStart use the remembered path, here one that does not exist; after
    // that the path is cleared.
    EXPECT_EQ(document->OpenStart(QString()).Status, TLoadResult::NotFound);
    EXPECT_TRUE(Prefs.CurrentDatabase.isEmpty());

    const QString good = MakeFile("good.tmk", 2);
    EXPECT_EQ(document->OpenStart(good).Status, TLoadResult::Loaded);
    EXPECT_EQ(Prefs.CurrentDatabase, good);
}

TEST_F(CollectionDocument, SavingUnderANameRemembersIt)
{
    auto document = NewDocument();
    document->Root().Items->NewItem();
    // With no file name yet, Save fails, and so does SaveAs given an empty name.
    EXPECT_FALSE(document->Save()) << "a collection never saved has no file to save to";
    EXPECT_FALSE(document->SaveAs(QString()));
    ASSERT_TRUE(document->SaveAs(Path("new.tmk")));
    EXPECT_EQ(Prefs.CurrentDatabase, Path("new.tmk"));
    EXPECT_EQ(document->Root().FileName, Path("new.tmk"));
    EXPECT_TRUE(document->Save());

    // New leaves an empty collection with no file name.
    document->New();
    EXPECT_TRUE(document->Root().Items->IsEmpty());
    EXPECT_TRUE(document->Root().FileName.isEmpty());
}

TEST_F(CollectionDocument, ARelativeNameIsRememberedAsTheFileItNames)
{
    // "make run" starts the program with "Data/demo.tmk" from the program folder; the next start may
    // come from anywhere.
    QDir(Dir.path()).mkpath("Data");
    const QString demo = MakeFile("Data/demo.tmk", 2);
    const QString previous = QDir::currentPath();
    const struct {
        const char* Way;
        std::function<bool(TCollectionDocument&)> Name;
    } cases[] = {
        {"start", [](TCollectionDocument& d) { return d.OpenStart("Data/demo.tmk").Usable(); }},
        {"open", [](TCollectionDocument& d) { return d.Open("Data/demo.tmk").Usable(); }},
        {"save as", [](TCollectionDocument& d) { return d.SaveAs("Data/copy.tmk"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Way);
        // Relative names resolve against Dir, where the Data folder was made.
        QDir::setCurrent(Dir.path());
        Prefs.CurrentDatabase.clear();
        auto document = NewDocument();
        ASSERT_TRUE(c.Name(*document));
        EXPECT_TRUE(QFileInfo(Prefs.CurrentDatabase).isAbsolute()) << qPrintable(Prefs.CurrentDatabase);
        EXPECT_EQ(Prefs.DataFolder, Dir.filePath("Data") + "/");

        // From the temporary folder a relative remembered path would name nothing, so OpenStart
        // succeeding shows an absolute one was kept.
        QDir::setCurrent(QDir::tempPath());
        auto next = NewDocument();
        EXPECT_TRUE(next->OpenStart(QString()).Usable());
        EXPECT_FALSE(Prefs.CurrentDatabase.isEmpty());
    }
    QDir::setCurrent(Dir.path());
    auto document = NewDocument();
    // The demo opened by its relative name and then changed; PrepareLeave still answers Free.
    ASSERT_TRUE(document->OpenStart("Data/demo.tmk").Usable());
    document->Root().Items->NewItem();
    EXPECT_EQ(document->PrepareLeave(true), TCollectionDocument::TLeave::Free);
    QDir::setCurrent(previous);
    auto reread = NewDocument();
    // Reopened by its absolute path, the demo still has its two books, so leaving did not write
    // it.
    ASSERT_TRUE(reread->Open(demo).Usable());
    EXPECT_EQ(reread->Root().Items->Count(), 2) << "the demo opened by its name is never saved";
}

TEST_F(CollectionDocument, ThumbnailsAreRepairedFromTheCoversUnlessTheImageFolderIsGone)
{
    // A 40 by 60 red cover on disk for `found`; `lost` names a cover that does not exist.
    QImage cover(40, 60, QImage::Format_RGB32);
    cover.fill(Qt::red);
    ASSERT_TRUE(cover.save(Path("cover.png")));
    const struct {
        const char* What;
        QString StoredImageFolder;
        bool Repaired;
    } cases[] = {
        {"the folder is there", Dir.path() + "/", true},
        {"the folder's drive is not mounted", Path("unmounted/Images/"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        {
            // The store is saved and destroyed in this scope, before TPrefs::Create reads the same
            // settings file.
            TSettingsStore store(Path("settings.reg"));
            store.WriteString("Settings", "ImageBaseFolder", c.StoredImageFolder);
            ASSERT_TRUE(store.Save());
        }
        auto prefs = TPrefs::Create<TBookPrefs>(Path("settings.reg"));
        TCollectionDocument document(TRootItem::New<TBookRoot>(), *prefs);
        TDataItem* found = document.Root().Items->NewItem();
        found->SetFrontImage(Path("cover.png"));
        TDataItem* lost = document.Root().Items->NewItem();
        lost->SetFrontImage(Path("gone.png"));
        // Only `lost` starts with a thumbnail, so a repair shows up as `found` gaining one and
        // `lost` losing its own.
        ASSERT_TRUE(lost->SetThumbnail(cover.scaled(32, 32)));
        Messages.Reset();
        // With the stored image folder missing, nothing is repaired, both items keep their state
        // and one error is reported.
        EXPECT_EQ(document.RepairThumbnails(), c.Repaired);
        EXPECT_EQ(found->HasThumbnail(), c.Repaired);
        EXPECT_EQ(lost->HasThumbnail(), !c.Repaired) << "a thumbnail goes only with its cover";
        EXPECT_EQ(Messages.Errors.size(), c.Repaired ? 0 : 1);
    }
}

TEST_F(CollectionDocument, LeavingSavesOrSaysWhatToAsk)
{
    using TLeave = TCollectionDocument::TLeave;
    const QString saved = MakeFile("saved.tmk", 1);
    QDir(Dir.path()).mkpath("Data");
    // Opened later by the relative name "Data/demo.tmk", the form that leaves the demo unsaved.
    MakeFile("Data/demo.tmk", 1);
    QDir(Dir.path()).mkpath("gone");
    const QString lost = MakeFile("gone/lost.tmk", 1);

    const QString startFolder = QDir::currentPath();
    // The relative demo name in the cases resolves only from Dir.
    ASSERT_TRUE(QDir::setCurrent(Dir.path()));
    struct TCase {
        const char* What;
        QString File;  // opened first; empty: a new collection
        int NewBooks;
        bool EvenEmpty;
        TLeave Leave;
        bool FileChanged;
    } cases[] = {
        {"new and empty", {}, 0, false, TLeave::Free, false},
        {"new and empty, closing", {}, 0, true, TLeave::AskNotSaved, false},
        {"new with books", {}, 1, false, TLeave::AskNotSaved, false},
        {"a saved collection is saved", saved, 1, false, TLeave::Free, true},
        {"the demo by its name is left alone", "Data/demo.tmk", 1, true, TLeave::Free, false},
        {"a file that cannot be written", lost, 1, false, TLeave::AskSaveFailed, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        auto document = NewDocument();
        if (!c.File.isEmpty()) {
            ASSERT_TRUE(document->Open(c.File).Usable());
        }
        // The folder goes after opening, so the document has a file name it can no longer write
        // to.
        if (c.File == lost) {
            ASSERT_TRUE(QDir(Dir.filePath("gone")).removeRecursively());
        }
        for (int i = 0; i < c.NewBooks; ++i)
            document->Root().Items->NewItem();
        // Adding a book changes the saved size, so a changed size is taken as the file having been
        // saved.
        const qint64 before = QFileInfo(c.File).size();
        EXPECT_EQ(document->PrepareLeave(c.EvenEmpty), c.Leave);
        // The lost file's folder no longer exists, so its size is not compared.
        if (!c.File.isEmpty() && c.File != lost) {
            EXPECT_EQ(QFileInfo(c.File).size() != before, c.FileChanged);
        }
    }
    QDir::setCurrent(startFolder);
}

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    // An unreadable file reads as an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(CollectionDocument, TheFileAsItWasIsKeptBeforeTheFirstWriteOverIt)
{
    const QString path = MakeFile("books.tmk", 3);
    const QByteArray original = Bytes(path);
    auto document = NewDocument();
    ASSERT_TRUE(document->Open(path).Usable());
    const TBackups& backups = document->Backups();
    EXPECT_TRUE(backups.List().isEmpty()) << "opening keeps nothing";

    document->Root().Items->NewItem();
    // The first save over an opened file keeps one copy holding the bytes as they were before.
    ASSERT_TRUE(document->Save());
    ASSERT_EQ(backups.List().size(), 1);
    EXPECT_EQ(Bytes(backups.List()[0].Path), original);
    EXPECT_EQ(backups.List()[0].Collection, "books.tmk");
    EXPECT_EQ(backups.List()[0].Size, original.size());

    // A second save finds the file as the program itself left it, so no new copy is kept.
    ASSERT_TRUE(document->Save());
    EXPECT_EQ(backups.List().size(), 1) << "the program's own file is not kept again";

    // Something else wrote the file: the next save keeps that version too.
    QFile other(path);
    ASSERT_TRUE(other.open(QIODevice::ReadWrite));
    // Only the modification time changes, to an hour back; that alone makes the next save keep
    // another copy.
    ASSERT_TRUE(
        other.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    other.close();
    ASSERT_TRUE(document->Save());
    EXPECT_EQ(backups.List().size(), 2);

    // A backup opens as a new collection without a name.
    const QString remembered = Prefs.CurrentDatabase;
    // List is newest first, so last() is the first copy kept: the original three-book file.
    const TLoadResult restored = document->OpenBackup(backups.List().last().Path);
    EXPECT_EQ(restored.Status, TLoadResult::Loaded);
    EXPECT_EQ(document->Root().Items->Count(), 3);
    EXPECT_TRUE(document->Root().FileName.isEmpty());
    // The backup opens without a file name, and the remembered collection stays as it was.
    EXPECT_EQ(Prefs.CurrentDatabase, remembered);

    // A copy that cannot be read brings back the collection that was open.
    QFile damaged(Path("damaged.tmk"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("no collection");
    damaged.close();
    EXPECT_EQ(document->OpenBackup(Path("damaged.tmk")).Status, TLoadResult::Failed);
    EXPECT_EQ(document->Root().FileName, remembered);
    // The document that was open comes back: its file name, and its four books, the three saved
    // plus the one added.
    EXPECT_EQ(document->Root().Items->Count(), 4);
}

TEST_F(CollectionDocument, OnlyTheNewestCopiesOfEachCollectionAreKept)
{
    const QString first = MakeFile("books.tmk", 1);
    QDir(Dir.path()).mkpath("elsewhere");
    const QString second = MakeFile("elsewhere/books.tmk", 2);
    // A backups folder of its own inside Dir, so these copies are counted apart from the
    // document's.
    TBackups backups(Path("backups"));
    for (int i = 0; i < TBackups::KeptPerCollection + 2; ++i)
        ASSERT_TRUE(backups.Keep(first));
    ASSERT_TRUE(backups.Keep(second));
    const QList<TBackups::TEntry> kept = backups.List();
    // With N kept per collection, N+2 copies of the first file are trimmed to N, and the
    // same-named file elsewhere adds its own 1: N+1.
    EXPECT_EQ(kept.size(), TBackups::KeptPerCollection + 1)
        << "a collection of the same name elsewhere keeps its own";
    const qsizetype ofSecond = std::count_if(kept.begin(), kept.end(), [&](const TBackups::TEntry& entry) {
        // Both files are named books.tmk, so the second's copy is found by its bytes, which differ
        // because it holds two books.
        return Bytes(entry.Path) == Bytes(second);
    });
    EXPECT_EQ(ofSecond, 1);
    for (qsizetype i = 1; i < kept.size(); ++i)
        EXPECT_GE(kept[i - 1].Time, kept[i].Time) << "newest first";
}

TEST_F(CollectionDocument, WithoutABackupNothingIsWrittenOverTheFile)
{
    const QString path = MakeFile("books.tmk", 2);
    const QByteArray original = Bytes(path);
    // The backups folder cannot be made: a file stands where it would be.
    QFile blocker(TBackups::FolderBeside(Prefs.Settings().FilePath()));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto document = NewDocument();
    ASSERT_TRUE(document->Open(path).Usable());
    document->Root().Items->NewItem();
    // With no backup possible, the save fails before writing, so the file keeps its original bytes
    // and one error says why.
    EXPECT_FALSE(document->Save());
    EXPECT_EQ(Bytes(path), original);
    ASSERT_EQ(Messages.Errors.size(), 1);
    EXPECT_TRUE(Messages.Errors[0].contains("a backup of the file as it was could not be kept"));
    // The unsaved change then makes leaving ask, with AskSaveFailed.
    EXPECT_EQ(document->PrepareLeave(false), TCollectionDocument::TLeave::AskSaveFailed);
    blocker.remove();
}

}  // namespace
