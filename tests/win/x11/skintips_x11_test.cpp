// The tips of the "controls" skin on a real X server, driven by the user's pointer from a second
// connection: an extended tip shows 500 ms after the pointer came onto its control (moves within
// the control do not restart the wait), just below the control; a click hides it for good while
// the pointer stays; moving onto another control with a tip replaces a shown tip at once; a plain
// tooltip shows its shortcut hint in the user's words; and a tip's "More..." opens only a page
// inside the tip folder, through a stand-in "xdg-open" first on PATH that writes down the
// arguments it was given. Pictures are kept in <build>/test-artefacts/ui as tips-*.png.
#include "tests/win/x11/programloop.h"
#include "tests/win/x11/typedwindow.h"
#include "tests/win/x11/x11fixture.h"

#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"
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
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/popups/upopupwindow.h"
#include "sequencer/win/events/modality.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/tooltip.h"
#include "sequencer/win/window/mswindow.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using TipClock = std::chrono::steady_clock;

// Views of a name, for finding the skin's controls and the tip's link button.
class TipsNamedView : public FObjectFilter {
public:
    explicit TipsNamedView(const char8* name) : name(name) {}
    bool matches(FObject* object) override {
        return static_cast<UView*>(object)->getName() == ConstString(name);
    }

private:
    const char8* name;
};

// The stand-in for the desktop's opener: a script named "xdg-open" in a folder put first on
// PATH, writing each argument it gets on a line of its own into a file.
class RecordingOpener {
public:
    bool ok() const { return folder.ok(); }
    bool opened() const { return folder.exists("opened"); }
    // The arguments of the opener's run.
    std::vector<std::string> arguments() const {
        std::vector<std::string> lines;
        std::istringstream in(folder.readFile("opened"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

private:
    // Writes the script and answers PATH with its folder first. The record appears whole: it is
    // written beside and renamed.
    static std::string installScript(const TempFolder& folder) {
        const char* old = std::getenv("PATH");
        const std::string rest = old ? old : "/usr/bin:/bin";
        if (!folder.ok()) return rest;
        const std::string record = folder.nativeOf("opened");
        folder.makeFolder("bin");
        folder.writeFile("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record + ".part'\nmv '" +
                                             record + ".part' '" + record + "'\n");
        ::chmod(folder.nativeOf("bin/xdg-open").c_str(), 0755);
        return folder.nativeOf("bin") + ":" + rest;
    }

    TempFolder folder{"skintips"};
    ScopedEnv path{"PATH", installScript(folder)};
};

class SkinTipsOnX : public seamtest::X11Test {
protected:
    void SetUp() override {
        seamtest::X11Test::SetUp();
        if (IsSkipped()) return;
        ModalWindowStack::reset();
        scheme = new UScheme;
        scheme->initColors();
        scheme->initFonts();
        UScheme::setDefaultScheme(scheme);
        controller = new UController(1);
        UKeyCode::fillLocalizedNames();
        handler = new UToolTipHandler;
        ASSERT_EQ(UToolTipHandler::instance(), handler);
        const String docs =
            FNFileSystem::fromNativePath(testDataPath("ui/skins/controls/documentation").c_str());
        ASSERT_TRUE(handler->loadTips(FNPath(docs.text16(), FPath::kFolder), "us"));

        wizard = new UIWizard;
        const String skin = FNFileSystem::fromNativePath(testDataPath("ui/skins/controls/tips.xml").c_str());
        ASSERT_TRUE(wizard->loadSkin(FNPath(skin.text16(), FPath::kFile))) << wizard->getErrorText().text8();
        UView* tips = wizard->createViewFromTemplate("Tips", nullptr);
        ASSERT_NE(tips, nullptr);
        window = new seamtest::TypedWindow(UWindow::kDocument, 0, FRect(100, 100, 700, 250));
        tips->setSize(URect(FRect(0, 0, 600, 150)), false);
        window->addSubView(tips);
        ASSERT_TRUE(window->open());
        window->addRef();
        ASSERT_TRUE(pump([this] { return window->draws > 0; }));
        hwnd = seamtest::handleOf(window);
        ASSERT_NE(hwnd, 0u);
        // The pointer starts outside every control.
        moveMouse(110, 110);
        pump([] { return false; }, 100);
    }
    void TearDown() override {
        if (handler) handler->hide(true);
        if (window && window->isWindowOpen()) window->close();
        if (controller) controller->idle(false);
        if (window) window->release();
        delete handler;
        if (wizard) wizard->release();
        delete controller;
        if (scheme) {
            UScheme::setDefaultScheme(nullptr);
            scheme->release();
        }
        ModalWindowStack::reset();
        UFontFaceCache::clear();
        seamtest::X11Test::TearDown();
    }
    bool pump(const std::function<bool()>& pred, uint32 timeoutMs = 5000) {
        return seamtest::pumpProgramLoop(pred, timeoutMs);
    }

    UView* control(const char8* name) const {
        TipsNamedView filter(name);
        return window->findSubView(filter, true);
    }
    // The screen rectangle of a view's client area.
    FRect screenRect(const UView* view) const {
        const FRect& client = view->getClientRect().rect;
        UPoint topLeft(client.left, client.top);
        UPoint bottomRight(client.right, client.bottom);
        view->clientToScreen(topLeft);
        view->clientToScreen(bottomRight);
        return FRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    }
    // A point of the control, dx/dy from its top-left corner, in screen coordinates.
    UPoint pointIn(const char8* name, int32 dx, int32 dy) const {
        UView* view = control(name);
        EXPECT_NE(view, nullptr) << name;
        if (!view) return UPoint(0, 0);
        const FRect rect = screenRect(view);
        return UPoint(rect.left + dx, rect.top + dy);
    }
    void moveTo(const UPoint& p) { moveMouse(p.x, p.y); }

    // The tip window as the server shows it: its native window mapped.
    plat::HWnd tipHandle() const {
        return handler->getTipWindow() ? seamtest::handleOf(handler->getTipWindow()) : 0;
    }
    bool tipShownOnServer() {
        const plat::HWnd tip = tipHandle();
        if (!tip) return false;
        XWindowAttributes attributes{};
        return XGetWindowAttributes(tester, tip, &attributes) && attributes.map_state == IsViewable;
    }
    const char16* shownTipId() const {
        UTipExItem* tip = handler->getTipWindow() ? handler->getCurrentTip() : nullptr;
        return tip ? tip->id.text16() : nullptr;
    }
    // Pumps until the tip of that id is on the screen.
    bool waitForTip(const char16* id, uint32 timeoutMs = 2000) {
        return pump(
            [this, id] {
                return tipShownOnServer() && shownTipId() && ConstString(shownTipId()) == ConstString(id);
            },
            timeoutMs);
    }
    // The text the window's plain tooltip shows now; empty while it shows none.
    std::u16string plainTipShown() const {
        auto* platform = static_cast<MsWindow*>(window->getPlatformWindow());
        const plat::HWnd tip = platform ? platform->getTooltip() : 0;
        plat::HWnd owner = 0;
        uint64 id = 0;
        plat::ToolInfo tool;
        if (!tip || !plat::tooltipShown(tip, owner, id) || !plat::tooltipGetTool(tip, owner, id, tool))
            return {};
        return tool.text;
    }
    void keepPicture(const char* name) {
        pump([] { return false; }, 150);
        std::string error;
        const std::string saved = saveWindowPicture(DefaultRootWindow(tester), SEQ_UI_ARTEFACTS_DIR,
                                                    std::string("tips-") + name, &error);
        EXPECT_FALSE(saved.empty()) << error;
    }

    UScheme* scheme = nullptr;
    UController* controller = nullptr;
    UToolTipHandler* handler = nullptr;
    UIWizard* wizard = nullptr;
    seamtest::TypedWindow* window = nullptr;
    plat::HWnd hwnd = 0;
};

} // namespace

TEST_F(SkinTipsOnX, aTipShowsHalfASecondAfterThePointerCameAndMovesWithinDoNotRestartTheWait) {
    const auto arrived = TipClock::now();
    moveTo(pointIn("tipInside", 10, 8));
    // Moving on within the control all the time: a wait restarted by each move would never end.
    int32 step = 0;
    const bool shown = pump(
        [&] {
            if (tipShownOnServer()) return true;
            const auto since =
                std::chrono::duration_cast<std::chrono::milliseconds>(TipClock::now() - arrived);
            if (since.count() / 60 > step) {
                ++step;
                moveTo(pointIn("tipInside", 10 + (step % 8) * 12, 8 + step % 3));
            }
            return false;
        },
        2000);
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(TipClock::now() - arrived).count();
    ASSERT_TRUE(shown) << "no tip within 2 s while the pointer moved within the control";
    EXPECT_GE(waited, 450) << "the tip came before the delay";
    EXPECT_GE(step, 5) << "the pointer moved within the control while the tip was pending";
    EXPECT_EQ(utf8(shownTipId()), "Tips/Inside");

    // Just below the control, at most 10 pixels left of its right edge.
    UPoint mouse;
    ASSERT_TRUE(UDesktop::instance()->getMouseLocation(mouse));
    const FRect below = screenRect(control("tipInside"));
    const plat::Rect placed = serverClientRect(tipHandle());
    EXPECT_EQ(placed.top, below.bottom);
    EXPECT_EQ(placed.left, std::min<int32>(mouse.x + 10, below.right - 10));
    keepPicture("shown");
}

TEST_F(SkinTipsOnX, aClickHidesTheTipAndItStaysAwayWhileThePointerStaysOnTheControl) {
    const UPoint on = pointIn("tipParent", 20, 10);
    moveTo(on);
    ASSERT_TRUE(waitForTip(u"Tips/Parent"));
    click(on.x, on.y);
    ASSERT_TRUE(pump([this] { return !tipShownOnServer(); }, 1000));
    // Resting and moving on the same control: no tip comes back.
    for (int32 i = 1; i <= 6; ++i) {
        moveTo(UPoint(on.x + i * 4, on.y));
        pump([] { return false; }, 200);
        EXPECT_FALSE(tipShownOnServer()) << "after move " << i;
    }
    pump([] { return false; }, 900);
    EXPECT_FALSE(tipShownOnServer()) << "after resting on the control";
    // Off the control and back again: it comes once more.
    moveMouse(110, 110);
    pump([] { return false; }, 100);
    moveTo(on);
    EXPECT_TRUE(waitForTip(u"Tips/Parent"));
}

TEST_F(SkinTipsOnX, movingOntoAnotherControlWithATipReplacesTheShownTipAtOnce) {
    moveTo(pointIn("tipInside", 20, 10));
    ASSERT_TRUE(waitForTip(u"Tips/Inside"));
    const plat::HWnd first = tipHandle();
    // The pointer passes the gap between the controls on its way.
    moveTo(pointIn("tipWeb", 20, 10));
    const auto moved = TipClock::now();
    ASSERT_TRUE(waitForTip(u"Tips/Web", 2000));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(TipClock::now() - moved).count();
    EXPECT_LT(took, 400) << "the second tip waited for the delay";
    EXPECT_NE(tipHandle(), first);
    keepPicture("replaced");
}

TEST_F(SkinTipsOnX, aPlainTooltipShowsItsShortcutHintInTheUsersWords) {
    moveTo(pointIn("tipSolo", 20, 10));
    ASSERT_TRUE(pump([this] { return !plainTipShown().empty(); }, 2000));
    EXPECT_EQ(utf8(plainTipShown().c_str()), "Solo <Alt+Click>");
    EXPECT_EQ(handler->getTipWindow(), nullptr);
    keepPicture("plain");
}

TEST_F(SkinTipsOnX, moreOpensOnlyAPageInsideTheTipFolder) {
    struct Case {
        const char8* control;
        const char16* tip;
        bool opens;
    };
    const Case cases[] = {
        {"tipParent", u"Tips/Parent", false},
        {"tipWeb", u"Tips/Web", false},
        {"tipInside", u"Tips/Inside", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        RecordingOpener opener;
        ASSERT_TRUE(opener.ok());
        moveMouse(110, 110);
        pump([] { return false; }, 100);
        moveTo(pointIn(c.control, 20, 10));
        ASSERT_TRUE(waitForTip(c.tip));
        TipsNamedView linkName("link");
        UView* more = handler->getTipWindow()->findSubView(linkName, true);
        ASSERT_NE(more, nullptr) << "the tip has no \"More...\"";
        const FRect button = screenRect(more);
        const int32 x = (button.left + button.right) / 2, y = (button.top + button.bottom) / 2;
        moveMouse(x, y);
        click(x, y);
        pump([&opener] { return opener.opened(); }, c.opens ? 3000 : 800);
        if (!c.opens) {
            EXPECT_FALSE(opener.opened());
            continue;
        }
        ASSERT_TRUE(opener.opened());
        const std::string page = testDataPath("ui/skins/controls/documentation/us/pages/inside.html");
        char resolved[PATH_MAX];
        ASSERT_NE(::realpath(page.c_str(), resolved), nullptr);
        EXPECT_EQ(opener.arguments(), std::vector<std::string>{FShellActions::fileUrl(resolved)});
    }
}
