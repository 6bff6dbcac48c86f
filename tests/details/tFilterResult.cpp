// The main window's side of the filter dialog's OK: in force exactly when there are conditions.

#include "DetailsFixture.h"
#include "model/cData_FieldRefs.h"
#include "views/cFilterBaseNew.h"

TEST_F(DetailsTest, AFilterWithConditionsIsInForceAndAnEmptyOneIsNot)
{
    // The filter starts disabled, so ApplyEditedFilter must switch it on because it has a
    // condition. After FreeAll empties it, the same call leaves it disabled.
    TFilterFieldRefList filter(Root.get(), 2);
    filter.Enabled = false;
    auto condition = Root->FieldByID(bfTitle)->CreateFilterField();
    static_cast<TStringFilterField&>(*condition).StringValue = "Bold";
    filter.Add(condition.release());
    ApplyEditedFilter(filter);
    EXPECT_TRUE(filter.IsActive());
    // The pane text is "Filter: " followed by the filter's own description.
    EXPECT_EQ(FilterPaneText(filter), "Filter: " + filter.GetDescription());
    EXPECT_TRUE(filter.Matches(Book));

    filter.FreeAll();
    ApplyEditedFilter(filter);
    EXPECT_FALSE(filter.Enabled);
    EXPECT_EQ(FilterPaneText(filter), "Filter: [None]");
}

TEST(FilterDates, TheDialogsDatesUseTheLocalesSeparatorNeverABlank)
{
    const struct {
        QLocale Locale;
        const char* Format;
    } cases[] = {
        {QLocale::c(), "yyyy/MM/dd"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "yyyy/MM/dd"},
        {QLocale(QLocale::German, QLocale::Germany), "yyyy.MM.dd"},
        {QLocale(QLocale::Dutch, QLocale::Netherlands), "yyyy-MM-dd"},
    };
    // The format is always year, month, day, joined by the locale's date separator: a slash for C
    // and US English, a dot for German, and a dash for Dutch.
    for (const auto& c : cases)
        EXPECT_EQ(YearFirstDateFormat(c.Locale), c.Format) << qPrintable(c.Locale.name());
}
