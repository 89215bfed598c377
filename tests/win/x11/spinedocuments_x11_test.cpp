// The document frame's File commands in the spine test program under a real X server, with the
// keys of the frame's command table typed into its window (tests/win/spineapp/spinedocuments.h):
// New, Save (the selector asks for a file the first time; nothing is saved while the document
// is unchanged), Save New Version beside the untouched file, Save As, Revert after its question
// ("Cancel" keeps the document, "Revert" reads the file into a new one that takes the old one's
// place), and one document for one file whether it is chosen in the Open selector or in the
// recent documents list.
#include "tests/support/tempfolder.h"
#include "tests/win/x11/spineprogram.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

std::string spineFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void spineWriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

class SpineDocuments : public ::testing::Test {
protected:
    void SetUp() override {
        display = XOpenDisplay(nullptr);
        if (!display) GTEST_SKIP() << "no X display";
        ASSERT_TRUE(runtime.ok());
        ASSERT_TRUE(files.ok());
        ::chmod(runtime.native.c_str(), 0700);
        selectorFile = files.nativeOf("selector.txt");
        alertFile = files.nativeOf("alert.txt");
        spineWriteFile(selectorFile, "");
        spineWriteFile(alertFile, "1");
    }
    void TearDown() override {
        if (display) XCloseDisplay(display);
    }

    std::map<std::string, std::string> settings() {
        return {{"XDG_RUNTIME_DIR", runtime.native},
                {"XDG_CONFIG_HOME", files.nativeOf("config")},
                {"SPINE_DOCUMENTS", "1"},
                {"SPINE_SELECTOR_FILE", selectorFile},
                {"SPINE_ALERT_FILE", alertFile}};
    }

    // The program's viewable main window.
    Window mainWindow() {
        for (int i = 0; i < 500; ++i) {
            for (Window window : spineWindowsNamed(display, "Spine App")) {
                XWindowAttributes attributes;
                if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable)
                    return window;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return 0;
    }

    // Types the key with the modifiers held (XTest), into the window that has the focus.
    void press(KeySym key, std::vector<KeySym> modifiers = {}) {
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        XSync(display, False);
        for (KeySym modifier : modifiers)
            XTestFakeKeyEvent(display, XKeysymToKeycode(display, modifier), True, 0);
        const KeyCode code = XKeysymToKeycode(display, key);
        XTestFakeKeyEvent(display, code, True, 0);
        XTestFakeKeyEvent(display, code, False, 0);
        for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
            XTestFakeKeyEvent(display, XKeysymToKeycode(display, *it), False, 0);
        XSync(display, False);
    }

    // The number of lines the program wrote that start with prefix.
    static int countLines(SpineProgram& program, const std::string& prefix) {
        int count = 0;
        for (const std::string& line : program.allLines(300))
            if (line.rfind(prefix, 0) == 0) ++count;
        return count;
    }
    // The documents the program listed after its last key.
    static std::string lastDocuments(SpineProgram& program) {
        std::string last;
        for (const std::string& line : program.allLines(300))
            if (line.rfind("documents ", 0) == 0) last = line;
        return last;
    }

    Display* display = nullptr;
    Window window = 0;
    TempFolder runtime{"spinedocruntime"};
    TempFolder files{"spinedocfiles"};
    std::string selectorFile;
    std::string alertFile;
};

TEST_F(SpineDocuments, theFileCommandsWorkThroughTheirKeysAsTheFrameSays) {
    SpineProgram program(settings(), {});
    ASSERT_TRUE(program.running());
    ASSERT_TRUE(program.waitForLine("window opened", false, 10000));
    window = mainWindow();
    ASSERT_NE(window, 0u);
    const std::string show = files.nativeOf("Show.spd");
    const std::string version = files.nativeOf("Show-01.spd");
    const std::string other = files.nativeOf("Other.spd");
    constexpr KeySym ctrl = XK_Control_L, alt = XK_Alt_L, shift = XK_Shift_L;

    press(XK_n, {ctrl});
    ASSERT_TRUE(program.waitForLine("new Untitled")) << "Ctrl+N made no document";

    // The first save asks for the file.
    spineWriteFile(selectorFile, show);
    press(XK_s, {ctrl});
    ASSERT_TRUE(program.waitForLine("saved " + show + " 1")) << "Ctrl+S did not save the new document";
    const std::string saved = spineFileBytes(show);
    ASSERT_FALSE(saved.empty());

    // Unchanged, neither Save nor Save New Version writes anything.
    press(XK_s, {ctrl});
    press(XK_s, {ctrl, alt});
    EXPECT_EQ(countLines(program, "saved "), 1) << "an unchanged document was saved";

    press(XK_m);
    ASSERT_TRUE(program.waitForLine("changed Untitled"));
    press(XK_s, {ctrl, alt});
    ASSERT_TRUE(program.waitForLine("saved " + version + " 1")) << "Ctrl+Alt+S wrote no new version";
    EXPECT_EQ(spineFileBytes(show), saved) << "the saved file was changed";

    press(XK_m);
    spineWriteFile(selectorFile, other);
    press(XK_s, {ctrl, shift});
    ASSERT_TRUE(program.waitForLine("saved " + other + " 1")) << "Ctrl+Shift+S did not save as";

    // Revert asks first; "Cancel" keeps the document as it is.
    press(XK_m);
    spineWriteFile(alertFile, "2");
    press(XK_r, {ctrl});
    ASSERT_TRUE(program.waitForLine("alert Revert to the previously saved version?"));
    EXPECT_EQ(lastDocuments(program), "documents 1");
    EXPECT_EQ(countLines(program, "opened "), 0) << "Cancel read the file";
    spineWriteFile(alertFile, "1");
    press(XK_r, {ctrl});
    ASSERT_TRUE(program.waitForLine("opened " + other + " 2")) << "Revert did not read the saved version";
    ASSERT_TRUE(program.waitForLine("documents 1")) << "the reverted document stayed open beside the new one";

    // One file, one document: the Open selector and the recent list give the same one.
    spineWriteFile(selectorFile, show);
    press(XK_o, {ctrl});
    ASSERT_TRUE(program.waitForLine("opened " + show + " 2")) << "Ctrl+O did not open the file";
    press(XK_1, {ctrl});
    ASSERT_TRUE(program.waitForLine("open " + show));
    EXPECT_EQ(countLines(program, "opened " + show + " 2"), 2)
        << "the recent entry answered the open document";
    EXPECT_EQ(countLines(program, "opened " + show + " 3"), 0) << "the file was opened twice";
    press(XK_o, {ctrl});
    EXPECT_EQ(countLines(program, "opened " + show + " 3"), 0) << "the Open selector opened it twice";
    EXPECT_EQ(lastDocuments(program), "documents 2");

    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(10000), 0);
}

} // namespace
