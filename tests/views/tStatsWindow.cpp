// The statistics window driven by its controls: a page of bars at a time (and at least one bar however
// narrow the chart), the chart field kept for each view, amounts in place of counts, printing through the
// printer seam, the chart saved as PNG or SVG, and what it remembers.

#include "PdfPrinters.h"
#include "QtPrinters.h"
#include "app/cGatherixPrefs.h"
#include "app/cGlobal.h"
#include "app/fFormPlacement.h"
#include "edit/EditFixture.h"
#include "platform/Messenger.h"
#include "platform/SettingsStore.h"
#include "views/fStats.h"

#include <QAction>
#include <QBarSeries>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QValueAxis>
#include <QXmlStreamReader>

namespace {

// Drives the statistics window through its own actions and controls. Run sets a modal hook that
// hands the shown TfmStats to a test lambda, then opens the window on the fixture's root, grouped
// by publisher, so every check runs while the window is modal. Books come from the EditTest
// fixture; Publishers adds three priced books. Around each run, the settings, clipboard, file
// dialogs and printers are read or replaced to see what the window did. TearDown clears the hook
// Run leaves set before the base fixture tears down.
class StatsWindowTest : public EditTest {
protected:
    void TearDown() override
    {
        SetModalHook({});
        EditTest::TearDown();
    }
    // Three books of two publishers, with prices.
    void Publishers()
    {
        const struct {
            const char* Title;
            const char* Publisher;
            TCurrency Price;
        } books[] = {{"A", "Penguin", 100000}, {"B", "Penguin", 25000}, {"C", "Faber", 10000}};
        for (const auto& b : books) {
            TBook* book = NewBook(b.Title);
            book->Publisher = Entry("Publisher", b.Publisher);
            book->PurchasePrice = b.Price;
        }
    }
    static QStringList ClipboardLines()
    {
        // Returns an empty list when the clipboard holds no text, so the later index lookups fail
        // cleanly.
        return QGuiApplication::clipboard()->mimeData()->hasText()
                   ? QGuiApplication::clipboard()->text().split('\n')
                   : QStringList();
    }
    void Run(const std::function<void(TfmStats&)>& drive)
    {
        SetModalHook([drive](QDialog& dialog) { drive(static_cast<TfmStats&>(dialog)); });
        // The window opens grouped by the publisher field, in the main item view.
        TfmStats::Execute(nullptr, *Root, Root->FieldByID(bfPublisher), ikMain);
    }
};

TEST_F(StatsWindowTest, ChartHoldsOnePageOfBarsAndNeverLessThanOne)
{
    // Twenty-five distinct publishers make 25 bars.
    for (int i = 0; i < 25; ++i)
        NewBook(QString::number(i))->Publisher = Entry("Publisher", QStringLiteral("Publisher %1").arg(i));
    Run([&](TfmStats& form) {
        // Fixed, so that the layout, which a scroll bar coming or going sets to work, keeps the width.
        auto resize = [&](int width) { form.chStats->setFixedWidth(width); };
        // At 300 wide, 10 bars fit per page, so 25 bars need 3 pages: 10, 10 and 5.
        resize(300);
        EXPECT_EQ(form.ShownBars(), 10);
        EXPECT_EQ(form.PageCount(), 3);
        EXPECT_FALSE(form.sbPages->isHidden());
        EXPECT_EQ(form.sbPages->pageStep(), 1);
        // Pages count from 1, so page 3 holds the last 25 − 20 = 5 bars.
        form.sbPages->setValue(3);
        EXPECT_EQ(form.ShownBars(), 5);

        // Narrower than a bar: still a bar per page.
        resize(20);
        // The expected values come from the same helpers the window uses, so no fixed width per
        // bar is assumed.
        const int perPage = StatsBarsPerPage(form.chStats->width());
        EXPECT_GE(form.ShownBars(), 1);
        EXPECT_EQ(form.ShownBars(), perPage);
        EXPECT_EQ(form.PageCount(), StatsPageCount(25, perPage));

        // All 25 bars fit on one page, so the page scroll bar is hidden.
        resize(2000);
        EXPECT_EQ(form.ShownBars(), 25);
        EXPECT_EQ(form.PageCount(), 1);
        EXPECT_TRUE(form.sbPages->isHidden());
        EXPECT_EQ(form.lvStats->topLevelItem(0)->text(1), "25");
        EXPECT_EQ(form.chStats->chart()->title(), "Number of items per Publisher");
    });
}

TEST_F(StatsWindowTest, EachViewKeepsItsFieldAndTheWindowRemembersThem)
{
    NewBook("A")->Publisher = Entry("Publisher", "Penguin");
    TDataField* sectionField = nullptr;
    Run([&](TfmStats& form) {
        EXPECT_EQ(form.ChartField(), Root->FieldByID(bfPublisher));
        // The contents view switches to a field of child items; returning to the book view brings
        // back Publisher.
        form.acContentsView->trigger();
        ASSERT_TRUE(form.ChartField());
        EXPECT_TRUE(form.ChartField()->ItemKinds.test(ikChild));
        sectionField = form.ChartField();
        form.acBookView->trigger();
        EXPECT_EQ(form.ChartField(), Root->FieldByID(bfPublisher));
        form.acOrderByName->trigger();
        // Accepting stores each view's field and the sort mode; order by name is stored as 1.
        form.accept();
    });
    const TSettingsStore& settings = Prefs().Settings();
    EXPECT_EQ(settings.ReadInteger("fmStats", "ItemGroupField", 0), bfPublisher);
    EXPECT_EQ(settings.ReadInteger("fmStats", "BookGroupField", 0), bfPublisher);
    EXPECT_EQ(settings.ReadInteger("fmStats", "SectionGroupField", 0), sectionField->ID);
    EXPECT_EQ(settings.ReadInteger("fmStats", "SortMode", 0), 1);
}

TEST_F(StatsWindowTest, ChartAndTableGoToTheClipboardAndAPicture)
{
    Publishers();
    QTemporaryDir dir;
    TQueuedFileDialogs dialogs;
    // The three saves below use these answers in order: a PNG, an SVG with an upper-case
    // extension, and a path in a missing folder.
    dialogs.Answers << dir.filePath("chart.png") << dir.filePath("chart.SVG") << dir.filePath("no/chart.svg");
    SetFileDialogs(&dialogs);
    Run([](TfmStats& form) {
        // Ordering by count puts Penguin's 2 books ahead of Faber's 1 in the copied table.
        form.acOrderByCount->trigger();
        form.acCopyChart->trigger();
        EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull());
        form.acCopyTable->trigger();
        form.acSaveChart->trigger();
        form.acSaveChart->trigger();
        form.acSaveChart->trigger();
    });
    SetFileDialogs(nullptr);
    const QStringList lines = ClipboardLines();
    EXPECT_TRUE(lines.contains("# Books\t3"));
    const qsizetype chart = lines.indexOf("Number of items per Publisher");
    // The table's section title must come after some earlier line, such as the book total.
    ASSERT_GT(chart, 0);
    EXPECT_EQ(lines.mid(chart + 1, 2), (QStringList{"Penguin\t2", "Faber\t1"}));
    const QImage saved(dir.filePath("chart.png"));
    EXPECT_FALSE(saved.isNull());

    // The file's type decides: a vector picture that names the chart and writes its title.
    QFile svg(dir.filePath("chart.SVG"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&svg);
    QString root, title;
    QStringList texts;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // The first start element read is the document root.
        if (root.isEmpty())
            root = xml.name().toString();
        // Text elements may contain child elements, so their contents are gathered whole and
        // simplified before comparing.
        if (xml.name() == QLatin1String("title"))
            title = xml.readElementText();
        else if (xml.name() == QLatin1String("text"))
            texts << xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
    }
    EXPECT_FALSE(xml.hasError()) << qPrintable(xml.errorString());
    EXPECT_EQ(root, "svg");
    EXPECT_EQ(title, "Number of items per Publisher");
    EXPECT_TRUE(texts.contains("Number of items per Publisher")) << qPrintable(texts.join('|'));

    // A folder that is not there: said, and nothing written.
    EXPECT_EQ(Messages.Errors,
              QStringList("The chart could not be saved to " + dir.filePath("no/chart.svg") + "."));
}

TEST_F(StatsWindowTest, BarsShowThePriceSummedPerValueAndTheChoiceIsKept)
{
    Publishers();
    NewBook("D")->Publisher =
        Entry("Publisher", "Faber");  // no price: Faber has more books, Penguin more money
    Run([](TfmStats& form) {
        // Counts are the default, and they show no amount labels.
        EXPECT_EQ(form.Amount(), saCount);
        EXPECT_TRUE(form.AmountLabels().isEmpty());
        form.cbAmount->setCurrentIndex(saPurchasePrice);
        EXPECT_EQ(form.chStats->chart()->title(), "Purchase Price per Publisher");
        // Penguin sums 100000 + 25000 to $12.50; Faber has 10000 plus a book with no price, giving
        // $1.00. So Penguin leads, although Faber has more books.
        EXPECT_EQ(form.AmountLabels(), (QStringList{"$12.50", "$1.00"}));
        const QList<QAbstractAxis*> axes = form.chStats->chart()->axes(Qt::Vertical);
        ASSERT_EQ(axes.size(), 1);
        EXPECT_EQ(static_cast<QValueAxis*>(axes.first())->labelFormat(), "$%.2f");
        form.acCopyTable->trigger();
        form.accept();
    });
    const QStringList lines = ClipboardLines();
    const qsizetype chart = lines.indexOf("Purchase Price per Publisher");
    ASSERT_GT(chart, 0);
    EXPECT_EQ(lines.mid(chart + 1, 2), (QStringList{"Penguin\t$12.50", "Faber\t$1.00"}));

    // Opened again on the amount last shown; a stored choice out of range falls back to Count.
    EXPECT_EQ(Prefs().Settings().ReadInteger("fmStats", "ChartAmount", -1), saPurchasePrice);
    Run([](TfmStats& form) {
        EXPECT_EQ(form.cbAmount->currentIndex(), saPurchasePrice);
        EXPECT_EQ(form.AmountLabels().size(), 2);
    });
    // 7 matches no amount, so the next opening falls back to Count.
    Prefs().Settings().WriteInteger("fmStats", "ChartAmount", 7);
    Run([](TfmStats& form) {
        EXPECT_EQ(form.Amount(), saCount);
        EXPECT_EQ(form.cbAmount->currentIndex(), saCount);
        EXPECT_EQ(form.chStats->chart()->title(), "Number of items per Publisher");
    });
}

TEST_F(StatsWindowTest, PrintGoesToThePrinterOrSaysThereIsNone)
{
    Publishers();
    QTemporaryDir dir;
    TPdfPrinters printers;
    printers.FileName = dir.filePath("chart.pdf");
    // Without a printer, the window reports an error, opens no setup and writes no file.
    printers.Present = false;
    SetPrinters(&printers);
    Run([](TfmStats& form) { form.acPrint->trigger(); });
    EXPECT_EQ(Messages.Errors,
              QStringList("No printer found on your system; Please install a printer first."));
    EXPECT_EQ(printers.Setups, 0);
    EXPECT_FALSE(QFile::exists(printers.FileName));

    printers.Present = true;
    Messages.Reset();
    Run([](TfmStats& form) { form.acPrint->trigger(); });
    // Reset only after the run, since the window printed through this seam.
    SetPrinters(nullptr);
    EXPECT_EQ(Messages.Errors, QStringList());
    EXPECT_EQ(printers.Setups, 1);
    QFile printed(printers.FileName);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(printed.readAll().startsWith("%PDF"));
    // More than an empty page: the chart with its texts is on it.
    QPrinter blank(QPrinter::HighResolution);
    blank.setOutputFormat(QPrinter::PdfFormat);
    blank.setOutputFileName(dir.filePath("blank.pdf"));
    QPainter(&blank).end();
    EXPECT_GT(printed.size(), QFileInfo(blank.outputFileName()).size() + 2000);
}

TEST_F(StatsWindowTest, BooksPerYearIsOfferedWhenABookHasAYear)
{
    TBook* book = NewBook("A");
    // With a purchase in 2010 and a reading in 2012, the chart spans 2010 to 2012, so 2011 gets a
    // bar though no date falls in it.
    book->PurchaseDate.Year = TBookItem::YearListFor(book).FindOrAdd("2010");
    book->EditRare().ReadingDate.Year = TBookItem::YearListFor(book).FindOrAdd("2012");
    Run([](TfmStats& form) {
        auto* years = form.pmFields->findChild<QAction*>("miBooksPerYear");
        ASSERT_TRUE(years);
        years->trigger();
        EXPECT_TRUE(form.ShowsYears());
        EXPECT_EQ(form.chStats->chart()->title(), "Books per Year");
        EXPECT_EQ(form.ShownBars(), 3);  // 2010, 2011, 2012
    });
}

}  // namespace
