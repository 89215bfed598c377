// The program's spine under a real X server: the spine test program (tests/win/spineapp) runs
// as a child process with the test's display and a private runtime folder, and reports what it
// does as lines on its standard output; the test drives the server from its own connection.
#include "tests/support/tempfolder.h"
#include "tests/support/testfonts.h"
#include "tests/win/x11/spineprogram.h"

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

// Drives the spine test program as child processes and judges it by three things: the lines it
// prints, its exit code, and the windows seen from the test's own X connection. Environment
// variables passed through `settings()` select what a child does, and that call also points it at
// the test's runtime folder, so two children of one test can find each other there. Since a child
// runs on its own time, the tests wait for one of its lines, for its exit or in a polling loop
// before they compare. `SecondStart` adds a first instance that keeps running while a second one
// is started.
extern char** environ;

namespace {

class Spine : public ::testing::Test {
protected:
    // A skip or a failed assertion here returns at once and the test body is not run, but TearDown
    // still is.
    void SetUp() override {
        tester = XOpenDisplay(nullptr);
        if (!tester) GTEST_SKIP() << "no X display";
        // The folder has to exist before its mode is narrowed to the owner, the access the XDG
        // rules ask of a runtime directory.
        ASSERT_TRUE(runtime.ok());
        ::chmod(runtime.native.c_str(), 0700);
    }
    // `tester` is still null after a skipped set-up, and XCloseDisplay must not be given a null
    // display.
    void TearDown() override {
        if (tester) XCloseDisplay(tester);
    }

    // Takes the map by value and adds the runtime folder last, so a caller's own XDG_RUNTIME_DIR
    // would be overwritten. `settings({{"DISPLAY", ":9999"}})` gives two entries.
    std::map<std::string, std::string> settings(std::map<std::string, std::string> more = {}) {
        more["XDG_RUNTIME_DIR"] = runtime.native;
        return more;
    }

    std::vector<Window> windowsNamed(const char* name) { return spineWindowsNamed(tester, name); }
    std::string titleOf(Window window) { return spineTitleOf(tester, window); }
    // Reads the first value of a property of type WINDOW. The answer is 0 when the property is
    // missing, empty or of another type, as the server then returns no items.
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
        // Xlib may allocate the buffer even when it holds no items, so it is freed whether or not
        // a value was taken. Format 32 items arrive as unsigned longs, which is why the cast above
        // reads one.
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
    // The whole output is compared, so a level line printed before the display is opened would
    // fail the test as well.
    EXPECT_EQ(program.allLines(), std::vector<std::string>{"cannot open display"});
}

TEST_F(Spine, startUpRunsTheLevelsAndTheFirstFailureEndsItWithoutAWindow) {
    struct Case {
        const char* failingLevel;
        std::vector<std::string> expected;
    };
    // The variable names the level that fails, and -1 matches none of them. With "50" the levels 0
    // and 50 are reported, 99 is never reached and "exit" follows directly.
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
        // A failed level still ends with exit code 0; the failure shows only in the lines.
        EXPECT_EQ(program.waitForExit(), 0) << c.failingLevel;
        std::vector<std::string> firstLines;
        // Only as many lines are kept as the case expects, so what follows "started" is not
        // compared. A level that ran too far still shows: for "0" a "level 50" would stand where
        // "exit" belongs. Lines beginning with "window" are left out, which also covers "windows
        // left".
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
    // The program is copied into a folder of its own because it looks for "fonts" beside itself;
    // the path is passed to SpineProgram below in place of the usual one.
    const std::string program = installed.nativeOf("spineapp");
    std::error_code error;
    ASSERT_TRUE(std::filesystem::copy_file(SEQ_SPINEAPP_PATH, program, error)) << error.message();
    ASSERT_EQ(::mkdir(installed.nativeOf("fonts").c_str(), 0755), 0);
    struct Case {
        const char* what;
        bool withFont;
        const char* expected;
    };
    // The order matters: the face copied for the second case stays in the folder, so the empty
    // folder has to be tried first.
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
    // The prefix "splash waited " is 14 characters long, so the number starts at offset 14. The
    // assertion above ensures that the line exists; on an empty string the offset would point past
    // the end.
    const int waited = std::atoi(program.lineStartingWith("splash waited ").c_str() + 14);
    // More than 8000 ms of the program's test clock, in steps of 20 ms.
    EXPECT_GT(waited, 8000);
    // In steps of 20 the first total above 8000 is 8020, so the bounds allow a single step beyond
    // the limit.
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
        // The server takes key codes, not keysyms, and the code depends on its keyboard map. For
        // the button case it stays unused.
        const KeyCode code = c.isButton ? 0 : XKeysymToKeycode(tester, c.keysym);
        if (c.isButton)
            XTestFakeButtonEvent(tester, 1, True, CurrentTime);
        else
            XTestFakeKeyEvent(tester, code, True, CurrentTime);
        // The press must have been processed by the server before the child starts, or the child
        // could find nothing held.
        XSync(tester, False);
        SpineProgram program(settings({{"SPINE_SPLASH", "1"}, {"SPINE_QUIT_AFTER_MS", "100"}}), {});
        // The result is only stored here and asserted after the release. The held state belongs to
        // the server, so an assertion that returned now would leave the key or button down for
        // later tests.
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
    // "idle steps 20 in " is 17 characters long, so the milliseconds begin at offset 17.
    const int elapsed = std::atoi(program.lineStartingWith("idle steps 20 in ").c_str() + 17);
    // Twenty ticks of a 10 ms timer: never faster than the period.
    EXPECT_GE(elapsed, 190);
    // From the first tick to the twentieth lie nineteen periods, 19 * 10 = 190 ms, which is the
    // bound above. There is no tight upper bound, as a busy machine may delay ticks.
    const std::vector<Window> frames = windowsNamed("Spine App");
    ASSERT_EQ(frames.size(), 1u);
    const Window frame = frames[0];
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(tester, frame, &attributes));
    EXPECT_EQ(attributes.map_state, IsUnmapped);
    // A group leader names itself in this property, so the value read is the frame's own id.
    EXPECT_EQ(property(frame, "WM_CLIENT_LEADER"), frame);
    XWMHints* hints = XGetWMHints(tester, frame);
    ASSERT_NE(hints, nullptr);
    // `window_group` has a meaning only while this flag is set, so the flag is checked first.
    EXPECT_TRUE(hints->flags & WindowGroupHint);
    EXPECT_EQ(hints->window_group, frame);
    XFree(hints);
    // No quit time was set for this child, so it runs until the signal ends it.
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(), 0);
}

TEST_F(Spine, closingTheDocumentWindowEndsTheProgram) {
    SpineProgram program(settings(), {});
    ASSERT_TRUE(program.waitForLine("window ", true));
    if (program.lineStartingWith("window ") != "window opened") GTEST_SKIP() << "no platform windows yet";
    // The frame is the other window of that name: the document window is the mapped one.
    Window document = 0;
    // The child's line can arrive before the server has the window mapped, so this polls for up to
    // 200 * 10 ms = 2 s. The frame is never mapped and so cannot be mistaken for the document
    // window.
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
    // Format 32 selects the `data.l` member, in which the protocol atom and the time are passed.
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(tester, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, here the child.
    XSendEvent(tester, document, False, NoEventMask, &event);
    // Without this the event could stay in the connection's output buffer while the test waits for
    // the exit.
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
        // Only the "Quit" case gets a timer; with one in the signal cases, the program could end
        // without the signal having done it.
        if (!c.bySignal) s["SPINE_QUIT_AFTER_MS"] = "300";
        SpineProgram program(s, {});
        ASSERT_TRUE(program.waitForLine("started")) << c.how;
        if (c.bySignal) program.signal(c.signal);
        EXPECT_EQ(program.waitForExit(), 0) << c.how;
        EXPECT_EQ(program.lineStartingWith("windows left "), "windows left 0") << c.how;
        // A process killed by a signal's default action could not print this line, so it shows
        // that the program left by its ordinary way out.
        EXPECT_EQ(program.lineStartingWith("exit"), "exit") << c.how;
    }
}

// A first instance with a window open, for the second starts.
class SecondStart : public Spine {
protected:
    // Assertions and skips in here leave only this helper, not the test. A caller therefore has to
    // check `IsSkipped() || HasFatalFailure()` straight afterwards, or it would go on with a first
    // instance that is absent or not ready.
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
        // `first` is null when startFirst never ran. The child is ended and waited for before the
        // base class closes the connection, and the runtime folder goes later still, with the base
        // object.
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
    // Neither the folder nor the file is created: only the path's text is compared, and its blanks
    // would show a path that was split or still quoted.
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
    // Takes the focus away from every window first, so that a window holding it later must have
    // received it after the second start.
    XSetInputFocus(tester, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(tester, False);
    SpineProgram second(settings(), {});
    EXPECT_EQ(second.waitForExit(), 0);
    EXPECT_EQ(second.lineStartingWith("started"), "");
    const std::vector<Window> windows = windowsNamed("Spine App");
    Window focus = 0;
    int revert = 0;
    // The focus may move only after the second has exited, hence up to 100 * 20 ms = 2 s of
    // polling. If it never moves, PointerRoot is left in `focus`, which is not in the list, and
    // the check below fails.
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
    // The name alone has 530 + 4 = 534 characters, before the folder's path is added.
    const std::string document = runtime.nativeOf(std::string(530, 'a') + ".mlp");
    // Unlike a second start that hands over, this one keeps running, so it needs the timer to end.
    SpineProgram second(settings({{"SPINE_QUIT_AFTER_MS", "300"}}), {document});
    // It runs on its own and opens the document itself.
    EXPECT_TRUE(second.waitForLine("started"));
    EXPECT_TRUE(second.waitForLine("open " + document));
    EXPECT_EQ(second.waitForExit(), 0);
    EXPECT_EQ(first->lineStartingWith("open "), "");
}

TEST(SpineSecondStart, whileTheFirstHasNoWindowTheSecondRunsOnItsOwn) {
    // Opened only to learn whether there is a server; the children make their own connections.
    Display* display = XOpenDisplay(nullptr);
    if (!display) GTEST_SKIP() << "no X display";
    XCloseDisplay(display);
    TempFolder runtime("spineruntime");
    ASSERT_TRUE(runtime.ok());
    ::chmod(runtime.native.c_str(), 0700);
    // Both children get the same runtime folder, so the second does find the first and runs alone
    // only because of its answer.
    const std::map<std::string, std::string> s = {{"XDG_RUNTIME_DIR", runtime.native}};
    std::map<std::string, std::string> noWindow = s;
    noWindow["SPINE_NO_WINDOW"] = "1";
    SpineProgram first(noWindow, {});
    // Waiting here makes sure that the first is up before the second starts; otherwise the second
    // could run alone merely for having found nobody.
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
    // Checked after the first has exited, when no further line can come from it.
    EXPECT_EQ(first.lineStartingWith("open "), "");
}

} // namespace
