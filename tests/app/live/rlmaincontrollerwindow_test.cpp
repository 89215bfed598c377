// The main controller in its window, on the fake platform: the window's title follows the
// attached project, and the window's close makes it forget its meter bridges.
#include "sequencer/app/live/rlmaincontroller.h"

#include "sequencer/app/live/meterbridgeview.h"
#include "sequencer/app/live/rlmeterviewcontroller.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/window/core/windowmessages.h"
#include "tests/app/live/rlmaincontrollertesting.h"
#include "tests/support/text.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Puts an RLMainController into a journal window as its controller and checks what passes between
// the two, in both directions. Project changes reach the window as a new title, and the window's
// close reaches the controller, which drops its bridges. The fixture attaches the controller
// before any project is opened, and closes the window before it releases the controller.
class MainControllerWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        main = new RLMainController(nullptr);
        window = openWindow("main");
        window->setController(static_cast<FObject*>(main));
    }
    // A test that closes the window itself sets the pointer to null, so it is not closed twice.
    void TearDown() override {
        // The window system lets a closed window go.
        if (window) window->close();
        main->release();
        WindowTest::TearDown();
    }
    std::string title() const { return utf8(String(window->getWindowInterface()->getTitle())); }

    maincontrollertest::FakeEditorHooks hooks;
    maincontrollertest::OpenProjects projects;
    RLMainController* main = nullptr;
    JournalWindow* window = nullptr;
};

TEST_F(MainControllerWindowTest, theTitleFollowsTheAttachedProject) {
    MRoot* root = projects.open("Show");
    EXPECT_EQ(title(), utf8(main->composeTitle()));
    EXPECT_NE(title().find(" - Show"), std::string::npos);
    projects.manager->removeProject(root);
    EXPECT_EQ(title().find(" - Show"), std::string::npos);
}

TEST_F(MainControllerWindowTest, beforeOpenTitlesTheWindowItNames) {
    projects.open("Show");
    JournalWindow* other = openWindow("other");
    FMessage message(WindowMessage::kBeforeOpen);
    // Passed with 0, as the test goes on using the window. It is not the controller's own window,
    // so the title must go to the one the message names.
    message.setObject(WindowMessage::kWindowAttribute, other, 0);
    EXPECT_EQ(main->handleMessage(&message), 1);
    EXPECT_NE(utf8(String(other->getWindowInterface()->getTitle())).find(" - Show"), std::string::npos);
    other->close();
}

TEST_F(MainControllerWindowTest, theWindowsCloseForgetsTheBridges) {
    UIViewElement element("View", "MeterBridge", FRect(0, 0, 300, 60));
    UIViewElement bigElement("View", "BigMeterBridge", FRect(0, 0, 300, 100));
    UView* normal = main->createView("MeterBridge", &element);
    UView* big = main->createView("BigMeterBridge", &bigElement);
    ASSERT_TRUE(normal && big);
    // The bridges were never added to the window and are still alive, so only the close can clear
    // the pointers.
    window->close();
    window = nullptr;
    EXPECT_EQ(main->getMeterBridgeView(), nullptr);
    EXPECT_EQ(main->getBigMeterBridgeView(), nullptr);
    EXPECT_EQ(static_cast<MeterBridgeView*>(normal)->getMeterController()->getView(), nullptr);
    normal->release();
    big->release();
}

} // namespace
