// The field selection, field names and field defaults dialogs, driven by their components' names through
// their entry points: keyboard use, OK and Cancel, renaming in place, and the defaults written on OK.

#include "app/cGatherixPrefs.h"
#include "app/fFormPlacement.h"
#include "book/cBookData.h"
#include "edit/fFieldDefaults.h"
#include "edit/frLookupCombo.h"
#include "export/cFieldNames.h"
#include "export/fFieldNames.h"
#include "export/fSelectFields.h"
#include "model/cData_FieldRefs.h"
#include "platform/Messenger.h"
#include "platform/SettingsStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Looks a child widget up by its object name at any depth. A missing widget is recorded as a
// non-fatal failure that names it, and the null result is still returned, so the test keeps
// running.
template <class T>
T* Find(QWidget& form, const char* name)
{
    T* widget = form.findChild<T*>(QLatin1String(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Each test gets a new book root and a recording messenger. SetUp installs the messenger so the
// code under test reports errors into Messages, where a test can read them back.
class FieldDialogsTest : public ::testing::Test {
protected:
    TRecordingMessenger Messages;
    // A fresh root per test, so renamed fields and changed defaults never carry over from one test
    // to the next.
    std::unique_ptr<TBookRoot> Root = TRootItem::New<TBookRoot>();

    void SetUp() override { SetMessenger(&Messages); }
    void TearDown() override
    {
        // The modal hook is cleared after every test so that a later dialog never runs a lambda
        // that captured this test's locals. The messenger is unset before Messages is destroyed.
        SetModalHook({});
        SetMessenger(nullptr);
    }
    TDataField* Field(int id) const { return Root->FieldByID(id); }
    // Lists the display names of a field reference list in order, so a test can compare the list's
    // state after the dialog closes with plain strings.
    static QStringList Entries(const TDataFieldRefList& list)
    {
        QStringList names;
        for (int i = 0; i < list.Count(); ++i)
            names << list.Ref(i)->Field->GetDisplayNamePlain();
        return names;
    }
    // Reads every row of a list widget, top to bottom, so the on-screen order can be compared at
    // each step.
    static QStringList Rows(QListWidget& list)
    {
        QStringList rows;
        for (int row = 0; row < list.count(); ++row)
            rows << list.item(row)->text();
        return rows;
    }
};

TEST_F(FieldDialogsTest, FieldSelectionWorksFromTheKeyboardAndOnlyOkChangesTheList)
{
    // The list starts as Title, Author. The second argument is the sort order: 1 is ascending and
    // -1 is descending, as the checks after OK show.
    TSortFieldRefList sort(Root.get(), ikMain);
    sort.AddField(Field(bfTitle), 1);
    sort.AddField(Field(bfAuthor), 1);
    QString caption;
    bool orderShown = false;
    // The hook gets the modal dialog and drives it by its widgets' names. Whatever it finds out is
    // copied into locals, which are checked after SelectFields has returned.
    SetModalHook([&](QDialog& dialog) {
        caption = dialog.windowTitle();
        // isVisibleTo asks whether the order box would show with the dialog, so the check works
        // whether or not the dialog is actually on screen.
        orderShown = Find<QGroupBox>(dialog, "rgOrder")->isVisibleTo(&dialog);
        auto* filter = Find<QLineEdit>(dialog, "edFilter");
        auto* rows = Find<QListWidget>(dialog, "lvSelected");
        // Typing narrows the fields; Enter adds the first one left.
        QTest::keyClicks(filter, QStringLiteral("genr"));
        QTest::keyClick(filter, Qt::Key_Return);
        EXPECT_EQ(Rows(*rows), QStringList({"Title", "Author", "Genre"}));
        // The current row follows the field just added: Genre, at row 2.
        EXPECT_EQ(rows->currentRow(), 2);
        // Adding "Author" again only moves its row.
        filter->setText(QStringLiteral("author"));
        // Insert adds the filtered field just as Enter does. Because Author is already listed, its
        // row moves to the end instead of being added a second time.
        QTest::keyClick(filter, Qt::Key_Insert);
        EXPECT_EQ(Rows(*rows), QStringList({"Title", "Genre", "Author"}));
        Find<QPushButton>(dialog, "btMoveUp")->click();
        EXPECT_EQ(Rows(*rows), QStringList({"Title", "Author", "Genre"}));
        rows->setFocus();
        QTest::keyClick(rows, Qt::Key_Up, Qt::ControlModifier);
        EXPECT_EQ(Rows(*rows), QStringList({"Author", "Title", "Genre"}));
        QTest::keyClick(rows, Qt::Key_Down, Qt::ControlModifier);
        EXPECT_EQ(Rows(*rows), QStringList({"Title", "Author", "Genre"}));
        // Descending applies to the current row. After the moves above that row is Author (row 1),
        // so Author ends with Order -1 and Genre keeps 1, while Title at row 0 is then deleted.
        Find<QRadioButton>(dialog, "rbDescending")->click();
        rows->setCurrentRow(0);
        QTest::keyClick(rows, Qt::Key_Delete);
        EXPECT_EQ(Rows(*rows), QStringList({"Author", "Genre"}));
        Find<QPushButton>(dialog, "btOK")->click();
    });
    // On OK the call returns true and the edited entries replace the list. The text passed in is
    // appended to the dialog's caption.
    ASSERT_TRUE(SelectFields(sort, QStringLiteral("for Index sequence"), nullptr));
    EXPECT_EQ(caption, "Sort Field Selection for Index sequence");
    EXPECT_TRUE(orderShown);
    EXPECT_EQ(Entries(sort), QStringList({"Author", "Genre"}));
    EXPECT_EQ(sort.Sort(0)->Order, -1);
    EXPECT_EQ(sort.Sort(1)->Order, 1);

    // Whatever the dialog did, Cancel leaves the list as it was; the size is kept either way.
    SetModalHook([&](QDialog& dialog) {
        orderShown = Find<QGroupBox>(dialog, "rgOrder")->isVisibleTo(&dialog);
        Find<QPushButton>(dialog, "btRemove")->click();
        // The dialog is resized before Cancel so the test can check that the window size is stored
        // even when the changes are thrown away.
        dialog.resize(640, 480);
        Find<QPushButton>(dialog, "btCancel")->click();
    });
    // A column list, whose second argument is not a sort order. That is why the order box is
    // expected to stay hidden for it.
    TColumnFieldRefList columns(Root.get(), ikMain);
    columns.AddField(Field(bfTitle), 120);
    EXPECT_FALSE(SelectFields(columns, QString(), nullptr));
    EXPECT_FALSE(orderShown);
    EXPECT_EQ(Entries(columns), QStringList({"Title"}));
    // The width is read back from the preferences store. The fallback of 0 would make the check
    // fail if nothing had been written.
    EXPECT_EQ(Prefs().Settings().ReadInteger("SelectFieldsWindow", "Width", 0), 640);
}

TEST_F(FieldDialogsTest, FieldNamesAreRenamedInPlaceAndGivenOnOk)
{
    SetModalHook([&](QDialog& dialog) {
        auto* list = Find<QTreeWidget>(dialog, "lvFields");
        // Rows are found by column 1, the built-in name, because column 0 holds the name being
        // edited and changes during the test.
        auto rowOf = [list](const QString& original) {
            for (int row = 0; row < list->topLevelItemCount(); ++row)
                if (list->topLevelItem(row)->text(1) == original)
                    return list->topLevelItem(row);
            // The cast gives both return statements the same pointer type, so the lambda's return
            // type can be deduced.
            return static_cast<QTreeWidgetItem*>(nullptr);
        };
        auto rename = [&](const char* original, const char* name) {
            list->setCurrentItem(rowOf(QLatin1String(original)));
            // F2 opens the in-place editor on the current row. The editor is then fetched as the
            // index widget of the current cell.
            QTest::keyClick(list, Qt::Key_F2);
            auto* editor = qobject_cast<QLineEdit*>(list->indexWidget(list->currentIndex()));
            ASSERT_NE(editor, nullptr);
            editor->setText(QLatin1String(name));
            QTest::keyClick(editor, Qt::Key_Return);
            QCoreApplication::processEvents();  // the view commits the editor's text when it gets to it
        };
        // "genre" clashes with the Genre field when letter case is ignored. The refusal goes to
        // the messenger (checked after the dialog closes) and the row keeps its name.
        rename("Title", "genre");
        EXPECT_EQ(rowOf("Title")->text(0), "Title");
        rename("Title", "&Heading");
        EXPECT_EQ(rowOf("Title")->text(0), "&Heading");
        // "Original name" sorts by the built-in names.
        emit list->header()->sectionClicked(1);
        EXPECT_EQ(list->header()->sortIndicatorSection(), 1);
        Find<QPushButton>(dialog, "btOK")->click();
    });
    // The new names reach the fields only once the call returns mrOK. The UserName check below
    // depends on that.
    EXPECT_EQ(FieldNames(nullptr, *Root->MetaInfo, Kinds({ikMain})), mrOK);
    EXPECT_EQ(Messages.Errors, QStringList({"Fieldname \"genre\" already exists"}));
    EXPECT_EQ(Field(bfTitle)->UserName, "&Heading");
}

TEST_F(FieldDialogsTest, FieldDefaultsTakeTypedTextsAndAreWrittenOnOk)
{
    // The root's defaults are known here to be book defaults, so the cast exposes the Genre,
    // Rating and InCollection fields.
    auto& defaults = static_cast<TBookItemDefaults&>(*Root->Defaults);
    defaults.Genre = QStringLiteral("Fantasy");
    // A rating of 0 opens the dialog with the rating slider disabled, as the first check in the
    // hook shows.
    defaults.Rating = 0;
    SetModalHook([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Field Defaults");
        auto* genre = Find<TLookupCombo>(dialog, "cbGenre");
        EXPECT_EQ(genre->currentText(), "Fantasy");
        EXPECT_FALSE(Find<QSlider>(dialog, "tbRating")->isEnabled());
        genre->setEditText(QStringLiteral("Solarpunk"));
        // Unchecking the "no rating" box enables the slider, so the value 8 set next is the one
        // written on OK.
        Find<QCheckBox>(dialog, "cbNoRating")->setChecked(false);
        Find<QSlider>(dialog, "tbRating")->setValue(8);
        Find<QRadioButton>(dialog, "rbInCollectionNo")->setChecked(true);
        Find<QPushButton>(dialog, "btOK")->click();
    });
    EXPECT_TRUE(EditFieldDefaults(nullptr, *Root));
    EXPECT_EQ(defaults.Genre, "Solarpunk");
    EXPECT_EQ(defaults.Rating, 8);
    EXPECT_FALSE(defaults.InCollection);
    // On OK the defaults are also saved to the preferences store, in its "Defaults" section.
    EXPECT_EQ(Prefs().Settings().ReadString("Defaults", "Genre", {}), "Solarpunk");

    // This hook changes the genre but clicks no button. The call then returns false and the
    // defaults keep the value from the first round.
    SetModalHook([](QDialog& dialog) {
        Find<TLookupCombo>(dialog, "cbGenre")->setEditText(QStringLiteral("Horror"));
    });
    EXPECT_FALSE(EditFieldDefaults(nullptr, *Root));
    EXPECT_EQ(defaults.Genre, "Solarpunk");
}

}  // namespace
