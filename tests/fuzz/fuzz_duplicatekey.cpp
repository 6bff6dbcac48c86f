// The key under which likely duplicate pick-list entries meet, over arbitrary names. Besides never
// crashing, the key holds only lower-case letters, digits and single blanks between words, and a name
// read "Last, First" gives the same key as "First Last".

#include "edit/cLookupManager.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString key = DuplicateKey(name);
    if (key.startsWith(QLatin1Char(' ')) || key.endsWith(QLatin1Char(' '))
        || key.contains(QLatin1String("  ")))
        std::abort();
    for (QChar c : key)
        if (c != QLatin1Char(' ') && (!c.isLetterOrNumber() || c.toCaseFolded() != c))
            std::abort();
    // Two words of letters only, in either order.
    const qsizetype blank = name.indexOf(QLatin1Char(' '));
    const QString first = name.left(blank);
    const QString last = name.mid(blank + 1);
    auto letters = [](const QString& word) {
        return !word.isEmpty() && std::all_of(word.begin(), word.end(), [](QChar c) { return c.isLetter(); });
    };
    if (blank > 0 && letters(first) && letters(last)
        && DuplicateKey(last + QStringLiteral(", ") + first) != DuplicateKey(first + QLatin1Char(' ') + last))
        std::abort();
    return 0;
}
