// A kill in the middle of a save, as a power cut or kill -9 meets it: the program is killed the
// moment the save's new file is made, the moment that file is written whole, and the moment it is
// renamed over the project file (each seen through inotify on the project's folder). The project
// file is then whole (it passes xmllint) and is either the version saved before or the new one,
// and the next start opens it.
#include "tests/app/x11/faultsupport.h"
#include "tests/app/x11/liveprogramtest.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>

#include <ostream>
#include <string>

namespace {

using namespace livetest;

struct KillMoment {
    const char* name;
    uint32_t mask;      // the inotify event that triggers the kill
    bool ofProjectFile; // the event names the project file itself, else the save's new file
};

void PrintTo(const KillMoment& moment, std::ostream* out) {
    *out << moment.name;
}

class KillDuringSave : public LiveProgramTest<::testing::TestWithParam<KillMoment>> {
protected:
    KillDuringSave() : LiveProgramTest("e2e-killsave") {}
};

TEST_P(KillDuringSave, leavesTheOldOrTheNewProjectFileWhole) {
    const KillMoment& moment = GetParam();
    const std::string folder = program.workFolder("Gig");
    const std::string project = folder + "/Gig.rlpr";
    std::string error;
    WindowId window = startPastSplash(program, x, {}, &error);
    ASSERT_NE(window, 0u) << error << "; the program wrote:\n" << program.log();
    ASSERT_TRUE(makeNewProject(program, x, folder, &error)) << error << "; the program wrote:\n"
                                                            << program.log();
    const std::string before = fileBytes(project);

    ASSERT_TRUE(clickView(program, "TrackName", &error)) << error;
    ASSERT_TRUE(runToolWithin({"xdotool", "key", "--repeat", "20", "--delay", "2", "BackSpace"}).ok());
    ASSERT_TRUE(runToolWithin({"xdotool", "type", "--delay", "20", "Kick"}).ok());
    ASSERT_TRUE(pressKeys("Return", &error)) << error;
    const std::string seen = killAtSaveEvent(program, folder, moment.mask, moment.ofProjectFile, "Gig.rlpr",
                                             window, "ctrl+s", 60000);
    ASSERT_FALSE(seen.empty()) << "the save never reached that moment; the program wrote:\n" << program.log();
    EXPECT_EQ(program.waitForExit(), -1) << program.endText();

    const ToolResult whole = runToolWithin({"xmllint", "--noout", project});
    EXPECT_TRUE(whole.ok()) << whole.describe({"xmllint", "--noout", project});
    const std::string after = fileBytes(project);
    const std::vector<std::string> names = trackNamesOf(project);
    const bool old = after == before;
    const bool renamed = !names.empty() && names.front() == "Kick";
    EXPECT_TRUE(old || renamed) << "the project file is neither the saved version nor the new one";
    EXPECT_EQ(names.size(), 8u);

    // The next start opens it.
    LiveOptions reopen;
    reopen.arguments = {project};
    window = startPastSplash(program, x, reopen, &error, "Marrick Live - Gig");
    ASSERT_NE(window, 0u) << error << "; the program wrote:\n" << program.log();
    EXPECT_TRUE(waitForViewCount(program, "TrackRow", 8, kProjectStartTimeoutMs))
        << "the project did not open; it wrote:\n"
        << program.log();
}

INSTANTIATE_TEST_SUITE_P(Moments, KillDuringSave,
                         ::testing::Values(KillMoment{"NewFileMade", IN_CREATE, false},
                                           KillMoment{"NewFileWritten", IN_CLOSE_WRITE, false},
                                           KillMoment{"RenamedOverTheProject", IN_MOVED_TO, true}),
                         [](const ::testing::TestParamInfo<KillMoment>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
