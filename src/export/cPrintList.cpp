/*
 * Holds a list print run without widgets: a private copy of the items, the column and sort field
 * lists of one item kind, the report settings and a page size taken from the locale. Load and Save
 * move the settings and both field lists to and from the store. Load and header clicks reorder the
 * copy through SortItems, and MakeReport hands the current state to a new report.
 */
#include "export/cPrintList.h"

#include "platform/SettingsStore.h"

#include <QLocale>

TPrintListSession::TPrintListSession(TRootItem& root, const TDataRefList& items, int itemKind)
    : Columns(&root, itemKind), Sort(&root, itemKind), PageSize(DefaultPageSize(QLocale())), FRoot(root)
{
    // Sorting Items later reorders this list and not the caller's.
    for (int i = 0; i < items.Count(); ++i)
        Items.Add(items.Items(i));
}

void TPrintListSession::Load(TSettingsStore& settings)
{
    Settings = TListReportSettings::Read(settings);
    Columns.FreeAll();
    Columns.ReadFromSettings(settings, TListReportSettings::ColumnFieldsKey(Columns.ItemKind));
    Sort.FreeAll();
    Sort.ReadFromSettings(settings, TListReportSettings::SortFieldsKey(Sort.ItemKind));
    SortItems();
}

void TPrintListSession::Save(TSettingsStore& settings)
{
    Settings.Write(settings);
    const QString columnKey = TListReportSettings::ColumnFieldsKey(Columns.ItemKind);
    const QString sortKey = TListReportSettings::SortFieldsKey(Sort.ItemKind);
    // Each section is erased before its list is written, so that it holds only what this write
    // puts there.
    settings.EraseSection(columnKey);
    Columns.WriteToSettings(settings, columnKey);
    settings.EraseSection(sortKey);
    Sort.WriteToSettings(settings, sortKey);
}

QString TPrintListSession::CountText() const
{
    return QStringLiteral("%1 items to be printed").arg(Items.Count());
}

void TPrintListSession::SortItems() { Items.SortByFields(Sort.Keys()); }

void TPrintListSession::HeaderClicked(int column)
{
    if (column < 0 || column >= Columns.Count() || !Columns.Column(column)->Field)
        return;
    TDataField* field = Columns.Column(column)->Field;
    // Example: with sort fields [Title ascending], a click on Title flips it to descending, and a
    // click on Year makes them [Year ascending].
    if (Sort.Count() == 1 && Sort.Sort(0)->Field == field) {
        Sort.Sort(0)->Order = -Sort.Sort(0)->Order;
    } else {
        Sort.FreeAll();
        Sort.AddField(field, 1);
    }
    SortItems();
}

int TPrintListSession::SortMark(int column) const
{
    if (Sort.IsEmpty() || column < 0 || column >= Columns.Count()
        || Sort.Sort(0)->Field != Columns.Column(column)->Field)
        return 0;
    return Sort.Sort(0)->Order < 0 ? -1 : 1;
}

void TPrintListSession::SetWidths(const QList<int>& widths)
{
    // Extra widths are ignored, and 0 or negative widths become 1.
    for (int i = 0; i < Columns.Count() && i < widths.size(); ++i)
        Columns.Column(i)->Width = qMax(1, widths.at(i));
}

std::unique_ptr<TrpListBase> TPrintListSession::MakeReport() const
{
    auto report = std::make_unique<TrpListBase>(Items, Settings, PageSize);
    report->SetColumns(Columns);
    report->SetSortFields(Sort);
    return report;
}
