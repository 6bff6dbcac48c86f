#include "edit/cLookupChoices.h"

#include "model/cData.h"
#include "model/cDataText.h"

namespace {

// Every text comparison uses this key: the text after TrimControls, case-folded, so letter case
// does not matter.
QString Folded(const QString& text) { return TrimControls(text).toCaseFolded(); }

bool WordStartsWith(const QString& folded, const QString& part)
{
    // The search starts at position 1, so a match at the very start is not counted here;
    // Completions finds those separately. A match counts only when the character before it is not
    // a letter or digit: "da tos" with "to" matches at 3 after a blank, while "atom" matches only
    // at 1 after 'a' and gives false.
    for (qsizetype at = folded.indexOf(part, 1); at > 0; at = folded.indexOf(part, at + 1))
        if (!folded.at(at - 1).isLetterOrNumber())
            return true;
    return false;
}

}  // namespace

TLookupChoices::TLookupChoices(TLookupList& list, QObject* parent) : QAbstractListModel(parent), FList(list)
{
    Refill();
}

void TLookupChoices::Refill()
{
    // The reset brackets the whole rebuild so that attached views never read rows while the lists
    // are half filled.
    beginResetModel();
    FTexts.clear();
    FEntries.clear();
    FFolded.clear();
    FRowOfFolded.clear();
    FRowOf.clear();
    // The rows follow the list's sort order, and the neighbour check below compares only adjacent
    // rows.
    FList.KeepSorted();
    const int count = FList.Count();
    FTexts.reserve(count);
    FEntries.reserve(count);
    for (int i = 0; i < count; ++i) {
        TLookupItem* entry = FList.Entry(i);
        FEntries << entry;
        FTexts << entry->DisplayName;
    }
    // Neighbours that would look alike are told apart by their sort texts.
    for (int i = 1; i < count; ++i) {
        // Only equal display names in adjacent rows are caught; both rows of such a pair get their
        // sort text appended, so two "Smith" rows become "Smith (X)" and "Smith (Y)", where X and
        // Y are their sort texts.
        if (FEntries.at(i)->DisplayName != FEntries.at(i - 1)->DisplayName)
            continue;
        for (int k : {i - 1, i})
            FTexts[k] =
                QStringLiteral("%1 (%2)").arg(FEntries.at(k)->DisplayName, FEntries.at(k)->GetSortText());
    }
    FFolded.reserve(count);
    for (int i = 0; i < count; ++i) {
        FFolded << Folded(FTexts.at(i));
        FRowOfFolded.insert(FFolded.last(), i);  // the last of equal texts wins; any of them is right
        FRowOf.insert(FEntries.at(i), i);
    }
    endResetModel();
}

int TLookupChoices::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : int(FTexts.size());
}

QVariant TLookupChoices::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= FTexts.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return FTexts.at(index.row());
    return {};
}

int TLookupChoices::FindText(const QString& text) const { return FRowOfFolded.value(Folded(text), -1); }

QList<int> TLookupChoices::Completions(const QString& typed, int limit) const
{
    const QString part = Folded(typed);
    QList<int> rows;
    // An empty typed text would match every row, so it gives none, as does a limit of zero or
    // less.
    if (part.isEmpty() || limit <= 0)
        return rows;
    for (int i = 0; i < FFolded.size() && rows.size() < limit; ++i)
        if (FFolded.at(i).startsWith(part))
            rows << i;
    // The second pass skips rows the first pass already took, so no row appears twice; for "to"
    // over "Tolkien", "Da Tos", "Atom" the result is rows 0 and 1.
    for (int i = 0; i < FFolded.size() && rows.size() < limit; ++i)
        if (!FFolded.at(i).startsWith(part) && WordStartsWith(FFolded.at(i), part))
            rows << i;
    return rows;
}

// ---------------------------------------------------------------------------------------------------

TEntryResolver::~TEntryResolver() { qDeleteAll(FStandIns); }

TLookupItem* TEntryResolver::Resolve(TLookupList& list, const QString& text)
{
    // In Commit mode a new name is added to the list itself.
    if (FMode == Commit)
        return list.FindOrAdd(text);
    const QString trimmed = TrimControls(text);
    if (trimmed.isEmpty())
        return nullptr;
    if (TLookupItem* entry = list.FindByName(trimmed))
        return entry;
    auto* standIn = new TLookupItem(&list, &list);
    standIn->DisplayName = trimmed;
    FStandIns << standIn;
    return standIn;
}

TLookupItem* TEntryResolver::Resolve(const TLookupChoices& choices, const QString& text)
{
    // An exact shown text, including a "Name (sort text)" form, selects its row's entry before any
    // match by name.
    const int row = choices.FindText(text);
    return row >= 0 ? choices.Entry(row) : Resolve(choices.List(), text);
}
