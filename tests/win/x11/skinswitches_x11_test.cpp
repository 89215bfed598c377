// The switches of the fixture skin "controls" on a real X server, built by the program's skin
// manager and worked by xdotool as a user would: film-strip switches of the modes push, onoff,
// rollover, blend and shaped, a radio group of three switches and two text switches. Each frame
// of the strips has a colour of its own (tests/data/ui/skins/controls/makeimages.py), so the
// frame shown is read from the pixel at a switch's centre. Pictures are kept as switches-*.png in
// <build>/test-artefacts/ui.
#include "tests/win/x11/skinwindow.h"
#include "tests/win/x11/x11readback.h"

#include "sequencer/ui/controls/buttons/uradiogroup.h"
#include "sequencer/ui/controls/buttons/uswitch.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/win/plat/eventloop.h"

#include <string>
#include <vector>

namespace {

// The frame colours of the strips, as the server shows them.
constexpr uint32 kOff = 0x404040;
constexpr uint32 kOffHover = 0x4060C0;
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
        values.record(values.findValue("pushSwitch"), 2);
    }
    // The value the named control shows.
    int32 valueOf(const char8* name) {
        UValue* value = controller().findValue(name);
        return value ? value->getValue() : -1;
    }

    // Runs the loop until the pixel at where shows colour; false (with the colour seen) after 2 s.
    ::testing::AssertionResult showsColour(plat::Point where, uint32 colour) {
        uint32 seen = 0;
        if (pump([&] { return (seen = pixelAt(where)) == colour; }, 2000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << std::hex << "shows 0x" << seen << ", not 0x" << colour;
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

TEST_F(SkinSwitches, aClickTurnsTheOnOffSwitchOnAndAPressDraggedOutOfThePushSwitchChangesNothing) {
    ASSERT_TRUE(clickView("onoffSwitch"));
    EXPECT_TRUE(pump([this] { return valueOf("onoffSwitch") == 1; }));
    EXPECT_TRUE(showsColour(centreOf("onoffSwitch"), kOn)) << "the on frame";
    screenshot("switches-onoff-on");

    const plat::Rect push = screenRect("pushSwitch");
    controller().clearJournal();
    ASSERT_TRUE(dragFromTo(centreOf("pushSwitch"), {push.right + 40, push.bottom + 40}));
    settle(200);
    EXPECT_EQ(valueOf("pushSwitch"), 0);
    EXPECT_EQ(controller().journal(), std::vector<std::string>{}) << "no edit at all";
    EXPECT_TRUE(showsColour(centreOf("pushSwitch"), kPush)) << "the normal frame, not the pressed one";

    // Released inside, the push switch goes on and back off: its controller sees both.
    ASSERT_TRUE(clickView("pushSwitch"));
    EXPECT_TRUE(pump([this] { return controller().countEdits("edit 2") >= 2; }))
        << ::testing::PrintToString(controller().journal());
    EXPECT_EQ(valueOf("pushSwitch"), 0);
    screenshot("switches-push-released");
}

TEST_F(SkinSwitches, aClickOnATransparentPixelOfTheShapedSwitchDoesNothing) {
    ASSERT_TRUE(clickAt(screenPoint("shapedSwitch", 2, 2)));
    settle(250);
    EXPECT_EQ(valueOf("shapedSwitch"), 0) << "a corner outside the disc";
    EXPECT_TRUE(showsColour(centreOf("shapedSwitch"), kOff));

    ASSERT_TRUE(clickView("shapedSwitch"));
    EXPECT_TRUE(pump([this] { return valueOf("shapedSwitch") == 1; })) << "the disc takes the click";
    EXPECT_TRUE(showsColour(centreOf("shapedSwitch"), kOn));
    screenshot("switches-shaped-on");
}

TEST_F(SkinSwitches, hoveringTheRolloverSwitchShowsItsHoverFrameUntilThePointerLeaves) {
    const plat::Rect rect = screenRect("rolloverSwitch");
    ASSERT_TRUE(moveTo({rect.left - 30, rect.bottom + 30}));
    ASSERT_TRUE(moveTo(centreOf("rolloverSwitch")));
    EXPECT_TRUE(showsColour(centreOf("rolloverSwitch"), kOffHover));
    screenshot("switches-rollover-hover");
    ASSERT_TRUE(moveTo({rect.left - 30, rect.bottom + 30}));
    EXPECT_TRUE(showsColour(centreOf("rolloverSwitch"), kOff));
    EXPECT_EQ(valueOf("rolloverSwitch"), 0) << "hovering changes no value";
}

TEST_F(SkinSwitches, aBlendSwitchFadesToItsOnFrameThroughFramesBetweenBoth) {
    const plat::Rect rect = screenRect("blendSwitch");
    const std::vector<uint32> off = viewPixels("blendSwitch");
    ASSERT_FALSE(off.empty());
    ASSERT_TRUE(clickView("blendSwitch"));
    // Frames grabbed from the screen while the fade runs.
    std::vector<std::vector<uint32>> frames;
    const uint32 end = plat::getTickCount() + 2000;
    while (static_cast<int32>(plat::getTickCount() - end) < 0) {
        frames.push_back(viewPixels("blendSwitch"));
        if (pixelAt(centreOf("blendSwitch")) == kOn) break;
        settle(10);
    }
    EXPECT_EQ(valueOf("blendSwitch"), 1);
    ASSERT_TRUE(showsColour(centreOf("blendSwitch"), kOn)) << "the fade ends on the on frame";
    const std::vector<uint32> on = viewPixels("blendSwitch");
    const std::vector<uint32>* between = nullptr;
    for (const std::vector<uint32>& frame : frames)
        if (!seamtest::pixelDifferences(frame, off, rect.width()).empty() &&
            !seamtest::pixelDifferences(frame, on, rect.width()).empty())
            if (!between) between = &frame; // the earliest: the farthest from the end
    ASSERT_NE(between, nullptr) << "no frame between off and on among " << frames.size();
    EXPECT_TRUE(seamtest::savePng(std::string(SEQ_UI_ARTEFACTS_DIR) + "/switches-blend-midfade.png", *between,
                                  rect.width(), rect.height()));
    screenshot("switches-blend-on");
}

TEST_F(SkinSwitches, aClickOnARadioButtonMakesItTheGroupsChoiceInOneEditGesture) {
    auto* group = static_cast<URadioGroup*>(view("radioChoice"));
    ASSERT_TRUE(group && group->isTypeOf("URadioGroup"));
    ASSERT_EQ(group->countButtons(), 3);
    for (int32 button : {1, 2, 0}) {
        controller().clearJournal();
        ASSERT_TRUE(clickAt(centreOf(group->getControlAt(button))));
        EXPECT_TRUE(pump([&] { return choice->getValue() == button; })) << button;
        settle(100);
        for (int32 i = 0; i < 3; ++i) {
            EXPECT_EQ(group->getButtonValue(i)->getValue(), i == button ? 1 : 0) << button << ": " << i;
            EXPECT_TRUE(showsColour(centreOf(group->getControlAt(i)), i == button ? kOn : kOff))
                << button << ": " << i;
        }
        const std::vector<std::string>& journal = controller().journal();
        EXPECT_EQ(controller().countEdits("BeginEdit"), 1) << button << ::testing::PrintToString(journal);
        EXPECT_EQ(controller().countEdits("EndEdit"), 1) << button;
        ASSERT_FALSE(journal.empty());
        EXPECT_EQ(journal.front(), "BeginEdit");
        EXPECT_EQ(journal.back(), "EndEdit");
        if (button == 1) screenshot("switches-radio-second");
    }
}
