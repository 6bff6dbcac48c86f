// The online query dialog driven through its execute routine: the first display, the update mode, a
// search with one hit taken with Add, Add Another, the ISBN edit, a batch on the Multiple page, scans,
// pictures chosen, dropped and pasted, the camera window, and closing while a search waits for its answer.

#include "app/cGlobal.h"
#include "app/fFormPlacement.h"
#include "book/cBookData.h"
#include "online/OnlineTestSupport.h"
#include "online/cBarcodeCamera.h"
#include "online/cBarcodePicture.h"
#include "online/cCueCat.h"
#include "online/cOnlineQuery.h"
#include "online/fCameraScan.h"
#include "online/fOnlineQueryBook.h"
#include "online/fScanMode.h"
#include "platform/Messenger.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCameraDevice>
#include <QCheckBox>
#include <QClipboard>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMediaDevices>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

static void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// Fixture for driving the query dialog. Each test records messages instead of showing them, starts
// with empty online query settings and no saved batch list, sends Open Library to the loopback
// server and swaps in the test context. TearDown puts the context hook, the modal hook and the
// messenger back.
class OnlineQueryDialogTest : public ::testing::Test {
protected:
    // Answers the paths registered with On or Answer; Server.BaseURL() is what Open Library is
    // pointed at in SetUp.
    TLoopbackServer Server;
    // Collects what the dialog tells the user; tests compare Messages.Infos with the exact texts.
    TRecordingMessenger Messages;
    // Receives the books the dialog adds; Titles reads them back in order.
    std::unique_ptr<TBookRoot> Root = TRootItem::New<TBookRoot>();
    TBookSearchCriteria Criteria;
    // Passed to Execute. Tests set Mode, Item, Multiple and Criteria before Run, and read Changed
    // and Item afterwards.
    TfmOnlineQueryBase::TRequest Request;
    // Copied when the fixture is built, before SetUp replaces the static hook, so TearDown can
    // restore it for later tests.
    const std::function<TOnlineContext()> Saved = TfmOnlineQueryBook::OnlineContext;

    void SetUp() override
    {
        SetMessenger(&Messages);
        ClearSettings();
        // A list left behind by another test would otherwise show up on the Multiple page.
        QFile::remove(BatchListPath());
        // Only Open Library is asked, and it is asked here.
        SetSourceSetting("Open Library", "BaseURL", Server.BaseURL());
        SetSourceSetting("Open Library", "MinInterval", "0");
        // Keeps Add to the query dialog alone, so the hooks only have to handle the dialogs these
        // tests expect.
        Prefs().Settings().WriteBool(TOnlineQuery::Section, "Open Edit Form", false);
        // The dialog reads the starting criteria through this pointer, so a test sets
        // Criteria.ISBN before Run and the edit box shows it.
        Request.Criteria = &Criteria;
        TfmOnlineQueryBook::OnlineContext = [] { return TestContext(); };
    }
    void TearDown() override
    {
        TfmOnlineQueryBook::OnlineContext = Saved;
        // Clears the hook, whose lambda may still capture this test's objects, before any later
        // dialog is shown modally.
        SetModalHook({});
        SetMessenger(nullptr);
        ClearSettings();
    }
    // Erases each per-source section, such as the section name plus "\Open Library", and then the
    // section itself. This removes both the source order and the Selected flags a test wrote.
    static void ClearSettings()
    {
        for (const QString& section : Prefs().Settings().SubSections(TOnlineQuery::Section))
            Prefs().Settings().EraseSection(TOnlineQuery::Section + QLatin1Char('\\') + section);
        Prefs().Settings().EraseSection(TOnlineQuery::Section);
    }
    // Unchecks the two other sources that are checked by default (see the first test), so a search
    // only asks the loopback server.
    void OnlyOpenLibrary()
    {
        for (const char* other : {"Google Books", "Library of Congress (SRU)"})
            Prefs().Settings().WriteBool(QStringLiteral("OnlineQuery\\") + other, "Selected", false);
    }
    // Answer("0306406152", "Measuring") makes /api/books?bibkeys=ISBN:0306406152 return
    // {"ISBN:0306406152": {"title": "Measuring"}}. The title is pasted in unescaped, so it must
    // not contain quotes.
    void Answer(const QString& isbn, const QString& title)
    {
        Server.On("/api/books?bibkeys=ISBN:" + isbn.toUtf8(),
                  {200, "{\"ISBN:" + isbn.toUtf8() + "\": {\"title\": \"" + title.toUtf8() + "\"}}"});
    }
    // Execute shows the dialog modally, and the hook runs while it is on screen. So the lambda
    // checks and clicks on the live dialog, and Run returns Execute's result once the hook has
    // returned and the dialog has ended.
    bool Run(const std::function<void(TfmOnlineQueryBook&)>& hook)
    {
        SetModalHook([hook](QDialog& dialog) {
            // Other modal dialogs, such as the camera window, get no hook here and so are not
            // driven.
            if (auto* query = dynamic_cast<TfmOnlineQueryBook*>(&dialog))
                hook(*query);
        });
        return TfmOnlineQueryBook::Execute(nullptr, *Root, Request);
    }
    QStringList Titles() const
    {
        QStringList titles;
        for (int i = 0; i < Root->Books().Count(); ++i)
            titles << Root->Books().Book(i)->Main().Title;
        return titles;
    }
};

// Appends " [x]" to checked rows, so one comparison covers both the order and the check state of
// the sources.
QStringList SourceRows(QListWidget& list)
{
    QStringList rows;
    for (int i = 0; i < list.count(); ++i)
        rows << list.item(i)->text() + (list.item(i)->checkState() == Qt::Checked ? " [x]" : "");
    return rows;
}

TEST_F(OnlineQueryDialogTest, FirstDisplayAndTheUpdateMode)
{
    Run([](TfmOnlineQueryBook& form) {
        EXPECT_EQ(form.windowTitle(), "Add Book by Online Query");
        EXPECT_EQ(SourceRows(*form.clSource),
                  QStringList({"Open Library [x]", "Google Books [x]", "Library of Congress (SRU) [x]",
                               "Amazon US", "Amazon UK", "Library of Congress", "Amazon France",
                               "Amazon Deutschland", "Boeknet"}));
        EXPECT_EQ(form.btAdd->text(), "&Add...");
        EXPECT_FALSE(form.btAdd->isEnabled());
        EXPECT_TRUE(form.btSearch->isEnabled());
        EXPECT_FALSE(form.btStopSearch->isEnabled());
        EXPECT_TRUE(form.ckBatch->isVisible());
        EXPECT_TRUE(form.pcCriteria->isTabVisible(1));
        EXPECT_EQ(form.pcCriteria->currentIndex(), 0);
        for (const char* name : {"pnRight", "clSource", "lvResults", "mmQueryLog", "pcCriteria", "mmISBN",
                                 "ckBatch", "ckEditForm", "btSearch", "edISBN"})
            EXPECT_NE(form.findChild<QWidget*>(name), nullptr) << name;
        // The user's order comes back next time.
        form.clSource->setCurrentRow(3);
        form.acMoveUpExecute();
        form.clSource->item(0)->setCheckState(Qt::Unchecked);
    });
    // Mode 1 with an Item is the update mode. The title becomes "Edit Book by Online Query", Add
    // reads "&Edit", and the batch box, the edit form box and the Multiple tab are hidden.
    Request.Mode = 1;
    TBook* book = static_cast<TBook*>(Root->Items->NewItem());
    Request.Item = book;
    Run([](TfmOnlineQueryBook& form) {
        EXPECT_EQ(form.windowTitle(), "Edit Book by Online Query");
        EXPECT_EQ(form.btAdd->text(), "&Edit");
        EXPECT_FALSE(form.ckBatch->isVisible());
        EXPECT_FALSE(form.ckEditForm->isVisible());
        EXPECT_FALSE(form.pcCriteria->isTabVisible(1));
        EXPECT_EQ(
            SourceRows(*form.clSource).mid(0, 4),
            QStringList({"Open Library", "Google Books [x]", "Amazon US", "Library of Congress (SRU) [x]"}));
    });
    // Nothing was taken, so the request still points at the same book.
    EXPECT_EQ(Request.Item, book);
}

TEST_F(OnlineQueryDialogTest, ASingleHitIsChosenAndAddedAndAddAnotherKeepsTheDialogOpen)
{
    OnlyOpenLibrary();
    Answer("0306406152", "Measuring");
    Answer("080442957X", "Second");
    Criteria.ISBN = "0306406152";
    const bool accepted = Run([this](TfmOnlineQueryBook& form) {
        EXPECT_EQ(form.edISBN->text(), "0306406152");
        // With the batch box checked, Add adds the book and leaves the dialog open (see isVisible
        // below), so a second search can follow in the same run.
        form.ckBatch->setChecked(true);
        // Enter in a criteria field searches.
        QTest::keyClick(form.edTitle, Qt::Key_Return);
        ASSERT_EQ(form.lvResults->topLevelItemCount(), 1);
        EXPECT_EQ(form.lvResults->topLevelItem(0)->text(0), "Open Library");
        EXPECT_EQ(form.lvResults->topLevelItem(0)->checkState(0), Qt::Checked);
        EXPECT_TRUE(form.btAdd->isEnabled());
        EXPECT_EQ(form.mmQueryLog->toPlainText(), "Open Library: Searching...\nOpen Library: 1 match found.");
        QList<QUrl> opened;
        const auto open = TfmOnlineQueryBase::OpenUrl;
        // Records the address instead of opening a browser. It is put back before any check, so a
        // failing check cannot leave the static hook replaced.
        TfmOnlineQueryBase::OpenUrl = [&](const QUrl& url) { opened << url; };
        form.btView->click();
        TfmOnlineQueryBase::OpenUrl = open;
        EXPECT_EQ(opened, QList<QUrl>({QUrl(Server.BaseURL() + "/isbn/0306406152")}));
        form.btAdd->click();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(Titles(), QStringList({"Measuring"}));

        form.edISBN->setText("978-0-8044-2957-3");
        // Leaving the edit turns the hyphenated ISBN-13 978-0-8044-2957-3 into the ISBN-10
        // 080442957X, which is the form the server's bibkeys path was registered with.
        form.edISBNExit();
        EXPECT_EQ(form.edISBN->text(), "080442957X");
        form.btSearch->click();
        form.btAdd->click();
        EXPECT_EQ(Titles(), QStringList({"Measuring", "Second"}));
        // Unchecked before the hook returns, after which Execute ends.
        form.ckBatch->setChecked(false);
    });
    // Two books were added, yet Execute returns false. Changed says something was added, and Item
    // points at the last added book, "Second".
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(Request.Changed);
    ASSERT_NE(Request.Item, nullptr);
    EXPECT_EQ(static_cast<TBook*>(Request.Item)->Main().Title, "Second");
}

TEST_F(OnlineQueryDialogTest, ABatchLeavesTheLinesWithoutHitsAndKeepsThemForNextTime)
{
    OnlyOpenLibrary();
    Answer("0306406152", "Measuring");
    // An empty JSON object is an answer without a hit for this ISBN.
    Server.On("/api/books?bibkeys=ISBN:0000000019", {200, "{}"});
    Answer("080442957X", "Second");
    ASSERT_TRUE(SaveBatchList(BatchListPath(), {"978-0-306-40615-7", "0000000019"}));
    // Multiple opens the dialog on page 1 with the saved batch list in mmISBN.
    Request.Multiple = true;
    Run([](TfmOnlineQueryBook& form) {
        EXPECT_EQ(form.pcCriteria->currentIndex(), 1);
        EXPECT_EQ(form.mmISBN->toPlainText(), "978-0-306-40615-7\n0000000019");
        // A scan on this page joins the list.
        form.TakeScan(ReadBarcodeDigits("9780804429573"));
        form.btSearch->click();
        // Lines that found a book are removed from the list; only the line without a hit stays.
        // The log then ends with the totals: 2 added, 0 updated, 1 not found.
        EXPECT_EQ(form.mmISBN->toPlainText(), "0000000019");
        EXPECT_EQ(form.laProgress->text(), "ISBN 3 of 3");
        EXPECT_TRUE(form.mmQueryLog->toPlainText().endsWith("2 added, 0 updated, 1 not found"));
    });
    EXPECT_EQ(Titles(), QStringList({"Measuring", "Second"}));
    // The remaining line is also saved to the batch list file for next time.
    EXPECT_EQ(LoadBatchList(BatchListPath()), QStringList({"0000000019"}));
}

TEST_F(OnlineQueryDialogTest, ScansLandInTheIsbnEditOrGetTheSorryMessage)
{
    Run([this](TfmOnlineQueryBook& form) {
        // A CueCat scan read by ReadCueCatScan fills the ISBN edit with an ISBN-10.
        EXPECT_TRUE(form.TakeScan(ReadCueCatScan(".C3nZC3nZC3n2ChnWENz7DxnY.cGen.ENr7C3z0CNj3Dhj1EW.\r")));
        EXPECT_EQ(form.edISBN->text(), "057114716X");
        // This EAN does not start with 978. TakeScan still returns true, but the edit keeps the
        // previous ISBN and the user is told why.
        EXPECT_TRUE(form.TakeScan(ReadBarcodeDigits("4006381333931")));
        EXPECT_EQ(form.edISBN->text(), "057114716X");
        EXPECT_EQ(Messages.Infos,
                  QStringList({"Sorry, 4006381333931 is not an ISBN barcode.\r\nPlease scan the code "
                               "that starts with 978."}));
    });
}

TEST_F(OnlineQueryDialogTest, ThePicturesOfSeveralBooksFillTheIsbnList)
{
    QTemporaryDir folder;
    const QString file = folder.filePath("books.png");
    // One picture with two barcodes; both ISBNs must end up as lines.
    ASSERT_TRUE(BarcodePicture({"9780306406157", "9780804429573"}).save(file));
    TQueuedFileDialogs dialogs;
    dialogs.Answers << file;
    // The queued answer plays the part of the user choosing this file in the open dialog.
    SetFileDialogs(&dialogs);
    Run([](TfmOnlineQueryBook& form) {
        form.btFromPicture->click();
        EXPECT_EQ(form.pcCriteria->currentIndex(), 1);
        // Reading the picture switches to the Multiple page. The lines are sorted before
        // comparing, since the order in which barcodes are read from one picture is not checked.
        QStringList lines = form.mmISBN->toPlainText().split('\n');
        lines.sort();
        EXPECT_EQ(lines, QStringList({"0306406152", "080442957X"}));
    });
    SetFileDialogs(nullptr);
    // The open dialog's title is recorded, which shows exactly one file dialog was shown.
    EXPECT_EQ(dialogs.Titles, QStringList({"Read Barcodes From Picture"}));
}

// Drags a picture over `target` and drops it there; whether the drop was taken.
bool Drop(QWidget& target, const QMimeData& data)
{
    // As in a real drag, the drop is only sent if the enter event was accepted; a refused enter
    // returns false without a drop.
    QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &drop);
    return drop.isAccepted();
}

// Sorted because barcodes read from one picture may come in any order.
QStringList SortedLines(const QPlainTextEdit& edit)
{
    QStringList lines = edit.toPlainText().split('\n');
    lines.sort();
    return lines;
}

TEST_F(OnlineQueryDialogTest, DroppedPicturesAreReadLikeChosenOnesAndLargeOnesAreRefused)
{
    QTemporaryDir folder;
    const QString books = folder.filePath("books.png");
    ASSERT_TRUE(BarcodePicture({"9780306406157", "9780804429573"}).save(books));
    const QString large = folder.filePath("large.png");
    QFile file(large);
    // Sized one byte over MaxBarcodePictureBytes; its contents are all zero and are never read,
    // because the size alone is enough to refuse it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(MaxBarcodePictureBytes + 1));
    file.close();
    Run([&](TfmOnlineQueryBook& form) {
        // The file dropped on the ISBN edit: the edit box does not get the file's name as text.
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(books)});
        // The file's barcodes go to the Multiple page, and the edit box neither takes the path as
        // text nor keeps anything.
        EXPECT_TRUE(Drop(*form.edISBN, files));
        EXPECT_EQ(form.edISBN->text(), "");
        EXPECT_EQ(form.pcCriteria->currentIndex(), 1);
        EXPECT_EQ(SortedLines(*form.mmISBN), QStringList({"0306406152", "080442957X"}));

        // A picture itself, as a browser drags one, onto the list.
        form.mmISBN->clear();
        QMimeData picture;
        // A 979 ISBN has no ISBN-10 form, so it stays as its 13 digits.
        picture.setImageData(BarcodePicture({"9791234567896"}));
        // QPlainTextEdit takes drag and drop events on its viewport, so the drop is sent there.
        EXPECT_TRUE(Drop(*form.mmISBN->viewport(), picture));
        EXPECT_EQ(form.mmISBN->toPlainText(), "9791234567896");

        QMimeData tooLarge;
        tooLarge.setUrls({QUrl::fromLocalFile(large)});
        // Dropped on the dialog itself. The drop is accepted, but the file is refused with the one
        // info message checked after Run.
        EXPECT_TRUE(Drop(form, tooLarge));
        // Text is no picture: the edit box takes it as ever.
        QMimeData text;
        text.setText("0306406152");
        EXPECT_TRUE(Drop(*form.edISBN, text));
        EXPECT_EQ(form.edISBN->text(), "0306406152");
    });
    ASSERT_EQ(Messages.Infos.size(), 1);
    EXPECT_EQ(Messages.Infos[0], large + " is larger than 50 MB; it is not read.");
}

TEST_F(OnlineQueryDialogTest, APictureOnTheClipboardIsPastedWithCtrlVOrPastePicture)
{
    QClipboard& clipboard = *QApplication::clipboard();
    Run([&](TfmOnlineQueryBook& form) {
        clipboard.setText("0306406152");
        // With only text on the clipboard, Paste Picture stays disabled.
        EXPECT_FALSE(form.btPastePicture->isEnabled());
        // Text pastes into the edit box as ever.
        form.edISBN->setFocus();
        QTest::keyClick(form.edISBN, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(form.edISBN->text(), "0306406152");

        form.edISBN->clear();
        clipboard.setImage(BarcodePicture({"9780804429573"}));
        EXPECT_TRUE(form.btPastePicture->isEnabled());
        // With a picture on the clipboard, Ctrl+V in the ISBN edit pastes the decoded ISBN-10
        // instead of text.
        QTest::keyClick(form.edISBN, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(form.edISBN->text(), "080442957X");

        form.edISBN->clear();
        form.btPastePicture->click();
        EXPECT_EQ(form.edISBN->text(), "080442957X");
    });
    // Cleared so the picture does not reach later tests.
    clipboard.clear();
}

// The camera window over frames a test shows.
class TFakeFrames : public TFrameSource {
public:
    // Running records whether the camera window started or stopped its frame source; the tests
    // check it.
    void Start() override { Running = true; }
    void Stop() override { Running = false; }
    // Shows `frame` and waits until it is decoded.
    void Show(TBarcodeCamera& camera, const QImage& frame)
    {
        // Sends the frame as a camera would and processes events for up to 10 s until the camera
        // has finished decoding it, so each Show sees the effect of its frame.
        emit FrameArrived(frame);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !camera.Decoding(); }, 10000));
    }
    bool Running = false;
};

// Replaces the camera check and the frame source factory with fakes. Frames points at the fake the
// camera window owns, through the unique_ptr the factory returns, so it is only valid while that
// window exists.
class CameraTest : public OnlineQueryDialogTest {
protected:
    TFakeFrames* Frames = nullptr;
    const std::function<bool()> SavedAvailable = TfmCameraScan::CameraAvailable;
    const std::function<std::unique_ptr<TFrameSource>()> SavedSource = TfmCameraScan::CreateFrameSource;

    void SetUp() override
    {
        OnlineQueryDialogTest::SetUp();
        TfmCameraScan::CameraAvailable = [] { return true; };
        TfmCameraScan::CreateFrameSource = [this] {
            auto frames = std::make_unique<TFakeFrames>();
            Frames = frames.get();
            return frames;
        };
    }
    void TearDown() override
    {
        TfmCameraScan::CameraAvailable = SavedAvailable;
        TfmCameraScan::CreateFrameSource = SavedSource;
        OnlineQueryDialogTest::TearDown();
    }
    // Runs `owner` and, when it opens the camera window, `camera` in that window.
    void OnCamera(const std::function<void(TfmCameraScan&)>& camera)
    {
        // Drives only the camera window; this replaces Run's hook, so it suits forms such as
        // TfmScanMode that open the camera window themselves.
        SetModalHook([camera](QDialog& dialog) {
            if (auto* window = dynamic_cast<TfmCameraScan*>(&dialog))
                camera(*window);
        });
    }
};

TEST_F(CameraTest, WithoutACameraTheCommandIsDisabled)
{
    // Goes back to the real check, which is only expected to say no on a machine without a camera;
    // otherwise the test is skipped.
    TfmCameraScan::CameraAvailable = SavedAvailable;
    if (!QMediaDevices::videoInputs().isEmpty())
        GTEST_SKIP() << "this machine has a camera";
    // Built directly, not shown modally, so its button can be checked without a hook.
    TfmScanMode scanMode(nullptr, *Root);
    EXPECT_FALSE(scanMode.btFromCamera->isEnabled());
    TfmCameraScan::CameraAvailable = [] { return true; };
    TfmScanMode withCamera(nullptr, *Root);
    EXPECT_TRUE(withCamera.btFromCamera->isEnabled());
}

TEST_F(CameraTest, TheIsbnTwoFramesAgreeOnGoesIntoTheIsbnEdit)
{
    const QImage book = BarcodePicture({"9780306406157"});
    bool shown = false;
    Run([&](TfmOnlineQueryBook& form) {
        ASSERT_TRUE(form.btFromCamera->isEnabled());
        // Set inside the query dialog's hook, this replaces it for the next modal dialog, the
        // camera window. dynamic_cast to a reference throws bad_cast if another dialog comes.
        SetModalHook([&](QDialog& dialog) {
            auto& window = dynamic_cast<TfmCameraScan&>(dialog);
            ASSERT_TRUE(Frames->Running);
            // A code counts once two frames agree on it. This EAN is read twice, but it only
            // changes the status line and the window stays open.
            Frames->Show(window.Camera(), BarcodePicture({"4006381333931"}));
            Frames->Show(window.Camera(), BarcodePicture({"4006381333931"}));
            // A grocery code is only shown: nothing goes to the dialog.
            EXPECT_TRUE(window.laStatus->text().startsWith("Sorry, 4006381333931 is not an ISBN barcode."));
            EXPECT_TRUE(window.isVisible());
            Frames->Show(window.Camera(), book);
            // After the first frame of the book, the preview already shows the picture, before the
            // second frame confirms the code.
            shown = !window.imView->pixmap().isNull();
            Frames->Show(window.Camera(), book);
            // On the Single page one ISBN is what was wanted: the window closes.
            EXPECT_FALSE(window.isVisible());
        });
        form.btFromCamera->click();
        EXPECT_EQ(form.edISBN->text(), "0306406152");
    });
    EXPECT_TRUE(shown);
    // The sorry text went only to the window's status line, not to a message.
    EXPECT_TRUE(Messages.Infos.isEmpty());
}

TEST_F(CameraTest, ScanModeTakesBookAfterBookUntilClosed)
{
    TfmScanMode form(nullptr, *Root);
    OnCamera([&](TfmCameraScan& window) {
        // Two equal frames per book. The window stays open after each book until Close is clicked.
        for (const char* code : {"9780306406157", "9780804429573"})
            for (int frame = 0; frame < 2; ++frame)
                Frames->Show(window.Camera(), BarcodePicture({code}));
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.laStatus->text(), "9780804429573: ISBN 080442957X");
        window.btClose->click();
        // Closing the window stops its frame source.
        EXPECT_FALSE(Frames->Running);
    });
    form.btFromCamera->click();
    ASSERT_EQ(form.lvScans->topLevelItemCount(), 2);
    // The newest scan is row 0, so the second book comes first; the older row is marked "New" in
    // column 2.
    EXPECT_EQ(form.lvScans->topLevelItem(0)->text(1), "080442957X");
    EXPECT_EQ(form.lvScans->topLevelItem(1)->text(2), "New");

    // Pictures dropped on scan mode become rows too.
    QMimeData picture;
    picture.setImageData(BarcodePicture({"9780140286786"}));
    EXPECT_TRUE(Drop(*form.lvScans->viewport(), picture));
    // The dropped picture becomes a new top row with its ISBN-10.
    EXPECT_EQ(form.lvScans->topLevelItem(0)->text(1), "0140286780");
}

TEST_F(OnlineQueryDialogTest, ClosingDuringASearchStopsItAndThenCloses)
{
    OnlyOpenLibrary();
    // The third field makes the server hold the answer back, as the stall case in tQueryEngine.cpp
    // shows, so the search waits.
    Server.On("/api/books", {200, {}, true});
    Criteria.ISBN = "0306406152";
    bool closedAtOnce = true;
    Run([&](TfmOnlineQueryBook& form) {
        // Fires 200 ms after the search starts. close() returns false then: the close is put off
        // while the search waits, yet by the time the Search click returns the search has been
        // stopped, the dialog is hidden and it has no results.
        QTimer::singleShot(200, &form, [&] { closedAtOnce = form.close(); });
        form.btSearch->click();
        EXPECT_FALSE(closedAtOnce);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.lvResults->topLevelItemCount(), 0);
    });
}

}  // namespace
