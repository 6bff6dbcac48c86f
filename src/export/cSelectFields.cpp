/*
 * Edits a column, sort or folder field list through private clones of its entries. The constructor
 * clones each entry into the rows. Add, Move, Remove and the order setters change only those rows
 * and Current, and Commit replaces the list's entries with new clones of the rows. Candidates
 * picks the fields the list may take from the metadata, by category and filter. The window size
 * helpers keep the dialog's size in a settings section of their own.
 */
#include "export/cSelectFields.h"

#include "model/cData.h"
#include "model/cData_FieldRefs.h"
#include "platform/SettingsStore.h"

#include <algorithm>
#include <stdexcept>

namespace {

TFieldListKind KindOf(const TDataFieldRefList& list)
{
    if (dynamic_cast<const TColumnFieldRefList*>(&list))
        return TFieldListKind::Columns;
    if (dynamic_cast<const TSortFieldRefList*>(&list))
        return TFieldListKind::Sort;
    if (dynamic_cast<const TGroupFieldRefList*>(&list))
        return TFieldListKind::Folders;
    // Any other list type makes the session's constructor throw this.
    throw std::invalid_argument("field selection needs a column, sort or group field list");
}

std::unique_ptr<TDataFieldRef> Copy(TDataFieldRef& entry)
{
    // The clone's pointer is taken as a field reference, and the returned pointer owns it.
    return std::unique_ptr<TDataFieldRef>(
        static_cast<TDataFieldRef*>(entry.Clone(entry.Parent, entry.Container, true).release()));
}

const QString WindowSection = QStringLiteral("SelectFieldsWindow");

}  // namespace

TSelectFieldsSession::TSelectFieldsSession(TRootItem& root, TDataFieldRefList& list)
    : FRoot(root), FList(list), FKind(KindOf(list))
{
    for (int i = 0; i < list.Count(); ++i)
        FRows.push_back(Copy(*list.Ref(i)));
    Current = FRows.empty() ? -1 : 0;
}

TSelectFieldsSession::~TSelectFieldsSession() = default;

QString TSelectFieldsSession::Caption(const QString& suffix) const
{
    QString caption;
    switch (FKind) {
    case TFieldListKind::Columns:
        caption = QStringLiteral("Column Field Selection");
        break;
    case TFieldListKind::Sort:
        caption = QStringLiteral("Sort Field Selection");
        break;
    case TFieldListKind::Folders:
        caption = QStringLiteral("Folder Field Selection");
        break;
    }
    // Callers' suffixes may bring their own leading space; the caption never shows two.
    if (!suffix.isEmpty())
        caption += suffix.startsWith(QLatin1Char(' ')) ? suffix : QLatin1Char(' ') + suffix;
    return caption;
}

bool TSelectFieldsSession::IsCandidate(const TDataField* field) const
{
    // Folders group by pick-list values only.
    return FKind != TFieldListKind::Folders || field->LookupKind != TDataField::TLookupKind::None;
}

QList<TFieldCategory> TSelectFieldsSession::Candidates(const QString& filter) const
{
    const TMetaInfo& meta = *FRoot.MetaInfo;
    const int kind = FList.ItemKind;
    // A list of child items may also use the fields of their parent only, which the children answer
    // from their parent; they are offered in the parent's own category.
    const bool childList = kind == FRoot.ChildItemKind();
    // A field counts as a parent field only when its item kinds are exactly this set; a field
    // usable by other kinds too is not offered this way.
    const TItemKinds parentOnly = Kinds({ikMain});
    QList<TFieldCategory> categories;
    for (int category = 0; category < meta.FieldGroups.size(); ++category) {
        TFieldCategory entry{meta.FieldGroups.at(category), {}};
        // Only a child list, and only in the category captioned as the parent field group, gets
        // the parent fields.
        const bool withParentFields = childList && entry.Caption == FRoot.ParentFieldGroup();
        for (TDataItem* item : meta.Fields) {
            auto* field = static_cast<TDataField*>(item);
            if (!IsCandidate(field))
                continue;
            // Example: in a child list, a main-only field of another category is also listed under
            // the parent field group. A field meeting both conditions is still added once per
            // category.
            const bool offered = (field->Category == category && field->ItemKinds.test(kind))
                                 || (withParentFields && field->ItemKinds == parentOnly);
            // An empty filter keeps every offered field, since every string contains the empty
            // string.
            if (offered && field->GetDisplayNamePlain().contains(filter, Qt::CaseInsensitive))
                entry.Fields << field;
        }
        if (entry.Fields.isEmpty())
            continue;
        // Names are compared without letter case, so "apple" sorts before "Banana".
        std::sort(entry.Fields.begin(), entry.Fields.end(), [](const TDataField* a, const TDataField* b) {
            return QString::compare(a->GetDisplayNamePlain(), b->GetDisplayNamePlain(), Qt::CaseInsensitive)
                   < 0;
        });
        categories << entry;
    }
    return categories;
}

QString TSelectFieldsSession::RowCaption(int row) const
{
    return FRows.at(row)->Field->GetDisplayNamePlain();
}

int TSelectFieldsSession::RowOrder(int row) const
{
    if (!HasOrder() || row < 0 || row >= RowCount())
        return 0;
    // Only sort lists get here, so every row is a sort field. Any negative order reads as -1 and
    // anything else as 1.
    return static_cast<const TSortField&>(*FRows[row]).Order < 0 ? -1 : 1;
}

int TSelectFieldsSession::RowPicture(int row) const
{
    switch (FKind) {
    case TFieldListKind::Columns:
        return spField;
    case TFieldListKind::Sort:
        return RowOrder(row) < 0 ? spDescending : spAscending;
    case TFieldListKind::Folders:
        break;
    }
    return spCategory;
}

int TSelectFieldsSession::FindCaption(const QString& caption) const
{
    // Rows are matched by caption and not by field, so two fields with the same caption count as
    // one.
    for (int row = 0; row < RowCount(); ++row)
        if (RowCaption(row).compare(caption, Qt::CaseInsensitive) == 0)
            return row;
    return -1;
}

std::unique_ptr<TDataFieldRef> TSelectFieldsSession::NewEntry(TDataField* field) const
{
    TDataObject* root = FList.GetRoot();
    switch (FKind) {
    case TFieldListKind::Columns:
        return std::make_unique<TColumnField>(root, field, field->DefaultWidth);
    case TFieldListKind::Sort:
        // The field's default order is brought to 1 or -1, as SetOrder does.
        return std::make_unique<TSortField>(root, field, field->DefaultOrder < 0 ? -1 : 1);
    case TFieldListKind::Folders:
        break;
    }
    return std::make_unique<TGroupField>(root, field);
}

void TSelectFieldsSession::Add(TDataField* field, int before)
{
    if (!field)
        return;
    // Adding a field that is already listed only moves its row, so Add never makes a duplicate
    // caption.
    if (const int existing = FindCaption(field->GetDisplayNamePlain()); existing >= 0) {
        Move(existing, before);
        return;
    }
    const int at = before < 0 || before > RowCount() ? RowCount() : before;
    FRows.insert(FRows.begin() + at, NewEntry(field));
    Current = at;
}

void TSelectFieldsSession::Move(int row, int before)
{
    if (row < 0 || row >= RowCount())
        return;
    int at = before < 0 || before > RowCount() ? RowCount() : before;
    // Example: rows A B C D and Move(0, 3). At becomes 2; taking A out leaves B C D, and inserting
    // it at 2 gives B C A D, so A stands before D as asked.
    if (at > row)
        --at;  // the row taken out stood before the target
    std::unique_ptr<TDataFieldRef> entry = std::move(FRows[row]);
    FRows.erase(FRows.begin() + row);
    FRows.insert(FRows.begin() + at, std::move(entry));
    Current = at;
}

void TSelectFieldsSession::Remove(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    FRows.erase(FRows.begin() + row);
    // Removing the only row leaves Current at -1; removing the last row selects the new last one.
    Current = std::min(row, RowCount() - 1);
}

void TSelectFieldsSession::SetOrder(int row, int order)
{
    if (HasOrder() && row >= 0 && row < RowCount())
        static_cast<TSortField&>(*FRows[row]).Order = order < 0 ? -1 : 1;
}

void TSelectFieldsSession::ToggleOrder(int row)
{
    if (HasOrder() && row >= 0 && row < RowCount())
        SetOrder(row, -RowOrder(row));
}

void TSelectFieldsSession::Commit()
{
    // The rows stay with the session and the list takes new clones as raw pointers, so Commit can
    // be repeated after more edits.
    FList.FreeAll();
    for (const std::unique_ptr<TDataFieldRef>& row : FRows)
        FList.Add(Copy(*row).release());
}

TSelectFieldsWindowSize TSelectFieldsWindowSize::Read(const TSettingsStore& settings)
{
    // Its member defaults, 560 by 440 with a 230 tree, are the default for each value read.
    const TSelectFieldsWindowSize designed;
    // Larger than any screen, or too small to use, is a damaged value.
    constexpr int Limit = 16384;
    TSelectFieldsWindowSize size;
    size.Width = settings.ReadInteger(WindowSection, QStringLiteral("Width"), designed.Width, 200, Limit);
    size.Height = settings.ReadInteger(WindowSection, QStringLiteral("Height"), designed.Height, 150, Limit);
    size.TreeWidth =
        settings.ReadInteger(WindowSection, QStringLiteral("TreeWidth"), designed.TreeWidth, 50, Limit);
    return size;
}

void TSelectFieldsWindowSize::Write(TSettingsStore& settings) const
{
    settings.WriteInteger(WindowSection, QStringLiteral("Width"), Width);
    settings.WriteInteger(WindowSection, QStringLiteral("Height"), Height);
    settings.WriteInteger(WindowSection, QStringLiteral("TreeWidth"), TreeWidth);
}
