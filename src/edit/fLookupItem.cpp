/*
 * Builds the dialogs that edit one pick-list entry, each class adding its controls to the shared
 * form of the one before it. Values travel as a TEntryValues: Start asks the TEntryEdit to load
 * them, each LoadValues override fills its own controls and chains to its parent, and Current
 * gathers them back through the SaveValues chain. OK sends the gathered values to the TEntryEdit
 * for a refusal check and commits only when none comes back. Each constructor ends with Start,
 * because inside a constructor the virtual LoadValues reaches only the classes built so far.
 */
#include "edit/fLookupItem.h"

#include "app/fFormPlacement.h"
#include "book/cBookDataBase.h"
#include "edit/cLookupChoices.h"
#include "edit/cLookupManager.h"
#include "edit/frLookupCombo.h"
#include "model/cData.h"
#include "platform/Messenger.h"
#include "views/cDetails.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Cap for every line edit made by TextEdit; the URL field raises its own afterwards.
constexpr int MaxText = 255;

QLineEdit* TextEdit(const char* name)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(MaxText);
    return edit;
}

QPushButton* Button(const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption);
    button->setObjectName(QString::fromLatin1(name));
    // A button that is not auto-default never becomes the default when it gets focus, so Enter in
    // the dialog keeps pressing OK.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

TfmLookupItemBase::TfmLookupItemBase(QWidget* owner, TLookupList& list, TLookupItem& entry)
    : QDialog(owner), edName(TextEdit("edName")), btOK(new QPushButton(QStringLiteral("OK"))),
      btCancel(new QPushButton(QStringLiteral("Cancel"))), FForm(new QFormLayout), FNameRow(new QHBoxLayout),
      FEdit(std::make_unique<TEntryEdit>(list, entry))
{
    setObjectName(QStringLiteral("fmLookupItem"));
    btOK->setObjectName(QStringLiteral("btOK"));
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btOK->setDefault(true);
    // The name row is a layout of its own so a subclass can put a button beside the name;
    // TfmSortLookupItem puts its parts Generate button there.
    FNameRow->addWidget(edName, 1);
    FForm->addRow(QStringLiteral("&Display Name"), FNameRow);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(FForm, 1);
    layout->addLayout(buttons);
    connect(btOK, &QPushButton::clicked, this, &TfmLookupItemBase::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    // OK follows the display name: ValuesChanged turns it off whenever the field is empty.
    connect(edName, &QLineEdit::textChanged, this, &TfmLookupItemBase::ValuesChanged);
    resize(420, 0);
    // Here LoadValues is still the base version, so only the display name is filled; each subclass
    // constructor runs Start again once its own controls exist.
    Start();
}

TfmLookupItemBase::~TfmLookupItemBase() = default;

void TfmLookupItemBase::Start()
{
    // Load gives the entry's stored values; ValuesChanged then sets OK for the name just shown.
    LoadValues(FEdit->Load());
    ValuesChanged();
    edName->setFocus();
}

void TfmLookupItemBase::LoadValues(const TEntryValues& values) { edName->setText(values.DisplayName); }

void TfmLookupItemBase::SaveValues(TEntryValues& values) const { values.DisplayName = edName->text(); }

// Goes through the virtual SaveValues, so once construction is over it collects every field of the
// most derived dialog.
TEntryValues TfmLookupItemBase::Current() const
{
    TEntryValues values;
    SaveValues(values);
    return values;
}

void TfmLookupItemBase::ValuesChanged() { btOK->setEnabled(!edName->text().isEmpty()); }

void TfmLookupItemBase::btOKClick()
{
    const TEntryValues values = Current();
    // An empty display name is never committed; the click is dropped without a message.
    if (values.DisplayName.isEmpty())
        return;
    // A non-empty refusal keeps the dialog open with the name focused so the user can change it;
    // nothing is committed.
    if (const QString refusal = FEdit->Refusal(values); !refusal.isEmpty()) {
        Messenger().ShowError(refusal);
        edName->setFocus();
        return;
    }
    // Commit runs only after the refusal check, and accept then closes the dialog with a positive
    // result.
    FEdit->Commit(values);
    accept();
}

// ---------------------------------------------------------------------------------------------------

TfmSortLookupItem::TfmSortLookupItem(QWidget* owner, TLookupList& list, TLookupItem& entry)
    : TfmLookupItemBase(owner, list, entry), edSortName(TextEdit("edSortName")),
      edNamePart(TextEdit("edNamePart")), edArticle(TextEdit("edArticle")),
      btGenerateName(Button("btGenerateName", QStringLiteral("Generate"))),
      btGenerateParts(Button("btGenerateParts", QStringLiteral("Generate"))),
      laNamePart(new QLabel(QStringLiteral("&Name")))
{
    // The sort name is computed, never typed: it is read-only and skipped by Tab.
    edSortName->setReadOnly(true);
    edSortName->setFocusPolicy(Qt::NoFocus);
    btGenerateName->setToolTip(QStringLiteral("Display name from the name parts"));
    btGenerateParts->setToolTip(QStringLiteral("Name parts from the display name"));
    // Row 0 puts the computed sort name above the display name row.
    FForm->insertRow(0, QStringLiteral("Sort Name"), edSortName);
    FNameRow->addWidget(btGenerateParts);
    laNamePart->setBuddy(edNamePart);
    auto* partRow = new QHBoxLayout;
    partRow->addWidget(edNamePart, 1);
    partRow->addWidget(btGenerateName);
    FForm->addRow(laNamePart, partRow);
    FForm->addRow(QStringLiteral("&The"), edArticle);
    // Any change to the display name, name part or article recomputes the sort name shown above.
    for (QLineEdit* edit : {edName, edNamePart, edArticle})
        connect(edit, &QLineEdit::textChanged, this, &TfmSortLookupItem::ShowSortText);
    // Both Generate buttons hand the current values to the TEntryEdit and load every field of the
    // values it returns, not only the generated ones.
    connect(btGenerateName, &QPushButton::clicked, this,
            [this] { LoadValues(FEdit->NameFromParts(Current())); });
    connect(btGenerateParts, &QPushButton::clicked, this,
            [this] { LoadValues(FEdit->PartsFromName(Current())); });
    // Second Start: LoadValues now reaches this class and fills the name part and article too.
    Start();
}

void TfmSortLookupItem::LoadValues(const TEntryValues& values)
{
    TfmLookupItemBase::LoadValues(values);
    edNamePart->setText(values.Name);
    edArticle->setText(values.Article);
    // Once the signals are connected, setting each field above fires ShowSortText while later
    // fields still hold their old text; this last call sees all the loaded values.
    ShowSortText();
}

void TfmSortLookupItem::SaveValues(TEntryValues& values) const
{
    TfmLookupItemBase::SaveValues(values);
    values.Name = edNamePart->text();
    values.Article = edArticle->text();
}

// Recomputes from Current, so it reads every field of the most derived class, a person's first
// name included.
void TfmSortLookupItem::ShowSortText() { edSortName->setText(FEdit->SortText(Current())); }

// ---------------------------------------------------------------------------------------------------

TfmURLLookupItem::TfmURLLookupItem(QWidget* owner, TLookupList& list, TLookupItem& entry)
    : TfmSortLookupItem(owner, list, entry), edURL(TextEdit("edURL")),
      btGo(Button("btGo", QStringLiteral("Go")))
{
    // Raises the 255-character cap from TextEdit so long addresses fit.
    edURL->setMaxLength(32767);
    auto* row = new QHBoxLayout;
    row->addWidget(edURL, 1);
    row->addWidget(btGo);
    FForm->addRow(QStringLiteral("URL"), row);
    // Addresses come from downloads too: only what the details view would open is opened.
    connect(btGo, &QPushButton::clicked, this, [this] {
        const TLinkDecision decision = DecideLink(edURL->text(), QString());
        if (decision.Action == TLinkAction::Open)
            QDesktopServices::openUrl(decision.Target);
    });
    Start();
}

void TfmURLLookupItem::LoadValues(const TEntryValues& values)
{
    TfmSortLookupItem::LoadValues(values);
    edURL->setText(values.URL);
}

void TfmURLLookupItem::SaveValues(TEntryValues& values) const
{
    TfmSortLookupItem::SaveValues(values);
    values.URL = edURL->text();
}

// ---------------------------------------------------------------------------------------------------

TfmPersonLookupItem::TfmPersonLookupItem(QWidget* owner, TLookupList& list, TLookupItem& entry)
    : TfmURLLookupItem(owner, list, entry), edFirstName(TextEdit("edFirstName"))
{
    // Same control as the name part; for a person it holds the last name.
    laNamePart->setText(QStringLiteral("Last &Name"));
    // The rows now are Sort Name, Display Name, Last Name, The and URL: five rows give 3, so First
    // Name lands right after Last Name.
    const int at = FForm->rowCount() - 2;  // before "The" and "URL"
    FForm->insertRow(at, QStringLiteral("&First Name"), edFirstName);
    connect(edFirstName, &QLineEdit::textChanged, this, &TfmPersonLookupItem::ShowSortText);
    Start();
}

void TfmPersonLookupItem::LoadValues(const TEntryValues& values)
{
    // First name is set before the chain so the sort text computed at the end of
    // TfmSortLookupItem::LoadValues already includes it.
    edFirstName->setText(values.FirstName);
    TfmURLLookupItem::LoadValues(values);
}

void TfmPersonLookupItem::SaveValues(TEntryValues& values) const
{
    TfmURLLookupItem::SaveValues(values);
    values.FirstName = edFirstName->text();
}

// ---------------------------------------------------------------------------------------------------

TfmSeriesLookupItem::TfmSeriesLookupItem(QWidget* owner, TLookupList& list, TLookupItem& entry)
    : TfmSortLookupItem(owner, list, entry), seNumberOfIssues(new QSpinBox), cbFrequency(new TLookupCombo),
      ckComplete(new QCheckBox(QStringLiteral("Complete"))), edISSN(TextEdit("edISSN")),
      FChoices(std::make_unique<TDialogChoices>())
{
    setWindowTitle(QStringLiteral("Series"));
    seNumberOfIssues->setObjectName(QStringLiteral("seNumberOfIssues"));
    seNumberOfIssues->setRange(0, 10000);
    cbFrequency->setObjectName(QStringLiteral("cbFrequency"));
    cbFrequency->setMaxVisibleItems(15);
    ckComplete->setObjectName(QStringLiteral("ckComplete"));
    // Qt input mask: four required digits, a dash, three required digits and a required letter or
    // digit, with _ shown in unfilled places.
    edISSN->setInputMask(QStringLiteral("9999-999N;_"));
    // Without a frequency list the combo gets no choices, yet LoadValues still shows the stored
    // frequency as its edit text.
    if (TLookupList* frequencies = FEdit->FrequencyList())
        cbFrequency->SetChoices(FChoices->For(*frequencies));
    FForm->addRow(QStringLiteral("Number of Issues"), seNumberOfIssues);
    FForm->addRow(QStringLiteral("Frequency"), cbFrequency);
    FForm->addRow(QString(), ckComplete);
    FForm->addRow(QStringLiteral("ISSN"), edISSN);
    Start();
}

// Left alone, cbFrequency, a child widget, would be deleted by the QWidget destructor, which runs
// after members such as FChoices are already destroyed; deleting it in the body reverses that
// order.
TfmSeriesLookupItem::~TfmSeriesLookupItem()
{
    // The combo box goes before the choice list it shows.
    delete cbFrequency;
}

void TfmSeriesLookupItem::LoadValues(const TEntryValues& values)
{
    TfmSortLookupItem::LoadValues(values);
    seNumberOfIssues->setValue(values.NumberOfIssues);
    cbFrequency->setEditText(values.Frequency);
    ckComplete->setChecked(values.Complete);
    edISSN->setText(values.ISSN);
}

void TfmSeriesLookupItem::SaveValues(TEntryValues& values) const
{
    TfmSortLookupItem::SaveValues(values);
    values.NumberOfIssues = seNumberOfIssues->value();
    values.Frequency = cbFrequency->currentText();
    values.Complete = ckComplete->isChecked();
    values.ISSN = edISSN->text();
}
