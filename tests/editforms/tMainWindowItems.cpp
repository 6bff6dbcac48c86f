// The main window's item commands end to end: a book added through the dialogs is saved with all it
// holds, as the command-line tool exports it; duplicate, remove and undo act on the saved file.

#include "QtPrinters.h"
#include "app/cGatherixPrefs.h"
#include "app/cGlobal.h"
#include "app/fFormPlacement.h"
#include "book/cBookData.h"
#include "edit/fBook.h"
#include "edit/fBookSection.h"
#include "edit/frEntryGrids.h"
#include "edit/frLookupCombo.h"
#include "edit/frPartialDate.h"
#include "edit/frPictureField.h"
#include "edit/frSectionFields.h"
#include "model/cModelOptions.h"
#include "platform/Messenger.h"
#include "views/cFolderTree.h"
#include "views/fMain.h"

#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Each test runs a shown main window over a two-book collection that was saved and read back, so
// the window starts from exactly what the file holds; removal asks for confirmation and images go
// under the temporary folder.
class WindowItemsTest : public ::testing::Test {
protected:
    TRecordingMessenger Messages;
    QTemporaryDir Dir;
    QString File;
    std::unique_ptr<TfmMain> Window;

    void SetUp() override
    {
        SetMessenger(&Messages);
        Prefs().NrDaysBetweenUpdateChecks = -1;
        Prefs().ConfirmItemRemoval = true;
        Prefs().ImageBaseFolder = Dir.filePath("images") + QLatin1Char('/');
        // Publish pushes the changed preferences out; TearDown clears the image folder and
        // publishes again after the window is gone.
        Prefs().Publish();
        auto root = TRootItem::New<TBookRoot>();
        for (const char* title : {"Alpha", "Beta"})
            static_cast<TBook*>(root->Items->NewItem())->Main().Title = QString::fromLatin1(title);
        File = Dir.filePath("books.tmk");
        ASSERT_TRUE(root->SaveToFile(File));
        ASSERT_TRUE(root->LoadFromFile(File));
        Window = std::make_unique<TfmMain>(std::move(root));
        Window->show();
        Window->Folders().ResetView();
    }
    void TearDown() override
    {
        SetModalHook({});
        Window.reset();
        Prefs().ImageBaseFolder.clear();
        Prefs().Publish();
        SetMessenger(nullptr);
    }
    // Loads the file into a fresh collection each time, so every check sees what reached disk
    // rather than the window's in-memory state.
    QStringList SavedTitles() const
    {
        auto root = TRootItem::New<TBookRoot>();
        EXPECT_TRUE(root->LoadFromFile(File));
        QStringList titles;
        for (int i = 0; i < root->Books().Count(); ++i)
            titles << root->Books().Book(i)->Main().Title;
        return titles;
    }
    QAction* Action(const char* name) const { return Window->findChild<QAction*>(QLatin1String(name)); }
};

TEST_F(WindowItemsTest, ABookAddedThroughTheDialogsIsSavedWithAllItHolds)
{
    QImage cover(60, 90, QImage::Format_RGB32);
    cover.fill(Qt::darkRed);
    const QString coverFile = Dir.filePath("dune.png");
    ASSERT_TRUE(cover.save(coverFile));
    int sections = 0;
    SetModalHook([&](QDialog& dialog) {
        if (auto* section = dynamic_cast<TfmBookSection*>(&dialog)) {
            // Section dialogs arrive one after another: the first three get titles in turn and
            // start pages 10, 20 and 30 (sections is increased before the multiplication) and
            // press Next, and the fourth is cancelled, leaving three sections.
            if (sections == 3) {
                section->findChild<QPushButton*>("btCancel")->click();
                return;
            }
            const char* titles[] = {"Story One", "Story Two", "Story Three"};
            section->Fields().edTitle->setText(titles[sections]);
            section->edStartPage->setValue(10 * ++sections);
            section->findChild<QPushButton*>("btNext")->click();
            return;
        }
        auto& form = static_cast<TfmBook&>(dialog);
        form.Fields().edTitle->setText("Dune");
        // Both authors are given by name with no existing entry, and the export check below
        // expects both names in the saved file.
        form.Fields().sgAuthors->SetRows({{"Frank Herbert", nullptr}, {"Brian Herbert", nullptr}});
        form.Fields().sgCredits->AddCredit(bfTranslator);
        auto* editor = form.Fields().sgCredits->findChild<TLookupCombo*>("cbCellEditor");
        ASSERT_NE(editor, nullptr);
        editor->setEditText("Michel Demuth");
        form.Fields().sgCredits->EndEdit();
        form.frPublicationDate->seMonth->setValue(8);
        form.frPublicationDate->cbYear->setEditText("1965");
        form.frFrontCover->FileDropped(coverFile, {});
        form.frFrontCover->acLinkDropped->trigger();
        form.acAddSectionExecute();  // Next three times, then Cancel
        auto* list = form.findChild<QTreeWidget*>("lvSections");
        // Moving the first section down swaps the first two, giving the order Story Two, Story
        // One, Story Three, which the export checks.
        list->setCurrentItem(list->topLevelItem(0));
        form.acMoveDownExecute();
        form.findChild<QPushButton*>("btOK")->click();
    });
    Action("acAddItem")->trigger();
    EXPECT_EQ(sections, 3);
    EXPECT_EQ(SavedTitles(), (QStringList{"Alpha", "Beta", "Dune"}));

    QProcess cli;
    cli.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/tomekeep-cli"),
              {QStringLiteral("export-xml"), File});
    ASSERT_TRUE(cli.waitForFinished(30000));
    const QString xml = QString::fromUtf8(cli.readAllStandardOutput());
    for (const char* part : {"Frank Herbert", "Brian Herbert", "Michel Demuth", "1965", "dune.png"})
        EXPECT_TRUE(xml.contains(QLatin1String(part))) << part;
    const qsizetype second = xml.indexOf(QLatin1String("Story Two"));
    const qsizetype first = xml.indexOf(QLatin1String("Story One"));
    const qsizetype third = xml.indexOf(QLatin1String("Story Three"));
    // second > 0 also rules out indexOf returning -1, so a missing section fails the check instead
    // of passing it.
    EXPECT_TRUE(second > 0 && second < first && first < third) << "sections in their new order";
    EXPECT_EQ(Window->Folders().CurrentItem()->GetDisplayText().left(4), "Dune");
}

// Every step is checked in the saved file: duplicate adds a second "Alpha", removal asks and drops
// it, two undos step back through the removal and the duplicate, and redo brings the duplicate
// back.
TEST_F(WindowItemsTest, DuplicateRemoveAndUndoEndInTheSavedFile)
{
    // Selects the first book, "Alpha", so duplicate and remove act on it.
    Window->Folders().RestoreState(Window->Root().Items->Items(0), true);
    Action("acDuplicateItem")->trigger();
    EXPECT_EQ(SavedTitles(), (QStringList{"Alpha", "Beta", "Alpha"}));
    Messages.Answers = {TMessageAnswer::Yes};
    Action("acRemoveItem")->trigger();
    // The expected question contains a CR LF line break and a space before the question mark.
    EXPECT_EQ(Messages.Questions.value(0), "Are you sure you want to remove\r\n\"Alpha\" ?");
    EXPECT_EQ(SavedTitles(), (QStringList{"Alpha", "Beta"}));
    ASSERT_TRUE(Action("acUndo")->isEnabled());
    Action("acUndo")->trigger();
    EXPECT_EQ(SavedTitles(), (QStringList{"Alpha", "Beta", "Alpha"}));
    Action("acUndo")->trigger();
    EXPECT_EQ(SavedTitles(), (QStringList{"Alpha", "Beta"}));
    EXPECT_FALSE(Action("acUndo")->isEnabled());
    Action("acRedo")->trigger();
    EXPECT_EQ(SavedTitles(), (QStringList{"Alpha", "Beta", "Alpha"}));
    Window->acSaveExecute();
    // After the explicit save the redo step is no longer offered.
    EXPECT_FALSE(Action("acRedo")->isEnabled()) << "a change undo did not make forgets the steps";
}

}  // namespace
