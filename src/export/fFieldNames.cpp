/*
 * The dialog for the user's field names. It shows TFieldNamesSession's rows in a two-column list,
 * with the user's name editable beside the original name. Each row keeps a pointer to its field
 * under FieldRole on column 0. After a header click reorders the session, FillList uses that
 * pointer to keep the same field current. An edit of column 0 goes to the session's Rename, and
 * the cell is then rewritten from the session, so the list shows only names the session holds.
 * Nothing is kept until OK calls Commit; Cancel closes without committing.
 */
#include "export/fFieldNames.h"

#include "app/fFormPlacement.h"
#include "export/cFieldNames.h"
#include "platform/Messenger.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// This is the data role on column 0 that carries each row's field pointer as a void*.
constexpr int FieldRole = Qt::UserRole;
}  // namespace

TfmFieldNamesBase::TfmFieldNamesBase(QWidget* owner, TMetaInfo& meta, const TItemKinds& kinds)
    : QDialog(owner), FSession(std::make_unique<TFieldNamesSession>(meta, kinds)), lvFields(new QTreeWidget)
{
    setObjectName(QStringLiteral("fmFieldNames"));
    setWindowTitle(QStringLiteral("Field Names"));
    setSizeGripEnabled(true);

    lvFields->setObjectName(QStringLiteral("lvFields"));
    lvFields->setColumnCount(2);
    lvFields->setHeaderLabels({QStringLiteral("Your name"), QStringLiteral("Original name")});
    lvFields->setColumnWidth(0, 150);
    lvFields->setColumnWidth(1, 164);
    lvFields->setRootIsDecorated(false);
    lvFields->setUniformRowHeights(true);
    lvFields->setAlternatingRowColors(true);
    lvFields->setAllColumnsShowFocus(true);
    // Editing starts by clicking a row that is already selected or pressing the platform edit key.
    // The F2 shortcut below reaches the same path through btRenameClick.
    lvFields->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    QHeaderView* header = lvFields->header();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // The list has no sorting of its own. A header click lets the session choose the column and
    // direction, and the list is refilled from the session's new row order.
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        FSession->HeaderClicked(column);
        FillList();
    });
    connect(lvFields, &QTreeWidget::itemChanged, this, &TfmFieldNamesBase::ItemChanged);

    auto* btRename = new QPushButton(QStringLiteral("Rename (F2)"));
    btRename->setObjectName(QStringLiteral("btRename"));
    btRename->setAutoDefault(false);
    auto* btOK = new QPushButton(QStringLiteral("OK"));
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    auto* btCancel = new QPushButton(QStringLiteral("Cancel"));
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btCancel->setAutoDefault(false);
    connect(btRename, &QPushButton::clicked, this, &TfmFieldNamesBase::btRenameClick);
    connect(btOK, &QPushButton::clicked, this, &TfmFieldNamesBase::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* rename = new QShortcut(QKeySequence(Qt::Key_F2), this);
    // The shortcut works while focus is anywhere inside this dialog, including the list.
    rename->setContext(Qt::WidgetWithChildrenShortcut);
    connect(rename, &QShortcut::activated, this, &TfmFieldNamesBase::btRenameClick);

    auto* sbStatus = new QStatusBar;
    sbStatus->setObjectName(QStringLiteral("sbStatus"));
    sbStatus->setSizeGripEnabled(false);
    sbStatus->addWidget(new QLabel(QStringLiteral(
                            "Use ampersands (&) in the names to define shortcut keys for the Edit screens")),
                        1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btRename);
    buttons->addStretch();
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lvFields, 1);
    layout->addLayout(buttons);
    layout->addWidget(sbStatus);
    resize(380, 460);
    FillList();
}

TfmFieldNamesBase::~TfmFieldNamesBase() = default;

void TfmFieldNamesBase::FillList()
{
    // The rows follow the session's order; the current field stays current after a sort.
    const QSignalBlocker blocker(lvFields);
    // The current field is read before clear deletes the items. While signals are blocked, the
    // setData calls on the new rows cannot reach ItemChanged.
    const QTreeWidgetItem* before = lvFields->currentItem();
    const void* currentField = before ? before->data(0, FieldRole).value<void*>() : nullptr;
    lvFields->clear();
    QTreeWidgetItem* toSelect = nullptr;
    for (int row = 0; row < FSession->RowCount(); ++row) {
        const TFieldNamesSession::TRow& entry = FSession->Row(row);
        auto* item = new QTreeWidgetItem(lvFields, {entry.Name, entry.Field->Name});
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        item->setData(0, FieldRole, QVariant::fromValue(static_cast<void*>(entry.Field)));
        // The first row is the fallback, and a row with the remembered field replaces it. With
        // rows A, B, C and B current, toSelect becomes A at row 0 and then B at row 1, and C does
        // not change it.
        if (!toSelect || entry.Field == currentField)
            toSelect = item;
    }
    // A positive SortOrder shows as ascending; zero or negative shows as descending.
    lvFields->header()->setSortIndicator(
        FSession->SortColumn(), FSession->SortOrder() > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
    lvFields->setCurrentItem(toSelect);
}

void TfmFieldNamesBase::btRenameClick()
{
    if (QTreeWidgetItem* item = lvFields->currentItem())
        lvFields->editItem(item, 0);
}

void TfmFieldNamesBase::ItemChanged(QTreeWidgetItem* item, int column)
{
    if (column != 0)
        return;
    // Row positions match the session's row indexes, because FillList adds the rows in the
    // session's order.
    const int row = lvFields->indexOfTopLevelItem(item);
    // Rename returns an empty string when it accepts the name and a message explaining the refusal
    // otherwise.
    const QString refusal = FSession->Rename(row, item->text(0));
    if (!refusal.isEmpty())
        Messenger().ShowError(refusal);
    // Signals are blocked so that rewriting the cell does not call ItemChanged again. The cell
    // then shows the session's name for the row, which is the old name after a refusal.
    const QSignalBlocker blocker(lvFields);
    item->setText(0, FSession->Row(row).Name);
}

void TfmFieldNamesBase::btOKClick()
{
    // Renames reach the fields only here; Cancel leaves the session uncommitted.
    FSession->Commit();
    accept();
}

int FieldNames(QWidget* owner, TMetaInfo& meta, const TItemKinds& kinds)
{
    TfmFieldNamesBase form(owner, meta, kinds);
    // The result is ExecModal's, passed straight to the caller.
    return ExecModal(form);
}
