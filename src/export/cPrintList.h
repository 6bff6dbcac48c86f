#pragma once
// What the "Print List" dialog decides without widgets: the items in report order, the column and sort
// field lists of the item kind with their stored settings, header-click sorting, the widths the user
// dragged, and the report made from all of it for the preview, the printer or a PDF file.

#include "export/rListBase.h"
#include "model/cData.h"
#include "model/cData_FieldRefs.h"

#include <memory>

class TSettingsStore;

class TPrintListSession {
public:
    // `items` are copied: sorting for the report leaves the caller's list as it was.
    TPrintListSession(TRootItem& root, const TDataRefList& items, int itemKind);

    TDataRefList Items;
    TColumnFieldRefList Columns;
    TSortFieldRefList Sort;
    TListReportSettings Settings;
    QPageSize PageSize;

    // The stored settings and field lists (default columns when none are stored); the items sorted.
    void Load(TSettingsStore& settings);
    void Save(TSettingsStore& settings);
    // "%d items to be printed".
    QString CountText() const;
    // A click on the header of column `column`: the same single sort field reverses, any other
    // becomes the only sort field, ascending; the items are sorted again.
    void HeaderClicked(int column);
    // The direction of the first sort field if it is `column`'s field: 1, -1, or 0.
    int SortMark(int column) const;
    void SortItems();
    // The list's widths, in the column list's order.
    void SetWidths(const QList<int>& widths);
    // The report over the items as they stand, with the columns, sort fields and settings.
    std::unique_ptr<TrpListBase> MakeReport() const;

private:
    TRootItem& FRoot;
};
