// Split views and racks on a real X server, worked by the user's mouse from another connection.
// A divider's drag runs the program's events meanwhile: it stops at both panes' minimum sizes,
// live and with the drag image, and the place it was left at comes back when the window is opened
// again. A rack's panels opened and closed by clicks on their title bars come back so too. Both
// live in the window's saved view states in the defaults pool.
#include "tests/win/x11/programloop.h"
#include "tests/win/x11/typedwindow.h"
#include "tests/win/x11/x11fixture.h"

#include "tests/support/tempfolder.h"
#include "tests/support/windowpicture.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/layout/uexpandview.h"
#include "sequencer/ui/views/urackview.h"
#include "sequencer/ui/views/useparatorview.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/win/events/modality.h"
#include "sequencer/win/plat/eventloop.h"

#include <X11/extensions/XTest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using seamtest::TypedWindow;

// The window's content: two panes side by side and the divider between them.
struct SplitContent {
    UView* content = nullptr;
    UView* first = nullptr;
    UView* second = nullptr;
    USeparatorView* divider = nullptr;
};

class PaneViewsX11 : public seamtest::X11Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(settings.ok());
        const char* previous = std::getenv("XDG_CONFIG_HOME");
        hadConfigHome = previous != nullptr;
        if (previous) oldConfigHome = previous;
        setenv("XDG_CONFIG_HOME", settings.nativeOf("").c_str(), 1);
        seamtest::X11Test::SetUp();
        if (IsSkipped()) return;
        ModalWindowStack::reset();
        if (FDefaultPool* pool = FDefaultPool::instance()) pool->removeDefaults(kGroup);
        scheme = new UScheme;
        UScheme::setDefaultScheme(scheme);
        controller = new UController(1);
    }
    void TearDown() override {
        if (controller) {
            controller->idle(false);
            delete controller;
        }
        if (scheme) {
            UScheme::setDefaultScheme(nullptr);
            scheme->release();
        }
        if (FDefaultPool* pool = FDefaultPool::instance()) pool->removeDefaults(kGroup);
        ModalWindowStack::reset();
        seamtest::X11Test::TearDown();
        if (hadConfigHome)
            setenv("XDG_CONFIG_HOME", oldConfigHome.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

    // A 400 x 300 window remembering its views, showing content.
    TypedWindow* openWith(UView* content) {
        auto* window =
            new TypedWindow(UWindow::kDocument, UWindow::kRememberViews, FRect(100, 100, 500, 400));
        window->setPersistenceName(kGroup);
        window->addSubView(content);
        EXPECT_TRUE(window->open());
        window->addRef();
        EXPECT_TRUE(pump([window] { return window->draws > 0; })) << "the window was never painted";
        settle(100);
        return window;
    }
    // The window with panes 0..200 and 210..400 and the divider between them.
    TypedWindow* openWindow(uint32 dividerStyle, SplitContent& parts) {
        parts.content = new UView(URect(FRect(0, 0, 400, 300)), u"content");
        parts.content->setAttach(UView::kAttachAll);
        parts.first = new UView(URect(FRect(0, 0, 200, 300)), u"first");
        parts.second = new UView(URect(FRect(210, 0, 400, 300)), u"second");
        parts.content->addSubView(parts.first);
        parts.content->addSubView(parts.second);
        parts.divider = new USeparatorView(parts.first, parts.second, dividerStyle, nullptr, -1);
        parts.content->addSubView(parts.divider);
        return openWith(parts.content);
    }
    // The window with a column rack of three open 80-high panels "Inputs", "Sends", "Notes".
    TypedWindow* openRack(URackView*& rack, std::vector<UExpandView*>& panels) {
        rack = new URackView(URect(FRect(0, 0, 400, 300)), 0, nullptr);
        panels.clear();
        for (const char16* name : {u"Inputs", u"Sends", u"Notes"}) {
            auto* panel = new UExpandView(URect(FRect(0, 0, 400, 80)), name, name, true);
            rack->addSubView(panel);
            panels.push_back(panel);
        }
        // The window's content view holds the rack; its persistent views are the ones stored.
        auto* content = new UView(URect(FRect(0, 0, 400, 300)), u"content");
        content->addSubView(rack);
        return openWith(content);
    }
    // A click of the user's on a panel's title bar.
    void clickTitle(UExpandView* panel) {
        UPoint p(30, UExpandView::getTitleBarHeight() / 2);
        panel->clientToScreen(p);
        moveMouse(p.x, p.y);
        settle(40);
        button(1, true);
        settle(40);
        button(1, false);
        settle(80);
    }
    void closeWindow(TypedWindow* window) {
        window->close();
        pump([window] { return !window->isWindowOpen(); });
        window->release();
    }

    // The user's drag, from another connection while this thread runs the divider's loop: from
    // the screen point start through the x offsets given, in steps, then the release.
    void dragFrom(const UPoint& start, const std::vector<int32>& offsets) {
        std::atomic<bool> done{false};
        std::thread user([&] {
            Display* other = XOpenDisplay(nullptr);
            if (other) {
                auto pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
                XTestFakeMotionEvent(other, -1, start.x, start.y, CurrentTime);
                XSync(other, False);
                pause(80);
                XTestFakeButtonEvent(other, 1, True, CurrentTime);
                XSync(other, False);
                pause(150);
                int32 at = 0;
                for (int32 offset : offsets) {
                    // Ten moves to each offset, as a hand moves.
                    for (int32 i = 1; i <= 10; ++i) {
                        const int32 x = at + (offset - at) * i / 10;
                        XTestFakeMotionEvent(other, -1, start.x + x, start.y, CurrentTime);
                        XSync(other, False);
                        pause(15);
                    }
                    at = offset;
                    pause(60);
                }
                // The last moves reach the divider's loop before the button comes up, also on a
                // busy machine.
                pause(200);
                XTestFakeButtonEvent(other, 1, False, CurrentTime);
                XSync(other, False);
                XCloseDisplay(other);
            }
            done = true;
        });
        pump([&] { return done.load(); }, 8000);
        user.join();
        settle(100);
    }

    bool pump(const std::function<bool()>& pred, uint32 timeoutMs = 2000) {
        return seamtest::pumpProgramLoop(pred, timeoutMs);
    }
    void settle(uint32 ms) {
        const uint32 end = plat::getTickCount() + ms;
        pump([end] { return static_cast<int32>(plat::getTickCount() - end) >= 0; }, ms + 100);
    }
    UPoint onDivider(USeparatorView* divider) {
        UPoint p(2, 150);
        divider->clientToScreen(p);
        return p;
    }

    static constexpr const char8* kGroup = "PaneViewsX11";
    TempFolder settings{"x11paneviews"};
    bool hadConfigHome = false;
    std::string oldConfigHome;
    UScheme* scheme = nullptr;
    UController* controller = nullptr;
};

} // namespace

TEST_F(PaneViewsX11, theDividerDragsBetweenItsMinimumSizes) {
    struct Case {
        const char* what;
        uint32 style;
        std::vector<int32> offsets; // from the press, in screen pixels
        int32 edge;                 // where the divider's left edge ends
    };
    // Panes 0..200 and 210..400 with the default minimum 35: the edge stays within [35, 355]
    // (400 less the second pane's 35 and the divider's 10).
    const Case cases[] = {
        {"live, far right", USeparatorView::kLiveDrag, {120, 260}, 355},
        {"drag image, far right", 0, {260}, 355},
        {"live, far left, then part of the way back", USeparatorView::kLiveDrag, {-250, -100}, 100},
        {"drag image, far left", 0, {-120, -260}, 35},
    };
    for (const Case& c : cases) {
        FDefaultPool::instance()->removeDefaults(kGroup);
        SplitContent parts;
        TypedWindow* window = openWindow(c.style | USeparatorView::kNotSaved, parts);
        ASSERT_NE(seamtest::handleOf(window), 0u) << c.what;
        ASSERT_EQ(parts.divider->getEdge(), 200) << c.what;
        dragFrom(onDivider(parts.divider), c.offsets);
        EXPECT_EQ(parts.divider->getEdge(), c.edge) << c.what;
        EXPECT_EQ(parts.first->getFrameRect().rect.right, c.edge) << c.what;
        EXPECT_EQ(parts.second->getFrameRect().rect.left, c.edge + 10) << c.what;
        EXPECT_GE(parts.first->getClientWidth(), 35) << c.what;
        EXPECT_GE(parts.second->getClientWidth(), 35) << c.what;
        EXPECT_FALSE(parts.divider->getStyle() & USeparatorView::kDragging) << c.what;
        EXPECT_EQ(UDesktop::instance() ? UDesktop::instance()->getCaptureWindow() : nullptr, nullptr)
            << c.what << ": the capture went back";
        closeWindow(window);
    }
}

TEST_F(PaneViewsX11, thePlaceTheDividerWasLeftAtComesBackWhenTheWindowOpensAgain) {
    {
        SplitContent parts;
        TypedWindow* window = openWindow(USeparatorView::kLiveDrag, parts);
        ASSERT_NE(seamtest::handleOf(window), 0u);
        dragFrom(onDivider(parts.divider), {-80});
        ASSERT_EQ(parts.divider->getEdge(), 120) << "the drag itself";
        std::string error;
        saveWindowPicture(seamtest::handleOf(window), SEQ_UI_ARTEFACTS_DIR, "splitview-dragged", &error);
        closeWindow(window);
    }
    SplitContent parts;
    TypedWindow* window = openWindow(USeparatorView::kLiveDrag, parts);
    EXPECT_EQ(parts.divider->getEdge(), 120) << "the saved view states hold the divider's \"Position\"";
    EXPECT_EQ(parts.first->getFrameRect().rect.right, 120);
    EXPECT_EQ(parts.second->getFrameRect().rect.left, 130);
    closeWindow(window);

    // A divider that is not saved opens where it was built.
    SplitContent unsaved;
    window = openWindow(USeparatorView::kLiveDrag | USeparatorView::kNotSaved, unsaved);
    EXPECT_EQ(unsaved.divider->getEdge(), 200);
    closeWindow(window);
}

TEST_F(PaneViewsX11, theRackKeepsWhichPanelsAreOpen) {
    {
        URackView* rack = nullptr;
        std::vector<UExpandView*> panels;
        TypedWindow* window = openRack(rack, panels);
        ASSERT_NE(seamtest::handleOf(window), 0u);
        clickTitle(panels[0]);
        ASSERT_TRUE(pump([&] { return !panels[0]->isExpanded(); })) << "the click closes the first panel";
        clickTitle(panels[2]);
        ASSERT_TRUE(pump([&] { return !panels[2]->isExpanded(); }));
        EXPECT_TRUE(panels[1]->isExpanded());
        EXPECT_EQ(panels[1]->getFrameRect().rect.top, UExpandView::getTitleBarHeight())
            << "the rack lays the panels out again";
        std::string error;
        saveWindowPicture(seamtest::handleOf(window), SEQ_UI_ARTEFACTS_DIR, "rack-two-closed", &error);
        closeWindow(window);
    }
    URackView* rack = nullptr;
    std::vector<UExpandView*> panels;
    TypedWindow* window = openRack(rack, panels);
    EXPECT_FALSE(panels[0]->isExpanded());
    EXPECT_TRUE(panels[1]->isExpanded());
    EXPECT_FALSE(panels[2]->isExpanded());
    const int32 bar = UExpandView::getTitleBarHeight();
    EXPECT_EQ(panels[1]->getFrameRect().rect.top, bar);
    EXPECT_EQ(panels[2]->getFrameRect().rect.top, bar + 80);
    // And opened again by the user, the panel is open the next time too.
    clickTitle(panels[0]);
    ASSERT_TRUE(pump([&] { return panels[0]->isExpanded(); }));
    closeWindow(window);
    window = openRack(rack, panels);
    EXPECT_TRUE(panels[0]->isExpanded());
    EXPECT_FALSE(panels[2]->isExpanded());
    closeWindow(window);
}
