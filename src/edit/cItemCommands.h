#pragma once
// The main window's commands on whole items (add, edit, duplicate, remove) without the window: the
// dialog and the questions come in as callbacks and seams, so tests run each sequence on a bare
// collection. Every command can be undone: books it replaced or removed, with their loan records, are
// kept aside rather than freed, and Undo puts them back where they were.

#include <QList>
#include <QString>
#include <deque>
#include <functional>
#include <memory>

class TDataItem;
class TLoanInfo;
class TRootItem;

// One recorded change of the main list, reversible both ways. Defined in the unit.
class TItemChange;

class TItemCommands {
public:
    // Runs the item dialog on `item` (`editing` false while adding); true when it was accepted.
    using TEditDialog = std::function<bool(TDataItem& item, bool editing)>;
    // Called once every question is answered and before any item is taken out, so that views let go
    // of the rows they show.
    using TRelease = std::function<void()>;

    // What a command did: whether the collection changed (and must be saved) and what to select.
    struct TOutcome {
        bool Changed = false;
        TDataItem* Select = nullptr;
    };

    static constexpr int HistoryDepth = 20;

    explicit TItemCommands(TRootItem& root);
    ~TItemCommands();

    TOutcome Add(const TEditDialog& dialog);
    // Edits a copy that replaces the item on OK; its loan records follow it.
    TOutcome Edit(TDataItem& item, const TEditDialog& dialog);
    TOutcome Duplicate(TDataItem& item);
    // Removes the items after the questions: the first (unless `confirm` is off) about all of them,
    // `namedItem` naming a single one; then one for each item on loan. Books answered No stay.
    TOutcome Remove(const QList<TDataItem*>& items, bool confirm, const TRelease& release);

    // The question asked before removing: one item is named, several are counted.
    static QString RemoveQuestion(const QList<TDataItem*>& items);
    static QString LoanedRemoveQuestion();

    bool CanUndo() const { return !FUndo.empty(); }
    bool CanRedo() const { return !FRedo.empty(); }
    // Takes back the last change (or makes it again), `release` first; the outcome selects what came back.
    TOutcome Undo(const TRelease& release);
    TOutcome Redo(const TRelease& release);
    // Forgets every step, freeing what was kept aside: after any change the steps do not know of.
    void ClearHistory();

private:
    void Record(std::unique_ptr<TItemChange> change);

    TRootItem& FRoot;
    std::deque<std::unique_ptr<TItemChange>> FUndo;
    std::deque<std::unique_ptr<TItemChange>> FRedo;
};
