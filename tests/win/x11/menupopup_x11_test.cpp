// The in-window menu bar on a real X server, driven by the user's clicks and keys from a second
// connection: a click on a title opens its menu in a popup below it, Down and Return or a click
// on an entry perform that entry through its target, Escape or a click outside close the popup
// without a choice. The program's own controller and event handler run (the event handler
// installs the menu popup).
#include "tests/win/x11/popupdriver.h"
#include "tests/win/x11/programloop.h"
#include "tests/win/x11/typedwindow.h"
#include "tests/win/x11/x11fixture.h"

#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/controls/menus/ucustommenubar.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/umenubar.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/popups/upopupwindow.h"
#include "sequencer/win/events/modality.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/window.h"
#include "sequencer/win/window/iplatformwindow.h"

#include <X11/keysym.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The entries' target: counts the enabled-state questions (one round each time the menu opens)
// and records the entries performed.
class Recorder : public CmObject {
public:
    int32 handleMessage(FMessage* message) override {
        if (!message) return 0;
        if (message->isMessage(UMenuItem::kCanSelectMessage)) {
            ++asked;
            return message->getInt(UMenuItem::kTagAttribute) == kDisabledTag ? -1 : 1;
        }
        if (message->isMessage(UMenuItem::kSelectMessage)) {
            performed.push_back(static_cast<int32>(message->getInt(UMenuItem::kTagAttribute)));
            return 1;
        }
        return 0;
    }
    static constexpr int32 kDisabledTag = 3;
    int32 asked = 0;
    std::vector<int32> performed;
};

class MenuPopupOnX : public seamtest::X11Test {
protected:
    void SetUp() override {
        seamtest::X11Test::SetUp();
        if (IsSkipped()) return;
        ModalWindowStack::reset();
        controller = new UController(1);
        recorder = new Recorder;
        bar = new UMenuBar;
        auto* file = new UMenu(u"File");
        // Rows: New (1), Open (2), a separator, Close (3, disabled), Quit (4).
        file->addItem(u"New", 1, recorder);
        file->addItem(u"Open", 2, recorder);
        file->insertItem(new UCommandMenuItem(String(UMenuItem::kSeparatorTitle), 0, nullptr));
        file->addItem(u"Close", Recorder::kDisabledTag, recorder);
        file->addItem(u"Quit", 4, recorder);
        bar->addMenu(file);
        window = new seamtest::TypedWindow(UWindow::kDocument, 0, FRect(100, 100, 500, 400));
        auto* menuBar = new UCustomMenuBar(URect(FRect(0, 0, 400, kBarHeight)), bar, nullptr, 0, 4, true);
        menuBar->setActive(true);
        window->addSubView(menuBar);
        ASSERT_TRUE(window->open());
        window->addRef(); // the window system lets the open window go when it closes
        ASSERT_TRUE(pump([this] { return window->draws > 0; }));
        IPlatformWindow* platform = window->getPlatformWindow();
        hwnd = platform ? static_cast<plat::HWnd>(reinterpret_cast<uintptr_t>(platform->getHandle())) : 0;
        ASSERT_NE(hwnd, 0u);
        ASSERT_TRUE(seamtest::focusInProgramLoop(tester, hwnd, 5000));
        origin = plat::clientOrigin(hwnd);
        popupTimers.start(10000);
    }
    void TearDown() override {
        popupTimers.stop();
        if (window && window->isWindowOpen()) window->close();
        if (controller) controller->idle(false);
        if (window) window->release();
        if (bar) bar->release();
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
    // Clicks "File", the first title. The popup's loop runs inside the click, so the pump sees
    // the click handled only once the popup closed.
    void clickFile() { click(origin.x + 10, origin.y + kBarHeight / 2); }
    // The screen point in the middle of a popup row (the popup opens below the title).
    int rowY(int row) const { return origin.y + kBarHeight + row * 20 + 10; }
    bool popupDone() const { return recorder->asked > 0 && UPopupWindow::getRunningPopup() == nullptr; }

    static constexpr int32 kBarHeight = 20;
    UController* controller = nullptr;
    Recorder* recorder = nullptr;
    UMenuBar* bar = nullptr;
    seamtest::TypedWindow* window = nullptr;
    plat::HWnd hwnd = 0;
    plat::Point origin;
    seamtest::PopupTimers popupTimers;
};

} // namespace

TEST_F(MenuPopupOnX, keysAndClicksPerformTheEntryChosenAndOthersCloseWithoutAChoice) {
    struct Case {
        const char* name;
        std::vector<unsigned long> keys; // typed after the click on the title
        int clickRow;                    // -1: no click on the popup; -2: a click outside
        std::vector<int32> performed;
    };
    const Case cases[] = {
        {"Down, Down, Return", {XK_Down, XK_Down, XK_Return}, -1, {2}},
        {"Up goes to the last entry", {XK_Up, XK_Return}, -1, {4}},
        {"the disabled entry is passed over", {XK_Down, XK_Down, XK_Down, XK_Return}, -1, {4}},
        {"Escape", {XK_Down, XK_Escape}, -1, {}},
        {"a click on an entry", {}, 1, {2}},
        {"a click outside", {}, -2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder->asked = 0;
        recorder->performed.clear();
        seamtest::popupActions = [this, &c] {
            for (unsigned long keysym : c.keys) {
                key(keysym, true);
                key(keysym, false);
            }
            if (c.clickRow >= 0) {
                moveMouse(origin.x + 20, rowY(c.clickRow));
                click(origin.x + 20, rowY(c.clickRow));
            } else if (c.clickRow == -2) {
                click(origin.x + 350, origin.y + 250);
            }
        };
        // Two turns of the loop first: the program's requests of the last case (the popup's end
        // and the pointer's release) reach the server before the next click, as they would
        // before any user's next click.
        const int32 turns = seamtest::popupActorTicks;
        ASSERT_TRUE(pump([turns] { return seamtest::popupActorTicks >= turns + 2; }));
        clickFile();
        ASSERT_TRUE(pump([this] { return popupDone(); })) << "the popup never opened or never closed";
        EXPECT_EQ(recorder->performed, c.performed);
        EXPECT_EQ(UDesktop::instance()->findWindowOfType(UWindow::kPopup), nullptr);
    }
}
