// The text view on a real X server: a right click on an editable text view pops up its "Copy",
// and choosing it puts the whole text on the clipboard, where another client (xclip) reads it.
// A text view that is not editable adds nothing, so nothing pops up. The window's picture is kept
// as test-artefacts/ui/textview.png.
#include "tests/support/outsidetool.h"
#include "tests/support/windowpicture.h"
#include "tests/win/x11/programloop.h"
#include "tests/win/x11/typedwindow.h"
#include "tests/win/x11/x11fixture.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/controls/displays/utextview.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/popups/upopupwindow.h"
#include "sequencer/win/events/modality.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/window.h"
#include "sequencer/win/window/qeltclipboard.h"

#include <X11/keysym.h>

#include <functional>
#include <string>

namespace {

// What the user does once the text view's menu shows, run by a timer inside the popup's loop.
std::function<void()> textViewMenuActions;

// Polled every 20 ms from SetUp on. Until a popup runs, has a native window and is visible, a tick
// does nothing; handleOf gives 0 for a null popup, so that case needs no test of its own.
void textViewActWhenShown(plat::HWnd, uint32, uint64, uint32) {
    UPopupWindow* popup = UPopupWindow::getRunningPopup();
    const plat::HWnd handle = seamtest::handleOf(popup);
    if (!textViewMenuActions || !handle || !plat::isVisible(handle)) return;
    // Taken out and cleared before the call, so that a tick arriving while the actions run cannot
    // run them twice. A moved-from std::function has no specified content, hence the explicit
    // nullptr.
    const std::function<void()> actions = std::move(textViewMenuActions);
    textViewMenuActions = nullptr;
    actions();
}

// The way out when a menu stays open: its own loop runs inside pump, which cannot reach its
// timeout until that loop ends.
void textViewCloseStuckMenu(plat::HWnd, uint32, uint64, uint32) {
    if (UPopupWindow* popup = UPopupWindow::getRunningPopup()) popup->close();
}

class TextViewOnX : public seamtest::X11Test {
protected:
    void SetUp() override {
        seamtest::X11Test::SetUp();
        // A skip in the base SetUp only returns from that function, so it is asked for again here.
        if (IsSkipped()) return;
        ASSERT_TRUE(toolInstalled("xclip"));
        Graphics::IFactory* factory = Graphics::createFactory(ConstString("GDI+"));
        ASSERT_NE(factory, nullptr);
        Graphics::setFactory(factory);
        factory->release();
        ModalWindowStack::reset();
        scheme = new UScheme;
        UScheme::setDefaultScheme(scheme);
        controller = new UController(1);
        window = new seamtest::TypedWindow(UWindow::kDocument, 0, FRect(100, 100, 500, 300));
        editable = new UTextView(URect(FRect(20, 20, 380, 80)), u"Take 12 \u2013 Bass\nsecond line",
                                 UTextView::kEditable | UTextView::kAlignLeft, 0);
        plain = new UTextView(URect(FRect(20, 100, 380, 160)), u"Not for copying", UTextView::kAlignLeft, 0);
        window->addSubView(editable);
        window->addSubView(plain);
        ASSERT_TRUE(window->open());
        // The window lets go of itself when it closes; this reference keeps the pointer usable for
        // TearDown.
        window->addRef();
        ASSERT_TRUE(pump([this] { return window->draws > 0; }));
        guard = plat::setTimer(0, 0, 8000, &textViewCloseStuckMenu);
        actor = plat::setTimer(0, 0, 20, &textViewActWhenShown);
    }
    // Runs after a failed or skipped SetUp too, hence the tests for null and 0. The timers go
    // first, so that neither callback fires while the rest is taken down.
    void TearDown() override {
        if (guard) plat::killTimer(0, guard);
        if (actor) plat::killTimer(0, actor);
        // Actions that never ran still refer to locals of a test body that has ended.
        textViewMenuActions = nullptr;
        QeltClipboard::instance()->setData(nullptr);
        if (window && window->isWindowOpen()) window->close();
        if (controller) controller->idle(false);
        if (window) window->release();
        delete controller;
        if (scheme) {
            UScheme::setDefaultScheme(nullptr);
            scheme->release();
        }
        ModalWindowStack::reset();
        UFontFaceCache::clear();
        Graphics::setFactory(nullptr);
        seamtest::X11Test::TearDown();
    }
    bool pump(const std::function<bool()>& pred, uint32 timeoutMs = 5000) {
        return seamtest::pumpProgramLoop(pred, timeoutMs);
    }
    // The signed difference keeps the wait right when the tick count wraps: with end at 0x10 and
    // now at 0xFFFFFFF0 it is -32, so the wait goes on, where a plain comparison would stop at
    // once.
    void settle(uint32 ms) {
        const uint32 end = plat::getTickCount() + ms;
        pump([end] { return static_cast<int32>(plat::getTickCount() - end) >= 0; }, ms + 100);
    }
    // The point is given in the view's own coordinates and converted in place. The pointer's move
    // is pumped before X button 3, the right one, goes down.
    void rightClick(const UView& view) {
        UPoint p(30, 20);
        view.clientToScreen(p);
        moveMouse(p.x, p.y);
        settle(60);
        button(3, true);
        button(3, false);
    }
    // The owner of an X selection hands over its data on request, so the program must keep pumping
    // while xclip waits for the answer.
    std::string clipboardText() {
        std::string out;
        EXPECT_TRUE(
            runXclip({"-o", "-selection", "clipboard"}, "", out,
                     [this](const std::function<bool()>& done, uint32 ms) { return pump(done, ms); }));
        return out;
    }

    UScheme* scheme = nullptr;
    UController* controller = nullptr;
    seamtest::TypedWindow* window = nullptr;
    UTextView* editable = nullptr;
    UTextView* plain = nullptr;
    uint64 guard = 0;
    uint64 actor = 0;
};

} // namespace

TEST_F(TextViewOnX, copyFromTheContextMenuPutsTheWholeTextOnTheClipboard) {
    bool shown = false;
    // Set before the click, so that the first tick that sees the menu finds them.
    textViewMenuActions = [this, &shown] {
        shown = true;
        key(XK_Down, true);
        key(XK_Down, false);
        key(XK_Return, true);
        key(XK_Return, false);
    };
    rightClick(*editable);
    // Both halves are needed: no popup is running before the menu appears either.
    ASSERT_TRUE(pump([&shown] { return shown && UPopupWindow::getRunningPopup() == nullptr; }))
        << "the menu never popped up or never closed";
    settle(150);
    // The en dash U+2013 arrives as the three UTF-8 bytes E2 80 93, and the line break is kept.
    EXPECT_EQ(clipboardText(), "Take 12 \xE2\x80\x93 Bass\nsecond line");
    std::string error;
    EXPECT_FALSE(
        saveWindowPicture(seamtest::handleOf(window), SEQ_UI_ARTEFACTS_DIR, "textview", &error).empty())
        << error;
}

TEST_F(TextViewOnX, aTextViewThatIsNotEditableOffersNothing) {
    bool shown = false;
    textViewMenuActions = [&shown] { shown = true; };
    rightClick(*plain);
    // Long enough for about twenty ticks of the 20 ms timer, so a menu that opened would have set
    // the flag.
    settle(400);
    EXPECT_FALSE(shown) << "no menu pops up";
    EXPECT_EQ(UPopupWindow::getRunningPopup(), nullptr);
}
