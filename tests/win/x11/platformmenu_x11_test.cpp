// Menus shown through their platform form on a real X server, driven from a second connection:
// a menu's popup answers the entry chosen by keys, its mnemonic or a click, or none after Escape
// or a click outside (which the window below never sees); a window's menu strip opens a menu by
// a click on its title or by Alt and the title's mnemonic, and the choice reaches the window's
// menu bar as its command.
#include "tests/win/x11/popupdriver.h"
#include "tests/win/x11/programloop.h"
#include "tests/win/x11/typedwindow.h"
#include "tests/win/x11/x11fixture.h"
#include "tests/win/x11/x11readback.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/controls/menus/umenupopup.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/umenubar.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/popups/upopupwindow.h"
#include "sequencer/win/events/modality.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/menustrip.h"
#include "sequencer/win/plat/window.h"
#include "sequencer/win/window/iplatformwindow.h"
#include "sequencer/win/window/uwindowsplatformmenu.h"

#include <X11/keysym.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Records the entries chosen.
class ChoiceRecorder : public CmObject {
public:
    int32 handleMessage(FMessage* message) override {
        if (!message) return 0;
        if (message->isMessage(UMenuItem::kCanSelectMessage)) return 1;
        if (message->isMessage(UMenuItem::kSelectMessage)) {
            chosen.push_back(static_cast<int32>(message->getInt(UMenuItem::kTagAttribute)));
            return 1;
        }
        return 0;
    }
    std::vector<int32> chosen;
};

// A window that counts the presses that reach it.
class PressedWindow : public seamtest::TypedWindow {
public:
    using TypedWindow::TypedWindow;
    bool onMouseDown(const UPoint& where) override {
        ++presses;
        return TypedWindow::onMouseDown(where);
    }
    int32 presses = 0;
};

// What the user does, one stage per popup that shows (a submenu's popup is a new one).
std::vector<std::function<void()>> popupStages;
// The native window of the popup the last stage ran in (a popup object's address may come again).
plat::HWnd stagedPopup = 0;

int32 platformActorTicks = 0;

void actWhenPopupShows(plat::HWnd, uint32, uint64, uint32) {
    ++platformActorTicks;
    if (popupStages.empty() || !seamtest::runningPopupShows()) return;
    const plat::HWnd popup = seamtest::handleOf(UPopupWindow::getRunningPopup());
    if (popup == stagedPopup) return;
    stagedPopup = popup;
    const std::function<void()> stage = std::move(popupStages.front());
    popupStages.erase(popupStages.begin());
    stage();
}

// Runs the menu's popup at where from a timer of the loop (as a right click would) and keeps
// its answer.
struct PopupRun {
    UMenu* menu = nullptr;
    UView* view = nullptr;
    UPoint where;
    bool done = false;
    int32 answer = -2;
    int32 tag = 0;
};
PopupRun* pendingRun = nullptr;

void startPopup(plat::HWnd, uint32, uint64, uint32 id) {
    plat::killTimer(0, id);
    PopupRun* run = std::exchange(pendingRun, nullptr);
    if (!run) return;
    run->answer = run->menu->popup(run->where, -1, &run->tag, UMenu::kNoDefaultTag, nullptr, run->view);
    run->done = true;
}

class PlatformMenuOnX : public seamtest::X11Test {
protected:
    void SetUp() override {
        seamtest::X11Test::SetUp();
        if (IsSkipped()) return;
        ModalWindowStack::reset();
        controller = new UController(1);
        recorder = new ChoiceRecorder;
        // File: New (1), Save (2), a separator, Export (a submenu: Mixdown (3), Tracks (4)), Quit (5).
        file = new UMenu(u"File");
        file->addItem(u"New", 1, recorder);
        file->addItem(u"Save", 2, recorder);
        file->addItem(String(UMenuItem::kSeparatorTitle), 0, nullptr);
        auto* exportMenu = new UMenu(u"Export");
        exportMenu->addItem(u"Mixdown", 3, recorder);
        exportMenu->addItem(u"Tracks", 4, recorder);
        file->addItem(exportMenu);
        file->addItem(u"Quit", 5, recorder);
        window = new PressedWindow(UWindow::kDocument, 0, FRect(100, 100, 500, 400));
        ASSERT_TRUE(window->open());
        window->addRef();
        ASSERT_TRUE(pump([this] { return window->draws > 0; }));
        hwnd = seamtest::handleOf(window);
        ASSERT_NE(hwnd, 0u);
        ASSERT_TRUE(seamtest::focusInProgramLoop(tester, hwnd, 5000));
        popupTimers.start(10000, &actWhenPopupShows);
    }
    void TearDown() override {
        popupTimers.stop();
        popupStages.clear();
        stagedPopup = 0;
        pendingRun = nullptr;
        if (strip) {
            strip->detach(window);
            strip->release();
        }
        if (window && window->isWindowOpen()) window->close();
        if (controller) controller->idle(false);
        if (window) window->release();
        if (bar) bar->release();
        if (file) file->release();
        if (recorder) recorder->release();
        delete controller;
        ModalWindowStack::reset();
        // The faces the rows were measured and drawn with belong to the back end: they go with it.
        UFontFaceCache::clear();
        seamtest::X11Test::TearDown();
    }
    bool pump(const std::function<bool()>& pred, uint32 timeoutMs = 5000) {
        return seamtest::pumpProgramLoop(pred, timeoutMs);
    }
    void type(unsigned long keysym) {
        key(keysym, true);
        key(keysym, false);
    }
    // Two turns of the loop, so that the last case's requests reached the server.
    void settle() {
        const int32 turns = platformActorTicks;
        ASSERT_TRUE(pump([turns] { return platformActorTicks >= turns + 2; }));
    }

    UController* controller = nullptr;
    ChoiceRecorder* recorder = nullptr;
    UMenu* file = nullptr;
    UMenuBar* bar = nullptr;
    UWindowsPlatformMenu* strip = nullptr;
    PressedWindow* window = nullptr;
    plat::HWnd hwnd = 0;
    seamtest::PopupTimers popupTimers;
};

} // namespace

TEST_F(PlatformMenuOnX, thePopupAnswersTheChosenEntryOrNone) {
    const plat::Point origin = plat::clientOrigin(hwnd);
    const UPoint where(origin.x + 40, origin.y + 40);
    struct Case {
        const char* name;
        std::vector<std::vector<unsigned long>> keys; // per popup shown
        bool clickOutside;
        int32 answer; // the leaf index, -1 for none
        std::vector<int32> chosen;
    };
    const Case cases[] = {
        {"Down, Down, Return", {{XK_Down, XK_Down, XK_Return}}, false, 1, {2}},
        {"the mnemonic of Quit", {{XK_q}}, false, 5, {5}},
        {"into the submenu and its second entry", {{XK_e}, {XK_Down, XK_Down, XK_Return}}, false, 4, {4}},
        {"Right opens the highlighted submenu",
         {{XK_Up, XK_Up, XK_Right}, {XK_Down, XK_Return}},
         false,
         3,
         {3}},
        {"Escape", {{XK_Down, XK_Escape}}, false, -1, {}},
        {"a click outside", {{}}, true, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder->chosen.clear();
        const int32 pressesBefore = window->presses;
        popupStages.clear();
        // The pointer rests outside the popup, so that it highlights nothing.
        moveMouse(origin.x + 380, origin.y + 280);
        settle();
        PopupRun run;
        run.menu = file;
        run.view = window;
        run.where = where;
        pendingRun = &run;
        stagedPopup = 0;
        for (const std::vector<unsigned long>& keys : c.keys)
            popupStages.push_back([this, &c, &keys, origin] {
                for (unsigned long keysym : keys) type(keysym);
                if (c.clickOutside) click(origin.x + 350, origin.y + 250);
            });
        plat::setTimer(0, 0, 1, &startPopup);
        ASSERT_TRUE(pump([&run] { return run.done; })) << "the popup never opened or never closed";
        EXPECT_EQ(run.answer, c.answer);
        EXPECT_EQ(recorder->chosen, c.chosen);
        if (c.answer >= 0) {
            EXPECT_EQ(run.tag, c.chosen.front());
        }
        EXPECT_EQ(file->getNativeMenu(), nullptr) << "the shown form lives only while shown";
        // Let pending input arrive: the click that closed the popup must not reach the window.
        settle();
        EXPECT_EQ(window->presses, pressesBefore);
    }
}

TEST_F(PlatformMenuOnX, theMenuStripOpensByClickOrAltAndSendsTheChoiceToTheWindowsBar) {
    bar = new UMenuBar;
    file->addRef();
    bar->addMenu(file);
    ASSERT_TRUE(window->setMenuBar(bar));
    bar->attach(window);
    strip = static_cast<UWindowsPlatformMenu*>(castToCmObject(createPlatformMenu(bar)));
    ASSERT_NE(strip, nullptr);
    ASSERT_TRUE(strip->isBar());
    UMenuItem* titles[] = {file};
    UMenuItem::assignMnemonics(titles, 1);
    EXPECT_EQ(file->getMnemonic(), u'F');
    file->attachNative();
    ASSERT_TRUE(strip->insertItem(file, 0));
    ASSERT_TRUE(strip->attach(window));
    EXPECT_EQ(UWindowsPlatformMenu::barOfWindow(hwnd), strip);
    int32 left = 0, top = 0, right = 0, bottom = 0;
    ASSERT_TRUE(strip->getTitleRect(0, left, top, right, bottom));
    EXPECT_EQ(bottom, plat::clientOrigin(hwnd).y) << "the strip lies right above the client area";

    struct Case {
        const char* name;
        bool byAlt;
        std::vector<unsigned long> keys;
        std::vector<int32> chosen;
    };
    const Case cases[] = {
        {"a click on File, then Down and Return", false, {XK_Down, XK_Return}, {1}},
        {"Alt+F, then the mnemonic of Save", true, {XK_s}, {2}},
        {"Alt+F, then Escape", true, {XK_Escape}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder->chosen.clear();
        settle();
        bool sawOpen = false;
        stagedPopup = 0;
        popupStages.push_back([this, &c, &sawOpen] {
            sawOpen = strip->getOpenPosition() == 0;
            for (unsigned long keysym : c.keys) type(keysym);
        });
        if (c.byAlt) {
            key(XK_Alt_L, true);
            type(XK_f);
            key(XK_Alt_L, false);
        } else {
            click((left + right) / 2, (top + bottom) / 2);
        }
        ASSERT_TRUE(pump([this] {
            return popupStages.empty() && UPopupWindow::getRunningPopup() == nullptr &&
                   strip->getOpenPosition() == -1;
        })) << "the menu never opened or never closed";
        EXPECT_TRUE(sawOpen) << "File's title shows open while its menu is";
        EXPECT_EQ(recorder->chosen, c.chosen);
    }
    file->detachNative();
}

// An entry's bitmap (a tool option's image, which has no skin name) is drawn in the gutter of its
// row; an entry without one shows none.
TEST_F(PlatformMenuOnX, anEntrysBitmapIsDrawnInTheGutterOfItsRow) {
    auto* red = new UBitmap(UPoint(12, 12), 0);
    ASSERT_TRUE(red->colorize(UColor(0xFFFF0000u), 0));
    file->getItem(1)->setIconImage(red); // "Save", the second row
    red->release();
    const plat::Point origin = plat::clientOrigin(hwnd);
    const UPoint where(origin.x + 40, origin.y + 40);
    moveMouse(origin.x + 380, origin.y + 280);
    settle();
    // The red block's rows and columns against the popup's corner, once it is drawn.
    int32 top = -1, bottom = -1, left = -1, right = -1;
    int32 tries = 0;
    constexpr int32 kArea = 60;
    std::function<void()> probe = [&] {
        const std::vector<uint32> pixels =
            seamtest::readPixels(tester, DefaultRootWindow(tester), where.x, where.y, kArea, kArea);
        for (int32 y = 0; y < kArea && !pixels.empty(); ++y)
            for (int32 x = 0; x < kArea; ++x) {
                if (pixels[size_t(y * kArea + x)] != 0xFF0000u) continue;
                if (top < 0) top = y;
                bottom = y;
                left = left < 0 ? x : std::min(left, x);
                right = std::max(right, x);
            }
        if (top < 0 && ++tries < 300) {
            // Not drawn yet: look again at the next tick.
            stagedPopup = 0;
            popupStages.insert(popupStages.begin(), probe);
            return;
        }
        type(XK_Escape);
    };
    popupStages.push_back(probe);
    PopupRun run;
    run.menu = file;
    run.view = window;
    run.where = where;
    pendingRun = &run;
    stagedPopup = 0;
    plat::setTimer(0, 0, 1, &startPopup);
    ASSERT_TRUE(pump([&run] { return run.done; })) << "the popup never opened or never closed";
    ASSERT_GE(top, 0) << "the bitmap was never drawn";
    EXPECT_EQ(bottom - top, 11) << "the whole bitmap, once";
    EXPECT_EQ(right - left, 11);
    EXPECT_GE(top, UMenuPopupView::kRowHeight) << "in the second row, not the first";
    EXPECT_LT(bottom, 2 * UMenuPopupView::kRowHeight + 4);
    EXPECT_LT(right, UMenuPopupView::kGutterWidth + 4) << "in the gutter";
}
