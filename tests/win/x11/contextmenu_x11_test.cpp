// Context menus on a real X server, asked for by the user from a second connection: a right click
// on a view pops up the menu the view and its parents built at the mouse, the context-menu key
// pops up the focus view's at the view, and the entry chosen reaches its target. A right click
// where no view adds anything shows nothing.
#include "tests/win/x11/popupdriver.h"
#include "tests/win/x11/programloop.h"
#include "tests/win/x11/typedwindow.h"
#include "tests/win/x11/x11fixture.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/views/ucontextmenu.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/popups/upopupwindow.h"
#include "sequencer/win/events/modality.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/window.h"

#include <X11/keysym.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// The entries' target: records the tags chosen.
class ContextChoiceRecorder : public CmObject {
public:
    int32 handleMessage(FMessage* message) override {
        if (message && message->isMessage(UMenuItem::kSelectMessage)) {
            chosen.push_back(static_cast<int32>(message->getInt(UMenuItem::kTagAttribute)));
            return 1;
        }
        return 0;
    }
    std::vector<int32> chosen;
};

// Adds its entries (tags from firstTag on) to a context menu and answers as told.
class ContributingView : public UView {
public:
    ContributingView(const FRect& frame, std::vector<const char16*> titles, int32 firstTag, int32 answer,
                     ContextChoiceRecorder* target)
        : UView(URect(frame), nullptr), titles(std::move(titles)), firstTag(firstTag), answer(answer),
          target(target) {}
    int32 handleMessage(FMessage* message) override {
        if (!message || !message->isMessage(kContextMenuMessage)) return UView::handleMessage(message);
        auto* menu = dynamic_cast<UMenu*>(message->getObject(kContextMenuKey));
        if (!menu) return 0;
        int32 tag = firstTag;
        for (const char16* title : titles) menu->addItem(String(title), tag++, target);
        ++asked;
        return answer;
    }
    std::vector<const char16*> titles;
    int32 firstTag;
    int32 answer;
    ContextChoiceRecorder* target;
    int32 asked = 0;
};

// Where the popup showed, read by the user's actions.
plat::Rect shownAt;

class ContextMenuOnX : public seamtest::X11Test {
protected:
    void SetUp() override {
        seamtest::X11Test::SetUp();
        if (IsSkipped()) return;
        ModalWindowStack::reset();
        controller = new UController(1);
        recorder = new ContextChoiceRecorder;
        window = new seamtest::TypedWindow(UWindow::kDocument, 0, FRect(100, 100, 500, 400));
        // The group adds "Group" and completes the menu, so the window adds nothing.
        group = new ContributingView(FRect(20, 20, 380, 280), {u"Group"}, 10, 1, recorder);
        item = new ContributingView(FRect(40, 30, 240, 130), {u"Cut", u"Copy"}, 1, 0, recorder);
        quiet = new ContributingView(FRect(0, 0, 20, 20), {}, 0, 0, recorder);
        group->addSubView(item);
        window->addSubView(group);
        window->addSubView(quiet);
        ASSERT_TRUE(window->open());
        window->addRef();
        ASSERT_TRUE(pump([this] { return window->draws > 0; }));
        hwnd = seamtest::handleOf(window);
        ASSERT_NE(hwnd, 0u);
        ASSERT_TRUE(seamtest::focusInProgramLoop(tester, hwnd, 5000));
        popupTimers.start(8000);
    }
    void TearDown() override {
        popupTimers.stop();
        if (window && window->isWindowOpen()) window->close();
        if (controller) controller->idle(false);
        if (window) window->release();
        if (recorder) recorder->release();
        delete controller;
        ModalWindowStack::reset();
        UFontFaceCache::clear();
        seamtest::X11Test::TearDown();
    }
    bool pump(const std::function<bool()>& pred, uint32 timeoutMs = 5000) {
        return seamtest::pumpProgramLoop(pred, timeoutMs);
    }
    void settle(uint32 ms) { seamtest::settleProgramLoop(ms); }
    UPoint onScreen(const UView& view, int32 x, int32 y) const {
        UPoint p(x, y);
        view.clientToScreen(p);
        return p;
    }
    // Once the popup shows: its place is noted and the keys typed into it.
    void whenShownType(std::vector<unsigned long> keys) {
        seamtest::popupActions = [this, keys] {
            shownAt = serverClientRect(seamtest::handleOf(UPopupWindow::getRunningPopup()));
            for (unsigned long keysym : keys) {
                key(keysym, true);
                key(keysym, false);
            }
        };
    }

    UController* controller = nullptr;
    ContextChoiceRecorder* recorder = nullptr;
    seamtest::TypedWindow* window = nullptr;
    ContributingView* group = nullptr;
    ContributingView* item = nullptr;
    ContributingView* quiet = nullptr;
    plat::HWnd hwnd = 0;
    seamtest::PopupTimers popupTimers;
};

} // namespace

// The rows are "Cut", "Copy", a separator and "Group": Down, Down and Return choose "Copy", Up
// and Return the last one.
TEST_F(ContextMenuOnX, aRightClickPopsUpTheMenuOfTheViewAndItsParentsAtTheMouse) {
    struct Case {
        const char* name;
        std::vector<unsigned long> keys;
        std::vector<int32> chosen;
    };
    const Case cases[] = {
        {"the child's second entry", {XK_Down, XK_Down, XK_Return}, {2}},
        {"the parent's entry", {XK_Up, XK_Return}, {10}},
        {"Escape chooses nothing", {XK_Escape}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder->chosen.clear();
        shownAt = plat::Rect{};
        const int32 askedBefore = item->asked;
        whenShownType(c.keys);
        const UPoint at = onScreen(*item, 50, 40);
        moveMouse(at.x, at.y);
        settle(60);
        button(3, true);
        button(3, false);
        ASSERT_TRUE(pump([this, askedBefore] {
            return item->asked > askedBefore && !seamtest::popupActions &&
                   UPopupWindow::getRunningPopup() == nullptr;
        })) << "the menu never popped up or never closed";
        settle(60);
        EXPECT_EQ(recorder->chosen, c.chosen);
        EXPECT_LE(std::abs(shownAt.left - at.x), 4) << "the menu opens at the mouse";
        EXPECT_LE(std::abs(shownAt.top - at.y), 4);
    }
}

TEST_F(ContextMenuOnX, theContextMenuKeyPopsUpTheFocusViewsMenuAtTheView) {
    window->setFocusView(item);
    whenShownType({XK_Down, XK_Return});
    key(XK_Menu, true);
    key(XK_Menu, false);
    ASSERT_TRUE(pump([this] {
        return item->asked > 0 && !seamtest::popupActions && UPopupWindow::getRunningPopup() == nullptr;
    })) << "the menu never popped up or never closed";
    EXPECT_EQ(recorder->chosen, (std::vector<int32>{1}));
    const UPoint origin = onScreen(*item, 0, 0);
    EXPECT_LE(std::abs(shownAt.left - origin.x), 4) << "the menu opens at the view";
    EXPECT_LE(std::abs(shownAt.top - origin.y), 4);
}

TEST_F(ContextMenuOnX, aRightClickWhereNoViewAddsAnythingShowsNothing) {
    bool popped = false;
    seamtest::popupActions = [&popped] { popped = true; };
    const UPoint at = onScreen(*quiet, 10, 10);
    moveMouse(at.x, at.y);
    settle(60);
    button(3, true);
    button(3, false);
    ASSERT_TRUE(pump([this] { return quiet->asked > 0; })) << "the view was never asked";
    settle(200);
    EXPECT_FALSE(popped);
    EXPECT_EQ(UPopupWindow::getRunningPopup(), nullptr);
    seamtest::popupActions = nullptr;
}
