// The filter dialog, driven through its execute routine: conditions added from the field menu and edited
// in their cells, AND/OR and case sensitivity, Cancel, and the main window's side of OK.

#include "DetailsFixture.h"
#include "app/fFormPlacement.h"
#include "book/cBookDataBase.h"
#include "model/cDataText.h"
#include "model/cData_FieldRefs.h"
#include "views/cFilterBaseNew.h"
#include "views/fFilterBaseNew.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>

#include <functional>

namespace {

// Drives the filter dialog for main items over the fixture's root. Each test hands Run a hook that
// acts as the user.
class FilterDialogTest : public DetailsTest {
protected:
    // The filter the dialog edits. Tests put conditions into it before Run and read it afterwards.
    TFilterFieldRefList Filter{Root.get(), ikMain};

    void TearDown() override
    {
        // Clears the modal hook, so no later dialog runs a hook that captured this test's locals.
        SetModalHook({});
        DetailsTest::TearDown();
    }

    // Execute shows the dialog modally, and the hook receives it as the filter form. Every hook
    // here ends by clicking OK or Cancel, and that click sets the mrOK or mrCancel that Run
    // returns.
    int Run(const std::function<void(TfmFilterBaseNew&)>& hook)
    {
        SetModalHook([hook](QDialog& dialog) { hook(static_cast<TfmFilterBaseNew&>(dialog)); });
        return TfmFilterBaseNew::Execute(nullptr, *Root, Filter);
    }

    TStringFilterField& AddTitleCondition(const QString& value)
    {
        // The field's own factory makes the condition class that fits it. The cast assumes the
        // title field yields a string condition.
        auto condition = Root->FieldByID(bfTitle)->CreateFilterField();
        auto& title = static_cast<TStringFilterField&>(*condition);
        title.StringValue = value;
        // Ownership passes to the filter through release. The returned reference lets a test check
        // later that the same object is still there.
        Filter.Add(condition.release());
        return title;
    }
};

template <class T>
T* Find(QWidget& form, const char* name)
{
    // A missing widget is recorded as a non-fatal failure naming it, and a null pointer is
    // returned.
    T* widget = form.findChild<T*>(QLatin1String(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

QTableWidget& Grid(QWidget& form) { return *Find<QTableWidget>(form, "sgFilter"); }

// The submenu captions of the field menu that offer the field.
QStringList MenusOffering(QWidget& form, int fieldID)
{
    // The field menu has two levels: each top action is a category with a submenu, and each entry
    // carries its field ID as data. Every category holding the field is collected, in menu order.
    QStringList captions;
    for (QAction* category : Find<QMenu>(form, "pmFields")->actions())
        for (QAction* entry : category->menu()->actions())
            if (entry->data().toInt() == fieldID)
                captions << category->text();
    return captions;
}

// Triggers the first entry for the field, just as a user choosing it from the menu would. If no
// category offers the field, the test fails with its ID.
void ChooseField(QWidget& form, int fieldID)
{
    for (QAction* category : Find<QMenu>(form, "pmFields")->actions())
        for (QAction* entry : category->menu()->actions())
            if (entry->data().toInt() == fieldID)
                return entry->trigger();
    ADD_FAILURE() << "no menu entry for field " << fieldID;
}

// The editor open in the grid's current cell.
QWidget* Editor(QWidget& form)
{
    QTableWidget& grid = Grid(form);
    // The widget placed on the current cell, which is null when no editor is open there.
    return grid.indexWidget(grid.currentIndex());
}

void EditCell(TfmFilterBaseNew& form, int row, int column)
{
    // Moves to the cell and then runs the edit command's handler, which opens the editor for that
    // cell.
    Grid(form).setCurrentCell(row, column);
    form.acEditFilterExecute();
}

void Click(QWidget& form, const char* button) { Find<QPushButton>(form, button)->click(); }

}  // namespace

// Each condition class gets its own editor; the values written there are what OK hands back, in row order.
TEST_F(FilterDialogTest, EditorsWriteTheValuesOfEachConditionClass)
{
    // The stored day number for 4 March 2021, which the date condition must hold after OK.
    const double day = DateToDayNumber(QDate(2021, 3, 4));
    // One field per row: the field to choose from the menu, how to fill its freshly opened editor,
    // and the check on the condition that OK returns.
    struct Case {
        int field;
        std::function<void(TfmFilterBaseNew&, int row)> edit;
        std::function<void(TFilterField*)> check;
    };
    const std::vector<Case> cases{
        {bfTitle,
         [](TfmFilterBaseNew& form, int) { qobject_cast<QLineEdit*>(Editor(form))->setText("Bold"); },
         [](TFilterField* c) { EXPECT_EQ(dynamic_cast<TStringFilterField&>(*c).StringValue, "Bold"); }},
        {bfRare,
         [](TfmFilterBaseNew& form, int) { qobject_cast<QComboBox*>(Editor(form))->setCurrentIndex(1); },
         [](TFilterField* c) { EXPECT_EQ(dynamic_cast<TBoolFilterField&>(*c).BoolValue, 1); }},
        {bfGenre,
         [](TfmFilterBaseNew& form, int) {
             auto* combo = qobject_cast<QComboBox*>(Editor(form));
             EXPECT_NE(combo->findText("Fantasy"), -1);
             // "Fant" is not in the list, though "Fantasy" is. The condition must keep the typed
             // text as it stands, not complete it to the list entry.
             combo->setCurrentText("Fant");
         },
         [](TFilterField* c) { EXPECT_EQ(dynamic_cast<TLookupStringFilterField&>(*c).StringValue, "Fant"); }},
        {bfAuthor,
         [](TfmFilterBaseNew& form, int) {
             auto* combo = qobject_cast<QComboBox*>(Editor(form));
             ASSERT_NE(combo->findText("J.R.R. Tolkien"), -1);
             combo->setCurrentIndex(combo->findText("J.R.R. Tolkien"));
         },
         [](TFilterField* c) {
             EXPECT_EQ(dynamic_cast<TCreditFilterField&>(*c).StringValue, "J.R.R. Tolkien");
         }},
        // Only a lower bound: the upper stays open and its cell empty.
        {bfRating,
         [](TfmFilterBaseNew& form, int row) {
             qobject_cast<QSpinBox*>(Editor(form))->setValue(3);
             // EndEdit commits the value so the cells can be read. The lower bound shows "At least
             // 3", and the upper cell stays empty and is stored as -1.
             form.EndEdit();
             EXPECT_EQ(Grid(form).item(row, 1)->text(), "At least 3");
             EXPECT_EQ(Grid(form).item(row, 2)->text(), "");
         },
         [](TFilterField* c) {
             auto& range = dynamic_cast<TIntegerFilterField&>(*c);
             EXPECT_EQ(range.IntValue1, 3);
             EXPECT_EQ(range.IntValue2, -1);
         }},
        // A bound cleared again is open, not zero.
        {bfPages,
         [](TfmFilterBaseNew& form, int row) {
             qobject_cast<QSpinBox*>(Editor(form))->setValue(7);
             form.EndEdit();
             EditCell(form, row, 1);
             // Clearing the spin box's text reopens the bound: the condition stores -1, not 0.
             Editor(form)->findChild<QLineEdit*>()->setText("");
         },
         [](TFilterField* c) { EXPECT_EQ(dynamic_cast<TIntegerFilterField&>(*c).IntValue1, -1); }},
        // Only an upper bound, given in the third column.
        {bfPurchasePrice,
         [](TfmFilterBaseNew& form, int row) {
             // Closes the lower-bound editor that choosing the field opened, with no value
             // entered, and then edits the upper bound in column 2.
             form.EndEdit();
             EditCell(form, row, 2);
             qobject_cast<QDoubleSpinBox*>(Editor(form))->setValue(12.5);
         },
         [](TFilterField* c) {
             auto& range = dynamic_cast<TFloatFilterField&>(*c);
             EXPECT_EQ(range.FloatValue1, -1);
             EXPECT_DOUBLE_EQ(range.FloatValue2, 12.5);
         }},
        // A picked lower date; an upper picker left unchecked is no bound.
        {bfPurchaseDate,
         [](TfmFilterBaseNew& form, int row) {
             // The date editor is composite: the checkbox "cbDate" turns the bound on, and
             // "dtDate" holds the date.
             Editor(form)->findChild<QCheckBox*>("cbDate")->setChecked(true);
             Editor(form)->findChild<QDateEdit*>("dtDate")->setDate(QDate(2021, 3, 4));
             EditCell(form, row, 2);  // leaving the cell keeps the value
             // The upper bound's editor opens unchecked, so that bound stays -1.
             EXPECT_FALSE(Editor(form)->findChild<QCheckBox*>("cbDate")->isChecked());
         },
         [day](TFilterField* c) {
             auto& range = dynamic_cast<TDateFilterField&>(*c);
             EXPECT_EQ(range.DateValue1, day);
             EXPECT_EQ(range.DateValue2, -1);
         }},
    };

    QString statusText;
    const int result = Run([&](TfmFilterBaseNew& form) {
        for (std::size_t row = 0; row < cases.size(); ++row) {
            ChooseField(form, cases[row].field);
            // Choosing a field adds a row and makes it current, so the row index matches the case
            // index.
            ASSERT_EQ(Grid(form).currentRow(), int(row));
            ASSERT_NE(Editor(form), nullptr) << "field " << cases[row].field;
            cases[row].edit(form, int(row));
        }
        // The status bar is read before OK, while the dialog still shows its description.
        statusText = Find<QStatusBar>(form, "sbFilter")->currentMessage();
        Click(form, "btOK");
    });

    EXPECT_EQ(result, mrOK);
    ASSERT_EQ(Filter.Count(), int(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].field);
        // OK returns one condition per row, in row order, each for the field chosen in that row.
        EXPECT_EQ(Filter.Condition(int(i))->Field->ID, cases[i].field);
        cases[i].check(Filter.Condition(int(i)));
    }
    // The dialog showed its dates year first.
    SetShortDateFormatOverride(QStringLiteral("yyyy/MM/dd"));
    // Applies the same year-first format while building the expected description, then clears it
    // so the usual short format returns.
    const QString expected = Filter.GetDescription();
    SetShortDateFormatOverride(QString());
    EXPECT_EQ(statusText, expected);
}

// The "Value" caption stands centred over both value columns, not over the first one alone.
TEST_F(FilterDialogTest, TheValueHeaderSpansBothValueColumns)
{
    Run([](TfmFilterBaseNew& form) {
        QHeaderView& header = *Grid(form).horizontalHeader();
        EXPECT_EQ(Grid(form).horizontalHeaderItem(1)->text(), "Value");
        // The span runs from the left edge of column 1 to the right edge of column 2.
        const int from = header.sectionViewportPosition(1);
        const int to = header.sectionViewportPosition(2) + header.sectionSize(2);
        // Renders the header into an image so the drawn caption can be located by its pixels.
        const QImage picture = header.grab().toImage();
        // The caption's letters are the dark pixels between the outer borders of the two columns.
        int left = to, right = from;
        // The scan keeps 2 pixels clear of the top and bottom and 3 pixels clear of the outer
        // borders, so grid lines are not taken for letters. A pixel with a grey level under 80
        // counts as dark.
        for (int y = 2; y < picture.height() - 2; ++y)
            for (int x = from + 3; x < to - 3; ++x)
                if (qGray(picture.pixel(x, y)) < 80) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        // left starts at "to" and right at "from", so this fails when no dark pixel was found at
        // all.
        ASSERT_LT(left, right);
        // The caption's midpoint must lie within 6 pixels of the span's midpoint. For a span from
        // 100 to 300, a caption centred over column 1 alone would land near 150, not 200.
        EXPECT_NEAR((left + right) / 2, (from + to) / 2, 6);
    });
}

// Every pairing of AND/OR with case sensitivity must be written back by OK. Both title conditions
// must survive each round.
TEST_F(FilterDialogTest, CombinationAndCaseSensitivityAreKept)
{
    const struct {
        bool orChosen;
        bool caseSensitive;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    AddTitleCondition("Bold");
    AddTitleCondition("Co");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.orChosen << c.caseSensitive);
        // Start from the opposite so that the dialog must write both.
        Filter.Combination = c.orChosen ? 0 : 1;
        Filter.CaseSensitive = !c.caseSensitive;
        QString statusText;
        Run([&](TfmFilterBaseNew& form) {
            // The dialog opens showing the filter's current combination before the hook changes
            // it.
            EXPECT_EQ(Find<QRadioButton>(form, "rbOr")->isChecked(), !c.orChosen);
            Find<QRadioButton>(form, c.orChosen ? "rbOr" : "rbAnd")->setChecked(true);
            Find<QCheckBox>(form, "cbCaseSensitive")->setChecked(c.caseSensitive);
            statusText = Find<QStatusBar>(form, "sbFilter")->currentMessage();
            Click(form, "btOK");
        });
        EXPECT_EQ(Filter.Combination, c.orChosen ? 1 : 0);
        EXPECT_EQ(Filter.CaseSensitive, c.caseSensitive);
        // The status bar shown while the dialog was open must match the filter's description after
        // OK.
        EXPECT_EQ(statusText, Filter.GetDescription());
        EXPECT_EQ(Filter.Count(), 2);
    }
}

TEST_F(FilterDialogTest, CancelLeavesTheFilterAsItWas)
{
    TStringFilterField& title = AddTitleCondition("Bold");
    const QString before = Filter.GetDescription();
    const int result = Run([&](TfmFilterBaseNew& form) {
        // Edits the existing title, adds a rating row, and switches to OR and case sensitive. All
        // of this is committed inside the dialog.
        EditCell(form, 0, 1);
        qobject_cast<QLineEdit*>(Editor(form))->setText("Changed");
        ChooseField(form, bfRating);
        qobject_cast<QSpinBox*>(Editor(form))->setValue(5);
        Find<QRadioButton>(form, "rbOr")->setChecked(true);
        Find<QCheckBox>(form, "cbCaseSensitive")->setChecked(true);
        form.EndEdit();
        // The new row really holds its edited value before Cancel is clicked.
        EXPECT_EQ(form.RowCondition(1)->GetValueText(), "At least 5");
        Click(form, "btCancel");
    });
    EXPECT_EQ(result, mrCancel);
    ASSERT_EQ(Filter.Count(), 1);
    // After Cancel, the same condition object is still the only one, with its old text, AND and
    // case insensitivity.
    EXPECT_EQ(Filter.Condition(0), &title);
    EXPECT_EQ(Filter.GetDescription(), before);
    EXPECT_EQ(Filter.Combination, 0);
    EXPECT_FALSE(Filter.CaseSensitive);
}

TEST_F(FilterDialogTest, DatesReadYearFirstWhileTheDialogIsOpen)
{
    const double day = DateToDayNumber(QDate(2020, 1, 31));
    // The test assumes that outside the dialog a date reads month/day/two-digit year.
    ASSERT_EQ(DayNumberText(day), "1/31/20");
    QString during;
    Run([&](TfmFilterBaseNew& form) {
        // While Execute runs, the shared day-number text reads year first. Once the dialog closes,
        // it reads as before.
        during = DayNumberText(day);
        Click(form, "btCancel");
    });
    EXPECT_EQ(during, "2020/01/31");
    EXPECT_EQ(DayNumberText(day), "1/31/20");
}

// Delete and Clear Filter free the conditions; the grid keeps one empty row and the commands follow.
TEST_F(FilterDialogTest, RemovingConditionsLeavesOneEmptyRow)
{
    AddTitleCondition("Bold");
    AddTitleCondition("Co");
    AddTitleCondition("Again");
    Run([&](TfmFilterBaseNew& form) {
        QTableWidget& grid = Grid(form);
        grid.setCurrentCell(1, 1);
        // Delete on the grid removes the current row, the middle "Co" condition, so "Again" moves
        // up to row 1.
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(&grid, &del);
        ASSERT_EQ(grid.rowCount(), 2);
        EXPECT_EQ(static_cast<TStringFilterField*>(form.RowCondition(1))->StringValue, "Again");
        // Clearing the filter leaves one row with no condition behind it. Remove and edit are
        // disabled, since there is nothing to act on.
        form.btClearFilterClick();
        EXPECT_EQ(grid.rowCount(), 1);
        EXPECT_EQ(form.RowCondition(0), nullptr);
        EXPECT_FALSE(Find<QAction>(form, "acRemoveFilter")->isEnabled());
        EXPECT_FALSE(Find<QAction>(form, "acEditFilter")->isEnabled());
        // An empty row takes the next condition.
        ChooseField(form, bfTitle);
        // The field fills the empty row instead of adding a second one, and removal becomes
        // possible again.
        EXPECT_EQ(grid.rowCount(), 1);
        EXPECT_TRUE(Find<QAction>(form, "acRemoveFilter")->isEnabled());
        Click(form, "btCancel");
    });
}

// A section filter may test the section's book: the parent's category offers the fields of books only.
TEST_F(FilterDialogTest, FieldMenuFollowsTheItemKind)
{
    // The caption of the category that holds the parent book's fields.
    const QString parent = Root->ParentFieldGroup();
    const struct {
        int kind;
        int field;
        QStringList menus;
    } cases[] = {
        {ikMain, bfTitle, {"Main"}},         {ikMain, bfPublisher, {"Main"}},
        {ikMain, bfBookTitle, {}},           {ikChild, bfTitle, {"Main"}},
        {ikChild, bfBookTitle, {parent}},    {ikChild, bfPublisher, {parent}},
        {ikChild, bfPurchaseDate, {parent}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.field);
        TFilterFieldRefList filter(Root.get(), c.kind);
        // The form is built without being executed, since only its field menu is inspected.
        TfmFilterBaseNew form(nullptr, *Root, filter);
        EXPECT_EQ(MenusOffering(form, c.field), c.menus);
    }
}

// The main window switches the filter on exactly when OK leaves conditions in it.
TEST_F(FilterDialogTest, AfterOKAFilterIsInForceExactlyWhenItHasConditions)
{
    // The filter starts disabled, so ApplyEditedFilter must be the step that puts it in force.
    Filter.Enabled = false;
    ASSERT_EQ(Run([](TfmFilterBaseNew& form) {
                  ChooseField(form, bfTitle);
                  qobject_cast<QLineEdit*>(Editor(form))->setText("Bold");
                  Click(form, "btOK");
              }),
              mrOK);
    ApplyEditedFilter(Filter);
    EXPECT_TRUE(Filter.IsActive());
    EXPECT_TRUE(Filter.Matches(Book));
    // The pane text is the description of the one condition, prefixed by "Filter: ".
    EXPECT_EQ(FilterPaneText(Filter), "Filter: (\"Bold\" in Title)");

    ASSERT_EQ(Run([](TfmFilterBaseNew& form) {
                  // Clearing every condition and pressing OK leaves an empty filter. Applying it
                  // turns the filter off, and the pane shows "[None]".
                  form.btClearFilterClick();
                  Click(form, "btOK");
              }),
              mrOK);
    ApplyEditedFilter(Filter);
    EXPECT_TRUE(Filter.IsEmpty());
    EXPECT_FALSE(Filter.IsActive());
    EXPECT_EQ(FilterPaneText(Filter), "Filter: [None]");
}

// Tab goes from a date's lower bound into its upper bound with the editor open; Escape there ends only
// that edit.
TEST_F(FilterDialogTest, TabReachesOnlyEditableCellsAndEscapeLeavesTheEditorNotTheDialog)
{
    bool stillOpen = false;
    const int result = Run([&](TfmFilterBaseNew& form) {
        ChooseField(form, bfPurchaseDate);
        QWidget* lower = Editor(form);
        ASSERT_NE(lower, nullptr);
        lower->findChild<QCheckBox*>("cbDate")->setChecked(true);
        lower->findChild<QDateEdit*>("dtDate")->setDate(QDate(2021, 3, 4));
        // Tab from the lower date moves to column 2 and opens the upper bound's editor straight
        // away.
        QTest::keyClick(lower->findChild<QDateEdit*>("dtDate"), Qt::Key_Tab);
        EXPECT_EQ(Grid(form).currentColumn(), 2);
        QWidget* upper = Editor(form);
        ASSERT_NE(upper, nullptr) << "the upper bound opens its editor";
        // Escape in the upper editor closes only that editor. The dialog stays visible, which is
        // checked after Run returns.
        QTest::keyClick(upper->findChild<QDateEdit*>("dtDate"), Qt::Key_Escape);
        EXPECT_EQ(Editor(form), nullptr);
        stillOpen = form.isVisible();
        // From the last value cell Tab leaves the grid; the field names are never a stop.
        Grid(form).setFocus();
        Grid(form).setCurrentCell(0, 1);
        // Tab from the first value column reaches the second on the same row.
        QTest::keyClick(&Grid(form), Qt::Key_Tab);
        EXPECT_EQ(Grid(form).currentColumn(), 2);
        Click(form, "btOK");
    });
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(result, mrOK);
    ASSERT_EQ(Filter.Count(), 1);
    // The lower date entered before Tab is what OK hands back.
    EXPECT_EQ(dynamic_cast<TDateFilterField&>(*Filter.Items(0)).DateValue1,
              DateToDayNumber(QDate(2021, 3, 4)));
}
