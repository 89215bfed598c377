// The tips of the "controls" skin's window on a real X server, the pointer driven by xdotool: an extended tip
// shows 500 ms after the pointer came onto its control (moves within the control do not restart the wait),
// just below the control; a click hides it for good while the pointer stays; moving onto another control with
// a tip replaces a shown tip at once; a plain tooltip shows its shortcut hint in the user's words; and a
// tip's "More..." opens only a page inside the tip folder, through a stand-in "xdg-open" first on PATH that
// writes down the arguments it was given. Pictures are kept in <build>/test-artefacts/ui as tips-*.png.
#include "tests/win/x11/skinwindow.h"
#include "tests/win/x11/typedwindow.h"

#include "tests/support/diaglogcapture.h"
#include "tests/support/stubopener.h"
#include "tests/support/text.h"
#include "tests/support/windowpicture.h"
#include "tests/support/xmltags.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fshellactions.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/utipexitem.h"
#include "sequencer/ui/controls/utooltiphandler.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/popups/upopupwindow.h"
#include "sequencer/win/plat/tooltip.h"
#include "sequencer/win/window/mswindow.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <string>
#include <vector>

namespace {

using TipClock = std::chrono::steady_clock;

// Views of a name: the tip's "More..." button is its view "link".
class TipsNamedView : public FObjectFilter {
public:
    explicit TipsNamedView(const char8* name) : name(name) {}
    bool matches(FObject* object) override {
        return static_cast<UView*>(object)->getName() == ConstString(name);
    }

private:
    const char8* name;
};

class SkinTipsOnX : public seamtest::SkinWindowTest {
protected:
    void SetUp() override {
        seamtest::SkinWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The names of the shortcut hints, as the program's start-up fills them.
        UKeyCode::fillLocalizedNames();
        handler = new UToolTipHandler;
        ASSERT_EQ(UToolTipHandler::instance(), handler);
        const String docs =
            FNFileSystem::fromNativePath(testDataPath("ui/skins/controls/documentation").c_str());
        ASSERT_TRUE(handler->loadTips(FNPath(docs.text16(), FPath::kFolder), "us"));
        // The pointer starts on the window, away from every control.
        moveTo(kAway);
        settle(100);
    }
    void TearDown() override {
        if (handler) handler->hide(true);
        delete handler;
        handler = nullptr;
        seamtest::SkinWindowTest::TearDown();
    }

    // A point of the window outside every control.
    static constexpr plat::Point kAway{kWindowLeft + 300, kWindowTop + 530};

    // A point of the control, dx/dy from its top-left corner, on the screen.
    plat::Point pointIn(const char8* name, int32 dx, int32 dy) {
        EXPECT_NE(view(name), nullptr) << name;
        return screenPoint(name, dx, dy);
    }

    // The tip window as the server shows it: its native window mapped.
    plat::HWnd tipHandle() const {
        return handler->getTipWindow() ? seamtest::handleOf(handler->getTipWindow()) : 0;
    }
    bool isViewable(plat::HWnd native) {
        XWindowAttributes attributes{};
        return native && XGetWindowAttributes(tester, native, &attributes) &&
               attributes.map_state == IsViewable;
    }
    bool tipShownOnServer() { return isViewable(tipHandle()); }
    std::string shownTipId() const {
        UTipExItem* tip = handler->getTipWindow() ? handler->getCurrentTip() : nullptr;
        return tip ? utf8(tip->id.text16()) : std::string();
    }
    // Pumps until the tip of that id is on the screen.
    bool waitForTip(const char8* id, uint32 timeoutMs = 2000) {
        return pump([this, id] { return tipShownOnServer() && shownTipId() == id; }, timeoutMs);
    }
    // The text the window's plain tooltip shows on the screen now; empty while it shows none.
    std::u16string plainTipShown() {
        auto* platform = static_cast<MsWindow*>(window().getPlatformWindow());
        const plat::HWnd tip = platform ? platform->getTooltip() : 0;
        plat::HWnd owner = 0;
        uint64 id = 0;
        plat::ToolInfo tool;
        if (!isViewable(tip) || !plat::tooltipShown(tip, owner, id) ||
            !plat::tooltipGetTool(tip, owner, id, tool))
            return {};
        return tool.text;
    }
    // The tips are windows of their own: the picture is of the whole screen.
    void keepScreen(const char* name) {
        settle(150);
        std::string error;
        const std::string saved = saveWindowPicture(DefaultRootWindow(tester), SEQ_UI_ARTEFACTS_DIR,
                                                    std::string("tips-") + name, &error);
        EXPECT_FALSE(saved.empty()) << error;
    }

    UToolTipHandler* handler = nullptr;
};

} // namespace

TEST_F(SkinTipsOnX, aTipShowsHalfASecondAfterThePointerCameAndMovesWithinDoNotRestartTheWait) {
    // Timed from before the move, so the pointer's arrival is not earlier than the mark.
    const auto arrived = TipClock::now();
    std::vector<int32> pointerXs{pointIn("tipInside", 10, 8).x};
    ASSERT_TRUE(moveTo(pointIn("tipInside", 10, 8)));
    // Moving on within the control all along: a wait that each move restarted would not end.
    int32 moves = 0;
    while (!tipShownOnServer() && TipClock::now() - arrived < std::chrono::milliseconds(2000)) {
        ++moves;
        const plat::Point next = pointIn("tipInside", 10 + (moves % 8) * 12, 6 + moves % 3 * 4);
        pointerXs.push_back(next.x);
        ASSERT_TRUE(moveTo(next));
        settle(30);
    }
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(TipClock::now() - arrived).count();
    ASSERT_TRUE(tipShownOnServer()) << "no tip within 2 s while the pointer moved within the control";
    EXPECT_GE(waited, 450) << "the tip came before the delay";
    EXPECT_LT(waited, 1000) << "the tip waited much longer than its delay";
    EXPECT_GE(moves, 3) << "the pointer did not move within the control while the tip was pending";
    EXPECT_EQ(shownTipId(), "Tips/Inside");

    // Just below the control, 10 pixels right of the pointer where it was when the tip came (one
    // of the points it was moved to: the last move may land after the tip), at most 10 pixels left
    // of the control's right edge.
    const plat::Rect control = screenRect("tipInside");
    const plat::Rect placed = serverClientRect(tipHandle());
    EXPECT_EQ(placed.top, control.bottom);
    bool placedByAPointer = false;
    for (int32 x : pointerXs) placedByAPointer |= placed.left == std::min<int32>(x + 10, control.right - 10);
    EXPECT_TRUE(placedByAPointer) << "left " << placed.left
                                  << " is 10 pixels right of no point the pointer was at";
    keepScreen("shown");
}

TEST_F(SkinTipsOnX, aClickHidesTheTipAndItStaysAwayWhileThePointerStaysOnTheControl) {
    const plat::Point on = pointIn("tipParent", 20, 10);
    ASSERT_TRUE(moveTo(on));
    ASSERT_TRUE(waitForTip("Tips/Parent"));
    // (xdotool's --sync waits for the pointer to move, so the click is a pixel further on.)
    ASSERT_TRUE(clickAt({on.x + 1, on.y}));
    ASSERT_TRUE(pump([this] { return !tipShownOnServer(); }, 1000));
    // Moving on the same control, then resting on it: the tip does not come back.
    for (int32 i = 1; i <= 6; ++i) {
        ASSERT_TRUE(moveTo({on.x + 1 + i * 4, on.y}));
        settle(150);
        EXPECT_FALSE(tipShownOnServer()) << "after move " << i;
    }
    settle(900);
    EXPECT_FALSE(tipShownOnServer()) << "after resting on the control";
    // Off the control and back again: it comes once more.
    ASSERT_TRUE(moveTo(kAway));
    settle(100);
    ASSERT_TRUE(moveTo(on));
    EXPECT_TRUE(waitForTip("Tips/Parent"));
}

TEST_F(SkinTipsOnX, movingOntoAnotherControlWithATipReplacesTheShownTipAtOnce) {
    ASSERT_TRUE(moveTo(pointIn("tipInside", 20, 10)));
    ASSERT_TRUE(waitForTip("Tips/Inside"));
    const plat::HWnd first = tipHandle();
    // The pointer passes the gap between the controls on its way.
    const auto moved = TipClock::now();
    ASSERT_TRUE(moveTo(pointIn("tipWeb", 20, 10)));
    ASSERT_TRUE(waitForTip("Tips/Web"));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(TipClock::now() - moved).count();
    EXPECT_LT(took, 400) << "the second tip waited for the delay";
    EXPECT_FALSE(isViewable(first)) << "the first tip is still on the screen";
    keepScreen("replaced");
}

TEST_F(SkinTipsOnX, aPlainTooltipShowsItsShortcutHintInTheUsersWords) {
    ASSERT_TRUE(moveTo(pointIn("tipSolo", 20, 10)));
    ASSERT_TRUE(pump([this] { return !plainTipShown().empty(); }, 2000));
    EXPECT_EQ(utf8(plainTipShown().c_str()), "Solo <Alt+Click>");
    EXPECT_EQ(handler->getTipWindow(), nullptr);
    keepScreen("plain");
}

TEST_F(SkinTipsOnX, moreOpensOnlyAPageInsideTheTipFolder) {
    struct Case {
        const char8* control;
        const char8* tip;
        const char8* link;
        bool opens;
    };
    const Case cases[] = {
        {"tipParent", "Tips/Parent", "../outside.html", false},
        {"tipWeb", "Tips/Web", "http://example.com/tips.html", false},
        {"tipInside", "Tips/Inside", "pages/inside.html", true},
    };
    int32 away = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        StubOpener opener;
        ASSERT_TRUE(opener.ok());
        DiagLogCapture log;
        // Off every control first (each time at another point: xdotool's --sync waits for a move).
        ASSERT_TRUE(moveTo({kAway.x + 10 * ++away, kAway.y}));
        settle(100);
        ASSERT_TRUE(moveTo(pointIn(c.control, 20, 10)));
        ASSERT_TRUE(waitForTip(c.tip));
        TipsNamedView linkName("link");
        UView* more = handler->getTipWindow()->findSubView(linkName, true);
        ASSERT_NE(more, nullptr) << "the tip has no \"More...\"";
        UPoint centre(more->getFrameRect().rect.getWidth() / 2, more->getFrameRect().rect.getHeight() / 2);
        more->frameToScreen(centre);
        ASSERT_TRUE(clickAt({centre.x, centre.y}));
        pump([&opener] { return !opener.runs().empty(); }, c.opens ? 3000 : 800);
        if (!c.opens) {
            EXPECT_TRUE(opener.runs().empty());
            EXPECT_TRUE(log.contains(c.link)) << "the refusal is not logged";
            continue;
        }
        const std::string page = testDataPath("ui/skins/controls/documentation/us/pages/inside.html");
        char resolved[PATH_MAX];
        ASSERT_NE(::realpath(page.c_str(), resolved), nullptr);
        const std::vector<std::vector<std::string>> expected{{"xdg-open", FShellActions::fileUrl(resolved)}};
        EXPECT_EQ(opener.runs(), expected);
    }
}
