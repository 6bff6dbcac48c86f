/*
 * The web-site export dialog. On opening it reads its last choices and the sort fields for the
 * item kind from the settings, fills the controls from them and sorts the items in place at once.
 * CopyChoices moves the controls into FChoices. Export then builds TXslExportOptions from FChoices
 * and the template combo boxes' stored paths, and passes them to FProcess. done writes FChoices
 * and the sort fields back on every close. The sort changes the caller's list itself, both on
 * opening and after each accepted sort-field change.
 */
#include "export/fExportXSL.h"

#include "app/cGatherixPrefs.h"
#include "app/cGlobal.h"
#include "app/fFormPlacement.h"
#include "export/fSelectFields.h"
#include "model/cData_FieldRefs.h"
#include "platform/SettingsStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Each item kind keeps its own sort fields. For item kind 3 the key is fmExportXSL\SortFields3.
QString SortKey(int itemKind) { return QStringLiteral("fmExportXSL\\SortFields%1").arg(itemKind); }
}  // namespace

TfmExportXSL::TfmExportXSL(QWidget* owner, TRootItem& root, TDataRefList& items, int itemKind)
    : QDialog(owner), FRoot(root), FItems(items), FItemKind(itemKind),
      FSortFields(std::make_unique<TSortFieldRefList>(&root, itemKind)), FProcess(this)
{
    setObjectName(QStringLiteral("fmExportXSL"));
    setWindowTitle(QStringLiteral("Export to HTML"));
    TSettingsStore& settings = Prefs().Settings();
    // The stored choices are read first, with the default export folder as the fallback folder,
    // because the controls below are filled from FChoices.
    FChoices.Read(settings, DefaultExportFolder());
    FSortFields->ReadFromSettings(settings, SortKey(itemKind));

    // Buttons are made with auto-default off, so Enter reaches only Export.
    auto button = [this](const char* name, const QString& caption, void (TfmExportXSL::*click)()) {
        auto* result = new QPushButton(caption);
        result->setObjectName(QLatin1String(name));
        result->setAutoDefault(false);
        connect(result, &QPushButton::clicked, this, click);
        return result;
    };
    edFolder = new QLineEdit(FChoices.Folder);
    edFolder->setObjectName(QStringLiteral("edFolder"));
    auto* laFolder = new QLabel(QStringLiteral("&Destination Folder"));
    laFolder->setBuddy(edFolder);
    auto* destination = new QHBoxLayout;
    destination->addWidget(laFolder);
    destination->addWidget(edFolder, 1);
    destination->addWidget(button("btBrowse", QStringLiteral("Browse..."), &TfmExportXSL::btBrowseClick));

    auto* rgImageDestination = new QGroupBox(QStringLiteral("Image Destination"));
    rgImageDestination->setObjectName(QStringLiteral("rgImageDestination"));
    // The two radio buttons encode FChoices.AbsoluteLinks: Local stands for true and Internet for
    // false. CopyChoices reads the value back from rbLocal alone.
    rbLocal = new QRadioButton(QStringLiteral("Local -- images refer to existing image paths"));
    rbLocal->setObjectName(QStringLiteral("rbLocal"));
    rbInternet =
        new QRadioButton(QStringLiteral("Internet -- images refer to \"images\" subfolder, copy files"));
    rbInternet->setObjectName(QStringLiteral("rbInternet"));
    (FChoices.AbsoluteLinks ? rbLocal : rbInternet)->setChecked(true);
    auto* images = new QVBoxLayout(rgImageDestination);
    images->addWidget(rbLocal);
    images->addWidget(rbInternet);

    auto* gbStylesheets = new QGroupBox(QStringLiteral("Stylesheets"));
    cbIndex = new QComboBox;
    cbIndex->setObjectName(QStringLiteral("cbIndex"));
    // Each entry shows the template's name and carries its path as item data. FChoices keeps only
    // the name, and Export uses the path.
    FillTemplates(cbIndex, ExportTemplates(QStringLiteral("Index")), FChoices.IndexTemplate);
    cbDetails = new QComboBox;
    cbDetails->setObjectName(QStringLiteral("cbDetails"));
    // The NoDetails entry comes first and carries no path. btExportClick reads the details path
    // only when FChoices.DetailsChosen() holds.
    cbDetails->addItem(QLatin1String(TExportXslChoices::NoDetails));
    FillTemplates(cbDetails, ExportTemplates(QStringLiteral("Details")), FChoices.DetailsTemplate);
    auto* stylesheets = new QFormLayout(gbStylesheets);
    stylesheets->addRow(QStringLiteral("Index"), cbIndex);
    stylesheets->addRow(QStringLiteral("Details"), cbDetails);

    cbThumbnails = new QCheckBox(QStringLiteral("Create thumbnail images"));
    cbThumbnails->setObjectName(QStringLiteral("cbThumbnails"));
    cbThumbnails->setChecked(FChoices.CreateThumbnails);
    edThumbnailSize = new QSpinBox;
    edThumbnailSize->setObjectName(QStringLiteral("edThumbnailSize"));
    // QSpinBox clamps setValue to this range, so a stored size of 0 appears as 1 and 1500 appears
    // as 999.
    edThumbnailSize->setRange(1, 999);
    edThumbnailSize->setValue(FChoices.ThumbnailSize);
    // The enabled state is set once here and then follows the check box through the connection
    // below.
    edThumbnailSize->setEnabled(FChoices.CreateThumbnails);
    connect(cbThumbnails, &QCheckBox::toggled, edThumbnailSize, &QWidget::setEnabled);
    auto* thumbnails = new QHBoxLayout;
    thumbnails->addWidget(cbThumbnails);
    thumbnails->addStretch();
    thumbnails->addWidget(new QLabel(QStringLiteral("Thumbnail Size")));
    thumbnails->addWidget(edThumbnailSize);

    auto* btExport = button("btExport", QStringLiteral("Export"), &TfmExportXSL::btExportClick);
    btExport->setDefault(true);
    auto* btCancel = new QPushButton(QStringLiteral("Cancel"));
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btCancel->setAutoDefault(false);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(button("btSort", QStringLiteral("&Sort Fields..."), &TfmExportXSL::btSortClick));
    buttons->addStretch();
    buttons->addWidget(btExport);
    buttons->addWidget(btCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(destination);
    layout->addWidget(rgImageDestination);
    layout->addWidget(gbStylesheets);
    layout->addLayout(thumbnails);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(520, 330);
    // Sorting happens at the end, after FSortFields has been read from the settings, so the items
    // are in the stored order before the dialog is shown.
    Sort();
}

TfmExportXSL::~TfmExportXSL() = default;

int TfmExportXSL::Execute(QWidget* owner, TRootItem& root, TDataRefList& items, int itemKind)
{
    // The form lives on the stack for the modal run, so the items list and the root must outlive
    // this call.
    TfmExportXSL form(owner, root, items, itemKind);
    CenterOver(&form, owner);
    return ExecModal(form);
}

void TfmExportXSL::FillTemplates(QComboBox* combo, const QList<TTemplateFile>& files, const QString& chosen)
{
    for (const TTemplateFile& file : files)
        combo->addItem(file.Name, file.Path);
    // findText returns -1 when the stored name is no longer among the files. The combo box then
    // has no current item and an empty text, which CopyChoices stores as the new choice.
    combo->setCurrentIndex(combo->findText(chosen));
}

void TfmExportXSL::Sort()
{
    // An empty sort field list leaves the items in their existing order instead of sorting them by
    // no keys.
    if (!FSortFields->IsEmpty())
        FItems.SortByFields(FSortFields->Keys());
}

void TfmExportXSL::CopyChoices()
{
    FChoices.Folder = edFolder->text();
    // The template names are stored, not their paths, so the choice is restored by name the next
    // time through FillTemplates.
    FChoices.IndexTemplate = cbIndex->currentText();
    FChoices.DetailsTemplate = cbDetails->currentText();
    FChoices.CreateThumbnails = cbThumbnails->isChecked();
    FChoices.ThumbnailSize = edThumbnailSize->value();
    FChoices.AbsoluteLinks = rbLocal->isChecked();
}

void TfmExportXSL::btBrowseClick()
{
    const QString folder =
        FileDialogs().ChooseFolder(QStringLiteral("Select folder for exported files"), edFolder->text());
    if (!folder.isEmpty())
        edFolder->setText(folder);
}

void TfmExportXSL::btSortClick()
{
    if (SelectFields(*FSortFields, QStringLiteral("for HTML Export"), this))
        Sort();
}

void TfmExportXSL::btExportClick()
{
    CopyChoices();
    TXslExportOptions options;
    options.Folder = FChoices.Folder;
    // With no current item, currentData() is an invalid QVariant, and the index path becomes an
    // empty string.
    options.IndexTemplate = cbIndex->currentData().toString();
    // Otherwise DetailsTemplate keeps whatever TXslExportOptions was constructed with.
    if (FChoices.DetailsChosen())
        options.DetailsTemplate = cbDetails->currentData().toString();
    options.Thumbnails = FChoices.CreateThumbnails;
    options.ThumbnailSize = FChoices.ThumbnailSize;
    options.AbsoluteLinks = FChoices.AbsoluteLinks;
    // The dialog closes only when ExportPages reports success.
    if (FProcess.ExportPages(FRoot, FItems, options))
        accept();
}

void TfmExportXSL::done(int result)
{
    TSettingsStore& settings = Prefs().Settings();
    CopyChoices();
    FChoices.Write(settings);
    // The section is erased before writing, so no entries from an earlier, longer list stay beside
    // what WriteToSettings writes now. This runs on Cancel too.
    settings.EraseSection(SortKey(FItemKind));
    FSortFields->WriteToSettings(settings, SortKey(FItemKind));
    QDialog::done(result);
}
