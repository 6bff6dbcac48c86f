#pragma once
// What the statistics window shows, without widgets: the pick-list fields it can chart, one bar per
// value in use with its count or the books' amounts summed, the bars of one page, and the collection's
// totals and averages.

#include "book/cBookDataBase.h"

#include <QList>
#include <QPair>
#include <QString>

// The bar order: by count, most used first (0), or by the values' sort names (1).
enum TStatsSort { ssByCount = 0, ssByName = 1 };

// What a bar measures: how many items use the value, or the purchase prices or current values of the
// books that use it, summed.
enum TStatsAmount { saCount = 0, saPurchasePrice = 1, saCurrentValue = 2 };
// "Count", "Purchase Price", "Current Value".
QString StatsAmountCaption(TStatsAmount amount);

struct TStatsBar {
    TLookupItem* Entry = nullptr;
    QString Label;  // the value's name, cut to 30 characters
    int Count = 0;
    TCurrency Sum = 0;  // the amount chosen, summed over the books that use the value
};
// The bar's height: its count, or its sum as an amount in currency units.
double StatsBarHeight(const TStatsBar& bar, TStatsAmount amount);
// The bar's figure as text: the count, or the sum in the statistics list's amount form.
QString StatsBarText(const TStatsBar& bar, TStatsAmount amount);
// An amount as the statistics list shows it: the system's currency form with 2 decimals, 0 included.
QString StatsAmountText(TCurrency amount);
// The same form as a printf-style label format for a chart axis of amounts in currency units ("$%.2f"),
// to be applied with the system's number form.
QString StatsAmountAxisFormat();

// The pick-list fields that items of `itemKind` carry, in field-list order.
QList<TDataField*> StatsFields(const TRootItem& root, int itemKind);
// The field charted first: `given` when it suits, else the one of `storedID`, else the first that suits;
// none when no pick-list field suits the item kind.
TDataField* StatsChartField(const TRootItem& root, int itemKind, const TDataField* given, int storedID);

// The field menu: one group per field category that has fields, the fields sorted by name. Sections
// also offer, under the item type's category, the fields only books carry.
struct TStatsMenuGroup {
    QString Caption;
    QList<TDataField*> Fields;
};
QList<TStatsMenuGroup> StatsFieldMenu(const TRootItem& root, int itemKind);

// One bar per value of `field` used by at least one item (books, or sections for the section kind). For
// an amount, each bar also sums that amount over the books using the value, a book counted once per value
// however many of its sections use it; ordering by count then orders by that sum. The pick list itself
// keeps its order.
QList<TStatsBar> StatsBars(TBookItemRoot& root, const TDataField& field, int itemKind, TStatsSort sort,
                           TStatsAmount amount = saCount);
QString StatsBarLabel(const QString& name);
// "Number of items per Publisher", or "Purchase Price per Publisher" for that amount.
QString StatsChartTitle(const TDataField& field, TStatsAmount amount = saCount);

// "Books per Year": per year from the first to the last in which a book was bought (its purchase date's
// year) or read (its reading date's year), how many were added and how many read; 0 where none were.
// Empty when no book has either year.
struct TStatsYear {
    int Year = 0;
    int Added = 0;
    int Read = 0;
};
QList<TStatsYear> StatsYears(const TBookItemRoot& root);
QString StatsYearsTitle();  // "Books per Year"
// The years as tab-separated lines under a header, for the clipboard.
QString StatsYearsText(const QList<TStatsYear>& years);

// Paging: a bar takes 30 pixels, and a page holds at least one bar however narrow the chart.
int StatsBarsPerPage(int chartWidth);
int StatsPageCount(int bars, int barsPerPage);
// The bars of page `page` (counted from 1).
QList<TStatsBar> StatsPage(const QList<TStatsBar>& bars, int page, int barsPerPage);

// Sums over every book; ratings and pages from each book's main section, only non-zero values counted
// for the averages.
struct TStatsTotals {
    int Books = 0;
    int Sections = 0;
    qint64 RatingSum = 0;
    int Ratings = 0;
    qint64 PageSum = 0;
    int PageCounts = 0;
    TCurrency PurchaseSum = 0;
    int PurchasePrices = 0;
    TCurrency ValueSum = 0;
    int CurrentValues = 0;
};
TStatsTotals StatsTotals(TBookItemRoot& root);
// The rows of the statistics list: "Statistic" and "Value".
QList<QPair<QString, QString>> StatsRows(const TStatsTotals& totals);
// The statistics list and every bar's figure as tab-separated lines, for the clipboard.
QString StatsTableText(const QList<QPair<QString, QString>>& rows, const QString& title,
                       const QList<TStatsBar>& bars, TStatsAmount amount = saCount);
// "Total: %d Books" or "Total: %d Sections".
QString StatsStatusText(const TStatsTotals& totals, int itemKind);
