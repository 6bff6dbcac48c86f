// Grouping, the folder tree, the current list, sorting, type-ahead, snapshot and restore, without widgets.

#include "app/cGlobal.h"
#include "book/cBookData.h"
#include "platform/Messenger.h"
#include "platform/SettingsStore.h"
#include "views/cFolderTree.h"
#include "views/cLookupCommands.h"

#include "ModelChecks.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>

// Readable failures.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// Fixture shared by all tests below: a book collection, its folder tree with both models under the
// model tester, a title sort and title and author columns.
class FolderTreeTest : public ::testing::Test {
protected:
    std::unique_ptr<TBookRoot> Root = TRootItem::New<TBookRoot>();
    std::unique_ptr<TBookFolderTree> Folders;

    void SetUp() override { Build(); }

    // A fresh collection and grouping, for tables whose cases change the books.
    void Build()
    {
        // The folder tree was built on the old collection, so it goes before that collection is
        // replaced.
        Folders.reset();
        Root = TRootItem::New<TBookRoot>();
        // Authors: Adams (2 books), Brown, none; genres Fantasy / Crime.
        AddBook("Zebra", "Adams", "Fantasy");
        AddBook("apple", "Adams", "Crime");
        AddBook("Abacus", "Brown", "Fantasy");
        AddBook("Mango", QString(), "Fantasy");
        // A fresh tree for the fresh collection; CheckModels parents each tester to its model, so
        // the testers go when this tree does.
        Folders = std::make_unique<TBookFolderTree>(*Root);
        CheckModels(*Folders);
        // With this sort the plain book list reads Abacus, apple, Mango, Zebra: titles are
        // compared without regard to case.
        Folders->ItemSortFields.AddField(Field(bfTitle), 1);
        Folders->ItemColumnFields.AddField(Field(bfTitle), 120);
        Folders->ItemColumnFields.AddField(Field(bfAuthor), 90);
    }

    TDataField* Field(int id) const { return Root->FieldByID(id); }

    TBook* AddBook(const QString& title, const QString& author, const QString& genre)
    {
        auto* book = static_cast<TBook*>(Root->Items->NewItem());
        book->Main().Title = title;
        // An empty author or genre gives the book no value for it, so it is grouped under
        // "[None]".
        if (!author.isEmpty())
            book->Main().Credits.AddCredit(bfAuthor, Root->List("Author")->FindOrAdd(author));
        if (!genre.isEmpty())
            book->Genres.Add(Root->List("Genre")->FindOrAdd(genre));
        return book;
    }

    // The steps every test uses to regroup. Presets used below: 0 Author, 1 Genre, 4 Publisher /
    // Author, 5 Genre / Author; -1 and presets past the list give no folders.
    void Group(int preset)
    {
        Folders->CurrentPreset = preset;
        Folders->ApplyPreset(preset);
        Folders->BuildColumns();
        Folders->ResetView();
    }

    static QStringList Captions(const TTreeNode* node)
    {
        QStringList captions;
        for (const auto& child : node->Children)
            captions << child->Text();
        return captions;
    }

    // Books are listed by title alone, unlike their tree nodes, whose captions add the author, as
    // "Zebra - Adams".
    QStringList ListTexts() const
    {
        QStringList texts;
        // Books by title; folders and sections by their own text.
        for (TDataItem* item : Folders->CurrentList)
            texts << (dynamic_cast<TBook*>(item) ? static_cast<TBook*>(item)->Main().Title
                                                 : item->GetDisplayText());
        return texts;
    }

    // Answers the first child with this caption, or null when there is none.
    TTreeNode* Child(const TTreeNode* node, const QString& caption) const
    {
        for (const auto& child : node->Children)
            if (child->Text() == caption)
                return child.get();
        return nullptr;
    }

    // Selects a node as a click would: the list is filled for it and its first row selected.
    void Click(TTreeNode* node) { Folders->SelectNode(node); }

    // The node at the end of a path of captions below the collection node, opening the way there.
    TTreeNode* Path(const QStringList& captions) const
    {
        // Each node is expanded before its children are searched, since a folder gets its children
        // when opened; the walk stops with null at the first caption not found.
        TTreeNode* node = Folders->RootNode;
        for (const QString& caption : captions) {
            Folders->ExpandNode(node);
            node = Child(node, caption);
            if (!node)
                return nullptr;
        }
        return node;
    }

    // Shows a folder, selects the rows with these texts and drops them on `target`, as from the list.
    bool DropRows(const QStringList& from, const QStringList& rows, const QStringList& target)
    {
        Click(Path(from));
        Folders->List.Selection().clearSelection();
        // Rows are found by their text in the list; a text not there gives row -1 and an invalid
        // index, which selects nothing and then fails the count check.
        for (const QString& row : rows)
            Folders->List.Selection().select(Folders->List.index(int(ListTexts().indexOf(row)), 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
        TDataRefList items;
        // false takes the rows selected in the list; the two-level test passes true to take the
        // selected tree node.
        Folders->DroppedItems(items, false);
        EXPECT_EQ(items.Count(), rows.size()) << rows.join(", ").toStdString();
        // Answers what DropOnNode answers: false where the drop changes nothing or the target
        // takes nothing.
        return Folders->DropOnNode(items, Path(target));
    }

    TBook* Book(const QString& title) const
    {
        for (TDataItem* item : *Root->Items)
            if (static_cast<TBook*>(item)->Main().Title == title)
                return static_cast<TBook*>(item);
        return nullptr;
    }

    // The value as text, several values joined as in "Adams; Brown", an empty text where there is
    // none.
    QString Value(TDataItem* item, int field) const { return item->GetValueAsString(Field(field)); }
};

TEST_F(FolderTreeTest, NoneFolderComesFirstInTheTreeAndTakesPartInTheListSort)
{
    Group(0);  // Author
    EXPECT_EQ(Captions(Folders->RootNode), (QStringList{"[None]", "Adams", "Brown"}));
    EXPECT_EQ(Folders->ListKind(), lkFolders);
    EXPECT_EQ(ListTexts(), (QStringList{"[None]", "Adams", "Brown"}));
    // The count is of folders, as the list holds folders here.
    EXPECT_EQ(Folders->CountText(), "3 Author items");

    // Reversed folder order: the tree keeps "[None]" first, the list sorts it by its name.
    Folders->HeaderClicked(0);
    EXPECT_EQ(ListTexts(), (QStringList{"Brown", "Adams", "[None]"}));
    // Only a rebuild of the tree takes up the reversed folder order.
    Folders->ResetView();
    EXPECT_EQ(Captions(Folders->RootNode), (QStringList{"[None]", "Brown", "Adams"}));
}

TEST_F(FolderTreeTest, EmptyFoldersAppearOnlyWhenAsked)
{
    Root->List("Author")->FindOrAdd("Unused");
    AddBook("Solo", "Adams", QString());
    Root->Items->FreeAt(3);  // Mango: no author left without a value
    Group(0);
    // Mango is gone and Unused has no book, so neither "[None]" nor "Unused" gets a folder; with
    // empty folders shown both appear, "[None]" though no book lacks an author.
    EXPECT_EQ(Captions(Folders->RootNode), (QStringList{"Adams", "Brown"}));
    Folders->ShowEmptyFolders = true;
    Folders->ResetView();
    EXPECT_EQ(Captions(Folders->RootNode), (QStringList{"[None]", "Adams", "Brown", "Unused"}));

    // Opening a folder that turns out empty takes its expand mark away, in the views too.
    TTreeNode* unused = Child(Folders->RootNode, "Unused");
    const QModelIndex index = Folders->Tree.IndexOf(unused);
    // Unopened, the folder claims children; opening finds none, so ExpandNode answers false, the
    // model stops claiming children and announces it with one layoutChanged.
    ASSERT_TRUE(Folders->Tree.hasChildren(index));
    QSignalSpy told(&Folders->Tree, &QAbstractItemModel::layoutChanged);
    EXPECT_FALSE(Folders->ExpandNode(unused));
    EXPECT_FALSE(Folders->Tree.hasChildren(index));
    EXPECT_EQ(told.count(), 1);
}

TEST_F(FolderTreeTest, FoldersListTheItemsOfTheirPath)
{
    Group(5);  // Genre / Author
    TTreeNode* fantasy = Child(Folders->RootNode, "Fantasy");
    ASSERT_TRUE(fantasy);
    Click(fantasy);
    // Clicking a genre folder lists its author folders; Fantasy holds Zebra by Adams, Abacus by
    // Brown and Mango with no author.
    EXPECT_EQ(ListTexts(), (QStringList{"[None]", "Adams", "Brown"}));
    ASSERT_TRUE(Folders->ExpandNode(fantasy));
    Click(Child(fantasy, "Adams"));
    EXPECT_EQ(Folders->ListKind(), lkMainItems);
    EXPECT_EQ(ListTexts(), (QStringList{"Zebra"}));
    Click(Child(fantasy, "[None]"));
    EXPECT_EQ(ListTexts(), (QStringList{"Mango"}));
    // One book gives the singular noun in both texts.
    EXPECT_EQ(Folders->CountText(), "1 Book");
    EXPECT_EQ(Folders->SelectionText(), "Selected: 1 Book");
}

TEST_F(FolderTreeTest, LookupCommandsFollowTheLevelOfTheSelection)
{
    Group(5);  // Genre / Author
    TTreeNode* fantasy = Child(Folders->RootNode, "Fantasy");
    // Fantasy is expanded here because the table below looks up its children as it is built.
    ASSERT_TRUE(fantasy && Folders->ExpandNode(fantasy));
    struct Case {
        const char* Where;
        TTreeNode* Node;
        QString TreeEdit, TreeManage;
        bool TreeOn;
        QString ListEdit, ListManage;
        bool ListOn;  // the list's first row is selected
    };
    // At the collection the tree has no lookup entry and its list rows are genre folders; under an
    // author folder the list holds books, which offer no lookup entry.
    const Case cases[] = {
        {"collection", Folders->RootNode, "Edit Lookup Item", "Manage Lookup List", false, "Edit Genre...",
         "Manage Genre List", true},
        {"genre folder", fantasy, "Edit Genre...", "Manage Genre List...", true, "Edit Author...",
         "Manage Author List", false},  // its first row is "[None]"
        {"author folder", Child(fantasy, "Adams"), "Edit Author...", "Manage Author List...", true,
         "Edit Lookup Item", "Manage Lookup List", false},
        {"[None]", Child(fantasy, "[None]"), "Edit Author...", "Manage Author List...", false,
         "Edit Lookup Item", "Manage Lookup List", false},
    };
    for (const Case& c : cases) {
        Click(c.Node);
        // Selects the list's first row, the row whose entry the list command uses.
        Folders->SelectListEntry(0, -1);
        const TLookupCommand tree = TreeLookupCommand(*Folders);
        const TLookupCommand list = ListLookupCommand(*Folders);
        EXPECT_EQ(tree.EditCaption, c.TreeEdit) << c.Where;
        EXPECT_EQ(tree.ManageCaption, c.TreeManage) << c.Where;
        EXPECT_EQ(tree.Entry != nullptr, c.TreeOn) << c.Where;
        EXPECT_EQ(list.EditCaption, c.ListEdit) << c.Where;
        EXPECT_EQ(list.ManageCaption, c.ListManage) << c.Where;
        EXPECT_EQ(list.Entry != nullptr, c.ListOn) << c.Where;
    }
}

TEST_F(FolderTreeTest, PresetsBeyondTheListAndNoFoldersListAllBooks)
{
    // -1 asks for no folders and 7 lies past the presets; both end with no grouping fields.
    for (int preset : {-1, 7}) {
        Group(preset);
        EXPECT_EQ(Folders->GroupFields().Count(), 0) << preset;
        EXPECT_EQ(Folders->FolderLabel(), "No Folders");
        EXPECT_EQ(Folders->ListKind(), lkMainItems);
        EXPECT_EQ(ListTexts(), (QStringList{"Abacus", "apple", "Mango", "Zebra"}));
        // The collection node expands to the books themselves, which do not expand.
        ASSERT_EQ(Folders->RootNode->ChildCount(), 4);
        EXPECT_FALSE(Folders->RootNode->Child(0)->HasChildren);
    }
    // Confirms the preset numbers the drop tests rely on.
    EXPECT_EQ(Folders->PresetCaption(4), "Publisher / Author");
}

TEST_F(FolderTreeTest, ContentsViewWithoutFoldersHasNoTreeAndListsSections)
{
    auto* book = static_cast<TBook*>(Root->Items->Items(0));
    static_cast<TSection*>(book->Sections->NewItem())->Title = "Story";
    // -1: the contents view has no folders.
    Folders->SectionPreset = -1;
    Folders->SetViewMode(vmChild);
    Folders->ResetView();
    EXPECT_FALSE(Folders->CanHaveChildren(Folders->RootNode));
    EXPECT_EQ(Folders->ListKind(), lkChildItems);
    // The book with a section lists that section; the others their main section.
    EXPECT_EQ(Folders->CurrentList.Count(), 4);
    EXPECT_TRUE(ListTexts().contains("Story"));
    // In the contents view the count names sections, as stories and articles.
    EXPECT_EQ(Folders->CountText(), "4 Stories/Articles");

    // Each view keeps its own grouping.
    Folders->SectionPreset = 1;
    Folders->SetViewMode(vmChild);
    EXPECT_EQ(Folders->FolderLabel(), "Genre");
    Folders->SetViewMode(vmMain);
    EXPECT_EQ(Folders->FolderLabel(), "No Folders");
}

TEST_F(FolderTreeTest, ABookNodeListsItsSections)
{
    auto* book = static_cast<TBook*>(Root->Items->Items(0));
    static_cast<TSection*>(book->Sections->NewItem())->Title = "First story";
    Group(-1);
    // Without folders each book is a node of the collection, captioned with title and author.
    TTreeNode* node = Child(Folders->RootNode, "Zebra - Adams");
    ASSERT_TRUE(node);
    Click(node);
    EXPECT_EQ(Folders->ListKind(), lkChildItems);
    EXPECT_EQ(ListTexts(), (QStringList{"First story"}));
    // The node's book is the current item while the list shows its sections.
    EXPECT_EQ(Folders->CurrentItem(), book);
}

// A tree view opens folders through the model's fetch interface; the list is then sorted, refilled and
// regrouped under an open folder, with both models under the fixture's model tester throughout.
TEST_F(FolderTreeTest, AViewOpensFoldersThroughTheModelAndSurvivesRefillAndRegrouping)
{
    Group(5);  // Genre / Author
    TFolderTreeModel& tree = Folders->Tree;
    // Row 0 is the collection node; its two rows are the genre folders Crime and Fantasy.
    const QModelIndex top = tree.index(0, 0);
    ASSERT_EQ(tree.rowCount(top), 2);
    for (int row = 0; row < tree.rowCount(top); ++row) {
        const QModelIndex genre = tree.index(row, 0, top);
        // An unopened folder can fetch; after fetchMore it cannot, and its row count matches its
        // node's children, so the model and the node tree agree.
        ASSERT_TRUE(tree.canFetchMore(genre)) << row;
        tree.fetchMore(genre);
        EXPECT_FALSE(tree.canFetchMore(genre));
        EXPECT_EQ(tree.rowCount(genre), TFolderTreeModel::NodeOf(genre)->ChildCount());
        EXPECT_GT(tree.rowCount(genre), 0);
    }
    Click(Path({"Fantasy", "Adams"}));
    Folders->HeaderClicked(0);
    // Reversing the sort and refilling must keep the open folder selected; Path looks the node up
    // anew, so the check holds whether or not the tree was rebuilt.
    Folders->RefreshView(0);
    EXPECT_EQ(Folders->SelectedNode(), Path({"Fantasy", "Adams"}));
    Group(0);  // Author
    // Regrouped by author, the collection holds "[None]", Adams and Brown, and the testers found
    // no rule broken on the way.
    EXPECT_EQ(tree.rowCount(tree.index(0, 0)), 3);
}

TEST_F(FolderTreeTest, HeaderClicksSortReverseAndReplaceTheSortOrder)
{
    Group(-1);
    Folders->ItemSortFields.AddField(Field(bfAuthor), 1);  // two fields: the first click replaces them
    bool ascending = false;
    Folders->HeaderClicked(0);
    EXPECT_EQ(Folders->ItemSortFields.Count(), 1);
    EXPECT_EQ(ListTexts(), (QStringList{"Abacus", "apple", "Mango", "Zebra"}));
    EXPECT_EQ(Folders->SortIndicatorColumn(&ascending), 0);
    EXPECT_TRUE(ascending);
    // After a sort the list selects its first row.
    EXPECT_EQ(Folders->List.FirstSelectedRow(), 0);

    // A second click on the same column reverses the order.
    Folders->HeaderClicked(0);
    EXPECT_EQ(ListTexts(), (QStringList{"Zebra", "Mango", "apple", "Abacus"}));
    EXPECT_EQ(Folders->SortIndicatorColumn(&ascending), 0);
    EXPECT_FALSE(ascending);

    // A click on another column sorts by it, ascending again.
    Folders->HeaderClicked(1);
    EXPECT_EQ(ListTexts().first(), "Mango");  // no author sorts first
    EXPECT_EQ(Folders->SortIndicatorColumn(&ascending), 1);
    EXPECT_TRUE(ascending);
}

// The list of a folder just built takes the folder's order without sorting again, but only until the
// event loop runs: a later fill sorts the books as they are then.
TEST_F(FolderTreeTest, AListTakesItsFoldersOrderOnlyRightAfterTheFolderWasBuilt)
{
    Group(-1);
    EXPECT_EQ(ListTexts(), (QStringList{"Abacus", "apple", "Mango", "Zebra"}));
    // Abacus, in row 0, becomes Zulu; the expected list puts it last only because this fill sorts
    // again.
    static_cast<TBook*>(Folders->CurrentList.Items(0))->Main().Title = "Zulu";
    QCoreApplication::processEvents();
    Folders->FillList(Folders->RootNode);
    EXPECT_EQ(ListTexts(), (QStringList{"apple", "Mango", "Zebra", "Zulu"}));
}

TEST_F(FolderTreeTest, TypeAheadFindsTheFirstKeyThatBeginsWithTheText)
{
    Group(-1);
    const struct {
        const char* Typed;
        int Row;
    } cases[] = {{"a", 0}, {"AP", 1}, {"ab", 0}, {"m", 2}, {"zz", -1}};
    // Typed text is matched against the title sort key as a prefix, case aside: "AP" finds apple
    // in row 1, "ab" finds Abacus rather than apple, and "zz" finds nothing.
    for (const auto& c : cases)
        EXPECT_EQ(Folders->FindRow(c.Typed), c.Row) << c.Typed;
    // With no sort fields there is no key to match.
    Folders->ItemSortFields.FreeAll();
    EXPECT_EQ(Folders->FindRow("a"), -1);
}

TEST_F(FolderTreeTest, RestoreKeepsTheOpenFolderAndTheSelectedRowAfterARebuild)
{
    Group(0);
    TTreeNode* adams = Child(Folders->RootNode, "Adams");
    Click(adams);
    // The Adams folder lists apple and Zebra. Aardvark then moves Zebra to row 2, so the restore
    // must find the row by its item, not its index.
    Folders->List.SelectRow(1);  // "Zebra"
    TDataItem* zebra = Folders->CurrentList.Items(1);
    Folders->SnapshotState(0);
    AddBook("Aardvark", "Adams", QString());  // sorts first: the row index changes
    Folders->RebuildTree();
    Folders->RestoreState(nullptr, true);
    ASSERT_TRUE(Folders->SelectedNode());
    EXPECT_EQ(Folders->SelectedNode()->Text(), "Adams");
    EXPECT_EQ(Folders->List.RowObject(Folders->List.FirstSelectedRow()), zebra);
}

TEST_F(FolderTreeTest, RestoreFallsBackToTheSiblingOfAVanishedFolder)
{
    Group(0);
    Click(Child(Folders->RootNode, "Brown"));
    Folders->SnapshotState(-1);
    Root->Items->FreeAt(2);  // Abacus, Brown's only book
    // The rebuilt tree has no Brown folder, as empty folders are hidden.
    Folders->RebuildTree();
    Folders->RestoreState(nullptr, true);
    // Brown was the third folder; now the last one ("Adams") takes its place.
    ASSERT_TRUE(Folders->SelectedNode());
    EXPECT_EQ(Folders->SelectedNode()->Text(), "Adams");
}

TEST_F(FolderTreeTest, RestoreWithAnEditedBookOpensItsNewFolders)
{
    Group(5);                                                  // Genre / Author
    auto* apple = static_cast<TBook*>(Root->Items->Items(1));  // Crime / Adams
    Click(Child(Folders->RootNode, "Crime"));
    Folders->SnapshotState(-1);
    // Apple moves from Crime / Adams to Fantasy / Adams; restoring with it as the edited item
    // opens its new genre folder, selects its author folder and selects it in the list.
    apple->Genres.Clear();
    apple->Genres.Add(Root->List("Genre")->FindOrAdd("Fantasy"));
    Folders->RebuildTree();
    Folders->RestoreState(apple, true);
    TTreeNode* selected = Folders->SelectedNode();
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->Text(), "Adams");
    EXPECT_EQ(selected->Parent->Text(), "Fantasy");
    EXPECT_TRUE(selected->Parent->Expanded);
    EXPECT_EQ(Folders->List.RowObject(Folders->List.FirstSelectedRow()), apple);
}

TEST_F(FolderTreeTest, GoUpAndOpenFocusedInTreeWalkTheTree)
{
    Group(0);
    // The folder list reads "[None]", Adams, Brown. Opening the focused row selects that folder's
    // node and lists its one book.
    Folders->List.SelectRow(2);  // "Brown" in the folder list
    Folders->OpenFocusedInTree();
    ASSERT_TRUE(Folders->SelectedNode());
    EXPECT_EQ(Folders->SelectedNode()->Text(), "Brown");
    EXPECT_EQ(ListTexts(), (QStringList{"Abacus"}));
    Folders->GoUp();
    EXPECT_EQ(Folders->SelectedNode(), Folders->RootNode);
    // At the collection node there is nowhere further up, and the selection stays.
    Folders->GoUp();
    EXPECT_EQ(Folders->SelectedNode(), Folders->RootNode);
}

TEST_F(FolderTreeTest, SelectingAfterARefillPrefersTheIndexThenTheTopRow)
{
    Group(-1);
    const struct {
        int Index, Top, Selected;
    } cases[] = {{2, -1, 2}, {-1, 3, 3}, {9, 0, 0}, {-1, -1, 0}};
    // Four rows: a valid index wins; with no index the top row is used; an index past the end also
    // falls back to the top row; with neither the first row is selected.
    for (const auto& c : cases) {
        Folders->SelectListEntry(c.Index, c.Top);
        EXPECT_EQ(Folders->List.FirstSelectedRow(), c.Selected) << c.Index << " " << c.Top;
    }
}

TEST_F(FolderTreeTest, SavedColumnsFollowTheViewOrderAndWidths)
{
    Group(-1);
    // Author is widened to 55 and moved first in the view; the saved list follows the view, so its
    // first column is author with that width.
    Folders->List.SetColumnWidth(1, 55);
    Folders->List.SetViewOrder({1, 0});
    Folders->SaveColumns();
    ASSERT_EQ(Folders->ItemColumnFields.Count(), 2);
    EXPECT_EQ(Folders->ItemColumnFields.Column(0)->Field->ID, bfAuthor);
    EXPECT_EQ(Folders->ItemColumnFields.Column(0)->Width, 55);
}

TEST_F(FolderTreeTest, DroppingABookOnAFolderOfTheSameLevelReplacesItsValue)
{
    const struct {
        int Preset;  // 0 Author, 1 Genre
        const char* From;
        const char* Title;
        const char* Onto;
        int Field;
        const char* Expected;
    } cases[] = {{0, "Adams", "Zebra", "Brown", bfAuthor, "Brown"},
                 {0, "Adams", "Zebra", "[None]", bfAuthor, ""},
                 {0, "[None]", "Mango", "Adams", bfAuthor, "Adams"},
                 {1, "Fantasy", "Zebra", "Crime", bfGenre, "Crime"},
                 {1, "Fantasy", "Zebra", "[None]", bfGenre, ""}};
    for (const auto& c : cases) {
        // Each case changes a book, so each starts from a fresh collection.
        Build();
        Folders->ShowEmptyFolders = true;  // every value and "[None]" have a folder to drop on
        Group(c.Preset);
        const QString label = QStringLiteral("%1 -> %2").arg(c.From, c.Onto);
        ASSERT_TRUE(DropRows({c.From}, {c.Title}, {c.Onto})) << label.toStdString();
        // Dropping on "[None]" clears the field: the value becomes empty.
        EXPECT_EQ(Value(Book(c.Title), c.Field), c.Expected) << label.toStdString();
        // The folders agree: after the rebuild the book sits in the target folder only.
        Folders->ResetView();
        Click(Path({c.Onto}));
        EXPECT_TRUE(ListTexts().contains(c.Title)) << label.toStdString();
        Click(Path({c.From}));
        EXPECT_FALSE(ListTexts().contains(c.Title)) << label.toStdString();
    }
}

TEST_F(FolderTreeTest, DropsThatChangeNothingLeaveTheBooksAsTheyWere)
{
    // Duo has Adams and gets Brown as a second author, so it sits in both folders.
    TBook* duo = AddBook("Duo", "Adams", "Crime");
    duo->Main().Credits.AddCredit(bfAuthor, Root->List("Author")->FindOrAdd("Brown"));
    Group(0);
    // Duo already has Brown: only Zebra changes, and Duo keeps Adams as well.
    EXPECT_TRUE(DropRows({"Adams"}, {"Duo", "Zebra"}, {"Brown"}));
    EXPECT_EQ(Value(duo, bfAuthor), "Adams; Brown");
    EXPECT_EQ(Value(Book("Zebra"), bfAuthor), "Brown");

    EXPECT_FALSE(DropRows({"Brown"}, {"Duo"}, {"Brown"}));  // its own folder
    EXPECT_FALSE(DropRows({"Adams"}, {"Duo"}, {"Brown"}));  // carries the value already
    // Not a folder: the collection node and a book node take nothing.
    Folders->ResetView();
    // Dropped straight on the collection node and on a book node, apple changes nothing.
    TDataRefList apple;
    apple.Add(Book("apple"));
    Click(Path({"Adams"}));
    EXPECT_FALSE(Folders->DropOnNode(apple, Folders->RootNode));
    EXPECT_FALSE(Folders->DropOnNode(apple, Path({"Brown", "Abacus - Brown"})));
    EXPECT_EQ(Value(Book("apple"), bfAuthor), "Adams");
    EXPECT_EQ(Value(duo, bfAuthor), "Adams; Brown");
}

TEST_F(FolderTreeTest, ATwoLevelDropChangesEachLevelThatDiffers)
{
    // Zebra's book node is dragged from its folder in each case. Penguin is a publisher no book
    // has, shown only because empty folders are, and with preset 4 Zebra starts under "[None]"
    // since no book has a publisher.
    const struct {
        int Preset;  // 5 Genre / Author, 4 Publisher / Author
        QStringList From;
        QStringList Onto;
        const char* First;
        const char* Second;
    } cases[] = {
        {5, {"Fantasy", "Adams", "Zebra - Adams"}, {"Crime", "Brown"}, "Crime", "Brown"},
        {5, {"Fantasy", "Adams", "Zebra - Adams"}, {"Crime", "Adams"}, "Crime", "Adams"},
        {5, {"Fantasy", "Adams", "Zebra - Adams"}, {"Fantasy", "[None]"}, "Fantasy", ""},
        // A first-level folder: the deeper level keeps its value.
        {5, {"Fantasy", "Adams", "Zebra - Adams"}, {"Crime"}, "Crime", "Adams"},
        {4, {"[None]", "Adams", "Zebra - Adams"}, {"Penguin", "Brown"}, "Penguin", "Brown"},
    };
    for (const auto& c : cases) {
        Build();
        Root->List("Publisher")->FindOrAdd("Penguin");
        Folders->ShowEmptyFolders = true;
        Group(c.Preset);
        const std::string label = c.Onto.join(" / ").toStdString();
        // Dragged from the tree: the selected book node is what is dropped.
        TTreeNode* from = Path(c.From);
        ASSERT_TRUE(from) << label;
        Click(from);
        TDataRefList items;
        Folders->DroppedItems(items, true);
        ASSERT_EQ(items.Count(), 1);
        EXPECT_TRUE(Folders->DropOnNode(items, Path(c.Onto))) << label;
        // The two grouping fields of the preset, in order: for preset 5 genre then author.
        TGroupFieldRefList& groups = Folders->GroupFields();
        EXPECT_EQ(Value(items.Items(0), groups.Ref(0)->Field->ID), c.First) << label;
        EXPECT_EQ(Value(items.Items(0), groups.Ref(1)->Field->ID), c.Second) << label;
    }
}

TEST_F(FolderTreeTest, InTheContentsViewASectionChangesItsOwnValuesAndItsBooksBookValues)
{
    TBook* zebra = Book("Zebra");
    auto* story = static_cast<TSection*>(zebra->Sections->NewItem());
    story->Title = "Story";      // no author of its own: Adams, from its book
    Folders->SectionPreset = 0;  // Author
    Folders->SetViewMode(vmChild);
    Folders->ResetView();
    EXPECT_TRUE(DropRows({"Adams"}, {"Story"}, {"Brown"}));
    // The section gets Brown as its own author; the book keeps Adams.
    EXPECT_EQ(Value(story, bfAuthor), "Brown");
    EXPECT_EQ(Value(zebra, bfAuthor), "Adams");

    // Sections have no genre: the genre is their book's.
    Folders->SectionPreset = 1;  // Genre
    Folders->SetViewMode(vmChild);
    Folders->ResetView();
    EXPECT_TRUE(DropRows({"Fantasy"}, {"Story"}, {"Crime"}));
    // The genre is written to the book, and after a rebuild the section is found under Crime.
    EXPECT_EQ(Value(zebra, bfGenre), "Crime");
    Folders->ResetView();
    Click(Path({"Crime"}));
    EXPECT_TRUE(ListTexts().contains("Story"));
}

TEST_F(FolderTreeTest, BooksAndContentsViewSectionsMayBeDroppedOnFoldersOnly)
{
    TBook* zebra = Book("Zebra");
    auto* story = static_cast<TSection*>(zebra->Sections->NewItem());
    Group(0);
    TTreeNode* adams = Path({"Adams"});
    TTreeNode* none = Path({"[None]"});
    TTreeNode* bookNode = Path({"Adams", "Zebra - Adams"});
    ASSERT_TRUE(adams && none && bookNode);
    TTreeNode* root = Folders->RootNode;
    // In the book view only books drag, onto folders including "[None]"; a section, a folder's own
    // data and null drag nowhere. The contents view drags sections as well as books and a book's
    // main section.
    const struct {
        int Mode;
        TDataObject* Object;
        TTreeNode* Target;
        bool Drag, Drop;
    } cases[] = {
        {vmMain, zebra, adams, true, true},     {vmMain, zebra, none, true, true},
        {vmMain, zebra, root, true, false},     {vmMain, zebra, bookNode, true, false},
        {vmMain, story, adams, false, false},   {vmMain, adams->Data, none, false, false},
        {vmMain, nullptr, adams, false, false}, {vmChild, story, adams, true, true},
        {vmChild, story, none, true, true},     {vmChild, story, root, true, false},
        {vmChild, zebra, adams, true, true},    {vmChild, &zebra->Main(), adams, true, true},
    };
    // The plain tree is built on the same collection and checked against every case with the same
    // view mode.
    TFolderTree plain(*Root);  // the generic layer drags nothing
    for (const auto& c : cases) {
        // The case's position in the table, printed with each failure.
        const int index = int(&c - cases);
        Folders->ViewMode = plain.ViewMode = c.Mode;
        EXPECT_EQ(Folders->CanDrag(c.Object), c.Drag) << index;
        EXPECT_EQ(Folders->CanDrop(c.Object, c.Target), c.Drop) << index;
        EXPECT_FALSE(plain.CanDrag(c.Object)) << index;
        EXPECT_FALSE(plain.CanDrop(c.Object, c.Target)) << index;
    }
}

TEST_F(FolderTreeTest, CommandStateFollowsTheSelectedNodeAndTheFilter)
{
    // fiNone adds no condition; fiOff adds one and switches the filter off; fiOn adds one and
    // leaves it on.
    enum TFilter { fiNone, fiOff, fiOn };
    const struct {
        const char* What;
        int Mode;
        int Preset;        // -1 no folders, 0 Author
        QStringList Node;  // path below the collection node; {"-"} nothing selected
        TFilter Filter;
        TFolderCommands Expected;
    } cases[] = {
        {"contents without folders: no tree",
         vmChild,
         -1,
         {},
         fiNone,
         {false, false, false, false, true, false, false}},
        {"books without folders", vmMain, -1, {}, fiNone, {true, false, false, false, true, false, false}},
        {"folders, the collection", vmMain, 0, {}, fiNone, {true, true, false, false, true, false, false}},
        {"a folder, filter set but off",
         vmMain,
         0,
         {"Adams"},
         fiOff,
         {true, true, false, true, true, true, false}},
        {"a folder, filter on", vmMain, 0, {"Adams"}, fiOn, {true, true, false, true, true, true, true}},
        {"nothing selected, filter on",
         vmMain,
         0,
         {"-"},
         fiOn,
         {true, true, false, false, false, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // Each case builds anew, so conditions from the case before do not carry over.
        Build();
        if (c.Filter != fiNone) {
            // A title condition matching "a", released into the filter list.
            auto condition = Field(bfTitle)->CreateFilterField();
            static_cast<TStringFilterField&>(*condition).StringValue = "a";
            Folders->ItemFilterFields.Add(condition.release());
            Folders->ItemFilterFields.Enabled = c.Filter == fiOn;
        }
        Folders->ViewMode = c.Mode;
        Group(c.Preset);
        // "-" leaves the tree with no current node.
        if (c.Node == QStringList{"-"})
            Folders->Tree.Selection().clearCurrentIndex();
        else
            Click(Path(c.Node));
        const TFolderCommands state = Folders->CommandState();
        EXPECT_EQ(state.ShowTree, c.Expected.ShowTree);
        EXPECT_EQ(state.ShowEmptyFoldersEnabled, c.Expected.ShowEmptyFoldersEnabled);
        EXPECT_EQ(state.ShowEmptyFolders, c.Expected.ShowEmptyFolders);
        EXPECT_EQ(state.Up, c.Expected.Up);
        EXPECT_EQ(state.EditFilter, c.Expected.EditFilter);
        EXPECT_EQ(state.EnableFilter, c.Expected.EnableFilter);
        EXPECT_EQ(state.FilterActive, c.Expected.FilterActive);
    }
}

TEST_F(FolderTreeTest, WholeOperationsReportOneChangeAndADropSavesBeforeTheRebuild)
{
    Group(0);
    int changes = 0;
    QStringList seenAtSave;
    // Changed is counted; ItemsChanged records Zebra's author at that moment, to show when the
    // save happens.
    QObject::connect(Folders.get(), &TFolderTree::Changed, [&] { ++changes; });
    QObject::connect(Folders.get(), &TFolderTree::ItemsChanged,
                     [&] { seenAtSave << Value(Book("Zebra"), bfAuthor); });

    Folders->SelectPreset(1);  // Genre
    EXPECT_EQ(Captions(Folders->RootNode), (QStringList{"Crime", "Fantasy"}));
    EXPECT_EQ(Folders->BookPreset, 1) << "the book view remembers its preset";
    Folders->SetShowEmptyFolders(true);
    EXPECT_TRUE(Folders->CommandState().ShowEmptyFolders);
    Folders->SetFilterEnabled(false);
    EXPECT_FALSE(Folders->ItemFilterFields.Enabled);
    // Three operations report at least three changes.
    EXPECT_GE(changes, 3);

    changes = 0;
    Click(Path({"Fantasy"}));
    Folders->List.Selection().select(Folders->List.index(int(ListTexts().indexOf("Zebra")), 0),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Zebra is already in Fantasy: the drop answers false and nothing is saved.
    EXPECT_FALSE(Folders->Drop(Path({"Fantasy"}), false, 0)) << "onto its own folder nothing changes";
    EXPECT_TRUE(seenAtSave.isEmpty());
    EXPECT_TRUE(Folders->Drop(Path({"Crime"}), false, 0));
    EXPECT_EQ(seenAtSave, QStringList{"Adams"}) << "saved once, with the change made";
    // Grouped by genre, so the drop replaced Zebra's genre; the author seen at save was untouched.
    EXPECT_EQ(Value(Book("Zebra"), bfGenre), "Crime");
    EXPECT_GE(changes, 1);
}

TEST_F(FolderTreeTest, SettingsKeepEachViewsPresetTheSortOrderAndTheFieldLists)
{
    // A settings file in the temp folder, erased at start and end so the test never reads an
    // earlier run.
    TSettingsStore settings(QDir::temp().filePath("tomekeep-foldertree-test.reg"));
    settings.EraseSection("fmMain");
    Folders->BookPreset = 3;
    Folders->CurrentPreset = 1;  // the book view's, taken over when saved
    Folders->SectionPreset = 2;
    Folders->GroupSortOrder = -1;
    Folders->ShowEmptyFolders = true;
    Folders->SaveSettings(settings, "fmMain");
    EXPECT_FALSE(settings.ValueExists("fmMain", "GroupFieldPreset"))
        << "the book tree keeps a preset per view";

    TBookFolderTree loaded(*Root);
    loaded.ViewMode = vmChild;
    loaded.LoadSettings(settings, "fmMain");
    // Loading overrides vmChild with the book view, and the book preset is 1, not the 3 set before
    // saving.
    EXPECT_EQ(loaded.ViewMode, vmMain);
    EXPECT_EQ(loaded.BookPreset, 1);
    EXPECT_EQ(loaded.CurrentPreset, 1);
    EXPECT_EQ(loaded.SectionPreset, 2);
    EXPECT_EQ(loaded.GroupSortOrder, -1);
    EXPECT_TRUE(loaded.ShowEmptyFolders);
    // The fixture's two columns and one sort field went through the file.
    ASSERT_EQ(loaded.ItemColumnFields.Count(), 2);
    EXPECT_EQ(loaded.ItemSortFields.Count(), 1);
    settings.EraseSection("fmMain");
}

TEST_F(FolderTreeTest, ListsNeverSortedByTheUserSortByTitle)
{
    TSettingsStore settings(QDir::temp().filePath("tomekeep-foldertree-sort.reg"));
    settings.EraseSection("fmMain");
    const struct {
        const char* What;
        std::function<void()> Store;
        // The field IDs each list should hold after loading: with nothing stored the item and
        // section lists get a title sort and the index list stays empty, while a stored count of 0
        // keeps them empty.
        QList<int> ItemSort, SectionSort, IndexSort;
    } cases[] = {
        {"nothing stored", [] {}, {bfTitle}, {bfTitle}, {}},
        {"an order the user emptied",
         [&] {
             settings.WriteInteger("ItemSortFields", "Count", 0);
             settings.WriteInteger("SectionSortFields", "Count", 0);
         },
         {},
         {},
         {}},
    };
    // Field IDs in sort order.
    auto ids = [](TSortFieldRefList& list) {
        QList<int> result;
        for (int i = 0; i < list.Count(); ++i)
            result << list.Sort(i)->Field->ID;
        return result;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // Both sections are erased first, so one case's stored counts never reach the next.
        for (const char* key : {"ItemSortFields", "SectionSortFields"})
            settings.EraseSection(key);
        c.Store();
        TBookFolderTree loaded(*Root);
        loaded.LoadSettings(settings, "fmMain");
        EXPECT_EQ(ids(loaded.ItemSortFields), c.ItemSort);
        EXPECT_EQ(ids(loaded.SectionSortFields), c.SectionSort);
        EXPECT_EQ(ids(loaded.ItemIndexSortFields), c.IndexSort);
    }
    for (const char* key : {"ItemSortFields", "SectionSortFields"})
        settings.EraseSection(key);
}

TEST_F(FolderTreeTest, TypeAheadInFoldersFindsTheShownTextToo)
{
    AddBook("Les Miserables", "Victor Hugo", "Fantasy");
    TLookupItem* entry = Root->List("Author")->FindOrAdd("Victor Hugo");
    entry->SetNames("Hugo", "Victor Hugo");
    // The assertion shows the sort key does not begin with "Vic", so any match on "vic" comes from
    // the shown text.
    ASSERT_FALSE(entry->GetSortText().startsWith("Vic")) << qPrintable(entry->GetSortText());
    Group(0);  // authors
    ASSERT_EQ(Folders->ListKind(), lkFolders);
    const int hugo = int(ListTexts().indexOf(entry->GetDisplayText()));
    ASSERT_GE(hugo, 0);
    // "vic" and "VICTOR H" can match only the shown text, while "hugo" is not how the shown text
    // begins and matches through the sort key; all three find the same row, case aside.
    for (const char* typed : {"vic", "VICTOR H", "hugo"})
        EXPECT_EQ(Folders->FindRow(typed), hugo) << typed;
}

TEST(GlobalTexts, PluralAndVersionTexts)
{
    const struct {
        const char* Word;
        const char* Plural;
    } words[] = {{"Book", "Books"}, {"Series", "Serieses"}, {"Match", "Matches"}, {"Story", "Stories"}};
    // Plain nouns add s, and these show the other endings: Series becomes Serieses, Match Matches
    // and Story Stories.
    for (const auto& w : words)
        EXPECT_EQ(PluralOf(w.Word), w.Plural);
    EXPECT_EQ(CountOf(1, "Book"), "1 Book");
    // A count of zero takes the plural.
    EXPECT_EQ(CountOf(0, "Book"), "0 Books");

    // The version text drops a zero third number and keeps a nonzero one; the fourth number is the
    // build.
    EXPECT_EQ(FormatVersion(1, 1, 0, 6).Version, "1.1");
    EXPECT_EQ(FormatVersion(1, 1, 0, 6).Build, "6");
    EXPECT_EQ(FormatVersion(1, 2, 3, 4).Version, "1.2.3");
}

}  // namespace
