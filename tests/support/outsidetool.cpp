/*
 * Looks programs up on PATH, starts them on a pair of pipes and, for callers that want the whole
 * result, feeds, drains and reaps them. startTool hands the process id and the parent's two pipe
 * ends to its caller; runTool builds on it and takes over closing them and waiting. The runs share
 * one process-wide state, the disposition of SIGPIPE, counted under a mutex. passesXmllint puts
 * the lookup and the run together into one test result.
 */
#include "tests/support/outsidetool.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <thread>

extern char** environ;

bool isToolInstalled(const char* name) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The <= lets an empty last entry count, which like any empty entry means the current folder:
    // "/bin:" has length 5, so start becomes 5 after "/bin" and "." is tried next.
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(start, end - start);
        if (folder.empty()) folder = ".";
        const std::string candidate = folder + "/" + name;
        struct stat info;
        // Folders usually carry the execute bit too, so access alone would accept a folder of that
        // name.
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

::testing::AssertionResult toolInstalled(const char* name) {
    if (isToolInstalled(name)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << " is not installed (scripts/setup installs it); "
                                         << "this check needs it";
}

bool startTool(const std::vector<std::string>& argv, StartedTool& started, bool mergeErrors,
               const char* workingFolder) {
    if (argv.empty()) return false;
    int toChild[2], fromChild[2];
    // Close-on-exec keeps the pipe ends out of spawned programs. A child holding a copy of the
    // write end of its own input would never see that input end. The dup2 copies made below don't
    // inherit the flag, so descriptors 0, 1 and 2 stay open.
    if (::pipe2(toChild, O_CLOEXEC) != 0) return false;
    if (::pipe2(fromChild, O_CLOEXEC) != 0) {
        ::close(toChild[0]);
        ::close(toChild[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    if (mergeErrors) posix_spawn_file_actions_adddup2(&actions, fromChild[1], 2);
    if (workingFolder) posix_spawn_file_actions_addchdir_np(&actions, workingFolder);
    // posix_spawnp takes writable char pointers, so they point into this copy, which must stay
    // unchanged until the call returns.
    std::vector<std::string> args = argv;
    std::vector<char*> pointers;
    for (std::string& a : args) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, pointers.data(), environ);
    // The parent gives up the child's ends whether or not the spawn worked. While it held the
    // output's write end, reading would never reach the end.
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    if (spawned != 0) {
        ::close(toChild[1]);
        ::close(fromChild[0]);
        return false;
    }
    started.pid = pid;
    started.input = toChild[1];
    started.output = fromChild[0];
    return true;
}

namespace {

std::mutex sigpipeMutex;
int sigpipeUsers = 0;
struct sigaction sigpipeBefore {};

struct SigpipeIgnored {
    SigpipeIgnored() {
        std::lock_guard<std::mutex> hold(sigpipeMutex);
        // Only the first user saves the old action; a second one saving would store SIG_IGN as the
        // action to restore.
        if (sigpipeUsers++ == 0) {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            ::sigaction(SIGPIPE, &ignore, &sigpipeBefore);
        }
    }
    ~SigpipeIgnored() {
        std::lock_guard<std::mutex> hold(sigpipeMutex);
        if (--sigpipeUsers == 0) ::sigaction(SIGPIPE, &sigpipeBefore, nullptr);
    }
    SigpipeIgnored(const SigpipeIgnored&) = delete;
    SigpipeIgnored& operator=(const SigpipeIgnored&) = delete;
};

} // namespace

// A failed start returns the defaults. A run that hits its time-out has started true, finished
// false, exitCode -1 and the output read so far.
ToolRun runTool(const std::vector<std::string>& argv, const std::string& input, int timeoutMs) {
    ToolRun run;
    StartedTool tool;
    if (!startTool(argv, tool)) return run;
    const pid_t pid = tool.pid;
    run.started = true;

    // Feed the input and collect the output together, so that neither pipe can fill up and
    // stall the program. A program that does not read its input gets EPIPE, not SIGPIPE.
    // Runs on several threads at once share one ignoring of SIGPIPE, so that the last one to
    // finish puts back the handler from before the first.
    SigpipeIgnored sigpipeIgnored;
    int writeFd = tool.input;
    size_t written = 0;
    // With nothing to send, closing at once gives the program end of input instead of a wait.
    if (input.empty()) {
        ::close(writeFd);
        writeFd = -1;
    }
    using Clock = std::chrono::steady_clock;
    const bool timed = timeoutMs >= 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timed ? timeoutMs : 0);
    // What poll may wait: all the time when untimed, else what is left of it.
    auto waitLeft = [&]() -> int {
        if (!timed) return -1;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        return left > 0 ? int(left) : 0;
    };
    int readFd = tool.output;
    while (readFd >= 0) {
        pollfd fds[2] = {{readFd, POLLIN, 0}, {writeFd, POLLOUT, 0}};
        // Once the input is closed, the count of 1 leaves its entry out of the poll.
        const int ready = ::poll(fds, writeFd >= 0 ? 2 : 1, waitLeft());
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (ready == 0) break; // the time is up
        if (writeFd >= 0 && fds[1].revents) {
            const ssize_t n = ::write(writeFd, input.data() + written, input.size() - written);
            if (n > 0) written += size_t(n);
            if (n < 0 || written == input.size()) {
                ::close(writeFd);
                writeFd = -1;
            }
        }
        // Tests any event, since a closed output may report POLLHUP without POLLIN; the read then
        // returns 0 and ends the loop.
        if (fds[0].revents) {
            char buffer[4096];
            const ssize_t n = ::read(readFd, buffer, sizeof buffer);
            if (n > 0) {
                run.output.append(buffer, size_t(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(readFd);
                readFd = -1;
            }
        }
    }
    if (writeFd >= 0) ::close(writeFd);
    if (readFd >= 0) ::close(readFd);
    int status = 0;
    // The end of the output doesn't prove that the program has exited, so a timed run checks every
    // 10 ms until the deadline. waitpid comes before the clock test, so a program that has already
    // ended is still collected when the time is up.
    if (timed) {
        pid_t done = 0;
        while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (done != pid) {
            ::kill(pid, SIGKILL);
            // The killed program must still be waited for, or it would remain as a zombie.
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return run;
        }
    } else {
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    run.finished = true;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

::testing::AssertionResult passesXmllint(const std::string& document) {
    if (!isToolInstalled("xmllint")) return toolInstalled("xmllint");
    // The "-" makes xmllint read standard input, and --noout stops it printing the document back,
    // so the output is left for its messages.
    const ToolRun run = runTool({"xmllint", "--noout", "-"}, document);
    if (!run.started) return ::testing::AssertionFailure() << "xmllint could not be started";
    if (run.exitCode != 0)
        return ::testing::AssertionFailure() << "xmllint rejects the document: " << run.output;
    return ::testing::AssertionSuccess();
}
