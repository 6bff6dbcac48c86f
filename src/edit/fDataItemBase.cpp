/*
 * Every item dialog goes through Run, which makes a fresh TItemEditSession for the item and then
 * calls the virtual hooks in a fixed order: captions, pick lists, controls, window title. OK and
 * Cancel both hand the session Writer, a callback into SaveControls, and let the session settle
 * the outcome. Previous and Next of a section dialog instead write straight into the item through
 * CommitControls. The book dialog keeps a TSectionRows behind its Contents list and hands it one
 * section dialog for a whole Add or Edit walk, then redraws the list. A section dialog points at
 * the book dialog's choice lists, and the "..." buttons and the list manager refill them after
 * each change.
 */
#include "edit/fDataItemBase.h"

#include "app/cGatherixPrefs.h"
#include "app/dGlobal.h"
#include "app/fFormPlacement.h"
#include "edit/cItemEdit.h"
#include "edit/cLookupChoices.h"
#include "edit/cLookupManager.h"
#include "edit/fLookupItem.h"
#include "edit/fLookupList.h"
#include "edit/frLookupCombo.h"
#include "model/cData.h"
#include "platform/Messenger.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// "Tip": typing a new name is enough; shown until the user turns it off.
void ShowLookupHint(QWidget* owner)
{
    QDialog tip(owner);
    tip.setObjectName(QStringLiteral("fmLookupHint"));
    tip.setWindowTitle(QStringLiteral("Tip"));
    auto* text = new QLabel(
        QStringLiteral("Tip: Adding a new value is also possible by typing it directly into the field. "
                       "It will be added automatically to  the lookup list."));
    text->setWordWrap(true);
    auto* again = new QCheckBox(QStringLiteral("Don't show this message again"));
    again->setObjectName(QStringLiteral("ckDontShowAgain"));
    again->setChecked(true);
    auto* ok = new QPushButton(QStringLiteral("&OK"));
    ok->setObjectName(QStringLiteral("btOK"));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &tip, &QDialog::accept);
    auto* layout = new QVBoxLayout(&tip);
    layout->addWidget(text);
    layout->addWidget(again);
    layout->addWidget(ok, 0, Qt::AlignRight);
    tip.resize(380, 0);
    // Only an OK stores the checkbox. It starts ticked, so a plain OK turns the tip off; closing
    // the tip any other way leaves the preference as it was, and the tip comes back the next time.
    if (ExecModal(tip) == mrOK)
        Prefs().LookupHintShown = again->isChecked();
}

}  // namespace

// FOwnChoices is declared before FChoices, so it already exists when FChoices takes its pointer. A
// dialog that is given choices owns none and only points at them.
TfmDataItemBase::TfmDataItemBase(QWidget* owner, TRootItem& root, TDialogChoices* choices)
    : QDialog(owner), pnRight(new QWidget), btOK(new QPushButton(QStringLiteral("OK"))),
      btCancel(new QPushButton(QStringLiteral("Cancel"))), pcMain(new QTabWidget), sbStatus(new QStatusBar),
      FRoot(root), FOwnChoices(choices ? nullptr : std::make_unique<TDialogChoices>()),
      FChoices(choices ? choices : FOwnChoices.get())
{
    setWindowTitle(QStringLiteral("Edit Data Item"));
    setSizeGripEnabled(false);
    pnRight->setObjectName(QStringLiteral("pnRight"));
    btOK->setObjectName(QStringLiteral("btOK"));
    btCancel->setObjectName(QStringLiteral("btCancel"));
    pcMain->setObjectName(QStringLiteral("pcMain"));
    sbStatus->setObjectName(QStringLiteral("sbStatus"));
    sbStatus->setSizeGripEnabled(true);
    btOK->setDefault(true);
    btOK->setAutoDefault(true);
    // The right column holds OK and Cancel above a stretch; a section dialog inserts Previous and
    // Next between Cancel and the stretch.
    FRightButtons = new QVBoxLayout(pnRight);
    FRightButtons->setContentsMargins(0, 0, 0, 0);
    FRightButtons->addWidget(btOK);
    FRightButtons->addWidget(btCancel);
    FRightButtons->addStretch();

    auto* body = new QHBoxLayout;
    body->addWidget(pcMain, 1);
    body->addWidget(pnRight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 0);
    layout->addLayout(body, 1);
    layout->addWidget(sbStatus);
    // Main is the first page, which Run brings to the front; later AddPage calls with the default
    // position append after it.
    AddPage(QStringLiteral("tsMain"), QStringLiteral("Main"));

    connect(btOK, &QPushButton::clicked, this, &TfmDataItemBase::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, &TfmDataItemBase::btCancelClick);
    // Ctrl+Enter accepts from anywhere, multi-line texts included.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [this] {
            // Return and keypad Enter are separate keys, so both get a shortcut; while OK is
            // disabled the shortcut does nothing.
            if (btOK->isEnabled())
                btOK->click();
        });
    }
}

// Members such as FOwnChoices are destroyed when this body ends, before the QDialog base deletes
// its child widgets, so the pages are deleted here first.
TfmDataItemBase::~TfmDataItemBase()
{
    // The combo boxes go before the choice lists they show.
    delete pcMain;
}

bool TfmDataItemBase::Execute(const std::function<std::unique_ptr<TfmDataItemBase>()>& create,
                              TDataItem& item, int mode)
{
    // The form is destroyed when Execute returns, whatever the result.
    std::unique_ptr<TfmDataItemBase> form = create();
    return form->Run(item, mode) == mrOK;
}

// Needs a session, so only valid once Run has been called.
TDataItem& TfmDataItemBase::Item() const { return FSession->Item(); }

QWidget* TfmDataItemBase::AddPage(const QString& name, const QString& caption, int at)
{
    auto* page = new QWidget;
    page->setObjectName(name);
    // With the default -1, insertTab appends the page at the end.
    pcMain->insertTab(at, page, caption);
    return page;
}

const TDataItem& TfmDataItemBase::Backup() const { return FSession->Backup(); }

QString TfmDataItemBase::FieldCaption(int fieldID) const
{
    // An unknown field ID gives an empty caption. A caption that already has an "&" is returned as
    // it is. Otherwise the "&" goes before the first letter or digit, so "Start Page" becomes
    // "&Start Page" and "(Notes)" becomes "(&Notes)"; a caption with neither stays unchanged.
    const TDataField* field = FRoot.FieldByID(fieldID);
    if (!field)
        return {};
    QString caption = field->GetDisplayName();
    if (caption.contains(QLatin1Char('&')))
        return caption;
    for (qsizetype i = 0; i < caption.size(); ++i)
        if (caption.at(i).isLetterOrNumber())
            return caption.insert(i, QLatin1Char('&'));
    return caption;
}

int TfmDataItemBase::Run(TDataItem& item, int mode)
{
    // The session is made anew on every run, so a section dialog reused across several sections
    // works on the section it was just given. Captions and choice lists are set before
    // LoadControls puts the item's values in.
    FMode = mode;
    FSession = std::make_unique<TItemEditSession>(item, mode);
    SetFieldCaptions();
    FillLookups();
    pcMain->setCurrentIndex(0);
    LoadControls(item);
    UpdateCaption();
    const int result = ExecModal(*this);
    // QDialog::Rejected is turned into mrCancel. Any other code passes through as done() received
    // it, for example mrOK, mrNext or mrPrevious.
    return result == QDialog::Rejected ? int(mrCancel) : result;
}

void TfmDataItemBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The focus is set after the base class has shown the dialog.
    if (FocusOnShow)
        FocusOnShow->setFocus();
}

QWidget* TfmDataItemBase::LookupRow(TLookupCombo* combo, int fieldID)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(combo, 1);
    auto* button = new QToolButton;
    // The button's name comes from the combo's with its first two characters dropped, so "cbGenre"
    // gives "btGenreEdit".
    button->setObjectName(QStringLiteral("bt") + combo->objectName().mid(2) + QStringLiteral("Edit"));
    button->setText(QStringLiteral("..."));
    button->setToolTip(QStringLiteral("Edit or add the entry"));
    // NoFocus keeps the button out of the Tab order.
    button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(button);
    connect(button, &QToolButton::clicked, this, [this, combo, fieldID] {
        // When the edit or add was cancelled, the combo is left as it was.
        if (TLookupItem* entry = EditOrAddEntry(fieldID, combo->currentText()))
            combo->ShowEntry(entry);
    });
    return row;
}

TLookupItem* TfmDataItemBase::EditOrAddEntry(int fieldID, const QString& text)
{
    const TDataField* field = FRoot.FieldByID(fieldID);
    TLookupList* list = FRoot.LookupListForFieldID(fieldID);
    // Without a known field or a pick list for it, there is nothing to edit.
    if (!field || !list)
        return nullptr;
    TLookupChoices& choices = Choices().For(*list);
    // A negative row means the text names no entry yet, which makes this an add.
    const int row = choices.FindText(text);
    // The tip appears only on the add path, and only while the preference has not turned it off.
    if (row < 0 && !Prefs().LookupHintShown)
        ShowLookupHint(this);
    const QString name = field->GetDisplayNamePlain();
    if (row >= 0) {
        TLookupItem* entry = choices.Entry(row);
        if (!EditLookupItem(this, field, *entry, QStringLiteral("Edit ") + name, *list))
            return nullptr;
        // After a change, every choice list of the dialog is refilled and the notifier reports it,
        // so combos that show the entry get its new name.
        Choices().RefillAll();
        TLookupListNotifier::Changed();
        return entry;
    }
    // The new entry is created inside the list and named from the typed text without outer spaces.
    // If its dialog is cancelled, it is freed from the list again, so a cancelled add leaves the
    // list unchanged.
    auto* entry = static_cast<TLookupItem*>(list->NewItem());
    entry->DisplayName = text.trimmed();
    entry->ParseDisplayName();
    if (!EditLookupItem(this, field, *entry, QStringLiteral("Add ") + name, *list)) {
        list->FreeAt(list->IndexOf(entry));
        return nullptr;
    }
    Choices().RefillAll();
    TLookupListNotifier::Changed();
    return entry;
}

void TfmDataItemBase::ManageList(int fieldID)
{
    // Open cell edits end first, so their text is part of the item before the manager may re-point
    // entries in it.
    EndCellEdits();
    TLookupListInfo* record = FRoot.MetaInfo->LookupLists.FindByFieldID(fieldID);
    // A merge re-points the item being edited and the copy it is compared with as well.
    if (!record
        || !TfmLookupListBase::ManageLookupList(this, FRoot, record,
                                                {&FSession->Item(), const_cast<TDataItem*>(&Backup())}))
        return;
    // Only when the manager reports a change are the choice lists refilled and ListsChanged
    // called.
    Choices().RefillAll();
    ListsChanged();
}

void TfmDataItemBase::UpdateCaption()
{
    // Mode 1 is editing; any other mode gets the adding title.
    setWindowTitle(FMode == 1 ? QStringLiteral("Edit Item") : QStringLiteral("Add Item"));
}

std::function<void(TDataItem&, TEntryResolver&)> TfmDataItemBase::Writer()
{
    // The callback holds this dialog, so it may only be called while the dialog exists. It writes
    // into whichever item the session passes it.
    return [this](TDataItem& target, TEntryResolver& resolver) { SaveControls(target, resolver); };
}

void TfmDataItemBase::CommitControls()
{
    // A resolver of Commit kind is made for this one write; Committed follows just as after an
    // accepted OK.
    TEntryResolver commit(TEntryResolver::Commit);
    SaveControls(Item(), commit);
    Committed(Item());
}

bool TfmDataItemBase::ReadyToClose()
{
    EndCellEdits();
    const QStringList problems = Problems();
    // All problems appear in one message, one per line, and the dialog stays open while there are
    // any.
    if (!problems.isEmpty())
        Messenger().ShowError(problems.join(QLatin1Char('\n')));
    return problems.isEmpty();
}

void TfmDataItemBase::btOKClick()
{
    if (!ReadyToClose())
        return;
    // The session gets the writer and whether an untouched new item is dropped, and it decides the
    // result. Committed runs only for mrOK, but the dialog closes with whatever code came back.
    const int result = FSession->Ok(Writer(), DiscardUntouchedNew());
    if (result == mrOK)
        Committed(Item());
    done(result);
}

void TfmDataItemBase::btCancelClick()
{
    EndCellEdits();
    // A dialog closed before any Run has no session, so it closes without asking.
    if (!FSession) {
        done(mrCancel);
        return;
    }
    // When MayCancel refuses, the dialog stays open; otherwise the sections are restored before it
    // closes.
    if (!FSession->MayCancel(Writer(), Prefs().ConfirmItemCancel))
        return;
    FSession->RestoreSections();
    done(mrCancel);
}

// ---------------------------------------------------------------------------------------------------

TfmBookItemBase::TfmBookItemBase(QWidget* owner, TRootItem& root, const QString& contentsCaption)
    : TfmDataItemBase(owner, root), tsSections(AddPage(QStringLiteral("tsSections"), contentsCaption)),
      tbSections(new QToolBar), lvSections(new QTreeWidget)
{
    tbSections->setObjectName(QStringLiteral("tbSections"));
    tbSections->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Each action goes on both the toolbar and the list. With the WidgetWithChildrenShortcut
    // context, Insert, F2, Delete and the Ctrl+arrow moves act only while one of those has the
    // focus, so Delete typed in a field on another page does not remove a section.
    auto action = [&](const char* name, const char* caption, const char* hint, const QKeySequence& keys,
                      void (TfmBookItemBase::*slot)()) {
        QAction* made = tbSections->addAction(QString::fromLatin1(caption), this, slot);
        made->setObjectName(QString::fromLatin1(name));
        made->setToolTip(QString::fromLatin1(hint));
        made->setShortcut(keys);
        made->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        lvSections->addAction(made);
        return made;
    };
    acAddSection = action("acAddSection", "Add", "Add Story/Article", QKeySequence(Qt::Key_Insert),
                          &TfmBookItemBase::acAddSectionExecute);
    acEditSection = action("acEditSection", "Edit", "Edit Story/Article", QKeySequence(Qt::Key_F2),
                           &TfmBookItemBase::acEditSectionExecute);
    acRemoveSection = action("acRemoveSection", "Remove", "Remove Story/Article",
                             QKeySequence(Qt::Key_Delete), &TfmBookItemBase::acRemoveSectionExecute);
    tbSections->addSeparator();
    acMoveUp = action("acMoveUp", "Move Up", "Move Up", QKeySequence(Qt::CTRL | Qt::Key_Up),
                      &TfmBookItemBase::acMoveUpExecute);
    acMoveDown = action("acMoveDown", "Move Down", "Move Down", QKeySequence(Qt::CTRL | Qt::Key_Down),
                        &TfmBookItemBase::acMoveDownExecute);
    for (QAction* each : {acAddSection, acEditSection, acRemoveSection, acMoveUp, acMoveDown})
        each->setProperty("category", QStringLiteral("Section"));

    lvSections->setObjectName(QStringLiteral("lvSections"));
    lvSections->setRootIsDecorated(false);
    lvSections->setUniformRowHeights(true);
    lvSections->setAllColumnsShowFocus(true);
    lvSections->setSelectionMode(QAbstractItemView::SingleSelection);
    lvSections->setHeaderLabels({QStringLiteral("Title"), QStringLiteral("Start Page"),
                                 QStringLiteral("Credits"), QStringLiteral("Characters")});
    // Title takes the spare width; the other three columns keep fixed widths of 70, 150 and 150
    // pixels.
    lvSections->header()->setStretchLastSection(false);
    lvSections->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (const auto& [column, width] : {std::pair{1, 70}, {2, 150}, {3, 150}})
        lvSections->setColumnWidth(column, width);
    // The list's current row becomes FRows' selection, which Remove and the moves act on; before
    // LoadSections there is no FRows, and only the actions are updated.
    connect(lvSections, &QTreeWidget::currentItemChanged, this, [this] {
        if (FRows)
            FRows->Select(lvSections->currentIndex().row());
        UpdateSectionActions();
    });
    connect(lvSections, &QTreeWidget::itemActivated, this, [this] { acEditSectionExecute(); });

    auto* layout = new QVBoxLayout(tsSections);
    layout->addWidget(tbSections);
    layout->addWidget(lvSections, 1);
}

TfmBookItemBase::~TfmBookItemBase() = default;

void TfmBookItemBase::LoadSections(TBookItem& item, int selected)
{
    // A new TSectionRows over this item replaces any earlier one.
    FRows = std::make_unique<TSectionRows>(item);
    FRows->Select(selected);
    ShowSections();
}

void TfmBookItemBase::ShowSections()
{
    // Signals are blocked while the list is rebuilt, so clearing it and setting the current row do
    // not write back into FRows' selection. That is why the actions are updated explicitly at the
    // end.
    const QSignalBlocker blocker(lvSections);
    lvSections->clear();
    for (int row = 0; row < FRows->Count(); ++row) {
        lvSections->addTopLevelItem(new QTreeWidgetItem);
        UpdateSectionRow(row);
    }
    // A negative selection leaves no row current.
    if (FRows->Selected() >= 0)
        lvSections->setCurrentItem(lvSections->topLevelItem(FRows->Selected()));
    UpdateSectionActions();
}

void TfmBookItemBase::UpdateSectionRow(int row)
{
    QTreeWidgetItem* line = lvSections->topLevelItem(row);
    const QStringList texts = TSectionRows::RowTexts(*FRows->Section(row));
    for (int column = 0; column < texts.size(); ++column)
        line->setText(column, texts.at(column));
    // Column 1 holds the start page and is right-aligned like a number.
    line->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
}

void TfmBookItemBase::UpdateSectionActions()
{
    const bool rows = FRows != nullptr;
    // Edit and Remove both follow CanEdit; Add is left enabled here.
    acEditSection->setEnabled(rows && FRows->CanEdit());
    acRemoveSection->setEnabled(rows && FRows->CanEdit());
    acMoveUp->setEnabled(rows && FRows->CanMoveUp());
    acMoveDown->setEnabled(rows && FRows->CanMoveDown());
}

void TfmBookItemBase::RunSections(bool adding)
{
    // One section dialog serves the whole walk. FRows calls run for each section it visits, with
    // the mode and whether Previous and Next are available, and gets the dialog's result back. The
    // dialog is destroyed when this method ends.
    std::unique_ptr<TfmSectionItemBase> dialog = CreateSectionDialog();
    const auto run = [&dialog](TSection& section, int mode, bool previous, bool next) {
        return dialog->RunSection(section, mode, previous, next);
    };
    if (adding)
        FRows->Add(run);
    else
        FRows->Edit(run);
    // The list is rebuilt from FRows and gets the focus back, so the section shortcuts work again
    // right away.
    ShowSections();
    lvSections->setFocus();
}

void TfmBookItemBase::acAddSectionExecute() { RunSections(true); }

void TfmBookItemBase::acEditSectionExecute()
{
    // With no sections there is nothing to edit.
    if (FRows->Count() > 0)
        RunSections(false);
}

void TfmBookItemBase::acRemoveSectionExecute()
{
    FRows->Remove();
    ShowSections();
}

void TfmBookItemBase::acMoveUpExecute()
{
    FRows->MoveUp();
    ShowSections();
}

void TfmBookItemBase::acMoveDownExecute()
{
    FRows->MoveDown();
    ShowSections();
}

// ---------------------------------------------------------------------------------------------------

TfmSectionItemBase::TfmSectionItemBase(QWidget* owner, TRootItem& root, TDialogChoices& choices)
    : TfmDataItemBase(owner, root, &choices), btPrevious(new QPushButton(QStringLiteral("&Previous"))),
      btNext(new QPushButton(QStringLiteral("&Next")))
{
    // In a section dialog OK becomes Done and loses the default role to Next.
    btOK->setText(QStringLiteral("&Done"));
    btOK->setDefault(false);
    btOK->setAutoDefault(false);
    btPrevious->setObjectName(QStringLiteral("btPrevious"));
    btNext->setObjectName(QStringLiteral("btNext"));
    btNext->setDefault(true);
    // Indices 2 and 3 put Previous and Next below Cancel and above the stretch.
    FRightButtons->insertWidget(2, btPrevious);
    FRightButtons->insertWidget(3, btNext);
    connect(btPrevious, &QPushButton::clicked, this, &TfmSectionItemBase::btPreviousClick);
    connect(btNext, &QPushButton::clicked, this, &TfmSectionItemBase::btNextClick);
}

int TfmSectionItemBase::RunSection(TSection& section, int mode, bool previous, bool next)
{
    // Next is the default button only when there is a next section to go to.
    btPrevious->setEnabled(previous);
    btNext->setEnabled(next);
    btNext->setDefault(next);
    return Run(section, mode);
}

void TfmSectionItemBase::btPreviousClick()
{
    if (!ReadyToClose())
        return;
    // The controls are written into the section at once, without the untouched-new check that OK
    // makes, before this run ends with the direction of the walk.
    CommitControls();
    done(mrPrevious);
}

void TfmSectionItemBase::btNextClick()
{
    if (!ReadyToClose())
        return;
    CommitControls();
    done(mrNext);
}
