#include "sequencer/foundation/modules/fsystemprocess.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/modules/iprocesswindows.h"
#include "tests/support/threadsrefused.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kProcessPatience = std::chrono::seconds(20);

// Waits until condition holds or the deadline passes; the condition's last answer.
template <typename Condition> bool waitUntil(Condition condition) {
    auto deadline = Clock::now() + kProcessPatience;
    while (!condition()) {
        if (Clock::now() > deadline) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

FNPath helperPath() {
    String text = FNFileSystem::fromNativePath(SEQ_PROCESS_HELPER_FILE);
    return FNPath(text.text16(), FPath::kFile);
}

// A list of CmString entries, owned by the array.
struct Arguments {
    CmArray array;
    explicit Arguments(const std::vector<std::string>& texts) {
        array.setOwnership(CmContainer::kOwning);
        for (const std::string& text : texts) {
            String value;
            value.fromUTF8(text.c_str());
            array.add(new CmString(value));
        }
    }
};

// The child's standard output: a pipe that sits on descriptor 1 only while the child starts,
// so that the child inherits it and the test's own output is untouched.
class CapturedOutput {
public:
    CapturedOutput() {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return;
        readEnd = ends[0];
        int saved = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
        ::dup2(ends[1], 1);
        ::close(ends[1]);
        savedOut = saved;
    }
    // Puts the test's own descriptor 1 back; afterwards only the child holds the write end.
    void restore() {
        if (savedOut < 0) return;
        ::dup2(savedOut, 1);
        ::close(savedOut);
        savedOut = -1;
    }
    ~CapturedOutput() {
        restore();
        if (readEnd >= 0) ::close(readEnd);
    }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

    // Reads until the text contains what, or the end of the output, or the deadline.
    std::string readUntil(const std::string& what = std::string()) {
        auto deadline = Clock::now() + kProcessPatience;
        while (what.empty() || text.find(what) == std::string::npos) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) break;
            pollfd entry{readEnd, POLLIN, 0};
            if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0) continue;
            char buffer[4096];
            ssize_t n = ::read(readEnd, buffer, sizeof buffer);
            if (n <= 0) break;
            text.append(buffer, static_cast<size_t>(n));
        }
        return text;
    }

private:
    int readEnd = -1;
    int savedOut = -1;
    std::string text;
};

// True while the process exists, also as a zombie that nobody reaped.
bool processExists(int32 pid) {
    struct stat info;
    return ::stat(("/proc/" + std::to_string(pid)).c_str(), &info) == 0;
}

// The state letter of /proc/<pid>/stat ('Z' for a zombie); 0 when the process is gone.
char processState(int32 pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return 0;
    size_t close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() ? 0 : line[close + 2];
}

struct CountingListener : ISystemProcessListener {
    std::atomic<int> ends{0};
    std::atomic<int32> exitCode{-2};
    void processEnded(FSystemProcess* process) override {
        exitCode = process->getExitCode();
        ++ends;
    }
};

class SystemProcessTest : public ::testing::Test {
protected:
    void TearDown() override {
        // No test leaves a child or a monitor behind for the next one.
        EXPECT_TRUE(waitUntil([] { return !FSystemProcess::isMonitorRunning(); }));
    }

    // Launches with descriptor 1 on the capturing pipe, then puts the test's own back.
    static bool launchCaptured(FSystemProcess& process, const std::vector<std::string>& texts,
                               CapturedOutput& output) {
        Arguments arguments(texts);
        bool launched = process.launch(&arguments.array);
        output.restore();
        return launched;
    }
};

TEST_F(SystemProcessTest, ArgumentsArriveUnchangedOneEach) {
    const std::vector<std::string> tricky = {"two words", "say \"hi\"", "a;b",         "$(x)",  "`id`",
                                             "' single",  "",           "back\\slash", "grüße", "*"};
    std::vector<std::string> texts = {"exit", "7"};
    texts.insert(texts.end(), tricky.begin(), tricky.end());
    std::string expected;
    for (const std::string& text : tricky) expected += "[" + text + "]\n";

    auto* process = new FSystemProcess(helperPath(), nullptr, 0);
    CapturedOutput output;
    ASSERT_TRUE(launchCaptured(*process, texts, output));
    EXPECT_EQ(output.readUntil(), expected);
    EXPECT_TRUE(waitUntil([&] { return process->getExitCode() != -1; }));
    EXPECT_EQ(process->getExitCode(), 7);
    process->release();
}

TEST_F(SystemProcessTest, ChildHoldsOnlyTheStandardDescriptors) {
    // A descriptor of the parent without close-on-exec would be inherited but for the closing.
    int leaky = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaky, 3);
    auto* process = new FSystemProcess(helperPath(), nullptr, 0);
    CapturedOutput output;
    ASSERT_TRUE(launchCaptured(*process, {"fds"}, output));
    EXPECT_EQ(output.readUntil(), "0 1 2\n");
    process->release();
    ::close(leaky);
}

TEST_F(SystemProcessTest, RefusedStartsLeaveNothingStarted) {
    struct Case {
        const char* name;
        FNPath path;
    };
    Case cases[] = {
        {"missing program",
         FNPath(FNFileSystem::fromNativePath("/nonexistent/program").text16(), FPath::kFile)},
        {"relative path", FNPath(u"processhelper", FPath::kFile)},
        {"empty path", FNPath()},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingListener listener;
        auto* process = new FSystemProcess(c.path, &listener, 0);
        EXPECT_FALSE(process->launch(nullptr));
        EXPECT_FALSE(process->isStarted());
        EXPECT_FALSE(process->poll());
        EXPECT_EQ(process->getExitCode(), -1);
        process->stop();
        process->release();
        EXPECT_EQ(listener.ends.load(), 0);
    }
    // An entry that is not a string would shift every later argument: the launch is refused.
    CmArray mixed;
    mixed.setOwnership(CmContainer::kOwning);
    mixed.add(new CmString("exit"));
    mixed.add(new CmArray);
    auto* process = new FSystemProcess(helperPath(), nullptr, 0);
    EXPECT_FALSE(process->launch(&mixed));
    EXPECT_EQ(process->getProcessId(), 0);
    process->release();
}

// The monitor and poll on the test's thread race for the end; it is reported exactly once, and
// neither a later poll nor stop nor destruction reports it again.
TEST_F(SystemProcessTest, EndIsReportedOnceWithTheExitCode) {
    struct Case {
        const char* code;
        bool pollMeanwhile;
    };
    for (Case c : {Case{"0", false}, Case{"3", false}, Case{"42", true}}) {
        SCOPED_TRACE(c.code);
        CountingListener listener;
        auto* process = new FSystemProcess(helperPath(), &listener, 0);
        Arguments arguments({"exit", c.code});
        ASSERT_TRUE(process->launch(&arguments.array));
        EXPECT_TRUE(waitUntil([&] {
            if (c.pollMeanwhile) {
                EXPECT_TRUE(process->poll());
            }
            return listener.ends.load() > 0;
        }));
        EXPECT_EQ(listener.exitCode.load(), std::atoi(c.code));
        EXPECT_EQ(process->getExitCode(), std::atoi(c.code));
        EXPECT_TRUE(process->poll());
        EXPECT_TRUE(process->isStarted());
        process->stop();
        process->release();
        EXPECT_EQ(listener.ends.load(), 1);
    }
}

// Destroying an object whose child runs ends the child, also one that ignores SIGTERM. A clone
// shares the record and so sees how the child ended.
TEST_F(SystemProcessTest, DestroyingEndsTheRunningChild) {
    struct Case {
        const char* mode;
        int signal;
    };
    for (Case c : {Case{"sleep", SIGTERM}, Case{"ignoreterm", SIGKILL}}) {
        SCOPED_TRACE(c.mode);
        CountingListener listener;
        auto* process = new FSystemProcess(helperPath(), &listener, 0);
        CapturedOutput output;
        ASSERT_TRUE(launchCaptured(*process, {c.mode}, output));
        ASSERT_EQ(output.readUntil("ready\n"), "ready\n");
        int32 pid = process->getProcessId();
        auto* clone = static_cast<FSystemProcess*>(process->clone());
        EXPECT_EQ(clone->getProcessId(), pid);
        EXPECT_EQ(clone->getExitCode(), -1);
        process->release();
        EXPECT_TRUE(waitUntil([&] { return clone->getExitCode() != -1; }));
        EXPECT_EQ(clone->getExitCode(), 128 + c.signal);
        clone->release();
        EXPECT_TRUE(waitUntil([&] { return !processExists(pid); }));
        // The end of a child the object ended itself is not reported.
        EXPECT_EQ(listener.ends.load(), 0);
    }
}

TEST_F(SystemProcessTest, ChildLeftRunningLivesOnAndIsReaped) {
    CountingListener listener;
    auto* process = new FSystemProcess(helperPath(), &listener, FSystemProcess::kLeaveRunning);
    CapturedOutput output;
    ASSERT_TRUE(launchCaptured(*process, {"sleep"}, output));
    ASSERT_EQ(output.readUntil("ready\n"), "ready\n");
    int32 pid = process->getProcessId();
    process->release();
    char state = processState(pid);
    EXPECT_TRUE(state == 'S' || state == 'R') << state;
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    // Reaped by the monitor, so no zombie stays behind.
    EXPECT_TRUE(waitUntil([&] { return !processExists(pid); })) << processState(pid);
    EXPECT_EQ(listener.ends.load(), 0);
}

TEST_F(SystemProcessTest, MonitorEndsAfterTheLastChildAndComesBack) {
    ASSERT_TRUE(waitUntil([] { return !FSystemProcess::isMonitorRunning(); }));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        int32 before = FSystemProcess::getMonitorStartCount();
        CountingListener listener;
        auto* process = new FSystemProcess(helperPath(), &listener, 0);
        CapturedOutput output;
        ASSERT_TRUE(launchCaptured(*process, {"sleep"}, output));
        ASSERT_EQ(output.readUntil("ready\n"), "ready\n");
        EXPECT_TRUE(FSystemProcess::isMonitorRunning());
        EXPECT_EQ(FSystemProcess::getMonitorStartCount(), before + 1);
        // Ended from outside, so the monitor is the one that notices.
        ASSERT_EQ(::kill(process->getProcessId(), SIGTERM), 0);
        EXPECT_TRUE(waitUntil([&] { return listener.ends.load() == 1; }));
        EXPECT_EQ(listener.exitCode.load(), 128 + SIGTERM);
        EXPECT_TRUE(waitUntil([] { return !FSystemProcess::isMonitorRunning(); }));
        process->release();
        EXPECT_EQ(listener.ends.load(), 1);
    }
}

// A monitor the system cannot make is not counted as running: the next start makes one, and it
// watches the earlier child too.
TEST_F(SystemProcessTest, AMonitorThatCannotBeMadeIsMadeByTheNextStart) {
    ASSERT_TRUE(waitUntil([] { return !FSystemProcess::isMonitorRunning(); }));
    CountingListener first;
    auto* sleeping = new FSystemProcess(helperPath(), &first, 0);
    {
        ThreadsRefused refused;
        ASSERT_TRUE(refused.isHeld());
        CapturedOutput output;
        ASSERT_TRUE(launchCaptured(*sleeping, {"sleep"}, output));
        ASSERT_EQ(output.readUntil("ready\n"), "ready\n");
    }
    EXPECT_FALSE(FSystemProcess::isMonitorRunning());
    CountingListener second;
    auto* quick = new FSystemProcess(helperPath(), &second, 0);
    CapturedOutput output;
    ASSERT_TRUE(launchCaptured(*quick, {"exit", "3"}, output));
    EXPECT_TRUE(waitUntil([&] { return second.ends.load() == 1; }));
    EXPECT_EQ(second.exitCode.load(), 3);
    ASSERT_EQ(::kill(sleeping->getProcessId(), SIGTERM), 0);
    EXPECT_TRUE(waitUntil([&] { return first.ends.load() == 1; })) << "the earlier child is watched too";
    EXPECT_EQ(first.exitCode.load(), 128 + SIGTERM);
    sleeping->release();
    quick->release();
}

// A listener may destroy the object it is told about; the monitor leaves the object alone after.
TEST_F(SystemProcessTest, ListenerMayDestroyTheProcess) {
    struct Releasing : ISystemProcessListener {
        std::atomic<int> ends{0};
        void processEnded(FSystemProcess* process) override {
            process->release();
            ++ends;
        }
    } listener;
    auto* process = new FSystemProcess(helperPath(), &listener, 0);
    Arguments arguments({"exit", "1"});
    ASSERT_TRUE(process->launch(&arguments.array));
    EXPECT_TRUE(waitUntil([&] { return listener.ends.load() == 1; }));
}

class FakeWindows : public IProcessWindows {
public:
    explicit FakeWindows(bool found) : found(found) {}
    bool showWindows(int32 processId) override {
        asked = processId;
        return found;
    }
    bool found;
    int32 asked = 0;
};

TEST_F(SystemProcessTest, StartShowsTheRunningProgramInsteadOfStartingAgain) {
    struct Case {
        const char* name;
        bool install;
        bool found;
        bool startsAgain;
    };
    for (Case c : {Case{"no finder", false, false, true}, Case{"no window", true, false, true},
                   Case{"window found", true, true, false}}) {
        SCOPED_TRACE(c.name);
        FakeWindows fake(c.found);
        if (c.install) setProcessWindows(&fake);
        auto* process = new FSystemProcess(helperPath(), nullptr, 0);
        Arguments arguments({"sleep"});
        {
            CapturedOutput output;
            ASSERT_TRUE(process->start(&arguments.array));
            output.restore();
            ASSERT_EQ(output.readUntil("ready\n"), "ready\n");
        }
        int32 first = process->getProcessId();
        CapturedOutput output;
        bool started = process->start(&arguments.array);
        output.restore();
        EXPECT_EQ(started, c.startsAgain);
        EXPECT_EQ(process->getProcessId() != first, c.startsAgain);
        if (c.install) {
            EXPECT_EQ(fake.asked, first);
        }
        if (c.startsAgain) {
            // The first child is left to run; it stays watched and is reaped once it ends.
            EXPECT_EQ(output.readUntil("ready\n"), "ready\n");
            ::kill(first, SIGKILL);
            EXPECT_TRUE(waitUntil([&] { return !processExists(first); }));
        }
        process->release();
        setProcessWindows(nullptr);
    }
}

} // namespace
