// "Print Details" and its print preview, driven by their components' names through their entry points:
// the templates on offer, the page set-up, printing with a PDF file standing in for the printer (or no
// printer at all), PDF copies, how many items the preview lays out, and its zoom tool, page choice and
// grid.

#include "app/cGatherixPrefs.h"
#include "app/cGlobal.h"
#include "app/fFormPlacement.h"
#include "book/cBookData.h"
#include "PdfPrinters.h"
#include "export/cPrintDetails.h"
#include "export/fPrintHTML.h"
#include "export/fPrintPreview.h"
#include "export/fSelectFields.h"
#include "platform/Messenger.h"
#include "platform/SettingsStore.h"
#include "views/cFolderTree.h"
#include "views/fDetails.h"
#include "views/fMain.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Find looks up a child by object name anywhere under the form and records a test failure naming
// the child when it is absent, but still returns the null pointer to the caller instead of
// stopping the test.
template <class T>
T* Find(QObject& form, const char* name)
{
    T* child = form.findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// PdfPages counts page objects by matching "/Type /Page" followed by any character but "s", so the
// "/Pages" tree node is left out; for example "/Type /Pages" plus three "/Type /Page\n" entries
// gives 3. Latin-1 maps every byte to one character, so binary content cannot break the text, and
// -1 for an unreadable file never equals an expected count.
int PdfPages(const QString& fileName)
{
    QFile pdf(fileName);
    if (!pdf.open(QIODevice::ReadOnly))
        return -1;
    return int(QString::fromLatin1(pdf.readAll()).count(QRegularExpression("/Type\\s*/Page[^s]")));
}

// Each test installs recording and file-writing hooks before any dialog opens and removes them
// afterwards, so dialogs report errors, print and ask for file names without a user.
class PrintDetailsDialogsTest : public ::testing::Test {
protected:
    TRecordingMessenger Messages;
    TPdfPrinters Printer;
    // File dialog answers are taken in queue order, one per dialog asked; the PDF test relies on
    // this to give a bad path first and then a good one.
    TQueuedFileDialogs Files;
    QTemporaryDir Folder;
    // Root owns the books; Items only lists the ones passed to the dialogs, so clearing Items does
    // not free any book.
    std::unique_ptr<TBookRoot> Root = TRootItem::New<TBookRoot>();
    TDataRefList Items;
    const QString Templates = QStringLiteral(TOMEKEEP_RESOURCES_DIR "/Templates/Print");

    // Prefs() is shared by every test, so erasing these sections keeps a stored template, zoom or
    // sort order from an earlier test from changing what a dialog starts with.
    void SetUp() override
    {
        SetMessenger(&Messages);
        SetPrinters(&Printer);
        SetFileDialogs(&Files);
        // The printed file lands in the temporary folder, so a test can check that nothing was
        // printed by checking that the file does not exist.
        Printer.FileName = Folder.filePath("printed.pdf");
        for (const QString& section : {TPrintDetailsSettings::Section, TPrintPreviewZoom::Section,
                                       TPrintDetailsSettings::SortFieldsKey(ikMain)})
            Prefs().Settings().EraseSection(section);
    }
    // The hooks point at this fixture's members, so they are cleared before those members are
    // destroyed.
    void TearDown() override
    {
        SetModalHook({});
        SetFileDialogs(nullptr);
        SetPrinters(nullptr);
        SetMessenger(nullptr);
    }
    // Titles are numbered from the running size of Items, not from i: AddBooks(3) then AddBooks(2,
    // "Late") gives "Book 1" to "Book 3", "Late 4" and "Late 5".
    void AddBooks(int count, const QString& prefix = QStringLiteral("Book"))
    {
        for (int i = 0; i < count; ++i) {
            auto* book = static_cast<TBook*>(Root->Items->NewItem());
            book->MainSection->Title = QStringLiteral("%1 %2").arg(prefix).arg(Items.Count() + 1);
            Items.Add(book);
        }
    }
    // A print template of the books `select` picks, a paragraph each, a new page every `perPage` books.
    QString WriteTemplate(const QString& select, int perPage)
    {
        // The file name depends only on perPage, so two templates with the same perPage share one
        // file, and the later call overwrites the earlier one.
        const QString path = Folder.filePath(QStringLiteral("Test%1.xsl").arg(perPage));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Every book at position 1 + k*perPage except the first gets page-break-before; with
        // perPage 2 and three books, only position 3 breaks, which gives two pages.
        file.write(
            QStringLiteral(R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html"/>
  <xsl:template match="/"><html><body>
    <xsl:for-each select="bookinfo/booklist/book[%1]">
      <p><xsl:if test="(position() - 1) mod %2 = 0 and position() > 1">
        <xsl:attribute name="style">page-break-before: always;</xsl:attribute></xsl:if>
        <xsl:value-of select="mainsection/title"/></p>
    </xsl:for-each></body></html></xsl:template>
</xsl:stylesheet>)")
                .arg(select)
                .arg(perPage)
                .toUtf8());
        return path;
    }
    // Runs "Print Details" on the books; `act` drives it, and then any dialog it opens.
    bool RunPrintDetails(const std::function<void(QDialog&)>& act, const QString& templates = QString())
    {
        // The hook is called for every modal dialog the run opens, including a sort dialog or a
        // preview opened from the first one; an empty templates argument means the resource
        // folder.
        SetModalHook(act);
        return PrintDetails(nullptr, *Root, Items, ikMain, templates.isEmpty() ? Templates : templates);
    }
    // Runs the print preview of the books through the template; `act` drives it.
    bool RunPreview(const QString& templatePath, const std::function<void(TfmPrintPreview&)>& act)
    {
        bool ran = false;
        SetModalHook([&](QDialog& dialog) {
            auto* preview = qobject_cast<TfmPrintPreview*>(&dialog);
            ASSERT_NE(preview, nullptr);
            ran = true;
            act(*preview);
        });
        // The layout comes from default settings, because SetUp erased the stored ones; the result
        // is true only when the preview prints.
        const bool print = PrintPreviewDetails(nullptr, *Root, Items, templatePath,
                                               TPrintDetailsSettings().PageLayout(QPageSize(QPageSize::A4)));
        EXPECT_TRUE(ran);
        return print;
    }
};

// Each case lists the stored template name (none, present, or no longer on disk), the folder
// searched, the names the list should show and the one chosen; an empty Chosen means no current
// item, with the three action buttons disabled.
TEST_F(PrintDetailsDialogsTest, OffersTheTemplatesOfTheFolderAndDropsAStoredOneThatIsGone)
{
    AddBooks(3);
    const QTemporaryDir empty;
    const struct {
        const char* Stored;
        QString Folder;
        QStringList Listed;
        QString Chosen;
    } cases[] = {
        {nullptr, Templates, {"Checklist.xsl", "Details.xsl"}, "Details.xsl"},
        {"Checklist.xsl", Templates, {"Checklist.xsl", "Details.xsl"}, "Checklist.xsl"},
        {"Gone.xsl", Templates, {"Checklist.xsl", "Details.xsl"}, ""},
        {nullptr, empty.path(), {}, ""},
    };
    for (const auto& c : cases) {
        // Erased for each case, so the template the previous case chose is not taken as the stored
        // one.
        Prefs().Settings().EraseSection(TPrintDetailsSettings::Section);
        if (c.Stored)
            Prefs().Settings().WriteString(TPrintDetailsSettings::Section, "Details Template", c.Stored);
        RunPrintDetails(
            [&](QDialog& dialog) {
                EXPECT_EQ(dialog.windowTitle(), "Print Details");
                auto* list = Find<QListWidget>(dialog, "lbTemplates");
                QStringList listed;
                for (int row = 0; row < list->count(); ++row)
                    listed << list->item(row)->text();
                EXPECT_EQ(listed, c.Listed);
                EXPECT_EQ(list->currentItem() ? list->currentItem()->text() : QString(), c.Chosen);
                for (const char* button : {"btPrint", "btPreview", "btSavePdf"})
                    EXPECT_EQ(Find<QPushButton>(dialog, button)->isEnabled(), !c.Chosen.isEmpty()) << button;
                EXPECT_EQ(Find<QLabel>(dialog, "laCount")->text(), "3 items selected");
                dialog.reject();
            },
            c.Folder);
        // The default "?" tells a missing key apart from an empty value: a stored name that is
        // gone is expected to be overwritten with an empty name, not just left in place.
        EXPECT_EQ(Prefs().Settings().ReadString(TPrintDetailsSettings::Section, "Details Template", "?"),
                  c.Chosen)
            << (c.Stored ? c.Stored : "(none stored)");
    }
}

// The margins answered in millimetres are expected to be stored in hundredths of a millimetre, 10
// mm as 1000, and landscape as orientation 1.
TEST_F(PrintDetailsDialogsTest, PageSetupShowsTheMarginsInMillimetresAndKeepsWhatItGives)
{
    AddBooks(1);
    Printer.PageSetupAnswer = QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape,
                                          QMarginsF(10, 15, 20, 25), QPageLayout::Millimeter);
    RunPrintDetails([&](QDialog& dialog) {
        Find<QPushButton>(dialog, "btPageSetup")->click();
        // The first set-up is asked with the defaults of the erased settings: A4 with 20 mm on
        // every side.
        EXPECT_EQ(Printer.PageSetupAsked.margins(QPageLayout::Millimeter), QMarginsF(20, 20, 20, 20));
        EXPECT_EQ(Printer.PageSetupAsked.pageSize().id(), QPageSize::A4);
        // Margins that leave no room are refused, and what was set stays.
        const QPageLayout set = *Printer.PageSetupAnswer;
        // A6 is 105 mm wide, so 50 mm on the left and on the right leave 5 mm for the text, which
        // the dialog is expected to refuse.
        Printer.PageSetupAnswer = QPageLayout(QPageSize(QPageSize::A6), QPageLayout::Portrait,
                                              QMarginsF(50, 10, 50, 10), QPageLayout::Millimeter);
        Find<QPushButton>(dialog, "btPageSetup")->click();
        EXPECT_EQ(Messages.Errors, QStringList("The margins leave no room on the page."));
        // The second set-up was asked with the first answer's margins, showing that the refused
        // layout was not kept.
        EXPECT_EQ(Printer.PageSetupAsked.margins(QPageLayout::Millimeter),
                  set.margins(QPageLayout::Millimeter));
        dialog.reject();
    });
    const TPrintDetailsSettings stored = TPrintDetailsSettings::Read(Prefs().Settings());
    EXPECT_EQ(stored.MarginLeft, 1000);
    EXPECT_EQ(stored.MarginTop, 1500);
    EXPECT_EQ(stored.MarginRight, 2000);
    EXPECT_EQ(stored.MarginBottom, 2500);
    EXPECT_EQ(stored.Orientation, 1);
}

TEST_F(PrintDetailsDialogsTest, PrintGoesToThePrinterOrSaysThereIsNone)
{
    AddBooks(3);
    Printer.Present = false;
    // With no printer, Print is expected to report an error, leave the dialog open and make the
    // run return false; the hook then has to close the dialog itself.
    EXPECT_FALSE(RunPrintDetails([&](QDialog& dialog) {
        Find<QPushButton>(dialog, "btPrint")->click();
        EXPECT_TRUE(dialog.isVisible());
        dialog.reject();
    }));
    EXPECT_EQ(Messages.Errors,
              QStringList("No printer found on your system; Please install a printer first."));
    EXPECT_FALSE(QFile::exists(Printer.FileName));

    Printer.Present = true;
    Messages.Reset();
    // With a printer, a single Print click is expected to close the dialog on its own and make the
    // run return true.
    EXPECT_TRUE(RunPrintDetails([&](QDialog& dialog) { Find<QPushButton>(dialog, "btPrint")->click(); }));
    EXPECT_EQ(Messages.Errors, QStringList());
    EXPECT_EQ(PdfPages(Printer.FileName), 3);  // a page a book
}

TEST_F(PrintDetailsDialogsTest, PrintFromThePreviewPrintsEveryItemAndClosesTheDialog)
{
    AddBooks(7);
    int previewed = 0;
    // One hook serves three dialogs, so it dispatches on type: in the main dialog it opens the
    // sort dialog, which it cancels, and then the preview, whose Print action is expected to print
    // and to close both dialogs.
    EXPECT_TRUE(RunPrintDetails([&](QDialog& dialog) {
        if (auto* preview = qobject_cast<TfmPrintPreview*>(&dialog)) {
            previewed = preview->PageCount();
            Find<QAction>(*preview, "acPrint")->trigger();
        } else if (auto* sort = qobject_cast<TfmSelectFieldsBase*>(&dialog)) {
            EXPECT_TRUE(sort->windowTitle().endsWith("for printing")) << qPrintable(sort->windowTitle());
            sort->reject();
        } else {
            Find<QPushButton>(dialog, "btSortFields")->click();
            Find<QPushButton>(dialog, "btPreview")->click();
        }
    }));
    EXPECT_EQ(previewed, 5);                   // the preview stops at five pages
    EXPECT_EQ(PdfPages(Printer.FileName), 7);  // the print has them all
}

TEST_F(PrintDetailsDialogsTest, PdfCopyIsWrittenWholeOrNotAtAll)
{
    AddBooks(2);
    // The bad path names a folder that does not exist, so writing there has to fail.
    const QString bad = Folder.filePath("missing/details.pdf");
    const QString good = Folder.filePath("details.pdf");
    // The first save is given the bad path and the second the good one, in that order.
    Files.Answers = {bad, good};
    RunPrintDetails([&](QDialog& dialog) {
        Find<QPushButton>(dialog, "btSavePdf")->click();
        EXPECT_EQ(Messages.Errors.size(), 1);
        EXPECT_FALSE(QFile::exists(bad));
        Find<QPushButton>(dialog, "btSavePdf")->click();
        dialog.reject();
    });
    EXPECT_EQ(PdfPages(good), 2);

    // A template that gives no page writes nothing and says so.
    Messages.Reset();
    const QString none = Folder.filePath("none.pdf");
    TPrintProcess job;
    // "false()" selects no book, so the transform gives a body without content.
    const QString error = job.SaveAsPdf(WriteTemplate("false()", 1), *Root, Items,
                                        TPrintDetailsSettings().PageLayout(QPageSize(QPageSize::A4)), none);
    EXPECT_TRUE(error.contains("produced no page")) << qPrintable(error);
    EXPECT_FALSE(QFile::exists(none));
}

TEST_F(PrintDetailsDialogsTest, PreviewLaysOutEnoughItemsForFivePagesAndSaysWhenThereIsNone)
{
    // Books are plain titles and Late adds that many titles starting with "Late"; Items and Pages
    // are what the preview is expected to lay out and show.
    const struct {
        const char* Select;
        int PerPage, Books, Late, Items, Pages;
    } cases[] = {
        {"true()", 2, 3, 0, 3, 2},     // every item, fewer pages
        {"true()", 5, 100, 0, 25, 5},  // 5 items give 1 page: then 25, which give 5
        {"starts-with(mainsection/title, 'Late')", 1, 40, 2, 42, 2},  // the first items give nothing
        {"false()", 1, 30, 0, 30, 0},                                 // nothing at all
    };
    for (const auto& c : cases) {
        // Items is cleared before the books are freed, so it never lists a freed book.
        Items.Clear();
        Root->Items->FreeAll();
        AddBooks(c.Books);
        AddBooks(c.Late, QStringLiteral("Late"));
        const QString path = WriteTemplate(c.Select, c.PerPage);
        // Closing with acClose, even when pages exist, is expected to make the preview return
        // false.
        EXPECT_FALSE(RunPreview(path, [&](TfmPrintPreview& preview) {
            EXPECT_EQ(preview.ItemsShown(), c.Items) << c.Select << " " << c.Books;
            EXPECT_EQ(preview.PageCount(), c.Pages) << c.Select << " " << c.Books;
            EXPECT_EQ(Find<QLabel>(preview, "laPage")->text(),
                      c.Pages ? QStringLiteral("Page 1 of %1").arg(c.Pages)
                              : QStringLiteral("The print template produced no page."));
            EXPECT_EQ(Find<QAction>(preview, "acPrint")->isEnabled(), c.Pages > 0);
            Find<QAction>(preview, "acClose")->trigger();
        }));
    }
}

TEST_F(PrintDetailsDialogsTest, PreviewOfATemplateThatFailsOrOfAPageWithoutRoomIsNotShown)
{
    AddBooks(2);
    const QString broken = Folder.filePath("Broken.xsl");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The stylesheet's start tag is never closed, so the template cannot be parsed.
    file.write("<xsl:stylesheet version=\"1.0\"");
    file.close();
    // The same A6 layout with 100 mm of side margins that Page Setup refuses.
    const QPageLayout crowded(QPageSize(QPageSize::A6), QPageLayout::Portrait, QMarginsF(50, 10, 50, 10),
                              QPageLayout::Millimeter);
    const struct {
        QString Template;
        QPageLayout Layout;
        QString Error;
    } cases[] = {
        {broken, TPrintDetailsSettings().PageLayout(QPageSize(QPageSize::A4)),
         QStringLiteral("The print template %1 could not be applied.").arg(broken)},
        {Templates + "/Details.xsl", crowded, "The margins leave no room on the page."},
    };
    // In both cases no dialog is expected to open, the call returns false and exactly one error is
    // reported.
    for (const auto& c : cases) {
        Messages.Reset();
        bool shown = false;
        // The hook only records that a dialog was opened, so a preview that opens by mistake does
        // not block the test.
        SetModalHook([&](QDialog&) { shown = true; });
        EXPECT_FALSE(PrintPreviewDetails(nullptr, *Root, Items, c.Template, c.Layout));
        EXPECT_FALSE(shown);
        EXPECT_EQ(Messages.Errors, QStringList(c.Error));
    }
}

TEST_F(PrintDetailsDialogsTest, ZoomToolEnlargesByHalfAndTheListSaysCustom)
{
    AddBooks(3);
    const QString details = Templates + QStringLiteral("/Details.xsl");
    RunPreview(details, [&](TfmPrintPreview& preview) {
        auto* zoom = Find<QComboBox>(preview, "cbZoom");
        auto* percent = Find<QLabel>(preview, "laZoom");
        auto* pages = Find<QWidget>(preview, "pbPages");
        // With the zoom setting erased, the preview starts at Fit To Page.
        EXPECT_EQ(zoom->currentText(), "Fit To Page");

        preview.ChooseZoom(zoom->findText("100%"));
        EXPECT_DOUBLE_EQ(preview.Factor(), 1.0);
        EXPECT_EQ(percent->text(), "100%");
        QTest::mouseClick(pages, Qt::LeftButton, {}, pages->rect().center());
        EXPECT_DOUBLE_EQ(preview.Factor(), 1.5);
        EXPECT_EQ(zoom->currentText(), "Custom");
        EXPECT_EQ(percent->text(), "150%");
        QTest::mouseClick(pages, Qt::RightButton, {}, pages->rect().center());
        EXPECT_DOUBLE_EQ(preview.Factor(), 1.0);

        // Two pages side by side fit the page; another zoom shows one page again.
        Find<QAction>(preview, "acTwoPages")->trigger();
        EXPECT_EQ(preview.PagesShown(), 2);
        EXPECT_EQ(zoom->currentText(), "Fit To Page");
        preview.ChooseZoom(zoom->findText("50%"));
        EXPECT_EQ(preview.PagesShown(), 1);
        Find<QAction>(preview, "acNextPage")->trigger();
        // With three books and Details.xsl the preview has three pages.
        EXPECT_EQ(Find<QLabel>(preview, "laPage")->text(), "Page 2 of 3");
        preview.reject();
    });
    // The zoom choice is kept for the next preview.
    EXPECT_EQ(Prefs().Settings().ReadInteger(TPrintPreviewZoom::Section, "Zoom Factor", -1),
              int(TPrintPreviewZoom::Names().indexOf("50%")));
}

TEST_F(PrintDetailsDialogsTest, GridDrawsSilverLinesEveryInchOrCentimetre)
{
    AddBooks(1);
    RunPreview(Templates + QStringLiteral("/Details.xsl"), [&](TfmPrintPreview& preview) {
        // At 100%, one inch on the page is dpi pixels on screen, so grid lines lie dpi pixels
        // apart for inches or dpi/2.54 for centimetres.
        preview.ChooseZoom(int(TPrintPreviewZoom::Names().indexOf("100%")));
        auto* pages = Find<QWidget>(preview, "pbPages");
        const double dpi = preview.logicalDpiX();
        // Near the page's bottom edge, below the text, an inch (or a centimetre) in from the left: whether
        // a pixel there, give or take one for rounding, is silver.
        const QSizeF inches = preview.Document().PageLayout().fullRect(QPageLayout::Inch).size();
        const auto silver = [&](double step) {
            const QImage shot = pages->grab().toImage();
            // This assumes the page is centred in the grabbed widget: A4 is about 8.27 in wide,
            // which is 794 px at 96 dpi, so in a 1000 px shot left is 103 and the first inch line
            // is near x 199.
            const int left = (shot.width() - qRound(inches.width() * dpi)) / 2;
            // Six pixels above the page's bottom edge lies below the text of a single book, so
            // only a grid line can make that pixel silver.
            const int bottom = (shot.height() + qRound(inches.height() * dpi)) / 2 - 6;
            for (int dx = -1; dx <= 1; ++dx)
                if (shot.pixelColor(left + qRound(step) + dx, bottom) == QColor(192, 192, 192))
                    return true;
            return false;
        };
        // Before the grid is turned on, the inch mark is not silver; after it is turned on, the
        // inch mark is silver and the centimetre mark is not.
        EXPECT_FALSE(silver(dpi));
        Find<QAction>(preview, "acGrid")->trigger();
        EXPECT_TRUE(silver(dpi));
        EXPECT_FALSE(silver(dpi / 2.54));
        auto* units = Find<QComboBox>(preview, "cbUnits");
        units->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, so the signal is emitted by hand to make the
        // preview switch to centimetres.
        emit units->activated(1);
        EXPECT_TRUE(silver(dpi / 2.54));
        preview.reject();
    });
}

TEST_F(PrintDetailsDialogsTest, MainWindowPrintsTheDetailsOfTheSelectionTheCollectionOrTheCurrentBook)
{
    // Both preferences are set before the window is built so that they apply at its start.
    Prefs().NrDaysBetweenUpdateChecks = -1;
    Prefs().Settings().EraseSection(QStringLiteral("fmMain"));
    AddBooks(4);
    // The window works from the loaded collection, not from Items.
    Items.Clear();
    const QString file = Folder.filePath("books.tmk");
    ASSERT_TRUE(Root->SaveToFile(file));
    ASSERT_TRUE(Root->LoadFromFile(file));
    // Root is moved into the window and is null from here on.
    TfmMain window(std::move(Root));
    window.show();
    window.Folders().ResetView();

    auto* details = Find<QMenu>(window, "miPrintDetails");
    ASSERT_NE(details, nullptr);
    EXPECT_TRUE(details->menuAction()->isVisible());
    QStringList entries;
    for (QAction* action : details->actions())
        entries << action->text();
    EXPECT_EQ(entries, (QStringList{"&Selected Items...", "&Entire Collection..."}));

    auto* selected = Find<QAction>(window, "acPrintDetailsReportOfSelectedItems");
    auto* list = Find<QTreeView>(window, "lvMain");
    // The selected-items command is expected to be enabled only while the list has a selection.
    list->clearSelection();
    EXPECT_FALSE(selected->isEnabled());
    list->selectAll();
    EXPECT_TRUE(selected->isEnabled());

    QAction* printBook = window.findChild<TfmDetails*>()->PrintAction();
    EXPECT_TRUE(printBook->isVisible());
    const struct {
        QAction* Command;
        const char* Count;
    } commands[] = {{selected, "4 items selected"},
                    {Find<QAction>(window, "acPrintDetailsReportOfCollection"), "4 items selected"},
                    {printBook, "1 items selected"}};
    for (const auto& c : commands) {
        QString shown;
        SetModalHook([&](QDialog& dialog) {
            EXPECT_NE(qobject_cast<TfmPrintHTML*>(&dialog), nullptr);
            shown = Find<QLabel>(dialog, "laCount")->text();
            dialog.reject();
        });
        c.Command->trigger();
        EXPECT_EQ(shown, c.Count) << qPrintable(c.Command->objectName());
    }
}

}  // namespace
