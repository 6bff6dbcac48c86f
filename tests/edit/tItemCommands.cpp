// The main window's commands on books without the window: add, edit, duplicate, remove and undo.

#include "EditFixture.h"
#include "edit/cItemCommands.h"
#include "model/cModelOptions.h"

#include <QImage>

namespace {

class CommandsTest : public EditTest {
protected:
    TItemCommands Commands{*Root};

    void SetUp() override
    {
        EditTest::SetUp();
        // Each book takes the root's running index and moves it on, the same way commands number
        // new books.
        for (const char* title : {"Alpha", "Beta", "Gamma"})
            NewBook(title)->Index = Root->NextIndex++;
    }
    TBook* Book(int i) const { return Root->Books().Book(i); }
    // Acts as the book dialog: it retitles the main section when a title is given, then answers OK
    // or Cancel.
    static TItemCommands::TEditDialog Dialog(bool accept, QString title = {})
    {
        return [accept, title](TDataItem& item, bool) {
            if (!title.isEmpty())
                static_cast<TBook&>(item).Main().Title = title;
            return accept;
        };
    }
};

TEST_F(CommandsTest, AddThenCancelLeavesTheCollectionAsItWas)
{
    // Comparing the whole serialised collection before and after shows that a cancelled add leaves
    // no trace, and the index counter is not used up either.
    const QByteArray before = Root->SaveToBytes();
    const qint32 index = Root->NextIndex;
    EXPECT_FALSE(Commands.Add(Dialog(false, "Draft")).Changed);
    EXPECT_EQ(Root->SaveToBytes(), before);
    EXPECT_EQ(Root->NextIndex, index);
    EXPECT_FALSE(Commands.CanUndo());
}

TEST_F(CommandsTest, AddGivesTheNextIndexAndDefaults)
{
    const qint32 index = Root->NextIndex;
    const TItemCommands::TOutcome outcome = Commands.Add(Dialog(true, "Delta"));
    ASSERT_TRUE(outcome.Changed);
    auto* added = static_cast<TBook*>(outcome.Select);
    EXPECT_EQ(added->Main().Title, "Delta");
    EXPECT_EQ(added->Index, index);
    EXPECT_EQ(Root->NextIndex, index + 1);
    EXPECT_TRUE(added->InCollection) << "defaults applied";
}

TEST_F(CommandsTest, DuplicateMakesANewIdentityWithTheNextIndexAndTheThumbnail)
{
    QImage thumbnail(32, 32, QImage::Format_RGB32);
    thumbnail.fill(Qt::red);
    Book(1)->SetThumbnail(thumbnail);
    const qint32 index = Root->NextIndex;
    const TItemCommands::TOutcome outcome = Commands.Duplicate(*Book(1));
    auto* copy = static_cast<TBook*>(outcome.Select);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Main().Title, "Beta");
    EXPECT_NE(copy->ID, Book(1)->ID);
    EXPECT_NE(copy->ID, -1);
    EXPECT_EQ(copy->Index, index);
    EXPECT_TRUE(copy->HasThumbnail());
    EXPECT_NE(copy->ThumbnailIndex, Book(1)->ThumbnailIndex) << "the copy has a slot of its own";
    // The copy is appended after the three books, not placed next to its source at position 1.
    EXPECT_EQ(Root->Books().IndexOf(copy), 3);
}

TEST_F(CommandsTest, EditReplacesTheBookInPlaceAndItsLoansFollow)
{
    TLoanInfo* loan = Lend(Book(1));
    TBook* old = Book(1);
    const qint32 id = old->ID;
    // A cancelled edit must keep the very same book object at its position.
    EXPECT_FALSE(Commands.Edit(*old, Dialog(false, "Changed")).Changed);
    EXPECT_EQ(Book(1), old);
    const TItemCommands::TOutcome outcome = Commands.Edit(*old, Dialog(true, "Beta 2"));
    ASSERT_TRUE(outcome.Changed);
    // After an accepted edit, the book at position 1 is the selected result and keeps its ID, and
    // the loan made earlier points at it in both directions.
    EXPECT_EQ(Book(1), outcome.Select);
    EXPECT_EQ(Book(1)->ID, id);
    EXPECT_EQ(Book(1)->Main().Title, "Beta 2");
    EXPECT_EQ(loan->Item, Book(1));
    EXPECT_EQ(Book(1)->CurrentLoan, loan);
}

TEST_F(CommandsTest, RemoveAsksFirstThenAboutEachLentBook)
{
    struct Case {
        bool Confirm;
        std::vector<TMessageAnswer> Answers;
        QStringList Left;
        int Questions;
    };
    const auto Yes = TMessageAnswer::Yes;
    const auto No = TMessageAnswer::No;
    // With Confirm, one question covers the whole removal; after a Yes, or without Confirm, each
    // lent book (Beta and Gamma) gets its own question. Second case: Yes, then No keeps Beta and
    // Yes removes Gamma, so only Beta is left after three questions. In the first case a No stops
    // everything after one question.
    for (const Case& c : {Case{true, {No}, {"Alpha", "Beta", "Gamma"}, 1},
                          Case{true, {Yes, No, Yes}, {"Beta"}, 3},
                          Case{false, {No, No}, {"Beta", "Gamma"}, 2},
                          Case{false, {Yes, Yes}, {}, 2}}) {
        // Every case starts again from the same three books with Beta and Gamma lent, and uses a
        // new command object.
        Root->Items->FreeAll();
        Root->Loans->FreeAll();
        for (const char* title : {"Alpha", "Beta", "Gamma"})
            NewBook(title);
        Lend(Book(1));
        Lend(Book(2));
        Messages.Reset();
        for (TMessageAnswer answer : c.Answers)
            Messages.Answers.push_back(answer);
        bool released = false;
        TItemCommands commands(*Root);
        // The release callback runs only when the removal goes ahead, and only after every queued
        // answer has been used.
        commands.Remove({Book(0), Book(1), Book(2)}, c.Confirm, [&] {
            released = true;
            EXPECT_TRUE(Messages.Answers.empty()) << "every question is asked before the views let go";
        });
        EXPECT_EQ(Titles(), c.Left);
        EXPECT_EQ(Messages.Questions.size(), c.Questions);
        // Loans go with their books, so the loan count equals the number of lent titles that are
        // left.
        EXPECT_EQ(Root->Loans->Count(), int(c.Left.contains("Beta")) + int(c.Left.contains("Gamma")));
        EXPECT_EQ(released, c.Confirm == false || c.Answers.front() == Yes);
    }
}

TEST_F(CommandsTest, RemoveQuestionsNameOneBookOrCountSeveral)
{
    // A single book is named in quotes after a line break; several books are only counted.
    EXPECT_EQ(TItemCommands::RemoveQuestion({Book(0)}), "Are you sure you want to remove\r\n\"Alpha\" ?");
    EXPECT_EQ(TItemCommands::RemoveQuestion({Book(0), Book(2)}),
              "Are you sure you want to remove the 2 selected items ?");
}

TEST_F(CommandsTest, EveryCommandUndoesToTheSameFileAndRedoesAgain)
{
    Lend(Book(2));
    using TStep = std::function<void()>;
    const std::vector<std::pair<const char*, TStep>> steps{
        {"add", [&] { Commands.Add(Dialog(true, "Delta")); }},
        {"edit", [&] { Commands.Edit(*Book(2), Dialog(true, "Gamma 2")); }},
        {"duplicate", [&] { Commands.Duplicate(*Book(0)); }},
        {"remove", [&] { Commands.Remove({Book(0), Book(2)}, false, {}); }},
    };
    for (const auto& [name, step] : steps) {
        // Only the remove step asks a question, about the lent book at position 2, and the queued
        // Yes lets it through. The other steps leave the answer unused, and it is replaced on
        // every round.
        Messages.Answers.assign({TMessageAnswer::Yes});
        const QByteArray before = Root->SaveToBytes();
        step();
        const QByteArray after = Root->SaveToBytes();
        ASSERT_NE(after, before) << name;
        ASSERT_TRUE(Commands.CanUndo()) << name;
        // Undo and Redo are each checked byte for byte against the serialised collection, for
        // every command.
        Commands.Undo({});
        EXPECT_EQ(Root->SaveToBytes(), before) << name;
        Commands.Redo({});
        EXPECT_EQ(Root->SaveToBytes(), after) << name;
    }
    // Back through all four.
    for (int i = 0; i < 4; ++i)
        Commands.Undo({});
    // After four undos the original three books are back, and Gamma's loan again points at the
    // restored book object.
    EXPECT_EQ(Titles(), (QStringList{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(Book(2)->CurrentLoan->Item, Book(2));
    EXPECT_FALSE(Commands.CanUndo());
    EXPECT_TRUE(Commands.CanRedo());
    Commands.Duplicate(*Book(0));
    EXPECT_FALSE(Commands.CanRedo()) << "a new change forgets what was undone";
}

TEST_F(CommandsTest, HistoryKeepsTheLastTwentySteps)
{
    // This runs five more steps than the history holds, so the oldest five cannot be undone and
    // their duplicates stay.
    for (int i = 0; i < TItemCommands::HistoryDepth + 5; ++i)
        Commands.Duplicate(*Book(0));
    int undone = 0;
    while (Commands.CanUndo()) {
        Commands.Undo({});
        ++undone;
    }
    EXPECT_EQ(undone, TItemCommands::HistoryDepth);
    EXPECT_EQ(Root->Books().Count(), 3 + 5);
    // ClearHistory also empties the redo side, which here holds every undone step.
    Commands.ClearHistory();
    EXPECT_FALSE(Commands.CanRedo());
}

}  // namespace
