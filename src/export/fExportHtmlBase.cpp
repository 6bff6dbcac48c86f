/*
 * Builds the HTML export dialog on the shared table export form. Two check boxes, set from the
 * saved choices, sit above an HTML viewer that shows the preview. Toggling either box rebuilds the
 * preview. CopyChoices reads both boxes and the file name into the choices and applies them to the
 * exporter, and SaveChoices stores the choices.
 */
#include "export/fExportHtmlBase.h"

#include "app/cGatherixPrefs.h"
#include "app/fFormPlacement.h"

#include <QCheckBox>
#include <QTextBrowser>
#include <QVBoxLayout>

TfmExportHtmlBase::TfmExportHtmlBase(QWidget* owner, TRootItem& root, TDataRefList& items, int itemKind)
    : TfmTableExport(owner, root, items, itemKind, QStringLiteral("fmExportHtml")), FExport(this)
{
    setWindowTitle(QStringLiteral("Export to HTML"));
    // Read first, since the check boxes take their starting state from these choices.
    FChoices.Read(Prefs().Settings());
    cbBorder = new QCheckBox(QStringLiteral("&Border"));
    cbBorder->setObjectName(QStringLiteral("cbBorder"));
    cbBorder->setChecked(FChoices.Border);
    cbIncludeLink = new QCheckBox(QStringLiteral("Include Quorvane link"));
    cbIncludeLink->setObjectName(QStringLiteral("cbIncludeLink"));
    cbIncludeLink->setChecked(FChoices.IncludeLink);
    auto* choices = new QWidget;
    auto* layout = new QVBoxLayout(choices);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cbBorder);
    layout->addWidget(cbIncludeLink);
    layout->addStretch();

    htPreview = new QTextBrowser;
    htPreview->setObjectName(QStringLiteral("htPreview"));
    // The preview takes no selection or clicks and follows no links, so it only displays the
    // markup.
    htPreview->setTextInteractionFlags(Qt::NoTextInteraction);
    htPreview->setOpenLinks(false);
    // A serif default font is given for the text that the exported markup leaves without a font.
    QFont font(QStringLiteral("Times New Roman"));
    font.setStyleHint(QFont::Serif);
    htPreview->document()->setDefaultFont(font);

    connect(cbBorder, &QCheckBox::toggled, this, &TfmTableExport::RebuildPreview);
    connect(cbIncludeLink, &QCheckBox::toggled, this, &TfmTableExport::RebuildPreview);
    FormCreate(FExport, choices, htPreview, FChoices.FileName);
}

TfmExportHtmlBase::~TfmExportHtmlBase() = default;

int TfmExportHtmlBase::Execute(QWidget* owner, TRootItem& root, TDataRefList& items, int itemKind)
{
    TfmExportHtmlBase form(owner, root, items, itemKind);
    CenterOver(&form, owner);
    return ExecModal(form);
}

QString TfmExportHtmlBase::BrowseFilter() const { return QStringLiteral("HTML Files (*.htm *.html)"); }

void TfmExportHtmlBase::CopyChoices()
{
    FChoices.FileName = FileName();
    FChoices.Border = cbBorder->isChecked();
    FChoices.IncludeLink = cbIncludeLink->isChecked();
    FChoices.ApplyTo(FExport);
}

void TfmExportHtmlBase::ShowPreview(const QStringList& lines)
{
    // The lines are joined into one document and rendered as HTML, not shown as source.
    htPreview->setHtml(lines.join(QLatin1Char('\n')));
}

void TfmExportHtmlBase::SaveChoices(TSettingsStore& settings) { FChoices.Write(settings); }
