// Items, lists, identities, sorting, inheritance and thumbnails.

#include "model/TestCollection.h"
#include "model/cModelOptions.h"

#include <random>

namespace {

// Each test gets its own TTestRoot, and Field looks up one of its field descriptions by identity.
class DataTest : public TMessagesFixture {
protected:
    std::unique_ptr<TTestRoot> Root = TRootItem::New<TTestRoot>();
    TDataField* Field(int id) const { return Root->Field(id); }
};

TEST_F(DataTest, IdsAreHandedOutLazilyFromTheRootCounter)
{
    // A new item holds -1 until GetID is first called, which takes the counter's value, so b,
    // asked first, gets the lower number. Clear drops a back to -1 but leaves the counter where it
    // was.
    const int before = Root->NextID;
    TTestItem* a = Root->AddItem("A");
    TTestItem* b = Root->AddItem("B");
    EXPECT_EQ(a->ID, -1);
    EXPECT_EQ(b->GetID(), before);
    EXPECT_EQ(a->GetID(), before + 1);
    EXPECT_EQ(Root->NextID, before + 2);
    a->Clear();
    EXPECT_EQ(a->ID, -1);
    EXPECT_EQ(Root->NextID, before + 2) << "Clear never resets the counter";
}

// Gives every pick-list entry of the root an identity from 1000 on.
void NumberEntries(TRootItem& root)
{
    int id = 1000;
    // Identities are assigned directly here, so the counter itself does not move.
    for (TDataItem* row : root.MetaInfo->LookupLists)
        for (TDataItem* entry : *static_cast<TLookupListInfo*>(row)->List)
            entry->ID = id++;
}

TEST_F(DataTest, TheCounterNeverHandsOutAnIdentityInUseNorOverflows)
{
    // Where the counter stands, and the identities the next new items get.
    const struct {
        qint64 next;
        QList<qint32> ids;
    } cases[] = {
        {-1, {0, 1}},  // -1 stands for no identity
        {2147483646, {2147483646, 2147483647, 0, 1}},
    };
    for (const auto& c : cases) {
        auto root = TRootItem::New<TTestRoot>();
        NumberEntries(*root);
        root->NextID = c.next;
        QList<qint32> ids;
        for (int i = 0; i < c.ids.size(); ++i)
            ids << root->AddItem("new")->GetID();
        EXPECT_EQ(ids, c.ids) << c.next;
    }

    // Used up, it hands out the smallest identity that nothing in the collection holds.
    TLookupItem* ann = Root->Persons.FindOrAdd("Ann");
    NumberEntries(*Root);
    TTestItem* held = Root->AddItem("held");
    held->ID = 0;
    held->Credits.AddCredit(tfAuthor, ann)->ID = 1;
    held->AddChild()->ID = 3;
    Root->Loans->NewItem()->ID = 4;
    Root->NextID = qint64(std::numeric_limits<qint32>::max()) + 1;
    QList<qint32> ids;
    for (int i = 0; i < 3; ++i)
        ids << Root->AddItem("new")->GetID();
    EXPECT_EQ(ids, (QList<qint32>{2, 5, 6}));
    EXPECT_EQ(Root->NextID, qint64(std::numeric_limits<qint32>::max()) + 1);
}

TEST_F(DataTest, FindByIdHandsOutIdsToItemsItPassesAndSeesLaterChanges)
{
    // An identity set directly, like 500, is found. The search also gives identities to items
    // without one that it walks past (a and b), and b's later change to 77 is still seen.
    TTestItem* a = Root->AddItem("A");
    TTestItem* b = Root->AddItem("B");
    TTestItem* c = Root->AddItem("C");
    c->ID = 500;
    EXPECT_EQ(Root->Items->FindByID(500), c);
    EXPECT_EQ(Root->Items->FindByID(-1), nullptr);
    EXPECT_EQ(Root->Items->FindByID(12345), nullptr);
    EXPECT_NE(a->ID, -1) << "a search that walks the list hands out identities";
    EXPECT_NE(b->ID, -1);
    b->ID = 77;  // changed behind the list's back
    EXPECT_EQ(Root->Items->FindByID(77), b);
}

TEST_F(DataTest, FindByIdFindsTheFirstOfEachIdentityWhetherIdentitiesLieCloseOrFarApart)
{
    // Both the dense and the sparse list repeat an identity. The expected item is the one at the
    // first index holding it, and the missing identities lie between, below and above the present
    // ones.
    const struct {
        const char* What;
        QList<qint32> IDs;
    } cases[] = {
        {"close together", {10, 11, 12, 11, 14}},
        {"far apart", {10, 100000, 7, 100000, 2000000000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Root->Items->FreeAll();
        QList<TTestItem*> items;
        for (qint32 id : c.IDs) {
            items << Root->AddItem("x");
            items.last()->ID = id;
        }
        for (qsizetype i = 0; i < items.size(); ++i)
            EXPECT_EQ(Root->Items->FindByID(c.IDs[i]), items[c.IDs.indexOf(c.IDs[i])]) << c.IDs[i];
        for (qint32 missing : {6, 13, 99999, 2000000001})
            EXPECT_EQ(Root->Items->FindByID(missing), nullptr) << missing;
    }
}

TEST_F(DataTest, FixDuplicateIdsKeepsOneAndRenumbersTheOtherOnUse)
{
    TLookupList& list = Root->Genres;
    TLookupItem* first = list.AddNew("x");
    TLookupItem* second = list.AddNew("y");
    TLookupItem* third = list.AddNew("z");
    first->ID = 4;
    second->ID = 4;
    third->ID = 2;
    Root->NextID = 10;
    // Afterwards third, with the smaller identity 2, is at index 0. Of the two items that held 4,
    // one keeps it and the other drops to -1, and GetID then hands that one the counter value 10.
    list.FixDuplicateIDs();
    EXPECT_EQ(list.Items(0), third);
    const int fours = (first->ID == 4) + (second->ID == 4);
    const int fresh = (first->ID == -1) + (second->ID == -1);
    EXPECT_EQ(fours, 1);
    EXPECT_EQ(fresh, 1);
    TLookupItem* renumbered = first->ID == -1 ? first : second;
    EXPECT_EQ(renumbered->GetID(), 10);
}

TEST_F(DataTest, SortByFieldBreaksTiesByIdInTheSortDirection)
{
    QList<TTestItem*> items;
    // All titles match, so the order comes only from the identity tie-break, which follows the
    // direction: 3 5 7 9 ascending and 9 7 5 3 descending.
    for (int id : {7, 3, 9, 5}) {
        items << Root->AddItem("same");
        items.last()->ID = id;
    }
    Root->Items->SortByField(Field(tfTitle), 1);
    QList<int> ids;
    for (TDataItem* item : *Root->Items)
        ids << item->ID;
    EXPECT_EQ(ids, (QList<int>{3, 5, 7, 9}));
    Root->Items->SortByField(Field(tfTitle), -1);
    ids.clear();
    for (TDataItem* item : *Root->Items)
        ids << item->ID;
    EXPECT_EQ(ids, (QList<int>{9, 7, 5, 3}));
}

TEST_F(DataTest, SortByFieldsTriesKeysInOrderThenIdAscending)
{
    struct Row {
        const char* title;
        const char* series;
        int id;
    };
    // Title descending puts the two b rows first, and series ascending orders them a (id 3) before
    // x (id 1). The two a rows share series y, so the final tie-break by ascending identity puts 0
    // before 2 even though the first key is descending.
    const Row rows[] = {{"b", "x", 1}, {"a", "y", 2}, {"b", "a", 3}, {"a", "y", 0}};
    for (const Row& row : rows) {
        TTestItem* item = Root->AddItem(row.title);
        item->Series = Root->Series.FindOrAdd(row.series);
        item->ID = row.id;
    }
    Root->Items->SortByFields({{Field(tfTitle), -1}, {Field(tfSeries), 1}});
    QList<int> ids;
    for (TDataItem* item : *Root->Items)
        ids << item->ID;
    EXPECT_EQ(ids, (QList<int>{3, 1, 0, 2}));
}

TEST_F(DataTest, SortedListsFollowTheFieldComparisons)
{
    // Mixed case, accents, an empty word and number-like words are drawn with a fixed seed, so a
    // failure repeats. Index runs from -1 to 3, about one item in three has no publisher, and
    // items get zero to two genres and authors.
    const QStringList words{"apple", "Banana", "cherry", "banana", "Élan", "elan",
                            "Zebra", "",       "10",     "9",      "ärger"};
    std::mt19937 random(7);
    auto pick = [&] { return words[int(random() % words.size())]; };
    for (int i = 0; i < 200; ++i) {
        TTestItem* item = Root->AddItem(pick());
        item->Index = int(random() % 5) - 1;
        if (random() % 3)
            item->Publisher = Root->Publishers.FindOrAdd(pick());
        for (int k = int(random() % 3); k > 0; --k)
            item->Genres.Add(Root->Genres.FindOrAdd(pick()));
        for (int k = int(random() % 3); k > 0; --k)
            item->Credits.AddCredit(tfAuthor, Root->Persons.FindOrAdd(pick()));
    }
    for (int id : {int(tfTitle), int(tfPublisher), int(tfGenre), int(tfAuthor), int(fiIndex)})
        for (int direction : {1, -1}) {
            Root->Items->SortByField(Field(id), direction);
            // Neighbours must be in order by the field's own Compare in the chosen direction.
            // Neighbours that compare equal must be in identity order in that same direction.
            for (int i = 1; i < Root->Items->Count(); ++i) {
                TDataItem* a = Root->Items->Items(i - 1);
                TDataItem* b = Root->Items->Items(i);
                const int order = Field(id)->Compare(a, b) * direction;
                ASSERT_LE(order, 0) << "field " << id << " at " << i;
                if (order == 0) {
                    ASSERT_LT((a->ID - b->ID) * direction, 0) << "field " << id << " at " << i;
                }
            }
        }
    Root->Items->SortByFields({{Field(tfPublisher), -1}, {Field(tfTitle), 1}});
    for (int i = 1; i < Root->Items->Count(); ++i) {
        TDataItem* a = Root->Items->Items(i - 1);
        TDataItem* b = Root->Items->Items(i);
        // Publisher is negated because it sorts descending, and title must then be ascending
        // within an equal publisher.
        const int first = -Field(tfPublisher)->Compare(a, b);
        ASSERT_LE(first, 0);
        if (first == 0) {
            ASSERT_LE(Field(tfTitle)->Compare(a, b), 0);
        }
    }
}

TEST_F(DataTest, TextSortIsCaseInsensitiveAndDatesCompareByWholeDays)
{
    TTestItem* upper = Root->AddItem("Banana");
    TTestItem* lower = Root->AddItem("apple");
    // Banana sorts after apple even though B precedes a in code order, which shows that case is
    // ignored.
    EXPECT_GT(Field(tfTitle)->Compare(upper, lower), 0);
    EXPECT_EQ(Field(tfTitle)->Compare(upper, upper), 0);

    Root->LoanPersons->FindOrAdd("Ann");
    auto* loanA = static_cast<TLoanInfo*>(Root->Loans->NewItem());
    auto* loanB = static_cast<TLoanInfo*>(Root->Loans->NewItem());
    loanA->SetItem(upper);
    loanB->SetItem(lower);
    upper->CurrentLoan = loanA;
    lower->CurrentLoan = loanB;
    // 45000.25 and 45000.75 fall on the same whole day and compare equal, while 45001.1 is the
    // next day and sorts later.
    loanA->LoanDate = 45000.25;
    loanB->LoanDate = 45000.75;
    EXPECT_EQ(Field(fiLoanDate)->Compare(upper, lower), 0);
    loanB->LoanDate = 45001.1;
    EXPECT_LT(Field(fiLoanDate)->Compare(upper, lower), 0);
    lower->CurrentLoan = nullptr;  // no date sorts first
    EXPECT_GT(Field(fiLoanDate)->Compare(upper, lower), 0);
}

TEST_F(DataTest, ListEditing)
{
    TTestItem* a = Root->AddItem("A");
    TTestItem* b = Root->AddItem("B");
    TDataRefList refs;
    // Inserting before an item that is not in the list returns -1 and adds nothing. Remove takes
    // out the first occurrence and returns its former index, so with a, b, a it returns 0 and the
    // remaining a moves to index 1.
    EXPECT_EQ(refs.Insert(a, b), -1);
    EXPECT_EQ(refs.Count(), 0);
    refs.Add(a);
    refs.Add(b);
    refs.Add(a);
    EXPECT_EQ(refs.Remove(a), 0);
    EXPECT_EQ(refs.IndexOf(a), 1);
    EXPECT_EQ(refs.Remove(a), 1);
    EXPECT_EQ(refs.Remove(a), -1);
    EXPECT_EQ(refs.Insert(a, b), 0);
    EXPECT_EQ(refs.FindSame(b), b);

    // With AutoIncrementIndex on, an item inserted into the main list takes NextIndex as its
    // Index. Renumber then numbers the items from 1 in list order and leaves NextIndex one past
    // the last, here 4 for three items.
    const TScopedModelOptions options({.AutoIncrementIndex = true});
    Root->NextIndex = 42;
    auto* inserted = new TTestItem(Root->Items.get(), Root->Items.get());
    EXPECT_EQ(Root->Items->Insert(inserted, b), 1);
    EXPECT_EQ(inserted->Index, 42);
    Root->Renumber();
    EXPECT_EQ(Root->Items->Items(2)->Index, 3);
    EXPECT_EQ(Root->NextIndex, 4);
}

TEST_F(DataTest, DisplayTextsAndImageIndexes)
{
    TDataObject plain;
    EXPECT_EQ(plain.GetListImageIndex(), 0);
    TLookupItemNone none;
    EXPECT_EQ(none.GetImageIndex(), 5);
    // TreeText cuts a text longer than 253 characters to 250 plus three dots, so the result is 253
    // long, and a 253-character text is kept whole.
    EXPECT_EQ(TDataObject::TreeText(QString(300, 'x')), QString(250, 'x') + "...");
    EXPECT_EQ(TDataObject::TreeText(QString(253, 'x')).size(), 253);
    TTestItem* item = Root->AddItem("A");
    // An item with no other text shows its identity, and GetID also hands one out here.
    EXPECT_EQ(item->GetDisplayText(), QString::number(item->GetID()));
}

TEST_F(DataTest, SettingAFieldTheItemDoesNotHoldRaises)
{
    // The qualified call runs TMainDataList::NewItem directly rather than through virtual
    // dispatch. Setting Title on the resulting item raises EData naming the field and method,
    // while the loan field is accepted.
    TDataItem* plain = Root->Items->TMainDataList::NewItem();
    try {
        plain->setValueAsLookupItem(Field(tfTitle), nullptr, smAdd, nullptr);
        FAIL();
    } catch (const EData& error) {
        EXPECT_EQ(error.Message(), "Invalid field \"Title\" in setValueAsLookupItem");
    }
    EXPECT_NO_THROW(
        plain->setValueAsLookupItem(Field(fiLoanedTo), Root->LoanPersons->FindOrAdd("X"), smAdd, nullptr));
}

TEST_F(DataTest, ChildItemsInheritOnlyForInheritingFields)
{
    TTestItem* book = Root->AddItem("Book");
    book->Publisher = Root->Publishers.FindOrAdd("Pub");
    book->Series = Root->Series.FindOrAdd("Ser");
    book->Genres.Add(Root->Genres.FindOrAdd("Drama"));
    book->Credits.AddCredit(tfAuthor, Root->Persons.FindOrAdd("Ann Smith"));
    TTestItem* child = book->AddChild();
    // A child shows its parent's title, publisher and author but not its series.
    EXPECT_EQ(child->GetValueAsString(Field(tfTitle)), "Book");
    EXPECT_EQ(child->GetValueAsString(Field(tfPublisher)), "Pub");
    EXPECT_EQ(child->GetValueAsString(Field(tfSeries)), "") << "Series does not inherit";
    EXPECT_EQ(child->GetValueAsString(Field(tfAuthor)), "Ann Smith");

    TLookupItem* drama = Root->Genres.FindByName("Drama");
    // With the third argument true, the search falls back to the parent's genres, finding Drama
    // and not the empty entry. With false, only the child's own empty list counts, which matches
    // nullptr.
    EXPECT_TRUE(child->HasLookupItem(Field(tfGenre), drama, true, false));
    EXPECT_FALSE(child->HasLookupItem(Field(tfGenre), nullptr, true, false));
    EXPECT_TRUE(child->HasLookupItem(Field(tfGenre), nullptr, false, false));
    EXPECT_FALSE(child->HasLookupItem(Field(tfGenre), drama, false, false));
    TLookupItem* ann = Root->Persons.FindByName("Ann Smith");
    EXPECT_TRUE(child->HasLookupItem(Field(tfAuthor), ann, true, false));
    child->Credits.AddCredit(tfAuthor, Root->Persons.FindOrAdd("Bob"));
    EXPECT_FALSE(child->HasLookupItem(Field(tfAuthor), ann, true, false)) << "own credits hide the parent's";
}

TEST_F(DataTest, CountAndReplaceLookupUse)
{
    TLookupItem* drama = Root->Genres.FindOrAdd("Drama");
    TLookupItem* crime = Root->Genres.FindOrAdd("Crime");
    TLookupItem* ann = Root->Persons.FindOrAdd("Ann");
    TTestItem* a = Root->AddItem("A");
    TTestItem* b = Root->AddItem("B");
    Root->AddItem("C");
    a->Genres.Add(drama);
    a->Genres.Add(crime);
    b->Genres.Add(drama);
    a->Credits.AddCredit(tfAuthor, ann);
    b->Credits.AddCredit(tfEditor, ann);

    // CountUsage overwrites none rather than adding to it, so the -5 is lost. It counts items with
    // no entry in the field (only C for genres), and the filter limits counting to a. For authors,
    // b's editor credit does not count, but CountUsageAll counts every field that shares the
    // person list.
    int none = -5;
    Root->CountUsage(Field(tfGenre), {}, none);
    EXPECT_EQ(drama->UsageCount, 2);
    EXPECT_EQ(crime->UsageCount, 1);
    EXPECT_EQ(none, 1);
    Root->CountUsage(
        Field(tfGenre), [&](TDataItem* item) { return item == a; }, none);
    EXPECT_EQ(drama->UsageCount, 1);
    EXPECT_EQ(none, 0);
    Root->CountUsage(Field(tfAuthor), {}, none);
    EXPECT_EQ(ann->UsageCount, 1);
    EXPECT_EQ(none, 2);
    Root->CountUsageAll(*Root->MetaInfo->LookupLists.FindByFieldID(tfAuthor));
    EXPECT_EQ(ann->UsageCount, 2) << "both roles of the list count";

    // a already holds crime, yet replacing drama by crime leaves two genres with crime first: the
    // entry is swapped in place, not merged. Replacing a single-value field's entry by nullptr
    // clears it.
    a->ReplaceLookupItem(Field(tfGenre), drama, crime);
    EXPECT_EQ(a->Genres.Count(), 2);
    EXPECT_EQ(a->Genres.Entry(0), crime);
    TLookupItem* bob = Root->Persons.FindOrAdd("Bob");
    b->ReplaceLookupItem(Field(tfEditor), ann, bob);
    EXPECT_EQ(b->Credits.FirstPerson(tfEditor), bob);
    a->Publisher = Root->Publishers.FindOrAdd("P");
    a->ReplaceLookupItem(Field(tfPublisher), a->Publisher, nullptr);
    EXPECT_EQ(a->Publisher, nullptr);
}

TEST_F(DataTest, ThumbnailsLiveInTheRootImageList)
{
    TTestItem* a = Root->AddItem("A");
    TTestItem* b = Root->AddItem("B");
    // Thumbnails take slots after the standard images, so the first lands at index standard, and a
    // new picture for the same item reuses its slot. CopyThumbnailTo gives b a slot of its own
    // holding the same pixels.
    const int standard = Root->LargeImages.Count();
    EXPECT_GT(standard, 0) << "position 0 is never a thumbnail";
    EXPECT_TRUE(a->SetThumbnail(TestPicture(qRgb(200, 0, 0))));
    EXPECT_EQ(a->ThumbnailIndex, standard);
    EXPECT_TRUE(a->SetThumbnail(TestPicture(qRgb(0, 200, 0))));
    EXPECT_EQ(a->ThumbnailIndex, standard) << "a second picture replaces the first in place";

    a->CopyThumbnailTo(b);
    EXPECT_NE(b->ThumbnailIndex, a->ThumbnailIndex);
    QImage copied;
    b->GetThumbnail(&copied);
    EXPECT_EQ(copied.pixel(0, 0), qRgb(0, 200, 0));

    // A 32 by 33 image is refused, and the refusal resets a's index to 0. An index past the image
    // list counts as no thumbnail, and SetThumbnail then fails for b as well.
    EXPECT_FALSE(a->SetThumbnail(QImage(32, 33, QImage::Format_RGB32)));
    EXPECT_EQ(a->ThumbnailIndex, 0);
    EXPECT_FALSE(a->HasThumbnail());
    b->ThumbnailIndex = 9999;
    EXPECT_FALSE(b->HasThumbnail());
    EXPECT_FALSE(b->SetThumbnail(TestPicture(qRgb(1, 1, 1))));
}

TEST_F(DataTest, LoansAnswerTheLoanFieldsOfTheirItem)
{
    // A fixed clock makes the overdue check exact. A 14-day loan is due on the fourteenth day
    // after lending, is not overdue at noon that day, and is overdue one minute into the next.
    SetNowForTesting(QDateTime(QDate(2024, 3, 15), QTime(12, 0)));
    TTestItem* item = Root->AddItem("A");
    auto* loan = static_cast<TLoanInfo*>(Root->Loans->NewItem());
    loan->SetItem(item);
    item->CurrentLoan = loan;
    loan->LoanedTo = Root->LoanPersons->FindOrAdd("Ann");
    loan->LoanDate = DateToDayNumber(QDate(2024, 3, 1));
    loan->LoanPeriod = 14;
    EXPECT_EQ(DayNumberToDate(loan->GetDueDate()), QDate(2024, 3, 15));
    EXPECT_EQ(item->GetValueAsString(Field(fiOverdue)), "False");
    SetNowForTesting(QDateTime(QDate(2024, 3, 16), QTime(0, 1)));
    EXPECT_EQ(item->GetValueAsString(Field(fiOverdue)), "True");
    EXPECT_EQ(item->GetValueAsString(Field(fiLoanedTo)), "Ann");
    EXPECT_EQ(item->GetValueAsLookupItem(Field(fiLoanedTo), false), loan->LoanedTo);
    // A return date ends the loan: the item drops its CurrentLoan, the loan stops being overdue
    // and the loaned-to field goes empty. With a period of 0, the due date shows as an empty
    // string.
    loan->SetReturnDate(DateToDayNumber(QDate(2024, 3, 20)));
    EXPECT_EQ(item->CurrentLoan, nullptr);
    EXPECT_FALSE(loan->IsOverdue());
    EXPECT_EQ(item->GetValueAsString(Field(fiLoanedTo)), "");
    loan->LoanPeriod = 0;
    EXPECT_EQ(loan->GetValueAsString(Field(fiDueDate)), "");
    // An empty date time clears the fixed clock set at the start of the test.
    SetNowForTesting({});
}

}  // namespace
