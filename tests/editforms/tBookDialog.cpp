// The book and section dialogs driven through their execute routines by the components' names:
// caption, ISBN, field names as labels, OK and Cancel, covers, sections, keys only; and the main
// window's item commands down to the saved file.

#include "QtPrinters.h"
#include "app/cGatherixPrefs.h"
#include "app/cGlobal.h"
#include "app/fFormPlacement.h"
#include "book/cBookData.h"
#include "edit/cItemEdit.h"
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
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Records a test failure naming any missing widget, but still returns null to the caller.
template <class T>
T* Find(QWidget& form, const char* name)
{
    T* widget = form.findChild<T*>(QLatin1String(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

void Click(QWidget& form, const char* button) { Find<QPushButton>(form, button)->click(); }

class BookDialogTest : public ::testing::Test {
protected:
    TRecordingMessenger Messages;
    QTemporaryDir Dir;
    std::unique_ptr<TBookRoot> Root = TRootItem::New<TBookRoot>();
    std::unique_ptr<TScopedModelOptions> Options;

    // The messenger records messages and gives queued answers. Images go to the temporary folder.
    // ConfirmItemCancel makes Cancel ask before it drops changes.
    void SetUp() override
    {
        SetMessenger(&Messages);
        TModelOptions options;
        options.ImageBaseFolder = Dir.filePath("images");
        QDir().mkpath(options.ImageBaseFolder);
        Options = std::make_unique<TScopedModelOptions>(options);
        Prefs().ConfirmItemCancel = true;
    }
    void TearDown() override
    {
        // Clears the hook and messenger so no later test reaches this fixture's objects.
        SetModalHook({});
        SetMessenger(nullptr);
    }

    TBook* NewBook(const QString& title)
    {
        auto* book = static_cast<TBook*>(Root->Items->NewItem());
        book->Main().Title = title;
        return book;
    }
    // Runs the book dialog; `hook` drives it and sections dialogs go to `sectionHook`.
    bool Run(TBook& book, bool editing, const std::function<void(TfmBook&)>& hook,
             const std::function<void(TfmBookSection&)>& sectionHook = {})
    {
        // The hook captures its arguments by reference, and they live only for this call. Section
        // dialogs are tested first and go to sectionHook when one is given.
        SetModalHook([&](QDialog& dialog) {
            if (auto* section = dynamic_cast<TfmBookSection*>(&dialog); section && sectionHook)
                sectionHook(*section);
            else if (auto* form = dynamic_cast<TfmBook*>(&dialog))
                hook(*form);
        });
        return TfmBook::Execute(nullptr, *Root, book, editing);
    }
    QString Picture(const QString& name, Qt::GlobalColor color, QSize size = {40, 60})
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        const QString path = Dir.filePath(name);
        // The folder is created first, because QImage::save does not create missing folders.
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(image.save(path));
        return path;
    }
};

TEST_F(BookDialogTest, CaptionFollowsTheTitleAndTheIsbnIsTidiedOnLeaving)
{
    // A book with this ISBN already exists, which is what produces the "Already in the collection"
    // part of the hint.
    NewBook("Dune")->ISBN = "0441172717";
    TBook* book = NewBook(QString());
    QStringList captions;
    QString hint;
    const bool accepted = Run(*book, false, [&](TfmBook& form) {
        captions << form.windowTitle();
        // Connected after the first caption is taken, so every later change of the title is
        // recorded.
        QObject::connect(&form, &QWidget::windowTitleChanged,
                         [&](const QString& title) { captions << title; });
        QTest::keyClicks(Find<QLineEdit>(form, "edTitle"), "Ab");
        auto* isbn = Find<QLineEdit>(form, "edISBN");
        isbn->setText("0-441-17271-7");
        // Called directly in place of the field losing focus. It removes the hyphens from the
        // ISBN.
        form.edISBNExit();
        EXPECT_EQ(isbn->text(), "0441172717");
        hint = Find<QLabel>(form, "laIsbnHint")->text();
        Click(form, "btOK");
    });
    EXPECT_TRUE(accepted);
    // The caption keeps its trailing space while the title is empty, then follows each typed
    // letter.
    EXPECT_EQ(captions, (QStringList{"Add Book ", "Add Book A", "Add Book Ab"}));
    // The hint gives the ISBN-13 form and names the book that already has this ISBN.
    EXPECT_EQ(hint, "Valid ISBN-10; as ISBN-13: 9780441172719\nAlready in the collection: \"Dune\"");
    EXPECT_EQ(book->ISBN, "0441172717");
    EXPECT_EQ(book->Main().Title, "Ab");

    Run(*book, true, [&](TfmBook& form) {
        EXPECT_EQ(form.windowTitle(), "Edit Book: Ab");
        Click(form, "btCancel");
    });
}

TEST_F(BookDialogTest, LabelsShowTheFieldsCurrentNames)
{
    Root->FieldByID(bfDewey)->SetUserName("Shelf Mark");
    Root->FieldByID(bfReadIt)->SetUserName("Finished");
    TBook* book = NewBook("Dune");
    Run(*book, true, [&](TfmBook& form) {
        // Each label shows the field's current user name with & for the mnemonic. Its buddy is
        // that field's editor, so the mnemonic moves focus there.
        EXPECT_EQ(Find<QLabel>(form, "laField124")->text(), "&Shelf Mark");
        EXPECT_EQ(Find<QLabel>(form, "laField4")->text(), "&Title Sort");
        EXPECT_EQ(Find<QCheckBox>(form, "ckReadIt")->text(), "&Finished");
        EXPECT_EQ(Find<QLabel>(form, "laField124")->buddy(), Find<QLineEdit>(form, "edDewey"));
    });
}

TEST_F(BookDialogTest, OkWithoutChangesIsCancelAndCancelAsksAboutChanges)
{
    TBook* book = NewBook("Dune");
    book->Publisher = Root->List("Publisher")->FindOrAdd("Chilton");
    const QByteArray before = Root->SaveToBytes();
    // OK with nothing changed returns false, just as Cancel does.
    EXPECT_FALSE(Run(*book, true, [&](TfmBook& form) { Click(form, "btOK"); }));

    const int publishers = Root->List("Publisher")->Count();
    // The first No keeps the dialog open. The second Cancel is answered Yes and closes it,
    // discarding the changes.
    Messages.Answers = {TMessageAnswer::No, TMessageAnswer::Yes};
    bool stayedOpen = false;
    EXPECT_FALSE(Run(*book, true, [&](TfmBook& form) {
        Find<QLineEdit>(form, "edTitle")->setText("Dune Messiah");
        // A publisher typed as new text must not become a list entry when the dialog is cancelled.
        form.cbPublisher->setEditText("A Brand New House");
        Click(form, "btCancel");
        stayedOpen = form.isVisible();
        Click(form, "btCancel");
    }));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(Messages.Questions, QStringList(2, ItemCancelQuestion()));
    EXPECT_EQ(book->Main().Title, "Dune");
    EXPECT_EQ(Root->List("Publisher")->Count(), publishers) << "a cancelled dialog adds no entry";
    // The saved bytes are identical, so the cancel left no trace anywhere in the root.
    EXPECT_EQ(Root->SaveToBytes(), before);
}

TEST_F(BookDialogTest, RefusesYearsAndAmountsItCannotStore)
{
    TBook* book = NewBook("Dune");
    const int years = Root->List("Year")->Count();
    Run(*book, true, [&](TfmBook& form) {
        // A non-numeric year and a price too large to store. OK must refuse both and keep the
        // dialog visible.
        form.frPublicationDate->cbYear->setEditText("nineteen");
        form.edPurchasePrice->setText("99999999999999999");
        Click(form, "btOK");
        EXPECT_TRUE(form.isVisible());
        form.frPublicationDate->cbYear->setEditText("1850");
        form.edPurchasePrice->setText("");
        Click(form, "btOK");
    });
    // One error message reports both problems at once.
    ASSERT_EQ(Messages.Errors.size(), 1);
    EXPECT_TRUE(Messages.Errors[0].contains("\"nineteen\" is not a year"))
        << Messages.Errors[0].toStdString();
    EXPECT_TRUE(Messages.Errors[0].contains("Purchase Price")) << Messages.Errors[0].toStdString();
    // "1850" was not in the Year list, so accepting adds it as a new entry.
    EXPECT_EQ(Root->List("Year")->Count(), years + 1);
    EXPECT_EQ(book->PublicationDate.Year->DisplayName, "1850");
    // An empty price field is stored as 0.
    EXPECT_EQ(book->PurchasePrice, 0);
}

TEST_F(BookDialogTest, DroppedCoversAreLinkedOrCopiedWithoutReplacingAnotherBooksPicture)
{
    const QString folder = ModelOptions().ImageBaseFolder;
    const QString inFolder = Picture("images/inside.png", Qt::red);
    const QString other = Picture("images/cover.png", Qt::green);
    const QString twin = Picture("web/cover.png", Qt::green);
    const QString different = Picture("elsewhere/cover.png", Qt::blue);
    struct Case {
        QString Dropped;
        bool Copy;
        std::optional<TMessageAnswer> Answer;
        QString Linked;
    };
    // A file already in the image folder is linked as it stands, whether copied or linked. A file
    // with the same content as images/cover.png is linked to it without a question. Different
    // content under the same name asks: No saves "cover (2).png", Yes replaces the existing file.
    for (const Case& c : {Case{inFolder, false, {}, inFolder},
                          {inFolder, true, {}, inFolder},
                          {twin, true, {}, other},
                          {different, true, TMessageAnswer::No, QDir(folder).filePath("cover (2).png")},
                          {different, true, TMessageAnswer::Yes, other}}) {
        if (c.Answer == TMessageAnswer::Yes)
            Picture("images/cover.png", Qt::green);  // the file the case before kept
        Messages.Reset();
        if (c.Answer)
            Messages.Answers = {*c.Answer};
        TBook* book = NewBook("Cover test");
        Run(*book, false, [&](TfmBook& form) {
            // The drop offers a choice; triggering one of the two actions picks link or copy.
            form.frFrontCover->FileDropped(c.Dropped, {});
            (c.Copy ? form.frFrontCover->acCopyDropped : form.frFrontCover->acLinkDropped)->trigger();
            Click(form, "btOK");
        });
        EXPECT_EQ(QFileInfo(book->FrontCover).absoluteFilePath(), QFileInfo(c.Linked).absoluteFilePath())
            << c.Dropped.toStdString();
        EXPECT_EQ(Messages.Questions.size(), c.Answer ? 1 : 0) << c.Dropped.toStdString();
        // Every case leaves the book with a thumbnail made from the linked picture.
        EXPECT_TRUE(book->HasThumbnail());
    }
    // cover.png holds blue only because the last case answered Yes. The No case wrote its blue
    // copy under "cover (2).png".
    EXPECT_EQ(QImage(other).pixelColor(0, 0), QColor(Qt::blue)) << "replaced only when the user said Yes";
    EXPECT_EQ(QImage(QDir(folder).filePath("cover (2).png")).pixelColor(0, 0), QColor(Qt::blue));
}

TEST_F(BookDialogTest, CancelLeavesTheSharedThumbnailAlone)
{
    TBook* book = NewBook("Dune");
    ASSERT_TRUE(book->SetThumbnail(QImage(Picture("red.png", Qt::red)).scaled(32, 32)));
    const QImage before = Root->LargeImages.Image(book->ThumbnailIndex);
    // The dialog edits a clone that shares the book's parent and container, while the check reads
    // the image at the original book's ThumbnailIndex.
    std::unique_ptr<TDataItem> copy = book->Clone(book->Parent, book->Container, true);
    Messages.Answers = {TMessageAnswer::Yes};
    SetModalHook([&](QDialog& dialog) {
        auto& form = static_cast<TfmBook&>(dialog);
        // The cover is changed and then cancelled, with the queued Yes confirming the discard.
        form.frFrontCover->SetFileName(Picture("blue.png", Qt::blue));
        Click(form, "btCancel");
    });
    EXPECT_FALSE(TfmBook::Execute(nullptr, *Root, *copy, true));
    EXPECT_EQ(Root->LargeImages.Image(book->ThumbnailIndex), before);
}

TEST_F(BookDialogTest, SectionsWalkWithNextAndComeBackReordered)
{
    TBook* book = NewBook("Anthology");
    QStringList sectionCaptions;
    int sectionRuns = 0;
    const bool accepted = Run(
        *book, false,
        [&](TfmBook& form) {
            // Adding a section runs the section dialog. Each Next there stores the section and
            // opens a fresh one, so three runs make three sections.
            form.acAddSectionExecute();
            auto* list = Find<QTreeWidget>(form, "lvSections");
            EXPECT_EQ(list->topLevelItemCount(), 3);
            // The third row moves up twice to the top. At the top, MoveUp is disabled.
            list->setCurrentItem(list->topLevelItem(2));
            form.acMoveUpExecute();
            form.acMoveUpExecute();
            EXPECT_FALSE(form.acMoveUp->isEnabled());
            EXPECT_EQ(list->topLevelItem(0)->text(0), "Three");
            // Column 2 shows the section's author, which was set only in the third run.
            EXPECT_EQ(list->topLevelItem(0)->text(2), "Ann Author");
            Click(form, "btOK");
        },
        [&](TfmBookSection& section) {
            ++sectionRuns;
            sectionCaptions << section.windowTitle();
            EXPECT_FALSE(Find<QPushButton>(section, "btPrevious")->isEnabled());
            // Only the first three titles are used, because the third run ends with OK.
            const char* titles[] = {"One", "Two", "Three", ""};
            Find<QLineEdit>(section, "edTitle")->setText(titles[sectionRuns - 1]);
            if (sectionRuns == 3)
                section.Fields().sgAuthors->SetRows({{"Ann Author", nullptr}});
            Click(section, sectionRuns < 3 ? "btNext" : "btOK");
        });
    EXPECT_TRUE(accepted);
    EXPECT_EQ(sectionRuns, 3);
    // The first section's caption has an empty title after the colon.
    EXPECT_EQ(sectionCaptions.value(0), "Add Story/Article/Chapter: ");
    ASSERT_EQ(book->Sections->Count(), 3);
    QStringList titles;
    for (int i = 0; i < 3; ++i)
        titles << book->Sections->Section(i)->Title;
    EXPECT_EQ(titles, (QStringList{"Three", "One", "Two"}));
}

TEST_F(BookDialogTest, ABookEnteredByKeysOnly)
{
    TBook* book = NewBook(QString());
    Run(*book, false, [&](TfmBook& form) {
        auto type = [&](const QString& text) { QTest::keyClicks(form.focusWidget(), text); };
        auto key = [&](Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
            QTest::keyClick(form.focusWidget(), k, modifiers);
        };
        // Focus starts in the title, so typing goes there without a click.
        ASSERT_EQ(form.focusWidget(), form.findChild<QLineEdit*>("edTitle"));
        // Shortcuts need the active window, which the offscreen platform leaves to the program.
        QApplication::setActiveWindow(&form);
        type("Solaris");
        // Tab moves on to the series field, as the stored series below shows.
        key(Qt::Key_Tab);
        type("Polish Classics");
        key(Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(form.pcMain->currentIndex(), 1) << "Ctrl+Tab turns the page";
        Find<QPlainTextEdit>(form, "mmNotes")->setFocus();
        type("Read twice");
        // Ctrl+Return in the multi-line notes accepts the dialog.
        key(Qt::Key_Return, Qt::ControlModifier);
    });
    EXPECT_EQ(book->Main().Title, "Solaris");
    ASSERT_NE(book->Main().Series, nullptr);
    EXPECT_EQ(book->Main().Series->DisplayName, "Polish Classics");
    EXPECT_EQ(book->Main().RareValues.Get().Notes, "Read twice") << "Ctrl+Enter in a multi-line field is OK";
}

}  // namespace

namespace {

TEST_F(BookDialogTest, TheSectionDialogShowsWhatASectionInheritsInGrey)
{
    TBook* book = NewBook("Anthology");
    book->Main().EditRare().UserText1 = "Signed";
    book->Main().Credits.AddCredit(bfAuthor, Root->List("Author")->FindOrAdd("Ann Editor"));
    auto* story = static_cast<TSection*>(book->Sections->NewItem());
    story->EditRare().UserText2 = "Own text";
    TDialogChoices choices;
    // The section form is built directly. RunSection shows it modally, which is when the hook
    // fires.
    TfmBookSection form(nullptr, *Root, choices);
    SetModalHook([&](QDialog&) {
        // A value the section inherits from its book shows as grey placeholder text, while the
        // field itself stays empty.
        EXPECT_EQ(form.Fields().edUserText1->placeholderText(), "Signed");
        EXPECT_EQ(form.Fields().edUserText1->text(), "");
        EXPECT_EQ(form.Fields().edUserText2->text(), "Own text");
        EXPECT_EQ(form.Fields().edTitle->placeholderText(), "") << "titles are never inherited";
        EXPECT_EQ(form.windowTitle(), "Edit Story/Article/Chapter: ");
        Click(form, "btOK");
    });
    // OK with nothing changed returns mrCancel.
    EXPECT_EQ(form.RunSection(*story, 1, false, false), mrCancel) << "nothing changed";
    EXPECT_EQ(story->RareValues.Get().UserText1, "") << "an inherited value is not copied into the section";
}

}  // namespace
