// Books, sections and the book collection: values, inheritance, file records, XML, import and defaults.

#include "book/cBookData.h"
#include "model/cCryptStream.h"
#include "model/cData_FieldRefs.h"
#include "model/cIsbn.h"
#include "model/cModelOptions.h"
#include "model/cXmlUtil.h"
#include "platform/Messenger.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <libxml/tree.h>
#include <optional>

namespace {

// Reads a named attribute from a libxml element and copies it into a QString. The copy is made
// before the libxml buffer is freed, so the returned text outlives it.
QString XmlAttribute(xmlNode* node, const char* name)
{
    xmlChar* value = xmlGetProp(node, BAD_CAST name);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

// The fixture gives each test a fresh book root, a temporary directory for files and a messenger
// that records messages. The loading tests use that messenger to check that no errors were
// reported.
class BookTest : public ::testing::Test {
protected:
    // Receives every message sent while the test runs. The file tests assert that `Errors` is
    // still empty after loading.
    TRecordingMessenger Messages;
    // Holds the `.tmk` files, the settings file and the cover image that the tests write.
    // QTemporaryDir deletes the directory when the fixture is destroyed.
    QTemporaryDir Dir;
    std::unique_ptr<TBookRoot> Root = TRootItem::New<TBookRoot>();

    // Installs the recording messenger for the whole test. TearDown sets it back to null so that
    // nothing sends messages to this fixture's member after the fixture is gone.
    void SetUp() override { SetMessenger(&Messages); }
    void TearDown() override { SetMessenger(nullptr); }
    // Returns the field metadata for an id in the fixture's root. The generic getters and setters
    // below take this as their field argument.
    TDataField* Field(int id) const { return Root->FieldByID(id); }
    // Returns an entry from the named pick list of the fixture's root, calling FindOrAdd with the
    // given name. The result is used as a lookup value on books and sections.
    TLookupItem* Entry(const char* list, const QString& name) const
    {
        return Root->List(list)->FindOrAdd(name);
    }
    // Creates a book in the root's item list and sets only its main section's title. Section tests
    // read that title back through `bfBookTitle`.
    TBook* NewBook(const QString& title)
    {
        auto* book = static_cast<TBook*>(Root->Items->NewItem());
        book->MainSection->Title = title;
        return book;
    }
    // Appends a section to a book. Once a book has any section, `ForEachSectionOrMain` visits the
    // sections instead of the main section, as the inheritance test checks.
    TBookSection* NewSection(TBook* book, const QString& title)
    {
        auto* section = static_cast<TBookSection*>(book->Sections->NewItem());
        section->Title = title;
        return section;
    }

    // A book that uses every kind of value the book record holds.
    TBook* FullBook(TBookRoot& root)
    {
        // Takes entries from the root passed in, not from the fixture's root, so FullBook can fill
        // any root.
        auto entry = [&](const char* list, const QString& name) { return root.List(list)->FindOrAdd(name); };
        auto* book = static_cast<TBook*>(root.Items->NewItem());
        TBookSection& main = book->Main();
        main.Title = "The Hobbit";
        main.TitleSort = "Hobbit";
        // Rarely used values sit in a part that `EditRare` provides. The parts test shows that
        // such a part exists only after a value has been set in it.
        main.EditRare().TitleThe = "The";
        main.SubTitle = "There and Back Again — ünïcode ✓";
        main.Plot = "A dragon.";
        main.EditRare().Notes = "Signed";
        main.Rating = 9;
        main.PageCount = 310;
        main.StartPage = 1;
        main.EditRare().UserText1 = "u1";
        main.EditRare().UserLookup1 = entry("User Lookup 1", "Friend");
        main.Series = entry("Series", "Middle-earth");
        // Series entries are `TSeriesLookupItem` objects whose Frequency points into the Frequency
        // list. The file round trip checks that "Yearly" survives.
        static_cast<TSeriesLookupItem*>(main.Series)->Frequency = entry("Frequency", "Yearly");
        main.EditCharacters().Add(entry("Character", "Bilbo Baggins"));
        // Adds one credit for each role. Each role's list is found with `LookupListForFieldID`
        // because several roles share a list: ghostwriter and foreword author use the Author list.
        // Each name carries the role's id, so the illustrator is the "Person 14" that the XML test
        // reads back.
        for (int role : {bfAuthor, bfIllustrator, bfPhotographer, bfGhostwriter, bfForewordAuthor,
                         bfTranslator, bfCoverArtist, bfEditor})
            main.Credits.AddCredit(
                role, root.LookupListForFieldID(role)->FindOrAdd(QStringLiteral("Person %1").arg(role)));
        main.EditOriginal().OriginalTitle = "Orig";
        main.EditOriginal().OriginalPublisher = entry("Publisher", "Allen & Unwin");
        main.EditOriginal().OriginalPublicationDate.Year = entry("Year", "1937");
        book->FrontCover = "covers/hobbit.jpg";
        book->URL = "https://example.org/hobbit";
        book->ISBN = "9780261102217";
        // An issue number of 0 is a real value, distinct from NoIssueNr. `GetValueAsString` shows
        // "0" for it and an empty string for NoIssueNr.
        book->IssueNr = 0;
        // Prices are stored in units of 1/10000. This amount is written to the XML as "$12.99".
        book->PurchasePrice = 129900;
        book->CurrentValue = 1;
        // 99999999 units is 9999.9999. The XML carries two decimals, so a reader gets 10000.00,
        // which is 100000000 units.
        book->CoverPrice = 99999999;
        book->PurchaseDate.Year = entry("Year", "2001");
        book->PurchaseDate.Month = 5;
        book->PublicationDate.Year = entry("Year", "1995");
        book->InCollection = true;
        book->Format = entry("Format", "Hardcover");
        book->Genres.Add(entry("Genre", "Fantasy"));
        book->Genres.Add(entry("Genre", "Adventure"));
        book->PrintedBy = entry("Printed By", "Clays");
        book->Country = entry("Country", "Great Britain");
        book->Language = entry("Language", "English");
        book->Store = entry("Store", "Second-hand shop");
        book->Condition = entry("Condition", "Fine");
        book->Owner = entry("Owner", "Me");
        book->Location = entry("Location", "Shelf 3");
        book->Dewey = "823.912";
        book->EditRare().LoCClassification = "PR6039.O32";
        book->EditRare().Dedication = "For C.";
        book->EditRare().Printing = 3;
        book->EditRare().Height = 24;
        book->EditRare().Width = 16;
        book->FirstEdition = true;
        book->EditRare().Edition = entry("Edition", "Second");
        book->EditRare().PaperType = entry("Paper Type", "Acid-free");
        book->EditExtras().Add(entry("Extras", "Map"));
        book->EditRare().Volume = entry("Volume", "1");
        book->ReadIt = true;
        book->EditRare().ReadingDate.Year = entry("Year", "2010");
        // A solid-colour image. The round trip only checks that a thumbnail is present after
        // reload.
        QImage thumbnail(32, 32, QImage::Format_RGB32);
        thumbnail.fill(qRgb(9, 8, 7));
        book->SetThumbnail(thumbnail);
        // Two sections, each with its own author and its own original country and year. The file
        // test expects "Writer of Chapter Two" on section 1 and "Belgium" on section 0.
        for (const char* title : {"Chapter One", "Chapter Two"}) {
            auto* section = static_cast<TBookSection*>(book->Sections->NewItem());
            section->Title = title;
            section->Credits.AddCredit(bfAuthor, entry("Author", QStringLiteral("Writer of %1").arg(title)));
            section->EditOriginal().OriginalCountry = entry("Country", "Belgium");
            section->EditOriginal().OriginalPublicationDate.Year = entry("Year", "1936");
        }
        // The loan is linked both ways: `SetItem` points it at the book and `CurrentLoan` points
        // the book back at it. The tests compare both links after a reload.
        auto* loan = static_cast<TLoanInfo*>(root.Loans->NewItem());
        loan->SetItem(book);
        book->CurrentLoan = loan;
        loan->LoanedTo = root.LoanPersons->FindOrAdd("Ann");
        loan->LoanDate = 45000;
        return book;
    }
};

TEST_F(BookTest, ANewCollectionHoldsTheBuiltInEntriesInRegistryOrder)
{
    QStringList captions;
    // Lists the lookup list captions in the order the metadata holds them, which is the order that
    // is asserted.
    for (TDataItem* row : Root->MetaInfo->LookupLists)
        captions << static_cast<TLookupListInfo*>(row)->Caption;
    EXPECT_EQ(captions,
              (QStringList{"Loaned To",    "Year",         "Genre",         "Character",     "Frequency",
                           "Series",       "Format",       "Publisher",     "Printed By",    "Country",
                           "Translator",   "Cover Artist", "Editor",        "Language",      "Store",
                           "Condition",    "Owner",        "User Lookup 1", "User Lookup 2", "Location",
                           "Edition",      "Paper Type",   "Extras",        "Author",        "Illustrator",
                           "Photographer", "Volume"}));
    // Built-in entries are already present in a new root. Author starts with none.
    EXPECT_EQ(Root->List("Year")->Count(), 56);
    EXPECT_EQ(Root->List("Genre")->Count(), 22);
    EXPECT_EQ(Root->List("Publisher")->Count(), 17);
    EXPECT_EQ(Root->List("Author")->Count(), 0);
    QStringList conditions;
    // The condition entries sort by a grade prefix in their sort text, so "Poor" comes before
    // "Mint".
    for (TDataItem* entry : *Root->List("Condition"))
        conditions << static_cast<TLookupItem*>(entry)->GetSortText();
    EXPECT_EQ(conditions, (QStringList{"005 Poor", "010 Fair", "020 Good", "040 Very Good", "060 Fine",
                                       "080 Very Fine", "094 Near Mint", "100 Mint"}));
    // Every year-valued field resolves to the one shared Year list.
    for (int year : {bfPurchaseYear, bfPublicationYear, bfOriginalYear, bfReadingYear})
        EXPECT_EQ(Root->LookupListForFieldID(year), Root->List("Year"));
    for (int author : {bfAuthor, bfGhostwriter, bfForewordAuthor})
        EXPECT_EQ(Root->LookupListForFieldID(author), Root->List("Author"));
    EXPECT_EQ(Field(bfOriginalDate)->Name, "Orginal Publication Date");
    EXPECT_TRUE(Field(fiID)->ItemKinds.test(ikChild));
    EXPECT_EQ(Root->MetaInfo->FieldGroups, (QStringList{"ID", "Main", "Loan", "Personal", "Images", "Credits",
                                                        "User Defined", "Original", "Book"}));
    EXPECT_EQ(Root->FileFilterCaption(), "Book Collections (*.tmk)");
}

TEST_F(BookTest, DisplayTextOfABook)
{
    // Each case gives a volume (an empty string means none), an issue number, the authors and the
    // display text expected.
    struct Case {
        const char* volume;
        qint32 issue;
        QStringList authors;
        const char* text;
    };
    // Worked cases. Volume "2" and issue 5 give "Dune vol. 2 #5 - Ann Lee". Issue 0 adds no "#"
    // part, and several authors are joined by "; ". With no authors, the " - " part is left out.
    const Case cases[] = {
        {"2", 5, {"Ann Lee"}, "Dune vol. 2 #5 - Ann Lee"},
        {"", 0, {"Ann Lee", "Bob Ray"}, "Dune - Ann Lee; Bob Ray"},
        {"", NoIssueNr, {}, "Dune"},
    };
    for (const Case& c : cases) {
        TBook* book = NewBook("Dune");
        // An empty volume leaves the field null instead of adding an entry with an empty name.
        book->EditRare().Volume = *c.volume ? Entry("Volume", c.volume) : nullptr;
        book->IssueNr = c.issue;
        for (const QString& author : c.authors)
            book->MainSection->Credits.AddCredit(bfAuthor, Entry("Author", author));
        EXPECT_EQ(book->GetDisplayText(), c.text);
    }
}

TEST_F(BookTest, ValuesTextsAndInheritanceOfSections)
{
    TBook* book = NewBook("Collected Stories");
    book->ISBN = "978-0";
    book->Publisher = Entry("Publisher", "Penguin");
    book->MainSection->Rating = 7;
    book->MainSection->Credits.AddCredit(bfAuthor, Entry("Author", "Ann Lee"));
    book->IssueNr = 0;
    // Issue 0 prints as "0", and NoIssueNr prints as an empty string.
    EXPECT_EQ(book->GetValueAsString(Field(bfIssueNr)), "0");
    book->IssueNr = NoIssueNr;
    EXPECT_EQ(book->GetValueAsString(Field(bfIssueNr)), "");
    // An unset price (0) shows as an empty string. 125000 units is $12.50 as text and 12.5 as a
    // float.
    EXPECT_EQ(book->GetValueAsString(Field(bfPurchasePrice)), "");
    book->PurchasePrice = 125000;
    EXPECT_EQ(book->GetValueAsString(Field(bfPurchasePrice)), "$12.50");
    EXPECT_DOUBLE_EQ(book->GetValueAsFloat(Field(bfPurchasePrice)), 12.5);

    // Collects the sections that `ForEachSectionOrMain` visits. It is called again after a section
    // is added to see the switch from the main section to the sections.
    auto visited = [&] {
        QList<TSection*> sections;
        book->ForEachSectionOrMain([&](TSection* section) { sections << section; });
        return sections;
    };
    EXPECT_EQ(visited(), QList<TSection*>{book->MainSection.get()});
    TBookSection* story = NewSection(book, "First Story");
    EXPECT_EQ(visited(), QList<TSection*>{story});

    // A section with no value of its own falls back to the book (ISBN, publisher) or to the main
    // section (rating text, author). Notes do not fall back, and the rating as an integer does not
    // inherit either.
    EXPECT_EQ(story->GetValueAsString(Field(bfISBN)), "978-0");
    EXPECT_EQ(story->GetValueAsString(Field(bfPublisher)), "Penguin");
    EXPECT_EQ(story->GetValueAsString(Field(bfRating)), "7") << "the text inherits";
    EXPECT_EQ(story->GetValueAsInteger(Field(bfRating)), 0) << "the number does not";
    EXPECT_EQ(story->GetValueAsString(Field(bfAuthor)), "Ann Lee");
    EXPECT_EQ(story->GetValueAsString(Field(bfTitle)), "First Story");
    EXPECT_EQ(story->GetValueAsString(Field(bfNotes)), "") << "notes do not inherit";
    // The `bfBook*` fields and `fiIndex` read values of the owning book through the section.
    EXPECT_EQ(story->GetValueAsString(Field(bfBookTitle)), "Collected Stories");
    EXPECT_EQ(story->GetValueAsString(Field(bfBookPages)), "0");
    EXPECT_EQ(story->GetValueAsInteger(Field(bfBookID)), book->GetID());
    EXPECT_EQ(story->GetValueAsString(Field(fiIndex)), QString::number(book->Index));
    // Once the section has its own author credit, it stops inheriting the main section's author.
    story->Credits.AddCredit(bfAuthor, Entry("Author", "Bob Ray"));
    EXPECT_EQ(story->GetValueAsString(Field(bfAuthor)), "Bob Ray");
    // With the flag true, the section's lookup getter returns the book's publisher. With it false,
    // the getter returns only the section's own value, which is none.
    EXPECT_EQ(story->GetValueAsLookupItem(Field(bfPublisher), true), book->Publisher);
    EXPECT_EQ(story->GetValueAsLookupItem(Field(bfPublisher), false), nullptr);

    book->Main().EditOriginal().OriginalPublicationDate.Year = Entry("Year", "1930");
    TBook* other = NewBook("Other");
    other->Main().EditOriginal().OriginalPublicationDate.Year = Entry("Year", "1920");
    TDataRefList books;
    books.Add(book);
    books.Add(other);
    // Sorting books by the original date uses each book's main section. Year 1920 sorts before
    // 1930 in ascending order (direction 1).
    books.SortByField(Field(bfOriginalDate), 1);
    EXPECT_EQ(books.Items(0), other) << "sorted by the main section's original date";
}

TEST_F(BookTest, UsageCountsReachIntoSectionsAndReplacementFollowsKinds)
{
    TLookupItem* ann = Entry("Author", "Ann");
    TLookupItem* bob = Entry("Author", "Bob");
    TBook* book = NewBook("A");
    book->MainSection->Credits.AddCredit(bfAuthor, ann);
    NewSection(book, "s1")->Credits.AddCredit(bfAuthor, bob);
    NewSection(book, "s2")->Credits.AddCredit(bfAuthor, ann);
    // The last flag decides whether sections are searched as well: Bob is credited only in section
    // s1.
    EXPECT_TRUE(book->HasLookupItem(Field(bfAuthor), bob, false, true));
    EXPECT_FALSE(book->HasLookupItem(Field(bfAuthor), bob, false, false));
    // A full count covers the main section and every section, so Ann counts 2 (main and s2) and
    // Bob counts 1.
    Root->CountUsageAll(*Root->MetaInfo->LookupLists.FindByFieldID(bfAuthor));
    EXPECT_EQ(ann->UsageCount, 2);
    EXPECT_EQ(bob->UsageCount, 1);
    int none = 0;
    // Counting through the field with no items leaves Ann at 1, which covers books only and their
    // main sections. Bob's count stays as it was.
    Root->CountUsage(Field(bfAuthor), {}, none);
    EXPECT_EQ(ann->UsageCount, 1) << "books only, main section";
    EXPECT_EQ(Root->CountSectionUsage(Field(bfAuthor)), 0);
    EXPECT_EQ(ann->UsageCount, 1);
    EXPECT_EQ(bob->UsageCount, 1);
    // Replacement reaches into the sections, so s2's credit to Ann also becomes Bob.
    book->ReplaceLookupItem(Field(bfAuthor), ann, bob);
    EXPECT_EQ(book->MainSection->Credits.FirstPerson(bfAuthor), bob);
    EXPECT_EQ(book->Sections->Section(1)->Credits.FirstPerson(bfAuthor), bob);
}

TEST_F(BookTest, EveryValueSurvivesTheFileByteForByte)
{
    TBook* original = FullBook(*Root);
    // Gives section 0 a rating of its own, so a section value that differs from the main one goes
    // through the file.
    original->Sections->Section(0)->Rating = 3;
    original->CurrentValue = 9210000000000000000;  // 921 trillion, near the top of the range
    const QString path = Dir.filePath("books.tmk");
    // Saves, keeps the exact file bytes, reloads into a second root and saves that root to bytes.
    // Any value dropped or changed on load would make the two byte arrays differ.
    ASSERT_TRUE(Root->SaveToFile(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray first = file.readAll();

    auto loaded = TRootItem::New<TBookRoot>();
    ASSERT_TRUE(loaded->LoadFromFile(path));
    ASSERT_TRUE(Messages.Errors.isEmpty()) << qPrintable(Messages.Errors.join("|"));
    EXPECT_EQ(loaded->SaveToBytes(), first);
    ASSERT_EQ(loaded->Books().Count(), 1);
    TBook* book = loaded->Books().Book(0);
    EXPECT_EQ(book->GetValueAsString(loaded->FieldByID(bfSubTitle)), original->MainSection->SubTitle);
    EXPECT_EQ(book->CoverPrice, 99999999);
    EXPECT_EQ(book->CurrentValue, 9210000000000000000);
    // The purchase date has year 2001 and month 5, which read back as "May 2001".
    EXPECT_EQ(book->PurchaseDate.GetText(), "May 2001");
    EXPECT_EQ(book->Sections->Count(), 2);
    EXPECT_EQ(book->Sections->Section(1)->GetValueAsString(loaded->FieldByID(bfAuthor)),
              "Writer of Chapter Two");
    EXPECT_EQ(
        static_cast<TBookSection*>(book->Sections->Section(0))->Original.Get().OriginalCountry->DisplayName,
        "Belgium");
    EXPECT_EQ(static_cast<TSeriesLookupItem*>(book->MainSection->Series)->Frequency->DisplayName, "Yearly");
    EXPECT_TRUE(book->HasThumbnail());
    // The loan link is rebuilt on load, so the book points at the loaded root's loan.
    EXPECT_EQ(book->CurrentLoan, loaded->Loans->Loan(0));
    // Loading must not add the built-in entries again, so the Genre list keeps the saved count.
    EXPECT_EQ(loaded->List("Genre")->Count(), Root->List("Genre")->Count())
        << "no built-in entries added on load";
}

TEST_F(BookTest, RarelyUsedValuesLiveInPartsMadeOnlyWhenSet)
{
    // Set through the generic setters, each value lands in its part; a plain book makes none, and
    // clearing a value of a book without the part changes nothing another book reads.
    TBook* plain = NewBook("Plain");
    TBook* rich = NewBook("Rich");
    // Each case gives the field, the list its entry comes from and a check for whether the part
    // that holds the value exists.
    const struct {
        int field;
        const char* list;
        std::function<bool(TBook&)> made;
    } cases[] = {
        {bfVolume, "Volume", [](TBook& b) { return b.RareValues.IfMade() != nullptr; }},
        {bfEdition, "Edition", [](TBook& b) { return b.RareValues.IfMade() != nullptr; }},
        {bfOriginalLanguage, "Language", [](TBook& b) { return b.Main().Original.IfMade() != nullptr; }},
        {bfUserLookup1, "User Lookup 1", [](TBook& b) { return b.Main().RareValues.IfMade() != nullptr; }},
        {bfCharacter, "Character",
         [](TBook& b) { return b.Main().RareValues.Get().Characters.IfMade() != nullptr; }},
        {bfExtras, "Extras", [](TBook& b) { return b.Extras.IfMade() != nullptr; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        TLookupItem* entry = Entry(c.list, "Value");
        // Setting null with smReplace on a book that lacks the part must not create the part.
        plain->setValueAsLookupItem(Field(c.field), nullptr, smReplace, nullptr);
        EXPECT_FALSE(c.made(*plain));
        rich->setValueAsLookupItem(Field(c.field), entry, smReplace, nullptr);
        EXPECT_TRUE(c.made(*rich));
        EXPECT_EQ(rich->GetValueAsLookupItem(Field(c.field), false), entry);
        EXPECT_EQ(plain->GetValueAsLookupItem(Field(c.field), false), nullptr);
    }

    // Read back, the plain book again has no parts and the rich one has all of them.
    auto loaded = TRootItem::New<TBookRoot>();
    // Books load in creation order, so book 0 is the plain book and book 1 is the rich one.
    ASSERT_EQ(loaded->LoadFromBytes(Root->SaveToBytes(), {}).Status, TLoadResult::Loaded);
    for (const auto& c : cases) {
        EXPECT_FALSE(c.made(*loaded->Books().Book(0))) << c.field;
        EXPECT_TRUE(c.made(*loaded->Books().Book(1))) << c.field;
    }
    // An edit that empties a part frees it.
    TBook* edited = loaded->Books().Book(1);
    for (const auto& c : cases)
        edited->setValueAsLookupItem(loaded->FieldByID(c.field), nullptr, smClear, nullptr);
    // smClear leaves the parts in place but empty. `DropEmptyParts` then frees them, and every
    // check reports no part.
    edited->DropEmptyParts();
    for (const auto& c : cases)
        EXPECT_FALSE(c.made(*edited)) << c.field;
}

TEST_F(BookTest, PastTheLargestIdentityNewBooksTakeFreeOnesAndEveryLoanKeepsItsBook)
{
    // Each book lent out, the loan noting the title it was lent with.
    auto addLentBook = [](TBookRoot& root, const QString& title) {
        auto* book = static_cast<TBook*>(root.Items->NewItem());
        book->Main().Title = title;
        book->Sections->NewItem();
        auto* loan = static_cast<TLoanInfo*>(root.Loans->NewItem());
        loan->SetItem(book);
        loan->Notes = title;
        book->CurrentLoan = loan;
        return book;
    };
    addLentBook(*Root, "First");
    // Gives the second book the largest possible 32-bit identity, so the next identity cannot
    // simply be one more than the largest.
    addLentBook(*Root, "Top")->ID = std::numeric_limits<qint32>::max();
    const QString path = Dir.filePath("top.tmk");
    ASSERT_TRUE(Root->SaveToFile(path));

    auto loaded = TRootItem::New<TBookRoot>();
    ASSERT_TRUE(loaded->LoadFromFile(path));
    // New books added after the reload must still receive identities that are distinct and
    // non-negative.
    for (const char* title : {"Second", "Third"})
        addLentBook(*loaded, title);
    ASSERT_TRUE(loaded->SaveToFile(path));
    auto reloaded = TRootItem::New<TBookRoot>();
    ASSERT_TRUE(reloaded->LoadFromFile(path));
    EXPECT_TRUE(Messages.Errors.isEmpty()) << qPrintable(Messages.Errors.join("|"));

    // After a save and reload, each of the four loans must still reach the book it was made for,
    // and that book must point back at it.
    ASSERT_EQ(reloaded->Loans->Count(), 4);
    for (TDataItem* each : *reloaded->Loans) {
        auto* loan = static_cast<TLoanInfo*>(each);
        ASSERT_NE(loan->Item, nullptr) << qPrintable(loan->Notes);
        EXPECT_EQ(static_cast<TBook*>(loan->Item)->Main().Title, loan->Notes);
        EXPECT_EQ(loan->Item->CurrentLoan, loan);
    }
    QSet<qint32> ids;
    for (TDataItem* book : *reloaded->Items) {
        EXPECT_GE(book->ID, 0);
        ids.insert(book->ID);
    }
    // Four distinct identities show that no new book reused one already taken, including the
    // largest one.
    EXPECT_EQ(ids.size(), 4) << "every book has an identity of its own";
}

TEST_F(BookTest, EqualityAndClones)
{
    TBook* book = FullBook(*Root);
    // A clone keeps the source's ID, has a main section whose parent is the clone and has its own
    // section objects. The loan is not copied.
    auto copy = book->Clone(Root->Items.get(), Root->Items.get(), true);
    auto* clone = static_cast<TBook*>(copy.get());
    EXPECT_TRUE(clone->IsEqual(book));
    EXPECT_EQ(clone->ID, book->ID);
    EXPECT_EQ(clone->MainSection->Parent, clone);
    EXPECT_NE(clone->Sections->Section(0), book->Sections->Section(0));
    EXPECT_EQ(clone->CurrentLoan, nullptr) << "the loan is not copied";
    // Removing the first genre and appending it again turns "Fantasy; Adventure" into "Adventure;
    // Fantasy". The same genres in a different order make the books unequal.
    clone->Genres.Delete(0);
    clone->Genres.Add(book->Genres.Entry(0));
    EXPECT_FALSE(clone->IsEqual(book)) << "genre order counts";
    // Made with the flag false, the clone still has a section 1. Changing that section's title
    // makes the clone unequal.
    auto second = book->Clone(Root->Items.get(), Root->Items.get(), false);
    static_cast<TBook*>(second.get())->Sections->Section(1)->Title = "Changed";
    EXPECT_FALSE(second->IsEqual(book));
}

TEST_F(BookTest, ReadingParsedDocuments)
{
    // Each case gives a document, whether it may overwrite, and the title, ISBN, cover price and
    // width expected afterwards.
    struct Case {
        const char* xml;
        bool overwrite;
        const char* title;
        const char* isbn;
        TCurrency coverPrice;
        qint32 width;
    };
    // Without overwrite only the empty width is filled: 7.5 rounds to 8, and the title, ISBN and
    // price stay. With overwrite everything is replaced: 8.5 rounds half to even to 8, and 9.99
    // becomes 99900. An empty title element clears the title. The text "wide" gives 0. A missing
    // width leaves the old value 5.
    const Case cases[] = {
        {"<book><title>New</title><isbn>111</isbn><coverprice>9.99</coverprice><width>7.5</width></book>",
         false, "Old", "000", 10000, 8},
        {"<book><title>New</title><isbn>111</isbn><coverprice>9.99</coverprice><width>8.5</width></book>",
         true, "New", "111", 99900, 8},
        {"<book><title></title><width>wide</width></book>", true, "", "000", 10000, 0},
        {"<book><pagecount>12</pagecount></book>", true, "Old", "000", 10000, 5},
    };
    auto read = [](TBook* book, const QByteArray& xml, bool overwrite) {
        // XML_PARSE_NONET stops libxml from fetching anything over the network while it parses.
        xmlDocPtr doc = xmlReadMemory(xml.constData(), int(xml.size()), nullptr, nullptr, XML_PARSE_NONET);
        book->ReadXML(xmlDocGetRootElement(doc), overwrite);
        xmlFreeDoc(doc);
    };
    for (const Case& c : cases) {
        TBook* book = NewBook("Old");
        book->ISBN = "000";
        book->CoverPrice = 10000;
        // When overwriting, the width starts at 5 so that a kept value can be told apart from a
        // replaced one. Otherwise it starts at 0 so that the empty field can be filled.
        book->EditRare().Width = c.overwrite ? 5 : 0;
        read(book, c.xml, c.overwrite);
        EXPECT_EQ(book->MainSection->Title, c.title) << c.xml;
        EXPECT_EQ(book->ISBN, c.isbn) << c.xml;
        EXPECT_EQ(book->CoverPrice, c.coverPrice) << c.xml;
        EXPECT_EQ(book->RareValues.Get().Width, c.width) << c.xml;
    }

    // A number that does not fit counts as none, and the rest of the document is still merged.
    TBook* book = NewBook("Old");
    // Every number here is too large or too small for its field and is read as 0. The text fields
    // and pick-list entries in the same document are still merged.
    read(book,
         "<book><height>1e12</height><width>-1e300</width><pagecount>99999999999</pagecount>"
         "<printing>4294967297</printing><coverprice>1e300</coverprice>"
         "<publicationdate><year>1999</year><month>4294967297</month></publicationdate>"
         "<lccn>PR6039</lccn><dewey>823.912</dewey><edition><displayname>Second</displayname></edition>"
         "<papertype><displayname>Pulp</displayname></papertype></book>",
         true);
    for (qint64 number : {qint64(book->RareValues.Get().Height), qint64(book->RareValues.Get().Width),
                          qint64(book->MainSection->PageCount), qint64(book->RareValues.Get().Printing),
                          book->CoverPrice, qint64(book->PublicationDate.Month)})
        EXPECT_EQ(number, 0);
    ASSERT_NE(book->PublicationDate.Year, nullptr);
    EXPECT_EQ(book->PublicationDate.Year->DisplayName, "1999");
    EXPECT_EQ(book->RareValues.Get().LoCClassification, "PR6039");
    EXPECT_EQ(book->Dewey, "823.912");
    ASSERT_NE(book->RareValues.Get().Edition, nullptr);
    EXPECT_EQ(book->RareValues.Get().Edition->DisplayName, "Second");
    ASSERT_NE(book->RareValues.Get().PaperType, nullptr);
    EXPECT_EQ(book->RareValues.Get().PaperType->DisplayName, "Pulp");

    // Dimensions are rounded half to even and must fit in 32 bits.
    const struct {
        const char* text;
        qint32 value;
    } dimensions[] = {
        {"2147483647.4", 2147483647}, {"2147483647.5", 0}, {"-2147483648.5", -2147483647 - 1},
        {"-2147483649", 0},           {"inf", 0},          {"nan", 0},
    };
    // Each row is read into the same book with overwrite on, so the width seen is always the
    // latest one.
    for (const auto& c : dimensions) {
        read(book, QByteArray("<book><width>") + c.text + "</width></book>", true);
        EXPECT_EQ(book->RareValues.Get().Width, c.value) << c.text;
    }
}

TEST_F(BookTest, ReadingOwnXmlFillsEntriesAndCredits)
{
    TBook* source = FullBook(*Root);
    // Writes a FullBook and reads it into a book of a different root. Entries are matched or made
    // by display name in that root's lists.
    TXmlDocument document = Root->WriteXMLDocument(source);
    xmlNode* element = XmlFindElement(xmlDocGetRootElement(document.get()), "book");
    auto other = TRootItem::New<TBookRoot>();
    auto* book = static_cast<TBook*>(other->Items->NewItem());
    book->ReadXML(element, false);
    EXPECT_EQ(book->MainSection->Title, "The Hobbit");
    EXPECT_EQ(book->ISBN, "9780261102217");
    EXPECT_EQ(book->Format->DisplayName, "Hardcover");
    // FullBook sets only the original publisher, and reading it from the document must not fill
    // the book's own publisher.
    EXPECT_EQ(book->Publisher, nullptr) << "only the publisher element counts, not the original one";
    EXPECT_EQ(book->Genres.GetText(), "Fantasy; Adventure");
    EXPECT_EQ(book->MainSection->Series->DisplayName, "Middle-earth");
    EXPECT_EQ(book->MainSection->Credits.GetRoleText(bfIllustrator), "Person 14");
    EXPECT_EQ(book->RareValues.Get().Edition->DisplayName, "Second");
    EXPECT_EQ(book->RareValues.Get().Height, 24);
    // 99999999 units is written as "10000.00" and comes back as 100000000.
    EXPECT_EQ(book->CoverPrice, 100000000) << "the document carries the price with two decimals";
}

TEST_F(BookTest, WhatTheXmlReaderTakesComesBackEqual)
{
    // A book that uses only values the XML reader takes. Writing it and reading it back must give
    // an equal book.
    TBook* source = NewBook("Dune");
    source->MainSection->SubTitle = "Book One";
    source->MainSection->PageCount = 412;
    source->MainSection->EditRare().Notes = "Worn";
    source->MainSection->Series = Entry("Series", "Dune Chronicles");
    source->MainSection->Credits.AddCredit(bfAuthor, Entry("Author", "Frank Herbert"));
    source->MainSection->Credits.AddCredit(bfEditor, Entry("Editor", "Sterling Lanier"));
    source->ISBN = "9780441013593";
    source->URL = "https://example.org/dune";
    source->CoverPrice = 99900;
    source->Format = Entry("Format", "Paperback");
    source->Publisher = Entry("Publisher", "Chilton Books");
    source->Genres.Add(Entry("Genre", "Science Fiction"));
    source->PublicationDate.Year = Entry("Year", "1965");
    source->PublicationDate.Month = 8;
    source->EditRare().Width = 11;
    source->EditRare().Height = 18;
    source->EditRare().Printing = 2;
    source->EditRare().LoCClassification = "PS3558.E63";
    source->Dewey = "813.54";
    source->EditRare().Edition = Entry("Edition", "First");
    source->EditRare().PaperType = Entry("Paper Type", "Pulp");
    TXmlDocument document = Root->WriteXMLDocument(source);
    TBook* copy = NewBook("");
    // The copy takes the source's Index by hand. Everything else comes from the document.
    copy->Index = source->Index;
    copy->ReadXML(XmlFindElement(xmlDocGetRootElement(document.get()), "book"), false);
    EXPECT_TRUE(copy->IsEqual(source));
}

TEST_F(BookTest, CollectionXmlDocument)
{
    // Creates a real cover file, so the front cover is written with an absolute path under the
    // image base folder.
    QDir(Dir.path()).mkpath("covers");
    QFile cover(Dir.filePath("covers/hobbit.jpg"));
    ASSERT_TRUE(cover.open(QIODevice::WriteOnly));
    cover.write("x");
    cover.close();
    // The options apply while the optional holds them. They are reset before the empty-list check
    // so that it runs with the default options.
    std::optional<TScopedModelOptions> options(std::in_place,
                                               TModelOptions{.ImageBaseFolder = Dir.path() + "/"});
    TBook* book = FullBook(*Root);
    // The backslash in the relative path is written as "/" in the absolute cover path. The back
    // cover names a file that does not exist and gets no element.
    book->FrontCover = "covers\\hobbit.jpg";  // made on Windows
    book->BackCover = "/nowhere/back.jpg";
    // Markup characters are escaped in the title, and the control character `\x01` is dropped.
    book->MainSection->Title = "Café <&> \"quoted\"\x01";
    // Only characters that XML cannot hold, so the notes end up empty and get no element.
    book->MainSection->EditRare().Notes = "\x01\x02";  // nothing XML can hold
    // The tab and newline in the field's user name are written as `&#9;` and `&#10;` in the label
    // attribute. Parsed again, the label gives back the same text.
    Field(bfNotes)->SetUserName("My\tnotes\nhere");
    const QString xml =
        QString::fromUtf8(XmlDocumentText(Root->WriteXMLDocument(book, "details.xsl").get(), false));
    EXPECT_TRUE(
        xml.startsWith("<?xml version=\"1.0\"?>\n<?xml-stylesheet type=\"text/xsl\" href=\"details.xsl\"?>\n"
                       "<!DOCTYPE bookinfo>\n<bookinfo>"))
        << qPrintable(xml.left(200));
    EXPECT_TRUE(xml.contains("<field name=\"Title\" label=\"Title\"/>"));
    EXPECT_FALSE(xml.contains("name=\"Display Name\""));
    EXPECT_TRUE(xml.contains("<coverfront>" + Dir.path() + "/covers/hobbit.jpg</coverfront>"));
    EXPECT_FALSE(xml.contains("<coverback>"));
    EXPECT_TRUE(xml.contains("<title>Café &lt;&amp;&gt; \"quoted\"</title>"));
    EXPECT_FALSE(xml.contains("<notes")) << "no element for a text left empty";
    EXPECT_TRUE(xml.contains("<field name=\"Notes\" label=\"My&#9;notes&#10;here\"/>"));
    // FullBook's 129900 units appear as "$12.99".
    EXPECT_TRUE(xml.contains("<purchaseprice>$12.99</purchaseprice>"));
    EXPECT_TRUE(xml.contains("<loan><loanedto>Ann</loanedto>"));
    EXPECT_TRUE(xml.contains("<extras>"));
    EXPECT_TRUE(xml.contains("<original><origtitle>Orig</origtitle>"));
    EXPECT_TRUE(xml.contains("<myrating>9</myrating>"));
    const TXmlDocument parsed = ParseXmlSafely(xml.toUtf8());
    ASSERT_NE(parsed, nullptr) << "the document is well-formed";
    // Parses the written text again and finds the Notes field among the `field` elements under
    // `bookmetadata`.
    for (xmlNode* field :
         XmlChildElements(XmlFindElement(xmlDocGetRootElement(parsed.get()), "bookmetadata"), "field"))
        if (XmlAttribute(field, "name") == "Notes") {
            EXPECT_EQ(XmlAttribute(field, "label"), "My\tnotes\nhere") << "the label reads back unchanged";
        }
    // The second book shares the first one's pick-list entries, once as deep as the first and once in a
    // story, one level deeper: written as text, entries are made once and copied.
    TBook* second = NewBook("Second");
    // The second book reuses the first book's publisher, genres and credits, both in its main
    // section and in a story one level deeper.
    second->Publisher = book->Publisher;
    second->Genres.AddAll(book->Genres);
    book->MainSection->Credits.CopyTo(second->MainSection->Credits);
    book->MainSection->Credits.CopyTo(NewSection(second, "Story")->Credits);
    TDataRefList both;
    both.Add(book);
    both.Add(second);
    // Writing item by item with `WriteXMLText` must give the same text as building one tree and
    // printing it, with and without indenting.
    for (bool indent : {false, true})
        EXPECT_EQ(Root->WriteXMLText(&both, "details.xsl", indent),
                  XmlDocumentText(Root->WriteXMLDocument(&both, "details.xsl").get(), indent))
            << "written item by item or as one tree, the text is the same";
    options.reset();

    TDataRefList none;
    // Without a stylesheet the document has no stylesheet instruction, and an empty list gives
    // `<booklist/>`.
    const QString empty = QString::fromUtf8(XmlDocumentText(Root->WriteXMLDocument(&none).get(), false));
    EXPECT_TRUE(empty.startsWith("<?xml version=\"1.0\"?>\n<!DOCTYPE bookinfo>\n"));
    EXPECT_TRUE(empty.contains("<booklist/>"));
}

TEST_F(BookTest, SectionsInTheXmlShowTheirItemsCreditsAndCharactersPerRole)
{
    TBook* book = NewBook("Stories");
    // The main section holds an author, a translator and a character. One section overrides only
    // the author, and the other overrides only the characters.
    book->Main().Credits.AddCredit(bfAuthor, Entry("Author", "Ann"));
    book->Main().Credits.AddCredit(bfTranslator, Entry("Translator", "Tom"));
    book->Main().EditCharacters().Add(Entry("Character", "Holmes"));
    NewSection(book, "Own author")->Credits.AddCredit(bfAuthor, Entry("Author", "Bob"));
    NewSection(book, "Own character")->EditCharacters().Add(Entry("Character", "Watson"));
    TXmlDocument document = Root->WriteXMLDocument(book);
    xmlNode* element = XmlFindElement(xmlDocGetRootElement(document.get()), "book");
    // The main section comes first, followed by the two `section` elements in order.
    QList<xmlNode*> sections{XmlFindElement(element, "mainsection")};
    sections << XmlChildElements(XmlFindElement(element, "sections"), "section");
    ASSERT_EQ(sections.size(), 3);
    // The entries of one list of a section element, "role: name" for credits, joined by "; ".
    auto shown = [](xmlNode* section, const char* list, const char* item) {
        QStringList texts;
        for (xmlNode* each : XmlChildElements(XmlFindElement(section, list), item))
            texts << (XmlFindElement(each, "role") ? XmlElementText(each, "role") + ": " : QString())
                         + XmlElementText(each, "displayname");
        return texts.join("; ").toStdString();
    };
    // Overrides work per role. "Own author" shows Bob as author but keeps Tom as translator from
    // the main section, and "Own character" shows only Watson while keeping both credits.
    const struct {
        const char* credits;
        const char* characters;
    } cases[] = {
        {"Author: Ann; Translator: Tom", "Holmes"},
        {"Author: Bob; Translator: Tom", "Holmes"},
        {"Author: Ann; Translator: Tom", "Watson"},
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(shown(sections[i], "credits", "credit"), cases[i].credits) << i;
        EXPECT_EQ(shown(sections[i], "characters", "character"), cases[i].characters) << i;
    }
}

TEST_F(BookTest, DefaultsForNewBooks)
{
    // The settings file does not exist yet, so the values read are the built-in defaults: in the
    // collection, no genre, no format and rating 0.
    TSettingsStore settings(Dir.filePath("settings.reg"));
    auto& defaults = Root->GetDefaults();
    defaults.ReadFromSettings(settings);
    TBook* plain = NewBook("plain");
    plain->ApplyDefaults();
    EXPECT_TRUE(plain->InCollection);
    EXPECT_TRUE(plain->Genres.IsEmpty());
    EXPECT_EQ(plain->Format, nullptr);
    EXPECT_EQ(plain->MainSection->Rating, 0);

    defaults.Genre = "Mystery";
    // Format is given with surrounding spaces and in lower case. It still resolves to the existing
    // "Paperback" entry instead of adding a new one.
    defaults.Format = " paperback ";
    defaults.Rating = 4;
    defaults.InCollection = false;
    defaults.UserLookup2 = "Shelf";
    defaults.WriteToSettings(settings);
    // Writes the defaults and reads them into a fresh object, which checks that the values pass
    // through the settings store.
    TBookDefaults reread;
    reread.ReadFromSettings(settings);
    EXPECT_EQ(reread.Genre, "Mystery");
    EXPECT_EQ(reread.Rating, 4);
    TBook* book = NewBook("new");
    book->ApplyDefaults();
    EXPECT_FALSE(book->InCollection);
    EXPECT_EQ(book->Genres.GetText(), "Mystery");
    EXPECT_EQ(book->Format, Root->List("Format")->FindByName("Paperback"));
    // UserLookup2 is a rarely used value, so applying it creates the main section's rare part.
    EXPECT_EQ(book->MainSection->RareValues.Get().UserLookup2->DisplayName, "Shelf");
    EXPECT_EQ(book->MainSection->Rating, 4);
}

TEST_F(BookTest, PricesScaleAndIsbnLookupIsExact)
{
    TBook* book = NewBook("x");
    book->ISBN = "978-0-306-40615-7";
    book->PurchasePrice = 100000;
    book->CoverPrice = 3;
    // Both prices are multiplied by 1.5. 100000 becomes 150000, and 3 becomes 4.5, which rounds
    // half to even to 4.
    book->ScalePrices(1.5);
    EXPECT_EQ(book->PurchasePrice, 150000);
    EXPECT_EQ(book->CoverPrice, 4) << "rounded to the nearest 1/10000, halves to even";
    // ISBN lookup compares the stored text exactly, so the same number without hyphens is not
    // found.
    EXPECT_EQ(Root->FindByIsbn("978-0-306-40615-7"), book);
    EXPECT_EQ(Root->FindByIsbn("9780306406157"), nullptr);
    // Spaces and hyphens are removed and the check character is upper-cased.
    EXPECT_EQ(NormalizeIsbn(" 0-306-40615-x "), "030640615X");
    // The amount x 10000 must fit in 64 bits: -2^63 up to, not including, 2^63.
    const struct {
        double value;
        TCurrency amount;
    } amounts[] = {
        {12.34, 123400},
        {921e12, 9210000000000000000},
        {922337203685477.0, 9223372036854769664},
        {922337203685478.0, 0},
        {-922337203685477.0, -9223372036854769664},
        {-922337203685478.0, 0},
        {1e30, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), 0},
    };
    for (const auto& c : amounts)
        EXPECT_EQ(FloatToCurrency(c.value), c.amount) << c.value;
    const struct {
        const char* text;
        TCurrency amount;
    } texts[] = {
        {"$1,234.5", 12345000}, {"1e3", 10000000}, {"1e300", 0}, {"-1e300", 0}, {"none", 0},
    };
    for (const auto& c : texts)
        EXPECT_EQ(CurrencyFromText(c.text), c.amount) << c.text;
}

TEST_F(BookTest, ImportingACollectionKeepsReferencesValid)
{
    auto other = TRootItem::New<TBookRoot>();
    // The source collection uses entries from its own built-in lists, so after import each
    // reference must be moved to the entry with the same name in this root.
    TLookupItem* monthlyThere = other->List("Frequency")->FindByName("Monthly");
    auto* series = static_cast<TSeriesLookupItem*>(other->List("Series")->FindOrAdd("Strand Magazine"));
    series->Frequency = monthlyThere;
    auto* lent = static_cast<TBook*>(other->Items->NewItem());
    lent->MainSection->Title = "Lent";
    lent->MainSection->Series = series;
    lent->PublicationDate.Year = other->List("Year")->FindByName("1999");
    lent->Genres.Add(other->List("Genre")->FindByName("Crime"));
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(qRgb(1, 2, 3));
    lent->SetThumbnail(picture);
    auto* loan = static_cast<TLoanInfo*>(other->Loans->NewItem());
    loan->SetItem(lent);
    lent->CurrentLoan = loan;
    const QString otherPath = Dir.filePath("other.tmk");
    ASSERT_TRUE(other->SaveToFile(otherPath));
    // Destroys the source root before importing, so the import reads only from the saved file.
    other.reset();

    // Fills this root first, so the imported book comes second.
    FullBook(*Root);
    ASSERT_TRUE(Root->ImportCollection(otherPath));
    ASSERT_EQ(Root->Books().Count(), 2);
    TBook* imported = Root->Books().Book(1);
    // The loan is not brought over, but the series, its frequency, the year, the genre and the
    // thumbnail are.
    EXPECT_EQ(imported->CurrentLoan, nullptr);
    auto* importedSeries = static_cast<TSeriesLookupItem*>(imported->MainSection->Series);
    EXPECT_EQ(Root->List("Series")->IndexOf(importedSeries) >= 0, true);
    EXPECT_EQ(importedSeries->Frequency, Root->List("Frequency")->FindByName("Monthly"));
    EXPECT_EQ(imported->PublicationDate.Year, Root->List("Year")->FindByName("1999"));
    EXPECT_EQ(imported->Genres.Entry(0), Root->List("Genre")->FindByName("Crime"));
    QImage thumbnail;
    imported->GetThumbnail(&thumbnail);
    EXPECT_EQ(thumbnail.pixel(0, 0), qRgb(1, 2, 3));

    // A save and reload after the import must keep the imported series' frequency and the first
    // book's loan to Ann.
    const QString path = Dir.filePath("merged.tmk");
    ASSERT_TRUE(Root->SaveToFile(path));
    auto reloaded = TRootItem::New<TBookRoot>();
    ASSERT_TRUE(reloaded->LoadFromFile(path));
    auto* reloadedSeries = static_cast<TSeriesLookupItem*>(reloaded->Books().Book(1)->MainSection->Series);
    ASSERT_NE(reloadedSeries, nullptr);
    EXPECT_EQ(reloadedSeries->Frequency->DisplayName, "Monthly");
    EXPECT_EQ(reloaded->Books().Book(0)->CurrentLoan->LoanedTo->DisplayName, "Ann");
    // Importing a file that does not exist returns false.
    EXPECT_FALSE(Root->ImportCollection(Dir.filePath("missing.tmk")));
}

}  // namespace
