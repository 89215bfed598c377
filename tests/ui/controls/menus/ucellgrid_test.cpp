// Cell grids: where the cells lie, the popup that tracks the pointer over them, and the grid menu
// that makes the chosen cell its value. The platform is scripted: each event the controller
// dispatches moves the pointer or changes the buttons.
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/controls/menus/ucellgridmenu.h"
#include "sequencer/ui/controls/menus/ucellgridview.h"
#include "sequencer/ui/controls/menus/uoptionpopup.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/plat/eventloop.h"
#include "tests/support/ui/fakeeventhandler.h"
#include "tests/support/ui/fakeplatforminfo.h"
#include "tests/support/ui/fakeplatformwindow.h"
#include "tests/support/ui/ucontrollertestclock.h"
#include "tests/ui/views/viewfixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

namespace {

// A grid that writes down the cells it draws ("5 on", "5 off") and where its window is while it
// tracks.
class JournalGrid : public UCellGridView {
public:
    JournalGrid(int16 perLine, int16 count, int16 width, int16 height, int16 orientation = 0)
        : UCellGridView(perLine, count, width, height, orientation) {}
    // The implicit copy constructor copies the journal too, so a clone starts with the cells drawn
    // so far.
    CmObject* clone() const override { return new JournalGrid(*this); }
    // Replaces the real drawing with a line in the journal. The window's frame has to be noted
    // here because the popup is gone when trackPopup returns. Drawn outside a window, the grid
    // leaves popupFrame as it was.
    void drawCell(int16 index, bool highlighted) override {
        drawn.push_back(std::to_string(index) + (highlighted ? " on" : " off"));
        if (UWindow* window = getWindow()) popupFrame = window->getFrameRect().rect;
    }
    std::vector<std::string> drawn;
    // Screen frame of the popup at the last cell drawn. It says something about a tracking run
    // only if the pointer touched at least one cell in it.
    FRect popupFrame;
};

// One scripted event: where the pointer is (screen) and which buttons are held afterwards.
struct CellGridStep {
    FPoint pointer;
    int32 buttons;
};

// Dispatches the script one step an event; the button readings a test lists come first.
class CellGridScriptedPlatform : public FakeEventHandler {
public:
    // Input is reported as pending even when the script has run out; waitAndDispatch then releases
    // the buttons instead of delivering a step.
    bool isInputPending() override { return true; }
    // Plays one step: the pointer and the buttons change together, before the tracking code looks
    // at either. When the script is empty the buttons go up, so a loop that waits for the release
    // still ends.
    void waitAndDispatch() override {
        // The count runs over the whole test, not over one case, so all the cases of a test
        // together share the 1000 events.
        if (++dispatched > 1000) std::abort(); // a loop that never ends
        if (script.empty()) {
            buttons = 0;
            return;
        }
        mouse = UPoint(script.front().pointer);
        buttons = script.front().buttons;
        script.pop_front();
    }
    // Takes the listed readings first, one a call, and then answers the state the last event left.
    // With readings {1, 0} the first call gives 1, the second 0 and later ones the value of
    // buttons. This lets a test change the buttons between two calls with no event in between.
    int32 getMouseButtons() override {
        if (readings.empty()) return buttons;
        const int32 reading = readings.front();
        readings.pop_front();
        return reading;
    }
    std::deque<CellGridStep> script;
    std::deque<int32> readings;
    int dispatched = 0;
};

// Holds what a popup needs to run without a real screen: scripted input, a test clock, a
// controller and fake platform windows. These are members, so they exist before SetUp makes the
// desktop and are destroyed after TearDown has let it go.
class CellGridTracking : public ::testing::Test {
protected:
    void SetUp() override {
        plat::open(nullptr);
        ASSERT_NE(UpdateHandler::instance(true), nullptr);
        // One monitor of 800 x 600; the popup placement cases are worked out against its right
        // edge.
        info.setMonitors({FRect(0, 0, 800, 600)});
        desktop = new UDesktop;
        platform.buttons = 1; // the press that opened the grid
    }
    // Undoes SetUp in reverse: the desktop goes while the platform layer is still open.
    void TearDown() override {
        desktop->release();
        plat::close();
    }

    CellGridScriptedPlatform platform;
    ScopedTestClock clock;
    UController controller;
    FakePlatformWindowFactory factory;
    FakePlatformInfo info;
    UDesktop* desktop = nullptr;
};

} // namespace

TEST(UCellGridLayout, placesCellsAlongRowsOrDownColumns) {
    struct Case {
        int16 orientation;
        int32 index;
        FRect cell;
    };
    const Case cases[] = {
        {0, 5, {16, 12, 32, 24}}, {1, 5, {16, 12, 32, 24}}, {0, 6, {32, 12, 48, 24}},
        {1, 6, {16, 24, 32, 36}}, {0, 0, {0, 0, 16, 12}},   {1, 3, {0, 36, 16, 48}},
        {0, 9, {16, 24, 32, 36}}, {2, 6, {32, 12, 48, 24}},
    };
    for (const Case& c : cases) {
        const UCellGridLayout layout(4, 10, 16, 12, c.orientation);
        URect cell;
        layout.getCellRect(cell, c.index);
        EXPECT_EQ(cell.rect, c.cell) << "orientation " << c.orientation << " cell " << c.index;
    }
}

// The bounds cover the cells that exist, not a full grid. Ten cells at 4 a line make 3 lines, 64 x
// 36 in rows and 48 x 48 in columns, while 3 cells at 4 a line are just 48 wide.
TEST(UCellGridLayout, boundsJoinEveryCell) {
    struct Case {
        int16 perLine;
        int16 count;
        int16 orientation;
        FRect bounds;
    };
    // A line length of 0 or less counts as 1: three cells at 0 a line stack to 16 x 36, and two
    // cells at -2 a line in columns stand side by side, 32 x 12. No cells at all give an empty
    // rectangle.
    const Case cases[] = {
        {4, 10, 0, {0, 0, 64, 36}}, {4, 10, 1, {0, 0, 48, 48}}, {4, 0, 0, {0, 0, 0, 0}},
        {4, 3, 0, {0, 0, 48, 12}},  {0, 3, 0, {0, 0, 16, 36}},  {-2, 2, 1, {0, 0, 32, 12}},
    };
    for (const Case& c : cases) {
        const UCellGridLayout layout(c.perLine, c.count, 16, 12, c.orientation);
        URect bounds;
        layout.getBounds(bounds);
        EXPECT_EQ(bounds.rect, c.bounds) << c.perLine << " per line, " << c.count << " cells";
    }
    UCellGridLayout emptied(4, 10, 16, 12, 0);
    // Set after construction, so nothing the constructor does to its arguments can help.
    // getCellRect itself has to cope with 0 where it would otherwise divide by it. With one cell a
    // line, index 2 is row 2, from 24 to 36.
    emptied.cellsPerLine = 0;
    URect cell;
    emptied.getCellRect(cell, 2);
    EXPECT_EQ(cell.rect, FRect(0, 24, 16, 36)) << "a line of no cells holds one";
}

TEST(UCellGridView, itsFrameIsTheUnionOfItsCellsAndDrawShowsEveryCellPlain) {
    // Six cells at 4 a line leave the second line half empty. The frame is still the full 40 x 16,
    // so it contains places where there is no cell.
    JournalGrid grid(4, 6, 10, 8);
    EXPECT_EQ(grid.getFrameRect().rect, FRect(0, 0, 40, 16));
    EXPECT_EQ(grid.getClientWidth(), 40);
    EXPECT_EQ(grid.getClientHeight(), 16);
    grid.draw(URect(FRect(0, 0, 40, 16)));
    EXPECT_EQ(grid.drawn, (std::vector<std::string>{"0 off", "1 off", "2 off", "3 off", "4 off", "5 off"}));
    struct Case {
        FPoint where;
        int32 cell;
    };
    // (10, 8) is column 1, row 1, so cell 5. (25, 12) would be cell 6, inside the frame but past
    // the last cell, and gives -1. Right edges do not belong to a cell: x 39 is still cell 3, x 40
    // is outside.
    const Case cases[] = {{{0, 0}, 0},    {{39, 7}, 3},  {{10, 8}, 5},
                          {{25, 12}, -1}, {{40, 0}, -1}, {{-1, 3}, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(grid.findCell(UPoint(c.where)), c.cell) << c.where.x << ", " << c.where.y;
}

// A cell is drawn when the highlight enters or leaves it, not at each event. The cell still
// highlighted at the end is answered without being drawn plain again, which is why the first case
// ends with "6 on".
TEST_F(CellGridTracking, highlightsTheCellUnderThePointerAndAnswersItWhenTheButtonGoesUp) {
    struct Case {
        const char* name;
        std::vector<CellGridStep> script;
        // The cell index, or -1 for none. In the first case (145, 65) is 45 right of and 15 below
        // the popup's corner, so column 2, row 1: cell 6. Any change of the buttons ends the
        // tracking, not just a release: going from 1 to 5 over (165, 75) answers cell 11.
        int32 chosen;
        std::vector<std::string> drawn;
    };
    // The grid pops up at (100, 50): cell i of the 4 x 3 grid of 20 x 10 cells lies at
    // (100 + 20 (i mod 4), 50 + 10 (i div 4)).
    const Case cases[] = {
        {"moves over two cells",
         {{{105, 55}, 1}, {{145, 65}, 1}, {{145, 65}, 0}},
         6,
         {"0 on", "0 off", "6 on"}},
        {"staying on a cell draws it once", {{{125, 55}, 1}, {{126, 57}, 1}, {{127, 58}, 0}}, 1, {"1 on"}},
        {"released outside the cells",
         {{{105, 55}, 1}, {{300, 300}, 1}, {{300, 300}, 0}},
         -1,
         {"0 on", "0 off"}},
        {"a press of another button ends it", {{{165, 75}, 1}, {{165, 75}, 5}}, 11, {"11 on"}},
        {"never over a cell", {{{90, 40}, 1}, {{90, 40}, 0}}, -1, {}},
    };
    for (const Case& c : cases) {
        auto* grid = new JournalGrid(4, 12, 20, 10);
        platform.script.assign(c.script.begin(), c.script.end());
        // The case before ended with other buttons, so the press has to be put back before each
        // tracking run.
        platform.buttons = 1;
        // The list of sleeps is static and would still hold the sleep of the case before.
        TestClock::sleeps.clear();
        EXPECT_EQ(grid->trackPopup(UPoint(100, 50)), c.chosen) << c.name;
        EXPECT_EQ(grid->drawn, c.drawn) << c.name;
        EXPECT_EQ(TestClock::sleeps, std::vector<int32>{100}) << c.name << ": the press settles first";
        EXPECT_EQ(grid->getParent(), nullptr) << c.name << ": the popup is gone";
        // While tracking, the popup holds the grid as its content. A count of 1 shows that just
        // the test's own reference is left, so the release below frees the grid.
        EXPECT_EQ(grid->getRefCount(), 1) << c.name << ": the popup gave its reference back";
        grid->release();
    }
}

TEST_F(CellGridTracking, buttonsChangingBeforeTheFirstEventSkipTheTracking) {
    auto* grid = new JournalGrid(4, 12, 20, 10);
    // The first reading sees the button down, the second sees it up, before anything was
    // dispatched. The scripted step over cell 0 must stay unused, which the count of 0 dispatched
    // events shows.
    platform.readings = {1, 0};
    platform.script = {{{105, 55}, 1}};
    EXPECT_EQ(grid->trackPopup(UPoint(100, 50)), -1);
    EXPECT_TRUE(grid->drawn.empty());
    EXPECT_EQ(platform.dispatched, 0);
    grid->release();
}

TEST_F(CellGridTracking, aPopupThatCannotOpenChoosesNothingAndLetsTheGridGo) {
    auto* grid = new JournalGrid(4, 12, 20, 10);
    // Makes the window factory refuse, so the popup gets no platform window.
    factory.refuse = true;
    // This script would choose cell 0 if the tracking ran, so the -1 below shows that it did not
    // start.
    platform.script = {{{105, 55}, 1}, {{105, 55}, 0}};
    EXPECT_EQ(grid->trackPopup(UPoint(100, 50)), -1);
    EXPECT_TRUE(grid->drawn.empty());
    EXPECT_EQ(grid->getParent(), nullptr);
    EXPECT_EQ(grid->getRefCount(), 1);
    factory.refuse = false;
    grid->release();
}

// The popup is shifted left just as far as it needs to be. The 4 x 3 grid is 80 x 30, so at x 780
// it would end at 860 and moves to 800 - 80 = 720. At (790, 500) its bottom is 530, still on the
// screen, and y stays. A popup 1000 wide cannot fit, so it keeps its place at 30.
TEST_F(CellGridTracking, thePopupMovesInsideTheScreenWhenItFits) {
    struct Case {
        const char* name;
        FPoint at;
        int16 perLine;
        int16 count;
        FRect popup;
    };
    const Case cases[] = {
        {"inside", {100, 50}, 4, 12, {100, 50, 180, 80}},
        {"at the right edge", {780, 50}, 4, 12, {720, 50, 800, 80}},
        {"below and right", {790, 500}, 4, 12, {720, 500, 800, 530}},
        {"wider than the screen", {30, 50}, 50, 50, {30, 50, 30 + 50 * 20, 60}},
    };
    for (const Case& c : cases) {
        auto* grid = new JournalGrid(c.perLine, c.count, 20, 10);
        // The pointer is derived from the expected frame. If the popup opened elsewhere, the
        // pointer could miss cell 0, and both the answer and the noted frame would be wrong.
        const FRect& popup = c.popup;
        // The pointer over the popup's first cell, then released.
        platform.script = {{{popup.left + 1, popup.top + 1}, 1}, {{popup.left + 1, popup.top + 1}, 0}};
        EXPECT_EQ(grid->trackPopup(UPoint(c.at)), 0) << c.name;
        EXPECT_EQ(grid->popupFrame, c.popup) << c.name;
        grid->release();
    }
}

namespace {

// Adds an open window at (100, 100) for the menu to stand in. The base class is set up first and
// torn down last, because the window needs the desktop for its whole life.
class CellGridMenuTest : public CellGridTracking {
protected:
    void SetUp() override {
        CellGridTracking::SetUp();
        window = new TestWindow(FRect(100, 100, 500, 400));
        ASSERT_TRUE(window->open());
    }
    void TearDown() override {
        // The test window has no platform window: its close leaves it to the test's reference.
        window->close();
        window->release();
        CellGridTracking::TearDown();
    }
    TestWindow* window = nullptr;
};

} // namespace

TEST_F(CellGridMenuTest, theCellChosenBecomesTheValueAndOutsideNothingChanges) {
    auto* grid = new JournalGrid(4, 12, 20, 10);
    // The range given here is wider than the grid on purpose: the menu must cut it down to 0 to 11
    // for the 12 cells.
    auto* value = new UIntValue(0, 100);
    // A start value that no case chooses, so that choosing cell 5 is a real change and sends a
    // message.
    value->setValue(3);
    // The loop counts messages right after the click, so dependents have to be told as part of the
    // change and not at some later update.
    value->setImmediateNotification(true);
    ViewChangeRecorder dependent;
    value->addDependent(&dependent);
    auto* menu = new UCellGridMenu(URect(FRect(10, 20, 90, 38)), u"Colour", grid, value);
    window->addSubView(menu);
    EXPECT_EQ(value->getMin(), 0);
    EXPECT_EQ(value->getMax(), 11) << "the range is the cell indexes";
    // One reference is the test's, the other the menu's. The test's goes at the end, and the menu,
    // which belongs to the window, is left to the window.
    EXPECT_EQ(grid->getRefCount(), 2) << "the menu keeps the grid";

    // The grid pops up under the menu's top edge: client (0, 18) is screen (110, 138).
    struct Case {
        const char* name;
        // Screen position, held for a press and then a release. (135, 150) is (25, 12) from the
        // grid's corner, so column 1, row 1: cell 5. (111, 139) is (1, 1) from it, cell 0.
        FPoint pointer;
        int32 value;
        size_t changes;
    };
    const Case cases[] = {
        {"cell 5", {135, 150}, 5, 1},
        {"outside", {400, 300}, 5, 0},
        {"cell 0", {111, 139}, 0, 1},
    };
    for (const Case& c : cases) {
        dependent.messages.clear();
        // Two steps at the same place: the first highlights the cell, the second lets the button
        // go there.
        platform.script = {{c.pointer, 1}, {c.pointer, 0}};
        platform.buttons = 1;
        EXPECT_TRUE(menu->onMouseDown(UPoint(5, 5))) << c.name;
        EXPECT_EQ(grid->popupFrame.left, 110) << c.name;
        EXPECT_EQ(grid->popupFrame.top, 138) << c.name;
        EXPECT_EQ(value->getValue(), c.value) << c.name;
        EXPECT_EQ(dependent.messages.size(), c.changes) << c.name;
    }
    // The recorder lives on the stack, while the menu may keep the value alive beyond this test's
    // body. It must be off the value's list before it goes out of scope.
    value->removeDependent(&dependent);
    value->release();
    grid->release();
}

namespace {

// Counts the calls of openPopup and gives a set answer in place of opening anything, so the test
// sees just the decision onMouseDown makes.
class CountingPopup : public UOptionPopup {
public:
    CountingPopup(UValue* value) : UOptionPopup(URect(FRect(0, 0, 40, 18)), 0, value, nullptr, 0) {}
    CmObject* clone() const override { return new CountingPopup(*this); }
    bool openPopup() override {
        ++opened;
        return answer;
    }
    int opened = 0;
    bool answer = false;
};

} // namespace

TEST(UOptionPopup, opensThePopupOnlyForAnEnabledValue) {
    auto* value = new UIntValue(0, 10);
    CountingPopup popup(value);
    // answer is false, so this false can come only from openPopup being called and its result
    // being passed on.
    EXPECT_FALSE(popup.onMouseDown(UPoint(3, 3))) << "the popup's answer";
    EXPECT_EQ(popup.opened, 1);
    value->plugSetEnabled(false);
    // openPopup would answer false here too, so true shows that the click was taken before it was
    // reached.
    EXPECT_TRUE(popup.onMouseDown(UPoint(3, 3))) << "taken without a popup";
    EXPECT_EQ(popup.opened, 1);
    value->release();
}
