#pragma once
// The exports of other cataloguers as delimited files: which columns each reads by its own rules and
// how a row of it becomes a book; and, for any other file, the field a column name suggests.

#include "import/cImportBook.h"

#include <QHash>
#include <QString>
#include <QStringList>

enum class TImportFormat { Csv, Goodreads, LibraryThing, Tellico, Tomekeep };

// "csv", "goodreads", "librarything", "tellico", "tomekeep".
QString FormatKey(TImportFormat format);
bool FormatFromKey(const QString& key, TImportFormat& format);
// "CSV/TSV file", "Goodreads export", ...
QString FormatCaption(TImportFormat format);

// The format of a delimited file by its header: Goodreads, LibraryThing, or a file of its own.
TImportFormat FormatOfHeader(const QStringList& header);

// The columns the format reads by its own rules (none for a file of its own).
QStringList FormatColumns(TImportFormat format);
// The columns that would hold loans, which are never imported.
bool IsLoanColumn(TImportFormat format, const QString& column);

// The values of one row by column name.
using TRowValues = QHash<QString, QString>;
// Fills the book from the row by the rules of the format; `shelvesField` takes shelves and tags.
void ApplyFormatRow(TImportFormat format, const TRowValues& row, TImportBuilder& builder, TBook& book,
                    int shelvesField, QStringList& notes);

// The field a column of a file of its own goes to by its name ("title", "Authors", "Nr of Pages"...);
// 0 when the name suggests none.
int KnownColumnField(const QString& column, const TBookRoot& root);
