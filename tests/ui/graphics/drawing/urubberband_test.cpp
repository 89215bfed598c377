// Rubber bands on a headless window system: the geometry of tracking (lines, moves, sized edges
// that flip or stop, limits), the overlay the bands of one window share until the last ends, and
// the pixels a band leaves in its overlay's DIB section through the process's graphics factory.
#include "sequencer/ui/graphics/drawing/urubberband.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/scroll/uscrollview.h"
#include "sequencer/ui/window/windows/uoverlaywindow.h"
#include "sequencer/win/urect.h"
#include "tests/support/ui/uwindowfixture.h"
#include "tests/ui/window/diboverlaywindowtest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The outlines are 80 % black and 80 % white (alpha 0xCC), over the 15 % fill (alpha 0x26)
// inside a rectangle band: at least 0xCC opaque, at most 0xCC + 0x26 x 0.2, as premultiplied pixels.
bool isOpaqueEnough(uint32 pixel) {
    // At most means 0x26 * 0.2 = 7.6 on top of 0xCC = 204, about 212 or 0xD4.
    const uint32 alpha = pixel >> 24;
    return alpha >= 0xCC && alpha <= 0xD4;
}
// The black line itself adds no colour. The small allowance per channel takes in the trace of fill
// that shows through it.
bool isOutline(uint32 pixel) {
    return isOpaqueEnough(pixel) && ((pixel >> 16) & 0xFF) < 0x10 && ((pixel >> 8) & 0xFF) < 0x10 &&
           (pixel & 0xFF) < 0x10;
}
// Premultiplied white at alpha 0xCC has 0xCC in its channels and not 0xFF, hence the lower bound.
bool isInnerOutline(uint32 pixel) {
    return isOpaqueEnough(pixel) && ((pixel >> 16) & 0xFF) >= 0xCC && ((pixel >> 8) & 0xFF) >= 0xCC &&
           (pixel & 0xFF) >= 0xCC;
}

// A 400 x 300 window at (100, 100) holding a view at (20, 10) of 300 x 200, on fake platform
// windows whose overlays keep DIB sections.
class RubberBandTest : public DibOverlayWindowTest {
protected:
    // The base goes first, as it prepares the fake platform that open() needs. A failed open stops
    // the set-up here.
    void SetUp() override {
        DibOverlayWindowTest::SetUp();
        window = new JournalWindow("w", UWindow::kDocument);
        view = new UView(URect(FRect(20, 10, 320, 210)), u"view");
        window->addSubView(view);
        ASSERT_TRUE(window->open());
    }
    void TearDown() override {
        window->close();
        DibOverlayWindowTest::TearDown();
    }

    // The platform window of a band's overlay, once it opened.
    static DibOverlay* platformOf(const URubberBand& band) { return DibOverlay::of(band.getOverlay()); }

    JournalWindow* window = nullptr;
    UView* view = nullptr;
};

// As the cases show, 0x1 drags a line's end and 0x2 the whole band, while 0x4, 0x8, 0x10 and 0x20
// size the left, right, top and bottom edge. 0x8000 lets a dragged edge pass the opposite one.
TEST_F(RubberBandTest, trackingMovesLinesEdgesAndWholeBandsAsTheModeSays) {
    constexpr int32 kNone = 2147483647;
    struct Case {
        const char* name;
        int32 mode;
        FRect rect;
        UPoint mouse;
        FRect limits;
        UPoint to;
        FRect expected;
        int32 expectedMode;
    };
    // Limits at the ends of the int32 range, which amounts to having none.
    const FRect open(-kNone, -kNone, kNone, kNone);
    // In the first case the right edge is dragged from 100 to 80, past the left one, so the band
    // becomes 80 to 100 and 0x8 changes to 0x4. In the right limit case the grab point is 10 in,
    // so mouse 190 gives 180 to 230, pushed back to 150 to 200. Near the end of the coordinates,
    // 2147483630 + 50 does not fit into an int32, so the band stops with its right edge at
    // 2147483647.
    const Case cases[] = {
        {"a selection band flips left and keeps the dragged edge", 0x8028, FRect(100, 50, 100, 50),
         UPoint(100, 50), open, UPoint(80, 70), FRect(80, 50, 100, 70), 0x8024},
        {"without the flip bit the edge stops at the opposite one", 0x28, FRect(100, 50, 100, 50),
         UPoint(100, 50), open, UPoint(80, 70), FRect(100, 50, 100, 70), 0x28},
        {"a selection band flips upwards", 0x8028, FRect(100, 50, 100, 50), UPoint(100, 50), open,
         UPoint(120, 20), FRect(100, 20, 120, 50), 0x8018},
        {"a left edge that may flip passes the right one", 0x8004, FRect(10, 10, 50, 40), UPoint(10, 10),
         open, UPoint(70, 20), FRect(50, 10, 70, 40), 0x8008},
        {"a right edge alone stops at the left one", 0x8, FRect(10, 10, 50, 40), UPoint(50, 10), open,
         UPoint(5, 0), FRect(10, 10, 10, 40), 0x8},
        {"a sized band is cut to the limits", 0x8028, FRect(100, 50, 100, 50), UPoint(100, 50),
         FRect(0, 0, 110, 60), UPoint(120, 90), FRect(100, 50, 110, 60), 0x8028},
        {"a sized band outside the limits is empty on their border", 0x8028, FRect(100, 50, 100, 50),
         UPoint(100, 50), FRect(0, 0, 90, 40), UPoint(120, 90), FRect(90, 40, 90, 40), 0x8028},
        {"a moved band stays inside the right limit", 0x2, FRect(0, 0, 50, 20), UPoint(10, 5),
         FRect(0, 0, 200, 100), UPoint(190, 50), FRect(150, 45, 200, 65), 0x2},
        {"a moved band stays inside the left and top limits", 0x2, FRect(0, 0, 50, 20), UPoint(10, 5),
         FRect(0, 0, 200, 100), UPoint(-20, -20), FRect(0, 0, 50, 20), 0x2},
        {"the right and bottom limits win over a band larger than the limits", 0x2, FRect(0, 0, 300, 120),
         UPoint(10, 5), FRect(0, 0, 200, 100), UPoint(50, 5), FRect(-100, -20, 200, 100), 0x2},
        {"a moved band without limits stops at the end of the coordinates", 0x2, FRect(0, 0, 50, 20),
         UPoint(10, 5), open, UPoint(2147483640, 5), FRect(2147483597, 0, 2147483647, 20), 0x2},
        {"a line's end follows the mouse leftwards and down", 0x1, FRect(10, 10, 10, 10), UPoint(10, 10),
         open, UPoint(3, 40), FRect(10, 10, 3, 40), 0x1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        URubberBand band(view, URect(c.rect), c.mouse, c.mode);
        band.setLimitRect(URect(c.limits));
        band.track(c.to);
        URect out;
        band.getRect(out);
        EXPECT_EQ(out.rect, c.expected);
        // A flip is kept in the mode, so the next track() goes on dragging the edge that is now
        // under the mouse.
        EXPECT_EQ(band.getMode(), c.expectedMode);
    }
}

TEST_F(RubberBandTest, aBandMadeAtAPointShowsNothingUntilTheMouseMoves) {
    URubberBand band(view, URect(FRect(100, 50, 100, 50)), UPoint(100, 50), 0x8028);
    // Even an explicit show() leaves a band without any extent hidden.
    band.show();
    EXPECT_FALSE(band.isShown());
    // Sized to the same point, then the same point again (which shows a hidden band).
    for (int32 i = 0; i < 2; ++i) {
        band.track(UPoint(100, 50));
        EXPECT_FALSE(band.isShown()) << i;
    }
    // The first point that gives the band an extent shows it, without another show().
    band.track(UPoint(120, 70));
    EXPECT_TRUE(band.isShown());
}

// Tracking to an unchanged point must not paint again while the band is visible, but it must bring
// back a band that was hidden.
TEST_F(RubberBandTest, theSamePointAgainRepaintsOnlyAHiddenBand) {
    URubberBand band(view, URect(FRect(10, 10, 10, 10)), UPoint(10, 10), 0x8028);
    band.track(UPoint(60, 50));
    DibOverlay* platform = platformOf(band);
    ASSERT_NE(platform, nullptr);
    struct Step {
        const char* name;
        bool hideFirst;
        int32 presents; // passes shown by the step
        bool shownAfter;
    };
    const Step steps[] = {{"the same point on a shown band", false, 0, true},
                          {"the same point on a hidden band", true, 1, true}};
    // The steps run on one band in this order; the second hides the band that the first left
    // shown.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.hideFirst) band.hide();
        EXPECT_EQ(band.isShown(), !s.hideFirst);
        // The passes before this step are taken off, as the platform window keeps counting over
        // its whole life.
        const int32 before = platform->presents;
        const uint32 corner = platform->pixel(30, 20);
        band.track(UPoint(60, 50));
        EXPECT_EQ(platform->presents - before, s.presents);
        EXPECT_EQ(band.isShown(), s.shownAfter);
        if (!s.hideFirst) {
            EXPECT_EQ(platform->pixel(30, 20), corner);
        } else {
            // Overlay pixel (30, 20) is the band's corner (10, 10) moved by the view's place (20,
            // 10).
            EXPECT_TRUE(isOutline(platform->pixel(30, 20)));
        }
    }
}

TEST_F(RubberBandTest, bandsOfOneWindowShareOneOverlayUntilTheLastEnds) {
    // The list is shared by the whole process, so the test compares with the count at its start
    // instead of expecting an empty list.
    CmLinkedList& records = TransWindowConnection::list();
    const int32 recordsBefore = records.count();
    auto* first = new URubberBand(view, URect(FRect(10, 10, 10, 10)), UPoint(10, 10), 0x8028);
    UOverlayWindow* overlay = first->getOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getParentWindow(), window);
    // The overlay lies exactly over the window's frame, so overlay pixels and window coordinates
    // agree.
    EXPECT_EQ(overlay->getFrameRect().rect, FRect(100, 100, 500, 400));
    // With a single band there is nothing to collect; the attribute appears when a second band
    // joins, as checked below.
    EXPECT_EQ(findAttributeValue(*overlay->getAttributeList(), "collectRedraw"), nullptr);
    first->track(UPoint(50, 40));
    EXPECT_TRUE(overlay->isOpen());
    DibOverlay* platform = platformOf(*first);
    ASSERT_NE(platform, nullptr);
    EXPECT_EQ(platform->below, window->getPlatformWindow()) << "made over the window's platform window";

    auto* sub = new UView(URect(FRect(5, 5, 100, 100)), u"sub");
    view->addSubView(sub);
    // The band is made on a subview, yet it joins the same overlay: what is shared goes by window
    // and not by view.
    auto* second = new URubberBand(sub, URect(FRect(0, 0, 0, 0)), UPoint(0, 0), 0x1);
    EXPECT_EQ(second->getOverlay(), overlay);
    FStringIDAttribute* collect = findAttributeValue(*overlay->getAttributeList(), "collectRedraw");
    ASSERT_NE(collect, nullptr) << "from the second band on the overlay collects its redraws";
    EXPECT_EQ(collect->getInt(), 1);
    // A clone holds the overlay like any other band, so there are now three holders but still one
    // record.
    auto* copy = static_cast<URubberBand*>(second->clone());
    EXPECT_EQ(copy->getOverlay(), overlay);
    EXPECT_EQ(records.count(), recordsBefore + 1);

    // A band on another window gets an overlay of its own.
    auto* other = new JournalWindow("other", UWindow::kDocument, FRect(600, 100, 800, 300));
    ASSERT_TRUE(other->open());
    {
        // The block ends this band, the last one on its window, so its overlay goes and the next
        // band there starts afresh.
        URubberBand elsewhere(other, URect(FRect(0, 0, 0, 0)), UPoint(0, 0), 0x8028);
        EXPECT_NE(elsewhere.getOverlay(), overlay);
        EXPECT_EQ(records.count(), recordsBefore + 2);
    }
    // A window that goes while a band holds its overlay leaves no record to find.
    auto* band = new URubberBand(other, URect(FRect(0, 0, 0, 0)), UPoint(0, 0), 0x8028);
    other->close();
    // The overlay outlives its window because the band still holds it, but it no longer points to
    // the window that has gone.
    EXPECT_EQ(band->getOverlay()->getParentWindow(), nullptr);
    EXPECT_EQ(TransWindowConnection::findWindow(other), nullptr);
    band->release();
    EXPECT_EQ(records.count(), recordsBefore + 1);

    // The clone is still alive, so ending the first two bands must neither close the overlay nor
    // drop its record.
    for (URubberBand* band : {first, second}) {
        band->release();
        EXPECT_TRUE(overlay->isOpen());
        EXPECT_EQ(TransWindowConnection::findWindow(window)->overlay, overlay);
    }
    // Keeps the fake platform window alive beyond the last band, so that its shown flag can still
    // be read below.
    platform->addRef();
    copy->release();
    EXPECT_EQ(TransWindowConnection::findWindow(window), nullptr);
    EXPECT_EQ(records.count(), recordsBefore);
    EXPECT_FALSE(platform->shown) << "the last band closed the overlay";
    platform->release();
    // The subview is taken out after the bands on it have ended.
    view->removeSubView(sub);
    sub->release();
}

TEST_F(RubberBandTest, aBandThatJoinsAnOverlayLeavesTheOtherBandsPixels) {
    URubberBand first(view, URect(FRect(10, 10, 10, 10)), UPoint(10, 10), 0x8028);
    EXPECT_TRUE(first.needsReposition()) << "a new overlay is cleared whole at the first paint";
    first.track(UPoint(60, 50));
    URubberBand second(view, URect(FRect(150, 100, 150, 100)), UPoint(150, 100), 0x8028);
    // The overlay already holds another band's pixels, so a newcomer must not ask for the whole of
    // it to be cleared.
    EXPECT_FALSE(second.needsReposition());
    second.track(UPoint(200, 150));
    DibOverlay* platform = platformOf(first);
    ASSERT_NE(platform, nullptr);
    EXPECT_TRUE(isOutline(platform->pixel(30, 20))) << "the first band is still there";
    EXPECT_TRUE(isOutline(platform->pixel(170, 110)));
    // Scrolled, a band clears the whole overlay again.
    auto* value = new UView(URect(), u"scroll value");
    // The band does not compare the sender with its own scroll values here: a notification from
    // this unrelated view is enough to request the full clear.
    second.notify(value, 1);
    value->release();
    second.track(UPoint(210, 160));
    // Clearing the whole overlay also wipes the first band, and the paint that follows draws just
    // the second one.
    EXPECT_EQ(platform->pixel(30, 20), 0u);
    EXPECT_TRUE(isOutline(platform->pixel(170, 110)));
}

// The band is painted as a dark outline on its border pixels, a light one directly inside, and the
// faint fill over the interior.
TEST_F(RubberBandTest, aRectangleBandIsAnOutlineOverAFaintFill) {
    URubberBand band(view, URect(FRect(10, 10, 10, 10)), UPoint(10, 10), 0x8028);
    band.track(UPoint(60, 50));
    DibOverlay* platform = platformOf(band);
    ASSERT_NE(platform, nullptr);
    // The view lies at (20, 10): the band covers (30, 20) to (80, 60) of the overlay.
    enum Kind { kOuter, kInner, kNothing };
    struct Case {
        int32 x, y;
        Kind kind;
    };
    // The right and bottom edges are not part of the band: its last column is 79 and its last row
    // 59, and (80, 60) must stay empty. The light outline lies one pixel further in, from (31, 21)
    // to (78, 58).
    const Case cases[] = {{30, 20, kOuter},   {79, 20, kOuter},   {30, 59, kOuter},   {79, 59, kOuter},
                          {55, 20, kOuter},   {31, 21, kInner},   {78, 58, kInner},   {31, 40, kInner},
                          {29, 20, kNothing}, {80, 60, kNothing}, {30, 60, kNothing}, {55, 19, kNothing}};
    for (const Case& c : cases) {
        const uint32 p = platform->pixel(c.x, c.y);
        switch (c.kind) {
        case kOuter:
            EXPECT_TRUE(isOutline(p)) << c.x << ", " << c.y << ": " << std::hex << p;
            break;
        case kInner:
            EXPECT_TRUE(isInnerOutline(p)) << c.x << ", " << c.y << ": " << std::hex << p;
            break;
        case kNothing:
            EXPECT_EQ(p, 0u) << c.x << ", " << c.y;
            break;
        }
    }
    // This point is inside both outlines, so its alpha is the fill's alone: 0.15 * 255 is about
    // 38, or 0x26.
    EXPECT_EQ(platform->pixel(50, 40) >> 24, 0x26u) << "the fill is 15 % opaque";
}

TEST_F(RubberBandTest, linesAreDrawnInEveryDirection) {
    struct Case {
        const char* name;
        UPoint end;
    };
    const Case cases[] = {{"right", UPoint(90, 50)},      {"left", UPoint(10, 50)},
                          {"down", UPoint(50, 90)},       {"up", UPoint(50, 10)},
                          {"down right", UPoint(90, 90)}, {"up left", UPoint(10, 10)},
                          {"up right", UPoint(90, 10)},   {"down left", UPoint(10, 90)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The band starts without length at (50, 50), which is overlay pixel (70, 60), and
        // tracking then moves its end.
        URubberBand band(view, URect(FRect(50, 50, 50, 50)), UPoint(50, 50), 0x1);
        band.track(c.end);
        DibOverlay* platform = platformOf(band);
        ASSERT_NE(platform, nullptr);
        // In the overlay the view's (0, 0) is (20, 10). The middle is on the line; an axis-parallel
        // line has both ends (a diagonal's ends are the rasteriser's).
        const UPoint mid((50 + c.end.x) / 2, (50 + c.end.y) / 2);
        EXPECT_TRUE(isOutline(platform->pixel(mid.x + 20, mid.y + 10)));
        // The remaining cases are diagonals, where just the middle is checked.
        if (c.end.x == 50 || c.end.y == 50) {
            EXPECT_TRUE(isOutline(platform->pixel(70, 60)));
            EXPECT_TRUE(isOutline(platform->pixel(c.end.x + 20, c.end.y + 10)));
        }
        // Nothing beyond the line's box.
        const FRect box(std::min(50, c.end.x) + 19, std::min(50, c.end.y) + 9, std::max(50, c.end.x) + 22,
                        std::max(50, c.end.y) + 12);
        // Counts the inked pixels within the line's box. If that equals the count for the whole
        // overlay, nothing was drawn elsewhere. For the line to the right the box runs from (69,
        // 59) to (112, 62).
        int32 inside = 0;
        for (int32 y = box.top; y < box.bottom; ++y)
            for (int32 x = box.left; x < box.right; ++x)
                if (platform->pixel(x, y)) ++inside;
        EXPECT_EQ(inside, platform->inkedCount());
        // The lines span 40 pixels along their longer side; one less is accepted, as the ends of a
        // diagonal may differ.
        EXPECT_GE(inside, 39);
        // Hidden again, nothing is left of it.
        band.hide();
        EXPECT_EQ(platform->inkedCount(), 0);
    }
}

TEST_F(RubberBandTest, anEmptyRectangleBandOnlyClearsWhereItWas) {
    // Mode 0x28 lacks the flip bit, so dragging to x = 60 stops the right edge at 100 instead of
    // turning the band over.
    URubberBand band(view, URect(FRect(100, 50, 100, 50)), UPoint(100, 50), 0x28);
    band.track(UPoint(150, 90));
    DibOverlay* platform = platformOf(band);
    ASSERT_NE(platform, nullptr);
    EXPECT_GT(platform->inkedCount(), 0);
    // The right edge stops at the left one: a band of width 0, drawn as nothing.
    band.track(UPoint(60, 70));
    URect out;
    band.getRect(out);
    EXPECT_EQ(out.rect, FRect(100, 50, 100, 70));
    // The band still counts as shown although it has no width; what must go are the pixels of its
    // earlier size.
    EXPECT_TRUE(band.isShown());
    EXPECT_EQ(platform->inkedCount(), 0);
}

TEST_F(RubberBandTest, aScrollChangeClearsTheWholeOverlayAtTheNextPaint) {
    struct Case {
        const char* name;
        bool scrolled;
        uint32 strayAfter;
    };
    const Case cases[] = {{"no scroll clears only around the band", false, 0xFF00FF00u},
                          {"a scroll clears the whole overlay", true, 0u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        URubberBand band(view, URect(FRect(10, 10, 10, 10)), UPoint(10, 10), 0x8028);
        // The first paint clears the whole overlay and settles the request, so the stray pixel has
        // to be planted after it.
        band.track(UPoint(40, 40));
        EXPECT_FALSE(band.needsReposition());
        DibOverlay* platform = platformOf(band);
        ASSERT_NE(platform, nullptr);
        // A pixel far from the band, as content that moved with a scroll would leave.
        platform->bits[250 * platform->width + 350] = 0xFF00FF00u;
        auto* value = new UView(URect(), u"scroll value");
        // Without this call the next paint clears just the surroundings of the band, and the stray
        // pixel at (350, 250) survives.
        if (c.scrolled) band.notify(value, 1);
        // The notification alone paints nothing; it leaves a request that the next track() carries
        // out.
        EXPECT_EQ(band.needsReposition(), c.scrolled);
        band.track(UPoint(50, 50));
        EXPECT_EQ(platform->pixel(350, 250), c.strayAfter);
        EXPECT_TRUE(isOutline(platform->pixel(30, 20)));
        value->release();
    }
}

// A band follows the scroll values of the nearest scroll view up to three levels above its
// view; deeper, or once the band is gone, a scroll tells it nothing.
TEST_F(RubberBandTest, followsTheScrollValuesOfTheNearestScrollViewUpToThreeLevels) {
    struct Case {
        const char* name;
        int32 levelsBetween; // views between the scroll view and the band's view
        bool follows;
    };
    // A value's change reaches its dependents when the idle step delivers it.
    auto deliverChanges = [] { UpdateHandler::instance(true)->deliverDeferedChanges(nullptr); };
    const Case cases[] = {{"scroll view as parent", 0, true},
                          {"scroll view three levels up", 2, true},
                          {"scroll view four levels up", 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* scroll = new UScrollView(URect(FRect(0, 0, 200, 150)));
        view->addSubView(scroll);
        UView* parent = scroll;
        // Builds the chain from the scroll view down. With two views in between, the scroll view
        // is the third parent above inner, the furthest that is still followed.
        for (int32 i = 0; i < c.levelsBetween; ++i) {
            auto* level = new UView(URect(FRect(0, 0, 200, 150)), u"level");
            parent->addSubView(level);
            parent = level;
        }
        auto* inner = new UView(URect(FRect(0, 0, 200, 150)), u"inner");
        parent->addSubView(inner);
        {
            URubberBand band(inner, URect(FRect(10, 10, 10, 10)), UPoint(10, 10), 0x8028);
            band.track(UPoint(40, 40));
            // The first paint has used up the request that a new overlay starts with, so a request
            // seen below must come from the scroll value.
            ASSERT_FALSE(band.needsReposition());
            scroll->getVScrollValue()->notifyChanged(1);
            deliverChanges();
            EXPECT_EQ(band.needsReposition(), c.follows);
            // Painting settles the request from the vertical value, so the horizontal one is
            // tested on its own.
            band.track(UPoint(50, 50));
            ASSERT_FALSE(band.needsReposition());
            scroll->getHScrollValue()->notifyChanged(1);
            deliverChanges();
            EXPECT_EQ(band.needsReposition(), c.follows);
        }
        // The band left both values: telling them again reaches no dead band.
        scroll->getVScrollValue()->notifyChanged(1);
        // The band ended with the block above. Had it stayed a dependent of either value,
        // delivering these changes would call an object that no longer exists.
        scroll->getHScrollValue()->notifyChanged(1);
        deliverChanges();
        view->removeSubView(scroll);
        scroll->release();
    }
}

TEST_F(RubberBandTest, setRectWithRedrawMovesTheShownBand) {
    URubberBand band(view, URect(FRect(10, 10, 10, 10)), UPoint(10, 10), 0x2);
    // The grab offset is the mouse less the band's top left corner: (15 - 10, 12 - 10) = (5, 2).
    band.setRect(URect(FRect(10, 10, 40, 30)), UPoint(15, 12), true);
    EXPECT_EQ(band.getGrabOffset().x, 5);
    EXPECT_EQ(band.getGrabOffset().y, 2);
    DibOverlay* platform = platformOf(band);
    ASSERT_NE(platform, nullptr);
    EXPECT_TRUE(isOutline(platform->pixel(30, 20)));
    band.setRect(URect(FRect(100, 100, 130, 120)), UPoint(100, 100), true);
    // A redraw at the new place must also remove the old outline. The new corner (100, 100) is
    // overlay pixel (120, 110).
    EXPECT_EQ(platform->pixel(30, 20), 0u);
    EXPECT_TRUE(isOutline(platform->pixel(120, 110)));
}

TEST_F(RubberBandTest, aScreenBandHasAnOverlayOfItsOwnOverTheScreen) {
    const int32 recordsBefore = TransWindowConnection::list().count();
    // This constructor takes no view, so there is no window to share an overlay with. The band
    // makes its own over the whole screen, without a parent and without a record in the shared
    // list.
    auto* band = new URubberBand(URect(FRect(200, 150, 200, 150)), UPoint(210, 160), 0x2);
    // For a moved band the offset is kept from the start: 210 - 200 = 10.
    EXPECT_EQ(band->getGrabOffset().x, 10);
    UOverlayWindow* overlay = band->getOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getParentWindow(), nullptr);
    EXPECT_EQ(overlay->getFrameRect().rect, desktop->getScreenRect().rect);
    EXPECT_EQ(TransWindowConnection::list().count(), recordsBefore);
    URubberBand sized(URect(FRect(0, 0, 0, 0)), UPoint(5, 5), 0x28);
    EXPECT_EQ(sized.getGrabOffset().x, 0) << "only a moved screen band has a grab offset";
    band->track(UPoint(300, 300));
    ASSERT_TRUE(overlay->isOpen());
    DibOverlay* platform = platformOf(*band);
    ASSERT_NE(platform, nullptr);
    // Holds the platform window past the band's end, so the test can see that releasing the band
    // hid it.
    platform->addRef();
    band->release();
    EXPECT_FALSE(platform->shown);
    platform->release();
}

TEST(TransWindowConnection, copiesBothPointersAndNamesItsClasses) {
    struct Case {
        CmObject* object;
        const char* name;
        std::vector<const char*> chain;
    };
    URubberBand band;
    // Made-up addresses that are compared but not followed. This works as long as a record merely
    // stores both pointers: a record that owned or counted them would touch invalid memory when
    // copied or destroyed.
    auto* window = reinterpret_cast<UWindow*>(0x10);
    auto* overlay = reinterpret_cast<UOverlayWindow*>(0x20);
    TransWindowConnection record(window, overlay);
    const Case cases[] = {
        {&band, "URubberBand", {"URubberBand", "CmObject", "FObject"}},
        {&record, "TransWindowConnection", {"TransWindowConnection", "CmObject", "FObject"}}};
    for (const Case& c : cases) {
        EXPECT_STREQ(c.object->getClassName(), c.name);
        EXPECT_TRUE(c.object->isA(c.name));
        // Walks from the class itself up to FObject, as a type test must accept the bases as well
        // as the object's own name.
        for (const char* base : c.chain) EXPECT_TRUE(c.object->isTypeOf(base)) << c.name << " < " << base;
        EXPECT_FALSE(c.object->isTypeOf("UView")) << c.name;
    }
    // The copy must carry the same two addresses, not new objects.
    auto* copy = static_cast<TransWindowConnection*>(record.clone());
    EXPECT_EQ(copy->window, window);
    EXPECT_EQ(copy->overlay, overlay);
    copy->release();
}

} // namespace
