// The matrix view with its definition and column list, as the start-up list and the port table
// use it: cells under the mouse (below the header, past the columns), clicks reported before and
// after the selection (a definition that handles the first keeps the selection), single and
// multiple selection, keys, scrolling the selection into view, the definition's binding, and the
// header drawn through the scheme's column header calls.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/lists/umatrixdef.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A definition that notes what the view tells it and handles the clicks on handledColumn.
class NotingDef : public UMatrixDef {
public:
    void setMatrixView(UMatrixView* view) override {
        UMatrixDef::setMatrixView(view);
        bindings.push_back(view != nullptr);
    }
    bool cellClicked(UMatrixView* view, int32 column, int32 row, bool afterSelection) override {
        clicks.push_back(std::to_string(column) + "," + std::to_string(row) +
                         (afterSelection ? " after" : " before") + " first " +
                         std::to_string(view->getFirstSelectedRow()));
        return !afterSelection && column == handledColumn;
    }
    bool keyDown(const UKeyCode& key) override { return key.virtualKey == UKeyCode::kReturn; }
    void drawCell(UDrawDevice&, const URect& rect, int32 column, int32 row) override {
        drawn.push_back({column, row, rect.rect});
    }
    struct Cell {
        int32 column, row;
        FRect rect;
    };
    std::vector<Cell> drawn;
    void setColors() override { ++colorCalls; }
    std::vector<bool> bindings;
    std::vector<std::string> clicks;
    int32 handledColumn = -1;
    int32 colorCalls = 0;
};

// The port table's columns.
UColumnList* portColumns() {
    auto* columns = new UColumnList(0);
    const struct {
        int32 width;
        const char16* title;
        int32 second;
    } table[] = {{30, u"#", 30}, {180, u"Input Ports", 50},  {40, u"Use", 40}, {10, nullptr, 10},
                 {30, u"#", 30}, {180, u"Output Ports", 50}, {40, u"Use", 40}};
    for (const auto& c : table) columns->addColumn(c.width, c.title, c.second);
    return columns;
}

class MatrixViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        def = new NotingDef;
        columns = portColumns();
        view = new UMatrixView(URect(FRect(0, 0, 510, 200)),
                               UMatrixView::kColumnHeader | UMatrixView::kRowSelection |
                                   UMatrixView::kMultiSelect,
                               def, columns, 16, 0);
        view->setRowCount(20);
    }
    void TearDown() override {
        view->release();
        columns->release();
        def->release();
    }
    // A click in the middle of the cell.
    void click(int32 column, int32 row, int32 modifiers = 0) {
        ui.setModifiers(modifiers);
        URect cell;
        view->getCellRect(column, row, cell);
        view->onMouseDown(
            UPoint((cell.rect.left + cell.rect.right) / 2, (cell.rect.top + cell.rect.bottom) / 2));
        ui.setModifiers(0);
    }
    std::vector<int32> selected() const {
        std::vector<int32> rows;
        for (int32 r = 0; r < view->getRowCount(); ++r)
            if (view->isRowSelected(r)) rows.push_back(r);
        return rows;
    }

    UController ui;
    NotingDef* def = nullptr;
    UColumnList* columns = nullptr;
    UMatrixView* view = nullptr;
};

} // namespace

TEST(UColumnList, sumsItsWidthsAndFindsTheColumnUnderAPoint) {
    UColumnList* columns = portColumns();
    EXPECT_EQ(columns->getColumnCount(), 7);
    EXPECT_EQ(columns->getTotalWidth(), 510);
    int32 left = 0, right = 0;
    EXPECT_TRUE(columns->getColumnExtent(2, left, right));
    EXPECT_EQ(left, 210);
    EXPECT_EQ(columns->getColumn(1)->getMinWidth(), 50) << "the second width is the minimum";
    EXPECT_EQ(columns->getColumn(7), nullptr);
    const int32 points[][2] = {{-1, 0}, {0, 0}, {29, 0}, {30, 1}, {209, 1}, {210, 2}, {509, 6}, {510, -1}};
    for (const auto& p : points) EXPECT_EQ(columns->getColumnIdAt(p[0]), p[1]) << p[0];
    columns->release();
}

TEST_F(MatrixViewTest, findsTheCellUnderAPointBelowTheHeader) {
    struct Case {
        int32 x, y;
        bool found;
        int32 column, row;
    };
    const Case cases[] = {{5, 5, false, -1, -1},  {5, 18, true, 0, 0},   {5, 33, true, 0, 0},
                          {5, 34, true, 0, 1},    {215, 50, true, 2, 2}, {505, 18, true, 6, 0},
                          {-1, 40, false, -1, -1}};
    for (const Case& c : cases) {
        int32 column = 9, row = 9;
        EXPECT_EQ(view->findCell(UPoint(c.x, c.y), column, row), c.found) << c.x << "," << c.y;
        EXPECT_EQ(column, c.column) << c.x << "," << c.y;
        EXPECT_EQ(row, c.row) << c.x << "," << c.y;
    }
    view->setRowCount(2);
    int32 column = 0, row = 0;
    EXPECT_FALSE(view->findCell(UPoint(5, 18 + 2 * 16), column, row)) << "below the last row";
    view->setTopRow(5);
    EXPECT_EQ(view->getTopRow(), 0) << "two rows fit: nothing to scroll";
}

TEST_F(MatrixViewTest, clicksSelectAndAreReportedBeforeAndAfter) {
    click(1, 3);
    EXPECT_EQ(selected(), std::vector<int32>{3});
    click(1, 5, UController::kControl);
    click(1, 8, UController::kControl);
    EXPECT_EQ(selected(), (std::vector<int32>{3, 5, 8}));
    click(1, 5, UController::kControl);
    EXPECT_EQ(selected(), (std::vector<int32>{3, 8})) << "Ctrl takes a selected row out";
    click(1, 10, UController::kShift);
    EXPECT_EQ(selected(), (std::vector<int32>{8, 9, 10})) << "Shift selects from the last row clicked";
    click(1, 6);
    EXPECT_EQ(selected(), std::vector<int32>{6});
    EXPECT_EQ(def->clicks.front(), "1,3 before first -1");
    EXPECT_EQ(def->clicks[1], "1,3 after first 3");
}

TEST_F(MatrixViewTest, aClickTheDefinitionHandlesKeepsTheSelectionOfSeveralRows) {
    def->handledColumn = 2; // the "Use" check boxes
    click(1, 2);
    click(1, 4, UController::kControl);
    click(2, 9);
    EXPECT_EQ(selected(), (std::vector<int32>{2, 4})) << "the rows stay selected for the definition";
    EXPECT_EQ(def->clicks.back(), "2,9 before first 2") << "and no second report follows";
}

TEST_F(MatrixViewTest, withoutMultiSelectModifiersStillSelectOneRow) {
    auto* single =
        new UMatrixView(URect(FRect(0, 0, 200, 200)), UMatrixView::kRowSelection, nullptr, nullptr, 16);
    single->setRowCount(5);
    ui.setModifiers(UController::kControl);
    single->onMouseDown(UPoint(10, 5));
    single->onMouseDown(UPoint(10, 16 * 3 + 5));
    ui.setModifiers(0);
    EXPECT_EQ(single->countSelectedRows(), 1);
    EXPECT_EQ(single->getFirstSelectedRow(), 3);
    EXPECT_EQ(single->getColumnCount(), 1) << "no column list: one column";
    single->release();
}

TEST_F(MatrixViewTest, keysGoToTheDefinitionFirstThenMoveTheSelectionIntoView) {
    EXPECT_TRUE(view->onKeyDown(UKeyCode(0, UKeyCode::kReturn, 0)));
    EXPECT_EQ(view->getFirstSelectedRow(), -1) << "the definition took Return";
    const int32 visible = view->countVisibleRows();
    ASSERT_EQ(visible, (200 - 18) / 16);
    struct Step {
        uint8 key;
        int32 row;
        int32 top;
    };
    const Step steps[] = {
        {UKeyCode::kDown, 0, 0},           {UKeyCode::kDown, 1, 0}, {UKeyCode::kEnd, 19, 20 - visible},
        {UKeyCode::kUp, 18, 20 - visible}, {UKeyCode::kHome, 0, 0}, {UKeyCode::kUp, 0, 0}};
    for (const Step& s : steps) {
        EXPECT_TRUE(view->onKeyDown(UKeyCode(0, s.key, 0)));
        EXPECT_EQ(selected(), std::vector<int32>{s.row}) << int(s.key);
        EXPECT_EQ(view->getTopRow(), s.top) << int(s.key);
    }
}

TEST_F(MatrixViewTest, aShorterRowCountDropsTheSelectionBeyondIt) {
    view->selectRow(2, false);
    view->selectRow(15, false);
    view->selectRow(25, false); // outside: ignored
    EXPECT_EQ(view->countSelectedRows(), 2);
    view->setRowCount(10);
    EXPECT_EQ(selected(), std::vector<int32>{2});
    view->setRowCount(20);
    EXPECT_FALSE(view->isRowSelected(15)) << "a row coming back is not selected again";
    view->setRowCount(-3);
    EXPECT_EQ(view->getRowCount(), 0);
    EXPECT_EQ(view->getFirstSelectedRow(), -1);
}

TEST(UMatrixDef, isBoundToItsViewForTheViewsLifeAndSetsItsColoursOnce) {
    auto* def = new NotingDef;
    auto* view = new UMatrixView(URect(FRect(0, 0, 100, 100)), 0, def, nullptr, 0);
    EXPECT_EQ(def->getMatrixView(), view);
    EXPECT_EQ(def->colorCalls, 1);
    EXPECT_EQ(view->getRowHeight(), 16) << "row height below 1 counts as 16";
    EXPECT_EQ(def->getRefCount(), 2);
    view->release();
    EXPECT_EQ(def->bindings, (std::vector<bool>{true, false})) << "unbound when the view goes";
    EXPECT_EQ(def->getMatrixView(), nullptr);
    EXPECT_EQ(def->getRefCount(), 1);
    def->release();
}

TEST(UMatrixDef, takesSlotColoursFromTheSkinByNameAndKeepsThemForUnknownNames) {
    UIWizard* previous = UIWizard::instance(); // comes back with its skin listeners
    previous->addRef();
    auto* wizard = new UIWizard;
    UIWizard::setInstance(wizard);
    auto* description = new UIDescription;
    description->setColor("cwCommonMvBackColor", UColor(0xFF102030u));
    wizard->setDescription(description);
    UMatrixDef def;
    const UColor before = def.getColor(UMatrixDef::kForeColor);
    EXPECT_TRUE(def.setSchemeColor(UMatrixDef::kBackColor, "cwCommonMvBackColor"));
    EXPECT_EQ(def.getColor(UMatrixDef::kBackColor), UColor(0xFF102030u));
    EXPECT_FALSE(def.setSchemeColor(UMatrixDef::kForeColor, "noSuchColour"));
    EXPECT_EQ(def.getColor(UMatrixDef::kForeColor), before);
    EXPECT_FALSE(def.setSchemeColor(12, "cwCommonMvBackColor")) << "no slot 12";
    description->release();
    UIWizard::setInstance(previous);
}

TEST_F(MatrixViewTest, drawsTheCellsOfTheRowsShownFromTheTopRowBelowTheHeader) {
    view->setTopRow(15);
    const int32 top = view->getTopRow();
    EXPECT_EQ(top, 20 - view->countVisibleRows()) << "the last rows fill the view";
    view->drawSubViews(URect(FRect(0, 0, 510, 200)));
    ASSERT_FALSE(def->drawn.empty());
    EXPECT_EQ(def->drawn.front().row, top);
    EXPECT_EQ(def->drawn.front().column, 0);
    EXPECT_EQ(def->drawn.front().rect, FRect(0, 18, 30, 34));
    EXPECT_EQ(def->drawn[2].rect, FRect(210, 18, 250, 34)) << "the third column";
    EXPECT_EQ(def->drawn.back().row, 19) << "no row past the count";
    EXPECT_EQ(def->drawn.back().column, 6);
    EXPECT_EQ(def->drawn.size() % 7, 0u) << "every column of each row";
}

TEST_F(MatrixViewTest, theWheelScrollsThreeRowsAUnitWithinTheRows) {
    struct Case {
        double distance;
        int32 inverted;
        int32 axis;
        int32 top; // after the step, from row 5
    };
    const Case cases[] = {{-1, 0, 1, 8},
                          {1, 0, 1, 2},
                          {1, 1, 1, 8},
                          {5, 0, 1, 0},
                          {-100, 0, 1, 20 - 11},
                          {1e300, 0, 1, 0},
                          {std::nan(""), 0, 1, 5},
                          {-1, 0, 2, 5}};
    for (const Case& c : cases) {
        view->setTopRow(5);
        FMessage wheel(UDesktop::kWheelMessage);
        wheel.setInt(UDesktop::kWheelAxisKey, c.axis);
        wheel.setFloat(UDesktop::kWheelDistanceKey, c.distance);
        wheel.setInt(UDesktop::kWheelInvertedKey, c.inverted);
        EXPECT_EQ(view->handleMessage(&wheel), c.axis == 2 ? 0 : 1) << c.distance;
        EXPECT_EQ(view->getTopRow(), c.top) << c.distance << " axis " << c.axis;
    }
}

TEST_F(MatrixViewTest, aVerticalStepOfSeveralRowsScrollsThatManyRowsAStep) {
    const int32 row = view->getRowHeight();
    struct Case {
        int32 step; // the vertical step in pixels (0, the default, and anything below a row: one row)
        int32 top;  // after one notch down, from row 0
    };
    const Case cases[] = {{0, 3}, {row / 2, 3}, {row, 3}, {2 * row, 6}};
    for (const Case& c : cases) {
        view->setScrollSteps(0, c.step);
        view->setTopRow(0);
        FMessage wheel(UDesktop::kWheelMessage);
        wheel.setInt(UDesktop::kWheelAxisKey, 1);
        wheel.setFloat(UDesktop::kWheelDistanceKey, -1);
        view->handleMessage(&wheel);
        EXPECT_EQ(view->getTopRow(), c.top) << c.step;
    }
}

namespace {

// A look scheme that notes the column header calls it is asked for.
class HeaderNotingScheme : public UScheme {
public:
    void drawColumnHeader(UDrawDevice&, const URect& rect, int32 state, bool marked) override {
        calls.push_back("cell " + text(rect) + " state " + std::to_string(state) + (marked ? " marked" : ""));
    }
    void drawColumnHeaderText(UDrawDevice&, const URect& rect, const char16* title, bool marked) override {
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

TEST_F(MatrixViewTest, theHeaderDrawsEachColumnThroughTheSchemesColumnHeaderCalls) {
    UScheme* previous = UScheme::getDefaultScheme();
    if (previous) previous->addRef();
    auto* look = new HeaderNotingScheme;
    UScheme::setDefaultScheme(look);
    view->drawSubViews(URect(FRect(0, 0, 510, 200)));
    UScheme::setDefaultScheme(previous);
    if (previous) previous->release();

    // Each column of the port table, left to right across the header's height.
    const std::vector<std::string> expected{
        "cell 0-30x0-18 state 0",          "title 0-30x0-18 '#'",       "cell 30-210x0-18 state 0",
        "title 30-210x0-18 'Input Ports'", "cell 210-250x0-18 state 0", "title 210-250x0-18 'Use'",
        "cell 250-260x0-18 state 0",       "title 250-260x0-18 ''",     "cell 260-290x0-18 state 0",
        "title 260-290x0-18 '#'",          "cell 290-470x0-18 state 0", "title 290-470x0-18 'Output Ports'",
        "cell 470-510x0-18 state 0",       "title 470-510x0-18 'Use'"};
    EXPECT_EQ(look->calls, expected);
    look->release();
}
