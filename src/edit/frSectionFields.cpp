/*
 * Builds the controls for a section's values once and moves data between them and a TBookSection.
 * The constructor makes every control without a parent widget; RatingGroup, the panel methods and
 * AddPages later place them in layouts, and the two dialogs choose where. Load fills the controls
 * from the section. Save writes them back and turns the text typed in lookup combos and grids into
 * entries through the TEntryResolver. Labels made by Label are kept by field ID, so
 * SetFieldCaptions can set their text whenever the field names change, but only for labels made
 * before it runs.
 */
#include "edit/frSectionFields.h"

#include "book/cBookData.h"
#include "edit/cItemEdit.h"
#include "edit/cLookupChoices.h"
#include "edit/fDataItemBase.h"
#include "edit/frEntryGrids.h"
#include "edit/frLookupCombo.h"
#include "edit/frPartialDate.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <limits>

namespace {

// Sets the object name and returns the same pointer, so a widget can be created, named and stored
// in one expression of the constructor's initializer list.
template <class TWidget>
TWidget* Named(TWidget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The range runs from 0 to the largest qint32, so any non-negative page count fits.
QSpinBox* NumberBox(const char* name)
{
    auto* box = Named(new QSpinBox, name);
    box->setRange(0, std::numeric_limits<qint32>::max());
    box->setAlignment(Qt::AlignRight);
    box->setMaximumWidth(100);
    return box;
}

// With tab changing focus, Tab moves to the next control instead of typing a tab character into
// the memo.
QPlainTextEdit* Memo(const char* name)
{
    auto* memo = Named(new QPlainTextEdit, name);
    memo->setTabChangesFocus(true);
    return memo;
}

}  // namespace

// With auto-raise off, the button keeps its frame even when the mouse is not over it.
QToolButton* GridButton(const QString& name, const QString& text, const QString& hint)
{
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(hint);
    button->setAutoRaise(false);
    return button;
}

// The object's QObject parent is the form, so it is deleted with the form. FRoot is bound to the
// form's root once, and the credits grid gets the same root and choices.
TSectionFields::TSectionFields(TfmDataItemBase& form, TDialogChoices& choices)
    : QObject(&form), edTitle(Named(new QLineEdit, "edTitle")),
      edTitleSort(Named(new QLineEdit, "edTitleSort")), edTitleThe(Named(new QLineEdit, "edTitleThe")),
      edSubtitle(Named(new QLineEdit, "edSubtitle")), edPageCount(NumberBox("edPageCount")),
      edUserText1(Named(new QLineEdit, "edUserText1")), edUserText2(Named(new QLineEdit, "edUserText2")),
      cbUserLookup1(Named(new TLookupCombo, "cbUserLookup1")),
      cbUserLookup2(Named(new TLookupCombo, "cbUserLookup2")),
      tbRating(Named(new QSlider(Qt::Horizontal), "tbRating")),
      ckNotRated(Named(new QCheckBox(QStringLiteral("Not Rated")), "ckNotRated")), laRating(new QLabel),
      sgAuthors(Named(new TPersonGrid, "sgAuthors")),
      sgCredits(Named(new TCreditGrid(form.Root(), choices), "sgCredits")),
      sgCharacters(Named(new TPersonGrid, "sgCharacters")),
      cbOrigPublisher(Named(new TLookupCombo, "cbOrigPublisher")),
      cbOrigCountry(Named(new TLookupCombo, "cbOrigCountry")),
      cbOrigLanguage(Named(new TLookupCombo, "cbOrigLanguage")),
      edOrigTitle(Named(new QLineEdit, "edOrigTitle")),
      edOrigSubtitle(Named(new QLineEdit, "edOrigSubtitle")),
      frOriginalPublicationDate(Named(new TfrmPartialDate, "frOriginalPublicationDate")),
      mmPlot(Memo("mmPlot")), mmNotes(Memo("mmNotes")), FForm(form), FRoot(form.Root()), FChoices(choices)
{
    // The slider covers only 1 to 10. A stored rating of 0 means "not rated" and is shown by
    // ckNotRated, not by the slider, and a page step of 1 moves one point per click.
    tbRating->setRange(1, 10);
    tbRating->setPageStep(1);
    tbRating->setTickPosition(QSlider::TicksBelow);
    tbRating->setTickInterval(1);
    laRating->setMinimumWidth(20);
    // Keeps the number beside the slider in step with each value change.
    connect(tbRating, &QSlider::valueChanged, laRating, [this](int value) { laRating->setNum(value); });
    connect(ckNotRated, &QCheckBox::toggled, this, &TSectionFields::RatingToggled);
}

// operator[] inserts a null entry for a new field ID, and the reference lets the new label be
// stored in that same slot. A later call with the same ID returns the first label and ignores the
// new buddy. The text stays empty until SetFieldCaptions runs.
QLabel* TSectionFields::Label(int fieldID, QWidget* buddy)
{
    QLabel*& label = FLabels[fieldID];
    if (!label) {
        label = new QLabel;
        label->setObjectName(QStringLiteral("laField%1").arg(fieldID));
        label->setBuddy(buddy);
    }
    return label;
}

// Only labels already made through Label get text, so this must run after the panels and pages are
// built. The rating group is titled only if RatingGroup has made it.
void TSectionFields::SetFieldCaptions()
{
    for (auto it = FLabels.cbegin(); it != FLabels.cend(); ++it)
        it.value()->setText(FForm.FieldCaption(it.key()));
    if (FRatingGroup)
        FRatingGroup->setTitle(FForm.FieldCaption(bfRating));
    frOriginalPublicationDate->SetCaption(FForm.FieldCaption(bfOriginalDate));
    sgCredits->RefreshRoleNames();
}

// A combo whose field has no lookup list keeps the choices it already had. Each combo gets the
// choices for that list from FChoices.
void TSectionFields::FillLookups()
{
    auto fill = [&](TLookupCombo* combo, int fieldID) {
        if (TLookupList* list = FRoot.LookupListForFieldID(fieldID))
            combo->SetChoices(FChoices.For(*list));
    };
    fill(cbUserLookup1, bfUserLookup1);
    fill(cbUserLookup2, bfUserLookup2);
    fill(cbOrigPublisher, bfPublisher);
    fill(cbOrigCountry, bfCountry);
    fill(cbOrigLanguage, bfLanguage);
    sgAuthors->SetChoices(FChoices.For(*FRoot.LookupListForFieldID(bfAuthor)));
    sgCharacters->SetChoices(FChoices.For(*FRoot.LookupListForFieldID(bfCharacter)));
}

// Example: Rating 0 checks "Not Rated", puts the slider at 1 and disables both the slider and its
// number. Rating 7 clears the check and shows 7.
void TSectionFields::Load(TBookSection& section)
{
    // The date frame gets its year choices for this section before its date is loaded.
    frOriginalPublicationDate->FillLookups(FChoices, TBookItem::YearListFor(&section));
    const TOriginalEdition& original = section.Original.Get();
    const TSectionRareValues& rare = section.RareValues.Get();
    edTitle->setText(section.Title);
    edTitleSort->setText(section.TitleSort);
    edTitleThe->setText(rare.TitleThe);
    edSubtitle->setText(section.SubTitle);
    edPageCount->setValue(section.PageCount);
    edUserText1->setText(rare.UserText1);
    edUserText2->setText(rare.UserText2);
    cbUserLookup1->ShowEntry(rare.UserLookup1);
    cbUserLookup2->ShowEntry(rare.UserLookup2);
    ckNotRated->setChecked(section.Rating == 0);
    tbRating->setValue(section.Rating == 0 ? 1 : section.Rating);
    // Set directly because setValue emits valueChanged only when the value changes, and the slider
    // may already hold that value.
    laRating->setNum(tbRating->value());
    // Called by hand because setChecked emits toggled only on a change, so an unchanged check box
    // would leave the enabled state stale.
    RatingToggled();
    // The stored credits are split into author rows and all other credits, each with its own grid.
    const TCreditRows credits = LoadCreditRows(section.Credits);
    sgAuthors->SetRows(credits.Authors);
    sgCredits->SetRows(credits.Others);
    sgCharacters->SetRows(LoadNameRows(section.Characters()));
    cbOrigPublisher->ShowEntry(original.OriginalPublisher);
    cbOrigCountry->ShowEntry(original.OriginalCountry);
    cbOrigLanguage->ShowEntry(original.OriginalLanguage);
    edOrigTitle->setText(original.OriginalTitle);
    edOrigSubtitle->setText(original.OriginalSubtitle);
    frOriginalPublicationDate->Load(original.OriginalPublicationDate);
    mmPlot->setPlainText(section.Plot);
    mmNotes->setPlainText(rare.Notes);
}

// Lookup fields store what the resolver makes of the combo's current text checked against that
// combo's choices, not an index into the list.
void TSectionFields::Save(TBookSection& section, TEntryResolver& resolver)
{
    section.Title = edTitle->text();
    section.TitleSort = edTitleSort->text();
    section.SubTitle = edSubtitle->text();
    section.Plot = mmPlot->toPlainText();
    // Reverses Load: a checked "Not Rated" stores 0, whatever the slider shows.
    section.Rating = ckNotRated->isChecked() ? 0 : tbRating->value();
    TOriginalEdition& original = section.EditOriginal();
    original.OriginalTitle = edOrigTitle->text();
    original.OriginalSubtitle = edOrigSubtitle->text();
    original.OriginalPublisher =
        resolver.Resolve(*cbOrigPublisher->Choices(), cbOrigPublisher->currentText());
    original.OriginalCountry = resolver.Resolve(*cbOrigCountry->Choices(), cbOrigCountry->currentText());
    original.OriginalLanguage = resolver.Resolve(*cbOrigLanguage->Choices(), cbOrigLanguage->currentText());
    frOriginalPublicationDate->Save(original.OriginalPublicationDate, resolver);
    section.PageCount = edPageCount->value();
    TSectionRareValues& rare = section.EditRare();
    rare.TitleThe = edTitleThe->text();
    rare.Notes = mmNotes->toPlainText();
    rare.UserText1 = edUserText1->text();
    rare.UserText2 = edUserText2->text();
    rare.UserLookup1 = resolver.Resolve(*cbUserLookup1->Choices(), cbUserLookup1->currentText());
    rare.UserLookup2 = resolver.Resolve(*cbUserLookup2->Choices(), cbUserLookup2->currentText());
    // Authors and other credits are written back together into the one credits list of the
    // section.
    SaveCreditRows({sgAuthors->Rows(), sgCredits->Rows()}, section.Credits, FRoot, resolver);
    SaveNameRows(sgCharacters->Rows(), section.EditCharacters(), *FRoot.LookupListForFieldID(bfCharacter),
                 resolver);
    // Runs after every write, so it judges the parts by their final values.
    section.DropEmptyParts();
}

// A placeholder appears only when `item` is set, the field exists and the field is marked to
// inherit; in every other case the empty string clears any earlier placeholder. For example, a
// null `item` clears them all.
void TSectionFields::ShowInherited(TDataItem* item)
{
    auto inherited = [&](int fieldID) {
        const TDataField* field = FRoot.FieldByID(fieldID);
        return item && field && field->Inherit ? item->GetValueAsString(field) : QString();
    };
    // The int(...) in the first pair fixes the element type as pair<QLineEdit*, int>, so the other
    // enum values convert to match.
    for (auto [edit, field] : {std::pair{edOrigTitle, int(bfOriginalTitle)},
                               {edOrigSubtitle, bfOriginalSubtitle},
                               {edUserText1, bfUserText1},
                               {edUserText2, bfUserText2}})
        edit->setPlaceholderText(inherited(field));
    // The placeholder goes on the combo's line edit, where the typed text is shown.
    for (auto [combo, field] : {std::pair{cbOrigPublisher, int(bfOriginalPublisher)},
                                {cbOrigCountry, bfOriginalCountry},
                                {cbOrigLanguage, bfOriginalLanguage},
                                {cbUserLookup1, bfUserLookup1},
                                {cbUserLookup2, bfUserLookup2}})
        combo->lineEdit()->setPlaceholderText(inherited(field));
    sgAuthors->SetPlaceholder(inherited(bfAuthor));
    sgCharacters->SetPlaceholder(inherited(bfCharacter));
}

// Only the publication date frame can report a problem; an empty list means there is none.
QStringList TSectionFields::Problems() const
{
    QStringList problems;
    if (const QString problem = frOriginalPublicationDate->Problem(); !problem.isEmpty())
        problems << problem;
    return problems;
}

// The static casts give the initializer list one element type, so the three grids of different
// classes can share one loop.
void TSectionFields::EndCellEdits()
{
    for (TEntryGridBase* grid :
         {static_cast<TEntryGridBase*>(sgAuthors), static_cast<TEntryGridBase*>(sgCredits),
          static_cast<TEntryGridBase*>(sgCharacters)})
        grid->EndEdit();
}

// The cell edit is ended first, so the name read from the row is the current text. With no current
// row, currentRow gives -1 and row 0 is used. If EditOrAddEntry returns null, the row is left
// unchanged; otherwise the row shows the entry's display name and is linked to it.
void TSectionFields::EditCellEntry(TEntryGridBase* grid, int fieldID)
{
    grid->EndEdit();
    const int row = std::max(grid->currentRow(), 0);
    if (TLookupItem* entry = FForm.EditOrAddEntry(fieldID, grid->NameAt(row).Text))
        grid->SetNameAt(row, {entry->DisplayName, entry});
}

// Each of the three grids drops its links to entries, as the header describes.
void TSectionFields::ForgetEntries()
{
    for (TEntryGridBase* grid :
         {static_cast<TEntryGridBase*>(sgAuthors), static_cast<TEntryGridBase*>(sgCredits),
          static_cast<TEntryGridBase*>(sgCharacters)})
        grid->ForgetEntries();
}

// The slider and its number are greyed out while "Not Rated" is checked, because their value is
// then not saved.
void TSectionFields::RatingToggled()
{
    tbRating->setEnabled(!ckNotRated->isChecked());
    laRating->setEnabled(!ckNotRated->isChecked());
}

// Each call makes a new group, moves the three rating controls into it and records it for
// SetFieldCaptions, which sets its title.
QGroupBox* TSectionFields::RatingGroup()
{
    FRatingGroup = Named(new QGroupBox, "gbRating");
    auto* layout = new QHBoxLayout(FRatingGroup);
    layout->addWidget(tbRating, 1);
    layout->addWidget(laRating);
    layout->addWidget(ckNotRated);
    return FRatingGroup;
}

namespace {

// A grid with a column of buttons beside it.
QWidget* GridWithButtons(QWidget* grid, const QList<QToolButton*>& buttons)
{
    auto* panel = new QWidget;
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid, 1);
    auto* column = new QVBoxLayout;
    for (QToolButton* button : buttons) {
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        column->addWidget(button);
    }
    column->addStretch();
    layout->addLayout(column);
    return panel;
}

// A grid under a caption and a row of buttons.
QWidget* GridWithToolBar(QLabel* caption, QWidget* grid, const QList<QToolButton*>& buttons)
{
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    caption->setBuddy(grid);
    bar->addWidget(caption);
    bar->addStretch();
    for (QToolButton* button : buttons) {
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(button);
    }
    layout->addLayout(bar);
    layout->addWidget(grid, 1);
    return panel;
}

}  // namespace

// "Edit Author" opens the current row's name as an author entry (bfAuthor); the other buttons act
// on the grid directly.
QWidget* TSectionFields::AuthorsPanel()
{
    QToolButton* add =
        GridButton(QStringLiteral("btAddAuthor"), QStringLiteral("+"), QStringLiteral("Add Author (Ins)"));
    QToolButton* change = GridButton(QStringLiteral("btChangeAuthor"), QStringLiteral("..."),
                                     QStringLiteral("Change Author (F2)"));
    QToolButton* remove = GridButton(QStringLiteral("btRemoveAuthor"), QStringLiteral("-"),
                                     QStringLiteral("Remove Author (Del)"));
    QToolButton* edit = GridButton(QStringLiteral("btEditAuthor"), QStringLiteral("Edit Author"),
                                   QStringLiteral("Edit Author"));
    connect(add, &QToolButton::clicked, sgAuthors, &TEntryGridBase::AddRow);
    connect(change, &QToolButton::clicked, sgAuthors, &TEntryGridBase::ChangeRow);
    connect(edit, &QToolButton::clicked, this, [this] { EditCellEntry(sgAuthors, bfAuthor); });
    connect(remove, &QToolButton::clicked, sgAuthors, &TEntryGridBase::RemoveRow);
    return GridWithButtons(sgAuthors, {add, change, edit, remove});
}

// "Add Credit" has no click handler. InstantPopup opens the roles menu at once, so a credit is
// added by picking a role from that menu.
QWidget* TSectionFields::CreditsPanel()
{
    QToolButton* add = GridButton(QStringLiteral("btAddCredit"), QStringLiteral("Add Credit (Ins)"),
                                  QStringLiteral("Add Credit (Ins)"));
    add->setMenu(sgCredits->RolesMenu());
    add->setPopupMode(QToolButton::InstantPopup);
    QToolButton* change = GridButton(QStringLiteral("btChangeCredit"), QStringLiteral("Change Credit (F2)"),
                                     QStringLiteral("Change Credit (F2)"));
    QToolButton* remove = GridButton(QStringLiteral("btRemoveCredit"), QStringLiteral("Remove Credit (Del)"),
                                     QStringLiteral("Remove Credit (Del)"));
    QToolButton* edit = GridButton(QStringLiteral("btEditCredit"), QStringLiteral("Edit Credit"),
                                   QStringLiteral("Edit Credit"));
    connect(change, &QToolButton::clicked, sgCredits, &TEntryGridBase::ChangeRow);
    // The field ID passed is the role of the current row, so the entry is edited as that role's
    // kind of person.
    connect(edit, &QToolButton::clicked, this,
            [this] { EditCellEntry(sgCredits, sgCredits->RoleAt(sgCredits->currentRow())); });
    connect(remove, &QToolButton::clicked, sgCredits, &TEntryGridBase::RemoveRow);
    // This caption is fixed text made here, not a Label entry, so SetFieldCaptions does not change
    // it.
    auto* caption = new QLabel(QStringLiteral("C&redits"));
    caption->setObjectName(QStringLiteral("laCredits"));
    return GridWithToolBar(caption, sgCredits, {add, change, edit, remove});
}

QWidget* TSectionFields::CharactersPanel()
{
    QToolButton* add = GridButton(QStringLiteral("btAddCharacter"), QStringLiteral("Add Character (Ins)"),
                                  QStringLiteral("Add Character (Ins)"));
    QToolButton* change =
        GridButton(QStringLiteral("btChangeCharacter"), QStringLiteral("Change Character (F2)"),
                   QStringLiteral("Change Character (F2)"));
    QToolButton* remove =
        GridButton(QStringLiteral("btRemoveCharacter"), QStringLiteral("Remove Character (Del)"),
                   QStringLiteral("Remove Character (Del)"));
    QToolButton* edit = GridButton(QStringLiteral("btEditCharacter"), QStringLiteral("Edit Character"),
                                   QStringLiteral("Edit Character"));
    connect(add, &QToolButton::clicked, sgCharacters, &TEntryGridBase::AddRow);
    connect(change, &QToolButton::clicked, sgCharacters, &TEntryGridBase::ChangeRow);
    connect(edit, &QToolButton::clicked, this, [this] { EditCellEntry(sgCharacters, bfCharacter); });
    connect(remove, &QToolButton::clicked, sgCharacters, &TEntryGridBase::RemoveRow);
    // The caption comes from Label, so it follows the characters field's name after
    // SetFieldCaptions.
    return GridWithToolBar(Label(bfCharacter, sgCharacters), sgCharacters, {add, change, edit, remove});
}

// Only the Credits page gets a position; the other pages are added without one. Credits and
// characters share the Credits page's height equally, each with stretch 1.
void TSectionFields::AddPages(int creditsAt)
{
    auto* credits =
        new QVBoxLayout(FForm.AddPage(QStringLiteral("tsCredits"), QStringLiteral("Credits"), creditsAt));
    credits->addWidget(CreditsPanel(), 1);
    credits->addWidget(CharactersPanel(), 1);
    auto* form = new QFormLayout(FForm.AddPage(QStringLiteral("tsOriginal"), QStringLiteral("Original")));
    form->addRow(Label(bfOriginalTitle, edOrigTitle), edOrigTitle);
    form->addRow(Label(bfOriginalSubtitle, edOrigSubtitle), edOrigSubtitle);
    // Each label uses the original-edition field ID, while the lookup row uses the main field ID
    // (bfPublisher and so on), matching the lists FillLookups gives these combos.
    form->addRow(Label(bfOriginalPublisher, cbOrigPublisher), FForm.LookupRow(cbOrigPublisher, bfPublisher));
    form->addRow(Label(bfOriginalCountry, cbOrigCountry), FForm.LookupRow(cbOrigCountry, bfCountry));
    form->addRow(Label(bfOriginalLanguage, cbOrigLanguage), FForm.LookupRow(cbOrigLanguage, bfLanguage));
    form->addRow(frOriginalPublicationDate->laCaption, frOriginalPublicationDate);
    auto* plot = new QVBoxLayout(FForm.AddPage(QStringLiteral("tsPlot"), QStringLiteral("Plot")));
    plot->addWidget(mmPlot);
    auto* notes = new QVBoxLayout(FForm.AddPage(QStringLiteral("tsNotes"), QStringLiteral("Notes")));
    notes->addWidget(mmNotes);
}
