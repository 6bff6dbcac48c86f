// The preferences dialog: the update schedule as stored in days, the next index number, the picture
// folder that was missing at start, and "&Proxy Info" that outlives Cancel.

#include "QtPrinters.h"
#include "app/cBookPrefs.h"
#include "app/cPrefsDialog.h"
#include "app/fFormPlacement.h"
#include "app/fPrefs.h"
#include "book/cBookData.h"
#include "platform/SettingsStore.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets its own store folder and a fresh book root, so next index numbers do not carry
// over from one test to another.
class PrefsDialogTest : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    std::unique_ptr<TBookRoot> Root = TRootItem::New<TBookRoot>();

    QString StorePath() const { return Dir.filePath("settings.reg"); }
    // The store is written and saved in an inner scope, so it is closed before the preferences
    // read the file.
    std::unique_ptr<TBookPrefs> OpenWithImageFolder(const QString& folder)
    {
        {
            TSettingsStore store(StorePath());
            store.WriteString("Settings", "ImageBaseFolder", folder);
            EXPECT_TRUE(store.Save());
        }
        return TPrefs::Create<TBookPrefs>(StorePath());
    }
    QString StoredImageFolder() const
    {
        return TSettingsStore(StorePath()).ReadString("Settings", "ImageBaseFolder", QString());
    }
};

// Stored days map to the dialog's choices: 0 to choice 0; 1, 7 and 14 to choice 1, which writes 7;
// 30 to choice 2; -1 to choice 3. So a stored 14 turns into 7 once the dialog writes it.
TEST_F(PrefsDialogTest, UpdateScheduleShowsTheNearestChoiceAndWritesItsDays)
{
    const struct {
        int Stored, Shown, Written;
    } cases[] = {{0, 0, 0}, {7, 1, 7}, {14, 1, 7}, {1, 1, 7}, {30, 2, 30}, {-1, 3, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(UpdateChoiceOfDays(c.Stored), c.Shown) << c.Stored;
        EXPECT_EQ(UpdateDaysOfChoice(UpdateChoiceOfDays(c.Stored)), c.Written) << c.Stored;
    }
}

// The next index is saved only while items are numbered, while AutoIncrementIndex itself is always
// saved.
TEST_F(PrefsDialogTest, NextIndexChangesOnlyWhileItemsAreNumbered)
{
    auto prefs = TPrefs::Create<TBookPrefs>(StorePath());
    Root->SetNextIndex(12);
    for (const bool numbered : {false, true}) {
        TPrefsValues values = LoadPrefsValues(*prefs, *Root);
        values.NextIndex = 40;
        values.AutoIncrementIndex = numbered;
        SavePrefsValues(values, *prefs, *Root);
        EXPECT_EQ(Root->NextIndex, numbered ? 40 : 12);
        EXPECT_EQ(prefs->AutoIncrementIndex, numbered);
    }
}

// A picture folder on a drive not mounted at start: the dialog shows it, and left alone it stays stored;
// a folder typed without a final separator is stored with one.
TEST_F(PrefsDialogTest, AMissingImageFolderIsShownAndKeptUnlessChanged)
{
    const QString unmounted = Dir.filePath("unmounted/Covers/");
    const QString chosen = Dir.filePath("Chosen");
    QDir(Dir.path()).mkpath("Chosen");
    for (const bool change : {false, true}) {
        SCOPED_TRACE(change ? "changed" : "left alone");
        auto prefs = OpenWithImageFolder(unmounted);
        // On opening, the preferences have already replaced the missing folder; the dialog values
        // still show the stored one.
        const QString fallback = prefs->ImageBaseFolder;
        ASSERT_NE(fallback, unmounted);
        TPrefsValues values = LoadPrefsValues(*prefs, *Root);
        EXPECT_EQ(values.ImageBaseFolder, unmounted);
        if (change)
            values.ImageBaseFolder = chosen;
        SavePrefsValues(values, *prefs, *Root);
        // A chosen folder typed without "/" is taken with one; left alone, this run keeps using
        // the fallback and the store keeps the missing folder.
        EXPECT_EQ(prefs->ImageBaseFolder, change ? chosen + "/" : fallback);
        prefs.reset();  // saves
        EXPECT_EQ(StoredImageFolder(), change ? chosen + "/" : unmounted);
    }
}

TEST_F(PrefsDialogTest, DialogStoresOnOkOnlyWhileProxyInfoOutlivesCancel)
{
    auto prefs = TPrefs::Create<TBookPrefs>(StorePath());
    SetPrefs(prefs.get());
    prefs->NrDaysBetweenUpdateChecks = 14;
    prefs->AutoIncrementIndex = true;
    prefs->DoubleClickAction = 0;
    Root->SetNextIndex(5);
    for (const bool ok : {false, true}) {
        // The hook stands in for the user in both dialogs: the proxy dialog gets a server and OK,
        // and the preferences dialog gets its changes and then OK or Cancel.
        SetModalHook([ok](QDialog& dialog) {
            if (dialog.objectName() == "fmProxySettings") {
                dialog.findChild<QLineEdit*>("edServer")->setText("proxy.example");
                dialog.findChild<QPushButton*>("btOK")->click();
                return;
            }
            auto& form = static_cast<TfmPrefs&>(dialog);
            EXPECT_EQ(form.windowTitle(), "Preferences");
            EXPECT_TRUE(form.rbUpdateWeekly->isChecked());
            EXPECT_EQ(form.seNextIndex->value(), 5);
            form.ckAutoIncrement->click();  // off: the next index cannot be edited
            EXPECT_FALSE(form.seNextIndex->isEnabled());
            form.ckAutoIncrement->click();
            EXPECT_TRUE(form.seNextIndex->isEnabled());
            form.seNextIndex->setValue(77);
            form.rbDoubleClickStories->click();
            form.btProxy->click();
            (ok ? form.btOK : form.btCancel)->click();
        });
        EXPECT_EQ(TfmPrefs::Execute(nullptr, *Root), ok);
        EXPECT_EQ(prefs->Proxy.Server, "proxy.example");
        // The weekly choice shown for 14 days is written back as 7 only on OK.
        EXPECT_EQ(prefs->NrDaysBetweenUpdateChecks, ok ? 7 : 14);
        EXPECT_EQ(Root->NextIndex, ok ? 77 : 5);
        EXPECT_EQ(prefs->DoubleClickAction, ok ? 1 : 0);
        // Clearing the server means the OK round has to set it again itself.
        prefs->Proxy.Server.clear();
    }
    // Removing the hook and uninstalling the preferences keeps them out of later tests.
    SetModalHook({});
    SetPrefs(nullptr);
}

}  // namespace
