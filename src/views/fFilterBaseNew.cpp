/*
 * Lets the user edit a copy of a filter's conditions in a three-column grid: the field name, then
 * a lower and an upper value, merged into one cell for conditions that are not ranges. FConditions
 * holds one owned copy per grid row, in the same order as the rows; a null entry marks an empty
 * row, and the grid always keeps at least one row. Cell edits go through TFilterCellDelegate to
 * CreateEditor, LoadEditor and StoreEditor, which choose an editor by the condition's kind and
 * write the value back into the copy, then refresh the cell and the status bar. Only OK writes to
 * the filter, replacing its conditions with copies of the non-empty rows. While the dialog exists,
 * the short date format is overridden to year-first, and the destructor restores the saved one.
 */
#include "views/fFilterBaseNew.h"

#include "views/cFilterBaseNew.h"

#include "app/fFormPlacement.h"
#include "model/cDataText.h"
#include "model/cData_FieldRefs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <limits>

// Opens the cell editors of the value columns through the dialog, which knows the conditions.
class TFilterCellDelegate : public QStyledItemDelegate {
public:
    // The form is the delegate's QObject parent, so the delegate lives as long as the dialog.
    explicit TFilterCellDelegate(TfmFilterBaseNew* form) : QStyledItemDelegate(form), FForm(form) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override
    {
        // The editor depends only on the row's condition; for an empty row or an unknown kind
        // CreateEditor answers null, and Qt then opens no editor.
        return FForm->CreateEditor(parent, index.row(), index.column());
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        FForm->LoadEditor(editor, index.row(), index.column());
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        // The value goes into the row's condition, not into the model; StoreEditor then sets the
        // cell text itself.
        FForm->StoreEditor(editor, index.row(), index.column());
    }
    // Ends an edit as leaving the cell would: the value is kept.
    void Finish(QWidget* editor)
    {
        // commitData leads to setModelData and so to StoreEditor, before closeEditor removes the
        // editor.
        emit commitData(editor);
        emit closeEditor(editor);
    }

private:
    TfmFilterBaseNew* FForm;
};

namespace {

// The value kind chooses the cell editor and how LoadEditor and StoreEditor read and write the
// condition.
enum class TValueKind { None, Boolean, Integer, Date, Float, Lookup, Text };

TValueKind KindOf(const TFilterField* condition)
{
    if (!condition)
        return TValueKind::None;
    if (dynamic_cast<const TBoolFilterField*>(condition))
        return TValueKind::Boolean;
    if (dynamic_cast<const TIntegerFilterField*>(condition))
        return TValueKind::Integer;
    if (dynamic_cast<const TDateFilterField*>(condition))
        return TValueKind::Date;
    if (dynamic_cast<const TFloatFilterField*>(condition))
        return TValueKind::Float;
    // The lookup test comes before the plain string test, so a condition that passes both is
    // edited through a pick list.
    if (dynamic_cast<const TLookupStringFilterField*>(condition)
        || dynamic_cast<const TCreditFilterField*>(condition))
        return TValueKind::Lookup;
    if (dynamic_cast<const TStringFilterField*>(condition))
        return TValueKind::Text;
    return TValueKind::None;
}

// A ranged condition has a lower bound in column 1 and an upper bound in column 2.
bool IsRange(const TFilterField* condition) { return dynamic_cast<const TRangedFilterField*>(condition); }

// Clone keeps the condition's own Parent and Container; its result is wrapped again as a
// TFilterField owner.
std::unique_ptr<TFilterField> Copy(TFilterField& condition)
{
    return std::unique_ptr<TFilterField>(
        static_cast<TFilterField*>(condition.Clone(condition.Parent, condition.Container, true).release()));
}

// A spin edit that may be left blank; blank stands for -1, no bound (the minimum, which is how the
// spin box reads an empty text).
template <class TBase>
class TBlankSpin : public TBase {
public:
    using TValue = decltype(std::declval<TBase>().value());
    // Lowering the minimum to -1 gives the blank state a value the spin box can hold.
    explicit TBlankSpin(QWidget* parent) : TBase(parent) { this->setMinimum(-1); }

protected:
    QString textFromValue(TValue value) const override
    {
        // -1 is shown as an empty field, so a stored "no bound" opens blank and stays blank if
        // untouched.
        return value == -1 ? QString() : TBase::textFromValue(value);
    }
    QValidator::State validate(QString& text, int& pos) const override
    {
        // An empty or all-space text counts as complete, so the user can clear a bound; every
        // other text goes to the base validator.
        return text.trimmed().isEmpty() ? QValidator::Acceptable : TBase::validate(text, pos);
    }
};
using TIntegerEdit = TBlankSpin<QSpinBox>;
using TFloatEdit = TBlankSpin<QDoubleSpinBox>;

// A date picker with a check box; unchecked means no date (-1).
class TDateBoundEdit : public QWidget {
public:
    explicit TDateBoundEdit(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("pnDate"));
        setAutoFillBackground(true);
        FCheck->setObjectName(QStringLiteral("cbDate"));
        FDate->setObjectName(QStringLiteral("dtDate"));
        // Same year-first format as the override the dialog sets for the grid's text.
        FDate->setDisplayFormat(YearFirstDateFormat(QLocale()));
        FDate->setCalendarPopup(true);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(FCheck);
        layout->addWidget(FDate, 1);
        // Opening the editor puts the keyboard on the date itself rather than on the check box.
        setFocusProxy(FDate);
        // An unchecked box greys out the date, which DayNumber then ignores.
        connect(FCheck, &QCheckBox::toggled, FDate, &QWidget::setEnabled);
        // The date picker would take Tab for its own sections: the grid's keys go to the cell editor
        // as a whole, which moves to the next cell or, with Escape, leaves the edit.
        for (QWidget* part : {static_cast<QWidget*>(FCheck), static_cast<QWidget*>(FDate)})
            part->installEventFilter(this);
    }

    void SetDayNumber(double day)
    {
        FCheck->setChecked(day != -1);
        FDate->setEnabled(day != -1);
        // With no date, today's date is shown (greyed out), so checking the box starts from today.
        FDate->setDate(day == -1 ? QDate::currentDate() : DayNumberToDate(day));
    }
    // Unchecked answers -1 whatever date the picker still shows.
    double DayNumber() const { return FCheck->isChecked() ? DateToDayNumber(FDate->date()) : -1; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Escape) {
                const auto* pressed = static_cast<QKeyEvent*>(event);
                // The copy goes through the filters installed on this widget, where the item
                // view's delegate handles Tab, Backtab and Escape for the editor; returning true
                // keeps the child from acting on the original.
                QKeyEvent copy(QEvent::KeyPress, key, pressed->modifiers(), pressed->text());
                QCoreApplication::sendEvent(this, &copy);
                return true;
            }
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    QCheckBox* FCheck = new QCheckBox(this);
    QDateEdit* FDate = new QDateEdit(this);
};

// Tab and Shift+Tab go from value cell to value cell: field names, the second half of a merged value and
// rows without a condition are skipped.
class TFilterGrid : public QTableWidget {
public:
    // `editable` decides which cells Tab and Shift+Tab may land on.
    TFilterGrid(int rows, int columns, std::function<bool(int row, int column)> editable)
        : QTableWidget(rows, columns), FEditable(std::move(editable))
    {}

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        if (action != MoveNext && action != MovePrevious)
            return QTableWidget::moveCursor(action, modifiers);
        const int columns = columnCount();
        const int step = action == MoveNext ? 1 : -1;
        // Cells are numbered row by row. Example with three columns: from (1,1), Tab tries cell 5
        // = (1,2), which counts only for a range, then cell 6 = (2,0), never editable, then cell 7
        // = (2,1).
        for (int cell = currentRow() * columns + currentColumn() + step;
             cell >= 0 && cell < rowCount() * columns; cell += step)
            if (FEditable(cell / columns, cell % columns))
                return model()->index(cell / columns, cell % columns);
        // No editable cell further on: the cursor stays where it is.
        return currentIndex();
    }

private:
    std::function<bool(int, int)> FEditable;
};

// "Value" stands over both value columns.
class TFilterHeader : public QHeaderView {
public:
    TFilterHeader() : QHeaderView(Qt::Horizontal) {}

protected:
    // Any other section is painted as usual.
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override
    {
        if (logical != 1 && logical != 2)
            return QHeaderView::paintSection(painter, rect, logical);
        // Either half may be painted alone; both paint the whole.
        const int left = sectionViewportPosition(1);
        // Example: with widths 113, 137 and 139 and no scrolling, section 1 starts at x 113 and
        // the joint rectangle runs 276 wide, so section 1's label is centred over both value
        // columns and the empty label of section 2 never shows.
        const QRect both(left, rect.top(), sectionViewportPosition(2) + sectionSize(2) - left, rect.height());
        painter->save();
        // Clipping to the requested half keeps each call from painting over its neighbours.
        painter->setClipRect(rect);
        QHeaderView::paintSection(painter, both, 1);
        painter->restore();
    }
};

// The names of the field's lookup list, for the pick list of a lookup condition; empty when the
// field has none.
QStringList PickListNames(TRootItem& root, const TDataField* field)
{
    QStringList names;
    if (TLookupList* list = root.LookupListForField(field))
        for (const TLookupList::TLine& line : list->FillStrings(true))
            names << line.Text;
    return names;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Building the dialog

TfmFilterBaseNew::TfmFilterBaseNew(QWidget* owner, TRootItem& root, TFilterFieldRefList& filter)
    : QDialog(owner), FRoot(root), FFilter(filter), FSavedDateFormat(ShortDateFormatOverride())
{
    // The previous override was saved in the initializer list, before this line replaces it.
    SetShortDateFormatOverride(YearFirstDateFormat(QLocale()));
    setObjectName(QStringLiteral("fmFilterBaseNew"));
    setWindowTitle(QStringLiteral("Filter"));

    pmFields = new QMenu(this);
    pmFields->setObjectName(QStringLiteral("pmFields"));
    auto* tbFilter = new QToolBar;
    tbFilter->setObjectName(QStringLiteral("tbFilter"));
    auto* btAddFilter = new QToolButton;
    btAddFilter->setObjectName(QStringLiteral("btAddFilter"));
    btAddFilter->setText(QStringLiteral("Add"));
    btAddFilter->setToolTip(QStringLiteral("Add Filter Field (Ins)"));
    btAddFilter->setMenu(pmFields);
    btAddFilter->setPopupMode(QToolButton::InstantPopup);
    tbFilter->addWidget(btAddFilter);
    acEditFilter = tbFilter->addAction(QStringLiteral("Edit"), this, &TfmFilterBaseNew::acEditFilterExecute);
    acEditFilter->setObjectName(QStringLiteral("acEditFilter"));
    acEditFilter->setToolTip(QStringLiteral("Edit Filter Field (F2)"));
    acEditFilter->setShortcut(Qt::Key_F2);
    acRemoveFilter =
        tbFilter->addAction(QStringLiteral("Remove"), this, &TfmFilterBaseNew::acRemoveFilterExecute);
    acRemoveFilter->setObjectName(QStringLiteral("acRemoveFilter"));
    acRemoveFilter->setToolTip(QStringLiteral("Remove Filter Field"));

    // Column 0 is never editable; column 1 is editable when the row holds a condition of a known
    // kind; column 2 only when that condition is a range.
    sgFilter = new TFilterGrid(0, 3, [this](int row, int column) {
        const TFilterField* condition = RowCondition(row);
        return column > 0 && KindOf(condition) != TValueKind::None && (column == 1 || IsRange(condition));
    });
    sgFilter->setObjectName(QStringLiteral("sgFilter"));
    sgFilter->setHorizontalHeader(new TFilterHeader);
    sgFilter->setHorizontalHeaderLabels({QStringLiteral("Field"), QStringLiteral("Value"), QString()});
    sgFilter->verticalHeader()->hide();
    sgFilter->setWordWrap(true);
    sgFilter->setShowGrid(true);
    sgFilter->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing alone opens no editor; editing starts from the edit key, a click on the selected
    // cell, a double click, or the Edit command.
    sgFilter->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                              | QAbstractItemView::SelectedClicked);
    for (const auto& [column, width] : {std::pair{0, 113}, {1, 137}, {2, 139}})
        sgFilter->setColumnWidth(column, width);
    FDelegate = new TFilterCellDelegate(this);
    sgFilter->setItemDelegate(FDelegate);
    sgFilter->setContextMenuPolicy(Qt::CustomContextMenu);
    // Key presses on the grid go first to GridKeyPress, which decides whether the grid still sees
    // them.
    sgFilter->installEventFilter(this);
    connect(sgFilter, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmFields->popup(sgFilter->viewport()->mapToGlobal(at)); });
    connect(sgFilter, &QTableWidget::currentCellChanged, this, &TfmFilterBaseNew::UpdateActions);

    auto* rgCombination = new QGroupBox(QStringLiteral("&Combination"));
    rgCombination->setObjectName(QStringLiteral("rgCombination"));
    rbAnd = new QRadioButton(QStringLiteral("AND"));
    rbAnd->setObjectName(QStringLiteral("rbAnd"));
    rbOr = new QRadioButton(QStringLiteral("OR"));
    rbOr->setObjectName(QStringLiteral("rbOr"));
    auto* combination = new QHBoxLayout(rgCombination);
    combination->addWidget(rbAnd);
    combination->addWidget(rbOr);
    // The status text joins the conditions with OR or AND, so it is rebuilt whenever the choice
    // changes.
    connect(rbOr, &QRadioButton::toggled, this, &TfmFilterBaseNew::UpdateStatus);
    cbCaseSensitive = new QCheckBox(QStringLiteral("Case &Sensitive"));
    cbCaseSensitive->setObjectName(QStringLiteral("cbCaseSensitive"));

    auto* btClearFilter = new QPushButton(QStringLiteral("&Clear Filter"));
    btClearFilter->setObjectName(QStringLiteral("btClearFilter"));
    btClearFilter->setAutoDefault(false);
    auto* btOK = new QPushButton(QStringLiteral("OK"));
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    auto* btCancel = new QPushButton(QStringLiteral("Cancel"));
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btCancel->setAutoDefault(false);
    connect(btClearFilter, &QPushButton::clicked, this, &TfmFilterBaseNew::btClearFilterClick);
    connect(btOK, &QPushButton::clicked, this, &TfmFilterBaseNew::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    sbFilter = new QStatusBar;
    sbFilter->setObjectName(QStringLiteral("sbFilter"));
    sbFilter->setSizeGripEnabled(false);

    auto* options = new QHBoxLayout;
    options->addWidget(rgCombination);
    options->addWidget(cbCaseSensitive);
    options->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btClearFilter);
    buttons->addStretch();
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tbFilter);
    layout->addWidget(sgFilter, 1);
    layout->addLayout(options);
    layout->addLayout(buttons);
    layout->addWidget(sbFilter);
    resize(440, 300);

    // The field menu and the rows need the grid, the radio buttons and the check box built above.
    BuildFieldMenu();
    LoadFilter();
}

// Puts back the format that was in force before the dialog was built.
TfmFilterBaseNew::~TfmFilterBaseNew() { SetShortDateFormatOverride(FSavedDateFormat); }

int TfmFilterBaseNew::Execute(QWidget* owner, TRootItem& root, TFilterFieldRefList& filter)
{
    TfmFilterBaseNew form(owner, root, filter);
    CenterOver(&form, owner);
    // The dialog is modal and lives only for this call; the filter changes only when the user
    // leaves through OK.
    return ExecModal(form);
}

// One submenu per field category with the fields that apply to the filter's item kind; in the view of
// sections, the parent's category also offers the fields of books only, which sections are tested on.
void TfmFilterBaseNew::BuildFieldMenu()
{
    const TMetaInfo& meta = *FRoot.MetaInfo;
    const int kind = FFilter.ItemKind;
    // The filter is for the child kind of the root, which the field menu calls the view of
    // sections.
    const bool sectionView = kind == FRoot.ChildItemKind();
    // Fields whose kinds are exactly the main kind and nothing else.
    const TItemKinds parentOnly = Kinds({ikMain});
    for (int category = 0; category < meta.FieldGroups.size(); ++category) {
        const QString& caption = meta.FieldGroups.at(category);
        const bool withParentFields = sectionView && caption == FRoot.ParentFieldGroup();
        std::vector<TDataField*> fields;
        for (TDataItem* item : meta.Fields) {
            auto* field = static_cast<TDataField*>(item);
            // A field is listed when it belongs to this category and applies to the filter's kind,
            // or, in the parent's category of the section view, when it is a parent-only field
            // from any category.
            if ((field->Category == category && field->ItemKinds.test(kind))
                || (withParentFields && field->ItemKinds == parentOnly))
                fields.push_back(field);
        }
        // Categories with nothing to offer get no submenu.
        if (fields.empty())
            continue;
        std::sort(fields.begin(), fields.end(), [](const TDataField* a, const TDataField* b) {
            return a->GetDisplayName() < b->GetDisplayName();
        });
        QMenu* submenu = pmFields->addMenu(caption);
        for (TDataField* field : fields) {
            QAction* entry =
                submenu->addAction(field->GetDisplayName(), this, [this, field] { AddCondition(field); });
            entry->setData(field->ID);
        }
    }
}

void TfmFilterBaseNew::LoadFilter()
{
    (FFilter.Combination == 1 ? rbOr : rbAnd)->setChecked(true);
    cbCaseSensitive->setChecked(FFilter.CaseSensitive);
    for (int i = 0; i < FFilter.Count(); ++i) {
        const int row = AppendRow();
        // The dialog edits copies, so Cancel leaves the filter's own conditions untouched.
        FConditions[row] = Copy(*FFilter.Condition(i));
        ShowCondition(row, true);
    }
    // An empty filter still gets one blank row for the first added field to fill.
    if (sgFilter->rowCount() == 0)
        AppendRow();
    // Starts on the value cell of the first row.
    sgFilter->setCurrentCell(0, 1);
    UpdateStatus();
    UpdateActions();
}

// ---------------------------------------------------------------------------------------------------
// Rows

int TfmFilterBaseNew::AppendRow()
{
    const int row = sgFilter->rowCount();
    sgFilter->insertRow(row);
    auto* name = new QTableWidgetItem;
    // Field names are shown only; they never open an editor.
    name->setFlags(name->flags() & ~Qt::ItemIsEditable);
    sgFilter->setItem(row, 0, name);
    sgFilter->setItem(row, 1, new QTableWidgetItem);
    sgFilter->setItem(row, 2, new QTableWidgetItem);
    // A null entry keeps FConditions the same length as the grid and marks the new row as empty.
    FConditions.emplace_back();
    return row;
}

void TfmFilterBaseNew::ShowCondition(int row, bool withValues)
{
    const TFilterField* condition = RowCondition(row);
    // The row must hold a condition; the name comes from its field.
    sgFilter->item(row, 0)->setText(condition->Field->GetDisplayNamePlain());
    // Rows that take a condition never carry a span yet.
    if (!IsRange(condition))
        sgFilter->setSpan(row, 1, 1, 2);
    // withValues false clears both value cells, as for a condition just added.
    for (int column : {1, 2})
        if (withValues)
            RefreshCell(row, column);
        else
            sgFilter->item(row, column)->setText(QString());
}

void TfmFilterBaseNew::RefreshCell(int row, int column)
{
    const TFilterField* condition = RowCondition(row);
    QString text;
    // A range shows its lower bound in column 1 and its upper in column 2; any other condition
    // shows its value in column 1 and nothing in column 2.
    if (auto* range = dynamic_cast<const TRangedFilterField*>(condition))
        text = column == 1 ? range->GetLowerText() : range->GetUpperText();
    else if (column == 1)
        text = condition->GetValueText();
    sgFilter->item(row, column)->setText(text);
}

void TfmFilterBaseNew::RemoveRow(int row)
{
    // The condition and the row go at the same index, so the two stay aligned.
    FConditions.erase(FConditions.begin() + row);
    sgFilter->removeRow(row);
    // Removing the last row leaves one blank row in its place.
    if (sgFilter->rowCount() == 0)
        AppendRow();
}

TFilterField* TfmFilterBaseNew::RowCondition(int row) const
{
    // Answers null both for an empty row and for an index outside the rows, such as -1 when there
    // is no current row.
    return row >= 0 && row < int(FConditions.size()) ? FConditions[row].get() : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Commands

void TfmFilterBaseNew::AddCondition(TDataField* field)
{
    std::unique_ptr<TFilterField> condition = field->CreateFilterField();
    // Any open editor is committed before the rows change under it.
    EndEdit();
    // The last row is reused when it is empty, as after loading an empty filter or clearing;
    // otherwise a new row is added. Example: with conditions in rows 0 and 1, row 1 is taken, so
    // row 2 is appended.
    int row = sgFilter->rowCount() - 1;
    if (RowCondition(row))
        row = AppendRow();
    FConditions[row] = std::move(condition);
    ShowCondition(row, false);
    sgFilter->setCurrentCell(row, 1);
    UpdateStatus();
    UpdateActions();
    // The value editor of the new condition opens at once.
    acEditFilterExecute();
}

void TfmFilterBaseNew::acEditFilterExecute()
{
    sgFilter->setFocus();
    // Without a current row, row 0 is edited.
    const int row = std::max(sgFilter->currentRow(), 0);
    // The upper value cell is kept only for a range; any other column goes to the first value
    // cell.
    const bool upper = sgFilter->currentColumn() == 2 && IsRange(RowCondition(row));
    sgFilter->setCurrentCell(row, upper ? 2 : 1);
    sgFilter->editItem(sgFilter->currentItem());
}

void TfmFilterBaseNew::acRemoveFilterExecute()
{
    EndEdit();
    const int row = sgFilter->currentRow();
    // Nothing is removed when there is no current row.
    if (row < 0)
        return;
    RemoveRow(row);
    UpdateStatus();
    UpdateActions();
}

void TfmFilterBaseNew::btClearFilterClick()
{
    EndEdit();
    // Removing from the end keeps the lower indices valid; RemoveRow leaves one blank row, and the
    // filter itself changes only on OK.
    for (int row = sgFilter->rowCount() - 1; row >= 0; --row)
        RemoveRow(row);
    UpdateStatus();
    UpdateActions();
}

void TfmFilterBaseNew::btOKClick()
{
    // Commits an open editor first, so the value being typed is part of what is saved.
    EndEdit();
    FFilter.Combination = rbOr->isChecked() ? 1 : 0;
    FFilter.CaseSensitive = cbCaseSensitive->isChecked();
    FFilter.FreeAll();
    // Empty rows are skipped; the filter gets fresh copies and the dialog's own are destroyed with
    // the dialog.
    for (const std::unique_ptr<TFilterField>& condition : FConditions)
        if (condition)
            FFilter.Add(Copy(*condition).release());
    accept();
}

void TfmFilterBaseNew::keyPressEvent(QKeyEvent* event)
{
    // Escape while a cell is edited ends that edit, keeping the value the condition had; the dialog
    // and every other condition stay.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (QWidget* editor = OpenEditor()) {
            // RevertModelCache closes the editor without commitData, so StoreEditor is not called
            // and the condition keeps its earlier value.
            emit FDelegate->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
            sgFilter->setFocus();
            return;
        }
    }
    // Escape with no open editor reaches QDialog, which rejects the dialog.
    QDialog::keyPressEvent(event);
}

void TfmFilterBaseNew::EndEdit()
{
    // Does nothing when no editor is open.
    if (QWidget* editor = OpenEditor())
        FDelegate->Finish(editor);
}

// Editors open only in the current cell, and the grid holds no other cell widgets.
QWidget* TfmFilterBaseNew::OpenEditor() const { return sgFilter->indexWidget(sgFilter->currentIndex()); }

QString TfmFilterBaseNew::FilterText() const
{
    QStringList parts;
    for (const std::unique_ptr<TFilterField>& condition : FConditions)
        if (condition)
            parts << condition->GetDescription();
    // Example: conditions described as "A" and "B" with OR chosen give "A OR B"; with no
    // conditions the text is empty.
    return parts.join(rbOr->isChecked() ? QStringLiteral(" OR ") : QStringLiteral(" AND "));
}

void TfmFilterBaseNew::UpdateStatus() { sbFilter->showMessage(FilterText()); }

void TfmFilterBaseNew::UpdateActions()
{
    // An empty row, or no current row, disables both commands.
    const bool hasField = RowCondition(sgFilter->currentRow()) != nullptr;
    acEditFilter->setEnabled(hasField);
    acRemoveFilter->setEnabled(hasField);
}

// ---------------------------------------------------------------------------------------------------
// Cell editors

QWidget* TfmFilterBaseNew::CreateEditor(QWidget* parent, int row, int) const
{
    // The column is not used: a range gets the same editor type for its lower and its upper bound.
    const TFilterField* condition = RowCondition(row);
    switch (KindOf(condition)) {
    case TValueKind::Boolean: {
        auto* editor = new QComboBox(parent);
        editor->setObjectName(QStringLiteral("cbBoolean"));
        // The index chosen here is what StoreEditor stores as BoolValue: 0 No, 1 Yes, 2 Yes or No.
        editor->addItems({QStringLiteral("No"), QStringLiteral("Yes"), QStringLiteral("Yes or No")});
        return editor;
    }
    case TValueKind::Integer: {
        auto* editor = new TIntegerEdit(parent);
        editor->setObjectName(QStringLiteral("seInteger"));
        // The minimum stays at -1 from TBlankSpin, the blank bound.
        editor->setMaximum(std::numeric_limits<int>::max());
        return editor;
    }
    case TValueKind::Float: {
        auto* editor = new TFloatEdit(parent);
        editor->setObjectName(QStringLiteral("seFloat"));
        editor->setDecimals(2);
        editor->setMaximum(999999);
        return editor;
    }
    case TValueKind::Date:
        return new TDateBoundEdit(parent);
    case TValueKind::Lookup: {
        auto* editor = new QComboBox(parent);
        editor->setObjectName(QStringLiteral("cbLookup"));
        // An editable list: the user may pick a name from the field's lookup list or type any
        // text.
        editor->setEditable(true);
        editor->setMaxVisibleItems(15);
        editor->addItems(PickListNames(FRoot, condition->Field));
        return editor;
    }
    case TValueKind::Text: {
        auto* editor = new QLineEdit(parent);
        editor->setObjectName(QStringLiteral("edString"));
        return editor;
    }
    case TValueKind::None:
        break;
    }
    return nullptr;
}

void TfmFilterBaseNew::LoadEditor(QWidget* editor, int row, int column) const
{
    // `editor` must be the type CreateEditor made for this row's kind; the casts below rely on it.
    TFilterField* condition = RowCondition(row);
    // Column 1 reads the lower bound, column 2 the upper.
    const bool lower = column == 1;
    switch (KindOf(condition)) {
    case TValueKind::Boolean:
        static_cast<QComboBox*>(editor)->setCurrentIndex(
            static_cast<TBoolFilterField*>(condition)->BoolValue);
        break;
    case TValueKind::Integer: {
        auto* range = static_cast<TIntegerFilterField*>(condition);
        static_cast<TIntegerEdit*>(editor)->setValue(lower ? range->IntValue1 : range->IntValue2);
        break;
    }
    case TValueKind::Float: {
        auto* range = static_cast<TFloatFilterField*>(condition);
        static_cast<TFloatEdit*>(editor)->setValue(lower ? range->FloatValue1 : range->FloatValue2);
        break;
    }
    case TValueKind::Date: {
        auto* range = static_cast<TDateFilterField*>(condition);
        static_cast<TDateBoundEdit*>(editor)->SetDayNumber(lower ? range->DateValue1 : range->DateValue2);
        break;
    }
    case TValueKind::Lookup:
        // A lookup editor starts from the text shown in the cell.
        static_cast<QComboBox*>(editor)->setCurrentText(sgFilter->item(row, column)->text());
        break;
    case TValueKind::Text:
        static_cast<QLineEdit*>(editor)->setText(static_cast<TStringFilterField*>(condition)->StringValue);
        break;
    case TValueKind::None:
        break;
    }
}

void TfmFilterBaseNew::StoreEditor(QWidget* editor, int row, int column)
{
    TFilterField* condition = RowCondition(row);
    const bool lower = column == 1;
    switch (KindOf(condition)) {
    case TValueKind::Boolean:
        static_cast<TBoolFilterField*>(condition)->BoolValue =
            static_cast<QComboBox*>(editor)->currentIndex();
        break;
    case TValueKind::Integer: {
        auto* range = static_cast<TIntegerFilterField*>(condition);
        (lower ? range->IntValue1 : range->IntValue2) = static_cast<TIntegerEdit*>(editor)->value();
        break;
    }
    case TValueKind::Float: {
        auto* range = static_cast<TFloatFilterField*>(condition);
        (lower ? range->FloatValue1 : range->FloatValue2) = static_cast<TFloatEdit*>(editor)->value();
        break;
    }
    case TValueKind::Date: {
        auto* range = static_cast<TDateFilterField*>(condition);
        (lower ? range->DateValue1 : range->DateValue2) = static_cast<TDateBoundEdit*>(editor)->DayNumber();
        break;
    }
    case TValueKind::Lookup:
        static_cast<TStringFilterField*>(condition)->StringValue =
            static_cast<QComboBox*>(editor)->currentText();
        break;
    case TValueKind::Text:
        static_cast<TStringFilterField*>(condition)->StringValue = static_cast<QLineEdit*>(editor)->text();
        break;
    case TValueKind::None:
        // No condition: nothing is stored and the cell and status stay as they were.
        return;
    }
    // The cell shows the condition's own text for the new value, and the status bar the new
    // description.
    RefreshCell(row, column);
    UpdateStatus();
}

// ---------------------------------------------------------------------------------------------------
// Keys of the grid

bool TfmFilterBaseNew::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == sgFilter && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A key GridKeyPress does not take goes on to the grid, whose moveCursor handles ordinary
        // Tab moves.
        return GridKeyPress(key->key());
    }
    return QDialog::eventFilter(watched, event);
}

// Insert offers the fields, Delete removes the condition, and Tab leaves the grid at its ends.
bool TfmFilterBaseNew::GridKeyPress(int key)
{
    const int row = sgFilter->currentRow();
    const int column = sgFilter->currentColumn();
    switch (key) {
    case Qt::Key_Insert: {
        // The field menu pops up under the current cell.
        const QRect cell = sgFilter->visualRect(sgFilter->currentIndex());
        pmFields->popup(sgFilter->viewport()->mapToGlobal(cell.bottomLeft()));
        return true;
    }
    case Qt::Key_Delete:
        // While a cell is being edited, Delete belongs to the editor.
        if (OpenEditor())
            return false;
        acRemoveFilterExecute();
        return true;
    case Qt::Key_Tab: {
        // A merged row ends at column 1, a range at column 2. Example: on the last row of a merged
        // condition at column 1, Tab moves focus to the next control of the dialog; anywhere else
        // the grid moves between cells.
        const int lastColumn = sgFilter->columnSpan(row, 1) == 2 ? 1 : 2;
        return row == sgFilter->rowCount() - 1 && column >= lastColumn && focusNextChild();
    }
    case Qt::Key_Backtab:
        // Shift+Tab on the first value cell of the first row moves focus to the control before the
        // grid.
        return row == 0 && column == 1 && focusPreviousChild();
    default:
        return false;
    }
}
