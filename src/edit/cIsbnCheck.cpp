/*
 * Checks typed ISBNs and converts them between the 10- and 13-digit forms. Each public function
 * first normalises the text. Problem then tests length, digits, prefix and check character in that
 * order, and reports the first failure it finds; the hint and conversion functions build on that
 * verdict.
 */
#include "edit/cIsbnCheck.h"

#include "book/cBookData.h"
#include "model/cIsbn.h"

QChar IsbnCheckDigit(const QString& digits)
{
    if (digits.size() == 9) {
        int sum = 0;
        for (int i = 0; i < 9; ++i)
            sum += (10 - i) * digits.at(i).digitValue();
        // Weights run from 10 down to 2. For 030640615 the sum is 130 and 130 mod 11 is 9, so the
        // check is 2. A remainder of 1 gives 10, written X.
        const int check = (11 - sum % 11) % 11;
        return check == 10 ? QLatin1Char('X') : QChar(u'0' + check);
    }
    int sum = 0;
    // Weights alternate 1 and 3. For 978030640615 the sum is 93, so the check is 7. Callers pass
    // 12 digits here.
    for (int i = 0; i < 12; ++i)
        sum += (i % 2 ? 3 : 1) * digits.at(i).digitValue();
    return QChar(u'0' + (10 - sum % 10) % 10);
}

namespace {

bool AllDigits(QStringView text)
{
    for (QChar c : text)
        if (!c.isDigit())
            return false;
    return true;
}

// Empty when `isbn` (normalised) is a well-formed ISBN, else what is wrong with it.
QString Problem(const QString& isbn)
{
    const int length = int(isbn.size());
    if (length != 10 && length != 13)
        return QStringLiteral("An ISBN has 10 or 13 digits; this one has %1.").arg(length);
    // Only the 10-character form may end in X. Any other non-digit last character fails the
    // check-digit comparison below.
    if (!AllDigits(QStringView(isbn).left(length - 1)) || (length == 13 && isbn.back() == QLatin1Char('X')))
        return QStringLiteral("Only the last character of an ISBN-10 may be X.");
    if (length == 13 && !isbn.startsWith(QLatin1String("978")) && !isbn.startsWith(QLatin1String("979")))
        return QStringLiteral("An ISBN-13 begins with 978 or 979.");
    const QChar expected = IsbnCheckDigit(isbn.left(length - 1));
    if (isbn.back() != expected)
        return QStringLiteral("The check digit should be %1: the ISBN is mistyped or misprinted.").arg(expected);
    return {};
}

}  // namespace

QString IsbnAs13(const QString& typed)
{
    const QString isbn = NormalizeIsbn(typed);
    if (!Problem(isbn).isEmpty())
        return {};
    if (isbn.size() == 13)
        return isbn;
    // The old check character is dropped and a new one is computed, e.g. 0306406152 becomes
    // 9780306406157.
    const QString body = QStringLiteral("978") + isbn.left(9);
    return body + IsbnCheckDigit(body);
}

QString IsbnHint(const QString& typed)
{
    const QString isbn = NormalizeIsbn(typed);
    if (isbn.isEmpty())
        return typed.trimmed().isEmpty() ? QString() : QStringLiteral("An ISBN is made of digits.");
    if (const QString problem = Problem(isbn); !problem.isEmpty())
        return problem;
    if (isbn.size() == 10)
        return QStringLiteral("Valid ISBN-10; as ISBN-13: %1").arg(IsbnAs13(isbn));
    if (isbn.startsWith(QLatin1String("978"))) {
        const QString body = isbn.mid(3, 9);
        return QStringLiteral("Valid ISBN-13; as ISBN-10: %1").arg(body + IsbnCheckDigit(body));
    }
    return QStringLiteral("Valid ISBN-13 (a 979 ISBN has no ISBN-10 form)");
}

QString IsbnDuplicateHint(const TBookRoot& root, const QString& typed, const TDataItem* self)
{
    const QString isbn = NormalizeIsbn(typed);
    if (isbn.isEmpty())
        return {};
    const QString as13 = IsbnAs13(isbn);
    const qint32 selfID = self ? self->ID : -1;
    for (int i = 0; i < root.Books().Count(); ++i) {
        TBook* book = root.Books().Book(i);
        // An item sharing self's ID is skipped as well, so the book self was copied from is not
        // reported.
        if (book == self || (selfID != -1 && book->ID == selfID) || book->ISBN.isEmpty())
            continue;
        // An ISBN-10 and its 978 form count as the same. When the typed text is no valid ISBN,
        // only an exact match counts.
        if (book->ISBN == isbn || (!as13.isEmpty() && IsbnAs13(book->ISBN) == as13))
            return QStringLiteral("Already in the collection: \"%1\"").arg(book->GetDisplayText());
    }
    return {};
}
