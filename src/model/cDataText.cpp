/*
 * Text helpers for the data model. CompareText and TextSortKey share one case-insensitive
 * collator, built on first use from the default locale and kept until ResetTextCollator drops it.
 * ShortDateText uses the locale's short format unless a non-empty override format has been set.
 * Folding, substring search and trimming treat only ASCII A to Z as letters and every character up
 * to U+0020 as a control.
 */
#include "model/cDataText.h"

#include <QCollator>
#include <memory>

namespace {
std::unique_ptr<QCollator> Collator;
QString DateFormatOverride;

// Creates the collator from QLocale() at the first call after start or after a reset, so a later
// change of default locale is not seen until ResetTextCollator runs.
QCollator& TextCollator()
{
    if (!Collator) {
        Collator = std::make_unique<QCollator>(QLocale());
        Collator->setCaseSensitivity(Qt::CaseInsensitive);
    }
    return *Collator;
}
}  // namespace

QString FoldAZ(const QString& text)
{
    QString folded = text;
    for (QChar& c : folded)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return folded;
}

namespace {
// Same rule as FoldAZ, one UTF-16 unit at a time; for example 'Q' gives 'q', while 'Ä' and 'é'
// stay as they are.
char16_t FoldedAZ(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c; }
}  // namespace

bool ContainsText(QStringView text, QStringView part, bool caseSensitive)
{
    if (caseSensitive)
        return text.contains(part);
    // A part longer than the text makes last negative, so the loop never runs and the answer is
    // false. An empty part matches at start 0, even in an empty text.
    const qsizetype last = text.size() - part.size();
    for (qsizetype start = 0; start <= last; ++start) {
        qsizetype i = 0;
        while (i < part.size() && FoldedAZ(text[start + i].unicode()) == FoldedAZ(part[i].unicode()))
            ++i;
        if (i == part.size())
            return true;
    }
    return false;
}

QString TrimControls(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Every code unit up to U+0020 counts, so tabs, newlines and the other C0 controls are
    // trimmed. DEL and the non-breaking space are kept.
    while (begin < end && text.at(begin).unicode() <= ' ')
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= ' ')
        --end;
    return text.mid(begin, end - begin);
}

int CompareText(const QString& a, const QString& b) { return TextCollator().compare(a, b); }

QCollatorSortKey TextSortKey(const QString& text) { return TextCollator().sortKey(text); }

void ResetTextCollator() { Collator.reset(); }

QString ShortDateText(const QDate& date)
{
    return DateFormatOverride.isEmpty() ? QLocale().toString(date, QLocale::ShortFormat)
                                        : QLocale().toString(date, DateFormatOverride);
}

QString ShortDateFormatOverride() { return DateFormatOverride; }

void SetShortDateFormatOverride(const QString& format) { DateFormatOverride = format; }

QString EscapeControls(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        // Pads to at least two hex digits: a tab (9) becomes "\x09" and U+0085 becomes "\x85".
        if (c.category() == QChar::Other_Control)
            escaped += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            escaped += c;
    }
    return escaped;
}
