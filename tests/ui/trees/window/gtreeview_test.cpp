// The tree view around a viewer over the fixture tree: its header by the options (also over an
// informer without columns), the style every tree view adds, the hit tests of the popup lists
// and the expand box clicked through the view.
#include "sequencer/ui/trees/window/gtreeview.h"

#include "sequencer/ui/controls/lists/ucolumnview.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/trees/window/gtreeviewer.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "tests/support/ui/scopeddefaultscheme.h"
#include "tests/support/ui/treefixture.h"
#include "tests/ui/views/viewfixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The tests share the base class's window and build their view through make(), which puts a view
// over a new fixture tree into that window. The window is then what takes the view down, so the
// tests hold a plain pointer and never release it.
class TreeViewTest : public ViewTreeTest {
protected:
    // The view leaves the window before the tree and informer it was built over go, and the base
    // class runs last because its window is still needed here.
    void TearDown() override {
        window->removeAllSubViews();
        fixture.reset();
        ViewTreeTest::TearDown();
    }

    // The style most owners pass: both bars, shown only while the content does not fit, and the
    // whole client repainted on scrolling.
    static constexpr UScrollView::StyleBits kUsualStyle = 0x18803;

    // A second call within a test removes the earlier view and replaces the tree, so entries and
    // viewers fetched before it must not be used afterwards. The frame is 200 x 100, and the
    // closing 16 is the bar width, which also becomes the header's height.
    GTreeView* make(int32 options, bool withColumns, UScrollView::StyleBits style = kUsualStyle) {
        window->removeAllSubViews();
        fixture = std::make_unique<FixtureTree>(withColumns);
        view = new GTreeView(URect(FRect(0, 0, 200, 100)), fixture->informer, options, style, 16);
        EXPECT_TRUE(window->addSubView(view));
        return view;
    }

    ScopedDefaultScheme scheme;
    std::unique_ptr<FixtureTree> fixture;
    GTreeView* view = nullptr;
};

TEST_F(TreeViewTest, theHeaderFollowsTheOptionsAndAViewerWithoutColumnsGetsAnEmptyList) {
    struct Case {
        const char* what;
        int32 options;
        bool withColumns;
        bool header;
        int32 columnCount; // of the viewer's list; -1: none
    };
    const Case cases[] = {
        {"no header option, no columns", 0, false, false, -1},
        {"no header option over columns", 0, true, false, 2},
        {"a header over the informer's columns", GTreeViewer::kColumnHeader, true, true, 2},
        {"a header over an empty list the viewer keeps", GTreeViewer::kColumnHeader, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make(c.options, c.withColumns);
        GTreeViewer* viewer = view->getTreeViewer();
        ASSERT_NE(viewer, nullptr);
        EXPECT_TRUE(view->getStyle() & GTreeViewBase::kTreeViewStyle);
        EXPECT_EQ((view->getStyle() & UScrollView::kHeader) != 0, c.header);
        EXPECT_EQ(view->getHeaderView() != nullptr, c.header);
        UColumnList* list = viewer->getColumnList();
        // The -1 keeps a viewer without a list apart from one with an empty list, which counts 0.
        EXPECT_EQ(list ? list->getColumnCount() : -1, c.columnCount);
        if (c.header) {
            EXPECT_TRUE(view->getStyle() & UScrollView::kHeaderFollows);
            EXPECT_EQ(view->getHeaderView()->getFrameRect().rect.getHeight(), 16) << "the bar width";
        }
    }
}

TEST_F(TreeViewTest, aTransparentViewerRepaintsTheWholeClientOnScrolling) {
    // The usual style already holds this bit. Unless it is cleared first, the second half would
    // pass without the transparent viewer adding anything.
    const UScrollView::StyleBits style = kUsualStyle & ~UScrollView::kRepaintOnScroll;
    make(0, false, style);
    EXPECT_FALSE(view->getStyle() & UScrollView::kRepaintOnScroll);
    make(GTreeViewer::kTransparent, false, style);
    EXPECT_TRUE(view->getStyle() & UScrollView::kRepaintOnScroll);
}

TEST_F(TreeViewTest, findRowAtAnswersTheRowUnderAPointAndLeavesTheOutputsAloneElsewhere) {
    make(0, false);
    struct Case {
        const char* what;
        UPoint where;
        bool found;
        int32 row;
    };
    // Rows are 16 high below a margin of 6: y = 6 + 2 * 16 + 4 = 42 lies 36 below the first row's
    // top, and 36 / 16 gives row 2.
    const Case cases[] = {
        {"the root's row", UPoint(30, 8), true, 0},
        {"the third row", UPoint(30, 6 + 2 * 16 + 4), true, 2},
        {"outside the view's client area", UPoint(30, 150), false, -1},
        {"below the last row", UPoint(30, 6 + 8 * 16 + 4), false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A marker that is compared but never dereferenced. Unlike null, it shows whether a failed
        // hit test wrote to the output; the -7 does the same for the row, as neither a row nor -1
        // equals it.
        GTreeEntry* entry = reinterpret_cast<GTreeEntry*>(&fixture);
        int32 row = -7;
        if (c.where.y >= 100) {
            EXPECT_FALSE(view->findRowAt(c.where, &entry, &row));
        } else {
            EXPECT_EQ(view->findRowAt(c.where, &entry, &row), c.found);
        }
        if (c.found) {
            EXPECT_EQ(row, c.row);
            // With just the row number set, locate() fills in the entry, giving a second way to
            // the same answer.
            GTreeRow expected;
            expected.row = c.row;
            ASSERT_TRUE(view->getTreeViewer()->locate(expected));
            EXPECT_EQ(entry, expected.entry);
        } else {
            EXPECT_EQ(row, -7);
            EXPECT_EQ(entry, reinterpret_cast<GTreeEntry*>(&fixture));
        }
    }
}

TEST_F(TreeViewTest, aClickOnAnExpandBoxThroughTheViewTogglesTheFolder) {
    make(0, false);
    GTreeViewer* viewer = view->getTreeViewer();
    GTreeRow drums;
    drums.entry = fixture->drums;
    // Here locate() goes from the entry to its row and depth, from which the expand box is
    // computed.
    ASSERT_TRUE(viewer->locate(drums));
    URect box;
    viewer->getExpanderRect(drums.depth, viewer->getRowTop(drums.row), box);
    const UPoint onBox((box.rect.left + box.rect.right) / 2, (box.rect.top + box.rect.bottom) / 2);
    // Same height as the box but 30 to the right of it, so the point stays in the row of Drums and
    // misses the box.
    const UPoint onTitle(box.rect.right + 30, onBox.y);
    EXPECT_FALSE(view->clickExpander(onTitle)) << "not on the box";
    EXPECT_TRUE(fixture->drums->isExpanded());
    EXPECT_TRUE(view->clickExpander(onBox));
    EXPECT_FALSE(fixture->drums->isExpanded());
    // Of the 8 visible rows, kick and snare disappear. Drums itself does not move, so the same
    // point hits its box again below.
    EXPECT_EQ(viewer->getRowCount(), 6);
    EXPECT_TRUE(view->clickExpander(onBox));
    EXPECT_TRUE(fixture->drums->isExpanded());

    // The focus is put inside Drums, which is expanded at this point, so that the next click hides
    // the focused row.
    viewer->setFocusEntry(fixture->kick, false, false, true);
    EXPECT_TRUE(view->clickExpander(onBox)) << "collapsing over the focus";
    EXPECT_EQ(viewer->getFocusEntry(), fixture->drums) << "the focus stays visible";
    EXPECT_EQ(viewer->getCurrentFolder(), fixture->drums);
}

TEST_F(TreeViewTest, aResizeInAnOpenWindowLetsTheViewerFillTheNewArea) {
    make(0, false, UScrollView::kVerticalBar);
    GTreeViewer* viewer = view->getTreeViewer();
    // Eight rows of 16 and a margin of 6 above and below: 128 + 12 = 140, more than the view's
    // height of 100.
    const int32 rowsHeight = 8 * 16 + 12;
    EXPECT_EQ(viewer->getFrameRect().rect.getHeight(), rowsHeight);
    // At 190 the view is higher than the 140 the rows need, so now the clip and not the content
    // decides the viewer's height.
    ASSERT_TRUE(view->setSize(URect(FRect(0, 0, 200, 190)), true));
    EXPECT_GE(viewer->getFrameRect().rect.getHeight(), view->getClipHeight())
        << "never smaller than the clip";
    EXPECT_GT(viewer->getFrameRect().rect.getHeight(), rowsHeight);
    ASSERT_TRUE(view->setSize(URect(FRect(0, 0, 200, 100)), true));
    // Back at 100 the rows are higher than the clip again, and the viewer must shrink to them
    // instead of keeping the height it had grown to.
    EXPECT_EQ(viewer->getFrameRect().rect.getHeight(),
              view->getClipHeight() > rowsHeight ? view->getClipHeight() : rowsHeight);
}

} // namespace
