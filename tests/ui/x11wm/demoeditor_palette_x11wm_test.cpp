// The demo editor's draw-tool palette as a user sees it under the window manager: a click on one
// of its switches makes that option the tool's, the editor hears of it and the switch shows on,
// also after the editor's window was active again in between.
#include "tests/ui/x11wm/demoeditorsession.h"

namespace {

using demoeditortest::DemoEditorSession;

class DemoEditorPaletteX11Wm : public DemoEditorSession {
protected:
    // The centre colours of the test skin's inner switch strip, off and on.
    static constexpr uint32 kSwitchOff = 0x505050u;
    static constexpr uint32 kSwitchOn = 0x3070D0u;
    static constexpr int kCell = 30;

    // Opens the draw tool's palette through its option menu; its window, 0 when none came up.
    unsigned long openDrawPalette() {
        clickSwitch(2);
        if (!demo->waitForLine("tool GDrawTool")) return 0;
        clickSwitch(2);
        xdotool({"key", "o"});
        const std::string found = xdotool({"search", "--sync", "--onlyvisible", "--name", "^Draw$"});
        return found.empty() ? 0 : std::stoul(found);
    }
    // A click at the middle of the n-th switch of the palette (one row of cells).
    void clickPaletteSwitch(unsigned long panel, int n) {
        moveInWindow(panel, n * kCell + kCell / 2, kCell / 2);
        xdotool({"click", "1"});
        usleep(300000);
    }
    // The colour the screen shows at the middle of the n-th switch, once it is the expected one
    // (the program may still be painting), or the last one read after 3 s.
    uint32 switchColour(unsigned long panel, int n, uint32 expected) {
        uint32 seen = 0;
        for (int i = 0; i < 60; ++i) {
            Window child = 0;
            int rootX = 0, rootY = 0;
            XTranslateCoordinates(tester, panel, DefaultRootWindow(tester), n * kCell + kCell / 2, kCell / 2,
                                  &rootX, &rootY, &child);
            seen = colourOnScreen(rootX, rootY);
            if (seen == expected) break;
            usleep(50000);
        }
        return seen;
    }
    // Whether the window reaches that map state within 3 s.
    bool waitForMapState(unsigned long shown, int state) {
        for (int i = 0; i < 60; ++i) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(tester, shown, &attributes) && attributes.map_state == state)
                return true;
            usleep(50000);
        }
        return false;
    }
};

TEST_F(DemoEditorPaletteX11Wm, aClickOnAPaletteSwitchMakesItsOptionTheDrawTools) {
    start();
    if (HasFatalFailure()) return;
    const unsigned long panel = openDrawPalette();
    ASSERT_NE(panel, 0u) << "the palette of the draw tool's options";
    EXPECT_EQ(switchColour(panel, 0, kSwitchOn), kSwitchOn) << "the current option's switch is on";
    struct Step {
        int click;
        const char* reported;
        bool editorActiveBefore; // the editor's window takes the activation back first
    } steps[] = {
        {1, "option GDrawTool 1", false},
        {2, "option GDrawTool 2", true},
        {0, "option GDrawTool 0", false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.reported);
        if (step.editorActiveBefore) {
            xdotool({"windowactivate", "--sync", std::to_string(window)});
            usleep(300000);
            // The palette shows again with the editor's activation; on a loaded machine that may
            // settle only after the activation, so the click waits for the palette drawn again.
            EXPECT_TRUE(waitForMapState(panel, IsViewable)) << "the palette stays with its active editor";
            switchColour(panel, 1, kSwitchOn);
        }
        clickPaletteSwitch(panel, step.click);
        // A click that came while the palette was being shown again reaches no switch: one more.
        if (!demo->waitForLine(step.reported, false, 3000)) clickPaletteSwitch(panel, step.click);
        EXPECT_TRUE(demo->waitForLine(step.reported)) << "the editor hears of the option the switch chose";
        for (int n = 0; n < 3; ++n) {
            const uint32 expected = n == step.click ? kSwitchOn : kSwitchOff;
            EXPECT_EQ(switchColour(panel, n, expected), expected) << "switch " << n;
        }
    }
    screenshot("palette-option", true);

    // Another program's window taking the activation from the palette hides it with its editor's
    // activation; the editor active again shows it again.
    const Window other =
        XCreateSimpleWindow(tester, DefaultRootWindow(tester), 900, 600, 120, 80, 0, 0, 0xFFFFFF);
    XStoreName(tester, other, "Other Program");
    XMapWindow(tester, other);
    XFlush(tester);
    ASSERT_TRUE(waitForMapState(other, IsViewable));
    xdotool({"windowactivate", "--sync", std::to_string(other)});
    EXPECT_TRUE(waitForMapState(panel, IsUnmapped)) << "the palette goes with its editor's activation";
    xdotool({"windowactivate", "--sync", std::to_string(window)});
    EXPECT_TRUE(waitForMapState(panel, IsViewable)) << "and comes back with it";
    XDestroyWindow(tester, other);
    XFlush(tester);
}

} // namespace
