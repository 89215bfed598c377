// The main function of every test program: GoogleTest's own run, plus a line on standard error
// that names the case running when a fatal signal ends the process. A suite runs its cases in
// one process, so without that line a crash would name only the suite's CTest entry.
//
// It also puts a case that needs an X display on its own one. scripts/test starts several
// displays and tells CTest about them (a resource spec of "display" and "wmdisplay" entries whose
// ids are "d<number>"); CTest hands each such case one of them, and the case runs there
// ($DISPLAY, or $SEQ_WM_DISPLAY for a window manager's display). Whatever display a case uses, it
// holds a lock on it for its whole run (the variable named by $SEQ_TEST_DISPLAY, which the CMake
// files set for the cases that need one), so that cases run by hand on one display take turns.
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The display CTest allocated to this case, if it allocated one: "id:d<number>,slots:1".
void takeAllocatedDisplays() {
    const char* count = std::getenv("CTEST_RESOURCE_GROUP_COUNT");
    if (!count) return;
    for (int group = 0; group < std::atoi(count); ++group) {
        const std::string prefix = "CTEST_RESOURCE_GROUP_" + std::to_string(group);
        const char* types = std::getenv(prefix.c_str());
        if (!types) continue;
        for (const char* type : {"display", "wmdisplay"}) {
            if (std::strstr(types, type) == nullptr) continue;
            std::string variable = prefix + "_" + type;
            for (char& c : variable) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            const char* value = std::getenv(variable.c_str());
            const char* id = value ? std::strstr(value, "id:d") : nullptr;
            if (!id) continue;
            const std::string number(id + 4, std::strcspn(id + 4, ","));
            const std::string name = ":" + number;
            setenv(std::strcmp(type, "display") == 0 ? "DISPLAY" : "SEQ_WM_DISPLAY", name.c_str(), 1);
        }
    }
}

// Waits until no other test process uses the display this case runs on, and keeps it until the
// process ends (the lock goes with the descriptor, which programs the case starts do not inherit).
void lockTheDisplay() {
    const char* variable = std::getenv("SEQ_TEST_DISPLAY");
    if (!variable || !*variable) return;
    const char* name = std::getenv(variable);
    if (!name || !*name) name = std::getenv("DISPLAY");
    if (!name || !*name) return;
    std::string path = "/tmp/.seq-test-display-";
    for (const char* c = name; *c; ++c) path += (std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_');
    path += ".lock";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0)
        while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
}

// Before every other static initialiser: some fixtures read the display's name while the program
// starts up.
struct DisplayAssignment {
    DisplayAssignment() {
        takeAllocatedDisplays();
        lockTheDisplay();
    }
};
__attribute__((init_priority(101))) DisplayAssignment displayAssignment;

// Written before each case starts, read by the signal handler: no allocation there.
char runningCase[1024];

void nameTheCrashedCase(int signalNumber) {
    if (runningCase[0] != 0) {
        const char prefix[] = "\n*** the case ";
        const char suffix[] = " ended the process with a fatal signal\n";
        ssize_t ignored = write(STDERR_FILENO, prefix, sizeof(prefix) - 1);
        ignored = write(STDERR_FILENO, runningCase, strlen(runningCase));
        ignored = write(STDERR_FILENO, suffix, sizeof(suffix) - 1);
        (void)ignored;
    }
    // SA_RESETHAND put the default action back: the signal ends the process as it would have.
    raise(signalNumber);
}

class CaseNamer : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo& info) override {
        snprintf(runningCase, sizeof(runningCase), "%s.%s", info.test_suite_name(), info.name());
    }
    void OnTestEnd(const testing::TestInfo&) override { runningCase[0] = 0; }
};

// Only where nothing else handles the signal: a sanitizer's or a test's own handler stays.
void installCrashNaming() {
    for (int signalNumber : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        struct sigaction previous = {};
        if (sigaction(signalNumber, nullptr, &previous) != 0 || previous.sa_handler != SIG_DFL ||
            (previous.sa_flags & SA_SIGINFO) != 0)
            continue;
        struct sigaction action = {};
        action.sa_handler = nameTheCrashedCase;
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        sigaction(signalNumber, &action, nullptr);
    }
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new CaseNamer);
    installCrashNaming();
    return RUN_ALL_TESTS();
}
