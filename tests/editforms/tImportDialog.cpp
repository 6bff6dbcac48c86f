// The import dialog driven by object name through its execute routine, and File > Import From in the
// main window down to the saved file.

#include "app/cGatherixPrefs.h"
#include "app/cGlobal.h"
#include "app/fFormPlacement.h"
#include "book/cBookData.h"
#include "import/cImport.h"
#include "import/fImport.h"
#include "platform/Messenger.h"
#include "platform/SettingsStore.h"
#include "views/cFolderTree.h"
#include "views/fMain.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString Fixture(const char* name)
{
    // The fixture folder comes from a macro fixed when the test is built.
    return QStringLiteral(TOMEKEEP_FIXTURES_DIR "/import/") + QLatin1String(name);
}

template <class T>
T* Find(QWidget& form, const QString& name)
{
    T* widget = form.findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << qPrintable(name);
    return widget;
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    // Gives an empty array when the file cannot be opened, so comparisons still run and fail
    // plainly.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ImportDialogTest : public ::testing::Test {
protected:
    TRecordingMessenger Messages;
    QTemporaryDir Dir;
    TQueuedFileDialogs Files;

    void SetUp() override
    {
        SetMessenger(&Messages);
        // File dialogs return queued answers in place of asking.
        SetFileDialogs(&Files);
        Prefs().NrDaysBetweenUpdateChecks = -1;
        // The image base folder ends in a slash. TearDown clears it and publishes again, undoing
        // SetUp.
        Prefs().ImageBaseFolder = Dir.filePath("images") + QLatin1Char('/');
        Prefs().Publish();
    }
    void TearDown() override
    {
        SetModalHook({});
        SetFileDialogs(nullptr);
        Prefs().ImageBaseFolder.clear();
        Prefs().Publish();
        SetMessenger(nullptr);
    }
};

// A column mapped in the grid is offered again for a file with the same header; the summary and the
// skipped list say what the import will do.
TEST_F(ImportDialogTest, MappingChosenInTheGridIsRememberedForTheSameHeader)
{
    TSettingsStore settings(Dir.filePath("settings.reg"));
    auto target = TRootItem::New<TBookRoot>();
    TImportSession session;
    ASSERT_TRUE(session.Open(Fixture("semicolon-1252.csv")));
    // The mapping combo for each column is named "cbField" followed by the column's index.
    const int shelf = int(session.Columns.indexOf("Shelf"));
    SetModalHook([&](QDialog& dialog) {
        EXPECT_EQ(Find<QLabel>(dialog, "laSummary")->text(), "3 books to import, 2 rows skipped");
        EXPECT_EQ(Find<QTableWidget>(dialog, "lvPreview")->rowCount(), 3);
        auto* skipped = Find<QTableWidget>(dialog, "lvSkipped");
        ASSERT_GE(skipped->rowCount(), 2);
        // A skipped row is listed with its row number in the file and the reason it was skipped.
        EXPECT_EQ(skipped->item(0, 0)->text(), "4");
        EXPECT_EQ(skipped->item(1, 1)->text(), "a quote is not closed");
        auto* field = Find<QComboBox>(dialog, QStringLiteral("cbField%1").arg(shelf));
        field->setCurrentIndex(field->findText("Location"));
        Find<QPushButton>(dialog, "btImport")->click();
    });
    ASSERT_EQ(TfmImport::Execute(nullptr, session, *target, settings), mrOK);
    // The chosen mapping is kept in the session and remembered in the settings store for this
    // header.
    EXPECT_EQ(session.Mapping[shelf], int(bfLocation));
    EXPECT_EQ(target->Books().Count(), 0);  // the dialog changes nothing; the caller commits

    TImportSession again;
    ASSERT_TRUE(again.Open(Fixture("semicolon-1252.csv")));
    SetModalHook([&](QDialog& dialog) {
        // A new session on a file with the same header is offered Location again, taken from the
        // settings.
        EXPECT_EQ(Find<QComboBox>(dialog, QStringLiteral("cbField%1").arg(shelf))->currentText(), "Location");
        Find<QPushButton>(dialog, "btCancel")->click();
    });
    EXPECT_EQ(TfmImport::Execute(nullptr, again, *target, settings), mrCancel);
}

class ImportWindowTest : public ImportDialogTest {
protected:
    QString File;
    std::unique_ptr<TfmMain> Window;

    void SetUp() override
    {
        ImportDialogTest::SetUp();
        auto root = TRootItem::New<TBookRoot>();
        static_cast<TBook*>(root->Items->NewItem())->Main().Title = QStringLiteral("Alpha");
        File = Dir.filePath("books.tmk");
        // The root is saved and loaded back, so the window works on a file it can write imports
        // into.
        ASSERT_TRUE(root->SaveToFile(File));
        ASSERT_TRUE(root->LoadFromFile(File));
        Window = std::make_unique<TfmMain>(std::move(root));
        Window->show();
        Window->Folders().ResetView();
    }
    void TearDown() override
    {
        // The window goes first, while the messenger and file dialogs are still set.
        Window.reset();
        ImportDialogTest::TearDown();
    }
};

TEST_F(ImportWindowTest, TheFileMenuOffersEveryImport)
{
    auto* menu = Window->findChild<QMenu*>("miImport");
    ASSERT_NE(menu, nullptr);
    QStringList captions;
    for (QAction* action : menu->actions())
        captions << action->text();
    EXPECT_EQ(captions, QStringList({"Other &Collection...", "&CSV/TSV File...", "&Goodreads Export...",
                                     "&LibraryThing Export...", "&Tellico Collection..."}));
    EXPECT_EQ(menu->title(), "&Import From");
}

TEST_F(ImportWindowTest, CancelAfterThePreviewLeavesTheFileAsItWas)
{
    const QByteArray before = ReadFile(File);
    // This queued answer is the file the import asks for.
    Files.Answers << Fixture("goodreads.csv");
    bool shown = false;
    SetModalHook([&](QDialog& dialog) {
        shown = true;
        EXPECT_EQ(Find<QComboBox>(dialog, "cbFormat")->currentText(), "Goodreads export");
        EXPECT_EQ(Find<QTableWidget>(dialog, "lvPreview")->rowCount(), 4);
        Find<QPushButton>(dialog, "btCancel")->click();
    });
    Window->findChild<QAction*>("acImportGoodreads")->trigger();
    EXPECT_TRUE(shown);
    // The file is byte for byte unchanged, and the window still holds just the one book.
    EXPECT_EQ(ReadFile(File), before);
    EXPECT_EQ(Window->Root().Items->Count(), 1);
}

TEST_F(ImportWindowTest, ImportedBooksAreSavedAndTheFirstIsSelected)
{
    Files.Answers << Fixture("tellico.tc");
    SetModalHook([](QDialog& dialog) { Find<QPushButton>(dialog, "btImport")->click(); });
    Window->findChild<QAction*>("acImportTellico")->trigger();

    auto saved = TRootItem::New<TBookRoot>();
    ASSERT_TRUE(saved->LoadFromFile(File));
    QStringList titles;
    for (TDataItem* item : saved->Books())
        titles << static_cast<TBook*>(item)->Main().Title;
    EXPECT_EQ(titles, QStringList({"Alpha", "Solaris", "The Cyberiad"}));
    // The import copies the collection's picture into the image folder.
    EXPECT_TRUE(QFile::exists(Dir.filePath("images/3f2a9c.png")));
    TDataItem* current = Window->Folders().CurrentMainItem();
    ASSERT_NE(current, nullptr);
    // The first imported book, not the first in the file, is the one selected.
    EXPECT_EQ(static_cast<TBook*>(current)->Main().Title, "Solaris");
}

}  // namespace
