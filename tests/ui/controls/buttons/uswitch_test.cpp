// The film-strip switch: which frame of the strip it shows for each mode, value and visual state
// (inverted groups, rollover strips, "multiple" at the edges of its range), how it fits its size
// to the strip or the strip to its size, clicks and tips that count only over visible pixels of a
// shaped switch, the cross-fade between frames on the animation clock, and the messages it
// declines or answers.
#include "sequencer/ui/controls/buttons/uswitch.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/ui/script/uanimationtimer.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "tests/support/ui/heldbutton.h"
#include "tests/support/ui/uwindowfixture.h"
#include "tests/ui/graphics/gdiplusbitmapfixture.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32 kRed = 0xFFFF0000;
constexpr uint32 kBlue = 0xFF0000FF;

class SwitchTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        Graphics::IFactory* factory = Graphics::createFactory(ConstString("GDI+"));
        ASSERT_NE(factory, nullptr);
        Graphics::setFactory(factory);
        factory->release();
        window = openWindow("w");
    }
    void TearDown() override {
        window->close();
        deliverPosted();
        Graphics::setFactory(nullptr);
        WindowTest::TearDown();
    }

    // A switch in the window over a value 0..max at start with a 10 x height strip whose rows
    // are coloured by colour(y).
    USwitch* addSwitch(
        uint32 style, int32 max, int32 start, int32 height,
        const std::function<uint32(int32 x, int32 y)>& colour = [](int32, int32) { return kRed; }) {
        auto* value = new UIntValue(0, max);
        value->setValue(start);
        UBitmap* strip = makeBitmap(10, height, colour);
        auto* control = new USwitch(URect(FRect(10, 10, 10, 10)), value, strip, style);
        strip->release();
        value->release();
        window->addSubView(control);
        return control;
    }

    HeldButton held{controller};
    ScopedTestClock clock;
    JournalWindow* window = nullptr;
};

TEST_F(SwitchTest, theFrameShownFollowsModeValueAndVisualState) {
    enum Look { kPlain, kHover, kPressed, kDisabled };
    struct Case {
        const char* name;
        uint32 style;
        int32 max, value;
        Look look;
        int32 statesPerValue, valueCount, valueIndex, frameIndex, frameHeight;
    };
    const uint32 onoff = USwitch::kOnOff;
    const uint32 rollover = USwitch::kRollover;
    const uint32 invert = USwitch::kInvert;
    const uint32 multiple = USwitch::kMultiple;
    // Every strip is 60 pixels high.
    const Case cases[] = {
        {"onoff off", onoff, 1, 0, kPlain, 2, 2, 0, 0, 15},
        {"onoff on", onoff, 1, 1, kPlain, 2, 2, 1, 2, 15},
        {"onoff on pressed", onoff, 1, 1, kPressed, 2, 2, 1, 3, 15},
        {"inverted on shows group 0", onoff | invert, 1, 1, kPlain, 2, 2, 0, 0, 15},
        {"inverted off shows group 1", onoff | invert, 1, 0, kPlain, 2, 2, 1, 2, 15},
        {"disabled on shows group 0", onoff, 1, 1, kDisabled, 2, 2, 0, 0, 15},
        {"disabled inverted on shows group 0", onoff | invert, 1, 1, kDisabled, 2, 2, 0, 0, 15},
        {"rollover onoff has six 10-pixel frames", onoff | rollover, 1, 1, kHover, 3, 2, 1, 5, 10},
        {"rollover push has three", USwitch::kPush | rollover, 1, 0, kHover, 3, 1, 0, 2, 20},
        {"push pressed", USwitch::kPush, 1, 0, kPressed, 2, 1, 0, 1, 30},
        {"multiple inside its range", multiple, 3, 2, kPlain, 2, 3, 2, 4, 10},
        {"multiple inverted", multiple | invert, 3, 0, kPlain, 2, 3, 2, 4, 10},
        // A maximum of 0 still has one group of frames instead of dividing by zero.
        {"multiple with maximum 0", multiple, 0, 0, kPlain, 2, 1, 0, 0, 30},
        // The value at its maximum shows the last group instead of one past the strip.
        {"multiple at its maximum", multiple, 3, 3, kPlain, 2, 3, 2, 4, 10},
    };
    for (const Case& c : cases) {
        USwitch* control = addSwitch(c.style, c.max, c.value, 60);
        if (c.look == kHover) control->onMouseEnter(UPoint(1, 1));
        if (c.look == kPressed) control->setPressed(true);
        if (c.look == kDisabled) control->getValue()->getPlug()->setEnabled(false);
        EXPECT_EQ(control->getStatesPerValue(), c.statesPerValue) << c.name;
        EXPECT_EQ(control->getValueCount(), c.valueCount) << c.name;
        EXPECT_EQ(control->getValueIndex(), c.valueIndex) << c.name;
        EXPECT_EQ(control->getFrameIndex(), c.frameIndex) << c.name;
        EXPECT_EQ(control->getFrameHeight(), c.frameHeight) << c.name;
        EXPECT_LE((control->getFrameIndex() + 1) * control->getFrameHeight(), 60)
            << c.name << ": inside the strip";
        window->removeSubView(control);
        control->release();
    }
}

TEST_F(SwitchTest, theSwitchTakesTheSizeOfOneFrameOrStretchesTheStripToItsOwnSize) {
    USwitch* fitted = addSwitch(USwitch::kOnOff, 1, 0, 60);
    EXPECT_EQ(fitted->getFrameRect().rect, FRect(10, 10, 20, 25));

    // A strip of four 10-pixel frames stretched to a 30-pixel high control: four 30-pixel frames.
    auto* value = new UIntValue(0, 1);
    UBitmap* strip = makeFilledBitmap(10, 40, kRed);
    auto* stretched =
        new USwitch(URect(FRect(0, 0, 10, 30)), value, strip, USwitch::kOnOff | USwitch::kRespectHeight);
    EXPECT_EQ(stretched->getBitmap()->getHeight(), 120);
    EXPECT_EQ(stretched->getFrameHeight(), 30);
    EXPECT_EQ(stretched->getFrameRect().rect, FRect(0, 0, 10, 30));
    stretched->release();
    strip->release();

    // The ends of each frame are copied unscaled: a third of the source frame, at most 16 pixels.
    // Each 60-pixel source frame has a green row 15 and a blue row 17 in red; stretched to 120
    // pixels, row 15 stays green (inside the 16-pixel top end) while row 17 lies in the scaled
    // middle. Across, the 16-pixel ends of the 60-pixel wide strip keep the green column 15 and
    // scale the blue column 17.
    const auto marked = [](int32 x, int32 y) {
        if (y % 60 == 15 || x == 15) return 0xFF00FF00u;
        return y % 60 == 17 || x == 17 ? kBlue : kRed;
    };
    strip = makeBitmap(60, 240, marked);
    stretched = new USwitch(URect(FRect(0, 0, 120, 120)), value, strip,
                            USwitch::kOnOff | USwitch::kRespectHeight | USwitch::kRespectWidth);
    UBitmap* shown = stretched->getBitmap();
    ASSERT_EQ(shown->getHeight(), 480);
    ASSERT_EQ(shown->getWidth(), 120);
    for (int32 frame = 0; frame < 4; ++frame) {
        EXPECT_EQ(pixelAt(shown, 40, frame * 120 + 15), 0xFF00FF00u) << "frame " << frame;
        EXPECT_NE(pixelAt(shown, 40, frame * 120 + 17), kBlue) << "frame " << frame;
    }
    EXPECT_EQ(pixelAt(shown, 15, 40), 0xFF00FF00u);
    EXPECT_NE(pixelAt(shown, 17, 40), kBlue);
    stretched->release();
    strip->release();
    value->release();
}

TEST_F(SwitchTest, aShapedSwitchTakesClicksAndGivesTipsOnlyOverVisiblePixels) {
    // The left half of every frame is fully transparent.
    USwitch* control = addSwitch(USwitch::kOnOff | USwitch::kShaped | USwitch::kImmediate, 1, 0, 40,
                                 [](int32 x, int32) { return x < 5 ? 0x00000000u : kRed; });
    control->setTooltip(u"Shape");
    String tip;
    const UPoint clear(2, 2), opaque(7, 2);
    EXPECT_FALSE(control->getTooltip(tip, &clear)) << "no tip over a transparent pixel";
    EXPECT_TRUE(control->getTooltip(tip, &opaque));

    held.moveOver(*control, UPoint(2, 2));
    EXPECT_FALSE(held.press(*control, HeldButton::kLeft, UPoint(2, 2)));
    held.events.buttons = 0;
    EXPECT_EQ(control->getValue()->getValue(), 0);
    held.moveOver(*control, UPoint(7, 2));
    EXPECT_TRUE(held.press(*control, HeldButton::kLeft, UPoint(7, 2)));
    held.events.buttons = 0;
    EXPECT_EQ(control->getValue()->getValue(), 1);
}

TEST_F(SwitchTest, aBlendSwitchFadesIn200MsTowardsALaterFrameAnd800MsBack) {
    // Frame groups: off (rows 0..19) red, on (rows 20..39) blue.
    USwitch* control = addSwitch(USwitch::kOnOff | USwitch::kBlend, 1, 0, 40,
                                 [](int32, int32 y) { return y < 20 ? kRed : kBlue; });
    const auto change = [&](int32 number) {
        control->getValue()->getPlug()->setValueEdited(number);
        controller.deliverDeferredUpdates();
    };
    change(1);
    const uint32 start = TestClock::now;
    ASSERT_NE(control->getBlendImage(), nullptr) << "the fade runs";
    UAnimationTimer::tick(start);
    UAnimationTimer::tick(start + 100);
    ASSERT_NE(control->getBlendImage(), nullptr);
    EXPECT_GT(control->getBlendPosition(), 0);
    EXPECT_LT(control->getBlendPosition(), 255);
    UAnimationTimer::tick(start + 200);
    EXPECT_EQ(control->getBlendImage(), nullptr) << "over after 200 ms";

    TestClock::advance(200);
    change(0);
    UAnimationTimer::tick(start + 200);
    UAnimationTimer::tick(start + 300);
    UBitmap* composed = control->getBlendImage();
    ASSERT_NE(composed, nullptr);
    const uint32 middle = pixelAt(composed, 5, 5);
    EXPECT_NE(middle, kRed) << "mid-fade differs from the end";
    EXPECT_NE(middle, kBlue) << "mid-fade differs from the start";
    UAnimationTimer::tick(start + 900);
    EXPECT_NE(control->getBlendImage(), nullptr) << "still fading after 700 ms";
    UAnimationTimer::tick(start + 1000);
    EXPECT_EQ(control->getBlendImage(), nullptr) << "over after 800 ms";
}

TEST_F(SwitchTest, aHoverChangeBeforeTheValuesNotificationArrivesStillFadesToTheNewValue) {
    // A click changes the value at once and tells the switch later; the pointer entering or
    // leaving in between must not take the new frame for the one on screen.
    USwitch* control = addSwitch(USwitch::kOnOff | USwitch::kBlend, 1, 0, 40,
                                 [](int32, int32 y) { return y < 20 ? kRed : kBlue; });
    struct Case {
        const char* name;
        bool enterAgain; // entering again (as after a press) rather than leaving
    };
    for (const Case c : {Case{"the pointer leaves", false}, Case{"the pointer enters again", true}}) {
        control->getValue()->getPlug()->setValueEdited(0);
        controller.deliverDeferredUpdates();
        UAnimationTimer::tick(TestClock::now);
        UAnimationTimer::tick(TestClock::now + 1000);
        ASSERT_EQ(control->getBlendImage(), nullptr) << c.name;
        control->onMouseEnter(UPoint(5, 5));
        control->getValue()->getPlug()->setValueEdited(1);
        if (c.enterAgain)
            control->onMouseEnter(UPoint(5, 5));
        else
            control->onMouseExit(UPoint(50, 50));
        controller.deliverDeferredUpdates();
        ASSERT_NE(control->getBlendImage(), nullptr) << c.name << ": the fade runs";
        UAnimationTimer::tick(TestClock::now); // the timer's first step starts the fade
        UAnimationTimer::tick(TestClock::now + 100);
        ASSERT_NE(control->getBlendImage(), nullptr) << c.name;
        const uint32 middle = pixelAt(control->getBlendImage(), 5, 5);
        EXPECT_NE(middle, kRed) << c.name;
        EXPECT_NE(middle, kBlue) << c.name;
        UAnimationTimer::tick(TestClock::now + 200);
        EXPECT_EQ(control->getBlendImage(), nullptr) << c.name << ": over after 200 ms";
        control->onMouseExit(UPoint(50, 50));
        TestClock::advance(1000);
    }
}

TEST_F(SwitchTest, theWheelIsLeftToTheViewsBehindAndTheOpticalClientIsTheVisiblePart) {
    // Only rows 5..9 and columns 2..7 of the first frame are opaque.
    USwitch* control = addSwitch(USwitch::kPush, 1, 0, 40, [](int32 x, int32 y) {
        return x >= 2 && x < 8 && y >= 5 && y < 10 ? kRed : 0x00000000u;
    });
    FMessage wheel(UDesktop::kWheelMessage);
    wheel.setFloat(UDesktop::kWheelDistanceKey, 1.0);
    EXPECT_EQ(control->handleMessage(&wheel), 0);
    EXPECT_EQ(control->getValue()->getValue(), 0);

    FMessage optical(USwitch::kGetOpticalClientRectMessage);
    optical.setFloat(USwitch::kThresholdKey, 0.5);
    EXPECT_EQ(control->handleMessage(&optical), 1);
    auto* rect = static_cast<URect*>(optical.getObject(USwitch::kOpticalClientKey));
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->rect, FRect(2, 5, 8, 10));
}

} // namespace
