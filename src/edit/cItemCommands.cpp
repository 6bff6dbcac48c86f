#include "edit/cItemCommands.h"

#include "model/cData.h"
#include "platform/Messenger.h"

#include <algorithm>

// An item taken out of the main list (or put in), with its place and its loan records.
struct TKeptItem {
    TDataItem* Item = nullptr;
    int Position = 0;
    // The loan records taken out with it, by their places in the loan list, ascending.
    QList<std::pair<int, TLoanInfo*>> Loans;
};

class TItemChange {
public:
    TItemChange(TRootItem& root, QList<TKeptItem> out, QList<TKeptItem> in, qint64 idsBefore, qint32 indexBefore)
        : FRoot(root), FOut(std::move(out)), FIn(std::move(in)), FIDs{idsBefore, root.NextID},
          FIndexes{indexBefore, root.NextIndex}
    {}
    ~TItemChange()
    {
        // What is kept aside belongs to this step: the items it took out while done, or put in while undone.
        for (const TKeptItem& kept : FDone ? FOut : FIn) {
            for (const auto& loan : kept.Loans)
                delete loan.second;
            delete kept.Item;
        }
    }

    // Undone: the items put in leave, the items taken out come back; done again: the other way round.
    TDataItem* Apply(bool undo)
    {
        QList<TKeptItem>& leaving = undo ? FIn : FOut;
        QList<TKeptItem>& coming = undo ? FOut : FIn;
        TakeOut(leaving);
        PutIn(coming);
        if (FSwap)
            FRoot.Loans->ReplaceItem(leaving.first().Item, coming.first().Item);
        FRoot.NextID = undo ? FIDs.first : FIDs.second;
        FRoot.NextIndex = undo ? FIndexes.first : FIndexes.second;
        FDone = !undo;
        return coming.isEmpty() ? nullptr : coming.first().Item;
    }

    // One item replaced by another: its loan records follow whichever of the two is in the list.
    void SetSwap(bool swap) { FSwap = swap; }

private:
    void TakeOut(QList<TKeptItem>& items)
    {
        // From the back, so the recorded places stay right.
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            TKeptItem& kept = *it;
            kept.Position = FRoot.Items->IndexOf(kept.Item);
            FRoot.Items->Delete(kept.Position);
            if (FSwap)
                continue;
            kept.Loans.clear();
            for (int i = 0; i < FRoot.Loans->Count(); ++i)
                if (FRoot.Loans->Loan(i)->Item == kept.Item)
                    kept.Loans << std::pair{i, FRoot.Loans->Loan(i)};
            for (auto loan = kept.Loans.rbegin(); loan != kept.Loans.rend(); ++loan)
                FRoot.Loans->Delete(loan->first);
        }
    }

    void PutIn(QList<TKeptItem>& items)
    {
        QList<TKeptItem*> ordered;
        for (TKeptItem& kept : items)
            ordered << &kept;
        std::sort(ordered.begin(), ordered.end(), [](auto* a, auto* b) { return a->Position < b->Position; });
        for (TKeptItem* kept : ordered) {
            InsertAt(*FRoot.Items, kept->Item, kept->Position);
            for (const auto& loan : kept->Loans)
                InsertAt(*FRoot.Loans, loan.second, loan.first);
        }
    }

    static void InsertAt(TDataRefList& list, TDataItem* item, int position)
    {
        if (position >= list.Count()) {
            list.TDataRefList::Add(item);
            return;
        }
        list.TDataRefList::Insert(item, list.Items(position));
    }

    TRootItem& FRoot;
    QList<TKeptItem> FOut;  // taken out of the list by the command
    QList<TKeptItem> FIn;   // put into the list by the command
    std::pair<qint64, qint64> FIDs;
    std::pair<qint32, qint32> FIndexes;
    bool FDone = true;
    bool FSwap = false;
};

TItemCommands::TItemCommands(TRootItem& root) : FRoot(root) {}

TItemCommands::~TItemCommands() = default;

void TItemCommands::Record(std::unique_ptr<TItemChange> change)
{
    FRedo.clear();
    FUndo.push_back(std::move(change));
    while (FUndo.size() > HistoryDepth)
        FUndo.pop_front();
}

void TItemCommands::ClearHistory()
{
    FUndo.clear();
    FRedo.clear();
}

TItemCommands::TOutcome TItemCommands::Add(const TEditDialog& dialog)
{
    const qint64 ids = FRoot.NextID;
    const qint32 index = FRoot.NextIndex;
    TDataItem* item = FRoot.Items->NewItem();
    item->ApplyDefaults();
    FRoot.Items->AssignNextIndex(item);
    if (!dialog(*item, false)) {
        FRoot.Items->FreeAt(FRoot.Items->IndexOf(item));
        FRoot.NextID = ids;
        return {};
    }
    FRoot.IncNextIndex();
    Record(std::make_unique<TItemChange>(FRoot, QList<TKeptItem>{},
                                         QList<TKeptItem>{{item, FRoot.Items->IndexOf(item), {}}}, ids, index));
    return {true, item};
}

TItemCommands::TOutcome TItemCommands::Edit(TDataItem& item, const TEditDialog& dialog)
{
    std::unique_ptr<TDataItem> copy = item.Clone(item.Parent, item.Container, true);
    // Taken after the copy: an item that had no identity yet has just been given one, for good.
    const qint64 ids = FRoot.NextID;
    if (!dialog(*copy, true))
        return {};
    const int position = FRoot.Items->IndexOf(&item);
    TDataItem* edited = copy.release();
    FRoot.Items->Put(position, edited);
    FRoot.Loans->ReplaceItem(&item, edited);
    edited->CurrentLoan = item.CurrentLoan;
    auto change = std::make_unique<TItemChange>(FRoot, QList<TKeptItem>{{&item, position, {}}},
                                                QList<TKeptItem>{{edited, position, {}}}, ids, FRoot.NextIndex);
    change->SetSwap(true);
    Record(std::move(change));
    return {true, edited};
}

TItemCommands::TOutcome TItemCommands::Duplicate(TDataItem& item)
{
    const qint64 ids = FRoot.NextID;
    const qint32 index = FRoot.NextIndex;
    std::unique_ptr<TDataItem> copy = item.Clone(item.Parent, item.Container, false);
    copy->CurrentLoan = nullptr;
    FRoot.Items->AssignNextIndex(copy.get());
    TDataItem* made = copy.release();
    FRoot.Items->Add(made);
    FRoot.IncNextIndex();
    item.CopyThumbnailTo(made);
    made->GetID();
    Record(std::make_unique<TItemChange>(FRoot, QList<TKeptItem>{},
                                         QList<TKeptItem>{{made, FRoot.Items->IndexOf(made), {}}}, ids, index));
    return {true, made};
}

QString TItemCommands::RemoveQuestion(const QList<TDataItem*>& items)
{
    if (items.size() == 1)
        return QStringLiteral("Are you sure you want to remove\r\n\"%1\" ?").arg(items.first()->GetDisplayText());
    return QStringLiteral("Are you sure you want to remove the %1 selected items ?").arg(items.size());
}

QString TItemCommands::LoanedRemoveQuestion()
{
    return QStringLiteral("This item is loaned. Are you sure you want to remove it?");
}

TItemCommands::TOutcome TItemCommands::Remove(const QList<TDataItem*>& items, bool confirm, const TRelease& release)
{
    if (items.isEmpty())
        return {};
    if (confirm && Messenger().AskYesNo(RemoveQuestion(items)) != TMessageAnswer::Yes)
        return {};
    // Every question first: a question lets the views repaint, so nothing may be freed before the last.
    QList<TKeptItem> leaving;
    for (TDataItem* item : items) {
        if (item->CurrentLoan && Messenger().AskYesNo(LoanedRemoveQuestion()) != TMessageAnswer::Yes)
            continue;
        leaving << TKeptItem{item, FRoot.Items->IndexOf(item), {}};
    }
    if (release)
        release();
    if (leaving.isEmpty())
        return {true, nullptr};
    std::sort(leaving.begin(), leaving.end(), [](const auto& a, const auto& b) { return a.Position < b.Position; });
    auto change = std::make_unique<TItemChange>(FRoot, leaving, QList<TKeptItem>{}, FRoot.NextID, FRoot.NextIndex);
    change->Apply(false);
    Record(std::move(change));
    return {true, nullptr};
}

TItemCommands::TOutcome TItemCommands::Undo(const TRelease& release)
{
    if (FUndo.empty())
        return {};
    if (release)
        release();
    std::unique_ptr<TItemChange> change = std::move(FUndo.back());
    FUndo.pop_back();
    TDataItem* selected = change->Apply(true);
    FRedo.push_back(std::move(change));
    return {true, selected};
}

TItemCommands::TOutcome TItemCommands::Redo(const TRelease& release)
{
    if (FRedo.empty())
        return {};
    if (release)
        release();
    std::unique_ptr<TItemChange> change = std::move(FRedo.back());
    FRedo.pop_back();
    TDataItem* selected = change->Apply(false);
    FUndo.push_back(std::move(change));
    return {true, selected};
}
