// The collection as a document, without a window: opening with its fallbacks, saving under a name, and
// what leaving a collection takes.

#include "app/cBookPrefs.h"
#include "app/cCollectionDocument.h"
#include "book/cBookData.h"
#include "platform/Messenger.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class CollectionDocument : public ::testing::Test {
protected:
    void SetUp() override { SetMessenger(&Messages); }
    void TearDown() override { SetMessenger(nullptr); }

    QString Path(const QString& name) const { return Dir.filePath(name); }

    // A saved collection of `books` books.
    QString MakeFile(const QString& name, int books)
    {
        auto root = TRootItem::New<TBookRoot>();
        for (int i = 0; i < books; ++i)
            root->Books().NewItem();
        EXPECT_TRUE(root->SaveToFile(Path(name)));
        return Path(name);
    }
    std::unique_ptr<TCollectionDocument> NewDocument()
    {
        auto document = std::make_unique<TCollectionDocument>(TRootItem::New<TBookRoot>(), Prefs);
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
    damaged.chop(damaged.size() / 3);
    QFile cut(Path("cut.tmk"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(damaged);
    cut.close();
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
        Prefs.CurrentDatabase = good;
        Messages.Reset();
        Replacements = 0;
        auto document = NewDocument();
        const TLoadResult result = document->Open(c.File);
        EXPECT_EQ(result.Status, c.Status);
        EXPECT_EQ(Prefs.CurrentDatabase, c.Remembered);
        EXPECT_EQ(Prefs.DataFolder, Dir.path() + "/");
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
    EXPECT_FALSE(document->Save()) << "a collection never saved has no file to save to";
    EXPECT_FALSE(document->SaveAs(QString()));
    ASSERT_TRUE(document->SaveAs(Path("new.tmk")));
    EXPECT_EQ(Prefs.CurrentDatabase, Path("new.tmk"));
    EXPECT_EQ(document->Root().FileName, Path("new.tmk"));
    EXPECT_TRUE(document->Save());

    document->New();
    EXPECT_TRUE(document->Root().Items->IsEmpty());
    EXPECT_TRUE(document->Root().FileName.isEmpty());
}

TEST_F(CollectionDocument, LeavingSavesOrSaysWhatToAsk)
{
    using TLeave = TCollectionDocument::TLeave;
    const QString saved = MakeFile("saved.tmk", 1);
    QDir(Dir.path()).mkpath("Data");
    MakeFile("Data/demo.tmk", 1);
    QDir(Dir.path()).mkpath("gone");
    const QString lost = MakeFile("gone/lost.tmk", 1);

    const QString startFolder = QDir::currentPath();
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
        if (c.File == lost) {
            ASSERT_TRUE(QDir(Dir.filePath("gone")).removeRecursively());
        }
        for (int i = 0; i < c.NewBooks; ++i)
            document->Root().Items->NewItem();
        const qint64 before = QFileInfo(c.File).size();
        EXPECT_EQ(document->PrepareLeave(c.EvenEmpty), c.Leave);
        if (!c.File.isEmpty() && c.File != lost) {
            EXPECT_EQ(QFileInfo(c.File).size() != before, c.FileChanged);
        }
    }
    QDir::setCurrent(startFolder);
}

}  // namespace
