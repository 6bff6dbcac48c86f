// The statistics without the window: bars only for values in use, their order, cut labels, paging that
// never divides by zero, totals whose averages over no values are 0, and amounts summed per value.

#include "QtPrinters.h"
#include "edit/EditFixture.h"
#include "views/cStats.h"

#include <limits>

namespace {

class StatsTest : public EditTest {
protected:
    // A new book whose publisher is the "Publisher" entry that Entry returns for the name.
    TBook* Published(const QString& title, const QString& publisher)
    {
        TBook* book = NewBook(title);
        book->Publisher = Entry("Publisher", publisher);
        return book;
    }
    // Renders each bar as "label:amount text", so a whole chart compares as one list. The defaults
    // are counts of publishers over main items.
    QStringList Labels(TStatsSort sort, TStatsAmount amount = saCount, int fieldID = bfPublisher,
                       int itemKind = ikMain)
    {
        QStringList labels;
        for (const TStatsBar& bar : StatsBars(*Root, *Root->FieldByID(fieldID), itemKind, sort, amount))
            labels << bar.Label + QLatin1Char(':') + StatsBarText(bar, amount);
        return labels;
    }
    // Adds an author credit, taken from the "Author" list, to the given section.
    void Credit(TSection& section, const QString& author)
    {
        section.Credits.AddCredit(bfAuthor, Entry("Author", author));
    }
};

TEST_F(StatsTest, BarsOnlyForValuesInUseByCountOrName)
{
    // An entry no book uses must get no bar. Book E, with no publisher, adds to no bar either.
    Entry("Publisher", "Unused Press");
    const QString longName = QStringLiteral("Abcdefghijklmnopqrstuvwxyz12345");  // 31 characters
    Published("A", "Zebra Books");
    Published("B", "Zebra Books");
    Published("C", longName);
    Published("D", "Mango");
    NewBook("E");  // no publisher
    auto listOrder = [this] {
        QStringList texts;
        for (TDataItem* entry : List("Publisher"))
            texts << entry->GetDisplayText();
        return texts;
    };
    const QStringList before = listOrder();
    // Labels are cut to 30 characters plus "...". By count, the larger count comes first, and the
    // two counts of 1 appear in name order. By name, the order is purely alphabetical.
    EXPECT_EQ(Labels(ssByCount),
              (QStringList{"Zebra Books:2", "Abcdefghijklmnopqrstuvwxyz1234...:1", "Mango:1"}));
    EXPECT_EQ(Labels(ssByName),
              (QStringList{"Abcdefghijklmnopqrstuvwxyz1234...:1", "Mango:1", "Zebra Books:2"}));
    // Sorting the bars must not reorder the pick list itself.
    EXPECT_EQ(listOrder(), before);  // the pick list keeps its own order
    EXPECT_EQ(StatsChartTitle(*Root->FieldByID(bfPublisher)), "Number of items per Publisher");
}

TEST_F(StatsTest, PagingKeepsAtLeastOneBarPerPage)
{
    const struct {
        int Width, Bars, PerPage, Pages;
    } cases[] = {{300, 25, 10, 3}, {300, 10, 10, 1}, {20, 3, 1, 3}, {0, 0, 1, 1}, {-5, 2, 1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Width);
        EXPECT_EQ(StatsBarsPerPage(c.Width), c.PerPage);
        EXPECT_EQ(StatsPageCount(c.Bars, StatsBarsPerPage(c.Width)), c.Pages);
    }
    QList<TStatsBar> bars;
    for (int i = 0; i < 25; ++i)
        bars << TStatsBar{nullptr, QString::number(i), 1};
    // Pages count from 1: page 3 at 10 bars per page holds bars 20 to 24, so it has 5 bars.
    const QList<TStatsBar> last = StatsPage(bars, 3, 10);
    ASSERT_EQ(last.size(), 5);
    EXPECT_EQ(last.first().Label, "20");
}

TEST_F(StatsTest, TotalsWithoutPricesShowZeroAmounts)
{
    TBook* rated = NewBook("A");
    rated->MainSection->Rating = 4;
    rated->MainSection->PageCount = 300;
    TBook* other = NewBook("B");
    other->MainSection->Rating = 3;
    NewSection(other, "Story");
    // The average rating is (4 + 3) / 2 = 3.50. The average page count covers only the book that
    // has pages: 300 / 1. With no prices, all four money rows are $0.00.
    const TStatsTotals totals = StatsTotals(*Root);
    const QList<QPair<QString, QString>> rows = StatsRows(totals);
    ASSERT_EQ(rows.size(), 8);
    EXPECT_EQ(rows[0], qMakePair(QString("# Books"), QString("2")));
    EXPECT_EQ(rows[1].second, "3.50 Stars");
    EXPECT_EQ(rows[2].second, "300");
    EXPECT_EQ(rows[3].second, "300.0");  // the book without pages does not count
    for (int row = 4; row < 8; ++row)
        EXPECT_EQ(rows[row].second, "$0.00") << qPrintable(rows[row].first);
    EXPECT_EQ(StatsStatusText(totals, ikMain), "Total: 2 Books");
    // Sections are counted on their own: only the "Story" section exists.
    EXPECT_EQ(StatsStatusText(totals, ikChild), "Total: 1 Sections");
}

TEST_F(StatsTest, ChartFieldFallsBackToOneThatSuitsTheItemKind)
{
    TDataField* publisher = Root->FieldByID(bfPublisher);
    // A given field wins when the ID is -1. With no field, the ID picks one. An unknown ID falls
    // back to the first chartable field for the item kind.
    EXPECT_EQ(StatsChartField(*Root, ikMain, publisher, -1), publisher);
    EXPECT_EQ(StatsChartField(*Root, ikMain, nullptr, bfPublisher), publisher);
    TDataField* first = StatsChartField(*Root, ikMain, nullptr, 99999);
    ASSERT_TRUE(first);
    EXPECT_EQ(first, StatsFields(*Root, ikMain).first());
    // A field only books carry is not charted for sections, but the menu offers it under "Book".
    EXPECT_NE(StatsChartField(*Root, ikChild, publisher, bfPublisher), publisher);
    bool offered = false;
    for (const TStatsMenuGroup& group : StatsFieldMenu(*Root, ikChild))
        offered |= group.Caption == Root->ParentFieldGroup() && group.Fields.contains(publisher);
    EXPECT_TRUE(offered);
}

TEST_F(StatsTest, YearsFromTheFirstToTheLastWithZeroInTheGaps)
{
    // Without any dates, there are no years at all.
    EXPECT_TRUE(StatsYears(*Root).isEmpty());
    auto year = [&](TPartialDate& date, const char* text) {
        date.Year = Root->List("Year")->FindOrAdd(text);
    };
    year(NewBook("A")->PurchaseDate, "2001");
    TBook* both = NewBook("B");
    year(both->PurchaseDate, "2004");
    year(both->EditRare().ReadingDate, "2004");
    year(NewBook("C")->EditRare().ReadingDate, "2002");
    // This year lies outside the chart's range of years, so it does not stretch the list.
    year(NewBook("D")->EditRare().ReadingDate, "-2000000");  // damaged: not a year of the chart
    QStringList years;
    for (const TStatsYear& each : StatsYears(*Root))
        years << QStringLiteral("%1:%2/%3").arg(each.Year).arg(each.Added).arg(each.Read);
    // Each entry is "year:added/read". Added comes from purchase dates and read from reading
    // dates. 2003 has neither, yet appears with zeros because the range runs from the first year
    // to the last.
    EXPECT_EQ(years, (QStringList{"2001:1/0", "2002:0/1", "2003:0/0", "2004:1/1"}));
}

TEST_F(StatsTest, AmountsAreSummedPerValueAndOrderByCountOrdersByTheSum)
{
    auto priced = [this](const char* title, const char* publisher, TCurrency price, TCurrency value) {
        TBook* book = Published(title, publisher);
        book->PurchasePrice = price;
        book->CurrentValue = value;
    };
    // Purchase sums: Penguin 10.00 + 2.50 = 12.50, Faber 1.00 + 0 + 0 = 1.00. Value sums: Penguin
    // 15.00, Faber 2.00.
    priced("A", "Penguin", 100000, 150000);  // 10.00 and 15.00
    priced("B", "Penguin", 25000, 0);
    priced("C", "Faber", 10000, 0);
    priced("D", "Faber", 0, 0);
    priced("E", "Faber", 0, 20000);
    priced("G", "Unpriced", 0, 0);         // a used value keeps its bar at a zero amount
    NewBook("F")->PurchasePrice = 990000;  // no publisher: no bar takes its price
    const struct {
        TStatsAmount Amount;
        QStringList ByCount;
        QString Title;
    } cases[] = {
        {saCount, {"Faber:3", "Penguin:2", "Unpriced:1"}, "Number of items per Publisher"},
        {saPurchasePrice,
         {"Penguin:$12.50", "Faber:$1.00", "Unpriced:$0.00"},
         "Purchase Price per Publisher"},
        {saCurrentValue, {"Penguin:$15.00", "Faber:$2.00", "Unpriced:$0.00"}, "Current Value per Publisher"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.Title));
        // With an amount chosen, ordering by count orders by the sum. Penguin leads on money,
        // although Faber has more books.
        EXPECT_EQ(Labels(ssByCount, c.Amount), c.ByCount);
        // Ordering by name ignores the amounts, so Faber always comes first.
        EXPECT_EQ(Labels(ssByName, c.Amount).first().section(':', 0, 0), "Faber");
        EXPECT_EQ(StatsChartTitle(*Root->FieldByID(bfPublisher), c.Amount), c.Title);
    }
}

// Prices near the limits of an amount, as a damaged file may hold: the sums stop at the limit.
TEST_F(StatsTest, SumsStopAtTheLargestAmount)
{
    constexpr TCurrency largest = std::numeric_limits<TCurrency>::max();
    for (const char* title : {"A", "B"}) {
        TBook* book = Published(title, "Penguin");
        // Two halves plus one each overflow the largest amount by one, so the sum stops at the
        // largest. Two values of minus the largest stop at the smallest amount instead.
        book->PurchasePrice = largest / 2 + 1;
        book->CurrentValue = -largest;
    }
    const QList<TStatsBar> bars =
        StatsBars(*Root, *Root->FieldByID(bfPublisher), ikMain, ssByCount, saPurchasePrice);
    ASSERT_EQ(bars.size(), 1);
    EXPECT_EQ(bars.first().Sum, largest);
    EXPECT_EQ(StatsBars(*Root, *Root->FieldByID(bfPublisher), ikMain, ssByCount, saCurrentValue).first().Sum,
              std::numeric_limits<TCurrency>::min());
    const TStatsTotals totals = StatsTotals(*Root);
    EXPECT_EQ(totals.PurchaseSum, largest);
    EXPECT_EQ(totals.ValueSum, std::numeric_limits<TCurrency>::min());
}

TEST_F(StatsTest, SectionsSumTheirBookOncePerValue)
{
    TBook* book = NewBook("Collected");
    book->PurchasePrice = 200000;
    Credit(*book->MainSection, "Ann");
    // Sections One and Two are credited to Bob. Section Three has no author of its own, so it is
    // credited to the book's author, Ann.
    Credit(*NewSection(book, "One"), "Bob");
    Credit(*NewSection(book, "Two"), "Bob");
    NewSection(book, "Three");  // no author of its own: the book's
    TBook* cheap = NewBook("Cheap");
    cheap->PurchasePrice = 10000;
    Credit(*cheap->MainSection, "Bob");  // no sections: its main section counts
    // For sections, Bob counts One, Two and Cheap's main section, and Ann counts Three.
    // Collected's 20.00 enters Bob's sum once, even though he credits two of its sections, giving
    // 20.00 + 1.00 = 21.00.
    EXPECT_EQ(Labels(ssByCount, saCount, bfAuthor, ikChild), (QStringList{"Bob:3", "Ann:1"}));
    EXPECT_EQ(Labels(ssByCount, saPurchasePrice, bfAuthor, ikChild),
              (QStringList{"Bob:$21.00", "Ann:$20.00"}));
    // For books, only the main section's credit counts: Ann gets Collected's price and Bob only
    // Cheap's.
    EXPECT_EQ(Labels(ssByCount, saPurchasePrice, bfAuthor, ikMain), (QStringList{"Ann:$20.00", "Bob:$1.00"}));
}

TEST_F(StatsTest, AmountAxisLabelsTakeTheCurrencyForm)
{
    const struct {
        QLocale::Language Language;
        QLocale::Territory Territory;
        QString Format;
    } cases[] = {
        {QLocale::English, QLocale::UnitedStates, "$%.2f"},
        {QLocale::German, QLocale::Germany, QStringLiteral("%.2f\u00a0\u20ac")},
    };
    // Keeps the default locale so it can be restored and later tests see the usual one.
    const QLocale before;
    for (const auto& c : cases) {
        QLocale::setDefault(QLocale(c.Language, c.Territory));
        EXPECT_EQ(StatsAmountAxisFormat(), c.Format);
        // 12345000 is 1234.50. It must be written with the locale's digits and placed where the
        // axis pattern has its number.
        EXPECT_EQ(StatsAmountText(12345000),
                  QString(c.Format).replace("%.2f", QLocale().toString(1234.5, 'f', 2)));
    }
    QLocale::setDefault(before);
}

// The sums see the same uses as the usage count: with every book at 1.00, each sum is its count.
TEST_F(StatsTest, SumsFollowTheUsesTheCountSees)
{
    // The books alternate publishers and have one or two genres. Their authors repeat every fourth
    // book, and the last book has a second author. Each costs 1.00, so a sum that counted a use
    // twice or skipped one would differ from its bar's count.
    for (int i = 0; i < 6; ++i) {
        TBook* book = Published(QString::number(i), i % 2 ? "Odd Press" : "Even Press");
        book->PurchasePrice = 10000;
        book->Genres.Add(Entry("Genre", i % 3 ? "Thriller" : "Poetry"));
        if (i % 2)
            book->Genres.Add(Entry("Genre", "Comedy"));
        Credit(*book->MainSection, QStringLiteral("Author %1").arg(i % 4));
        if (i == 5)
            Credit(*book->MainSection, "Second Author");
    }
    for (TDataField* field : StatsFields(*Root, ikMain))
        for (const TStatsBar& bar : StatsBars(*Root, *field, ikMain, ssByCount, saPurchasePrice)) {
            SCOPED_TRACE(qPrintable(field->GetDisplayNamePlain() + ": " + bar.Label));
            EXPECT_EQ(bar.Sum, TCurrency(bar.Count) * 10000);
        }
}

}  // namespace
