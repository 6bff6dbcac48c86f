/*
 * TDialogChoices builds one TLookupChoices per pick list on first request and owns it until it is
 * destroyed, so combos over the same list share one model. A TLookupCombo shows such a model as
 * its items and feeds its completer from a separate string list, rebuilt on each edit from the
 * choices' own completion search and shown unfiltered. When a shared list is reset, each combo
 * keeps the text it showed and reselects the row with exactly that text.
 */
#include "edit/frLookupCombo.h"

#include "edit/cLookupChoices.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QListView>
#include <QStringListModel>

namespace {
// Enough to choose from while typing; the drop-down list shows everything.
constexpr int CompletionRows = 50;
}  // namespace

TDialogChoices::TDialogChoices() = default;

// Deletes every choice list it built.
TDialogChoices::~TDialogChoices() { qDeleteAll(FChoices); }

TLookupChoices& TDialogChoices::For(TLookupList& list)
{
    // operator[] inserts a null pointer for a new list, which is then filled; later calls return
    // the same object.
    TLookupChoices*& choices = FChoices[&list];
    if (!choices)
        choices = new TLookupChoices(list);
    return *choices;
}

void TDialogChoices::RefillAll()
{
    for (TLookupChoices* choices : std::as_const(FChoices))
        choices->Refill();
}

TLookupCombo::TLookupCombo(QWidget* parent)
    : QComboBox(parent), FCompleter(new QCompleter(this)), FCompletions(new QStringListModel(this))
{
    setEditable(true);
    // Typed text never becomes an item; the items stay the pick list's rows.
    setInsertPolicy(QComboBox::NoInsert);
    // Measuring every entry of a long list for the width would cost more than the whole dialog.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
    setMaxVisibleItems(15);
    auto* popup = new QListView(this);
    popup->setUniformItemSizes(true);
    setView(popup);
    FCompleter->setModel(FCompletions);
    // TextEdited has already chosen the matches, so the completer shows its list as given instead
    // of filtering it by prefix.
    FCompleter->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    FCompleter->setCaseSensitivity(Qt::CaseInsensitive);
    FCompleter->setMaxVisibleItems(12);
    setCompleter(FCompleter);
    connect(lineEdit(), &QLineEdit::textEdited, this, &TLookupCombo::TextEdited);
}

void TLookupCombo::SetChoices(TLookupChoices& choices)
{
    // The previous list's connections are dropped so its resets no longer touch this combo.
    if (FChoices)
        disconnect(FChoices, nullptr, this, nullptr);
    FChoices = &choices;
    setModel(&choices);
    // A refilled list keeps what each combo shows, by its text.
    connect(&choices, &QAbstractItemModel::modelAboutToBeReset, this, [this] { FKeptText = currentText(); });
    connect(&choices, &QAbstractItemModel::modelReset, this, [this] {
        const int row = FChoices->FindText(FKeptText);
        // FindText's row is used only if its text is exactly the kept text; otherwise the kept
        // text stays as free text.
        if (row >= 0 && FChoices->Text(row) == FKeptText)
            setCurrentIndex(row);
        else
            setEditText(FKeptText);
    });
    setCompleter(FCompleter);  // setModel replaces the completer's model with its own
    FCompleter->setModel(FCompletions);
    setCurrentIndex(-1);
}

void TLookupCombo::ShowEntry(const TLookupItem* entry)
{
    const int row = FChoices ? FChoices->RowOf(entry) : -1;
    setCurrentIndex(row);
    if (row < 0)
        setEditText(QString());
}

void TLookupCombo::TextEdited(const QString& text)
{
    if (!FChoices)
        return;
    QStringList texts;
    for (int row : FChoices->Completions(text, CompletionRows))
        texts << FChoices->Text(row);
    FCompletions->setStringList(texts);
    // No match hides the popup instead of showing an empty one.
    if (texts.isEmpty()) {
        FCompleter->popup()->hide();
        return;
    }
    // An empty prefix lets the completer show every string in its list.
    FCompleter->setCompletionPrefix(QString());
    FCompleter->complete();
}
