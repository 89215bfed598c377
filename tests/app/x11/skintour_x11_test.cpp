// The program's windows as its skin draws them, each kept as a picture in
// <build>/test-artefacts/skin/: the start-up view, a project of eight tracks with the meter
// bridge, the record panel, the mixdown options (after a take, so that there is something to
// mix), the settings dialog with its project setup and port pages, and the key command list.
#include "sequencer/app/mixdown/pmixdownui.h"
#include "sequencer/base/strings/fstring.h"
#include "tests/app/x11/mixdownroad.h"
#include "tests/app/x11/newuserroad.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace livetest;

class SkinTour : public NewUserRoad {
protected:
    // Waits for the window of that title, keeps its picture, and closes it: a modal dialog with
    // Escape, another window as a window manager closes it.
    void keepAndClose(const std::string& title, const std::string& picture, bool modal) {
        const WindowId window = x.waitForWindow(title, false, program.pid());
        ASSERT_NE(window, 0u) << "no window \"" << title << "\"; the program wrote:\n" << program.log();
        keep(window, picture);
        std::string error;
        if (modal) {
            ASSERT_TRUE(focusWindow(window, &error)) << error;
            ASSERT_TRUE(pressKeys("Escape", &error)) << error;
        } else {
            ASSERT_TRUE(x.requestClose(window)) << "\"" << title << "\" takes no close request";
        }
        EXPECT_TRUE(waitUntil([&] { return x.findWindows(title, false, program.pid()).empty(); }))
            << "\"" << title << "\" stayed open";
    }
    void keep(WindowId window, const std::string& picture) {
        EXPECT_TRUE(x.waitUntilDrawn(window)) << picture << ": nothing was drawn";
        std::string error;
        EXPECT_FALSE(screenshot(window, picture, &error, artefactsFolder("skin")).empty()) << error;
    }
};

TEST_F(SkinTour, EveryWindowOfTheSkinIsKeptAsAPicture) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    keep(mainWindow, "startup-view");

    ASSERT_NO_FATAL_FAILURE(newProject("Tour"));
    MappedView bridge;
    EXPECT_TRUE(program.waitForView("MeterBridge", bridge)) << "the main window shows no meter bridge";
    keep(mainWindow, "project-eight-tracks");
    // The road's take files are named after the first track's new name.
    ASSERT_NO_FATAL_FAILURE(renameFirstTrack());

    ASSERT_NO_FATAL_FAILURE(fillRecordPanel());
    keep(panel, "record-panel");
    // A take, so that the mixdown has something to mix.
    ASSERT_NO_FATAL_FAILURE(easyRecord(1));
    ASSERT_NO_FATAL_FAILURE(unlockAndStop(1));
    ASSERT_NO_FATAL_FAILURE(waitForSavedEvents(kTrackCount));

    std::string error;
    ASSERT_TRUE(focusWindow(mainWindow, &error)) << error;
    ASSERT_TRUE(runFileMenuItem(program, "Audio Mixdown...", &error)) << error;
    ASSERT_NO_FATAL_FAILURE(keepAndClose(utf8(String(PMixdownUI::kDialogTitle)), "mixdown-options", true));

    ASSERT_TRUE(focusWindow(mainWindow, &error)) << error;
    ASSERT_TRUE(pressKeys("F2", &error)) << error;
    for (const char* page : {"arrangeSetupPage", "portSetupPage"}) {
        MappedView view;
        EXPECT_TRUE(program.waitForView(page, view)) << "the settings dialog shows no " << page;
    }
    ASSERT_NO_FATAL_FAILURE(keepAndClose("Settings", "settings-dialog", false));

    ASSERT_TRUE(focusWindow(mainWindow, &error)) << error;
    ASSERT_TRUE(runFileMenuItem(program, "Key Commands...", &error)) << error;
    ASSERT_NO_FATAL_FAILURE(keepAndClose("Key Commands", "key-command-list", false));
}

} // namespace
