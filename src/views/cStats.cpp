/*
 * Computes what the statistics view shows: which pick-list fields can be charted, one bar per used
 * value with its usage count and summed money amount, books per year, collection totals, and
 * tab-separated text for copying. TCurrency amounts are divided by 10000 to get currency units for
 * display. StatsBars relies on the root's usage counting to fill each entry's UsageCount before
 * reading it. The bars are then split into 1-based pages by StatsBarsPerPage, StatsPageCount and
 * StatsPage.
 */
#include "views/cStats.h"

#include "book/cBookData.h"
#include "model/cDataText.h"

#include <QHash>
#include <QLocale>
#include <QMap>
#include <QVarLengthArray>
#include <algorithm>
#include <limits>
#include <numeric>

namespace {

// Chart width taken by one bar; StatsBarsPerPage divides by it. LabelLength is the number of
// characters kept before a label is shortened.
constexpr int BarWidth = 30;
constexpr int LabelLength = 30;

bool Suits(const TRootItem& root, const TDataField* field, int itemKind)
{
    // A field can be charted when it applies to the item kind and has a pick list.
    return field && field->ItemKinds.test(itemKind) && root.LookupListForField(field);
}

// An empty symbol argument lets QLocale use the locale's own currency symbol.
QString MoneyText(double units) { return QLocale().toCurrencyString(units, QString(), 2); }

// The count is floored at 1, so a zero count gives 0 instead of a division by zero. A sum of
// 250000 over 2 prices shows 12.50.
QString Average(TCurrency sum, int count) { return MoneyText(double(sum) / 10000.0 / std::max(count, 1)); }

// Adds an amount to a sum, which stops at the largest (or smallest) amount rather than wrapping round: a
// damaged file may hold prices near the limits.
void AddAmount(TCurrency& sum, TCurrency amount)
{
    // The builtin returns true on overflow. The sum then saturates in the direction of the
    // amount's sign.
    if (__builtin_add_overflow(sum, amount, &sum))
        sum = amount > 0 ? std::numeric_limits<TCurrency>::max() : std::numeric_limits<TCurrency>::min();
}

using TUses = QVarLengthArray<TLookupItem*, 8>;

// The entries `item` refers to through `field`, as the usage count sees them: the people credited in the
// field's role, the values of a multi-value field, or its one value; its parent's where it has none and
// `inherit` holds.
void AddUses(TDataItem& item, const TDataField& field, bool inherit, TUses& uses)
{
    using TKind = TDataField::TLookupKind;
    // For a credit field, only credits with this role and a person are taken. When there is no
    // credit list or the role is absent, the search falls through to the parent.
    if (field.LookupKind == TKind::Credit) {
        if (const TCreditList* credits = item.GetCreditList(&field, false);
            credits && !credits->RoleAbsent(field.ID)) {
            for (int i = 0; i < credits->Count(); ++i)
                if (const TCreditItem* credit = credits->Credit(i);
                    credit->Role == field.ID && credit->Person)
                    uses << credit->Person;
            return;
        }
    } else if (field.LookupKind != TKind::Multi) {
        // A single-value field returns here whether or not it found a value, and the getter
        // handles any inheritance itself.
        if (TLookupItem* entry = item.GetValueAsLookupItem(&field, inherit))
            uses << entry;
        return;
    } else if (const TLookupItemRefList* refs = item.GetLookupRefList(&field, inherit);
               refs && !refs->IsEmpty()) {
        // An empty or missing multi-value list falls through to the parent below.
        for (int i = 0; i < refs->Count(); ++i)
            uses << refs->Entry(i);
        return;
    }
    // The search climbs only when `inherit` is set, and stops at the first parent that is not a
    // TDataItem.
    if (auto* parent = inherit ? dynamic_cast<TDataItem*>(item.Parent) : nullptr)
        AddUses(*parent, field, inherit, uses);
}

TCurrency BookAmount(const TBookItem& book, TStatsAmount amount)
{
    switch (amount) {
    case saPurchasePrice:
        return book.PurchasePrice;
    case saCurrentValue:
        return book.CurrentValue;
    case saCount:
        break;
    }
    return 0;
}

// Per value of `field`, the amount summed over the books that use it, themselves or (for the section kind)
// through any of their sections; a book adds its amount once to each value it uses.
QHash<const TLookupItem*, TCurrency> Sums(TBookItemRoot& root, const TDataField& field, int itemKind,
                                          TStatsAmount amount)
{
    QHash<const TLookupItem*, TCurrency> sums;
    TUses uses;
    for (TDataItem* item : *root.Items) {
        auto* book = dynamic_cast<TBookItem*>(item);
        // Objects that are not books, and books whose amount is zero, add nothing. Their values
        // are then missing from the hash and read as 0 through value().
        const TCurrency value = book ? BookAmount(*book, amount) : 0;
        if (value == 0)
            continue;
        uses.clear();
        if (itemKind == root.ChildItemKind())
            book->ForEachSectionOrMain([&](TSection* section) { AddUses(*section, field, true, uses); });
        else
            AddUses(*book, field, false, uses);
        // Sort and unique drop repeats, so two sections that both name value X add the book's
        // price to X only once.
        std::sort(uses.begin(), uses.end());
        const auto end = std::unique(uses.begin(), uses.end());
        for (auto use = uses.begin(); use != end; ++use)
            AddAmount(sums[*use], value);
    }
    return sums;
}

}  // namespace

QList<TDataField*> StatsFields(const TRootItem& root, int itemKind)
{
    QList<TDataField*> fields;
    const TDataFieldList& all = root.MetaInfo->Fields;
    for (int i = 0; i < all.Count(); ++i)
        if (Suits(root, all.Field(i), itemKind))
            fields << all.Field(i);
    return fields;
}

TDataField* StatsChartField(const TRootItem& root, int itemKind, const TDataField* given, int storedID)
{
    if (Suits(root, given, itemKind))
        return root.FieldByID(given->ID);
    if (TDataField* stored = root.FieldByID(storedID); Suits(root, stored, itemKind))
        return stored;
    const QList<TDataField*> fields = StatsFields(root, itemKind);
    return fields.isEmpty() ? nullptr : fields.first();
}

QList<TStatsMenuGroup> StatsFieldMenu(const TRootItem& root, int itemKind)
{
    const QStringList& categories = root.MetaInfo->FieldGroups;
    QList<TStatsMenuGroup> groups;
    // For the section kind, fields of the main item alone are also offered, in the parent field
    // group.
    const QList<TDataField*> bookOnly =
        itemKind == root.ChildItemKind() ? StatsFields(root, ikMain) : QList<TDataField*>();
    for (int category = 0; category < categories.size(); ++category) {
        TStatsMenuGroup group{categories.at(category), {}};
        for (TDataField* field : StatsFields(root, itemKind))
            if (field->Category == category)
                group.Fields << field;
        if (categories.at(category) == root.ParentFieldGroup())
            for (TDataField* field : bookOnly)
                if (field->ItemKinds == Kinds({ikMain}) && !group.Fields.contains(field))
                    group.Fields << field;
        std::sort(group.Fields.begin(), group.Fields.end(), [](TDataField* a, TDataField* b) {
            return CompareText(a->GetDisplayName(), b->GetDisplayName()) < 0;
        });
        // Categories with no suitable field are left out of the menu.
        if (!group.Fields.isEmpty())
            groups << group;
    }
    return groups;
}

QString StatsAmountCaption(TStatsAmount amount)
{
    switch (amount) {
    case saPurchasePrice:
        return QStringLiteral("Purchase Price");
    case saCurrentValue:
        return QStringLiteral("Current Value");
    case saCount:
        break;
    }
    return QStringLiteral("Count");
}

double StatsBarHeight(const TStatsBar& bar, TStatsAmount amount)
{
    // A count bar's height is the count, and a money bar's height is the sum in currency units.
    return amount == saCount ? double(bar.Count) : double(bar.Sum) / 10000.0;
}

QString StatsBarText(const TStatsBar& bar, TStatsAmount amount)
{
    return amount == saCount ? QString::number(bar.Count) : StatsAmountText(bar.Sum);
}

QString StatsAmountText(TCurrency amount) { return MoneyText(double(amount) / 10000.0); }

QString StatsAmountAxisFormat()
{
    // Finds the locale's "1.00" inside the formatted currency string and puts a printf placeholder
    // in its place, keeping the symbol around it: "$1.00" becomes "$%.2f". When the number is not
    // found, plain "%.2f" is used.
    const QString one = MoneyText(1.0);
    const QString number = QLocale().toString(1.0, 'f', 2);
    const qsizetype at = one.indexOf(number);
    const QString format = QStringLiteral("%.2f");
    return at < 0 ? format : one.left(at) + format + one.mid(at + number.size());
}

QList<TStatsBar> StatsBars(TBookItemRoot& root, const TDataField& field, int itemKind, TStatsSort sort,
                           TStatsAmount amount)
{
    TLookupList* list = root.LookupListForField(&field);
    if (!list)
        return {};
    // The usage counts are refreshed per section or per item before UsageCount is read below. The
    // count of items without a value is discarded.
    if (itemKind == root.ChildItemKind()) {
        root.CountSectionUsage(&field);
    } else {
        int none = 0;
        root.CountUsage(&field, {}, none);
    }
    const QHash<const TLookupItem*, TCurrency> sums =
        amount == saCount ? QHash<const TLookupItem*, TCurrency>() : Sums(root, field, itemKind, amount);
    QList<TStatsBar> bars;
    for (TDataItem* item : *list) {
        auto* entry = static_cast<TLookupItem*>(item);
        // Only values used at least once get a bar, with a shortened label.
        if (entry->UsageCount > 0)
            bars << TStatsBar{entry, StatsBarLabel(entry->GetDisplayText()), entry->UsageCount,
                              sums.value(entry)};
    }
    if (sort == ssByCount) {
        // Sorting is descending by count or by sum, and stable, so equal bars keep the pick list's
        // order.
        std::stable_sort(bars.begin(), bars.end(), [amount](const TStatsBar& a, const TStatsBar& b) {
            return amount == saCount ? a.Count > b.Count : a.Sum > b.Sum;
        });
    } else {
        // Each sort key is taken once; indexes are sorted instead of bars, and the bars are then
        // rebuilt in that order.
        QList<QString> keys;
        for (const TStatsBar& bar : bars)
            keys << bar.Entry->GetSortText();
        QList<int> order(bars.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return CompareText(keys.at(a), keys.at(b)) < 0; });
        QList<TStatsBar> sorted;
        for (int i : order)
            sorted << bars.at(i);
        bars = sorted;
    }
    return bars;
}

QString StatsBarLabel(const QString& name)
{
    // A 35-character name becomes its first 30 characters plus "...", 33 in all.
    return name.size() > LabelLength ? name.left(LabelLength) + QStringLiteral("...") : name;
}

QString StatsChartTitle(const TDataField& field, TStatsAmount amount)
{
    return (amount == saCount ? QStringLiteral("Number of items") : StatsAmountCaption(amount))
           + QStringLiteral(" per ") + field.GetDisplayNamePlain();
}

QList<TStatsYear> StatsYears(const TBookItemRoot& root)
{
    // Only calendar years: a damaged year must not make the chart span millennia.
    auto year = [](const TPartialDate& date) {
        // An unreadable year, or one outside 1 to 9999, gives 0, which the loop below skips.
        bool ok = false;
        const int number = date.Year ? date.Year->GetDisplayText().toInt(&ok) : 0;
        return ok && number >= 1 && number <= 9999 ? number : 0;
    };
    QMap<int, TStatsYear> years;
    const TDataRefList& items = *root.Items;
    for (int i = 0; i < items.Count(); ++i) {
        PrefetchAhead(items, i);
        auto* book = dynamic_cast<TBook*>(items.Items(i));
        if (!book)
            continue;
        if (const int added = year(book->PurchaseDate))
            ++years[added].Added;
        if (const int read = year(book->RareValues.Get().ReadingDate))
            ++years[read].Read;
    }
    QList<TStatsYear> bars;
    if (years.isEmpty())
        return bars;
    // Every year between the first and last is filled in, with zeros for gaps: data for 2001 and
    // 2004 gives four bars, 2001 to 2004.
    for (int each = years.firstKey(); each <= years.lastKey(); ++each) {
        TStatsYear bar = years.value(each);
        bar.Year = each;
        bars << bar;
    }
    return bars;
}

QString StatsYearsTitle() { return QStringLiteral("Books per Year"); }

QString StatsYearsText(const QList<TStatsYear>& years)
{
    // Tab-separated lines: the title, a header, one row per year, and a trailing newline.
    QStringList lines{StatsYearsTitle(), QStringLiteral("Year\tAdded\tRead")};
    for (const TStatsYear& year : years)
        lines << QStringLiteral("%1\t%2\t%3").arg(year.Year).arg(year.Added).arg(year.Read);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// There is always at least one bar per page. A width of 95 gives 3 bars, and a width of 10 gives
// 1.
int StatsBarsPerPage(int chartWidth) { return std::max(1, chartWidth / BarWidth); }

// Ceiling division, with at least one page even for no bars: 7 bars at 3 per page give 3 pages.
int StatsPageCount(int bars, int barsPerPage) { return std::max(1, (bars + barsPerPage - 1) / barsPerPage); }

QList<TStatsBar> StatsPage(const QList<TStatsBar>& bars, int page, int barsPerPage)
{
    // Page numbers start at 1. Page 2 at 3 per page gives bars 3 to 5, and mid() shortens the last
    // page.
    return bars.mid(qsizetype(page - 1) * barsPerPage, barsPerPage);
}

TStatsTotals StatsTotals(TBookItemRoot& root)
{
    TStatsTotals totals;
    for (TDataItem* item : *root.Items) {
        auto* book = dynamic_cast<TBookItem*>(item);
        if (!book)
            continue;
        ++totals.Books;
        totals.Sections += book->Sections->Count();
        const TSection& main = *book->MainSection;
        // Each count covers only nonzero values, so the averages cover only books that have a
        // rating, page count or price.
        totals.RatingSum += main.Rating;
        totals.Ratings += main.Rating != 0;
        totals.PageSum += main.PageCount;
        totals.PageCounts += main.PageCount != 0;
        AddAmount(totals.PurchaseSum, book->PurchasePrice);
        totals.PurchasePrices += book->PurchasePrice != 0;
        AddAmount(totals.ValueSum, book->CurrentValue);
        totals.CurrentValues += book->CurrentValue != 0;
    }
    return totals;
}

QList<QPair<QString, QString>> StatsRows(const TStatsTotals& t)
{
    const QLocale locale;
    // The count is floored at 1 so that empty totals show 0.
    auto average = [](qint64 sum, int count) { return double(sum) / std::max(count, 1); };
    return {
        {QStringLiteral("# Books"), QString::number(t.Books)},
        {QStringLiteral("Avg Rating"),
         locale.toString(average(t.RatingSum, t.Ratings), 'f', 2) + QStringLiteral(" Stars")},
        {QStringLiteral("Total Pages"), QString::number(t.PageSum)},
        {QStringLiteral("Avg Pages"), locale.toString(average(t.PageSum, t.PageCounts), 'f', 1)},
        {QStringLiteral("Total Purchase Price"), StatsAmountText(t.PurchaseSum)},
        {QStringLiteral("Avg Purchase Price"), Average(t.PurchaseSum, t.PurchasePrices)},
        {QStringLiteral("Total Current Price"), StatsAmountText(t.ValueSum)},
        {QStringLiteral("Avg Current Price"), Average(t.ValueSum, t.CurrentValues)},
    };
}

QString StatsTableText(const QList<QPair<QString, QString>>& rows, const QString& title,
                       const QList<TStatsBar>& bars, TStatsAmount amount)
{
    QStringList lines{QStringLiteral("Statistic\tValue")};
    for (const auto& [statistic, value] : rows)
        lines << statistic + QLatin1Char('\t') + value;
    // The bar section is added only under a title, after a blank line, and uses each entry's full
    // display text instead of the shortened label.
    if (!title.isEmpty()) {
        lines << QString() << title;
        for (const TStatsBar& bar : bars)
            lines << bar.Entry->GetDisplayText() + QLatin1Char('\t') + StatsBarText(bar, amount);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString StatsStatusText(const TStatsTotals& totals, int itemKind)
{
    // The child kind reports sections, and any other kind reports books.
    return itemKind == ikChild ? QStringLiteral("Total: %1 Sections").arg(totals.Sections)
                               : QStringLiteral("Total: %1 Books").arg(totals.Books);
}
