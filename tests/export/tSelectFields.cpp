// The field selection rules without a window: which fields each kind of list is offered, adding (an
// existing field moves), moving, removing, the sort order, and that only OK changes the list.

#include "book/cBookData.h"
#include "export/cSelectFields.h"
#include "model/cData_FieldRefs.h"
#include "platform/SettingsStore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// gtest builds a new fixture for each test, so a UserName or DefaultOrder changed on a field in
// one test does not reach the next.
class SelectFieldsTest : public ::testing::Test {
protected:
    std::unique_ptr<TBookRoot> Root = TRootItem::New<TBookRoot>();

    TDataField* Field(int id) const { return Root->FieldByID(id); }
    // Looks a field up by its caption, as the cases table names them; the case loop asserts the
    // lookup found a field before using it.
    TDataField* Named(const char* name) const
    {
        return Root->MetaInfo->Fields.FindByName(QLatin1String(name));
    }

    // The category under which the session offers the field, or empty when it is not offered.
    static QString OfferedUnder(const TSelectFieldsSession& session, const TDataField* field)
    {
        // The first category that holds the field wins, and an empty string stands for not
        // offered, so it compares directly with an empty Category in the cases.
        for (const TFieldCategory& category : session.Candidates())
            if (category.Fields.contains(field))
                return category.Caption;
        return {};
    }
    // Captions of the session's own rows, not of the list, which the session changes only on
    // Commit.
    static QStringList Rows(const TSelectFieldsSession& session)
    {
        QStringList rows;
        for (int row = 0; row < session.RowCount(); ++row)
            rows << session.RowCaption(row);
        return rows;
    }
    // The list's entries, read straight from the list, to show what a session did or did not write
    // back.
    static QStringList Entries(const TDataFieldRefList& list)
    {
        QStringList names;
        for (int i = 0; i < list.Count(); ++i)
            names << list.Ref(i)->Field->GetDisplayNamePlain();
        return names;
    }
};

TEST_F(SelectFieldsTest, EachKindOfListIsOfferedTheFieldsItMayTake)
{
    // Book lists use ikMain and section lists ikChild; the kind of list and the kind of item
    // together decide what a session offers.
    TColumnFieldRefList bookColumns(Root.get(), ikMain);
    TColumnFieldRefList sectionColumns(Root.get(), ikChild);
    TGroupFieldRefList bookFolders(Root.get(), ikMain);
    TSortFieldRefList sectionSort(Root.get(), ikChild);
    const struct {
        TDataFieldRefList* List;
        const char* Field;
        const char* Category;  // empty: not offered
    } cases[] = {
        {&bookColumns, "Title", "Main"},
        {&bookColumns, "Book Title", ""},  // a field of sections only
        {&sectionColumns, "Book Title", "Book"},
        {&sectionColumns, "Extras", "Book"},  // books only: sections answer it from their book
        {&sectionSort, "Extras", "Book"},
        {&bookColumns, "Extras", "Main"},
        {&bookFolders, "Title", ""},  // folders group by pick-list values only
        {&bookFolders, "Genre", "Main"},
        {&bookFolders, "Author", "Credits"},
    };
    for (const auto& c : cases) {
        // Each case builds its own session, so the candidates come only from that case's list.
        const TSelectFieldsSession session(*Root, *c.List);
        TDataField* field = Named(c.Field);
        ASSERT_NE(field, nullptr) << c.Field;
        EXPECT_EQ(OfferedUnder(session, field), QLatin1String(c.Category)) << c.Field;
    }

    const TSelectFieldsSession session(*Root, sectionColumns);
    // Within every category the captions must be in order ignoring case: each pair of neighbours
    // compares as less than or equal.
    for (const TFieldCategory& category : session.Candidates()) {
        ASSERT_FALSE(category.Fields.isEmpty()) << qPrintable(category.Caption);
        for (int i = 1; i < category.Fields.size(); ++i)
            EXPECT_LE(QString::compare(category.Fields[i - 1]->GetDisplayNamePlain(),
                                       category.Fields[i]->GetDisplayNamePlain(), Qt::CaseInsensitive),
                      0);
    }
    // The filter box keeps the fields whose caption holds the typed text, in any letter case.
    for (const TFieldCategory& category : session.Candidates(QStringLiteral("TITLE")))
        for (const TDataField* field : category.Fields)
            EXPECT_TRUE(field->GetDisplayNamePlain().contains(QLatin1String("title"), Qt::CaseInsensitive));
    // A filter that matches nothing leaves no categories at all, not empty ones.
    EXPECT_TRUE(session.Candidates(QStringLiteral("no field is called this")).isEmpty());
}

TEST_F(SelectFieldsTest, AddingAFieldThatIsThereMovesItsRowInstead)
{
    TSortFieldRefList sort(Root.get(), ikMain);
    for (int id : {bfTitle, bfGenre, bfAuthor})
        sort.AddField(Field(id), 1);
    TSelectFieldsSession session(*Root, sort);
    // A new session starts on row 0 when the list has entries.
    EXPECT_EQ(session.Current, 0);

    // Genre is already row 1, so it is taken out and appended: Title, Author, Genre, with Current
    // following it to 2.
    session.Add(Field(bfGenre));  // no drop point: to the end
    EXPECT_EQ(Rows(session), QStringList({"Title", "Author", "Genre"}));
    EXPECT_EQ(session.Current, 2);
    session.Add(Field(bfAuthor), 0);  // dropped on the first row
    EXPECT_EQ(Rows(session), QStringList({"Author", "Title", "Genre"}));
    EXPECT_EQ(session.Current, 0);

    // Captions compare whole and in any letter case: a field the user named "TITLE" is the same column.
    Field(bfSubTitle)->UserName = QStringLiteral("TITLE");
    // SubTitle's caption now equals "Title" ignoring case, so the existing Title row moves to row
    // 0 and keeps its own field; no row is added.
    session.Add(Field(bfSubTitle), 0);
    EXPECT_EQ(Rows(session), QStringList({"Title", "Author", "Genre"}));
    // Series is new, so it is inserted at row 1 and pushes Author and Genre down.
    session.Add(Field(bfSeries), 1);
    EXPECT_EQ(Rows(session), QStringList({"Title", "Series", "Author", "Genre"}));
    EXPECT_EQ(session.Current, 1);
}

TEST_F(SelectFieldsTest, MovingAndRemovingKeepASensibleCurrentRow)
{
    TColumnFieldRefList columns(Root.get(), ikMain);
    for (int id : {bfTitle, bfGenre, bfAuthor, bfSeries})
        columns.AddField(Field(id), 80);
    TSelectFieldsSession session(*Root, columns);

    // The target index counts rows before the move: Title goes before Author, which once Title is
    // out puts it at row 1, and Current follows the moved row.
    session.Move(0, 2);  // before "Author"
    EXPECT_EQ(Rows(session), QStringList({"Genre", "Title", "Author", "Series"}));
    EXPECT_EQ(session.Current, 1);
    session.Move(3, 0);
    EXPECT_EQ(Rows(session), QStringList({"Series", "Genre", "Title", "Author"}));
    // A target of -1 means the end: Series returns to row 3 and Current follows it.
    session.Move(0, -1);  // dropped below the rows
    EXPECT_EQ(Rows(session), QStringList({"Genre", "Title", "Author", "Series"}));
    EXPECT_EQ(session.Current, 3);

    session.Remove(3);  // the last row: the new last row is current
    EXPECT_EQ(session.Current, 2);
    session.Remove(0);  // another row: the one now in its place
    EXPECT_EQ(Rows(session), QStringList({"Title", "Author"}));
    EXPECT_EQ(session.Current, 0);
    session.Remove(0);
    session.Remove(0);
    // With no rows left Current is -1, and Remove(-1) on the next line must do nothing.
    EXPECT_EQ(session.Current, -1);
    session.Remove(session.Current);  // nothing left to remove
    EXPECT_EQ(session.RowCount(), 0);
}

TEST_F(SelectFieldsTest, SortRowsStartWithTheFieldsOrderAndSwitchBetweenTheTwo)
{
    TSortFieldRefList sort(Root.get(), ikMain);
    TSelectFieldsSession session(*Root, sort);
    EXPECT_TRUE(session.HasOrder());
    Field(bfPurchaseDate)->DefaultOrder = -1;
    // A new sort row takes its field's DefaultOrder: -1 here gives descending, and Title's gives
    // 1, ascending.
    session.Add(Field(bfPurchaseDate));
    session.Add(Field(bfTitle));
    EXPECT_EQ(session.RowOrder(0), -1);
    EXPECT_EQ(session.RowPicture(0), spDescending);
    EXPECT_EQ(session.RowOrder(1), 1);
    EXPECT_EQ(session.RowPicture(1), spAscending);
    // ToggleOrder flips the sign; two toggles bring row 1 back to 1.
    session.ToggleOrder(1);
    EXPECT_EQ(session.RowPicture(1), spDescending);
    session.ToggleOrder(1);
    EXPECT_EQ(session.RowOrder(1), 1);

    TColumnFieldRefList columns(Root.get(), ikMain);
    TSelectFieldsSession other(*Root, columns);
    other.Add(Field(bfTitle));
    // A column list has no order: the row shows spField, a toggle leaves the order at 0, and a row
    // added without a width takes the field's DefaultWidth.
    EXPECT_FALSE(other.HasOrder());
    EXPECT_EQ(other.RowPicture(0), spField);
    other.ToggleOrder(0);
    EXPECT_EQ(other.RowOrder(0), 0);
    // Row returns the base type; rows of a column session are cast to TColumnField to reach Width.
    EXPECT_EQ(static_cast<TColumnField&>(other.Row(0)).Width, Field(bfTitle)->DefaultWidth);
}

TEST_F(SelectFieldsTest, OnlyOkChangesTheList)
{
    TSortFieldRefList sort(Root.get(), ikMain);
    sort.AddField(Field(bfTitle), 1);
    sort.AddField(Field(bfGenre), -1);
    // Kept to check that a session left without Commit does not replace the list's entries.
    TDataFieldRef* first = sort.Ref(0);
    {
        TSelectFieldsSession cancelled(*Root, sort);
        cancelled.Remove(0);
        cancelled.Add(Field(bfAuthor));
        cancelled.ToggleOrder(0);
    }
    EXPECT_EQ(Entries(sort), QStringList({"Title", "Genre"}));
    EXPECT_EQ(sort.Ref(0), first);
    EXPECT_EQ(sort.Sort(1)->Order, -1);

    // Trace: Title, Genre; Author added at 0 gives Author, Title, Genre; toggling row 2 turns
    // Genre from -1 to 1; removing row 1 drops Title; Commit writes Author, Genre.
    TSelectFieldsSession session(*Root, sort);
    session.Add(Field(bfAuthor), 0);
    session.ToggleOrder(2);
    session.Remove(1);
    session.Commit();
    EXPECT_EQ(Entries(sort), QStringList({"Author", "Genre"}));
    EXPECT_EQ(sort.Sort(1)->Order, 1);
}

TEST_F(SelectFieldsTest, CaptionNamesTheKindOfListAndTheCallersSuffix)
{
    TColumnFieldRefList columns(Root.get(), ikMain);
    TSortFieldRefList sort(Root.get(), ikMain);
    TGroupFieldRefList folders(Root.get(), ikMain);
    // The caption names the kind of list; the caller's suffix follows after a single blank,
    // whether or not it begins with one.
    EXPECT_EQ(TSelectFieldsSession(*Root, columns).Caption({}), "Column Field Selection");
    EXPECT_EQ(TSelectFieldsSession(*Root, folders).Caption({}), "Folder Field Selection");
    EXPECT_EQ(TSelectFieldsSession(*Root, sort).Caption("for ASCII Export"),
              "Sort Field Selection for ASCII Export");
    EXPECT_EQ(TSelectFieldsSession(*Root, sort).Caption(" for Index sequence"),
              "Sort Field Selection for Index sequence");
}

TEST(SelectFieldsWindowSize, StoredSizesComeBackAndAbsurdOnesFallBack)
{
    QTemporaryDir dir;
    TSettingsStore settings(dir.filePath("settings.reg"));
    // A default-built size holds the designed values that damaged settings fall back to.
    const TSelectFieldsWindowSize designed;
    TSelectFieldsWindowSize size{700, 500, 260};
    size.Write(settings);
    const TSelectFieldsWindowSize read = TSelectFieldsWindowSize::Read(settings);
    EXPECT_EQ(std::tuple(read.Width, read.Height, read.TreeWidth), std::tuple(700, 500, 260));

    // A value too large, a negative one and a non-number each fall back on their own, field by
    // field, to the designed size.
    settings.WriteInteger("SelectFieldsWindow", "Width", 2000000000);
    settings.WriteInteger("SelectFieldsWindow", "Height", -5);
    settings.WriteString("SelectFieldsWindow", "TreeWidth", "wide");
    const TSelectFieldsWindowSize damaged = TSelectFieldsWindowSize::Read(settings);
    EXPECT_EQ(std::tuple(damaged.Width, damaged.Height, damaged.TreeWidth),
              std::tuple(designed.Width, designed.Height, designed.TreeWidth));
}

}  // namespace
