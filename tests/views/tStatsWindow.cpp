// The statistics window driven by its controls: a page of bars at a time (and at least one bar however
// narrow the chart), the chart field kept for each view, and what it remembers.

#include "QtPrinters.h"
#include "app/cGatherixPrefs.h"
#include "app/cGlobal.h"
#include "app/fFormPlacement.h"
#include "edit/EditFixture.h"
#include "platform/SettingsStore.h"
#include "views/fStats.h"

#include <QAction>
#include <QBarSeries>
#include <QChartView>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

class StatsWindowTest : public EditTest {
protected:
    void TearDown() override
    {
        SetModalHook({});
        EditTest::TearDown();
    }
    void Run(const std::function<void(TfmStats&)>& drive)
    {
        SetModalHook([drive](QDialog& dialog) { drive(static_cast<TfmStats&>(dialog)); });
        TfmStats::Execute(nullptr, *Root, Root->FieldByID(bfPublisher), ikMain);
    }
};

TEST_F(StatsWindowTest, ChartHoldsOnePageOfBarsAndNeverLessThanOne)
{
    for (int i = 0; i < 25; ++i)
        NewBook(QString::number(i))->Publisher = Entry("Publisher", QStringLiteral("Publisher %1").arg(i));
    Run([&](TfmStats& form) {
        auto resize = [&](int width) { form.chStats->resize(width, form.chStats->height()); };
        resize(300);
        EXPECT_EQ(form.ShownBars(), 10);
        EXPECT_EQ(form.PageCount(), 3);
        EXPECT_FALSE(form.sbPages->isHidden());
        EXPECT_EQ(form.sbPages->pageStep(), 1);
        form.sbPages->setValue(3);
        EXPECT_EQ(form.ShownBars(), 5);

        // As narrow as the chart goes (its axes keep it wider than 20 pixels): still a bar per page.
        resize(20);
        const int perPage = StatsBarsPerPage(form.chStats->width());
        EXPECT_GE(form.ShownBars(), 1);
        EXPECT_EQ(form.ShownBars(), perPage);
        EXPECT_EQ(form.PageCount(), StatsPageCount(25, perPage));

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
        form.acContentsView->trigger();
        ASSERT_TRUE(form.ChartField());
        EXPECT_TRUE(form.ChartField()->ItemKinds.test(ikChild));
        sectionField = form.ChartField();
        form.acBookView->trigger();
        EXPECT_EQ(form.ChartField(), Root->FieldByID(bfPublisher));
        form.acOrderByName->trigger();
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
    NewBook("A")->Publisher = Entry("Publisher", "Penguin");
    NewBook("B")->Publisher = Entry("Publisher", "Penguin");
    NewBook("C")->Publisher = Entry("Publisher", "Faber");
    QTemporaryDir dir;
    TQueuedFileDialogs dialogs;
    dialogs.Answers << dir.filePath("chart.png");
    SetFileDialogs(&dialogs);
    Run([](TfmStats& form) {
        form.acOrderByCount->trigger();
        form.acCopyChart->trigger();
        EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull());
        form.acCopyTable->trigger();
        form.acSaveChart->trigger();
    });
    SetFileDialogs(nullptr);
    const QStringList lines = QGuiApplication::clipboard()->mimeData()->hasText()
                                  ? QGuiApplication::clipboard()->text().split('\n')
                                  : QStringList();
    EXPECT_TRUE(lines.contains("# Books\t3"));
    const qsizetype chart = lines.indexOf("Number of items per Publisher");
    ASSERT_GT(chart, 0);
    EXPECT_EQ(lines.mid(chart + 1, 2), (QStringList{"Penguin\t2", "Faber\t1"}));
    const QImage saved(dir.filePath("chart.png"));
    EXPECT_FALSE(saved.isNull());
}

TEST_F(StatsWindowTest, BooksPerYearIsOfferedWhenABookHasAYear)
{
    TBook* book = NewBook("A");
    book->PurchaseDate.Year = book->PurchaseDate.YearList->FindOrAdd("2010");
    book->ReadingDate.Year = book->ReadingDate.YearList->FindOrAdd("2012");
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
