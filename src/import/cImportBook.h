#pragma once
// The temporary book collection an import fills before anything reaches the open collection. Values of
// another cataloguer's file become book fields by this program's rules: persons split as typed ones are,
// series numbers, ratings on 1 to 10, partial dates, one form for ISBNs, numbers that fit or no value.
// The collection starts without built-in pick-list entries, so it holds only what its books use.

#include "book/cBookData.h"
#include "import/cImportFields.h"

#include <QList>
#include <QStringList>
#include <memory>
#include <unordered_map>

// The fields a column can be mapped to, by field ID, in the order the mapping grid offers them.
const QList<int>& ImportFieldIDs();

class TImportBuilder {
public:
    TImportBuilder();

    TBookRoot& Root() const { return *FRoot; }
    std::unique_ptr<TBookRoot> TakeRoot();

    // A new book, in the collection.
    TBook& NewBook();
    // Sets the field from a text, adding to what a field of several values holds; what cannot be used is
    // noted in the program's words. Persons and genres may come several to a field, separated by ";"
    // (persons also by "/").
    void Apply(TBook& book, int fieldID, const QString& text, QStringList& notes);
    // A person credited in `role` (a credit field), named "Last, First" or "First Last".
    void AddCredit(TSection& section, int role, const QString& name);
    // The entry of the field's pick list with that name, made when missing; none for an empty name.
    TLookupItem* Entry(int fieldID, const QString& name);
    void SetDate(TPartialDate& date, const QString& text, const QString& fieldName, QStringList& notes);
    // "3" is the issue number, "3.5" or "1-3" goes to Volume.
    void SetSeriesNumber(TBook& book, const QString& number);

    TRatingScale RatingScale = TRatingScale::Ten;

private:
    TLookupNameIndex& Index(TLookupList& list);
    TLookupItem* Person(int fieldID, const QString& name);

    std::unique_ptr<TBookRoot> FRoot;
    std::unordered_map<TLookupList*, TLookupNameIndex> FIndexes;
};

// A row of the file that brings no book, and why.
struct TSkippedRow {
    int Row = 0;
    QString Reason;
};

// What an import has to say besides its books: the rows set aside, and values or columns not taken.
struct TImportReport {
    QList<TSkippedRow> Skipped;
    QStringList Notes;
};
