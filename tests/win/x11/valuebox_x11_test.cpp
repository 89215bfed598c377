// Value boxes on a real X server, pressed and dragged by the user's mouse from a second
// connection: in each mouse mode a click, a right click and a drag do what the mode says, a held
// arrow repeats as the controller's clock moves on, and the value bars show the value's position
// (filled from the left, or from the centre for a bipolar value). A picture of the boxes is kept
// as valuebox-modes.png in <build>/test-artefacts/ui; the test judges the window by pixel
// probes at the places the boxes' own geometry names.
#include "tests/win/x11/programloop.h"
#include "tests/win/x11/typedwindow.h"
#include "tests/win/x11/x11fixture.h"
#include "tests/win/x11/x11readback.h"

#include "tests/support/ui/ucontrollertestclock.h"
#include "tests/support/windowpicture.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/urationalvalue.h"
#include "sequencer/ui/views/urationalvaluebox.h"
#include "sequencer/ui/views/uvaluebox.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/win/events/modality.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/window.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using seamtest::TypedWindow;

// The bar's colours in the test's scheme, as the server shows them (0x00RRGGBB).
constexpr uint32 kBoxBarBack = 0xFFC0C0C0;
constexpr uint32 kBoxBarFill = 0xFF2060E0;
constexpr uint32 kBoxBarHandle = 0xFFE02020;
constexpr uint32 shown(uint32 argb) {
    return argb & 0xFFFFFF;
}

class ValueBoxX11 : public seamtest::X11Test {
protected:
    void SetUp() override {
        seamtest::X11Test::SetUp();
        if (IsSkipped()) return;
        ModalWindowStack::reset();
        previousMode = UValueBox::mouseMode();
        // The boxes take their fonts, colours and frames from the scheme, as in the program.
        scheme = new UScheme;
        scheme->setNamedColor("valuebarback", UColor(uint32(kBoxBarBack)));
        scheme->setNamedColor("valuebar", UColor(uint32(kBoxBarFill)));
        scheme->setNamedColor("valuebarhandle", UColor(uint32(kBoxBarHandle)));
        UScheme::setDefaultScheme(scheme);
        clock = std::make_unique<ScopedTestClock>();
        controller = new UController(1);
        window = new TypedWindow(UWindow::kDocument, 0, FRect(100, 100, 420, 330));
        ASSERT_TRUE(window->open());
        window->addRef();
        ASSERT_TRUE(pump([this] { return window->draws > 0; })) << "the window was never painted";
        plain = addBox(0, 100, 50, FRect(20, 20, 120, 40), UTextDisplay::kBorder);
        bar = addBox(0, 100, 75, FRect(20, 60, 120, 82), UTextDisplay::kBorder | UValueBox::kValueBar);
        bipolar = addBox(-50, 50, -25, FRect(20, 100, 120, 122),
                         UTextDisplay::kBorder | UValueBox::kValueBar | UValueBox::kBipolar);
        led = addBox(0, 100, 10, FRect(160, 20, 260, 40), UTextDisplay::kBorder | UTextDisplay::kLed);
        bare = addBox(0, 100, 20, FRect(160, 60, 260, 80), UValueBox::kNoArrows | UTextDisplay::kBorder);
        fraction = new URationalValue;
        fraction->setFraction(3, 4);
        auto* fractionBox =
            new URationalValueBox(URect(FRect(160, 100, 260, 120)), UTextDisplay::kBorder, nullptr, fraction);
        window->addSubView(fractionBox);
        hwnd = seamtest::handleOf(window);
        ASSERT_NE(hwnd, 0u);
        ASSERT_TRUE(seamtest::focusInProgramLoop(tester, hwnd, 2000));
        window->invalidate();
        settle(150);
    }
    void TearDown() override {
        UValueBox::setMouseMode(previousMode);
        if (window && window->isWindowOpen()) window->close();
        if (controller) {
            controller->idle(false);
            delete controller;
        }
        if (window) window->release();
        for (UValue* v : values) v->release();
        if (fraction) fraction->release();
        clock.reset();
        if (scheme) {
            UScheme::setDefaultScheme(nullptr);
            scheme->release();
        }
        ModalWindowStack::reset();
        seamtest::X11Test::TearDown();
    }

    UValueBox* addBox(int32 min, int32 max, int32 current, const FRect& frame, uint32 style) {
        auto* value = new UIntValue(min, max);
        value->setValue(current);
        values.push_back(value);
        auto* box = new UValueBox(URect(frame), style, value, nullptr);
        window->addSubView(box);
        return box;
    }
    bool pump(const std::function<bool()>& pred, uint32 timeoutMs = 2000) {
        return seamtest::pumpProgramLoop(pred, timeoutMs);
    }
    void settle(uint32 ms = 80) {
        const uint32 end = plat::getTickCount() + ms;
        pump([end] { return static_cast<int32>(plat::getTickCount() - end) >= 0; }, ms + 100);
    }
    // A point of the box's frame in screen and in window coordinates.
    UPoint screenOfFrame(UView* view, int32 x, int32 y) {
        UPoint p(x, y);
        view->frameToScreen(p);
        return p;
    }
    UPoint windowOfFrame(UView* view, int32 x, int32 y) {
        UPoint p(x, y);
        view->frameToWindow(p);
        return p;
    }
    uint32 pixelAt(UView* view, int32 frameX, int32 frameY) {
        const UPoint p = windowOfFrame(view, frameX, frameY);
        const std::vector<uint32> pixel = seamtest::readPixels(tester, hwnd, p.x, p.y, 1, 1);
        return pixel.empty() ? 0xFFFFFFFFu : pixel[0];
    }
    // A press and release of button at a client point of the box, pumped until handled.
    void clickBox(UValueBox* box, unsigned int which, int32 x = 10) {
        UPoint p(x, box->getClientHeight() / 2);
        box->clientToScreen(p);
        moveMouse(p.x, p.y);
        settle(30);
        button(which, true);
        settle(60);
        button(which, false);
        settle(60);
        pump([box] { return !box->isTracking(); });
    }
    int32 valueOf(UValueBox* box) { return box->getValue()->getValue(); }

    std::unique_ptr<ScopedTestClock> clock;
    UController* controller = nullptr;
    TypedWindow* window = nullptr;
    std::vector<UValue*> values;
    URationalValue* fraction = nullptr;
    UValueBox* plain = nullptr;
    UValueBox* bar = nullptr;
    UValueBox* bipolar = nullptr;
    UValueBox* led = nullptr;
    UValueBox* bare = nullptr;
    plat::HWnd hwnd = 0;
    int32 previousMode = 0;
    UScheme* scheme = nullptr;
};

} // namespace

TEST_F(ValueBoxX11, eachMouseModeGivesTheUsersClicksAndDragsTheirMeaning) {
    // Mode 1: left decrements, right increments, one step each while the clock stands still.
    UValueBox::setMouseMode(UValueBox::kStepOnClick);
    clickBox(plain, 1);
    EXPECT_EQ(valueOf(plain), 49);
    clickBox(plain, 3);
    EXPECT_EQ(valueOf(plain), 50);
    EXPECT_FALSE(plain->getValue()->isEditing()) << "each click is one finished edit";
    EXPECT_FALSE(plain->isEditing()) << "no text entry in mode 1";

    // Mode 2: a drag upward steps up; a right click starts typing.
    UValueBox::setMouseMode(UValueBox::kStepOnDrag);
    UPoint start(10, plain->getClientHeight() / 2);
    plain->clientToScreen(start);
    moveMouse(start.x, start.y);
    settle(30);
    button(1, true);
    settle(40);
    for (int32 dy = 3; dy <= 15; dy += 3) {
        moveMouse(start.x, start.y - dy);
        settle(30);
    }
    button(1, false);
    ASSERT_TRUE(pump([this] { return !plain->isTracking(); }));
    EXPECT_GT(valueOf(plain), 51) << "the drag went on after its first step";
    EXPECT_LE(valueOf(plain), 56) << "one step, then one every three pixels";
    const int32 dragged = valueOf(plain);
    clickBox(plain, 3);
    EXPECT_EQ(valueOf(plain), dragged);
    EXPECT_TRUE(plain->isEditing()) << "the right button is the text field's";
    plain->revert();

    // Mode 0: a click starts typing and steps nothing.
    UValueBox::setMouseMode(UValueBox::kTextInputOnClick);
    clickBox(led, 1);
    EXPECT_TRUE(led->isEditing());
    EXPECT_EQ(valueOf(led), 10);
    led->revert();
}

TEST_F(ValueBoxX11, aHeldArrowRepeatsAsTheClockMovesOn) {
    const FRect upper = plain->arrowBox(true);
    const UPoint p = screenOfFrame(plain, upper.left + upper.getWidth() / 2, upper.top + 2);
    moveMouse(p.x, p.y);
    settle(30);
    button(1, true);
    ASSERT_TRUE(pump([this] { return valueOf(plain) == 51; })) << "a step at once";
    EXPECT_TRUE(pump([this] { return plain->getPressedArrow() == 1; }));
    settle(60);
    EXPECT_EQ(valueOf(plain), 51) << "the clock stands still: no repeat";
    TestClock::advance(UValueBox::kArrowRepeatFirst);
    EXPECT_TRUE(pump([this] { return valueOf(plain) == 52; })) << "after 200 ms";
    TestClock::advance(UValueBox::kArrowRepeatRest);
    EXPECT_TRUE(pump([this] { return valueOf(plain) == 53; })) << "then every 50 ms";
    button(1, false);
    EXPECT_TRUE(pump([this] { return !plain->isTracking(); }));
    EXPECT_EQ(plain->getPressedArrow(), 0);
    EXPECT_FALSE(plain->getValue()->isEditing());
}

TEST_F(ValueBoxX11, theBarsAndArrowsShowWhereTheBoxesSayAndThePictureIsKept) {
    // The value bar filled from the left up to the handle at 75 %.
    const FRect strip = bar->valueBarRect();
    ASSERT_FALSE(strip.isEmpty());
    const int32 y = strip.top + strip.getHeight() / 2;
    const int32 handle = UValueBox::handlePosition(strip, 0.75f);
    EXPECT_EQ(pixelAt(bar, strip.left + 1, y), shown(kBoxBarFill)) << "filled from the left";
    EXPECT_EQ(pixelAt(bar, handle - 3, y), shown(kBoxBarFill)) << "up to the handle";
    EXPECT_EQ(pixelAt(bar, handle + 1, y), shown(kBoxBarHandle)) << "the handle";
    EXPECT_EQ(pixelAt(bar, handle + UValueBox::kHandleWidth + 2, y), shown(kBoxBarBack)) << "and not beyond";
    EXPECT_EQ(pixelAt(bar, strip.right - 2, y), shown(kBoxBarBack));

    // The bipolar bar at 25 %: filled from the handle to the centre only.
    const FRect bipolarStrip = bipolar->valueBarRect();
    const int32 by = bipolarStrip.top + bipolarStrip.getHeight() / 2;
    const int32 bipolarHandle = UValueBox::handlePosition(bipolarStrip, 0.25f);
    const int32 centre = bipolarStrip.left + (bipolarStrip.getWidth() - UValueBox::kHandleWidth) / 2;
    EXPECT_EQ(pixelAt(bipolar, bipolarStrip.left + 1, by), shown(kBoxBarBack)) << "left of the handle";
    EXPECT_EQ(pixelAt(bipolar, bipolarHandle + 1, by), shown(kBoxBarHandle));
    EXPECT_EQ(pixelAt(bipolar, (bipolarHandle + centre) / 2 + 2, by), shown(kBoxBarFill)) << "handle to centre";
    EXPECT_EQ(pixelAt(bipolar, centre + 6, by), shown(kBoxBarBack)) << "right of the centre";

    // The arrows: the upper glyph's tip and base show on the column.
    const FRect column = plain->arrowColumn();
    const FRect upper = plain->arrowBox(true);
    const int32 x = column.left + column.getWidth() / 2;
    const int32 tipY = upper.top + upper.getHeight() / 2 - 2;
    const uint32 columnBack = pixelAt(plain, x + 3, tipY);
    EXPECT_NE(pixelAt(plain, x, tipY + 2), columnBack) << "the arrow's base row";
    EXPECT_NE(pixelAt(plain, x + 2, tipY + 2), columnBack);
    EXPECT_EQ(pixelAt(plain, x + 2, tipY), columnBack) << "the tip is one pixel wide";
    // Without arrows the text area reaches the border.
    EXPECT_EQ(bare->getClientWidth(), plain->getClientWidth() + UValueBox::kArrowWidth);

    std::string error;
    const std::string picture = saveWindowPicture(hwnd, SEQ_UI_ARTEFACTS_DIR, "valuebox-modes", &error);
    EXPECT_FALSE(picture.empty()) << error;
}
