// The record panel's window: opened and closed by the toggler on fake platform windows, a new
// window after each close, kept open while the recording is locked, closed with the toggler.
#include "sequencer/app/live/rlrecordpanelcontroller.h"
#include "sequencer/app/live/rlrecordpaneltoggler.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/plat/eventloop.h"
#include "tests/support/ui/fakeplatforminfo.h"
#include "tests/support/ui/fakeplatformwindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Holds one entry per view request, so its size counts how many times a window was built. It is
// global because the view maker is a plain function without a fixture pointer; SetUp clears it for
// each case.
std::vector<std::string> templatesAsked;
bool makeNoView = false;
UView* makeTogglerPanelView(const char8* templateName, FController*) {
    templatesAsked.emplace_back(templateName);
    // The name is recorded before the refusal, so a request that yields no view still counts.
    if (makeNoView) return nullptr;
    // Named as the skin's template views are.
    return new UView(URect(FRect(0, 0, 320, 180)), u"RLRecordPanel");
}

class RecordPanelWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::open(nullptr);
        ASSERT_NE(UpdateHandler::instance(true), nullptr);
        info.setMonitors({FRect(0, 0, 1280, 1024)});
        desktop = new UDesktop;
        templatesAsked.clear();
        makeNoView = false;
        RLRecordPanelToggler::setViewMaker(&makeTogglerPanelView);
        // The null name handler is enough here, since these cases use only the panel's window and
        // its lock.
        panel = new RLRecordPanelController(nullptr);
    }
    void TearDown() override {
        // Teardown mirrors SetUp in reverse: panel, view maker, desktop, then the platform layer
        // the desktop was created on.
        if (panel) panel->release();
        RLRecordPanelToggler::setViewMaker(nullptr);
        desktop->release();
        plat::close();
    }

    UController controller;
    // As members, the fakes are constructed before SetUp and destroyed after TearDown, so they
    // outlive the desktop and its windows.
    FakePlatformWindowFactory factory;
    FakePlatformInfo info;
    UDesktop* desktop = nullptr;
    RLRecordPanelController* panel = nullptr;
};

TEST_F(RecordPanelWindowTest, togglesTheWindowAndBuildsANewOneAfterEachClose) {
    auto* toggler = new RLRecordPanelToggler(panel);
    ASSERT_TRUE(toggler->toggle());
    UWindow* first = toggler->getWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isWindowOpen());
    EXPECT_EQ(first->getWindowType(), UWindow::kFloating);
    EXPECT_EQ(desktop->findWindowByController(panel->getController()), first);
    EXPECT_EQ(templatesAsked, (std::vector<std::string>{RLRecordPanelToggler::kTemplateName}));
    EXPECT_EQ(first->getName(), String(u"Record Panel")) << "titled as the command, not the template";

    // The result is true for a close as well, so it does not tell whether a window is open;
    // getWindow() does.
    EXPECT_TRUE(toggler->toggle());
    EXPECT_EQ(toggler->getWindow(), nullptr) << "a closed window is forgotten";
    EXPECT_EQ(desktop->findWindowByController(panel->getController()), nullptr);

    ASSERT_TRUE(toggler->toggle());
    ASSERT_NE(toggler->getWindow(), nullptr);
    EXPECT_TRUE(toggler->getWindow()->isWindowOpen());
    // One request per opening makes two; the close in between asks for none.
    EXPECT_EQ(templatesAsked.size(), 2u) << "the second opening builds a new window";

    // The toggler closes what it still holds when it goes.
    toggler->release();
    // The lookup goes through the desktop because the toggler is gone, while the fixture's own
    // reference keeps the panel valid.
    EXPECT_EQ(desktop->findWindowByController(panel->getController()), nullptr);
}

TEST_F(RecordPanelWindowTest, aLockedRecordingKeepsItsPanelOpen) {
    auto* toggler = new RLRecordPanelToggler(panel);
    ASSERT_TRUE(toggler->toggle());
    // The lock is set straight through its value, as this fixture starts no transport or
    // recording.
    panel->getValues()->setValueNotify(RLRecordPanelController::kTagLock, 1);
    ASSERT_TRUE(panel->isLocked());
    // Even a refused close returns true, so the window itself has to be checked next.
    EXPECT_TRUE(toggler->toggle());
    ASSERT_NE(toggler->getWindow(), nullptr);
    EXPECT_TRUE(toggler->getWindow()->isWindowOpen()) << "the close was refused";
    // Asking the window directly is refused too, so the lock also holds for closes that bypass the
    // toggler.
    EXPECT_FALSE(toggler->getWindow()->requestClose());

    panel->getValues()->setValueNotify(RLRecordPanelController::kTagLock, 0);
    EXPECT_TRUE(toggler->toggle());
    EXPECT_EQ(toggler->getWindow(), nullptr);
    toggler->release();
}

TEST_F(RecordPanelWindowTest, withoutAPanelOrAViewNothingOpens) {
    auto* none = new RLRecordPanelToggler(nullptr);
    EXPECT_FALSE(none->toggle());
    none->release();

    makeNoView = true;
    auto* toggler = new RLRecordPanelToggler(panel);
    // False means nothing could be opened, unlike the true returned when a lock refuses the close.
    EXPECT_FALSE(toggler->toggle());
    EXPECT_EQ(toggler->getWindow(), nullptr);
    toggler->release();
}

} // namespace
