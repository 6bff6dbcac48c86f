/*
 * Builds the Print List dialog as a live mock-up of a list report. It keeps all state in a
 * TPrintListSession, and TPrintListModel shows the cells of the TrpListBase report that the
 * session last made. ShowRows remakes that report, resets the model and copies the session's
 * column widths and sort marks onto the header. Each action first calls ReadControls, so that the
 * session holds the controls' current values, header widths included, before it changes columns or
 * sort order or builds a report to print, preview or save as PDF. The constructor loads the
 * settings from the preferences, and done saves them on every close.
 */
#include "export/fPrintList.h"

#include "app/cGatherixPrefs.h"
#include "app/fFormPlacement.h"
#include "export/cPrintList.h"
#include "export/fPreview.h"
#include "export/fPrinter.h"
#include "export/fSelectFields.h"
#include "platform/Messenger.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QCheckBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTreeView>
#include <QVBoxLayout>

// The rows of the list, read when the view asks for them.
class TPrintListModel : public QAbstractTableModel {
public:
    // Keeps a reference to the session, so the session must outlive the model; the dialog creates
    // the model after its session for this reason.
    explicit TPrintListModel(const TPrintListSession& session) : FSession(session) {}
    // Brackets the pointer swap in a model reset, so the view drops its cached rows and columns
    // and asks again.
    void Reset(const TrpListBase* report)
    {
        beginResetModel();
        FReport = report;
        endResetModel();
    }
    int rowCount(const QModelIndex& parent) const override
    {
        // There is one row per session item, but only while a report is set; without one the table
        // is empty.
        return parent.isValid() || !FReport ? 0 : FSession.Items.Count();
    }
    int columnCount(const QModelIndex& parent) const override
    {
        return parent.isValid() || !FReport ? 0 : int(FReport->Columns().size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !FReport)
            return {};
        return FReport->CellText(index.row(), index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Only horizontal display headers get text, and a section past the report's column count
        // gets none.
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || !FReport
            || section >= FReport->Columns().size())
            return {};
        return FReport->Columns().at(section).Caption;
    }

private:
    const TPrintListSession& FSession;
    const TrpListBase* FReport = nullptr;
};

TfmPrintListBase::TfmPrintListBase(QWidget* owner, TRootItem& root, const TDataRefList& items, int itemKind)
    : QDialog(owner), FSession(std::make_unique<TPrintListSession>(root, items, itemKind))
{
    setObjectName(QStringLiteral("fmPrintList"));
    setWindowTitle(QStringLiteral("Print List"));
    setSizeGripEnabled(true);
    resize(760, 560);
    // The model is built only after FSession exists, because it holds a reference to the session.
    FModel = std::make_unique<TPrintListModel>(*FSession);
    // The session's page size starts as the default printer's page size.
    FSession->PageSize = Printers().DefaultPageSize();

    auto* laTitle = new QLabel(QStringLiteral("Report &Title"), this);
    edTitle = new QLineEdit(this);
    edTitle->setObjectName(QStringLiteral("edTitle"));
    laTitle->setBuddy(edTitle);
    // With ActionsContextMenu, right-clicking the title shows the actions added to it; the status
    // bar hint points the user there.
    edTitle->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* acTitleFont = new QAction(QStringLiteral("&Title Font..."), edTitle);
    acTitleFont->setObjectName(QStringLiteral("acTitleFont"));
    edTitle->addAction(acTitleFont);
    connect(acTitleFont, &QAction::triggered, this, &TfmPrintListBase::acTitleFontExecute);

    lvList = new QTreeView(this);
    lvList->setObjectName(QStringLiteral("lvList"));
    lvList->setRootIsDecorated(false);
    lvList->setUniformRowHeights(true);
    lvList->setModel(FModel.get());
    lvList->header()->setSectionsClickable(true);
    lvList->header()->setSectionsMovable(false);
    lvList->header()->setStretchLastSection(false);
    lvList->header()->setSortIndicatorShown(true);
    connect(lvList->header(), &QHeaderView::sectionClicked, this, &TfmPrintListBase::HeaderClicked);
    lvList->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Each action is parented to and added to the list view, so it appears in the list's
    // right-click menu.
    const auto listAction = [this](const char* name, const char* caption) {
        auto* action = new QAction(QLatin1String(caption), lvList);
        action->setObjectName(QLatin1String(name));
        lvList->addAction(action);
        return action;
    };
    connect(listAction("acListFont", "&List Font..."), &QAction::triggered, this,
            &TfmPrintListBase::acListFontExecute);
    // This separator divides the font entry from the Columns and Sort Order entries in that menu.
    auto* separator = new QAction(lvList);
    separator->setSeparator(true);
    lvList->addAction(separator);
    connect(listAction("acColumns", "&Columns..."), &QAction::triggered, this,
            &TfmPrintListBase::btColumnsClick);
    connect(listAction("acSortOrder", "&Sort Order..."), &QAction::triggered, this,
            &TfmPrintListBase::btSortOrderClick);

    auto* rgOrientation = new QGroupBox(QStringLiteral("Orientation"), this);
    rgOrientation->setObjectName(QStringLiteral("rgOrientation"));
    rbPortrait = new QRadioButton(QStringLiteral("Portrait"), rgOrientation);
    rbPortrait->setObjectName(QStringLiteral("rbPortrait"));
    rbLandscape = new QRadioButton(QStringLiteral("Landscape"), rgOrientation);
    rbLandscape->setObjectName(QStringLiteral("rbLandscape"));
    auto* orientationLayout = new QVBoxLayout(rgOrientation);
    orientationLayout->addWidget(rbPortrait);
    orientationLayout->addWidget(rbLandscape);

    auto* gbMargins = new QGroupBox(QStringLiteral("Margins"), this);
    gbMargins->setObjectName(QStringLiteral("gbMargins"));
    auto* marginsLayout = new QGridLayout(gbMargins);
    // Each call adds one label and spin box pair, limited to 0 to 500. Logical column c uses grid
    // columns 2c and 2c+1, so "Right" (column 1) lands in grid columns 2 and 3.
    const auto margin = [&](const char* name, const char* caption, int row, int column) {
        auto* edit = new QSpinBox(gbMargins);
        edit->setObjectName(QLatin1String(name));
        edit->setRange(0, 500);
        auto* label = new QLabel(QLatin1String(caption), gbMargins);
        label->setBuddy(edit);
        marginsLayout->addWidget(label, row, column * 2);
        marginsLayout->addWidget(edit, row, column * 2 + 1);
        return edit;
    };
    seTop = margin("seTop", "T&op", 0, 0);
    seRight = margin("seRight", "&Right", 0, 1);
    seBottom = margin("seBottom", "&Bottom", 1, 0);
    seLeft = margin("seLeft", "&Left", 1, 1);
    rbMillimeters = new QRadioButton(QStringLiteral("&Millimeters"), gbMargins);
    rbMillimeters->setObjectName(QStringLiteral("rbMillimeters"));
    rbInches = new QRadioButton(QStringLiteral("1/10 &Inches"), gbMargins);
    rbInches->setObjectName(QStringLiteral("rbInches"));
    marginsLayout->addWidget(rbMillimeters, 2, 0, 1, 2);
    marginsLayout->addWidget(rbInches, 2, 2, 1, 2);

    cbRowShading = new QCheckBox(QStringLiteral("&Row shading"), this);
    cbRowShading->setObjectName(QStringLiteral("cbRowShading"));
    cbHideRepeatingSortValues = new QCheckBox(QStringLiteral("&Hide Repeating Sort Values"), this);
    cbHideRepeatingSortValues->setObjectName(QStringLiteral("cbHideRepeatingSortValues"));
    // Of the option controls, only this check box is connected to a handler. Toggling it remakes
    // the report at once so the list shows the change; the other options are read at the next
    // ReadControls.
    connect(cbHideRepeatingSortValues, &QCheckBox::toggled, this, [this] { RefreshRows(); });

    const auto button = [this](const char* name, const char* caption) {
        auto* result = new QPushButton(QLatin1String(caption), this);
        result->setObjectName(QLatin1String(name));
        // With autoDefault off, Enter does not fire whichever button has focus; only Print, set as
        // default below, responds to it.
        result->setAutoDefault(false);
        return result;
    };
    QPushButton* btColumns = button("btColumns", "&Columns...");
    QPushButton* btSortOrder = button("btSortOrder", "&Sort Order...");
    QPushButton* btPreview = button("btPreview", "Pre&view...");
    QPushButton* btSavePdf = button("btSavePdf", "Save as &PDF...");
    QPushButton* btPrint = button("btPrint", "Print");
    btPrint->setDefault(true);
    QPushButton* btCancel = button("btCancel", "Cancel");
    connect(btColumns, &QPushButton::clicked, this, &TfmPrintListBase::btColumnsClick);
    connect(btSortOrder, &QPushButton::clicked, this, &TfmPrintListBase::btSortOrderClick);
    connect(btPreview, &QPushButton::clicked, this, &TfmPrintListBase::btPreviewClick);
    connect(btSavePdf, &QPushButton::clicked, this, &TfmPrintListBase::btSavePdfClick);
    connect(btPrint, &QPushButton::clicked, this, &TfmPrintListBase::btPrintClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* sbStatus = new QStatusBar(this);
    sbStatus->setObjectName(QStringLiteral("sbStatus"));
    sbStatus->setSizeGripEnabled(false);
    laCount = new QLabel(sbStatus);
    laCount->setObjectName(QStringLiteral("laCount"));
    sbStatus->addWidget(laCount);
    sbStatus->addWidget(
        new QLabel(QStringLiteral("Right click Report Title or List to change fonts"), sbStatus), 1);

    auto* pnTop = new QHBoxLayout;
    pnTop->addWidget(laTitle);
    pnTop->addWidget(edTitle, 1);
    auto* pnOptions = new QHBoxLayout;
    pnOptions->addWidget(rgOrientation);
    pnOptions->addWidget(gbMargins);
    auto* checks = new QVBoxLayout;
    checks->addWidget(cbRowShading);
    checks->addWidget(cbHideRepeatingSortValues);
    checks->addStretch();
    pnOptions->addLayout(checks, 1);
    auto* buttons = new QGridLayout;
    buttons->addWidget(btColumns, 0, 0);
    buttons->addWidget(btSortOrder, 1, 0);
    buttons->addWidget(btPreview, 0, 1);
    buttons->addWidget(btSavePdf, 1, 1);
    buttons->addWidget(btPrint, 0, 2);
    buttons->addWidget(btCancel, 1, 2);
    pnOptions->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(pnTop);
    layout->addWidget(lvList, 1);
    layout->addLayout(pnOptions);
    layout->addWidget(sbStatus);

    // Order matters: the session loads its saved settings, the controls show them, and only then
    // is the first report built from them.
    FSession->Load(Prefs().Settings());
    ShowSettings();
    ShowRows();
    // The count text is set once here, because the item list does not change while the dialog is
    // open.
    laCount->setText(FSession->CountText());
}

TfmPrintListBase::~TfmPrintListBase() = default;

void TfmPrintListBase::ShowSettings()
{
    const TListReportSettings& s = FSession->Settings;
    edTitle->setText(s.Title);
    edTitle->setFont(s.TitleFont.Font());
    lvList->setFont(s.DataFont.Font());
    (s.Orientation == 1 ? rbLandscape : rbPortrait)->setChecked(true);
    seTop->setValue(s.TopMargin);
    seRight->setValue(s.RightMargin);
    seBottom->setValue(s.BottomMargin);
    seLeft->setValue(s.LeftMargin);
    (s.UnitsMM ? rbMillimeters : rbInches)->setChecked(true);
    cbRowShading->setChecked(s.RowShading);
    cbHideRepeatingSortValues->setChecked(s.HideRepeatingSortValues);
}

void TfmPrintListBase::ReadControls()
{
    TListReportSettings& s = FSession->Settings;
    s.Title = edTitle->text();
    s.Orientation = rbLandscape->isChecked() ? 1 : 0;
    s.TopMargin = seTop->value();
    s.RightMargin = seRight->value();
    s.BottomMargin = seBottom->value();
    s.LeftMargin = seLeft->value();
    s.UnitsMM = rbMillimeters->isChecked();
    s.RowShading = cbRowShading->isChecked();
    s.HideRepeatingSortValues = cbHideRepeatingSortValues->isChecked();
    QList<int> widths;
    // Takes one width per column the model reports, read from the header. With no report,
    // columnCount is 0 and the list passed on is empty.
    for (int column = 0; column < FModel->columnCount({}); ++column)
        widths << lvList->header()->sectionSize(column);
    FSession->SetWidths(widths);
}

void TfmPrintListBase::ShowRows()
{
    // The new report replaces the one the model points at and is handed to it straight away.
    FListReport = FSession->MakeReport();
    FModel->Reset(FListReport.get());
    // Clears the sort indicator first (section -1), so a header with no sort mark shows none.
    lvList->header()->setSortIndicator(-1, Qt::AscendingOrder);
    for (int column = 0; column < FSession->Columns.Count(); ++column) {
        lvList->header()->resizeSection(column, FSession->Columns.Column(column)->Width);
        // A positive mark means ascending, a negative one descending, and 0 leaves the column
        // unmarked; the header shows a single indicator.
        if (const int mark = FSession->SortMark(column))
            lvList->header()->setSortIndicator(column, mark > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
    // Selects the first row when there is one, so the list always has a current row.
    if (FModel->rowCount({}) > 0)
        lvList->setCurrentIndex(FModel->index(0, 0));
}

void TfmPrintListBase::RefreshRows()
{
    ReadControls();
    ShowRows();
}

std::unique_ptr<TrpListBase> TfmPrintListBase::MakeReport()
{
    // Reads the controls first, so the report carries edits not yet taken over, such as a changed
    // title or dragged column widths.
    ReadControls();
    return FSession->MakeReport();
}

void TfmPrintListBase::HeaderClicked(int column)
{
    // Reads the controls before the session acts, because ShowRows resizes the columns from the
    // session and would otherwise discard widths the user dragged.
    ReadControls();
    FSession->HeaderClicked(column);
    ShowRows();
}

void TfmPrintListBase::btColumnsClick()
{
    ReadControls();
    // The rows are rebuilt only when SelectFields returns true; otherwise the list stays as it
    // was.
    if (SelectFields(FSession->Columns, QStringLiteral("for List Report"), this))
        ShowRows();
}

void TfmPrintListBase::btSortOrderClick()
{
    ReadControls();
    if (SelectFields(FSession->Sort, QStringLiteral("for List Report"), this)) {
        // The items are re-sorted by the new order before the rows are remade, so the rows appear
        // in that order.
        FSession->SortItems();
        ShowRows();
    }
}

void TfmPrintListBase::btPrintClick()
{
    const std::unique_ptr<TrpListBase> report = MakeReport();
    // The dialog closes only when PrintReport returns true; otherwise it stays open with its
    // settings.
    if (PrintReport(*report, this))
        accept();
}

void TfmPrintListBase::btPreviewClick()
{
    const std::unique_ptr<TrpListBase> report = MakeReport();
    // A non-empty text from CheckLayout is shown as an error, and then no preview opens.
    if (const QString problem = report->CheckLayout(); !problem.isEmpty()) {
        Messenger().ShowError(problem);
        return;
    }
    TfmPreview::Execute(this, *report);
}

void TfmPrintListBase::btSavePdfClick() { SaveReportAsPdf(*MakeReport(), this); }

void TfmPrintListBase::acTitleFontExecute()
{
    QFontDialog dialog(edTitle->font(), this);
    dialog.setObjectName(QStringLiteral("dlFont"));
    if (ExecModal(dialog) != QDialog::Accepted)
        return;
    // The font is stored as a TReportFont and the edit is then set from the stored value, so it
    // shows what will print.
    FSession->Settings.TitleFont = TReportFont::FromFont(dialog.selectedFont());
    edTitle->setFont(FSession->Settings.TitleFont.Font());
}

void TfmPrintListBase::acListFontExecute()
{
    QFontDialog dialog(lvList->font(), this);
    dialog.setObjectName(QStringLiteral("dlFont"));
    if (ExecModal(dialog) != QDialog::Accepted)
        return;
    FSession->Settings.DataFont = TReportFont::FromFont(dialog.selectedFont());
    lvList->setFont(FSession->Settings.DataFont.Font());
}

void TfmPrintListBase::done(int result)
{
    // done runs for Print, Cancel and closing the window alike, so the current control values are
    // saved even when the dialog is cancelled.
    ReadControls();
    FSession->Save(Prefs().Settings());
    QDialog::done(result);
}

void PrintList(QWidget* owner, TRootItem& root, const TDataRefList& items, int itemKind)
{
    // The dialog's result is not used; printing happens inside the dialog itself.
    TfmPrintListBase form(owner, root, items, itemKind);
    ExecModal(form);
}
