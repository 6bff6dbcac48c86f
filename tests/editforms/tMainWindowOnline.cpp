// The main window's online commands and scans, and the book dialog's Online Query button, end to end
// against the loopback server: what each hands to the query dialog and what reaches the saved file.

#include "QtPrinters.h"
#include "app/cGatherixPrefs.h"
#include "app/fFormPlacement.h"
#include "book/cBookData.h"
#include "edit/fBook.h"
#include "edit/frSectionFields.h"
#include "model/cData_FieldRefs.h"
#include "online/OnlineTestSupport.h"
#include "online/cOnlineQuery.h"
#include "online/cScannerInput.h"
#include "online/fOnlineQueryBook.h"
#include "online/fScanMode.h"
#include "platform/Messenger.h"
#include "views/cFolderTree.h"
#include "views/fMain.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Each test runs against a local HTTP server with Open Library as the only selected source, so
// every lookup is answered by the routes set with On; the online context is replaced by the test's
// one and restored in TearDown.
class WindowOnlineTest : public ::testing::Test {
protected:
    TLoopbackServer Server;
    TRecordingMessenger Messages;
    QTemporaryDir Dir;
    QString File;
    std::unique_ptr<TfmMain> Window;
    // Initialized before SetUp replaces OnlineContext, so it holds the value TearDown puts back.
    const std::function<TOnlineContext()> Saved = TfmOnlineQueryBook::OnlineContext;

    void SetUp() override
    {
        SetMessenger(&Messages);
        Prefs().NrDaysBetweenUpdateChecks = -1;
        Prefs().ImageBaseFolder = Dir.filePath("images") + QLatin1Char('/');
        Prefs().Publish();
        TfmOnlineQueryBook::OnlineContext = [] { return TestContext(); };
        SetSourceSetting("Open Library", "BaseURL", Server.BaseURL());
        // A zero minimum interval lets lookups run back to back without waiting.
        SetSourceSetting("Open Library", "MinInterval", "0");
        for (const char* other : {"Google Books", "Library of Congress (SRU)"})
            Prefs().Settings().WriteBool(QStringLiteral("OnlineQuery\\") + other, "Selected", false);
        Prefs().Settings().WriteBool(TOnlineQuery::Section, "Open Edit Form", false);
        Server.On(
            "/api/books?bibkeys=ISBN:0306406152",
            {200, R"({"ISBN:0306406152": {"title": "Measuring", "authors": [{"name": "Ann Author"}]}})"});

        auto root = TRootItem::New<TBookRoot>();
        // Book 0 carries the ISBN the scans and lookups match, plus two sections that the online
        // merges must keep; book 1 is titled Beta and is the only book the title filter lets
        // through.
        auto* stored = static_cast<TBook*>(root->Items->NewItem());
        stored->ISBN = "978-0-306-40615-7";
        static_cast<TSection*>(stored->Sections->NewItem())->Title = "Part One";
        static_cast<TSection*>(stored->Sections->NewItem())->Title = "Part Two";
        static_cast<TBook*>(root->Items->NewItem())->Main().Title = "Beta";
        File = Dir.filePath("books.tmk");
        ASSERT_TRUE(root->SaveToFile(File));
        ASSERT_TRUE(root->LoadFromFile(File));
        Window = std::make_unique<TfmMain>(std::move(root));
        Window->show();
        QApplication::setActiveWindow(Window.get());
        Window->Folders().ResetView();
    }
    void TearDown() override
    {
        SetModalHook({});
        TfmOnlineQueryBook::OnlineContext = Saved;
        Window.reset();
        SetMessenger(nullptr);
        // The sub-sections of the online-query settings are erased before the section itself, so
        // no source setting written by a test outlives it.
        for (const QString& section : Prefs().Settings().SubSections(TOnlineQuery::Section))
            Prefs().Settings().EraseSection(TOnlineQuery::Section + QLatin1Char('\\') + section);
        Prefs().Settings().EraseSection(TOnlineQuery::Section);
    }
    QAction* Action(const char* name) const { return Window->findChild<QAction*>(QLatin1String(name)); }
    // A book of the window's in-memory collection, as opposed to SavedCollection.
    TBook* Book(int i) const { return static_cast<TBookRoot&>(Window->Root()).Books().Book(i); }
    // The collection as saved.
    std::unique_ptr<TBookRoot> SavedCollection() const
    {
        auto root = TRootItem::New<TBookRoot>();
        EXPECT_TRUE(root->LoadFromFile(File));
        return root;
    }
};

TEST_F(WindowOnlineTest, TheCommandsSitInTheEditMenu)
{
    ASSERT_NE(Action("acAddByOnlineQuery"), nullptr);
    EXPECT_EQ(Action("acAddByOnlineQuery")->text(), "Add By Online Query");
    EXPECT_EQ(Action("acAddByOnlineQuery")->shortcut(), QKeySequence(Qt::Key_Insert));
    EXPECT_EQ(Action("acBatchUpdate")->text(), "Update Selection by Online Query...");
    EXPECT_EQ(Action("acBatchUpdate")->toolTip(), "Update Selected Books by Online Query...");
    QStringList entries;
    // Separators are skipped so that "sits right after" compares neighbouring commands only.
    for (QAction* action : Window->findChild<QMenu*>("miEdit")->actions())
        if (!action->isSeparator())
            entries << action->objectName();
    EXPECT_EQ(entries.indexOf("acAddByOnlineQuery") + 1, entries.indexOf("acAddItem"));
    EXPECT_EQ(entries.indexOf("acRemoveItem") + 1, entries.indexOf("acBatchUpdate"));
}

TEST_F(WindowOnlineTest, UpdatingTheSelectionMergesIntoTheSelectedBookAndSaves)
{
    // The stored book with the ISBN is selected, so the batch hands its ISBN to the query dialog,
    // and the search result is merged into it: the book count stays at 2, the saved title changes
    // and both sections remain.
    Window->Folders().RestoreState(Book(0), true);
    ASSERT_TRUE(Action("acBatchUpdate")->isEnabled());
    SetModalHook([](QDialog& dialog) {
        auto* query = dynamic_cast<TfmOnlineQueryBook*>(&dialog);
        ASSERT_NE(query, nullptr);
        EXPECT_EQ(query->mmISBN->toPlainText(), "978-0-306-40615-7");
        query->btSearch->click();
    });
    Action("acBatchUpdate")->trigger();
    EXPECT_EQ(static_cast<TBookRoot&>(Window->Root()).Books().Count(), 2);
    const auto saved = SavedCollection();
    EXPECT_EQ(saved->Books().Book(0)->Main().Title, "Measuring");
    EXPECT_EQ(saved->Books().Book(0)->Sections->Count(), 2);
}

TEST_F(WindowOnlineTest, ABatchListThatCannotBeWrittenStartsNoBatch)
{
    Window->Folders().RestoreState(Book(0), true);
    QFile::remove(BatchListPath());
    // A folder in place of the list file makes writing it fail; the batch must stop with one error
    // and open no dialog, and the folder is removed before the checks so a failed check does not
    // leave it behind.
    QDir().mkpath(BatchListPath());  // a folder where the file should be
    bool opened = false;
    SetModalHook([&](QDialog&) { opened = true; });
    Action("acBatchUpdate")->trigger();
    QDir().rmdir(BatchListPath());
    EXPECT_FALSE(opened);
    ASSERT_EQ(Messages.Errors.size(), 1);
    EXPECT_TRUE(Messages.Errors[0].startsWith("The ISBN list cannot be written"));
}

TEST_F(WindowOnlineTest, ScansOpenTheBookTheFilterHidOrAddItOnline)
{
    // The filter hides the book with the ISBN: the scan switches it off and opens the book.
    auto condition = Window->Root().FieldByID(bfTitle)->CreateFilterField();
    // A title filter on "Beta" hides book 0, the one whose ISBN is scanned first.
    static_cast<TStringFilterField&>(*condition).StringValue = "Beta";
    Window->Folders().CurrentFilter().Add(condition.release());
    Window->Folders().SetFilterEnabled(true);
    QString opened;
    SetModalHook([&](QDialog& dialog) {
        if (auto* book = dynamic_cast<TfmBook*>(&dialog))
            opened = book->edISBN->text();
        else if (auto* query = dynamic_cast<TfmOnlineQueryBook*>(&dialog))
            opened = "query " + query->edISBN->text();
    });
    Window->ScannerScan({"9780306406157", false});
    EXPECT_EQ(opened, "978-0-306-40615-7");
    EXPECT_FALSE(Window->Folders().CurrentFilter().IsActive());

    // The window is made active again before each scan.
    QApplication::setActiveWindow(Window.get());
    Window->ScannerScan({"9780804429573", false});
    EXPECT_EQ(opened, "query 080442957X");
    // The second scan opens the query dialog, and afterwards no scanned ISBN is left pending on
    // the window.
    EXPECT_TRUE(Window->ScannedIsbn.isEmpty());

    opened.clear();
    QApplication::setActiveWindow(Window.get());
    // This code opens neither dialog; the scan ends with one info message.
    Window->ScannerScan({"4006381333931", false});
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(Messages.Infos.size(), 1);
}

TEST_F(WindowOnlineTest, TheBookDialogsOnlineQueryFillsEmptyFieldsAndKeepsTheSections)
{
    // The book dialog sends the ISBN as digits without hyphens, so it needs this route besides the
    // one set in SetUp.
    Server.On(
        "/api/books?bibkeys=ISBN:9780306406157",
        {200, R"({"ISBN:9780306406157": {"title": "Measuring", "authors": [{"name": "Ann Author"}]}})"});
    Window->Folders().RestoreState(Book(0), true);
    bool enabledWhileAdding = true;
    SetModalHook([&](QDialog& dialog) {
        if (auto* query = dynamic_cast<TfmOnlineQueryBook*>(&dialog)) {
            EXPECT_EQ(query->edISBN->text(), "9780306406157");
            query->btSearch->click();
            query->btAdd->click();
            return;
        }
        auto& book = dynamic_cast<TfmBook&>(dialog);
        // Mode 0 is the dialog opened by acAddItem; it only records whether Online Query is
        // enabled and returns, while the edit dialog runs the query, which fills the empty title
        // and keeps both sections.
        if (book.Mode() == 0) {
            enabledWhileAdding = book.btOnlineQuery->isEnabled();
            return;
        }
        book.btOnlineQuery->click();
        EXPECT_EQ(book.Fields().edTitle->text(), "Measuring");
        EXPECT_EQ(book.lvSections->topLevelItemCount(), 2);
        book.btOK->click();
    });
    Action("acEditItem")->trigger();
    Action("acAddItem")->trigger();
    EXPECT_FALSE(enabledWhileAdding);
    const auto saved = SavedCollection();
    const TBook* book = saved->Books().Book(0);
    EXPECT_EQ(book->Main().Title, "Measuring");
    ASSERT_EQ(book->Sections->Count(), 2);
    EXPECT_EQ(static_cast<TSection*>(book->Sections->Items(1))->Title, "Part Two");
}

TEST_F(WindowOnlineTest, ScanModeQueuesScansAndLooksThemUpTogether)
{
    // Removes any list left by an earlier run, so only this test's scans are queued.
    QFile::remove(BatchListPath());
    QStringList looked;
    SetModalHook([&](QDialog& dialog) {
        if (auto* scanMode = dynamic_cast<TfmScanMode*>(&dialog)) {
            // Of the two scans, the list shows row 0 as "New" and row 1 as already in the
            // collection; only "080442957X" reaches the query dialog, checked after the call.
            Window->ScannerScan({"9780306406157", false});
            Window->ScannerScan({"9780804429573", false});
            ASSERT_EQ(scanMode->lvScans->topLevelItemCount(), 2);
            EXPECT_EQ(scanMode->lvScans->topLevelItem(0)->text(2), "New");
            EXPECT_TRUE(scanMode->lvScans->topLevelItem(1)->text(2).startsWith("In collection: "));
            scanMode->btLookUp->click();
        } else if (auto* query = dynamic_cast<TfmOnlineQueryBook*>(&dialog)) {
            looked << query->mmISBN->toPlainText();
        }
    });
    Action("acScanMode")->trigger();
    EXPECT_EQ(looked, QStringList({"080442957X"}));
}

// Keys typed into the window: a plain scanner's burst is taken, typing reaches the focused control.
TEST_F(WindowOnlineTest, TheKeyFilterTakesBurstsFromTheScanner)
{
    // The scanner input always listens; the filter hands each key press to Key and idle ticks to
    // Idle, and a burst the scanner takes never reaches the line edit.
    TScannerInput input;
    input.Listening = [] { return true; };
    QString scanned;
    input.OnScan = [&](const TScan& scan) { scanned = scan.Raw; };
    TKeyEventFilter filter([&](const TKeyPress& key) { return input.Key(key); },
                           [&](qint64 now) { return input.Idle(now); });
    QLineEdit edit;
    edit.show();
    edit.setFocus();
    QApplication::setActiveWindow(&edit);
    // Timestamps advance by one per event, so the digits arrive as a fast burst ended by Return.
    quint64 stamp = 1;
    const auto press = [&](int key, const QString& text) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, 0, 0, 0, text);
        event.setTimestamp(stamp++);
        QApplication::sendEvent(&edit, &event);
    };
    // Qt::Key_0 to Qt::Key_9 are consecutive codes, so adding the digit's value gives its key.
    for (QChar digit : QStringLiteral("9780306406157"))
        press(Qt::Key_0 + digit.digitValue(), digit);
    press(Qt::Key_Return, "\r");
    EXPECT_EQ(scanned, "9780306406157");
    EXPECT_EQ(edit.text(), "");
    // After the burst, "4" and "a" still reach the focused line edit as ordinary typing.
    press(Qt::Key_4, "4");
    press(Qt::Key_A, "a");
    EXPECT_EQ(edit.text(), "4a");
}

}  // namespace
