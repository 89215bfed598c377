// The Windows menu under a real window manager (openbox on $SEQ_WM_DISPLAY): a frame window whose
// in-window menu bar carries the Windows menu lists its child windows as they open and close
// (in both window modes), checks the current one, and brings the one chosen to the front, which
// the window manager tells in _NET_ACTIVE_WINDOW; ten are listed and the rest wait; "Close All"
// leaves a window that refuses to close listed. The open menu is kept as
// <build>/test-artefacts/ui/menu-windows.png. Without that variable every case is skipped.
#include "tests/win/x11/programloop.h"
#include "tests/win/x11/typedwindow.h"
#include "tests/win/x11/x11fixture.h"
#include "tests/win/x11/x11readback.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/controls/menus/ucustommenubar.h"
#include "sequencer/ui/controls/menus/umenupopup.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/umenubar.h"
#include "sequencer/ui/uwindowsmenu.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/popups/upopupwindow.h"
#include "sequencer/win/events/modality.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A child window that may refuse to close.
class ChildWindow : public seamtest::TypedWindow {
public:
    ChildWindow(const char16* title, const FRect& frame)
        : TypedWindow(UWindow::kFloating, UWindow::kTitle | UWindow::kFrame | UWindow::kMinimizeBox, frame,
                      title) {}
    bool canClose() override { return closable; }
    bool closable = true;
};

// What the user does once the popup shows, run by a timer from inside the popup's loop.
std::function<void()> userActions;

void actOnceShown(plat::HWnd, uint32, uint64, uint32) {
    UPopupWindow* popup = UPopupWindow::getRunningPopup();
    if (!userActions || !popup || !popup->isWindowOpen()) return;
    const std::function<void()> actions = std::move(userActions);
    userActions = nullptr;
    actions();
}

void closeRunningPopup(plat::HWnd, uint32, uint64, uint32) {
    if (UPopupWindow* popup = UPopupWindow::getRunningPopup()) popup->close();
}

class WindowsMenuOnX : public seamtest::X11WmTest {
protected:
    void SetUp() override {
        seamtest::X11Test::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        bool running = false;
        const uint32 end = plat::getTickCount() + 5000;
        while (!(running = seamtest::windowManagerRuns(tester)) &&
               static_cast<int32>(plat::getTickCount() - end) < 0)
            usleep(20000);
        ASSERT_TRUE(running) << "no window manager runs on " << displayName();
        ASSERT_TRUE(windowManagerFrames());
        plat::close();
        ASSERT_TRUE(plat::open(displayName()));
        ModalWindowStack::reset();
        controller = new UController(1);
        guard = plat::setTimer(0, 0, 10000, &closeRunningPopup);
        actor = plat::setTimer(0, 0, 20, &actOnceShown);
    }
    void TearDown() override {
        if (guard) plat::killTimer(0, guard);
        if (actor) plat::killTimer(0, actor);
        userActions = nullptr;
        closeEverything();
        if (controller) controller->idle(false);
        delete controller;
        // The bar's titles measured their fonts into the process-wide face cache.
        UFontFaceCache::clear();
        ModalWindowStack::reset();
        seamtest::X11Test::TearDown();
    }

    // Closes the children, the frame and lets go of the bar.
    void closeEverything() {
        for (ChildWindow* child : children) {
            if (child->isWindowOpen()) {
                child->closable = true;
                child->close();
            }
            child->release();
        }
        children.clear();
        if (frame && frame->isWindowOpen()) frame->close();
        if (frame) frame->release();
        frame = nullptr;
        if (bar) bar->release();
        bar = nullptr;
    }

    bool pump(const std::function<bool()>& pred, uint32 timeoutMs = 5000) {
        return seamtest::pumpProgramLoop(pred, timeoutMs);
    }

    // The frame with the bar (whose Windows menu is built for the window mode) drawn inside it.
    void openFrame(int32 windowMode) {
        bar = new UMenuBar;
        ASSERT_TRUE(bar->addWindowsMenu(windowMode));
        frame = new seamtest::TypedWindow(UWindow::kDocument, UWindow::kTitle | UWindow::kFrame,
                                          FRect(40, 40, 640, 440), u"Frame");
        auto* shownBar = new UCustomMenuBar(URect(FRect(0, 0, 600, kBarHeight)), bar, nullptr, 0, 4, true);
        shownBar->setActive(true);
        frame->addSubView(shownBar);
        frame->setMenuBar(bar);
        ASSERT_TRUE(frame->open());
        frame->addRef(); // the window system lets the open window go when it closes
        ASSERT_TRUE(pump([this] { return frame->draws > 0; }));
        origin = plat::clientOrigin(seamtest::handleOf(frame));
    }

    ChildWindow* openChild(const std::u16string& title) {
        const int32 offset = static_cast<int32>(children.size()) * 12;
        auto* child =
            new ChildWindow(title.c_str(), FRect(700 + offset, 60 + offset, 900 + offset, 200 + offset));
        frame->addChildWindow(child);
        EXPECT_TRUE(child->open());
        EXPECT_TRUE(pump([child] { return child->draws > 0; }));
        child->addRef(); // the window system lets the open window go when it closes
        children.push_back(child);
        return child;
    }

    UWindowsMenu* menu() const { return static_cast<UWindowsMenu*>(bar->getWindowsMenu()); }

    std::vector<std::string> entryTitles() const {
        std::vector<std::string> titles;
        for (int32 i = menu()->getFixedCount(); i < menu()->countItems(); ++i) {
            UMenuItem* item = menu()->getItem(i);
            if (item->isSeparator()) continue;
            std::string title;
            String narrow(item->getTitle());
            narrow.toMultiByte();
            title = narrow.text8() ? narrow.text8() : "";
            if (item->isChecked()) title += "*";
            titles.push_back(title);
        }
        return titles;
    }

    Window activeOnServer() {
        const Atom property = XInternAtom(tester, "_NET_ACTIVE_WINDOW", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        Window active = 0;
        if (XGetWindowProperty(tester, DefaultRootWindow(tester), property, 0, 1, False, XA_WINDOW, &type,
                               &format, &count, &after, &data) == Success &&
            data && count == 1)
            active = *reinterpret_cast<Window*>(data);
        if (data) XFree(data);
        return active;
    }

    // The screen point in the middle of the open popup's row that shows the entry.
    bool rowPoint(UMenuItem* entry, UPoint& out) {
        UPopupWindow* popup = UPopupWindow::getRunningPopup();
        auto* list = popup ? dynamic_cast<UMenuPopupView*>(popup->getFirstSubView()) : nullptr;
        if (!list) return false;
        for (int32 row = 0; row < list->countRows(); ++row) {
            URect rect;
            if (list->getRowItem(row) != entry || !list->getRowRect(row, rect)) continue;
            out = UPoint(int32((rect.rect.left + rect.rect.right) / 2),
                         int32((rect.rect.top + rect.rect.bottom) / 2));
            list->clientToScreen(out);
            return true;
        }
        return false;
    }

    // Opens the Windows menu by a click on its title (the bar's only one) and runs actions once
    // it shows; true when the popup opened and closed again.
    bool withMenuOpen(const std::function<void()>& actions) {
        bool acted = false;
        userActions = [&] {
            acted = true;
            actions();
        };
        click(origin.x + 12, origin.y + kBarHeight / 2);
        return pump([&] { return acted && UPopupWindow::getRunningPopup() == nullptr; });
    }

    int32 command(const char8* name) {
        GAction action(UWindowsMenu::kCategory, name);
        auto* message = new FMessage(GAction::kInterpretMessage);
        message->setObject(GAction::kActionAttribute, &action, 0);
        const int32 answer = bar->handleMessage(message);
        message->release();
        return answer;
    }

    static constexpr int32 kBarHeight = 20;
    UController* controller = nullptr;
    UMenuBar* bar = nullptr;
    seamtest::TypedWindow* frame = nullptr;
    std::vector<ChildWindow*> children;
    plat::Point origin;
    uint64 guard = 0;
    uint64 actor = 0;
};

// Saves the screen as a PNG picture in the ui artefacts folder; the path, or "" when it failed.
std::string keepScreen(Display* display, const char* name) {
    const std::string folder = SEQ_UI_ARTEFACTS_DIR;
    ::mkdir(std::string(folder).substr(0, folder.rfind('/')).c_str(), 0755);
    ::mkdir(folder.c_str(), 0755);
    const int width = DisplayWidth(display, DefaultScreen(display));
    const int height = DisplayHeight(display, DefaultScreen(display));
    const std::vector<uint32> pixels =
        seamtest::readPixels(display, DefaultRootWindow(display), 0, 0, width, height);
    const std::string path = folder + "/" + name + ".png";
    return seamtest::savePng(path, pixels, width, height) ? path : std::string();
}

} // namespace

TEST_F(WindowsMenuOnX, theChildWindowsAreListedAndTheOneChosenComesToTheFront) {
    openFrame(1);
    ChildWindow* alpha = openChild(u"Alpha");
    ChildWindow* beta = openChild(u"Beta");
    ChildWindow* gamma = openChild(u"Gamma");
    ASSERT_EQ(bar->countWindowEntries(), 3);

    beta->activate(true);
    ASSERT_TRUE(pump([&] { return UDesktop::instance()->getActiveWindow() == beta; }));
    ASSERT_TRUE(pump([&] {
        return entryTitles() == std::vector<std::string>{"Alpha", "Beta*", "Gamma"};
    })) << "the current window's entry is checked";

    std::string picture;
    ASSERT_TRUE(withMenuOpen([&] {
        picture = keepScreen(tester, "menu-windows");
        UPoint point;
        if (rowPoint(menu()->findWindowEntry(alpha), point)) {
            moveMouse(point.x, point.y);
            click(point.x, point.y);
        }
    })) << "the Windows menu never opened or never closed";
    EXPECT_FALSE(picture.empty()) << "no picture of the open menu";
    EXPECT_TRUE(pump([&] { return activeOnServer() == seamtest::handleOf(alpha); }))
        << "the window manager did not make the chosen window the active one";
    EXPECT_TRUE(pump([&] { return entryTitles() == std::vector<std::string>{"Alpha*", "Beta", "Gamma"}; }));

    // A title that changes is shown in the entry.
    gamma->setName(u"Gamma 2");
    EXPECT_EQ(entryTitles().back(), "Gamma 2");
}

TEST_F(WindowsMenuOnX, tenAreListedTheRestWaitAndCloseAllSparesTheWindowThatRefuses) {
    struct Case {
        int32 mode;
        std::string indent; // in mode 0 the frame's children are listed indented
    };
    for (const Case& c : {Case{1, ""}, Case{0, "  "}}) {
        SCOPED_TRACE(c.mode);
        openFrame(c.mode);
        for (int32 i = 1; i <= 11; ++i) openChild(u"Window " + std::u16string(1, char16('@' + i)));
        EXPECT_EQ(bar->countWindowEntries(), 10);
        ASSERT_EQ(menu()->getOverflow().size(), 1u);
        EXPECT_EQ(menu()->getOverflow().front(), children.back());
        EXPECT_EQ(entryTitles().front(), c.indent + "Window A");

        children[4]->close();
        EXPECT_EQ(bar->countWindowEntries(), 10);
        EXPECT_TRUE(menu()->getOverflow().empty()) << "the waiting window took the free place";
        EXPECT_EQ(entryTitles().back(), c.indent + "Window K");

        children[2]->closable = false;
        EXPECT_EQ(command(UWindowsMenu::kCloseAllName), 1);
        EXPECT_EQ(entryTitles(), std::vector<std::string>{c.indent + "Window C"});
        EXPECT_TRUE(children[2]->isWindowOpen());

        children[2]->closable = true;
        children[2]->close();
        EXPECT_EQ(bar->countWindowEntries(), 0);
        EXPECT_EQ(menu()->countItems(), menu()->getFixedCount()) << "the separator above the list went";
        closeEverything();
    }
}
