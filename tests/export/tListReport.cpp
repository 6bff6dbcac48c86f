// The list report without a window: paging as one table, pages drawn into pictures and checked by their
// pixels, the texts of hidden repeated values, the stored settings, and the PDF file.

#include "book/cBookData.h"
#include "export/rListBase.h"
#include "model/cData_FieldRefs.h"
#include "platform/Messenger.h"
#include "platform/SettingsStore.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// Every page picture is drawn at 96 dots an inch, and Px converts report units to pixels at this
// same resolution.
constexpr double Dpi = 96;

// Each call to Report builds a new report from the current Items and Settings. A test therefore
// changes those first and builds the report afterwards.
class ListReportTest : public ::testing::Test {
protected:
    std::unique_ptr<TBookRoot> Root = TRootItem::New<TBookRoot>();
    TDataRefList Items;
    TListReportSettings Settings;

    TDataField* Named(const char* name) const
    {
        return Root->MetaInfo->Fields.FindByName(QLatin1String(name));
    }
    // Titles are numbered from Items.Count(), so successive calls go on counting ("Book 1", "Book
    // 2", ...), and the numbering starts again after Items.Clear().
    void AddBooks(int count, const QString& subTitle = QString())
    {
        for (int i = 0; i < count; ++i) {
            auto* book = static_cast<TBook*>(Root->Items->NewItem());
            book->MainSection->Title = QStringLiteral("Book %1").arg(Items.Count() + 1);
            book->MainSection->SubTitle = subTitle;
            Items.Add(book);
        }
    }
    // Builds an A4 report with one Title column per width given. The default is a single narrow
    // column of 60.
    std::unique_ptr<TrpListBase> Report(QList<int> widths = {60}) const
    {
        auto report = std::make_unique<TrpListBase>(Items, Settings, QPageSize(QPageSize::A4));
        QList<TReportColumn> columns;
        for (int width : widths)
            columns.append({Named("Title"), QStringLiteral("Title"), width});
        report->SetColumns(columns);
        return report;
    }
    // Paints page `page` (counted from 1) onto a white image the size of the full page at Dpi, so
    // pixels can be tested against the layout.
    static QImage Page(const TrpListBase& report, int page)
    {
        const QSize size = report.PageLayout().fullRectPixels(int(Dpi)).size();
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        report.DrawPage(painter, page, Dpi);
        return image;
    }
    // The smallest rectangle holding every dark pixel of `area`; empty when there is none.
    static QRect Ink(const QImage& image, QRect area = {})
    {
        // A default-constructed QRect is null, so leaving out `area` means the whole image.
        if (area.isNull())
            area = image.rect();
        QRect ink;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    ink |= QRect(x, y, 1, 1);
        return ink;
    }
    // Converts report units to pixels by way of inches: a length of UnitsPerInch units becomes 96
    // pixels.
    static int Px(double reportUnits) { return int(reportUnits * Dpi / TrpListBase::UnitsPerInch); }
};

TEST_F(ListReportTest, PagesAreOneTableOfRowsPerPage)
{
    AddBooks(1);
    // Rows per page are measured with one book present. The first and the later pages are measured
    // apart, because the title takes room on the first page only.
    const int first = Report()->RowsPerPage(1);
    const int other = Report()->RowsPerPage(2);
    ASSERT_GT(first, 10);
    EXPECT_GT(other, first);  // the title takes room on the first page only
    Items.Clear();

    const struct {
        int Items;
        int Pages;
        int LastPageRows;
    } cases[] = {
        {0, 1, 0},  // the headings alone
        {1, 1, 1}, {first, 1, first}, {first + 1, 2, 1}, {first + 2 * other + 3, 4, 3},
    };
    for (const auto& c : cases) {
        Items.Clear();
        AddBooks(c.Items);
        const auto report = Report();
        SCOPED_TRACE(c.Items);
        ASSERT_EQ(report->PageCount(), c.Pages);
        EXPECT_EQ(report->RowCount(c.Pages), c.LastPageRows);
        // The pages must cover the rows without gaps or overlaps. Each page's FirstRow (counted
        // from 0) equals the sum of the rows on the pages before it.
        int next = 0;
        for (int page = 1; page <= c.Pages; ++page) {
            EXPECT_EQ(report->FirstRow(page), next);
            next += report->RowCount(page);
        }
        EXPECT_EQ(next, c.Items);
        // Asking for a page past the last one gives 0 rows rather than an error.
        EXPECT_EQ(report->RowCount(c.Pages + 1), 0);
    }
}

TEST_F(ListReportTest, MarginsOrFontsThatLeaveNoRoomForARowAreRefused)
{
    AddBooks(3);
    const struct {
        int Top, Bottom, TitleSize, DataSize;
        bool Fits;
    } cases[] = {
        {20, 20, 8, 8, true},
        {140, 140, 8, 8, false},  // 280 of 297 mm
        {20, 20, 72, 72, true},
        {100, 100, 72, 72, false},
    };
    for (const auto& c : cases) {
        Settings.TopMargin = c.Top;
        Settings.BottomMargin = c.Bottom;
        Settings.TitleFont.Size = c.TitleSize;
        Settings.DataFont.Size = c.DataSize;
        const auto report = Report();
        SCOPED_TRACE(testing::Message() << c.Top << " " << c.TitleSize);
        // CheckLayout gives an empty text when a row fits. When it does not, PageCount is 0 as
        // well, so no page is drawn.
        EXPECT_EQ(report->CheckLayout().isEmpty(), c.Fits);
        EXPECT_EQ(report->PageCount() > 0, c.Fits);
    }
}

TEST_F(ListReportTest, ShadingStartsWithTheFirstRow)
{
    Settings.RowShading = true;
    AddBooks(5);
    const auto report = Report();
    const QImage page = Page(*report, 1);
    const QRectF content = report->PageLayout().paintRect(QPageLayout::Inch);
    // The top of the first data row, in report units: the content top plus the header, the title
    // and the column headings.
    const double firstRow = content.top() * TrpListBase::UnitsPerInch + report->HeaderHeight()
                            + report->TitleHeight() + report->ColumnHeaderHeight();
    // Right of the only, narrow column: nothing but the band's colour.
    const int x = Px(content.right() * TrpListBase::UnitsPerInch) - 3;
    for (int row = 0; row < 5; ++row) {
        // Samples the middle of each row. Rows 1, 3 and 5 are expected in the grey of the band and
        // rows 2 and 4 in white.
        const int y = Px(firstRow + (row + 0.5) * report->RowHeight());
        EXPECT_EQ(QColor(page.pixel(x, y)), row % 2 == 0 ? QColor(192, 192, 192) : QColor(Qt::white))
            << "row " << row + 1;
    }
}

TEST_F(ListReportTest, TitleCentredOnTheFirstPageOnly)
{
    // Wide letters make a title whose centre is easy to measure. 200 books make sure there is a
    // second page.
    Settings.Title = QStringLiteral("WWWWWWWW");
    AddBooks(200);
    const auto report = Report();
    ASSERT_GE(report->PageCount(), 2);
    const QRectF content = report->PageLayout().paintRect(QPageLayout::Inch);
    const double top = content.top() * TrpListBase::UnitsPerInch + report->HeaderHeight();
    // A band the width of the page at the height of the first page's title, so only the title's
    // ink is measured.
    const QRect band(0, Px(top), Page(*report, 1).width(), Px(report->TitleHeight()));

    const QRect title = Ink(Page(*report, 1), band);
    ASSERT_FALSE(title.isEmpty());
    EXPECT_NEAR(title.center().x(), Px(content.center().x() * TrpListBase::UnitsPerInch), 3);
    // Page 2 starts with the headings of the narrow column: nothing in the middle of the page.
    const QImage second = Page(*report, 2);
    // The middle third of the same band on page 2 must be blank, because the narrow column's
    // headings sit at the left margin.
    EXPECT_TRUE(
        Ink(second, QRect(second.width() / 3, band.top(), second.width() / 3, band.height())).isEmpty());
}

TEST_F(ListReportTest, MarginsInTenthsOfAnInchAndColumnWidthsPlaceTheInk)
{
    // With millimetres off, margins are in tenths of an inch, so 15 means 1.5 inches, which is 144
    // pixels.
    Settings.UnitsMM = false;
    Settings.TopMargin = Settings.LeftMargin = 15;
    AddBooks(1);
    const QImage narrow = Page(*Report({80, 80}), 1);
    const QRect ink = Ink(narrow);
    EXPECT_GE(ink.left(), 144);  // 1.5 inches at 96 dots an inch
    EXPECT_LE(ink.left(), 148);
    EXPECT_GE(ink.top(), 144);
    EXPECT_LE(ink.top(), 150);

    // The second heading starts where the first column ends: twice as far when the first is twice as wide.
    const auto secondHeading = [&](const QImage& page, int from) {
        // Finds the leftmost ink right of `from`. The last 150 pixels are left out because the
        // page number is printed against the right margin.
        return Ink(page, QRect(from, 0, page.width() - from - 150, page.height())).left();
    };
    const QImage wide = Page(*Report({160, 80}), 1);
    // Starting 70 pixels into the 80-wide first column skips its own heading. The second heading
    // then lies about 80 pixels right of the margin, and 160 pixels for the 160-wide column.
    EXPECT_NEAR(secondHeading(narrow, 144 + 70) - 144, 80, 3);
    EXPECT_NEAR(secondHeading(wide, 144 + 150) - 144, 160, 3);
}

TEST_F(ListReportTest, AColumnWiderThanThePageIsCutAtTheRightMargin)
{
    AddBooks(1);
    static_cast<TBook*>(Items.Items(0))->MainSection->Title = QString(400, QLatin1Char('W'));
    // A column of 5000 filled with 400 W's is far wider than the page, so the clipping at the
    // right margin can be seen.
    const auto report = Report({5000});
    const QImage page = Page(*report, 1);
    const int right =
        Px(report->PageLayout().paintRect(QPageLayout::Inch).right() * TrpListBase::UnitsPerInch);
    EXPECT_GE(Ink(page).right(), right - 20);  // the text runs up to the margin ...
    EXPECT_LE(Ink(page).right(), right);       // ... and no further
}

TEST_F(ListReportTest, LandscapeSwapsThePageSides)
{
    AddBooks(1);
    const QSizeF portrait = Report()->PageLayout().fullRect().size();
    // Orientation 1 gives a landscape page. Its full rectangle is the portrait one with width and
    // height swapped.
    Settings.Orientation = 1;
    const auto landscape = Report();
    EXPECT_EQ(landscape->PageLayout().fullRect().size(), portrait.transposed());
    EXPECT_GT(Page(*landscape, 1).width(), Page(*landscape, 1).height());
}

TEST_F(ListReportTest, RepeatedSortValuesAreHiddenWhileOtherColumnsPrint)
{
    AddBooks(3, QStringLiteral("Ann Author"));
    AddBooks(1, QStringLiteral("Bo Writer"));
    AddBooks(1, QStringLiteral("Ann Author"));
    TColumnFieldRefList columns(Root.get(), ikMain);
    columns.AddField(Named("Sub Title"), 100);
    columns.AddField(Named("Title"), 100);
    TSortFieldRefList sort(Root.get(), ikMain);
    // The report is sorted by Sub Title, the column whose repeats may be hidden. Title is not a
    // sort field and always prints.
    sort.AddField(Named("Sub Title"), 1);

    for (bool hide : {false, true}) {
        Settings.HideRepeatingSortValues = hide;
        TrpListBase report(Items, Settings, QPageSize(QPageSize::A4));
        report.SetColumns(columns);
        report.SetSortFields(sort);
        QStringList authors, titles;
        for (int row = 0; row < Items.Count(); ++row) {
            authors << report.CellText(row, 0);
            titles << report.CellText(row, 1);
        }
        SCOPED_TRACE(hide);
        EXPECT_EQ(authors,
                  hide ? QStringList({"Ann Author", "", "", "Bo Writer", "Ann Author"})
                       : QStringList({"Ann Author", "Ann Author", "Ann Author", "Bo Writer", "Ann Author"}));
        EXPECT_EQ(titles, QStringList({"Book 1", "Book 2", "Book 3", "Book 4", "Book 5"}));
    }
}

TEST_F(ListReportTest, PageNumberInTheHeaderAndDateInTheFooter)
{
    // The clock is fixed before the report is built and reset straight after, so no later test
    // sees the fixed time.
    SetNowForTesting(QDateTime(QDate(2024, 3, 5), QTime(14, 30), QTimeZone::utc()));
    AddBooks(1);
    const auto report = Report();
    SetNowForTesting({});
    const QImage page = Page(*report, 1);
    const QRectF content = report->PageLayout().paintRect(QPageLayout::Inch);
    const int left = Px(content.left() * TrpListBase::UnitsPerInch);
    const int right = Px(content.right() * TrpListBase::UnitsPerInch);
    const int top = Px(content.top() * TrpListBase::UnitsPerInch);
    const int bottom = Px(content.bottom() * TrpListBase::UnitsPerInch);
    // The header band at the top of the content area, across its full width. Only the page
    // number's ink should fall in it.
    const QRect number = Ink(page, QRect(left, top, right - left + 1, Px(report->HeaderHeight())));
    const QRect date = Ink(
        page, QRect(left, bottom - Px(report->FooterHeight()), right - left + 1, Px(report->FooterHeight())));
    ASSERT_FALSE(number.isEmpty());
    ASSERT_FALSE(date.isEmpty());
    // The page number and the date both end at the right edge of the content area, within 2
    // pixels.
    EXPECT_NEAR(number.right(), right, 2);
    EXPECT_LT(number.width(), 10);  // "1"
    EXPECT_NEAR(date.right(), right, 2);
    EXPECT_GT(date.width(), 40);  // "3/5/24 2:30 PM"
}

TEST_F(ListReportTest, SettingsOutOfRangeFallBackToTheDefaults)
{
    QTemporaryDir folder;
    TSettingsStore store(folder.filePath("settings.reg"));
    const QString section = TListReportSettings::Section;
    // Each value is written out of range for its setting, except RightMargin, which is within
    // range and must be read unchanged.
    store.WriteInteger(section, "TopMargin", -5);
    store.WriteInteger(section, "LeftMargin", 100000);
    store.WriteInteger(section, "RightMargin", 35);
    store.WriteInteger(section, "Orientation", 7);
    store.WriteInteger(section + "\\TitleFont", "Size", 0);
    store.WriteString(section + "\\TitleFont", "Name", "  ");
    store.WriteInteger(section + "\\DataFont", "Size", 5000);
    store.WriteString(section + "\\DataFont", "Name", "Courier");
    const TListReportSettings read = TListReportSettings::Read(store);
    EXPECT_EQ(read.TopMargin, 20);
    EXPECT_EQ(read.LeftMargin, 20);
    EXPECT_EQ(read.RightMargin, 35);
    EXPECT_EQ(read.Orientation, 0);
    // A title font of size 0 with a blank name falls back to the whole default font. The data
    // font's oversized 5000 falls back to 8 but keeps its valid name, Courier.
    EXPECT_EQ(read.TitleFont, TReportFont());
    EXPECT_EQ(read.DataFont.Size, 8);
    EXPECT_EQ(read.DataFont.Name, "Courier");

    TListReportSettings changed;
    changed.UnitsMM = false;
    changed.Title = "Mine";
    // The font is given as name, size and two flags, so the round trip checks every member.
    changed.DataFont = {"Courier", 12, true, true};
    changed.Write(store);
    const TListReportSettings back = TListReportSettings::Read(store);
    EXPECT_FALSE(back.UnitsMM);
    EXPECT_EQ(back.Title, "Mine");
    EXPECT_EQ(back.DataFont, changed.DataFont);
}

TEST_F(ListReportTest, PdfHoldsEveryPageOrNothing)
{
    AddBooks(150);
    const auto report = Report();
    const int pages = report->PageCount();
    ASSERT_GE(pages, 2);
    QTemporaryDir folder;
    const QString name = folder.filePath("list.pdf");
    ASSERT_EQ(report->SaveAsPdf(name), QString());
    QFile pdf(name);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // Counts page objects. "/Page" not followed by "s" leaves out the "/Pages" tree node, so the
    // count equals the report's page count.
    EXPECT_EQ(QString::fromLatin1(bytes).count(QRegularExpression("/Type\\s*/Page[^s]")), pages);
    // The folder does not exist, so saving must fail with an error text and leave no file behind.
    const QString firstPage = folder.filePath("no-such-folder/list.pdf");
    EXPECT_FALSE(report->SaveAsPdf(firstPage).isEmpty());
    EXPECT_FALSE(QFile::exists(firstPage));
}

}  // namespace
