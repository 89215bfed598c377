// `BoxViewerTest`: the headless window fixture of the viewer and manipulator tests. It has the
// controller and the fake event handler, takes the test's viewers out of the window at the end,
// and runs a manipulator while the held pointer walks scripted steps. `ScrolledBoxViewerTest`
// puts a viewer of boxes in a scroll view. Main (test) thread only.
#pragma once

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/tools/window/gmanipulator.h"
#include "sequencer/ui/tools/window/gviewer.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/scroll/uscrollview.h"
#include "tests/support/ui/boxviewer.h"
#include "tests/support/ui/fakeeventhandler.h"
#include "tests/support/ui/scopeddefaultscheme.h"
#include "tests/ui/views/viewfixture.h"

#include <vector>

// One pass of a drag: where the pointer is, the modifier keys held and whether Escape is down.
struct ViewerDragStep {
    UPoint at;
    int32 modifiers = 0;
    bool escape = false;
};

class BoxViewerTest : public ViewTreeTest {
protected:
    void TearDown() override {
        window->removeAllSubViews();
        ViewTreeTest::TearDown();
    }

    // A point of the viewer on the screen.
    static UPoint screenOf(GViewer* viewer, const UPoint& where) {
        UPoint p(where);
        viewer->clientToScreen(p);
        return p;
    }

    // Runs the manipulator pressed at press (the viewer's coordinates) with the modifiers held
    // there; the pointer walks the steps, one per event flush (the controller reads the modifiers
    // of a step on the flush that reaches it), and the button comes up after the last, with the
    // modifier keys too when keysUpWithButton.
    bool track(GManipulator& manipulator, GViewer* viewer, const UPoint& press, int32 pressModifiers,
               const std::vector<ViewerDragStep>& steps, bool keysUpWithButton = false) {
        events.buttons = 1;
        events.mouse = screenOf(viewer, press);
        events.heldModifiers = pressModifiers;
        ui.flushEvents();
        size_t next = 0;
        events.onFlush = [&] {
            if (next < steps.size()) {
                const ViewerDragStep& step = steps[next++];
                events.mouse = screenOf(viewer, step.at);
                events.escape = step.escape;
                events.heldModifiers = next < steps.size() ? steps[next].modifiers : step.modifiers;
            } else {
                events.buttons = 0;
                if (keysUpWithButton) events.heldModifiers = 0;
            }
        };
        const bool ran = manipulator.run();
        events.onFlush = nullptr;
        events.buttons = 0;
        events.escape = false;
        return ran;
    }

    UController ui;
    FakeEventHandler events;
};

// A viewer of 400 x 400 as the client of a scroll view of 120 x 120 with both bars, in the test
// window, under the default scheme.
class ScrolledBoxViewerTest : public ViewTreeTest {
protected:
    void SetUp() override {
        ViewTreeTest::SetUp();
        viewer = new BoxViewer(FRect(0, 0, 400, 400));
        scroll = new UScrollView(URect(FRect(0, 0, 120, 120)),
                                 UScrollView::kHorizontalBar | UScrollView::kVerticalBar, viewer);
        ASSERT_TRUE(window->addSubView(scroll));
    }
    void TearDown() override {
        window->removeAllSubViews();
        ViewTreeTest::TearDown();
    }

    ScopedDefaultScheme scheme;
    BoxViewer* viewer = nullptr;
    UScrollView* scroll = nullptr;
};
