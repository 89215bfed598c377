// Knobs on a real X server, turned by the user's hand from a second connection: a drag in each
// knob mode (linear by pixels, circular by angle, relative without a jump), a ring knob's range
// marker dragged, and a Control click resetting the value. Each gesture reaches the value's
// controller as exactly one "BeginEdit" / "EndEdit" pair. A picture of the knobs is kept as
// knobs.png in <build>/test-artefacts/ui.
#include "tests/win/x11/controlwindow.h"
#include "tests/win/x11/typedwindow.h"

#include "tests/support/windowpicture.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/controls/knobs/uringknob.h"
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
#include <cmath>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

using seamtest::TypedWindow;

class KnobX11 : public seamtest::ControlWindowTest {
protected:
    void SetUp() override {
        savedMode = GApplication::knobMode;
        seamtest::ControlWindowTest::SetUp();
    }
    void addControls() override {
        knob =
            new UKnob(URect(FRect(20, 20, 120, 120)), 0, recordedValue(new UIntDefValue(0, 1000, 250), 500));
        window->addSubView(knob);
        left = recordedValue(new UIntValue(0, 1000), 200);
        right = recordedValue(new UIntValue(0, 1000), 600);
        ring = new URingKnob(URect(FRect(160, 20, 260, 120)), recordedValue(new UIntValue(0, 1000), 500),
                             left, right, nullptr, 0, nullptr, nullptr, nullptr, nullptr);
        window->addSubView(ring);
    }
    void TearDown() override {
        GApplication::knobMode = savedMode;
        seamtest::ControlWindowTest::TearDown();
    }

    // A client point at an angle clockwise from 12 o'clock, 40 pixels from the centre.
    static UPoint onCircle(double degrees) {
        const double a = degrees * 3.14159265358979 / 180;
        return UPoint(static_cast<int32>(std::lround(50 + std::sin(a) * 40)),
                      static_cast<int32>(std::lround(50 - std::cos(a) * 40)));
    }

    UKnob* knob = nullptr;
    URingKnob* ring = nullptr;
    UValue* left = nullptr;
    UValue* right = nullptr;
    int16 savedMode = 0;
};

} // namespace

TEST_F(KnobX11, aDragTurnsTheKnobInEachKnobMode) {
    struct Case {
        const char* name;
        int16 mode;
        std::vector<UPoint> path;
        int32 expected;
        int32 tolerance;
    };
    const Case cases[] = {
        // 40 pixels right and 20 up at 0.005 a pixel.
        {"linear", UKnob::kModeLinear, {UPoint(50, 50), UPoint(70, 50), UPoint(90, 30)}, 800, 0},
        // The press at 12 o'clock is the middle; 3 o'clock is 5/6.
        {"circular", UKnob::kModeCircular, {onCircle(0), onCircle(45), onCircle(90)}, 833, 8},
        // The press at 9 o'clock does not jump; a quarter turn on is a third of the travel.
        {"relative", UKnob::kModeRelative, {onCircle(270), onCircle(315), onCircle(0)}, 833, 12},
    };
    for (const Case& c : cases) {
        GApplication::knobMode = c.mode;
        knob->getValue()->setValue(500);
        settle(30);
        take();
        drag(knob, c.path);
        EXPECT_TRUE(pump([this] { return !knob->isTracking(); })) << c.name;
        EXPECT_NEAR(knob->getValue()->getValue(), c.expected, c.tolerance) << c.name;
        expectOnePair(c.name);
    }
    std::string error;
    const std::string picture = saveWindowPicture(hwnd, SEQ_UI_ARTEFACTS_DIR, "knobs", &error);
    EXPECT_FALSE(picture.empty()) << error;
}

TEST_F(KnobX11, aRingKnobsRangeMarkerIsDraggedWithoutAJump) {
    GApplication::knobMode = UKnob::kModeCircular;
    // The left marker at 0.2: 225 + 54 degrees clockwise from 12 o'clock.
    const double leftAngle = 225.0 + 270.0 * 0.2;
    const double target = 225.0 + 270.0 * 0.1;
    // The ring's drag is a loop inside the press: the moves and the release run from its passes.
    const UPoint start = screenOf(ring, onCircle(leftAngle));
    const UPoint middle = screenOf(ring, onCircle((leftAngle + target) / 2));
    const UPoint end = screenOf(ring, onCircle(target));
    moveMouse(start.x, start.y);
    settle(40);
    take();
    script.steps.push_back([&] { moveMouse(middle.x, middle.y); });
    script.steps.push_back([] {});
    script.steps.push_back([&] { moveMouse(end.x, end.y); });
    script.steps.push_back([] {});
    script.steps.push_back([&] { button(1, false); });
    controller->addIdleListener(&script);
    button(1, true);
    EXPECT_TRUE(pump([this] { return script.steps.empty(); }, 5000));
    controller->removeIdleListener(&script);
    settle(80);
    EXPECT_NEAR(left->getValue(), 100, 10);
    EXPECT_EQ(right->getValue(), 600);
    EXPECT_EQ(ring->getValue()->getValue(), 500);
    const Journal journal = take();
    // The marker and its partner are each bracketed once.
    EXPECT_EQ(count(journal, UValue::kBeginEditMessage), 2);
    EXPECT_EQ(count(journal, UValue::kEndEditMessage), 2);
}

TEST_F(KnobX11, aControlClickResetsTheKnobToItsDefault) {
    ASSERT_NE(bindResetClick(), nullptr);
    knob->getValue()->setValue(900);
    settle(30);
    take();
    const UPoint p = screenOf(knob, UPoint(50, 50));
    moveMouse(p.x, p.y);
    settle(40);
    key(XK_Control_L, true);
    settle(30);
    button(1, true);
    settle(30);
    button(1, false);
    key(XK_Control_L, false);
    EXPECT_TRUE(pump([this] { return knob->getValue()->getValue() == 250; }));
    settle(40);
    EXPECT_FALSE(knob->isTracking()) << "the reset click starts no drag";
    expectOnePair("reset");
}
