// The statistics window driven by its controls: a page of bars at a time (and at least one bar however
// narrow the chart), the chart field kept for each view, and what it remembers.

#include "QtPrinters.h"
#include "app/cGatherixPrefs.h"
#include "app/fFormPlacement.h"
#include "edit/EditFixture.h"
#include "platform/SettingsStore.h"
#include "views/fStats.h"

#include <QAction>
#include <QBarSeries>
#include <QChartView>
#include <QScrollBar>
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
    struct Seen {
        int Bars, Pages;
        bool Scroll;
    };
    QList<Seen> seen;
    Run([&](TfmStats& form) {
        for (const int width : {300, 20, 2000}) {
            form.chStats->resize(width, form.chStats->height());
            seen << Seen{form.ShownBars(), form.PageCount(), !form.sbPages->isHidden()};
        }
        form.chStats->resize(300, form.chStats->height());
        form.sbPages->setValue(3);
        seen << Seen{form.ShownBars(), form.PageCount(), true};
        EXPECT_EQ(form.sbPages->pageStep(), 1);
        EXPECT_EQ(form.lvStats->topLevelItem(0)->text(1), "25");
        EXPECT_EQ(form.chStats->chart()->title(), "Number of items per Publisher");
    });
    ASSERT_EQ(seen.size(), 4);
    EXPECT_EQ((std::vector<int>{seen[0].Bars, seen[0].Pages}), (std::vector<int>{10, 3}));
    EXPECT_TRUE(seen[0].Scroll);
    EXPECT_EQ((std::vector<int>{seen[1].Bars, seen[1].Pages}), (std::vector<int>{1, 25}));
    EXPECT_EQ((std::vector<int>{seen[2].Bars, seen[2].Pages}), (std::vector<int>{25, 1}));
    EXPECT_FALSE(seen[2].Scroll);
    EXPECT_EQ(seen[3].Bars, 5);  // the last page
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

}  // namespace
