#pragma once
// What the main window does with a filter the filter dialog has edited: the filter is in force exactly
// when it has conditions, and the status bar's filter pane describes it.

#include <QString>

class QLocale;
class TFilterFieldRefList;

// Called after the dialog ended with OK.
void ApplyEditedFilter(TFilterFieldRefList& filter);
// "Filter: " and the conditions joined by " AND " or " OR ", or "Filter: [None]" when not in force.
QString FilterPaneText(const TFilterFieldRefList& filter);

// The date separator of `locale`'s short date format; "/" where that format has none (the C locale
// writes "1 Jan 2020"), never a blank.
QString DateSeparator(const QLocale& locale);
// The short date format while the filter dialog is open: year, month and day with that separator.
QString YearFirstDateFormat(const QLocale& locale);
