// The popup lists over a test matrix: the highlight following the pointer, Return choosing the
// current cell, Escape and a click outside cancelling, a release outside keeping the popup open,
// the scroll speed by the distance below the list (on the test clock), the listener's messages,
// a second run refused while one runs, and the list view given back to its owner afterwards.
#include "sequencer/ui/trees/window/upopuplisttracker.h"

#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/lists/umatrixdef.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/trees/window/gtreerow.h"
#include "sequencer/ui/trees/window/gtreeview.h"
#include "sequencer/ui/trees/window/gtreeviewer.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/popups/uoptionmenu.h"
#include "tests/support/ui/fakeeventhandler.h"
#include "tests/support/ui/scopeddefaultscheme.h"
#include "tests/support/ui/treefixture.h"
#include "tests/support/ui/ucontrollertestclock.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Height of a list row in pixels. The fixture's list shows 8 of them, 128 pixels, and the pointer
// positions in the tests are worked out from this number.
constexpr int32 kListRowHeight = 16;

// Stands in for the platform's event loop. While a popup's run() waits for events it calls
// waitAndDispatch, and the test's onDispatch then plays the user on the open popup. That is how a
// test feeds input to a call that returns only when the popup has ended.
class PopupListDispatch : public FakeEventHandler {
public:
    void waitAndDispatch() override {
        ++dispatched;
        if (ui) ui->idle();
        // getRunning() is null outside a run, and a popup can still be registered with its window
        // already closed, so both are checked before the test's input goes in.
        if (onDispatch && UPopupListTracker::getRunning() && UPopupListTracker::getRunning()->isWindowOpen())
            onDispatch(UPopupListTracker::getRunning());
        // A rule that never ends the loop ends the test instead.
        if (dispatched > 200 && UPopupListTracker::getRunning()) UPopupListTracker::getRunning()->close();
    }
    // Called again on each pass for as long as the popup stays open. A callback that leaves it
    // open is therefore repeated, and whatever it records is recorded again.
    std::function<void(UPopupListWindow*)> onDispatch;
    // Counts passes over the whole test and is not set back between runs, so the cases of one
    // table share the limit of 200.
    int dispatched = 0;
    UController* ui = nullptr;
};

// Records the messages it hears, with whether the window and owner attributes were there.
class ListListener : public CmObject {
public:
    CmObject* clone() const override { return nullptr; }
    int32 handleMessage(FMessage* message) override {
        std::string heard = message->getID();
        if (message->getObject(UPopupListTracker::kWindowAttribute)) heard += " +window";
        if (message->getObject(UPopupListTracker::kOwnerAttribute)) heard += " +owner";
        messages.push_back(heard);
        return 1;
    }
    std::vector<std::string> messages;
};

// Builds a matrix list, an owner control and a tracker for each test. The members are constructed
// in declared order and destroyed in reverse, so the platform handler outlives the controller it
// points to, and TearDown runs while all of them still exist.
class PopupListTest : public ::testing::Test {
protected:
    void SetUp() override {
        FMessenger::connectToIdle();
        platform.ui = &ui;
        // Parks the pointer far from every position the tests use, so the highlight comes from the
        // moves a test makes itself.
        platform.mouse = UPoint(5000, 5000);
        auto* columns = new UColumnList(0);
        columns->addColumn(160, u"Name", 160, UColumnList::kUntranslated);
        matrix = new UMatrixView(URect(FRect(0, 0, 160, 8 * kListRowHeight)), UMatrixView::kMatrixSelect,
                                 new UMatrixDef, columns);
        matrix->setRowHeight(kListRowHeight);
        // 40 rows of 16 pixels make 640 pixels in a view 128 high, which leaves the scroll test
        // room to move.
        matrix->setRowCount(40);
        control = new UView(URect(FRect(0, 0, 80, 20)), nullptr);
        tracker = new UMatrixPopupList(matrix, control);
    }
    // The tracker goes first because it was built on the matrix and the control. Those two are
    // reference counted and only give back the fixture's own reference.
    void TearDown() override {
        delete tracker;
        control->release();
        matrix->release();
    }
    // The centre of a row in the popup's coordinates (the list fills the popup).
    static UPoint rowPoint(int32 row) { return UPoint(40, row * kListRowHeight + kListRowHeight / 2); }

    ScopedDefaultScheme scheme;
    PopupListDispatch platform;
    ScopedTestClock clock;
    UController ui;
    FakePlatformWindowFactory factory;
    UMatrixView* matrix = nullptr;
    UView* control = nullptr;
    UMatrixPopupList* tracker = nullptr;
};

// Each case makes the same two moves and differs only in how the popup ends, so the row and the
// answer can be compared directly. run() blocks until the callback's last input closes the popup.
TEST_F(PopupListTest, theHighlightFollowsThePointerAndTheKeysChooseOrCancel) {
    struct Case {
        const char* what;
        uint8 key;   // the key that ends it, 0: a click outside
        bool chosen; // run's answer
        int32 row;   // the row afterwards
    };
    const Case cases[] = {
        {"Return chooses the highlighted row", UKeyCode::kReturn, true, 4},
        {"Enter as well", UKeyCode::kEnter, true, 4},
        {"Escape chooses nothing, the row stays the last highlighted", UKeyCode::kEscape, false, 4},
        {"a click outside chooses nothing", 0, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The matrix is shared by the cases, so the highlight left by the previous one has to go
        // first.
        matrix->deselectAll();
        std::vector<int32> selectedAfterMoves;
        platform.onDispatch = [&](UPopupListWindow* popup) {
            // rowPoint(2) is y = 2 * 16 + 8 = 40, the middle of the third row; rowPoint(4) below
            // is y = 72.
            popup->onMouseMove(rowPoint(2));
            selectedAfterMoves.push_back(matrix->getFirstSelectedRow());
            popup->onMouseMove(rowPoint(4));
            selectedAfterMoves.push_back(matrix->getFirstSelectedRow());
            selectedAfterMoves.push_back(matrix->countSelectedRows());
            if (c.key) {
                UKeyCode key;
                key.virtualKey = c.key;
                popup->onKeyDown(key);
            } else {
                // The list is 160 by 128 pixels, so this point lies outside it on both axes.
                popup->onMouseDown(UPoint(400, 400));
            }
        };
        // No cell has the index -7, so the checks below show that run() fills in row and column
        // even when it answers false.
        int32 row = -7, column = -7;
        EXPECT_EQ(tracker->run(UPoint(100, 100), row, column, 0), c.chosen);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(column, 0);
        // Rows 2 and 4 after the two moves, then a count of 1. Exactly three entries also means
        // the callback ran once, so the key or click ended the popup at its first try.
        EXPECT_EQ(selectedAfterMoves, (std::vector<int32>{2, 4, 1})) << "one highlighted row at a time";
        EXPECT_EQ(UPopupListTracker::getRunning(), nullptr);
    }
}

// Both releases happen in one pass. The first is beside the list, at x = 300 against a width of
// 160, though its y = 20 is level with row 1. The second is on row 3, and the answer is 3 although
// row 1 was the last one moved to: the release chooses by its own position.
TEST_F(PopupListTest, aReleaseOutsideKeepsThePopupOpenAndOneInsideChooses) {
    std::vector<bool> openAfterRelease;
    platform.onDispatch = [&](UPopupListWindow* popup) {
        popup->onMouseMove(rowPoint(1));
        popup->releaseAt(UPoint(300, 20));
        openAfterRelease.push_back(popup->isWindowOpen());
        popup->releaseAt(rowPoint(3));
        openAfterRelease.push_back(popup->isWindowOpen());
    };
    int32 row = -1, column = -1;
    EXPECT_TRUE(tracker->run(UPoint(100, 100), row, column, 0));
    EXPECT_EQ(openAfterRelease, (std::vector<bool>{true, false}));
    EXPECT_EQ(row, 3);
}

TEST_F(PopupListTest, holdingBelowTheListScrollsFasterTheFartherAway) {
    struct Interval {
        int32 distance;
        int32 ms;
    };
    // The wait between two scroll steps shrinks from 105 ms at 1 pixel to 5 ms at 100 pixels, and
    // 200 pixels gives the same 5 ms, so distance stops mattering there.
    const Interval table[] = {{100, 5}, {10, 90}, {1, 105}, {50, 30}, {200, 5}};
    for (const Interval& i : table) {
        SCOPED_TRACE(i.distance);
        EXPECT_EQ(UPopupListWindow::scrollInterval(i.distance), i.ms);
    }

    struct Case {
        int32 below; // pixels below the list's bottom edge
        uint32 span; // ms of test clock walked in 1 ms steps
        int32 steps; // scroll steps taken
    };
    // The first step comes at once and the others follow one per interval. At 100 pixels the
    // interval is 5 ms, so 20 ms give steps at 0, 5, 10, 15 and 20, five in all. At 10 pixels it
    // is 90 ms, so 180 ms give steps at 0, 90 and 180.
    const Case cases[] = {{100, 20, 5}, {10, 180, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.below);
        std::vector<int32> positions;
        platform.onDispatch = [&](UPopupListWindow* popup) {
            UScrollView* scroll = popup->getAutoScrollView();
            // A failing ASSERT only leaves this lambda. The popup then stays open, and the pass
            // limit in waitAndDispatch ends the run.
            ASSERT_EQ(scroll, matrix) << "the matrix view scrolls itself";
            // The second case would otherwise start from where the first one scrolled to.
            scroll->setVScrollPos(0);
            // 8 * 16 - 1 = 127 is the list's last pixel row, so a distance of 10 gives y = 137 and
            // 100 gives y = 227.
            const UPoint below(40, 8 * kListRowHeight - 1 + c.below);
            int32 changes = 0;
            int32 last = scroll->getVScrollPos();
            for (uint32 t = 0; t <= c.span; ++t) {
                // The time is handed to trackStep as an argument, so the walk needs no real
                // waiting. The loop includes t = c.span, which is when the last expected step
                // falls due.
                popup->trackStep(below, TestClock::now + t);
                if (scroll->getVScrollPos() != last) ++changes;
                last = scroll->getVScrollPos();
            }
            positions.push_back(changes);
            popup->close();
        };
        int32 row = -1, column = -1;
        tracker->run(UPoint(100, 100), row, column, 0);
        // One entry is expected because the callback closes the popup itself and so runs once.
        EXPECT_EQ(positions, std::vector<int32>{c.steps});
    }
}

TEST_F(PopupListTest, aSecondRunIsRefusedAndTheListenerHearsOpenAndClose) {
    SharedPtr<ListListener> listener = SharedPtr<ListListener>::adopt(new ListListener);
    tracker->setListener(listener);
    // Starts as true so that only a refused second run can turn it false.
    bool second = true;
    platform.onDispatch = [&](UPopupListWindow* popup) {
        // The second list runs from inside the first one's callback, the moment at which the first
        // is still running. It has a matrix of its own, so the refusal cannot come from the two
        // sharing a view.
        auto* otherMatrix =
            new UMatrixView(URect(FRect(0, 0, 50, 50)), 0, new UMatrixDef, new UColumnList(0));
        UMatrixPopupList other(otherMatrix, nullptr);
        int32 r = -1, col = -1;
        second = other.run(UPoint(0, 0), r, col, 0);
        otherMatrix->release();
        popup->close();
    };
    int32 row = -1, column = -1;
    EXPECT_FALSE(tracker->run(UPoint(100, 100), row, column, 0));
    EXPECT_FALSE(second) << "only one popup list at a time";
    // The close message carries the window but no owner, and the messages must arrive in this
    // order.
    EXPECT_EQ(listener->messages,
              (std::vector<std::string>{"Before Open +window +owner", "Before Close +window"}));
}

TEST_F(PopupListTest, theListViewGoesBackToItsOwnerWithItsFrame) {
    auto* owner = new UView(URect(FRect(0, 0, 400, 400)), nullptr);
    // This reference is for the owner. Releasing the owner at the end then leaves the fixture's
    // own reference for TearDown.
    matrix->addRef();
    ASSERT_TRUE(owner->addSubView(matrix));
    // A frame away from the origin, so a list put back at 0, 0 instead of its old place would be
    // noticed.
    matrix->setSize(URect(FRect(10, 20, 170, 20 + 8 * kListRowHeight)), false);
    bool inPopup = false;
    platform.onDispatch = [&](UPopupListWindow* popup) {
        // Read during the run, because the view is in the popup's window only until run() returns.
        inPopup = matrix->getWindow() == popup;
        popup->close();
    };
    int32 row = -1, column = -1;
    tracker->run(UPoint(100, 100), row, column, 0);
    EXPECT_TRUE(inPopup);
    EXPECT_EQ(matrix->getParent(), owner);
    EXPECT_EQ(matrix->getFrameRect().rect, FRect(10, 20, 170, 20 + 8 * kListRowHeight));
    owner->release();
}

// Here the popup is opened by the menu instead of the fixture's tracker. onMouseDown runs it to
// its end before returning, so the value can be read straight afterwards.
TEST_F(PopupListTest, anOptionMenuInTheListStyleChoosesFromAPopupList) {
    struct Case {
        const char* what;
        uint8 key;
        int32 value; // afterwards; the value starts at 12
    };
    const Case cases[] = {
        {"Return on the fourth row", UKeyCode::kReturn, 13},
        {"Escape leaves the value", UKeyCode::kEscape, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The range 10 to 14 gives five rows, with value 12 on row 2 and value 13 on row 3.
        auto* value = new UIntValue(10, 14);
        value->setValue(12);
        auto* menu = new UOptionMenu(URect(FRect(0, 0, 80, 20)), UOptionMenu::kListPopup, value, nullptr, 0);
        // Drops the test's reference; the value is reached through the menu from here on.
        value->release();
        int32 highlightedOnOpen = -2;
        int32 rows = 0;
        platform.onDispatch = [&](UPopupListWindow* popup) {
            // The menu makes its own list, so the test has to take it from the popup, where it is
            // the first subview.
            auto* list = static_cast<UMatrixView*>(popup->getSubViewAt(0));
            highlightedOnOpen = list->getFirstSelectedRow();
            rows = list->getRowCount();
            // Two pixels into the fourth row, using this list's own row height and not the
            // fixture's 16.
            popup->onMouseMove(UPoint(5, 3 * list->getRowHeight() + 2));
            UKeyCode key;
            key.virtualKey = c.key;
            popup->onKeyDown(key);
        };
        EXPECT_TRUE(menu->onMouseDown(UPoint(2, 2)));
        EXPECT_EQ(rows, 5) << "one row per choice";
        EXPECT_EQ(highlightedOnOpen, 2) << "the current choice";
        EXPECT_EQ(menu->getValue()->getValue(), c.value);
        menu->release();
    }
}

// In a tree popup the highlight and the choice are separate: moving the pointer selects rows,
// while Return takes the entry the informer has marked as drop target. The first case shows it,
// ending on row 2 with row 3 highlighted.
TEST_F(PopupListTest, aTreePopupListHighlightsRowsAndChoosesTheMarkedEntry) {
    FixtureTree fixture;
    auto* view =
        new GTreeView(URect(FRect(0, 0, 160, 160)), fixture.informer, GTreeViewerBase::kHideRoot, 0x802, 16);
    GTreeViewerBase* viewer = view->getViewer();
    const int32 rowHeight = viewer->getRowHeight();
    struct Case {
        const char* what;
        GTreeEntry* marked; // the informer's drop target; none: Return is ignored
        bool chosen;
        int32 row;
    };
    const Case cases[] = {
        {"Return chooses the marked entry's row", fixture.snare, true, 2},
        {"without a marked entry Return is ignored, Escape ends it", nullptr, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Hides the fixture's matrix tracker of the same name. Each case gets a new one over the
        // same tree view.
        UTreePopupList tracker(view, control);
        fixture.informer->setDropTarget(c.marked);
        std::vector<bool> selected;
        bool openAfterReturn = false;
        platform.onDispatch = [&](UPopupListWindow* popup) {
            UPoint origin;
            // Popup input is in window coordinates, so the viewer's offset in the window is added
            // to each row position.
            viewer->getWindowOffset(origin);
            // With the root hidden, row 1 is kick and row 3, the next move, is keys.
            popup->onMouseMove(UPoint(origin.x + 40, origin.y + rowHeight + rowHeight / 2));
            selected.push_back(viewer->isSelected(fixture.kick));
            popup->onMouseMove(UPoint(origin.x + 40, origin.y + 3 * rowHeight + rowHeight / 2));
            selected.push_back(viewer->isSelected(fixture.kick));
            selected.push_back(viewer->isSelected(fixture.keys));
            UKeyCode key;
            key.virtualKey = UKeyCode::kReturn;
            popup->onKeyDown(key);
            openAfterReturn = popup->isWindowOpen();
            key.virtualKey = UKeyCode::kEscape;
            // Only the case without a marked entry gets here with the popup open; its row is then
            // 3, the last highlighted.
            if (popup->isWindowOpen()) popup->onKeyDown(key);
        };
        int32 row = -1, column = -1;
        EXPECT_EQ(tracker.run(UPoint(100, 100), row, column, 0), c.chosen);
        EXPECT_EQ(selected, (std::vector<bool>{true, false, true}));
        EXPECT_EQ(openAfterReturn, !c.chosen);
        EXPECT_EQ(row, c.row);
    }
    fixture.informer->setDropTarget(nullptr);

    // A press on an expand box goes to the tree itself: the folder opens, the popup stays.
    UTreePopupList tracker(view, control);
    bool expanded = false;
    bool open = false;
    platform.onDispatch = [&](UPopupListWindow* popup) {
        GTreeRow keys;
        keys.entry = fixture.keys;
        // locate() finds the entry's row and depth, which the expander rectangle below is computed
        // from. Without them there is nothing to press, and the pass limit ends the run.
        if (!viewer->locate(keys)) return;
        URect box;
        static_cast<GTreeViewer*>(viewer)->getExpanderRect(keys.depth, viewer->getRowTop(keys.row), box);
        UPoint origin;
        viewer->getWindowOffset(origin);
        // The box is relative to the viewer, so its centre is shifted by the viewer's offset.
        popup->onMouseDown(UPoint(origin.x + (box.rect.left + box.rect.right) / 2,
                                  origin.y + (box.rect.top + box.rect.bottom) / 2));
        expanded = fixture.keys->isExpanded();
        open = popup->isWindowOpen();
        // The press left the popup open, so the test has to end it, and run() answers false.
        popup->close();
    };
    int32 row = -1, column = -1;
    EXPECT_FALSE(tracker.run(UPoint(100, 100), row, column, 0));
    EXPECT_TRUE(expanded);
    EXPECT_TRUE(open);
    view->release();
}

} // namespace
