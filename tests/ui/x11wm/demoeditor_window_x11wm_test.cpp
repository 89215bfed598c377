// The demo editor's window and popup toolbox as a user sees them under the window manager: the
// window opens again at the size and place it had when it closed (its settings key), and the popup
// toolbox shows the skin's frame image around its buttons.
#include "tests/ui/x11wm/demoeditorsession.h"

#include <map>
#include <sstream>
#include <string>

namespace {

using demoeditortest::DemoEditorSession;

class DemoEditorWindowX11Wm : public DemoEditorSession {
protected:
    struct Geometry {
        int x = 0, y = 0, width = 0, height = 0;
    };
    // The program window's place on the screen and its size, as xdotool reads them.
    Geometry geometry() {
        Geometry out;
        std::istringstream in(xdotool({"getwindowgeometry", "--shell", std::to_string(window)}));
        std::string line;
        while (std::getline(in, line)) {
            const size_t equals = line.find('=');
            if (equals == std::string::npos) continue;
            const std::string name = line.substr(0, equals);
            const int value = std::atoi(line.c_str() + equals + 1);
            if (name == "X") out.x = value;
            if (name == "Y") out.y = value;
            if (name == "WIDTH") out.width = value;
            if (name == "HEIGHT") out.height = value;
        }
        return out;
    }
    // The geometry once it is the expected size (the window manager answers a moment later), or
    // the last one read after 3 s.
    Geometry settledGeometry(int width, int height) {
        Geometry seen = geometry();
        for (int i = 0; i < 30 && (seen.width != width || seen.height != height); ++i) {
            usleep(100000);
            seen = geometry();
        }
        return seen;
    }
    // The popup toolbox's frame: its amber rim.
    static constexpr uint32 kFrameRim = 0xD0A030u;
};

TEST_F(DemoEditorWindowX11Wm, theWindowOpensAgainAtTheSizeAndPlaceItHadWhenItClosed) {
    const std::map<std::string, std::string> keepingDefaults{{"DEMOEDITOR_KEEP_DEFAULTS", "on"}};
    start(keepingDefaults);
    if (HasFatalFailure()) return;
    const Geometry first = geometry();
    ASSERT_GT(first.width, 0);
    ASSERT_NE(first.width, 700);
    xdotool({"windowsize", "--sync", std::to_string(window), "700", "520"});
    const Geometry sized = settledGeometry(700, 520);
    ASSERT_EQ(sized.width, 700);
    ASSERT_EQ(sized.height, 520);
    screenshot("window-before-close", true);
    closeAndWait();

    start(keepingDefaults);
    if (HasFatalFailure()) return;
    const Geometry again = settledGeometry(700, 520);
    screenshot("window-reopened", true);
    EXPECT_EQ(again.width, 700) << "the size it closed with, not the " << first.width << " it was made with";
    EXPECT_EQ(again.height, 520);
    // On the pixels it closed at, not a frame's width (the border, the title bar) up and left.
    EXPECT_EQ(again.x, sized.x);
    EXPECT_EQ(again.y, sized.y);
    closeAndWait();
}

TEST_F(DemoEditorWindowX11Wm, thePopupToolboxShowsTheSkinsFrameAroundItsButtons) {
    start();
    if (HasFatalFailure()) return;
    pointAt(0, 400, 150);
    xdotool({"mousedown", "3"});
    usleep(400000);
    screenshot("popup-toolbox-frame", true);
    // The popup opens with its first cell (25 pixels) centred under the pointer.
    Window child = 0;
    int rootX = 0, rootY = 0;
    XTranslateCoordinates(tester, window, DefaultRootWindow(tester), views[0].x + 400, views[0].y + 150,
                          &rootX, &rootY, &child);
    const int left = rootX - 12;
    const int top = rootY - 12;
    // Four tools in one line: 100 x 25; the rim is the outer 3 pixels.
    EXPECT_EQ(colourOnScreen(left + 1, top + 1), kFrameRim) << "the top-left corner";
    EXPECT_EQ(colourOnScreen(left + 50, top + 1), kFrameRim) << "the tiled top edge";
    EXPECT_EQ(colourOnScreen(left + 98, top + 23), kFrameRim) << "the bottom-right corner";
    xdotool({"mouseup", "3"});
    usleep(200000);
    closeAndWait();
}

} // namespace
