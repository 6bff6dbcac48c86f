#pragma once
// What the field names dialog decides: one row per field the user may name, the rows' order by either
// column, whether a new name may be taken, and OK, which gives the fields the names of their rows. The
// names are the fields' captions everywhere (columns, edit screens, exports, reports).

#include "model/cData.h"

#include <QList>
#include <QString>

class TFieldNamesSession {
public:
    struct TRow {
        TDataField* Field = nullptr;
        QString Name;  // "Your name"
    };
    enum TColumn { colYourName = 0, colOriginalName = 1 };

    // The fields of the metadata, in its order, that some field menu shows and that apply to one of
    // `kinds`; sorted by "Your name".
    TFieldNamesSession(TMetaInfo& meta, const TItemKinds& kinds);

    int RowCount() const { return int(FRows.size()); }
    const TRow& Row(int row) const { return FRows.at(row); }
    int SortColumn() const { return FSortColumn; }
    // 1 ascending, -1 descending.
    int SortOrder() const { return FSortOrder; }

    // A click on a column header: the sorted column reverses, another one becomes the sorted column,
    // ascending.
    void HeaderClicked(int column);
    // Renames a row; an empty name stands for the field's built-in one. When the name is refused the row
    // keeps its old one and the result is the message to show; empty when it was taken.
    QString Rename(int row, const QString& name);
    // OK: each field gets the name of its row; its built-in name clears the name the user gave it.
    void Commit();

private:
    void Sort();

    QList<TRow> FRows;
    int FSortColumn = colYourName;
    int FSortOrder = 1;
};
