// The pick-list manager and the entry editors without their windows: usage from every holder, remove,
// select unused, merge, the settings it keeps, the editors' rules and the duplicate finder.

#include "EditFixture.h"
#include "QtPrinters.h"
#include "edit/cLookupManager.h"
#include "model/cData_FieldRefs.h"
#include "platform/SettingsStore.h"

#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Fixture for the pick-list manager. Root, Entry, List, NewBook, NewSection and Lend come from
// EditTest. Each test builds its entries and holders first, then calls Open so that the manager
// counts them.
class ManagerTest : public EditTest {
protected:
    // Built over the fixture's root. This works because the EditTest base, which holds Root, is
    // constructed before this member.
    TLookupManager Manager{*Root};

    // Precondition: the field ID must have a lookup-list record, because the FindByFieldID result
    // is dereferenced without a check.
    TLookupListInfo& Record(int fieldID) const { return *Root->MetaInfo->LookupLists.FindByFieldID(fieldID); }
    // Reads the count the manager worked out at its last Open or Recount. It is not updated live,
    // as RefreshCountsAgain shows.
    int Used(TLookupItem* entry) const { return entry->UsageCount; }
};

TEST_F(ManagerTest, UsageCountsEveryHolderAndGuardsRemoval)
{
    TBook* book = NewBook("Book");
    TLookupItem* byBook = Entry("Author", "Book Author");
    TLookupItem* bySection = Entry("Author", "Section Author");
    TLookupItem* asGhost = Entry("Author", "Ghost Writer");
    TLookupItem* unused = Entry("Author", "Nobody");
    book->Main().Credits.AddCredit(bfAuthor, byBook);
    book->Main().Credits.AddCredit(bfGhostwriter, asGhost);
    NewSection(book, "Story")->Credits.AddCredit(bfAuthor, bySection);
    // Open counts every holder in one pass. That covers the book's main credits, section credits,
    // and every role the Author list serves: author and ghostwriter here.
    Manager.Open(Record(bfAuthor));
    EXPECT_EQ(Used(byBook), 1);
    EXPECT_EQ(Used(bySection), 1) << "sections count as use";
    EXPECT_EQ(Used(asGhost), 1) << "every role the list serves";
    EXPECT_EQ(Used(unused), 0);
    // UnusedRows gives row indexes, not entries. Only "Nobody" has a count of 0, so the list holds
    // just its row.
    EXPECT_EQ(Manager.UnusedRows(), QList<int>{Manager.RowOf(unused)});

    QStringList refusals;
    // Remove takes a batch and calls the callback once for each entry it refuses. Here it reports
    // true even though one of the two entries was refused.
    const bool removed = Manager.Remove({bySection, unused}, [&](const QString& text) { refusals << text; });
    EXPECT_TRUE(removed);
    // The refusal text breaks its lines with \r\n and names the entry in quotes.
    EXPECT_EQ(refusals,
              QStringList{"The item\r\n\"Section Author\"\r\ncannot be removed because it is still in use. "
                          "Use the Merge function to merge this item with another item."});
    EXPECT_EQ(List("Author").FindByName("Nobody"), nullptr);
    EXPECT_NE(List("Author").FindByName("Section Author"), nullptr);
    // Empty afterwards: "Nobody" is gone, and the refused entry still has its count of 1.
    EXPECT_TRUE(Manager.UnusedRows().isEmpty());

    // Frequencies are held by series, borrowers by loan records, returned ones too.
    TLookupItem* monthly = Entry("Frequency", "Monthly");
    // A series entry holds its frequency through a pointer, and Open(Frequency) counts that
    // pointer as a use.
    static_cast<TSeriesLookupItem*>(Entry("Series", "Analog"))->Frequency = monthly;
    Manager.Open(Record(bfFrequency));
    EXPECT_EQ(Used(monthly), 1);
    // The first loan is marked returned by giving it a ReturnDate and clearing the book's
    // CurrentLoan. The book then no longer holds it as current, yet the loan record still counts.
    TLoanInfo* returned = Lend(book);
    returned->ReturnDate = 45010;
    book->CurrentLoan = nullptr;
    TLoanInfo* current = Lend(NewBook("Lent"));
    Manager.Open(Record(fiLoanedTo));
    // Both loans must name the same borrower entry, or the count of 2 below would be split across
    // two entries.
    ASSERT_EQ(returned->LoanedTo, current->LoanedTo);
    EXPECT_EQ(Used(current->LoanedTo), 2) << "a returned loan and a current one, each once";
}

TEST_F(ManagerTest, MergingReachesEveryRoleAndSectionAndSurvivesASave)
{
    TBook* book = NewBook("Book");
    TLookupItem* target = Entry("Author", "J. R. R. Tolkien");
    TLookupItem* twin = Entry("Author", "Tolkien, J.R.R.");
    book->Main().Credits.AddCredit(bfAuthor, twin);
    book->Main().Credits.AddCredit(bfForewordAuthor, twin);
    NewSection(book, "Story")->Credits.AddCredit(bfGhostwriter, twin);
    Manager.Open(Record(bfAuthor));
    // The twin goes into the merge list. CanMergeTo then refuses any entry that is in that list,
    // including the twin itself.
    Manager.AddToMerge({twin});
    EXPECT_FALSE(Manager.CanMergeTo(twin)) << "not into an entry of the merge list";
    ASSERT_TRUE(Manager.CanMergeTo(target));
    // With one twin in the merge list, the effect on this target comes out as the pair (1, 1).
    EXPECT_EQ(Manager.MergeEffect(target), std::make_pair(1, 1));
    Manager.MergeTo(target);
    EXPECT_TRUE(Manager.Changed);
    // 3 = the twin's author credit + its foreword credit on the main part + its ghostwriter credit
    // in the section. Each is moved to the target and counted once.
    EXPECT_EQ(Used(target), 3);
    // A finished merge empties the merge list, so the next merge starts fresh.
    EXPECT_TRUE(Manager.MergeList().isEmpty());

    // A round trip through SaveToBytes and LoadFromBytes into a fresh root shows that the stored
    // references changed, not just the counts in memory.
    auto reloaded = TRootItem::New<TBookRoot>();
    reloaded->LoadFromBytes(Root->SaveToBytes(), "merged");
    TBook* loaded = reloaded->Books().Book(0);
    // One author is left, so the twin was removed from the list as part of the merge.
    EXPECT_EQ(reloaded->List("Author")->Count(), 1);
    for (int role : {bfAuthor, bfForewordAuthor})
        EXPECT_EQ(loaded->Main().Credits.FirstPerson(role)->DisplayName, "J. R. R. Tolkien");
    EXPECT_EQ(loaded->Sections->Section(0)->Credits.FirstPerson(bfGhostwriter)->DisplayName,
              "J. R. R. Tolkien");

    TLookupItem* weekly = Entry("Frequency", "Weekly");
    TLookupItem* monthly = Entry("Frequency", "Monthly");
    auto* series = static_cast<TSeriesLookupItem*>(Entry("Series", "Analog"));
    series->Frequency = weekly;
    Manager.Open(Record(bfFrequency));
    Manager.AddToMerge({weekly});
    // Merging in the Frequency list rewrites the series' Frequency pointer before the merged entry
    // is deleted.
    Manager.MergeTo(monthly);
    EXPECT_EQ(series->Frequency, monthly);
    EXPECT_EQ(List("Frequency").FindByName("Weekly"), nullptr);
}

TEST_F(ManagerTest, RowsSortByTheClickedColumnAndTypeAheadFindsThem)
{
    // The entries are inserted out of order and in mixed case, so the default order below must
    // come from sorting.
    for (const char* name : {"Charlie", "alpha", "Bravo"})
        Entry("Format", name);
    Manager.Open(Record(bfFormat));
    auto names = [&] {
        QStringList found;
        for (int row = 0; row < Manager.RowCount(); ++row)
            found << Manager.Row(row)->DisplayName;
        // The filter keeps only these three names, so other Format entries the root may already
        // hold do not affect the comparison.
        return found.filter(QRegularExpression("^(alpha|Bravo|Charlie)$"));
    };
    // The default order is ascending and ignores case: "alpha" comes before "Bravo".
    EXPECT_EQ(names(), (QStringList{"alpha", "Bravo", "Charlie"}));
    // Column 0 is already the sort column, so choosing it again reverses the order.
    Manager.SortByColumn(0);
    EXPECT_EQ(names(), (QStringList{"Charlie", "Bravo", "alpha"})) << "the sort column again reverses";
    // FindRow matches a prefix regardless of case: "BR" finds "Bravo". No match gives -1.
    EXPECT_EQ(Manager.Row(Manager.FindRow("BR"))->DisplayName, "Bravo");
    EXPECT_EQ(Manager.FindRow("zz"), -1);
    // CountText counts the whole Format list, not just the three names filtered above.
    EXPECT_EQ(Manager.CountText(), QStringLiteral("%1 items").arg(List("Format").Count()));
}

TEST_F(ManagerTest, ListNamesKeysAndWidthsGoThroughTheSettings)
{
    QTemporaryDir dir;
    TSettingsStore settings(dir.filePath("s.reg"));
    // RecordWithKey looks up a list record by its ID. A key that matches no record falls back to
    // row 0.
    EXPECT_EQ(Manager.RecordWithKey(Record(bfAuthor).ID), &Record(bfAuthor));
    EXPECT_EQ(Manager.RecordWithKey(987654), Root->MetaInfo->LookupLists.Row(0))
        << "a missing key opens the first";
    // The user name carries quotes, a closing bracket and a backslash. ListName must pass them
    // through unchanged.
    Root->FieldByID(bfPublicationYear)->SetUserName("Year \"printed\"] \\ here");
    Manager.Open(Record(bfPublicationYear));
    EXPECT_TRUE(Manager.ListName().contains("Year \"printed\"] \\ here"));
    // The width is saved, the store is written to disk, the width is changed in memory, and then
    // it is loaded from a new store opened on the same file. So 222 can only have come from the
    // file.
    Manager.Columns().Column(0)->Width = 222;
    Manager.SaveWidths(settings);
    ASSERT_TRUE(settings.Save());
    Manager.Columns().Column(0)->Width = 100;
    TSettingsStore again(dir.filePath("s.reg"));
    Manager.LoadWidths(again);
    EXPECT_EQ(Manager.Columns().Column(0)->Width, 222);
}

TEST_F(ManagerTest, DuplicateKeysMeetAcrossSpellings)
{
    struct Case {
        QString A, B;
        bool Same;
    };
    // These pairs should match: the same name in another order, with other punctuation, spacing,
    // case or accents, or with a leading article moved to the end. Initials against a bare
    // surname, and different first names, must stay apart.
    for (const Case& c : {Case{"Tolkien, J.R.R.", "J. R. R. Tolkien", true},
                          {"J.R.R. Tolkien", "tolkien j r r", true},
                          {"Gabriel García Márquez", "Garcia Marquez, Gabriel", true},
                          {"The Hobbit", "Hobbit, The", true},
                          {"A. Smith", "Smith", false},
                          {"Anne Smith", "Anna Smith", false}})
        EXPECT_EQ(DuplicateKey(c.A) == DuplicateKey(c.B), c.Same)
            << c.A.toStdString() << " / " << c.B.toStdString();

    TBook* book = NewBook("Book");
    TLookupItem* used = Entry("Author", "J. R. R. Tolkien");
    book->Main().Credits.AddCredit(bfAuthor, used);
    Entry("Author", "Tolkien, J.R.R.");
    Entry("Author", "Ursula K. Le Guin");
    Manager.Open(Record(bfAuthor));
    // Le Guin has no twin, so only the Tolkien spellings form a group.
    const QList<TDuplicateGroup> groups = Manager.FindDuplicates();
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].Entries.size(), 2);
    EXPECT_EQ(groups[0].Entries[0], used) << "the most used first, as the merge target";
    // The group's Usage is 1 here: one credit on the used entry and none on its twin.
    EXPECT_EQ(groups[0].Usage, 1);
}

TEST_F(ManagerTest, EditorsWorkOutSortTextsAndRefuseTwins)
{
    TLookupItem* herbert = Entry("Author", "Frank Herbert");
    // A fresh entry in the Author list is the one being edited. The existing "Frank Herbert" is
    // its possible twin.
    auto* other = static_cast<TLookupItem*>(List("Author").NewItem());
    TEntryEdit edit(List("Author"), *other);
    EXPECT_EQ(edit.Kind(), TEntryKind::Person);
    TEntryValues values;
    values.DisplayName = "frank HERBERT";
    // The twin check ignores case. It refuses a name that differs from another entry only in
    // capitals.
    EXPECT_EQ(edit.Refusal(values), "frank HERBERT is already in the list.") << "a case-only twin";
    values.DisplayName = "Brian Herbert";
    EXPECT_EQ(edit.Refusal(values), "");
    // PartsFromName splits the display name into FirstName and Name. SortText then builds "Name,
    // FirstName" from those parts.
    values = edit.PartsFromName(values);
    EXPECT_EQ(values.FirstName, "Brian");
    EXPECT_EQ(values.Name, "Herbert");
    EXPECT_EQ(edit.SortText(values), "Herbert, Brian");
    values.FirstName = "B.";
    // NameFromParts rebuilds the display name from the parts: "B." + "Herbert" gives "B. Herbert".
    EXPECT_EQ(edit.NameFromParts(values).DisplayName, "B. Herbert");
    // Commit writes the values into the entry that was passed to the editor, not into the twin.
    edit.Commit(edit.NameFromParts(values));
    EXPECT_EQ(other->DisplayName, "B. Herbert");
    EXPECT_NE(herbert, other);

    auto* analog = static_cast<TSeriesLookupItem*>(Entry("Series", "Analog"));
    analog->NumberOfIssues = 12;
    auto* second = static_cast<TLookupItem*>(List("Series").NewItem());
    TEntryEdit series(List("Series"), *second);
    TEntryValues issue;
    issue.DisplayName = "Analog";
    issue.NumberOfIssues = 24;
    // An input mask left unfilled must be stored as an empty ISSN, as the check after Commit
    // shows.
    issue.ISSN = "____-___ ";
    // For series, the twin rule also compares NumberOfIssues. The same name with 24 issues against
    // 12 passes, while 12 against 12 is refused.
    EXPECT_EQ(series.Refusal(issue), "") << "a same-named series with other issues passes";
    issue.NumberOfIssues = 12;
    EXPECT_EQ(series.Refusal(issue), "Analog is already in the list.");
    issue.NumberOfIssues = 24;
    // The frequency is given as text. Commit turns it into an entry with that DisplayName and
    // stores the pointer.
    issue.Frequency = "Quarterly";
    series.Commit(issue);
    EXPECT_EQ(static_cast<TSeriesLookupItem*>(second)->ISSN, "") << "an empty mask is no ISSN";
    EXPECT_EQ(static_cast<TSeriesLookupItem*>(second)->Frequency->DisplayName, "Quarterly");
}

}  // namespace

namespace {

TEST_F(ManagerTest, RefreshCountsAgain)
{
    TLookupItem* entry = Entry("Author", "Late Author");
    Manager.Open(Record(bfAuthor));
    // The count was taken at Open. The credit added afterwards is only seen once Recount runs.
    EXPECT_EQ(Used(entry), 0);
    NewBook("Book")->Main().Credits.AddCredit(bfAuthor, entry);
    Manager.Recount();
    EXPECT_EQ(Used(entry), 1);
    EXPECT_TRUE(Manager.UnusedRows().isEmpty());
}

}  // namespace

// A window hands its handlers back when it goes: another window's stay, and none is called afterwards.
TEST(LookupListNotifier, HandlersGoOnlyWithTheirOwner)
{
    // The handlers are keyed by the owner's address. The two ints have equal values but different
    // addresses, so they act as different owners.
    int first = 0, second = 0;
    const int ownerA = 0, ownerB = 0;
    TLookupListNotifier::SetHandlers(
        &ownerA, [&] { ++first; }, [&] { ++second; });
    // Clearing under another owner must leave A's handlers in place, so each notification below
    // reaches its counter once.
    TLookupListNotifier::ClearHandlers(&ownerB);
    TLookupListNotifier::AboutToChange();
    TLookupListNotifier::Changed();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    // Once A clears its own handlers, later notifications reach neither counter, and the counts
    // stay at 1.
    TLookupListNotifier::ClearHandlers(&ownerA);
    TLookupListNotifier::AboutToChange();
    TLookupListNotifier::Changed();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}
