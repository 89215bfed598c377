// A full disk during a save, as a user meets it: the project lies on a small disk of its own (a
// fixed-size tmpfs) that another program fills; Ctrl+S then shows "The project could not be
// saved, because:" with the system's reason and "The previous version of the project has been
// left unchanged." in an alert box, the file on the disk is the one saved before, byte for byte,
// and nothing half-written is left beside it. Once there is room again, the next Ctrl+S stores
// the change that could not be stored: it still counted as unsaved.
#include "tests/app/x11/faultsupport.h"
#include "tests/app/x11/liveprogramtest.h"
#include "tests/app/x11/newuserroad.h"
#include "tests/support/privatetmpfs.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace {

using namespace livetest;

constexpr const char* kNotSaved = "The project could not be saved, because:\n";
constexpr const char* kPreviousKept = "\nThe previous version of the project has been left unchanged.";

// Fills the file system of folder with one file until keepFree bytes are left.
bool fillDisk(const std::string& folder, unsigned long long keepFree) {
    struct statvfs space {};
    if (statvfs(folder.c_str(), &space) != 0) return false;
    const unsigned long long free = (unsigned long long)space.f_bavail * space.f_frsize;
    std::ofstream filler(folder + "/filler", std::ios::binary);
    const std::string block(4096, 'f');
    for (unsigned long long left = free > keepFree ? free - keepFree : 0; left > 0;) {
        const size_t part = left < block.size() ? size_t(left) : block.size();
        filler.write(block.data(), std::streamsize(part));
        left -= part;
    }
    return bool(filler.flush());
}

class DiskFull : public LiveProgramTest<> {
protected:
    DiskFull() : LiveProgramTest("e2e-diskfull") {}
};

TEST_F(DiskFull, duringASaveShowsWhyAndKeepsThePreviousFile) {
    if (runInPrivateMountNamespace()) return;
    const std::string disk = program.workFolder("disk");
    PrivateTmpfs tmpfs(disk, 2 * 1024 * 1024);
    ASSERT_TRUE(tmpfs.isMounted()) << tmpfs.error();
    const std::string folder = disk + "/Gig";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string project = folder + "/Gig.rlpr";

    std::string error;
    const WindowId window = startPastSplash(program, x, {}, &error);
    ASSERT_NE(window, 0u) << error << "; the program wrote:\n" << program.log();
    // The 2 MB disk holds far less than ten minutes of recording: the folder is taken on
    // "Continue".
    ASSERT_TRUE(makeNewProject(program, x, folder, &error, 8, true)) << error << "; the program wrote:\n"
                                                                     << program.log();
    const std::string saved = fileBytes(project);
    ASSERT_FALSE(saved.empty());

    // A change: track 1 renamed in the track view.
    ASSERT_TRUE(clickView(program, "TrackName", &error)) << error;
    ASSERT_TRUE(runToolWithin({"xdotool", "key", "--repeat", "20", "--delay", "2", "BackSpace"}).ok());
    ASSERT_TRUE(runToolWithin({"xdotool", "type", "--delay", "20", "Kick"}).ok());
    ASSERT_TRUE(pressKeys("Return", &error)) << error;

    ASSERT_TRUE(fillDisk(disk, 16 * 1024));
    ASSERT_TRUE(focusWindow(window, &error)) << error;
    ASSERT_TRUE(pressKeys("ctrl+s", &error)) << error;
    std::string shown;
    ASSERT_TRUE(waitForProjectMessage(program, kNotSaved, &shown))
        << "the failed save told nothing; it wrote:\n"
        << program.log();
    EXPECT_EQ(shown.rfind(kNotSaved, 0), 0u) << shown;
    EXPECT_NE(shown.find("No space left on device"), std::string::npos) << "the system's reason: " << shown;
    const std::string kept(kPreviousKept);
    ASSERT_GT(shown.size(), kept.size());
    EXPECT_EQ(shown.substr(shown.size() - kept.size()), kept) << shown;
    const WindowId alert = waitForAlertWindow(x, program.pid());
    ASSERT_NE(alert, 0u) << "the message was not shown in a window";
    EXPECT_TRUE(x.waitUntilDrawn(alert));
    EXPECT_FALSE(screenshot(alert, "disk-full-save", &error).empty()) << error;
    ASSERT_TRUE(answerWindow(alert, "Return", &error)) << error;

    EXPECT_EQ(fileBytes(project), saved) << "the previous version of the project was changed";
    std::vector<std::string> left = namesInFolder(folder);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Audio", "Gig.rlpr"})) << "a part-written file was left";

    // Room again: the change that could not be stored is stored now.
    ASSERT_EQ(unlink((disk + "/filler").c_str()), 0);
    ASSERT_TRUE(waitForNoView(program, "Saving Project...")) << "the notification of the failed save stays";
    ASSERT_TRUE(focusWindow(window, &error)) << error;
    ASSERT_TRUE(pressKeys("ctrl+s", &error)) << error;
    bool stored = false;
    for (int i = 0; i < 600 && !stored; ++i) {
        const std::vector<std::string> names = trackNamesOf(project);
        stored = !names.empty() && names.front() == "Kick";
        if (!stored) usleep(100000);
    }
    EXPECT_TRUE(stored) << "the renamed track never reached the file; it wrote:\n" << program.log();
    EXPECT_EQ(projectMessages(program.log()).size(), 1u) << program.log();
    program.signal(SIGKILL);
    program.waitForExit();
}

} // namespace
