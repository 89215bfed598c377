/*
 * Checks the text map of a desktop's views, in which a named, visible view is one tab-separated
 * line: name, class, left, top, width, height. The tests open a window through the fixture, add
 * child views and read the map either straight from describe() or from the file that the desktop's
 * idle step writes. In the file test the order of the idle calls matters, because whether one
 * writes depends on what an earlier one wrote.
 */
#include "sequencer/ui/window/desktop/udesktopviewmap.h"

#include "sequencer/ui/views/uview.h"
#include "sequencer/win/urect.h"
#include "tests/support/geometryprint.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

class ViewMap : public WindowTest {
protected:
    // A refused add is reported but the view is still returned: ASSERT_TRUE cannot be used in a
    // function that returns a value.
    UView* addView(UView* parent, const FRect& frame, const char16* name) {
        auto* view = new UView(URect(frame), name);
        EXPECT_TRUE(parent->addSubView(view));
        return view;
    }
};

TEST_F(ViewMap, namesEveryNamedVisibleViewWithItsClassAndScreenRectangle) {
    JournalWindow* window = openWindow("main", UWindow::kDocument, 0, FRect(100, 50, 500, 350));
    // The empty name leaves the panel without a line of its own, yet its named child must still be
    // found beneath it.
    UView* panel = addView(window, FRect(10, 20, 210, 120), u"");
    addView(panel, FRect(5, 5, 45, 25), u"record");
    UView* hidden = addView(window, FRect(0, 0, 10, 10), u"hidden");
    hidden->hide();

    const std::vector<std::string> map = lines(UDesktopViewMap::describe(*desktop));
    // Two lines for four views: the unnamed panel and the hidden view add none.
    ASSERT_EQ(map.size(), 2u) << UDesktopViewMap::describe(*desktop);
    EXPECT_EQ(map[0], "window\tUWindow\t100\t50\t400\t300") << "the window by its outer frame";
    // The named child sits 10 + 5 right of and 20 + 5 below the window's client origin.
    int windowLeft = 0, windowTop = 0, left = 0, top = 0, width = 0, height = 0;
    ASSERT_EQ(std::sscanf(map[1].c_str(), "record\tUView\t%d\t%d\t%d\t%d", &left, &top, &width, &height), 4)
        << map[1];
    UPoint origin(0, 0);
    window->clientToScreen(origin);
    windowLeft = origin.x;
    windowTop = origin.y;
    EXPECT_EQ(left, windowLeft + 15);
    EXPECT_EQ(top, windowTop + 25);
    // FRect holds edges, not sizes: 45 - 5 = 40 and 25 - 5 = 20.
    EXPECT_EQ(width, 40);
    EXPECT_EQ(height, 20);
}

TEST_F(ViewMap, theFileIsWrittenOnlyWhenTheMapChanged) {
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    const std::string path = temp.nativeOf("views.txt");
    JournalWindow* window = openWindow("main");
    UView* button = addView(window, FRect(0, 0, 30, 30), u"button");

    {
        // The block ends this override before the variable is set to the path below.
        ScopedEnv unset("SEQ_TEST_VIEWMAP", nullptr);
        desktop->onIdle(0);
        EXPECT_FALSE(temp.exists("views.txt")) << "nothing without the variable";
    }
    ScopedEnv map("SEQ_TEST_VIEWMAP", path);
    desktop->onIdle(0);
    ASSERT_TRUE(temp.exists("views.txt"));
    const std::string first = temp.readFile("views.txt");
    EXPECT_NE(first.find("button\tUView\t"), std::string::npos) << first;

    // Replacing the content makes a rewrite visible: had the idle step written the same map again,
    // the marker would be gone.
    temp.writeFile("views.txt", "marker");
    desktop->onIdle(0);
    EXPECT_EQ(temp.readFile("views.txt"), "marker") << "an idle step that changed nothing writes nothing";

    button->hide();
    desktop->onIdle(0);
    const std::string second = temp.readFile("views.txt");
    EXPECT_EQ(second.find("button"), std::string::npos) << "a view hidden since: " << second;
    EXPECT_FALSE(temp.exists("views.txt.new")) << "written beside, then renamed";
}

TEST_F(ViewMap, aNameStaysOneFieldOfOneLine) {
    JournalWindow* window = openWindow("main");
    addView(window, FRect(0, 0, 30, 30), u"two\tparts\nand lines");
    const std::vector<std::string> map = lines(UDesktopViewMap::describe(*desktop));
    ASSERT_EQ(map.size(), 2u);
    // rfind with position 0 tests only the start of the line. The tab and the line break became
    // spaces; kept as they were, they would shift the fields and split the entry into two lines.
    EXPECT_EQ(map[1].rfind("two parts and lines\tUView\t", 0), 0u) << map[1];
    EXPECT_FALSE(UDesktopViewMap::update(*desktop, "")) << "no path";
    EXPECT_FALSE(UDesktopViewMap::update(*desktop, "/nonexistent-folder/views.txt"));
}

} // namespace
