// Pick-list entries, their name rules, pick lists, credits, reference lists, merging and XML.

#include "model/TestCollection.h"
#include "model/cModelOptions.h"
#include "model/cXmlUtil.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace {

// Each test gets a fresh test root, owned by the fixture, so every pick list, item and entry made
// in a test is released when the test ends.
class LookupTest : public TMessagesFixture {
protected:
    std::unique_ptr<TTestRoot> Root = TRootItem::New<TTestRoot>();
    // Shortcut for tests that read an item value through the root's field definition with the
    // given id.
    TDataField* Field(int id) const { return Root->Field(id); }
};

// One row of the parsing table: the raw display text, then the article, first name, last name and
// sort text expected after ParseDisplayName.
struct PersonCase {
    const char* display;
    const char* article;
    const char* first;
    const char* last;
    const char* sortText;
};

TEST_F(LookupTest, PersonNamesAreParsedIntoParts)
{
    // The rows show these rules. The last word becomes the last name, and a lowercase particle
    // before it joins it. A trailing "Jr" stays with the last name. A comma means the text is
    // already in last-first order. A leading "The" becomes the article and moves to the end of the
    // sort text. A lone word is a last name only. A trailing space survives into the name.
    const PersonCase cases[] = {
        {"John R. Smith", "", "John R.", "Smith", "Smith, John R."},
        {"Ludwig van Beethoven", "", "Ludwig", "van Beethoven", "van Beethoven, Ludwig"},
        {"The Beatles", "The", "", "Beatles", "Beatles, The"},
        {"Tolkien, J.R.R.", "", "J.R.R.", "Tolkien", "Tolkien, J.R.R."},
        {"Smith", "", "", "Smith", "Smith"},
        {"Smith, The", "The", "", "Smith", "Smith, The"},
        {"J R Tolkien Jr", "", "J R", "Tolkien Jr", "Tolkien Jr, J R"},
        {"Anne B Cole", "", "Anne B", "Cole", "Cole, Anne B"},
        {"Cher ", "", "", "Cher ", "Cher "},
    };
    for (const PersonCase& c : cases) {
        TPersonLookupItem person;
        // The article is preset to a non-empty value so that rows expecting an empty article also
        // prove that parsing overwrites it.
        person.Article = "stale";
        person.DisplayName = c.display;
        person.ParseDisplayName();
        EXPECT_EQ(person.Article, c.article) << c.display;
        EXPECT_EQ(person.FirstName, c.first) << c.display;
        EXPECT_EQ(person.Name, c.last) << c.display;
        EXPECT_EQ(person.GetSortText(), c.sortText) << c.display;
    }
}

// For non-person sort entries only a leading article is split off. A comma in the name stays part
// of the name and is not read as a "last, first" separator, unlike with person entries.
TEST_F(LookupTest, SortEntriesMoveTheLeadingArticle)
{
    TSortLookupItem entry;
    entry.DisplayName = "The Lord of the Rings";
    entry.ParseDisplayName();
    EXPECT_EQ(entry.Name, "Lord of the Rings");
    EXPECT_EQ(entry.Article, "The");
    EXPECT_EQ(entry.GetSortText(), "Lord of the Rings, The");
    // RebuildDisplayName puts the article back in front of the name, so parsing and then
    // rebuilding gives the original title again.
    entry.RebuildDisplayName();
    EXPECT_EQ(entry.DisplayName, "The Lord of the Rings");

    TSortLookupItem plain;
    plain.DisplayName = "Dune, Part Two";
    plain.ParseDisplayName();
    EXPECT_EQ(plain.Name, "Dune, Part Two");
    EXPECT_EQ(plain.Article, "");
}

// One SetNames row: whether a person entry is built, the name passed in, the display name passed
// in, and the expected display and sort texts.
struct SetNamesCase {
    bool person;
    const char* name;
    const char* displayName;
    const char* expectDisplay;
    const char* expectSort;
};

TEST_F(LookupTest, SetNamesTable)
{
    // An empty display name is derived from the name: "Hobbit, The" gives "The Hobbit", and a
    // lowercase article is recognised too. A display name that is given wins for display, but the
    // sort text still comes from the name. A person name without a comma is neither reversed nor
    // split for sorting.
    const SetNamesCase cases[] = {
        {false, "Hobbit, The", "", "The Hobbit", "Hobbit, The"},
        {false, "the hobbit", "", "the hobbit", "hobbit, the"},
        {false, "Hobbit", "", "Hobbit", "Hobbit"},
        {false, "Two Towers", "", "Two Towers", "Two Towers"},
        {false, "Hobbit, The", "My Hobbit", "My Hobbit", "Hobbit, The"},
        {true, "Tolkien, J.R.R.", "", "J.R.R. Tolkien", "Tolkien, J.R.R."},
        {true, "Beatles, The", "", "The Beatles", "Beatles, The"},
        {true, "John Smith", "", "John Smith", "John Smith"},
    };
    for (const SetNamesCase& c : cases) {
        // Both kinds are held through the base pointer, and the person rows show what the same
        // SetNames call does for a person entry.
        std::unique_ptr<TSortLookupItem> entry;
        if (c.person)
            entry = std::make_unique<TPersonLookupItem>();
        else
            entry = std::make_unique<TSortLookupItem>();
        entry->SetNames(c.name, c.displayName);
        EXPECT_EQ(entry->DisplayName, c.expectDisplay) << c.name;
        EXPECT_EQ(entry->GetSortText(), c.expectSort) << c.name;
    }
}

TEST_F(LookupTest, FindOrAddFoldsOnlyAsciiLettersAndTrims)
{
    TLookupItem* hobbit = Root->Genres.AddNew("The Hobbit");
    // Case differences and spaces around the text still find the existing entry instead of adding
    // another.
    EXPECT_EQ(Root->Genres.FindOrAdd("  the hobbit "), hobbit);
    // Text that is only whitespace adds nothing and yields null, which is why the count stays at
    // one.
    EXPECT_EQ(Root->Genres.FindOrAdd("   "), nullptr);
    EXPECT_EQ(Root->Genres.Count(), 1);

    // NewItem adds an entry without placing it by name, and SetNames then fills in its parts.
    auto* sorted = static_cast<TSortLookupItem*>(Root->Series.NewItem());
    sorted->SetNames("Hobbit, The", "");
    // Text given in sort order finds the entry whose sort text matches, ignoring case.
    EXPECT_EQ(Root->Series.FindOrAdd("hobbit, the"), sorted);

    // A name that an entry was made from, before the entry was split into its parts.
    TLookupItem* chabon = Root->Persons.FindOrAdd("Chabon,Michael");
    // After the split and rebuild the display text is in first-last order. Yet the original comma
    // spelling, and the same spelling with spaces around the comma, still find this entry, so no
    // second person is added.
    chabon->ParseDisplayName();
    chabon->RebuildDisplayName();
    ASSERT_EQ(chabon->DisplayName, "Michael Chabon");
    EXPECT_EQ(Root->Persons.FindOrAdd("Chabon,Michael"), chabon);
    EXPECT_EQ(Root->Persons.FindOrAdd("Chabon ,  Michael"), chabon);
    EXPECT_EQ(Root->Persons.Count(), 1);

    // FindOrAdd folds only A to Z, so an accented capital and its lowercase form become two
    // entries. FindByName with the whole word in capitals still reaches the first entry, because
    // the accented letter itself matches and only the ASCII letters are folded.
    TLookupItem* accented = Root->Genres.FindOrAdd("Élan");
    EXPECT_NE(Root->Genres.FindOrAdd("élan"), accented) << "only A to Z fold";
    EXPECT_TRUE(accented->SameAs(Root->Genres.FindByName("ÉLAN")));
}

TEST_F(LookupTest, ListsStaySortedAndFillStringsMarksTwins)
{
    // Entries added in mixed order and case come out sorted without regard to case: apple, banana,
    // Mango, Pear.
    for (const char* name : {"Pear", "apple", "Mango", "banana"})
        Root->Genres.FindOrAdd(name);
    QStringList order;
    for (TDataItem* entry : Root->Genres)
        order << static_cast<TLookupItem*>(entry)->DisplayName;
    EXPECT_EQ(order, (QStringList{"apple", "banana", "Mango", "Pear"}));
    // An entry added without its place is sorted in by KeepSorted, which leaves a sorted list alone.
    static_cast<TLookupItem*>(Root->Genres.NewItem())->DisplayName = "Cherry";
    Root->Genres.KeepSorted();
    order.clear();
    for (TDataItem* entry : Root->Genres)
        order << static_cast<TLookupItem*>(entry)->DisplayName;
    EXPECT_EQ(order, (QStringList{"apple", "banana", "Cherry", "Mango", "Pear"}));
    // The pointers are kept so the next check can show that a second KeepSorted on an already
    // sorted list moves nothing.
    const QList<TDataItem*> sorted(Root->Genres.begin(), Root->Genres.end());
    Root->Genres.KeepSorted();
    EXPECT_EQ(QList<TDataItem*>(Root->Genres.begin(), Root->Genres.end()), sorted);

    // Two person entries share the sort name "Smith, John" but differ in display name.
    auto* john = static_cast<TPersonLookupItem*>(Root->Persons.NewItem());
    john->SetNames("Smith, John", "John Smith");
    auto* other = static_cast<TPersonLookupItem*>(Root->Persons.NewItem());
    other->SetNames("Smith, John", "J. Smith");
    QStringList lines;
    // With false, each twin is listed as its sort name followed by its display name in
    // parentheses, so the two lines can be told apart.
    for (const auto& line : Root->Persons.FillStrings(false))
        lines << line.Text;
    EXPECT_TRUE(lines.contains("Smith, John (John Smith)"));
    EXPECT_TRUE(lines.contains("Smith, John (J. Smith)"));
    lines.clear();
    // With true the display name is listed for such an entry.
    for (const auto& line : Root->Persons.FillStrings(true))
        lines << line.Text;
    EXPECT_TRUE(lines.contains("J. Smith"));

    {
        // The option makes GetDisplayText return the sort name only while the guard lives; after
        // the block the display name is returned again.
        const TScopedModelOptions sortNames({.ShowLookupSortNames = true});
        EXPECT_EQ(john->GetDisplayText(), "Smith, John");
    }
    EXPECT_EQ(john->GetDisplayText(), "John Smith");
}

TEST_F(LookupTest, YearListAndItemChanged)
{
    // The Formats list starts with 56 year entries, 1950 to 2005 in order (2005 − 1950 + 1 = 56).
    ASSERT_EQ(Root->Formats.Count(), 56);
    EXPECT_EQ(Root->Formats.Entry(0)->DisplayName, "1950");
    EXPECT_EQ(Root->Formats.Entry(55)->DisplayName, "2005");
    // An entry that belongs to no list makes ItemChanged throw EData with the message checked
    // below.
    TLookupItem stray;
    try {
        Root->Formats.ItemChanged(&stray);
        // Reaching this line means ItemChanged did not throw.
        FAIL();
    } catch (const EData& error) {
        EXPECT_EQ(error.Message(), "TLookupList.ItemChanged : item not found in list");
    }
    TLookupItem* first = Root->Formats.Entry(0);
    // Renaming the first year to 2999 and then calling ItemChanged moves the entry from position 0
    // to the last position, 55, so the list stays in order.
    first->DisplayName = "2999";
    Root->Formats.ItemChanged(first);
    EXPECT_EQ(Root->Formats.Entry(55), first);
}

TEST_F(LookupTest, CreditOperations)
{
    TCreditList& credits = Root->AddItem("A")->Credits;
    TLookupItem* ann = Root->Persons.FindOrAdd("Ann");
    TLookupItem* bob = Root->Persons.FindOrAdd("Bob");
    // A null person adds no credit and returns null.
    EXPECT_EQ(credits.AddCredit(tfAuthor, nullptr), nullptr);
    TCreditItem* first = credits.AddCredit(tfAuthor, ann);
    // Adding the same role and person a second time returns the existing credit rather than making
    // a duplicate.
    EXPECT_EQ(credits.AddCredit(tfAuthor, ann), first);
    credits.AddCredit(tfAuthor, bob);
    credits.AddCredit(tfEditor, ann);
    // The persons of one role are joined with "; " in the order they were added.
    EXPECT_EQ(credits.GetRoleText(tfAuthor), "Ann; Bob");
    EXPECT_EQ(credits.CountRole(tfAuthor), 2);
    EXPECT_TRUE(credits.HasCredit(tfEditor, ann));
    EXPECT_FALSE(credits.HasCredit(tfEditor, nullptr));
    EXPECT_TRUE(credits.HasCredit(99, nullptr));

    // smReplace moves the editor credit from the first person to the second. smClear then removes
    // every author credit, which leaves only the editor credit.
    credits.SetCredit(tfEditor, bob, smReplace, ann);
    EXPECT_EQ(credits.FirstPerson(tfEditor), bob);
    credits.SetCredit(tfAuthor, nullptr, smClear, nullptr);
    EXPECT_TRUE(credits.RoleAbsent(tfAuthor));
    EXPECT_EQ(credits.Count(), 1);

    // ID and Index are set by hand to show what CopyTo keeps: Index is copied, while ID goes back
    // to -1.
    credits.Credit(0)->ID = 7;
    credits.Credit(0)->Index = 3;
    TCreditList copy;
    credits.CopyTo(copy);
    EXPECT_TRUE(copy.IsEqualCredits(credits));
    // The copy holds credit objects of its own, not the same pointers.
    EXPECT_NE(copy.Credit(0), credits.Credit(0));
    EXPECT_EQ(copy.Credit(0)->ID, -1) << "a copy gets an identity of its own";
    EXPECT_EQ(copy.Credit(0)->Index, 3);

    // MoveRoleTo takes the credits of the reference list's role (editor) out of the credit list.
    // With its only credit gone, the credit list holds no storage.
    TLookupItemRefList refs(nullptr, nullptr, tfEditor);
    credits.MoveRoleTo(refs);
    EXPECT_EQ(credits.Count(), 0);
    EXPECT_EQ(credits.Storage(), nullptr) << "a list left empty holds no block";
    EXPECT_EQ(refs.First(), bob);
    // AddFromRefList turns the references back into credits under the reference list's role.
    credits.AddFromRefList(refs);
    EXPECT_EQ(credits.FirstPerson(tfEditor), bob);
}

TEST_F(LookupTest, ReferenceListModes)
{
    TLookupItem* a = Root->Genres.FindOrAdd("a");
    TLookupItem* b = Root->Genres.FindOrAdd("b");
    TLookupItemRefList refs(nullptr, nullptr, tfGenre);
    // Null is refused, and the answer is index -1.
    EXPECT_EQ(refs.Add(nullptr), -1);
    EXPECT_TRUE(refs.ContainsOrEmpty(nullptr));
    refs.SetEntry(a, nullptr, smAdd);
    refs.SetEntry(b, nullptr, smAdd);
    // smReplace puts b in the place of a, and the list keeps the b it already had, so the text
    // reads "b; b".
    refs.SetEntry(b, a, smReplace);
    EXPECT_EQ(refs.GetText(), "b; b");
    // Replacing b with nothing removes both copies of b.
    refs.SetEntry(nullptr, b, smReplace);
    EXPECT_TRUE(refs.IsEmpty()) << "replacing without a new entry empties the list";
    // IncrementUsage on an empty list still adds one to the counter passed in, as the check shows.
    int none = 0;
    refs.IncrementUsage(none);
    EXPECT_EQ(none, 1);
}

TEST_F(LookupTest, MergingKeepsOneEntryAndRepointsImportedItems)
{
    auto other = TRootItem::New<TTestRoot>();
    Root->Genres.FindOrAdd("Drama");
    // The other root has "drama", which differs from this root's "Drama" only in case, and
    // "Poetry", which this root lacks.
    TLookupItem* otherDrama = other->Genres.FindOrAdd("drama");
    TLookupItem* otherPoetry = other->Genres.FindOrAdd("Poetry");
    // GetID gives Poetry an identity before the merge, so the later check can show that moving the
    // entry resets it to -1.
    otherPoetry->GetID();
    TTestItem* book = other->AddItem("Imported");
    book->Genres.Add(otherDrama);
    book->Genres.Add(otherPoetry);

    // MergeLookups must come first: it maps "drama" onto the existing entry and moves "Poetry"
    // into this root's genre list. ImportItems then moves the item, whose genre references already
    // point at this root's entries.
    Root->MergeLookups(*other);
    Root->ImportItems(*other);
    ASSERT_EQ(Root->List().Count(), 1);
    EXPECT_EQ(other->Items->Count(), 0);
    EXPECT_EQ(Root->Genres.Count(), 2);
    // The item's first genre now points at this root's Drama. The second genre is still the same
    // Poetry object, which now has this root's list as its parent.
    EXPECT_EQ(book->Genres.Entry(0), Root->Genres.FindByName("Drama"));
    EXPECT_EQ(book->Genres.Entry(1), otherPoetry);
    EXPECT_EQ(otherPoetry->Parent, &Root->Genres);
    EXPECT_EQ(otherPoetry->ID, -1) << "a moved entry takes a fresh identity";
    // The item itself is moved, not copied: its parent is this root's item list, and the other
    // root's list is empty.
    EXPECT_EQ(book->Parent, Root->Items.get());
}

TEST_F(LookupTest, ImportSkipsItemsAlreadyHeldAndDropsForeignLoanLinks)
{
    auto other = TRootItem::New<TTestRoot>();
    Root->AddItem("Same");
    // An item matching one this root already holds stays behind in the other root, so only "Lent"
    // moves across (two here, one left there).
    other->AddItem("Same");
    TTestItem* lent = other->AddItem("Lent");
    // "Lent" is given the ID of this root's existing item, to show the clash is settled by a new
    // ID when it is imported.
    lent->ID = Root->List().Item(0)->GetID();
    // The loan lives in the other root's loan list, so the import drops the item's link to it.
    auto* loan = static_cast<TLoanInfo*>(other->Loans->NewItem());
    loan->SetItem(lent);
    lent->CurrentLoan = loan;

    Root->ImportItems(*other);
    ASSERT_EQ(Root->Items->Count(), 2);
    EXPECT_EQ(other->Items->Count(), 1);
    EXPECT_EQ(lent->CurrentLoan, nullptr);
    EXPECT_NE(lent->GetID(), Root->List().Item(0)->GetID()) << "imported items never share an identity";
    // Destroying the other root after the import shows that the moved item no longer reaches that
    // root's loans for its loaned-to value.
    other.reset();
    EXPECT_EQ(lent->GetValueAsString(Field(fiLoanedTo)), "");
}

xmlDocPtr ParseXml(const char* text)
{
    // XML_PARSE_NONET stops the parser from fetching anything over the network. The caller owns
    // the returned document and frees it with xmlFreeDoc, and null means the parse failed.
    return xmlReadMemory(text, int(strlen(text)), nullptr, nullptr, XML_PARSE_NONET);
}

TEST_F(LookupTest, ReadingXmlCreatesEntriesAndDropsUnknownRoles)
{
    xmlDocPtr doc = ParseXml(R"(<item>
        <credits>
          <credit><role>Author</role><person><displayname>Ann Lee</displayname><url>http://a</url></person></credit>
          <credit><role>Author</role><person><displayname>ann lee</displayname></person></credit>
          <credit><role>Nobody</role><person><displayname>Ghost</displayname></person></credit>
          <credit><role>Editor</role><person><displayname></displayname></person></credit>
        </credits>
        <genres><genre><displayname>Drama</displayname></genre><genre><displayname>Crime</displayname></genre></genres>
      </item>)");
    ASSERT_NE(doc, nullptr);
    xmlNode* root = xmlDocGetRootElement(doc);
    TTestItem* item = Root->AddItem("A");
    // Of the four credits one remains. The second differs from the first only in case and matches
    // it. The unknown role is dropped without creating its person. The editor with an empty
    // display name adds nothing.
    item->Credits.ReadXML(XmlFindElement(root, "credits"), "credit", false, Root.get());
    ASSERT_EQ(item->Credits.Count(), 1);
    auto* ann = static_cast<TPersonLookupItem*>(item->Credits.FirstPerson(tfAuthor));
    // The display name is split into first and last name, and the url child fills the URL.
    EXPECT_EQ(ann->FirstName, "Ann");
    EXPECT_EQ(ann->Name, "Lee");
    EXPECT_EQ(ann->URL, "http://a");
    EXPECT_EQ(Root->Persons.FindByName("Ghost"), nullptr);

    // With overwrite false the genres are read here because the list is still empty.
    item->Genres.ReadXML(XmlFindElement(root, "genres"), "genre", false);
    EXPECT_EQ(item->Genres.GetText(), "Drama; Crime");
    TLookupItem* poetry = Root->Genres.FindOrAdd("Poetry");
    item->Genres.Clear();
    item->Genres.Add(poetry);
    // A list that already has entries is left alone while overwrite is false; passing true
    // replaces its contents with the entries in the XML.
    item->Genres.ReadXML(XmlFindElement(root, "genres"), "genre", false);
    EXPECT_EQ(item->Genres.GetText(), "Poetry") << "a filled list is kept without overwrite";
    item->Genres.ReadXML(XmlFindElement(root, "genres"), "genre", true);
    EXPECT_EQ(item->Genres.GetText(), "Drama; Crime");
    xmlFreeDoc(doc);
}

TEST_F(LookupTest, EntriesAndCreditsWriteTheirElements)
{
    xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
    xmlNode* node = xmlNewNode(nullptr, BAD_CAST "credit");
    xmlDocSetRootElement(doc, node);
    TTestItem* item = Root->AddItem("A");
    auto* person = static_cast<TPersonLookupItem*>(Root->Persons.NewItem());
    person->SetNames("Tolkien, J.R.R.", "");
    // WriteXML adds a role child and a person child under the given node. The person holds the
    // display, sort, last and first names in that order.
    item->Credits.AddCredit(tfAuthor, person)->WriteXML(node, Root.get());
    xmlChar* text = nullptr;
    int size = 0;
    // xmlDocDumpMemory allocates the text, which is released with xmlFree before the document
    // itself is freed.
    xmlDocDumpMemory(doc, &text, &size);
    const QString xml = QString::fromUtf8(reinterpret_cast<char*>(text), size);
    xmlFree(text);
    xmlFreeDoc(doc);
    EXPECT_TRUE(xml.contains("<credit><role>Author</role><person><displayname>J.R.R. Tolkien</displayname>"
                             "<sortname>Tolkien, J.R.R.</sortname><lastname>Tolkien</lastname>"
                             "<firstname>J.R.R.</firstname></person></credit>"))
        << qPrintable(xml);
}

}  // namespace
