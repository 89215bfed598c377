// The program's spine under a real X server: the spine test program (tests/win/spineapp) runs
// as a child process with the test's display and a private runtime folder, and reports what it
// does as lines on its standard output; the test drives the server from its own connection.
#include "tests/support/tempfolder.h"
#include "tests/support/testfonts.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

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

class Spine : public ::testing::Test {
protected:
    void SetUp() override {
        tester = XOpenDisplay(nullptr);
        if (!tester) GTEST_SKIP() << "no X display";
        ASSERT_TRUE(runtime.ok());
        ::chmod(runtime.native.c_str(), 0700);
    }
    void TearDown() override {
        if (tester) XCloseDisplay(tester);
    }

    std::map<std::string, std::string> settings(std::map<std::string, std::string> more = {}) {
        more["XDG_RUNTIME_DIR"] = runtime.native;
        return more;
    }

    // The top-level X windows named name.
    std::vector<Window> windowsNamed(const char* name) {
        std::vector<Window> found;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(tester, DefaultRootWindow(tester), &root, &parent, &children, &count)) return found;
        for (unsigned int i = 0; i < count; ++i)
            if (titleOf(children[i]) == name) found.push_back(children[i]);
        if (children) XFree(children);
        return found;
    }
    // _NET_WM_NAME, the title the seam sets.
    std::string titleOf(Window window) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        std::string title;
        if (XGetWindowProperty(tester, window, XInternAtom(tester, "_NET_WM_NAME", False), 0, 256, False,
                               XInternAtom(tester, "UTF8_STRING", False), &type, &format, &items, &after,
                               &data) == Success &&
            data && format == 8)
            title.assign(reinterpret_cast<char*>(data), items);
        if (data) XFree(data);
        return title;
    }
    Window property(Window window, const char* name) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        Window value = 0;
        if (XGetWindowProperty(tester, window, XInternAtom(tester, name, False), 0, 1, False, XA_WINDOW,
                               &type, &format, &items, &after, &data) == Success &&
            data && items == 1)
            value = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
        if (data) XFree(data);
        return value;
    }

    Display* tester = nullptr;
    TempFolder runtime{"spineruntime"};
};

TEST_F(Spine, withoutADisplayTheProgramSaysSoAndExitsOne) {
    std::map<std::string, std::string> noDisplay = settings({{"DISPLAY", ":9999"}});
    SpineProgram program(noDisplay, {}, true);
    ASSERT_TRUE(program.running());
    EXPECT_EQ(program.waitForExit(), 1);
    EXPECT_EQ(program.allLines(), std::vector<std::string>{"cannot open display"});
}

TEST_F(Spine, startUpRunsTheLevelsAndTheFirstFailureEndsItWithoutAWindow) {
    struct Case {
        const char* failingLevel;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"-1", {"level 0", "level 50", "level 99", "level 100", "started"}},
        {"0", {"level 0", "exit"}},
        {"50", {"level 0", "level 50", "exit"}},
        {"99", {"level 0", "level 50", "level 99", "exit"}},
        // A failure in the post-start step does not stop the program.
        {"100", {"level 0", "level 50", "level 99", "level 100", "started"}},
    };
    for (const Case& c : cases) {
        SpineProgram program(settings({{"SPINE_FAIL_LEVEL", c.failingLevel}, {"SPINE_QUIT_AFTER_MS", "300"}}),
                             {});
        ASSERT_TRUE(program.running());
        EXPECT_EQ(program.waitForExit(), 0) << c.failingLevel;
        std::vector<std::string> firstLines;
        for (const std::string& line : program.allLines()) {
            if (line.rfind("window", 0) == 0) continue;
            firstLines.push_back(line);
            if (firstLines.size() == c.expected.size()) break;
        }
        EXPECT_EQ(firstLines, c.expected) << c.failingLevel;
    }
}

// The fonts the program ships in the "fonts" folder beside it are there once it started: a face
// that the font configuration does not list (the tests' configuration leaves FreeSans out) is
// listed by its family's name.
TEST_F(Spine, theFontsBesideTheProgramAreLoadedAtStartUp) {
    TempFolder installed{"spinefonts"};
    ASSERT_TRUE(installed.ok());
    const std::string program = installed.nativeOf("spineapp");
    std::error_code error;
    ASSERT_TRUE(std::filesystem::copy_file(SEQ_SPINEAPP_PATH, program, error)) << error.message();
    ASSERT_EQ(::mkdir(installed.nativeOf("fonts").c_str(), 0755), 0);
    struct Case {
        const char* what;
        bool withFont;
        const char* expected;
    };
    const Case cases[] = {
        {"an empty fonts folder", false, "font FreeSans missing"},
        {"the face in the fonts folder", true, "font FreeSans found"},
    };
    for (const Case& c : cases) {
        if (c.withFont) {
            ASSERT_FALSE(copyPrivateTestFont(installed.nativeOf("fonts"), "A.TTF").empty());
        }
        SpineProgram spine(settings({{"SPINE_FONT_FAMILY", "FreeSans"},
                                     {"SPINE_NO_WINDOW", "1"},
                                     {"SPINE_QUIT_AFTER_MS", "300"},
                                     {"FONTCONFIG_FILE", testFontsConfig()}}),
                           {}, false, program);
        ASSERT_TRUE(spine.running()) << c.what;
        EXPECT_EQ(spine.waitForExit(), 0) << c.what;
        EXPECT_EQ(spine.lineStartingWith("font "), c.expected) << c.what;
    }
}

TEST_F(Spine, splashWaitEndsAfterItsTimeWithoutInput) {
    SpineProgram program(settings({{"SPINE_SPLASH", "1"}, {"SPINE_QUIT_AFTER_MS", "100"}}), {});
    ASSERT_TRUE(program.waitForLine("splash waited ", true));
    const int waited = std::atoi(program.lineStartingWith("splash waited ").c_str() + 14);
    // More than 8000 ms of the program's test clock, in steps of 20 ms.
    EXPECT_GT(waited, 8000);
    EXPECT_LE(waited, 8020);
    EXPECT_EQ(program.waitForExit(), 0);
}

TEST_F(Spine, splashWaitEndsAtOnceWhileAButtonOrModifierIsHeld) {
    struct Case {
        const char* what;
        bool isButton;
        unsigned long keysym;
    };
    const Case cases[] = {
        {"Shift", false, XK_Shift_L}, {"Control", false, XK_Control_L}, {"button 1", true, 0}};
    for (const Case& c : cases) {
        const KeyCode code = c.isButton ? 0 : XKeysymToKeycode(tester, c.keysym);
        if (c.isButton)
            XTestFakeButtonEvent(tester, 1, True, CurrentTime);
        else
            XTestFakeKeyEvent(tester, code, True, CurrentTime);
        XSync(tester, False);
        SpineProgram program(settings({{"SPINE_SPLASH", "1"}, {"SPINE_QUIT_AFTER_MS", "100"}}), {});
        const bool reported = program.waitForLine("splash waited ", true);
        if (c.isButton)
            XTestFakeButtonEvent(tester, 1, False, CurrentTime);
        else
            XTestFakeKeyEvent(tester, code, False, CurrentTime);
        XSync(tester, False);
        ASSERT_TRUE(reported) << c.what;
        EXPECT_EQ(program.lineStartingWith("splash waited "), "splash waited 0") << c.what;
        EXPECT_EQ(program.waitForExit(), 0) << c.what;
    }
}

TEST_F(Spine, theFrameIsUnmappedLeadsTheGroupAndDrivesTheIdleStepEvery10Ms) {
    SpineProgram program(settings({{"SPINE_NO_WINDOW", "1"}, {"SPINE_IDLE_STEPS", "20"}}), {});
    // Once the loop has run, the frame has reached the server.
    ASSERT_TRUE(program.waitForLine("idle steps 20 in ", true, 3000));
    const int elapsed = std::atoi(program.lineStartingWith("idle steps 20 in ").c_str() + 17);
    // Twenty ticks of a 10 ms timer: never faster than the period.
    EXPECT_GE(elapsed, 190);
    const std::vector<Window> frames = windowsNamed("Spine App");
    ASSERT_EQ(frames.size(), 1u);
    const Window frame = frames[0];
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(tester, frame, &attributes));
    EXPECT_EQ(attributes.map_state, IsUnmapped);
    EXPECT_EQ(property(frame, "WM_CLIENT_LEADER"), frame);
    XWMHints* hints = XGetWMHints(tester, frame);
    ASSERT_NE(hints, nullptr);
    EXPECT_TRUE(hints->flags & WindowGroupHint);
    EXPECT_EQ(hints->window_group, frame);
    XFree(hints);
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(), 0);
}

TEST_F(Spine, closingTheDocumentWindowEndsTheProgram) {
    SpineProgram program(settings(), {});
    ASSERT_TRUE(program.waitForLine("window ", true));
    if (program.lineStartingWith("window ") != "window opened") GTEST_SKIP() << "no platform windows yet";
    // The frame is the other window of that name: the document window is the mapped one.
    Window document = 0;
    for (int i = 0; i < 200 && !document; ++i) {
        for (Window w : windowsNamed("Spine App")) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(tester, w, &attributes) && attributes.map_state == IsViewable)
                document = w;
        }
        if (!document) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(document, 0u);
    // The hidden frame leads the document window's group.
    Window frame = 0;
    for (Window w : windowsNamed("Spine App"))
        if (w != document) frame = w;
    XWMHints* hints = XGetWMHints(tester, document);
    ASSERT_NE(hints, nullptr);
    EXPECT_EQ(hints->window_group, frame);
    XFree(hints);
    EXPECT_EQ(property(document, "WM_CLIENT_LEADER"), frame);
    // What a window manager sends when the user closes the window.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = document;
    event.xclient.message_type = XInternAtom(tester, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(tester, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(tester, document, False, NoEventMask, &event);
    XSync(tester, False);
    EXPECT_EQ(program.waitForExit(), 0);
    EXPECT_EQ(program.lineStartingWith("window closed"), "window closed");
    EXPECT_EQ(program.lineStartingWith("windows left "), "windows left 0");
}

TEST_F(Spine, quitAndTheSessionsEndCloseEveryWindowAndExitZero) {
    struct Case {
        const char* how;
        bool bySignal;
        int signal;
    };
    const Case cases[] = {{"Quit", false, 0}, {"SIGTERM", true, SIGTERM}, {"SIGHUP", true, SIGHUP}};
    for (const Case& c : cases) {
        std::map<std::string, std::string> s = settings();
        if (!c.bySignal) s["SPINE_QUIT_AFTER_MS"] = "300";
        SpineProgram program(s, {});
        ASSERT_TRUE(program.waitForLine("started")) << c.how;
        if (c.bySignal) program.signal(c.signal);
        EXPECT_EQ(program.waitForExit(), 0) << c.how;
        EXPECT_EQ(program.lineStartingWith("windows left "), "windows left 0") << c.how;
        EXPECT_EQ(program.lineStartingWith("exit"), "exit") << c.how;
    }
}

// A first instance with a window open, for the second starts.
class SecondStart : public Spine {
protected:
    void startFirst() {
        first = std::make_unique<SpineProgram>(settings(), std::vector<std::string>{});
        ASSERT_TRUE(first->waitForLine("started"));
        ASSERT_TRUE(first->waitForLine("window ", true));
        if (first->lineStartingWith("window ") != "window opened")
            GTEST_SKIP() << "the first instance cannot open a window yet";
        // A first instance whose desktop lists no window answers that it is not ready.
        ASSERT_TRUE(first->waitForLine("desktop windows ", true));
        if (first->lineStartingWith("desktop windows ") == "desktop windows 0")
            GTEST_SKIP() << "the desktop does not list its windows yet";
    }
    void TearDown() override {
        if (first) {
            first->signal(SIGTERM);
            first->waitForExit();
        }
        Spine::TearDown();
    }

    std::unique_ptr<SpineProgram> first;
};

TEST_F(SecondStart, aQuotedPathWithBlanksReachesTheFirstUnquotedAndAbsolute) {
    startFirst();
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string document = runtime.nativeOf("My Songs/First Take.mlp");
    SpineProgram second(settings(), {document});
    EXPECT_EQ(second.waitForExit(), 0);
    // The second ends before it shows anything.
    EXPECT_EQ(second.lineStartingWith("started"), "");
    EXPECT_TRUE(first->waitForLine("open " + document));
}

TEST_F(SecondStart, withoutAnArgumentTheSecondOnlyActivatesTheFirst) {
    startFirst();
    if (IsSkipped() || HasFatalFailure()) return;
    XSetInputFocus(tester, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(tester, False);
    SpineProgram second(settings(), {});
    EXPECT_EQ(second.waitForExit(), 0);
    EXPECT_EQ(second.lineStartingWith("started"), "");
    const std::vector<Window> windows = windowsNamed("Spine App");
    Window focus = 0;
    int revert = 0;
    for (int i = 0; i < 100; ++i) {
        XGetInputFocus(tester, &focus, &revert);
        if (focus != PointerRoot && focus != None) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_NE(std::find(windows.begin(), windows.end(), focus), windows.end());
    EXPECT_EQ(first->lineStartingWith("open "), "");
}

TEST_F(SecondStart, aPathOverTheHandOverLimitHandsNothingOver) {
    startFirst();
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string document = runtime.nativeOf(std::string(530, 'a') + ".mlp");
    SpineProgram second(settings({{"SPINE_QUIT_AFTER_MS", "300"}}), {document});
    // It runs on its own and opens the document itself.
    EXPECT_TRUE(second.waitForLine("started"));
    EXPECT_TRUE(second.waitForLine("open " + document));
    EXPECT_EQ(second.waitForExit(), 0);
    EXPECT_EQ(first->lineStartingWith("open "), "");
}

TEST(SpineSecondStart, whileTheFirstHasNoWindowTheSecondRunsOnItsOwn) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) GTEST_SKIP() << "no X display";
    XCloseDisplay(display);
    TempFolder runtime("spineruntime");
    ASSERT_TRUE(runtime.ok());
    ::chmod(runtime.native.c_str(), 0700);
    const std::map<std::string, std::string> s = {{"XDG_RUNTIME_DIR", runtime.native}};
    std::map<std::string, std::string> noWindow = s;
    noWindow["SPINE_NO_WINDOW"] = "1";
    SpineProgram first(noWindow, {});
    ASSERT_TRUE(first.waitForLine("started"));
    const std::string document = runtime.nativeOf("Song.mlp");
    std::map<std::string, std::string> quitSoon = s;
    quitSoon["SPINE_QUIT_AFTER_MS"] = "300";
    SpineProgram second(quitSoon, {document});
    // The first answers 0 to the readiness query: the second starts a UI of its own.
    EXPECT_TRUE(second.waitForLine("started"));
    EXPECT_TRUE(second.waitForLine("open " + document));
    EXPECT_EQ(second.waitForExit(), 0);
    first.signal(SIGTERM);
    EXPECT_EQ(first.waitForExit(), 0);
    EXPECT_EQ(first.lineStartingWith("open "), "");
}

} // namespace
