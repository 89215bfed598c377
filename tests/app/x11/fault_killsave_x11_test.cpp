// A kill in the middle of a save, as a power cut or kill -9 meets it: the program is killed the
// moment the save's new file is made, the moment that file is written whole, and the moment it is
// renamed over the project file (each seen through inotify on the project's folder). The project
// file is then whole (it passes xmllint) and is either the version saved before or the new one,
// and the next start opens it.
#include "tests/app/x11/faultsupport.h"
#include "tests/app/x11/liveprogramtest.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <thread>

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

// Waits for the event on folder (at most timeoutMs) while keys are typed into window in a thread
// of its own, and kills the program the moment it comes; the name the event carried, or "".
std::string killAtEvent(LiveProgram& program, const std::string& folder, const KillMoment& moment,
                        const std::string& projectName, WindowId window, const std::string& keys,
                        int timeoutMs) {
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0) return "";
    inotify_add_watch(watch, folder.c_str(), moment.mask);
    std::thread typist([window, keys] {
        std::string error;
        focusWindow(window, &error);
        pressKeys(keys, &error);
    });
    std::string seen;
    for (int waited = 0; seen.empty() && waited < timeoutMs; waited += 10) {
        pollfd ready{watch, POLLIN, 0};
        if (poll(&ready, 1, 10) <= 0) continue;
        alignas(inotify_event) char buffer[4096];
        const ssize_t n = read(watch, buffer, sizeof buffer);
        for (char* at = buffer; n > 0 && at < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            const std::string name = event->len ? event->name : "";
            const bool isProject = name == projectName;
            if ((event->mask & moment.mask) && isProject == moment.ofProjectFile && !name.empty() &&
                name.find(".rlpr") != std::string::npos) {
                program.signal(SIGKILL);
                seen = name;
                break;
            }
            at += sizeof(inotify_event) + event->len;
        }
    }
    typist.join();
    close(watch);
    return seen;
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
    const std::string seen = killAtEvent(program, folder, moment, "Gig.rlpr", window, "ctrl+s", 60000);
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
