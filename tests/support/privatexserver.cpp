/*
 * Tries display numbers in turn, starts Xvfb on one and waits until a client connection succeeds.
 * pid and displayName are set together at that point only, so the destructor, which returns early
 * without a pid, stops just a server that this object started.
 */
#include "tests/support/privatexserver.h"

#include <X11/Xlib.h>

#include <chrono>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

PrivateXServer::PrivateXServer(const std::string& screen, int first, int last) {
    for (int number = first; number <= last && pid <= 0; ++number) {
        if (::access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) == 0) continue;
        const std::string name = ":" + std::to_string(number);
        // posix_spawnp wants mutable char pointers, so these strings own the buffers and must live
        // until it returns.
        std::string args[] = {"Xvfb", name, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
        char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), args[4].data(),
                        args[5].data(), args[6].data(), args[7].data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t started = 0;
        const int spawned = posix_spawnp(&started, "Xvfb", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        // An error here, such as Xvfb not being installed, would recur for the other numbers too.
        if (spawned != 0) return;
        // Generous for a loaded machine; a server that ended lost the display to another.
        for (int i = 0; i < 600; ++i) {
            int status = 0;
            // The child is reaped by this call, so started is cleared to keep the kill below from
            // reaching a reused process id.
            if (::waitpid(started, &status, WNOHANG) == started) {
                started = 0;
                break;
            }
            if (Display* probe = XOpenDisplay(name.c_str())) {
                XCloseDisplay(probe);
                pid = started;
                displayName = name;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // Reached with a live child after 600 pauses of 50 ms, at least 30 seconds, without a
        // connection.
        if (pid <= 0 && started > 0) {
            ::kill(started, SIGKILL);
            ::waitpid(started, nullptr, 0);
        }
    }
}

PrivateXServer::~PrivateXServer() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    // SIGKILL gives the server no chance to remove its lock and socket. ":140" becomes "140" for
    // their paths.
    const std::string number = displayName.substr(1);
    ::unlink(("/tmp/.X" + number + "-lock").c_str());
    ::unlink(("/tmp/.X11-unix/X" + number).c_str());
}
