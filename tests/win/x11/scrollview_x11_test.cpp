// A scroll view on a real X server, scrolled by the user from a second connection: a client of
// 1000 rows moves by the wheel (Shift for the horizontal position), by a middle-button hand drag
// (under the "movehand" cursor, between "WillScroll" and "ScrollDone"), by Page Down and Page Up
// and by a make-visible request, and what the server then shows is the rows the position names:
// moved pixels and the repainted strip agree. A held drag 10 pixels from the bottom edge
// scrolls the rows up every 25 ms through the edge scroller. The bar's arrows and track step the
// rows by a line and a page. A picture of the view showing row
// 500 is kept as scrollview-row500.png in <build>/test-artefacts/ui.
#include "tests/win/x11/programloop.h"
#include "tests/win/x11/typedwindow.h"
#include "tests/win/x11/x11fixture.h"
#include "tests/win/x11/x11readback.h"

#include "tests/support/windowpicture.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/ucursor.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/values/controllers/fcontroller.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/scroll/uscroller.h"
#include "sequencer/ui/window/scroll/uscrollview.h"
#include "sequencer/win/events/modality.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/window.h"

#include <X11/keysym.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using seamtest::TypedWindow;

constexpr int32 kRows = 1000;
constexpr int32 kRowHeight = 20;
constexpr int32 kClientWidth = 600;
constexpr int32 kBarWidth = 16;

// Each row's colour: distinct for neighbouring rows, the same across the row.
uint32 rowColour(int32 row) {
    return 0xFF000000u | uint32((row * 37) % 256) << 16 | uint32((row * 91) % 256) << 8 |
           uint32(255 - row % 200);
}

// 1000 rows of 20 pixels, each drawn only where the update asks.
class RowsView : public UView {
public:
    RowsView() : UView(URect(FRect(0, 0, kClientWidth, kRows * kRowHeight)), u"rows") { setFocusable(true); }
    bool drawSubViews(const URect& update) override {
        UDrawPort port(this);
        const int32 first = std::max(0, update.rect.top / kRowHeight);
        const int32 last = std::min(kRows - 1, (update.rect.bottom - 1) / kRowHeight);
        for (int32 row = first; row <= last; row++) {
            port.setBrush(UBrush(UColor(rowColour(row))));
            port.fillRect(
                URect(FRect(update.rect.left, row * kRowHeight, update.rect.right, (row + 1) * kRowHeight)));
        }
        return true;
    }
};

// Keeps the names of the messages the window passes on.
class ScrollMessages : public FController {
public:
    int32 handleMessage(FMessage* message) override {
        names.push_back(message->getID());
        return 0;
    }
    std::vector<std::string> names;
};

// Runs a step of a script on every idle step, also inside the hand-scrolling loop.
class IdleScript : public CmObject {
public:
    int32 handleMessage(FMessage* message) override {
        if (message && message->isMessage("Idle") && step) step();
        return 0;
    }
    std::function<void()> step;
};

class ScrollViewX11 : public seamtest::X11Test {
protected:
    void SetUp() override {
        seamtest::X11Test::SetUp();
        if (IsSkipped()) return;
        ModalWindowStack::reset();
        scheme = new UScheme;
        scheme->setMetric(UScheme::kScrollBarWidth, kBarWidth);
        UScheme::setDefaultScheme(scheme);
        controller = new UController(1);
        window = new TypedWindow(UWindow::kDocument, 0, FRect(100, 100, 500, 420));
        ASSERT_TRUE(window->open());
        window->addRef();
        messages = new ScrollMessages;
        window->setController(messages);
        rows = new RowsView;
        scroll = new UScrollView(URect(FRect(10, 10, 370, 290)),
                                 UScrollView::kHorizontalBar | UScrollView::kVerticalBar, rows);
        window->addSubView(scroll);
        ASSERT_TRUE(pump([this] { return window->draws > 0; })) << "the window was never painted";
        hwnd = seamtest::handleOf(window);
        ASSERT_NE(hwnd, 0u);
        XSetInputFocus(tester, hwnd, RevertToParent, CurrentTime);
        XSync(tester, False);
        ASSERT_TRUE(pump([this] { return plat::getFocus() == hwnd; }));
        window->invalidate();
        settle(150);
    }
    void TearDown() override {
        if (script) {
            if (controller) controller->removeIdleListener(script);
            script->release();
        }
        if (window && window->isWindowOpen()) window->close();
        if (controller) {
            controller->idle(false);
            delete controller;
        }
        if (window) window->release();
        if (messages) messages->release();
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
    // A point of the rows' visible area, in screen coordinates.
    UPoint screenOfClip(int32 x, int32 y) {
        UPoint p(x, y);
        scroll->getClipView()->clientToScreen(p);
        return p;
    }
    void moveOverClip(int32 x, int32 y) {
        const UPoint p = screenOfClip(x, y);
        moveMouse(p.x, p.y);
        settle(30);
    }
    void wheel(unsigned int which) {
        button(which, true);
        button(which, false);
    }
    // Whether the server shows, down the left of the clip view, the rows the vertical position
    // puts there (a few probes through the moved pixels and the repainted strip).
    std::vector<std::string> rowsShownWrongly() {
        std::vector<std::string> wrong;
        const int32 height = scroll->getClipHeight();
        for (int32 y : {2, height / 3, height / 2, height - 3}) {
            UPoint p(4, y);
            scroll->getClipView()->clientToWindow(p);
            const std::vector<uint32> pixel = seamtest::readPixels(tester, hwnd, p.x, p.y, 1, 1);
            const int32 row = (scroll->getVScrollPos() + y) / kRowHeight;
            const uint32 expected = rowColour(row) & 0xFFFFFF;
            if (pixel.empty() || pixel[0] != expected) wrong.push_back("y " + std::to_string(y));
        }
        return wrong;
    }
    bool drawnAfterScroll() {
        settle(60);
        return pump([this] { return rowsShownWrongly().empty(); }, 1000);
    }

    UScheme* scheme = nullptr;
    UController* controller = nullptr;
    TypedWindow* window = nullptr;
    ScrollMessages* messages = nullptr;
    RowsView* rows = nullptr;
    UScrollView* scroll = nullptr;
    IdleScript* script = nullptr;
    plat::HWnd hwnd = 0;
};

} // namespace

TEST_F(ScrollViewX11, theWheelScrollsVerticallyAndWithShiftHorizontally) {
    const int32 clipHeight = scroll->getClipHeight();
    URect clip;
    scroll->getClipFrame(clip);
    ASSERT_EQ(scroll->getVScrollValue()->getMax(), kRows * kRowHeight - clipHeight);
    moveOverClip(100, 100);
    wheel(5); // toward the user: down the rows
    ASSERT_TRUE(pump([this] { return scroll->getVScrollPos() != 0; }));
    EXPECT_EQ(scroll->getVScrollPos(), clipHeight / 5);
    wheel(5);
    ASSERT_TRUE(pump([&] { return scroll->getVScrollPos() == 2 * (clipHeight / 5); }));
    EXPECT_TRUE(drawnAfterScroll()) << testing::PrintToString(rowsShownWrongly());
    wheel(4);
    ASSERT_TRUE(pump([&] { return scroll->getVScrollPos() == clipHeight / 5; }));
    EXPECT_TRUE(drawnAfterScroll()) << testing::PrintToString(rowsShownWrongly());

    key(XK_Shift_L, true);
    settle(30);
    wheel(4); // away from the user with Shift: forward along the row
    const int32 step = clip.rect.getWidth() / 10;
    EXPECT_TRUE(pump([&] { return scroll->getHScrollPos() == step; })) << scroll->getHScrollPos();
    key(XK_Shift_L, false);
    EXPECT_EQ(scroll->getVScrollPos(), clipHeight / 5) << "Shift leaves the vertical position";
    EXPECT_TRUE(pump([&] { return rows->getFrameRect().rect.left == -step; })) << "the rows follow";
}

TEST_F(ScrollViewX11, aMiddleButtonDragMovesTheRowsWithTheHandUnderTheMoveHandCursor) {
    scroll->setVScrollPos(400);
    EXPECT_TRUE(drawnAfterScroll());
    moveOverClip(150, 200);
    const UPoint start = screenOfClip(150, 200);
    // The hand scrolling loop runs inside the press; the script drags and lets go from there.
    script = new IdleScript;
    int32 steps = 0;
    std::vector<std::string> cursors;
    std::vector<int32> positions;
    script->step = [&] {
        ++steps;
        UDesktop* desktop = UDesktop::instance();
        UCursor* hand = UCursor::getNamedCursor(UScrollView::kHandCursor);
        cursors.push_back(desktop && hand && desktop->getCursor() == hand ? "movehand" : "other");
        positions.push_back(scroll->getVScrollPos());
        if (steps == 3) moveMouse(start.x, start.y - 30);
        if (steps == 6) moveMouse(start.x - 20, start.y - 70);
        if (steps == 9) button(2, false);
    };
    controller->addIdleListener(script);
    messages->names.clear();
    button(2, true);
    ASSERT_TRUE(
        pump([&] { return steps >= 9 && !messages->names.empty() && messages->names.back() == "ScrollDone"; },
             3000));
    controller->removeIdleListener(script);
    EXPECT_EQ(scroll->getVScrollPos(), 470) << "70 pixels up the screen move the rows 70 down the client";
    EXPECT_EQ(scroll->getHScrollPos(), 20);
    ASSERT_GE(cursors.size(), 2u);
    EXPECT_EQ(cursors[1], "movehand");
    EXPECT_EQ(positions[1], 400) << "nothing moved before the hand did";
    UDesktop* desktop = UDesktop::instance();
    EXPECT_NE(desktop->getCursor(), UCursor::getNamedCursor(UScrollView::kHandCursor))
        << "the cursor came back";
    std::vector<std::string> bracket;
    for (const std::string& name : messages->names)
        if (name == UScrollView::kWillScrollMessage || name == "ScrollDone") bracket.push_back(name);
    EXPECT_EQ(bracket, (std::vector<std::string>{"WillScroll", "ScrollDone"}));
    EXPECT_TRUE(drawnAfterScroll()) << testing::PrintToString(rowsShownWrongly());
}

TEST_F(ScrollViewX11, pageKeysTurnAPageAndMakeVisibleBringsARowIntoSight) {
    rows->takeFocus();
    ASSERT_TRUE(pump([this] { return rows->hasFocus(); }));
    const int32 page = scroll->getClipHeight() - scroll->getClipHeight() / 10;
    key(XK_Next, true);
    key(XK_Next, false);
    ASSERT_TRUE(pump([&] { return scroll->getVScrollPos() == page; })) << scroll->getVScrollPos();
    key(XK_Next, true);
    key(XK_Next, false);
    ASSERT_TRUE(pump([&] { return scroll->getVScrollPos() == 2 * page; }));
    key(XK_Prior, true);
    key(XK_Prior, false);
    ASSERT_TRUE(pump([&] { return scroll->getVScrollPos() == page; }));
    EXPECT_TRUE(drawnAfterScroll()) << testing::PrintToString(rowsShownWrongly());

    const FRect row500(0, 500 * kRowHeight, 100, 501 * kRowHeight);
    EXPECT_TRUE(rows->makeRectVisible(URect(row500), 0));
    EXPECT_EQ(scroll->getVScrollPos(), row500.bottom - scroll->getClipHeight()) << "its bottom at the bottom";
    EXPECT_TRUE(drawnAfterScroll()) << testing::PrintToString(rowsShownWrongly());
    EXPECT_FALSE(rows->makeRectVisible(URect(row500), 0)) << "already in sight";
    std::string error;
    const std::string picture = saveWindowPicture(hwnd, SEQ_UI_ARTEFACTS_DIR, "scrollview-row500", &error);
    EXPECT_FALSE(picture.empty()) << error;
}

TEST_F(ScrollViewX11, aDragHeldNearTheBottomEdgeScrollsEvery25Milliseconds) {
    const int32 clipHeight = scroll->getClipHeight();
    scroll->setVScrollPos(1000);
    EXPECT_TRUE(drawnAfterScroll());
    moveOverClip(100, clipHeight - 10);
    button(1, true);
    // What a drag loop does each pass: ask the scroller about the view under the mouse, then step.
    UScroller scroller(25);
    std::vector<uint32> ticks;
    std::vector<int32> positions;
    for (int32 i = 0; i < 6; i++) {
        ASSERT_TRUE(scroller.prepare(rows)) << i;
        EXPECT_EQ(scroller.getVerticalStep(), 15) << "the mouse is 10 of the 25 pixels inside";
        scroller.scroll();
        // The tick the view keeps as its last step's.
        FStringIDAttribute* last =
            findAttributeValue(*scroll->getAttributeList(), UScrollView::kLastScrollKey);
        ASSERT_NE(last, nullptr);
        ticks.push_back(uint32(last->getInt()));
        positions.push_back(scroll->getVScrollPos());
    }
    const uint32 end = UController::getTickCount();
    button(1, false);
    EXPECT_GE(end - ticks.front(), 5u * 25u - 1u) << "in real time too";
    for (size_t i = 1; i < ticks.size(); i++) {
        EXPECT_GE(ticks[i] - ticks[i - 1], 25u) << i;
        EXPECT_EQ(positions[i] - positions[i - 1], 15) << i;
    }
    EXPECT_EQ(rows->getFrameRect().rect.top, -positions.back()) << "the rows moved with each step";
    EXPECT_TRUE(drawnAfterScroll()) << testing::PrintToString(rowsShownWrongly());
    moveOverClip(100, clipHeight / 2);
    EXPECT_FALSE(scroller.prepare(rows)) << "the middle is no edge";
}

TEST_F(ScrollViewX11, theBarsArrowsAndTrackStepTheRowsByALineAndAPage) {
    UView* bar = scroll->getVerticalBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isTypeOf("UScrollBar"));
    const int32 clipHeight = scroll->getClipHeight();
    const int32 line = clipHeight / 5, page = clipHeight - clipHeight / 10;
    auto clickBar = [&](int32 y) {
        UPoint p(bar->getClientWidth() / 2, y);
        bar->clientToScreen(p);
        click(p.x, p.y);
    };
    messages->names.clear();
    clickBar(bar->getClientHeight() - 8); // the lower arrow
    ASSERT_TRUE(pump([&] { return scroll->getVScrollPos() == line; })) << scroll->getVScrollPos();
    clickBar(bar->getClientHeight() - 40); // the track below the thumb
    ASSERT_TRUE(pump([&] { return scroll->getVScrollPos() == line + page; })) << scroll->getVScrollPos();
    EXPECT_TRUE(drawnAfterScroll()) << testing::PrintToString(rowsShownWrongly());
    clickBar(8); // the upper arrow
    ASSERT_TRUE(pump([&] { return scroll->getVScrollPos() == page; }));
    int32 done = 0;
    for (const std::string& name : messages->names) done += name == "ScrollDone";
    EXPECT_EQ(done, 3) << "each click is one scroll";
}
