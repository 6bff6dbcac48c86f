/*
 * Turns an edited filter on exactly when it has conditions, and builds the date formats the filter
 * dialog uses, taking the separator from the first punctuation character of the locale's short
 * date format.
 */
#include "views/cFilterBaseNew.h"

#include "model/cData_FieldRefs.h"

#include <QLocale>
#include <algorithm>

void ApplyEditedFilter(TFilterFieldRefList& filter) { filter.Enabled = !filter.IsEmpty(); }

QString FilterPaneText(const TFilterFieldRefList& filter)
{
    return QStringLiteral("Filter: ")
           + (filter.IsActive() ? filter.GetDescription() : QStringLiteral("[None]"));
}

QString DateSeparator(const QLocale& locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    // A short format "dd.MM.yy" yields "." and so "yyyy.MM.dd".
    const auto it = std::find_if(format.begin(), format.end(), [](QChar c) { return c.isPunct(); });
    return it == format.end() ? QStringLiteral("/") : QString(*it);
}

QString YearFirstDateFormat(const QLocale& locale)
{
    const QString separator = DateSeparator(locale);
    return QStringLiteral("yyyy") + separator + QStringLiteral("MM") + separator + QStringLiteral("dd");
}
