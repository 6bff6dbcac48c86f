/*
 * Builds and runs the book dialog on top of TfmBookItemBase. The constructor creates the controls
 * and the Build*Page methods lay them out by page position. SetFieldCaptions and FillLookups label
 * the controls and fill their pick lists. LoadControls copies a book into the controls,
 * SaveControls writes them back, and Problems lists the input that cannot be saved.
 * btOnlineQueryClick saves into a scratch copy, runs the online query on that copy and loads the
 * result back without touching the sections. Committed refreshes the thumbnail, and showEvent/done
 * read and store the "Show Stretched" setting.
 */
#include "edit/fBook.h"

#include "app/cGatherixPrefs.h"
#include "book/cBookData.h"
#include "edit/cIsbnCheck.h"
#include "edit/cItemEdit.h"
#include "edit/cLookupChoices.h"
#include "edit/fBookSection.h"
#include "edit/frEntryGrids.h"
#include "edit/frLookupCombo.h"
#include "edit/frNumberBoxes.h"
#include "edit/frPartialDate.h"
#include "edit/frPictureField.h"
#include "edit/frSectionFields.h"
#include "model/cIsbn.h"
#include "online/cOnlineQueryBook.h"
#include "online/fOnlineQueryBook.h"
#include "platform/SettingsStore.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <limits>

namespace {

// Used both as the dialog's object name and as the settings section that holds "Show Stretched".
const QString FormName = QStringLiteral("fmBook");

// Returns the widget it names, so controls can be created and named inside the member-initializer
// list.
template <class TWidget>
TWidget* Named(TWidget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A right-aligned spin box with the given range, narrowed to 110 pixels like the amount edits.
QSpinBox* Box(const char* name, int minimum, int maximum)
{
    auto* box = Named(new QSpinBox, name);
    box->setRange(minimum, maximum);
    box->setAlignment(Qt::AlignRight);
    box->setMaximumWidth(110);
    return box;
}

QLineEdit* AmountEdit(const char* name)
{
    auto* edit = Named(new QLineEdit, name);
    edit->setAlignment(Qt::AlignRight);
    edit->setMaximumWidth(110);
    return edit;
}

QGroupBox* Group(const char* name, const QString& caption)
{
    auto* group = new QGroupBox(caption);
    group->setObjectName(QString::fromLatin1(name));
    return group;
}

}  // namespace

// Members are initialized in the order the header declares them. FFields is declared after every
// control, so it is built last.
TfmBook::TfmBook(QWidget* owner, TRootItem& root)
    : TfmBookItemBase(owner, root, QStringLiteral("Contents")), cbSeries(Named(new TLookupCombo, "cbSeries")),
      cbFormat(Named(new TLookupCombo, "cbFormat")), cbPublisher(Named(new TLookupCombo, "cbPublisher")),
      ckInCollection(Named(new QCheckBox, "ckInCollection")), ckRare(Named(new QCheckBox, "ckRare")),
      ckReadIt(Named(new QCheckBox, "ckReadIt")), ckFirstEdition(Named(new QCheckBox, "ckFirstEdition")),
      ckShowStretched(Named(new QCheckBox(QStringLiteral("Show Stretched")), "ckShowStretched")),
      clGenre(Named(new TEntryCheckList, "clGenre")), clExtras(Named(new TEntryCheckList, "clExtras")),
      edIndex(Box("edIndex", std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max())),
      edLCCN(Named(new QLineEdit, "edLCCN")), edISBN(Named(new QLineEdit, "edISBN")),
      laIsbnHint(Named(new QLabel, "laIsbnHint")),
      frPublicationDate(Named(new TfrmPartialDate, "frPublicationDate")),
      frPurchaseDate(Named(new TfrmPartialDate, "frPurchaseDate")),
      frReadingDate(Named(new TfrmPartialDate, "frReadingDate")),
      cbCountry(Named(new TLookupCombo, "cbCountry")), cbLanguage(Named(new TLookupCombo, "cbLanguage")),
      cbPrintedBy(Named(new TLookupCombo, "cbPrintedBy")), cbEdition(Named(new TLookupCombo, "cbEdition")),
      cbVolume(Named(new TLookupCombo, "cbVolume")), cbPaperType(Named(new TLookupCombo, "cbPaperType")),
      sePrinting(Box("sePrinting", 0, 10000)), seDimHeight(Box("seDimHeight", 0, 10000)),
      seDimWidth(Box("seDimWidth", 0, 10000)), seIssueNr(Named(new TIssueNrBox, "seIssueNr")),
      edDewey(Named(new QLineEdit, "edDewey")), cbOwner(Named(new TLookupCombo, "cbOwner")),
      cbCondition(Named(new TLookupCombo, "cbCondition")), cbLocation(Named(new TLookupCombo, "cbLocation")),
      cbStore(Named(new TLookupCombo, "cbStore")), edURL(Named(new QLineEdit, "edURL")),
      edDedication(Named(new QLineEdit, "edDedication")), edPurchasePrice(AmountEdit("edPurchasePrice")),
      edCurrentPrice(AmountEdit("edCurrentPrice")), edCoverPrice(AmountEdit("edCoverPrice")),
      frFrontCover(new TfrPictureField(QStringLiteral("Front"))),
      frBackCover(new TfrPictureField(QStringLiteral("Back"))),
      btOnlineQuery(Named(new QPushButton(QStringLiteral("Online &Query")), "btOnlineQuery")),
      FFields(new TSectionFields(*this, Choices()))
{
    btOnlineQuery->setAutoDefault(false);
    // The query button goes third among the dialog's right-hand buttons. It is not an auto-default
    // button, so Enter in a field does not start a query.
    FRightButtons->insertWidget(2, btOnlineQuery);
    connect(btOnlineQuery, &QPushButton::clicked, this, &TfmBook::btOnlineQueryClick);
    setObjectName(FormName);
    setWindowTitle(QStringLiteral("Add/Edit Book"));
    lvSections->headerItem()->setText(2, QStringLiteral("Authors"));
    seIssueNr->setMaximumWidth(110);
    laIsbnHint->setWordWrap(true);
    // The placeholder role draws the ISBN hint in a muted color under the edit.
    laIsbnHint->setForegroundRole(QPalette::PlaceholderText);
    // The page order matters: Main is page 0, Details is inserted at 1 and Personal at 2. The
    // shared section pages start at 3, and Covers is appended after them.
    BuildMainPage();
    BuildDetailsPage();
    BuildPersonalPage();
    BuildOtherPages();
    connect(FFields->edTitle, &QLineEdit::textChanged, this, &TfmBook::UpdateCaption);
    // textEdited fires only on typing, not on setText. For that reason LoadControls and edISBNExit
    // call ShowIsbnHint themselves.
    connect(edISBN, &QLineEdit::textEdited, this, &TfmBook::ShowIsbnHint);
    connect(edISBN, &QLineEdit::editingFinished, this, &TfmBook::edISBNExit);
    // One check box drives both cover frames, so they are always stretched alike.
    connect(ckShowStretched, &QCheckBox::toggled, this, [this](bool stretched) {
        frFrontCover->SetStretched(stretched);
        frBackCover->SetStretched(stretched);
    });
    // The titles are read when a paste happens, so the current title text is used. The back cover
    // adds " back", so the two pastes ask for different base names.
    frFrontCover->TitleForPaste = [this] { return FFields->edTitle->text(); };
    frBackCover->TitleForPaste = [this] { return FFields->edTitle->text() + QStringLiteral(" back"); };
    resize(760, 580);
}

TfmBook::~TfmBook() = default;

// The form is made by the factory lambda inside the base Execute. The mode passed is 1 for editing
// and 0 for adding, which Mode() later reports to LoadControls and UpdateCaption.
bool TfmBook::Execute(QWidget* owner, TRootItem& root, TDataItem& book, bool editing, int sectionRow)
{
    return TfmDataItemBase::Execute(
        [&] {
            auto form = std::make_unique<TfmBook>(owner, root);
            form->OpenSectionRow = sectionRow;
            return form;
        },
        book, editing ? 1 : 0);
}

// The Main page already exists as page 0. Its grid has two columns stretched 3:2, and the authors
// row spans both and takes all spare height.
void TfmBook::BuildMainPage()
{
    TSectionFields& f = *FFields;
    auto* page = pcMain->widget(0);
    auto* grid = new QGridLayout(page);
    auto* left = new QFormLayout;
    left->addRow(f.Label(bfTitle, f.edTitle), f.edTitle);
    left->addRow(f.Label(bfSeries, cbSeries), LookupRow(cbSeries, bfSeries));
    left->addRow(f.Label(bfFormat, cbFormat), LookupRow(cbFormat, bfFormat));
    left->addRow(f.Label(bfPublisher, cbPublisher), LookupRow(cbPublisher, bfPublisher));
    left->addRow(frPublicationDate->laCaption, frPublicationDate);
    auto* numbers = new QHBoxLayout;
    numbers->addWidget(f.edPageCount);
    numbers->addSpacing(12);
    numbers->addWidget(f.Label(fiIndex, edIndex));
    numbers->addWidget(edIndex);
    numbers->addStretch();
    left->addRow(f.Label(bfPages, f.edPageCount), numbers);
    auto* isbn = new QVBoxLayout;
    isbn->setSpacing(1);
    isbn->addWidget(edISBN);
    isbn->addWidget(laIsbnHint);
    left->addRow(f.Label(bfISBN, edISBN), isbn);
    left->addRow(f.Label(bfLoCClassification, edLCCN), edLCCN);
    left->addRow(QString(), ckInCollection);
    grid->addLayout(left, 0, 0);
    auto* genres = new QVBoxLayout;
    genres->addWidget(f.Label(bfGenre, clGenre));
    genres->addWidget(clGenre, 1);
    genres->addWidget(ManageButton("btManageGenre", bfGenre), 0, Qt::AlignRight);
    grid->addLayout(genres, 0, 1);
    auto* authors = new QVBoxLayout;
    authors->addWidget(f.Label(bfAuthor, f.sgAuthors));
    authors->addWidget(f.AuthorsPanel(), 1);
    grid->addLayout(authors, 1, 0, 1, 2);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->setRowStretch(1, 1);
}

void TfmBook::BuildDetailsPage()
{
    TSectionFields& f = *FFields;
    auto* page = AddPage(QStringLiteral("tsDetails"), QStringLiteral("Details"), 1);
    auto* grid = new QGridLayout(page);
    auto* left = new QFormLayout;
    // int(bfCountry) in the first pair fixes the element type to pair<TLookupCombo*, int>, so the
    // plain field constants after it convert to int.
    for (auto [combo, field] : {std::pair{cbCountry, int(bfCountry)},
                                {cbLanguage, bfLanguage},
                                {cbPrintedBy, bfPrintedBy},
                                {cbEdition, bfEdition},
                                {cbVolume, bfVolume},
                                {cbPaperType, bfPaperType}})
        left->addRow(f.Label(field, combo), LookupRow(combo, field));
    left->addRow(f.Label(bfPrinting, sePrinting), sePrinting);
    left->addRow(f.Label(bfIssueNr, seIssueNr), seIssueNr);
    auto* dimensions = new QHBoxLayout;
    dimensions->addWidget(seDimHeight);
    dimensions->addWidget(new QLabel(QStringLiteral("x")));
    dimensions->addWidget(seDimWidth);
    dimensions->addStretch();
    auto* dimensionsLabel = new QLabel(QStringLiteral("Dimensions (mm)"));
    // The buddy makes the label's shortcut focus the height box.
    dimensionsLabel->setBuddy(seDimHeight);
    left->addRow(dimensionsLabel, dimensions);
    left->addRow(QString(), ckFirstEdition);
    grid->addLayout(left, 0, 0);
    auto* extras = new QVBoxLayout;
    extras->addWidget(f.Label(bfExtras, clExtras));
    extras->addWidget(clExtras, 1);
    extras->addWidget(ManageButton("btManageExtras", bfExtras), 0, Qt::AlignRight);
    grid->addLayout(extras, 0, 1);
    auto* titles = new QFormLayout;
    titles->addRow(f.Label(bfDewey, edDewey), edDewey);
    titles->addRow(f.Label(bfTitleSort, f.edTitleSort), f.edTitleSort);
    titles->addRow(f.Label(bfTitleThe, f.edTitleThe), f.edTitleThe);
    titles->addRow(f.Label(bfSubTitle, f.edSubtitle), f.edSubtitle);
    grid->addLayout(titles, 1, 0, 1, 2);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    // Row 2 holds nothing; its stretch keeps the two filled rows at the top.
    grid->setRowStretch(2, 1);
}

void TfmBook::BuildPersonalPage()
{
    TSectionFields& f = *FFields;
    auto* page = AddPage(QStringLiteral("tsPersonal"), QStringLiteral("Personal"), 2);
    auto* grid = new QGridLayout(page);
    auto* left = new QFormLayout;
    for (auto [combo, field] : {std::pair{cbOwner, int(bfOwner)},
                                {cbCondition, bfCondition},
                                {cbLocation, bfLocation},
                                {cbStore, bfStore}})
        left->addRow(f.Label(field, combo), LookupRow(combo, field));
    left->addRow(f.Label(bfURL, edURL), edURL);
    left->addRow(f.Label(bfDedication, edDedication), edDedication);
    left->addRow(frPurchaseDate->laCaption, frPurchaseDate);
    left->addRow(frReadingDate->laCaption, frReadingDate);
    auto* checks = new QHBoxLayout;
    checks->addWidget(ckRare);
    checks->addWidget(ckReadIt);
    checks->addStretch();
    left->addRow(QString(), checks);
    grid->addLayout(left, 0, 0);
    auto* right = new QVBoxLayout;
    auto* prices = new QFormLayout;
    // The same pairs drive Problems, so every amount shown here is also validated.
    for (auto [edit, field] : AmountEdits())
        prices->addRow(f.Label(field, edit), edit);
    right->addLayout(prices);
    right->addWidget(f.RatingGroup());
    auto* user = Group("gbUserDefined", QStringLiteral("User Defined"));
    auto* userForm = new QFormLayout(user);
    userForm->addRow(f.Label(bfUserText1, f.edUserText1), f.edUserText1);
    userForm->addRow(f.Label(bfUserText2, f.edUserText2), f.edUserText2);
    userForm->addRow(f.Label(bfUserLookup1, f.cbUserLookup1), LookupRow(f.cbUserLookup1, bfUserLookup1));
    userForm->addRow(f.Label(bfUserLookup2, f.cbUserLookup2), LookupRow(f.cbUserLookup2, bfUserLookup2));
    right->addWidget(user);
    right->addStretch();
    grid->addLayout(right, 0, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
}

void TfmBook::BuildOtherPages()
{
    // The shared pages are inserted from position 3; Covers is appended after them.
    FFields->AddPages(3);
    auto* covers = new QGridLayout(AddPage(QStringLiteral("tsCovers"), QStringLiteral("Covers")));
    covers->addWidget(frFrontCover, 0, 0);
    covers->addWidget(frBackCover, 0, 1);
    covers->addWidget(ckShowStretched, 1, 0);
}

// SaveControls writes these combos one by one rather than through this list, so a combo added here
// must also be added there.
QList<std::pair<TLookupCombo*, int>> TfmBook::EntryCombos() const
{
    return {{cbSeries, bfSeries},   {cbFormat, bfFormat},       {cbPublisher, bfPublisher},
            {cbCountry, bfCountry}, {cbLanguage, bfLanguage},   {cbPrintedBy, bfPrintedBy},
            {cbEdition, bfEdition}, {cbVolume, bfVolume},       {cbPaperType, bfPaperType},
            {cbOwner, bfOwner},     {cbCondition, bfCondition}, {cbLocation, bfLocation},
            {cbStore, bfStore}};
}

QList<std::pair<QLineEdit*, int>> TfmBook::AmountEdits() const
{
    return {
        {edPurchasePrice, bfPurchasePrice}, {edCurrentPrice, bfCurrentValue}, {edCoverPrice, bfCoverPrice}};
}

// The captions come from the field definitions. The '&' mnemonic marker is stripped from the cover
// captions only. The Plot and Notes tabs are found through the page that holds each memo, so they
// are renamed wherever those pages sit.
void TfmBook::SetFieldCaptions()
{
    FFields->SetFieldCaptions();
    for (auto [check, field] : {std::pair{ckInCollection, int(bfInCollection)},
                                {ckRare, bfRare},
                                {ckFirstEdition, bfFirstEdition},
                                {ckReadIt, bfReadIt}})
        check->setText(FieldCaption(field));
    frPublicationDate->SetCaption(FieldCaption(bfPublicationDate));
    frPurchaseDate->SetCaption(FieldCaption(bfPurchaseDate));
    frReadingDate->SetCaption(FieldCaption(bfReadingDate));
    frFrontCover->SetCaption(FieldCaption(bfFrontCover).remove(QLatin1Char('&')));
    frBackCover->SetCaption(FieldCaption(bfBackCover).remove(QLatin1Char('&')));
    pcMain->setTabText(pcMain->indexOf(FFields->mmPlot->parentWidget()), FieldCaption(bfPlot));
    pcMain->setTabText(pcMain->indexOf(FFields->mmNotes->parentWidget()), FieldCaption(bfNotes));
}

void TfmBook::FillLookups()
{
    FFields->FillLookups();
    // A combo whose field has no lookup list keeps the choices it had.
    for (auto [combo, field] : EntryCombos())
        if (TLookupList* list = Root().LookupListForFieldID(field))
            combo->SetChoices(Choices().For(*list));
    clGenre->Fill(Choices().For(*Root().LookupListForFieldID(bfGenre)));
    clExtras->Fill(Choices().For(*Root().LookupListForFieldID(bfExtras)));
}

// Loads the scalar values first and the sections last. With FKeepSections set, the function stops
// before the sections, the page choice and the focus.
void TfmBook::LoadControls(TDataItem& item)
{
    auto& book = static_cast<TBook&>(item);
    FFields->Load(book.Main());
    // All three date frames get the year list of this book before their values are loaded.
    for (TfrmPartialDate* frame : {frPublicationDate, frPurchaseDate, frReadingDate})
        frame->FillLookups(Choices(), TBookItem::YearListFor(&book));
    edIndex->setValue(book.Index);
    ckInCollection->setChecked(book.InCollection);
    ckRare->setChecked(book.Rare);
    ckReadIt->setChecked(book.ReadIt);
    ckFirstEdition->setChecked(book.FirstEdition);
    clGenre->Load(book.Genres);
    clExtras->Load(book.Extras.Get());
    for (auto [combo, field] : EntryCombos())
        combo->ShowEntry(book.GetValueAsLookupItem(Root().FieldByID(field), false));
    // The series is held on the main part, so this overrides what the generic loop above showed
    // for cbSeries.
    cbSeries->ShowEntry(book.Main().Series);
    frPublicationDate->Load(book.PublicationDate);
    frPurchaseDate->Load(book.PurchaseDate);
    const TBookRareValues& rare = book.RareValues.Get();
    frReadingDate->Load(rare.ReadingDate);
    edLCCN->setText(rare.LoCClassification);
    edISBN->setText(book.ISBN);
    edDewey->setText(book.Dewey);
    edURL->setText(book.URL);
    edDedication->setText(rare.Dedication);
    sePrinting->setValue(rare.Printing);
    seDimHeight->setValue(rare.Height);
    seDimWidth->setValue(rare.Width);
    seIssueNr->setValue(book.IssueNr);
    edPurchasePrice->setText(AmountText(book.PurchasePrice));
    edCurrentPrice->setText(AmountText(book.CurrentValue));
    edCoverPrice->setText(AmountText(book.CoverPrice));
    frFrontCover->SetFileName(book.FrontCover);
    frBackCover->SetFileName(book.BackCover);
    // setText above does not emit textEdited, so the hint is refreshed here.
    ShowIsbnHint();
    // Only an existing book has values an online query can complete.
    btOnlineQuery->setEnabled(Mode() == 1);
    if (FKeepSections)
        return;
    LoadSections(book, OpenSectionRow);
    // Opening on a section row switches to the Contents page and focuses the section list;
    // otherwise the title edit gets focus.
    if (OpenSectionRow >= 0)
        pcMain->setCurrentWidget(tsSections);
    FocusOnShow = OpenSectionRow >= 0 ? static_cast<QWidget*>(lvSections) : FFields->edTitle;
}

// The edited item itself is not changed here; only the controls take the values the query returns.
void TfmBook::btOnlineQueryClick()
{
    // Pending grid cell edits are ended first, so they are part of the values saved into the
    // scratch copy.
    EndCellEdits();
    TDataItem& edited = Item();
    std::unique_ptr<TDataItem> scratch = edited.CreateNew(edited.Parent, edited.Container);
    // A cover fetched for it is named after the book being edited.
    scratch->ID = edited.GetID();
    // The scratch copy is filled from the controls through a Commit resolver before the query
    // criteria are read from it.
    TEntryResolver commit(TEntryResolver::Commit);
    SaveControls(*scratch, commit);
    auto& book = static_cast<TBook&>(*scratch);
    TBookSearchCriteria criteria;
    criteria.ISBN = book.ISBN;
    criteria.Title = book.Main().Title;
    // The author criterion is set only when the credits name an author; otherwise it stays at its
    // default.
    if (TLookupItem* author = book.Main().Credits.FirstPerson(bfAuthor))
        criteria.Author = author->DisplayName;
    TfmOnlineQueryBase::TRequest request;
    // The request holds raw pointers to locals; they stay valid only because the query runs to
    // completion inside Execute.
    request.Item = scratch.get();
    request.Criteria = &criteria;
    request.Mode = 1;
    TfmOnlineQueryBook::Execute(this, Root(), request);
    // The lookup lists are refilled before the values are loaded back, so the combos offer the
    // entries that exist after the query.
    FillLookups();
    // FKeepSections makes LoadControls skip the sections, so sections edited in the dialog are not
    // replaced by those of the scratch copy.
    FKeepSections = true;
    LoadControls(*scratch);
    FKeepSections = false;
}

// Rare values are written through EditRare, and extras through EditExtras. DropEmptyParts runs
// last, after every value is in place.
void TfmBook::SaveControls(TDataItem& item, TEntryResolver& resolver)
{
    auto& book = static_cast<TBook&>(item);
    TBookRareValues& rare = book.EditRare();
    auto entry = [&](TLookupCombo* combo) {
        return resolver.Resolve(*combo->Choices(), combo->currentText());
    };
    book.Index = edIndex->value();
    book.InCollection = ckInCollection->isChecked();
    book.Rare = ckRare->isChecked();
    clGenre->Save(book.Genres);
    book.FrontCover = frFrontCover->FileName();
    book.BackCover = frBackCover->FileName();
    book.Format = entry(cbFormat);
    book.Publisher = entry(cbPublisher);
    frPublicationDate->Save(book.PublicationDate, resolver);
    frPurchaseDate->Save(book.PurchaseDate, resolver);
    frReadingDate->Save(rare.ReadingDate, resolver);
    book.PrintedBy = entry(cbPrintedBy);
    book.Country = entry(cbCountry);
    book.URL = edURL->text();
    book.Language = entry(cbLanguage);
    book.Store = entry(cbStore);
    rare.Volume = entry(cbVolume);
    book.Condition = entry(cbCondition);
    book.Location = entry(cbLocation);
    book.Owner = entry(cbOwner);
    rare.Edition = entry(cbEdition);
    // An amount that does not parse is stored as 0. Problems reports that text before the save can
    // be accepted.
    book.PurchasePrice = AmountFromText(edPurchasePrice->text()).value_or(0);
    book.CurrentValue = AmountFromText(edCurrentPrice->text()).value_or(0);
    book.CoverPrice = AmountFromText(edCoverPrice->text()).value_or(0);
    book.IssueNr = seIssueNr->value();
    rare.LoCClassification = edLCCN->text();
    // The ISBN is stored in the same normalized form that edISBNExit shows.
    book.ISBN = NormalizeIsbn(edISBN->text());
    book.Dewey = edDewey->text();
    rare.Dedication = edDedication->text();
    rare.Printing = sePrinting->value();
    rare.PaperType = entry(cbPaperType);
    book.FirstEdition = ckFirstEdition->isChecked();
    clExtras->Save(book.EditExtras());
    rare.Height = seDimHeight->value();
    rare.Width = seDimWidth->value();
    book.ReadIt = ckReadIt->isChecked();
    // The series goes on the main part before FFields saves the other main-part fields.
    book.Main().Series = entry(cbSeries);
    FFields->Save(book.Main(), resolver);
    book.DropEmptyParts();
}

// Gathers the shared fields' problems, then one entry per date frame that reports a problem, then
// one per amount whose text does not parse, named by its caption without '&'.
QStringList TfmBook::Problems() const
{
    QStringList problems = FFields->Problems();
    for (TfrmPartialDate* frame : {frPublicationDate, frPurchaseDate, frReadingDate})
        if (const QString problem = frame->Problem(); !problem.isEmpty())
            problems << problem;
    for (auto [edit, field] : AmountEdits())
        if (!AmountFromText(edit->text()))
            problems << AmountError(FieldCaption(field).remove(QLatin1Char('&')), edit->text());
    return problems;
}

// Example: an edited copy whose front cover is unchanged and that has a thumbnail returns at once.
// If the cover file changed, the index is reset to 0, and a new thumbnail is set only when the
// frame holds a 32x32 one. A cleared cover ends with index 0 and no thumbnail. An unchanged
// non-empty cover with no thumbnail is regenerated.
void TfmBook::Committed(TDataItem& item)
{
    // The thumbnail slot may be shared with the book this one is a copy of: a new picture gets its own.
    const auto& before = static_cast<const TBook&>(Backup());
    auto& book = static_cast<TBook&>(item);
    if (book.FrontCover == before.FrontCover && (book.HasThumbnail() || book.FrontCover.isEmpty()))
        return;
    book.ThumbnailIndex = 0;
    const QImage thumbnail = frFrontCover->Thumbnail();
    if (thumbnail.size() == QSize(32, 32))
        book.SetThumbnail(thumbnail);
}

void TfmBook::EndCellEdits() { FFields->EndCellEdits(); }

// The field id is captured by value, so each button opens its own list. autoDefault is off, so
// Enter does not press it.
QPushButton* TfmBook::ManageButton(const char* name, int fieldID)
{
    auto* button = new QPushButton(QStringLiteral("Manage List..."));
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, fieldID] { ManageList(fieldID); });
    return button;
}

void TfmBook::ListsChanged()
{
    // The check lists take the entries still there, by their names; entries merged away drop out.
    for (TEntryCheckList* list : {clGenre, clExtras}) {
        // The checked names are taken before Fill, which resets the list, and are checked again
        // afterwards by text.
        const QStringList checked = list->CheckedTexts();
        list->Fill(*list->Choices());
        list->CheckTexts(checked);
    }
    // After the lists change, the shared fields are told to forget the entries they hold.
    FFields->ForgetEntries();
}

std::unique_ptr<TfmSectionItemBase> TfmBook::CreateSectionDialog()
{
    return std::make_unique<TfmBookSection>(this, Root(), Choices());
}

void TfmBook::UpdateCaption()
{
    // Example: editing "Dune" shows "Edit Book: Dune"; adding shows "Add Book Dune".
    setWindowTitle(QStringLiteral("%1 %2").arg(
        Mode() == 1 ? QStringLiteral("Edit Book:") : QStringLiteral("Add Book"), FFields->edTitle->text()));
}

void TfmBook::edISBNExit()
{
    const QString normalized = NormalizeIsbn(edISBN->text());
    if (normalized != edISBN->text())
        edISBN->setText(normalized);
    ShowIsbnHint();
    const QString duplicate = IsbnDuplicateHint(static_cast<const TBookRoot&>(Root()), normalized, &Item());
    if (!duplicate.isEmpty())
        laIsbnHint->setText(laIsbnHint->text() + QStringLiteral("\n") + duplicate);
}

void TfmBook::ShowIsbnHint() { laIsbnHint->setText(IsbnHint(edISBN->text())); }

void TfmBook::showEvent(QShowEvent* event)
{
    // The setting defaults to true. It is applied before the base showEvent, so the toggled
    // handler sets both cover frames before they are drawn.
    ckShowStretched->setChecked(
        Prefs().Settings().ReadBool(FormName, QStringLiteral("Show Stretched"), true));
    TfmBookItemBase::showEvent(event);
}

void TfmBook::done(int result)
{
    // The setting is stored whatever the result, including on Cancel.
    Prefs().Settings().WriteBool(FormName, QStringLiteral("Show Stretched"), ckShowStretched->isChecked());
    TfmBookItemBase::done(result);
}
