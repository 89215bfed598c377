// A column header on a real X server, used with the pointer from a second connection as a user
// would: a click on a header sorts by it and a second click flips the direction; dragging a right
// edge resizes the column, never below its minimum width; dragging a movable header moves the
// column, and a drag across a column that cannot move changes nothing. A picture of the sorted,
// resized header is kept as columnheader-sorted.png in <build>/test-artefacts/ui.
#include "tests/win/x11/programloop.h"
#include "tests/win/x11/typedwindow.h"
#include "tests/win/x11/x11fixture.h"

#include "tests/support/windowpicture.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/controls/lists/ucolumnview.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/win/events/modality.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/window.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using seamtest::TypedWindow;

std::vector<int32> shownOrder(const UColumnList& list) {
    std::vector<int32> ids;
    for (int32 i = 0; i < list.getColumnCount(); ++i) ids.push_back(list.getColumn(i)->getNumber());
    return ids;
}

// Runs a step of a script on every idle step, also inside the header's mouse loops.
class IdleScript : public CmObject {
public:
    int32 handleMessage(FMessage* message) override {
        if (message && message->isMessage("Idle") && step) step();
        return 0;
    }
    std::function<void()> step;
};

class ColumnHeaderX11 : public seamtest::X11Test {
protected:
    void SetUp() override {
        seamtest::X11Test::SetUp();
        if (IsSkipped()) return;
        ModalWindowStack::reset();
        scheme = new UScheme;
        UScheme::setDefaultScheme(scheme);
        controller = new UController(1);
        window = new TypedWindow(UWindow::kDocument, 0, FRect(100, 100, 420, 200));
        ASSERT_TRUE(window->open());
        window->addRef();
        list = new UColumnList(UColumnList::kMoveColumns | UColumnList::kSizeColumns |
                               UColumnList::kSortColumns | UColumnList::kHideColumns);
        list->addColumn(80, u"Name", 40);
        list->addColumn(70, u"Size", 30);
        list->addColumn(90, u"Date", 30);
        header = new UColumnView(URect(FRect(10, 10, 310, 30)), list, nullptr);
        window->addSubView(header);
        ASSERT_TRUE(pump([this] { return window->draws > 0; })) << "the window was never painted";
        hwnd = seamtest::handleOf(window);
        ASSERT_NE(hwnd, 0u);
        settle(150);
    }
    void TearDown() override {
        if (window && window->isWindowOpen()) window->close();
        if (controller) {
            controller->idle(false);
            delete controller;
        }
        if (window) window->release();
        if (list) list->release();
        if (scheme) {
            UScheme::setDefaultScheme(nullptr);
            scheme->release();
        }
        ModalWindowStack::reset();
        seamtest::X11Test::TearDown();
    }

    bool pump(const std::function<bool()>& pred, uint32 timeoutMs = 2000) {
        return seamtest::pumpProgramLoop(pred, timeoutMs);
    }
    void settle(uint32 ms = 80) {
        const uint32 end = plat::getTickCount() + ms;
        pump([end] { return static_cast<int32>(plat::getTickCount() - end) >= 0; }, ms + 100);
    }
    UPoint screenOf(int32 x) {
        UPoint p(x, 10);
        header->clientToScreen(p);
        return p;
    }
    void moveOver(int32 x) {
        const UPoint p = screenOf(x);
        moveMouse(p.x, p.y);
        settle(40);
    }
    // Press at x, move through the path, release. The header's loops run inside the press, so
    // the moves and the release are made from the idle steps those loops run.
    void dragAlong(int32 x, const std::vector<int32>& path) {
        moveOver(x);
        auto* script = new IdleScript;
        int32 steps = 0;
        bool released = false;
        script->step = [&] {
            ++steps;
            if (released || steps % 3 != 0) return;
            const size_t next = size_t(steps / 3 - 1);
            if (next < path.size()) {
                const UPoint p = screenOf(path[next]);
                moveMouse(p.x, p.y);
            } else {
                button(1, false);
                released = true;
            }
        };
        controller->addIdleListener(script);
        button(1, true);
        EXPECT_TRUE(pump([&] { return released; }, 4000)) << "the press was never let go";
        controller->removeIdleListener(script);
        script->release();
        settle(120);
    }

    UScheme* scheme = nullptr;
    UController* controller = nullptr;
    TypedWindow* window = nullptr;
    UColumnList* list = nullptr;
    UColumnView* header = nullptr;
    plat::HWnd hwnd = 0;
};

} // namespace

TEST_F(ColumnHeaderX11, aClickSortsAndASecondClickFlipsTheMarker) {
    list->setSortingColumn(0);
    dragAlong(110, {});
    EXPECT_EQ(list->getSortingColumn(), 1);
    EXPECT_EQ(list->getFlags() & UColumnList::kDescending, 0);
    dragAlong(110, {});
    EXPECT_NE(list->getFlags() & UColumnList::kDescending, 0) << "the second click flips the direction";
    dragAlong(40, {});
    EXPECT_EQ(list->getSortingColumn(), 0);
    EXPECT_EQ(list->getFlags() & UColumnList::kDescending, 0);
}

TEST_F(ColumnHeaderX11, draggingARightEdgeResizesButNeverBelowTheMinimum) {
    dragAlong(150, {170, 190});
    EXPECT_EQ(list->findColumn(1)->getWidth(), 110);
    dragAlong(190, {120, 90, 60});
    EXPECT_EQ(list->findColumn(1)->getWidth(), 30) << "the minimum width holds";
    // "Size" now spans 80 to 110: a click inside it sorts by it.
    dragAlong(95, {});
    EXPECT_EQ(list->getSortingColumn(), 1);
    settle(100);
    std::string error;
    const std::string picture = saveWindowPicture(hwnd, SEQ_UI_ARTEFACTS_DIR, "columnheader-sorted", &error);
    EXPECT_FALSE(picture.empty()) << error;
}

TEST_F(ColumnHeaderX11, draggingAHeaderMovesTheColumnButNotAcrossOneThatCannotMove) {
    dragAlong(30, {60, 120, 200, 230});
    EXPECT_EQ(shownOrder(*list), (std::vector<int32>{1, 2, 0}));
    list->findColumn(2)->setFlag(UColumn::kMovable, false);
    // "Size" is now first; dragging it past "Date" is refused.
    dragAlong(30, {60, 120, 200, 230});
    EXPECT_EQ(shownOrder(*list), (std::vector<int32>{1, 2, 0}));
}
