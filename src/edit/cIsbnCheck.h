#pragma once
// The hint under the ISBN field of the book dialog: whether the typed ISBN is well formed (length,
// check digit, the 978/979 prefix), its other form, and another book that already carries it. The hint
// never stops OK: misprinted ISBNs exist in real books.

#include <QString>

class TBookRoot;
class TDataItem;

// What the typed text is as an ISBN, in words; empty for an empty text.
QString IsbnHint(const QString& typed);
// The ISBN-13 a typed ISBN-10 or ISBN-13 stands for, or an empty text when it is neither.
QString IsbnAs13(const QString& typed);
// The check character of the first 9 (ISBN-10) or 12 (ISBN-13) digits.
QChar IsbnCheckDigit(const QString& digits);
// Names another book of the collection with the same ISBN (an ISBN-10 equals its 978 form); empty when
// there is none. `self` is the book being edited (or the book it is a copy of).
QString IsbnDuplicateHint(const TBookRoot& root, const QString& typed, const TDataItem* self);
