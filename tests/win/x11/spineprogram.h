// The spine test program (tests/win/spineapp) as a child process of an x11 test: started with
// the test's environment less every SPINE_ variable, plus the settings given; its output lines
// and its exit; the program's top-level windows by title. Main (test) thread only.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>

extern char** environ;

// _NET_WM_NAME, the title the seam sets.
inline std::string spineTitleOf(Display* display, Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 256, False,
                           XInternAtom(display, "UTF8_STRING", False), &type, &format, &items, &after,
                           &data) == Success &&
        data && format == 8)
        title.assign(reinterpret_cast<char*>(data), items);
    if (data) XFree(data);
    return title;
}

// The top-level X windows named name, bottom-most first (the server's stacking order).
inline std::vector<Window> spineWindowsNamed(Display* display, const char* name) {
    std::vector<Window> found;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return found;
    for (unsigned int i = 0; i < count; ++i)
        if (spineTitleOf(display, children[i]) == name) found.push_back(children[i]);
    if (children) XFree(children);
    return found;
}

// The spine test program as a child process: its output lines, its exit.
class SpineProgram {
public:
    // withErrors: standard error joins the output lines. program: a copy of the spine program
    // elsewhere, for a folder of its own beside it.
    SpineProgram(const std::map<std::string, std::string>& settings,
                 const std::vector<std::string>& arguments, bool withErrors = false,
                 const std::string& program = SEQ_SPINEAPP_PATH) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry(*e);
            const std::string name = entry.substr(0, entry.find('='));
            if (name.rfind("SPINE_", 0) == 0 || settings.count(name)) continue;
            env.push_back(entry);
        }
        for (const auto& [name, value] : settings) env.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> args{program};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);

        int fds[2];
        if (::pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        if (withErrors) posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        output = fds[0];
    }
    ~SpineProgram() {
        if (pid > 0 && !exited) {
            ::kill(pid, SIGKILL);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
        if (output >= 0) ::close(output);
    }
    SpineProgram(const SpineProgram&) = delete;
    SpineProgram& operator=(const SpineProgram&) = delete;

    bool running() const { return pid > 0; }

    // Reads lines until one equals (or, with prefix, starts with) text, also among those read
    // before; false after the time or at the end of the output. The lines read are kept.
    bool waitForLine(const std::string& text, bool prefix = false, int timeoutMs = 5000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            for (const std::string& line : lines)
                if (line == text || (prefix && line.rfind(text, 0) == 0)) return true;
            const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  deadline - std::chrono::steady_clock::now())
                                                  .count());
            if (left <= 0 || !readMore(left)) return false;
        }
    }
    // Every line, after the program ended (or the time ran out).
    const std::vector<std::string>& allLines(int timeoutMs = 5000) {
        waitForLine("\x01never", false, timeoutMs);
        return lines;
    }
    std::string lineStartingWith(const std::string& prefix) const {
        for (const std::string& line : lines)
            if (line.rfind(prefix, 0) == 0) return line;
        return {};
    }
    // The exit code, -1 after a signal, -2 when it did not end in time.
    int waitForExit(int timeoutMs = 5000) {
        allLines(timeoutMs);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            const pid_t done = ::waitpid(pid, &status, WNOHANG);
            if (done == pid) {
                exited = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -2;
    }
    void signal(int number) { ::kill(pid, number); }

private:
    bool readMore(int timeoutMs) {
        pollfd p{output, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return false;
        char chunk[512];
        const ssize_t n = ::read(output, chunk, sizeof chunk);
        if (n <= 0) return false;
        partial.append(chunk, static_cast<size_t>(n));
        for (size_t end; (end = partial.find('\n')) != std::string::npos;) {
            lines.push_back(partial.substr(0, end));
            partial.erase(0, end + 1);
        }
        return true;
    }

    pid_t pid = -1;
    int output = -1;
    bool exited = false;
    std::string partial;
    std::vector<std::string> lines;
};
