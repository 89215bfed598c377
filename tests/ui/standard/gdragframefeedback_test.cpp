// The frame a viewer shows while objects are dragged over it: the grab offset and start position
// of a drag of its own selection (free and snapped rows) or of data from elsewhere, where the
// frame lands as the mouse moves (snapped by the viewer, held on an axis by the pack), the drawn
// area with and without a label, the viewer's auto-scrolling, and the feedback a viewer
// installs when a drag enters it.
#include "sequencer/ui/standard/gdragframefeedback.h"

#include "sequencer/ui/tools/gselection.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "tests/support/ui/boxviewer.h"
#include "tests/support/ui/fakeeventhandler.h"
#include "tests/support/ui/recordingdrawdevice.h"
#include "tests/support/ui/uwindowfixture.h"
#include "tests/ui/views/viewfixture.h"
#include "tests/ui/window/diboverlaywindowtest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Snaps x to a grid and y to rows when asked, labels every drag when asked, corrects the origin
// of its own drags by a set amount and notes its auto-scroll calls.
class SnappingBoxViewer : public BoxViewer {
public:
    using BoxViewer::BoxViewer;
    // Takes the remainder off, so points snap towards zero: with a grid of 10 and rows of 20, (75,
    // 67) becomes (70, 60). A step of 0 leaves its axis alone, which also avoids a remainder by
    // zero.
    bool snapPoint(UPoint& point, CmObject*) override {
        if (gridX > 0) point.x -= point.x % gridX;
        if (rowHeight > 0) point.y -= point.y % rowHeight;
        return true;
    }
    // The point is noted even when there is no label, so tests can see what was asked. An empty
    // text returns false, meaning no label.
    bool getDragInfo(const UPoint& where, UDragPack*, String& text) override {
        labelAskedAt = where;
        text.assign(labelText.c_str());
        return !labelText.empty();
    }
    void getDragOriginCorrection(const URect&, UDragPack*, UPoint& out) override { out = correction; }
    // The scroll calls are only written down, in order and with their points; nothing scrolls, so
    // positions stay put during a test.
    void startAutoScroll(const UPoint& where, UDragPack*) override {
        scrolls.push_back("start " + point(where));
    }
    void trackAutoScroll(const UPoint& where, UDragPack*) override {
        scrolls.push_back("track " + point(where));
    }
    void stopAutoScroll() override { scrolls.push_back("stop"); }
    bool crossHairDuringDrag() override { return crossHairWanted; }

    // Turns a point into "x,y", so that points can be compared as strings and a failure shows both
    // coordinates.
    static std::string point(const UPoint& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

    // Zero switches snapping off for its axis; tests set these between drags.
    int32 gridX = 0;
    int32 rowHeight = 0;
    std::u16string labelText;
    UPoint labelAskedAt;
    UPoint correction;
    std::vector<std::string> scrolls;
    bool crossHairWanted = false;
};

// A viewer of 200 x 200 in the window with one selected box (40, 40, 60, 60), dragged from
// (50, 50).
class GDragFrameFeedbackTest : public ViewTreeTest {
protected:
    // The viewer has to be in the window before clientToScreen() is used, since the screen
    // position depends on where its parents are.
    void SetUp() override {
        ViewTreeTest::SetUp();
        viewer = new SnappingBoxViewer(FRect(0, 0, 200, 200));
        viewer->getSelection()->add(viewer->addBox(FRect(40, 40, 60, 60)));
        ASSERT_TRUE(window->addSubView(viewer));
        UPoint screen(50, 50);
        viewer->clientToScreen(screen);
        // The fake event handler and the controller get the same screen point. It stands for the
        // mouse-down at (50, 50), from which each grab offset in these tests is measured.
        events.mouse = screen;
        ui.setMouseEvent(screen, 1);
    }
    void TearDown() override {
        // The subviews go first, while the window still exists, and only then does the base class
        // tear down.
        window->removeAllSubViews();
        ViewTreeTest::TearDown();
    }
    // The feedback is given screen points, while the tests are written in the viewer's own
    // coordinates, so each mouse position passes through here.
    UPoint onScreen(int32 x, int32 y) const {
        UPoint p(x, y);
        viewer->clientToScreen(p);
        return p;
    }

    UController ui;
    FakeEventHandler events;
    SnappingBoxViewer* viewer = nullptr;
};

// A vector of the four edges lets googletest compare a rectangle in one step and print all its
// numbers on a failure.
std::vector<int32> frameEdges(const FRect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

TEST_F(GDragFrameFeedbackTest, measuresTheGrabFromTheDraggedRectsCorner) {
    struct Case {
        const char* what;
        int32 flags;
        bool own;
        int32 rowHeight;
        UPoint correction;
        UPoint grab;
        UPoint start;
        UPoint origin;
    };
    // For the viewer's own drags, grab plus start gives the mouse-down point (50, 50), and start
    // is the box's corner (40, 40) plus the origin correction. Corrected by (3, 4): start (43,
    // 44), grab (7, 6). With rows of 16 the mouse-down y of 50 snaps to 48, which leaves a
    // vertical grab of 2 and a correction of 48 - 40 = 8.
    const Case cases[] = {
        {"free rows", GViewer::kMovesVertically, true, 0, UPoint(0, 0), UPoint(10, 10), UPoint(40, 40),
         UPoint(0, 0)},
        {"free rows, corrected", GViewer::kMovesVertically, true, 0, UPoint(3, 4), UPoint(7, 6),
         UPoint(43, 44), UPoint(3, 4)},
        // The row is the snapped mouse-down point's: the vertical grab is measured from it.
        {"snapped rows", 0, true, 0, UPoint(0, 0), UPoint(10, 0), UPoint(40, 50), UPoint(0, 10)},
        {"snapped rows of 16", 0, true, 16, UPoint(0, 0), UPoint(10, 2), UPoint(40, 48), UPoint(0, 8)},
        // From elsewhere: no grab, the correction holds the frame's size.
        {"from elsewhere", GViewer::kMovesVertically, false, 0, UPoint(3, 4), UPoint(0, 0), UPoint(0, 0),
         UPoint(20, 20)},
    };
    // A second view to act as the source of the drag, which makes the same selection count as data
    // from elsewhere.
    UView* elsewhere = add("elsewhere", FRect(0, 0, 10, 10));
    for (const Case& c : cases) {
        // Flags, rows and correction must be set before the feedback is made, because it takes its
        // measurements in the constructor.
        viewer->setViewerFlags(c.flags);
        viewer->rowHeight = c.rowHeight;
        viewer->correction = c.correction;
        UDragPack pack(viewer->getSelection(), c.own ? static_cast<UView*>(viewer) : elsewhere, 0);
        GDragFrameFeedback feedback(viewer, &pack);
        EXPECT_EQ(feedback.getViewer(), viewer) << c.what;
        EXPECT_EQ(feedback.isFromViewer(), c.own) << c.what;
        EXPECT_EQ(SnappingBoxViewer::point(feedback.getGrabOffset()), SnappingBoxViewer::point(c.grab))
            << c.what;
        EXPECT_EQ(SnappingBoxViewer::point(feedback.getStartPosition()), SnappingBoxViewer::point(c.start))
            << c.what;
        EXPECT_EQ(SnappingBoxViewer::point(feedback.getOriginCorrection()),
                  SnappingBoxViewer::point(c.origin))
            << c.what;
        // The dragged rectangle is checked for the viewer's own drags only, where it is the
        // selected box.
        if (c.own) {
            EXPECT_EQ(frameEdges(pack.getDragRect()), frameEdges(FRect(40, 40, 60, 60))) << c.what;
        }
    }
    UDragPack pack(viewer->getSelection(), viewer, 0);
    // A null viewer is accepted and simply reported back as null.
    GDragFrameFeedback none(nullptr, &pack);
    EXPECT_EQ(none.getViewer(), nullptr);
}

TEST_F(GDragFrameFeedbackTest, placesTheFrameWhereTheObjectsWouldLand) {
    struct Case {
        const char* what;
        int32 viewerFlags;
        bool own;
        int32 gridX;
        int32 rowHeight;
        uint32 packFlags;
        UPoint mouse;
        FRect frame;
        bool moved;
    };
    // The box is 20 x 20 and is grabbed 10 in from its corner. Free and snapped: (75, 67) less the
    // grab is (65, 57), which snaps to (60, 40). With snapped rows the mouse's own y is snapped
    // instead, 67 to 60. In the held cases the held edge stays at 40, which is no multiple of the
    // step of 15, so snapping it would show. At the top, 2 - 10 = -8 is raised to 0.
    const Case cases[] = {
        {"free", GViewer::kMovesVertically, true, 0, 0, 0, UPoint(75, 67), FRect(65, 57, 85, 77), true},
        {"free, snapped", GViewer::kMovesVertically, true, 10, 20, 0, UPoint(75, 67), FRect(60, 40, 80, 60),
         true},
        // The frame keeps to the snapped row under the mouse.
        {"snapped rows", 0, true, 10, 20, 0, UPoint(75, 67), FRect(60, 60, 80, 80), true},
        {"back at the start", GViewer::kMovesVertically, true, 0, 0, 0, UPoint(50, 50), FRect(40, 40, 60, 60),
         false},
        // A held axis stays where the pack holds it, whatever the mouse and the snapping do.
        {"x held", GViewer::kMovesVertically, true, 15, 0, UDragPack::kHeldVertical, UPoint(90, 67),
         FRect(40, 57, 60, 77), true},
        {"y held", GViewer::kMovesVertically, true, 0, 15, UDragPack::kHeldHorizontal, UPoint(90, 67),
         FRect(80, 40, 100, 60), true},
        {"frames above the top stop at 0", GViewer::kMovesVertically, true, 0, 0, 0, UPoint(50, 2),
         FRect(40, 0, 60, 20), true},
        {"from elsewhere", GViewer::kMovesVertically, false, 0, 0, 0, UPoint(75, 67), FRect(75, 67, 95, 87),
         true},
    };
    UView* elsewhere = add("elsewhere", FRect(0, 0, 10, 10));
    for (const Case& c : cases) {
        viewer->setViewerFlags(c.viewerFlags);
        viewer->gridX = c.gridX;
        viewer->rowHeight = c.rowHeight;
        UDragPack pack(viewer->getSelection(), c.own ? static_cast<UView*>(viewer) : elsewhere, 0);
        GDragFrameFeedback feedback(viewer, &pack);
        // The hold flag is added once the feedback exists, just before the move, and joined with
        // the pack's other flags so that those are kept.
        pack.setFlags(pack.getFlags() | c.packFlags);
        UPoint position;
        // The result tells whether the frame has left its start position, so it is false when the
        // mouse is back at (50, 50).
        EXPECT_EQ(feedback.framePosition(&pack, onScreen(c.mouse.x, c.mouse.y), position), c.moved) << c.what;
        feedback.move(&pack, viewer, onScreen(c.mouse.x, c.mouse.y));
        EXPECT_EQ(frameEdges(feedback.getFrame().rect), frameEdges(c.frame)) << c.what;
        // Ends the display while the pack and the feedback are both still alive; they go at the
        // end of each pass.
        feedback.hide(&pack, viewer);
    }
}

// The label tells where the objects would land: the viewer is asked for the text of the frame's
// position (grab offset taken off, snapped), not of the mouse point; the box still sits at the mouse.
TEST_F(GDragFrameFeedbackTest, asksTheLabelForWhereTheObjectsWouldLand) {
    struct Case {
        const char* what;
        bool own;
        int32 gridX;
        int32 rowHeight;
        UPoint mouse;
        UPoint asked;
    };
    // Own drags ask for the mouse point less the grab of 10, then snapped: (65, 57) becomes (60,
    // 40). Data from elsewhere has no grab, so (75, 67) itself is snapped, to (70, 60).
    const Case cases[] = {
        {"grabbed 10 in", true, 0, 0, UPoint(75, 67), UPoint(65, 57)},
        {"grabbed 10 in, snapped", true, 10, 20, UPoint(75, 67), UPoint(60, 40)},
        {"from elsewhere, snapped", false, 10, 20, UPoint(75, 67), UPoint(70, 60)},
    };
    // With free rows the vertical grab is 10, which the asked y values of the first two cases
    // depend on.
    viewer->setViewerFlags(GViewer::kMovesVertically);
    viewer->labelText = u"Bar 3";
    UView* elsewhere = add("elsewhere", FRect(0, 0, 10, 10));
    for (const Case& c : cases) {
        viewer->gridX = c.gridX;
        viewer->rowHeight = c.rowHeight;
        UDragPack pack(viewer->getSelection(), c.own ? static_cast<UView*>(viewer) : elsewhere, 0);
        GDragFrameFeedback feedback(viewer, &pack);
        feedback.move(&pack, viewer, onScreen(c.mouse.x, c.mouse.y));
        EXPECT_EQ(SnappingBoxViewer::point(viewer->labelAskedAt), SnappingBoxViewer::point(c.asked))
            << c.what;
        EXPECT_EQ(feedback.getLabel(), String(u"Bar 3")) << c.what;
        feedback.hide(&pack, viewer);
    }
}

TEST(GDragFrameFeedbackLabel, sitsAboveAndRightOfTheMouse) {
    // The recording device measures 7 pixels a character and 13 high: "Bar 3" is 35 x 13,
    // measured from (105, 97), widened to (100, 95, 145, 112) and moved up by its 17.
    RecordingDrawDevice device;
    const URect box = GDragFrameFeedback::drawLabelBox(device, nullptr, u"Bar 3", UPoint(100, 100));
    EXPECT_EQ(frameEdges(box.rect), frameEdges(FRect(100, 78, 145, 95)));
    // A single fill, equal to the returned rectangle, shows that the result is the box as drawn
    // and not just the extent of its text.
    ASSERT_EQ(device.fills.size(), 1u);
    EXPECT_EQ(device.fills[0].rect, box.rect);
}

// The viewer in an open window whose overlay keeps its pixels, so that the feedback draws.
class GDragFrameFeedbackDrawingTest : public DibOverlayWindowTest {
protected:
    void SetUp() override {
        DibOverlayWindowTest::SetUp();
        // The window is opened before the viewer is added, and the viewer is added before its
        // mouse point is turned into a screen position.
        window = new JournalWindow("window", UWindow::kFloating, FRect(100, 100, 500, 400));
        ASSERT_TRUE(window->open());
        viewer = new SnappingBoxViewer(FRect(0, 0, 200, 200));
        viewer->getSelection()->add(viewer->addBox(FRect(40, 40, 60, 60)));
        // Free rows, so the grab is (10, 10) from the mouse-down at (50, 50).
        viewer->setViewerFlags(GViewer::kMovesVertically);
        window->addSubView(viewer);
        UPoint screen(50, 50);
        viewer->clientToScreen(screen);
        ui.setMouseEvent(screen, 1);
    }
    void TearDown() override {
        // googletest runs TearDown() even after a fatal failure in SetUp(), so the window may
        // never have been made.
        if (window) window->close();
        DibOverlayWindowTest::TearDown();
    }

    UController ui;
    JournalWindow* window = nullptr;
    SnappingBoxViewer* viewer = nullptr;
};

TEST_F(GDragFrameFeedbackDrawingTest, drawsTheFrameAloneOrWithItsLabel) {
    // The unlabelled drag comes first and shows the frame's area alone; the second pass adds the
    // label to the same frame.
    for (const bool labelled : {false, true}) {
        viewer->labelText = labelled ? u"Bar 3" : u"";
        UDragPack pack(viewer->getSelection(), viewer, 0);
        GDragFrameFeedback feedback(viewer, &pack);
        UPoint mouse(100, 100);
        viewer->clientToScreen(mouse);
        feedback.move(&pack, viewer, mouse);
        FRect frame = feedback.getFrame().rect;
        // The mouse at 100 less the grab of 10 gives 90, and the box's size of 20 gives 110.
        EXPECT_EQ(frameEdges(frame), frameEdges(FRect(90, 90, 110, 110))) << labelled;
        // A negative inset grows the rectangle by the margin on each side, as the drawn area is
        // larger than the frame itself.
        frame.inset(-GDragFrameFeedback::kDrawnMargin);
        FRect expected = frame;
        if (labelled) {
            EXPECT_EQ(feedback.getLabel(), String(u"Bar 3"));
            const FRect label = feedback.getLabelRect().rect;
            // Checked before the join, so that a missing label fails here and not as a puzzling
            // difference in area.
            ASSERT_FALSE(label.isEmpty());
            EXPECT_EQ(label.left, 100) << "right of the mouse";
            EXPECT_LT(label.bottom, 100) << "above the mouse";
            // The drawn area has to be the smallest rectangle around both frame and label, or
            // hiding would leave part of one behind.
            expected.join(label);
        } else {
            EXPECT_TRUE(feedback.getLabel().isEmpty());
            EXPECT_TRUE(feedback.getLabelRect().rect.isEmpty());
        }
        EXPECT_EQ(frameEdges(feedback.getDrawnArea().rect), frameEdges(expected)) << labelled;
        feedback.hide(&pack, viewer);
        EXPECT_TRUE(feedback.getDrawnArea().rect.isEmpty()) << "erased";
    }
}

TEST_F(GDragFrameFeedbackTest, aDragWithoutADraggedRectShowsNoFrame) {
    // Emptied before the pack is made, so that the pack has no object to take a rectangle from.
    viewer->getSelection()->removeAll();
    viewer->labelText = u"";
    UDragPack pack(viewer->getSelection(), viewer, 0);
    GDragFrameFeedback feedback(viewer, &pack);
    feedback.move(&pack, viewer, onScreen(100, 100));
    EXPECT_EQ(feedback.getFrame().rect.getWidth(), 0);
    EXPECT_EQ(feedback.getFrame().rect.getHeight(), 0);
    // With neither frame nor label the drawn area stays empty, even though the mouse has moved.
    EXPECT_TRUE(feedback.getDrawnArea().rect.isEmpty());
}

TEST_F(GDragFrameFeedbackTest, scrollsTheViewerOnlyWhenAskedTo) {
    viewer->setViewerFlags(GViewer::kMovesVertically);
    for (const int32 options : {0, int32(GDragFrameFeedback::kAutoScroll)}) {
        // The list belongs to the viewer and would carry calls over from the first pass into the
        // second.
        viewer->scrolls.clear();
        UDragPack pack(viewer->getSelection(), viewer, 0);
        GDragFrameFeedback feedback(viewer, &pack);
        feedback.setOptions(options);
        // The answer does not depend on the options: it is true with and without auto-scrolling.
        EXPECT_TRUE(feedback.hideWhileScrolling());
        // This test calls show() first, because the whole sequence of start, track and stop is
        // compared.
        feedback.show(&pack, viewer);
        feedback.move(&pack, viewer, onScreen(70, 80));
        feedback.hide(&pack, viewer);
        // The viewer is told where the frame is, not where the mouse is: it starts at (40, 40),
        // and the mouse at (70, 80) less the grab of (10, 10) is tracked as (60, 70). Without the
        // option it hears nothing.
        const std::vector<std::string> expected =
            options ? std::vector<std::string>{"start 40,40", "track 60,70", "stop"}
                    : std::vector<std::string>{};
        EXPECT_EQ(viewer->scrolls, expected) << options;
    }
}

TEST_F(GDragFrameFeedbackTest, aDragEnteringTheViewerGetsTheFeedbackWithTheLabel) {
    viewer->labelText = u"Moving";
    for (bool crossHair : {false, true}) {
        viewer->crossHairWanted = crossHair;
        UDragPack pack(viewer->getSelection(), viewer, 0);
        // The test makes no feedback of its own here. Entering the viewer has to put one into the
        // pack.
        EXPECT_TRUE(viewer->onDragEnter(UPoint(50, 50), &pack));
        // The pointer is borrowed from the pack, and the cast doubles as a check of the type the
        // viewer installed.
        auto* feedback = dynamic_cast<GDragFrameFeedback*>(pack.getFeedback());
        ASSERT_NE(feedback, nullptr);
        // Compared for equality, so the viewer must add no other option, auto-scrolling included.
        EXPECT_EQ(feedback->getOptions(), crossHair ? GDragFrameFeedback::kShowCrossHair : 0);
        feedback->move(&pack, viewer, onScreen(70, 60));
        EXPECT_EQ(feedback->getLabel(), String(u"Moving"));
        feedback->hide(&pack, viewer);
        // Hiding has to take the cross hair away too, so this holds in both passes.
        EXPECT_EQ(viewer->getCrossHair(), nullptr);
        // The drag leaves before its pack is destroyed, and the next pass enters with a new one.
        // The feedback pointer is not used after this.
        EXPECT_TRUE(viewer->onDragLeave(UPoint(70, 60), &pack));
    }
}

} // namespace
