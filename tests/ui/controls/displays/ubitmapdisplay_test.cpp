// Bitmap displays: the frame and overlay they cut for each value and state, blinking from their
// timer, and the wheel that never changes them. Draws reach recording bitmaps through a device
// over the recording back end.
#include "sequencer/ui/controls/displays/ubitmapdisplay.h"

#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/window/controller/utimer.h"
#include "tests/ui/controls/displays/recordingbitmap.h"
#include "tests/ui/graphics/recordingdevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class BitmapDisplayDrawing : public RecordingTest {
protected:
    // The bitmap draws of one draw of display through a device of its own.
    std::vector<std::string> drawn(UBitmapDisplay& display) {
        auto* device = new UPhysicalDrawDevice(recorder);
        display.setDrawDevice(device);
        // The display holds its own reference to the device, so the test can give up its own
        // before drawing. Taking the device away again after the draw lets go of that reference.
        device->release();
        // The journal is shared by all bitmaps of the test, so clearing it limits the result to
        // this one draw.
        journal.clear();
        // The area is in client coordinates and starts at (0, 0), even for a display placed at (5,
        // 5) in its parent.
        display.draw(URect(FRect(0, 0, display.getClientWidth(), display.getClientHeight())));
        display.setDrawDevice(nullptr);
        return journal;
    }
    RecordingBitmap* bitmap(const char* name, int32 width, int32 height) {
        return new RecordingBitmap(name, width, height, journal);
    }

    // Each bitmap keeps a reference to this vector, not a copy, so no bitmap may draw after the
    // fixture is gone.
    std::vector<std::string> journal;
};

// Drops the caller's reference after the display took its own.
void drop(UBitmap* bitmap) {
    // Null is accepted because several cases leave out the strip or an overlay.
    if (bitmap) bitmap->release();
}

} // namespace

TEST_F(BitmapDisplayDrawing, drawsTheFrameOfItsValueAndTheOverlayOnTop) {
    using Lines = std::vector<std::string>;
    struct Values {
        int32 min, max, value;
    };
    struct Size {
        int32 width, height;
    };
    struct Case {
        const char* name;
        // The strip is divided evenly among the values from min to max, and the frame is value -
        // min. A strip 100 pixels high for 0 to 3 has frames of 25, so value 2 starts at 50; with
        // 2 to 5, value 3 is frame 1 and starts at 25.
        Values values;
        bool enabled;
        // A disabled value changes the drawing only if a style bit asks for it. When both bits are
        // set, hiding wins and nothing is drawn.
        uint32 style;
        // A width of 0 stands for no strip at all: the loop then passes null to the display.
        Size strip;
        Size view;
        // The overlay is 10 by 6 and the active one 8 by 8, both centred with the half pixel
        // dropped. In a view of 25 by 20 the first starts at (25 - 10) / 2 = 7 and (20 - 6) / 2 =
        // 7, the second at 8 and 6.
        bool overlay, activeOverlay;
        // The offset is added after centring: (1, -2) moves the overlay from (7, 7) to (8, 5).
        UPoint offset;
        // The order counts, because the strip has to be drawn before the overlay for the overlay
        // to end up on top. An empty list means that no bitmap may be drawn.
        Lines draws;
    };
    // A case: its name; values, enabled, style, strip, view, overlays, offset; the draws.
    // clang-format off
    const Case cases[] = {
        {"stacked frames",
         {0, 3, 2}, true, 0, {20, 100}, {20, 25}, false, false, UPoint(),
         {"strip (0,50,20,75) -> (0,0,20,25) mode 0"}},
        {"frames side by side, 25 pixels each",
         {0, 3, 2}, true, UBitmapDisplay::kHorizontalFrames, {100, 20}, {25, 20}, false, false, UPoint(),
         {"strip (50,0,75,20) -> (0,0,25,20) mode 0"}},
        {"the frame counts from the minimum",
         {2, 5, 3}, true, 0, {20, 100}, {20, 25}, false, false, UPoint(),
         {"strip (0,25,20,50) -> (0,0,20,25) mode 0"}},
        {"a frame larger than the control shows its top-left",
         {0, 1, 1}, true, 0, {40, 40}, {10, 10}, false, false, UPoint(),
         {"strip (0,20,10,30) -> (0,0,10,10) mode 0"}},
        {"disabled look",
         {0, 3, 1}, false, UBitmapDisplay::kDrawDisabled, {20, 100}, {20, 25}, false, false, UPoint(),
         {"strip (0,25,20,50) -> (0,0,20,25) mode 5"}},
        {"disabled without a style bit draws plainly",
         {0, 3, 1}, false, 0, {20, 100}, {20, 25}, false, false, UPoint(),
         {"strip (0,25,20,50) -> (0,0,20,25) mode 0"}},
        {"hidden while disabled",
         {0, 3, 1}, false, UBitmapDisplay::kHideDisabled | UBitmapDisplay::kDrawDisabled, {20, 100}, {20, 25},
         true, false, UPoint(),
         {}},
        {"hiding waits for the value to be disabled",
         {0, 3, 1}, true, UBitmapDisplay::kHideDisabled, {20, 100}, {20, 25}, false, false, UPoint(),
         {"strip (0,25,20,50) -> (0,0,20,25) mode 0"}},
        {"no strip: nothing, not even the overlay",
         {0, 3, 1}, true, 0, {0, 0}, {20, 25}, true, true, UPoint(),
         {}},
        {"the overlay centred, value 0",
         {0, 1, 0}, true, 0, {25, 40}, {25, 20}, true, true, UPoint(),
         {"strip (0,0,25,20) -> (0,0,25,20) mode 0", "overlay (0,0,10,6) -> (7,7,17,13) mode 0"}},
        {"the active overlay for a non-zero value",
         {0, 1, 1}, true, 0, {25, 40}, {25, 20}, true, true, UPoint(),
         {"strip (0,20,25,40) -> (0,0,25,20) mode 0", "active (0,0,8,8) -> (8,6,16,14) mode 0"}},
        {"without an active overlay the overlay for any value",
         {0, 1, 1}, true, 0, {25, 40}, {25, 20}, true, false, UPoint(),
         {"strip (0,20,25,40) -> (0,0,25,20) mode 0", "overlay (0,0,10,6) -> (7,7,17,13) mode 0"}},
        {"the overlay moved by its offset",
         {0, 1, 0}, true, 0, {25, 40}, {25, 20}, true, false, UPoint(1, -2),
         {"strip (0,0,25,20) -> (0,0,25,20) mode 0", "overlay (0,0,10,6) -> (8,5,18,11) mode 0"}},
        {"the overlay in the disabled look too",
         {0, 1, 0}, false, UBitmapDisplay::kDrawDisabled, {25, 40}, {25, 20}, true, false, UPoint(),
         {"strip (0,0,25,20) -> (0,0,25,20) mode 5", "overlay (0,0,10,6) -> (7,7,17,13) mode 5"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        auto* value = new UIntValue(c.values.min, c.values.max);
        value->setValue(c.values.value);
        // The enabled state is set on the value, not on the display, so the disabled look has to
        // come from what the display reads there.
        value->plugSetEnabled(c.enabled);
        UBitmap* strip = c.strip.width ? bitmap("strip", c.strip.width, c.strip.height) : nullptr;
        UBitmap* overlay = c.overlay ? bitmap("overlay", 10, 6) : nullptr;
        UBitmap* active = c.activeOverlay ? bitmap("active", 8, 8) : nullptr;
        UBitmapDisplay display(URect(FRect(5, 5, 5 + c.view.width, 5 + c.view.height)), value, strip, c.style,
                               overlay, active);
        // From here on the display's own references keep the value and the bitmaps alive, and they
        // go when the display leaves scope at the end of the round.
        value->release();
        drop(strip);
        drop(overlay);
        drop(active);
        display.setOverlayOffset(c.offset);
        // The whole journal is compared, so an additional draw fails just as a missing one does.
        EXPECT_EQ(drawn(display), c.draws) << c.name;
    }
}

TEST_F(BitmapDisplayDrawing, anOverlaySetLaterIsDrawnAndTheOldOneLetGo) {
    UBitmap* strip = bitmap("strip", 10, 20);
    UBitmap* first = bitmap("first", 4, 4);
    // A display without a value still draws its strip, which is why two draws are expected at the
    // end.
    UBitmapDisplay display(URect(FRect(0, 0, 10, 10)), nullptr, strip, 0, first, nullptr);
    strip->release();
    // One reference is the test's from creating the bitmap and the other is the display's.
    EXPECT_EQ(first->getRefCount(), 2);
    UBitmap* second = bitmap("second", 2, 2);
    display.setOverlay(second);
    display.setActiveOverlay(second);
    EXPECT_EQ(first->getRefCount(), 1) << "the display released the old overlay";
    // The same bitmap serves as overlay and as active overlay, and each role holds a reference
    // besides the test's own.
    EXPECT_EQ(second->getRefCount(), 3);
    first->release();
    second->release();
    // Clearing the active overlay gives up only that role. The bitmap lives on as the plain
    // overlay, although the test has already released its own reference.
    display.setActiveOverlay(nullptr);
    EXPECT_EQ(display.getActiveOverlay(), nullptr);
    const std::vector<std::string> draws = drawn(display);
    ASSERT_EQ(draws.size(), 2u);
    // A bitmap 2 pixels wide in a view of 10 starts at (10 - 2) / 2 = 4, in both directions.
    EXPECT_EQ(draws[1], "second (0,0,2,2) -> (4,4,6,6) mode 0");
}

TEST_F(BitmapDisplayDrawing, aBlinkingDisplayAlternatesItsFrameWithFrame0EveryTick) {
    auto* value = new UIntValue(0, 2);
    // The display has to hear of a new value before setValue returns, because the lines after each
    // change check its timer at once.
    value->setImmediateNotification(true);
    // Three values share 30 pixels, so each frame is 10 high.
    UBitmap* strip = bitmap("strip", 10, 30);
    UBitmapDisplay display(URect(FRect(0, 0, 10, 10)), value, strip, UBitmapDisplay::kBlink, nullptr,
                           nullptr);
    strip->release();
    const std::string frame0 = "strip (0,0,10,10) -> (0,0,10,10) mode 0";
    const std::string frame1 = "strip (0,10,10,20) -> (0,0,10,10) mode 0";
    const std::string frame2 = "strip (0,20,10,30) -> (0,0,10,10) mode 0";
    EXPECT_EQ(display.getBlinkTimer(), nullptr) << "value 0 does not blink";

    value->setValue(1);
    // The timer exists only while the value is not 0. The pointer is kept to see below whether a
    // later change uses the same timer.
    UTimer* timer = display.getBlinkTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->getInterval(), UBitmapDisplay::kBlinkInterval);
    EXPECT_EQ(timer->getTarget(), &display);
    EXPECT_TRUE(display.isBlinkOn());
    // The phase starts switched on, so the value's own frame comes first and frame 0 follows after
    // a tick.
    const std::string phases[] = {frame1, frame0, frame1, frame0};
    for (const std::string& expected : phases) {
        EXPECT_EQ(drawn(display), std::vector<std::string>{expected});
        // The tick is delivered by hand, so the test does not wait for the real interval.
        timer->onTimer(nullptr);
    }

    value->setValue(2);
    EXPECT_EQ(display.getBlinkTimer(), timer) << "a change while blinking restarts the same timer";
    EXPECT_EQ(drawn(display), std::vector<std::string>{frame2}) << "the new value shows at once";

    // Going back to 0 removes the timer and ends the blinking phase, so the pointer kept in timer
    // must not be used after this.
    value->setValue(0);
    EXPECT_EQ(display.getBlinkTimer(), nullptr);
    EXPECT_FALSE(display.isBlinkOn());
    EXPECT_EQ(drawn(display), std::vector<std::string>{frame0});
    value->release();
}

TEST_F(BitmapDisplayDrawing, withoutTheBlinkStyleAValueChangeStartsNoTimer) {
    auto* value = new UIntValue(0, 2);
    value->setImmediateNotification(true);
    // No strip is needed, since this test looks only at the timer and the message.
    UBitmapDisplay display(URect(FRect(0, 0, 10, 10)), value, nullptr, 0, nullptr, nullptr);
    value->setValue(1);
    EXPECT_EQ(display.getBlinkTimer(), nullptr);
    FMessage tick("Timer");
    // A timer message is answered with 1 even though this display has no timer running.
    EXPECT_EQ(display.handleMessage(&tick), 1);
    value->release();
}
