#pragma once
// What the item dialogs decide without their widgets: one run of a dialog on an item (the copy it is
// compared with, OK and Cancel), the rows of the person and credit grids, the section list of an item,
// and the issue number and amount texts.

#include "book/cBookDataBase.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class TEntryResolver;
class TLookupChoices;

// The modal results a section dialog adds to OK and Cancel.
enum TSectionResult { mrNext = 1000, mrPrevious = 1001 };

// One run of an item dialog. The dialog's values reach the item only through `Ok`; comparing them with
// the item as it was opened writes them into a throw-away copy, so Cancel changes nothing, not even a
// pick list or a shared thumbnail.
class TItemEditSession {
public:
    // Writes the dialog's values into an item, resolving typed names through the resolver.
    using TWriter = std::function<void(TDataItem& target, TEntryResolver& resolver)>;

    // `mode`: 0 adding, 1 editing.
    TItemEditSession(TDataItem& item, int mode);
    ~TItemEditSession();

    TDataItem& Item() const { return FItem; }
    int Mode() const { return FMode; }
    const TDataItem& Backup() const { return *FBackup; }

    // Whether the values differ from the item as the dialog found it.
    bool Changed(const TWriter& write) const;
    // OK: mrCancel when editing and nothing changed (also when adding, with `discardUntouchedNew`),
    // else the values are written into the item and the answer is mrOK.
    int Ok(const TWriter& write, bool discardUntouchedNew = false);
    // Cancel: whether the dialog may close. With `confirm` a changed item asks first.
    bool MayCancel(const TWriter& write, bool confirm) const;
    // After a cancel: the item's sections come back as they were (the section list edits them in place).
    void RestoreSections();

private:
    TDataItem& FItem;
    int FMode;
    std::unique_ptr<TDataItem> FBackup;
};

// The question Cancel asks about a changed item.
QString ItemCancelQuestion();

// ---------------------------------------------------------------------------------------------------
// Grid rows

// A row of a person grid: the name shown and the entry chosen for it, if any.
struct TNameRow {
    QString Text;
    TLookupItem* Entry = nullptr;
};

// A row of the credits grid: a role (a credit field ID) and the person's row.
struct TCreditRow {
    qint32 Role = -1;
    TNameRow Name;
};

// What a grid cell keeps when its editor is left: the entry of the row with exactly that text, else none.
TNameRow NameRowFromText(const TLookupChoices& choices, const QString& text);

QList<TNameRow> LoadNameRows(const TLookupItemRefList& references);
// Rebuilds the references from the non-empty rows, in order; typed names are resolved in `list`.
void SaveNameRows(const QList<TNameRow>& rows, TLookupItemRefList& references, TLookupList& list,
                  TEntryResolver& resolver);

// The credits of an item as the dialogs show them: the authors apart, the other credits in order.
struct TCreditRows {
    QList<TNameRow> Authors;
    QList<TCreditRow> Others;
};
TCreditRows LoadCreditRows(const TCreditList& credits);
// Rebuilds the credits: every named row of another role, then every author not already credited as one.
void SaveCreditRows(const TCreditRows& rows, TCreditList& credits, const TRootItem& root,
                    TEntryResolver& resolver);
// The roles the "Add Credit" menu offers: credit group 1, in the order the fields are defined.
QList<const TCreditDataField*> CreditMenuRoles(const TRootItem& root);

// ---------------------------------------------------------------------------------------------------
// The sections of an item

// The "Contents" page of an item dialog: the rows are the item's own sections list, so moving and
// removing act on it at once, and a new section enters it only when its dialog accepts it.
class TSectionRows {
public:
    // Runs the section dialog on a section: mode, Previous enabled, Next enabled; gives mrOK, mrCancel,
    // mrNext or mrPrevious.
    using TRunSection = std::function<int(TSection& section, int mode, bool previous, bool next)>;

    explicit TSectionRows(TBookItem& item) : FItem(item) {}

    int Count() const { return FItem.Sections->Count(); }
    TSection* Section(int row) const { return FItem.Sections->Section(row); }
    int Selected() const { return FSelected; }
    void Select(int row) { FSelected = row >= 0 && row < Count() ? row : -1; }

    bool CanEdit() const { return FSelected >= 0; }
    bool CanMoveUp() const { return FSelected > 0; }
    bool CanMoveDown() const { return FSelected >= 0 && FSelected < Count() - 1; }

    // New sections one after another until the dialog is cancelled or closed with OK.
    void Add(const TRunSection& run);
    // The selected section (the first when none is), walking on with Previous and Next.
    void Edit(const TRunSection& run);
    void Remove();
    void MoveUp() { Swap(FSelected - 1); }
    void MoveDown() { Swap(FSelected + 1); }

    // A row's texts: title, start page, the authors and the characters joined by "; ".
    static QStringList RowTexts(TSection& section);

private:
    void Swap(int other);

    TBookItem& FItem;
    int FSelected = -1;
};

// ---------------------------------------------------------------------------------------------------
// Numbers and amounts

// The issue number after a step of the spin buttons: a step off the blank "none" gives 0.
qint32 IssueNrAfterStep(qint64 stepped);
// An amount with two decimals and the system's decimal separator.
QString AmountText(TCurrency amount);
// A typed amount: empty gives 0; a text that is no amount, or one beyond what an amount can hold,
// gives nothing.
std::optional<TCurrency> AmountFromText(const QString& text);
// What the dialog says about an amount it cannot take.
QString AmountError(const QString& fieldName, const QString& text);

// What is wrong with a year typed for a date, or nothing: a year is a whole number.
QString YearProblem(const QString& fieldName, const QString& text);
