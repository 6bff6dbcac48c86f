/*
 * A base dialog for table exports. A concrete subclass constructs it and then calls FormCreate
 * with its own exporter, choices widget and preview widget. FormCreate lays out the window and
 * creates the TTableExportSession, which holds the columns and sort fields. Every command goes
 * through that session: the field buttons edit its lists through SelectFields, and RebuildPreview
 * first pushes the subclass's controls into the export with CopyChoices before asking the session
 * for preview lines. FSession stays null until FormCreate runs, so no command may be called before
 * it. Every way of closing passes through done, which stores both the controls' choices and the
 * session's lists.
 */
#include "export/fExportTable.h"

#include "app/cGatherixPrefs.h"
#include "app/cGlobal.h"
#include "export/cExport.h"
#include "export/fSelectFields.h"
#include "model/cData_FieldRefs.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>
#include <climits>

TfmTableExport::TfmTableExport(QWidget* owner, TRootItem& root, TDataRefList& items, int itemKind,
                               const QString& section)
    : QDialog(owner), FRoot(root), FItems(items), FItemKind(itemKind)
{
    // The section is kept as the object name. FormCreate later hands objectName() to the session,
    // so this one string also names where the session keeps its lists.
    setObjectName(section);
    setSizeGripEnabled(true);
}

TfmTableExport::~TfmTableExport() = default;

void TfmTableExport::FormCreate(TExport& exporter, QWidget* choices, QWidget* preview,
                                const QString& fileName)
{
    // The session needs the concrete dialog's exporter, which only FormCreate receives. That is
    // why the session is built here and not in the constructor.
    FSession = std::make_unique<TTableExportSession>(FRoot, FItems, FItemKind, objectName(), exporter);
    // Each button made here has auto-default off, so Enter triggers only Export, the one button
    // marked default below.
    auto button = [this](const char* name, const QString& caption, void (TfmTableExport::*click)()) {
        auto* result = new QPushButton(caption);
        result->setObjectName(QLatin1String(name));
        result->setAutoDefault(false);
        connect(result, &QPushButton::clicked, this, click);
        return result;
    };
    edFileName = new QLineEdit(fileName);
    edFileName->setObjectName(QStringLiteral("edFileName"));
    // Leaving the edit adds the dialog's default extension, so the shown name and the one used by
    // Export agree.
    connect(edFileName, &QLineEdit::editingFinished, this, &TfmTableExport::edFileNameExit);
    auto* laFileName = new QLabel(QStringLiteral("&Destination File"));
    laFileName->setBuddy(edFileName);
    auto* destination = new QHBoxLayout;
    destination->addWidget(laFileName);
    destination->addWidget(edFileName, 1);
    destination->addWidget(button("btBrowse", QStringLiteral("Browse..."), &TfmTableExport::btBrowseClick));

    auto* fields = new QVBoxLayout;
    fields->addWidget(
        button("btFields", QStringLiteral("Export &Fields..."), &TfmTableExport::btFieldsClick));
    fields->addWidget(button("btSort", QStringLiteral("&Sort Fields..."), &TfmTableExport::btSortClick));
    fields->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addWidget(choices, 1);
    middle->addLayout(fields);

    auto* btExport = button("btExport", QStringLiteral("Export"), &TfmTableExport::btExportClick);
    btExport->setDefault(true);
    auto* btCancel = new QPushButton(QStringLiteral("Cancel"));
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btCancel->setAutoDefault(false);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btExport);
    buttons->addWidget(btCancel);

    sbStatus = new QStatusBar;
    sbStatus->setObjectName(QStringLiteral("sbStatus"));
    sbStatus->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(destination);
    layout->addLayout(middle);
    layout->addWidget(new QLabel(QStringLiteral("Preview (first 25 records)")));
    layout->addWidget(preview, 1);
    layout->addLayout(buttons);
    layout->addWidget(sbStatus);
    resize(620, 560);

    // The order matters. The stored field lists must be loaded before Sort reads the sort fields,
    // and the preview and status are built only after sorting.
    FSession->Load(Prefs().Settings());
    FSession->Sort();
    RebuildPreview();
    sbStatus->showMessage(FSession->StatusText());
}

QString TfmTableExport::FileName() const { return edFileName->text(); }

void TfmTableExport::RebuildPreview()
{
    CopyChoices();
    ShowPreview(FSession->Preview());
}

void TfmTableExport::edFileNameExit()
{
    edFileName->setText(WithDefaultExtension(edFileName->text(), Extension()));
}

void TfmTableExport::btBrowseClick()
{
    // An empty name gives an empty starting folder. Otherwise the save dialog opens in the folder
    // of the current name, made absolute.
    const QString folder = FileName().isEmpty() ? QString() : QFileInfo(FileName()).absolutePath();
    const QString chosen = FileDialogs().SaveFile(BrowseTitle(), folder, BrowseFilter(), Extension());
    // A cancelled save dialog returns an empty string and leaves the typed name unchanged.
    if (!chosen.isEmpty())
        edFileName->setText(chosen);
}

void TfmTableExport::btFieldsClick()
{
    // The preview is rebuilt only when SelectFields reports that the column list was accepted.
    if (SelectFields(FSession->Columns(), FieldsSuffix(), this))
        RebuildPreview();
}

void TfmTableExport::btSortClick()
{
    // Cancelling the sort field dialog keeps both the item order and the preview as they were.
    if (!SelectFields(FSession->SortFields(), FieldsSuffix(), this))
        return;
    FSession->Sort();
    RebuildPreview();
}

void TfmTableExport::btExportClick()
{
    // The extension is applied first, just as leaving the edit would. An empty name then returns
    // silently and the dialog stays open.
    edFileNameExit();
    if (FileName().isEmpty())
        return;
    // The controls are copied into the export before Run, so the export uses what is on screen now
    // rather than the state at the last preview.
    CopyChoices();
    // The dialog closes only when Run reports success; a failed run leaves it open for another
    // try.
    if (FSession->Exporter().Run(INT_MAX, etFile))
        accept();
}

void TfmTableExport::done(int result)
{
    // done runs for Export, Cancel and closing the window alike, so the choices and field lists
    // are saved even after a cancel. CopyChoices comes first so the stored values are the
    // controls' current ones.
    TSettingsStore& settings = Prefs().Settings();
    CopyChoices();
    SaveChoices(settings);
    FSession->Save(settings);
    QDialog::done(result);
}
