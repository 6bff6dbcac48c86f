/*
 * Grids of names keep each name cell's text together with the pick-list entry it was chosen from,
 * stored as a raw pointer under EntryRole. Credits rows also keep a role ID under CreditRole in a
 * read-only first column. The last column is the name column and is edited through a combo over
 * the choices RowChoices gives for that row, so the credits grid can give each row its role's
 * list. Construction, SetRows and RemoveRow leave an empty row rather than none, and Rows skips
 * blank ones. The check list marks which entries of one choice list a multi-value field holds.
 */
#include "edit/frEntryGrids.h"

#include "edit/cLookupChoices.h"
#include "edit/frLookupCombo.h"
#include "model/cData.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// EntryRole sits on name cells and CreditRole on the role cell of a credits row; the two differ,
// so neither reads the other's value.
constexpr int EntryRole = Qt::UserRole;
constexpr int CreditRole = Qt::UserRole + 1;

// The entry is kept as void* in the cell's data; a missing cell, or a cell whose data was never
// set, gives null.
TLookupItem* EntryOf(const QTableWidgetItem* item)
{
    return item ? static_cast<TLookupItem*>(item->data(EntryRole).value<void*>()) : nullptr;
}

// Name cells are edited in a combo box over the row's pick list.
class TNameDelegate : public QStyledItemDelegate {
public:
    // Keeps the grid to ask it for each row's choices and to read and create its items directly.
    explicit TNameDelegate(TEntryGridBase* grid) : QStyledItemDelegate(grid), FGrid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // Choices are asked per row, so a credits row whose role has no pick list gets a combo
        // with no choices, for free text only.
        TLookupChoices* choices = FGrid->RowChoices(index.row());
        auto* editor = new TLookupCombo(parent);
        editor->setObjectName(QStringLiteral("cbCellEditor"));
        if (choices)
            editor->SetChoices(*choices);
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* combo = static_cast<TLookupCombo*>(editor);
        const QTableWidgetItem* item = FGrid->item(index.row(), index.column());
        const TLookupItem* entry = EntryOf(item);
        // The stored entry is shown only while it is still a row of the combo's choices; otherwise
        // the cell's text is put in the edit field as it stands.
        if (entry && combo->Choices() && combo->Choices()->RowOf(entry) >= 0)
            combo->ShowEntry(entry);
        else
            combo->setEditText(item ? item->text() : QString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        auto* combo = static_cast<TLookupCombo*>(editor);
        const QString text = combo->currentText();
        // The typed text is matched against the choices for its entry; text that matches none
        // stores a null entry beside the text.
        TLookupItem* entry = combo->Choices() ? NameRowFromText(*combo->Choices(), text).Entry : nullptr;
        QTableWidgetItem* item = FGrid->item(index.row(), index.column());
        // A name cell that was never set is created here so the text and entry are kept.
        if (!item) {
            item = new QTableWidgetItem;
            FGrid->setItem(index.row(), index.column(), item);
        }
        item->setText(text);
        item->setData(EntryRole, QVariant::fromValue<void*>(entry));
    }

private:
    TEntryGridBase* FGrid;
};

}  // namespace

TEntryGridBase::TEntryGridBase(int columns, QWidget* parent) : QTableWidget(0, columns, parent)
{
    // The delegate goes on the last column only, so a credits row's role column never gets a
    // combo.
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    setItemDelegateForColumn(columns - 1, new TNameDelegate(this));
    // With tab navigation off, Tab leaves the grid instead of moving from cell to cell.
    setTabKeyNavigation(false);
    // Row height is the font height plus 8 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    // One empty row from the start gives Insert, F2 and typing a cell to act on.
    AppendRow();
}

void TEntryGridBase::keyPressEvent(QKeyEvent* event)
{
    // Insert, F2 and Delete are handled here and never reach QTableWidget; every other key goes
    // on, so AnyKeyPressed can still start an edit.
    switch (event->key()) {
    case Qt::Key_Insert:
        // OnInsert replaces AddRow when set; the credits grid sets it to pop up its role menu.
        if (OnInsert)
            OnInsert();
        else
            AddRow();
        return;
    case Qt::Key_F2:
        ChangeRow();
        return;
    case Qt::Key_Delete:
        RemoveRow();
        return;
    default:
        QTableWidget::keyPressEvent(event);
    }
}

void TEntryGridBase::SetPlaceholder(const QString& text)
{
    FPlaceholder = text;
    viewport()->update();
}

void TEntryGridBase::paintEvent(QPaintEvent* event)
{
    QTableWidget::paintEvent(event);
    // Nothing is painted while an editor is open, so the placeholder never shows behind typed
    // text.
    if (FPlaceholder.isEmpty() || state() == QAbstractItemView::EditingState)
        return;
    // Any non-blank name ends painting: the placeholder shows only while every row's name is blank
    // after trimming.
    for (int row = 0; row < rowCount(); ++row)
        if (!RowEmpty(row))
            return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    // Drawn in the first row's name cell, inset 4 pixels on each side.
    const QRect cell = visualRect(model()->index(0, NameColumn()));
    painter.drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, FPlaceholder);
}

TNameRow TEntryGridBase::NameAt(int row) const
{
    const QTableWidgetItem* cell = item(row, NameColumn());
    // A missing cell gives a default TNameRow.
    return cell ? TNameRow{cell->text(), EntryOf(cell)} : TNameRow{};
}

void TEntryGridBase::SetNameAt(int row, const TNameRow& name)
{
    // Replaces the cell with a new item carrying only the text and the entry.
    auto* cell = new QTableWidgetItem(name.Text);
    cell->setData(EntryRole, QVariant::fromValue<void*>(name.Entry));
    setItem(row, NameColumn(), cell);
}

// Whitespace-only names count as empty, so Rows drops a row of spaces.
bool TEntryGridBase::RowEmpty(int row) const { return NameAt(row).Text.trimmed().isEmpty(); }

int TEntryGridBase::AppendRow()
{
    const int row = rowCount();
    // Each new row gets a name cell at once, so editItem on it has an item to open.
    insertRow(row);
    SetNameAt(row, {});
    return row;
}

void TEntryGridBase::AddRow()
{
    // The open edit is committed first so its text counts when deciding whether the current row is
    // empty.
    EndEdit();
    int row = currentRow();
    // A blank current row is reused; otherwise the last row if blank, else a new one. Example:
    // rows "A" and "" with the cursor on "A" edits row 1 instead of adding a third.
    if (row < 0 || !RowEmpty(row))
        row = RowEmpty(rowCount() - 1) ? rowCount() - 1 : AppendRow();
    setCurrentCell(row, NameColumn());
    setFocus();
    editItem(item(row, NameColumn()));
}

void TEntryGridBase::ChangeRow()
{
    setFocus();
    // With no current cell the first row is edited, so F2 opens an editor whenever the grid has
    // rows.
    if (currentRow() < 0 && rowCount() > 0)
        setCurrentCell(0, NameColumn());
    if (currentRow() >= 0)
        editItem(item(currentRow(), NameColumn()));
}

void TEntryGridBase::RemoveRow()
{
    // Closes an open editor before the row under it may go away.
    EndEdit();
    const int row = currentRow();
    if (row < 0)
        return;
    // The only row is emptied rather than removed, so there is still a row to type into.
    if (rowCount() == 1) {
        SetNameAt(0, {});
        return;
    }
    removeRow(row);
}

void TEntryGridBase::EndEdit()
{
    // commitData runs the delegate's setModelData, and NoHint closes the editor without moving to
    // another cell.
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

// ---------------------------------------------------------------------------------------------------

TPersonGrid::TPersonGrid(QWidget* parent) : TEntryGridBase(1, parent) { horizontalHeader()->hide(); }

void TPersonGrid::SetRows(const QList<TNameRow>& rows)
{
    // All rows are replaced, one per name, plus an empty row when `rows` is empty.
    setRowCount(0);
    for (const TNameRow& name : rows)
        SetNameAt(AppendRow(), name);
    if (rowCount() == 0)
        AppendRow();
}

QList<TNameRow> TPersonGrid::Rows() const
{
    QList<TNameRow> rows;
    // Blank rows are skipped, so the trailing empty row never reaches the caller.
    for (int row = 0; row < rowCount(); ++row)
        if (!RowEmpty(row))
            rows << NameAt(row);
    return rows;
}

// ---------------------------------------------------------------------------------------------------

TCreditGrid::TCreditGrid(const TRootItem& root, TDialogChoices& choices, QWidget* parent)
    : TEntryGridBase(2, parent), FRoot(root), FChoices(choices), FRoles(new QMenu(this))
{
    setHorizontalHeaderLabels({QStringLiteral("Role"), QStringLiteral("Name")});
    setColumnWidth(0, 80);
    FRoles->setObjectName(QStringLiteral("pmCreditRoles"));
    // Each action's data holds its role's field ID, which RefreshRoleNames uses to find the field
    // again; the ID is captured by value for AddCredit.
    for (const TCreditDataField* role : CreditMenuRoles(root)) {
        QAction* action = FRoles->addAction(role->GetDisplayName());
        action->setData(role->ID);
        const qint32 id = role->ID;
        connect(action, &QAction::triggered, this, [this, id] { AddCredit(id); });
    }
    // Insert pops the role menu at the current cell's bottom-left; choosing a role runs AddCredit
    // with its ID.
    OnInsert = [this] { FRoles->popup(viewport()->mapToGlobal(visualItemRect(currentItem()).bottomLeft())); };
}

void TCreditGrid::RefreshRoleNames()
{
    // Actions whose ID no longer finds a field keep their old text.
    for (QAction* action : FRoles->actions())
        if (const TDataField* field = FRoot.FieldByID(action->data().toInt()))
            action->setText(field->GetDisplayName());
    // Setting each row's role again rebuilds its cell with the field's current name.
    for (int row = 0; row < rowCount(); ++row)
        SetRoleAt(row, RoleAt(row));
}

TLookupChoices* TCreditGrid::RowChoices(int row) const
{
    // The row's role picks the pick list; where LookupListForFieldID finds none, null is returned
    // and the name combo has no choices.
    TLookupList* list = FRoot.LookupListForFieldID(RoleAt(row));
    // Choices come from the dialog's shared TDialogChoices, so rows of the same role share one
    // choice list.
    return list ? &FChoices.For(*list) : nullptr;
}

qint32 TCreditGrid::RoleAt(int row) const
{
    const QTableWidgetItem* cell = item(row, 0);
    // -1 marks a row without a role cell, such as a row AppendRow added.
    return cell ? cell->data(CreditRole).toInt() : -1;
}

void TCreditGrid::SetRoleAt(int row, qint32 role)
{
    const TDataField* field = FRoot.FieldByID(role);
    // An unknown ID shows blank text but keeps the ID; the cell is made read-only so the role
    // changes only through the menu.
    auto* cell = new QTableWidgetItem(field ? field->GetDisplayNamePlain() : QString());
    cell->setData(CreditRole, role);
    cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
    setItem(row, 0, cell);
}

void TCreditGrid::SetRows(const QList<TCreditRow>& rows)
{
    setRowCount(0);
    for (const TCreditRow& credit : rows) {
        const int row = AppendRow();
        SetRoleAt(row, credit.Role);
        SetNameAt(row, credit.Name);
    }
    if (rowCount() == 0)
        AppendRow();
}

QList<TCreditRow> TCreditGrid::Rows() const
{
    QList<TCreditRow> rows;
    for (int row = 0; row < rowCount(); ++row)
        if (RoleAt(row) > 0 && !RowEmpty(row))
            rows << TCreditRow{RoleAt(row), NameAt(row)};
    return rows;
}

void TCreditGrid::AddCredit(qint32 role)
{
    EndEdit();
    const int last = rowCount() - 1;
    // An empty last row is reused: with rows "X" and "" the role goes to row 1; with no rows, one
    // is appended.
    const int row = last >= 0 && RowEmpty(last) ? last : AppendRow();
    SetRoleAt(row, role);
    // The name is cleared so the new role does not keep a name from another list.
    SetNameAt(row, {});
    setCurrentCell(row, NameColumn());
    setFocus();
    editItem(item(row, NameColumn()));
}

// ---------------------------------------------------------------------------------------------------

TEntryCheckList::TEntryCheckList(QWidget* parent) : QListWidget(parent) { setUniformItemSizes(true); }

void TEntryCheckList::Fill(TLookupChoices& choices)
{
    // The choices are kept so Load and Save can map rows to entries; each line matches the
    // choices' row of the same number and starts unchecked.
    FChoices = &choices;
    clear();
    for (int row = 0; row < choices.rowCount(); ++row) {
        auto* line = new QListWidgetItem(choices.Text(row), this);
        line->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        line->setCheckState(Qt::Unchecked);
    }
}

void TEntryCheckList::Load(const TLookupItemRefList& references)
{
    // All lines are unchecked first, so entries no longer referenced lose their mark; references
    // whose entry is not in the choices are skipped.
    for (int row = 0; row < count(); ++row)
        item(row)->setCheckState(Qt::Unchecked);
    for (int i = 0; i < references.Count(); ++i)
        if (const int row = FChoices ? FChoices->RowOf(references.Entry(i)) : -1; row >= 0)
            item(row)->setCheckState(Qt::Checked);
}

void TEntryCheckList::Save(TLookupItemRefList& references) const
{
    // Cleared and rebuilt from the checked lines in row order, so references to entries outside
    // the choices are dropped.
    references.Clear();
    for (int row = 0; row < count(); ++row)
        if (item(row)->checkState() == Qt::Checked)
            references.Add(FChoices->Entry(row));
}
