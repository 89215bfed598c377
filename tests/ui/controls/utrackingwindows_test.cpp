// The windows a control's gesture borrows: its own window comes to the front and takes the mouse
// capture, which it gives back only while it still holds it; the window active before comes to
// the front again at the end, unless it is the control's own, and is let go either way.
#include "sequencer/ui/controls/utrackingwindows.h"

#include "sequencer/ui/views/uview.h"
#include "tests/support/ui/fakeplatformwindow.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class TrackingWindowsTest : public WindowTest {
protected:
    static size_t activations(UWindow* window) {
        auto* fake = static_cast<FakePlatformWindow*>(window->getPlatformWindow());
        return fake ? fake->callsStartingWith("activate").size() : 0;
    }
};

TEST_F(TrackingWindowsTest, aGestureRaisesItsWindowCapturesTheMouseAndRaisesTheOneBeforeAgain) {
    JournalWindow* before = openWindow("before");
    JournalWindow* own = openWindow("own");
    auto* control = new UView(URect(FRect(0, 0, 50, 20)), u"control");
    own->addSubView(control);
    struct Case {
        const char* name;
        bool startInOwn;       // the control's own window was the active one
        bool captureTakenOver; // another window took the capture meanwhile
    };
    const Case cases[] = {
        {"another window active before", false, false},
        {"its own window active before", true, false},
        {"the capture taken over meanwhile", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JournalWindow* active = c.startInOwn ? own : before;
        desktop->windowActivated(active, true);
        const uint32 refsBefore = active->getRefCount();
        const size_t ownRaised = activations(own);
        const size_t beforeRaised = activations(before);
        {
            UTrackingWindows windows;
            windows.raise(*control);
            EXPECT_EQ(active->getRefCount(), refsBefore + 1) << "remembered while the gesture lasts";
            EXPECT_EQ(activations(own), ownRaised + (c.startInOwn ? 0 : 1));
            windows.raise(*control);
            EXPECT_EQ(active->getRefCount(), refsBefore + 1) << "the first window before is kept";
            windows.capture(*control);
            EXPECT_EQ(desktop->getCaptureWindow(), own);
            if (c.captureTakenOver) desktop->setCaptureWindow(before);
            windows.releaseCapture();
            EXPECT_EQ(desktop->getCaptureWindow(), c.captureTakenOver ? before : nullptr);
            windows.restore(*control);
            EXPECT_EQ(active->getRefCount(), refsBefore) << "let go";
            EXPECT_EQ(activations(before), beforeRaised + (c.startInOwn ? 0 : 1));
        }
        desktop->setCaptureWindow(nullptr);
    }

    // A gesture that never ends lets the window go with it.
    desktop->windowActivated(before, true);
    const uint32 refs = before->getRefCount();
    {
        UTrackingWindows windows;
        windows.raise(*control);
    }
    EXPECT_EQ(before->getRefCount(), refs);
    before->close();
    own->close();
}

} // namespace
