// The split view's divider: where construction puts the two panes and the divider for each kind
// of gap and style, how a drag keeps both panes at their minimum sizes, the double-click reset,
// the stored "Position", linked dividers and the minimum sizes kept when the window shrinks.
#include "sequencer/ui/views/useparatorview.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "tests/support/ui/fakeeventhandler.h"
#include "tests/ui/views/viewfixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// An image that answers a size without a back end behind it.
class SizedImage : public UBitmap {
public:
    // One number serves as thickness for both directions: the width counts for a divider between
    // side-by-side panes, the height for a stacked one. The tests pass the same value twice.
    SizedImage(int32 width, int32 height) : width(width), height(height) {}
    int32 getWidth() const override { return width; }
    int32 getHeight() const override { return height; }

private:
    int32 width;
    int32 height;
};

FRect separatorFrame(const UView* view) {
    return view->getFrameRect().rect;
}

class SeparatorViewTest : public ViewTreeTest {
protected:
    // Two panes in the window and the divider between them, added after them.
    USeparatorView* split(const FRect& first, const FRect& second, uint32 style, UBitmap* image = nullptr,
                          int32 size = -1) {
        // The window holds all three views afterwards. Their frames may already differ from the
        // arguments, since making room for the divider can pull the panes' facing edges apart.
        a = add("a", first);
        b = add("b", second);
        auto* divider = new USeparatorView(a, b, style, image, size);
        EXPECT_TRUE(window->addSubView(divider));
        return divider;
    }

    // These belong to the latest split() only. Tests that clear the window between cases must call
    // split() again before they read them.
    TestView* a = nullptr;
    TestView* b = nullptr;
};

// A press on the divider while the scripted pointer walks through points (window coordinates),
// one step per event flush, the button coming up after the last.
struct ScriptedDrag {
    // The button counts as pressed from here on, so the drag has to be set up before onMouseDown
    // is called. The callback holds this object's address, which is why a ScriptedDrag must stay
    // where it was made and not be copied.
    ScriptedDrag(UView& window, std::vector<UPoint> path) : window(window), path(std::move(path)) {
        events.buttons = 1;
        events.onFlush = [this] { step(); };
    }
    void step() {
        // The flush after the last point lets the button go, which ends the drag. An empty path
        // therefore releases on the first flush.
        if (next >= path.size()) {
            events.buttons = 0;
            return;
        }
        UPoint screen(path[next++]);
        // Paths are written in window coordinates, but the fake pointer is kept in screen
        // coordinates.
        window.clientToScreen(screen);
        events.mouse = screen;
        ++steps;
    }

    UView& window;
    std::vector<UPoint> path;
    size_t next = 0;
    int32 steps = 0;
    FakeEventHandler events;
};

} // namespace

TEST_F(SeparatorViewTest, constructionMakesRoomForTheDividerAsTheGapAndTheStyleSay) {
    struct Case {
        const char* what;
        // Frames before the divider exists. Where the gap is too small, both panes normally give
        // up space around its middle: an overlap from 100 to 106 has its middle at 103, and a
        // divider of 4 then lies from 101 to 105.
        FRect first, second;
        uint32 style;
        int32 imageWidth; // 0: no image
        // With -1 the thickness follows from the image, the style or the gap: 4 between touching
        // panes, 2 with kThin, 5 when only one pane may be adjusted or the divider overlays. An
        // explicit 8 takes 4 pixels from each pane.
        int32 size;
        // An image sets the thickness and the panes supply what the gap lacks: 8 pixels in a gap
        // of 4 leave 4 missing, so the first pane ends at 98 and the second starts at 106. A gap
        // of 3 lacks one pixel for the usual 4, and the second pane gives it.
        FRect firstAfter, secondAfter, divider;
    };
    const uint32 stacked = USeparatorView::kStacked;
    const Case cases[] = {
        {"10 pixels apart: nothing moves", FRect(0, 0, 100, 100), FRect(110, 0, 200, 100), 0, 0, -1,
         FRect(0, 0, 100, 100), FRect(110, 0, 200, 100), FRect(100, 0, 110, 100)},
        {"touching: two pixels each side", FRect(0, 0, 100, 100), FRect(100, 0, 200, 100), 0, 0, -1,
         FRect(0, 0, 98, 100), FRect(102, 0, 200, 100), FRect(98, 0, 102, 100)},
        {"touching, thin", FRect(0, 0, 100, 100), FRect(100, 0, 200, 100), USeparatorView::kThin, 0, -1,
         FRect(0, 0, 99, 100), FRect(101, 0, 200, 100), FRect(99, 0, 101, 100)},
        {"touching, thickness 8", FRect(0, 0, 100, 100), FRect(100, 0, 200, 100), 0, 0, 8,
         FRect(0, 0, 96, 100), FRect(104, 0, 200, 100), FRect(96, 0, 104, 100)},
        {"3 pixels apart: around the gap's middle", FRect(0, 0, 100, 100), FRect(103, 0, 200, 100), 0, 0, -1,
         FRect(0, 0, 100, 100), FRect(104, 0, 200, 100), FRect(100, 0, 104, 100)},
        {"overlapping by 6, first only", FRect(0, 0, 106, 100), FRect(100, 0, 200, 100),
         USeparatorView::kAdjustFirstOnly, 0, -1, FRect(0, 0, 95, 100), FRect(100, 0, 200, 100),
         FRect(95, 0, 100, 100)},
        {"overlapping by 6, both", FRect(0, 0, 106, 100), FRect(100, 0, 200, 100), 0, 0, -1,
         FRect(0, 0, 101, 100), FRect(105, 0, 200, 100), FRect(101, 0, 105, 100)},
        {"touching, second only", FRect(0, 0, 100, 100), FRect(100, 0, 200, 100),
         USeparatorView::kAdjustSecondOnly, 0, -1, FRect(0, 0, 100, 100), FRect(105, 0, 200, 100),
         FRect(100, 0, 105, 100)},
        {"an 8-pixel image 4 apart: 2 from each side", FRect(0, 0, 100, 100), FRect(104, 0, 200, 100), 0, 8,
         -1, FRect(0, 0, 98, 100), FRect(106, 0, 200, 100), FRect(98, 0, 106, 100)},
        {"an image as wide as the gap", FRect(0, 0, 100, 100), FRect(104, 0, 200, 100), 0, 4, -1,
         FRect(0, 0, 100, 100), FRect(104, 0, 200, 100), FRect(100, 0, 104, 100)},
        {"overlay: the panes touch, the divider lies over the second", FRect(0, 0, 100, 100),
         FRect(100, 0, 200, 100), USeparatorView::kOverlay, 0, -1, FRect(0, 0, 100, 100),
         FRect(100, 0, 200, 100), FRect(100, 0, 105, 100)},
        {"the divider spans only what both panes share", FRect(0, 10, 100, 90), FRect(100, 0, 200, 100), 0, 0,
         -1, FRect(0, 10, 98, 90), FRect(102, 0, 200, 100), FRect(98, 10, 102, 90)},
        {"stacked, touching", FRect(0, 0, 100, 80), FRect(0, 80, 100, 200), stacked, 0, -1,
         FRect(0, 0, 100, 78), FRect(0, 82, 100, 200), FRect(0, 78, 100, 82)},
        {"stacked, a 6-pixel image touching", FRect(0, 0, 100, 80), FRect(0, 80, 100, 200), stacked, 6, -1,
         FRect(0, 0, 100, 77), FRect(0, 83, 100, 200), FRect(0, 77, 100, 83)},
    };
    for (const Case& c : cases) {
        // The cases share one window, so the views of the last round have to go before new ones
        // are added.
        window->removeAllSubViews();
        SizedImage* image = c.imageWidth ? new SizedImage(c.imageWidth, c.imageWidth) : nullptr;
        USeparatorView* divider = split(c.first, c.second, c.style, image, c.size);
        EXPECT_EQ(text(separatorFrame(a)), text(c.firstAfter)) << c.what;
        EXPECT_EQ(text(separatorFrame(b)), text(c.secondAfter)) << c.what;
        EXPECT_EQ(text(separatorFrame(divider)), text(c.divider)) << c.what;
        // The position is a single coordinate along the direction of movement, the top edge for
        // stacked panes and the left edge otherwise.
        EXPECT_EQ(divider->getPosition(), stacked & c.style ? c.divider.top : c.divider.left)
            << c.what << ": the first attach records the position";
        // The test made the image and gives its own reference back, after the last check on the
        // divider that was built with it.
        if (image) image->release();
    }
}

TEST_F(SeparatorViewTest, thePaneThatKeepsItsSizeAndTheDividerFollowTheFarEdgesTheStyleNames) {
    struct Case {
        uint32 style;
        // The divider carries the same attach bits as the pane that keeps its size, so the two
        // move together when the parent is resized. In all four cases the other pane has 0xF00.
        uint32 firstAttach, secondAttach, dividerAttach;
    };
    const Case cases[] = {
        {0, 0xB00, 0xF00, 0xB00},
        {USeparatorView::kSecondKeepsSize, 0xF00, 0xE00, 0xE00},
        {USeparatorView::kStacked, 0x700, 0xF00, 0x700},
        {USeparatorView::kStacked | USeparatorView::kSecondKeepsSize, 0xF00, 0xD00, 0xD00},
    };
    for (const Case& c : cases) {
        window->removeAllSubViews();
        // The panes must lie in the direction that the style expects, so the frames are chosen
        // along with it. The gap of 20 leaves room for the divider either way.
        const bool stacked = c.style & USeparatorView::kStacked;
        USeparatorView* divider = stacked ? split(FRect(0, 0, 200, 90), FRect(0, 110, 200, 200), c.style)
                                          : split(FRect(0, 0, 90, 200), FRect(110, 0, 200, 200), c.style);
        EXPECT_EQ(a->getAttach(), c.firstAttach) << c.style;
        EXPECT_EQ(b->getAttach(), c.secondAttach) << c.style;
        EXPECT_EQ(divider->getAttach(), c.dividerAttach) << c.style;
    }
}

TEST_F(SeparatorViewTest, limitStylesTakeTheirMinimumFromAPanesWidthAndKeepIt) {
    struct Case {
        uint32 style;
        // 35 is the minimum when no limit style is given. kLimitFromLow starts the second minimum
        // at the first pane's width of 90, and kLimitFromHigh starts the first minimum at the
        // second pane's width of 80. With both bits only the second minimum is taken from a pane.
        int32 firstAtStart, secondAtStart;
        int32 minFirst, minSecond; // after setMinFirst(50) and setMinSecond(60)
    };
    // The first pane is 90 wide, the second 80.
    const Case cases[] = {
        {0, 35, 35, 50, 60},
        {USeparatorView::kLimitFromLow, 35, 90, 50, 90},
        {USeparatorView::kLimitFromHigh, 80, 35, 80, 60},
        {USeparatorView::kLimitFromLow | USeparatorView::kLimitFromHigh, 35, 90, 35, 90},
    };
    for (const Case& c : cases) {
        window->removeAllSubViews();
        USeparatorView* divider = split(FRect(0, 0, 90, 200), FRect(120, 0, 200, 200), c.style);
        EXPECT_EQ(divider->getMinFirst(), c.firstAtStart) << c.style;
        EXPECT_EQ(divider->getMinSecond(), c.secondAtStart) << c.style;
        // A limit style makes its minimum deaf to the setter: under kLimitFromLow the 60 is
        // ignored and 90 stays. With both bits the first minimum ignores its setter too and
        // remains 35, although it was not taken from a pane.
        divider->setMinFirst(50);
        divider->setMinSecond(60);
        EXPECT_EQ(divider->getMinFirst(), c.minFirst) << c.style;
        EXPECT_EQ(divider->getMinSecond(), c.minSecond) << c.style;
    }
}

TEST_F(SeparatorViewTest, moveDividerMovesThePanesFacingEdgesTheFollowersAndItself) {
    USeparatorView* divider = split(FRect(0, 0, 90, 100), FRect(110, 0, 200, 100), 0);
    TestView* extraFirst = add("c", FRect(0, 100, 80, 200));
    TestView* extraSecond = add("d", FRect(130, 100, 200, 200));
    TestView* follower = add("e", FRect(92, 120, 108, 140));
    // Passing true lines the new view up with the pane already in the list: the right edge goes
    // from 80 to 90 here, and the left edge of the other one from 130 to 110.
    divider->addFirstPaneView(extraFirst, true);
    divider->addSecondPaneView(extraSecond, true);
    // A follower is moved as a whole and not stretched, so after the move by -20 it is still 16
    // wide.
    divider->addFollower(follower);
    EXPECT_EQ(text(separatorFrame(extraFirst)), text(FRect(0, 100, 90, 200)))
        << "aligned with the first pane";
    EXPECT_EQ(text(separatorFrame(extraSecond)), text(FRect(110, 100, 200, 200)))
        << "aligned with the second pane";
    EXPECT_TRUE(divider->contains(follower));
    EXPECT_FALSE(divider->contains(window));

    // Views of the first list move their right edge and views of the second their left edge, so
    // the divider keeps its 20 pixels between them.
    divider->moveDivider(-20, true);
    EXPECT_EQ(text(separatorFrame(a)), text(FRect(0, 0, 70, 100)));
    EXPECT_EQ(text(separatorFrame(extraFirst)), text(FRect(0, 100, 70, 200)));
    EXPECT_EQ(text(separatorFrame(b)), text(FRect(90, 0, 200, 100)));
    EXPECT_EQ(text(separatorFrame(extraSecond)), text(FRect(90, 100, 200, 200)));
    EXPECT_EQ(text(separatorFrame(follower)), text(FRect(72, 120, 88, 140)));
    EXPECT_EQ(text(separatorFrame(divider)), text(FRect(70, 0, 90, 100)));

    divider->removeView(follower);
    EXPECT_FALSE(divider->contains(follower));
    // The reset returns to the place recorded when the divider was attached, 90, and not to the
    // place before the last move. The removed follower keeps the frame that the earlier move gave
    // it.
    divider->resetPosition();
    EXPECT_EQ(divider->getEdge(), 90);
    EXPECT_EQ(text(separatorFrame(a)), text(FRect(0, 0, 90, 100)));
    EXPECT_EQ(text(separatorFrame(follower)), text(FRect(72, 120, 88, 140))) << "no follower any more";
}

TEST_F(SeparatorViewTest, aDestroyedPaneViewLeavesTheLists) {
    USeparatorView* divider = split(FRect(0, 0, 90, 100), FRect(110, 0, 200, 100), 0);
    TestView* extra = add("c", FRect(0, 100, 90, 200));
    // With false the view joins the list without being aligned, and its edge at 90 already
    // matches.
    divider->addFirstPaneView(extra, false);
    ASSERT_TRUE(window->removeSubView(extra));
    // removeSubView hands the reference back, and releasing it destroys the view while it is still
    // in the divider's list.
    extra->release();
    // Index 0 is the pane given to the constructor, so the extra view had index 1. If it stayed
    // listed, the move below would reach a destroyed view.
    EXPECT_EQ(divider->firstPaneView(1), nullptr);
    divider->moveDivider(10, true);
    EXPECT_EQ(separatorFrame(a).right, 100);
}

TEST_F(SeparatorViewTest, aDragStopsAtBothPanesMinimumSizes) {
    UController ui;
    struct Case {
        const char* what;
        uint32 style;
        std::vector<UPoint> path; // window coordinates; the press is at x 102 (divider 100..110)
        // The press grips the divider 2 pixels from its left edge and that distance is kept, so a
        // pointer at 72 puts the edge at 70. Beyond the range the edge stops: 190 would mean 188,
        // but 200 - 35 - 10 = 155 is the last place.
        int32 edge;               // where the divider's left edge ends
    };
    // Panes 0..100 and 110..200, minimum 35 each: the edge stays within [35, 155], so that at the
    // right end the 10-pixel divider leaves the second pane its 35.
    const Case cases[] = {
        {"live, to the right beyond the second's minimum",
         USeparatorView::kLiveDrag,
         {UPoint(140, 50), UPoint(190, 50), UPoint(199, 50)},
         155},
        {"live, to the left beyond the first's minimum",
         USeparatorView::kLiveDrag,
         {UPoint(60, 50), UPoint(10, 50)},
         35},
        {"live, back and forth inside", USeparatorView::kLiveDrag, {UPoint(150, 50), UPoint(72, 50)}, 70},
        {"with a drag image, one move at the end", 0, {UPoint(150, 50), UPoint(199, 50)}, 155},
        {"with a drag image back where it started", 0, {UPoint(150, 50), UPoint(102, 50)}, 100},
    };
    for (const Case& c : cases) {
        window->removeAllSubViews();
        USeparatorView* divider = split(FRect(0, 0, 100, 200), FRect(110, 0, 200, 200), c.style);
        // Counted once the panes and the divider are in, so that a view left over from the drag
        // would show up as a difference.
        const int32 subviews = window->countSubViews();
        ScriptedDrag drag(*window, c.path);
        UPoint screen(102, 50);
        window->clientToScreen(screen);
        // The pointer has to start where the press is, at x 102 in the window, which is x 2 inside
        // the divider. Otherwise the first step would be measured from a different place.
        drag.events.mouse = screen;
        int32 secondMoves = 0;
        if (!(c.style & USeparatorView::kLiveDrag))
            drag.events.onFlush = [&] {
                // This replaces the script's own callback, so it has to call step() itself. It
                // looks at the pane before the pointer moves on, and the flush that releases the
                // button is included. Live drags leave the callback alone, and their count stays
                // 0.
                if (separatorFrame(b).left != 110) ++secondMoves;
                drag.step();
            };
        // The call runs the whole drag and returns only after the script has let the button go, so
        // everything the drag needs is prepared above and the checks below see its result.
        EXPECT_TRUE(divider->onMouseDown(UPoint(2, 50))) << c.what;
        EXPECT_EQ(divider->getEdge(), c.edge) << c.what;
        EXPECT_EQ(separatorFrame(a).right, c.edge) << c.what;
        EXPECT_EQ(separatorFrame(b).left, c.edge + 10) << c.what;
        EXPECT_EQ(secondMoves, 0) << c.what << ": without live dragging the panes wait for the release";
        EXPECT_EQ(window->countSubViews(), subviews) << c.what << ": the drag image is gone";
        // The dragging mark lives in the style bits, so one left behind would change what
        // getStyle() answers after the release.
        EXPECT_FALSE(divider->getStyle() & USeparatorView::kDragging) << c.what;
    }
}

TEST_F(SeparatorViewTest, limitStylesAndDisabledDividersNarrowTheDrag) {
    UController ui;
    struct Case {
        const char* what;
        uint32 style;
        // The pointer aims well past the narrowed range. From the grip 2 pixels in, 199 asks for
        // an edge at 197 and stops at 135, and 1 asks for -1 and stops at 65.
        int32 toX;
        int32 edge;
    };
    // Panes 0..100 and 110..200; the first pane is 100 wide, the second 90.
    const Case cases[] = {
        // high = low + minSecond = 35 + 100
        {"from low: at most the first's width beyond the lowest place", USeparatorView::kLimitFromLow, 199,
         135},
        // low = high - minFirst = (200 - 35 - 10) - 90
        {"from high: at most the second's width below the highest place", USeparatorView::kLimitFromHigh, 1,
         65},
        {"disabled: nothing moves", USeparatorView::kDisabled, 150, 100},
    };
    for (const Case& c : cases) {
        window->removeAllSubViews();
        USeparatorView* divider =
            split(FRect(0, 0, 100, 200), FRect(110, 0, 200, 200), c.style | USeparatorView::kLiveDrag);
        ScriptedDrag drag(*window, {UPoint(c.toX, 50)});
        UPoint screen(102, 50);
        window->clientToScreen(screen);
        drag.events.mouse = screen;
        // A disabled divider answers false and starts no drag, so the script is never stepped and
        // the edge stays at 100.
        EXPECT_EQ(divider->onMouseDown(UPoint(2, 50)), !(c.style & USeparatorView::kDisabled)) << c.what;
        EXPECT_EQ(divider->getEdge(), c.edge) << c.what;
    }
}

namespace {

// A parent that may take the reset request itself.
class ResetTaker : public TestView {
public:
    // The answer is what this parent returns for a reset request: 0 leaves the reset to the
    // divider, 1 takes it over.
    ResetTaker(int32 answer) : TestView("parent", FRect(0, 0, 200, 200)), answer(answer) {}
    int32 handleMessage(FMessage* message) override {
        if (message->isMessage(USeparatorView::kResetPositionMessage)) {
            ++requests;
            // Kept only to be compared with the divider later. No reference is taken.
            separator = message->getObject(USeparatorView::kSeparatorAttribute);
            return answer;
        }
        // Everything else goes to the base, so apart from the reset request the parent behaves
        // like any other test view.
        return TestView::handleMessage(message);
    }
    int32 answer;
    int32 requests = 0;
    CmObject* separator = nullptr;
};

} // namespace

TEST_F(SeparatorViewTest, aDoubleClickResetsUnlessTheParentTakesTheRequest) {
    UController ui;
    FakeEventHandler events;
    // With this set the press counts as a double click, so onMouseDown asks for a reset instead of
    // dragging.
    events.doubleClick = true;
    struct Case {
        int32 parentAnswer;
        int32 edgeAfter;
    };
    const Case cases[] = {{0, 100}, {1, 130}};
    for (const Case& c : cases) {
        window->removeAllSubViews();
        // The divider sends its request to its direct parent, so the panes and the divider go into
        // this view and not into the window as split() would do.
        auto* parent = new ResetTaker(c.parentAnswer);
        window->addSubView(parent);
        auto* first = new TestView("a", FRect(0, 0, 100, 200));
        auto* second = new TestView("b", FRect(110, 0, 200, 200));
        parent->addSubView(first);
        parent->addSubView(second);
        auto* divider = new USeparatorView(first, second, USeparatorView::kDoubleClickResets, nullptr, -1);
        parent->addSubView(divider);
        EXPECT_EQ(divider->getTooltipText(), USeparatorView::kResetTooltip);
        // Moves the edge from 100 to 130 first, since a reset from the recorded place would change
        // nothing.
        divider->moveDivider(30, true);
        EXPECT_TRUE(divider->onMouseDown(UPoint(2, 50)));
        // The parent is asked once in both cases. Only its answer decides whether the edge returns
        // to 100 or stays at 130, and the press counts as handled either way.
        EXPECT_EQ(parent->requests, 1);
        EXPECT_EQ(parent->separator, divider);
        EXPECT_EQ(divider->getEdge(), c.edgeAfter) << c.parentAnswer;
    }
}

TEST_F(SeparatorViewTest, thePositionIsStoredAndRestoredAsAMoveByTheDifference) {
    struct Case {
        const char* what;
        bool stored;
        int64 position;
        int32 edge;
    };
    const Case cases[] = {
        {"a stored place moves the divider there", true, 60, 60},
        {"the current place causes no move", true, 100, 100},
        {"no attribute leaves it", false, 0, 100},
    };
    for (const Case& c : cases) {
        window->removeAllSubViews();
        USeparatorView* divider = split(FRect(0, 0, 100, 200), FRect(110, 0, 200, 200), 0);
        // The persistent flag marks the view for saving. It is on by default and only kNotSaved
        // leaves it off, as the end of this test shows.
        EXPECT_TRUE(divider->getFlags() & UView::kPersistent);
        FAttributes attributes;
        if (c.stored) attributes.setInt(USeparatorView::kPositionAttribute, c.position);
        // Building the views may have resized the pane already, so the count starts again right
        // before the restore.
        a->resizedCount = 0;
        // Restoring 60 over a current 100 is a move by -40, which takes both panes along. A
        // missing attribute is no failure: the answer is still true and the divider stays.
        EXPECT_TRUE(divider->restoreAttributes(attributes)) << c.what;
        EXPECT_EQ(divider->getEdge(), c.edge) << c.what;
        EXPECT_EQ(separatorFrame(a).right, c.edge) << c.what;
        // For an unchanged place the pane must not be resized at all, not even to the same size.
        if (c.edge == 100) {
            EXPECT_EQ(a->resizedCount, 0) << c.what;
        }
        FAttributes out;
        EXPECT_TRUE(divider->storeAttributes(out));
        // Starts at a value that no case expects, so a position that was never written cannot pass
        // as a match.
        int64 position = -1;
        EXPECT_TRUE(out.getInt(USeparatorView::kPositionAttribute, position));
        EXPECT_EQ(position, c.edge) << c.what;
    }
    window->removeAllSubViews();
    USeparatorView* unsaved =
        split(FRect(0, 0, 100, 200), FRect(110, 0, 200, 200), USeparatorView::kNotSaved);
    EXPECT_FALSE(unsaved->getFlags() & UView::kPersistent);
}

TEST_F(SeparatorViewTest, theWindowsViewStateCarriesThePositionToANewWindow) {
    FAttributes state;
    {
        window->removeAllSubViews();
        auto* content = add("content", FRect(0, 0, 200, 200));
        auto* first = add("a", FRect(0, 0, 100, 200), content);
        auto* second = add("b", FRect(110, 0, 200, 200), content);
        auto* divider = new USeparatorView(first, second, 0, nullptr, -1);
        content->addSubView(divider);
        divider->moveDivider(-42, true);
        // Stored from the common parent and not from the divider itself, so the state has to reach
        // the divider through the tree. It is captured at 100 - 42 = 58.
        ASSERT_TRUE(content->storeViewState(state));
    }
    window->removeAllSubViews();
    auto* content = add("content", FRect(0, 0, 200, 200));
    auto* first = add("a", FRect(0, 0, 100, 200), content);
    auto* second = add("b", FRect(110, 0, 200, 200), content);
    auto* divider = new USeparatorView(first, second, 0, nullptr, -1);
    // The rebuilt tree has the same names and frames and its divider starts at 100 again, so an
    // edge of 58 can only come from the state.
    content->addSubView(divider);
    ASSERT_TRUE(content->restoreViewState(state));
    EXPECT_EQ(divider->getEdge(), 58);
    EXPECT_EQ(separatorFrame(first).right, 58);
    EXPECT_EQ(separatorFrame(second).left, 68);
}

TEST_F(SeparatorViewTest, shrinkingTheWindowMovesTheDividerBackUnlessTheOtherPaneWouldSuffer) {
    struct Case {
        const char* what;
        uint32 style;
        int32 minFirst;
        int32 newWidth;
        // In the first case a width of 130 leaves the second pane 130 - 110 = 20, which is 15
        // short of its minimum 35, so the divider goes back by 15 and the first pane drops to 85.
        // With a first minimum of 90 that move is refused as a whole and the second pane stays at
        // 20.
        int32 firstWidth, secondWidth;
    };
    // Panes 0..100 and 110..200 in a 200-wide parent.
    const Case cases[] = {
        {"the stretching second pane comes back to its minimum", 0, 35, 130, 85, 35},
        {"wide enough: nothing moves", 0, 35, 150, 100, 40},
        {"the first pane would fall below its own minimum: nothing moves", 0, 90, 130, 100, 20},
        {"the stretching first pane comes back to its minimum", USeparatorView::kSecondKeepsSize, 35, 130, 35,
         85},
    };
    for (const Case& c : cases) {
        window->removeAllSubViews();
        auto* content = add("content", FRect(0, 0, 200, 200));
        auto* first = add("a", FRect(0, 0, 100, 200), content);
        auto* second = add("b", FRect(110, 0, 200, 200), content);
        auto* divider = new USeparatorView(first, second, c.style, nullptr, -1);
        content->addSubView(divider);
        // The minimum has to be in place before the resize, because the divider corrects itself
        // while its parent's new size is applied.
        divider->setMinFirst(c.minFirst);
        content->setSize(URect(FRect(0, 0, c.newWidth, 200)), true);
        EXPECT_EQ(separatorFrame(first).getWidth(), c.firstWidth) << c.what;
        EXPECT_EQ(separatorFrame(second).getWidth(), c.secondWidth) << c.what;
    }
}

TEST_F(SeparatorViewTest, aLinkedDividerMovesTheStackedDividersAboveWithIt) {
    // Three stacked panes: 0..60, 70..130, 140..200, dividers at 60 and 130.
    auto* content = add("content", FRect(0, 0, 200, 200));
    auto* top = add("top", FRect(0, 0, 200, 60), content);
    auto* middle = add("middle", FRect(0, 70, 200, 130), content);
    auto* bottom = add("bottom", FRect(0, 140, 200, 200), content);
    // The middle pane belongs to both dividers, as the second pane of the upper and the first of
    // the lower. That shared pane is what joins them in a linked move.
    auto* upper = new USeparatorView(top, middle, USeparatorView::kStacked, nullptr, 10);
    content->addSubView(upper);
    auto* lower =
        new USeparatorView(middle, bottom, USeparatorView::kStacked | USeparatorView::kLinked, nullptr, 10);
    content->addSubView(lower);
    ASSERT_EQ(upper->getEdge(), 60);
    ASSERT_EQ(lower->getEdge(), 130);

    // The lower divider pushes the whole middle pane up by 20 and the upper divider goes with it.
    // The topmost pane gives up the 20 pixels that the bottom one gains.
    lower->moveDivider(-20, true);
    EXPECT_EQ(upper->getEdge(), 40);
    EXPECT_EQ(lower->getEdge(), 110);
    EXPECT_EQ(separatorFrame(top).getHeight(), 40) << "the topmost pane shrinks";
    EXPECT_EQ(separatorFrame(middle).getHeight(), 60) << "the pane between keeps its size";
    EXPECT_EQ(separatorFrame(bottom).getHeight(), 80);

    lower->moveDivider(30, true);
    EXPECT_EQ(upper->getEdge(), 70);
    EXPECT_EQ(lower->getEdge(), 140);
    EXPECT_EQ(separatorFrame(middle).getHeight(), 60);

    // A drag upward may go as far as the topmost pane's own minimum (35 of its 70).
    UController ui;
    ScriptedDrag drag(*window, {UPoint(50, 10)});
    // The press is 2 pixels below the lower divider's top edge at 140. The script asks for y 10,
    // but the top pane can give up only 70 - 35 = 35, so the edge stops at 140 - 35 = 105.
    UPoint screen(50, 142);
    window->clientToScreen(screen);
    drag.events.mouse = screen;
    EXPECT_TRUE(lower->onMouseDown(UPoint(50, 2)));
    EXPECT_EQ(separatorFrame(top).getHeight(), 35);
    EXPECT_EQ(separatorFrame(middle).getHeight(), 60);
    EXPECT_EQ(lower->getEdge(), 105);
}

TEST_F(SeparatorViewTest, theCursorAndHoverAnswersFollowTheStyle) {
    struct Case {
        uint32 style;
        bool enters;
    };
    const Case cases[] = {{0, true}, {USeparatorView::kStacked, true}, {USeparatorView::kDisabled, false}};
    for (const Case& c : cases) {
        window->removeAllSubViews();
        USeparatorView* divider = split(FRect(0, 0, 100, 100), FRect(110, 0, 200, 100), c.style);
        // Only entering depends on the style: a disabled divider refuses it, while moving and
        // leaving are answered with true in each case.
        EXPECT_EQ(divider->onMouseEnter(UPoint(1, 1)), c.enters) << c.style;
        EXPECT_TRUE(divider->onMouseMove(UPoint(1, 1))) << c.style;
        EXPECT_TRUE(divider->onMouseExit(UPoint(1, 1))) << c.style;
    }
    // Relies on split() adding the divider last and on the final round having been the disabled
    // one. The copy takes over the panes and the style, but it is never added to the window.
    USeparatorView copy(*static_cast<USeparatorView*>(window->getLastSubView()));
    EXPECT_EQ(copy.firstPaneView(0), a);
    EXPECT_EQ(copy.getStyle(), USeparatorView::kDisabled);
    EXPECT_TRUE(copy.isTypeOf("UView"));
    EXPECT_FALSE(copy.isTypeOf("UView", false));
}

TEST_F(SeparatorViewTest, aWindowLayoutsAttributesCarryThePositionToo) {
    // The attributes a window layout captures of a window that remembers its views.
    window->setStyle(UWindow::kRememberViews, true);
    // Clears the window and sets up the same tree again, handing the new divider out through the
    // reference. The pointer from an earlier call must not be used afterwards.
    auto build = [this](USeparatorView*& divider) {
        window->removeAllSubViews();
        auto* content = add("content", FRect(0, 0, 200, 200));
        auto* first = add("a", FRect(0, 0, 100, 200), content);
        auto* second = add("b", FRect(110, 0, 200, 200), content);
        divider = new USeparatorView(first, second, 0, nullptr, -1);
        content->addSubView(divider);
    };
    USeparatorView* divider = nullptr;
    build(divider);
    divider->moveDivider(25, true);
    FAttributes captured;
    ASSERT_TRUE(window->storeAttributes(captured));
    build(divider);
    // An assertion and not an expectation, because only a divider that is back at 100 lets the 125
    // below prove that the restore moved it.
    ASSERT_EQ(divider->getEdge(), 100);
    ASSERT_TRUE(window->restoreAttributes(captured));
    EXPECT_EQ(divider->getEdge(), 125);
}
