// What a channel does when its values are edited through their plug interface, as a control or
// a remote device edits them: the engine side of fader, mute, meter tap, compressor order and
// listen position; the solo defeat; the selection; the insert editors; the reset question; and
// which edits mark the project modified.
#include "sequencer/audio/graph/channels/iprocesschannelowner.h"
#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/levels/pluxmixervalues.h"
#include "sequencer/mixer/engine/levels/pluxvolumevalue.h"
#include "sequencer/mixer/slots/aslot.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/model/project/imixerchannel.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "tests/mixer/engine/channelwiringtesting.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Fixture for tests on a single channel that the tests hold themselves instead of handing it to
// the mixer. A test calls make for a fresh channel, plants starting values with plain setters,
// sends the edit under test through edit, and then reads the result from the channel's values or
// from its process channel.
class ChannelReactionsTest : public WiringTest {
protected:
    // The channel is released while the base fixture's mixer and root are still up, so this must
    // stay ahead of the base TearDown. The alert answer is static state: theResetQuestion leaves
    // it at 0, and without the line that sets it to 1 the next test in the same run would inherit
    // that.
    void TearDown() override {
        channel.reset();
        UAlertController::setAnswer(1);
        WiringTest::TearDown();
    }

    // Replaces the channel of an earlier call. The new one is constructed before reset releases
    // the old one, so both exist for a moment. The returned pointer is borrowed and dangles after
    // the next make or TearDown. By default the channel has neither an input nor an output bus
    // choice.
    PLUXChannel* make(const ChannelSetup& setup = ChannelSetup{}, int32 kind = PLUXChannel::kKindAudio) {
        channel.reset(new WiredChannel(kind, PLUXBusValue::kKindNothing, PLUXBusValue::kKindNothing, setup));
        // The four meter positions the mixer device offers.
        channel->getVuSelectValue()->setMax(3);
        // Anything the construction and setup marked is wiped here, so isModified later reports
        // only what the test's own edits did.
        channel->clearModified();
        return channel.get();
    }
    // The edit a control makes.
    UValue* edit(int32 id, int32 value) {
        // An unknown id fails the test here but does not end it, because gtest's ASSERT macros
        // cannot be used in a method that returns a value. The caller then gets null, so use the
        // result only with ids the channel has.
        UValue* target = channel->getValueById(id);
        EXPECT_NE(target, nullptr) << id;
        if (target) target->setValueWith(value, true);
        return target;
    }
    // Asked from the channel on each call, so after another make it refers to the new channel's
    // engine side and not to a released one.
    PluxProcessChannel* process() { return channel->getProcessChannel(); }

    // Holds one reference and gives it back with release() instead of delete. The deleter is a
    // plain function pointer, so it has to be supplied here. An empty holder never calls it, so
    // TearDown also works for a test that made no channel.
    std::unique_ptr<PLUXChannel, void (*)(PLUXChannel*)> channel{nullptr,
                                                                 [](PLUXChannel* c) { c->release(); }};
};

using ChannelRoutingReactionsTest = WiringTest;
using ChannelListenTest = WiringTest;

TEST_F(ChannelReactionsTest, whichEditsMarkTheProjectModified) {
    struct Case {
        const char* what;
        int32 id;
        int32 value;
        bool modified;
    };
    // Fader, mute and the two monitor settings count as project changes. The display, bypass, solo
    // and compressor order edits must leave the flag alone, so a row with false is as much a check
    // as one with true.
    const Case cases[] = {
        {"volume", kTagVolume, 12000, true},
        {"mute", kTagMute, 1, true},
        {"monitor", IMixerChannel::kMonitorTag, 1, true},
        {"monitorMode", PLUXChannel::kIdMonitorMode, 1, true},
        {"clip", PLUXChannel::kIdClip, 1, false},
        {"peak", PLUXChannel::kIdPeak, 1, false},
        {"bypassAll", PLUXChannel::kIdBypassAll, 1, false},
        {"vuSelect", PLUXChannel::kIdVuSelect, 2, false},
        {"solo", PMixerChannel::kTagSolo, 1, false},
        {"allMeter", PLUXChannel::kIdAllMeter, 1, false},
        {"compressorPreEq", PLUXChannel::kIdCompressorPreEq, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new channel per row keeps the flag set by one row, such as volume, from showing up in
        // a later row that expects false.
        make();
        edit(c.id, c.value);
        EXPECT_EQ(channel->isModified(), c.modified);
    }
}

TEST_F(ChannelReactionsTest, theEngineTakesTheFaderMuteTapAndCompressorOrder) {
    make();
    UValue* volume = channel->getVolumeValue();
    volume->setValueWith(9000, true);
    EXPECT_FLOAT_EQ(process()->getGain(), channel->getVolumeValue()->getGain());
    // Comparing the engine with the value alone would also pass if both stood at unity gain. This
    // shows that 9000 is a position with a gain of its own and that the engine really moved.
    EXPECT_NE(process()->getGain(), 1.f);

    edit(kTagMute, 1);
    EXPECT_TRUE(process()->isMuted());
    EXPECT_EQ(channel->getMuteValue()->getValue(), 1)
        << "a channel the solo manager does not know keeps the edit";
    edit(kTagMute, 0);
    EXPECT_FALSE(process()->isMuted());

    struct Tap {
        int32 select;
        int32 tap;
    };
    // Selections 1 and 3 both lead to the output tap. Selection 2 stands between them, so the last
    // row has to move the tap back from post-fader; directly after row 1 a lost edit would go
    // unnoticed. Selection 3 also relies on the maximum that make sets.
    for (const Tap& t : {Tap{0, PluxProcessChannel::kInputTap}, Tap{1, PluxProcessChannel::kOutputTap},
                         Tap{2, PluxProcessChannel::kPostFaderTap}, Tap{3, PluxProcessChannel::kOutputTap}}) {
        SCOPED_TRACE(t.select);
        edit(PLUXChannel::kIdVuSelect, t.select);
        EXPECT_EQ(process()->getSplitterTap(), t.tap);
    }

    // Switched on and then off again, so that both directions are seen to reach the engine
    // whatever the starting order was.
    edit(PLUXChannel::kIdCompressorPreEq, 1);
    EXPECT_TRUE(process()->isCompressorFirst());
    edit(PLUXChannel::kIdCompressorPreEq, 0);
    EXPECT_FALSE(process()->isCompressorFirst());
}

TEST_F(ChannelReactionsTest, aFaderEditOutsideAGestureResetsThePeakHold) {
    make();
    // The peak and clip values are planted with plain setters, as if a signal had been metered;
    // only the two fader edits below are meant to cause a reaction.
    channel->getPeakLevelValue()->setValueFloat(0.5f);
    channel->getClipFlagValue()->setValue(1);
    UValue* volume = channel->getVolumeValue();
    // Between setEditing(true) and setEditing(false) the fader counts as held, and the edit to
    // 10000 leaves the peak at 0.5. The same kind of edit after the gesture clears both peak and
    // clip.
    volume->setEditing(true);
    volume->setValueWith(10000, true);
    EXPECT_FLOAT_EQ(channel->getPeakLevelValue()->getValueFloat(), 0.5f) << "inside the gesture";
    volume->setEditing(false);
    // A number other than 10000, so this is a real change of the value and not a repeat of the one
    // made inside the gesture.
    volume->setValueWith(11000, true);
    EXPECT_EQ(channel->getPeakLevelValue()->getValueFloat(), 0.f);
    EXPECT_EQ(channel->getClipFlagValue()->getValue(), 0);
}

TEST_F(ChannelReactionsTest, listenIsRefusedWhileTheMixerOffersNoListenAndItsPositionReachesTheEngine) {
    ChannelSetup setup;
    // The channel gets its listen taps, so the refusal below is down to the mixer, where this test
    // never switches the listen function on.
    setup.hasListenTaps = true;
    make(setup);
    UValue* listen = edit(PLUXChannel::kIdListen, 1);
    // The edit to 1 is taken back on the value itself, so a control showing it drops back to off,
    // in step with the engine.
    EXPECT_EQ(listen->getValue(), 0);
    EXPECT_FALSE(process()->isListening());
    // The position is passed on even though listening was just refused. 0 means before the fader
    // and 1 after it.
    edit(PLUXChannel::kIdListenPos, 0);
    EXPECT_TRUE(process()->isListenPreFader());
    edit(PLUXChannel::kIdListenPos, 1);
    EXPECT_FALSE(process()->isListenPreFader());
}

TEST_F(ChannelReactionsTest, aClickOnListenChoosesTheMixersListenModeByControl) {
    struct Case {
        const char* what;
        int32 modifiers;
        int32 mode;
    };
    // Control alone decides between the modes: adding Alt to it changes nothing, and Shift without
    // Control acts like no key at all.
    const Case cases[] = {
        {"Control makes it exclusive", PMixerChannel::kControl, PLUXMixerDevice::kListenExclusive},
        {"no key adds up", 0, PLUXMixerDevice::kListenAdding},
        {"Shift adds up", PMixerChannel::kShift, PLUXMixerDevice::kListenAdding},
        {"Control with Alt is exclusive", PMixerChannel::kControl | PMixerChannel::kAlt,
         PLUXMixerDevice::kListenExclusive},
    };
    make();
    for (const Case& c : cases) {
        // The mixer is shared by the rows, so the mode is put back to the same start each time and
        // a result can only come from that row's click.
        mixer->setListenMode(0);
        // No value is edited here. Preparing the click is enough to set the mixer's mode, which a
        // later edit of the listen value then works with.
        channel->prepareValueClick(channel->getValueById(PLUXChannel::kIdListen), c.modifiers);
        EXPECT_EQ(mixer->getListenMode(), c.mode) << c.what;
    }
}

// With the listen function switched on (the control room's switch), a click on a channel's
// listen goes through the mixer: a Control-click ends every other listen, in the engine as well
// as on the values; a plain click adds up; "listenDisplay" shows whether anyone listens. The
// function switched off again ends every listen and offers none.
TEST_F(ChannelListenTest, aControlClickOnListenEndsTheOtherListensAndTheDisplayFollows) {
    ChannelSetup setup;
    setup.hasListenTaps = true;
    PLUXChannel* channels[3];
    for (PLUXChannel*& made : channels)
        made = adopt(new WiredChannel(PLUXChannel::kKindAudio, PLUXBusValue::kKindNothing,
                                      PLUXBusValue::kKindNothing, setup));
    // Pending resumes are applied once, after the last channel has been added and before the first
    // click.
    root->applyPendingResumes();
    // Has to come before the first click: while the function is off, an edit of a channel's listen
    // value is refused and falls back to 0.
    mixer->setListenEnabled(true);
    UValue* display = mixer->getParameterValue(PLUXMixerDevice::kTagListenDisplay);
    ASSERT_NE(display, nullptr);

    struct Step {
        const char* what;
        int32 channel;
        int32 modifiers;
        int32 listen;
        bool listening[3];
        int32 display;
    };
    // The steps build on one another, so their order matters. After two plain clicks channels 0
    // and 1 listen; the Control-click on channel 2 turns {1, 1, 0} into {0, 0, 1}; ending that one
    // brings the display to 0. The last two steps show that the exclusive mode does not stick. The
    // display is a yes or no, not a count: it stays 1 with two listeners.
    const Step steps[] = {
        {"a plain click listens", 0, 0, 1, {true, false, false}, 1},
        {"a second plain click adds up", 1, 0, 1, {true, true, false}, 1},
        {"a Control-click listens alone", 2, PMixerChannel::kControl, 1, {false, false, true}, 1},
        {"the last listen ended", 2, 0, 0, {false, false, false}, 0},
        {"a plain click after the exclusive one adds up again", 0, 0, 1, {true, false, false}, 1},
        {"and again", 1, 0, 1, {true, true, false}, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        PLUXChannel* clicked = channels[step.channel];
        UValue* listen = clicked->getValueById(PLUXChannel::kIdListen);
        // The click must be prepared before the value changes, since it sets the mode that decides
        // whether the edit ends the other listens. The other way round, a step would run with the
        // previous step's mode.
        clicked->prepareValueClick(listen, step.modifiers);
        listen->setValueWith(step.listen, true);
        // The channels that were not clicked are checked too, because ending their listens is the
        // effect the exclusive mode has on them.
        for (int32 i = 0; i < 3; ++i) {
            EXPECT_EQ(channels[i]->getValueById(PLUXChannel::kIdListen)->getValue(),
                      step.listening[i] ? 1 : 0)
                << "channel " << i;
            EXPECT_EQ(channels[i]->getProcessChannel()->isListening(), step.listening[i]) << "channel " << i;
        }
        EXPECT_EQ(display->getValue(), step.display);
    }

    // Channels 0 and 1 still listen after the last step, so switching the function off has two
    // listens to end, not none.
    mixer->setListenEnabled(false);
    for (PLUXChannel* channel : channels) {
        UValue* listen = channel->getValueById(PLUXChannel::kIdListen);
        EXPECT_EQ(listen->getValue(), 0);
        // Off is more than a value of 0: the listen values and the display are disabled as well,
        // so a control can show that the function is not available.
        EXPECT_FALSE(listen->plugIsEnabled());
        EXPECT_FALSE(channel->getProcessChannel()->isListening());
    }
    EXPECT_EQ(display->getValue(), 0);
    EXPECT_FALSE(display->plugIsEnabled());
}

TEST_F(ChannelReactionsTest, soloDefeatTogglesTheChannelsDefeatAndKeepsSoloOff) {
    make();
    // The defeat is held as a state of the channel and mirrored by its value, so both are checked
    // after each change. Unlike a solo edit, changing it marks the project modified.
    edit(PLUXChannel::kIdSoloDefeat, 1);
    EXPECT_TRUE(channel->isSoloDefeated());
    EXPECT_EQ(channel->getValueById(PLUXChannel::kIdSoloDefeat)->getValue(), 1);
    EXPECT_TRUE(channel->isModified());
    // The channel answers the edit by setting the value back to 0 at once, so the refusal can be
    // read from the value that edit returns.
    UValue* solo = edit(PMixerChannel::kTagSolo, 1);
    EXPECT_EQ(solo->getValue(), 0) << "a solo-defeated channel does not solo";
    edit(PLUXChannel::kIdSoloDefeat, 0);
    EXPECT_FALSE(channel->isSoloDefeated());
    EXPECT_EQ(channel->getValueById(PLUXChannel::kIdSoloDefeat)->getValue(), 0);
}

TEST_F(ChannelReactionsTest, theSelectionFollowsTheSelectedValue) {
    make();
    // The value is edited in both directions and the channel's own selection state has to follow
    // each time.
    edit(IMixerChannel::kSelectionTag, 1);
    EXPECT_TRUE(channel->isSelected());
    edit(IMixerChannel::kSelectionTag, 0);
    EXPECT_FALSE(channel->isSelected());
}

TEST_F(ChannelReactionsTest, editInsertsOpensEveryInsertEditorAndSpringsBack) {
    ChannelSetup setup;
    // Several slots, so that opening only the first insert's editor would not pass.
    setup.insertCount = 3;
    make(setup);
    UValue* editInsert = edit(PLUXChannel::kIdEditInsert, 1);
    // The value works as a push button. It is back at 0 when the edit returns, so the next press
    // is again a change from 0 to 1.
    EXPECT_EQ(editInsert->getValue(), 0);
    ASlotFolder* inserts = channel->getInsertFolder();
    ASSERT_NE(inserts, nullptr);
    for (int32 i = 0; i < inserts->countSlots(); ++i) {
        SCOPED_TRACE(i);
        // Each slot has its own value named "edit"; 1 on it means that this slot's editor was
        // asked to open.
        UValue* slotEdit = inserts->getSlot(i)->findValue("edit");
        ASSERT_NE(slotEdit, nullptr);
        EXPECT_EQ(slotEdit->getValue(), 1);
    }
}

TEST_F(ChannelReactionsTest, theResetQuestion) {
    struct Case {
        const char* what;
        int32 answer;
        int32 resetAfter;
    };
    // Only answer 1 confirms and brings the reset value back to 0. With answer 2, or 0 for a
    // closed question, the value stays at 1.
    const Case cases[] = {{"Reset", 1, 0}, {"No", 2, 1}, {"closed", 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make();
        // The answer must be in place before the edit, because the question is asked and answered
        // while the edit runs.
        UAlertController::setAnswer(c.answer);
        // The alert counter is static and runs on across rows and tests, so only the difference
        // from this reading means anything.
        const int32 before = UAlertController::countAlerts();
        UValue* reset = edit(PLUXChannel::kIdReset, 1);
        EXPECT_EQ(UAlertController::countAlerts(), before + 1);
        String text(UAlertController::getLastText());
        // The text is converted to 8-bit characters before text8 reads it for the comparison with
        // a plain C string.
        text.toMultiByte();
        EXPECT_STREQ(text.text8(), "Are you sure you want to reset this Channel?");
        EXPECT_EQ(reset->getValue(), c.resetAfter);
    }
    make();
    const int32 before = UAlertController::countAlerts();
    edit(PLUXChannel::kIdReset, 0);
    EXPECT_EQ(UAlertController::countAlerts(), before) << "switching it off asks nothing";
}

TEST_F(ChannelReactionsTest, anAllMeterMaxOfZeroClearsTheMaximaAndLevelsButKeepsThePeak) {
    make();
    PluxChannelMeterValue* meters = channel->getChannelMeterValue();
    // One meter channel is set up first, so that index 0 used below exists.
    meters->setChannelCount(1);
    static_cast<UFloatValue*>(meters->getMeter(0))->setValueFloat(0.5f);
    static_cast<UFloatValue*>(meters->getMeterMax(0))->setValueFloat(0.7f);
    channel->getPeakLevelValue()->setValueFloat(0.7f);
    // Set to 1 first, so that the 0 on the following line is a change. The clearing belongs to the
    // 0: the level goes from 0.5 to 0 and the maximum from 0.7 to 0, while the peak stays at 0.7,
    // unlike after a fader edit, which clears it.
    edit(PLUXChannel::kIdAllMeterMax, 1);
    edit(PLUXChannel::kIdAllMeterMax, 0);
    EXPECT_EQ(static_cast<UFloatValue*>(meters->getMeter(0))->getValueFloat(), 0.f);
    EXPECT_EQ(static_cast<UFloatValue*>(meters->getMeterMax(0))->getValueFloat(), 0.f);
    EXPECT_FLOAT_EQ(channel->getPeakLevelValue()->getValueFloat(), 0.7f);
}

TEST_F(ChannelRoutingReactionsTest, aRoutingEditInstallsTheChosenBus) {
    auto* channel = adopt(new WiredChannel(PLUXChannel::kKindAudio, PLUXBusValue::kKindAudioInput,
                                           PLUXBusValue::kKindAudioOutput));
    PluxOpBus* group = addBus("Group", PLUXBusValue::kBusGroup);
    PluxOpBus* recorder = addBus("Recorder", PLUXBusValue::kBusInputRecorder);
    root->applyPendingResumes();

    // The value carries a bus id, not a pointer. The reaction looks up the bus for that id and
    // installs it, so the operator must be the very object that addBus returned.
    channel->getOutputBusValue()->setValueWith(group->getBusId(), true);
    EXPECT_EQ(channel->getOutputBusOperator(), group);
    channel->getInputBusValue()->setValueWith(recorder->getBusId(), true);
    EXPECT_EQ(channel->getInputBusOperator(), recorder);
    EXPECT_FALSE(channel->isModified()) << "the reaction installs; only the applied edit marks";

    // Id 0 stands for no bus, so the operator ends up null instead of staying on the group.
    channel->getOutputBusValue()->setValueWith(0, true);
    EXPECT_EQ(channel->getOutputBusOperator(), nullptr) << "no bus";
    expectEngineResumed();

    // A disabled input choice is not installed: the edit goes on to the recorder.
    channel->getInputBusValue()->plugSetEnabled(false);
    // The same 0 that removed the output bus above has no effect here while the value is disabled.
    channel->getInputBusValue()->setValueWith(0, true);
    EXPECT_EQ(channel->getInputBusOperator(), recorder);
    channel->getInputBusValue()->plugSetEnabled(true);
}

TEST_F(ChannelReactionsTest, aMouseDownOnThePeakDisplayResetsThePeak) {
    make();
    struct Case {
        int32 tag;
        bool resets;
    };
    // The peak tag resets both peak and clip. A click on the clip display is not handled and
    // changes neither, even though the peak reset clears the clip flag too.
    for (const Case c : {Case{PLUXChannel::kIdPeak, true}, Case{PLUXChannel::kIdClip, false}}) {
        SCOPED_TRACE(c.tag);
        // Planted again in each round, because the first round has just cleared both values and
        // the second has to show them untouched.
        channel->getPeakLevelValue()->setValueFloat(0.8f);
        channel->getClipFlagValue()->setValue(1);
        auto* message = new FMessage("TD Mouse Down");
        message->setInt("Tag", c.tag);
        // handleMessage returns 1 when it has taken the message. Comparing that with resets lets
        // one line check both the handled and the ignored case.
        EXPECT_EQ(channel->handleMessage(message) == 1, c.resets);
        // The test created the message, so it gives up its own reference once the channel has
        // answered.
        message->release();
        EXPECT_EQ(channel->getPeakLevelValue()->getValueFloat() == 0.f, c.resets);
        EXPECT_EQ(channel->getClipFlagValue()->getValue() == 0, c.resets);
    }
}

// With Shift (or Shift and Alt) held, an output choice goes to the other selected channels of the
// same width; with no output channel behind the chosen bus, Shift alone gives them the same bus.
TEST_F(ChannelRoutingReactionsTest, aShiftEditCopiesTheOutputToTheSelectedChannelsOfTheSameWidth) {
    // Nothing hands this controller to the channels. They find its modifiers by themselves, so it
    // has to be alive during every edit below.
    UController controller;
    PluxOpBus* group = addBus("Group", PLUXBusValue::kBusGroup);
    // The casts give both entries the same type, which a braced list in a range-based for needs.
    for (const int32 modifiers :
         {int32(UController::kShift), int32(UController::kShift | UController::kAlt)}) {
        SCOPED_TRACE(modifiers);
        auto make = [&](const char8* name, int32 width, bool selected) {
            auto* channel = adopt(new WiredChannel(PLUXChannel::kKindAudio, PLUXBusValue::kKindAudioInput,
                                                   PLUXBusValue::kKindAudioOutput, ChannelSetup{}, name));
            channel->getStreamCountValue()->setValue(width);
            PMixerChannel::setChannelSelected(channel, selected, true);
            return channel;
        };
        // The other three differ from the edited channel in one point at most: one has its width
        // and selection, one only another width, and one only lacks the selection. A copy to the
        // wrong channel therefore tells which condition failed.
        PLUXChannel* edited = make("Edited", 2, true);
        PLUXChannel* sameWidth = make("Same", 2, true);
        PLUXChannel* otherWidth = make("Mono", 1, true);
        PLUXChannel* unselected = make("Unselected", 2, false);
        root->applyPendingResumes();

        // Set last, after the channels are ready, and again in each round, because the edit on the
        // next line uses the modifiers up and leaves them at 0.
        controller.setModifiers(modifiers);
        edited->getOutputBusValue()->setValueWith(group->getBusId(), true);
        EXPECT_EQ(controller.getModifiers(), 0) << "the copies do not copy again";
        EXPECT_EQ(edited->getOutputBusOperator(), group);
        EXPECT_EQ(sameWidth->getOutputBusOperator(), group);
        EXPECT_EQ(sameWidth->getOutputBusValue()->getValue(), group->getBusId());
        EXPECT_NE(otherWidth->getOutputBusOperator(), group);
        EXPECT_NE(unselected->getOutputBusOperator(), group);
        // Without this the selected channels of the first round would still be in the mixer and
        // would take part in the copy of the second.
        for (PLUXChannel* channel : {edited, sameWidth, otherWidth, unselected})
            mixer->removeChannel(channel);
        root->applyPendingResumes();
    }
    // Without modifiers nothing is copied.
    auto* first = adopt(new WiredChannel(PLUXChannel::kKindAudio, PLUXBusValue::kKindAudioInput,
                                         PLUXBusValue::kKindAudioOutput, ChannelSetup{}, "First"));
    auto* second = adopt(new WiredChannel(PLUXChannel::kKindAudio, PLUXBusValue::kKindAudioInput,
                                          PLUXBusValue::kKindAudioOutput, ChannelSetup{}, "Second"));
    PMixerChannel::setChannelSelected(first, true, true);
    PMixerChannel::setChannelSelected(second, true, true);
    // Both channels are selected and built alike, so the missing keys are the only reason why the
    // second one is left out.
    controller.setModifiers(0);
    first->getOutputBusValue()->setValueWith(group->getBusId(), true);
    EXPECT_NE(second->getOutputBusOperator(), group);
}

// With Shift alone an input choice walks on through the input channels: each following selected
// channel of the same width takes the bus of the next input channel, wrapping at the last; with
// Shift and Alt they all take the same bus. Input and output channels and other widths are left.
TEST_F(ChannelRoutingReactionsTest, aShiftEditOfTheInputWalksOnThroughTheInputChannels) {
    UController controller;
    PluxOpBus* recorders[3] = {addBus("Rec 1", PLUXBusValue::kBusInputRecorder),
                               addBus("Rec 2", PLUXBusValue::kBusInputRecorder),
                               addBus("Rec 3", PLUXBusValue::kBusInputRecorder)};
    struct Case {
        const char* what;
        int32 modifiers;
        int32 chosen;       // the recorder the edited channel takes
        int32 followers[3]; // the recorders the three selected followers take, in mixer order
    };
    // With Shift, follower k, counted from 0, takes recorder (chosen + 1 + k) modulo 3. From 0
    // that gives 1, 2, 0; from 2 it gives 0, 1, 2. With Alt added there is no step, so a choice of
    // 1 gives 1 for each.
    const Case cases[] = {
        {"Shift from the first", UController::kShift, 0, {1, 2, 0}},
        {"Shift from the last wraps", UController::kShift, 2, {0, 1, 2}},
        {"Shift and Alt", UController::kShift | UController::kAlt, 1, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<PLUXChannel*> made;
        for (int32 i = 0; i < 3; ++i) {
            const std::string name = "In " + std::to_string(i + 1);
            auto* input = adopt(new WiredChannel(PLUXChannel::kKindInput, PLUXBusValue::kKindNothing,
                                                 PLUXBusValue::kKindNothing, ChannelSetup{}, name.c_str()));
            // The walk goes over input channels, not buses. Each input channel feeds its recorder
            // through its output, and that recorder is what an audio channel then takes as its
            // input. Creating them in order makes the walk run from recorder 0 to 2.
            input->setOutputBusOperator(recorders[i]);
            // Selected like the rest, so it is their kind that keeps the input channels out of the
            // copy.
            PMixerChannel::setChannelSelected(input, true, true);
            made.push_back(input);
        }
        auto make = [&](const char8* name, int32 width) {
            auto* channel = adopt(new WiredChannel(PLUXChannel::kKindAudio, PLUXBusValue::kKindAudioInput,
                                                   PLUXBusValue::kKindAudioOutput, ChannelSetup{}, name));
            channel->getStreamCountValue()->setValue(width);
            PMixerChannel::setChannelSelected(channel, true, true);
            made.push_back(channel);
            return channel;
        };
        PLUXChannel* edited = make("Edited", 2);
        make("First", 2);
        // Placed between two followers on purpose: a skipped channel must not use up a step. With
        // Shift from recorder 0, First takes 1 and Second must take 2; if Mono counted, Second
        // would get 0.
        PLUXChannel* mono = make("Mono", 1);
        make("Second", 2);
        make("Third", 2);
        root->applyPendingResumes();

        controller.setModifiers(c.modifiers);
        edited->getInputBusValue()->setValueWith(recorders[c.chosen]->getBusId(), true);
        EXPECT_EQ(edited->getInputBusOperator(), recorders[c.chosen]);
        EXPECT_EQ(mono->getInputBusOperator(), nullptr) << "another width";
        int32 follower = 0;
        // Runs in mixer order until getChannel returns null behind the last channel. The follower
        // index advances only for channels that should have received a copy, so it matches the
        // positions in c.followers.
        for (int32 i = 0; PLUXChannel* channel = mixer->getChannel(i); ++i) {
            if (channel == edited || channel == mono) continue;
            if (channel->getKind() == PLUXChannel::kKindInput) {
                EXPECT_EQ(channel->getInputBusOperator(), nullptr) << "input channels are left";
                continue;
            }
            // Keeps the index inside the three-element table; an extra channel in the mixer ends
            // the test here instead of reading past it.
            ASSERT_LT(follower, 3);
            SCOPED_TRACE(follower);
            EXPECT_EQ(channel->getInputBusOperator(), recorders[c.followers[follower]]);
            EXPECT_EQ(channel->getInputBusValue()->getValue(), recorders[c.followers[follower]]->getBusId());
            ++follower;
        }
        // Shows that all three followers were reached, since the loop by itself would also pass
        // with fewer.
        EXPECT_EQ(follower, 3);
        // The input channels go as well. Left in place, they would lengthen the next row's walk
        // from three inputs to six, and it would wrap somewhere else.
        for (PLUXChannel* channel : made) mixer->removeChannel(channel);
        root->applyPendingResumes();
    }
}

// A channel that, when its output is installed, finds the Shift key reported as held again, as a
// UI that reads the keys afresh would report it.
class ShiftHeldChannel : public WiredChannel {
public:
    // Keeps only a reference to the controller, so the controller must outlive each install made
    // while holdShift is true.
    ShiftHeldChannel(const char8* name, UController& controller)
        : WiredChannel(PLUXChannel::kKindAudio, PLUXBusValue::kKindAudioInput, PLUXBusValue::kKindAudioOutput,
                       ChannelSetup{}, name),
          controller(controller) {}
    // The bus is installed first and Shift is pressed again afterwards, so whatever the edit does
    // after this install finds the key held, although the modifiers had been cleared.
    void setOutputBusOperator(PluxOpBus* bus) override {
        ++installs;
        WiredChannel::setOutputBusOperator(bus);
        // Bounded, so that a copy that copies again ends instead of overflowing the stack.
        if (holdShift && installs < 20) controller.setModifiers(UController::kShift);
    }
    UController& controller;
    // Turned off before the controller goes out of scope, so a later install no longer touches it.
    bool holdShift = true;
    // Counts each install, including those outside the edit under test, so the test compares
    // differences and not totals.
    int32 installs = 0;
};

// A copy never starts another copy, even when the keys are still reported held while it runs.
TEST_F(ChannelRoutingReactionsTest, aShiftCopyNeverCopiesAgain) {
    UController controller;
    PluxOpBus* group = addBus("Group", PLUXBusValue::kBusGroup);
    ShiftHeldChannel* channels[] = {adopt(new ShiftHeldChannel("Edited", controller)),
                                    adopt(new ShiftHeldChannel("First", controller)),
                                    adopt(new ShiftHeldChannel("Second", controller))};
    // Installs made while the channels were being added must not count, so each channel's reading
    // is kept as its own baseline.
    int32 before[3] = {};
    for (int32 i = 0; i < 3; ++i) {
        channels[i]->getStreamCountValue()->setValue(2);
        PMixerChannel::setChannelSelected(channels[i], true, true);
        before[i] = channels[i]->installs;
    }
    root->applyPendingResumes();

    controller.setModifiers(UController::kShift);
    // Installing on the first channel presses Shift again, and so does each copy. Every channel
    // must still gain exactly one install; if copies started copies of their own, the counts would
    // climb until the bound stops them.
    channels[0]->getOutputBusValue()->setValueWith(group->getBusId(), true);
    for (int32 i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(channels[i]->installs - before[i], 1) << "each channel installs the bus once";
        EXPECT_EQ(channels[i]->getOutputBusOperator(), group);
    }
    // The controller goes with this scope; the channels stay with the mixer.
    for (ShiftHeldChannel* channel : channels) channel->holdShift = false;
    // Cleared after holdShift is off, so no install can press Shift again and the keys are left
    // released.
    controller.setModifiers(0);
    expectEngineResumed();
}

} // namespace
