/*
 * Checks how floating panels follow the activation of the application, using window objects over
 * fake platform windows. Deactivation hides the visible panels and marks them in their attribute
 * lists; activation shows the marked ones and takes the mark away. The document window of type 0
 * and the panel with style bit 2 stay visible throughout.
 */
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/win/events/mseventhandler.h"
#include "sequencer/win/uapplication.h"
#include "tests/support/ui/fakeeventhandler.h"
#include "tests/support/ui/fakeplatformwindow.h"

#include <gtest/gtest.h>

namespace {

// A window of the given type and style over a fake platform window.
class TestWindow : public UWindow {
public:
    TestWindow(int32 type, uint32 style)
        : UWindow(URect(FRect(10, 10, 110, 110)), style, u"window"), type(type) {}
    int32 getWindowType() const override { return type; }
    CmObject* clone() const override { return nullptr; }

private:
    int32 type;
};

bool markedForRestore(UWindow* window) {
    FStringIDAttribute* cell =
        findAttributeValue(*window->getAttributeList(), MsEventHandler::kRestoreVisible);
    // A missing attribute and a value of 0 both count as unmarked, so it does not matter how the
    // mark is taken away.
    return cell && cell->getInt() > 0;
}

class FloatingWindows : public ::testing::Test {
protected:
    UWindow* openWindow(int32 type, uint32 style, bool visible) {
        auto* window = new TestWindow(type, style);
        EXPECT_TRUE(window->open());
        // Opened first and then hidden, so this is an open window that is not showing, unlike one
        // never opened.
        if (!visible) window->hide();
        return window;
    }

    FakeEventHandler platform;
    FakePlatformWindowFactory windows;
    // Declared last and so destroyed first, while both fakes still exist.
    SharedPtr<UApplication> app = SharedPtr<UApplication>::adopt(new UApplication);
};

TEST_F(FloatingWindows, deactivationHidesTheVisiblePanelsAndActivationShowsExactlyThose) {
    UWindow* visiblePanel = openWindow(1, 0, true);
    UWindow* hiddenPanel = openWindow(1, 0, false);
    // Style bit 2: the panel keeps its visibility whatever the activation.
    UWindow* keptPanel = openWindow(1, 0x2, true);
    UWindow* document = openWindow(0, 0, true);
    UController* controller = UController::instance();
    ASSERT_TRUE(controller->isApplicationActive());

    MsEventHandler::showFloatingWindows(false);
    EXPECT_FALSE(controller->isApplicationActive());
    EXPECT_FALSE(visiblePanel->isShowing());
    EXPECT_TRUE(markedForRestore(visiblePanel));
    EXPECT_FALSE(markedForRestore(hiddenPanel));
    EXPECT_TRUE(keptPanel->isShowing());
    EXPECT_TRUE(document->isShowing());

    // The same state again changes nothing.
    MsEventHandler::showFloatingWindows(false);
    // If the second call took stock again, it would find the panel hidden and could lose its mark;
    // the activation below would then not bring it back.
    EXPECT_FALSE(visiblePanel->isShowing());

    MsEventHandler::showFloatingWindows(true);
    EXPECT_TRUE(controller->isApplicationActive());
    EXPECT_TRUE(visiblePanel->isShowing());
    EXPECT_FALSE(markedForRestore(visiblePanel));
    EXPECT_FALSE(hiddenPanel->isShowing());
    EXPECT_TRUE(keptPanel->isShowing());

    // Closes the windows while the application and the fakes, members of the fixture, still exist.
    for (UWindow* window : {visiblePanel, hiddenPanel, keptPanel, document}) window->close();
}

} // namespace
