// The "Print List" dialog and the report preview, driven by their components' names through their entry
// points: header-click sorting, dragged widths in the report and the settings, paging keys and zoom, and
// printing with a PDF file standing in for the printer, or with no printer at all.

#include "PdfPrinters.h"
#include "app/cGatherixPrefs.h"
#include "app/cGlobal.h"
#include "app/fFormPlacement.h"
#include "book/cBookData.h"
#include "export/cPrintList.h"
#include "export/fPreview.h"
#include "export/fPrintList.h"
#include "export/fPrinter.h"
#include "model/cData_FieldRefs.h"
#include "platform/Messenger.h"
#include "platform/SettingsStore.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Find looks up a widget by object name under the form and records a failure naming it when
// absent, returning the null pointer either way.
template <class T>
T* Find(QWidget& form, const char* name)
{
    T* widget = form.findChild<T*>(QLatin1String(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

class PrintDialogsTest : public ::testing::Test {
protected:
    TRecordingMessenger Messages;
    TPdfPrinters Printer;
    TQueuedFileDialogs Files;
    QTemporaryDir Folder;
    std::unique_ptr<TBookRoot> Root = TRootItem::New<TBookRoot>();

    void SetUp() override
    {
        SetMessenger(&Messages);
        SetPrinters(&Printer);
        SetFileDialogs(&Files);
        Printer.FileName = Folder.filePath("printed.pdf");
        // Only the list report section is erased; column widths and sort order stored by an
        // earlier test would otherwise carry over.
        Prefs().Settings().EraseSection(TListReportSettings::Section);
        // The titles are stored out of order, so sorting by the header gives a visible change in
        // both directions.
        for (const char* title : {"Cedar", "Aspen", "Birch"}) {
            auto* book = static_cast<TBook*>(Root->Items->NewItem());
            book->MainSection->Title = QLatin1String(title);
        }
    }
    void TearDown() override
    {
        SetModalHook({});
        SetFileDialogs(nullptr);
        SetPrinters(nullptr);
        SetMessenger(nullptr);
    }
    // Runs the dialog on every book; `act` drives it while it is open.
    void RunPrintList(const std::function<void(TfmPrintListBase&)>& act)
    {
        bool ran = false;
        SetModalHook([&](QDialog& dialog) {
            if (auto* form = qobject_cast<TfmPrintListBase*>(&dialog); form && !ran) {
                ran = true;
                act(*form);
            }
        });
        PrintList(nullptr, *Root, *Root->Items, ikMain);
        EXPECT_TRUE(ran);
    }
    // Reads the display text of one column in the order the view's model holds the rows.
    static QStringList Column(QTreeView& list, int column)
    {
        QStringList texts;
        for (int row = 0; row < list.model()->rowCount(); ++row)
            texts << list.model()->index(row, column).data().toString();
        return texts;
    }
};

TEST_F(PrintDialogsTest, HeaderClicksSortAndDraggedWidthsPrintAndAreKept)
{
    int titleColumn = -1;
    RunPrintList([&](TfmPrintListBase& form) {
        auto* list = Find<QTreeView>(form, "lvList");
        for (int c = 0; c < list->model()->columnCount(); ++c)
            if (list->model()->headerData(c, Qt::Horizontal).toString() == "Title")
                titleColumn = c;
        ASSERT_GE(titleColumn, 0);
        EXPECT_EQ(Find<QLabel>(form, "laCount")->text(), "3 items to be printed");
        // The first click is expected to sort ascending and a second click on the same header
        // descending.
        form.HeaderClicked(titleColumn);
        EXPECT_EQ(Column(*list, titleColumn), QStringList({"Aspen", "Birch", "Cedar"}));
        form.HeaderClicked(titleColumn);
        EXPECT_EQ(Column(*list, titleColumn), QStringList({"Cedar", "Birch", "Aspen"}));

        const int width = list->header()->sectionSize(titleColumn);
        list->header()->resizeSection(titleColumn, 2 * width);
        // A report built after the drag takes the dragged width.
        EXPECT_EQ(form.MakeReport()->Columns().at(titleColumn).Width, 2 * width);
        form.reject();
    });
    // Closing keeps the width and the sort order for the next report.
    TPrintListSession next(*Root, *Root->Items, ikMain);
    next.Load(Prefs().Settings());
    // The width is compared with twice the field's default width, so the column is expected to
    // open at that default.
    EXPECT_EQ(next.Columns.Column(titleColumn)->Width, 2 * Root->FieldByID(bfTitle)->DefaultWidth);
    ASSERT_EQ(next.Sort.Count(), 1);
    // The descending sort is kept as order -1.
    EXPECT_EQ(next.Sort.Sort(0)->Order, -1);
}

TEST_F(PrintDialogsTest, PrintGoesToThePrinterOrSaysThereIsNone)
{
    Printer.Present = false;
    RunPrintList([&](TfmPrintListBase& form) {
        Find<QPushButton>(form, "btPrint")->click();
        EXPECT_TRUE(form.isVisible());  // the dialog stays open
        form.reject();
    });
    EXPECT_EQ(Messages.Errors,
              QStringList("No printer found on your system; Please install a printer first."));
    // Setups stays 0, so no printer set-up is started when no printer exists.
    EXPECT_EQ(Printer.Setups, 0);
    EXPECT_FALSE(QFile::exists(Printer.FileName));

    Printer.Present = true;
    Messages.Reset();
    RunPrintList([&](TfmPrintListBase& form) { Find<QPushButton>(form, "btPrint")->click(); });
    EXPECT_EQ(Messages.Errors, QStringList());
    QFile printed(Printer.FileName);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    // Only the PDF header is checked here, not the pages.
    EXPECT_TRUE(printed.readAll().startsWith("%PDF"));
}

TEST_F(PrintDialogsTest, PdfThatCannotBeWrittenGivesAnErrorAndNoFile)
{
    const QString bad = Folder.filePath("missing/list.pdf");
    const QString good = Folder.filePath("list.pdf");
    Files.Answers = {bad, good};
    RunPrintList([&](TfmPrintListBase& form) {
        Find<QPushButton>(form, "btSavePdf")->click();
        EXPECT_EQ(Messages.Errors.size(), 1);
        EXPECT_FALSE(QFile::exists(bad));
        Find<QPushButton>(form, "btSavePdf")->click();
        EXPECT_TRUE(QFile::exists(good));
        form.reject();
    });
}

// Two hundred more books make the report run to at least three pages, so the paging keys can move
// in both directions.
TEST_F(PrintDialogsTest, PreviewPagesWithTheKeysAndZooms)
{
    for (int i = 0; i < 200; ++i)
        static_cast<TBook*>(Root->Items->NewItem())->MainSection->Title = QString::number(i);
    RunPrintList([&](TfmPrintListBase& form) {
        SetModalHook([&](QDialog& dialog) {
            auto* preview = qobject_cast<TfmPreview*>(&dialog);
            ASSERT_NE(preview, nullptr);
            EXPECT_EQ(preview->windowTitle(), "Preview of report \"Quorvane Tomekeep\"");
            const int pages = preview->PageCount();
            ASSERT_GE(pages, 3);
            auto* page = Find<QLabel>(dialog, "laPage");
            EXPECT_EQ(page->text(), QStringLiteral("   Page 1 of %1").arg(pages));
            EXPECT_EQ(preview->Zoom(), TPreviewZoom::PageWidth);

            const struct {
                Qt::Key Key;
                Qt::KeyboardModifiers Modifiers;
                int Page;
            } keys[] = {
                {Qt::Key_PageDown, Qt::NoModifier, 2},     {Qt::Key_PageDown, Qt::ControlModifier, pages},
                {Qt::Key_PageDown, Qt::NoModifier, pages}, {Qt::Key_PageUp, Qt::NoModifier, pages - 1},
                {Qt::Key_Home, Qt::NoModifier, 1},         {Qt::Key_End, Qt::NoModifier, pages},
                {Qt::Key_PageUp, Qt::ControlModifier, 1}};
            for (const auto& key : keys) {
                QTest::keyClick(&dialog, key.Key, key.Modifiers);
                EXPECT_EQ(preview->Page(), key.Page) << key.Key;
            }
            EXPECT_EQ(page->text(), QStringLiteral("   Page 1 of %1").arg(pages));

            preview->SetZoom(TPreviewZoom::Actual);
            // At actual size the page is drawn at the screen's dpi.
            EXPECT_EQ(preview->PageDpi(), preview->logicalDpiX());
            preview->SetZoom(TPreviewZoom::Fit);
            const QSize paper = Find<QWidget>(dialog, "pbPage")->size();
            const QSize room = Find<QWidget>(dialog, "sbPage")->size();
            // At Fit, the page's height has to fit inside its scroll area.
            EXPECT_LE(paper.height(), room.height());
            dialog.reject();
        });
        Find<QPushButton>(form, "btPreview")->click();
        form.reject();
    });
}

}  // namespace
