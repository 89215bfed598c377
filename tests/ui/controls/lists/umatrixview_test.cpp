// The matrix view with its cell grid, definition and column list: cells under a point, content
// size, clicks (Ctrl, Shift from the anchor, a definition that takes the click), the keyboard's
// row selection, a "close" grid ending its dialog, the selection rules of the row count, the
// definition's binding and colours, drawing only the rows that meet the update area, type-ahead,
// and the column titles drawn through the scheme.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/displays/uscale.h"
#include "sequencer/ui/controls/lists/umatrixclient.h"
#include "sequencer/ui/controls/lists/umatrixdef.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/dialogs/umodaldialog.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "tests/ui/graphics/recordingdevice.h"
#include "tests/ui/views/viewfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A definition that notes what the view and the grid tell it.
class NotingDef : public UMatrixDef {
public:
    // Calls the base first so that getMatrixView() still answers, then notes the direction: true
    // for a bind, false for an unbind. A definition that was bound and then replaced therefore
    // ends with {true, false}.
    void setMatrixView(UMatrixView* view) override {
        UMatrixDef::setMatrixView(view);
        bindings.push_back(view != nullptr);
    }
    // Notes the cell as "column,row" before deciding, so a press is recorded whether or not it is
    // taken. True means the definition has dealt with the click and the view must leave its
    // selection alone.
    bool cellClicked(UMatrixView*, int32 column, int32 row, bool) override {
        clicks.push_back(std::to_string(column) + "," + std::to_string(row));
        return column == handledColumn;
    }
    bool onKeyDown(const UKeyCode& key) override { return key.virtualKey == takenKey; }
    // Chained edits (Tab) open only in the editable column; no edit control is made.
    bool editCell(const URect&, int32 column, int32, bool chained) override {
        return chained && column == editableColumn;
    }
    // Puts nothing on the device. It keeps the rectangle handed over, which lets a test compare
    // cell geometry and leaves the recorder with only what the grid draws itself.
    bool drawCell(UDrawDevice&, const URect& rect, int32 column, int32 row) override {
        drawn.push_back({column, row, rect.rect});
        return true;
    }
    // The trailing space matters: one complete pass reads "begin end", while a missing, repeated
    // or misordered call gives a different string.
    void beginDraw() override { pass += "begin "; }
    void nextRow() override { ++nextRows; }
    void endDraw() override { pass += "end"; }
    void updateColors() override { ++colorCalls; }
    bool getRowText(int32 row, String& out) override {
        static const char16* const names[] = {u"alpha", u"bravo", u"charlie", u"delta", u"echo"};
        // The five names repeat, so with 20 rows "delta" is the text of rows 3, 8, 13 and 18. A
        // search test must expect the first match, row 3.
        out = String(names[row % 5]);
        return true;
    }
    struct Cell {
        int32 column, row;
        FRect rect;
    };
    std::vector<Cell> drawn;
    std::vector<bool> bindings;
    std::vector<std::string> clicks;
    std::string pass;
    int32 nextRows = 0;
    // -1 matches no real column, so by default every click on a cell is left to the view.
    int32 handledColumn = -1;
    int32 editableColumn = -1;
    // No key by default (virtual key 0 is a plain character).
    uint8 takenKey = 0xFF;
    int32 colorCalls = 0;
};

// The port table's columns.
UColumnList* portColumns() {
    // The caller receives the list's first reference. Passing the list to a UMatrixView gives that
    // reference away; a test that uses the list without a view must release it.
    auto* columns = new UColumnList(0);
    // Each entry holds width, title and minimum width. The running sums give the column edges used
    // throughout the tests: 0, 30, 210, 250, 260, 290, 470 and 510. The 10 wide column in the
    // middle has no title.
    const struct {
        int32 width;
        const char16* title;
        int32 second;
    } table[] = {{30, u"#", 30}, {180, u"Input Ports", 50},  {40, u"Use", 40}, {10, nullptr, 10},
                 {30, u"#", 30}, {180, u"Output Ports", 50}, {40, u"Use", 40}};
    for (const auto& c : table) columns->addColumn(c.width, c.title, c.second);
    return columns;
}

// Row n covers y from 16n up to but not including 16n + 16, so 20 rows end at 320 and 1000 rows at
// 16000. The literal coordinates in the tests depend on this value.
constexpr int32 kTestRowHeight = 16;

// Fixture holding one view, its definition and its grid. SetUp builds a titled, row-selecting view
// of 20 rows; a test that needs another style calls make() again and gets a fresh set.
class MatrixViewTest : public ::testing::Test {
protected:
    void SetUp() override { make(UMatrixView::kMatrixTitle | UMatrixView::kMatrixSelect); }
    void TearDown() override {
        // The view goes first because its destruction still calls the definition to unbind it. The
        // test's own reference keeps the definition alive through that call.
        view->release();
        def->release();
    }
    // Replaces the whole set, so pointers and settings taken from the old view or definition are
    // void afterwards. Things such as handledColumn or editableColumn must be set after this call,
    // not before.
    void make(UMatrixView::StyleBits style, int32 options = 0) {
        if (view) {
            view->release();
            def->release();
        }
        def = new NotingDef;
        def->addRef(); // the view takes over the first reference; the test keeps one
        // The view is exactly as wide as the seven columns together, 510, so no column is cut off
        // and no strip is left over on the right.
        view = new UMatrixView(URect(FRect(0, 0, 510, 200)), style, def, portColumns(), -1, options);
        view->setRowHeight(kTestRowHeight);
        // The count grows from 0 to 20 here. Under a select-always style that growth already
        // selects row 0, so such a view does not start with an empty selection.
        view->setRowCount(20);
        // Borrowed from the view without a reference of its own, so it has to be fetched again
        // each time the view is rebuilt.
        grid = view->getGrid();
    }
    // A click in the middle of the cell (visible column index).
    bool click(int32 column, int32 row, int32 modifiers = 0) {
        // onMouseDown takes only a point, so the modifier state travels through the controller.
        ui.setModifiers(modifiers);
        URect cell;
        view->getCellRect(column, row, cell);
        const bool result = grid->onMouseDown(
            UPoint((cell.rect.left + cell.rect.right) / 2, (cell.rect.top + cell.rect.bottom) / 2));
        // Cleared again so that Ctrl or Shift does not stick to the next plain click of the same
        // test.
        ui.setModifiers(0);
        return result;
    }
    // Calls the grid directly and returns whether the key was consumed. A shortcut key passes only
    // a virtual key; typed text passes kNoKey and the character.
    bool key(uint8 virtualKey, uint8 modifiers = 0, char16 character = 0) {
        return grid->onKeyDown(UKeyCode(character, virtualKey, modifiers));
    }
    // Asks row by row from the top, so the result is always ascending whatever order the rows were
    // selected in. Expected lists must be written in ascending order too.
    std::vector<int32> selected() const {
        std::vector<int32> rows;
        for (int32 r = 0; r < view->getRowCount(); ++r)
            if (view->isRowSelected(r)) rows.push_back(r);
        return rows;
    }
    // Both ends are included. It builds on selectRow adding to the selection, so it suits only
    // styles without kMatrixExclusive, under which each new row would push out the one before.
    void selectRange(int32 from, int32 to) {
        view->deselectAll();
        for (int32 r = from; r <= to; ++r) view->selectRow(r);
    }

    // Exists before SetUp builds the view and goes only after TearDown has released it.
    UController ui;
    NotingDef* def = nullptr;
    UMatrixView* view = nullptr;
    UMatrixClient* grid = nullptr;
};

} // namespace

TEST(UColumnList, sumsItsWidthsAndFindsTheColumnUnderAPoint) {
    UColumnList* columns = portColumns();
    EXPECT_EQ(columns->getColumnCount(), 7);
    EXPECT_EQ(columns->getTotalWidth(), 510);
    int32 left = 0, right = 0;
    // The extent of column 2 starts after the widths before it: 30 + 180 = 210.
    EXPECT_TRUE(columns->getColumnExtent(2, left, right));
    EXPECT_EQ(left, 210);
    EXPECT_EQ(columns->getColumn(1)->getMinWidth(), 50) << "the second width is the minimum";
    EXPECT_EQ(columns->getColumn(7), nullptr);
    // Pairs of x and expected column. A column owns its left edge but not its right one: 209 is
    // still column 1 and 210 is already column 2. Positions before 0 or from 510 on give -1.
    const int32 points[][2] = {{-1, 0}, {0, 0}, {29, 0}, {30, 1}, {209, 1}, {210, 2}, {509, 6}, {510, -1}};
    for (const auto& p : points) EXPECT_EQ(columns->getColumnIdAt(p[0]), p[1]) << p[0];
    // No view took this list over, so the test drops the first reference itself.
    columns->release();
}

TEST_F(MatrixViewTest, findsTheCellUnderAPointOfTheGrid) {
    struct Case {
        int32 x, y;
        bool found;
        int32 column, row;
    };
    // The 9s are the values put in before the call and show what a miss does to the outputs. Above
    // the first row or at y = 320, just below the last, both stay untouched; to the right of the
    // columns, at x = 510, both come back as 0. Callers must therefore go by the returned bool.
    const Case cases[] = {{5, 0, true, 0, 0},    {5, 15, true, 0, 0},  {5, 16, true, 0, 1},
                          {215, 40, true, 2, 2}, {505, 0, true, 6, 0}, {5, 20 * 16, false, 9, 9},
                          {5, -1, false, 9, 9},  {510, 5, false, 0, 0}};
    for (const Case& c : cases) {
        int32 column = 9, row = 9;
        URect cell;
        EXPECT_EQ(grid->cellAt(UPoint(c.x, c.y), column, row, cell), c.found) << c.x << "," << c.y;
        EXPECT_EQ(column, c.column) << c.x << "," << c.y;
        EXPECT_EQ(row, c.row) << c.x << "," << c.y;
    }
    URect cell;
    ASSERT_TRUE(view->getCellRect(2, 3, cell));
    // Column 2 lies at 210..250, and row 3 at 3 * 16 = 48 up to 64.
    EXPECT_EQ(cell.rect, FRect(210, 48, 250, 64));
    EXPECT_FALSE(view->getCellRect(9, 3, cell)) << "no tenth visible column";
}

TEST(UMatrixView, aViewWithoutColumnsHasOneColumnAcrossItsWidthAndAGridAtLeastAPageHigh) {
    UController ui;
    // Both the definition and the column list may be null; the view then supplies a column list of
    // its own.
    auto* view = new UMatrixView(URect(FRect(0, 0, 300, 200)), UMatrixView::kMatrixSelect, nullptr, nullptr);
    view->setRowHeight(kTestRowHeight);
    view->setRowCount(3);
    EXPECT_EQ(view->getColumnCount(), 1);
    // The stored width stays 100 although the column is shown 300 wide. The extension applies to
    // the layout only, so code that needs the visible width must take it from the cell rectangle.
    EXPECT_EQ(view->getColumns()->getColumn(0)->getWidth(), 100);
    EXPECT_TRUE(view->isLastColumnExtended());
    int32 column = -1, row = -1;
    URect cell;
    EXPECT_TRUE(view->getGrid()->cellAt(UPoint(250, 20), column, row, cell))
        << "the one column reaches the edge";
    // y = 20 falls into row 1, which covers 16..32.
    EXPECT_EQ(cell.rect, FRect(0, 16, 300, 32));
    URect content;
    view->getContentRect(content);
    EXPECT_EQ(content.rect.getWidth(), 300);
    // Three rows need only 48, so the minimum applies: 200 - 16 = 184. With 100 rows the rows
    // themselves decide, at 1600.
    EXPECT_EQ(content.rect.getHeight(), 200 - kTestRowHeight) << "fewer rows than fit: a page less one row";
    view->setRowCount(100);
    view->getContentRect(content);
    EXPECT_EQ(content.rect.getHeight(), 100 * kTestRowHeight);
    view->release();
}

TEST_F(MatrixViewTest, clicksSelectWithCtrlAndExtendWithShiftFromTheAnchor) {
    click(1, 3);
    EXPECT_EQ(selected(), std::vector<int32>{3});
    click(1, 5, UKeyCode::kControl);
    click(1, 8, UKeyCode::kControl);
    EXPECT_EQ(selected(), (std::vector<int32>{3, 5, 8}));
    click(1, 5, UKeyCode::kControl);
    EXPECT_EQ(selected(), (std::vector<int32>{3, 8})) << "Ctrl takes a selected row out";
    // The anchor is still row 3, from the plain click. The Ctrl clicks on 5 and 8 did not move it,
    // otherwise row 4 would not be part of the result.
    EXPECT_TRUE(click(1, 10, UKeyCode::kShift));
    EXPECT_EQ(selected(), (std::vector<int32>{3, 4, 5, 6, 7, 8, 9, 10})) << "Shift selects from the anchor";
    click(1, 6);
    EXPECT_EQ(selected(), std::vector<int32>{6});
    // Only the first entry is compared, because every later click adds one of its own.
    EXPECT_EQ(def->clicks.front(), "1,3") << "the definition hears each press first";
}

TEST_F(MatrixViewTest, aClickTheDefinitionTakesKeepsTheSelection) {
    def->handledColumn = 2; // the "Use" check boxes
    click(1, 2);
    click(1, 4, UKeyCode::kControl);
    // Without the definition's answer this plain click would leave row 9 as the only selected row.
    // The result is still true, as the press was used.
    EXPECT_TRUE(click(2, 9));
    EXPECT_EQ(selected(), (std::vector<int32>{2, 4}));
}

TEST_F(MatrixViewTest, ctrlClickOnTheOnlyRowOfAnExclusiveSelectAlwaysViewChangesNothing) {
    make(UMatrixView::kMatrixSelect | UMatrixView::kMatrixExclusive | UMatrixView::kMatrixSelectAlways);
    EXPECT_EQ(selected(), std::vector<int32>{0}) << "growing from no rows selects row 0";
    // Ctrl on a selected row normally takes it out. Here that would leave nothing selected, which
    // kMatrixSelectAlways forbids.
    click(1, 0, UKeyCode::kControl);
    EXPECT_EQ(selected(), std::vector<int32>{0});
    click(1, 4, UKeyCode::kControl);
    EXPECT_EQ(selected(), std::vector<int32>{4}) << "exclusive: Ctrl still replaces";
}

TEST_F(MatrixViewTest, aClickBelowTheRowsReachesTheDefinitionWithRowMinusOne) {
    make(UMatrixView::kMatrixSelect | UMatrixView::kMatrixEditMultiSelection);
    view->setRowCount(3);
    view->selectRow(1);
    // Three rows end at y = 48, so y = 100 is inside the view but below the last row.
    EXPECT_FALSE(grid->onMouseDown(UPoint(40, 100)));
    EXPECT_TRUE(selected().empty()) << "editMultiSelection without selectAlways clears the selection";
}

// Row selection by keys: rows selected before, the anchor, the key, the rows after.
TEST_F(MatrixViewTest, keysMoveAndExtendTheSelectionFromTheAnchor) {
    struct Case {
        int32 from, to; // selected before (none when from < 0)
        int32 anchor;
        uint8 keyCode;
        uint8 modifiers;
        std::vector<int32> after;
    };
    // Shift moves the end of the range away from the anchor, so the range can grow or shrink: 3..6
    // anchored at 3 shrinks to 3..5 on Up, while 3..5 anchored at 5 grows to 2..5. Without Shift
    // the range collapses to the row beyond its moving end, as 3..5 becomes 6. At the first and
    // last row the selection stays put.
    const Case cases[] = {
        {3, 5, 3, UKeyCode::kDown, UKeyCode::kShift, {3, 4, 5, 6}},
        {3, 6, 3, UKeyCode::kUp, UKeyCode::kShift, {3, 4, 5}},
        {3, 5, 3, UKeyCode::kDown, 0, {6}},
        {3, 5, 5, UKeyCode::kUp, UKeyCode::kShift, {2, 3, 4, 5}},
        {-1, -1, -1, UKeyCode::kDown, 0, {0}},
        {4, 4, 4, UKeyCode::kHome, 0, {0}},
        {4, 4, 4, UKeyCode::kEnd, 0, {19}},
        {19, 19, 19, UKeyCode::kDown, 0, {19}},
        {0, 0, 0, UKeyCode::kUp, 0, {0}},
    };
    for (const Case& c : cases) {
        view->deselectAll();
        if (c.from >= 0) selectRange(c.from, c.to);
        // Set by hand because the rows were selected through the view rather than by a click. The
        // key then has a known end of the range to hold fast.
        grid->setAnchorRow(c.anchor);
        // The key counts as consumed even when the selection cannot move, as with Down on row 19.
        EXPECT_TRUE(key(c.keyCode, c.modifiers)) << int(c.keyCode);
        EXPECT_EQ(selected(), c.after)
            << c.from << ".." << c.to << " key " << int(c.keyCode) << " mods " << int(c.modifiers);
    }
}

// Actions of other categories belong to other views: the grid must not answer them.
TEST_F(MatrixViewTest, interpretsOnlyNavigateActionsAndMovesTheSelectionWithThem) {
    struct Case {
        const char8* category;
        const char8* name;
        int32 answer;
        std::vector<int32> after;
    };
    // An answer of 1 means the action was used and 0 that it was not. A known category alone is
    // not enough: an unknown name within it also gives 0 and leaves row 2 selected.
    const Case cases[] = {
        {"Project", "Settings", 0, {2}},
        {UMatrixClient::kNavigateCategory, UMatrixClient::kNavigateDown, 1, {3}},
        {UMatrixClient::kNavigateCategory, UMatrixClient::kNavigateBack, 1, {1}},
        {UMatrixClient::kNavigateCategory, "Sideways", 0, {2}},
    };
    for (const Case& c : cases) {
        view->deselectAll();
        view->selectRow(2);
        grid->setAnchorRow(2);
        auto* action = new GAction(c.category, c.name);
        FMessage interpret(GAction::kInterpretMessage);
        interpret.setObject(GAction::kActionAttribute, action, 1);
        // Sent to the view, not to the grid, so the case also covers the path from one to the
        // other.
        EXPECT_EQ(view->handleMessage(&interpret), c.answer) << c.category << " " << c.name;
        EXPECT_EQ(selected(), c.after) << c.name;
    }
}

// The focus cell moves by keys: Left and Right wrap to the row above or below, or hand the focus
// on at the edge the options name; Tab walks the cells in reading order to the next one that
// opens an edit; a page moves from the top visible row.
TEST_F(MatrixViewTest, keysMoveTheFocusCellWrappingAtTheRowEdgesOrPassingItOn) {
    constexpr UMatrixView::StyleBits kCell = UMatrixView::kMatrixCellFocus;
    // With row selection added, Left and Right stop at the row's ends instead of wrapping, which
    // is why the same key has different outcomes in the two groups below.
    constexpr UMatrixView::StyleBits kRows = UMatrixView::kMatrixCellFocus | UMatrixView::kMatrixSelect;
    struct Case {
        UMatrixView::StyleBits style;
        int32 options;
        int32 column, row; // the focus cell before
        uint8 keyCode;
        uint8 modifiers;
        bool consumed;
        int32 columnAfter, rowAfter;
    };
    // Wrapping stops at the corners: Left at 0,0 and Right at 6,19 are consumed without a move. A
    // pass option affects only its own side and leaves the focus where it was. Page Down from row
    // 0 lands on 12, as 200 / 16 gives 12 whole rows. Tab from 5,2 tries 6,2 and 0,3 before the
    // editable 1,3.
    const Case cases[] = {
        {kCell, 0, 6, 2, UKeyCode::kRight, 0, true, 0, 3},
        {kCell, 0, 0, 2, UKeyCode::kLeft, 0, true, 6, 1},
        {kCell, 0, 3, 2, UKeyCode::kLeft, 0, true, 2, 2},
        {kCell, 0, 0, 0, UKeyCode::kLeft, 0, true, 0, 0},
        {kCell, 0, 6, 19, UKeyCode::kRight, 0, true, 6, 19},
        {kCell, UMatrixView::kMatrixPassLeft, 0, 2, UKeyCode::kLeft, 0, false, 0, 2},
        {kCell, UMatrixView::kMatrixPassRight, 6, 2, UKeyCode::kRight, 0, false, 6, 2},
        {kCell, UMatrixView::kMatrixPassRight, 0, 2, UKeyCode::kLeft, 0, true, 6, 1},
        {kCell, 0, 3, 0, UKeyCode::kPageDown, 0, true, 3, 12},
        {kCell, 0, 3, 5, UKeyCode::kPageUp, 0, true, 3, 0},
        {kRows, 0, 5, 2, UKeyCode::kTab, 0, true, 1, 3},
        {kRows, 0, 2, 2, UKeyCode::kTab, UKeyCode::kShift, true, 1, 2},
        {kRows, 0, 0, 2, UKeyCode::kTab, UKeyCode::kShift, true, 1, 1},
        {kRows, 0, 3, 4, UKeyCode::kRight, 0, true, 4, 4},
        {kRows, 0, 6, 4, UKeyCode::kRight, 0, true, 6, 4},
        {kRows, UMatrixView::kMatrixPassRight, 6, 4, UKeyCode::kRight, 0, false, 6, 4},
        {kRows, UMatrixView::kMatrixPassLeft, 0, 4, UKeyCode::kLeft, 0, false, 0, 4},
        {kRows, 0, 3, 0, UKeyCode::kPageDown, 0, true, 3, 12},
    };
    for (const Case& c : cases) {
        // A new view for each case, so no scroll position from an earlier page key shifts the next
        // result.
        make(c.style, c.options);
        def->editableColumn = 1;
        grid->setFocusColumn(c.column);
        grid->setFocusRow(c.row);
        // With row selection the selected row has to agree with the focus row before the key, and
        // the check below expects the two to move together.
        if (c.style & UMatrixView::kMatrixSelect) {
            view->selectRow(c.row);
            grid->setAnchorRow(c.row);
        }
        const std::string which = "key " + std::to_string(c.keyCode) + " mods " +
                                  std::to_string(c.modifiers) + " from " + std::to_string(c.column) + "," +
                                  std::to_string(c.row) + " options " + std::to_string(c.options);
        EXPECT_EQ(key(c.keyCode, c.modifiers), c.consumed) << which;
        EXPECT_EQ(grid->getFocusColumn(), c.columnAfter) << which;
        EXPECT_EQ(grid->getFocusRow(), c.rowAfter) << which;
        if (c.style & UMatrixView::kMatrixSelect) {
            EXPECT_EQ(selected(), std::vector<int32>{c.rowAfter}) << which;
        }
    }
}

TEST_F(MatrixViewTest, withoutRowsTabIsNotConsumedWhileUpAndDownAre) {
    view->setRowCount(0);
    // An empty grid has no cell for Tab to reach, so the key is left for others. The arrows are
    // kept although they too have nothing to move.
    EXPECT_FALSE(key(UKeyCode::kTab));
    EXPECT_TRUE(key(UKeyCode::kUp));
    EXPECT_TRUE(key(UKeyCode::kDown));
    EXPECT_TRUE(selected().empty());
}

TEST_F(MatrixViewTest, theDefinitionHearsKeysFirstAndReturnWithoutCloseIsNotConsumed) {
    def->takenKey = UKeyCode::kDown;
    EXPECT_TRUE(key(UKeyCode::kDown));
    EXPECT_TRUE(selected().empty()) << "the definition took Down";
    EXPECT_FALSE(key(UKeyCode::kReturn));
}

TEST(UMatrixView, aCloseGridEndsItsDialogWithCancelOnEscapeAndOkOnReturn) {
    UController ui;
    struct Case {
        UMatrixView::StyleBits style;
        uint8 key;
        uint8 takenByDefinition;
        bool ended;
        int32 result;
    };
    // Closing needs both the style and a key the definition leaves alone: in the third case the
    // definition takes Escape first and the dialog stays open with result 0. 0xFF stands for a
    // definition that takes none of the tested keys.
    const Case cases[] = {
        {UMatrixView::kMatrixClose, UKeyCode::kEscape, 0xFF, true, UModalDialog::kCancelTag},
        {UMatrixView::kMatrixClose, UKeyCode::kReturn, 0xFF, true, UModalDialog::kOkTag},
        {UMatrixView::kMatrixClose, UKeyCode::kEscape, UKeyCode::kEscape, false, 0},
        {0, UKeyCode::kEscape, 0xFF, false, 0},
    };
    for (const Case& c : cases) {
        auto* dialog = new UModalDialog(URect(FRect(0, 0, 300, 300)), 0, u"Dialog");
        // No extra reference here: the view becomes the sole owner, so the definition must not be
        // used once the view is released.
        auto* def = new NotingDef;
        def->takenKey = c.takenByDefinition;
        auto* view =
            new UMatrixView(URect(FRect(0, 0, 200, 200)), UMatrixView::kMatrixSelect | c.style, def, nullptr);
        view->setRowCount(3);
        // The grid has to sit inside the dialog before the key arrives, since the dialog it ends
        // is the one that contains it.
        ASSERT_TRUE(dialog->addSubView(view));
        view->getGrid()->onKeyDown(UKeyCode(0, c.key, 0));
        EXPECT_EQ(dialog->hasEnded(), c.ended) << int(c.key) << " style " << c.style;
        EXPECT_EQ(dialog->getDialogResult(), c.result) << int(c.key);
        // Taken out before either is released, so that the view's last reference is the test's to
        // drop.
        dialog->removeSubView(view);
        view->release();
        dialog->release();
    }
}

TEST_F(MatrixViewTest, typeAheadSelectsTheRowWhoseTextStartsWithTheTypedLetters) {
    make(UMatrixView::kMatrixSelect | UMatrixView::kMatrixKeySelection);
    ASSERT_NE(grid->getKeySelector(), nullptr);
    EXPECT_TRUE(key(UKeyCode::kNoKey, 0, u'd'));
    EXPECT_EQ(selected(), std::vector<int32>{3});
    // The letters are joined into one prefix. Taken alone, 'e' would have moved the selection to
    // "echo" in row 4.
    EXPECT_TRUE(key(UKeyCode::kNoKey, 0, u'e'));
    EXPECT_EQ(selected(), std::vector<int32>{3}) << "\"de\" still names delta";
}

TEST_F(MatrixViewTest, theRowCountKeepsOrPicksTheSelectionAsTheStyleAsks) {
    view->selectRow(2);
    view->selectRow(15);
    view->selectRow(25); // outside: ignored
    EXPECT_EQ(view->countSelectedRows(), 2);
    // Row 15 falls outside the new count and its selection is dropped for good; row 2 is still
    // valid and stays.
    view->setRowCount(10);
    EXPECT_EQ(selected(), std::vector<int32>{2});
    view->setRowCount(20);
    EXPECT_FALSE(view->isRowSelected(15)) << "a row coming back is not selected again";
    view->setRowCount(-3);
    EXPECT_EQ(view->getRowCount(), 20) << "a negative count changes nothing";
    // Guards against the selection growing to fit whatever row it is asked about.
    view->deselectRow(5000);
    EXPECT_EQ(view->getSelection().getSize(), 20u) << "a row past the end leaves the selection its size";

    make(UMatrixView::kMatrixSelect | UMatrixView::kMatrixSelectAlways);
    // Removes the row 0 that make() brought with it, so that row 15 is the only one selected when
    // the count shrinks.
    view->deselectAll();
    view->selectRow(15);
    view->setRowCount(10);
    EXPECT_EQ(selected(), std::vector<int32>{9}) << "the only selected row went: the new last row";

    make(UMatrixView::kMatrixSelect | UMatrixView::kMatrixExclusive);
    view->selectAll();
    EXPECT_EQ(selected(), std::vector<int32>{19}) << "every exclusive select deselects the others";
}

TEST_F(MatrixViewTest, aRowHeightBelowOneIsStoredAsOneAndPositionsStillDivide) {
    // A height of 0 would make the search for a row divide by zero. With the stored height of 1, y
    // = 7 is simply row 7.
    for (int32 height : {0, -5}) {
        view->setRowHeight(height);
        EXPECT_EQ(view->getRowHeight(), 1) << height;
        int32 column = -1, row = -1;
        URect cell;
        EXPECT_TRUE(grid->cellAt(UPoint(5, 7), column, row, cell));
        EXPECT_EQ(row, 7);
    }
    int32 row = -1;
    EXPECT_FALSE(def->trackRowPosition(2, row)) << "no button held: nothing chosen";
    UScale scale;
    // The scale keeps the same lower limit for its default size.
    scale.setDefaultSize(0);
    EXPECT_EQ(scale.getDefaultSize(), 1);
}

TEST(UMatrixDef, isBoundForTheViewsLifeAndTakenOverByIt) {
    UController ui;
    auto* def = new NotingDef;
    // Without this second reference, replacing the definition below would destroy it and the
    // checks on it would read freed memory.
    def->addRef();
    auto* view = new UMatrixView(URect(FRect(0, 0, 100, 100)), 0, def, nullptr);
    EXPECT_EQ(def->getMatrixView(), view);
    EXPECT_EQ(def->getRefCount(), 2) << "the view took over the first reference";
    auto* second = new NotingDef;
    second->addRef();
    view->setDefinition(second);
    // Replacing unbinds the old definition and gives up the view's reference, which leaves the
    // count at the test's own 1.
    EXPECT_EQ(def->bindings, (std::vector<bool>{true, false}));
    EXPECT_EQ(def->getRefCount(), 1);
    view->setDefinition(nullptr);
    EXPECT_EQ(view->getDefinition(), second) << "null changes nothing";
    view->release();
    EXPECT_EQ(second->bindings, (std::vector<bool>{true, false})) << "unbound when the view goes";
    EXPECT_EQ(second->getRefCount(), 1);
    second->release();
    def->release();
}

TEST(UMatrixView, takesOverTheReferenceOfAColumnListItIsGiven) {
    UController ui;
    auto* first = portColumns();
    first->addRef(); // the test's own
    auto* view = new UMatrixView(URect(FRect(0, 0, 100, 100)), 0, nullptr, first);
    // setColumnList takes over one reference per call, even for the list it already has. The count
    // goes from 2 to 3 here, and the view must drop the surplus to come back to 2.
    first->addRef();
    view->setColumnList(first);
    EXPECT_EQ(first->getRefCount(), 2) << "the same list again: the view keeps one reference";
    auto* second = portColumns();
    second->addRef();
    view->setColumnList(second);
    EXPECT_EQ(view->getColumns(), second);
    EXPECT_EQ(first->getRefCount(), 1) << "the old list is let go";
    view->release();
    EXPECT_EQ(second->getRefCount(), 1);
    first->release();
    second->release();
}

TEST(UMatrixDef, withoutAViewMeasuresNothingAndWritesNoColours) {
    // Lives on the stack and is never given to a view, so nobody else counts references on it.
    UMatrixDef def;
    EXPECT_EQ(def.measureText(u"wide text", false), 0);
    def.setCellColor(UMatrixDef::kBackColor, UColor(0xFF102030u));
    // The colour set just before is lost because there is no view to hold it; reading gives opaque
    // black instead.
    EXPECT_EQ(def.getCellColor(UMatrixDef::kBackColor), UColor(0xFF000000u));
    EXPECT_FALSE(def.setCellColorByName(UMatrixDef::kBackColor, "listback"));
    // What a definition overriding nothing answers.
    EXPECT_TRUE(def.canFocusCell(3, 4));
    EXPECT_TRUE(def.isRowSelected(7));
    EXPECT_FALSE(def.editCell(URect(), 0, 0, false));
}

TEST(UMatrixDef, takesColoursByNameFromTheSkinAndKeepsThemForUnknownNames) {
    UController ui;
    UIWizard* previous = UIWizard::instance(); // comes back with its skin listeners
    // Keeps the current wizard alive while another takes its place. The last line of the test
    // hands this reference back through setInstance, so no release follows there.
    previous->addRef();
    auto* wizard = new UIWizard;
    UIWizard::setInstance(wizard);
    auto* description = new UIDescription;
    description->setColor("cwCommonMvBackColor", UColor(0xFF102030u));
    wizard->setDescription(description);
    auto* def = new UMatrixDef;
    def->addRef();
    // Colours need a bound view, so the definition is attached before any name is looked up.
    auto* view = new UMatrixView(URect(FRect(0, 0, 100, 100)), 0, def, nullptr);
    // Remembered so that the failed lookup can be shown to leave the entry as it was, rather than
    // to reset it.
    const UColor before = def->getCellColor(UMatrixDef::kForeColor);
    EXPECT_TRUE(def->setCellColorByName(UMatrixDef::kBackColor, "cwCommonMvBackColor"));
    EXPECT_EQ(def->getCellColor(UMatrixDef::kBackColor), UColor(0xFF102030u));
    EXPECT_FALSE(def->setCellColorByName(UMatrixDef::kForeColor, "noSuchColour"));
    EXPECT_EQ(def->getCellColor(UMatrixDef::kForeColor), before);
    EXPECT_FALSE(def->setCellColorByName(12, "cwCommonMvBackColor")) << "no entry 12";
    view->release();
    def->release();
    description->release();
    UIWizard::setInstance(previous);
}

namespace {

// Fixture for drawing: a grid of 1000 rows, 16000 high, whose output goes to a recorder instead of
// a screen. Tests call drawSubViews on the grid with an update area and then read the recorded
// calls or the cells the definition noted.
class MatrixDrawing : public RecordingTest {
protected:
    void SetUp() override {
        // The base is set up before and torn down after everything built here, so the recorder is
        // available to the device for its whole life.
        RecordingTest::SetUp();
        def = new NotingDef;
        def->addRef();
        view = new UMatrixView(URect(FRect(0, 0, 510, 200)), UMatrixView::kMatrixSelect, def, portColumns());
        view->setRowHeight(kTestRowHeight);
        view->setRowCount(1000);
        auto* device = new UPhysicalDrawDevice(recorder);
        view->getGrid()->setDrawDevice(device);
        // The grid holds its own reference from here on, and detaching the device in TearDown
        // drops that one.
        device->release();
    }
    void TearDown() override {
        view->getGrid()->setDrawDevice(nullptr);
        view->release();
        def->release();
        RecordingTest::TearDown();
    }
    UController ui;
    NotingDef* def = nullptr;
    UMatrixView* view = nullptr;
};

} // namespace

TEST_F(MatrixDrawing, drawsOnlyTheRowsAndColumnsThatMeetTheUpdateArea) {
    struct Case {
        FRect update;
        int32 firstRow, lastRow;
        int32 firstColumn, lastColumn;
    };
    // The right and bottom edges of an update area are exclusive: 80..128 covers rows 5 to 7, as
    // row 8 only starts at 128. The last case reaches x = 40, past the edge at 30, so column 1 is
    // drawn as well, and row 999 covers 15984..16000.
    const Case cases[] = {
        {FRect(0, 80, 510, 128), 5, 7, 0, 6},      // rows 5..7 exactly
        {FRect(0, 85, 510, 90), 5, 5, 0, 6},       // inside one row
        {FRect(220, 160, 240, 176), 10, 10, 2, 2}, // one cell
        {FRect(0, 15990, 40, 16000), 999, 999, 0, 1},
    };
    for (const Case& c : cases) {
        // The definition is shared by all cases, so its notes are cleared before each pass.
        def->drawn.clear();
        def->nextRows = 0;
        def->pass.clear();
        view->getGrid()->drawSubViews(URect(c.update));
        ASSERT_FALSE(def->drawn.empty()) << text(c.update);
        EXPECT_EQ(def->pass, "begin end");
        // Starting values lie beyond any real row or column, so the first cell replaces them all.
        int32 minRow = 1 << 30, maxRow = -1, minColumn = 99, maxColumn = -1;
        for (const auto& cell : def->drawn) {
            minRow = std::min(minRow, cell.row);
            maxRow = std::max(maxRow, cell.row);
            minColumn = std::min(minColumn, cell.column);
            maxColumn = std::max(maxColumn, cell.column);
        }
        EXPECT_EQ(minRow, c.firstRow) << text(c.update);
        EXPECT_EQ(maxRow, c.lastRow) << text(c.update);
        EXPECT_EQ(minColumn, c.firstColumn) << text(c.update);
        EXPECT_EQ(maxColumn, c.lastColumn) << text(c.update);
        // Rows skipped above the update area count too: for row 10 alone there are 11 calls. A
        // definition that steps through its data row by row thus stays in step with the grid. Rows
        // below the area get none.
        EXPECT_EQ(def->nextRows, c.lastRow + 1) << "every row passed or drawn gets nextRow";
    }
}

TEST_F(MatrixDrawing, aSelectedRowIsFilledWithTheSelectionColourBeforeItsCells) {
    view->getGrid()->setColor(UMatrixDef::kSelectColor, UColor(0xFF123456u));
    view->selectRow(2);
    // Empties the recorder, so the calls read later come from this drawing alone.
    recorder->take();
    view->getGrid()->drawSubViews(URect(FRect(0, 32, 510, 48)));
    const std::vector<std::string> calls = recorder->take();
    bool filled = false;
    // Setting the colour proves nothing by itself, so the search goes on to the next drawRect and
    // compares it with row 2: left 0, top 32, width 510, height 16. Calls in between are skipped,
    // and any matching pair is enough.
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i] != "setFillColor FF123456") continue;
        size_t next = i + 1;
        while (next < calls.size() && calls[next].rfind("drawRect", 0) != 0) ++next;
        filled = filled || (next < calls.size() && calls[next].rfind("drawRect 0 32 510 16", 0) == 0);
    }
    EXPECT_TRUE(filled) << ::testing::PrintToString(calls);
}

TEST_F(MatrixDrawing, theFocusMarkIsATranslucentFillWithoutTheSkinColour) {
    view->release();
    def->release();
    def = new NotingDef;
    def->addRef();
    // kMatrixAlwaysShowFocus is needed because the test never gives the grid the keyboard focus.
    view = new UMatrixView(URect(FRect(0, 0, 510, 200)),
                           UMatrixView::kMatrixCellFocus | UMatrixView::kMatrixAlwaysShowFocus, def,
                           portColumns());
    view->setRowHeight(kTestRowHeight);
    view->setRowCount(5);
    auto* device = new UPhysicalDrawDevice(recorder);
    view->getGrid()->setDrawDevice(device);
    device->release();
    // Growing from no rows puts the focus on the first cell, which the update area below covers.
    ASSERT_EQ(view->getFocusRow(), 0);
    ASSERT_EQ(view->getFocusColumn(), 0);
    recorder->take();
    view->getGrid()->drawSubViews(URect(FRect(0, 0, 510, 16)));
    const std::vector<std::string> calls = recorder->take();
    bool marked = false;
    // The first two digits are the alpha: 0x32 is 50 of 255, about a fifth, so the cell's content
    // shows through the mark.
    for (const std::string& call : calls) marked = marked || call == "setFillColor 3200005A";
    EXPECT_TRUE(marked) << ::testing::PrintToString(calls);
}

namespace {

// A look scheme that notes the column header calls it is asked for.
class HeaderNotingScheme : public UScheme {
public:
    // Notes the call in place of drawing, with the rectangle written as left-right x top-bottom,
    // such as "0-30x0-18" for a header 18 high.
    void drawColumnHeader(UDrawDevice&, const URect& rect, int32 state, bool marked) override {
        calls.push_back("cell " + text(rect) + " state " + std::to_string(state) + (marked ? " marked" : ""));
    }
    void drawColumnHeaderText(UDrawDevice&, const URect& rect, const char16* title, bool marked) override {
        // A null title is noted as '' because String must not be relied on for null here; an
        // untitled column still leaves a line in the list.
        calls.push_back("title " + text(rect) + " '" + (title ? String(title).text8() : "") + "'" +
                        (marked ? " marked" : ""));
    }
    static std::string text(const URect& r) {
        return std::to_string(r.rect.left) + "-" + std::to_string(r.rect.right) + "x" +
               std::to_string(r.rect.top) + "-" + std::to_string(r.rect.bottom);
    }
    std::vector<std::string> calls;
};

} // namespace

TEST_F(MatrixViewTest, theTitlesAreDrawnThroughTheSchemesColumnHeaderCalls) {
    UScheme* previous = UScheme::getDefaultScheme();
    // Holds the scheme while it is not the default. setDefaultScheme keeps a reference of its own,
    // so this one is released after the scheme is back in place.
    if (previous) previous->addRef();
    auto* look = new HeaderNotingScheme;
    UScheme::setDefaultScheme(look);
    // There is a header only because SetUp asked for kMatrixTitle.
    UView* header = view->getHeaderView();
    ASSERT_NE(header, nullptr);
    const int32 h = header->getClientHeight();
    header->drawSubViews(URect(FRect(0, 0, 510, h)));
    UScheme::setDefaultScheme(previous);
    if (previous) previous->release();

    const std::string H = std::to_string(h);
    // Each column gives two calls in a fixed order, background and then title, from left to right.
    // The untitled column at 250..260 is no exception. The height comes from the header itself, so
    // the list holds for any header height.
    const std::vector<std::string> expected{
        "cell 0-30x0-" + H + " state 0",    "title 0-30x0-" + H + " '#'",
        "cell 30-210x0-" + H + " state 0",  "title 30-210x0-" + H + " 'Input Ports'",
        "cell 210-250x0-" + H + " state 0", "title 210-250x0-" + H + " 'Use'",
        "cell 250-260x0-" + H + " state 0", "title 250-260x0-" + H + " ''",
        "cell 260-290x0-" + H + " state 0", "title 260-290x0-" + H + " '#'",
        "cell 290-470x0-" + H + " state 0", "title 290-470x0-" + H + " 'Output Ports'",
        "cell 470-510x0-" + H + " state 0", "title 470-510x0-" + H + " 'Use'"};
    EXPECT_EQ(look->calls, expected);
    look->release();
}

// A key move brings the new focus cell into view where it is shown: a hidden column before it
// takes no room, whichever navigation moves the focus.
TEST(UMatrixView, keysBringTheFocusCellIntoViewPastHiddenColumns) {
    UController ui;
    const struct {
        UMatrixView::StyleBits style;
        const char* mode;
    } cases[] = {
        {UMatrixView::kMatrixCellFocus, "cell focus"},
        {UMatrixView::kMatrixCellFocus | UMatrixView::kMatrixSelect, "row selection with a focus cell"},
    };
    for (const auto& c : cases) {
        // Shown: A 0..100, B 100..200, C 200..300, D 300..400; the hidden column is 50 wide.
        auto* columns = new UColumnList;
        // The second column, 50 wide, is the one hidden next. Counting its width by mistake would
        // place D at 350..450 instead of 300..400.
        for (int32 width : {100, 50, 100, 100, 100}) columns->addColumn(width, nullptr, width);
        columns->getColumn(1)->setFlag(UColumn::kVisible, false);
        // Only 150 of the 400 shown pixels fit, so D cannot be seen without scrolling.
        auto* view = new UMatrixView(URect(FRect(0, 0, 150, 200)), c.style | UScrollView::kHorizontalBar,
                                     new UMatrixDef, columns);
        view->setRowHeight(kTestRowHeight);
        view->setRowCount(5);
        UMatrixClient* grid = view->getGrid();
        grid->setFocusColumn(0);
        grid->setFocusRow(0);
        // Three steps go from A over B and C to D, since the hidden column is stepped over.
        for (int32 i = 0; i < 3; ++i) {
            grid->onKeyDown(UKeyCode(0, UKeyCode::kRight, 0));
            ui.deliverDeferredUpdates(); // the scroll follows its value's change
        }
        // The focus column is an index into the full list: D is 4 with the hidden column counted,
        // although it is only the fourth column shown.
        EXPECT_EQ(view->getFocusColumn(), 4) << c.mode;
        URect visible;
        ASSERT_TRUE(grid->getVisibleClientRect(visible)) << c.mode;
        EXPECT_LE(visible.rect.left, 300) << c.mode;
        EXPECT_GE(visible.rect.right, 400) << c.mode << ": the whole of D is shown";
        view->release();
    }
}

// With "hlines" every row keeps its bottom pixel row for the line and the cells are one pixel
// narrower on the right; the extended last column reaches the client width.
TEST_F(MatrixDrawing, horizontalLinesTakeThePixelBelowAndRightOfEveryCell) {
    const struct {
        UMatrixView::StyleBits style;
        // Row 2 covers 32..48. The last column starts at 470 and stretches from its own end at 510
        // to the view's 600. With lines, each cell gives up its last pixel on both axes, so 30 by
        // 48 becomes 29 by 47 and 600 becomes 599.
        FRect first, last;
    } cases[] = {
        {UMatrixView::kMatrixSelect, FRect(0, 32, 30, 48), FRect(470, 32, 600, 48)},
        {UMatrixView::kMatrixSelect | UMatrixView::kMatrixHLines, FRect(0, 32, 29, 47),
         FRect(470, 32, 599, 47)},
    };
    for (const auto& c : cases) {
        view->getGrid()->setDrawDevice(nullptr);
        view->release();
        def->release();
        // A new definition starts with an empty list of drawn cells, so the count below concerns
        // this pass only.
        def = new NotingDef;
        def->addRef();
        view = new UMatrixView(URect(FRect(0, 0, 600, 200)), c.style | UMatrixView::kMatrixExtendLastColumn,
                               def, portColumns());
        view->setRowHeight(kTestRowHeight);
        view->setRowCount(10);
        auto* device = new UPhysicalDrawDevice(recorder);
        view->getGrid()->setDrawDevice(device);
        device->release();
        view->getGrid()->drawSubViews(URect(FRect(0, 32, 600, 48)));
        // One row of seven columns. The checks on the first and last cell mean the outermost
        // columns only if this holds, hence the assertion.
        ASSERT_EQ(def->drawn.size(), 7u) << c.style;
        EXPECT_EQ(def->drawn.front().rect, c.first) << c.style;
        EXPECT_EQ(def->drawn.back().rect, c.last) << c.style;
    }
}
