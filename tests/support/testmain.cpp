// The main function of every test program: GoogleTest's own run, plus a line on standard error
// that names the case running when a fatal signal ends the process. A suite runs its cases in
// one process, so without that line a crash would name only the suite's CTest entry.
//
// Before anything else runs, it puts a case that needs an X display on the one CTest handed it
// (tests/support/testdisplay.h). Each case starts with the process-wide messenger reachable: an
// application that ended in an earlier case cleared it, as the program does at its exit.
#include "sequencer/foundation/messages/fmessenger.h"
#include "tests/support/testdisplay.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {

// Before every other static initialiser: some fixtures read the display's name while the program
// starts up.
struct DisplayAssignment {
    DisplayAssignment() { testdisplay::takeAssignedDisplay(); }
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
        FMessenger::publish();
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
