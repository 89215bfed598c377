// The plug-in host demo on screen, under a window manager: the effect menu of an insert lists
// "No Effect", a separator, "Dynamics" > "Stereo" > "Test Gain" with the icon of the current
// plug-in format, and "Test Gain Single"; no built-in processor class appears. A click on the
// option menu pops the menu up (pictures in <build>/test-artefacts/plugins/), Escape leaves the
// value alone, and choosing an entry through the keys sets the value to that class. With forty
// generated classes beside them the list splits: "More Plug-ins..." stands at position 2 and opens
// on screen as a submenu whose entries can be chosen. A chosen "Test Gain" becomes a controller
// device whose "Edit" switch opens the plug-in's own editor in a window titled after the device.
#include "tests/support/x11/programsession.h"

#include <X11/Xlib.h>

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

struct OptionArea {
    int x = 0, y = 0, width = 0, height = 0;
};

class PlugHostSession : public programtest::ProgramSession {
protected:
    PlugHostSession() : ProgramSession("plughost") {}

    void start(const std::map<std::string, std::string>& environment = {}) {
        startProgram(SEQ_PLUGHOST_PATH, "Plug-in Host", environment);
        if (HasFatalFailure()) return;
        for (const std::string& line : linesStartingWith("option ")) {
            std::istringstream in(line.substr(7));
            in >> option.x >> option.y >> option.width >> option.height;
        }
        ASSERT_GT(option.width, 0) << "no option menu reported";
        // Let the first exposure pass.
        usleep(300000);
    }
    void shot(const char* name) { screenshotIn(std::string(SEQ_PLUGINS_ARTEFACTS_DIR), name, true); }

    // The menu as the program reported it, "menu " taken off; up to "menu end".
    std::vector<std::string> reportedMenu() {
        std::vector<std::string> entries;
        for (const std::string& line : linesStartingWith("menu ")) {
            if (line == "menu end") break;
            entries.push_back(line.substr(5));
        }
        return entries;
    }

    // The "chosen" lines reported so far, the program's output read for a moment first.
    std::vector<std::string> chosenLines() {
        std::vector<std::string> found;
        for (const std::string& line : program->allLines(100))
            if (line.rfind("chosen ", 0) == 0) found.push_back(line);
        return found;
    }

    // The last "chosen" line once a class is chosen (read for a moment at the most); empty when
    // nothing was reported.
    std::string lastChosenClass() {
        std::vector<std::string> chosen;
        for (int i = 0; i < 20 && (chosen.empty() || chosen.back() == "chosen 0 No Effect"); ++i)
            chosen = chosenLines();
        return chosen.empty() ? std::string() : chosen.back();
    }

    // The mapped override-redirect windows below the root: the popups shown.
    int countShownPopups() { return static_cast<int>(shownPopups().size()); }
    // The root-window rectangles of the popups shown, in stacking order (the topmost last).
    std::vector<XWindowAttributes> shownPopups() {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        std::vector<XWindowAttributes> shown;
        if (!XQueryTree(tester, DefaultRootWindow(tester), &root, &parent, &children, &count)) return shown;
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(tester, children[i], &attributes) &&
                attributes.map_state == IsViewable && attributes.override_redirect)
                shown.push_back(attributes);
        }
        if (children) XFree(children);
        return shown;
    }
    bool waitForPopups(int count) {
        for (int i = 0; i < 150; ++i) {
            if (countShownPopups() == count) return true;
            usleep(20000);
        }
        return false;
    }
    void clickOption() {
        moveInWindow(window, option.x + option.width / 2, option.y + option.height / 2);
        xdotool({"click", "1"});
    }

    OptionArea option;
};

TEST_F(PlugHostSession, theEffectMenuListsThePluginClassesAndNoBuiltInProcessor) {
    start();
    if (HasFatalFailure()) return;
    const std::vector<std::string> expected = {
        "No Effect",
        "-",
        "Dynamics > Stereo > Test Gain [bmPlugTypeSDK3Native]",
        "Test Gain Single [bmPlugTypeSDK3Native]",
    };
    EXPECT_EQ(reportedMenu(), expected);
    shot("plughost-window");

    const int before = countShownPopups();
    clickOption();
    ASSERT_TRUE(waitForPopups(before + 1)) << "the menu did not pop up";
    usleep(200000);
    shot("plughost-effect-menu");
    xdotool({"key", "Escape"});
    EXPECT_TRUE(waitForPopups(before)) << "Escape did not close the menu";
    usleep(200000);
    // The value is announced as the menu opens; Escape leaves it at none.
    for (const std::string& line : chosenLines()) EXPECT_EQ(line, "chosen 0 No Effect");

    // Through the submenus by the keys: "Dynamics", its "Stereo", then "Test Gain" chosen.
    clickOption();
    ASSERT_TRUE(waitForPopups(before + 1)) << "the menu did not pop up again";
    for (const char* key : {"Down", "Right", "Down", "Right", "Down"}) {
        xdotool({"key", key});
        usleep(200000);
    }
    const std::vector<XWindowAttributes> popups = shownPopups();
    ASSERT_GT(static_cast<int>(popups.size()), before) << "the submenus closed";
    shot("plughost-effect-submenus");
    // The innermost submenu holds "Test Gain" alone: a click on it chooses it.
    const XWindowAttributes& inner = popups.back();
    xdotool(
        {"mousemove", std::to_string(inner.x + inner.width / 2), std::to_string(inner.y + inner.height / 2)});
    usleep(200000);
    xdotool({"click", "1"});
    EXPECT_TRUE(waitForPopups(before)) << "choosing did not close the menus";
    // The value is the class's registry ordinal + 1; its text the class's name.
    const std::string last = lastChosenClass();
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last.substr(last.find(' ', 7) + 1), "Test Gain") << last;
    EXPECT_NE(last.rfind("chosen 0 ", 0), 0u) << last;

    // Closing the window quits the program ("exit").
    closeAndWait();
}

TEST_F(PlugHostSession, fortyMoreClassesSplitTheMenuIntoMorePlugInsAtPositionTwo) {
    start({{"PLUGHOST_GENERATED_CLASSES", "40"}});
    if (HasFatalFailure()) return;
    const std::string more = "More Plug-ins... > ";
    const std::vector<std::string> entries = reportedMenu();
    ASSERT_GT(entries.size(), 3u);
    EXPECT_EQ(entries[0], "No Effect");
    EXPECT_EQ(entries[1], "-");
    EXPECT_EQ(entries[2].rfind(more, 0), 0u) << "position 2 holds " << entries[2];
    // Every class is listed once, on the top level or below "More Plug-ins...".
    int generated = 0, below = 0;
    for (const std::string& entry : entries) {
        if (entry.find("Generated ") != std::string::npos) ++generated;
        if (entry.rfind(more, 0) == 0) ++below;
    }
    EXPECT_EQ(generated, 40);
    EXPECT_GT(below, 0);
    EXPECT_LT(below, generated) << "the split keeps the first classes on the top level";
    shot("plughost-more-window");

    const int before = countShownPopups();
    clickOption();
    ASSERT_TRUE(waitForPopups(before + 1)) << "the menu did not pop up";
    usleep(300000);
    for (const char* key : {"Down", "Right"}) {
        xdotool({"key", key});
        usleep(400000);
    }
    ASSERT_GT(countShownPopups(), before) << "the menus closed";
    shot("plughost-more-plugins");
    // The submenu's first entry chosen through the keys: only an open "More Plug-ins..." holds it.
    xdotool({"key", "Down"});
    usleep(200000);
    xdotool({"key", "Return"});
    EXPECT_TRUE(waitForPopups(before)) << "choosing did not close the menus";
    const std::string last = lastChosenClass();
    ASSERT_FALSE(last.empty());
    std::string first = entries[2].substr(more.size());
    first = first.substr(0, first.find(" ["));
    EXPECT_EQ(last.substr(last.find(' ', 7) + 1), first) << last;
    closeAndWait();
}

TEST_F(PlugHostSession, theChosenPlugInsEditSwitchOpensItsEditorInAWindowTitledAfterTheDevice) {
    start();
    if (HasFatalFailure()) return;
    ASSERT_FALSE(linesStartingWith("skin loaded").empty()) << "the fixture skin did not load";
    const int before = countShownPopups();
    clickOption();
    ASSERT_TRUE(waitForPopups(before + 1)) << "the menu did not pop up";
    for (const char* key : {"Down", "Right", "Down", "Right", "Down"}) {
        xdotool({"key", key});
        usleep(200000);
    }
    xdotool({"key", "Return"});
    EXPECT_TRUE(waitForPopups(before)) << "choosing did not close the menus";
    ASSERT_TRUE(program->waitForLine("device ", true, 10000)) << "no device was made";
    EXPECT_EQ(linesStartingWith("device ").back(), "device Test Gain");
    ASSERT_TRUE(program->waitForLine("edit ", true, 5000)) << "the device's switch was not shown";
    OptionArea edit;
    std::istringstream in(linesStartingWith("edit ").back().substr(5));
    in >> edit.x >> edit.y >> edit.width >> edit.height;
    ASSERT_GT(edit.width, 0);
    usleep(300000);
    shot("plughost-device");

    moveInWindow(window, edit.x + edit.width / 2, edit.y + edit.height / 2);
    xdotool({"click", "1"});
    const std::string found = xdotool({"search", "--sync", "--onlyvisible", "--name", "^Test Gain$"});
    ASSERT_FALSE(found.empty()) << "no editor window titled after the device";
    usleep(500000);
    shot("plughost-editor");
    closeAndWait();
}

} // namespace
