// The splash screen and the about box: the splash stays open on top without a loop and shows
// the start-up steps in its status label; the about box runs modally until a click or key and
// is gone afterwards.
#include "sequencer/ui/standard/uaboutdialog.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/views/ulabel.h"
#include "tests/support/text.h"
#include "tests/ui/dialogs/modalrunner.h"

#include <gtest/gtest.h>

namespace {

using AboutDialog = DialogTest;

TEST_F(AboutDialog, theSplashStaysOpenOnTopAndShowsItsSteps) {
    auto* splash = new UAboutDialog(true, u"Initializing Marrick Live...", nullptr);
    splash->addRef(); // the application keeps its splash window
    const UFont font;
    ULabel* version = splash->addLabel(URect(FRect(10, 250, 390, 265)), u"Version 2.0.0", font, 1);
    ULabel* status =
        splash->addLabel(URect(FRect(10, 270, 390, 285)), u"Initializing Marrick Live...", font, 1);
    ASSERT_NE(version, nullptr);
    splash->setStatusLabel(status);
    user.action = [](UModalDialog&) { ADD_FAILURE() << "the splash runs no loop"; };
    splash->showDialog();
    EXPECT_TRUE(splash->isShowing());
    EXPECT_NE(splash->getStyle() & UWindow::kAlwaysOnTop, 0u);
    // Undecorated: the user cannot close the splash while the program starts.
    EXPECT_EQ(splash->getStyle() & (UWindow::kTitle | UWindow::kFrame | UWindow::kCloseButton), 0u);
    EXPECT_FALSE(splash->isModal());
    splash->setStatusText(u"Loading Skin");
    EXPECT_EQ(utf8(status->getName()), "Loading Skin");
    EXPECT_EQ(splash->getClientWidth(), 400) << "without a picture the plain size";
    splash->onMouseDown(UPoint(5, 5));
    EXPECT_FALSE(splash->hasEnded()) << "a click does not end the splash";
    splash->close();
    EXPECT_FALSE(splash->isShowing());
    splash->release();
}

// No main loop runs while the program starts: the splash paints itself when it opens and when a
// start-up step writes its text, the whole window each time.
TEST_F(AboutDialog, theSplashPaintsAtOnceWhenItOpensAndAtEachStep) {
    auto* splash = new UAboutDialog(true, u"Initializing Marrick Live...", nullptr);
    splash->addRef();
    ULabel* status = splash->addLabel(URect(FRect(10, 270, 390, 285)), u"Initializing", UFont(), 1);
    splash->setStatusLabel(status);
    splash->showDialog();
    ASSERT_FALSE(user.made.empty());
    FakePlatformWindow* shown = user.made.back();
    ASSERT_EQ(shown->window, splash);
    EXPECT_FALSE(shown->callsStartingWith("update").empty()) << "opened without a paint";
    struct Step {
        const char* name;
        const char16* text;
    };
    for (const Step& step : {Step{"a step", u"Devices"}, Step{"the next", u"Audio Setup"}}) {
        SCOPED_TRACE(step.name);
        shown->calls.clear();
        shown->invalidated.clear();
        splash->setStatusText(step.text);
        ASSERT_FALSE(shown->calls.empty());
        EXPECT_EQ(shown->calls.back(), "update") << "the text waits for a loop";
        ASSERT_FALSE(shown->invalidated.empty());
        const FRect& all = shown->invalidated.back();
        EXPECT_EQ(all.getWidth(), splash->getClientWidth());
        EXPECT_EQ(all.getHeight(), splash->getClientHeight());
    }
    splash->close();
    splash->release();
}

TEST_F(AboutDialog, theAboutBoxRunsUntilAClickOrKey) {
    struct Case {
        const char* name;
        void (*act)(UModalDialog&);
    };
    const Case cases[] = {
        {"a click", [](UModalDialog& d) { d.handleMouseEvent(UWindow::kMouseDown, UPoint(20, 20), 1, 0); }},
        {"Return", [](UModalDialog&) { DialogTest::press(UKeyCode::kReturn); }},
        {"Escape", [](UModalDialog&) { DialogTest::press(UKeyCode::kEscape); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        user.titles.clear();
        user.action = c.act;
        auto* about = new UAboutDialog(false, u"About Marrick Live", nullptr);
        about->showDialog(); // runs and releases
        EXPECT_EQ(user.titles, std::vector<std::string>{"About Marrick Live"});
        EXPECT_EQ(desktop->getWindowCount(), 0);
    }
}

} // namespace
