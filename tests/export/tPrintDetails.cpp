// Details printing without a window: how many items the preview tries (also for a template that gives no
// page), the default template's pages and margins, and the print job on a PDF device.

#include "book/cBookData.h"
#include "export/cPrintDetails.h"
#include "platform/Messenger.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class PrintDetailsTest : public ::testing::Test {
protected:
    std::unique_ptr<TBookRoot> Root = TRootItem::New<TBookRoot>();
    TDataRefList Items;
    QTemporaryDir Folder;
    // The template comes from the resources folder that the build defines.
    const QString DetailsTemplate = QStringLiteral(TOMEKEEP_RESOURCES_DIR "/Templates/Print/Details.xsl");

    // Titles are numbered from the list's length, so the two "Late" books added after 40 others
    // become "Late 41" and "Late 42".
    void AddBooks(int count, const QString& prefix = QStringLiteral("Book"))
    {
        for (int i = 0; i < count; ++i) {
            auto* book = static_cast<TBook*>(Root->Items->NewItem());
            book->MainSection->Title = QStringLiteral("%1 %2").arg(prefix).arg(Items.Count() + 1);
            Items.Add(book);
        }
    }
    // The default details settings applied to A4. Every document in these tests uses this layout.
    QPageLayout Layout() const { return TPrintDetailsSettings().PageLayout(QPageSize(QPageSize::A4)); }
    // Counts page objects the same way as for the list report. A file that cannot be opened reads
    // as empty and counts as 0 pages.
    static int PdfPages(const QString& fileName)
    {
        QFile pdf(fileName);
        pdf.open(QIODevice::ReadOnly);
        return QString::fromLatin1(pdf.readAll()).count(QRegularExpression("/Type\\s*/Page[^s]"));
    }
};

TEST(PreviewItemCount, GrowsUntilFivePagesOrEveryItem)
{
    const struct {
        int Tried, Pages, Total, Next;
    } cases[] = {
        {5, 1, 100, 25},  // 5 x 5 / 1
        {25, 5, 100, 0},  // more than four pages
        {3, 2, 3, 0},     // every item
        {5, 2, 100, 10},  // 5 / 2 = 2.5 rounds to 2
        {5, 3, 100, 10},  // at least twice as many
        {5, 4, 8, 8},     // never more than there are
        {5, 0, 100, 25},  // a template that gave no page: no division by zero
        {5, 0, 5, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NextPreviewItemCount(c.Tried, c.Pages, c.Total), c.Next)
            << c.Tried << " items, " << c.Pages << " pages, of " << c.Total;
}

TEST(PrintPreviewZoom, ListFitsAndZoomToolLimits)
{
    TPrintPreviewZoom zoom;
    // A 10 × 5 inch page at 100 dots an inch needs 1000 × 500 pixels, so both fit modes give a
    // factor of 1.0 in this room.
    const QSizeF room(1020, 520), page(10, 5);  // 1000 x 500 pixels of room at 100 dots an inch
    const struct {
        const char* Entry;
        double Factor;
    } entries[] = {{"Fit To Page", 1.0}, {"Fit To Width", 1.0}, {"25%", 0.25}, {"100%", 1.0}, {"400%", 4.0}};
    for (const auto& e : entries) {
        // Zoom entries are chosen by their index in the Names list, so this also checks that each
        // entry text is listed.
        zoom.Choose(int(TPrintPreviewZoom::Names().indexOf(e.Entry)));
        EXPECT_DOUBLE_EQ(zoom.Factor(room, page, 100), e.Factor) << e.Entry;
    }
    zoom.Choose(TPrintPreviewZoom::zFitToPage);
    // With height 270 there is room for 250 of the page's 500 pixels, so fit to page gives 0.5
    // while fit to width stays at 1.0.
    EXPECT_DOUBLE_EQ(zoom.Factor(QSizeF(1020, 270), page, 100), 0.5);  // the height decides
    zoom.Choose(TPrintPreviewZoom::zFitToWidth);
    EXPECT_DOUBLE_EQ(zoom.Factor(QSizeF(1020, 270), page, 100), 1.0);

    const struct {
        bool Enlarge;
        double From, To;
        bool Changed;
    } clicks[] = {{true, 1.0, 1.5, true},  {true, 19.9, 29.85, true},       {true, 20, 20, false},
                  {false, 1.5, 1.0, true}, {false, 0.11, 0.11 / 1.5, true}, {false, 0.1, 0.1, false}};
    for (const auto& c : clicks) {
        TPrintPreviewZoom tool;
        tool.Custom = c.From;
        EXPECT_EQ(c.Enlarge ? tool.ZoomIn(c.From) : tool.ZoomOut(c.From), c.Changed) << c.From;
        EXPECT_NEAR(tool.Custom, c.To, 1e-9) << c.From;
        // Only a click that changed the zoom switches to the custom entry. Otherwise the index
        // stays at fit to page, as in a new tool.
        EXPECT_EQ(tool.Index, c.Changed ? TPrintPreviewZoom::zCustom : TPrintPreviewZoom::zFitToPage);
    }
    EXPECT_EQ(TPrintPreviewZoom::PercentText(1.5), "150%");
}

TEST_F(PrintDetailsTest, ATemplateThatLeavesOutTheFirstItemsStillEnds)
{
    const QString path = Folder.filePath("Late.xsl");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The template prints only the books whose title starts with "Late", so the first items the
    // preview tries give no page.
    file.write(R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html"/>
  <xsl:template match="/"><html><body>
    <xsl:for-each select="bookinfo/booklist/book[starts-with(mainsection/title, 'Late')]">
      <p style="page-break-before: always;"><xsl:value-of select="mainsection/title"/></p>
    </xsl:for-each></body></html></xsl:template>
</xsl:stylesheet>)");
    file.close();
    AddBooks(40);
    AddBooks(2, QStringLiteral("Late"));
    const auto document = PreviewDocument(*Root, Items, path, Layout());
    ASSERT_NE(document, nullptr);
    // The preview still ends with at least one page, because it keeps trying more items while a
    // try gives 0 pages.
    EXPECT_GE(document->PageCount(), 1);
}

TEST_F(PrintDetailsTest, DefaultTemplatePrintsABookAPageWithinTheMargins)
{
    AddBooks(3);
    const std::optional<QString> html = DetailsHtml(*Root, Items, DetailsTemplate);
    ASSERT_TRUE(html.has_value());
    EXPECT_TRUE(html->contains("Book 3"));
    // Relative references in the HTML are resolved against the folder given. With the default
    // template, each book fills one page.
    const TDetailsDocument document(*html, Folder.path(), Layout());
    EXPECT_EQ(document.PageCount(), 3);

    const double dpi = 96;
    QImage page(document.PageLayout().fullRectPixels(int(dpi)).size(), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    document.DrawPage(painter, 1, dpi);
    painter.end();
    QRect ink;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
    // 2 cm at 96 dots an inch rounds to 76 pixels. The ink must start at that left margin, within
    // 4 pixels.
    const int twoCentimetres = qRound(2 / 2.54 * dpi);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), twoCentimetres);
    EXPECT_LE(ink.left(), twoCentimetres + 4);
    EXPECT_GE(ink.top(), twoCentimetres);
}

TEST_F(PrintDetailsTest, ALongDocumentKeepsEveryPageInItsPlace)
{
    // Thousands of pages would overflow one text layout; the document is laid out in parts, and the
    // pages on either side of where the parts meet are those of their books.
    AddBooks(250);
    const TDetailsDocument whole(*DetailsHtml(*Root, Items, DetailsTemplate), Folder.path(), Layout());
    ASSERT_EQ(whole.PageCount(), 250);
    const auto picture = [](const TDetailsDocument& document, int page) {
        // 48 dots an inch keeps 250-page comparisons quick and still compares every pixel.
        QImage image(document.PageLayout().fullRectPixels(48).size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        document.DrawPage(painter, page, 48);
        return image;
    };
    // Pages 100/101 and 200/201 are where parts of the document meet. Each is compared with its
    // book printed alone.
    for (const int page : {1, 100, 101, 200, 201, 250}) {
        TDataRefList one;
        one.Add(Items.Items(page - 1));
        const TDetailsDocument alone(*DetailsHtml(*Root, one, DetailsTemplate), Folder.path(), Layout());
        EXPECT_EQ(picture(whole, page), picture(alone, 1)) << "page " << page;
    }
}

TEST_F(PrintDetailsTest, ChecklistPrintsALineABookWithTheHeadingsOnEveryPage)
{
    const QString checklist = QStringLiteral(TOMEKEEP_RESOURCES_DIR "/Templates/Print/Checklist.xsl");
    AddBooks(40);
    const std::optional<QString> html = DetailsHtml(*Root, Items, checklist);
    ASSERT_TRUE(html.has_value());
    EXPECT_TRUE(html->contains("40 books"));
    // One table row for the headings and one per book: 41 for 40 books.
    EXPECT_EQ(html->count("<tr>"), 41);  // the headings and a row a book
    EXPECT_EQ(TDetailsDocument(*html, Folder.path(), Layout()).PageCount(), 1);

    AddBooks(160);
    const TDetailsDocument many(*DetailsHtml(*Root, Items, checklist), Folder.path(), Layout());
    ASSERT_GE(many.PageCount(), 2);
    // The last page starts with the column headings again.
    const double dpi = 96;
    QImage page(many.PageLayout().fullRectPixels(int(dpi)).size(), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    many.DrawPage(painter, many.PageCount(), dpi);
    painter.end();
    // The headings' grey fills most of a line just below the top margin (text gives only a pixel here
    // and there of that shade).
    const int top = qRound(2 / 2.54 * dpi);
    int widest = 0;
    for (int y = top; y < top + 12; ++y) {
        int grey = 0;
        for (int x = 0; x < page.width(); ++x)
            grey += page.pixel(x, y) == qRgb(0xe6, 0xe6, 0xe6);
        widest = qMax(widest, grey);
    }
    EXPECT_GT(widest, page.width() / 2);
}

TEST_F(PrintDetailsTest, PrintJobWritesEveryPageAndStopsOnCancel)
{
    AddBooks(4);
    const QString name = Folder.filePath("details.pdf");
    {
        QPdfWriter writer(name);
        TPrintProcess job;
        QStringList messages;
        // The job reports progress through OnMessage, one "Printing page N..." message per page.
        job.OnMessage = [&](TProcess&, const QString& text) { messages << text; };
        EXPECT_EQ(job.PrintDocument(DetailsTemplate, *Root, Items, writer, Layout()), QString());
        EXPECT_TRUE(messages.contains("Printing page 4..."));
    }
    EXPECT_EQ(PdfPages(name), 4);

    const QString cancelled = Folder.filePath("cancelled.pdf");
    {
        QPdfWriter writer(cancelled);
        TPrintProcess job;
        // Cancelling when page 2 starts keeps only page 1, and the job still returns an empty
        // text, not an error.
        job.OnMessage = [&](TProcess& process, const QString& text) {
            if (text == "Printing page 2...")
                process.Cancel();
        };
        EXPECT_EQ(job.PrintDocument(DetailsTemplate, *Root, Items, writer, Layout()), QString());
    }
    EXPECT_EQ(PdfPages(cancelled), 1);

    QPdfWriter writer(Folder.filePath("none.pdf"));
    TPrintProcess job;
    // A template file that does not exist makes the job return an error text.
    EXPECT_FALSE(job.PrintDocument(Folder.filePath("Missing.xsl"), *Root, Items, writer, Layout()).isEmpty());
}

}  // namespace
