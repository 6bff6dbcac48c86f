// Sort, column, group and filter lists: their settings layout, matching and words.

#include "model/TestCollection.h"
#include "model/cData_FieldRefs.h"
#include "platform/SettingsStore.h"

#include <typeinfo>

namespace {

class FieldRefTest : public TMessagesFixture {
protected:
    std::unique_ptr<TTestRoot> Root = TRootItem::New<TTestRoot>();
    std::unique_ptr<TSettingsStore> Store = std::make_unique<TSettingsStore>(Path("settings.reg"));
    // Descriptor for the given field ID, looked up on this test's root.
    TDataField* Field(int id) const { return Root->Field(id); }

    // The same settings as another run of the program would read them.
    void Reopen()
    {
        // The values are written to the file before the store is replaced, so the new store at the
        // same path reads them back; replacing the pointer drops the old store and anything it
        // still held only in memory.
        ASSERT_TRUE(Store->Save());
        Store = std::make_unique<TSettingsStore>(Path("settings.reg"));
    }
};

TEST_F(FieldRefTest, ColumnListsFallBackToTheTypeDefaults)
{
    // The expected lists below have no entry for 9999, so a default ID that gives no field is left
    // out of the read list.
    Root->MetaInfo->ViewColumnDefaults[ikMain] = {tfTitle, 9999, tfPublisher};
    // Only Publisher's width is set here; Title keeps the 200 that the expected defaults show.
    Field(tfPublisher)->DefaultWidth = 140;
    // Each call builds a fresh list and reads the "ItemColumnFields" section, returning (field ID,
    // width) pairs so whole lists compare in one check.
    auto load = [&] {
        TColumnFieldRefList columns(Root.get(), ikMain);
        columns.ReadFromSettings(*Store, "ItemColumnFields");
        QList<std::pair<int, int>> result;
        for (int i = 0; i < columns.Count(); ++i)
            result << std::pair{columns.Column(i)->Field->ID, columns.Column(i)->Width};
        return result;
    };
    const QList<std::pair<int, int>> defaults{{tfTitle, 200}, {tfPublisher, 140}};
    EXPECT_EQ(load(), defaults) << "never saved";
    // A list saved with no entries reads back the same as one never saved: the type defaults
    // again.
    TColumnFieldRefList empty(Root.get(), ikMain);
    empty.WriteToSettings(*Store, "ItemColumnFields");
    Reopen();
    EXPECT_EQ(load(), defaults) << "saved empty";

    TColumnFieldRefList chosen(Root.get(), ikMain);
    chosen.AddField(Field(tfSeries), 77);
    chosen.WriteToSettings(*Store, "ItemColumnFields");
    // Each entry is kept in a subsection named by its index; removing entry 0's width makes the
    // read use 100, not the 77 written nor the field's own default width.
    Store->DeleteValue("ItemColumnFields\\0", "Width");
    Reopen();
    EXPECT_EQ(load(), (QList<std::pair<int, int>>{{tfSeries, 100}})) << "a missing width is 100";
    // No defaults are set for ikChild here, and nothing was written under "Nothing", so the list
    // stays empty.
    TColumnFieldRefList other(Root.get(), ikChild);
    other.ReadFromSettings(*Store, "Nothing");
    EXPECT_TRUE(other.IsEmpty()) << "a kind without defaults";
}

TEST_F(FieldRefTest, SortListsReadOnlyCountEntriesAndDropUnknownFields)
{
    // The three entries are written first so that entries 1 and 2 are still in the file after the
    // one-entry list overwrites the same section.
    TSortFieldRefList three(Root.get(), ikMain);
    three.AddField(Field(tfTitle), -1);
    three.AddField(Field(tfSeries), 1);
    three.AddField(Field(tfPublisher), -1);
    three.WriteToSettings(*Store, "ItemSortFields");
    TSortFieldRefList one(Root.get(), ikMain);
    one.AddField(Field(tfAuthor), -1);
    one.WriteToSettings(*Store, "ItemSortFields");
    Reopen();
    TSortFieldRefList loaded(Root.get(), ikMain);
    // Count is 1 after the second write, so only entry 0 (Author, descending) is read even though
    // the old entries 1 and 2 remain.
    loaded.ReadFromSettings(*Store, "ItemSortFields");
    ASSERT_EQ(loaded.Count(), 1);
    EXPECT_EQ(loaded.Sort(0)->Field, Field(tfAuthor));
    EXPECT_EQ(loaded.Sort(0)->Order, -1);

    // Raising Count to 3 exposes the leftovers: entry 1 names a field that does not exist and is
    // dropped, entry 2 (Publisher) loses its order, so 2 entries come back with Publisher second.
    Store->WriteInteger("ItemSortFields", "Count", 3);
    Store->WriteInteger("ItemSortFields\\1", "Field", 4242);
    Store->DeleteValue("ItemSortFields\\2", "Order");
    TSortFieldRefList damaged(Root.get(), ikMain);
    damaged.ReadFromSettings(*Store, "ItemSortFields");
    ASSERT_EQ(damaged.Count(), 2);
    EXPECT_EQ(damaged.Sort(1)->Field, Field(tfPublisher));
    EXPECT_EQ(damaged.Sort(1)->Order, 1) << "a missing order sorts ascending";

    // Neither count has any entries behind it in "Huge"; a negative count and the largest 32-bit
    // count must both leave the list at 1000 entries or fewer.
    for (int count : {-5, 2147483647}) {
        Store->WriteInteger("Huge", "Count", count);
        TGroupFieldRefList groups(Root.get(), ikMain);
        groups.ReadFromSettings(*Store, "Huge");
        EXPECT_LE(groups.Count(), 1000) << count;
    }
}

// What a damaged or hostile settings file gives: no more entries than there are, each with a value
// that makes sense.
TEST_F(FieldRefTest, StoredListsGiveOnlyTheEntriesThereAreWithSaneValues)
{
    // Title with width 140 is what an empty stored column list falls back to, as the second case
    // expects.
    Root->MetaInfo->ViewColumnDefaults[ikMain] = {tfTitle};
    Field(tfTitle)->DefaultWidth = 140;
    using TEntries = QList<std::pair<int, qint32>>;  // field, value
    // The largest 32-bit value, used both as a stored Count far beyond the entries written and as
    // an out-of-range width or order.
    const qint32 huge = 2147483647;
    // Each case writes a Count and the stored entries, then checks the (field, value) pairs the
    // list actually keeps.
    const struct {
        const char* list;
        const char* value;  // stored beside "Field" in each entry
        qint32 count;
        TEntries stored;  // the entries 0, 1, ...
        TEntries used;
    } cases[] = {
        {"columns",
         "Width",
         huge,
         {{tfTitle, huge}, {tfSeries, -5}, {tfAuthor, 0}, {tfGenre, 10000}},
         {{tfTitle, 100}, {tfSeries, 100}, {tfAuthor, 100}, {tfGenre, 10000}}},
        {"columns", "Width", huge, {}, {{tfTitle, 140}}},
        {"sort",
         "Order",
         huge,
         {{tfTitle, -huge - 1}, {tfSeries, 0}, {tfAuthor, 7}, {tfGenre, -1}},
         {{tfTitle, -1}, {tfSeries, 1}, {tfAuthor, 1}, {tfGenre, -1}}},
        {"group", "Unused", huge, {{tfTitle, 0}, {tfSeries, 0}}, {{tfTitle, 0}, {tfSeries, 0}}},
        {"group", "Unused", huge, {}, {}},
        {"filter",
         "BoolValue",
         1000000,
         {{fiOverdue, 7}, {fiOverdue, -1}, {fiOverdue, 1}},
         {{fiOverdue, 2}, {fiOverdue, 2}, {fiOverdue, 1}}},
    };
    // Stored widths of huge, -5 and 0 all become 100 while 10000 is kept; orders of -1 and the
    // lowest 32-bit value become -1 and 0 or 7 become 1; filter BoolValue 7 and -1 both become 2
    // while 1 stays.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " of " + std::to_string(c.stored.size()));
        // Clearing the section keeps entries from the previous case out of this one.
        Store->EraseSection("List");
        Store->WriteInteger("List", "Count", c.count);
        for (int i = 0; i < c.stored.size(); ++i) {
            Store->WriteInteger("List\\" + QString::number(i), "Field", c.stored[i].first);
            Store->WriteInteger("List\\" + QString::number(i), c.value, c.stored[i].second);
        }
        const std::string list = c.list;
        // The list type is chosen by name; anything not matched is a filter list.
        std::unique_ptr<TDataFieldRefList> loaded;
        if (list == "columns")
            loaded = std::make_unique<TColumnFieldRefList>(Root.get(), ikMain);
        else if (list == "sort")
            loaded = std::make_unique<TSortFieldRefList>(Root.get(), ikMain);
        else if (list == "group")
            loaded = std::make_unique<TGroupFieldRefList>(Root.get(), ikMain);
        else
            loaded = std::make_unique<TFilterFieldRefList>(Root.get(), ikMain);
        loaded->ReadFromSettings(*Store, "List");
        TEntries used;
        for (int i = 0; i < loaded->Count(); ++i) {
            // Ref gives the base entry; the cast follows the list type, and group entries carry no
            // value, so theirs stays 0.
            const TDataItem* entry = loaded->Ref(i);
            qint32 value = 0;
            if (list == "columns")
                value = static_cast<const TColumnField*>(entry)->Width;
            else if (list == "sort")
                value = static_cast<const TSortField*>(entry)->Order;
            else if (list == "filter")
                value = static_cast<const TBoolFilterField*>(entry)->BoolValue;
            used << std::pair{loaded->Ref(i)->Field->ID, value};
        }
        EXPECT_EQ(used, c.used);
    }
}

TEST_F(FieldRefTest, GroupListsCopyWithNewIdentities)
{
    // The identity of the first original entry is asked for before copying and discarded; the
    // copy's first entry must later report a different one.
    TGroupFieldRefList groups(Root.get(), ikMain);
    groups.AddField(Field(tfAuthor))->GetID();
    groups.AddField(Field(tfGenre));
    TGroupFieldRefList copy(Root.get(), ikMain);
    copy.CopyFrom(groups);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.Ref(1)->Field, Field(tfGenre));
    EXPECT_NE(copy.Ref(0)->GetID(), groups.Ref(0)->GetID());
    // IndexOfField gives the entry's position, and -1 for a null field.
    EXPECT_EQ(copy.IndexOfField(Field(tfGenre)), 1);
    EXPECT_EQ(copy.IndexOfField(nullptr), -1);
}

TEST_F(FieldRefTest, DescriptorsMakeTheirConditionsAndManagerColumns)
{
    struct Case {
        int field;
        const std::type_info& condition;
    };
    // Each field must create a condition of exactly this class, compared by typeid rather than by
    // a cast that would also accept subclasses.
    const Case cases[] = {
        {tfTitle, typeid(TStringFilterField)},           {tfGenre, typeid(TLookupStringFilterField)},
        {tfPublisher, typeid(TLookupStringFilterField)}, {tfAuthor, typeid(TCreditFilterField)},
        {fiIndex, typeid(TIntegerFilterField)},          {fiLoanDate, typeid(TDateFilterField)},
        {fiOverdue, typeid(TBoolFilterField)},           {fiLoanedTo, typeid(TLookupStringFilterField)}};
    for (const Case& c : cases) {
        // The created condition is returned as an owned pointer and must point back at the
        // descriptor that made it.
        std::unique_ptr<TFilterField> condition = Field(c.field)->CreateFilterField();
        EXPECT_EQ(condition->Field, Field(c.field));
        EXPECT_TRUE(typeid(*condition) == c.condition) << c.field << ": " << typeid(*condition).name();
    }
    // The cast assumes a lookup field; GetColumns returns the field's own column list by
    // reference, read here as field IDs in order.
    auto columnIds = [&](int field) {
        QList<int> ids;
        TColumnFieldRefList& columns = static_cast<TLookupDataField*>(Field(field))->GetColumns();
        for (int i = 0; i < columns.Count(); ++i)
            ids << columns.Column(i)->Field->ID;
        return ids;
    };
    // Each lookup field has its own column list, from 4 entries for Genre up to 8 for Author,
    // checked in exact order.
    EXPECT_EQ(columnIds(tfGenre), (QList<int>{1005, 1001, 1000, 1}));
    EXPECT_EQ(columnIds(tfSeries), (QList<int>{1005, 1001, 1002, 1004, 1000, 1}));
    EXPECT_EQ(columnIds(tfPublisher), (QList<int>{1005, 1001, 1002, 1004, 1006, 1000, 1}));
    EXPECT_EQ(columnIds(tfAuthor), (QList<int>{1005, 1001, 1003, 1002, 1004, 1006, 1000, 1}));
}

TEST_F(FieldRefTest, UserFieldNamesLiveInTheFileAndTheSettings)
{
    TDataField* title = Field(tfTitle);
    // A user name equal to the shown field name "Title" is not kept.
    title->SetUserName("Title");
    EXPECT_TRUE(title->UserName.isEmpty());
    // The plain display name drops the ampersand and keeps both spaces around it: "Name & Co"
    // shows as "Name  Co".
    title->SetUserName("Name & Co");
    EXPECT_EQ(title->GetDisplayNamePlain(), "Name  Co");
    // Names are saved under the "FieldNames" section keyed by the field's name, with the text as
    // set, ampersand included.
    Root->MetaInfo->SaveFieldNames(*Store);
    Reopen();
    EXPECT_EQ(Store->ReadString("FieldNames", "Title", ""), "Name & Co");
    // Clearing the name before loading shows that the value comes from the store.
    title->SetUserName("");
    Root->MetaInfo->LoadFieldNames(*Store);
    EXPECT_EQ(title->UserName, "Name & Co");
    // Saving an empty name removes the stored value rather than writing an empty one.
    title->SetUserName("");
    Root->MetaInfo->SaveFieldNames(*Store);
    EXPECT_FALSE(Store->ValueExists("FieldNames", "Title"));
}

// ---------------------------------------------------------------------------------------------------
// Conditions

TEST_F(FieldRefTest, TextConditionsFoldOnlyWithoutCaseSensitivity)
{
    TTestItem* joanne = Root->AddItem("Joanne");
    TTestItem* anna = Root->AddItem("ANNA");
    TTestItem* none = Root->AddItem("Bob");
    TStringFilterField condition(Root.get(), Field(tfTitle));
    // StringValue starts empty here, and an empty search text matches no item.
    EXPECT_FALSE(condition.Matches(joanne, false)) << "an empty value matches nothing";
    condition.StringValue = "ann";
    // Without case sensitivity "ann" is found in both "Joanne" and "ANNA"; with it only "Joanne"
    // matches, since "ANNA" differs in case.
    EXPECT_TRUE(condition.Matches(joanne, false));
    EXPECT_TRUE(condition.Matches(anna, false));
    EXPECT_FALSE(condition.Matches(none, false));
    EXPECT_TRUE(condition.Matches(joanne, true));
    EXPECT_FALSE(condition.Matches(anna, true));
    EXPECT_EQ(condition.GetDescription(), "(\"ann\" in Title)");

    // The series entry has "Hobbit, The" as its first name and an empty second.
    auto* hobbit = static_cast<TSortLookupItem*>(Root->Series.NewItem());
    hobbit->SetNames("Hobbit, The", "");
    joanne->Series = hobbit;
    joanne->Genres.Add(Root->Genres.FindOrAdd("Drama"));
    // Ann Lee is credited in the editor role, so the author condition below finds nothing and the
    // editor condition finds her.
    joanne->Credits.AddCredit(tfEditor, Root->Persons.FindOrAdd("Ann Lee"));
    TLookupStringFilterField series(Root.get(), Field(tfSeries));
    // "bbit, th" matches only through case folding against the text "Hobbit, The".
    series.StringValue = "bbit, th";
    EXPECT_TRUE(series.Matches(joanne, false)) << "the sort text counts";
    EXPECT_FALSE(series.Matches(anna, false));
    TLookupStringFilterField genre(Root.get(), Field(tfGenre));
    genre.StringValue = "ram";
    EXPECT_TRUE(genre.Matches(joanne, false));
    TCreditFilterField author(Root.get(), Field(tfAuthor));
    author.StringValue = "ann";
    EXPECT_FALSE(author.Matches(joanne, false)) << "only credits in the field's own role";
    TCreditFilterField editor(Root.get(), Field(tfEditor));
    editor.StringValue = "ann";
    EXPECT_TRUE(editor.Matches(joanne, false));
}

TEST_F(FieldRefTest, APassOverManyItemsGivesTheSameAnswers)
{
    const char* names[] = {"Ann Lee", "Joanne Smith", "Bob Ray", "ANNA Karenina"};
    // Authors cycle through the four names; items 0, 3 and 6 also get a genre, taken from the next
    // name along: "Joanne Smith", "Ann Lee" and "ANNA Karenina".
    for (int i = 0; i < 8; ++i) {
        TTestItem* item = Root->AddItem(QString::number(i));
        item->Credits.AddCredit(tfAuthor, Root->Persons.FindOrAdd(names[i % 4]));
        if (i % 3 == 0)
            item->Genres.Add(Root->Genres.FindOrAdd(names[(i + 1) % 4]));
    }
    // Case-sensitive "ann" matches only "Joanne Smith", so author matches items 1 and 5 and genre
    // matches only item 0; without case sensitivity every author matches and genre matches items
    // 0, 3 and 6.
    for (bool caseSensitive : {false, true})
        for (int field : {int(tfAuthor), int(tfGenre)}) {
            TFilterFieldRefList filter(Root.get(), ikMain);
            filter.CaseSensitive = caseSensitive;
            auto condition = Field(field)->CreateFilterField();
            // Both conditions made here are treated as text conditions to set the search text.
            static_cast<TStringFilterField&>(*condition).StringValue = "ann";
            // Release gives up the unique_ptr's hold, so the list keeps the only pointer to the
            // condition.
            filter.Add(condition.release());
            QList<bool> plain, inPass;
            for (TDataItem* item : *Root->Items)
                plain << filter.Matches(item);
            {
                // The pass is built from the finished filter and lives only in this block, ending
                // before the results are compared.
                const TFilterPass pass(filter);
                for (TDataItem* item : *Root->Items)
                    inPass << pass.Matches(item);
            }
            EXPECT_EQ(plain, inPass) << field << caseSensitive;
            // Each combination must give both answers, so the equality check cannot pass on an
            // all-true or all-false list.
            EXPECT_TRUE(plain.contains(true) && plain.contains(false)) << field << caseSensitive;
        }
}

TEST_F(FieldRefTest, RangedConditionsWordsAndOpenBounds)
{
    struct IntCase {
        int low, high;
        const char* text;
        bool pass99, pass100, passNone;
    };
    // A bound of -1 is open; the last three columns give the match for Index 99, 100 and -1, where
    // -1 is an item with no index, which passes only when there is no lower bound.
    const IntCase intCases[] = {
        {100, -1, "(Index At least 100)", false, true, false},
        {-1, 100, "(Index At most 100)", true, true, true},
        {50, 99, "(Index Between 50 and 99)", true, false, false},
        {-1, -1, "(Index N/A)", true, true, true},
    };
    TTestItem* item = Root->AddItem("x");
    for (const IntCase& c : intCases) {
        TIntegerFilterField condition(Root.get(), Field(fiIndex));
        condition.IntValue1 = c.low;
        condition.IntValue2 = c.high;
        EXPECT_EQ(condition.GetDescription(), c.text);
        for (auto [index, expected] : {std::pair{99, c.pass99}, {100, c.pass100}, {-1, c.passNone}}) {
            item->Index = index;
            EXPECT_EQ(condition.Matches(item, false), expected) << c.text << " index " << index;
        }
    }

    // A local date descriptor, so the texts use its name "Bought" in place of the collection's own
    // loan date field.
    TDateDataField dateField(fiLoanDate, "Bought", Kinds({ikMain}), 1, 1, 100, false);
    TDateFilterField date(Root.get(), &dateField);
    EXPECT_EQ(date.GetValueText(), "N/A");
    // With only an upper bound the text is "Before"; with both it is "Between", and the test item,
    // which has no date, then fails.
    date.DateValue2 = DateToDayNumber(QDate(2020, 1, 31));
    EXPECT_EQ(date.GetValueText(), "Before 1/31/20");
    EXPECT_TRUE(date.Matches(item, false)) << "no date lies below every upper bound";
    date.DateValue1 = DateToDayNumber(QDate(2020, 1, 1));
    EXPECT_EQ(date.GetValueText(), "Between 1/1/20 and 1/31/20");
    EXPECT_FALSE(date.Matches(item, false));
    // Setting the upper bound back to -1 opens it: the lower text reads "After" and the upper text
    // is empty.
    date.DateValue2 = -1;
    EXPECT_EQ(date.GetLowerText(), "After 1/1/20");
    EXPECT_EQ(date.GetUpperText(), "");

    TFloatDataField priceField(50, "Price", Kinds({ikMain}), 1, 1, 100, false);
    TFloatFilterField price(Root.get(), &priceField);
    // Floats show with two decimals; an upper bound alone reads "At most".
    EXPECT_EQ(price.GetDescription(), "(Price N/A)");
    price.FloatValue2 = 12.5;
    EXPECT_EQ(price.GetValueText(), "At most 12.50");
    price.FloatValue1 = 2;
    EXPECT_EQ(price.GetValueText(), "Between 2.00 and 12.50");
}

TEST_F(FieldRefTest, FolderConditionsAndYesNo)
{
    TLookupItem* drama = Root->Genres.FindOrAdd("Drama");
    TTestItem* withGenre = Root->AddItem("a");
    withGenre->Genres.Add(drama);
    TTestItem* without = Root->AddItem("b");
    // With no entry set the condition selects items that have no genre, and its description names
    // no entry.
    TLookupFilterField folder(Root.get(), Field(tfGenre));
    EXPECT_FALSE(folder.Matches(withGenre, false)) << "the [None] folder";
    EXPECT_TRUE(folder.Matches(without, false));
    EXPECT_EQ(folder.GetDescription(), "(Genre is [item not found])");
    folder.SetEntry(drama);
    EXPECT_TRUE(folder.Matches(withGenre, false));
    EXPECT_FALSE(folder.Matches(without, false));
    EXPECT_EQ(folder.GetDescription(), "(Genre is Drama)");
    // The clone points at the same lookup entry, not at a copy of it.
    auto copy = folder.Clone(Root.get(), Root.get(), false);
    EXPECT_EQ(static_cast<TLookupFilterField&>(*copy).Entry, drama);

    // A new yes/no condition accepts both answers and matches an item with no value; with
    // BoolValue 0 that item no longer matches.
    TBoolFilterField overdue(Root.get(), Field(fiOverdue));
    EXPECT_EQ(overdue.GetDescription(), "(Overdue is Yes or No)");
    EXPECT_TRUE(overdue.Matches(without, false)) << "an item that is not lent has no value";
    overdue.BoolValue = 0;
    EXPECT_FALSE(overdue.Matches(without, false));
}

// A condition that ignores the item, returns Result and counts its calls, so the tests can see
// which conditions a list asks.
class TCountingCondition : public TStringFilterField {
public:
    using TStringFilterField::TStringFilterField;
    bool Result = false;
    int Calls = 0;
    bool Matches(TDataItem*, bool) override
    {
        ++Calls;
        return Result;
    }
};

TEST_F(FieldRefTest, FilterListsCombineAndShortCircuit)
{
    TTestItem* item = Root->AddItem("x");
    TFilterFieldRefList filter(Root.get(), ikMain);
    // An empty filter matches every item and is described as "[None]".
    EXPECT_TRUE(filter.Matches(item));
    EXPECT_EQ(filter.GetDescription(), "[None]");
    // The list takes the raw pointers; the test keeps them to change results and read call counts
    // after adding.
    auto* first = new TCountingCondition(Root.get(), Field(tfTitle));
    auto* second = new TCountingCondition(Root.get(), Field(tfTitle));
    filter.Add(first);
    filter.Add(second);
    first->StringValue = "a";
    second->StringValue = "b";
    // Combination 1 joins with OR: the first condition's true is enough and the second is never
    // asked.
    filter.Combination = 1;
    first->Result = true;
    EXPECT_TRUE(filter.Matches(item));
    EXPECT_EQ(second->Calls, 0);
    EXPECT_EQ(filter.GetDescription(), "(\"a\" in Title) OR (\"b\" in Title)");
    // With Combination 0 a false first condition decides the result alone, again without asking
    // the second.
    filter.Combination = 0;
    first->Result = false;
    EXPECT_FALSE(filter.Matches(item));
    EXPECT_EQ(second->Calls, 0);
    // A disabled filter matches whatever its conditions say.
    filter.Enabled = false;
    EXPECT_TRUE(filter.Matches(item));
}

TEST_F(FieldRefTest, FiltersRoundTripThroughTheSettingsAndComeBackSwitchedOff)
{
    TFilterFieldRefList filter(Root.get(), ikMain);
    filter.Combination = 1;
    filter.CaseSensitive = true;
    auto* text = new TStringFilterField(Root.get(), Field(tfTitle));
    // The quote and backslash must come back unchanged from the stored text.
    text->StringValue = "Quote \" and \\ back";
    auto* index = new TIntegerFilterField(Root.get(), Field(fiIndex));
    index->IntValue1 = 3;
    auto* date = new TDateFilterField(Root.get(), Field(fiLoanDate));
    // A day number with a fractional part; the lower bound stays open at -1.
    date->DateValue2 = 45000.75;
    auto* yes = new TBoolFilterField(Root.get(), Field(fiOverdue));
    yes->BoolValue = 1;
    auto* folder = new TLookupFilterField(Root.get(), Field(tfGenre));
    folder->SetEntry(Root->Genres.FindOrAdd("Drama"));
    for (TFilterField* condition : std::initializer_list<TFilterField*>{text, index, date, yes, folder})
        filter.Add(condition);
    filter.WriteToSettings(*Store, "ItemFilter");
    // With entry 1 (the index condition) made unknown, 4 of the 5 conditions come back and the
    // date moves to position 1.
    Store->WriteInteger("ItemFilter\\1", "Field", 4242);  // a field that no longer exists
    Reopen();

    TFilterFieldRefList loaded(Root.get(), ikMain);
    loaded.ReadFromSettings(*Store, "ItemFilter");
    // The settings kept the list's other flags, but the read list is switched off and not active.
    EXPECT_FALSE(loaded.Enabled);
    EXPECT_FALSE(loaded.IsActive());
    EXPECT_EQ(loaded.Combination, 1);
    EXPECT_TRUE(loaded.CaseSensitive);
    ASSERT_EQ(loaded.Count(), 4);
    EXPECT_EQ(static_cast<TStringFilterField*>(loaded.Condition(0))->StringValue, text->StringValue);
    EXPECT_EQ(static_cast<TDateFilterField*>(loaded.Condition(1))->DateValue2, 45000.75);
    EXPECT_EQ(static_cast<TDateFilterField*>(loaded.Condition(1))->DateValue1, -1);
    EXPECT_EQ(static_cast<TBoolFilterField*>(loaded.Condition(2))->BoolValue, 1);
    EXPECT_EQ(loaded.Condition(3)->Field, Field(tfGenre));
    // The store records the case flag as a string value and the fractional day number as binary
    // data.
    EXPECT_EQ(Store->ValueType("ItemFilter", "CaseSensitive"), TSettingsStore::TValueType::String);
    EXPECT_EQ(Store->ValueType("ItemFilter\\2", "DateValue2"), TSettingsStore::TValueType::Binary);
}

}  // namespace
