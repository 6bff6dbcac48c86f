#pragma once
// How single values of another cataloguer's file read: titles that carry their series, ISBNs in the
// wrappings spreadsheets need, ratings on other scales, dates known to the year, numbers that must fit.
// Each gives "no value" for what it cannot read, and never guesses.

#include <QString>
#include <QStringList>
#include <optional>

// "Dune Messiah (Dune Chronicles, #2)": the title, the series and its number as written; a title without
// such an ending comes back whole.
struct TSeriesTitle {
    QString Title;
    QString Series;
    QString Number;
};
TSeriesTitle SplitSeriesTitle(const QString& title);

// The ISBN of ="0441172717", [0441172717], "978-0-441-17271-9" or "0 441 17271 x" in the program's form;
// empty when what is left is not 10 or 13 characters long.
QString CleanIsbn(const QString& text);

// The scales ratings come on; each becomes the program's 1 to 10.
enum class TRatingScale { Stars, Ten, Hundred };
// A rating on the scale (stars may come in halves); none for 0, an empty text or one that is no rating.
std::optional<int> ScaleRating(const QString& text, TRatingScale scale);

// A date as the parts known: "2021", "2021-03", "2021-03-14", "2021/03/14", "14.03.2021", "03/14/2021".
struct TDateParts {
    int Year = 0;
    int Month = 0;  // 0: not known
    int Day = 0;
};
std::optional<TDateParts> ParseImportDate(const QString& text);

// A whole number from min to max; none for anything else (signs and spaces around allowed, "1e3" not).
std::optional<int> ParseWholeNumber(const QString& text, int min, int max);

// Yes, no, or none for a text that is neither: "yes", "true", "1", "x", "read" and "no", "false", "0".
std::optional<bool> ParseYesNo(const QString& text);

// Several values in one field: split at `separator`, trimmed, empty ones dropped.
QStringList SplitValues(const QString& text, QChar separator);
