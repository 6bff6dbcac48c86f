/*
 * Builds the text export dialog on the shared table export form. The saved choices are read first
 * and set the starting state of five combo boxes and the header check box. These sit in a form
 * beside a read-only, unwrapped, fixed-pitch preview. A change to any control rebuilds the
 * preview, and a format change also resets the encoding and enables or disables the custom
 * controls. CopyChoices reads the controls back into the choices and applies them to the exporter,
 * and SaveChoices writes the choices to the settings.
 */
#include "export/fExportAsciiBase.h"

#include "app/cFormPlacement.h"
#include "app/cGatherixPrefs.h"
#include "app/fFormPlacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalBlocker>

namespace {
// The index is set here, before any signal is connected, so building the control triggers nothing.
QComboBox* Choice(const char* name, const QStringList& items, int index)
{
    auto* combo = new QComboBox;
    combo->setObjectName(QLatin1String(name));
    combo->addItems(items);
    combo->setCurrentIndex(index);
    return combo;
}
// Explanations wrap so that long text stays within the form's width.
QLabel* Explanation(const char* text)
{
    auto* label = new QLabel(QLatin1String(text));
    label->setWordWrap(true);
    return label;
}
}  // namespace

TfmExportAsciiBase::TfmExportAsciiBase(QWidget* owner, TRootItem& root, TDataRefList& items, int itemKind)
    : TfmTableExport(owner, root, items, itemKind, QStringLiteral("fmExportAscii")), FExport(this)
{
    setWindowTitle(QStringLiteral("Export to ASCII"));
    // Read before the controls are made, since their starting indexes and check state come from
    // these choices.
    FChoices.Read(Prefs().Settings());
    cbFormat = Choice("cbFormat", TExportAsciiChoices::FormatNames, FChoices.Format);
    cbDelimiter = Choice("cbDelimiter", TExportAsciiChoices::DelimiterNames, FChoices.Delimiter);
    cbTextQualifier = Choice("cbTextQualifier", TExportAsciiChoices::QualifierNames, FChoices.TextQualifier);
    cbReplaceEnter = Choice("cbReplaceEnter", TExportAsciiChoices::ReplaceNames, FChoices.ReplaceEnter);
    cbEncoding = Choice("cbEncoding", TExportAsciiChoices::EncodingNames, FChoices.Encoding);
    cbIncludeFieldNames = new QCheckBox(QStringLiteral("&Include Field Names on First Row"));
    cbIncludeFieldNames->setObjectName(QStringLiteral("cbIncludeFieldNames"));
    cbIncludeFieldNames->setChecked(FChoices.IncludeFieldNames);

    auto* choices = new QWidget;
    auto* form = new QFormLayout(choices);
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(QStringLiteral("Format"), cbFormat);
    form->addRow(QStringLiteral("Delimiter"), cbDelimiter);
    form->addRow(QString(),
                 Explanation("The delimiter is the character that will be exported between the fields."));
    form->addRow(QStringLiteral("Text Qualifier"), cbTextQualifier);
    form->addRow(QString(),
                 Explanation("The text qualifier is the character that encloses all fields in the export."));
    form->addRow(QStringLiteral("Replace Line Breaks by"), cbReplaceEnter);
    form->addRow(QString(),
                 Explanation("Replacing line breaks by another character ensures that each record is "
                             "exported on a single line."));
    form->addRow(QStringLiteral("Encoding"), cbEncoding);
    form->addRow(QString(), cbIncludeFieldNames);

    mePreview = new QPlainTextEdit;
    mePreview->setObjectName(QStringLiteral("mePreview"));
    mePreview->setReadOnly(true);
    mePreview->setLineWrapMode(QPlainTextEdit::NoWrap);
    mePreview->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    // Connected only after every index is set, so setting them above did not rebuild the preview
    // once per control.
    for (QComboBox* combo : {cbDelimiter, cbTextQualifier, cbReplaceEnter, cbEncoding})
        connect(combo, &QComboBox::currentIndexChanged, this, &TfmTableExport::RebuildPreview);
    // The format goes to FormatChanged instead, which updates the encoding and the enabled
    // controls before it rebuilds.
    connect(cbFormat, &QComboBox::currentIndexChanged, this, &TfmExportAsciiBase::FormatChanged);
    connect(cbIncludeFieldNames, &QCheckBox::toggled, this, &TfmTableExport::RebuildPreview);
    // Run once here so that the enabled state matches the saved format from the start.
    EnableCustomControls();
    FormCreate(FExport, choices, mePreview, FChoices.FileName);
}

TfmExportAsciiBase::~TfmExportAsciiBase() = default;

int TfmExportAsciiBase::Execute(QWidget* owner, TRootItem& root, TDataRefList& items, int itemKind)
{
    // The dialog lives on the stack for the modal run, and ExecModal's result is returned.
    TfmExportAsciiBase form(owner, root, items, itemKind);
    CenterOver(&form, owner);
    return ExecModal(form);
}

QString TfmExportAsciiBase::BrowseFilter() const { return QStringLiteral("ASCII Files (*.txt *.csv)"); }

void TfmExportAsciiBase::FormatChanged(int format)
{
    FChoices.SetFormat(format);
    {
        // The encoding index is set with its signals blocked, so the preview is rebuilt once below
        // and not also for this change.
        const QSignalBlocker blocker(cbEncoding);
        cbEncoding->setCurrentIndex(FChoices.Encoding);
    }
    EnableCustomControls();
    RebuildPreview();
}

void TfmExportAsciiBase::EnableCustomControls()
{
    const bool custom = FChoices.CustomControlsEnabled();
    // Format and encoding stay enabled whatever the format is.
    for (QWidget* control :
         std::initializer_list<QWidget*>{cbDelimiter, cbTextQualifier, cbReplaceEnter, cbIncludeFieldNames})
        control->setEnabled(custom);
}

void TfmExportAsciiBase::CopyChoices()
{
    // Every control is copied into the choices before ApplyTo, so the exporter gets the whole set
    // at once.
    FChoices.FileName = FileName();
    FChoices.Format = cbFormat->currentIndex();
    FChoices.Delimiter = cbDelimiter->currentIndex();
    FChoices.TextQualifier = cbTextQualifier->currentIndex();
    FChoices.ReplaceEnter = cbReplaceEnter->currentIndex();
    FChoices.Encoding = cbEncoding->currentIndex();
    FChoices.IncludeFieldNames = cbIncludeFieldNames->isChecked();
    FChoices.ApplyTo(FExport);
}

void TfmExportAsciiBase::ShowPreview(const QStringList& lines)
{
    mePreview->setPlainText(lines.join(QLatin1Char('\n')));
}

void TfmExportAsciiBase::SaveChoices(TSettingsStore& settings) { FChoices.Write(settings); }
