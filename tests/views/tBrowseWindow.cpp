// The browse window: stepping through the selected items, and the fields shown for books kept apart
// from those shown for sections.

#include "QtPrinters.h"
#include "app/cGatherixPrefs.h"
#include "app/fFormPlacement.h"
#include "edit/EditFixture.h"
#include "model/cData_FieldRefs.h"
#include "platform/SettingsStore.h"
#include "views/fBrowse.h"

#include <QAction>
#include <QLineEdit>
#include <QStatusBar>

namespace {

class BrowseWindowTest : public EditTest {
protected:
    void TearDown() override
    {
        // The hooks below capture this test's locals by reference, so the hook is cleared before
        // the base teardown and no later dialog can call into them.
        SetModalHook({});
        EditTest::TearDown();
    }
    struct TShown {
        QString Status;
        QList<bool> Enabled;  // First, Previous, Next, Last
        QStringList Values;
    };
    // Reads what the window shows at one moment: the status text, the enabled state of the four
    // navigation actions in the order the field comment gives, and the text of every field box.
    static TShown Shown(TfmBrowse& form)
    {
        TShown shown{form.sbStatus->currentMessage(), {}, {}};
        for (QAction* action : {form.acFirst, form.acPrevious, form.acNext, form.acLast})
            shown.Enabled << action->isEnabled();
        for (QLineEdit* box : form.FieldBoxes())
            shown.Values << box->text();
        return shown;
    }
};

TEST_F(BrowseWindowTest, StepsThroughTheItemsWithinTheirBounds)
{
    QList<TDataItem*> books;
    for (const char* publisher : {"Penguin", "Faber", "Virago"}) {
        TBook* book = NewBook(QString::fromLatin1(publisher));
        book->Publisher = Entry("Publisher", QString::fromLatin1(publisher));
        books << book;
    }
    TColumnFieldRefList fields(Root.get(), ikMain);
    fields.AddField(Root->FieldByID(bfPublisher), 100);
    // The window takes its book fields from this settings key, so storing a list with Publisher
    // alone makes each book show one box, which is why the first state reads {"Penguin"}.
    fields.WriteToSettings(Prefs().Settings(), BrowseFieldsKey(ikMain));

    QList<TShown> seen;
    // Runs while the window is open: after the first state, Last goes to item 3 of 3 and Previous
    // to item 2, the Faber book.
    SetModalHook([&](QDialog& dialog) {
        auto& form = static_cast<TfmBrowse&>(dialog);
        seen << Shown(form);
        form.acLast->trigger();
        seen << Shown(form);
        form.acPrevious->trigger();
        seen << Shown(form);
    });
    EXPECT_EQ(TfmBrowse::Execute(*Root, books, ikMain, nullptr, 0), 1);
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0].Status, "Item 1 of 3");
    EXPECT_EQ(seen[0].Enabled, (QList<bool>{false, false, true, true}));
    EXPECT_EQ(seen[0].Values, QStringList{"Penguin"});
    EXPECT_EQ(seen[1].Status, "Item 3 of 3");
    EXPECT_EQ(seen[1].Enabled, (QList<bool>{true, true, false, false}));
    EXPECT_EQ(seen[2].Values, QStringList{"Faber"});

    // One item: nowhere to go. Sections show their own field list, not the one chosen for books.
    TSection* section = NewSection(static_cast<TBook*>(books[0]), "Story");
    // The kind travels as an int; for books only the one stored field is shown, while for a
    // section more than one box shows that the stored book list was not used.
    for (const auto& [items, kind] : {std::pair{QList<TDataItem*>{books[0]}, int(ikMain)},
                                      std::pair{QList<TDataItem*>{section}, int(ikChild)}}) {
        seen.clear();
        SetModalHook([&](QDialog& dialog) { seen << Shown(static_cast<TfmBrowse&>(dialog)); });
        TfmBrowse::Execute(*Root, items, kind, nullptr, 0);
        ASSERT_EQ(seen.size(), 1);
        EXPECT_EQ(seen[0].Status, "Item 1 of 1");
        EXPECT_EQ(seen[0].Enabled, (QList<bool>{false, false, false, false}));
        if (kind == ikMain)
            EXPECT_EQ(seen[0].Values.size(), 1);
        else
            EXPECT_GT(seen[0].Values.size(), 1);
    }
}

}  // namespace
