// The alert box's "don't ask again" choice as a user meets it in the running program: a question
// raised through the alert seam (SEQ_TEST_ALERT) shows the question icon and the check box
// "Please, don't ask again."; ticking it and pressing the first button answers 1 with the flag
// set. The box is kept as a picture (test-artefacts/ui/alert-dontask.png) and judged by the view
// map and its pixels.
#include "sequencer/ui/ualerttestseam.h"
#include "sequencer/win/window/iconfactory.h"
#include "tests/app/x11/faultsupport.h"
#include "tests/app/x11/liveprogramtest.h"
#include "tests/app/x11/windowpixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>

namespace {

using namespace livetest;

class AlertDontAsk : public LiveProgramTest<> {
protected:
    AlertDontAsk() : LiveProgramTest("e2e-alert") {}

    // The view of that name, from the last view map; false when there is none.
    bool find(const std::string& name, MappedView& out) const {
        const std::vector<MappedView> found = program.findViews(name);
        if (found.empty()) return false;
        out = found.front();
        return true;
    }
    std::vector<std::string> mapNames() const {
        std::vector<std::string> names;
        for (const MappedView& view : program.viewMap()) names.push_back(view.name);
        return names;
    }
};

// The pixels of the check box's tick place, left in the check box's row.
uint32_t sumOfTickPlace(const WindowPixels& pixels, int left, int top, int height) {
    uint32_t sum = 0;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + height; ++x) sum += pixels.at(x, y) & 0xFF;
    return sum;
}

TEST_F(AlertDontAsk, aTickedQuestionAnswersTheFirstButtonWithTheFlag) {
    LiveOptions options;
    options.environment[UAlertTestSeam::kVariable] = "1;Remove the unused takes?;Remove;Keep;";
    std::string error;
    const WindowId mainWindow = startPastSplash(program, x, options, &error);
    ASSERT_NE(mainWindow, 0u) << error;

    MappedView box;
    ASSERT_TRUE(program.waitForView("alertNotAgain", box)) << "no check box was shown; the program wrote:\n"
                                                           << program.log();
    MappedView text, icon;
    ASSERT_TRUE(program.waitForView("Please, don't ask again.", text))
        << "the check box has not the question's text";
    ASSERT_TRUE(find("alertIcon", icon)) << "the question has no icon";
    // The message is the name of a label without a size in the text's place.
    const std::vector<std::string> names = mapNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "Remove the unused takes?"), names.end())
        << "the message is not listed by its text; the map holds " << ::testing::PrintToString(names);
    // The box is found by its title (the program may have other windows besides the main one).
    const WindowId alert = x.waitForWindow("alert", false, program.pid());
    ASSERT_NE(alert, 0u) << "the question was not shown in a window";
    ASSERT_TRUE(x.waitUntilDrawn(alert));

    // The icon is the question's: its disc's colour beside the sign in its middle. The map's
    // rectangles are in screen coordinates.
    // The map is written again when the window manager has placed the box: wait until the map
    // and the picture agree on where the box is.
    WindowPixels before;
    ASSERT_TRUE(waitUntil([&] {
        before = grabWindow(x, alert);
        return before.ok() && find("alertIcon", icon) && find("alertNotAgain", box) &&
               icon.left >= before.screenLeft && icon.top >= before.screenTop &&
               icon.left < before.screenLeft + before.width && icon.top < before.screenTop + before.height;
    })) << "the view map never showed the icon inside the box's window";
    const int originX = before.screenLeft, originY = before.screenTop;
    const int iconX = icon.left - originX + IconFactory::kIconSize / 2 - 8;
    const int iconY = icon.top - originY + IconFactory::kIconSize / 2;
    EXPECT_EQ(before.at(iconX, iconY), IconFactory::kQuestionColour & 0xFFFFFFu)
        << "the icon is not the question's at " << iconX << "," << iconY;

    ASSERT_TRUE(clickView(program, "alertNotAgain", &error)) << error;
    const int boxLeft = box.left - originX;
    const int boxTop = box.top - originY;
    EXPECT_TRUE(waitUntil([&] {
        const WindowPixels now = grabWindow(x, alert);
        return now.ok() && sumOfTickPlace(now, boxLeft, boxTop, box.height) !=
                               sumOfTickPlace(before, boxLeft, boxTop, box.height);
    })) << "the check box did not change when it was clicked";
    EXPECT_FALSE(screenshot(alert, "alert-dontask", &error, artefactsFolder("ui")).empty()) << error;

    ASSERT_TRUE(clickView(program, "alertButton1", &error)) << error;
    char expected[64];
    std::snprintf(expected, sizeof expected, UAlertTestSeam::kAnswerLine, 1, 1);
    EXPECT_TRUE(waitUntil([&] { return program.log().find(expected) != std::string::npos; }))
        << "the answer was not \"" << expected << "\"; the program wrote:\n"
        << program.log();
    EXPECT_TRUE(waitForNoView(program, "alert")) << "the box stays";

    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(), 0) << program.endText();
}

} // namespace
