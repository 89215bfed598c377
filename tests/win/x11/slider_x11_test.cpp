// Sliders on a real X server, dragged, clicked, keyed and wheeled by the user's hand from a second
// connection: a drag follows the mouse and Shift makes it ten times slower, a click beside the
// handle does what each mouse mode says, Home and PgUp set the value, the wheel steps it, and a
// "popup" slider opens the popup slider, moves the pointer onto its handle, drags in it and puts
// the pointer back. Each gesture reaches the value's controller as exactly one "BeginEdit" /
// "EndEdit" pair. A picture of the sliders is kept as sliders.png in <build>/test-artefacts/ui.
#include "tests/win/x11/controlwindow.h"
#include "tests/win/x11/typedwindow.h"
#include "tests/win/x11/x11readback.h"

#include "tests/support/windowpicture.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/controls/sliders/ubitmapslider.h"
#include "sequencer/ui/controls/sliders/upopupslider.h"
#include "sequencer/ui/controls/sliders/uslider.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/ui/tools/geditmodifiers.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/window/application/gapplication.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/win/events/modality.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/window.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

using seamtest::TypedWindow;

// The light-strip colours in the test's scheme (0xAARRGGBB; the server shows 0x00RRGGBB).
constexpr uint32 kSliderBarBack = 0xFFC0C0C0;
constexpr uint32 kSliderBarFill = 0xFF2060E0;
constexpr uint32 kSliderBarHandle = 0xFFE02020;

class SliderX11 : public seamtest::ControlWindowTest {
protected:
    void SetUp() override {
        savedMode = GApplication::sliderMode;
        GApplication::sliderMode = USlider::kModeJump;
        scheme = new UScheme;
        scheme->setNamedColor(USlider::kValueBarBackColor, UColor(uint32(kSliderBarBack)));
        scheme->setNamedColor(USlider::kValueBarColor, UColor(uint32(kSliderBarFill)));
        scheme->setNamedColor(USlider::kValueBarHandleColor, UColor(uint32(kSliderBarHandle)));
        UScheme::setDefaultScheme(scheme);
        seamtest::ControlWindowTest::SetUp();
    }
    void addControls() override {
        horizontal = addSlider(USlider::kHorizontal, FRect(20, 20, 136, 40));
        vertical = addSlider(USlider::kVertical, FRect(180, 20, 200, 136));
        popup = addSlider(USlider::kHorizontal | USlider::kPopup, FRect(20, 80, 136, 100));
    }
    void TearDown() override {
        GApplication::sliderMode = savedMode;
        seamtest::ControlWindowTest::TearDown();
        UScheme::setDefaultScheme(nullptr);
        scheme->release();
    }

    USlider* addSlider(uint32 style, const FRect& frame) {
        auto* slider = new USlider(URect(frame), style, recordedValue(new UIntValue(0, 1000), 0));
        window->addSubView(slider);
        return slider;
    }
    static UPoint screenOf(USlider* slider, int32 x, int32 y) {
        return seamtest::ControlWindowTest::screenOf(slider, UPoint(x, y));
    }
    // Presses at from, moves to each x in turn (same height), releases at the last one.
    void drag(USlider* slider, int32 y, const std::vector<int32>& xs) {
        std::vector<UPoint> points;
        for (int32 x : xs) points.emplace_back(x, y);
        seamtest::ControlWindowTest::drag(slider, points, [slider] { return !slider->isTracking(); });
    }
    static int32 valueOf(USlider* slider) { return slider->getValue()->getValue(); }

    USlider* horizontal = nullptr;
    USlider* vertical = nullptr;
    USlider* popup = nullptr;
    UScheme* scheme = nullptr;
    int16 savedMode = 0;
};

} // namespace

TEST_F(SliderX11, aDragFollowsTheMouseAndShiftMakesItTenTimesSlower) {
    // The handle (16 of 116 pixels) at 0: the press on it grabs it at 8; 50 pixels on is 0.5.
    drag(horizontal, 10, {8, 30, 58});
    EXPECT_EQ(valueOf(horizontal), 500);
    Journal journal = take();
    EXPECT_EQ(count(journal, UValue::kBeginEditMessage), 1);
    EXPECT_EQ(count(journal, UValue::kEndEditMessage), 1);
    EXPECT_EQ(journal.back(), UValue::kEndEditMessage);

    // With Shift held the same 50 pixels move the value a tenth as far.
    key(XK_Shift_L, true);
    settle(40);
    drag(horizontal, 10, {58, 80, 108});
    key(XK_Shift_L, false);
    settle(40);
    EXPECT_EQ(valueOf(horizontal), 550);
    journal = take();
    EXPECT_EQ(count(journal, UValue::kBeginEditMessage), 1);
    EXPECT_EQ(count(journal, UValue::kEndEditMessage), 1);

    // A vertical slider has its maximum at the top: its handle starts at the bottom.
    const UPoint start = screenOf(vertical, 10, 108);
    moveMouse(start.x, start.y);
    settle(40);
    button(1, true);
    settle(60);
    const UPoint middle = screenOf(vertical, 10, 58);
    moveMouse(middle.x, middle.y);
    settle(40);
    EXPECT_EQ(valueOf(vertical), 500);
    const UPoint top = screenOf(vertical, 10, 8);
    moveMouse(top.x, top.y);
    settle(40);
    button(1, false);
    ASSERT_TRUE(pump([this] { return !vertical->isTracking(); }));
    EXPECT_EQ(valueOf(vertical), 1000);
    journal = take();
    EXPECT_EQ(count(journal, UValue::kBeginEditMessage), 1);
    EXPECT_EQ(count(journal, UValue::kEndEditMessage), 1);
}

TEST_F(SliderX11, aClickBesideTheHandleDoesWhatTheMouseModeSays) {
    struct Case {
        const char* name;
        int32 mode;
        int32 expected;
        int32 pairs;
    };
    // A click at x = 57 with the handle at 0: Jump puts the grab point there (0.5), Touch does
    // nothing, Ramp steps once at once (0.01), Relative moves nothing without a movement.
    const Case cases[] = {
        {"Jump (Control)", USlider::kModeJump, 500, 1},
        {"Touch (Control)", USlider::kModeTouch, 0, 0},
        {"Ramp", USlider::kModeRamp, 10, 1},
        {"Relative", USlider::kModeRelative, 0, 1},
    };
    for (const Case& c : cases) {
        GApplication::sliderMode = int16(c.mode);
        horizontal->getValue()->setValue(0);
        settle(30);
        take();
        const UPoint p = screenOf(horizontal, 57, 10);
        moveMouse(p.x, p.y);
        settle(40);
        button(1, true);
        settle(20);
        button(1, false);
        EXPECT_TRUE(pump([this] { return !horizontal->isTracking(); })) << c.name;
        settle(40);
        EXPECT_EQ(valueOf(horizontal), c.expected) << c.name;
        const Journal journal = take();
        EXPECT_EQ(count(journal, UValue::kBeginEditMessage), c.pairs) << c.name;
        EXPECT_EQ(count(journal, UValue::kEndEditMessage), c.pairs) << c.name;
    }
}

TEST_F(SliderX11, keysAndTheWheelSetTheValue) {
    horizontal->setFocusable(true);
    horizontal->takeFocus();
    settle(40);
    key(XK_Home, true);
    key(XK_Home, false);
    EXPECT_TRUE(pump([this] { return valueOf(horizontal) == 1000; })) << "Home is the maximum";
    key(XK_End, true);
    key(XK_End, false);
    EXPECT_TRUE(pump([this] { return valueOf(horizontal) == 0; })) << "End is the minimum";
    key(XK_Prior, true);
    key(XK_Prior, false);
    EXPECT_TRUE(pump([this] { return valueOf(horizontal) == 10; })) << "PgUp is ten steps";

    // One notch of the wheel over the slider: 0.01 of the range.
    const UPoint p = screenOf(horizontal, 90, 10);
    moveMouse(p.x, p.y);
    settle(40);
    button(4, true);
    button(4, false);
    EXPECT_TRUE(pump([this] { return valueOf(horizontal) == 20; })) << valueOf(horizontal);
    take();
}

TEST_F(SliderX11, aPopupSliderPutsThePointerOnItsHandleDragsAndPutsItBack) {
    popup->getValue()->setValue(1000);
    settle(30);
    take();
    const UPoint press = screenOf(popup, 30, 10);
    moveMouse(press.x, press.y);
    settle(40);
    // Inside the popup's loop: note where the pointer stands, move it 64 pixels left (half the
    // popup's track), then let the button go.
    UPoint whileOpen;
    FRect popupFrame;
    script.steps.push_back([&] {
        whileOpen = pointer();
        if (UPopupSlider* open = UPopupSlider::getOpenPopup()) {
            UPoint at, size;
            open->getPosition(at);
            open->getSize(size);
            popupFrame = FRect(at.x, at.y, at.x + size.x, at.y + size.y);
        }
        moveMouse(whileOpen.x - 64, whileOpen.y);
    });
    script.steps.push_back([] {});
    script.steps.push_back([&] { button(1, false); });
    controller->addIdleListener(&script);
    button(1, true);
    EXPECT_TRUE(
        pump([this] { return script.steps.empty() && UPopupSlider::getOpenPopup() == nullptr; }, 5000));
    controller->removeIdleListener(&script);
    settle(80);
    // The horizontal popup opens under the slider's centre: 150 wide, the handle at the right.
    EXPECT_EQ(popupFrame.getWidth(), 150);
    EXPECT_GE(whileOpen.x, popupFrame.right - 20) << "on the handle at the maximum";
    EXPECT_EQ(valueOf(popup), 500);
    const UPoint after = pointer();
    EXPECT_EQ(after.toPoint(), press.toPoint()) << "the pointer is back where it was";
    const Journal journal = take();
    EXPECT_EQ(count(journal, UValue::kBeginEditMessage), 1);
    EXPECT_EQ(count(journal, UValue::kEndEditMessage), 1);

    // The light strip at 0.5: the bar up to the handle (20 wide over a track of 96, at 48),
    // the handle, then the back colour.
    popup->invalidate();
    settle(80);
    const auto shownAt = [this](int32 x) {
        UPoint p(x, 10);
        popup->clientToWindow(p);
        const std::vector<uint32> pixel = seamtest::readPixels(tester, hwnd, p.x, p.y, 1, 1);
        return pixel.empty() ? 0xFFFFFFFFu : pixel[0];
    };
    EXPECT_EQ(shownAt(20), kSliderBarFill & 0xFFFFFF) << "the bar up to the handle";
    EXPECT_EQ(shownAt(58), kSliderBarHandle & 0xFFFFFF) << "the handle";
    EXPECT_EQ(shownAt(100), kSliderBarBack & 0xFFFFFF) << "beyond it";

    std::string error;
    const std::string picture = saveWindowPicture(hwnd, SEQ_UI_ARTEFACTS_DIR, "sliders", &error);
    EXPECT_FALSE(picture.empty()) << error;
}

TEST_F(SliderX11, aControlClickResetsTheValueToItsDefault) {
    ASSERT_NE(bindResetClick(), nullptr);
    auto* value = new UIntDefValue(0, 1000, 250);
    value->setValue(900);
    value->setController(&recorder, 7, false);
    value->setFlag(UValue::kSendEditMessages, true);
    values.push_back(value);
    auto* slider = new USlider(URect(FRect(20, 140, 136, 160)), USlider::kHorizontal, value);
    window->addSubView(slider);
    settle(60);
    take();
    const UPoint p = screenOf(slider, 30, 10);
    moveMouse(p.x, p.y);
    settle(40);
    key(XK_Control_L, true);
    settle(30);
    button(1, true);
    settle(30);
    button(1, false);
    key(XK_Control_L, false);
    EXPECT_TRUE(pump([value] { return value->getValue() == 250; }));
    settle(40);
    EXPECT_FALSE(slider->isTracking()) << "the reset click starts no drag";
    const Journal journal = take();
    EXPECT_EQ(count(journal, UValue::kBeginEditMessage), 1);
    EXPECT_EQ(count(journal, UValue::kEndEditMessage), 1);
}

TEST_F(SliderX11, aBitmapSliderShowsItsHandleBitmapWhereTheValueIsAndDragsLikeAnyOther) {
    // The bitmaps come from the back end the window draws with.
    ASSERT_NE(Graphics::getFactory(true), nullptr);
    constexpr uint32 kTrackColor = 0xFF808080;
    constexpr uint32 kHandleColor = 0xFFE02020;
    auto* background = new UBitmap(UPoint(116, 20), 0);
    ASSERT_TRUE(background->colorize(UColor(kTrackColor), 0));
    auto* handle = new UBitmap(UPoint(12, 20), 0);
    ASSERT_TRUE(handle->colorize(UColor(kHandleColor), 0));
    auto* value = new UIntValue(0, 1040);
    value->setValue(520);
    value->setController(&recorder, 7, false);
    value->setFlag(UValue::kSendEditMessages, true);
    values.push_back(value);
    auto* slider = new UBitmapSlider(URect(FRect(20, 180, 136, 200)), USlider::kHorizontal, value, handle,
                                     background, UPoint(0, 0));
    handle->release();
    background->release();
    window->addSubView(slider);
    slider->invalidate();
    settle(120);
    take();
    // The handle (12 of 116 pixels, a track of 104) at 0.5 stands at 52..64.
    const auto shownAt = [this, slider](int32 x) {
        UPoint p(x, 10);
        slider->clientToWindow(p);
        const std::vector<uint32> pixel = seamtest::readPixels(tester, hwnd, p.x, p.y, 1, 1);
        return pixel.empty() ? 0xFFFFFFFFu : pixel[0];
    };
    EXPECT_EQ(shownAt(20), kTrackColor & 0xFFFFFF) << "the track image";
    EXPECT_EQ(shownAt(58), kHandleColor & 0xFFFFFF) << "the handle bitmap";
    EXPECT_EQ(shownAt(100), kTrackColor & 0xFFFFFF);

    // Grabbed at its centre and moved 26 pixels right: a quarter of the track further.
    drag(slider, 10, {58, 70, 84});
    EXPECT_EQ(valueOf(slider), 780);
    const Journal journal = take();
    EXPECT_EQ(count(journal, UValue::kBeginEditMessage), 1);
    EXPECT_EQ(count(journal, UValue::kEndEditMessage), 1);
    settle(60);
    EXPECT_EQ(shownAt(84), kHandleColor & 0xFFFFFF) << "the handle followed";
    std::string error;
    EXPECT_FALSE(saveWindowPicture(hwnd, SEQ_UI_ARTEFACTS_DIR, "sliders-bitmap", &error).empty()) << error;
    window->removeSubView(slider);
    slider->release();
}
