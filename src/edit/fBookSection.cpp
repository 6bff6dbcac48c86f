/*
 * Provides the dialog for one story, article or chapter of a book, built on TfmSectionItemBase
 * with the same TSectionFields helper the book dialog uses. The helper's controls make up the
 * pages Main, Credits, Original, Plot and Notes; the dialog itself adds only the start page.
 * Loading fills the helper from the section, then shows what the section inherits from its book;
 * saving writes the helper's values and the start page back.
 */
#include "edit/fBookSection.h"

#include "book/cBookData.h"
#include "edit/frEntryGrids.h"
#include "edit/frLookupCombo.h"
#include "edit/frPartialDate.h"
#include "edit/frSectionFields.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <limits>

// The choices object comes from the caller. The book dialog passes its own, so both dialogs share
// the same pick-list choices.
TfmBookSection::TfmBookSection(QWidget* owner, TRootItem& root, TDialogChoices& choices)
    : TfmSectionItemBase(owner, root, choices), edStartPage(new QSpinBox),
      FFields(new TSectionFields(*this, choices))
{
    setObjectName(QStringLiteral("fmBookSection"));
    setWindowTitle(QStringLiteral("Add or Edit Stories, Articles and Chapters"));
    edStartPage->setObjectName(QStringLiteral("edStartPage"));
    // The start page accepts 0 up to the largest qint32.
    edStartPage->setRange(0, std::numeric_limits<qint32>::max());
    edStartPage->setAlignment(Qt::AlignRight);
    edStartPage->setMaximumWidth(100);
    BuildPages();
    connect(FFields->edTitle, &QLineEdit::textChanged, this, &TfmBookSection::UpdateCaption);
    resize(640, 520);
}

void TfmBookSection::BuildPages()
{
    TSectionFields& f = *FFields;
    // Page 0 holds the titles and pages in a form, with the user-defined fields and rating on the
    // left and the authors panel on the right. Both halves take equal width.
    auto* main = new QVBoxLayout(pcMain->widget(0));
    auto* form = new QFormLayout;
    form->addRow(f.Label(bfTitle, f.edTitle), f.edTitle);
    form->addRow(f.Label(bfTitleSort, f.edTitleSort), f.edTitleSort);
    form->addRow(f.Label(bfTitleThe, f.edTitleThe), f.edTitleThe);
    form->addRow(f.Label(bfSubTitle, f.edSubtitle), f.edSubtitle);
    auto* pages = new QHBoxLayout;
    pages->addWidget(edStartPage);
    pages->addSpacing(12);
    pages->addWidget(f.Label(bfPages, f.edPageCount));
    pages->addWidget(f.edPageCount);
    pages->addStretch();
    form->addRow(f.Label(bfStartPage, edStartPage), pages);
    main->addLayout(form);

    auto* user = new QGroupBox(QStringLiteral("User Defined"));
    user->setObjectName(QStringLiteral("gbUserDefined"));
    auto* userForm = new QFormLayout(user);
    userForm->addRow(f.Label(bfUserText1, f.edUserText1), f.edUserText1);
    userForm->addRow(f.Label(bfUserText2, f.edUserText2), f.edUserText2);
    // Unlike the book dialog, the user lookups are placed here as bare combos, not through
    // LookupRow.
    userForm->addRow(f.Label(bfUserLookup1, f.cbUserLookup1), f.cbUserLookup1);
    userForm->addRow(f.Label(bfUserLookup2, f.cbUserLookup2), f.cbUserLookup2);
    auto* lower = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(user);
    left->addWidget(f.RatingGroup());
    left->addStretch();
    lower->addLayout(left, 1);
    auto* authors = new QVBoxLayout;
    authors->addWidget(f.Label(bfAuthor, f.sgAuthors));
    authors->addWidget(f.AuthorsPanel(), 1);
    lower->addLayout(authors, 1);
    main->addLayout(lower, 1);

    // The other pages are appended in this order. The Plot and Notes tabs are later found through
    // their memos' parent pages.
    auto* credits = new QVBoxLayout(AddPage(QStringLiteral("tsCredits"), QStringLiteral("Credits")));
    credits->addWidget(f.CreditsPanel(), 1);
    credits->addWidget(f.CharactersPanel(), 1);
    auto* original = new QVBoxLayout(AddPage(QStringLiteral("tsOriginal"), QStringLiteral("Original")));
    original->addWidget(f.OriginalPage());
    original->addStretch();
    auto* plot = new QVBoxLayout(AddPage(QStringLiteral("tsPlot"), QStringLiteral("Plot")));
    plot->addWidget(f.mmPlot);
    auto* notes = new QVBoxLayout(AddPage(QStringLiteral("tsNotes"), QStringLiteral("Notes")));
    notes->addWidget(f.mmNotes);
}

// Renames the Plot and Notes tabs by finding the page that holds each memo, as the book dialog
// does.
void TfmBookSection::SetFieldCaptions()
{
    FFields->SetFieldCaptions();
    pcMain->setTabText(pcMain->indexOf(FFields->mmPlot->parentWidget()), FieldCaption(bfPlot));
    pcMain->setTabText(pcMain->indexOf(FFields->mmNotes->parentWidget()), FieldCaption(bfNotes));
}

void TfmBookSection::FillLookups() { FFields->FillLookups(); }

void TfmBookSection::LoadControls(TDataItem& item)
{
    auto& section = static_cast<TBookSection&>(item);
    FFields->Load(section);
    // The inherited values come from the section's owning item and are shown after the section's
    // own values are loaded.
    FFields->ShowInherited(section.Item());
    edStartPage->setValue(section.StartPage);
    FocusOnShow = FFields->edTitle;
}

void TfmBookSection::SaveControls(TDataItem& item, TEntryResolver& resolver)
{
    auto& section = static_cast<TBookSection&>(item);
    FFields->Save(section, resolver);
    section.StartPage = edStartPage->value();
}

// Mode 0 gives "Add Story/Article/Chapter: Title"; any other mode gives "Edit …".
void TfmBookSection::UpdateCaption()
{
    setWindowTitle(QStringLiteral("%1 Story/Article/Chapter: %2")
                       .arg(Mode() == 0 ? QStringLiteral("Add") : QStringLiteral("Edit"), FFields->edTitle->text()));
}

QStringList TfmBookSection::Problems() const { return FFields->Problems(); }

void TfmBookSection::EndCellEdits() { FFields->EndCellEdits(); }
