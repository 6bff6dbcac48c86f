/*
 * A dialog for choosing and ordering the fields of a TDataFieldRefList: a filtered tree of
 * candidate fields by category on the left, the chosen rows on the right. Every edit goes to a
 * TSelectFieldsSession first and is passed on only by Commit on OK; Cancel leaves the session
 * uncommitted. After each change FillRows rebuilds the list from the session, whose Current
 * mirrors the list's current row. The subclass constructor calls FormCreate, which builds the
 * widgets and fills both panes. The window and tree widths are read from the preferences on the
 * first show and written back whenever the dialog closes.
 */
#include "export/fSelectFields.h"

#include "app/cGatherixPrefs.h"
#include "app/dGlobal.h"
#include "app/fFormPlacement.h"
#include "export/cSelectFields.h"
#include "model/cData.h"
#include "model/cData_FieldRefs.h"

#include <QDropEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace {

// Only field leaves carry a pointer in this role; category nodes have none, so CurrentField gives
// nullptr for them.
constexpr int FieldRole = Qt::UserRole;

// A view that hands drops from the other pane (or, for the rows, from itself) to the dialog with the row
// under the drop point. The drop is reported as a copy, so the view the drag came from keeps its rows
// until the dialog fills both panes again.
template <class TView>
class TDropPane : public TView {
public:
    // Called with the drag's source view and the row under the drop point, or -1 when the drop
    // falls below the rows.
    std::function<void(QObject* source, int row)> OnDrop;

    TDropPane()
    {
        this->setDragEnabled(true);
        this->setAcceptDrops(true);
        this->setDropIndicatorShown(true);
        this->setDragDropMode(QAbstractItemView::DragDrop);
        this->setDefaultDropAction(Qt::CopyAction);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override { Accept(event); }
    // The base call keeps the drop indicator moving; Accept then forces the copy action back.
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        TView::dragMoveEvent(event);
        Accept(event);
    }
    void dropEvent(QDropEvent* event) override
    {
        // The base dropEvent is not called, so the view's own rows never change here; the dialog
        // rebuilds them from the session.
        const QModelIndex at = this->indexAt(event->position().toPoint());
        event->setDropAction(Qt::CopyAction);
        event->accept();
        if (OnDrop)
            OnDrop(event->source(), at.isValid() ? at.row() : -1);
    }

private:
    void Accept(QDropEvent* event)
    {
        // A drag without a source comes from another application and is refused.
        if (event->source()) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        } else {
            event->ignore();
        }
    }
};

}  // namespace

// The session works on the list's root and the list itself; nothing reaches the list before
// Commit.
TfmSelectFieldsBase::TfmSelectFieldsBase(QWidget* owner, TDataFieldRefList& list, const QString& suffix)
    : QDialog(owner), FOwner(owner), FSuffix(suffix),
      FSession(std::make_unique<TSelectFieldsSession>(*list.GetRoot(), list))
{
    // The dialog keeps its size in a section of its own and is centred over its owner every time, so it
    // has no window placement of its own (an unnamed form keeps none).
    setWindowTitle(FSession->Caption(suffix));
    setSizeGripEnabled(true);
}

TfmSelectFieldsBase::~TfmSelectFieldsBase() = default;

// Must run once, after construction, before the dialog is shown.
void TfmSelectFieldsBase::FormCreate()
{
    auto* laAvailable = new QLabel(QStringLiteral("Available Fields:"));
    laAvailable->setObjectName(QStringLiteral("laAvailable"));
    edFilter = new QLineEdit;
    edFilter->setObjectName(QStringLiteral("edFilter"));
    edFilter->setPlaceholderText(QStringLiteral("Type to filter the fields"));
    edFilter->setClearButtonEnabled(true);
    // Keys in the filter, the tree and the list are handled in eventFilter.
    edFilter->installEventFilter(this);
    auto* tree = new TDropPane<QTreeWidget>;
    tvFields = tree;
    tvFields->setObjectName(QStringLiteral("tvFields"));
    tvFields->setHeaderHidden(true);
    tvFields->installEventFilter(this);
    laAvailable->setBuddy(edFilter);

    auto* laSelected = new QLabel(QStringLiteral("Selected Fields:"));
    laSelected->setObjectName(QStringLiteral("laSelected"));
    auto* rows = new TDropPane<QListWidget>;
    lvSelected = rows;
    lvSelected->setObjectName(QStringLiteral("lvSelected"));
    lvSelected->installEventFilter(this);
    laSelected->setBuddy(lvSelected);

    rgOrder = new QGroupBox(QStringLiteral("Order"));
    rgOrder->setObjectName(QStringLiteral("rgOrder"));
    rbAscending = new QRadioButton(QStringLiteral("Ascending"));
    rbAscending->setObjectName(QStringLiteral("rbAscending"));
    rbDescending = new QRadioButton(QStringLiteral("Descending"));
    rbDescending->setObjectName(QStringLiteral("rbDescending"));
    auto* order = new QHBoxLayout(rgOrder);
    order->addWidget(rbAscending);
    order->addWidget(rbDescending);
    order->addStretch();
    // The order group is shown only for sessions with a sort order.
    rgOrder->setVisible(FSession->HasOrder());

    auto button = [this](const char* name, const QString& caption, const QString& hint, const char* icon) {
        auto* result = new QPushButton(TdmGlobal::ActionIcon(QLatin1String(icon)), caption);
        result->setObjectName(QLatin1String(name));
        result->setToolTip(hint);
        // These buttons never take Enter; in the filter and the tree Enter is caught by
        // eventFilter to add a field, and elsewhere it reaches OK.
        result->setAutoDefault(false);
        return result;
    };
    btAdd = button("btAdd", QStringLiteral("&Add"),
                   QStringLiteral("Add the field (Enter or Ins in the list of fields)"), "go-next");
    btRemove = button("btRemove", QStringLiteral("&Remove"), QStringLiteral("Remove the field (Del)"),
                      "go-previous");
    btMoveUp = button("btMoveUp", QStringLiteral("Move &Up"), QStringLiteral("Move the field up (Ctrl+Up)"),
                      "go-up");
    btMoveDown = button("btMoveDown", QStringLiteral("Move &Down"),
                        QStringLiteral("Move the field down (Ctrl+Down)"), "go-down");
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    for (QPushButton* each : {btAdd, btRemove})
        buttons->addWidget(each);
    buttons->addSpacing(16);
    for (QPushButton* each : {btMoveUp, btMoveDown})
        buttons->addWidget(each);
    buttons->addStretch();

    auto* left = new QWidget;
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(laAvailable);
    leftLayout->addWidget(edFilter);
    leftLayout->addWidget(tvFields, 1);
    auto* right = new QWidget;
    auto* rightLayout = new QHBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(buttons);
    auto* selected = new QVBoxLayout;
    selected->addWidget(laSelected);
    selected->addWidget(lvSelected, 1);
    selected->addWidget(rgOrder);
    rightLayout->addLayout(selected, 1);
    pnPanes = new QSplitter(Qt::Horizontal);
    pnPanes->setObjectName(QStringLiteral("pnPanes"));
    pnPanes->addWidget(left);
    pnPanes->addWidget(right);
    pnPanes->setStretchFactor(1, 1);
    // Neither pane can be dragged shut.
    pnPanes->setChildrenCollapsible(false);

    auto* btOK = new QPushButton(QStringLiteral("OK"));
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    auto* btCancel = new QPushButton(QStringLiteral("Cancel"));
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btCancel->setAutoDefault(false);
    auto* sbStatus = new QStatusBar;
    sbStatus->setObjectName(QStringLiteral("sbStatus"));
    sbStatus->setSizeGripEnabled(false);
    sbStatus->addWidget(
        new QLabel(QStringLiteral("Drag and drop to add fields, remove fields or change the field order")),
        1);
    auto* closing = new QHBoxLayout;
    closing->addStretch();
    closing->addWidget(btOK);
    closing->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pnPanes, 1);
    layout->addLayout(closing);
    layout->addWidget(sbStatus);

    // Each keystroke in the filter rebuilds the whole tree.
    connect(edFilter, &QLineEdit::textChanged, this, &TfmSelectFieldsBase::FillTree);
    // Only leaves have a parent; a double-click on a category does not add anything.
    connect(tvFields, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item && item->parent())
            AddCurrentField();
    });
    connect(tvFields, &QTreeWidget::currentItemChanged, this, &TfmSelectFieldsBase::UpdateButtons);
    // The list's current row is mirrored into the session, where every other handler reads it.
    connect(lvSelected, &QListWidget::currentRowChanged, this, [this](int row) {
        FSession->Current = row;
        ShowOrder();
        UpdateButtons();
    });
    // Double-click flips the row's order where the session has one.
    connect(lvSelected, &QListWidget::itemDoubleClicked, this, [this] {
        if (!FSession->HasOrder())
            return;
        FSession->ToggleOrder(FSession->Current);
        FillRows();
    });
    // toggled fires on both checking and unchecking; when the row already has that order there is
    // nothing to change or refill.
    connect(rbDescending, &QRadioButton::toggled, this, [this](bool descending) {
        if (FSession->RowOrder(FSession->Current) == (descending ? -1 : 1))
            return;
        FSession->SetOrder(FSession->Current, descending ? -1 : 1);
        FillRows();
    });
    connect(btAdd, &QPushButton::clicked, this, [this] { AddCurrentField(); });
    connect(btRemove, &QPushButton::clicked, this, &TfmSelectFieldsBase::RemoveCurrentRow);
    connect(btMoveUp, &QPushButton::clicked, this, [this] { MoveCurrentRow(-1); });
    connect(btMoveDown, &QPushButton::clicked, this, [this] { MoveCurrentRow(1); });
    connect(btOK, &QPushButton::clicked, this, &TfmSelectFieldsBase::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    // From the tree the current field is added before the drop row; from the list itself the
    // current row moves before it.
    rows->OnDrop = [this](QObject* source, int row) {
        if (source == tvFields)
            AddCurrentField(row);
        else if (source == lvSelected)
            MoveCurrentRowBefore(row);
    };
    // A row dropped back on the tree removes the list's current row.
    tree->OnDrop = [this](QObject* source, int) {
        if (source == lvSelected)
            RemoveCurrentRow();
    };

    FillTree();
    FillRows();
    lvSelected->setFocus();
}

void TfmSelectFieldsBase::FillTree()
{
    tvFields->clear();
    // The candidates are the session's fields that match the filter text, grouped by category.
    for (const TFieldCategory& category : FSession->Candidates(edFilter->text())) {
        auto* node = new QTreeWidgetItem(tvFields, {category.Caption});
        // Categories are enabled only, so they cannot be selected or dragged.
        node->setFlags(Qt::ItemIsEnabled);
        QIcon folder = Picture(spCategory);
        folder.addPixmap(Picture(spCategoryOpen).pixmap(16), QIcon::Normal, QIcon::On);
        node->setIcon(0, folder);
        for (TDataField* field : category.Fields) {
            auto* leaf = new QTreeWidgetItem(node, {field->GetDisplayNamePlain()});
            leaf->setIcon(0, Picture(spField));
            // The field pointer is stored bare; the session keeps the field, the item only refers
            // to it.
            leaf->setData(0, FieldRole, QVariant::fromValue(static_cast<void*>(field)));
            leaf->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        }
    }
    tvFields->expandAll();
    // The first node; while filtering the first field, so that Enter adds it.
    if (QTreeWidgetItem* first = tvFields->topLevelItem(0))
        tvFields->setCurrentItem(edFilter->text().isEmpty() ? first : first->child(0));
    UpdateButtons();
}

void TfmSelectFieldsBase::FillRows()
{
    // Clearing would report row -1 and overwrite the session's Current; blocking the signals keeps
    // it, and the calls below stand in for the skipped handler.
    const QSignalBlocker blocker(lvSelected);
    lvSelected->clear();
    for (int row = 0; row < FSession->RowCount(); ++row)
        new QListWidgetItem(Picture(FSession->RowPicture(row)), FSession->RowCaption(row), lvSelected);
    // Puts the list back on the session's current row after the rebuild.
    lvSelected->setCurrentRow(FSession->Current);
    ShowOrder();
    UpdateButtons();
}

void TfmSelectFieldsBase::ShowOrder()
{
    const int current = FSession->Current;
    // With no current row the group is greyed out, and its buttons show whatever RowOrder returns
    // for -1.
    rgOrder->setEnabled(current >= 0);
    // Checking either button unchecks the other, so blocking rbDescending keeps this refresh from
    // reaching the toggled handler and calling SetOrder.
    const QSignalBlocker blocker(rbDescending);
    (FSession->RowOrder(current) < 0 ? rbDescending : rbAscending)->setChecked(true);
}

void TfmSelectFieldsBase::UpdateButtons()
{
    const int current = FSession->Current;
    btAdd->setEnabled(CurrentField() != nullptr);
    btRemove->setEnabled(current >= 0);
    // Example: with 3 rows and Current 2, Move Up is on and Move Down off, since 2 < 3 - 1 fails.
    btMoveUp->setEnabled(current > 0);
    btMoveDown->setEnabled(current >= 0 && current < FSession->RowCount() - 1);
}

TDataField* TfmSelectFieldsBase::CurrentField() const
{
    const QTreeWidgetItem* item = tvFields->currentItem();
    return item ? static_cast<TDataField*>(item->data(0, FieldRole).value<void*>()) : nullptr;
}

void TfmSelectFieldsBase::AddCurrentField(int before)
{
    TDataField* field = CurrentField();
    if (!field)
        return;
    FSession->Add(field, before);
    FillRows();
}

void TfmSelectFieldsBase::RemoveCurrentRow()
{
    FSession->Remove(FSession->Current);
    FillRows();
}

void TfmSelectFieldsBase::MoveCurrentRow(int delta)
{
    // Example with 4 rows: Current 1 and delta +1 gives before 3, delta -1 gives before 0; Current
    // 3 and delta +1 stops at the bound check.
    const int current = FSession->Current;
    if (current < 0 || current + delta < 0 || current + delta >= FSession->RowCount())
        return;
    // "Before" the row two further down moves a row down by one.
    MoveCurrentRowBefore(delta < 0 ? current + delta : current + delta + 1);
}

void TfmSelectFieldsBase::MoveCurrentRowBefore(int before)
{
    FSession->Move(FSession->Current, before);
    FillRows();
}

void TfmSelectFieldsBase::btOKClick()
{
    // Only OK commits; Cancel and closing leave the list as it was.
    FSession->Commit();
    accept();
}

bool TfmSelectFieldsBase::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Down in the filter moves into the tree instead of doing nothing in a single-line edit.
    if (watched == edFilter && key->key() == Qt::Key_Down) {
        tvFields->setFocus();
        return true;
    }
    // While filtering, FillTree has made the first match current, so typing then Enter adds it.
    if ((watched == tvFields || watched == edFilter) && (enter || key->key() == Qt::Key_Insert)) {
        AddCurrentField();
        return true;
    }
    if (watched == lvSelected) {
        if (key->key() == Qt::Key_Delete) {
            RemoveCurrentRow();
            return true;
        }
        if (key->modifiers() & Qt::ControlModifier
            && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            MoveCurrentRow(key->key() == Qt::Key_Up ? -1 : 1);
            return true;
        }
        // Space flips the order only where the session has one; otherwise it goes on to the list.
        if (key->key() == Qt::Key_Space && FSession->HasOrder()) {
            FSession->ToggleOrder(FSession->Current);
            FillRows();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfmSelectFieldsBase::showEvent(QShowEvent* event)
{
    // The stored size is applied only on the first show, so later shows keep the size the user
    // gave it.
    if (!FPlaced) {
        FPlaced = true;
        const TSelectFieldsWindowSize size = TSelectFieldsWindowSize::Read(Prefs().Settings());
        resize(size.Width, size.Height);
        // The right pane gets the rest of the width, at least 100: width 600 and tree 250 give 250
        // and 350, width 300 gives 250 and 100.
        pnPanes->setSizes({size.TreeWidth, std::max(100, size.Width - size.TreeWidth)});
        CenterOver(this, FOwner);
    }
    QDialog::showEvent(event);
}

void TfmSelectFieldsBase::done(int result)
{
    // The size is saved on OK and Cancel alike.
    TSelectFieldsWindowSize size;
    size.Width = width();
    size.Height = height();
    // With no panes reported, the stored struct's default tree width is written.
    size.TreeWidth = pnPanes->sizes().value(0, size.TreeWidth);
    size.Write(Prefs().Settings());
    QDialog::done(result);
}

TfmSelectFields::TfmSelectFields(QWidget* owner, TDataFieldRefList& list, const QString& suffix)
    : TfmSelectFieldsBase(owner, list, suffix)
{
    // Builds the widgets only here, once this subclass is fully constructed.
    FormCreate();
}

QIcon TfmSelectFields::Picture(int index) const
{
    // Indexes outside this table give an empty icon instead of reading past it.
    static const char* const names[] = {"folder", "folder-open", "text-x-generic", "go-up", "go-down"};
    return index >= 0 && index < int(std::size(names)) ? TdmGlobal::ActionIcon(QLatin1String(names[index]))
                                                       : QIcon();
}

bool SelectFields(TDataFieldRefList& list, const QString& suffix, QWidget* owner)
{
    TfmSelectFields form(owner, list, suffix);
    // True only when the dialog closed through OK, that is after Commit.
    return ExecModal(form) == mrOK;
}
