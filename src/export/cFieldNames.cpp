#include "export/cFieldNames.h"

#include <algorithm>

namespace {

QString ColumnText(const TFieldNamesSession::TRow& row, int column)
{
    return column == TFieldNamesSession::colOriginalName ? row.Field->Name : row.Name;
}

bool HasControlCharacter(const QString& text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

}  // namespace

TFieldNamesSession::TFieldNamesSession(TMetaInfo& meta, const TItemKinds& kinds)
{
    for (TDataItem* item : meta.Fields) {
        auto* field = static_cast<TDataField*>(item);
        if (field->Category >= 0 && (field->ItemKinds & kinds).any())
            FRows << TRow{field, field->GetDisplayName()};
    }
    Sort();
}

void TFieldNamesSession::HeaderClicked(int column)
{
    if (column == FSortColumn) {
        FSortOrder = -FSortOrder;
    } else {
        FSortColumn = column == colOriginalName ? colOriginalName : colYourName;
        FSortOrder = 1;
    }
    Sort();
}

void TFieldNamesSession::Sort()
{
    std::stable_sort(FRows.begin(), FRows.end(), [this](const TRow& a, const TRow& b) {
        return QString::compare(ColumnText(a, FSortColumn), ColumnText(b, FSortColumn), Qt::CaseInsensitive)
                   * FSortOrder
               < 0;
    });
}

QString TFieldNamesSession::Rename(int row, const QString& name)
{
    if (row < 0 || row >= RowCount())
        return {};
    // A line break or tab would break the list columns, the exports' header lines and the settings.
    if (HasControlCharacter(name))
        return QStringLiteral("A field name cannot contain control characters");
    const QString text = name.isEmpty() ? FRows[row].Field->Name : name;
    // The row being renamed takes part with its old name: confirming it unchanged, or changing only the
    // letter case, is refused as well.
    for (const TRow& other : std::as_const(FRows))
        if (other.Name.compare(text, Qt::CaseInsensitive) == 0)
            return QStringLiteral("Fieldname \"%1\" already exists").arg(text);
    FRows[row].Name = text;
    return {};
}

void TFieldNamesSession::Commit()
{
    for (const TRow& row : std::as_const(FRows))
        row.Field->SetUserName(row.Name);
}
