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
#include "sequencer/ui/controls/buttons/utextswitch.h"
#include "sequencer/ui/dialogs/umodaldialog.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/views/utextedit.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/win/plat/eventloop.h"

#include <string>
#include <vector>

namespace {

// The frame colours of the strips, as the server shows them.
constexpr uint32 kStripOff = 0x404040;
// The pressed and hover frames have colours apart from the plain ones, so a check for the off or
// on frame also fails while the button is still held or the pointer still counts as over the
// switch.
constexpr uint32 kStripOffPressed = 0x806040;
constexpr uint32 kStripOffHover = 0x4060C0;
constexpr uint32 kStripOn = 0x20A040;
constexpr uint32 kStripOnPressed = 0x107030;
// The push strip starts with a grey of its own, so showing 0x5A5A5A also proves that the push
// switch did not get the strip of the others, whose first frame is 0x404040.
constexpr uint32 kStripPush = 0x5A5A5A;

// Publishes one value per switch, so a test can work a switch with the pointer and then compare
// the value, the pixels on the screen and the journal of edits.
class SkinSwitches : public seamtest::SkinWindowTest {
protected:
    // SetUp calls this before it builds the template with the same controller, so the values are
    // published by the time the controls are created.
    void publishValues(seamtest::SkinWindowController& values) override {
        for (const char8* name : {"pushSwitch", "onoffSwitch", "rolloverSwitch", "blendSwitch",
                                  "shapedSwitch", "autoWidthSwitch", "editSwitch"})
            values.publish(name, new UIntValue(0, 1));
        // The range 0 to 2 gives the three buttons one number each; the value is the index of the
        // chosen button.
        choice = static_cast<UIntValue*>(values.publish("radioChoice", new UIntValue(0, 2)));
        // The tag ends up in the journal entry: an edit of pushSwitch, recorded with tag 2, is
        // counted as "edit 2". Values that are not recorded here leave no entry.
        values.record(choice, 1);
        values.record(values.findValue("pushSwitch"), 2);
        // Its edits are bracketed: a click is one begin-edit/end-edit gesture.
        values.record(values.findValue("onoffSwitch"), 3);
        values.findValue("onoffSwitch")->setFlag(UValue::kBracketedEdits, true);
    }
    // The value the named control shows.
    int32 valueOf(const char8* name) {
        // An unknown name gives -1, which is neither off nor on, so a misspelt name fails the
        // comparison instead of passing for a switch that is off.
        UValue* value = controller().findValue(name);
        return value ? value->getValue() : -1;
    }

    // Runs the loop until the pixel at where shows colour; false (with the colour seen) after 2 s.
    ::testing::AssertionResult showsColour(plat::Point where, uint32 colour) {
        // The predicate stores each pixel it reads, so after a timeout the message can name the
        // last colour seen. A failed read gives 0xFFFFFFFF, which no 24-bit colour equals.
        uint32 seen = 0;
        if (pump([&] { return (seen = pixelAt(where)) == colour; }, 2000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << std::hex << "shows 0x" << seen << ", not 0x" << colour;
    }

    // Set by publishValues during SetUp, so it may be used in test bodies only.
    UIntValue* choice = nullptr;
};

} // namespace

TEST_F(SkinSwitches, everySwitchOfTheSkinIsBuiltAtItsPlaceAndShowsItsFirstFrame) {
    struct Case {
        const char8* name;
        uint32 colour;
    };
    const Case cases[] = {
        {"pushSwitch", kStripPush}, {"onoffSwitch", kStripOff},  {"rolloverSwitch", kStripOff},
        {"blendSwitch", kStripOff}, {"shapedSwitch", kStripOff},
    };
    for (const Case& c : cases) {
        UView* found = view(c.name);
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_TRUE(found->isTypeOf("USwitch")) << c.name << " is a " << found->getClassName();
        // Read once without waiting, since SetUp has already waited for the first paint and let
        // the window settle.
        EXPECT_EQ(pixelAt(centreOf(c.name)), c.colour) << c.name;
        // The two rectangles come by different ways: screenRect reads the view map file by name,
        // treeRect computes from the view tree. Their agreement is what lets the other tests aim
        // by the map.
        EXPECT_TRUE(screenRect(c.name) == treeRect(c.name))
            << c.name << ": the view map places it as the tree does";
    }
    screenshot("switches-built");
}

TEST_F(SkinSwitches, aClickTurnsTheOnOffSwitchOnAndAPressDraggedOutOfThePushSwitchChangesNothing) {
    // Empties the journal so that the counts below belong to this one click.
    controller().clearJournal();
    ASSERT_TRUE(clickView("onoffSwitch"));
    EXPECT_TRUE(pump([this] { return valueOf("onoffSwitch") == 1; }));
    EXPECT_TRUE(showsColour(centreOf("onoffSwitch"), kStripOn)) << "the on frame";
    EXPECT_EQ(controller().countEdits("BeginEdit"), 1) << ::testing::PrintToString(controller().journal());
    EXPECT_EQ(controller().countEdits("EndEdit"), 1) << "one edit gesture";
    screenshot("switches-onoff-on");
    // A second click where the pointer already rests turns it off again (the hand must not wait
    // for a move that never comes).
    ASSERT_TRUE(clickView("onoffSwitch"));
    // This wait also gives the next one its meaning: without having seen 0 first, a value still at
    // 1 from the first click would pass for the third.
    EXPECT_TRUE(pump([this] { return valueOf("onoffSwitch") == 0; }));
    ASSERT_TRUE(clickView("onoffSwitch"));
    EXPECT_TRUE(pump([this] { return valueOf("onoffSwitch") == 1; }));

    // The drag ends 40 pixels beyond the right and bottom edges, so the button goes down on the
    // switch and comes up outside it.
    const plat::Rect push = screenRect("pushSwitch");
    controller().clearJournal();
    ASSERT_TRUE(dragFromTo(centreOf("pushSwitch"), {push.right + 40, push.bottom + 40}));
    // Nothing is expected to happen, so there is no condition to wait for; a fixed time gives a
    // wrong edit the chance to arrive.
    settle(200);
    EXPECT_EQ(valueOf("pushSwitch"), 0);
    EXPECT_EQ(controller().journal(), std::vector<std::string>{}) << "no edit at all";
    EXPECT_TRUE(showsColour(centreOf("pushSwitch"), kStripPush)) << "the normal frame, not the pressed one";

    // Released inside, the push switch goes on and back off: its controller sees both.
    ASSERT_TRUE(clickView("pushSwitch"));
    // The value is 0 both before and after the click, so it alone cannot show that anything
    // happened. Two "edit 2" entries, one for on and one for off, prove that the click got
    // through.
    EXPECT_TRUE(pump([this] { return controller().countEdits("edit 2") >= 2; }))
        << ::testing::PrintToString(controller().journal());
    EXPECT_EQ(valueOf("pushSwitch"), 0);
    screenshot("switches-push-released");
}

TEST_F(SkinSwitches, aClickOnATransparentPixelOfTheShapedSwitchDoesNothing) {
    // Two pixels in from the top-left corner is inside the switch's rectangle but outside the
    // drawn disc, so only a test of the shape can turn the click down.
    ASSERT_TRUE(clickAt(screenPoint("shapedSwitch", 2, 2)));
    settle(250);
    EXPECT_EQ(valueOf("shapedSwitch"), 0) << "a corner outside the disc";
    EXPECT_TRUE(showsColour(centreOf("shapedSwitch"), kStripOff));

    // The same switch is then clicked at its centre, which shows that the corner was refused for
    // its place and not because the switch takes no clicks.
    ASSERT_TRUE(clickView("shapedSwitch"));
    EXPECT_TRUE(pump([this] { return valueOf("shapedSwitch") == 1; })) << "the disc takes the click";
    EXPECT_TRUE(showsColour(centreOf("shapedSwitch"), kStripOn));
    screenshot("switches-shaped-on");
}

TEST_F(SkinSwitches, hoveringTheRolloverSwitchShowsItsHoverFrameUntilThePointerLeaves) {
    // The resting point lies 30 pixels left of the switch and 30 below it. Going there first makes
    // the next move a real entry, wherever an earlier test left the pointer.
    const plat::Rect rect = screenRect("rolloverSwitch");
    ASSERT_TRUE(moveTo({rect.left - 30, rect.bottom + 30}));
    ASSERT_TRUE(moveTo(centreOf("rolloverSwitch")));
    EXPECT_TRUE(showsColour(centreOf("rolloverSwitch"), kStripOffHover));
    screenshot("switches-rollover-hover");
    ASSERT_TRUE(moveTo({rect.left - 30, rect.bottom + 30}));
    EXPECT_TRUE(showsColour(centreOf("rolloverSwitch"), kStripOff));
    EXPECT_EQ(valueOf("rolloverSwitch"), 0) << "hovering changes no value";
}

TEST_F(SkinSwitches, aBlendSwitchFadesToItsOnFrameThroughFramesBetweenBoth) {
    const plat::Rect rect = screenRect("blendSwitch");
    // The picture of the off state has to be taken before the click, as it is compared with the
    // fade's frames later.
    const std::vector<uint32> off = viewPixels("blendSwitch");
    ASSERT_FALSE(off.empty());
    // Frames grabbed from the screen from the click on, while the fade runs.
    startGrabbing("blendSwitch");
    // The program's loop goes on running while xdotool works, so the grab timer ticks during the
    // click too and the start of the fade is not missed.
    ASSERT_TRUE(clickView("blendSwitch"));
    const uint32 clicked = plat::getTickCount();
    // Checked without a wait: the value must have changed by the time the click returns, not when
    // the fade ends.
    EXPECT_EQ(valueOf("blendSwitch"), 1);
    // Kept in a variable so that the grabbing is stopped before a failed ASSERT can leave the
    // test.
    const bool ended = showsColour(centreOf("blendSwitch"), kStripOn);
    EXPECT_LT(plat::getTickCount() - clicked, 600u) << "the fade lasts 200 ms";
    const std::vector<std::vector<uint32>> frames = stopGrabbing();
    ASSERT_TRUE(ended) << "the fade ends on the on frame";
    const std::vector<uint32> on = viewPixels("blendSwitch");
    // A frame of the fade shows none of the strip's own frames at the centre (the pressed frame
    // shows while the click is held).
    const size_t centre = static_cast<size_t>(rect.height() / 2 * rect.width() + rect.width() / 2);
    const std::vector<uint32>* between = nullptr;
    for (const std::vector<uint32>& frame : frames) {
        // A frame of another size, such as an empty one from a failed read, is skipped, since the
        // centre index would not fit it. Once a frame is found the rest are passed over, which
        // keeps the earliest.
        if (frame.size() != off.size() || between) continue;
        // The top byte is no part of the colour and is masked off, as pixelAt does.
        const uint32 shown = frame[centre] & 0xFFFFFF;
        if (shown != kStripOff && shown != kStripOffPressed && shown != kStripOn && shown != kStripOnPressed)
            between = &frame; // the earliest: the farthest from the end
    }
    ASSERT_NE(between, nullptr) << "no frame between off and on among " << frames.size();
    // The whole view must differ from both end states, not just its centre pixel, before the frame
    // counts as one of the fade.
    EXPECT_FALSE(seamtest::pixelDifferences(*between, off, rect.width()).empty());
    EXPECT_FALSE(seamtest::pixelDifferences(*between, on, rect.width()).empty());
    EXPECT_TRUE(seamtest::savePng(std::string(SEQ_UI_ARTEFACTS_DIR) + "/switches-blend-midfade.png", *between,
                                  rect.width(), rect.height()));
    screenshot("switches-blend-on");
}

TEST_F(SkinSwitches, aClickOnARadioButtonMakesItTheGroupsChoiceInOneEditGesture) {
    auto* group = static_cast<URadioGroup*>(view("radioChoice"));
    // static_cast checks nothing, so the class is confirmed here before the group's own methods
    // are used.
    ASSERT_TRUE(group && group->isTypeOf("URadioGroup"));
    ASSERT_EQ(group->countButtons(), 3);
    // Button 0 comes last, when button 2 is chosen, so that clicking it has to change the value.
    for (int32 button : {1, 2, 0}) {
        controller().clearJournal();
        ASSERT_TRUE(clickAt(centreOf(group->getControlAt(button))));
        EXPECT_TRUE(pump([&] { return choice->getValue() == button; })) << button;
        // Gives a late or doubled edit time to reach the journal before its entries are counted.
        settle(100);
        for (int32 i = 0; i < 3; ++i) {
            // All three buttons are checked, so the one chosen before must have gone off: after
            // the click on button 2 the values read 0, 0, 1.
            EXPECT_EQ(group->getButtonValue(i)->getValue(), i == button ? 1 : 0) << button << ": " << i;
            EXPECT_TRUE(showsColour(centreOf(group->getControlAt(i)), i == button ? kStripOn : kStripOff))
                << button << ": " << i;
        }
        const std::vector<std::string>& journal = controller().journal();
        EXPECT_EQ(controller().countEdits("BeginEdit"), 1) << button << ::testing::PrintToString(journal);
        EXPECT_EQ(controller().countEdits("EndEdit"), 1) << button;
        ASSERT_FALSE(journal.empty());
        // One of each is not enough: the begin must be the first entry and the end the last, so
        // that every edit lies between them.
        EXPECT_EQ(journal.front(), "BeginEdit");
        EXPECT_EQ(journal.back(), "EndEdit");
        if (button == 1) screenshot("switches-radio-second");
    }
}

TEST_F(SkinSwitches, anAutoWidthTextSwitchGrowsWithALongerTitle) {
    auto* text = static_cast<UTextSwitch*>(view("autoWidthSwitch"));
    ASSERT_TRUE(text && text->isTypeOf("UTextSwitch")) << "found by its name, not its title";
    EXPECT_TRUE(text->getTitle() == u"Auto");
    const plat::Rect before = screenRect("autoWidthSwitch");
    EXPECT_EQ(before.width(), text->getNeededWidth()) << "sized to its title when built";
    // Remembers the colour 60 pixels right of the switch, at half its height, while the switch
    // does not reach that far.
    const uint32 background = pixelAt({before.right + 60, (before.top + before.bottom) / 2});
    screenshot("switches-autowidth-short");

    text->setTitle(u"Automatic width for a longer title");
    // The view map follows on the desktop's next idle step.
    plat::Rect after;
    // More than 60 pixels of growth is demanded so that the point probed below falls inside the
    // new face: a switch 50 wide must pass 110, and the point lies at offset 110.
    EXPECT_TRUE(pump([&] { return (after = screenRect("autoWidthSwitch")).width() > before.width() + 60; }))
        << after.width() << " wide";
    EXPECT_EQ(after.left, before.left) << "attached left: the left edge stays";
    EXPECT_EQ(after.width(), text->getNeededWidth());
    EXPECT_TRUE(view("autoWidthSwitch") == text) << "the name stays with a new title";
    // The button face now covers what was background beside it.
    const plat::Point grown{before.right + 60, (before.top + before.bottom) / 2};
    EXPECT_TRUE(pump([&] { return pixelAt(grown) != background; })) << "drawn wider on screen";
    screenshot("switches-autowidth-long");
}

TEST_F(SkinSwitches, aDoubleClickOnAnEditTextSwitchEditsItsTitleInPlace) {
    auto* text = static_cast<UTextSwitch*>(view("editSwitch"));
    ASSERT_TRUE(text && text->isTypeOf("UTextSwitch"));
    ASSERT_TRUE(doubleClickView("editSwitch"));
    // An ASSERT, because the editor is used on the next line.
    ASSERT_TRUE(pump([&] { return text->getEditor() != nullptr; })) << "no editor after a double click";
    UTextEdit* editor = text->getEditor();
    EXPECT_EQ(editor->getParent(), text) << "the editor lies over the switch";
    EXPECT_EQ(editor->getFrameRect().rect.getWidth(), text->getFrameRect().rect.getWidth());
    screenshot("switches-edit-editing");

    // The number of presses is fixed, so a title in the skin longer than 20 characters could leave
    // letters in front of "Renamed".
    ASSERT_TRUE(runXdotool({"key", "--clearmodifiers", "--repeat", "20", "--delay", "5", "BackSpace"}));
    ASSERT_TRUE(runXdotool({"type", "--clearmodifiers", "--delay", "20", "Renamed"}));
    ASSERT_TRUE(pressKey("Return"));
    EXPECT_TRUE(pump([&] { return text->getEditor() == nullptr; })) << "the editor stays";
    EXPECT_TRUE(text->getTitle() == u"Renamed") << text->getTitle().text8();
    EXPECT_TRUE(view("editSwitch") == text) << "the switch keeps its name";
    screenshot("switches-edit-renamed");
}

TEST_F(SkinSwitches, aSwitchInASkinDialogWorksInsideTheDialogsLoopAndSharesItsValueWithTheWindow) {
    // The step has to be set up before runDialog, which does not return until the dialog has
    // ended; a timer runs it inside the dialog's own loop.
    whenModal([this] {
        UWindow* dialog = modalWindow();
        ASSERT_TRUE(dialog && dialog->isTypeOf("UModalDialog"));
        // The window has a view of this name too, so the search starts at the dialog, and the
        // clicks below aim by the view found and not by the name.
        UView* inside = viewIn(dialog, "onoffSwitch");
        ASSERT_NE(inside, nullptr) << "the dialog holds the template's switches";
        ASSERT_TRUE(clickAt(centreOf(inside)));
        EXPECT_TRUE(pump([this] { return valueOf("onoffSwitch") == 1; }));
        EXPECT_TRUE(showsColour(centreOf(inside), kStripOn));
        screenshot("switches-dialog", dialog);
        // Ends the dialog's loop, which lets runDialog below return.
        static_cast<UModalDialog*>(dialog)->endDialog(0);
    });
    EXPECT_TRUE(wizard().runDialog("Switches", controller().getController(), 0, u"Switches", 8));
    // The checks inside the step count only if it ran; had it never been called, they would be
    // skipped without a failure.
    EXPECT_TRUE(modalStepRan());
    // The dialog was given the same controller as the window, so both switches show one value.
    EXPECT_TRUE(showsColour(centreOf("onoffSwitch"), kStripOn)) << "the window's switch shows the same value";
}
