// A channel's place in the routing: the arrangements it answers, the busses it accepts as output
// and as recorder input, dropping channels and bus descriptors onto it, the channels connected to
// it, what it describes of its input, and the stored bus record it reads.
#include "sequencer/audio/graph/busses/pluxophalyxinputbus.h"
#include "sequencer/audio/graph/busses/pluxophalyxoutputbus.h"
#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "sequencer/audio/graph/disk/pluxoprecorder.h"
#include "sequencer/audio/graph/disk/pluxoptrack.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/engine/routing/pluxbusdescriptor.h"
#include "sequencer/mixer/slots/asendslot.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/window/core/imainloop.h"
#include "tests/mixer/engine/busarrangementrecord.h"
#include "tests/mixer/engine/channelwiringtesting.h"

#include <string>
#include <vector>

namespace {

// Builds channels and busses on a test mixer and checks how a channel's routing reacts to being
// wired, dropped on and asked about. The tests on WiringTest make their own channel and hand it
// busses directly, while those on ChannelRouting start from the small mixer its SetUp wires and go
// largely through the interfaces a channel answers. Channels are linked by shared busses: one
// feeds another when its output bus or a send's target is the other's input bus. The drop loops
// put the routing values back after each row, and what a test attaches, such as children and send
// targets, is detached before the fixture goes down.
constexpr tresult kInvalid = kInvalidArgument;

ASpeakerArrangement channels(int32 count) {
    return ASpeakerArrangement::ofChannels(count);
}

//------------------------------------------------------------------------------------------------
// Arrangements

using ChannelBusses = WiringTest;

TEST_F(ChannelBusses, withoutBussesTheArrangementsAreTheOneEmptyArrangement) {
    auto* channel = adopt(new WiredChannel(PLUXChannel::kKindGroup, PLUXBusValue::kKindGroupInput,
                                           PLUXBusValue::kKindGroupOutput));
    // Kept as a reference, because the checks below compare addresses as well as contents. A
    // getter that returned a fresh or copied empty arrangement would pass the type and speaker
    // checks and fail the address ones.
    const ASpeakerArrangement& first = channel->getInputArrangement();
    EXPECT_EQ(first.getType(), ASpeakerArrangement::kNoType);
    EXPECT_EQ(first.getSpeakerCount(), 0);
    EXPECT_EQ(&channel->getInputArrangement(), &first) << "the same object on every call";
    EXPECT_EQ(&channel->getOutputArrangement(), &first) << "no output bus: the input arrangement";
}

TEST_F(ChannelBusses, theArrangementsArePinZeroOfTheInstalledBusses) {
    auto* channel = adopt(new WiredChannel(PLUXChannel::kKindGroup, PLUXBusValue::kKindGroupInput,
                                           PLUXBusValue::kKindGroupOutput));
    // The widths differ on purpose: 6 on the input and 2 on the output show which bus an answer
    // came from. With equal widths, the fallback of the output arrangement to the input one could
    // not be told from the output bus's own answer.
    PluxOpBus* in = addBus("Group In", PLUXBusValue::kBusGroup, 6);
    PluxOpBus* out = addBus("Out", PLUXBusValue::kBusOutput, 2);
    channel->setInputBusOperator(in);
    EXPECT_EQ(channel->getInputArrangement(), channels(6));
    EXPECT_EQ(channel->getOutputArrangement(), channels(6)) << "no output bus yet";
    channel->setOutputBusOperator(out);
    EXPECT_EQ(channel->getOutputArrangement(), channels(2));
    EXPECT_EQ(channel->getBusOperator(PLUXChannel::kInputBusKind), in);
    EXPECT_EQ(channel->getBusOperator(PLUXChannel::kOutputBusKind), out);
    // A number that is neither the input nor the output kind answers null, not one of the two
    // installed busses.
    EXPECT_EQ(channel->getBusOperator(9), nullptr);
    // The stream count follows the input bus: it stays 6 although the output bus installed last
    // has 2 channels.
    EXPECT_EQ(channel->getStreamCountValue()->getValue(), 6);
    // Null takes a bus out again. Both ends are emptied before the engine check, so that check
    // also covers the suspending and resuming done for the removals.
    channel->setInputBusOperator(nullptr);
    channel->setOutputBusOperator(nullptr);
    expectEngineResumed();
}

TEST_F(ChannelBusses, aNewInputArrangementReachesTheBusTheStreamCountAndTheMonitoringRebuild) {
    auto* channel = adopt(new WiredChannel(PLUXChannel::kKindGroup, PLUXBusValue::kKindGroupInput,
                                           PLUXBusValue::kKindGroupOutput));
    PluxOpBus* in = addBus("Group In", PLUXBusValue::kBusGroup, 2);
    channel->setInputBusOperator(in);
    // The idle pass carries out what is pending, the monitoring rebuild among it.
    FMessage idle(IMainLoop::kIdleMessage);
    mixer->handleMessage(&idle);
    expectEngineResumed();
    // The bit has to be clear here, or the two checks of it further down would prove nothing: it
    // could still be set from installing the bus.
    ASSERT_EQ(mixer->getPendingWork() & PLUXMixerDevice::kRebuildDirectMonitoring, 0u);

    // The type the bus has already: nothing happens.
    channel->setInputArrangement(in->getOutputArrangement(0)->getType());
    EXPECT_EQ(mixer->getPendingWork() & PLUXMixerDevice::kRebuildDirectMonitoring, 0u);
    EXPECT_EQ(channel->getInputBusOperator(), in);

    const ASpeakerArrangement mono = channels(1);
    // The setter takes an arrangement type, not the arrangement itself. Going from 2 channels to 1
    // is a real change, so it reaches both sides of pin 0 of the bus, the process channel and the
    // stream count, unlike the call above with the type already in place.
    channel->setInputArrangement(mono.getType());
    EXPECT_EQ(*in->getInputArrangement(0), mono);
    EXPECT_EQ(*in->getOutputArrangement(0), mono);
    EXPECT_EQ(channel->getInputBusOperator(), in) << "installed again, not dropped";
    // The process channel holds the input bus as well. If the channel put the bus back only on its
    // own side, the check before this one would pass and this one would fail.
    EXPECT_EQ(channel->getProcessChannel()->getInputBusOperator(), in);
    EXPECT_EQ(channel->getStreamCountValue()->getValue(), 1);
    // Only the request is made at once; the rebuild waits as a pending bit for an idle pass like
    // the one sent above.
    EXPECT_NE(mixer->getPendingWork() & PLUXMixerDevice::kRebuildDirectMonitoring, 0u);
    expectEngineResumed();
    channel->setInputBusOperator(nullptr);
}

//------------------------------------------------------------------------------------------------
// Bus checks

TEST_F(ChannelBusses, outputAndRecorderInputChecksRefuseTheWrongKindsAndFeedback) {
    auto* channel = adopt(new WiredChannel(PLUXChannel::kKindAudio, PLUXBusValue::kKindAudioInput,
                                           PLUXBusValue::kKindAudioOutput));
    auto* other = adopt(new WiredChannel(PLUXChannel::kKindGroup, PLUXBusValue::kKindGroupInput,
                                         PLUXBusValue::kKindGroupOutput));
    // Each SharedPtr takes over the reference the new operator was created with. The busses
    // therefore live until the end of the test, whatever the process channels do with the children
    // added below.
    auto plain = SharedPtr<PluxOpBus>::adopt(new PluxOpBus(String("Plain"), PLUXBusValue::kBusGroup));
    auto deviceIn = SharedPtr<PluxOpBus>::adopt(new PluxOpHalyxInputBus(String("Device In")));
    auto deviceOut = SharedPtr<PluxOpBus>::adopt(new PluxOpHalyxOutputBus(String("Device Out")));
    auto recorder = SharedPtr<PluxOpBus>::adopt(new PluxOpRecorder(String("Recorder")));
    // Busses inside a channel's own processing, and inside another's.
    auto ownBus = SharedPtr<PluxOpBus>::adopt(new PluxOpBus(String("Own"), PLUXBusValue::kBusGroup));
    auto ownRecorder = SharedPtr<PluxOpBus>::adopt(new PluxOpRecorder(String("Own Recorder")));
    auto otherRecorder = SharedPtr<PluxOpBus>::adopt(new PluxOpRecorder(String("Other Recorder")));
    auto otherBus = SharedPtr<PluxOpBus>::adopt(new PluxOpBus(String("Other"), PLUXBusValue::kBusGroup));
    // Being a child of the process channel is what makes a bus the channel's own. The same two
    // types are put into both channels, so a refusal for the first and a yes for the second can
    // come only from where the bus sits, not from its type.
    channel->getProcessChannel()->addChild(ownBus.get());
    channel->getProcessChannel()->addChild(ownRecorder.get());
    other->getProcessChannel()->addChild(otherBus.get());
    other->getProcessChannel()->addChild(otherRecorder.get());

    struct Case {
        const char* what;
        PluxOpBus* bus;
        bool asOutput, asRecorderInput;
    };
    // Two rules combine here. As output the channel takes null or a bus that is no device bus, no
    // recorder and not inside its own processing; as recorder input it takes null or a recorder
    // outside its own processing. So the own recorder gives false and false, while the other
    // channel's recorder gives false and true. Null passes both, since choosing no bus is allowed.
    const Case cases[] = {
        {"none", nullptr, true, true},
        {"a plain bus", plain.get(), true, false},
        {"a device input bus", deviceIn.get(), false, false},
        {"a device output bus", deviceOut.get(), false, false},
        {"a recorder bus", recorder.get(), false, true},
        {"a bus of its own processing", ownBus.get(), false, false},
        {"a recorder of its own processing", ownRecorder.get(), false, false},
        {"a bus of another channel", otherBus.get(), true, false},
        {"a recorder of another channel", otherRecorder.get(), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(channel->acceptsOutputBus(c.bus), c.asOutput);
        EXPECT_EQ(channel->acceptsRecorderInput(c.bus), c.asRecorderInput);
    }
    // The children leave their process channels while the SharedPtrs above still hold them, so the
    // removal works on living busses.
    channel->getProcessChannel()->removeChild(ownBus.get());
    channel->getProcessChannel()->removeChild(ownRecorder.get());
    other->getProcessChannel()->removeChild(otherBus.get());
    other->getProcessChannel()->removeChild(otherRecorder.get());
}

//------------------------------------------------------------------------------------------------
// Routing target and connections
//
// A small mixer: an input channel whose output is the recorder "Rec" (the audio channel records
// from it), an audio channel, a group channel on the group bus "Group", an FX channel on the FX
// bus "FX", and a channel that is connected to nothing.

class ChannelRouting : public WiringTest {
protected:
    // The base SetUp has to come first, since the mixer and root used below belong to the base
    // fixture.
    void SetUp() override {
        WiringTest::SetUp();
        // The arrangements are set before the bus goes into the collection. The creating reference
        // is given back right after addBus, so from then on the pointer kept in the fixture is a
        // borrowed one and relies on the collection to keep the recorder alive.
        recorder = new PluxOpRecorder(String("Rec"), PLUXBusValue::kBusInputRecorder);
        const ASpeakerArrangement stereo = channels(2);
        recorder->setArrangements(stereo, stereo);
        mixer->getBusCollection().addBus(recorder);
        recorder->release();
        groupBus = addBus("Group", PLUXBusValue::kBusGroup);
        fxBus = addBus("FX", PLUXBusValue::kBusFx);

        input = adopt(new WiredChannel(PLUXChannel::kKindInput, PLUXBusValue::kKindNothing,
                                       PLUXBusValue::kKindNothing, ChannelSetup{}, "In"));
        // The recorder is the link between the two channels: it is the input channel's output
        // here, and becomes the audio channel's input in the tests. Dropping the input channel
        // onto the audio channel therefore ends with the recorder's id in the audio channel's
        // input value.
        input->setOutputBusOperator(recorder);
        ChannelSetup withSend;
        // One send for the audio and the group channel each, which sendOf() relies on when it
        // takes slot 0.
        withSend.sendCount = 1;
        audio = adopt(new WiredChannel(PLUXChannel::kKindAudio, PLUXBusValue::kKindAudioInput,
                                       PLUXBusValue::kKindAudioOutput, withSend, "Audio"));
        // The audio channel's track operator gives its routing values the stereo width.
        auto* track = new PluxOpTrack(String("Track"), nullptr, nullptr);
        track->setArrangements(stereo, stereo);
        audio->setSourceOperator(track);
        group = adopt(new WiredChannel(PLUXChannel::kKindGroup, PLUXBusValue::kKindGroupInput,
                                       PLUXBusValue::kKindGroupOutput, withSend, "Group Channel"));
        group->setInputBusOperator(groupBus);
        fx = adopt(new WiredChannel(PLUXChannel::kKindFx, PLUXBusValue::kKindFxInput,
                                    PLUXBusValue::kKindFxOutput, ChannelSetup{}, "FX Channel"));
        fx->setInputBusOperator(fxBus);
        loner = adopt(new WiredChannel(PLUXChannel::kKindGroup, PLUXBusValue::kKindGroupInput,
                                       PLUXBusValue::kKindGroupOutput, ChannelSetup{}, "Loner"));
        root->applyPendingResumes();
    }
    void TearDown() override {
        // Both ends are cleared on all five channels, also where no bus was ever set, so a test
        // may leave its busses installed. Send targets are not covered: the tests that set one
        // clear it themselves. This has to happen before the base fixture takes the mixer down.
        for (PLUXChannel* channel : {input, audio, group, fx, loner}) {
            channel->setInputBusOperator(nullptr);
            channel->setOutputBusOperator(nullptr);
        }
        WiringTest::TearDown();
    }

    // The channel's IRoutingTarget, as a drop target sees it.
    static IRoutingTarget* targetOf(PLUXChannel* channel) {
        // The reference queryInterface hands out is released at once, so the returned pointer is
        // borrowed and good only while the channel lives. That suits the callers, which use it
        // within one expression. The check is an EXPECT because a fatal ASSERT cannot be used in a
        // function that returns a value.
        void* target = nullptr;
        EXPECT_EQ(channel->queryInterface(IRoutingTarget::iid, &target), kResultOk);
        auto* routing = static_cast<IRoutingTarget*>(target);
        routing->release();
        return routing;
    }
    // connect() and isConnected() take a channel and a bus descriptor through the same parameter,
    // so the channel is passed as a plain FUnknown.
    static FUnknown* unknownOf(PLUXChannel* channel) { return targetOf(channel); }

    ASendSlot* sendOf(PLUXChannel* channel) {
        // The cast is unchecked. SetUp asks for a send on the audio and the group channel, and the
        // tests call this for those two only.
        return static_cast<ASendSlot*>(channel->getSendFolder()->getSlot(0));
    }

public:
    // Public, so that the tables can name them.
    PluxOpRecorder* recorder = nullptr;
    PluxOpBus* groupBus = nullptr;
    PluxOpBus* fxBus = nullptr;
    WiredChannel* input = nullptr;
    WiredChannel* audio = nullptr;
    WiredChannel* group = nullptr;
    WiredChannel* fx = nullptr;
    WiredChannel* loner = nullptr;
};

TEST_F(ChannelRouting, droppingAChannelRoutesTheDropTargetThroughItsRoutingValues) {
    struct Case {
        const char* what;
        // Rows name fixture fields by pointer to member, resolved with this->* in the loop. A test
        // class derives from the fixture, and C++ does not let it form such a pointer through the
        // name ChannelRouting if the field is protected.
        WiredChannel* ChannelRouting::*target;
        WiredChannel* ChannelRouting::*dropped;
        // 0 means a routing value was changed and 1 that no route was found; a channel dropped on
        // itself is the separate error kInvalid.
        int32 result;
        int32 expectedOutput; // the target's output value after the drop (-1: unchanged)
        int32 expectedInput;  // the target's input value after the drop (-1: unchanged)
    };
    const int32 group_ = groupBus->getBusId();
    const int32 rec_ = recorder->getBusId();
    // The direction follows from the busses on each side. The group's input bus is one the audio
    // channel can output to, so the output value becomes the group bus's id and the input value
    // stays. The input channel has no input bus but outputs to the recorder, so the audio
    // channel's input value becomes the recorder's id. The loner has no bus at either end, which
    // leaves nothing to route and gives 1.
    const Case cases[] = {
        {"the audio channel onto itself", &ChannelRouting::audio, &ChannelRouting::audio, kInvalid, -1, -1},
        {"the group onto the audio channel: the audio channel feeds the group", &ChannelRouting::audio,
         &ChannelRouting::group, 0, group_, -1},
        {"the input channel onto the audio channel: the input feeds the audio channel",
         &ChannelRouting::audio, &ChannelRouting::input, 0, -1, rec_},
        {"the group onto itself", &ChannelRouting::group, &ChannelRouting::group, kInvalid, -1, -1},
        {"a channel with no bus onto the group", &ChannelRouting::group, &ChannelRouting::loner, 1, -1, -1},
        {"the group onto the input channel, which routes nothing", &ChannelRouting::input,
         &ChannelRouting::group, 1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WiredChannel* target = this->*c.target;
        WiredChannel* dropped = this->*c.dropped;
        const int32 outputBefore = target->getOutputBusValue()->getValue();
        const int32 inputBefore = target->getInputBusValue()->getValue();
        EXPECT_EQ(targetOf(target)->connect(unknownOf(dropped)), c.result);
        EXPECT_EQ(target->getOutputBusValue()->getValue(),
                  c.expectedOutput < 0 ? outputBefore : c.expectedOutput);
        EXPECT_EQ(target->getInputBusValue()->getValue(),
                  c.expectedInput < 0 ? inputBefore : c.expectedInput);
        // Put back so that the next row starts from the wiring of SetUp. Without this the audio
        // channel would still feed the group when the input channel is dropped on it, and the rows
        // would depend on their order.
        target->getOutputBusValue()->setValue(outputBefore);
        target->getInputBusValue()->setValue(inputBefore);
    }
}

TEST_F(ChannelRouting, aDropThatWouldCloseALoopChangesNothing) {
    // The loner takes its input from a bus inside the audio channel's own processing: the audio
    // channel's output may not go there.
    PluxOpBus* inside = addBus("Inside", PLUXBusValue::kBusGroup);
    audio->getProcessChannel()->addChild(inside);
    loner->setInputBusOperator(inside);
    const int32 before = audio->getOutputBusValue()->getValue();
    // The answer comes from the bus's place: the bus is a child of the audio channel's process
    // channel, so feeding it would lead the signal back into the channel. The group bus, of the
    // same kind but outside, is offered.
    EXPECT_FALSE(audio->offersBusChoice(audio->getOutputBusValue(), inside->getBusId()));
    EXPECT_TRUE(audio->offersBusChoice(audio->getOutputBusValue(), groupBus->getBusId()));
    // The loner's only bus is the one inside the audio channel, and it has no output bus that
    // could feed the audio channel instead. With its one candidate refused, the drop reports 1 and
    // leaves the output value as it was.
    EXPECT_EQ(targetOf(audio)->connect(unknownOf(loner)), 1);
    EXPECT_EQ(audio->getOutputBusValue()->getValue(), before);

    // The menu marks the looping bus (its entry disabled), not the one the channel may feed.
    auto menu = SharedPtr<UMenu>::adopt(new UMenu);
    audio->getOutputBusValue()->fillMenu(menu.get(), -1, true);
    int32 insideLeaf = -1, groupLeaf = -1;
    for (int32 i = 0; i < menu->countLeaves(); ++i) {
        // A leaf's tag is the bus id, but isBusChoiceMarked() takes the leaf's position in the
        // menu, so the ids are turned into positions first.
        if (menu->getLeaf(i)->getTag() == inside->getBusId()) insideLeaf = i;
        if (menu->getLeaf(i)->getTag() == groupBus->getBusId()) groupLeaf = i;
    }
    // Fatal on purpose: with a bus missing from the menu its position would still be -1, and the
    // checks on the marks would say nothing about it.
    ASSERT_GE(insideLeaf, 0);
    ASSERT_GE(groupLeaf, 0);
    EXPECT_TRUE(audio->isBusChoiceMarked(audio->getOutputBusValue(), insideLeaf));
    EXPECT_FALSE(audio->isBusChoiceMarked(audio->getOutputBusValue(), groupLeaf));
    // The leaf count is one past the last valid position and answers false.
    EXPECT_FALSE(audio->isBusChoiceMarked(audio->getOutputBusValue(), menu->countLeaves()));
    // The loner lets go of the bus before it leaves the audio channel's processing, undoing the
    // two steps in reverse order.
    loner->setInputBusOperator(nullptr);
    audio->getProcessChannel()->removeChild(inside);
    expectEngineResumed();
}

TEST_F(ChannelRouting, droppingABusDescriptorPrefersTheInputAndNeedsABus) {
    struct Case {
        const char* what;
        int32 id;
        int32 result;
        int32 expectedOutput, expectedInput; // -1: unchanged
    };
    // A descriptor is matched by its bus id alone. The recorder's id fits the audio channel's
    // input value and the group's id fits its output value, so one of the two changes and the
    // other stays. Id 0 stands for no bus, and an id without a bus behind it gives the same 1.
    const Case cases[] = {
        {"the recorder: the input takes it", recorder->getBusId(), 0, -1, recorder->getBusId()},
        {"the group bus: only the output offers it", groupBus->getBusId(), 0, groupBus->getBusId(), -1},
        {"no bus", 0, 1, -1, -1},
        {"an id no bus has", 987654, 1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto descriptor = SharedPtr<Plux::BusDescriptor>::adopt(new Plux::BusDescriptor);
        descriptor->id = c.id;
        const int32 outputBefore = audio->getOutputBusValue()->getValue();
        const int32 inputBefore = audio->getInputBusValue()->getValue();
        EXPECT_EQ(targetOf(audio)->connect(static_cast<Plux::IBusDescriptor*>(descriptor.get())), c.result);
        EXPECT_EQ(audio->getOutputBusValue()->getValue(),
                  c.expectedOutput < 0 ? outputBefore : c.expectedOutput);
        EXPECT_EQ(audio->getInputBusValue()->getValue(), c.expectedInput < 0 ? inputBefore : c.expectedInput);
        audio->getOutputBusValue()->setValue(outputBefore);
        audio->getInputBusValue()->setValue(inputBefore);
    }
    // A null drop counts as nothing to route, not as the kInvalid that a channel dropped on itself
    // gets.
    EXPECT_EQ(targetOf(audio)->connect(nullptr), 1);
}

TEST_F(ChannelRouting, isConnectedAnswersDirectConnectionsBothWaysAndThroughSends) {
    // Together with SetUp this makes one chain: the input channel through the recorder to the
    // audio channel, through the group bus to the group, and through the group's send to the FX
    // channel.
    audio->setInputBusOperator(recorder);
    audio->setOutputBusOperator(groupBus);
    // The group sends to the FX channel.
    ASSERT_TRUE(sendOf(group)->setTargetBus(fxBus));
    expectEngineResumed();

    struct Case {
        const char* what;
        WiredChannel* ChannelRouting::*channel;
        WiredChannel* ChannelRouting::*other;
        bool connected;
    };
    // The answer covers one step along the chain, in either direction. Input and audio share the
    // recorder and audio and group share the group bus, so both pairs are true whichever side is
    // asked; input and group have the audio channel between them and are false. A channel is not
    // connected to itself.
    const Case cases[] = {
        {"audio feeds the group", &ChannelRouting::audio, &ChannelRouting::group, true},
        {"the group is fed by audio", &ChannelRouting::group, &ChannelRouting::audio, true},
        {"the input feeds audio", &ChannelRouting::audio, &ChannelRouting::input, true},
        {"audio is fed by the input", &ChannelRouting::input, &ChannelRouting::audio, true},
        {"the FX channel through the group's send", &ChannelRouting::fx, &ChannelRouting::group, true},
        {"the channel itself", &ChannelRouting::audio, &ChannelRouting::audio, false},
        {"an unrelated channel", &ChannelRouting::audio, &ChannelRouting::loner, false},
        {"the input and the group are two steps apart", &ChannelRouting::input, &ChannelRouting::group,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(targetOf(this->*c.channel)->isConnected(unknownOf(this->*c.other)), c.connected);
    }

    struct BusCase {
        const char* what;
        int32 id;
        bool connected;
    };
    // For a descriptor the ids of the channel's two own busses count. The FX bus is further down
    // the chain, behind the group's send, so the audio channel is not connected to it.
    const BusCase busses[] = {
        {"its input bus", recorder->getBusId(), true},
        {"its output bus", groupBus->getBusId(), true},
        {"another bus", fxBus->getBusId(), false},
        {"no bus", 0, false},
    };
    for (const BusCase& c : busses) {
        SCOPED_TRACE(c.what);
        auto descriptor = SharedPtr<Plux::BusDescriptor>::adopt(new Plux::BusDescriptor);
        descriptor->id = c.id;
        EXPECT_EQ(targetOf(audio)->isConnected(static_cast<Plux::IBusDescriptor*>(descriptor.get())),
                  c.connected);
    }
    // TearDown does not clear sends, so the target is taken off here while the FX bus is still
    // there.
    sendOf(group)->setTargetBus(nullptr);
}

TEST_F(ChannelRouting, collectConnectedChannelsAddsWhatTheFlagsAskAndCountsIt) {
    audio->setInputBusOperator(recorder);
    audio->setOutputBusOperator(groupBus);
    // The audio channel sends to the FX channel's bus; the group sends to nothing.
    ASSERT_TRUE(sendOf(audio)->setTargetBus(fxBus));
    expectEngineResumed();

    struct Case {
        const char* what;
        // The flags combine as bits. kThroughSends adds to a direction and widens it from the main
        // busses to the sends.
        int32 flags;
        std::vector<PLUXChannel*> expected;
    };
    // The lists are compared in order: upstream comes before downstream, and a channel on the
    // output bus comes before one reached by a send. Without kThroughSends the FX channel is
    // missing from the downstream list although the send to it is set.
    const std::vector<Case> cases = {
        {"nothing asked", 0, {}},
        {"upstream", PLUXChannel::kUpstream, {input}},
        {"downstream", PLUXChannel::kDownstream, {group}},
        {"both", PLUXChannel::kUpstream | PLUXChannel::kDownstream, {input, group}},
        {"downstream through sends", PLUXChannel::kDownstream | PLUXChannel::kThroughSends, {group, fx}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<PLUXChannel*> list;
        EXPECT_EQ(audio->collectConnectedChannels(list, c.flags), static_cast<int32>(c.expected.size()));
        EXPECT_EQ(list, c.expected);
    }

    // The FX channel's upstream through sends is the audio channel.
    std::vector<PLUXChannel*> list;
    EXPECT_EQ(fx->collectConnectedChannels(list, PLUXChannel::kUpstream | PLUXChannel::kThroughSends), 1);
    EXPECT_EQ(list, std::vector<PLUXChannel*>{audio});
    // An already listed channel is not added again through a send.
    list = {fx};
    // The result is the number of channels added, not the length of the list. The list starts with
    // the FX channel, the group is appended and the send's target is skipped as already present,
    // so the call returns 1 while the list holds 2.
    EXPECT_EQ(audio->collectConnectedChannels(list, PLUXChannel::kDownstream | PLUXChannel::kThroughSends),
              1);
    EXPECT_EQ(list, (std::vector<PLUXChannel*>{fx, group}));

    std::vector<PLUXChannel*> fed;
    // A null bus gives false and adds nothing; the same vector is used for the next call, whose
    // exact contents would show an entry left by this one. The recorder feeds the audio channel
    // alone, as the input channel has it as output, not as input.
    EXPECT_FALSE(audio->collectChannelsFedBy(nullptr, fed));
    EXPECT_TRUE(audio->collectChannelsFedBy(recorder, fed));
    EXPECT_EQ(fed, std::vector<PLUXChannel*>{audio});
    sendOf(audio)->setTargetBus(nullptr);
}

TEST_F(ChannelRouting, theInputIsDescribedByItsSpeakersAndTheBusId) {
    void* part = nullptr;
    // Fatal, since the pointer is used right below. This reference is kept for the whole test and
    // given back by the release near the end, unlike the borrowed pointers from targetOf().
    ASSERT_EQ(audio->queryInterface(IChannelInputSource::iid, &part), kResultOk);
    auto* source = static_cast<IChannelInputSource*>(part);
    EXPECT_EQ(source->describeInputTo(nullptr), kInvalid);

    auto descriptor = SharedPtr<Plux::BusDescriptor>::adopt(new Plux::BusDescriptor);
    // A mark set beforehand, so that an id left untouched can be told from one written as 0.
    // Without an input bus the call still succeeds, describing zero pins.
    descriptor->id = 55;
    EXPECT_EQ(source->describeInputTo(static_cast<Plux::IBusDescriptor*>(descriptor.get())), kResultOk);
    EXPECT_EQ(descriptor->getPinCount(), 0) << "no input bus: no speakers";
    EXPECT_EQ(descriptor->id, 55) << "no input bus: the id stays";

    audio->setInputBusOperator(recorder);
    EXPECT_EQ(source->describeInputTo(static_cast<Plux::IBusDescriptor*>(descriptor.get())), kResultOk);
    ASSERT_EQ(descriptor->getPinCount(), 2);
    // Each pin names its speaker as a bit, so joining them gives a mask that does not depend on
    // the order of the pins. It has to equal the mask of the recorder's own input arrangement.
    uint64 mask = 0;
    for (int32 i = 0; i < descriptor->getPinCount(); ++i) mask |= descriptor->getPinSpeaker(i);
    EXPECT_EQ(mask, recorder->getInputArrangement(0)->getPlugSpeakerMask());
    EXPECT_EQ(descriptor->id, recorder->getBusId());
    source->release();
    expectEngineResumed();
}

//------------------------------------------------------------------------------------------------
// The stored bus record

TEST_F(ChannelBusses, aStoredBusRecordGivesItsArrangementAndAnythingBrokenGivesNothing) {
    auto* channel = adopt(new WiredChannel(PLUXChannel::kKindInstrumentChannel, PLUXBusValue::kKindNothing,
                                           PLUXBusValue::kKindInstrumentOutput));
    StoredBusRecord stereo;
    // Two entries on each side make a stereo bus, which the loop tells from the mono arrangement
    // it starts with.
    stereo.input = stereo.output = {-1, -2};
    BusArrangementRecord good;
    good.bus = stereo;
    good.trailer = true;

    struct Case {
        const char* what;
        BusArrangementRecord record;
        bool read;
        bool takesArrangement;
    };
    // Changes a copy of the good record, so a row differs from the readable one only in what its
    // lambda sets.
    auto with = [&](auto change) {
        BusArrangementRecord record = good;
        change(record);
        return record;
    };
    // Reading the record and taking an arrangement from it are separate results. A record without
    // a bus is well formed, so it reads as true and leaves the arrangement alone; the broken ones
    // read as false and leave it alone too.
    const Case cases[] = {
        {"a record with a bus", good, true, true},
        {"a record without a bus", with([](BusArrangementRecord& r) { r.withBus = false; }), true, false},
        {"older than the chunked form", with([](BusArrangementRecord& r) { r.version = 0x5FFFFFFF; }), false,
         false},
        {"a block larger than the stream", with([](BusArrangementRecord& r) { r.forgedSize = 0x7FFFFFF0; }),
         false, false},
        {"a block smaller than the bus inside it", with([](BusArrangementRecord& r) { r.forgedSize = 12; }),
         false, false},
        {"cut inside the bus", with([](BusArrangementRecord& r) {
             // The trailer is left out as well, so that no further data follows the shortened bus.
             r.trailer = false;
             r.cut = 6;
         }),
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FMemoryStream stream;
        writeBusArrangementRecord(stream, c.record);
        // Starts as mono so that the speaker count shows what happened: 2 if the stored stereo
        // arrangement was taken, 1 if the caller's value was left untouched.
        ASpeakerArrangement arrangement = channels(1);
        CmBinaryArchive reader(&stream, false);
        EXPECT_EQ(channel->readBusArrangement(reader, arrangement), c.read);
        EXPECT_EQ(arrangement.getSpeakerCount(), c.takesArrangement ? 2 : 1);
        if (c.read && c.record.trailer) {
            int32 next = 0;
            // Read from the stream itself, not through the archive, to show where the channel left
            // the position. This also holds for the record without a bus, whose block has to be
            // passed over in full. After a failed read the position is not checked.
            EXPECT_TRUE(stream.readInt32(next));
            EXPECT_EQ(next, kBusArrangementTrailer) << "the reader continues after the block";
        }
    }
}

} // namespace
