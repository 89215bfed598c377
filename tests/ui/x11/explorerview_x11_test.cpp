// The explorer view in a window on a real X server, judged by pixel probes: a folder chosen in
// the tree pane fills the folder pane with its entries, and the entry selected there is
// highlighted over the whole row of the pane. Skipped without a display.
#include "tests/support/ui/treefixture.h"
#include "tests/win/x11/controlwindow.h"
#include "tests/win/x11/x11readback.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/ui/trees/window/gexplorerview.h"
#include "sequencer/ui/trees/window/gfolderview.h"
#include "sequencer/ui/trees/window/gfolderviewer.h"
#include "sequencer/ui/trees/window/gtreeview.h"
#include "sequencer/ui/trees/window/gtreeviewer.h"
#include "sequencer/win/urect.h"

#include <memory>

namespace {

class ExplorerViewX11 : public seamtest::ControlWindowTest {
protected:
    void addControls() override {
        fixture = std::make_unique<FixtureTree>();
        explorer = new GExplorerView(URect(FRect(0, 0, 300, 200)), fixture->informer, nullptr, true, 120, 16);
        window->addSubView(explorer);
    }
    void TearDown() override {
        seamtest::ControlWindowTest::TearDown();
        fixture.reset();
    }
    uint32 pixel(UView* view, int32 x, int32 y) {
        const UPoint at = screenOf(view, UPoint(x, y));
        const std::vector<uint32> pixels =
            seamtest::readPixels(tester, DefaultRootWindow(tester), at.x, at.y, 1, 1);
        return pixels.empty() ? 0xFFFFFFFF : pixels[0];
    }

    std::unique_ptr<FixtureTree> fixture;
    GExplorerView* explorer = nullptr;
};

TEST_F(ExplorerViewX11, theFolderPaneShowsTheTreePanesFolderAndHighlightsItsSelectedRowWhole) {
    GTreeViewer* outline = explorer->getTreeView()->getTreeViewer();
    GFolderViewer* list = explorer->getFolderView()->getFolderViewer();
    GTreeRow row;
    row.entry = fixture->drums;
    URect rect;
    ASSERT_TRUE(outline->locateRect(row, rect));
    outline->selectRow(row, rect, true);
    UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
    ASSERT_EQ(list->getShownFolder(), fixture->drums);
    ASSERT_EQ(list->getRowCount(), 2);
    list->setFocusEntry(fixture->snare, false, false, true);
    explorer->redraw();
    settle(120);
    const uint32 selection =
        fixture->informer->getAppearance().getColour(GTreeViewerBase::kSelectionColour) & 0xFFFFFF;
    // snare is row 1; far right of its title the row is still filled, row 0 is not.
    const int32 right = list->getClientWidth() - 20;
    EXPECT_EQ(pixel(list, right, 16 + 8), selection);
    EXPECT_NE(pixel(list, right, 8), selection);
    EXPECT_EQ(std::u16string(explorer->getTitleView()->getName().text16()), u"Library\\Drums");
}

} // namespace
