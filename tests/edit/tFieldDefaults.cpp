// The field defaults a dialog leaves: in force for the next new book and in the settings at once.

#include "EditFixture.h"
#include "edit/cFieldDefaults.h"
#include "edit/cItemCommands.h"
#include "platform/SettingsStore.h"

#include <QTemporaryDir>

namespace {

class FieldDefaultsTest : public EditTest {
protected:
    // Each test gets its own temporary directory for the settings file, and QTemporaryDir removes
    // it when the test ends.
    QTemporaryDir Dir;
    TBookItemDefaults& Defaults() const { return static_cast<TBookItemDefaults&>(*Root->Defaults); }
};

TEST_F(FieldDefaultsTest, ATypedGenreReachesTheNextNewBookAndTheSettingsAtOnce)
{
    Defaults().Genre = QStringLiteral("Fantasy");
    TSettingsStore settings(Dir.filePath("settings.reg"));
    // The session starts from the root's current defaults, as the Fantasy check shows.
    TFieldDefaultsSession session(*Root);
    EXPECT_EQ(session.Values.Genre, "Fantasy");
    session.Values.Genre = QStringLiteral("Solarpunk");
    session.Values.InCollection = false;
    session.Values.Rating = 7;
    const int genres = List("Genre").Count();
    session.Commit(settings);
    EXPECT_EQ(List("Genre").Count(), genres);  // the entry is made when a book needs it

    // A fresh defaults object read back from the file shows that Commit wrote the settings store
    // as well as the root's defaults.
    TBookItemDefaults stored;
    stored.ReadFromSettings(settings);
    EXPECT_EQ(stored.Genre, "Solarpunk");
    EXPECT_FALSE(stored.InCollection);
    EXPECT_EQ(stored.Rating, 7);

    TItemCommands commands(*Root);
    TBook* added = nullptr;
    // The dialog accepts the new book without touching it, so its genre, InCollection and rating
    // can only come from the committed defaults; the Genre entry is created here.
    commands.Add([&](TDataItem& item, bool) {
        added = static_cast<TBook*>(&item);
        return true;
    });
    ASSERT_NE(added, nullptr);
    ASSERT_EQ(added->Genres.Count(), 1);
    EXPECT_EQ(added->Genres.Items(0)->GetDisplayText(), "Solarpunk");
    EXPECT_FALSE(added->InCollection);
    EXPECT_EQ(added->MainSection->Rating, 7);
    EXPECT_EQ(List("Genre").Count(), genres + 1);
}

TEST_F(FieldDefaultsTest, WithoutOkNothingChanges)
{
    Defaults().Store = QStringLiteral("Corner Shop");
    {
        // The session goes out of scope without Commit, which must leave the root's defaults as
        // they were.
        TFieldDefaultsSession session(*Root);
        session.Values.Store = QStringLiteral("Elsewhere");
    }
    EXPECT_EQ(Defaults().Store, "Corner Shop");
    // The caption a fresh session gives a user lookup field matches that field's display name on
    // the root.
    EXPECT_EQ(TFieldDefaultsSession(*Root).Caption(bfUserLookup1),
              Root->FieldByID(bfUserLookup1)->GetDisplayName());
}

}  // namespace
