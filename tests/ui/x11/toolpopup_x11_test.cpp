// The popup toolbox on a real X server, over a document window: opened with the right button held
// it captures the mouse, and releasing the button over the third tool's button posts "Select Tool"
// with "Index" 2 to the controller and closes the popup; left alone for 2000 ms the pointer jumps
// to 4 pixels inside the popup's bottom-right corner. The popup is kept as toolpopup.png in
// <build>/test-artefacts/ui.
#include "tests/win/x11/skinwindow.h"
#include "tests/win/x11/typedwindow.h"

#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/tools/window/geditcontroller.h"
#include "sequencer/ui/tools/window/geditunitcontroller.h"
#include "sequencer/ui/tools/window/gtool.h"
#include "sequencer/ui/tools/window/gtoolbutton.h"
#include "sequencer/ui/tools/window/gtoolpopup.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "tests/support/ui/namedtool.h"

#include <gtest/gtest.h>

namespace {

// A tool named for a class of its own.
class ScreenTool : public NamedTool {
public:
    explicit ScreenTool(const char8* name) : NamedTool(name, u"Screen Tool") {}
};

// The edit controller, which notes the tool index it is asked to select.
class PickingController : public GEditController {
public:
    int32 handleMessage(FMessage* message) override {
        if (message && message->isMessage(kSelectToolMessage))
            picked = static_cast<int32>(message->getInt(kIndexAttribute));
        return GEditController::handleMessage(message);
    }
    int32 picked = -1;
};

class ToolPopupOnScreen : public seamtest::SkinWindowTest {
protected:
    const char* skinFolder() const override { return "ui/skins/editmodifiers"; }
    const char8* templateName() const override { return "EditModifiers"; }
    void SetUp() override {
        seamtest::SkinWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        auto* unit = new GEditUnitController;
        unit->addTool(new ScreenTool("ScreenTool0"));
        unit->addTool(new ScreenTool("ScreenTool1"));
        unit->addTool(new ScreenTool("ScreenTool2"));
        unit->addTool(new ScreenTool("ScreenTool3"));
        controller->addUnit(unit);
        GToolPopup::storeRows(4, 1);
    }
    void TearDown() override {
        if (tester) runXdotool({"mouseup", "3"});
        controller->release();
        seamtest::SkinWindowTest::TearDown();
    }
    // The popup's window among the desktop's popups, or null once it closed.
    static bool isOpen(GToolPopup* popup) {
        UDesktop* desktop = UDesktop::instance();
        return desktop && desktop->findWindowOfType(UWindow::kPopup) == popup;
    }

    PickingController* controller = new PickingController;
};

TEST_F(ToolPopupOnScreen, releasingTheRightButtonOverAToolPicksItAndCloses) {
    ASSERT_TRUE(moveTo(plat::Point{200, 150}));
    ASSERT_TRUE(runXdotool({"mousedown", "3"}));
    auto* popup = new GToolPopup(controller, true);
    ASSERT_TRUE(popup->isWindowOpen());
    settle(200);
    screenshot("toolpopup", popup);
    const FRect frame = popup->getFrameRect().rect;
    EXPECT_EQ(frame.getWidth(), 4 * popup->getCellWidth()) << "one row of four";
    const plat::Point third{frame.left + 2 * popup->getCellWidth() + popup->getCellWidth() / 2,
                            frame.top + popup->getCellHeight() / 2};
    ASSERT_TRUE(moveTo(third));
    ASSERT_TRUE(runXdotool({"mouseup", "3"}));
    EXPECT_TRUE(pump([this] { return controller->picked >= 0; })) << "nothing was picked";
    EXPECT_EQ(controller->picked, 2);
    EXPECT_TRUE(pump([&] { return !isOpen(popup); })) << "the popup stays open";
}

TEST_F(ToolPopupOnScreen, thePointerRestingTwoSecondsJumpsToTheCorner) {
    ASSERT_TRUE(moveTo(plat::Point{300, 200}));
    auto* popup = new GToolPopup(controller, false);
    ASSERT_TRUE(popup->isWindowOpen());
    const FRect frame = popup->getFrameRect().rect;
    const plat::Point corner{frame.right - 4, frame.bottom - 4};
    settle(1000);
    EXPECT_NE(pointerNow().x, corner.x) << "not before 2000 ms";
    EXPECT_TRUE(pump(
        [&] {
            const plat::Point now = pointerNow();
            return now.x == corner.x && now.y == corner.y;
        },
        3000));
    popup->close();
    settle(100);
}

} // namespace
