// The X display goes away under a running take while a window of the program is up over the main
// window (the settings, opened with F2 during the take): the session ends from inside that
// window's caller, and the take is finished all the same: every file whole, the project saved
// with the take's events, and the program ends with exit code 1 and the line that names the
// lost display. It runs on an X server of its own (Xvfb with openbox on :140..:149), which it
// kills mid-take.
#include "tests/app/x11/faultsupport.h"
#include "tests/app/x11/liveprogramtest.h"
#include "tests/app/x11/newuserroad.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace livetest;

// The server is made before the road's display connection and program, which take it from
// $DISPLAY.
struct DialogLossXServer {
    PrivateXServer server{140, 149};
};

class DisplayGoneUnderADialog : public DialogLossXServer, public NewUserRoad {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.ok()) << server.error();
        NewUserRoad::SetUp();
    }
};

TEST_F(DisplayGoneUnderADialog, aRunningTakeWithTheSettingsUpIsFinishedAndSaved) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(newProject("Gig"));
    ASSERT_NO_FATAL_FAILURE(renameFirstTrack());
    ASSERT_NO_FATAL_FAILURE(fillRecordPanel());
    ASSERT_NO_FATAL_FAILURE(easyRecord(1));
    std::string error;
    ASSERT_TRUE(focusWindow(mainWindow, &error)) << error;
    ASSERT_TRUE(pressKeys("F2", &error)) << error;
    ASSERT_NE(x.waitForWindow("Settings", false, program.pid()), 0u) << "F2 opened no settings window";
    ASSERT_TRUE(takeGoesOn(takeFile(1, 1))) << "the take stopped when the settings opened";
    const std::string display = server.name();
    server.kill();

    const int code = program.waitForExit();
    ASSERT_NE(code, -2) << "the program still runs without its display; it wrote:\n" << program.log();
    EXPECT_EQ(code, 1) << "the program ended with " << program.endText() << "; it wrote:\n" << program.log();
    EXPECT_NE(program.log().find("the connection to the X display \"" + display + "\" was lost"),
              std::string::npos)
        << "no message names the lost display; the program wrote:\n"
        << program.log();
    EXPECT_EQ(audioEventCountOf(projectFile), kTrackCount) << "the project was not saved with the take";
    expectWholeTake(1);
}

} // namespace
