// An interactive drawn scale on a real X server: the user presses on the scale, drags along it
// and lets go; XTest plays the user with timed events, so the whole drag runs while the scale
// tracks the real pointer and buttons. The scale draws through the "GDI+" back end, and its level
// is read back from the screen after the drag.
#include "tests/win/x11/graphics/onscreenwindowfixture.h"
#include "tests/win/x11/typedwindow.h"
#include "tests/win/x11/x11fixture.h"
#include "tests/win/x11/x11readback.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/controls/displays/udrawnscale.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/values/uintvalue.h"

#include <X11/Xutil.h>

#include <memory>
#include <vector>

namespace {

// A scale that writes down its value after every tracking pass.
class WatchedScale : public UDrawnScale {
public:
    WatchedScale(const URect& size, UValue* value) : UDrawnScale(size, value, kInteractive) {}
    int32 getMouseButtons() const override {
        const int32 buttons = UDrawnScale::getMouseButtons();
        auto* self = const_cast<WatchedScale*>(this);
        if (self->passes.empty() || self->passes.back() != getValue()->getValue())
            self->passes.push_back(getValue()->getValue());
        if (!buttons) self->released = true;
        return buttons;
    }
    std::vector<int32> passes;
    bool released = false;
};

class DrawnScaleOnScreen : public seamtest::OnScreenWindowTest {
protected:
    // The screen pixel at the window point, 0xRRGGBB.
    uint32 screenPixel(int32 x, int32 y) {
        const std::vector<uint32> pixel =
            seamtest::readPixels(reader, DefaultRootWindow(reader), origin.x + x, origin.y + y, 1, 1);
        return pixel.empty() ? 0 : pixel[0];
    }
};

} // namespace

TEST_F(DrawnScaleOnScreen, aDragAlongTheScaleSetsTheValueAndTheLevelFollows) {
    // The scale lies at (10, 10) in the window, 100 pixels wide for the values 0 to 10: a point
    // x pixels into it is the value (x / 5 + 1) / 2.
    auto* value = new UIntValue(0, 10);
    auto* scale = new WatchedScale(URect(FRect(10, 10, 110, 20)), value);
    window->addSubView(scale);
    queueGesture(FPoint(10 + 50, 15), {FPoint(10 + 30, 15), FPoint(10 + 80, 15)}, 150);
    EXPECT_TRUE(pump([&] { return scale->released; })) << "the drag never ended";
    EXPECT_EQ(value->getValue(), 8);
    EXPECT_EQ(scale->passes, (std::vector<int32>{5, 3, 8})) << "the value follows the pointer";

    // The level: 80 pixels lit, the rest dark.
    const uint32 lit = UColor::getStandardColor(16) & 0xFFFFFF;
    const uint32 dark = UColor::getStandardColor(0) & 0xFFFFFF;
    ASSERT_NE(lit, dark);
    EXPECT_TRUE(pump([&] { return screenPixel(10 + 79, 15) == lit && screenPixel(10 + 80, 15) == dark; }))
        << std::hex << screenPixel(10 + 79, 15) << " " << screenPixel(10 + 80, 15);
    window->removeSubView(scale);
    scale->release();
    value->release();
}
