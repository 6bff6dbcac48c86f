/*
 * Reads single values of another cataloguer's file into the program's forms; text that cannot be
 * read gives an empty result or no value. Numbers are read in the C locale, so a decimal comma is
 * not taken.
 */
#include "import/cImportFields.h"

#include "model/cIsbn.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

TSeriesTitle SplitSeriesTitle(const QString& title)
{
    // The series part must come at the very end: a parenthesis holding the series, an optional
    // comma, "#" and a number. "Emma (Penguin Classics)" stays whole; "A (B #1.5)" gives "A", "B"
    // and "1.5".
    static const QRegularExpression pattern(
        QStringLiteral("^(.*\\S)\\s*\\(([^()]*?),?\\s*#\\s*([^()#]+)\\)\\s*$"));
    const QRegularExpressionMatch match = pattern.match(title);
    // "Title (#3)" has no series name, so it comes back whole as well.
    if (!match.hasMatch() || match.captured(2).trimmed().isEmpty())
        return {title.trimmed(), {}, {}};
    return {match.captured(1).trimmed(), match.captured(2).trimmed(), match.captured(3).trimmed()};
}

QString CleanIsbn(const QString& text)
{
    const QString isbn = NormalizeIsbn(text);
    return isbn.size() == 10 || isbn.size() == 13 ? isbn : QString();
}

std::optional<int> ScaleRating(const QString& text, TRatingScale scale)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    // A value of 0 or less, infinity, NaN, or anything above the scale's top gives none.
    if (!ok || !std::isfinite(value) || value <= 0)
        return std::nullopt;
    double scaled = value;
    switch (scale) {
    case TRatingScale::Stars:
        if (value > 5)
            return std::nullopt;
        scaled = value * 2;
        break;
    case TRatingScale::Ten:
        if (value > 10)
            return std::nullopt;
        break;
    case TRatingScale::Hundred:
        if (value > 100)
            return std::nullopt;
        scaled = value / 10;
        break;
    }
    // Rounded half away from zero, then raised to at least 1. On Hundred, "85" gives 9, while "4"
    // gives 0.4, which rounds to 0 and becomes 1.
    return std::max(1, int(std::lround(scaled)));
}

std::optional<TDateParts> ParseImportDate(const QString& text)
{
    // The year may be followed by anything after a "T" or a space, so "2021-03-14T10:00:00" gives
    // 14 March 2021.
    static const QRegularExpression yearFirst(
        QStringLiteral("^(\\d{4})(?:[-/.](\\d{1,2})(?:[-/.](\\d{1,2}))?)?(?:[T ].*)?$"));
    // With the year last, dots mean day first and slashes mean month first: "03/04/2021" is 4
    // March.
    static const QRegularExpression dayFirst(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));
    static const QRegularExpression monthFirst(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const QString trimmed = text.trimmed();
    TDateParts parts;
    // A bare year, the most common date of all, needs no pattern.
    if (const std::optional<int> year = trimmed.size() == 4 && trimmed.at(0).isDigit()
                                            ? ParseWholeNumber(trimmed, 1, 9999)
                                            : std::nullopt)
        return TDateParts{*year, 0, 0};
    if (const auto match = yearFirst.match(trimmed); match.hasMatch())
        parts = {match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()};
    else if (const auto day = dayFirst.match(trimmed); day.hasMatch())
        parts = {day.captured(3).toInt(), day.captured(2).toInt(), day.captured(1).toInt()};
    else if (const auto month = monthFirst.match(trimmed); month.hasMatch())
        parts = {month.captured(3).toInt(), month.captured(1).toInt(), month.captured(2).toInt()};
    else
        return std::nullopt;
    if (parts.Year < 1 || parts.Month < 0 || parts.Month > 12)
        return std::nullopt;
    // A day needs a month and a real date, so "2021-02-30" gives none, while "2021-02" is kept as
    // month only.
    if (parts.Day != 0 && (parts.Month == 0 || !QDate(parts.Year, parts.Month, parts.Day).isValid()))
        return std::nullopt;
    return parts;
}

std::optional<int> ParseWholeNumber(const QString& text, int min, int max)
{
    // By hand rather than by pattern: an import reads several numbers per row.
    const QString trimmed = text.trimmed();
    const qsizetype sign =
        trimmed.startsWith(QLatin1Char('+')) || trimmed.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (trimmed.size() == sign || !std::all_of(trimmed.begin() + sign, trimmed.end(), [](QChar c) {
            return c >= u'0' && c <= u'9';
        }))
        return std::nullopt;
    bool ok = false;
    const qlonglong value = trimmed.toLongLong(&ok);
    // The range is checked in 64 bits, so a value too large for int is refused rather than
    // wrapped.
    if (!ok || value < min || value > max)
        return std::nullopt;
    return int(value);
}

std::optional<bool> ParseYesNo(const QString& text)
{
    const QString folded = text.trimmed().toLower();
    for (const char* yes : {"yes", "true", "1", "x", "y", "read"})
        if (folded == QLatin1String(yes))
            return true;
    for (const char* no : {"no", "false", "0", "n"})
        if (folded == QLatin1String(no))
            return false;
    return std::nullopt;
}

QStringList SplitValues(const QString& text, QChar separator)
{
    QStringList values;
    for (const QString& part : text.split(separator)) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            values << trimmed;
    }
    return values;
}
