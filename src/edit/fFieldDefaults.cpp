/*
 * Edits a set of default field values: whether an item is in the collection, a text for each
 * pick-list field, and a rating. TfmFieldDefaults builds its controls in its constructor and then
 * calls FormCreate of its base. FormCreate adds the buttons and fills the pick lists, captions and
 * values through the virtual hooks. The values live in a TFieldDefaultsSession. OK copies the
 * controls back into it and commits them to the preference settings; Cancel leaves it untouched.
 */
#include "edit/fFieldDefaults.h"

#include "app/cGatherixPrefs.h"
#include "app/fFormPlacement.h"
#include "edit/cFieldDefaults.h"
#include "edit/cLookupChoices.h"
#include "edit/frLookupCombo.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

TfmFieldDefaultsBase::TfmFieldDefaultsBase(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("fmFieldDefaults"));
    setWindowTitle(QStringLiteral("Field Defaults"));
}

void TfmFieldDefaultsBase::FormCreate(QLayout* controls)
{
    auto* btOK = new QPushButton(QStringLiteral("OK"));
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    auto* btCancel = new QPushButton(QStringLiteral("Cancel"));
    btCancel->setObjectName(QStringLiteral("btCancel"));
    // With auto-default off, Enter still presses OK while Cancel has the focus.
    btCancel->setAutoDefault(false);
    connect(btOK, &QPushButton::clicked, this, &TfmFieldDefaultsBase::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addStretch();
    layout->addLayout(buttons);
    // These hooks are virtual. They are called from FormCreate at the end of the derived
    // constructor, so they reach the derived versions, and FormCreate must come after every
    // control exists.
    FillLookups();
    SetFieldCaptions();
    LoadControls();
}

void TfmFieldDefaultsBase::btOKClick()
{
    // The values are saved and committed before the dialog reports acceptance.
    SaveControls();
    accept();
}

TfmFieldDefaults::TfmFieldDefaults(QWidget* owner, TBookItemRoot& root)
    : TfmFieldDefaultsBase(owner), FSession(std::make_unique<TFieldDefaultsSession>(root)),
      FChoices(std::make_unique<TDialogChoices>())
{
    rgInCollection = new QGroupBox;
    rgInCollection->setObjectName(QStringLiteral("rgInCollection"));
    rbInCollectionYes = new QRadioButton(QStringLiteral("Yes"));
    rbInCollectionYes->setObjectName(QStringLiteral("rbInCollectionYes"));
    rbInCollectionNo = new QRadioButton(QStringLiteral("No"));
    rbInCollectionNo->setObjectName(QStringLiteral("rbInCollectionNo"));
    auto* inCollection = new QHBoxLayout(rgInCollection);
    inCollection->addWidget(rbInCollectionYes);
    inCollection->addWidget(rbInCollectionNo);
    inCollection->addStretch();

    // Object names of the combos, keyed by field ID. One combo and one label are made for each
    // entry of LookupDefaults.
    static const QHash<int, const char*> names = {
        {bfGenre, "cbGenre"},
        {bfFormat, "cbFormat"},
        {bfCountry, "cbCountry"},
        {bfLanguage, "cbLanguage"},
        {bfStore, "cbStore"},
        {bfOwner, "cbOwner"},
        {bfUserLookup1, "cbUserLookup1"},
        {bfUserLookup2, "cbUserLookup2"},
    };
    auto* lookups = new QFormLayout;
    for (const TFieldDefaultsSession::TLookupDefault& entry : TFieldDefaultsSession::LookupDefaults()) {
        auto* combo = new TLookupCombo;
        combo->setObjectName(QLatin1String(names.value(entry.FieldID)));
        combo->setMinimumContentsLength(24);
        // The label stays empty until SetFieldCaptions gives it the field's caption.
        auto* label = new QLabel;
        label->setBuddy(combo);
        lookups->addRow(label, combo);
        FCombos.insert(entry.FieldID, combo);
        FLabels.insert(entry.FieldID, label);
    }

    gbRating = new QGroupBox;
    gbRating->setObjectName(QStringLiteral("gbRating"));
    tbRating = new QSlider(Qt::Horizontal);
    tbRating->setObjectName(QStringLiteral("tbRating"));
    // The slider covers 1 to 10 and starts at 3; a rating of 0 stands for no rating and is shown
    // by the checkbox.
    tbRating->setRange(1, 10);
    tbRating->setValue(3);
    tbRating->setTickPosition(QSlider::TicksBelow);
    tbRating->setPageStep(1);
    auto* laRatingValue = new QLabel;
    laRatingValue->setMinimumWidth(20);
    connect(tbRating, &QSlider::valueChanged, laRatingValue,
            [laRatingValue](int value) { laRatingValue->setNum(value); });
    laRatingValue->setNum(tbRating->value());
    cbNoRating = new QCheckBox(QStringLiteral("No Rating"));
    cbNoRating->setObjectName(QStringLiteral("cbNoRating"));
    // Ticking No Rating disables the slider without changing its value.
    connect(cbNoRating, &QCheckBox::toggled, tbRating, &QWidget::setDisabled);
    auto* rating = new QHBoxLayout(gbRating);
    rating->addWidget(tbRating, 1);
    rating->addWidget(laRatingValue);
    rating->addWidget(cbNoRating);

    auto* controls = new QVBoxLayout;
    controls->addWidget(rgInCollection);
    controls->addLayout(lookups);
    controls->addWidget(gbRating);
    FormCreate(controls);
}

// FChoices is a member and is destroyed when this body ends, before the QDialog base deletes the
// remaining children, so the combos are deleted here.
TfmFieldDefaults::~TfmFieldDefaults()
{
    // The combo boxes go before the choice lists they show.
    qDeleteAll(FCombos);
}

void TfmFieldDefaults::FillLookups()
{
    // A combo whose field has no list from the session gets no choices.
    for (auto it = FCombos.cbegin(); it != FCombos.cend(); ++it)
        if (TLookupList* list = FSession->List(it.key()))
            it.value()->SetChoices(FChoices->For(*list));
}

void TfmFieldDefaults::SetFieldCaptions()
{
    rgInCollection->setTitle(FSession->Caption(bfInCollection));
    for (auto it = FLabels.cbegin(); it != FLabels.cend(); ++it)
        it.value()->setText(FSession->Caption(it.key()));
    gbRating->setTitle(FSession->Caption(bfRating));
}

void TfmFieldDefaults::LoadControls()
{
    const TBookItemDefaults& values = FSession->Values;
    (values.InCollection ? rbInCollectionYes : rbInCollectionNo)->setChecked(true);
    // Text is a pointer to a member of TBookItemDefaults, so one loop serves every pick-list
    // field.
    for (const TFieldDefaultsSession::TLookupDefault& entry : TFieldDefaultsSession::LookupDefaults()) {
        TLookupCombo* combo = FCombos.value(entry.FieldID);
        // Any text, also one that names no entry yet.
        combo->setCurrentIndex(-1);
        combo->setEditText(values.*entry.Text);
    }
    cbNoRating->setChecked(values.Rating == 0);
    // The enabled state is set directly because toggled fires only when the state changes. With
    // Rating 0 the slider keeps its earlier value, 3 on the first load.
    tbRating->setEnabled(values.Rating != 0);
    if (values.Rating != 0)
        tbRating->setValue(values.Rating);
}

void TfmFieldDefaults::SaveControls()
{
    TBookItemDefaults& values = FSession->Values;
    values.InCollection = rbInCollectionYes->isChecked();
    for (const TFieldDefaultsSession::TLookupDefault& entry : TFieldDefaultsSession::LookupDefaults())
        values.*entry.Text = FCombos.value(entry.FieldID)->currentText();
    // No Rating saves 0. Otherwise the slider's value is saved; a slider at 7 with the box
    // unticked saves 7.
    values.Rating = cbNoRating->isChecked() ? 0 : tbRating->value();
    FSession->Commit(Prefs().Settings());
}

bool EditFieldDefaults(QWidget* owner, TBookItemRoot& root)
{
    // The form lives on the stack and is gone when this function returns; the result is true only
    // when the form closed with mrOK.
    TfmFieldDefaults form(owner, root);
    CenterOver(&form, owner);
    return ExecModal(form) == mrOK;
}
