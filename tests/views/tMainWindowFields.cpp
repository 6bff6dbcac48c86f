// The main window's field commands end to end: sort order, column captions after renaming a field,
// custom folder fields from the folder menu, index numbers given again in a chosen order and saved.

#include "app/cGatherixPrefs.h"
#include "app/fFormPlacement.h"
#include "book/cBookData.h"
#include "export/cFieldNames.h"
#include "export/cSelectFields.h"
#include "export/fFieldNames.h"
#include "export/fSelectFields.h"
#include "platform/Messenger.h"
#include "platform/SettingsStore.h"
#include "views/cFolderTree.h"
#include "views/fMain.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs the main window's field commands through their dialogs with no user. The fixture saves
// three books to a temporary file, loads them back, and opens the window on that root, with a
// recording messenger in place of message boxes. SelectThrough sets a modal hook that fills the
// field selection session and presses OK, triggers the command while the hook is set, then clears
// it. The tests then read the shown list, the file written to disk and the stored settings.
// TearDown clears any hook before the window is destroyed and removes the messenger last.
class MainWindowFieldsTest : public ::testing::Test {
protected:
    TRecordingMessenger Messages;
    QTemporaryDir Dir;
    QString File;
    std::unique_ptr<TfmMain> Window;

    void SetUp() override
    {
        SetMessenger(&Messages);
        Prefs().NrDaysBetweenUpdateChecks = -1;
        // Prefs() is shared by every test, so this drops whatever an earlier window stored under
        // fmMain before a new one opens.
        Prefs().Settings().EraseSection(QStringLiteral("fmMain"));
        auto root = TRootItem::New<TBookRoot>();
        // The titles are stored out of order, so only a real sort produces the orders checked
        // below.
        for (const char* title : {"Beta", "Alpha", "Gamma"})
            static_cast<TBook*>(root->Items->NewItem())->Main().Title = QString::fromLatin1(title);
        File = Dir.filePath("books.tmk");
        ASSERT_TRUE(root->SaveToFile(File));
        // The window gets a root read from File; the test reads File again later to see what the
        // commands saved there.
        ASSERT_TRUE(root->LoadFromFile(File));
        Window = std::make_unique<TfmMain>(std::move(root));
        Window->show();
        Window->Folders().ResetView();
    }
    void TearDown() override
    {
        // The field names hook set in the first test is never cleared there; clearing it here
        // keeps it from answering a dialog raised while the window closes.
        SetModalHook({});
        Window.reset();
        // Messages is a member of this fixture, so the pointer is dropped only after the window
        // that reports to it is gone.
        SetMessenger(nullptr);
    }
    QAction* Action(const char* name) const { return Window->findChild<QAction*>(QLatin1String(name)); }
    TDataField* Field(int id) const { return Window->Root().FieldByID(id); }
    // Follows CurrentList's order, so a sort command shows up directly in the result.
    QStringList ListTitles() const
    {
        QStringList titles;
        for (int i = 0; i < Window->Folders().CurrentList.Count(); ++i)
            titles << static_cast<TBook*>(Window->Folders().CurrentList.Items(i))->Main().Title;
        return titles;
    }
    // Runs `command` with the field selection dialog answering: only `fields`, in that order, each with
    // its order (sort lists), then OK.
    void SelectThrough(QAction* command, const QList<std::pair<int, int>>& fields)
    {
        // fields is captured by copy and `this` is captured so Field() can map IDs; the hook runs
        // only once the command opens the dialog.
        SetModalHook([this, fields](QDialog& dialog) {
            TSelectFieldsSession& session = static_cast<TfmSelectFieldsBase&>(dialog).Session();
            // Starting from an empty session makes the result independent of the dialog's initial
            // selection.
            while (session.RowCount())
                session.Remove(0);
            for (const auto& [id, order] : fields) {
                session.Add(Field(id));
                // The order goes to session.Current, the row Add has just made; as checked below,
                // -1 sorts descending and 1 ascending.
                session.SetOrder(session.Current, order);
            }
            dialog.findChild<QPushButton*>(QStringLiteral("btOK"))->click();
        });
        command->trigger();
        // Clearing the hook keeps it from answering some later, unrelated dialog.
        SetModalHook({});
    }
};

TEST_F(MainWindowFieldsTest, SortOrderIndexOrderAndFieldNamesReachTheListAndTheFile)
{
    EXPECT_TRUE(Action("acSortFields")->isEnabled());
    // Descending by title: Beta, Alpha, Gamma become Gamma, Beta, Alpha.
    SelectThrough(Action("acSortFields"), {{bfTitle, -1}});
    EXPECT_EQ(ListTitles(), QStringList({"Gamma", "Beta", "Alpha"}));

    // Ascending by title gives Alpha 1, Beta 2, Gamma 3; a separate root then reads File to check
    // that the indexes were saved.
    SelectThrough(Action("acAssignIndex"), {{bfTitle, 1}});
    auto saved = TRootItem::New<TBookRoot>();
    ASSERT_TRUE(saved->LoadFromFile(File));
    QStringList byIndex;
    for (int i = 0; i < saved->Books().Count(); ++i)
        byIndex << QStringLiteral("%1 %2")
                       .arg(saved->Books().Book(i)->Index)
                       .arg(saved->Books().Book(i)->Main().Title);
    // The book order in the file need not follow the index; single-digit prefixes make this sort
    // an index sort.
    byIndex.sort();
    EXPECT_EQ(byIndex, QStringList({"1 Alpha", "2 Beta", "3 Gamma"}));
    // One past the highest index given: three books numbered 1 to 3 leave 4.
    EXPECT_EQ(saved->NextIndex, 4);

    SetModalHook([](QDialog& dialog) {
        TFieldNamesSession& session = static_cast<TfmFieldNamesBase&>(dialog).Session();
        for (int row = 0; row < session.RowCount(); ++row)
            if (session.Row(row).Field->ID == bfTitle) {
                // An empty result means the rename was accepted. The '&' is kept in the settings
                // and in the file, but it is absent from the column caption checked below.
                EXPECT_EQ(session.Rename(row, QStringLiteral("&Heading")), QString());
            }
        dialog.findChild<QPushButton*>(QStringLiteral("btOK"))->click();
    });
    Action("acFieldNames")->trigger();
    QStringList captions;
    for (int column = 0; column < Window->Folders().List.columnCount(); ++column)
        captions << Window->Folders().List.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_TRUE(captions.contains("Heading")) << qPrintable(captions.join(", "));
    EXPECT_EQ(Prefs().Settings().ReadString("FieldNames", "Title", {}), "&Heading");
    // Reuses `saved` so that the renamed field is read back from the file.
    ASSERT_TRUE(saved->LoadFromFile(File));
    EXPECT_EQ(saved->FieldByID(bfTitle)->UserName, "&Heading");
    // Clears the name and saves the field names again, so no later test finds the Heading caption
    // in the shared settings.
    Field(bfTitle)->UserName.clear();
    Window->Root().MetaInfo->SaveFieldNames(Prefs().Settings());
}

TEST_F(MainWindowFieldsTest, CustomFolderFieldsFromTheFolderMenuGroupTheTree)
{
    auto* folders = Window->findChild<QMenu*>(QStringLiteral("miFolders"));
    QAction* custom = nullptr;
    // The entry is found by its caption because that is all that marks it.
    for (QAction* entry : folders->actions())
        if (entry->text() == "&Custom...")
            custom = entry;
    ASSERT_NE(custom, nullptr);
    // -2 is the value CurrentPreset takes once the custom grouping is applied.
    EXPECT_EQ(custom->data().toInt(), -2);

    // Cancelled: the grouping and the check mark stay.
    SetModalHook([](QDialog&) {});
    // The hook closes the dialog without pressing OK.
    custom->trigger();
    EXPECT_EQ(Window->Folders().CurrentPreset, -1);

    SelectThrough(custom, {{bfGenre, 1}});
    EXPECT_EQ(Window->Folders().CurrentPreset, -2);
    EXPECT_EQ(Window->Folders().FolderLabel(), "Genre");
    // With folders listed, the column and sort commands are turned off.
    EXPECT_EQ(Window->Folders().ListKind(), lkFolders);
    EXPECT_FALSE(Action("acColumnFields")->isEnabled());
    EXPECT_FALSE(Action("acSortFields")->isEnabled());
    // Of the checkable folder entries, only the one carrying -2 may be checked.
    for (QAction* entry : Window->findChild<QMenu*>(QStringLiteral("miFolders"))->actions())
        if (entry->isCheckable()) {
            EXPECT_EQ(entry->isChecked(), entry->data().toInt() == -2) << qPrintable(entry->text());
        }
}

}  // namespace
