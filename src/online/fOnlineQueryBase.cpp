/*
 * Lays out the query dialog and forwards its buttons to a TOnlineQuery that a derived dialog
 * supplies in FQuery. Execute creates the dialog, hands it the request, calls FormShow, runs it
 * modally and copies the book and the change flag back. FormShow installs the log and results
 * callbacks, then calls CreateSources, LoadSettings, ShowSources and ShowCriteria in that order.
 * Long steps run through RunBusy, which disables the controls and refreshes them when the step
 * ends. A close asked for meanwhile is refused through RequestClose and carried out once
 * CloseWhenIdle says so.
 */
#include "online/fOnlineQueryBase.h"

#include "app/fProxySettings.h"

#include "app/cGatherixPrefs.h"
#include "app/fFormPlacement.h"
#include "online/cOnlineQuery.h"
#include "platform/Messenger.h"
#include "views/cDetails.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

std::function<void(const QUrl&)> TfmOnlineQueryBase::OpenUrl = [](const QUrl& url) {
    QDesktopServices::openUrl(url);
};

namespace {

// Sets the object name and hands the widget back, so the constructor's initializer list can name
// each widget as it makes it.
template <class TWidget>
TWidget* Named(TWidget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Auto-default is off, so a button that has the focus does not take Enter. Only Search and Add get
// it later.
QPushButton* Button(const char* name, const char* caption)
{
    auto* button = Named(new QPushButton(QString::fromLatin1(caption)), name);
    button->setAutoDefault(false);
    return button;
}

// Resets the busy state of the dialog whatever way a step ends.
class TBusy {
public:
    // After runs in the destructor, so results and controls are refreshed however the step ends,
    // exceptions included. The TBusyCursor member is destroyed after that body, which keeps the
    // wait cursor up while After runs.
    explicit TBusy(const std::function<void()>& after) : After(after) {}
    ~TBusy() { After(); }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;

private:
    std::function<void()> After;
    TBusyCursor Cursor;
};

}  // namespace

// FQuery is not made here. The lambdas connected below dereference it, so a derived dialog sets it
// before these signals fire.
TfmOnlineQueryBase::TfmOnlineQueryBase(QWidget* owner, TRootItem& root)
    : QDialog(owner), pnRight(Named(new QWidget, "pnRight")), btSearch(Button("btSearch", "&Search")),
      btStopSearch(Button("btStopSearch", "S&top Search")), btClose(Button("btClose", "&Close")),
      btProxy(Button("btProxy", "&Proxy")), btView(Button("btView", "&View")),
      btAdd(Button("btAdd", "&Add...")),
      ckBatch(Named(new QCheckBox(QStringLiteral("A&dd Another")), "ckBatch")),
      ckEditForm(Named(new QCheckBox(QStringLiteral("&Edit Result")), "ckEditForm")),
      gbCriteria(Named(new QGroupBox(QStringLiteral("Search Criteria")), "gbCriteria")),
      clSource(Named(new QListWidget, "clSource")), tbSource(Named(new QToolBar, "tbSource")),
      lvResults(Named(new QTreeWidget, "lvResults")), mmQueryLog(Named(new QPlainTextEdit, "mmQueryLog")),
      laProgress(Named(new QLabel, "laProgress")), pbProgress(Named(new QProgressBar, "pbProgress")),
      FRoot(root)
{
    setWindowTitle(QStringLiteral("Add to Collection by Online Query"));

    auto* right = new QVBoxLayout(pnRight);
    right->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : std::initializer_list<QWidget*>{btSearch, btStopSearch, btClose, btProxy, btView,
                                                           btAdd, ckBatch, ckEditForm})
        right->addWidget(widget);
    right->addStretch();
    right->addWidget(laProgress);
    right->addWidget(pbProgress);
    laProgress->hide();
    pbProgress->hide();

    acMoveUp =
        tbSource->addAction(style()->standardIcon(QStyle::SP_ArrowUp), QStringLiteral("Higher Priority"),
                            this, &TfmOnlineQueryBase::acMoveUpExecute);
    acMoveUp->setObjectName(QStringLiteral("acMoveUp"));
    acMoveDown =
        tbSource->addAction(style()->standardIcon(QStyle::SP_ArrowDown), QStringLiteral("Lower Priority"),
                            this, &TfmOnlineQueryBase::acMoveDownExecute);
    acMoveDown->setObjectName(QStringLiteral("acMoveDown"));
    tbSource->setIconSize(QSize(16, 16));

    auto* sourceLabel = new QLabel(QStringLiteral("Information Source"));
    sourceLabel->setBuddy(clSource);
    auto* sourceHeader = new QHBoxLayout;
    sourceHeader->addWidget(sourceLabel, 1);
    sourceHeader->addWidget(tbSource);
    FCriteriaLayout = new QVBoxLayout(gbCriteria);
    FCriteriaLayout->addLayout(sourceHeader);
    FCriteriaLayout->addWidget(clSource, 1);
    gbCriteria->setMinimumWidth(260);

    lvResults->setRootIsDecorated(false);
    lvResults->setAllColumnsShowFocus(true);
    lvResults->setUniformRowHeights(true);
    lvResults->setHeaderLabels(
        {QStringLiteral("Source"), QStringLiteral("Description"), QStringLiteral("ID")});
    for (const auto& [column, width] : {std::pair{0, 100}, {1, 290}, {2, 80}})
        lvResults->setColumnWidth(column, width);
    // The viewport receives the mouse presses and the tree itself the key presses that eventFilter
    // handles.
    lvResults->viewport()->installEventFilter(this);
    lvResults->installEventFilter(this);
    auto* resultsLabel = new QLabel(QStringLiteral("Search Results"));
    resultsLabel->setBuddy(lvResults);
    mmQueryLog->setReadOnly(true);
    mmQueryLog->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Beyond 10000 lines, the oldest are dropped.
    mmQueryLog->setMaximumBlockCount(10000);
    auto* results = new QVBoxLayout;
    results->addWidget(resultsLabel);
    results->addWidget(lvResults, 3);
    results->addWidget(mmQueryLog, 1);

    auto* body = new QHBoxLayout(this);
    body->addWidget(gbCriteria);
    body->addLayout(results, 1);
    body->addWidget(pnRight);
    resize(900, 520);
    // Made the default once it belongs to the dialog; Add becomes it while it has the focus.
    btSearch->setAutoDefault(true);
    btSearch->setDefault(true);
    btAdd->setAutoDefault(true);

    connect(btSearch, &QPushButton::clicked, this, &TfmOnlineQueryBase::btSearchClick);
    connect(btStopSearch, &QPushButton::clicked, this, &TfmOnlineQueryBase::btStopSearchClick);
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btProxy, &QPushButton::clicked, this, &TfmOnlineQueryBase::btProxyClick);
    connect(btView, &QPushButton::clicked, this, &TfmOnlineQueryBase::btViewClick);
    connect(btAdd, &QPushButton::clicked, this, &TfmOnlineQueryBase::btAddClick);
    connect(ckBatch, &QCheckBox::toggled, this, [this](bool on) { FQuery->AddAnother = on; });
    connect(ckEditForm, &QCheckBox::toggled, this, [this](bool on) { FQuery->EditResult = on; });
    // List rows and FQuery's source rows share one order, which ShowSources keeps by rebuilding
    // the list from Rows().
    connect(clSource, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        FQuery->SetChecked(clSource->row(item), item->checkState() == Qt::Checked);
        UpdateControls();
    });
    connect(clSource, &QListWidget::currentRowChanged, this, [this] { UpdateControls(); });
    connect(lvResults, &QTreeWidget::currentItemChanged, this, [this] { UpdateControls(); });
    connect(lvResults, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { ToggleRow(lvResults->indexOfTopLevelItem(item)); });
}

TfmOnlineQueryBase::~TfmOnlineQueryBase() = default;

bool TfmOnlineQueryBase::Execute(const TCreateDialog& create, QWidget* owner, TRequest& request)
{
    std::unique_ptr<TfmOnlineQueryBase> form = create(owner);
    form->FRequest = &request;
    form->Multiple = request.Multiple;
    form->FormShow();
    CenterOver(form.get(), owner);
    // Item and Changed are copied back whatever the outcome, so a cancelled dialog still reports a
    // change it made.
    const bool accepted = ExecModal(*form) == mrOK;
    request.Item = form->FQuery->Item;
    request.Changed = form->FQuery->Changed;
    return accepted;
}

void TfmOnlineQueryBase::FormShow()
{
    // Mode is stored as an int in the request: 0 for add, 1 for update.
    FQuery->Mode = TOnlineQuery::TMode(FRequest->Mode);
    FQuery->Item = FRequest->Item;
    FQuery->OnLog = [this](const QString& line) { AppendLog(line); };
    FQuery->OnResultsChanged = [this] { ShowResults(); };
    CreateSources();
    LoadSettings();
    ShowSources();
    if (FRequest->Mode == TOnlineQuery::qmUpdate) {
        btAdd->setText(QStringLiteral("&Edit"));
        QString caption = windowTitle();
        // Only the first "Add" in the title becomes "Edit": a title "Add Books" turns into "Edit
        // Books".
        const qsizetype at = caption.indexOf(QLatin1String("Add"));
        if (at >= 0)
            setWindowTitle(caption.replace(at, 3, QStringLiteral("Edit")));
    }
    ShowCriteria();
    // Set after LoadSettings so the boxes show the loaded values. Their toggled signals write the
    // same values back.
    ckBatch->setChecked(FQuery->AddAnother);
    ckEditForm->setChecked(FQuery->EditResult);
    UpdateControls();
}

void TfmOnlineQueryBase::LoadSettings() { FQuery->LoadSettings(); }

void TfmOnlineQueryBase::SaveSettings() { FQuery->SaveSettings(); }

void TfmOnlineQueryBase::ShowSources()
{
    // Signals are blocked so that filling in check states does not call SetChecked. The current
    // row is restored by index.
    const QSignalBlocker blocker(clSource);
    const int current = clSource->currentRow();
    clSource->clear();
    for (const auto* source : FQuery->Rows()) {
        auto* item = new QListWidgetItem(source->Name, clSource);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(source->Selected ? Qt::Checked : Qt::Unchecked);
    }
    clSource->setCurrentRow(current);
}

// Items are reused rather than rebuilt: with 5 rows and 3 results, rows 4 and 3 are deleted and
// rows 0 to 2 rewritten. Items carry a check state but are not user-checkable, so choosing goes
// through ToggleRow.
void TfmOnlineQueryBase::ShowResults()
{
    const QSignalBlocker blocker(lvResults);
    const int current = lvResults->currentIndex().row();
    const auto& results = FQuery->Results();
    while (lvResults->topLevelItemCount() > int(results.size()))
        delete lvResults->takeTopLevelItem(lvResults->topLevelItemCount() - 1);
    for (int row = 0; row < int(results.size()); ++row) {
        QTreeWidgetItem* item = lvResults->topLevelItem(row);
        if (!item)
            lvResults->addTopLevelItem(item = new QTreeWidgetItem);
        const TQueryMatch& hit = *results[size_t(row)];
        item->setText(0, hit.Source->Name);
        item->setText(1, hit.Description);
        item->setText(2, hit.Id);
        item->setCheckState(0, hit.Selected ? Qt::Checked : Qt::Unchecked);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
    if (current >= 0 && current < lvResults->topLevelItemCount())
        lvResults->setCurrentItem(lvResults->topLevelItem(current));
}

// Every control that starts or changes work is disabled while a search runs. Stop Search is the
// only button enabled then.
void TfmOnlineQueryBase::UpdateControls()
{
    const bool searching = FQuery->Searching();
    const bool add = FQuery->Mode == TOnlineQuery::qmAdd;
    btAdd->setEnabled(FQuery->AnyChosen() && !searching);
    btView->setEnabled(lvResults->currentItem() != nullptr && !searching);
    ckBatch->setVisible(add);
    ckEditForm->setVisible(add);
    btSearch->setEnabled(FQuery->AnyChecked() && !searching);
    btStopSearch->setEnabled(searching);
    btClose->setEnabled(!searching);
    btProxy->setEnabled(!searching);
    const int row = clSource->currentRow();
    acMoveUp->setEnabled(row > 0 && !searching);
    // Move down needs a current row that is not the last.
    acMoveDown->setEnabled(row >= 0 && row < clSource->count() - 1 && !searching);
    gbCriteria->setEnabled(!searching);
    clSource->setBackgroundRole(searching ? QPalette::Button : QPalette::Base);
}

void TfmOnlineQueryBase::AppendLog(const QString& line) { mmQueryLog->appendPlainText(line); }

void TfmOnlineQueryBase::RunBusy(const std::function<void()>& step)
{
    {
        // The inner scope ends TBusy, refreshing results and controls, before the close check
        // below.
        const TBusy busy([this] {
            ShowResults();
            UpdateControls();
        });
        btStopSearch->setEnabled(true);
        btSearch->setEnabled(false);
        btClose->setEnabled(false);
        btAdd->setEnabled(false);
        gbCriteria->setEnabled(false);
        step();
    }
    // The window was closed while the step ran: it closes now that the step has ended.
    if (FQuery->CloseWhenIdle())
        reject();
}

void TfmOnlineQueryBase::btSearchClick()
{
    if (FQuery->Searching() || !FQuery->AnyChecked())
        return;
    // When a derived dialog's batch runs, it replaces the ordinary search entirely.
    if (RunBatch())
        return;
    mmQueryLog->clear();
    ReadCriteria();
    // FRequest->Criteria is dereferenced here, so the caller must have set it.
    RunBusy([this] { FQuery->Search(*FRequest->Criteria); });
    // If the window was closed during the search, RunBusy has already rejected it.
    if (FQuery->CloseWhenIdle())
        return;
    const int rows = lvResults->topLevelItemCount();
    if (rows > 0)
        lvResults->setCurrentItem(lvResults->topLevelItem(0));
    // A single hit is chosen at once and Add takes the focus, so Enter adds it.
    if (rows == 1) {
        ToggleRow(0);
        btAdd->setFocus();
    } else {
        lvResults->setFocus();
    }
    UpdateControls();
}

void TfmOnlineQueryBase::btStopSearchClick() { FQuery->Stop(); }

void TfmOnlineQueryBase::btViewClick()
{
    const int row = lvResults->currentIndex().row();
    // With no current item the row is -1, which this check turns away.
    if (row < 0 || row >= int(FQuery->Results().size()))
        return;
    const TQueryMatch& hit = *FQuery->Results()[size_t(row)];
    if (hit.Id.isEmpty())
        return;
    const QString address = hit.Source->GetViewURL(hit.Id);
    if (address.isEmpty())
        return;
    // Addresses come from downloaded pages: only web addresses open.
    const TLinkDecision decision = DecideLink(address, QString());
    if (decision.Action == TLinkAction::Open)
        OpenUrl(decision.Target);
    else
        Messenger().ShowError(QStringLiteral("\"%1\" is not opened: it is no web address.").arg(address));
}

void TfmOnlineQueryBase::btProxyClick() { TfmProxySettings::EditProgramProxy(this); }

void TfmOnlineQueryBase::btAddClick()
{
    if (!FQuery->AnyChosen() || FQuery->Searching())
        return;
    Import();
}

// In update mode the chosen hits merge into the request's book, and the dialog accepts only if
// something merged. In add mode ImportNew runs busy, then KeepNew decides through the callback
// whether the new book stays. The callback skips the book dialog when a close came during the
// import.
void TfmOnlineQueryBase::Import()
{
    if (FQuery->Mode == TOnlineQuery::qmUpdate) {
        bool merged = false;
        RunBusy([&] { merged = FQuery->UpdateFromChosen(); });
        if (merged && !FQuery->CloseWhenIdle())
            accept();
        return;
    }
    TDataItem* imported = nullptr;
    RunBusy([&] { imported = FQuery->ImportNew(); });
    // A window closed during the import does not open the book dialog any more.
    const bool closing = FQuery->CloseWhenIdle();
    TDataItem* added =
        FQuery->KeepNew(imported, [this, closing](TDataItem& item) { return !closing && EditNewItem(item); });
    // With Add Another checked, the dialog stays open for the next book.
    if (added && !FQuery->AddAnother && !FQuery->CloseWhenIdle())
        accept();
}

int TfmOnlineQueryBase::CurrentSource() const { return clSource->currentRow(); }

void TfmOnlineQueryBase::acMoveUpExecute()
{
    // MoveUp returns the source's new row, which is reselected after the list is rebuilt.
    const int row = FQuery->MoveUp(CurrentSource());
    ShowSources();
    clSource->setCurrentRow(row);
    UpdateControls();
}

void TfmOnlineQueryBase::acMoveDownExecute()
{
    const int row = FQuery->MoveDown(CurrentSource());
    ShowSources();
    clSource->setCurrentRow(row);
    UpdateControls();
}

void TfmOnlineQueryBase::ToggleRow(int row)
{
    // Choices are left alone while a search runs.
    if (FQuery->Searching())
        return;
    FQuery->Toggle(row);
    ShowResults();
    UpdateControls();
}

bool TfmOnlineQueryBase::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lvResults->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A left press within 22 px of the row's left edge toggles the row. The press still goes
        // on to the tree, so the row is selected too.
        QTreeWidgetItem* item = lvResults->itemAt(mouse->position().toPoint());
        // The mark is the picture at the start of the row.
        if (item && mouse->button() == Qt::LeftButton
            && mouse->position().x() < lvResults->visualItemRect(item).left() + 22)
            ToggleRow(lvResults->indexOfTopLevelItem(item));
    } else if (watched == lvResults && event->type() == QEvent::KeyPress
               && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        // Space is consumed so that the tree does not act on it as well.
        ToggleRow(lvResults->currentIndex().row());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfmOnlineQueryBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // This is the dialog's own FFocusOnShow, not the request's field of the same name.
    if (FFocusOnShow)
        FFocusOnShow->setFocus();
}

void TfmOnlineQueryBase::closeEvent(QCloseEvent* event)
{
    // Closing in the middle of a transfer would free what the transfer writes into: stop it, and the
    // dialog closes once it has ended.
    if (!FQuery->RequestClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfmOnlineQueryBase::done(int result)
{
    // Refused while a transfer runs; this covers Close, Escape and accept alike. The dialog closes
    // later through RunBusy's check.
    if (!FQuery->RequestClose())
        return;
    // Settings are saved on every close, whether OK or cancel.
    SaveSettings();
    FQuery->ClearResults();
    lvResults->clear();
    QDialog::done(result);
}
