// The field names rules without a window: which fields are listed, sorting by either column, which
// names are refused, and what OK gives the fields.

#include "book/cBookData.h"
#include "export/cFieldNames.h"
#include "export/cSelectFields.h"
#include "model/cData_FieldRefs.h"

#include <gtest/gtest.h>

namespace {

class FieldNamesTest : public ::testing::Test {
protected:
    std::unique_ptr<TBookRoot> Root = TRootItem::New<TBookRoot>();
    TFieldNamesSession Books{*Root->MetaInfo, Kinds({ikMain})};

    TDataField* Field(int id) const { return Root->FieldByID(id); }
    static int RowOf(const TFieldNamesSession& session, const TDataField* field)
    {
        for (int row = 0; row < session.RowCount(); ++row)
            if (session.Row(row).Field == field)
                return row;
        return -1;
    }
};

TEST_F(FieldNamesTest, ListsTheNamedFieldsOfTheGivenKindsSortedByEitherColumn)
{
    const TFieldNamesSession both(*Root->MetaInfo, Kinds({ikMain, ikChild}));
    const TDataField* bookTitle = Root->MetaInfo->Fields.FindByName(QStringLiteral("Book Title"));
    EXPECT_EQ(RowOf(Books, bookTitle), -1);  // a field of sections only
    EXPECT_GE(RowOf(both, bookTitle), 0);
    for (TDataItem* item : Root->MetaInfo->Fields) {
        if (static_cast<TDataField*>(item)->Category < 0) {
            EXPECT_EQ(RowOf(both, static_cast<TDataField*>(item)), -1) << qPrintable(item->GetDisplayText());
        }
    }

    auto sorted = [](const TFieldNamesSession& session, int column, int order) {
        for (int row = 1; row < session.RowCount(); ++row) {
            const auto text = [&](int r) {
                return column == 0 ? session.Row(r).Name : session.Row(r).Field->Name;
            };
            if (QString::compare(text(row - 1), text(row), Qt::CaseInsensitive) * order > 0)
                return false;
        }
        return true;
    };
    Field(bfTitle)->UserName = QStringLiteral("Zz heading");
    TFieldNamesSession renamed(*Root->MetaInfo, Kinds({ikMain}));
    EXPECT_TRUE(sorted(renamed, 0, 1));
    EXPECT_EQ(renamed.Row(renamed.RowCount() - 1).Field, Field(bfTitle));
    renamed.HeaderClicked(0);  // the sorted column again: reversed
    EXPECT_EQ(renamed.SortOrder(), -1);
    EXPECT_TRUE(sorted(renamed, 0, -1));
    renamed.HeaderClicked(1);  // the other column: ascending by the built-in names
    EXPECT_EQ(std::pair(renamed.SortColumn(), renamed.SortOrder()), std::pair(1, 1));
    EXPECT_TRUE(sorted(renamed, 1, 1));
}

TEST_F(FieldNamesTest, RenamingRefusesNamesThatAreTakenOrUnprintable)
{
    const struct {
        int Field;
        const char* Name;
        const char* Message;  // empty: taken
        const char* Result;
    } cases[] = {
        {bfTitle, "Title", "Fieldname \"Title\" already exists", "Title"},  // unchanged, as the user knows it
        {bfTitle, "title", "Fieldname \"title\" already exists", "Title"},  // letter case only
        {bfTitle, "GENRE", "Fieldname \"GENRE\" already exists", "Title"},  // another field's name
        {bfTitle, "Head\nline", "A field name cannot contain control characters", "Title"},
        {bfTitle, "Head\tline", "A field name cannot contain control characters", "Title"},
        {bfTitle, "&Heading", "", "&Heading"},
        {bfGenre, "Heading", "", "Heading"},  // the ampersand does not make "&Heading" another name
        {bfTitle, "", "", "Title"},           // empty: back to the built-in name
        {bfGenre, "", "", "Genre"},
    };
    for (const auto& c : cases) {
        const int row = RowOf(Books, Field(c.Field));
        ASSERT_GE(row, 0);
        EXPECT_EQ(Books.Rename(row, QString::fromUtf8(c.Name)), QString::fromUtf8(c.Message)) << c.Name;
        EXPECT_EQ(Books.Row(row).Name, QString::fromUtf8(c.Result)) << c.Name;
    }
}

TEST_F(FieldNamesTest, OkGivesTheNamesAndTheBuiltInNameClearsTheUsersOne)
{
    Field(bfGenre)->UserName = QStringLiteral("Kind");
    TFieldNamesSession session(*Root->MetaInfo, Kinds({ikMain}));
    ASSERT_EQ(session.Rename(RowOf(session, Field(bfTitle)), QStringLiteral("&Heading")), QString());
    ASSERT_EQ(session.Rename(RowOf(session, Field(bfGenre)), QStringLiteral("Genre")), QString());
    EXPECT_EQ(Field(bfTitle)->UserName, QString());  // nothing changes before OK
    session.Commit();
    EXPECT_EQ(Field(bfTitle)->UserName, "&Heading");
    EXPECT_EQ(Field(bfGenre)->UserName, QString());

    // The ampersand marks a shortcut key on the edit screens; captions elsewhere leave it out.
    TColumnFieldRefList columns(Root.get(), ikMain);
    columns.AddField(Field(bfTitle), 100);
    const TSelectFieldsSession fields(*Root, columns);
    EXPECT_EQ(fields.RowCaption(0), "Heading");
    EXPECT_EQ(Field(bfTitle)->GetDisplayNamePlain(), "Heading");

    // A later change of the built-in name shows through where the user's name was cleared.
    Field(bfGenre)->Name = QStringLiteral("Genres");
    EXPECT_EQ(Field(bfGenre)->GetDisplayName(), "Genres");
}

}  // namespace
