// The scroll bars: the bitmap bar's thumb from range, visible size and track, its parts under
// the pointer, the arrow repeat (one step, 500 ms, then every 20 ms), and the wheel rule both bars
// share (the axis across the bar ignored, vertical bars negated, 0.002 with Shift on the bitmap
// bar, single steps below a range of 150), and the bar's window holding the activation while a
// press lasts.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/controls/ubitmapscrollbar.h"
#include "sequencer/ui/controls/uscrollbar.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/bitmaps/ufilmstrip.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/uscrollvalue.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "tests/support/ui/fakewindowsystem.h"
#include "tests/support/ui/scopeddefaultscheme.h"
#include "tests/support/ui/ucontrollertestclock.h"
#include "tests/support/ui/uwindowfixture.h"
#include "tests/support/ui/valuetest.h"
#include "tests/ui/graphics/gdiplusbitmapfixture.h"
#include "tests/ui/graphics/piecerecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Each frame of the test strip: 10 wide, 20 high; a vertical bar is then 10 thick with arrows
// of 10 and thumb caps of 20 each.
constexpr int32 kFrameWidth = 10;
constexpr int32 kFrameHeight = 20;
// The frames are stacked vertically, so the bitmap is 10 x 320 and frame n starts at y = 20 * n;
// frame 2, for example, covers 40 to 60.
constexpr int32 kStripFrames = 16;

// A bar whose button stays held until the test clock reaches a time, and that counts the value
// it is given at each edit.
class HeldBar : public UBitmapScrollBar {
public:
    using UBitmapScrollBar::UBitmapScrollBar;
    // The bar reads the buttons again and again during a press, which makes this the place to
    // watch the press from inside. The method is const, hence the mutable fields it writes.
    int32 getMouseButtons() const override {
        if (getPressedPart() == kThumb) dragged = true;
        if (!heldOnce) {
            // Set before the callback runs, so a callback that leads to another button read does
            // not start itself again.
            heldOnce = true;
            if (UDesktop* desktop = UDesktop::instance()) activeWhileHeld = desktop->getActiveWindow();
            if (whileHeld) whileHeld();
        }
        return TestClock::now < releaseAt ? 1 : 0;
    }
    // Reports a fixed point, independent of the one given to `onMouseDown`. A test can therefore
    // press in one place and have the pointer elsewhere from the first read on.
    bool getMousePosition(UPoint& out) override {
        out = pointer;
        return true;
    }
    // A time on the test clock, not a duration. Left at 0, the button counts as released from the
    // first read, since the unsigned clock is never below 0.
    uint32 releaseAt = 0;
    UPoint pointer;
    // Set once the press has turned into a thumb drag.
    mutable bool dragged = false;
    // The desktop's active window when the button state was first read during the press, and
    // what happens then.
    mutable bool heldOnce = false;
    // Borrowed, not owned: it may be followed only while that window still exists.
    mutable UWindow* activeWhileHeld = nullptr;
    std::function<void()> whileHeld;
};

// A window controller that writes each message with the desktop's active window at that moment.
class ActiveAtMessages : public FController {
public:
    // Writes entries such as "VerticalScroll other", with "none" when no window is active. The
    // cast holds because the test that uses this class opens only JournalWindow objects.
    int32 handleMessage(FMessage* message) override {
        UWindow* active = UDesktop::instance() ? UDesktop::instance()->getActiveWindow() : nullptr;
        journal.push_back(std::string(message->getID()) + " " +
                          (active ? static_cast<JournalWindow*>(active)->label : std::string("none")));
        return 0;
    }
    std::vector<std::string> journal;
};

// A controller that notes the test clock at each change of its value, so a test can check when the
// edits came and not just how many there were. Other messages are ignored.
class EditTimes : public CmObject {
public:
    void notify(CmObject*, int32 message) override {
        if (message == UValue::kChanged) times.push_back(TestClock::now);
    }
    CmObject* clone() const override { return nullptr; }
    std::vector<uint32> times;
};

// Gives each test a film strip of 16 frames. The strip is released before the base fixture's
// teardown, so the bitmap goes while the graphics set-up it was made under still stands.
class BitmapScrollBarTest : public GdiPlusBitmapTest {
protected:
    void SetUp() override {
        GdiPlusBitmapTest::SetUp();
        // All frames have the same colour, so the drawing tests tell them apart by source
        // rectangle and not by pixels.
        UBitmap* image = makeFilledBitmap(kFrameWidth, kFrameHeight * kStripFrames, 0xFF808080u);
        strip = new UFilmStrip(image, kStripFrames, UFilmStrip::kVertical, 100, 0);
        // The strip keeps the image alive from here on; the fixture only holds the strip.
        image->release();
    }
    void TearDown() override {
        strip->release();
        GdiPlusBitmapTest::TearDown();
    }
    // A vertical bar of that length over a scroll value.
    UBitmapScrollBar* verticalBar(int32 length, UScrollValue* value, uint32 style = 0) {
        // The frame is 30 wide, but the bar narrows itself to the strip's 10. A null value is
        // allowed and makes the bar create its own scroll value.
        return new UBitmapScrollBar(URect(FRect(0, 0, 30, length)), strip,
                                    UBitmapScrollBar::kVertical | style, value, false, 0, 0);
    }
    UFilmStrip* strip = nullptr;
};

// The caller owns the message and must release it. As the cases below use it, axis 1 is the one
// vertical bars follow and axis 2 the one horizontal bars follow.
FMessage* wheel(double distance, int32 axis) {
    auto* message = new FMessage(UDesktop::kWheelMessage);
    message->setFloat(UDesktop::kWheelDistanceKey, distance);
    message->setInt(UDesktop::kWheelAxisKey, axis);
    return message;
}

} // namespace

TEST_F(BitmapScrollBarTest, theThumbSharesTheTrackByTheVisibleSize) {
    struct Case {
        const char8* name;
        int32 length; // of the bar; the track is 20 shorter
        int32 max;
        int32 visible;
        int32 value;
        bool hidden;
        int32 thumbLength;
        int32 thumbStart;
    };
    // With half visible the track is 220 - 20 = 200 and the thumb gets 200 * 100 / (100 + 100) =
    // 100. The remaining 100 pixels are its travel, so value 50 of 100 puts it at 10 + 50. One
    // unit of 10000 would give almost nothing, so the two caps of 20 set the least length of 40.
    // At a bar length of 60 the track is 40 too, which leaves no travel and hides the thumb.
    const Case cases[] = {
        {"half visible", 220, 100, 100, 50, false, 100, 10 + 50},
        {"at the start", 220, 100, 100, 0, false, 100, 10},
        {"at the end", 220, 100, 100, 100, false, 100, 110},
        {"range 0", 220, 0, 100, 0, true, 200, 10},
        {"range 0, odd track", 221, 0, 100, 0, true, 202, 10},
        {"no less than both caps", 220, 10000, 1, 0, false, 40, 10},
        {"no room beside the thumb", 60, 100, 1, 0, true, 40, 10},
    };
    for (const Case& c : cases) {
        auto* value = new UScrollValue(0, c.max);
        value->setVisibleSize(c.visible);
        value->setValue(c.value);
        UBitmapScrollBar* bar = verticalBar(c.length, value);
        // The thumb's length, start and hidden state are read only after this call has worked them
        // out from the value's present range.
        bar->computeThumb();
        EXPECT_EQ(bar->isThumbHidden(), c.hidden) << c.name;
        EXPECT_EQ(bar->getThumbLength(), c.thumbLength) << c.name;
        // A hidden thumb is not drawn, so its start is left unchecked; its length is still
        // compared above.
        if (!c.hidden) {
            EXPECT_EQ(bar->getThumbStart(), c.thumbStart) << c.name;
        }
        bar->release();
        value->release();
    }
}

TEST_F(BitmapScrollBarTest, theBarTakesItsThicknessArrowsAndStepsFromTheStrip) {
    auto* value = new UScrollValue(0, 1000);
    UBitmapScrollBar* bar = verticalBar(220, value);
    EXPECT_EQ(bar->getFrameRect().rect.getWidth(), kFrameWidth) << "narrowed to the thickness";
    // An arrow takes half a frame, so one frame of 20 serves both arrows of 10, and the track is
    // 220 - 2 * 10 = 200.
    EXPECT_EQ(bar->getArrowLength(), kFrameHeight / 2);
    EXPECT_EQ(bar->getTrackLength(), 200);
    // A line step is the range spread over the track's pixels, 1000 / 200 = 5, and a page is five
    // of them, 25.
    EXPECT_EQ(bar->getLineStep(), 1000 / 200);
    EXPECT_EQ(bar->getPageStep(), 5 * (1000 / 200));
    // Without arrows nothing is taken off the ends, so the track is the whole length. Both bars
    // share one value, which is released after them.
    UBitmapScrollBar* bare = verticalBar(220, value, UBitmapScrollBar::kNoArrows);
    EXPECT_EQ(bare->getArrowLength(), 0);
    EXPECT_EQ(bare->getTrackLength(), 220);
    bare->release();
    bar->release();
    value->release();
    UBitmapScrollBar* own = verticalBar(220, nullptr);
    EXPECT_TRUE(own->getValue()->isTypeOf("UScrollValue")) << "a bar given no value makes a scroll value";
    own->release();
    auto* platformBar = new UScrollBar(URect(FRect(0, 0, 16, 200)), UScrollBar::kVertical, nullptr);
    EXPECT_TRUE(platformBar->getValue()->isTypeOf("UScrollValue"));
    EXPECT_EQ(platformBar->getStyle(), 1u) << "style 1 is vertical";
    platformBar->release();
}

TEST_F(BitmapScrollBarTest, thePartsUnderThePointerAndAHiddenThumbLeavesOnlyTheArrows) {
    // This gives a thumb of 100 from 60 to 160 on a track from 10 to 210. The points below fall
    // one in each part: 3 and 215 on the arrows, 30 before the thumb, 100 on it and 190 after it.
    auto* value = new UScrollValue(0, 100);
    value->setVisibleSize(100);
    value->setValue(50);
    UBitmapScrollBar* bar = verticalBar(220, value);
    bar->computeThumb();
    EXPECT_EQ(bar->partAt(UPoint(5, 3)), UBitmapScrollBar::kFirstArrow);
    EXPECT_EQ(bar->partAt(UPoint(5, 215)), UBitmapScrollBar::kSecondArrow);
    EXPECT_EQ(bar->partAt(UPoint(5, 30)), UBitmapScrollBar::kPageBack);
    EXPECT_EQ(bar->partAt(UPoint(5, 100)), UBitmapScrollBar::kThumb);
    EXPECT_EQ(bar->partAt(UPoint(5, 190)), UBitmapScrollBar::kPageForward);
    // With no range left the thumb is hidden, and the track behind it no longer counts as a part:
    // a point that was on the thumb now gives kNone. The arrows still answer.
    value->setMax(0);
    bar->computeThumb();
    EXPECT_EQ(bar->partAt(UPoint(5, 100)), UBitmapScrollBar::kNone);
    EXPECT_EQ(bar->partAt(UPoint(5, 215)), UBitmapScrollBar::kSecondArrow);
    bar->release();
    value->release();
}

TEST_F(BitmapScrollBarTest, holdingAnArrowStepsOnceWaitsHalfASecondThenRepeatsEvery20Ms) {
    ScopedTestClock clock;
    EditTimes edits;
    auto* value = new UScrollValue(0, 1000);
    value->setVisibleSize(100);
    value->setController(&edits, 0, false);
    auto* bar =
        new HeldBar(URect(FRect(0, 0, 30, 220)), strip, UBitmapScrollBar::kVertical, value, false, 0, 0);
    const uint32 start = TestClock::now;
    // Released between two repeats: steps fall at 0, 500, 520 and 540 ms, and the next would come
    // at 560, after the button is up.
    bar->releaseAt = start + 555;
    bar->pointer = UPoint(5, 215);
    // The call returns only when the button is released, so the whole hold has been played on the
    // test clock by the next line.
    bar->onMouseDown(bar->pointer);
    ASSERT_EQ(edits.times.size(), 4u);
    EXPECT_EQ(edits.times[0], start);
    EXPECT_EQ(edits.times[1], start + 500);
    EXPECT_EQ(edits.times[2], start + 520);
    EXPECT_EQ(edits.times[3], start + 540);
    // Four steps of 5 from 0 give 20, so each noted time stands for exactly one line step.
    EXPECT_EQ(value->getValue(), 4 * bar->getLineStep());
    EXPECT_EQ(bar->getPressedPart(), UBitmapScrollBar::kNone);
    // The recorder lives on the stack, so the value lets go of it before the bar and the value are
    // released.
    value->setController(nullptr, 0, false);
    bar->release();
    value->release();
}

TEST_F(BitmapScrollBarTest, theWheelRuleOfBothBars) {
    struct Case {
        const char8* name;
        bool bitmapBar;
        bool vertical;
        int32 max;
        double distance;
        int32 axis;
        int32 kind;
        bool enabled;
        int32 after; // from 500 (or from 5 below a range of 150)
    };
    // One notch is 0.01 of the range: 1000 * 0.01 = 10, taken off 500 on a vertical bar and added
    // on a horizontal one. A range of 100 is below 150, so it moves by a single step, from 5 to 4.
    // A notch on the other axis leaves the value at 500.
    const Case cases[] = {
        {"vertical bitmap bar: +1 moves up by 0.01", true, true, 1000, 1, 1, 0, true, 490},
        {"horizontal bitmap bar: +1 moves on", true, false, 1000, 1, 2, 0, true, 510},
        {"reversed kind", true, true, 1000, 1, 1, 4, true, 510},
        {"no-wheel kind", true, true, 1000, 1, 1, 1, true, 500},
        {"disabled", true, true, 1000, 1, 1, 0, false, 500},
        {"small range steps by one", true, true, 100, 1, 1, 0, true, 4},
        {"scroll bar: vertical", false, true, 1000, 1, 1, 0, true, 490},
        {"scroll bar: axis 2 on a vertical bar", false, true, 1000, 1, 2, 0, true, 500},
        {"scroll bar: axis 1 on a horizontal bar", false, false, 1000, 1, 1, 0, true, 500},
        {"scroll bar: horizontal", false, false, 1000, -1, 2, 0, true, 490},
    };
    for (const Case& c : cases) {
        auto* value = new UScrollValue(0, c.max);
        // Follows the same limit of 150 as the rule, so the start value lies inside the range in
        // both cases.
        value->setValue(c.max >= 150 ? 500 : 5);
        // Kind 0 stands for the value's default and is not set at all.
        if (c.kind) value->setKind(c.kind);
        if (!c.enabled) value->plugSetEnabled(false);
        // The cast gives both branches of the conditional one pointer type; two unrelated bar
        // classes would not convert to each other by themselves.
        UControl* bar =
            c.bitmapBar ? static_cast<UControl*>(new UBitmapScrollBar(
                              URect(FRect(0, 0, 30, 220)), strip,
                              c.vertical ? uint32(UBitmapScrollBar::kVertical) : 0u, value, false, 0, 0))
                        : new UScrollBar(URect(FRect(0, 0, 220, 220)),
                                         c.vertical ? UScrollBar::kVertical : UScrollBar::kHorizontal, value);
        FMessage* message = wheel(c.distance, c.axis);
        // The answer is 1 even when nothing moves, as for a disabled value, the no-wheel kind or
        // the wrong axis.
        EXPECT_EQ(bar->handleMessage(message), 1) << c.name << ": always handled";
        message->release();
        EXPECT_EQ(value->getValue(), c.after) << c.name;
        bar->release();
        value->release();
    }
}

TEST_F(BitmapScrollBarTest, aPageClickRepeatsUntilTheThumbReachesThePointerAndThenFollowsIt) {
    ScopedTestClock clock;
    auto* value = new UScrollValue(0, 1000);
    value->setVisibleSize(100);
    auto* bar =
        new HeldBar(URect(FRect(0, 0, 30, 220)), strip, UBitmapScrollBar::kVertical, value, false, 0, 0);
    bar->releaseAt = TestClock::now + 2000; // long enough to page to the end without the rule
    // The thumb starts out from 10 to 50, so 150 lies on the page area after it. It has 160 pixels
    // of travel, and its end passes 150 once its start is beyond 110, at a value just over 625.
    // That is well short of 1000, so the check below tells stopping at the pointer from running to
    // the end.
    bar->pointer = UPoint(5, 150);
    bar->onMouseDown(bar->pointer);
    // Brings the thumb up to date with the final value before its position is compared with the
    // pointer.
    bar->computeThumb();
    EXPECT_LT(value->getValue(), 1000) << "stopped paging";
    EXPECT_LE(bar->getThumbStart(), 150);
    EXPECT_GT(bar->getThumbStart() + bar->getThumbLength(), 150) << "the thumb lies under the pointer";
    bar->release();
    value->release();
}

TEST_F(BitmapScrollBarTest, everyPressIsOneEditForTheValuesController) {
    // Frame 0's height is 20: arrows of 10 at each end of a 220 long bar; 1000 units with 100
    // visible give a thumb of 18 (its caps make it 40) at the top.
    struct Case {
        const char* name;
        UPoint press;
        UPoint held; // where the pointer is while the button is held
        uint32 holdMs;
    };
    // In the last case the press at 20 is on the thumb (10 to 50), and the pointer is 100 pixels
    // further along while the button is held. In the second the thumb reaches the pointer long
    // before the button is up, so paging and dragging must share one begin and one end.
    const Case cases[] = {
        {"an arrow held through its repeats", UPoint(5, 215), UPoint(5, 215), 600},
        {"a page press that turns into a drag", UPoint(5, 150), UPoint(5, 150), 2000},
        {"a thumb drag", UPoint(5, 20), UPoint(5, 120), 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTestClock clock;
        EditRecorder recorder;
        auto* value = new UScrollValue(0, 1000);
        value->setVisibleSize(100);
        // The 3 is the tag that comes back in the recorder's "edit 3" entries, so an edit reported
        // under another tag would fail the loop below.
        value->setController(&recorder, 3, false);
        // The begin and end messages are sent only with this flag set; without it the journal
        // could not start and finish as checked below.
        value->setFlag(UValue::kSendEditMessages, true);
        auto* bar =
            new HeldBar(URect(FRect(0, 0, 30, 220)), strip, UBitmapScrollBar::kVertical, value, false, 0, 0);
        bar->releaseAt = TestClock::now + c.holdMs;
        bar->pointer = c.held;
        bar->onMouseDown(c.press);
        EXPECT_NE(value->getValue(), 0) << "the press moved the value";
        // A begin, at least one edit and an end. It also guards `front` and `back` below against
        // an empty journal.
        ASSERT_GE(recorder.journal.size(), 3u);
        EXPECT_EQ(recorder.journal.front(), UValue::kBeginEditMessage);
        EXPECT_EQ(recorder.journal.back(), UValue::kEndEditMessage);
        // Everything between the first and last entry must be a plain edit, which proves that no
        // second begin or end is sent when a press changes from stepping to dragging.
        for (size_t i = 1; i + 1 < recorder.journal.size(); ++i) EXPECT_EQ(recorder.journal[i], "edit 3");
        value->setController(nullptr, 0, false);
        bar->release();
        value->release();
    }
}

TEST_F(BitmapScrollBarTest, aHeldArrowTurnsIntoADragOnceThePointerCrossesTheThumb) {
    // 1000 units with 100 visible on a 220 long bar: a thumb of 40 (its caps) on a track of 200,
    // line steps of 5. Held for two seconds, an arrow alone would step about 75 times.
    struct Case {
        const char* name;
        int32 start;
        UPoint press;
        UPoint held;
        bool drags;
    };
    // At value 0 the thumb spans 10 to 50, so a pointer at 30 is already above its end. At 500 it
    // starts at 10 + 500 * 160 / 1000 = 90 and ends at 130, so 150 is below it. The other two
    // points stay inside their arrows, 212 past the track's end at 210 and 8 before its start at
    // 10.
    const Case cases[] = {
        {"down arrow, pointer moved above the thumb's end", 0, UPoint(5, 215), UPoint(5, 30), true},
        {"up arrow, pointer moved below the thumb's end", 500, UPoint(5, 3), UPoint(5, 150), true},
        {"down arrow, pointer moved within the arrow", 0, UPoint(5, 215), UPoint(5, 212), false},
        {"up arrow, pointer moved within the arrow", 500, UPoint(5, 3), UPoint(5, 8), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTestClock clock;
        auto* value = new UScrollValue(0, 1000);
        value->setVisibleSize(100);
        value->setValue(c.start);
        auto* bar =
            new HeldBar(URect(FRect(0, 0, 30, 220)), strip, UBitmapScrollBar::kVertical, value, false, 0, 0);
        const int32 line = bar->getLineStep();
        // After the first step and the 500 ms wait there are 1500 / 20 = 75 repeats, together
        // about 380 units. The up-arrow cases start at 500, so they do not run into the lower end.
        bar->releaseAt = TestClock::now + 2000;
        bar->pointer = c.held;
        bar->onMouseDown(c.press);
        EXPECT_EQ(bar->dragged, c.drags);
        // Taken without its sign, because the up arrow lowers the value and the down arrow raises
        // it.
        const int32 moved = std::abs(value->getValue() - c.start);
        if (c.drags) {
            EXPECT_LE(moved, 2 * line) << "the drag holds the thumb where the first step left it";
        } else {
            EXPECT_GT(moved, 20 * line) << "the arrow kept repeating";
        }
        // The pressed part has to be cleared however the press ended, as an arrow or as a drag.
        EXPECT_EQ(bar->getPressedPart(), UBitmapScrollBar::kNone);
        bar->release();
        value->release();
    }
}

TEST_F(BitmapScrollBarTest, theClientAreaIsTheTrackFramesThicknessAcrossAndTheViewsLengthAlong) {
    // The strip's frames are 10 wide and 20 high: a vertical bar is 10 thick, a horizontal one 20.
    struct Case {
        const char* name;
        bool vertical;
        FRect frame;
        FRect resizedTo; // then set to this frame
        FRect client;
        FRect clientAfter;
    };
    // The thickness comes from the strip even when the view is thinner: a vertical bar 6 wide
    // still has a client area of 10, and a horizontal one 12 high has 20. Only the length follows
    // the view, before and after the resize.
    const Case cases[] = {
        {"vertical, wider than the strip (narrowed)", true, FRect(0, 0, 30, 220), FRect(0, 0, 30, 300),
         FRect(0, 0, 10, 220), FRect(0, 0, 10, 300)},
        {"vertical, narrower than the strip", true, FRect(0, 0, 6, 220), FRect(0, 0, 6, 150),
         FRect(0, 0, 10, 220), FRect(0, 0, 10, 150)},
        {"horizontal, lower than the strip", false, FRect(0, 0, 220, 12), FRect(0, 0, 260, 12),
         FRect(0, 0, 220, 20), FRect(0, 0, 260, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* value = new UScrollValue(0, 1000);
        auto* bar = new UBitmapScrollBar(
            URect(c.frame), strip, c.vertical ? uint32(UBitmapScrollBar::kVertical) : 0u, value, false, 0, 0);
        EXPECT_EQ(bar->getClientRect().rect, c.client);
        // The length is taken along the bar, height or width by orientation, and the arrow length
        // is asked of the bar instead of being written out as a number.
        EXPECT_EQ(bar->getTrackLength(),
                  (c.vertical ? c.client.getHeight() : c.client.getWidth()) - 2 * bar->getArrowLength());
        bar->setSize(URect(c.resizedTo), false);
        EXPECT_EQ(bar->getClientRect().rect, c.clientAfter);
        bar->release();
        value->release();
    }
    auto* value = new UScrollValue(0, 1000);
    // With no strip there is no frame to take a thickness from, so the view keeps its 6 x 220.
    auto* bare = new UBitmapScrollBar(URect(FRect(0, 0, 6, 220)), nullptr, UBitmapScrollBar::kVertical, value,
                                      false, 0, 0);
    EXPECT_EQ(bare->getClientRect().rect, FRect(0, 0, 6, 220)) << "without a bitmap the view's own size";
    bare->release();
    value->release();
}

TEST_F(BitmapScrollBarTest, anUntiledBarTilesItsTrackFrameAndStretchesItsThumbsMiddle) {
    // A vertical bar 10 x 220 (narrowed): arrows of 10 and the track area from 10 to 211. The
    // strip's frames are 10 x 20: the track frame is (0, 40, 10, 60), the thumb middle
    // (0, 60, 10, 80). A disabled value shows the whole track and no thumb.
    const std::string trackFrame = "0,40,10,";
    struct Case {
        const char* name;
        bool tileFlag;
        int32 drawMode;
        std::vector<std::string> trackPieces; // the pieces drawn from the track frame
    };
    // Lists the copies expected from `from` up to `to`, 20 apart, the last cut to what is left.
    // From 10 to 211 that is ten whole tiles and one of a single row, "0,40,10,41 ->
    // 0,210,10,211". The mode is added to the text only when it is not 0.
    const auto tiles = [](int32 from, int32 to, int32 mode) {
        std::vector<std::string> pieces;
        const std::string suffix = mode ? " mode " + std::to_string(mode) : std::string();
        for (int32 y = from; y < to; y += 20) {
            const int32 n = std::min(20, to - y);
            pieces.push_back("0,40,10," + std::to_string(40 + n) + " -> 0," + std::to_string(y) + ",10," +
                             std::to_string(y + n) + suffix);
        }
        return pieces;
    };
    // Both ways of filling must give the same copies in the same places; the first also has to
    // carry its draw mode 2 into each piece.
    const Case cases[] = {
        {"untiled: the port's tiled fill, in the draw mode", true, 2, tiles(10, 211, 2)},
        {"tiled by the bar itself: the same copies", false, 0, tiles(10, 211, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* value = new UScrollValue(0, 1000);
        value->plugSetEnabled(false);
        auto* bar = new UBitmapScrollBar(URect(FRect(0, 0, 30, 220)), strip, UBitmapScrollBar::kVertical,
                                         value, c.tileFlag, 0, c.drawMode);
        auto* device = new PieceRecorder;
        bar->setDrawDevice(device);
        bar->drawSubViews(bar->getClientRect());
        // The bar is taken off the device before the device is released, so it keeps no pointer to
        // it.
        bar->setDrawDevice(nullptr);
        // Keeps only pieces whose source is the track frame. The search with `rfind` at position 0
        // matches the start of the text alone, so arrow pieces drop out.
        std::vector<std::string> track;
        for (const std::string& piece : device->pieces)
            if (piece.rfind(trackFrame, 0) == 0) track.push_back(piece);
        // Comparing the whole lists checks number, order and cut of the tiles at once; a missing
        // or doubled tile fails.
        EXPECT_EQ(track, c.trackPieces);
        device->release();
        bar->release();
        value->release();
    }
    // With a thumb whose middle is longer than one frame: stretched into one piece when untiled.
    auto* value = new UScrollValue(0, 100);
    // Half of the range is visible, so the thumb is 100 long. Less its two caps of 20 the middle
    // is 60, three frames long; at value 0 it runs from 30 to 90.
    value->setVisibleSize(100);
    auto* bar = new UBitmapScrollBar(URect(FRect(0, 0, 30, 220)), strip, UBitmapScrollBar::kVertical, value,
                                     true, 0, 0);
    auto* device = new PieceRecorder;
    bar->setDrawDevice(device);
    bar->drawSubViews(bar->getClientRect());
    bar->setDrawDevice(nullptr);
    bar->computeThumb();
    const int32 middleStart = bar->getThumbStart() + kFrameHeight;
    const int32 middleEnd = bar->getThumbStart() + bar->getThumbLength() - kFrameHeight;
    // If the middle were no longer than one frame, a stretched piece could not be told from a
    // tiled one, so the check below would prove nothing.
    ASSERT_GT(middleEnd - middleStart, kFrameHeight);
    const std::string stretched =
        "0,60,10,80 -> 0," + std::to_string(middleStart) + ",10," + std::to_string(middleEnd);
    // One piece has to cover the middle from end to end; tiling would give several shorter ones
    // and this text would not appear.
    EXPECT_NE(std::find(device->pieces.begin(), device->pieces.end(), stretched), device->pieces.end());
    device->release();
    bar->release();
    value->release();
}

TEST(ScrollBarThickness, anUnsetThicknessIsTheSchemesScrollBarWidthAndAGivenOneStays) {
    ScopedDefaultScheme scheme;
    // 24 differs from the 16 that the "given" cases use, so a thickness taken from the scheme
    // cannot pass for one that was kept.
    scheme.get().setMetric(UScheme::kScrollBarWidth, 24);
    struct Case {
        const char* name;
        int32 orientation;
        FRect frame;
        FRect made;
    };
    // The rectangles hold edges, so {5, 5, 4, 200} is 4 - 5 = -1 wide, and that counts as unset:
    // the right edge becomes 5 + 24 = 29. A width of 0 counts as given and stays. In the last case
    // the width is -1 too, but a horizontal bar looks only at its height, 16 - 5 = 11, and keeps
    // the frame.
    const Case cases[] = {
        {"vertical, unset", UScrollBar::kVertical, {5, 5, 4, 200}, {5, 5, 29, 200}},
        {"horizontal, unset", UScrollBar::kHorizontal, {5, 5, 200, 4}, {5, 5, 200, 29}},
        {"vertical, given", UScrollBar::kVertical, {5, 5, 21, 200}, {5, 5, 21, 200}},
        {"horizontal, given", UScrollBar::kHorizontal, {5, 5, 200, 21}, {5, 5, 200, 21}},
        {"vertical, given as 0", UScrollBar::kVertical, {5, 5, 5, 200}, {5, 5, 5, 200}},
        {"horizontal: only the height counts", UScrollBar::kHorizontal, {5, 5, 4, 16}, {5, 5, 4, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* bar = new UScrollBar(URect(c.frame), c.orientation, nullptr);
        EXPECT_EQ(bar->getFrameRect().rect, c.made);
        bar->release();
    }
    auto* plain = new UScrollBar;
    // The height is the checked side, so a bar made without arguments is a horizontal one, and its
    // thickness comes from the scheme as well.
    EXPECT_EQ(plain->getFrameRect().rect.getHeight(), 24) << "a bar made by its class";
    plain->release();
}

TEST_F(BitmapScrollBarTest, aPressMakesTheBarsWindowActiveAndGivesTheActivationBackAfterwards) {
    enum Before { kOther, kBarsOwn, kNone };
    struct Case {
        const char* name;
        bool inWindow;
        Before before;
        bool otherClosesDuringPress;
        const char* during; // the active window's label while the button is held
        const char* after;
        std::vector<std::string> messages; // what the bar's window controller hears
    };
    // The messages show the order inside a press. The scroll message goes out while the earlier
    // window is still active, then the bar's window takes over, and "ScrollDone" is sent before
    // the activation is given back. If the earlier window closes meanwhile, it must not be
    // activated again, so none is active afterwards.
    const Case cases[] = {
        {"another window was active", true, kOther, false, "bar", "other",
         {"VerticalScroll other", "ScrollDone bar"}},
        {"the bar's own window was active", true, kBarsOwn, false, "bar", "bar",
         {"VerticalScroll bar", "ScrollDone bar"}},
        {"no window was active", true, kNone, false, "bar", "none", {"VerticalScroll none", "ScrollDone bar"}},
        {"the window active before closes during the press", true, kOther, true, "bar", "none",
         {"VerticalScroll other", "ScrollDone bar"}},
        {"a bar in no window leaves the activation alone", false, kOther, false, "other", "other", {}},
    };
    const auto label = [](UWindow* window) {
        return window ? static_cast<JournalWindow*>(window)->label : std::string("none");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWindowSystem system;
        ScopedTestClock clock;
        UDesktop* desktop = UDesktop::instance();
        ASSERT_NE(desktop, nullptr);
        auto* other = new JournalWindow("other", UWindow::kDocument);
        auto* barWindow = new JournalWindow("bar", UWindow::kDocument);
        ASSERT_TRUE(other->open());
        ASSERT_TRUE(barWindow->open());
        ActiveAtMessages heard;
        barWindow->setController(&heard);
        auto* value = new UScrollValue(0, 1000);
        value->setVisibleSize(100);
        auto* bar =
            new HeldBar(URect(FRect(0, 0, 30, 220)), strip, UBitmapScrollBar::kVertical, value, false, 0, 0);
        // The window takes over the bar here, which is why the test releases the bar itself only
        // in the case without a window.
        if (c.inWindow) barWindow->addSubView(bar);
        // Starts each case with the bar's window inactive; the two lines below then activate the
        // window the case asks for, or neither for kNone.
        desktop->windowActivated(barWindow, false);
        if (c.before == kOther) desktop->windowActivated(other, true);
        if (c.before == kBarsOwn) desktop->windowActivated(barWindow, true);
        bool otherOpen = true;
        // The callback runs once, inside `onMouseDown`, at the first button read. It notes that
        // the window is closed so the end of the test does not close it a second time.
        if (c.otherClosesDuringPress)
            bar->whileHeld = [&] {
                other->close();
                otherOpen = false;
            };
        // Shorter than the 500 ms wait, so the arrow steps once and exactly one scroll message is
        // expected.
        bar->releaseAt = TestClock::now + 100;
        bar->pointer = UPoint(5, 215);
        EXPECT_TRUE(bar->onMouseDown(bar->pointer));
        // Shows that the button was read at all; otherwise `activeWhileHeld` would still be null
        // and read as "none".
        EXPECT_TRUE(bar->heldOnce) << "the press tracked the button";
        EXPECT_EQ(label(bar->activeWhileHeld), c.during);
        EXPECT_EQ(label(desktop->getActiveWindow()), c.after);
        EXPECT_EQ(heard.journal, c.messages);
        // `heard` is a local object, so it is detached before the window closes and cannot receive
        // messages from the closing.
        barWindow->setController(nullptr);
        if (!c.inWindow) bar->release();
        barWindow->close();
        if (otherOpen) other->close();
        value->release();
    }
}
