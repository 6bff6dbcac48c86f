// The online query dialog driven through its execute routine: the first display, the update mode, a
// search with one hit taken with Add, Add Another, the ISBN edit, a batch on the Multiple page, scans,
// and closing while a search waits for its answer.

#include "app/cGlobal.h"
#include "app/fFormPlacement.h"
#include "book/cBookData.h"
#include "online/OnlineTestSupport.h"
#include "online/cCueCat.h"
#include "online/cOnlineQuery.h"
#include "online/fOnlineQueryBook.h"
#include "platform/Messenger.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

static void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// EAN-13 barcodes side by side, as the barcode library draws them.
QImage TestPicture(const QStringList& codes)
{
    QImage picture(340 * int(codes.size()), 140, QImage::Format_Grayscale8);
    picture.fill(255);
    for (int i = 0; i < codes.size(); ++i) {
        const ZXing::BitMatrix bits = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::EAN13)
                                          .setMargin(10)
                                          .encode(codes[i].toStdString(), 300, 120);
        for (int y = 0; y < bits.height(); ++y)
            for (int x = 0; x < bits.width(); ++x)
                picture.scanLine(y)[340 * i + x] = bits.get(x, y) ? 0 : 255;
    }
    return picture;
}

class OnlineQueryDialogTest : public ::testing::Test {
protected:
    TLoopbackServer Server;
    TRecordingMessenger Messages;
    std::unique_ptr<TBookRoot> Root = TRootItem::New<TBookRoot>();
    TBookSearchCriteria Criteria;
    TfmOnlineQueryBase::TRequest Request;
    const std::function<TOnlineContext()> Saved = TfmOnlineQueryBook::OnlineContext;

    void SetUp() override
    {
        SetMessenger(&Messages);
        ClearSettings();
        QFile::remove(BatchListPath());
        // Only Open Library is asked, and it is asked here.
        SetSourceSetting("Open Library", "BaseURL", Server.BaseURL());
        SetSourceSetting("Open Library", "MinInterval", "0");
        Prefs().Settings().WriteBool(TOnlineQuery::Section, "Open Edit Form", false);
        Request.Criteria = &Criteria;
        TfmOnlineQueryBook::OnlineContext = [] { return TestContext(); };
    }
    void TearDown() override
    {
        TfmOnlineQueryBook::OnlineContext = Saved;
        SetModalHook({});
        SetMessenger(nullptr);
        ClearSettings();
    }
    static void ClearSettings()
    {
        for (const QString& section : Prefs().Settings().SubSections(TOnlineQuery::Section))
            Prefs().Settings().EraseSection(TOnlineQuery::Section + QLatin1Char('\\') + section);
        Prefs().Settings().EraseSection(TOnlineQuery::Section);
    }
    void OnlyOpenLibrary()
    {
        for (const char* other : {"Google Books", "Library of Congress (SRU)"})
            Prefs().Settings().WriteBool(QStringLiteral("OnlineQuery\\") + other, "Selected", false);
    }
    void Answer(const QString& isbn, const QString& title)
    {
        Server.On("/api/books?bibkeys=ISBN:" + isbn.toUtf8(),
                  {200, "{\"ISBN:" + isbn.toUtf8() + "\": {\"title\": \"" + title.toUtf8() + "\"}}"});
    }
    bool Run(const std::function<void(TfmOnlineQueryBook&)>& hook)
    {
        SetModalHook([hook](QDialog& dialog) {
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
        TfmOnlineQueryBase::OpenUrl = [&](const QUrl& url) { opened << url; };
        form.btView->click();
        TfmOnlineQueryBase::OpenUrl = open;
        EXPECT_EQ(opened, QList<QUrl>({QUrl(Server.BaseURL() + "/isbn/0306406152")}));
        form.btAdd->click();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(Titles(), QStringList({"Measuring"}));

        form.edISBN->setText("978-0-8044-2957-3");
        form.edISBNExit();
        EXPECT_EQ(form.edISBN->text(), "080442957X");
        form.btSearch->click();
        form.btAdd->click();
        EXPECT_EQ(Titles(), QStringList({"Measuring", "Second"}));
        form.ckBatch->setChecked(false);
    });
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(Request.Changed);
    ASSERT_NE(Request.Item, nullptr);
    EXPECT_EQ(static_cast<TBook*>(Request.Item)->Main().Title, "Second");
}

TEST_F(OnlineQueryDialogTest, ABatchLeavesTheLinesWithoutHitsAndKeepsThemForNextTime)
{
    OnlyOpenLibrary();
    Answer("0306406152", "Measuring");
    Server.On("/api/books?bibkeys=ISBN:0000000019", {200, "{}"});
    Answer("080442957X", "Second");
    ASSERT_TRUE(SaveBatchList(BatchListPath(), {"978-0-306-40615-7", "0000000019"}));
    Request.Multiple = true;
    Run([](TfmOnlineQueryBook& form) {
        EXPECT_EQ(form.pcCriteria->currentIndex(), 1);
        EXPECT_EQ(form.mmISBN->toPlainText(), "978-0-306-40615-7\n0000000019");
        // A scan on this page joins the list.
        form.TakeScan(ReadBarcodeDigits("9780804429573"));
        form.btSearch->click();
        EXPECT_EQ(form.mmISBN->toPlainText(), "0000000019");
        EXPECT_EQ(form.laProgress->text(), "ISBN 3 of 3");
        EXPECT_TRUE(form.mmQueryLog->toPlainText().endsWith("2 added, 0 updated, 1 not found"));
    });
    EXPECT_EQ(Titles(), QStringList({"Measuring", "Second"}));
    EXPECT_EQ(LoadBatchList(BatchListPath()), QStringList({"0000000019"}));
}

TEST_F(OnlineQueryDialogTest, ScansLandInTheIsbnEditOrGetTheSorryMessage)
{
    Run([this](TfmOnlineQueryBook& form) {
        EXPECT_TRUE(form.TakeScan(ReadCueCatScan(".C3nZC3nZC3n2ChnWENz7DxnY.cGen.ENr7C3z0CNj3Dhj1EW.\r")));
        EXPECT_EQ(form.edISBN->text(), "057114716X");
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
    ASSERT_TRUE(TestPicture({"9780306406157", "9780804429573"}).save(file));
    TQueuedFileDialogs dialogs;
    dialogs.Answers << file;
    SetFileDialogs(&dialogs);
    Run([](TfmOnlineQueryBook& form) {
        form.btFromPicture->click();
        EXPECT_EQ(form.pcCriteria->currentIndex(), 1);
        QStringList lines = form.mmISBN->toPlainText().split('\n');
        lines.sort();
        EXPECT_EQ(lines, QStringList({"0306406152", "080442957X"}));
    });
    SetFileDialogs(nullptr);
    EXPECT_EQ(dialogs.Titles, QStringList({"Read Barcodes From Picture"}));
}

TEST_F(OnlineQueryDialogTest, ClosingDuringASearchStopsItAndThenCloses)
{
    OnlyOpenLibrary();
    Server.On("/api/books", {200, {}, true});
    Criteria.ISBN = "0306406152";
    bool closedAtOnce = true;
    Run([&](TfmOnlineQueryBook& form) {
        QTimer::singleShot(200, &form, [&] { closedAtOnce = form.close(); });
        form.btSearch->click();
        EXPECT_FALSE(closedAtOnce);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.lvResults->topLevelItemCount(), 0);
    });
}

}  // namespace
