// The control panel of the fixture skin "valuedialogs" (template "ControlPanel") on a real X
// server: the skin with every family's include file loads, the panel places each family's
// template at its rectangle of the 1200 x 900 window, and the sliders and knobs the skin builds
// there work as the user's hand drives them: a drag on a slider is one edit gesture, and a press
// on a knob with Alt alone held opens the popup slider with the pointer on its handle, which goes
// back where it was when the button is let go. A picture of the panel is kept as
// controlpanel.png in <build>/test-artefacts/ui.
#include "tests/win/x11/skinwindow.h"

#include "sequencer/base/objects/fobject.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/controls/knobs/uknob.h"
#include "sequencer/ui/controls/sliders/upopupslider.h"
#include "sequencer/ui/controls/sliders/uslider.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/controller/ucontroller.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <deque>
#include <functional>
#include <initializer_list>

namespace {

struct PanelPlace {
    const char8* name;
    plat::Rect frame; // in the window's client area
};

// Runs the next step at each idle step while a tracking loop (the popup slider's) holds the
// thread.
class PanelIdleSteps : public CmObject {
public:
    int32 handleMessage(FMessage*) override {
        if (steps.empty()) return 0;
        std::function<void()> step = steps.front();
        steps.pop_front();
        step();
        return 1;
    }
    std::deque<std::function<void()>> steps;
};

class ControlPanel : public seamtest::SkinWindowTest {
protected:
    const char* skinFolder() const override { return "ui/skins/valuedialogs"; }
    const char8* templateName() const override { return "ControlPanel"; }
    void publishValues(seamtest::SkinWindowController& values) override {
        level = values.publish("sliderLevel", new UIntValue(0, 100));
        values.publish("sliderPan", new UIntValue(-64, 64));
        values.publish("sliderPopup", new UIntValue(0, 100));
        gain = values.publish("knobGain", new UIntValue(0, 100));
        values.publish("knobPan", new UIntValue(-64, 64));
        values.publish("ringRange", new UIntValue(0, 100));
        values.publish("ringLow", new UIntValue(0, 100));
        values.publish("ringHigh", new UIntValue(0, 100));
        values.record(level, 1);
        values.record(gain, 2);
    }
    void TearDown() override {
        // Alt must never stay down for the next case.
        if (altDown) key(XK_Alt_L, false);
        seamtest::SkinWindowTest::TearDown();
    }
    // The server's pointer.
    plat::Point pointer() const {
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, winX = 0, winY = 0;
        unsigned int mask = 0;
        XQueryPointer(tester, DefaultRootWindow(tester), &root, &child, &rootX, &rootY, &winX, &winY, &mask);
        return {rootX, rootY};
    }
    // The server's modifier state as the pointer reports it.
    unsigned int modifierMask() const {
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, winX = 0, winY = 0;
        unsigned int mask = 0;
        XQueryPointer(tester, DefaultRootWindow(tester), &root, &child, &rootX, &rootY, &winX, &winY, &mask);
        return mask;
    }

    // Whether a window manager announces itself on the root window.
    bool windowManagerRuns() const {
        const Atom check = XInternAtom(tester, "_NET_SUPPORTING_WM_CHECK", True);
        if (check == None) return false;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const int status = XGetWindowProperty(tester, DefaultRootWindow(tester), check, 0, 1, False,
                                              AnyPropertyType, &type, &format, &count, &after, &data);
        if (data) XFree(data);
        return status == Success && type != None && count > 0;
    }

    UValue* level = nullptr;
    UValue* gain = nullptr;
    bool altDown = false;
};

} // namespace

TEST_F(ControlPanel, everyFamilyStandsAtItsPlaceWithTheControlsItsSkinNames) {
    const PanelPlace places[] = {
        {"Sliders", {0, 0, 600, 300}},  {"Knobs", {0, 300, 600, 600}},      {"Boxes", {0, 600, 600, 900}},
        {"Lists", {600, 0, 1200, 600}}, {"MenuBar", {600, 600, 1200, 900}},
    };
    for (const PanelPlace& place : places) {
        SCOPED_TRACE(place.name);
        const plat::Rect seen = screenRect(place.name);
        EXPECT_EQ(seen.left, kWindowLeft + place.frame.left);
        EXPECT_EQ(seen.top, kWindowTop + place.frame.top);
        EXPECT_EQ(seen.right, kWindowLeft + place.frame.right);
        EXPECT_EQ(seen.bottom, kWindowTop + place.frame.bottom);
    }
    const struct {
        const char8* name;
        const char* className;
        plat::Rect frame; // in the window's client area
    } controls[] = {
        {"sliderLevel", "USlider", {20, 40, 320, 64}},   {"sliderPan", "USlider", {360, 40, 384, 240}},
        {"sliderPopup", "USlider", {20, 100, 180, 120}}, {"knobGain", "UKnob", {20, 340, 100, 420}},
        {"knobPan", "UKnob", {140, 340, 220, 420}},      {"ringRange", "URingKnob", {260, 340, 360, 440}},
    };
    for (const auto& control : controls) {
        SCOPED_TRACE(control.name);
        UView* made = view(control.name);
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(made->isTypeOf(control.className, true)) << made->getClassName();
        const plat::Rect seen = treeRect(control.name);
        EXPECT_EQ(seen.left, kWindowLeft + control.frame.left);
        EXPECT_EQ(seen.top, kWindowTop + control.frame.top);
        EXPECT_EQ(seen.right, kWindowLeft + control.frame.right);
        EXPECT_EQ(seen.bottom, kWindowTop + control.frame.bottom);
    }
    screenshot("controlpanel");
}

TEST_F(ControlPanel, aDragOnThePanelsSliderIsOneEditGesture) {
    level->setValue(0);
    settle(100);
    auto* slider = static_cast<USlider*>(view("sliderLevel"));
    ASSERT_NE(slider, nullptr);
    URect handle;
    slider->getHandleRect(handle, 0.f);
    const int32 y = static_cast<int32>(handle.rect.top + handle.rect.getHeight() / 2);
    const int32 x = static_cast<int32>(handle.rect.left + handle.rect.getWidth() / 2);
    controller().clearJournal();
    ASSERT_TRUE(dragFromTo(screenPoint("sliderLevel", x, y),
                           screenPoint("sliderLevel", slider->getClientWidth() / 2, y)));
    EXPECT_TRUE(pump([this] { return level->getValue() > 0; })) << "the drag moved the value";
    EXPECT_GT(level->getValue(), 25);
    EXPECT_LT(level->getValue(), 75);
    EXPECT_EQ(controller().countEdits("BeginEdit"), 1);
    EXPECT_EQ(controller().countEdits("EndEdit"), 1);
}

TEST_F(ControlPanel, altAloneOnAKnobOpensThePopupSliderAndThePointerComesBack) {
    // A window manager's own Alt+button binding (openbox moves windows with Alt and a drag)
    // takes the press before any program sees it, as it does for a user.
    if (windowManagerRuns()) GTEST_SKIP() << "a window manager takes Alt and a press for itself";
    gain->setValue(100);
    settle(100);
    const plat::Point press = centreOf("knobGain");
    ASSERT_TRUE(moveTo(press));
    settle(100);
    key(XK_Alt_L, true);
    altDown = true;
    // The server holds Alt as the Mod1 modifier alone: what the program reads at the press.
    EXPECT_EQ(modifierMask() & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask), unsigned(Mod1Mask));
    PanelIdleSteps steps;
    plat::Point whileOpen{};
    bool opened = false;
    FRect popupFrame;
    steps.steps.push_back([&] {
        UPopupSlider* open = UPopupSlider::getOpenPopup();
        opened = open != nullptr;
        whileOpen = pointer();
        if (open) {
            UPoint at, size;
            open->getPosition(at);
            open->getSize(size);
            popupFrame = FRect(at.x, at.y, at.x + size.x, at.y + size.y);
        }
        // Alt goes up while the button is still held; the gesture ends with the button.
        key(XK_Alt_L, false);
        altDown = false;
    });
    steps.steps.push_back([] {});
    steps.steps.push_back([&] { button(1, false); });
    UController::instance()->addIdleListener(&steps);
    controller().clearJournal();
    button(1, true);
    EXPECT_TRUE(pump([&] { return steps.steps.empty() && UPopupSlider::getOpenPopup() == nullptr; }, 5000));
    UController::instance()->removeIdleListener(&steps);
    if (!steps.steps.empty()) button(1, false);
    settle(100);
    EXPECT_TRUE(opened) << "Alt and a press open the popup slider";
    // The popup opens beside the knob with the pointer on its handle (the value at its maximum:
    // the top of a vertical popup).
    EXPECT_GE(whileOpen.x, popupFrame.left);
    EXPECT_LT(whileOpen.x, popupFrame.right);
    EXPECT_GE(whileOpen.y, popupFrame.top);
    EXPECT_LT(whileOpen.y, popupFrame.top + 30) << "on the handle at the maximum";
    const plat::Point after = pointer();
    EXPECT_EQ(after.x, press.x) << "the pointer is back where it was";
    EXPECT_EQ(after.y, press.y);
    EXPECT_EQ(gain->getValue(), 100) << "a press without a move changes nothing";
}
