/*
 * The print-details dialog. The user picks a print template, page setup and sort fields, and then
 * prints, previews, or saves a PDF. TPrintDetailsSession holds all the state: the templates, the
 * chosen settings, the page size, the sort list and the items. The dialog mirrors that state.
 * TemplateChanged writes the list's choice into Settings.Template and enables the three output
 * buttons only when the session has a template. The settings are loaded in the constructor and
 * saved in done, so they persist after Cancel too. PrintDocument is shared by Print and Preview
 * and shows its own error messages.
 */
#include "export/fPrintHTML.h"

#include "app/cGatherixPrefs.h"
#include "app/fFormPlacement.h"
#include "export/cPrintDetails.h"
#include "export/fPrintPreview.h"
#include "export/fPrinter.h"
#include "export/fSelectFields.h"
#include "platform/Messenger.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

TfmPrintHTML::TfmPrintHTML(QWidget* owner, TRootItem& root, const TDataRefList& items, int itemKind,
                           const QString& templatesFolder)
    : QDialog(owner), FSession(std::make_unique<TPrintDetailsSession>(root, items, itemKind, templatesFolder))
{
    setObjectName(QStringLiteral("fmPrintHTML"));
    setWindowTitle(QStringLiteral("Print Details"));
    setSizeGripEnabled(true);
    resize(520, 400);
    // The page size starts as the default printer's and is set before Load reads the stored
    // settings.
    FSession->PageSize = Printers().DefaultPageSize();

    auto* laTemplates = new QLabel(QStringLiteral("Select the Print Template:"), this);
    lbTemplates = new QListWidget(this);
    lbTemplates->setObjectName(QStringLiteral("lbTemplates"));
    laTemplates->setBuddy(lbTemplates);
    // TemplateChanged takes no arguments, so the row number that the signal carries is dropped.
    connect(lbTemplates, &QListWidget::currentRowChanged, this, &TfmPrintHTML::TemplateChanged);
    auto* laNote =
        new QLabel(QStringLiteral("Note: Print Preview shows a couple of pages as they will be printed. "
                                  "It may not show the entire document."),
                   this);
    laNote->setObjectName(QStringLiteral("laNote"));
    laNote->setWordWrap(true);
    laPageSetup = new QLabel(this);
    laPageSetup->setObjectName(QStringLiteral("laPageSetup"));
    laPageSetup->setWordWrap(true);

    // Every button here has auto-default off, and Print is then made the only default.
    const auto button = [this](const char* name, const char* caption) {
        auto* result = new QPushButton(QLatin1String(caption), this);
        result->setObjectName(QLatin1String(name));
        result->setAutoDefault(false);
        return result;
    };
    btPrint = button("btPrint", "Print");
    btPrint->setDefault(true);
    QPushButton* btCancel = button("btCancel", "Cancel");
    QPushButton* btSortFields = button("btSortFields", "&Sort Fields...");
    btPreview = button("btPreview", "Print Preview");
    QPushButton* btPageSetup = button("btPageSetup", "Page Setup...");
    btSavePdf = button("btSavePdf", "Save as &PDF...");
    connect(btPrint, &QPushButton::clicked, this, &TfmPrintHTML::btPrintClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btSortFields, &QPushButton::clicked, this, &TfmPrintHTML::btSortFieldsClick);
    connect(btPreview, &QPushButton::clicked, this, &TfmPrintHTML::btPreviewClick);
    connect(btPageSetup, &QPushButton::clicked, this, &TfmPrintHTML::btPageSetupClick);
    connect(btSavePdf, &QPushButton::clicked, this, &TfmPrintHTML::btSavePdfClick);

    auto* sbStatus = new QStatusBar(this);
    sbStatus->setObjectName(QStringLiteral("sbStatus"));
    sbStatus->setSizeGripEnabled(false);
    laCount = new QLabel(sbStatus);
    laCount->setObjectName(QStringLiteral("laCount"));
    sbStatus->addWidget(laCount, 1);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* each : {btPrint, btCancel})
        buttons->addWidget(each);
    buttons->addSpacing(12);
    for (QPushButton* each : {btSortFields, btPageSetup})
        buttons->addWidget(each);
    buttons->addSpacing(12);
    for (QPushButton* each : {btPreview, btSavePdf})
        buttons->addWidget(each);
    buttons->addStretch();
    auto* main = new QGridLayout;
    main->addWidget(laTemplates, 0, 0);
    main->addWidget(lbTemplates, 1, 0);
    main->addLayout(buttons, 1, 1);
    main->addWidget(laPageSetup, 2, 0, 1, 2);
    main->addWidget(laNote, 3, 0, 1, 2);
    main->setRowStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(main, 1);
    layout->addWidget(sbStatus);

    FSession->Load(Prefs().Settings());
    const QString chosen = FSession->Settings.Template;
    lbTemplates->addItems(FSession->Templates);
    // indexOf gives -1 when the stored template is not in the folder's list. The list then has no
    // current row, so Template is cleared and the output buttons stay disabled.
    lbTemplates->setCurrentRow(int(FSession->Templates.indexOf(chosen)));
    // TemplateChanged is called directly so the buttons are correct even when setCurrentRow
    // changed nothing and emitted no signal.
    TemplateChanged();
    ShowPageSetup();
    laCount->setText(FSession->CountText());
}

TfmPrintHTML::~TfmPrintHTML() = default;

void TfmPrintHTML::TemplateChanged()
{
    const QListWidgetItem* item = lbTemplates->currentItem();
    FSession->Settings.Template = item ? item->text() : QString();
    for (QPushButton* button : {btPrint, btPreview, btSavePdf})
        button->setEnabled(FSession->HasTemplate());
}

void TfmPrintHTML::ShowPageSetup()
{
    const TPrintDetailsSettings& s = FSession->Settings;
    // The margins are held in hundredths of a millimetre, so 1250 is shown as "12.5".
    const auto mm = [](int hundredths) { return QString::number(hundredths / 100.0, 'f', 1); };
    // An Orientation of 1 shows as Landscape; any other value shows as Portrait.
    laPageSetup->setText(QStringLiteral("%1, %2; margins: top %3 mm, left %4 mm, right %5 mm, bottom %6 mm")
                             .arg(FSession->PageSize.name(), s.Orientation == 1 ? "Landscape" : "Portrait",
                                  mm(s.MarginTop), mm(s.MarginLeft), mm(s.MarginRight), mm(s.MarginBottom)));
}

bool TfmPrintHTML::PrintDocument()
{
    if (!Printers().Available()) {
        Messenger().ShowError(
            QStringLiteral("No printer found on your system; Please install a printer first."));
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    // With full page on, drawing coordinates start at the paper's corner, and the margins come
    // from the layout passed to the job instead.
    printer.setFullPage(true);
    printer.setPageLayout(FSession->PageLayout());
    // A cancelled printer dialog returns false without any message.
    if (!Printers().Setup(printer, this))
        return false;
    // The paper and its orientation as the print dialog left them, the margins as set up here.
    QPageLayout layout = FSession->PageLayout();
    layout.setPageSize(printer.pageLayout().pageSize());
    layout.setOrientation(printer.pageLayout().orientation());
    TPrintProcess job(this);
    const QString error =
        job.PrintDocument(FSession->TemplatePath(), FSession->Root, FSession->Items, printer, layout);
    // An error text from the job takes priority. When the job returns none but the printer ended
    // in its Error state, a general message is shown instead.
    if (!error.isEmpty() || printer.printerState() == QPrinter::Error) {
        Messenger().ShowError(error.isEmpty() ? QStringLiteral("The printer could not print the document.")
                                              : error);
        return false;
    }
    return true;
}

void TfmPrintHTML::btPrintClick()
{
    // Print closes the dialog only after PrintDocument succeeds. A failure or a cancelled printer
    // dialog leaves it open.
    if (FSession->HasTemplate() && PrintDocument())
        accept();
}

void TfmPrintHTML::btPreviewClick()
{
    // The checks run in order: printing starts only when the preview returns true, and the dialog
    // closes only when printing succeeds.
    if (FSession->HasTemplate()
        && PrintPreviewDetails(this, FSession->Root, FSession->Items, FSession->TemplatePath(),
                               FSession->PageLayout())
        && PrintDocument())
        accept();
}

void TfmPrintHTML::btSavePdfClick()
{
    // Saving a PDF leaves the dialog open for further output.
    if (FSession->HasTemplate())
        SaveDetailsAsPdf(FSession->TemplatePath(), FSession->Root, FSession->Items, FSession->PageLayout(),
                         this);
}

void TfmPrintHTML::btSortFieldsClick()
{
    // The items are re-sorted only when the sort field dialog is accepted.
    if (SelectFields(FSession->Sort, QStringLiteral("for printing"), this))
        FSession->SortItems();
}

void TfmPrintHTML::btPageSetupClick()
{
    // The page setup works on a copy. The session changes only when the page setup dialog is
    // accepted and CheckPageRoom finds no problem.
    QPageLayout layout = FSession->PageLayout();
    if (!Printers().PageSetup(layout, this))
        return;
    if (const QString problem = CheckPageRoom(layout); !problem.isEmpty()) {
        Messenger().ShowError(problem);
        return;
    }
    FSession->SetPageLayout(layout);
    ShowPageSetup();
}

void TfmPrintHTML::done(int result)
{
    // The settings are saved on every close, whether by Print, Cancel or closing the window.
    FSession->Save(Prefs().Settings());
    QDialog::done(result);
}

bool PrintDetails(QWidget* owner, TRootItem& root, const TDataRefList& items, int itemKind,
                  const QString& templatesFolder)
{
    TfmPrintHTML form(owner, root, items, itemKind, templatesFolder);
    // The result is true only when the dialog was closed by accept, after a successful print.
    return ExecModal(form) == mrOK;
}

bool PrintDetails(QWidget* owner, TRootItem& root, const TDataRefList& items, int itemKind)
{
    // This overload uses the application's standard print templates folder.
    return PrintDetails(owner, root, items, itemKind, PrintTemplatesFolder());
}
