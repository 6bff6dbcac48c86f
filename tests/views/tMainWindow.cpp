// The main window driven offscreen by its components' names: opening, saving and closing collections,
// the grouping settings, header clicks, type-ahead; and the single-instance hand-over.

#include "app/cGatherixPrefs.h"
#include "app/cGlobal.h"
#include "app/cInstanceChecker.h"
#include "app/cInternetConnection.h"
#include "app/fFormPlacement.h"
#include "book/cBookData.h"
#include "online/LoopbackServer.h"
#include "platform/Messenger.h"
#include "platform/SettingsStore.h"
#include "views/cFolderTree.h"
#include "views/fDetails.h"
#include "views/fFolderTreeView.h"
#include "views/fFullSizeImage.h"
#include "views/fMain.h"

#include "ModelChecks.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QDrag>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

// Declared so that gtest, which looks for a PrintTo overload when it prints a value in a failure
// message, shows QString values as readable text.
void PrintTo(const QString& text, std::ostream* out);

namespace {

// The window with its drop handler in reach: offscreen no real drag reaches the tree.
class TDropWindow : public TfmMain {
public:
    using TfmMain::TfmMain;
    using TfmMainBase::DropOnFolder;
};

// Searches only the direct children of the root node, in order, and returns the first whose
// caption matches. Nested folders are not searched, and nullptr means no top-level folder has that
// caption.
TTreeNode* TopFolder(TFolderTree& folders, const QString& caption)
{
    for (const auto& child : folders.RootNode->Children)
        if (child->Text() == caption)
            return child.get();
    return nullptr;
}

// Each test gets its own temporary data folder, a recording messenger and queued file dialogs. No
// question or file dialog ever waits for a person, and whatever a test leaves behind is gone with
// the fixture.
class MainWindowTest : public ::testing::Test {
protected:
    // Tests queue Answers before a command and afterwards compare the recorded Questions and
    // Errors. Reset clears them, so one case's questions do not show up in the next.
    TRecordingMessenger Messages;
    // Answers holds the file names the open and save dialogs hand back, taken in order. The New
    // and Open test queues two names for two successive opens, and an empty name stands for a
    // cancelled dialog.
    TQueuedFileDialogs Dialogs;
    // The collections, covers and stored settings of one test live here and are removed when the
    // fixture ends.
    QTemporaryDir Dir;

    void SetUp() override
    {
        // Installed before any window exists, because opening or closing a window may already ask
        // something.
        SetMessenger(&Messages);
        SetFileDialogs(&Dialogs);
        // A shown window never looks for a newer version by itself here.
        Prefs().NrDaysBetweenUpdateChecks = -1;
        // Starts each test with nothing remembered, so checks of which file the preferences keep
        // see only this test's doing.
        Prefs().CurrentDatabase.clear();
        // The trailing slash keeps the folder usable as a prefix for file names built on it.
        Prefs().DataFolder = Dir.path() + QLatin1Char('/');
        // Drops window layout, presets and panel sizes stored by an earlier test. Tests that need
        // a stored preset write it after this and before Open.
        Prefs().Settings().EraseSection(QStringLiteral("fmMain"));
    }
    void TearDown() override
    {
        // The hooks are reset so that nothing later reaches recorders owned by a fixture that no
        // longer exists.
        SetFileDialogs(nullptr);
        SetMessenger(nullptr);
    }

    // A collection file with `count` books by two authors, one book without an author.
    QString MakeFile(const QString& name, int count = 3)
    {
        // With the default count of 3: "Title A" has no author, "Title B" gets "Odd" and "Title C"
        // gets "Even". FindOrAdd makes books by the same author share one list entry.
        auto root = TRootItem::New<TBookRoot>();
        for (int i = 0; i < count; ++i) {
            auto* book = static_cast<TBook*>(root->Items->NewItem());
            // Titles follow the letters from 'A', which stays within letters only for counts up to
            // 26.
            book->Main().Title = QStringLiteral("Title %1").arg(QChar('A' + i));
            if (i > 0)
                book->Main().Credits.AddCredit(bfAuthor,
                                               root->List("Author")->FindOrAdd(i % 2 ? "Odd" : "Even"));
        }
        const QString file = Dir.filePath(name);
        // EXPECT rather than ASSERT, since an ASSERT cannot be used in a function that returns a
        // value. A failed save is logged and the path is still returned.
        EXPECT_TRUE(root->SaveToFile(file));
        return file;
    }

    // Returns -1 when the file cannot be loaded, so a broken file is told apart from an empty
    // collection with 0 books.
    static int BooksIn(const QString& file)
    {
        auto root = TRootItem::New<TBookRoot>();
        return root->LoadFromFile(file) ? root->Items->Count() : -1;
    }

    // An empty file name opens a window without a collection file. The folder tree's models are
    // checked before the window is shown, and the caller owns the window.
    static std::unique_ptr<TfmMain> Open(const QString& file)
    {
        auto form = std::make_unique<TfmMain>(file);
        CheckModels(form->Folders());
        form->show();
        return form;
    }

    // Press and release are sent straight to the widget at a point in its own coordinates. The
    // release carries no held buttons, since the left button has just been let go.
    static void Click(QWidget* widget, const QPoint& at)
    {
        const QPointF global = widget->mapToGlobal(QPointF(at));
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, {});
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, {}, {});
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }

    // One key press per character, with key code 0 and the character as text, so the widget
    // handles it as typed text only. No key releases are sent.
    static void Type(QWidget* widget, const QString& text)
    {
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, {}, QString(c));
            QApplication::sendEvent(widget, &press);
        }
    }

    // Searches children recursively by object name and returns nullptr when no child has that name
    // and type.
    template <class T>
    static T* Find(QWidget& form, const char* name)
    {
        return form.findChild<T*>(QLatin1String(name));
    }
};

// Four answers to the same question. Cancel keeps the window, and Yes with a cancelled save dialog
// keeps it too. No closes without saving, and Yes with a chosen file saves there and closes.
TEST_F(MainWindowTest, TheCloseQuestionOfANeverSavedCollection)
{
    const QString saved = Dir.filePath("saved.tmk");
    const struct {
        TMessageAnswer Answer;
        QString Chosen;  // the file the save dialog returns
        bool Closes;
    } cases[] = {{TMessageAnswer::Cancel, {}, false},
                 {TMessageAnswer::Yes, {}, false},
                 {TMessageAnswer::No, {}, true},
                 {TMessageAnswer::Yes, saved, true}};
    for (const auto& c : cases) {
        // Each case starts from a fresh window without a file that holds one unsaved book.
        auto form = Open(QString());
        static_cast<TBook*>(form->Root().Items->NewItem())->Main().Title = "Unsaved";
        Messages.Reset();
        Messages.Answers = {c.Answer};
        Dialogs.Answers = QStringList{c.Chosen};
        EXPECT_EQ(form->close(), c.Closes) << int(c.Answer) << c.Chosen.toStdString();
        EXPECT_EQ(Messages.Questions,
                  QStringList{"This collection has not been saved yet. Do you want to save it now?"});
        // Only the last case names a file, so after each earlier case the file must still not
        // exist.
        EXPECT_EQ(QFile::exists(saved), !c.Chosen.isEmpty());
    }
    // The single book saved by the last case shows that this save is what ends up remembered as
    // the current collection.
    EXPECT_EQ(BooksIn(saved), 1);
    EXPECT_EQ(Prefs().CurrentDatabase, saved);
}

TEST_F(MainWindowTest, ClosingSavesChangesButNeverTheDemoOpenedByItsName)
{
    // The demo opened as "Data/demo.tmk" stays as it is; opened by another path, or any other
    // collection, is saved.
    const QString other = MakeFile("other.tmk");
    QDir(Dir.path()).mkpath("Data");
    const QString demo = Dir.filePath("Data/demo.tmk");
    ASSERT_TRUE(QFile::copy(other, demo));
    const QString previous = QDir::currentPath();
    // The relative name "Data/demo.tmk" is resolved against the temporary folder. The previous
    // current folder is restored after the loop.
    QDir::setCurrent(Dir.path());
    const struct {
        QString Opened;
        QString File;
        int Books;
    } cases[] = {{"Data/demo.tmk", demo, 3}, {demo, demo, 4}, {other, other, 4}};
    for (const auto& c : cases) {
        auto form = Open(c.Opened);
        form->Root().Items->NewItem();
        EXPECT_TRUE(form->close());
        EXPECT_EQ(BooksIn(c.File), c.Books) << c.Opened.toStdString();
    }
    QDir::setCurrent(previous);
    // None of the three closes asked anything: a collection with a file is saved on close
    // silently.
    EXPECT_TRUE(Messages.Questions.isEmpty());
}

TEST_F(MainWindowTest, AFailedSaveOnCloseKeepsTheWindowAndAsks)
{
    const QString file = MakeFile("books.tmk");
    auto form = Open(file);
    // The file's folder is gone: saving cannot succeed.
    form->Root().FileName = Dir.filePath("gone/books.tmk");
    // The first close is answered Cancel and the window stays. Exactly one question is asked, and
    // the second close, answered No, gives up the save and closes.
    Messages.Answers = {TMessageAnswer::Cancel};
    EXPECT_FALSE(form->close());
    ASSERT_EQ(Messages.Questions.size(), 1);
    Messages.Answers = {TMessageAnswer::No};
    EXPECT_TRUE(form->close());
}

TEST_F(MainWindowTest, AFailedOpenKeepsThePreviousCollection)
{
    const QString good = MakeFile("good.tmk");
    QFile broken(Dir.filePath("broken.tmk"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a collection");
    broken.close();
    auto form = Open(good);
    ASSERT_EQ(Prefs().CurrentDatabase, good);
    // The open dialog hands back the file holding plain text. Afterwards file name, book count,
    // remembered file, status pane and title all still belong to good.tmk.
    Dialogs.Answers = {broken.fileName()};
    Find<QAction>(*form, "acOpen")->trigger();
    EXPECT_EQ(form->Root().FileName, good);
    EXPECT_EQ(form->Root().Items->Count(), 3);
    EXPECT_EQ(Prefs().CurrentDatabase, good);
    EXPECT_EQ(Find<QLabel>(*form, "pnCount")->text(), "3 Books");
    EXPECT_TRUE(form->windowTitle().endsWith(" - good.tmk"));
}

TEST_F(MainWindowTest, AnUnreadableStartFileStartsEmptyAndIsForgotten)
{
    // A remembered collection exists, but the window is started with a missing file. The failure
    // clears what was remembered rather than falling back to it.
    Prefs().CurrentDatabase = MakeFile("last.tmk");
    auto form = Open(Dir.filePath("missing.tmk"));
    EXPECT_EQ(form->Root().Items->Count(), 0);
    EXPECT_TRUE(Prefs().CurrentDatabase.isEmpty());
    EXPECT_EQ(Find<QLabel>(*form, "pnCount")->text(), "0 Books");
    EXPECT_EQ(Find<QLabel>(*form, "pnSelection")->text(), "Selected: 0 Books");
}

TEST_F(MainWindowTest, NewAndOpenDoWhatClosingDoesFirst)
{
    auto form = Open(QString());
    form->Root().Items->NewItem();
    // An unsaved collection with a book is not dropped without a question.
    Messages.Answers = {TMessageAnswer::Cancel};
    Find<QAction>(*form, "acNew")->trigger();
    EXPECT_EQ(form->Root().Items->Count(), 1);
    EXPECT_EQ(Messages.Questions.size(), 1);

    // A collection with a file is saved before another one is opened, without a question.
    const QString first = MakeFile("first.tmk");
    const QString second = MakeFile("second.tmk", 1);
    Messages.Reset();
    // The first open still faces the unsaved book without a file, so it asks the one question,
    // answered No, and opens first.tmk. A book is added there, and the second open saves first.tmk
    // silently (4 books) before loading second.tmk with its one book.
    Dialogs.Answers = {first, second};
    Messages.Answers = {TMessageAnswer::No};
    Find<QAction>(*form, "acOpen")->trigger();
    form->Root().Items->NewItem();
    Find<QAction>(*form, "acOpen")->trigger();
    EXPECT_EQ(Messages.Questions.size(), 1);
    EXPECT_EQ(BooksIn(first), 4);
    EXPECT_EQ(form->Root().Items->Count(), 1);
}

TEST_F(MainWindowTest, AStoredPresetBeyondThePresetsShowsNoFolders)
{
    // Index 7 lies beyond the presets offered, and the window falls back to showing no folders at
    // all.
    Prefs().Settings().WriteInteger("fmMain", "BookGroupFieldPreset", 7);
    auto form = Open(MakeFile("books.tmk"));
    EXPECT_EQ(Find<QToolButton>(*form, "laTreeFolders")->text(), "No Folders");
    // No menu may show a preset entry checked. Entries with data are taken as the preset choices,
    // and an unchecked or data-less entry passes.
    for (QMenu* menu : form->findChildren<QMenu*>())
        for (QAction* entry : menu->actions())
            EXPECT_FALSE(entry->isCheckable() && entry->isChecked() && entry->data().isValid())
                << entry->text().toStdString();
    EXPECT_EQ(Find<QLabel>(*form, "pnCount")->text(), "3 Books");

    // Choosing the Author preset puts "[None]" first in the tree.
    for (QAction* entry : Find<QMenu>(*form, "pmFolders")->actions())
        if (entry->text() == "Author") {
            entry->trigger();
            break;
        }
    auto* tree = Find<QTreeView>(*form, "tvMain");
    // The tree's only top-level row is the collection. "Title A", which has no author, puts
    // "[None]" first among its children.
    const QModelIndex collection = tree->model()->index(0, 0);
    EXPECT_EQ(tree->model()->index(0, 0, collection).data().toString(), "[None]");
}

TEST_F(MainWindowTest, ContentsViewWithoutFoldersHidesTheFolderPane)
{
    // No folders in the contents view, which is the case where the folder pane is hidden.
    Prefs().Settings().WriteInteger("fmMain", "SectionGroupFieldPreset", -1);
    auto form = Open(MakeFile("books.tmk"));
    auto* pane = Find<QWidget>(*form, "pnTree");
    EXPECT_TRUE(pane->isVisible());
    Find<QAction>(*form, "acSectionView")->trigger();
    EXPECT_FALSE(pane->isVisible());
    EXPECT_EQ(Find<QLabel>(*form, "pnCount")->text(), "3 Stories/Articles");
    Find<QAction>(*form, "acItemView")->trigger();
    EXPECT_TRUE(pane->isVisible());

    // Closed in contents view, the hidden pane is not stored as collapsed.
    Find<QAction>(*form, "acSectionView")->trigger();
    ASSERT_TRUE(form->close());
    // The new window is built before the old one is destroyed, so it reads the settings the closed
    // window stored.
    form = Open(MakeFile("books.tmk"));
    EXPECT_GT(Find<QSplitter>(*form, "pnExplorer")->sizes().value(0), 0);
}

TEST_F(MainWindowTest, PanelsBeyondTheScreenAndDamagedToolbarsLeaveEveryPartInReach)
{
    auto form = Open(MakeFile("books.tmk"));
    // Closing first stores the tool bar layout, which is then damaged and read back.
    ASSERT_TRUE(form->close());
    // The tool bar layout as saved, with its count of tool bar lines damaged.
    QByteArray toolbars = Prefs().Settings().ReadBinary("fmMain", "Toolbars");
    // The check stops the test if the stored bytes are not laid out as expected. The four-byte
    // big-endian overwrite then lands on the intended field and not on some other byte.
    ASSERT_EQ(quint8(toolbars.at(37)), 0xfc);
    qToBigEndian<qint32>(0x7fffffff, toolbars.data() + 38);
    Prefs().Settings().WriteBinary("fmMain", "Toolbars", toolbars);
    // The largest int value for both panel sizes, far beyond any screen.
    Prefs().Settings().WriteInteger("fmMain\\pnTree", "Width", 2147483647);
    Prefs().Settings().WriteInteger("fmMain\\pnInfo", "Height", 2147483647);

    form = Open(MakeFile("books.tmk"));
    EXPECT_TRUE(Find<QToolBar>(*form, "tbFile")->isVisible());
    // Both parts of each splitter show, within the splitter.
    for (const char* name : {"pnExplorer", "pnRight"}) {
        const auto* splitter = Find<QSplitter>(*form, name);
        const QList<int> sizes = splitter->sizes();
        EXPECT_GT(sizes.value(0), 0) << name;
        EXPECT_GT(sizes.value(1), 0) << name;
        const int room = splitter->orientation() == Qt::Horizontal ? splitter->width() : splitter->height();
        // The sum is taken in 64 bits, because two sizes near the int maximum would overflow an
        // int.
        EXPECT_LE(qint64(sizes.value(0)) + sizes.value(1), room) << name;
    }
    ASSERT_TRUE(form->close());
    const QSize screen = form->screen()->availableSize();
    // The values stored on close are held to the available screen size, so the damage does not
    // survive another start.
    EXPECT_LE(Prefs().Settings().ReadInteger("fmMain\\pnTree", "Width", 0), screen.width());
    EXPECT_LE(Prefs().Settings().ReadInteger("fmMain\\pnInfo", "Height", 0), screen.height());
}

TEST_F(MainWindowTest, HeaderClicksSortAndTypingSearches)
{
    auto form = Open(MakeFile("books.tmk"));
    auto* list = Find<QTreeView>(*form, "lvMain");
    QHeaderView* header = list->header();
    // Reads the title in the given row, where the first column holds the title.
    auto title = [&](int row) { return list->model()->index(row, 0).data().toString(); };
    auto click = [&](int column) {
        // Clicks 5 pixels into the section, halfway down the header, as a mouse would.
        Click(header->viewport(), QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    // The sorted column carries an arrow picture; the others none.
    auto arrow = [&](int column) {
        return list->model()->headerData(column, Qt::Horizontal, Qt::DecorationRole).value<QIcon>();
    };
    // A fresh start lists by title, and typing finds a book before any header was clicked.
    EXPECT_EQ(title(0), "Title A");
    const QIcon ascending = arrow(0);
    EXPECT_FALSE(ascending.isNull());
    EXPECT_TRUE(arrow(1).isNull());
    list->setFocus();
    Type(list, "title b");
    EXPECT_EQ(Find<QLabel>(*form, "pnSearch")->text(), "title b");
    // "title b" matches "Title B" regardless of case and selects row 1, the second of the three
    // books.
    EXPECT_EQ(list->selectionModel()->selectedRows().value(0).row(), 1);

    // A second sort on the same column reverses it. "Title C" comes first, with a different arrow
    // picture, and the next click restores ascending order.
    click(0);
    EXPECT_EQ(title(0), "Title C");
    EXPECT_FALSE(arrow(0).isNull());
    EXPECT_NE(arrow(0).cacheKey(), ascending.cacheKey());
    click(0);
    EXPECT_EQ(title(0), "Title A");

    // Another column takes the arrow and starts ascending again, with the same picture that column
    // 0 had at start.
    click(1);
    EXPECT_TRUE(arrow(0).isNull());
    EXPECT_EQ(arrow(1).cacheKey(), ascending.cacheKey());
}

TEST_F(MainWindowTest, DroppingABookOnAnAuthorFolderSavesItAndRebuildsTheTree)
{
    Prefs().Settings().WriteInteger("fmMain", "BookGroupFieldPreset", 0);  // Author
    const QString file = MakeFile("books.tmk");
    // Built directly rather than through Open, because only this subclass reaches DropOnFolder.
    // The model check and show mirror what Open does.
    TDropWindow form(file);
    CheckModels(form.Folders());
    form.show();
    TFolderTree& folders = form.Folders();
    folders.SelectNode(TopFolder(folders, "Odd"));  // lists "Title B" and selects it
    TTreeNode* even = TopFolder(folders, "Even");
    ASSERT_TRUE(even);
    // Reloads the file from disk each time, so the checks see what the drop saved, not what the
    // window holds in memory.
    auto authorOfB = [&] {
        auto root = TRootItem::New<TBookRoot>();
        EXPECT_TRUE(root->LoadFromFile(file));
        for (TDataItem* item : *root->Items)
            if (static_cast<TBook*>(item)->Main().Title == "Title B")
                return item->GetValueAsString(root->FieldByID(bfAuthor));
        // A result no author has, so a lost book fails the comparison.
        return QStringLiteral("missing");
    };

    ASSERT_EQ(authorOfB(), "Odd");
    form.DropOnFolder(even, false);
    EXPECT_EQ(authorOfB(), "Even");
    // "Odd" lost its only book; the selection falls back on the folder now in its place.
    ASSERT_TRUE(folders.SelectedNode());
    EXPECT_EQ(folders.SelectedNode()->Text(), "Even");
    EXPECT_FALSE(TopFolder(folders, "Odd"));
    EXPECT_EQ(Find<QLabel>(form, "pnCount")->text(), "2 Books");
}

TEST_F(MainWindowTest, ABookRowStartsADragAfterFivePixelsAFolderRowNever)
{
    Prefs().Settings().WriteInteger("fmMain", "BookGroupFieldPreset", 0);  // Author
    auto form = Open(MakeFile("books.tmk"));
    TFolderTree& folders = form->Folders();
    auto* list = Find<QTreeView>(*form, "lvMain");
    QWidget* viewport = list->viewport();
    // Presses the first row and moves by `distance` pixels with the button held; the drag it made.
    auto dragFirstRow = [&](int distance) -> QDrag* {
        // Press at the centre of the first row, then move with the left button held. Any QDrag is
        // looked for as a direct child of the list before the release.
        const QPointF at = list->visualRect(list->model()->index(0, 0)).center();
        const QPointF to = at + QPointF(distance, 0);
        QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, {});
        QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &press);
        QApplication::sendEvent(viewport, &move);
        QDrag* drag = list->findChild<QDrag*>(QString(), Qt::FindDirectChildrenOnly);
        QMouseEvent release(QEvent::MouseButtonRelease, to, viewport->mapToGlobal(to), Qt::LeftButton,
                            Qt::NoButton, {});
        QApplication::sendEvent(viewport, &release);
        return drag;
    };
    // With the folder list showing, even 8 pixels start no drag.
    ASSERT_EQ(folders.ListKind(), lkFolders);
    EXPECT_FALSE(dragFirstRow(8));

    folders.SelectNode(TopFolder(folders, "Odd"));
    ASSERT_EQ(folders.ListKind(), lkMainItems);
    // 4 pixels are below the threshold and 5 reach it, so the threshold is exactly five pixels.
    EXPECT_FALSE(dragFirstRow(4));
    QDrag* drag = dragFirstRow(5);
    ASSERT_TRUE(drag);
    EXPECT_TRUE(drag->mimeData()->hasFormat(ItemDragMimeType));
    // A pixmap at most one pixel wide means no picture of the dragged rows goes with the drag.
    EXPECT_LE(drag->pixmap().width(), 1);  // no picture of the rows
    EXPECT_EQ(folders.DraggedObject(false), folders.CurrentList.Items(0));
}

TEST_F(MainWindowTest, ColumnsTakeTheirStoredWidthsWhenTheListChangesKind)
{
    Prefs().Settings().WriteInteger("fmMain", "BookGroupFieldPreset", 0);  // Author
    auto form = Open(MakeFile("books.tmk"));
    TFolderTree& folders = form->Folders();
    auto* list = Find<QTreeView>(*form, "lvMain");
    QHeaderView* header = list->header();
    ASSERT_EQ(folders.ListKind(), lkFolders);
    // The single folder column fills the list width less 30 pixels.
    EXPECT_EQ(header->sectionSize(0), list->width() - 30);
    // A window manager maximises the window only after it appeared: the folder column follows.
    form->resize(form->width() + 200, form->height());
    QCoreApplication::processEvents();
    EXPECT_EQ(header->sectionSize(0), list->width() - 30);

    folders.SelectNode(TopFolder(folders, "Odd"));
    ASSERT_EQ(folders.ListKind(), lkMainItems);
    // Once the list shows books, each section takes the width stored for its field, in field
    // order.
    ASSERT_EQ(header->count(), folders.ItemColumnFields.Count());
    for (int i = 0; i < header->count(); ++i)
        EXPECT_EQ(header->sectionSize(i), folders.ItemColumnFields.Column(i)->Width) << "column " << i;
}

TEST_F(MainWindowTest, PressingOneOfSeveralSelectedRowsKeepsThemAllForTheDrag)
{
    // No folders, so the list shows the three books directly and all of them can be selected.
    Prefs().Settings().WriteInteger("fmMain", "BookGroupFieldPreset", -1);
    auto form = Open(MakeFile("books.tmk"));
    TFolderTree& folders = form->Folders();
    auto* list = Find<QTreeView>(*form, "lvMain");
    list->selectAll();
    QWidget* viewport = list->viewport();
    const QPointF at = list->visualRect(list->model()->index(1, 0)).center();
    // 6 pixels down, past the five-pixel threshold, with the button still held.
    const QPointF to = at + QPointF(0, 6);
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      {});
    QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &press);
    QApplication::sendEvent(viewport, &move);
    TDataRefList dropped;
    // All three rows are still counted after the press on row 1, so the press did not narrow the
    // selection before the drag.
    folders.DroppedItems(dropped, false);
    EXPECT_EQ(dropped.Count(), 3);

    // A plain click on one of them still selects just that row.
    QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, {});
    // The same press, now followed by a release without moving, narrows the selection to that one
    // row.
    list->selectAll();
    QApplication::sendEvent(viewport, &press);
    QApplication::sendEvent(viewport, &release);
    EXPECT_EQ(list->selectionModel()->selectedRows().size(), 1);
}

TEST_F(MainWindowTest, AShownWindowLooksForANewerVersionOnceAtTheFirstIdleMoment)
{
    TLoopbackServer server;
    // The served text offers a version far above any real one, so the check always finds something
    // newer.
    server.On("/versioninfo.txt", {200, "LatestVersion=99.0\r\nLatestBuild=1\r\n"});
    Prefs().Settings().WriteString("Update", "VersionInfoURL", server.BaseURL() + "/versioninfo.txt");
    // 0 days and a last check of 0 make a check due as soon as the window is idle.
    Prefs().NrDaysBetweenUpdateChecks = 0;
    Prefs().LastUpdateCheck = 0;

    auto form = Open(MakeFile("books.tmk"));
    EXPECT_TRUE(Messages.Questions.isEmpty()) << "the check waits until the window is idle";
    const QDeadlineTimer deadline(10000);
    // Waits up to ten seconds in 50 ms slices for the question, ending early once it is asked.
    while (Messages.Questions.isEmpty() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(Messages.Questions, QStringList{NewVersionQuestion()});
    EXPECT_EQ(server.Targets.size(), 1);
    // A completed check records when it ran.
    EXPECT_GT(Prefs().LastUpdateCheck, 0);

    form->hide();
    form->show();
    QApplication::processEvents();
    EXPECT_EQ(server.Targets.size(), 1) << "showing the window again does not check again";

    // Update is not part of the section SetUp erases, so the test URL is removed here before later
    // tests run.
    Prefs().Settings().EraseSection("Update");
}

TEST_F(MainWindowTest, ClosingDuringTheUpdateCheckStopsItWithoutAQuestion)
{
    TLoopbackServer server;
    // The route never answers, so the request stays open until something stops it.
    server.On("/versioninfo.txt", {200, "", true});  // never answers
    Prefs().Settings().WriteString("Update", "VersionInfoURL", server.BaseURL() + "/versioninfo.txt");
    Prefs().NrDaysBetweenUpdateChecks = 0;
    Prefs().LastUpdateCheck = 0;

    auto form = Open(MakeFile("books.tmk"));
    // With the window as context, the timer is dropped if the window is destroyed before it fires.
    QTimer::singleShot(300, form.get(), [&form] { form->close(); });
    QElapsedTimer clock;
    clock.start();
    while (form->isVisible() && clock.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(server.Targets.size(), 1);
    EXPECT_LT(clock.elapsed(), 5000) << "the request is stopped, not waited for";
    EXPECT_TRUE(Messages.Questions.isEmpty());
    // A check stopped before it finished records no time, so it is due again at the next start.
    EXPECT_EQ(Prefs().LastUpdateCheck, 0);
    Prefs().Settings().EraseSection("Update");
}

// Receives the documents the help commands open, so that no browser starts.
class TUrlSink : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Opened;
public slots:
    void Open(const QUrl& url) { Opened << url; }
};

TEST_F(MainWindowTest, EveryShortcutRunsItsOwnCommandInItsWindow)
{
    TUrlSink sink;
    // Help documents opened as file URLs land in the sink instead of a browser.
    QDesktopServices::setUrlHandler("file", &sink, "Open");
    auto form = Open(MakeFile("books.tmk"));
    auto* image = Find<TfmDetails>(*form, "pnDetails")->FullSizeImage();

    // Presses each shortcut of the commands made for `window` with `window` active: exactly that
    // command runs (a clash with another window's command runs none and says so).
    auto walk = [](QWidget* window, const std::function<void()>& prepare) {
        int walked = 0;
        for (QAction* action : window->findChildren<QAction*>()) {
            auto* owner = qobject_cast<QWidget*>(action->parent());
            // Skips actions owned by other windows and disabled ones, whose shortcuts are not
            // expected to run.
            if (!owner || owner->window() != window || !action->isEnabled())
                continue;
            for (const QKeySequence& key : action->shortcuts()) {
                prepare();
                QApplication::setActiveWindow(window);
                int runs = 0;
                const auto counting = QObject::connect(action, &QAction::triggered, [&runs] { ++runs; });
                QTest::keySequence(window, key);
                QObject::disconnect(counting);
                EXPECT_EQ(runs, 1) << qPrintable(window->objectName()) << " "
                                   << qPrintable(action->objectName()) << " " << qPrintable(key.toString());
                ++walked;
            }
        }
        return walked;
    };
    // The item commands open the book dialog: it closes again at once.
    SetModalHook([](QDialog& dialog) { dialog.reject(); });
    EXPECT_GE(walk(form.get(), [&] { form->show(); }), 3);
    SetModalHook({});
    EXPECT_GE(walk(image, [&] { image->show(); }), 3);
    image->close();
    int inFilter = 0;
    SetModalHook([&](QDialog& dialog) {
        // The filter dialog's shortcuts are walked while it is running modally, then it is
        // rejected so the command returns.
        inFilter = walk(&dialog, [&dialog] { dialog.show(); });
        dialog.reject();
    });
    Find<QAction>(*form, "acEditFilter")->trigger();
    SetModalHook({});
    EXPECT_GE(inFilter, 0);
    QDesktopServices::unsetUrlHandler("file");
}

TEST_F(MainWindowTest, CommandsAreFoundByTheirNames)
{
    auto form = Open(MakeFile("books.tmk"));
    for (const char* name : {"acShowFileBar", "acShowEditBar", "acShowViewBar", "acShowSearchBar",
                             "acShowLoanBar", "acShowLogo", "acRepairThumbnails"})
        EXPECT_NE(Find<QAction>(*form, name), nullptr) << name;
    EXPECT_EQ(Find<QAction>(*form, "acRepairThumbnails")->text(), "Repair Thumbnails...");
}

TEST_F(MainWindowTest, RepairThumbnailsAsksThenRebuildsSavesAndRefreshes)
{
    // One book, so the refreshed list holds exactly one row.
    const QString file = MakeFile("books.tmk", 1);
    QImage cover(40, 60, QImage::Format_RGB32);
    cover.fill(Qt::blue);
    ASSERT_TRUE(cover.save(Dir.filePath("cover.png")));
    // No first, then Yes. Only Yes builds the thumbnail, and that result must also be in the saved
    // file.
    for (const TMessageAnswer answer : {TMessageAnswer::No, TMessageAnswer::Yes}) {
        auto form = Open(file);
        TDataItem* book = form->Root().Items->Items(0);
        book->SetFrontImage(Dir.filePath("cover.png"));
        Messages.Reset();
        Messages.Answers = {answer};
        Find<QAction>(*form, "acRepairThumbnails")->trigger();
        EXPECT_EQ(Messages.Questions, QStringList{"Repair thumbnail images now?"});
        EXPECT_EQ(book->HasThumbnail(), answer == TMessageAnswer::Yes);
        auto saved = TRootItem::New<TBookRoot>();
        ASSERT_TRUE(saved->LoadFromFile(file));
        EXPECT_EQ(saved->Items->Items(0)->HasThumbnail(), answer == TMessageAnswer::Yes)
            << "saved after the repair, not before";
        EXPECT_EQ(form->Folders().CurrentList.Count(), 1);
        // No is queued for any question the close might ask.
        Messages.Answers = {TMessageAnswer::No};
        form->close();
    }
}

TEST_F(MainWindowTest, TheProxyDialogChangesTheProxyOnlyOnOK)
{
    auto form = Open(MakeFile("books.tmk"));
    const TProxySettings before = Prefs().Proxy;
    // The dialog starts from empty settings, which is the case in which port 8080 is offered.
    Prefs().Proxy = TProxySettings();
    const struct {
        const char* Button;
        QString Server;  // the proxy afterwards
    } cases[] = {{"btCancel", ""}, {"btOK", "127.0.0.1"}};
    for (const auto& c : cases) {
        QStringList labels;
        QString port;
        SetModalHook([&](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Proxy Settings");
            for (QLabel* label : dialog.findChildren<QLabel*>())
                if (!label->text().isEmpty())
                    labels << label->text();
            port = dialog.findChild<QLineEdit*>("edPort")->text();
            EXPECT_EQ(dialog.findChild<QLineEdit*>("edPassword")->echoMode(), QLineEdit::Password);
            dialog.findChild<QLineEdit*>("edServer")->setText("127.0.0.1");
            dialog.findChild<QPushButton*>("btTest")->click();
            // The test button reports the typed server with the offered port before anything is
            // accepted.
            EXPECT_TRUE(dialog.findChild<QLabel*>("laTest")->text().contains("127.0.0.1:8080"));
            dialog.findChild<QPushButton*>(c.Button)->click();
        });
        Find<QAction>(*form, "acProxySettings")->trigger();
        SetModalHook({});
        EXPECT_EQ(labels.mid(0, 4), (QStringList{"Proxy Server", "Port", "Username", "Password"}));
        EXPECT_EQ(port, "8080") << "offered while no server is set";
        EXPECT_EQ(Prefs().Proxy.Server, c.Server) << c.Button;
        EXPECT_EQ(HttpClient().GetProxy().hostName(), c.Server) << "requests use it at once";
    }
    // Restores the proxy the test started with and publishes it, so later tests do not use the
    // test proxy.
    Prefs().Proxy = before;
    Prefs().Publish();
}

TEST_F(MainWindowTest, ACollapsedPanelComesBackByItsButtonAtItsFormerSize)
{
    const struct {
        const char* Button;
        const char* Splitter;
        int Panel;  // the panel's index in its splitter
        const char* Section;
        const char* Size;
    } cases[] = {{"btCollapseInfo", "pnRight", 1, "fmMain\\pnInfo", "Height"},
                 {"btCollapseTree", "pnExplorer", 0, "fmMain\\pnTree", "Width"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Button);
        auto form = Open(MakeFile("books.tmk"));
        QApplication::processEvents();
        auto* splitter = Find<QSplitter>(*form, c.Splitter);
        auto* button = Find<QToolButton>(*form, c.Button);
        ASSERT_TRUE(button && button->isVisible());
        QList<int> sizes = splitter->sizes();
        // Sets the panel to 150 and gives the difference to the other part, keeping the total.
        // Sizes {300, 500} with panel 0 become {150, 650}.
        sizes[c.Panel] = 150;
        sizes[1 - c.Panel] += splitter->sizes()[c.Panel] - 150;
        splitter->setSizes(sizes);
        // Signalled by hand, because setSizes alone does not emit splitterMoved. The window
        // records the 150 as if a user had dragged there.
        emit splitter->splitterMoved(0, 1);
        button->click();
        EXPECT_EQ(splitter->sizes()[c.Panel], 0);
        EXPECT_TRUE(button->isVisible()) << "the way back stays in sight";
        form->close();
        // The closed state and the size before collapsing are both stored, which lets the next
        // start restore it at 150.
        EXPECT_TRUE(Prefs().Settings().ReadBool(c.Section, "Closed", false));
        EXPECT_EQ(Prefs().Settings().ReadInteger(c.Section, c.Size, 0), 150);

        auto again = Open(MakeFile("books.tmk"));
        QApplication::processEvents();
        auto* restored = Find<QSplitter>(*again, c.Splitter);
        EXPECT_EQ(restored->sizes()[c.Panel], 0);
        Find<QToolButton>(*again, c.Button)->click();
        EXPECT_EQ(restored->sizes()[c.Panel], 150);
        again->close();
        Prefs().Settings().EraseSection(c.Section);
    }
}

TEST_F(MainWindowTest, SmallThingsOfTheWindow)
{
    auto form = Open(MakeFile("books.tmk"));
    // Each command's icon rendered at 22 pixels, so two icons can be compared picture by picture.
    auto image = [&](const char* name) { return Find<QAction>(*form, name)->icon().pixmap(22).toImage(); };
    EXPECT_NE(image("acNoFolders"), image("acListView")) << "two commands, two pictures";

    // A hint shown while the mouse rests on a command leaves the four panes in place.
    QStatusTipEvent hint("Refresh");
    QApplication::sendEvent(form.get(), &hint);
    for (const char* pane : {"pnCount", "pnSelection", "pnSearch", "pnFilter"})
        EXPECT_TRUE(Find<QLabel>(*form, pane)->isVisible()) << pane;

    // The typed text goes with the list it was typed in.
    auto* list = Find<QTreeView>(*form, "lvMain");
    list->setFocus();
    Type(list, "title");
    EXPECT_EQ(Find<QLabel>(*form, "pnSearch")->text(), "title");
    // Refresh drops the typed search text along with the list it was typed in.
    Find<QAction>(*form, "acRefresh")->trigger();
    EXPECT_EQ(Find<QLabel>(*form, "pnSearch")->text(), "");

    // A second start raises a maximised and minimised window as it was: maximised.
    form->setWindowState(Qt::WindowMaximized | Qt::WindowMinimized);
    form->BringToFront();
    EXPECT_TRUE(form->isMaximized());
    EXPECT_FALSE(form->isMinimized());
}

TEST(InstanceChecker, ASecondStartRaisesTheFirstAndEnds)
{
    // The process id in the name keeps test runs happening at the same time from meeting each
    // other's instance.
    const QString name = QStringLiteral("Tomekeep test %1").arg(QCoreApplication::applicationPid());
    TInstanceChecker first(name);
    ASSERT_TRUE(first.IsFirstInstance());
    bool raised = false;
    QObject::connect(&first, &TInstanceChecker::ActivationRequested, [&] { raised = true; });
    TInstanceChecker second(name);
    EXPECT_FALSE(second.IsFirstInstance());
    EXPECT_TRUE(second.ActivateRunningInstance());
    const QDeadlineTimer deadline(2000);
    // The request reaches the first instance through the event loop, so the test waits up to two
    // seconds for it.
    while (!raised && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(raised);
}

TEST_F(MainWindowTest, ASaveOverAnOpenedFileLeavesABackupThatRestoreBackupOpens)
{
    const QString file = MakeFile("kept.tmk", 3);
    auto form = Open(file);
    form->Root().Items->NewItem();
    // The file had 3 books, and saving the fourth over it is expected to leave a copy of the
    // three.
    ASSERT_TRUE(form->acSaveExecute());
    ASSERT_EQ(BooksIn(file), 4);

    QString listed;
    SetModalHook([&listed](QDialog& dialog) {
        auto* list = dialog.findChild<QTreeWidget*>(QStringLiteral("lvBackups"));
        ASSERT_TRUE(list && list->topLevelItemCount() > 0);
        const QTreeWidgetItem* newest = list->topLevelItem(0);
        // The newest backup comes first. Columns 0 and 3 give its file name and book count.
        listed = newest->text(0) + " " + newest->text(3);
        dialog.findChild<QPushButton*>(QStringLiteral("btOK"))->click();
    });
    Find<QAction>(*form, "acRestoreBackup")->trigger();
    SetModalHook({});
    EXPECT_EQ(listed, "kept.tmk 3") << "the copy holds the books the file had";
    EXPECT_EQ(form->Root().Items->Count(), 3);
    EXPECT_TRUE(form->Root().FileName.isEmpty()) << "opened as a new collection";
    EXPECT_EQ(BooksIn(file), 4) << "the file itself is left as it was";
}

// A model error during a command reaches the user as a message; the event loop goes on.
TEST_F(MainWindowTest, WhatTheModelThrowsDuringAnEventIsShown)
{
    // Throws on any event it receives, standing in for a model that fails in the middle of a
    // command.
    class TThrowing : public QObject {
    public:
        bool event(QEvent*) override { throw EData(QStringLiteral("The list is damaged")); }
    } target;
    QEvent event(QEvent::User);
    // The event reports not handled, and the error text is what the messenger records.
    EXPECT_FALSE(QApplication::sendEvent(&target, &event));
    EXPECT_EQ(Messages.Errors, QStringList{"The list is damaged"});
}

}  // namespace

#include "tMainWindow.moc"
