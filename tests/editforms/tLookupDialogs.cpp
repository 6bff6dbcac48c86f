// The pick-list manager and entry editors driven by their components' names, the book dialog's "..."
// and "Manage List...", and the main window's pick-list commands down to the saved file.

#include "QtPrinters.h"
#include "app/cGatherixPrefs.h"
#include "app/dGlobal.h"
#include "app/fFormPlacement.h"
#include "book/cBookData.h"
#include "edit/cLookupManager.h"
#include "edit/fBook.h"
#include "edit/fLookupItem.h"
#include "edit/fLookupList.h"
#include "edit/frEntryGrids.h"
#include "edit/frLookupCombo.h"
#include "platform/Messenger.h"
#include "platform/SettingsStore.h"
#include "views/cFolderTree.h"
#include "views/fMain.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Returns the child of type T with the given object name; a miss is reported as a non-fatal
// failure that names the child, and the test carries on with the null pointer returned.
template <class T>
T* Find(QWidget& form, const char* name)
{
    T* widget = form.findChild<T*>(QLatin1String(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Each test gets a fresh book collection and a recording messenger installed as the global one, so
// message boxes are recorded in its lists instead of shown, and questions take their replies from
// Answers.
class LookupDialogsTest : public ::testing::Test {
protected:
    TRecordingMessenger Messages;
    std::unique_ptr<TBookRoot> Root = TRootItem::New<TBookRoot>();

    void SetUp() override { SetMessenger(&Messages); }
    // Both the modal hook and the messenger are global and point into this fixture, so both are
    // reset before the fixture goes away and cannot reach a later test.
    void TearDown() override
    {
        SetModalHook({});
        SetMessenger(nullptr);
    }
    // The pick-list record whose field ID matches, or null when no list is tied to that field.
    TLookupListInfo* Record(int fieldID) const { return Root->MetaInfo->LookupLists.FindByFieldID(fieldID); }
};

TEST_F(LookupDialogsTest, TheManagerAddsRemovesAndMergesThroughItsControls)
{
    auto* book = static_cast<TBook*>(Root->Items->NewItem());
    // Two near-twin publishers: "Ace" is in use by the book and so cannot be removed, while "Ace
    // Books" becomes the merge target that takes over the book.
    TLookupItem* used = Root->List("Publisher")->FindOrAdd("Ace Books");
    TLookupItem* twin = Root->List("Publisher")->FindOrAdd("Ace");
    book->Publisher = twin;
    // The count is taken now because the session adds one entry and merges one away, which should
    // leave the total where it started.
    const int before = Root->List("Publisher")->Count();
    QStringList editorCaptions;
    bool changed = false;
    // One hook answers every modal dialog in the session: the entry editor opened by Add is told
    // apart from the manager by its type, and the rest of the lambda drives the manager.
    SetModalHook([&](QDialog& dialog) {
        if (auto* editor = dynamic_cast<TfmLookupItemBase*>(&dialog)) {
            editorCaptions << editor->windowTitle();
            EXPECT_FALSE(editor->btOK->isEnabled()) << "OK waits for a display name";
            editor->edName->setText("Zebra Press");
            editor->btOK->click();
            return;
        }
        auto& form = static_cast<TfmLookupListBase&>(dialog);
        // The double backslash is a C++ escape, so the label shows a single backslash between the
        // two field captions.
        EXPECT_EQ(Find<QLabel>(form, "laList")->text(), " List: Publisher\\Original Publisher");
        EXPECT_EQ(Find<QLabel>(form, "pnCount")->text(), QStringLiteral("%1 items").arg(before));
        form.acAddItem->trigger();
        EXPECT_EQ(form.SelectedEntries().value(0)->DisplayName, "Zebra Press");

        // With twin selected and a Yes ready for the confirmation, removal is still refused
        // because the book uses it, and exactly one info message reports this.
        form.SelectEntry(twin);
        Messages.Answers = {TMessageAnswer::Yes};
        form.acRemoveItems->trigger();
        EXPECT_EQ(Messages.Infos.size(), 1) << "an entry in use stays";

        // Twin is still selected after the refused removal, so it goes onto the merge list and
        // cannot be its own target; once used is selected, the effect label counts one entry and
        // one book, the one whose Publisher is twin.
        form.acAddToMerge->trigger();
        EXPECT_FALSE(form.acMergeTo->isEnabled()) << "not into an entry of the merge list";
        form.SelectEntry(used);
        EXPECT_TRUE(form.acMergeTo->isEnabled());
        EXPECT_EQ(Find<QLabel>(form, "laMergeEffect")->text(), "Merging changes 1 entries and 1 books.");
        form.acMergeTo->trigger();
        form.acClose->trigger();
    });
    // The call returns true because the session added and merged entries.
    changed = TfmLookupListBase::ManageLookupList(nullptr, *Root, Record(bfPublisher));
    EXPECT_TRUE(changed);
    EXPECT_EQ(editorCaptions, QStringList{"Add Publisher\\Original Publisher"});
    EXPECT_EQ(book->Publisher, used);
    EXPECT_EQ(Root->List("Publisher")->FindByName("Ace"), nullptr);
    EXPECT_EQ(Root->List("Publisher")->Count(), before) << "one added, one merged away";
    // The list that was shown is stored under fmLookupList/ListID; the second call below, given no
    // record, relies on this value.
    EXPECT_EQ(Prefs().Settings().ReadInteger("fmLookupList", "ListID", -1), Record(bfPublisher)->ID);

    // Without a record the manager opens on the list shown last.
    SetModalHook([&](QDialog& dialog) {
        // Nothing is changed in this session, so the call below returns false.
        EXPECT_EQ(static_cast<TfmLookupListBase&>(dialog).Manager().Record(), Record(bfPublisher));
    });
    EXPECT_FALSE(TfmLookupListBase::ManageLookupList(nullptr, *Root, nullptr));
}

// "FRANK HERBERT" differs from the stored name only in case, and the editor refuses it: OK leaves
// the dialog open and records one error.
TEST_F(LookupDialogsTest, TheEditorRefusesATwinAndGeneratesNames)
{
    Root->List("Author")->FindOrAdd("Frank Herbert");
    // A new, still empty entry of the author list, which the editor fills in.
    auto* entry = static_cast<TLookupItem*>(Root->List("Author")->NewItem());
    SetModalHook([&](QDialog& dialog) {
        auto& form = static_cast<TfmPersonLookupItem&>(dialog);
        form.edName->setText("FRANK HERBERT");
        form.btOK->click();
        EXPECT_TRUE(form.isVisible());
        form.edName->setText("Herbert, Brian");
        // From "Herbert, Brian" the parts button derives the first name Brian and keeps the typed
        // text as the sort name; the name button then rebuilds the display name as "Brian
        // Herbert".
        Find<QPushButton>(form, "btGenerateParts")->click();
        EXPECT_EQ(form.edFirstName->text(), "Brian");
        EXPECT_EQ(form.edSortName->text(), "Herbert, Brian");
        Find<QPushButton>(form, "btGenerateName")->click();
        EXPECT_EQ(form.edName->text(), "Brian Herbert");
        form.btOK->click();
    });
    // EditLookupItem returns true when the editor is closed with OK.
    EXPECT_TRUE(
        EditLookupItem(nullptr, Root->FieldByID(bfAuthor), *entry, "Edit Author", *Root->List("Author")));
    EXPECT_EQ(Messages.Errors, QStringList{"FRANK HERBERT is already in the list."});
    EXPECT_EQ(entry->DisplayName, "Brian Herbert");
}

TEST_F(LookupDialogsTest, TheBookDialogsDotsAddAfterTheTipOnceAndCancelAddsNothing)
{
    // The tip is reset to not shown, so the first "..." click opens it; OK on the tip marks it
    // shown, which is why the second click goes straight to the editor and tips ends at 1.
    Prefs().LookupHintShown = false;
    auto* book = static_cast<TBook*>(Root->Items->NewItem());
    const int publishers = Root->List("Publisher")->Count();
    int tips = 0;
    int editors = 0;
    SetModalHook([&](QDialog& dialog) {
        if (dialog.objectName() == "fmLookupHint") {
            ++tips;
            Find<QPushButton>(dialog, "btOK")->click();
            return;
        }
        if (auto* editor = dynamic_cast<TfmLookupItemBase*>(&dialog)) {
            EXPECT_EQ(editor->windowTitle(), "Add Publisher");
            EXPECT_EQ(editor->edName->text(), "Gnome Press");
            (++editors == 1 ? editor->btCancel : editor->btOK)->click();
            return;
        }
        auto& form = static_cast<TfmBook&>(dialog);
        // The text typed into the combo is handed to the editor as its starting name, which the
        // editor branch checks.
        form.cbPublisher->setEditText("Gnome Press");
        auto* dots = Find<QToolButton>(form, "btPublisherEdit");
        dots->click();
        EXPECT_EQ(Root->List("Publisher")->Count(), publishers) << "the cancelled entry is gone again";
        dots->click();
        EXPECT_EQ(form.cbPublisher->currentText(), "Gnome Press");
        form.btOK->click();
    });
    EXPECT_TRUE(TfmBook::Execute(nullptr, *Root, *book, false));
    EXPECT_EQ(tips, 1) << "the tip is shown until it is turned off";
    EXPECT_TRUE(Prefs().LookupHintShown);
    ASSERT_NE(book->Publisher, nullptr);
    EXPECT_EQ(book->Publisher->DisplayName, "Gnome Press");
    EXPECT_EQ(Root->List("Publisher")->Count(), publishers + 1);
}

TEST_F(LookupDialogsTest, ManageListFromTheBookDialogKeepsTheEditedBookWhole)
{
    auto* book = static_cast<TBook*>(Root->Items->NewItem());
    TLookupItem* fiction = Root->List("Genre")->FindOrAdd("Fiction");
    TLookupItem* novels = Root->List("Genre")->FindOrAdd("Novels");
    book->Genres.Add(novels);
    // The dialog edits a clone of the book, so the test can check that both the clone and the
    // stored book follow a merge made from inside the dialog.
    std::unique_ptr<TDataItem> copy = book->Clone(book->Parent, book->Container, true);
    SetModalHook([&](QDialog& dialog) {
        if (auto* manager = dynamic_cast<TfmLookupListBase*>(&dialog)) {
            // The entry goes onto the merge list through the manager's own call rather than
            // through acAddToMerge.
            manager->Manager().AddToMerge({novels});
            manager->SelectEntry(fiction);
            manager->acMergeTo->trigger();
            manager->acClose->trigger();
            return;
        }
        auto& form = static_cast<TfmBook&>(dialog);
        Find<QPushButton>(form, "btManageGenre")->click();
        // After the merge the genre list has no checked entry, as "Novels" is gone; Cancel then
        // closes the book dialog.
        EXPECT_EQ(form.clGenre->CheckedTexts(), QStringList{}) << "the merged entry dropped out";
        form.btCancel->click();
    });
    TfmBook::Execute(nullptr, *Root, *copy, true);
    EXPECT_EQ(static_cast<TBook&>(*copy).Genres.Entry(0), fiction) << "the copy follows the merge";
    EXPECT_EQ(book->Genres.Entry(0), fiction);
}

// ---------------------------------------------------------------------------------------------------
// The main window

class WindowListsTest : public ::testing::Test {
protected:
    TRecordingMessenger Messages;
    QTemporaryDir Dir;

    void SetUp() override
    {
        SetMessenger(&Messages);
        Prefs().NrDaysBetweenUpdateChecks = -1;
    }
    void TearDown() override
    {
        SetModalHook({});
        SetMessenger(nullptr);
    }
    // Runs the command-line tool built beside the test binary and waits up to 30 seconds; the exit
    // status is not checked, so a tool that fails or is missing yields whatever output there is,
    // possibly none.
    static QString Cli(const QStringList& arguments)
    {
        QProcess cli;
        cli.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/tomekeep-cli"), arguments);
        cli.waitForFinished(30000);
        return QString::fromUtf8(cli.readAllStandardOutput());
    }
};

TEST_F(WindowListsTest, AFoldersOwnAuthorMergedAwayFromItsMenuReachesTheSavedFile)
{
    const QString demo = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/Data/demo.tmk");
    if (!QFile::exists(demo))
        GTEST_SKIP() << "the demo collection is not built";
    const QString file = Dir.filePath("demo.tmk");
    ASSERT_TRUE(QFile::copy(demo, file));
    // A copied file keeps the source's permissions, so the copy is made writable here for the
    // window's save.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    // Reads the author count from the tool's info output: the label "  Author: " is 10 characters
    // long, so for a line "  Author: 42" the number starts at at + 10 and runs to the newline,
    // giving 42; with no such line the result is -1.
    auto authors = [&] {
        const QString info = Cli({"info", file});
        const qsizetype at = info.indexOf("  Author: ");
        return at < 0 ? -1 : info.mid(at + 10, info.indexOf('\n', at) - at - 10).toInt();
    };
    const int before = authors();
    // The first two folders must be two different authors, and after the merge at least one author
    // remains.
    ASSERT_GT(before, 2);

    TfmMain form(file);
    form.show();
    TFolderTree& folders = form.Folders();
    // With folders grouped by author, each child node's Data is the author's pick-list entry,
    // which the casts below rely on.
    folders.SelectPreset(0);  // folders by author
    TTreeNode* first = folders.RootNode->Child(0);
    TTreeNode* second = folders.RootNode->Child(1);
    auto* target = static_cast<TLookupItem*>(first->Data);
    auto* merged = static_cast<TLookupItem*>(second->Data);
    const QString targetName = target->DisplayName;
    const QString mergedName = merged->DisplayName;
    folders.SelectNode(second);
    // Selecting a node does not by itself refresh the actions, so UpdateActions is called before
    // their state is read.
    form.UpdateActions();
    QAction* manage = form.findChild<QAction*>("acManageLookupListFromTree");
    ASSERT_TRUE(manage->isEnabled());
    EXPECT_TRUE(manage->text().startsWith("Manage ")) << manage->text().toStdString();
    EXPECT_FALSE(form.findChild<QAction*>("acEditItemFromTree")->isVisible());

    SetModalHook([&](QDialog& dialog) {
        auto& manager = static_cast<TfmLookupListBase&>(dialog);
        manager.SelectEntry(merged);
        manager.acAddToMerge->trigger();
        manager.SelectEntry(target);
        manager.acMergeTo->trigger();
        manager.acClose->trigger();
    });
    // The drop in the author count is read from the file through the command-line tool, so it
    // shows the merge was saved, not just applied in memory.
    manage->trigger();
    EXPECT_EQ(authors(), before - 1);
    const QString xml = Cli({"export-xml", file});
    EXPECT_FALSE(xml.contains(mergedName)) << mergedName.toStdString();
    EXPECT_TRUE(xml.contains(targetName));
    EXPECT_EQ(folders.RootNode->ChildCount() > 0, true) << "the tree was rebuilt";
}

}  // namespace
