// The switches of the fixture skin "controls" on a real X server, built by the program's skin
// manager and worked by xdotool as a user would: film-strip switches of the modes push, onoff,
// rollover, blend and shaped, a radio group of three switches and two text switches. Each frame
// of the strips has a colour of its own (tests/data/ui/skins/controls/makeimages.py), so the
// frame shown is read from the pixel at a switch's centre. Pictures are kept as switches-*.png in
// <build>/test-artefacts/ui.
#include "tests/win/x11/skinwindow.h"

#include "sequencer/ui/controls/buttons/uswitch.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/views/uview.h"

#include <string>
#include <vector>

namespace {

// The frame colours of the strips, as the server shows them.
constexpr uint32 kOff = 0x404040;
constexpr uint32 kOn = 0x20A040;
constexpr uint32 kPush = 0x5A5A5A;

class SkinSwitches : public seamtest::SkinWindowTest {
protected:
    void publishValues(seamtest::SkinWindowController& values) override {
        for (const char8* name : {"pushSwitch", "onoffSwitch", "rolloverSwitch", "blendSwitch",
                                  "shapedSwitch", "autoWidthSwitch", "editSwitch"})
            values.publish(name, new UIntValue(0, 1));
        choice = static_cast<UIntValue*>(values.publish("radioChoice", new UIntValue(0, 2)));
        values.record(choice, 1);
    }
    // The value the named control shows.
    int32 valueOf(const char8* name) {
        UValue* value = controller().findValue(name);
        return value ? value->getValue() : -1;
    }

    UIntValue* choice = nullptr;
};

} // namespace

TEST_F(SkinSwitches, everySwitchOfTheSkinIsBuiltAtItsPlaceAndShowsItsFirstFrame) {
    struct Case {
        const char8* name;
        uint32 colour;
    };
    const Case cases[] = {
        {"pushSwitch", kPush}, {"onoffSwitch", kOff},  {"rolloverSwitch", kOff},
        {"blendSwitch", kOff}, {"shapedSwitch", kOff},
    };
    for (const Case& c : cases) {
        UView* found = view(c.name);
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_TRUE(found->isTypeOf("USwitch")) << c.name << " is a " << found->getClassName();
        EXPECT_EQ(pixelAt(centreOf(c.name)), c.colour) << c.name;
    }
    screenshot("switches-built");
}
