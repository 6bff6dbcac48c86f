// The rules of the item dialogs without their widgets: pick-list choices and the combo rule, grid rows
// and credits, the section walk, OK and Cancel, issue numbers and amounts, ISBN hints.

#include "EditFixture.h"
#include "app/cFormPlacement.h"
#include "edit/cIsbnCheck.h"
#include "edit/cItemEdit.h"
#include "edit/cLookupChoices.h"

#include <QLocale>

namespace {

TEST_F(EditTest, ComboTextsFindTheirEntryOrMakeExactlyOne)
{
    TLookupList& publishers = List("Publisher");
    TLookupItem* ace = publishers.FindOrAdd("Ace Books");
    TLookupChoices choices(publishers);
    struct Case {
        QString Text;
        bool Existing;
    };
    // Matching ignores surrounding whitespace and letter case, and a match adds nothing to the
    // list.
    for (const Case& c : {Case{"Ace Books", true}, {"  ace books ", true}, {"ACE BOOKS\t", true}}) {
        TEntryResolver commit(TEntryResolver::Commit);
        const int before = publishers.Count();
        EXPECT_EQ(commit.Resolve(choices, c.Text), ace) << c.Text.toStdString();
        EXPECT_EQ(publishers.Count(), before);
    }
    // Text that is empty or only whitespace resolves to no entry at all.
    for (const QString& blank : {QString(), QStringLiteral("   ")}) {
        TEntryResolver commit(TEntryResolver::Commit);
        EXPECT_EQ(commit.Resolve(choices, blank), nullptr);
    }
    const int before = publishers.Count();
    {
        // For unknown text, Probe mode returns an entry that is not in the list, so a value can be
        // compared without growing the list.
        TEntryResolver probe(TEntryResolver::Probe);
        TLookupItem* standIn = probe.Resolve(choices, "Gollancz");
        ASSERT_NE(standIn, nullptr);
        EXPECT_EQ(publishers.IndexOf(standIn), -1);
        EXPECT_EQ(publishers.Count(), before) << "comparing adds nothing to the list";
    }
    TEntryResolver commit(TEntryResolver::Commit);
    // Commit mode adds one entry under the trimmed name. Resolving differently cased text
    // afterwards returns that same entry, even though the choices were built before it existed.
    TLookupItem* made = commit.Resolve(choices, " Gollancz ");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->DisplayName, "Gollancz");
    EXPECT_EQ(publishers.Count(), before + 1);
    EXPECT_EQ(commit.Resolve(choices, "gollancz"), made)
        << "the list finds the new entry before the choices are refilled";
}

TEST_F(EditTest, ChoicesShowDisplayNamesInSortOrderAndMarkTwins)
{
    TLookupList& authors = List("Author");
    TLookupItem* herbert = authors.FindOrAdd("Frank Herbert");
    TLookupItem* asimov = authors.FindOrAdd("Isaac Asimov");
    // Created through NewItem, so the list now holds two entries with one display name.
    auto* twin = static_cast<TLookupItem*>(authors.NewItem());
    twin->DisplayName = QStringLiteral("Frank Herbert");
    TLookupChoices choices(authors);
    ASSERT_EQ(choices.rowCount(), 3);
    EXPECT_EQ(choices.Text(choices.RowOf(asimov)), "Isaac Asimov");
    // The twins are told apart by each entry's sort text in parentheses, while a unique name is
    // shown plain.
    for (TLookupItem* entry : {herbert, twin})
        EXPECT_EQ(choices.Text(choices.RowOf(entry)), "Frank Herbert (" + entry->GetSortText() + ")");
    // No row compares greater than the row after it under CompareEntries.
    for (int row = 1; row < 3; ++row)
        EXPECT_LE(CompareEntries(choices.Entry(row - 1), choices.Entry(row)), 0) << "rows in sort order";
    EXPECT_EQ(choices.RowOf(nullptr), -1);
}

TEST_F(EditTest, CompletionsOfferPrefixesBeforeWordsInside)
{
    TLookupList& authors = List("Author");
    for (const char* name : {"Victor Hugo", "Hugo Gernsback", "Jane Hugonot", "Ursula Le Guin", "Vic Tor"})
        authors.FindOrAdd(name);
    TLookupChoices choices(authors);
    auto texts = [&](const QString& typed) {
        QStringList found;
        for (int row : choices.Completions(typed, 10))
            found << choices.Text(row);
        return found;
    };
    // Names that begin with the typed text come first, so Hugo Gernsback comes before the two
    // names where a later word begins with hug.
    EXPECT_EQ(texts("hug"), (QStringList{"Hugo Gernsback", "Jane Hugonot", "Victor Hugo"}));
    // Both names begin with vic, so both are prefix matches.
    EXPECT_EQ(texts("vic"), (QStringList{"Vic Tor", "Victor Hugo"}));
    EXPECT_EQ(texts("guin"), (QStringList{"Ursula Le Guin"}));
    EXPECT_TRUE(texts("").isEmpty());
    // The second argument caps the number of rows returned.
    EXPECT_EQ(choices.Completions("u", 1).size(), 1);
}

TEST_F(EditTest, CreditsSplitIntoAuthorsAndOthersAndComeBackInOrder)
{
    TBook* book = NewBook("Dune");
    TSection& main = book->Main();
    TLookupItem* frank = Entry("Author", "Frank Herbert");
    // Roles are added out of order so the split can be checked against insertion order.
    main.Credits.AddCredit(bfTranslator, Entry("Translator", "Michel Demuth"));
    main.Credits.AddCredit(bfAuthor, frank);
    main.Credits.AddCredit(bfEditor, Entry("Editor", "John Campbell"));

    // Authors go to one list and every other role to the other, each keeping its order in the
    // credits.
    TCreditRows rows = LoadCreditRows(main.Credits);
    ASSERT_EQ(rows.Authors.size(), 1);
    EXPECT_EQ(rows.Authors[0].Entry, frank);
    ASSERT_EQ(rows.Others.size(), 2);
    EXPECT_EQ(rows.Others[0].Role, bfTranslator);
    EXPECT_EQ(rows.Others[1].Role, bfEditor);

    rows.Others[1].Name = {QString(), nullptr};          // an emptied row is dropped
    rows.Authors << TNameRow{"Brian Herbert", nullptr};  // a typed new person
    rows.Authors << TNameRow{"frank herbert", nullptr};  // the same person again
    rows.Others << TCreditRow{bfGhostwriter, {"Kevin Anderson", nullptr}};
    TEntryResolver commit(TEntryResolver::Commit);
    // Saving writes the other roles first and the authors after them. It drops the emptied editor
    // row, reuses Frank's entry for the lower-case repeat and stores him only once, and creates
    // entries for the typed new names.
    SaveCreditRows(rows, main.Credits, *Root, commit);

    QStringList saved;
    for (int i = 0; i < main.Credits.Count(); ++i)
        saved << QStringLiteral("%1:%2")
                     .arg(main.Credits.Credit(i)->Role)
                     .arg(main.Credits.Credit(i)->Person->DisplayName);
    EXPECT_EQ(saved, (QStringList{QStringLiteral("%1:Michel Demuth").arg(bfTranslator),
                                  QStringLiteral("%1:Kevin Anderson").arg(bfGhostwriter),
                                  QStringLiteral("%1:Frank Herbert").arg(bfAuthor),
                                  QStringLiteral("%1:Brian Herbert").arg(bfAuthor)}));
    EXPECT_NE(List("Author").FindByName("Brian Herbert"), nullptr);
    EXPECT_NE(List("Author").FindByName("Kevin Anderson"), nullptr)
        << "ghostwriters come from the Author list";
}

TEST_F(EditTest, NameRowsKeepAChosenEntryOnlyWhileTheTextIsItsOwn)
{
    TLookupList& characters = List("Character");
    TLookupItem* paul = characters.FindOrAdd("Paul Atreides");
    TLookupChoices choices(characters);
    // A row keeps the chosen entry only when the text equals its display name exactly; different
    // case or part of the name gives a row with no entry.
    EXPECT_EQ(NameRowFromText(choices, "Paul Atreides").Entry, paul);
    EXPECT_EQ(NameRowFromText(choices, "paul atreides").Entry, nullptr);
    EXPECT_EQ(NameRowFromText(choices, "Paul").Entry, nullptr);

    TBook* book = NewBook("Dune");
    TEntryResolver commit(TEntryResolver::Commit);
    // The blank row is skipped, and the lower-case repeat resolves to Paul, who is stored only
    // once; Chani becomes a new Character entry.
    SaveNameRows({{"Paul Atreides", paul}, {"", nullptr}, {"Chani", nullptr}, {"paul atreides", nullptr}},
                 book->Main().EditCharacters(), characters, commit);
    ASSERT_EQ(book->Main().Characters().Count(), 2);
    EXPECT_EQ(book->Main().Characters().Entry(0), paul);
    EXPECT_EQ(book->Main().Characters().Entry(1)->DisplayName, "Chani");
}

TEST_F(EditTest, CreditMenuOffersGroupOneRolesInFieldOrder)
{
    QList<int> roles;
    for (const TCreditDataField* field : CreditMenuRoles(*Root))
        roles << field->ID;
    // The roles the credit menu offers, in the root's field order; bfAuthor is not among them.
    EXPECT_EQ(roles, (QList<int>{bfTranslator, bfCoverArtist, bfEditor, bfIllustrator, bfGhostwriter,
                                 bfForewordAuthor, bfPhotographer}));
}

// ---------------------------------------------------------------------------------------------------
// The section walk

struct Walk {
    // Scripted dialog results, used up one per shown section.
    std::deque<int> Results;
    QStringList Seen;  // "mode:previous:next:title"
    // Records each call as mode, previous, next and title, then returns the next scripted result.
    // Any result other than Cancel gives an untitled section the title new N, where N is the
    // number of calls so far.
    TSectionRows::TRunSection Run()
    {
        return [this](TSection& section, int mode, bool previous, bool next) {
            Seen << QStringLiteral("%1:%2:%3:%4").arg(mode).arg(previous).arg(next).arg(section.Title);
            const int result = Results.front();
            Results.pop_front();
            if (result != mrCancel)
                section.Title =
                    section.Title.isEmpty() ? QStringLiteral("new %1").arg(Seen.size()) : section.Title;
            return result;
        };
    }
};

TEST_F(EditTest, AddingWalksWithNextUntilCancelAndKeepsWhatWasAccepted)
{
    TBook* book = NewBook("Anthology");
    TSectionRows rows(*book);
    // Two Next answers accept two new sections and open a third, which Cancel discards, so two
    // remain, titled new 1 and new 2. In add mode (0), previous is never offered and next always
    // is.
    Walk walk{{mrNext, mrNext, mrCancel}, {}};
    rows.Add(walk.Run());
    EXPECT_EQ(walk.Seen, (QStringList{"0:0:1:", "0:0:1:", "0:0:1:"}));
    ASSERT_EQ(rows.Count(), 2);
    EXPECT_EQ(rows.Section(0)->Title, "new 1");
    EXPECT_EQ(rows.Section(1)->Title, "new 2");
    // The last accepted section is left selected.
    EXPECT_EQ(rows.Selected(), 1);

    Walk done{{mrOK}, {}};
    // A single OK accepts one new section and ends the walk.
    rows.Add(done.Run());
    EXPECT_EQ(rows.Count(), 3);
}

TEST_F(EditTest, EditingWalksBothWaysAndOffersOnlyWhatExists)
{
    TBook* book = NewBook("Anthology");
    for (const char* title : {"A", "B", "C"})
        NewSection(book, title);
    TSectionRows rows(*book);
    rows.Select(1);
    // Starting at B: Previous goes to A, where previous is not offered; Next returns to B and then
    // goes to C, where next is not offered; OK ends there and leaves C selected.
    Walk walk{{mrPrevious, mrNext, mrNext, mrOK}, {}};
    rows.Edit(walk.Run());
    EXPECT_EQ(walk.Seen, (QStringList{"1:1:1:B", "1:0:1:A", "1:1:1:B", "1:1:0:C"}));
    EXPECT_EQ(rows.Selected(), 2);

    rows.Select(-1);
    Walk first{{mrCancel}, {}};
    rows.Edit(first.Run());
    EXPECT_EQ(first.Seen, (QStringList{"1:0:1:A"})) << "without a selection the first row is edited";
}

TEST_F(EditTest, MovingAndRemovingActOnTheItemsOwnList)
{
    TBook* book = NewBook("Anthology");
    for (const char* title : {"A", "B", "C"})
        NewSection(book, title);
    TSectionRows rows(*book);
    // Nothing is selected yet, so no row can be edited.
    EXPECT_FALSE(rows.CanEdit());
    rows.Select(0);
    EXPECT_FALSE(rows.CanMoveUp());
    // The selection moves with the row, carrying A from the top to the bottom.
    rows.MoveDown();
    rows.MoveDown();
    EXPECT_EQ(rows.Selected(), 2);
    EXPECT_FALSE(rows.CanMoveDown());
    auto titles = [&] {
        QStringList found;
        for (int i = 0; i < book->Sections->Count(); ++i)
            found << book->Sections->Section(i)->Title;
        return found;
    };
    EXPECT_EQ(titles(), (QStringList{"B", "C", "A"}));
    // Removing A, the last row, moves the selection to the new last row.
    rows.Remove();
    EXPECT_EQ(titles(), (QStringList{"B", "C"}));
    EXPECT_EQ(rows.Selected(), 1);
    // Two more removals empty the list, after which every action is refused.
    rows.Remove();
    rows.Remove();
    EXPECT_EQ(rows.Count(), 0);
    EXPECT_FALSE(rows.CanEdit());
    EXPECT_FALSE(rows.CanMoveUp());
    EXPECT_FALSE(rows.CanMoveDown());
}

TEST_F(EditTest, SectionRowTextsShowStartPageAuthorsAndCharacters)
{
    TBook* book = NewBook("Anthology");
    TSection* story = NewSection(book, "Story");
    story->Credits.AddCredit(bfAuthor, Entry("Author", "Ann Leckie"));
    story->Credits.AddCredit(bfTranslator, Entry("Translator", "Someone Else"));
    story->Credits.AddCredit(bfAuthor, Entry("Author", "Ted Chiang"));
    story->EditCharacters().Add(Entry("Character", "Breq"));
    // The row texts are the title, the start page as a number, only the authors joined by
    // semicolons in credit order, and the characters; the translator is left out.
    EXPECT_EQ(TSectionRows::RowTexts(*story), (QStringList{"Story", "0", "Ann Leckie; Ted Chiang", "Breq"}));
}

// ---------------------------------------------------------------------------------------------------
// OK and Cancel

TEST_F(EditTest, OkWithoutChangesIsACancelAndCancelAsksOnlyAboutChanges)
{
    TBook* book = NewBook("Dune");
    TItemEditSession session(*book, 1);
    auto same = [](TDataItem&, TEntryResolver&) {};
    auto retitle = [](TDataItem& item, TEntryResolver&) {
        static_cast<TBook&>(item).Main().Title = "Dune Messiah";
    };

    // Ok reports mrCancel when the edit changes nothing, so pressing OK on an untouched item acts
    // like Cancel.
    EXPECT_FALSE(session.Changed(same));
    EXPECT_EQ(session.Ok(same), mrCancel);
    EXPECT_TRUE(session.Changed(retitle));
    EXPECT_EQ(book->Main().Title, "Dune") << "comparing writes into a copy";

    struct Case {
        bool Confirm;
        std::optional<TMessageAnswer> Answer;
        bool Closes;
    };
    // Without Confirm a changed item closes silently. With Confirm, ItemCancelQuestion is asked
    // and the answer decides whether the dialog may close.
    for (const Case& c :
         {Case{false, {}, true}, {true, TMessageAnswer::Yes, true}, {true, TMessageAnswer::No, false}}) {
        Messages.Reset();
        if (c.Answer)
            Messages.Answers.push_back(*c.Answer);
        EXPECT_EQ(session.MayCancel(retitle, c.Confirm), c.Closes);
        EXPECT_EQ(Messages.Questions, c.Confirm ? QStringList{ItemCancelQuestion()} : QStringList{});
    }
    Messages.Reset();
    EXPECT_TRUE(session.MayCancel(same, true));
    EXPECT_TRUE(Messages.Questions.isEmpty()) << "an unchanged item closes without a question";

    // Only Ok writes the edit into the real book.
    EXPECT_EQ(session.Ok(retitle), mrOK);
    EXPECT_EQ(book->Main().Title, "Dune Messiah");
}

TEST_F(EditTest, ANewSectionLeftUntouchedIsDiscardedOnOk)
{
    TBook* book = NewBook("Anthology");
    std::unique_ptr<TDataItem> section = book->MainSection->CreateNew(book, book->Sections.get());
    TItemEditSession session(*section, 0);
    // With true as the last argument, a new section that was never touched yields mrCancel, and
    // only a change makes it mrOK.
    EXPECT_EQ(session.Ok([](TDataItem&, TEntryResolver&) {}, true), mrCancel);
    EXPECT_EQ(session.Ok([](TDataItem& s, TEntryResolver&) { static_cast<TSection&>(s).Title = "X"; }, true),
              mrOK);
}

TEST_F(EditTest, CancelledTypingAddsNoEntryAndRestoresTheSections)
{
    TBook* book = NewBook("Anthology");
    NewSection(book, "A");
    NewSection(book, "B");
    const qint32 firstID = book->Sections->Section(0)->GetID();
    TItemEditSession session(*book, 1);
    const int publishers = List("Publisher").Count();
    auto typed = [](TDataItem& item, TEntryResolver& resolver) {
        auto& b = static_cast<TBook&>(item);
        b.Publisher = resolver.Resolve(*b.GetRoot()->LookupListForFieldID(bfPublisher), "Brand New House");
    };
    EXPECT_TRUE(session.Changed(typed));
    // Checking for changes does not add the new publisher name to the Publisher list.
    EXPECT_EQ(List("Publisher").Count(), publishers);

    // Removing a section through the rows acts on the book itself, so even an empty edit now
    // reports a change.
    TSectionRows rows(*book);
    rows.Select(0);
    rows.Remove();
    EXPECT_TRUE(session.Changed([](TDataItem&, TEntryResolver&) {}));
    // RestoreSections puts back the sections the book had when the session started, with their
    // IDs, after which nothing differs.
    session.RestoreSections();
    ASSERT_EQ(book->Sections->Count(), 2);
    EXPECT_EQ(book->Sections->Section(0)->Title, "A");
    EXPECT_EQ(book->Sections->Section(0)->ID, firstID);
    EXPECT_FALSE(session.Changed([](TDataItem&, TEntryResolver&) {}));
}

// ---------------------------------------------------------------------------------------------------
// Numbers, amounts, ISBNs

TEST(EditNumbers, IssueNumberStepsOffBlankToZero)
{
    // A step of one to either side of the NoIssueNr marker lands on zero; ordinary values and the
    // marker itself pass through unchanged.
    EXPECT_EQ(IssueNrAfterStep(qint64(NoIssueNr) + 1), 0);
    EXPECT_EQ(IssueNrAfterStep(qint64(NoIssueNr) - 1), 0);
    EXPECT_EQ(IssueNrAfterStep(5), 5);
    EXPECT_EQ(IssueNrAfterStep(-3), -3);
    EXPECT_EQ(IssueNrAfterStep(qint64(NoIssueNr)), NoIssueNr);
}

TEST(EditNumbers, AmountsReadTypedTextAndRefuseWhatTheyCannotHold)
{
    // Amount text follows the default locale, so German uses a decimal comma; as the cases show,
    // 12,50 is held as 125000.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(AmountText(125000), "12,50");
    EXPECT_EQ(AmountText(0), "0,00");
    EXPECT_EQ(AmountFromText("12,5"), TCurrency(125000));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        QString Text;
        std::optional<TCurrency> Amount;
    };
    // Blank text reads as zero, and grouping separators, a currency sign and a minus are accepted.
    // Text that is not a number, or a value too large to hold, gives no value.
    for (const Case& c : {Case{"", TCurrency(0)},
                          {"  ", TCurrency(0)},
                          {"12.50", TCurrency(125000)},
                          {"1,234.5", TCurrency(12345000)},
                          {"$7.25", TCurrency(72500)},
                          {"-3", TCurrency(-30000)},
                          {"1e300", std::nullopt},
                          {"922337203685478", std::nullopt},
                          {"twelve", std::nullopt}})
        EXPECT_EQ(AmountFromText(c.Text), c.Amount) << c.Text.toStdString();
    EXPECT_EQ(AmountText(125000), "12.50");
}

TEST(EditIsbn, HintsSayWhatIsRightOrWrong)
{
    struct Case {
        QString Typed;
        QString Hint;
    };
    // Each valid hint also gives the other ISBN form, except for a 979 ISBN-13, which has none. A
    // lower-case x is accepted as the ISBN-10 check character, and a wrong check digit hint names
    // the expected digit.
    for (const Case& c : {
             Case{"", ""},
             {"0-306-40615-2", "Valid ISBN-10; as ISBN-13: 9780306406157"},
             {"978-0-306-40615-7", "Valid ISBN-13; as ISBN-10: 0306406152"},
             {"979-10-90636-07-1", "Valid ISBN-13 (a 979 ISBN has no ISBN-10 form)"},
             {"0-306-40615-3", "The check digit should be 2: the ISBN is mistyped or misprinted."},
             {"080442957x", "Valid ISBN-10; as ISBN-13: 9780804429573"},
             {"12345", "An ISBN has 10 or 13 digits; this one has 5."},
             {"977-0-306-40615-7", "An ISBN-13 begins with 978 or 979."},
             {"03064X6152", "Only the last character of an ISBN-10 may be X."},
             {"abc", "An ISBN is made of digits."},
         })
        EXPECT_EQ(IsbnHint(c.Typed), c.Hint) << c.Typed.toStdString();
}

TEST_F(EditTest, AnotherBookWithTheSameIsbnIsNamedInEitherForm)
{
    TBook* first = NewBook("Dune");
    first->ISBN = "0441172717";
    TBook* second = NewBook("Other");
    // Duplicates are found across forms: the typed ISBN-13 matches the ISBN-10 stored on the first
    // book.
    EXPECT_EQ(IsbnDuplicateHint(*Root, "978-0-441-17271-9", second), "Already in the collection: \"Dune\"");
    EXPECT_EQ(IsbnDuplicateHint(*Root, "0441172717", first), "") << "the book itself does not count";
    std::unique_ptr<TDataItem> copy = first->Clone(first->Parent, first->Container, true);
    EXPECT_EQ(IsbnDuplicateHint(*Root, "0441172717", copy.get()), "") << "nor the copy being edited";
    // An ISBN that no book has gives an empty hint.
    EXPECT_EQ(IsbnDuplicateHint(*Root, "0306406152", second), "");
}

}  // namespace
