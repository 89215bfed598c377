// The clipping pad, the offset and stretch views and the size handle: their geometry from values
// and parent sizes, how a skin makes them, and the size handle's drags of a window and of its
// parent view.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/layout/uclippingpad.h"
#include "sequencer/ui/layout/uoffsetview.h"
#include "sequencer/ui/layout/usizehandle.h"
#include "sequencer/ui/layout/ustretchview.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/skin/uschemeclass.h"
#include "sequencer/ui/values/uintvalue.h"
#include "tests/support/ui/heldsteps.h"
#include "tests/support/ui/installedskin.h"
#include "tests/support/ui/skincontroller.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A value min..max at the given integer, telling its dependents at once.
UIntValue* padValue(int32 min, int32 max, int32 at) {
    // Immediate notification is switched on only after the start value is set. From then on a
    // setValue reaches the dependent views within the call, and a test can read their frames on
    // the next line. The caller owns the returned reference.
    auto* value = new UIntValue(min, max);
    value->setValue(at);
    value->setImmediateNotification(true);
    return value;
}

// A subview that counts the frames it is given.
class CountingView : public UView {
public:
    explicit CountingView(const FRect& frame) : UView(URect(frame), nullptr) {}
    bool setSize(const URect& frame, bool invalidate) override {
        // Counts calls, not changes: a call with an unchanged frame would count too, which is how
        // a needless resize is found.
        ++sizings;
        return UView::setSize(frame, invalidate);
    }
    int sizings = 0;
};

// Returns a reference into the view, so it follows later resizes and must not be used after the
// view is released. Tests that need an earlier state copy it into an FRect.
const FRect& frameOf(const UView& view) {
    return view.getFrameRect().rect;
}

// The comparison is strict and each axis counts alone: a parent of exactly 120 x 60 gives the
// minimum 3, while 119 x 60 or 120 x 59 gives the maximum 9. The value starts at 5, which is
// neither, so both outcomes prove that it was set.
TEST(UClippingPadTest, theValueGoesToItsMaximumWhileTheParentIsSmallerThanTheInitialRect) {
    struct Case {
        int32 width;
        int32 height;
        bool clipped;
    };
    // The pad's initial rectangle is 120 x 60.
    const Case cases[] = {
        {120, 60, false}, {119, 60, true}, {120, 59, true}, {400, 300, false}, {10, 10, true},
    };
    for (const Case& c : cases) {
        auto* value = padValue(3, 9, 5);
        auto* parent = new UView(URect(FRect(0, 0, c.width, c.height)), nullptr);
        // The pad's own 20 x 10 frame plays no part; the parent's size is compared with the third
        // argument.
        auto* pad = new UClippingPad(URect(FRect(0, 0, 20, 10)), value, URect(FRect(0, 0, 120, 60)));
        parent->addSubView(pad);
        pad->checkClipping();
        EXPECT_EQ(value->getValue(), c.clipped ? 9 : 3) << c.width << " x " << c.height;
        // The parent takes the pad with it, and the value goes last because the pad refers to it.
        parent->release();
        value->release();
    }
}

// Here checkClipping is never called directly: the attachment makes the pad follow the parent's
// resize, and that runs the check. Each step flips the value, so a missed check shows: 149 is less
// than 150, then 150 x 80 just fits, then the height 79 is less than 80.
TEST(UClippingPadTest, aParentResizeRunsTheCheckAgainThroughThePadsAttachment) {
    auto* value = padValue(0, 1, 0);
    auto* parent = new UView(URect(FRect(0, 0, 200, 100)), nullptr);
    auto* pad = new UClippingPad(URect(FRect(0, 0, 200, 100)), value, URect(FRect(0, 0, 150, 80)));
    pad->setAttach(UView::kAttachAll);
    parent->addSubView(pad);
    const struct {
        FRect parentFrame;
        int32 expected;
    } steps[] = {{FRect(0, 0, 149, 100), 1}, {FRect(0, 0, 150, 80), 0}, {FRect(0, 0, 300, 79), 1}};
    for (const auto& step : steps) {
        parent->setSize(URect(step.parentFrame), false);
        EXPECT_EQ(value->getValue(), step.expected) << step.parentFrame.getWidth();
    }
    parent->release();
    value->release();
}

TEST(UClippingPadTest, withoutAParentNothingIsSet) {
    auto* value = padValue(0, 1, 0);
    // The initial rectangle is far larger than the pad. If the pad measured itself for want of a
    // parent, the value would go to 1.
    auto* pad = new UClippingPad(URect(FRect(0, 0, 10, 10)), value, URect(FRect(0, 0, 500, 500)));
    pad->checkClipping();
    EXPECT_EQ(value->getValue(), 0);
    auto* copy = static_cast<UClippingPad*>(pad->clone());
    EXPECT_EQ(copy->getInitRect().rect, FRect(0, 0, 500, 500));
    // The same object, not an equal one: the copy drives the value of the original.
    EXPECT_EQ(copy->getValue(), value);
    EXPECT_TRUE(copy->isTypeOf("UControl"));
    EXPECT_STREQ(copy->getClassName(), "UClippingPad");
    copy->release();
    pad->release();
    value->release();
}

// The travel is the content's width less the view's, 300 - 100 = 200, and the left edge goes to
// minus the normalised value times that: 25 of 100 gives -50. kInvertX uses one minus the
// normalised value, so 0 gives -200 and 50 gives -100 either way.
TEST(UOffsetViewTest, theContentsEdgeFollowsTheNormalisedValue) {
    struct Case {
        int32 at;
        uint32 style;
        int32 left;
    };
    // Content 300 wide (left edge at 0) in a view 100 wide, the value 0..100.
    const Case cases[] = {
        {50, 0, -100}, {50, UOffsetView::kInvertX, -100}, {100, 0, -200},
        {0, 0, 0},     {0, UOffsetView::kInvertX, -200},  {25, 0, -50},
    };
    for (const Case& c : cases) {
        auto* value = padValue(0, 100, 0);
        auto* view = new UOffsetView(URect(FRect(0, 0, 100, 40)), value, nullptr, c.style);
        // Together the two subviews span 0 to 300 with a gap from 120 to 180. The offset is taken
        // from this common extent, not from a single subview.
        view->addSubView(new UView(URect(FRect(0, 0, 120, 30)), nullptr));
        view->addSubView(new UView(URect(FRect(180, 5, 300, 35)), nullptr));
        value->setValue(c.at);
        // The value starts at 0, so the cases at 0 bring no change of it. The explicit call has
        // the contents laid out there too.
        view->applyOffset();
        EXPECT_EQ(frameOf(*view->getSubViewAt(0)).left, c.left) << c.at << " style " << c.style;
        EXPECT_EQ(frameOf(*view->getSubViewAt(1)).left, c.left + 180) << "the block moves together";
        EXPECT_EQ(frameOf(*view->getSubViewAt(1)).top, 5) << "no vertical value: no vertical move";
        view->release();
        value->release();
    }
}

TEST(UOffsetViewTest, verticalValueMovesTheContentUpAndContentInPlaceIsNotResized) {
    auto* x = padValue(0, 100, 0);
    auto* y = padValue(0, 10, 0);
    auto* view = new UOffsetView(URect(FRect(0, 0, 100, 50)), x, y, UOffsetView::kInvertY);
    // The content is 150 high in a view of 50, which gives a vertical travel of 100. It starts
    // outside the view, so the first applyOffset has to move it, from top -150 to -100. Its width
    // equals the view's, so the x value has nothing to move.
    auto* content = new CountingView(FRect(0, -150, 100, 0));
    view->addSubView(content);
    // Inverted: y at 0 reads 1, so the content's bottom edge goes to the view's bottom.
    view->applyOffset();
    EXPECT_EQ(frameOf(*content), FRect(0, -100, 100, 50));
    const int before = content->sizings;
    view->applyOffset();
    EXPECT_EQ(content->sizings, before) << "dx = dy = 0 resizes nothing";
    // 10 of 10 reads 1, inverted 0, so the top edges meet. No applyOffset is called: the change of
    // the value alone moves the content.
    y->setValue(10);
    EXPECT_EQ(frameOf(*content).top, 0);
    view->release();
    x->release();
    y->release();
}

TEST(UOffsetViewTest, aCloneSharesTheValuesAndBothLetGoCleanly) {
    auto* value = padValue(0, 100, 0);
    auto* view = new UOffsetView(URect(FRect(0, 0, 100, 40)), value, nullptr, 0);
    // Taken after the view is made, so it includes the view's reference. The clone adds exactly
    // one, and once both views are gone the count is one below this number.
    const uint32 held = value->getRefCount();
    auto* copy = static_cast<UOffsetView*>(view->clone());
    EXPECT_EQ(copy->getXValue(), value);
    EXPECT_EQ(value->getRefCount(), held + 1);
    // The original goes first, so the move below can only come from the copy's own link to the
    // value.
    view->release();
    copy->addSubView(new UView(URect(FRect(0, 0, 300, 10)), nullptr));
    // The content is 300 wide in a view of 100, so the full value moves it by the whole travel of
    // 200.
    value->setValue(100);
    EXPECT_EQ(frameOf(*copy->getFirstSubView()).left, -200) << "the copy still follows the value";
    copy->release();
    EXPECT_EQ(value->getRefCount(), held - 1);
    value->release();
}

// For one moving edge, the room s runs from the fixed edge to the view's far side, and the size
// grows from minimum times s at t 0 to s at t 1. "right from 40": s = 160, the minimum is 80, and
// half of the remaining 80 makes 120, so the right edge is at 160. "left, 50 %, t 0": the right
// edge stays at 160 and 80 of the 160 are covered.
TEST(UStretchViewTest, theFirstSubviewStretchesBetweenItsMinimumAndTheView) {
    struct Case {
        const char* label;
        uint32 style;
        FRect start;
        float minimum;
        int32 at;
        int32 left;
        int32 right;
    };
    constexpr uint32 kRight = UStretchView::kStretchRight;
    constexpr uint32 kLeft = UStretchView::kStretchLeft;
    constexpr uint32 kAll = UStretchView::kStretchAll;
    // The view is 200 wide unless the case says stretch-all (101 wide); the value is 0..100.
    const Case cases[] = {
        {"right, 25 %, t 0", kRight, FRect(0, 0, 10, 10), 0.25f, 0, 0, 50},
        {"right, 25 %, t 1", kRight, FRect(0, 0, 10, 10), 0.25f, 100, 0, 200},
        {"right from 40", kRight, FRect(40, 0, 60, 10), 0.5f, 50, 40, 160},
        {"left, 50 %, t 0", kLeft, FRect(0, 0, 160, 10), 0.5f, 0, 80, 160},
        {"left, t 1", kLeft, FRect(30, 0, 160, 10), 0.5f, 100, 0, 160},
        {"inverted right", kRight | UStretchView::kInvertX, FRect(0, 0, 10, 10), 0.25f, 0, 0, 200},
        {"all, W 101, t 0", kAll, FRect(0, 0, 10, 10), 0.5f, 0, 25, 75},
        {"all, W 101, t 1", kAll, FRect(0, 0, 10, 10), 0.5f, 100, 0, 100},
    };
    for (const Case& c : cases) {
        auto* value = padValue(0, 100, c.at);
        // Compared with the whole mask, so a style that shares only part of its bits keeps the
        // width of 200.
        const int32 width = (c.style & kAll) == kAll ? 101 : 200;
        auto* view = new UStretchView(URect(FRect(0, 0, width, 30)), value, nullptr, c.style, c.minimum, 0);
        view->addSubView(new UView(URect(c.start), nullptr));
        // The value got its setting before the view existed, so no notification has laid out the
        // subview yet.
        view->applyStretch();
        const FRect& frame = frameOf(*view->getFirstSubView());
        EXPECT_EQ(frame.left, c.left) << c.label;
        EXPECT_EQ(frame.right, c.right) << c.label;
        EXPECT_EQ(frame.top, c.start.top) << c.label << ": no y value, no vertical change";
        view->release();
        value->release();
    }
}

TEST(UStretchViewTest, theVerticalAxisStretchesByItsOwnValueAndWords) {
    auto* y = padValue(0, 100, 0);
    // The last two arguments are the minimum fractions for x and y. Only y has a value here, so
    // the left and right edges at 5 and 45 must stay.
    auto* view =
        new UStretchView(URect(FRect(0, 0, 50, 100)), nullptr, y, UStretchView::kStretchBottom, 0, 0.3f);
    view->addSubView(new UView(URect(FRect(5, 10, 45, 20)), nullptr));
    view->applyStretch();
    // s = 90 from the top edge at 10, k = 27.
    EXPECT_EQ(frameOf(*view->getFirstSubView()), FRect(5, 10, 45, 37));
    y->setValue(100);
    EXPECT_EQ(frameOf(*view->getFirstSubView()), FRect(5, 10, 45, 100)) << "a change of the value re-lays";
    view->release();
    y->release();
}

// A stored fraction of 0 counts as none, and the value's minimum divided by its maximum takes its
// place: 20 / 100 gives 0.2. Any other stored fraction wins over the range. The result is held
// within 0 to 1, so 200 / 100 gives 1 and -50 / 100 gives 0, and a maximum of 0 gives 0 instead of
// a division by zero.
TEST(UStretchViewTest, withoutAStoredFractionTheValuesRangeGivesIt) {
    struct Case {
        int32 min;
        int32 max;
        float stored;
        float expected;
    };
    const Case cases[] = {
        {20, 100, 0, 0.2f},
        {20, 100, 0.4f, 0.4f},
        // The value's range cannot make the fraction undefined or push the subview out.
        {0, 0, 0, 0},
        {-50, 0, 0, 0},
        {-50, 100, 0, 0},
        {200, 100, 0, 1},
        // Nor can a skin's percentage above 100 or below 0.
        {0, 100, 1.5f, 1},
        {0, 100, -0.5f, 0},
    };
    for (const Case& c : cases) {
        auto* value = new UIntValue(c.min, c.max);
        EXPECT_FLOAT_EQ(UStretchView::minimumFraction(c.stored, value), c.expected)
            << c.min << ".." << c.max << " stored " << c.stored;
        value->release();
    }
}

// Checks bounds instead of exact edges: whatever the range or the stored fraction, the subview
// must lie within 0 to 120 and must not be turned inside out, with its left edge past its right
// one.
TEST(UStretchViewTest, aRangeWithMaximumZeroOrAPercentageOutside0To100KeepsTheSubviewInside) {
    struct Case {
        uint32 style;
        int32 max;
        float stored;
    };
    const Case cases[] = {
        {UStretchView::kStretchAll, 0, 0},        {UStretchView::kStretchRight, 0, 0},
        {UStretchView::kStretchAll, 100, 1.5f},   {UStretchView::kStretchRight, 100, 2.0f},
        {UStretchView::kStretchLeft, 100, -1.0f}, {UStretchView::kStretchAll, 100, -3.0f},
    };
    for (const Case& c : cases) {
        auto* value = new UIntValue(0, c.max);
        auto* view = new UStretchView(URect(FRect(0, 0, 120, 30)), value, nullptr, c.style, c.stored, 0);
        view->addSubView(new UView(URect(FRect(10, 0, 110, 10)), nullptr));
        view->applyStretch();
        const FRect& frame = frameOf(*view->getFirstSubView());
        EXPECT_GE(frame.left, 0) << c.style << " max " << c.max << " stored " << c.stored;
        EXPECT_LE(frame.right, 120) << c.style << " max " << c.max << " stored " << c.stored;
        EXPECT_LE(frame.left, frame.right);
        view->release();
        value->release();
    }
}

// 1 stands for the right or bottom edge, -1 for the left or top, and 0 for an axis that does not
// move. Equal signs give the diagonal from top left to bottom right, opposite signs the other one.
// With no edge at all there is no cursor, and updateCursor and onMouseEnter return false.
TEST(USizeHandleTest, theCursorShowsTheEdgesTheHandleMoves) {
    struct Case {
        int32 horizontal;
        int32 vertical;
        const char8* cursor;
    };
    const Case cases[] = {
        {1, 1, "size-nw-se"},    {-1, -1, "size-nw-se"},    {1, -1, "size-sw-ne"},
        {-1, 1, "size-sw-ne"},   {1, 0, "size-horizontal"}, {-1, 0, "size-horizontal"},
        {0, 1, "size-vertical"}, {0, -1, "size-vertical"},  {0, 0, nullptr},
    };
    for (const Case& c : cases) {
        const char8* name = USizeHandle::cursorNameFor(c.horizontal, c.vertical);
        EXPECT_EQ(name ? std::string(name) : "none", c.cursor ? std::string(c.cursor) : "none")
            << c.horizontal << ", " << c.vertical;
        // The cursor depends on the edges alone, so it must be the same whether the handle resizes
        // the window or its parent.
        for (const bool parent : {false, true}) {
            auto* handle = new USizeHandle(URect(FRect(0, 0, 8, 8)), c.horizontal, c.vertical, parent);
            EXPECT_EQ(handle->updateCursor(), c.cursor != nullptr) << c.horizontal << ", " << c.vertical;
            EXPECT_EQ(handle->onMouseEnter(UPoint(1, 1)), c.cursor != nullptr);
            handle->release();
        }
    }
}

// The limits travel in one rectangle: left and top hold the smallest width and height, right and
// bottom the largest. "left edge pinned": the left edge would go to 1100, so the width is raised
// to 80 and the edge put at 500 - 80 = 420; the 77 is dropped because the vertical axis is 0. "top
// edge pinned": a height of 1200 is cut to 500, which puts the top at 400 - 500 = -100.
TEST(USizeHandleTest, aSizedFrameKeepsToTheLimitsByMovingTheMovingEdgeBack) {
    struct Case {
        const char* label;
        int32 horizontal;
        int32 vertical;
        FPoint moved;
        FRect expected;
    };
    // The frame (100, 100, 500, 400); limits 80 x 20 up to 600 x 500.
    const Case cases[] = {
        {"grow right-bottom", 1, 1, FPoint(50, 30), FRect(100, 100, 550, 430)},
        {"below the minimum", 1, 1, FPoint(-1000, -1000), FRect(100, 100, 180, 120)},
        {"above the maximum", 1, 1, FPoint(1000, 1000), FRect(100, 100, 700, 600)},
        {"left edge pinned", -1, 0, FPoint(1000, 77), FRect(420, 100, 500, 400)},
        {"top edge pinned", 0, -1, FPoint(5, -900), FRect(100, -100, 500, 400)},
        {"no edge", 0, 0, FPoint(40, 40), FRect(100, 100, 500, 400)},
    };
    for (const Case& c : cases) {
        // The press is at (10, 10) and the pointer is given relative to it, so only the distance
        // between the two points may count.
        const FRect sized = USizeHandle::sizedFrame(FRect(100, 100, 500, 400), FPoint(10, 10),
                                                    FPoint(10 + c.moved.x, 10 + c.moved.y),
                                                    FRect(80, 20, 600, 500), c.horizontal, c.vertical);
        EXPECT_EQ(sized, c.expected) << c.label;
    }
    // Without limits the edge goes where the pointer leads, 100 - 200 = -100, even though the
    // frame is then turned over.
    EXPECT_EQ(USizeHandle::sizedFrame(FRect(0, 0, 100, 100), FPoint(0, 0), FPoint(-200, -200), FRect(), 1, 1),
              FRect(0, 0, -100, -100))
        << "limits of 0 are no limits";
}

// A window with a bottom-right grip, dragged while the fake platform holds the button.
class USizeHandleDragTest : public HeldStepsTest {
protected:
    void SetUp() override {
        HeldStepsTest::SetUp();
        // Copied before any drag, to compare with the frame during and after it.
        original = frameOf(*window);
        handle = new USizeHandle(URect(FRect(0, 0, 8, 8)), 1, 1, false);
        window->addSubView(handle);
        // The press point in the handle's own coordinates, turned into screen coordinates below.
        // The handle must be in the window by then, and the pointer must be at this point before
        // the press, because the drag is measured from there.
        start = UPoint(4, 4);
        handle->clientToScreen(start);
        held.moveTo(start);
    }
    // The pointer moved by (dx, dy) from the press.
    void moveBy(int32 dx, int32 dy) { held.moveTo(UPoint(start.x + dx, start.y + dy)); }

    USizeHandle* handle = nullptr;
    FRect original;
    UPoint start;
};

TEST_F(USizeHandleDragTest, draggingBelowTheMinimumStopsAtItWithTheMovingEdgePinned) {
    URect limits;
    window->getSizeLimits(limits);
    FRect during;
    // The steps run while press is still busy with the drag, so the frame in mid-drag can only be
    // read from one of them. The empty step leaves a turn between the move and the reading, and
    // the last one lets go of the button, which ends the drag.
    steps = {[this] { moveBy(-2000, -2000); }, [] {}, [&] { during = frameOf(*window); },
             [this] { held.events.buttons = 0; }};
    EXPECT_TRUE(held.press(*handle, HeldButton::kLeft, UPoint(4, 4)));
    // The left and top of the limits are the minimum width and height, so the window has shrunk
    // exactly to them.
    EXPECT_EQ(during.getWidth(), limits.rect.left);
    EXPECT_EQ(during.getHeight(), limits.rect.top);
    EXPECT_EQ(during.left, original.left) << "the left edge stays";
    EXPECT_EQ(during.top, original.top);
    EXPECT_EQ(frameOf(*window), during) << "the frame stays where the button came up";
}

// The frame must first have grown by 60 and 40, otherwise an unchanged frame at the end would
// prove nothing about escape.
TEST_F(USizeHandleDragTest, escapePutsTheFrameFromBeforeTheDragBack) {
    FRect during;
    steps = {[this] { moveBy(60, 40); }, [] {}, [&] { during = frameOf(*window); },
             [this] { held.events.escape = true; }};
    EXPECT_TRUE(held.press(*handle, HeldButton::kLeft, UPoint(4, 4)));
    EXPECT_EQ(during, FRect(original.left, original.top, original.right + 60, original.bottom + 40));
    EXPECT_EQ(frameOf(*window), original);
    // Escape ended the drag with the button still down, so the test lets go of it by hand.
    held.events.buttons = 0;
}

TEST_F(USizeHandleDragTest, aMaximizedWindowShowsNoCursorAndIsNotDragged) {
    window->setShowState(2);
    ASSERT_TRUE(window->isMaximized());
    EXPECT_FALSE(handle->updateCursor());
    // The handle refuses the press, so no drag runs and no steps are needed. The button is let go
    // by hand afterwards.
    EXPECT_FALSE(held.press(*handle, HeldButton::kLeft, UPoint(4, 4)));
    held.events.buttons = 0;
}

TEST_F(USizeHandleDragTest, aHandleThatResizesItsParentSizesItAlongTheEdgesItFollows) {
    auto* panel = new UView(URect(FRect(10, 10, 110, 60)), nullptr);
    // Top and bottom are left out on purpose: the grip is made for both axes, but a parent is
    // resized only along the axes where it is attached. Of the move by (30, 20) just the 30
    // counts, and the right edge goes from 110 to 140.
    panel->setAttach(UView::kAttachLeft | UView::kAttachRight);
    window->addSubView(panel);
    auto* grip = new USizeHandle(URect(FRect(90, 40, 100, 50)), 1, 1, true);
    panel->addSubView(grip);
    UPoint press(5, 5);
    // A second copy, because clientToScreen changes its argument and the press itself needs the
    // point in the grip's coordinates.
    UPoint screen(press);
    grip->clientToScreen(screen);
    held.moveTo(screen);
    steps = {[&] { held.moveTo(UPoint(screen.x + 30, screen.y + 20)); }, [] {},
             [this] { held.events.buttons = 0; }};
    EXPECT_TRUE(held.press(*grip, HeldButton::kLeft, press));
    // Left and right followed: the width grows by 30; the height stays (top and bottom are not).
    EXPECT_EQ(frameOf(*panel), FRect(10, 10, 140, 60));
}

TEST(LayoutPadsSkinTest, theSkinMakesThePadsAndViewsByClassAndTheGripByItsElement) {
    // The classes have to be registered before the template is built, since the skin looks them up
    // by name.
    UClippingPad::registerSkinClass();
    UControlClass::registerLinkedClasses();
    for (const char8* name : {"clipping-pad", "uoffsetview", "ustretchview"})
        EXPECT_NE(UControlClass::lookup(name), nullptr) << name << " is registered";
    InstalledSkin skin("layout/pads.xml");
    auto* controller = new SkinTestController;
    // The values are published under the names the skin refers to. The test keeps compact and hpos
    // only to compare pointers later and releases none of the values itself.
    UIntValue* compact = static_cast<UIntValue*>(controller->publish("compact", padValue(0, 1, 0)));
    controller->publish("tall", padValue(0, 1, 0));
    UIntValue* hpos = static_cast<UIntValue*>(controller->publish("hpos", padValue(0, 100, 50)));
    controller->publish("vpos", padValue(0, 100, 0));
    UView* root = UIWizard::instance()->createViewFromTemplate("Pads", controller->getController());
    ASSERT_NE(root, nullptr);
    // "missing" stands for no value: no pad.
    ASSERT_EQ(root->countSubViews(), 5);

    // The subviews are read by position in the template's order. An element that makes no view
    // takes up no index, so the checks rely on the count above.
    auto* pad = dynamic_cast<UClippingPad*>(root->getSubViewAt(0));
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->getValue(), compact);
    EXPECT_EQ(pad->getInitRect().rect, FRect(10, 20, 310, 40)) << "initHeight missing: the element's height";
    EXPECT_EQ(pad->getAttach(), uint32(UView::kAttachAll));
    auto* tall = dynamic_cast<UClippingPad*>(root->getSubViewAt(1));
    ASSERT_NE(tall, nullptr);
    EXPECT_EQ(tall->getInitRect().rect, FRect(0, 0, 50, 250));
    EXPECT_EQ(tall->getAttach(), UClippingPad::kVerticalAttach);

    auto* offset = dynamic_cast<UOffsetView*>(root->getSubViewAt(2));
    ASSERT_NE(offset, nullptr);
    EXPECT_EQ(offset->getXValue(), hpos);
    EXPECT_EQ(offset->getYValue(), nullptr) << "an unknown name binds nothing";
    EXPECT_EQ(offset->getStyle(), uint32(UOffsetView::kInvertX));

    auto* stretch = dynamic_cast<UStretchView*>(root->getSubViewAt(3));
    ASSERT_NE(stretch, nullptr);
    // An exact comparison, so a stray or missing style bit fails as well.
    EXPECT_EQ(stretch->getStyle(), uint32(UStretchView::kStretchAll | UStretchView::kInvertY));
    EXPECT_FLOAT_EQ(stretch->getXMinFraction(), 0.25f);
    EXPECT_FLOAT_EQ(stretch->getYMinFraction(), 0) << "not a number reads 0";
    EXPECT_NE(stretch->getYValue(), nullptr);

    auto* grip = dynamic_cast<USizeHandle*>(root->getSubViewAt(4));
    ASSERT_NE(grip, nullptr);
    EXPECT_EQ(grip->getHorizontal(), 1);
    EXPECT_EQ(grip->getVertical(), 1);
    EXPECT_FALSE(grip->getResizesParent());
    // The handle answers with its base class's name, so the dynamic_cast above is what identifies
    // it.
    EXPECT_STREQ(grip->getClassName(), "UView");
    // An 8 x 8 grip whose bottom-right corner lies at (400, 300).
    EXPECT_EQ(frameOf(*grip), FRect(392, 292, 400, 300));
    // The views go before the controller, because they still refer to the values published there.
    root->release();
    controller->release();
}

// Makes the classes by name alone, without a skin or constructor arguments, so each must cope with
// being created empty.
TEST(LayoutPadsSkinTest, theThreeControlClassesAreMadeByClassName) {
    for (const char8* name : {"UClippingPad", "UOffsetView", "UStretchView"}) {
        FUnknown* made = ClassFactory::instance(true)->createInstance(name);
        ASSERT_NE(made, nullptr) << name;
        // Goes down from the interface to the object class in two steps, through FObject. The
        // casts are unchecked and hold only because these three classes derive from CmObject.
        auto* object = static_cast<CmObject*>(static_cast<FObject*>(made));
        // isTypeOf also accepts base classes, while getClassName must give the exact name asked
        // for.
        EXPECT_TRUE(object->isTypeOf("UControl")) << name;
        EXPECT_STREQ(object->getClassName(), name);
        made->release();
    }
}

} // namespace
