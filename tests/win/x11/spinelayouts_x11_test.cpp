// Window layouts of the spine test program under real X servers: the program keeps its layout
// in a file (SPINE_LAYOUT_FILE, tests/win/spineapp/spinelayouts.h), captured as its main window
// closes and restored around the main window at the next start. The test moves the tool
// windows from its own connection, closes the main window as a window manager would, starts the
// program again (on the same server, or on one with a smaller screen) and reads where the
// windows are and how they are stacked.
#include "tests/support/privatexserver.h"
#include "tests/support/tempfolder.h"
#include "tests/win/x11/spineprogram.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

constexpr const char* kSpineToolA = "Spine Tool A";
constexpr const char* kSpineToolB = "Spine Tool B";

// Where the program put a tool window, from its "tool <title> x y w h m" line.
struct SpinePlaced {
    int x = -1, y = -1, width = -1, height = -1;
    bool minimized = false;
    bool found = false;
};

SpinePlaced spinePlacedFrom(const std::vector<std::string>& lines, const std::string& title) {
    SpinePlaced placed;
    const std::string prefix = "tool " + title + " ";
    for (const std::string& line : lines) {
        if (line.rfind(prefix, 0) != 0) continue;
        std::istringstream in(line.substr(prefix.size()));
        int minimized = 0;
        in >> placed.x >> placed.y >> placed.width >> placed.height >> minimized;
        placed.minimized = minimized != 0;
        placed.found = !in.fail();
    }
    return placed;
}

class SpineLayouts : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(runtime.ok());
        ASSERT_TRUE(files.ok());
        ::chmod(runtime.native.c_str(), 0700);
        layoutFile = files.nativeOf("layout.bin");
    }

    std::map<std::string, std::string> settings(const std::string& display,
                                                std::map<std::string, std::string> more = {}) {
        more["XDG_RUNTIME_DIR"] = runtime.native;
        more["SPINE_LAYOUT_FILE"] = layoutFile;
        more["DISPLAY"] = display;
        return more;
    }

    // The one viewable top-level window of that title, or 0.
    static Window viewable(Display* display, const char* title) {
        for (Window window : spineWindowsNamed(display, title)) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable)
                return window;
        }
        return 0;
    }

    // Runs the program until its tools are reported, lets act move them, then closes the main
    // window as a window manager does; the program saves its layout and ends.
    template <class Act>
    void runAndClose(const std::string& displayName, std::map<std::string, std::string> more, Act act) {
        Display* display = XOpenDisplay(displayName.c_str());
        ASSERT_NE(display, nullptr) << displayName;
        {
            SpineProgram program(settings(displayName, more), {});
            ASSERT_TRUE(program.running());
            ASSERT_TRUE(program.waitForLine("desktop windows ", true, 10000));
            act(display);
            XSync(display, False);
            // The moves reach the program before the close does: both go through the server,
            // the program reads its events in order.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            const Window main = shown(display, "Spine App");
            ASSERT_NE(main, 0u);
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = main;
            event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
            event.xclient.format = 32;
            event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent(display, main, False, NoEventMask, &event);
            XSync(display, False);
            EXPECT_EQ(program.waitForExit(10000), 0);
            EXPECT_TRUE(program.waitForLine("layout saved ", true))
                << "the layout is saved as the window closes";
        }
        XCloseDisplay(display);
    }

    // Starts the program again and answers its lines once it reported its tools; act looks at
    // the server meanwhile. The program is closed afterwards without saving again.
    template <class Look>
    std::vector<std::string> reopen(const std::string& displayName, Look look,
                                    std::map<std::string, std::string> more = {}) {
        Display* display = XOpenDisplay(displayName.c_str());
        EXPECT_NE(display, nullptr) << displayName;
        if (!display) return {};
        more["SPINE_QUIT_AFTER_MS"] = "1500";
        SpineProgram program(settings(displayName, more), {});
        EXPECT_TRUE(program.waitForLine("desktop windows ", true, 10000));
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        look(display);
        std::vector<std::string> lines = program.allLines(10000);
        program.waitForExit(10000);
        XCloseDisplay(display);
        return lines;
    }

    // The titled window once the server shows it (the program maps its windows as its loop
    // runs), or 0 after a while.
    static Window shown(Display* display, const char* title) {
        for (int i = 0; i < 200; ++i) {
            if (const Window window = viewable(display, title)) return window;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return 0;
    }

    static void moveTo(Display* display, const char* title, int x, int y) {
        const Window window = shown(display, title);
        ASSERT_NE(window, 0u) << title;
        XMoveWindow(display, window, x, y);
    }

    // The stacking position of the titled window among the top-level windows (higher is nearer
    // the front), -1 when it is not there.
    static int stackingIndex(Display* display, const char* title) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        int index = -1;
        if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return -1;
        for (unsigned int i = 0; i < count; ++i)
            if (spineTitleOf(display, children[i]) == title) {
                XWindowAttributes attributes;
                if (XGetWindowAttributes(display, children[i], &attributes) &&
                    attributes.map_state == IsViewable)
                    index = static_cast<int>(i);
            }
        if (children) XFree(children);
        return index;
    }

    static std::string defaultDisplay() {
        const char* name = std::getenv("DISPLAY");
        return name ? name : "";
    }

    TempFolder runtime{"spinelayoutruntime"};
    TempFolder files{"spinelayoutfiles"};
    std::string layoutFile;
};

TEST_F(SpineLayouts, twoToolWindowsMovedAndSavedComeBackAfterCloseAndReopen) {
    if (Display* probe = XOpenDisplay(nullptr))
        XCloseDisplay(probe);
    else
        GTEST_SKIP() << "no X display";
    runAndClose(defaultDisplay(), {}, [](Display* display) {
        moveTo(display, kSpineToolA, 120, 60);
        moveTo(display, kSpineToolB, 700, 300);
    });
    int xA = -1, yA = -1;
    const std::vector<std::string> lines = reopen(defaultDisplay(), [&](Display* display) {
        const Window window = shown(display, kSpineToolA);
        Window child = 0;
        if (window)
            XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &xA, &yA, &child);
    });
    EXPECT_NE(std::find(lines.begin(), lines.end(), "layout restored 1"), lines.end());
    const SpinePlaced a = spinePlacedFrom(lines, kSpineToolA), b = spinePlacedFrom(lines, kSpineToolB);
    ASSERT_TRUE(a.found && b.found);
    EXPECT_EQ(std::make_pair(a.x, a.y), std::make_pair(120, 60));
    EXPECT_EQ(std::make_pair(b.x, b.y), std::make_pair(700, 300));
    EXPECT_EQ(std::make_pair(xA, yA), std::make_pair(120, 60)) << "where the server shows it";
}

TEST_F(SpineLayouts, aLayoutSavedOnALargerScreenIsScaledAndAMinimisedWindowIsNotMoved) {
    PrivateXServer large("2560x1440x24");
    PrivateXServer small("1920x1080x24");
    ASSERT_TRUE(large.ok() && small.ok()) << "Xvfb could not be started";
    struct Case {
        const char* behaviour;
        const char* minimize;
    };
    const Case cases[] = {{"both shown", ""}, {"tool B minimised", kSpineToolB}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        ::unlink(layoutFile.c_str());
        runAndClose(large.name(), {{"SPINE_MINIMIZE", c.minimize}}, [&](Display* display) {
            moveTo(display, kSpineToolA, 800, 400);
            if (!*c.minimize) moveTo(display, kSpineToolB, 1600, 1000);
        });
        const std::vector<std::string> lines = reopen(small.name(), [](Display*) {});
        const SpinePlaced a = spinePlacedFrom(lines, kSpineToolA), b = spinePlacedFrom(lines, kSpineToolB);
        ASSERT_TRUE(a.found && b.found);
        EXPECT_EQ(std::make_pair(a.x, a.y), std::make_pair(600, 300)) << "0.75 times the saved position";
        EXPECT_EQ(std::make_pair(a.width, a.height), std::make_pair(150, 90))
            << "a sizable window shrinks too";
        if (*c.minimize) {
            EXPECT_TRUE(b.minimized) << "reopened minimised";
            // Saved where it opened; the scaling leaves a minimised window there.
            EXPECT_EQ(std::make_pair(b.x, b.y), std::make_pair(400, 420)) << "not moved by the scaling";
        } else {
            EXPECT_FALSE(b.minimized);
            EXPECT_EQ(std::make_pair(b.x, b.y), std::make_pair(1200, 750));
        }
    }
}

TEST_F(SpineLayouts, theSavedStackingComesBackAlsoWhenTheFirstStateOpensNoWindow) {
    if (Display* probe = XOpenDisplay(nullptr))
        XCloseDisplay(probe);
    else
        GTEST_SKIP() << "no X display";
    struct Case {
        const char* behaviour;
        bool emptyFirst;
    };
    const Case cases[] = {{"every state opens its window", false}, {"the first state opens none", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        ::unlink(layoutFile.c_str());
        std::map<std::string, std::string> more{{"SPINE_FRONT", kSpineToolA}};
        if (c.emptyFirst) more["SPINE_FIRST_STATE_EMPTY"] = "1";
        // Tool B opens after tool A and would lie above it; tool A was brought to the front.
        runAndClose(defaultDisplay(), more, [](Display*) {});
        int indexA = -1, indexB = -1;
        const std::vector<std::string> lines = reopen(defaultDisplay(), [&](Display* display) {
            indexA = stackingIndex(display, kSpineToolA);
            indexB = stackingIndex(display, kSpineToolB);
        });
        EXPECT_NE(std::find(lines.begin(), lines.end(), "layout restored 1"), lines.end());
        ASSERT_GE(indexA, 0);
        ASSERT_GE(indexB, 0);
        EXPECT_GT(indexA, indexB) << "tool A lies above tool B, as saved";
    }
}

} // namespace
