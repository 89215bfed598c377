// The channel's engine wiring: installing bus operators (one resume per suspension, the change
// messages), the gain, mute and mixer-wide settings it pushes into the engine, bypassing all
// inserts, and the passes that derive the engine from the values: the state refresh after a load,
// the reset, and re-applying after an engine rebuild.
#include "sequencer/audio/graph/busses/pluxophalyxoutputbus.h"
#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "sequencer/audio/graph/disk/pluxoprecorder.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/mixer/engine/levels/pluxvolumevalue.h"
#include "sequencer/mixer/processors/pluxctrlpanner.h"
#include "sequencer/mixer/slots/apluginslot.h"
#include "sequencer/mixer/slots/asendslot.h"
#include "sequencer/mixer/studio/psolomanager.h"
#include "sequencer/model/project/imixerchannel.h"
#include "sequencer/plugins/device/pluxctrleffect.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/uintvalue.h"
#include "tests/mixer/engine/channelwiringtesting.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using ChannelWiring = WiringTest;

// Only the two rack sizes are set; the rest of the setup keeps its defaults. racks(4, 0) thus
// means four insert slots and no send slots.
ChannelSetup racks(int32 inserts, int32 sends) {
    ChannelSetup setup;
    setup.insertCount = inserts;
    setup.sendCount = sends;
    return setup;
}

// Returns a raw new object that the caller has to take over; the tests pass it straight to adopt.
WiredChannel* groupChannel(const ChannelSetup& setup = ChannelSetup{}) {
    return new WiredChannel(PLUXChannel::kKindGroup, PLUXBusValue::kKindGroupInput,
                            PLUXBusValue::kKindGroupOutput, setup);
}

//------------------------------------------------------------------------------------------------
// Operators

TEST_F(ChannelWiring, installingABusTellsTheChainAndTheDependentsAndResumesOnce) {
    auto* channel = adopt(groupChannel());
    PluxOpBus* in = addBus("In", PLUXBusValue::kBusGroup, 2);
    PluxOpBus* out = addBus("Out", PLUXBusValue::kBusOutput, 2);
    // Confirms the starting state after the busses were added, so that a failure of the same check
    // further down points to the two installs and not to the preparation.
    expectEngineResumed();
    MessageLog log(channel);

    channel->setInputBusOperator(in);
    channel->setOutputBusOperator(out);
    // The messages are counted only after delivery, because one still waiting in the queue would
    // be missed. Each count must be exactly 1, so a message sent twice fails just as a lost one
    // does.
    deliver();
    EXPECT_EQ(channel->getProcessChannel()->getInputBusOperator(), in);
    EXPECT_EQ(channel->getProcessChannel()->getOutputBusOperator(), out);
    EXPECT_EQ(log.count(1016), 1) << "input bus changed";
    EXPECT_EQ(log.count(1015), 1) << "output bus changed";
    // Both busses were added with 2 as their last argument, and the channel takes its stream count
    // and its speaker names from them: 2 and 2. Once both are taken off below, the stream count is
    // 0.
    EXPECT_EQ(channel->getStreamCountValue()->getValue(), 2);
    EXPECT_EQ(channel->getSpeakerNames().size(), 2u);
    expectEngineResumed();

    // The same bus again stays connected: the chain keeps it and the channel holds it once.
    const uint32 references = in->addRef() - 1;
    // addRef answers with the count including the reference just taken, so subtracting 1 gives the
    // count before the probe, and this release returns the probe. With three holders addRef gives
    // 4 and 3 is remembered.
    in->release();
    channel->setInputBusOperator(in);
    EXPECT_EQ(channel->getProcessChannel()->getInputBusOperator(), in);
    // Installing the same bus again must leave the count unchanged. Taking a new reference without
    // dropping the old one would read one higher here, and dropping one too many would read one
    // lower.
    EXPECT_EQ(in->addRef() - 1, references);
    in->release();
    expectEngineResumed();

    // Null is a valid argument and takes the bus off. The process channel must let go of it too,
    // or the chain would go on using a bus that the channel no longer has.
    channel->setInputBusOperator(nullptr);
    channel->setOutputBusOperator(nullptr);
    EXPECT_EQ(channel->getProcessChannel()->getInputBusOperator(), nullptr);
    EXPECT_EQ(channel->getProcessChannel()->getOutputBusOperator(), nullptr);
    EXPECT_EQ(channel->getStreamCountValue()->getValue(), 0);
    expectEngineResumed();
}

TEST_F(ChannelWiring, aGroupTakesItsSoloFromTheChannelsRoutedIntoIt) {
    auto* group = adopt(groupChannel());
    auto* source = adopt(groupChannel());
    PluxOpBus* groupBus = addBus("Group", PLUXBusValue::kBusGroup, 2);
    PluxOpBus* out = addBus("Out", PLUXBusValue::kBusOutput, 2);
    group->setInputBusOperator(groupBus);
    // getLinks may answer null, which counts as an empty list here. The lambda returns a copy, so
    // each check compares the links as they are at that moment.
    auto links = [&] {
        const PSoloClient::List* list = group->getLinks();
        return list ? *list : PSoloClient::List{};
    };
    // The link arises from the two channels sharing one bus: it is the input of the group and
    // becomes the output of the source. Nothing is called on the group itself.
    source->setOutputBusOperator(groupBus);
    EXPECT_EQ(links(), PSoloClient::List{source});
    // Another kind of bus links nothing, and leaving the group bus drops the link.
    source->setOutputBusOperator(out);
    EXPECT_TRUE(links().empty());
    // Links the source once more, so that the null in the next step has a link to remove; after
    // the output bus above there was none left.
    source->setOutputBusOperator(groupBus);
    source->setOutputBusOperator(nullptr);
    EXPECT_TRUE(links().empty());
    group->setInputBusOperator(nullptr);
    expectEngineResumed();
}

TEST_F(ChannelWiring, theEngineValuesReachTheProcessChannelAndTheRacks) {
    auto* channel = adopt(groupChannel(racks(2, 2)));
    PluxProcessChannel* unit = channel->getProcessChannel();
    // 0.25 has an exact float representation, and the gain is passed on unscaled, so the check can
    // ask for equality instead of nearness.
    channel->applyGain(0.25f);
    EXPECT_EQ(unit->getGain(), 0.25f);
    // Both directions are tried, so at least one round has to change what the engine held before
    // and a setter without effect cannot pass.
    for (bool on : {true, false}) {
        channel->setMutePreSendsInMute(on);
        EXPECT_EQ(unit->isMutingSplits(), on);
    }
    // One call on the channel has to reach three panners: the channel's own and the one in each of
    // the two send slots. The number arrives unchanged in all of them.
    for (int32 law : {0, 3, 4}) {
        SCOPED_TRACE(law);
        channel->setPanLaw(law);
        EXPECT_EQ(channel->getPanner()->getPanLaw(), law);
        for (int32 i = 0; i < 2; ++i) {
            auto* send = static_cast<ASendSlot*>(channel->getSendFolder()->getSlot(i));
            ASSERT_NE(send->getPanner(), nullptr);
            EXPECT_EQ(send->getPanner()->getPanLaw(), law);
        }
    }
}

TEST_F(ChannelWiring, aReWireChannelKeepsItsMixerIndex) {
    struct Case {
        int32 kind;
        int32 expected;
    };
    // Both channels are given 7. The group channel takes it over, while the ReWire channel
    // disregards the call and still answers 1.
    for (const Case& c : {Case{PLUXChannel::kKindGroup, 7}, Case{PLUXChannel::kKindReWire, 1}}) {
        SCOPED_TRACE(c.kind);
        // The SharedPtr takes over the reference from new and releases the channel at the end of
        // each round.
        auto channel = SharedPtr<WiredChannel>::adopt(
            new WiredChannel(c.kind, PLUXBusValue::kKindNothing, PLUXBusValue::kKindNothing));
        channel->setMixerIndex(7);
        EXPECT_EQ(channel->getMixerIndex(), c.expected);
    }
}

//------------------------------------------------------------------------------------------------
// Bypassing all inserts

TEST_F(ChannelWiring, bypassingAllInsertsRemembersTheSlotsOwnBypassAndGivesItBack) {
    // Bit i of the saved mask stands for insert slot i. Bypassing the rack records which slots
    // were bypassed on their own; ending it bypasses exactly the recorded slots and clears the
    // mask. With only slot 1 bypassed the mask is 0b0010.
    auto* channel = adopt(groupChannel(racks(4, 0)));
    ASlotFolder* inserts = channel->getInsertFolder();
    auto slot = [&](int32 i) { return static_cast<APluginSlot*>(inserts->getSlot(i)); };
    // All slots are switched on first, so their own bypass is the only thing in which they differ.
    for (int32 i = 0; i < 4; ++i) slot(i)->getOnValue()->setValue(1);
    slot(1)->setBypass(true);
    UValue* rackBypass = inserts->getParameterValue(ASlotFolder::kTagBypass);
    ASSERT_NE(rackBypass, nullptr);

    channel->bypassAllInserts(true);
    EXPECT_EQ(channel->getSavedBypassMask(), 0b0010u);
    EXPECT_EQ(rackBypass->getValue(), 1);
    // Twice without giving back: the mask only grows.
    channel->bypassAllInserts(true);
    // The rack is already bypassed at the second call, so further bits may be set by now. What
    // must survive is the bit of slot 1, and only that bit is compared.
    EXPECT_EQ(channel->getSavedBypassMask() & 0b0010u, 0b0010u);
    // Puts a mask of the test's own in place, with bits 1 and 2. Slot 2 was not bypassed by itself
    // before, so finding it bypassed afterwards shows that the restore follows the mask.
    channel->setSavedBypassMask(0b0110u);

    channel->bypassAllInserts(false);
    EXPECT_EQ(channel->getSavedBypassMask(), 0u);
    // 0b0110 read from the lowest bit upwards: slot 0 clear, slots 1 and 2 set, slot 3 clear.
    const bool expected[] = {false, true, true, false};
    for (int32 i = 0; i < 4; ++i) EXPECT_EQ(slot(i)->isBypassed(), expected[i]) << "slot " << i;

    // Nothing remembered: the rack's bypass ends.
    rackBypass->setValue(1);
    // The mask is 0 at this point, so there is no slot to bypass again. The call must still clear
    // the rack's own bypass, which was set directly and not through bypassAllInserts.
    channel->bypassAllInserts(false);
    EXPECT_EQ(rackBypass->getValue(), 0);
}

//------------------------------------------------------------------------------------------------
// State refresh

// The output of a group channel and the input of an audio channel, as a load left them: only a
// bus the channel accepts is installed; anything else goes back to the default (none here) or,
// for the input, to no bus.
TEST_F(ChannelWiring, theStateRefreshInstallsOnlyAcceptableBusses) {
    PluxOpBus* out = addBus("Out", PLUXBusValue::kBusOutput, 2);
    PluxOpBus* group = addBus("Group", PLUXBusValue::kBusGroup, 2);
    auto* deviceOut = new PluxOpHalyxOutputBus(String("Device Out"));
    mixer->getBusCollection().addBus(deviceOut);
    // Gives up the reference from new. The collection keeps the bus alive from here on, which is
    // why the plain pointer can still be used in the table below.
    deviceOut->release();
    auto* recorder = new PluxOpRecorder(String("Rec"), PLUXBusValue::kBusInputRecorder);
    mixer->getBusCollection().addBus(recorder);
    recorder->release();

    struct Case {
        const char* what;
        bool input; // the audio channel's input, else the group channel's output
        int32 stored;
        // The id the value holds after the refresh. 0 means no bus and goes with a null
        // expectedBus, so value and engine agree in every row.
        int32 expectedValue;
        PluxOpBus* expectedBus;
    };
    // A bus can fail in two ways: it exists but is of a kind the channel refuses, or its id finds
    // nothing. Both end alike, with value 0 and no operator, so no id remains for a bus that is
    // not connected.
    const Case cases[] = {
        {"output: an output bus", false, out->getBusId(), out->getBusId(), out},
        {"output: a device output bus is refused", false, deviceOut->getBusId(), 0, nullptr},
        {"output: an id no bus has", false, 424242, 0, nullptr},
        {"output: no bus", false, 0, 0, nullptr},
        {"input: a recorder", true, recorder->getBusId(), recorder->getBusId(), recorder},
        {"input: a group bus is refused", true, group->getBusId(), 0, nullptr},
        {"input: an id no bus has", true, 777777, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WiredChannel* channel =
            c.input ? adopt(new WiredChannel(PLUXChannel::kKindAudio, PLUXBusValue::kKindAudioInput,
                                             PLUXBusValue::kKindAudioOutput))
                    : adopt(groupChannel());
        PLUXBusValue* value = c.input ? channel->getInputBusValue() : channel->getOutputBusValue();
        // Only the id is written, with no operator installed by the test. updateState has to look
        // the bus up, check it and install it.
        value->setValue(c.stored);
        channel->updateState();
        EXPECT_EQ(value->getValue(), c.expectedValue);
        // The operator is held in two places, the channel and its process channel. Both are
        // compared, since installing it in just one would leave the routing shown and the routing
        // heard apart.
        EXPECT_EQ(c.input ? channel->getInputBusOperator() : channel->getOutputBusOperator(), c.expectedBus);
        PluxProcessChannel* unit = channel->getProcessChannel();
        EXPECT_EQ(c.input ? unit->getInputBusOperator() : unit->getOutputBusOperator(), c.expectedBus);
        EXPECT_FALSE(channel->isProgrammaticChange());
        // The busses are shared by all rows while each row has a new channel, so the channel lets
        // go of them before the next round.
        channel->setInputBusOperator(nullptr);
        channel->setOutputBusOperator(nullptr);
        expectEngineResumed();
    }
}

TEST_F(ChannelWiring, theStateRefreshPushesFaderMuteAndListenAndLeavesInputAndOutputChannels) {
    PluxOpBus* out = addBus("Out", PLUXBusValue::kBusOutput, 2);
    struct Case {
        int32 kind;
        bool refreshed;
    };
    for (const Case& c : {Case{PLUXChannel::kKindGroup, true}, Case{PLUXChannel::kKindOutput, false},
                          Case{PLUXChannel::kKindInput, false}}) {
        SCOPED_TRACE(c.kind);
        auto* channel =
            adopt(new WiredChannel(c.kind, PLUXBusValue::kKindNothing, PLUXBusValue::kKindNothing));
        PluxProcessChannel* unit = channel->getProcessChannel();
        // The engine starts at gain 1 and unmuted, the values at 0.5 and muted. They disagree
        // before the refresh, so agreement afterwards can only come from updateState.
        unit->setGain(1.f);
        unit->setMuted(false);
        channel->getVolumeValue()->setGainSilently(0.5);
        channel->getMuteValue()->setValue(1);
        channel->getOutputBusValue()->setValue(out->getBusId());
        channel->updateState();
        // The comparison itself is the expected result: the group channel must end with equal
        // gains, while for the output and input channels the engine's 1 must still differ from the
        // value's 0.5.
        EXPECT_EQ(unit->getGain() == channel->getVolumeValue()->getGain(), c.refreshed);
        EXPECT_EQ(unit->isMuted(), c.refreshed);
        EXPECT_EQ(channel->getOutputBusValue()->getValue(), out->getBusId()) << "the value stays";
        // The stored id survives for all three kinds, but only the refreshed channel turns it into
        // an installed bus.
        EXPECT_EQ(channel->getOutputBusOperator(), c.refreshed ? out : nullptr);
        channel->setOutputBusOperator(nullptr);
        expectEngineResumed();
    }
}

// The mixer's "mute pre-fader sends in mute" setting reaches a channel's engine when it is built,
// reset or refreshed, whatever the engine held before.
TEST_F(ChannelWiring, theMixersMutePreSendsSettingReachesTheEngineOnResetAndRefresh) {
    struct Case {
        const char* what;
        void (*pass)(PLUXChannel&);
    };
    const Case passes[] = {
        {"reset", [](PLUXChannel& c) { c.resetChannel(true); }},
        {"state refresh", [](PLUXChannel& c) { c.updateState(); }},
    };
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        // The setting has to be in place before the channel is made, because the first check is
        // about what the engine takes over while it is built.
        mixer->setMutePreSendInMute(on);
        auto* channel = adopt(groupChannel(racks(0, 2)));
        PluxProcessChannel* unit = channel->getProcessChannel();
        EXPECT_EQ(unit->isMutingSplits(), on) << "built";
        for (const Case& c : passes) {
            SCOPED_TRACE(c.what);
            // Puts the engine on the opposite of the setting before each pass. A pass that forgets
            // the setting leaves it there and fails, and the second pass cannot live on the result
            // of the first.
            unit->setMuteSplits(!on);
            c.pass(*channel);
            EXPECT_EQ(unit->isMutingSplits(), on);
        }
        expectEngineResumed();
    }
}

// A channel that another channel's solo mutes stays silent through a state refresh, although its
// own "mute" is off; the soloed one and a solo-defeated one stay audible.
TEST_F(ChannelWiring, theStateRefreshKeepsASoloMutedChannelSilent) {
    PSoloManager* solo = PSoloManager::instance();
    ASSERT_NE(solo, nullptr);
    auto* soloed = adopt(groupChannel());
    auto* other = adopt(groupChannel());
    auto* defeated = adopt(groupChannel());
    defeated->setSoloDefeat(true);
    ASSERT_TRUE(solo->changeSolo(soloed, true, PSoloManager::kNormal));
    ASSERT_TRUE(solo->isSoloActive());
    struct Case {
        const char* what;
        PLUXChannel* channel;
        bool muted;
    };
    const Case cases[] = {
        {"soloed", soloed, false}, {"muted by the solo", other, true}, {"solo-defeated", defeated, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All three channels have their own mute off, so silence can only stem from the solo. A
        // refresh that copied the mute value alone would make the second channel audible again.
        EXPECT_EQ(c.channel->getMuteValue()->getValue(), 0);
        c.channel->updateState();
        EXPECT_EQ(c.channel->getProcessChannel()->isMuted(), c.muted);
    }
    // The solo manager is a single shared instance, so a solo left active would reach beyond this
    // test. The refresh that follows shows that the silence was derived from the solo and not
    // stored in the mute value.
    solo->changeSolo(soloed, false, PSoloManager::kNormal);
    EXPECT_FALSE(solo->isSoloActive());
    other->updateState();
    EXPECT_FALSE(other->getProcessChannel()->isMuted()) << "the solo ended";
    expectEngineResumed();
}

TEST_F(ChannelWiring, reapplyingTheEngineStateFollowsTheMuteValue) {
    auto* channel = adopt(groupChannel());
    for (int32 muted : {1, 0}) {
        SCOPED_TRACE(muted);
        channel->getMuteValue()->setValue(muted);
        // Sets the engine to the opposite of the value: false for a mute of 1, true for 0. Only
        // reapplyEngineState can bring the two together.
        channel->getProcessChannel()->setMuted(muted == 0);
        channel->reapplyEngineState();
        EXPECT_EQ(channel->getProcessChannel()->isMuted(), muted != 0);
    }
}

//------------------------------------------------------------------------------------------------
// Reset

TEST_F(ChannelWiring, aResetPutsTheValuesBackAndDeselectsUnlessAskedToKeepTheSelection) {
    PluxOpBus* out = addBus("Out", PLUXBusValue::kBusOutput, 2);
    for (bool keepSelection : {false, true}) {
        SCOPED_TRACE(keepSelection);
        auto* channel = adopt(groupChannel());
        channel->getSelectedValue()->setValue(1);
        channel->getVolumeValue()->setGainSilently(0.125);
        channel->getProcessChannel()->setGain(0.125f);
        // The bus is set both as stored id and as installed operator, because the reset has to
        // clear both; one left over would contradict the other.
        channel->getOutputBusValue()->setValue(out->getBusId());
        channel->setOutputBusOperator(out);
        channel->getVuSelectValue()->setValue(0);

        channel->resetChannel(keepSelection);
        EXPECT_EQ(channel->isSelected(), keepSelection);
        // The fader may come back a trace away from 1, hence the tolerance of 0.001. The engine's
        // gain must then equal the value's exactly, as it is taken from there.
        EXPECT_NEAR(channel->getVolumeValue()->getGain(), 1.0, 1e-3);
        EXPECT_EQ(channel->getProcessChannel()->getGain(), channel->getVolumeValue()->getGain());
        EXPECT_EQ(channel->getOutputBusValue()->getValue(), 0) << "the default: no output bus in this mixer";
        EXPECT_EQ(channel->getOutputBusOperator(), nullptr);
        // The meter position has no fixed default: a reset copies the mixer's current setting, so
        // the expectation is read from the mixer as well.
        EXPECT_EQ(channel->getVuSelectValue()->getValue(),
                  mixer->getParameterValue(PLUXMixerDevice::kTagMeterPosition)->getValue());
        EXPECT_EQ(channel->getMonitorModeValue()->getValue(), 0);
        expectEngineResumed();
    }
}

// The mixer offers no listen function yet, so a reset leaves "listen" off and not to be edited,
// also on a channel whose engine has listen taps.
TEST_F(ChannelWiring, aResetOffersListenOnlyWhenTheMixerHasTheListenFunction) {
    for (bool taps : {false, true}) {
        SCOPED_TRACE(taps);
        ChannelSetup setup;
        setup.hasListenTaps = taps;
        auto* channel = adopt(groupChannel(setup));
        UValue* listen = channel->getValueById(PLUXChannel::kIdListen);
        ASSERT_NE(listen, nullptr);
        // Listen is switched on beforehand, so that the 0 after the reset is the work of the reset
        // and not the initial state.
        listen->setValue(1);
        channel->resetChannel(true);
        EXPECT_EQ(listen->getValue(), 0);
        EXPECT_FALSE(listen->plugIsEnabled());
        EXPECT_FALSE(channel->getProcessChannel()->isListening());
        expectEngineResumed();
    }
}

//------------------------------------------------------------------------------------------------
// The panner window that follows the selected channel

// The window side: one window object per device, the closed devices.
class FollowedPannerWindows : public PluxCtrlEffect::IEditorWindows {
public:
    // A device with an open window gets that same window back. Otherwise its entry in the map is
    // created on first use, reused later, and reported to the device, whose getEditorWindow is
    // what tells open from closed.
    FObject* openEditorWindow(PluxCtrlEffect* device, const String&, int32, int32, bool) override {
        if (FObject* open = device->getEditorWindow()) return open;
        auto& window = windows[device];
        if (!window) window = std::make_unique<UValue>();
        device->setEditorWindow(window.get());
        return window.get();
    }
    // Closing only unlinks the window from its device and notes the device. The object stays in
    // the map, so pointers to it remain valid and a later opening returns the same one.
    void closeEditorWindow(PluxCtrlEffect* device, FObject*) override {
        closed.push_back(device);
        device->setEditorWindow(nullptr);
    }
    void setEditorWindowTitle(FObject*, const String&) override {}
    void getEditorWindowPlace(FObject*, int32& x, int32& y, int32& state) override {
        x = y = 0;
        state = 0;
    }
    void moveEditorWindow(FObject*, int32, int32) override {}

    // Owns the window objects, one per device, until this object is destroyed; the devices hold
    // plain pointers to them.
    std::map<PluxCtrlEffect*, std::unique_ptr<UValue>> windows;
    std::vector<PluxCtrlEffect*> closed;
};

// Selecting another channel moves the followed panner window to that channel's panner; without
// a followed window the selection opens no editor.
TEST_F(ChannelWiring, theFollowedPannerWindowMovesToTheSelectedChannelsPanner) {
    FollowedPannerWindows windows;
    PluxCtrlEffect::IEditorWindows* previous = PluxCtrlEffect::getEditorWindows();
    // The window handler is shared by all devices and now points at a local object, so the
    // previous one has to be put back before this test returns.
    PluxCtrlEffect::setEditorWindows(&windows);
    auto* first = adopt(groupChannel());
    auto* second = adopt(groupChannel());
    auto* third = adopt(groupChannel());
    auto* firstPanner = static_cast<PluxCtrlPanner*>(first->getPanner());
    auto* secondPanner = static_cast<PluxCtrlPanner*>(second->getPanner());
    auto* thirdPanner = static_cast<PluxCtrlPanner*>(third->getPanner());
    ASSERT_TRUE(firstPanner && secondPanner && thirdPanner);
    // The strip's selection switch clicked: an edit of the value bound by tag.
    auto select = [](PLUXChannel* channel) {
        UValue* selection = channel->getParameterValue(IMixerChannel::kSelectionTag);
        selection->setValue(1);
        // Reports the new value as an edit. The changes are then delivered at once, so the
        // channel's reaction has run before the checks look at the panners.
        selection->valueEdited();
        UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
    };

    select(second);
    EXPECT_EQ(secondPanner->getEditorWindow(), nullptr) << "no followed window: nothing opens";

    // A followed window takes two steps: the editor is opened, then its follow switch is turned on
    // and delivered. The assertion after them makes sure that there is something to move.
    ASSERT_NE(firstPanner->openPannerEditor(true), nullptr);
    firstPanner->getViewFollowsValue()->setValue(1);
    UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
    ASSERT_EQ(PluxCtrlPanner::getFollowingPanner(), firstPanner);

    select(third);
    EXPECT_EQ(PluxCtrlPanner::getFollowingPanner(), thirdPanner);
    EXPECT_NE(thirdPanner->getEditorWindow(), nullptr);
    EXPECT_EQ(PluxCtrlPanner::getFollowedWindow(), thirdPanner->getEditorWindow());
    // Exactly one window was closed, that of the first panner. The follow switch moves along with
    // the window, so the first panner's is off again and the second panner stays out of it.
    EXPECT_EQ(windows.closed, std::vector<PluxCtrlEffect*>{firstPanner}) << "the followed window gave way";
    EXPECT_EQ(firstPanner->getViewFollowsValue()->getValue(), 0);
    EXPECT_EQ(secondPanner->getEditorWindow(), nullptr);

    // The following panner is tracked in static state that outlives this test. The window is
    // closed and following switched off while the local window objects still exist.
    thirdPanner->closeEditor();
    thirdPanner->getViewFollowsValue()->setValue(0);
    UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
    PluxCtrlEffect::setEditorWindows(previous);
}

} // namespace
