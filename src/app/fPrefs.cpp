/*
 * The widget side of the preferences dialog, with three tabs: general options, the update-check
 * schedule and the image folder. Execute loads a TPrefsValues through LoadPrefsValues and shows it
 * with Load. On OK it hands what Entered reads back to SavePrefsValues. Cancelling writes nothing,
 * except for a proxy already accepted through the proxy button.
 */
#include "app/fPrefs.h"

#include "app/cGatherixPrefs.h"
#include "app/cGlobal.h"
#include "app/cPrefsDialog.h"
#include "app/fFormPlacement.h"
#include "app/fProxySettings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Makes a radio button with its object name and caption.
QRadioButton* Radio(const char* name, const char* caption)
{
    auto* button = new QRadioButton(QString::fromLatin1(caption));
    button->setObjectName(QLatin1String(name));
    return button;
}

QCheckBox* Check(const char* name, const char* caption)
{
    auto* box = new QCheckBox(QString::fromLatin1(caption));
    box->setObjectName(QLatin1String(name));
    return box;
}

}  // namespace

// Each widget starts without a parent and is given this dialog as its parent when the layouts
// below place it; the button group has the dialog as parent from the start.
TfmPrefs::TfmPrefs(QWidget* owner, bool withDoubleClick)
    : QDialog(owner), pcPrefs(new QTabWidget),
      ckConfirmRemoval(Check("ckConfirmRemoval", "when removing items.")),
      ckConfirmCancel(Check("ckConfirmCancel", "when cancelling in data entry screens.")),
      ckSortNames(Check("ckSortNames", "Show &Sort Names for Lookup Items")),
      ckAutoIncrement(Check("ckAutoIncrement", "&Auto Increment Index")),
      laNextIndex(new QLabel(QStringLiteral("Next Index:"))), seNextIndex(new QSpinBox),
      rbDoubleClickEdit(Radio("rbDoubleClickEdit", "&Edit it")),
      rbDoubleClickStories(Radio("rbDoubleClickStories", "&Show its stories")),
      rbUpdateAlways(Radio("rbUpdateAlways", "&Always")),
      rbUpdateWeekly(Radio("rbUpdateWeekly", "Once a &week")),
      rbUpdateMonthly(Radio("rbUpdateMonthly", "Once a &month")),
      rbUpdateNever(Radio("rbUpdateNever", "&Never")),
      btProxy(new QPushButton(QStringLiteral("&Proxy Info"))), edImageFolder(new QLineEdit),
      btBrowse(new QPushButton(QStringLiteral("Browse..."))), btOK(new QPushButton(QStringLiteral("OK"))),
      btCancel(new QPushButton(QStringLiteral("Cancel"))), FUpdateChoice(new QButtonGroup(this)),
      FWithDoubleClick(withDoubleClick)
{
    setObjectName(QStringLiteral("fmPrefs"));
    setWindowTitle(QStringLiteral("Preferences"));
    pcPrefs->setObjectName(QStringLiteral("pcPrefs"));
    seNextIndex->setObjectName(QStringLiteral("seNextIndex"));
    // Capped at 999999999, which still fits the qint32 NextIndex.
    seNextIndex->setRange(0, 999999999);
    laNextIndex->setBuddy(seNextIndex);
    btProxy->setObjectName(QStringLiteral("btProxy"));
    edImageFolder->setObjectName(QStringLiteral("edImageFolder"));
    btBrowse->setObjectName(QStringLiteral("btBrowse"));
    btOK->setObjectName(QStringLiteral("btOK"));
    btCancel->setObjectName(QStringLiteral("btCancel"));
    // Enter in any field presses OK.
    btOK->setDefault(true);

    auto* general = new QWidget;
    general->setObjectName(QStringLiteral("tsGeneral"));
    auto* generalLayout = new QVBoxLayout(general);
    auto* confirm = new QGroupBox(QStringLiteral("Ask for confirmation ..."));
    auto* confirmLayout = new QVBoxLayout(confirm);
    confirmLayout->addWidget(ckConfirmRemoval);
    confirmLayout->addWidget(ckConfirmCancel);
    generalLayout->addWidget(confirm);
    generalLayout->addWidget(ckSortNames);
    generalLayout->addWidget(ckAutoIncrement);
    auto* index = new QHBoxLayout;
    index->addWidget(laNextIndex);
    index->addWidget(seNextIndex);
    index->addStretch();
    generalLayout->addLayout(index);
    auto* doubleClick = new QGroupBox(QStringLiteral("When double-clicking a book in the list..."));
    auto* doubleClickLayout = new QVBoxLayout(doubleClick);
    doubleClickLayout->addWidget(rbDoubleClickEdit);
    doubleClickLayout->addWidget(rbDoubleClickStories);
    // Hidden for preferences without a double-click choice; Entered then reports -1.
    doubleClick->setVisible(withDoubleClick);
    generalLayout->addWidget(doubleClick);
    generalLayout->addStretch();
    pcPrefs->addTab(general, QStringLiteral("&General"));

    auto* update = new QWidget;
    update->setObjectName(QStringLiteral("tsUpdate"));
    auto* updateLayout = new QVBoxLayout(update);
    auto* schedule = new QGroupBox(QStringLiteral("Automatically Check for Update"));
    auto* scheduleLayout = new QVBoxLayout(schedule);
    int choice = 0;
    for (QRadioButton* button : {rbUpdateAlways, rbUpdateWeekly, rbUpdateMonthly, rbUpdateNever}) {
        scheduleLayout->addWidget(button);
        // Ids 0 to 3, in this order, are the choices UpdateDaysOfChoice maps to 0 days, 7, 30 and
        // never.
        FUpdateChoice->addButton(button, choice++);
    }
    updateLayout->addWidget(schedule);
    auto* note =
        new QLabel(QStringLiteral("The automatic update check is performed when the program starts and "
                                  "only when you are online at that time."));
    note->setWordWrap(true);
    updateLayout->addWidget(note);
    updateLayout->addWidget(btProxy, 0, Qt::AlignLeft);
    updateLayout->addStretch();
    pcPrefs->addTab(update, QStringLiteral("&Check for Update"));

    auto* folders = new QWidget;
    folders->setObjectName(QStringLiteral("tsFolders"));
    auto* foldersLayout = new QVBoxLayout(folders);
    auto* folderLabel = new QLabel(QStringLiteral("Base Folder for &Image Files"));
    folderLabel->setBuddy(edImageFolder);
    foldersLayout->addWidget(folderLabel);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(edImageFolder, 1);
    folderRow->addWidget(btBrowse);
    foldersLayout->addLayout(folderRow);
    foldersLayout->addStretch();
    pcPrefs->addTab(folders, QStringLiteral("Folders"));

    // clicked comes only from the user, not from setChecked, so Load calls AutoIncrementClick
    // itself.
    connect(ckAutoIncrement, &QCheckBox::clicked, this, &TfmPrefs::AutoIncrementClick);
    connect(btProxy, &QPushButton::clicked, this, &TfmPrefs::btProxyClick);
    connect(btBrowse, &QPushButton::clicked, this, &TfmPrefs::btBrowseClick);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcPrefs, 1);
    layout->addLayout(buttons);
    // Only the starting size: the placement ExecModal restores sets the geometry afresh.
    resize(420, 360);
}

bool TfmPrefs::Execute(QWidget* owner, TRootItem& root)
{
    // The values are read first, because whether the double-click group is shown depends on them.
    const TPrefsValues values = LoadPrefsValues(Prefs(), root);
    TfmPrefs form(owner, values.DoubleClickAction >= 0);
    form.Load(values);
    // Anything but OK returns false without writing, so the dialog's edits are dropped.
    if (ExecModal(form) != mrOK)
        return false;
    SavePrefsValues(form.Entered(), Prefs(), root);
    return true;
}

void TfmPrefs::Load(const TPrefsValues& values)
{
    ckConfirmRemoval->setChecked(values.ConfirmItemRemoval);
    ckConfirmCancel->setChecked(values.ConfirmItemCancel);
    ckSortNames->setChecked(values.ShowLookupSortNames);
    ckAutoIncrement->setChecked(values.AutoIncrementIndex);
    seNextIndex->setValue(values.NextIndex);
    // Brings the enabled state of the next-index widgets in line with the box just set.
    AutoIncrementClick();
    (values.DoubleClickAction == 1 ? rbDoubleClickStories : rbDoubleClickEdit)->setChecked(true);
    // Values from LoadPrefsValues carry a choice of 0 to 3, and each of these has a button.
    FUpdateChoice->button(values.UpdateChoice)->setChecked(true);
    edImageFolder->setText(values.ImageBaseFolder);
    // The dialog opens on the General tab every time.
    pcPrefs->setCurrentIndex(0);
}

TPrefsValues TfmPrefs::Entered() const
{
    TPrefsValues values;
    values.ConfirmItemRemoval = ckConfirmRemoval->isChecked();
    values.ConfirmItemCancel = ckConfirmCancel->isChecked();
    values.ShowLookupSortNames = ckSortNames->isChecked();
    values.AutoIncrementIndex = ckAutoIncrement->isChecked();
    // Read even while the spin box is disabled; SavePrefsValues ignores it while auto increment is
    // off.
    values.NextIndex = seNextIndex->value();
    values.UpdateChoice = FUpdateChoice->checkedId();
    values.ImageBaseFolder = edImageFolder->text();
    // Stories gives 1 and Edit gives 0. Without the group the value is -1, so the stored choice is
    // kept.
    values.DoubleClickAction = FWithDoubleClick ? int(rbDoubleClickStories->isChecked()) : -1;
    return values;
}

void TfmPrefs::AutoIncrementClick()
{
    // The next index applies only while items are numbered automatically, so its widgets follow
    // the box.
    laNextIndex->setEnabled(ckAutoIncrement->isChecked());
    seNextIndex->setEnabled(ckAutoIncrement->isChecked());
}

// The proxy dialog's OK takes effect at once, whatever this dialog ends with.
void TfmPrefs::btProxyClick()
{
    if (TfmProxySettings::Execute(this, Prefs().Proxy) == mrOK)
        Prefs().Publish();
}

void TfmPrefs::btBrowseClick()
{
    const QString folder = FileDialogs().ChooseFolder(QStringLiteral("Select a base Folder for images"),
                                                      ImageFolderBrowseStart(edImageFolder->text()));
    // An empty result, as from cancelling, leaves the typed text alone.
    if (!folder.isEmpty())
        edImageFolder->setText(folder);
}
