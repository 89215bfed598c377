// The seam's tooltip window: relayed pointer moves show a tool's text after the initial delay,
// moving off the tool, a press or the auto-pop hide it; native windows add their views as tools.
#include "tests/win/x11/x11fixture.h"

#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/plat/desktop.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/tooltip.h"
#include "sequencer/win/plat/window.h"
#include "sequencer/win/urect.h"
#include "sequencer/win/window/mswindow.h"

using namespace plat;

namespace {

// Fixture for the tooltip tests. It builds the mouse messages a window would relay to its tip and
// sends the tip its timer messages directly, so that a test steps through delay and auto-pop
// without waiting for real time.
class Tooltips : public seamtest::X11Test {
protected:
    // Fills in both positions a mouse message carries: the client position packed in lParam and
    // the screen position in pt. With a client origin of (100, 100), move(owner, 20, 20) gives
    // lParam (20, 20) and pt (120, 120).
    Msg move(HWnd hwnd, int32 x, int32 y, uint32 message = WM_MOUSEMOVE) {
        Msg msg;
        msg.hwnd = hwnd;
        msg.message = message;
        msg.lParam = makeLParam(x, y);
        msg.pt = clientOrigin(hwnd);
        msg.pt.x += x;
        msg.pt.y += y;
        return msg;
    }
    // The initial delay or the auto-pop running out, without waiting for it.
    void fire(HWnd tip, uint64 timer) { sendMessage(tip, WM_TIMER, timer, 0); }
    // Answers whether a tool is showing and puts its id in id; the owning window that tooltipShown
    // also reports is dropped. Callers set id to 0 first and compare it just when the answer is
    // true.
    bool shownTool(HWnd tip, uint64& id) {
        HWnd window = 0;
        return tooltipShown(tip, window, id);
    }
};

// fire() sends these as the timer id of WM_TIMER, so they have to equal the ids the tip uses for
// its own timers.
constexpr uint64 kShowTimer = 1, kPopTimer = 2;

// One tip goes through the whole table, so every step starts from the state the step before left
// behind. Reordering or removing a step changes what the later ones prove.
TEST_F(Tooltips, relayedMovesShowAndHideTheToolsText) {
    const HWnd owner = makeWindow({100, 100, 400, 300});
    const HWnd tip = createTooltip(owner);
    ASSERT_NE(tip, 0u);
    EXPECT_EQ(tooltipAutoPop(tip), kTooltipDefaultAutoPop);
    ASSERT_TRUE(tooltipAddTool(tip, {owner, 7, {10, 10, 60, 40}, u"first"}));
    ASSERT_TRUE(tooltipAddTool(tip, {owner, 8, {100, 10, 150, 40}, u"second"}));
    // Adding the same tool again replaces it.
    ASSERT_TRUE(tooltipAddTool(tip, {owner, 8, {100, 10, 160, 40}, u"second, wider"}));
    // Three adds leave two tools because owner and id together identify a tool. The replacement
    // also moved the right edge from 150 to 160, and the steps at x 155 to 157 hit the second tool
    // just because of that.
    EXPECT_EQ(tooltipToolCount(tip), 2);

    struct Step {
        const char* what;
        Msg msg;
        uint64 fire; // a timer that runs out after the message, 0 for none
        bool shown;
        uint64 id;
    };
    const Step steps[] = {
        {"outside every tool", move(owner, 5, 5), kShowTimer, false, 0},
        {"onto the first tool, delay over", move(owner, 20, 20), kShowTimer, true, 7},
        {"within the same tool", move(owner, 30, 25), 0, true, 7},
        {"onto the second tool: hidden until its delay", move(owner, 155, 20), 0, false, 0},
        {"second tool's delay over", move(owner, 156, 20), kShowTimer, true, 8},
        {"a press hides it", move(owner, 156, 20, WM_LBUTTONDOWN), 0, false, 0},
        {"and it stays hidden on the same tool", move(owner, 157, 21), kShowTimer, false, 0},
        {"back onto the first tool", move(owner, 20, 20), kShowTimer, true, 7},
        {"auto-pop hides it", move(owner, 21, 20), kPopTimer, false, 0},
        {"and it stays hidden on that tool", move(owner, 22, 20), kShowTimer, false, 0},
        {"off the tool and back shows it again", move(owner, 5, 5), 0, false, 0},
        {"delay over once more", move(owner, 20, 20), kShowTimer, true, 7},
    };
    for (const Step& s : steps) {
        // The message goes in before the timer, as a move first has to pick the tool whose delay
        // then runs out. A step with fire 0 checks the state the message alone produces.
        ASSERT_TRUE(tooltipRelayEvent(tip, s.msg));
        if (s.fire) fire(tip, s.fire);
        uint64 id = 0;
        EXPECT_EQ(shownTool(tip, id), s.shown) << s.what;
        if (s.shown) {
            EXPECT_EQ(id, s.id) << s.what;
        }
        EXPECT_EQ(isVisible(tip), s.shown) << s.what;
    }
    // Removing the shown tool hides the tip.
    EXPECT_TRUE(tooltipDelTool(tip, owner, 7));
    // The last step left tool 7 showing, so its removal above is what has to hide the tip. A
    // second removal of the same id then fails, and the remaining tool is number 8.
    uint64 id = 0;
    EXPECT_FALSE(shownTool(tip, id));
    EXPECT_FALSE(tooltipDelTool(tip, owner, 7));
    EXPECT_EQ(tooltipToolCount(tip), 1);
    EXPECT_TRUE(destroyTooltip(tip));
    EXPECT_FALSE(isTooltip(tip));
}

TEST_F(Tooltips, inactiveTipNeverShows) {
    const HWnd owner = makeWindow({100, 100, 400, 300});
    const HWnd tip = createTooltip(owner);
    ASSERT_TRUE(tooltipAddTool(tip, {owner, 1, {0, 0, 100, 100}, u"tip"}));
    // The tip is switched off before the move, and the show timer is then forced. Without the
    // forced timer the test would pass merely because the delay had not run out yet.
    ASSERT_TRUE(tooltipActivate(tip, false));
    tooltipRelayEvent(tip, move(owner, 10, 10));
    fire(tip, kShowTimer);
    uint64 id = 0;
    EXPECT_FALSE(shownTool(tip, id));
}

TEST_F(Tooltips, tipShowsItsTextAfterTheDelayOnScreen) {
    const HWnd owner = makeWindow({100, 100, 400, 300});
    const HWnd tip = createTooltip(owner);
    // The colour has red in its low byte, as a Windows COLORREF does, while the captured pixel
    // below is ARGB: 0x0000FF here reads back as 0xFFFF0000.
    ASSERT_TRUE(tooltipSetColors(tip, 0x0000FF, 0x000000)); // red background
    ASSERT_TRUE(tooltipAddTool(tip, {owner, 1, {0, 0, 300, 200}, u"shown"}));
    // Puts the real pointer where the relayed message says it is: client (50, 50) of a window
    // placed at (100, 100).
    setCursorPos({150, 150});
    tooltipRelayEvent(tip, move(owner, 50, 50));
    // The real delay: the tip appears on its own.
    ASSERT_TRUE(pumpUntil([tip] { return isVisible(tip); }, 3000));
    Rect outer;
    ASSERT_TRUE(getWindowRect(tip, outer));
    EXPECT_GT(outer.width(), 1);
    // The tip can be visible before it is painted, so the capture is repeated until the colour
    // arrives. The sample is one pixel, halfway across and two rows below the top edge, to stay
    // clear of the text and the border.
    ASSERT_TRUE(pumpUntil([&] {
        const std::vector<uint32> px = captureScreen({outer.left + outer.width() / 2, outer.top + 2,
                                                      outer.left + outer.width() / 2 + 1, outer.top + 3});
        return px.size() == 1 && px[0] == 0xFFFF0000u;
    }));
}

// The least a UWindow needs to be created natively: a window type and a clone that answers null.
class TipWindow : public UWindow {
public:
    explicit TipWindow(const FRect& frame) : UWindow(URect(frame), 0, u"tips") {}
    int32 getWindowType() const override { return kDocumentWindow; }
    CmObject* clone() const override { return nullptr; }
};

TEST_F(Tooltips, nativeWindowAddsViewsAsToolsWithHalfTheMonitorAsWidth) {
    auto* window = new TipWindow(FRect(100, 100, 500, 400));
    auto* view = new UView(URect(FRect(30, 40, 130, 90)), u"tool");
    window->addSubView(view);
    IPlatformWindow* platform = MsWindow::create(window, nullptr);
    ASSERT_NE(platform, nullptr);
    MsWindow* object = MsWindow::cast(platform);
    ASSERT_NE(object->getTooltip(), 0u);
    // No tool has been added yet, so this auto-pop time comes from creating the native window.
    EXPECT_EQ(tooltipAutoPop(object->getTooltip()), 32767u);

    ASSERT_TRUE(platform->addTooltip(view, u"help text"));
    ToolInfo tool;
    // The tool is looked up by the native handle and the view's address, which serves as its id.
    // The view sits directly in the window, so its frame is the tool's rectangle unchanged.
    ASSERT_TRUE(
        tooltipGetTool(object->getTooltip(), object->getHwnd(), reinterpret_cast<uintptr_t>(view), tool));
    EXPECT_EQ(tool.rect, (Rect{30, 40, 130, 90}));
    EXPECT_EQ(tool.text, u"help text");
    // Finds the monitor that holds the window's left edge, x = 100. The right bound is exclusive,
    // so neighbouring monitors don't both claim a shared edge. A monitor 1920 wide gives a tip
    // width of 960.
    int32 monitorWidth = 0;
    for (const MonitorInfo& m : monitors())
        if (m.monitor.left <= 100 && 100 < m.monitor.right) monitorWidth = m.monitor.width();
    EXPECT_EQ(tooltipMaxWidth(object->getTooltip()), monitorWidth / 2);

    ASSERT_TRUE(platform->removeTooltip(view));
    EXPECT_EQ(tooltipToolCount(object->getTooltip()), 0);
    platform->release();
    window->release();
}

TEST_F(Tooltips, viewOutsideEveryMonitorGetsAThousandPixels) {
    // A frame of 400 by 300 far up and to the left, so that no monitor's width can be halved and
    // the fixed width of 1000 has to apply.
    auto* window = new TipWindow(FRect(-5000, -5000, -4600, -4700));
    auto* view = new UView(URect(FRect(0, 0, 50, 50)), u"far");
    window->addSubView(view);
    IPlatformWindow* platform = MsWindow::create(window, nullptr);
    ASSERT_NE(platform, nullptr);
    ASSERT_TRUE(platform->addTooltip(view, u"far away"));
    EXPECT_EQ(tooltipMaxWidth(MsWindow::cast(platform)->getTooltip()), 1000);
    platform->release();
    window->release();
}

} // namespace
