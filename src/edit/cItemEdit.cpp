/*
 * Holds the decisions of the item dialogs apart from their widgets. TItemEditSession keeps a copy
 * of the item taken when the dialog opens. Changed writes the dialog's values into a fresh copy
 * through a probing resolver and compares that copy with the backup; only Ok writes into the real
 * item, through a committing resolver. The grid helpers move person and credit rows between the
 * dialog and the item's reference lists. TSectionRows edits the item's own sections list in place,
 * and the remaining helpers parse and format issue numbers, amounts and years.
 */
#include "edit/cItemEdit.h"

#include "app/cFormPlacement.h"
#include "edit/cLookupChoices.h"
#include "model/cDataText.h"
#include "platform/Messenger.h"

#include <QLocale>
#include <QRegularExpression>
#include <limits>

namespace {

// Sections copied without drawing new identities; the copies carry the originals' identities.
void CopySections(const TBookItem& from, TBookItem& to)
{
    to.Sections->FreeAll();
    for (TDataItem* section : *from.Sections) {
        auto copy = section->Clone(&to, to.Sections.get(), false);
        // The clones take back the source IDs, so a backup compares equal to an unchanged item and
        // a restore keeps the identities.
        copy->ID = section->ID;
        to.Sections->Add(copy.release());
    }
}

std::unique_ptr<TDataItem> Copy(TDataItem& item)
{
    auto copy = item.Clone(item.Parent, item.Container, false);
    auto* book = dynamic_cast<TBookItem*>(&item);
    if (book)
        CopySections(*book, static_cast<TBookItem&>(*copy));
    return copy;
}

}  // namespace

TItemEditSession::TItemEditSession(TDataItem& item, int mode) : FItem(item), FMode(mode), FBackup(Copy(item))
{}

TItemEditSession::~TItemEditSession() = default;

bool TItemEditSession::Changed(const TWriter& write) const
{
    auto scratch = Copy(FItem);
    TEntryResolver probe(TEntryResolver::Probe);
    write(*scratch, probe);
    return !scratch->IsEqual(FBackup.get());
}

int TItemEditSession::Ok(const TWriter& write, bool discardUntouchedNew)
{
    // With nothing changed, editing answers mrCancel without writing. Adding does the same only
    // when asked to, so an untouched new item can be dropped.
    if ((FMode == 1 || discardUntouchedNew) && !Changed(write))
        return mrCancel;
    TEntryResolver commit(TEntryResolver::Commit);
    write(FItem, commit);
    return mrOK;
}

bool TItemEditSession::MayCancel(const TWriter& write, bool confirm) const
{
    if (!confirm || !Changed(write))
        return true;
    return Messenger().AskYesNo(ItemCancelQuestion()) == TMessageAnswer::Yes;
}

void TItemEditSession::RestoreSections()
{
    auto* book = dynamic_cast<TBookItem*>(&FItem);
    if (book)
        CopySections(static_cast<const TBookItem&>(*FBackup), *book);
}

QString ItemCancelQuestion()
{
    return QStringLiteral("Are you sure you want to cancel changes made to this item?");
}

// ---------------------------------------------------------------------------------------------------
// Grid rows

TNameRow NameRowFromText(const TLookupChoices& choices, const QString& text)
{
    // The loop runs at most once. The entry is kept only when the found row's text is exactly the
    // typed text; otherwise the row keeps its text and gets no entry.
    for (int row = choices.FindText(text); row >= 0;)
        return {text, choices.Text(row) == text ? choices.Entry(row) : nullptr};
    return {text, nullptr};
}

QList<TNameRow> LoadNameRows(const TLookupItemRefList& references)
{
    QList<TNameRow> rows;
    for (int i = 0; i < references.Count(); ++i)
        rows << TNameRow{references.Entry(i)->DisplayName, references.Entry(i)};
    return rows;
}

namespace {

TLookupItem* RowEntry(const TNameRow& row, TLookupList& list, TEntryResolver& resolver)
{
    // The chosen entry is reused only while its name still matches the row. Once the text has been
    // retyped, the resolver looks the text up in the list instead.
    if (row.Entry && row.Entry->DisplayName == row.Text)
        return row.Entry;
    return resolver.Resolve(list, row.Text);
}

}  // namespace

void SaveNameRows(const QList<TNameRow>& rows, TLookupItemRefList& references, TLookupList& list,
                  TEntryResolver& resolver)
{
    references.Clear();
    for (const TNameRow& row : rows)
        if (TLookupItem* entry = RowEntry(row, list, resolver); entry && references.IndexOf(entry) < 0)
            references.Add(entry);
}

TCreditRows LoadCreditRows(const TCreditList& credits)
{
    TCreditRows rows;
    for (int i = 0; i < credits.Count(); ++i) {
        TCreditItem* credit = credits.Credit(i);
        // Credits without a person get no row, so saving the rows drops them.
        if (!credit->Person)
            continue;
        const TNameRow name{credit->Person->DisplayName, credit->Person};
        if (credit->Role == bfAuthor)
            rows.Authors << name;
        else
            rows.Others << TCreditRow{credit->Role, name};
    }
    return rows;
}

void SaveCreditRows(const TCreditRows& rows, TCreditList& credits, const TRootItem& root,
                    TEntryResolver& resolver)
{
    credits.Clear();
    auto add = [&](qint32 role, const TNameRow& name) {
        TLookupList* list = root.LookupListForFieldID(role);
        // A role with no lookup list, or a name that is empty once control characters are trimmed,
        // gives no credit.
        if (!list || TrimControls(name.Text).isEmpty())
            return;
        credits.AddCredit(role, RowEntry(name, *list, resolver));
    };
    for (const TCreditRow& row : rows.Others)
        add(row.Role, row.Name);
    for (const TNameRow& author : rows.Authors)
        add(bfAuthor, author);
}

QList<const TCreditDataField*> CreditMenuRoles(const TRootItem& root)
{
    QList<const TCreditDataField*> roles;
    const TDataFieldList& fields = root.MetaInfo->Fields;
    for (int i = 0; i < fields.Count(); ++i)
        if (auto* credit = dynamic_cast<const TCreditDataField*>(fields.Field(i));
            credit && credit->CreditGroup == 1)
            roles << credit;
    return roles;
}

// ---------------------------------------------------------------------------------------------------
// Sections

void TSectionRows::Add(const TRunSection& run)
{
    for (;;) {
        // A new section belongs to the item only once its dialog accepted it.
        std::unique_ptr<TDataItem> made = FItem.MainSection->CreateNew(&FItem, FItem.Sections.get());
        auto& section = static_cast<TSection&>(*made);
        // mrNext keeps the section and opens another new one, and mrOK keeps it and stops. Any
        // other result frees the section when `made` goes out of scope.
        const int result = run(section, 0, false, true);
        if (result != mrOK && result != mrNext)
            return;
        FSelected = FItem.Sections->Add(made.release());
        if (result != mrNext)
            return;
    }
}

void TSectionRows::Edit(const TRunSection& run)
{
    if (Count() == 0)
        return;
    if (FSelected < 0)
        FSelected = 0;
    for (;;) {
        // A Next or Previous that cannot move ends the walk, as OK and Cancel do.
        const int result = run(*Section(FSelected), 1, FSelected > 0, FSelected < Count() - 1);
        if (result == mrNext && FSelected < Count() - 1)
            ++FSelected;
        else if (result == mrPrevious && FSelected > 0)
            --FSelected;
        else
            return;
    }
}

void TSectionRows::Remove()
{
    if (FSelected < 0)
        return;
    FItem.Sections->FreeAt(FSelected);
    // The same row number stays selected, or the new last row when the last was removed; with no
    // sections left, Select gets -1 and selects none.
    Select(std::min(FSelected, Count() - 1));
}

void TSectionRows::Swap(int other)
{
    if (FSelected < 0 || other < 0 || other >= Count())
        return;
    TDataItem* moving = FItem.Sections->Items(FSelected);
    FItem.Sections->Put(FSelected, FItem.Sections->Items(other));
    FItem.Sections->Put(other, moving);
    FSelected = other;
}

QStringList TSectionRows::RowTexts(TSection& section)
{
    QStringList authors;
    for (int i = 0; i < section.Credits.Count(); ++i)
        if (TCreditItem* credit = section.Credits.Credit(i); credit->Role == bfAuthor && credit->Person)
            authors << credit->Person->DisplayName;
    QStringList characters;
    const TPersonLookupItemRefList& names = section.Characters();
    for (int i = 0; i < names.Count(); ++i)
        characters << names.Entry(i)->DisplayName;
    return {section.Title, QString::number(section.StartPage), authors.join(QStringLiteral("; ")),
            characters.join(QStringLiteral("; "))};
}

// ---------------------------------------------------------------------------------------------------
// Numbers and amounts

qint32 IssueNrAfterStep(qint64 stepped)
{
    // A step of one either way off NoIssueNr gives 0. Anything below NoIssueNr or above the 32-bit
    // range gives the blank.
    if (stepped == qint64(NoIssueNr) + 1 || stepped == qint64(NoIssueNr) - 1)
        return 0;
    if (stepped < NoIssueNr || stepped > std::numeric_limits<qint32>::max())
        return NoIssueNr;
    return qint32(stepped);
}

// Amounts are kept in ten-thousandths: 150000 shows as 15.00, with the locale's decimal separator.
QString AmountText(TCurrency amount) { return QLocale().toString(double(amount) / 10000.0, 'f', 2); }

std::optional<TCurrency> AmountFromText(const QString& text)
{
    const QString trimmed = TrimControls(text);
    if (trimmed.isEmpty())
        return TCurrency(0);
    bool ok = false;
    double value = QLocale().toDouble(trimmed, &ok);
    if (!ok)
        value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok) {
        // A currency sign or code around the number.
        const TCurrency amount = CurrencyFromText(trimmed);
        // Here a zero result counts as a failure.
        return amount != 0 ? std::optional<TCurrency>(amount) : std::nullopt;
    }
    // What an amount can hold: the 64-bit range in ten-thousandths.
    if (!(value * 10000.0 >= -0x1p63 && value * 10000.0 < 0x1p63))
        return std::nullopt;
    return FloatToCurrency(value);
}

QString AmountError(const QString& fieldName, const QString& text)
{
    return QStringLiteral("\"%1\" is not an amount the field %2 can hold.").arg(text, fieldName);
}

QString YearProblem(const QString& fieldName, const QString& text)
{
    const QString trimmed = TrimControls(text);
    if (trimmed.isEmpty())
        return {};
    // Only 1 to 4 digits pass: 5 and 1234 pass, while -5, 12345 and 19.5 do not.
    static const QRegularExpression year(QStringLiteral("^[0-9]{1,4}$"));
    if (year.match(trimmed).hasMatch())
        return {};
    return QStringLiteral("%1: \"%2\" is not a year.").arg(fieldName, trimmed);
}
