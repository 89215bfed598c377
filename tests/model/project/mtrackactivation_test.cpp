// A track coupled with its mixer channel while its project is active: what activation hands the
// channel and deactivation (or the track's end) takes back, the selection parameter and the
// synchronisation requests it causes, record enable following selection (also through a track's
// lanes), the messages and notifications a track handles, mute, and the lock properties and other
// operations of the track-control interface.
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/mixer/studio/pstudio.h"
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/context/meditcontext.h"
#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/edit/meventcontroller.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/iprojectwindowhooks.h"
#include "sequencer/model/project/itrackcontrol.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/project/mtrackcolorcontroller.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtrackloophandler.h"
#include "sequencer/model/project/mtrackprovider.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/model/time/tempo/tconstantmaps.h"
#include "sequencer/ui/values/uvalue.h"
#include "tests/model/project/fakemixerchannel.h"

#include "tests/support/model/tracklistentry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

using namespace fakemixer;

namespace {

constexpr uint32 kActivationLanesOn = 0x800;
constexpr uint32 kLockFlags = MEvent::kPositionLock | MEvent::kSizeLock | MEvent::kFullEditLock;

// A track list that records what the model asks of it.
class FakeCollection : public ITrackListCollection {
public:
    TrackListEntry* add(MTrackEvent* track) {
        entries.push_back(TrackListEntry{track});
        return &entries.back();
    }
    TrackListEntry* findEntry(MTrackEvent* track) override {
        for (TrackListEntry& entry : entries)
            if (track && entry.track == track) return &entry;
        return nullptr;
    }
    void selectEntry(TrackListEntry* entry, bool selected) override {
        selections.push_back({entry ? entry->track : nullptr, selected});
    }
    void updateRecordState(MTrackEvent* track) override { recordUpdates.push_back(track); }
    void requestProjectToMixerSync() override { ++projectToMixer; }
    void requestMixerToProjectSync() override { ++mixerToProject; }
    int32 countEntries() override { return static_cast<int32>(entries.size()); }
    TrackListEntry* getEntry(int32 index) override {
        return index >= 0 && index < countEntries() ? &entries[index] : nullptr;
    }
    int32 indexOfEntry(TrackListEntry* entry) override {
        for (int32 index = 0; index < countEntries(); ++index)
            if (&entries[index] == entry) return index;
        return -1;
    }
    MTrackEvent* getEntryTrack(TrackListEntry* entry) override { return entry ? entry->track : nullptr; }

    std::deque<TrackListEntry> entries; // stable addresses
    std::vector<std::pair<MTrackEvent*, bool>> selections;
    std::vector<MTrackEvent*> recordUpdates;
    int32 projectToMixer = 0;
    int32 mixerToProject = 0;
};

// A switch parameter as the mixer's channels have them: broadcast at once, enabled.
UValue* newSwitch() {
    auto* value = new UValue;
    value->setKind(1);
    value->setImmediateNotification(true);
    value->setFlag(UValue::kValueEnabled, true);
    return value;
}

// A mixer channel with a selection and a record-enable switch that takes the track's loop
// handler, colour controller and extension and keeps its track provider as a real channel does.
class SwitchChannel : public FakeChannel {
public:
    SwitchChannel() : FakeChannel("Channel 3"), selection(newSwitch()), recordEnable(newSwitch()) {}
    ~SwitchChannel() override {
        dropSelection();
        recordEnable->release();
        setTrackProvider(nullptr);
    }

    UValue* getParameterValue(int32 tag) override {
        if (tag == IMixerChannel::kSelectionTag) return selection;
        if (tag == IMixerChannel::kRecordEnableTag) return recordEnable;
        return FakeChannel::getParameterValue(tag);
    }
    void setFreezeLock(bool on, int32 kind) override {
        logCall("freeze lock " + std::to_string(kind) + (on ? " on" : " off"));
        FakeChannel::setFreezeLock(on, kind);
    }
    int32 handleMessage(FMessage* message) override {
        logCall(std::string("channel message ") + message->getID());
        return FakeChannel::handleMessage(message);
    }
    void setTrackProvider(FUnknown* provider) override {
        if (provider) provider->addRef();
        if (trackProvider) trackProvider->release();
        trackProvider = provider;
    }

    // The selection parameter goes away while the channel lives on.
    void dropSelection() {
        if (selection) selection->release();
        selection = nullptr;
    }
    ITrackProvider* provider() const { return static_cast<ITrackProvider*>(trackProvider); }

    UValue* selection;
    UValue* recordEnable;
};

// A track kind whose record enable follows its selection, as audio tracks may.
class FollowingTrack : public MTrackEvent {
public:
    FollowingTrack(MDataNode* node, MTrack* connection) : MTrackEvent(node, connection) {}
    bool recordFollowsSelection() const override { return follows; }
    bool follows = true;
};

// An event controller as the track caches it under 'Ctrl': notes the messages it receives.
class ProbeController : public CmObject {
public:
    bool isTypeOf(const char8* name, bool checkBases = true) const override {
        return FObject::classNameIs(name, "MEventController") || CmObject::isTypeOf(name, checkBases);
    }
    int32 handleMessage(FMessage* message) override {
        received.push_back(message->getID());
        return 0;
    }
    std::vector<std::string> received;
};

// The project's tempo and signature track: answers the maps it holds.
class ActivationMapTrack : public MTrackEvent {
public:
    ActivationMapTrack() : tempo(new TLocalTempoTrack), signature(new TSimpleSignatureTrack(4, 4)) {}
    ~ActivationMapTrack() override {
        tempo->release();
        signature->release();
    }
    TTempoTrack* getTempoMap() override { return tempo; }
    TSignatureTrack* getSignatureMap() override { return signature; }

    TLocalTempoTrack* tempo;
    TSimpleSignatureTrack* signature;
};

// A content node that notes the update flags it carries each time it announces a change.
class WatchedNode : public MDataNode {
public:
    WatchedNode() : MDataNode(u"Content") {}
    void notifyChanged(int32 message) override {
        announced.push_back(getUpdateFlags());
        MDataNode::notifyChanged(message);
    }
    std::vector<uint32> announced;
};

void dispatch() {
    for (int i = 0; i < 3; ++i) FMessenger::instance()->dispatchMessages();
}

bool pending(MTrackEvent* track, const char8* id) {
    return FMessenger::instance()->isMessagePending(track, id);
}

class TrackActivationTest : public ::testing::Test {
protected:
    void SetUp() override {
        calls().clear();
        MTrackEvent::setSyncProjectAndMixerSelection(true);
        studio = new PStudio;
        mixer = new FakeMixer;
        mixer->addRef();
        channel = new SwitchChannel;
        mixer->channels[3] = channel; // the mixer hands out this channel as number 3
        ASSERT_TRUE(studio->addDevice(mixer, 0));
        root = new MRoot;
        node = new WatchedNode;
        auto* connection = new MTrack(nullptr, PDeviceConnection("Mixer", 3));
        track = new FollowingTrack(node, connection); // the track adds a reference of its own
        connection->release();
        track->setRoot(root);
        ProjectWindowHooks::setTrackListCollection(root, &collection);
        entry = collection.add(track);
    }
    void TearDown() override {
        if (track) {
            track->deactivate();
            track->setRoot(nullptr);
            track->release();
        }
        dispatch();
        ProjectWindowHooks::forgetRoot(root);
        node->release();
        root->release();
        studio->removeAllDevices();
        mixer->release();
        studio->release();
        PStudio::clearInstance();
        MTrackEvent::setSyncProjectAndMixerSelection(true);
    }

    ITrackControl* control() {
        void* found = nullptr;
        EXPECT_EQ(track->queryInterface(ITrackControl::iid, &found), kResultOk);
        auto* part = static_cast<ITrackControl*>(found);
        part->release();
        return part;
    }
    bool logged(const std::string& call) {
        return std::find(calls().begin(), calls().end(), call) != calls().end();
    }

    PStudio* studio = nullptr;
    FakeMixer* mixer = nullptr;
    SwitchChannel* channel = nullptr;
    MRoot* root = nullptr;
    WatchedNode* node = nullptr;
    FollowingTrack* track = nullptr;
    FakeCollection collection;
    TrackListEntry* entry = nullptr;
};

// The main path: what the channel holds of the track while it is active, and that every piece is
// taken back on deactivation.
TEST_F(TrackActivationTest, activationCouplesTheChannelAndDeactivationTakesEverythingBack) {
    track->follows = false;
    track->MEvent::setSelected(true); // selected before the project is live
    track->setAttributeInt(EventAttributes::kCopied, 1);
    track->setAttributeInt(EventAttributes::kFrozen, 1);
    ASSERT_TRUE(track->activate());

    ASSERT_EQ(track->getTrack()->getConnectedObject(), channel);
    EXPECT_EQ(channel->loopHandler, track->getLoopHandler());
    ASSERT_NE(track->getColorController(), nullptr);
    EXPECT_EQ(channel->colors, static_cast<FUnknown*>(track->getColorController()));
    EXPECT_EQ(channel->getObserver(), track);
    EXPECT_EQ(track->findAttribute(EventAttributes::kCopied), nullptr);
    EXPECT_EQ(track->findAttribute(EventAttributes::kFrozen), nullptr);
    // The channel's selection took the track's.
    EXPECT_EQ(channel->selection->getValue(), 1);
    ASSERT_NE(track->findAttribute(EventAttributes::kSelection), nullptr);
    // The provider leads back to this track.
    ASSERT_NE(channel->provider(), nullptr);
    EXPECT_EQ(eventOfInterface(channel->provider()->getTrackEventInterface()), track);
    // The root's context of the track, which belongs to the caller; a second one leaves the first
    // as it was.
    FUnknown* first = channel->provider()->getEditContextInterface();
    FUnknown* second = channel->provider()->getEditContextInterface();
    for (FUnknown* given : {first, second}) {
        auto* context = dynamic_cast<MContext*>(castToCmObject(given));
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(context->getObject(), track);
    }
    first->release();
    second->release();

    // A change of the channel's selection asks the track list for a mixer-to-project sync.
    collection.mixerToProject = 0;
    channel->selection->setValue(0);
    EXPECT_EQ(collection.mixerToProject, 1);

    ASSERT_TRUE(track->deactivate());
    EXPECT_EQ(track->findAttribute(EventAttributes::kSelection), nullptr);
    EXPECT_EQ(channel->provider(), nullptr);
    EXPECT_EQ(channel->getObserver(), nullptr);
    EXPECT_EQ(channel->colors, nullptr);
    EXPECT_EQ(channel->loopHandler, nullptr);
    EXPECT_FALSE(mixer->isAllocated(3));
    // The track hears nothing of the channel any more.
    channel->selection->setValue(1);
    EXPECT_EQ(collection.mixerToProject, 1);
}

// What reaches the channel's parameter at activation, 'fttp', frozen state and the sync setting.
TEST_F(TrackActivationTest, activationStatesTable) {
    struct Case {
        const char* name;
        bool trackSelected;
        int32 channelSelection;
        bool fromTemplate;
        bool freezeWhileActive;
        int32 expectedChannelSelection;
    };
    const std::vector<Case> cases = {
        {"unselected track clears the channel", false, 1, false, false, 0},
        {"selected track sets the channel", true, 0, false, false, 1},
        {"equal states stay", true, 1, false, false, 1},
        {"template completed once", false, 0, true, false, 0},
        {"frozen channel leaves 'frzn'", false, 0, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls().clear();
        track->follows = false;
        track->MEvent::setSelected(c.trackSelected);
        channel->selection->setValue(c.channelSelection);
        if (c.fromTemplate) track->setAttributeInt(eventAttributeId("fttp"), 1);
        ASSERT_TRUE(track->activate());
        EXPECT_EQ(channel->selection->getValue(), c.expectedChannelSelection);
        EXPECT_EQ(std::count(calls().begin(), calls().end(), "finishRestore"), c.fromTemplate ? 1 : 0);
        EXPECT_EQ(track->findAttribute(eventAttributeId("fttp")), nullptr);
        if (c.freezeWhileActive) {
            node->announced.clear();
            channel->setFreezeLock(true, 1);
            // The node's state change reached the track, which marks its content node.
            EXPECT_EQ(node->announced, std::vector<uint32>{MDataNode::UpdateEvents});
        }
        ASSERT_TRUE(track->deactivate());
        EXPECT_EQ(track->findAttribute(EventAttributes::kFrozen) != nullptr, c.freezeWhileActive);
        if (c.freezeWhileActive) channel->setFreezeLock(false, 1);
        track->removeAttribute(EventAttributes::kFrozen);
    }
}

// A selection change: nothing when unchanged; else the sync request (setting on, track list
// present) and the record-enable trigger (when record follows selection).
TEST_F(TrackActivationTest, selectionChangesAskTheTrackListOnlyWhenSomethingChanged) {
    struct Case {
        const char* name;
        bool initial;
        bool set;
        bool syncOn;
        bool withTrackList;
        bool follows;
        int32 expectedRequests;
        bool expectedTrigger;
    };
    const std::vector<Case> cases = {
        {"same value does nothing", true, true, true, true, true, 0, false},
        {"select", false, true, true, true, true, 1, true},
        {"deselect", true, false, true, true, true, 1, true},
        {"sync off", false, true, false, true, false, 0, false},
        {"no track list", false, true, true, false, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dispatch();
        track->MEvent::setSelected(c.initial);
        track->follows = c.follows;
        MTrackEvent::setSyncProjectAndMixerSelection(c.syncOn);
        ProjectWindowHooks::setTrackListCollection(root, c.withTrackList ? &collection : nullptr);
        collection.projectToMixer = 0;
        track->setSelected(c.set);
        EXPECT_EQ(track->isSelected(), c.set);
        EXPECT_EQ(collection.projectToMixer, c.expectedRequests);
        EXPECT_EQ(pending(track, MTrackEvent::kTriggerRecordEnable), c.expectedTrigger);
    }
    ProjectWindowHooks::setTrackListCollection(root, &collection);
}

// Record enable follows the selection of the track, or of one of its shown lanes, but only
// through an enabled record switch of an active connection.
TEST_F(TrackActivationTest, recordEnableFollowsSelection) {
    auto* lanes = new MListNode(u"Lanes");
    lanes->setNodeFlags(MDataNode::NodeLane, true);
    ASSERT_TRUE(track->setLaneNode(lanes));
    auto* lane = new MTrackEvent(new MDataNode(u"Lane"), nullptr);
    lane->getDataNode()->release(); // the lane holds its node
    ASSERT_TRUE(lanes->addEvent(lane));
    auto* stranger = new MTrackEvent;
    collection.add(lane);
    collection.add(stranger); // beyond the lanes: never looked at
    stranger->MEvent::setSelected(true);

    struct Case {
        const char* name;
        bool follows;
        bool selected;
        bool laneSelected;
        bool lanesShown;
        bool switchEnabled;
        int32 before;
        int32 expected;
    };
    const std::vector<Case> cases = {
        {"selected track records", true, true, false, false, true, 0, 1},
        {"unselected track stops recording", true, false, false, false, true, 1, 0},
        {"selected shown lane records", true, false, true, true, true, 0, 1},
        {"selected hidden lane does not", true, false, true, false, true, 1, 0},
        {"stranger after the lanes does not count", true, false, false, true, true, 1, 0},
        {"kind without the rule", false, true, false, false, true, 0, 0},
        {"disabled switch untouched", true, true, false, false, false, 0, 0},
    };
    ASSERT_TRUE(track->activate());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        track->follows = c.follows;
        track->MEvent::setSelected(c.selected);
        lane->MEvent::setSelected(c.laneSelected);
        lanes->setNodeFlags(kActivationLanesOn, c.lanesShown);
        channel->recordEnable->setFlag(UValue::kValueEnabled, c.switchEnabled);
        channel->recordEnable->setValue(c.before);
        dispatch();
        track->postTriggerRecordEnable();
        EXPECT_TRUE(pending(track, MTrackEvent::kTriggerRecordEnable));
        dispatch();
        EXPECT_EQ(channel->recordEnable->getValue(), c.expected);
    }
    // Inactive: the channel is given back and nothing is set.
    track->follows = true;
    track->MEvent::setSelected(true);
    channel->recordEnable->setFlag(UValue::kValueEnabled, true);
    channel->recordEnable->setValue(0);
    ASSERT_TRUE(track->deactivate());
    track->applyRecordFollowsSelection();
    EXPECT_EQ(channel->recordEnable->getValue(), 0);

    // A lane asks its track to apply the rule.
    dispatch();
    lane->postTriggerRecordEnable();
    EXPECT_TRUE(pending(track, MTrackEvent::kTriggerRecordEnable));
    EXPECT_FALSE(pending(lane, MTrackEvent::kTriggerRecordEnable));
    dispatch();

    lanes->removeEvent(lane);
    lane->release();
    stranger->release();
    track->setLaneNode(nullptr);
    lanes->release();
}

TEST_F(TrackActivationTest, messagesTable) {
    ASSERT_TRUE(track->activate());
    FakeChannel other("Other");
    struct Case {
        const char* name;
        const char8* id;
        CmObject* device;
        int32 expected;
        std::string expectedCall;
    };
    const std::vector<Case> cases = {
        {"output is the channel", MTrackEvent::kHasOutput, channel, 1, ""},
        {"output is another device", MTrackEvent::kHasOutput, &other, 0, ""},
        {"output without device", MTrackEvent::kHasOutput, nullptr, 0, ""},
        {"template applied", MTrackEvent::kTemplateApplied, nullptr, 1, "finishRestore"},
        {"update state", MTrackEvent::kUpdateState, nullptr, 1, "channel message UpdateState"},
        {"trigger", MTrackEvent::kTriggerRecordEnable, nullptr, 1, ""},
        {"update done", MTrackEvent::kUpdateDone, nullptr, 0, ""},
        {"constraints", MTrackEvent::kTestConstraints, nullptr, 0, ""},
        {"unknown", "Whatever", nullptr, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls().clear();
        FMessage message(c.id);
        if (c.device) message.setObject("Device", c.device, 0);
        EXPECT_EQ(track->handleMessage(&message), c.expected);
        if (!c.expectedCall.empty()) {
            EXPECT_TRUE(logged(c.expectedCall));
        }
    }

    // Record enable is posted, and the track list shows it when the message arrives.
    track->setRecording(true);
    EXPECT_TRUE(track->isRecording());
    EXPECT_TRUE(collection.recordUpdates.empty());
    dispatch();
    ASSERT_EQ(collection.recordUpdates.size(), 1u);
    EXPECT_EQ(collection.recordUpdates[0], track);

    // Mute reaches the connection; the content node changes with content and events marked.
    node->announced.clear();
    track->setMuted(true);
    EXPECT_TRUE(track->getTrack()->isMuted());
    EXPECT_EQ(node->announced, std::vector<uint32>{MDataNode::UpdateContent | MDataNode::UpdateEvents});
    track->setMuted(false);
    EXPECT_FALSE(track->getTrack()->isMuted());

    // Without a connected channel "HasOutput" answers 0.
    ASSERT_TRUE(track->deactivate());
    FMessage message(MTrackEvent::kHasOutput);
    message.setObject("Device", channel, 0);
    EXPECT_EQ(track->handleMessage(&message), 0);
}

// A selection parameter that goes away while the track is active, and a track that goes while
// active, leave nothing pointing at the other.
TEST_F(TrackActivationTest, neitherSideKeepsAPointerToTheOtherWhenItGoes) {
    ASSERT_TRUE(track->activate());
    ASSERT_NE(track->findAttribute(EventAttributes::kSelection), nullptr);
    channel->dropSelection();
    EXPECT_EQ(track->findAttribute(EventAttributes::kSelection), nullptr);

    // A copy shares the connection but is not coupled, not even when it is activated while the
    // original drives the connection: neither its activation, its deactivation nor its end
    // disconnects the channel or takes the original's coupling.
    auto* copy = static_cast<MTrackEvent*>(track->clone());
    ASSERT_EQ(copy->getTrack(), track->getTrack());
    auto coupledWithTrack = [&] {
        EXPECT_EQ(channel->getObserver(), track);
        EXPECT_EQ(channel->loopHandler, track->getLoopHandler());
        EXPECT_EQ(channel->colors, static_cast<FUnknown*>(track->getColorController()));
        ASSERT_NE(channel->provider(), nullptr);
        EXPECT_EQ(eventOfInterface(channel->provider()->getTrackEventInterface()), track);
    };
    EXPECT_TRUE(copy->activate());
    coupledWithTrack();
    EXPECT_TRUE(copy->deactivate());
    coupledWithTrack();
    EXPECT_TRUE(copy->deactivate());
    EXPECT_TRUE(track->getTrack()->isActive());
    EXPECT_TRUE(mixer->isAllocated(3));
    EXPECT_EQ(track->getTrack()->getConnectedObject(), channel);
    copy->release();
    EXPECT_EQ(channel->getObserver(), track);
    EXPECT_NE(channel->provider(), nullptr);

    // The channel asked for its track's context, which it gave back: the context keeps the
    // track only while someone holds it.
    channel->provider()->getEditContextInterface()->release();

    // The active track goes: the channel keeps no provider, observer or loop handler of it.
    track->setRoot(nullptr);
    track->release();
    track = nullptr;
    EXPECT_EQ(channel->provider(), nullptr);
    EXPECT_EQ(channel->getObserver(), nullptr);
    EXPECT_EQ(channel->loopHandler, nullptr);
    EXPECT_EQ(channel->colors, nullptr);
}

// A node the connection only points to goes before the "UpdateState" posted to its track is
// delivered (or before the track deactivates): the connection lets go of it, and neither the
// message nor the deactivation reaches it.
TEST_F(TrackActivationTest, aNodeThatGoesBeforeAPostedUpdateStateIsNeverReached) {
    UpdateHandler::instance(true);
    struct Case {
        const char* name;
        bool activeTrack;
    };
    const std::vector<Case> cases = {
        {"inactive track handed a node", false},
        {"active track given another node", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.activeTrack) {
            ASSERT_TRUE(track->activate());
        }
        auto* gone = new SwitchChannel;
        ASSERT_TRUE(track->getTrack()->setConnectedObject(gone));
        ASSERT_EQ(track->getTrack()->getConnectedObject(), gone);
        FMessenger::instance()->postMessage(track, new FMessage(MTrackEvent::kUpdateState), false);
        calls().clear();
        gone->release();
        EXPECT_EQ(track->getTrack()->getConnectedObject(), nullptr);
        dispatch();
        EXPECT_FALSE(logged("channel message UpdateState"));
        if (c.activeTrack) {
            EXPECT_TRUE(track->deactivate());
        }
    }
}

// A copy of a track shares its colour controller only until it needs one: activated, it hands
// its channel a controller of its own. A controller or loop handler that someone still holds
// after its track went leads to no track.
TEST_F(TrackActivationTest, aCopyHandsOutOnlyItsOwnControllerAndNothingLeadsToAGoneTrack) {
    MTrackEventColorController* original = track->ensureColorController();
    original->addRef(); // held as a channel might hold it
    track->getLoopHandler()->addRef();
    TrackLoopHandler* handler = track->getLoopHandler();
    auto* copy = static_cast<MTrackEvent*>(track->clone());
    EXPECT_EQ(copy->getColorController(), original) << "shared while unused";

    // The source goes first.
    track->setRoot(nullptr);
    track->release();
    track = nullptr;
    EXPECT_EQ(original->getTrack(), nullptr);
    EXPECT_EQ(original->getRoot(), nullptr);
    EXPECT_EQ(handler->getTrack(), nullptr);

    copy->setRoot(root);
    ASSERT_TRUE(copy->activate());
    ASSERT_NE(copy->getColorController(), nullptr);
    EXPECT_NE(copy->getColorController(), original);
    EXPECT_EQ(copy->getColorController()->getTrack(), copy);
    EXPECT_EQ(channel->colors, static_cast<FUnknown*>(copy->getColorController()));
    EXPECT_EQ(copy->getLoopHandler()->getTrack(), copy);
    ASSERT_TRUE(copy->deactivate());
    copy->setRoot(nullptr);
    copy->release();
    original->release();
    handler->release();
}

// The coupling is undone on the channel it was made with, whatever the connection holds by then:
// another object taken while connected, or a connection replaced while the track is active.
TEST_F(TrackActivationTest, couplingIsUndoneOnTheChannelItWasMadeWith) {
    auto* other = new FakeChannel("Other");
    struct Case {
        const char* name;
        void (*change)(MTrackEvent* track, FakeChannel* other);
    };
    const std::vector<Case> cases = {
        {"connection takes another object",
         [](MTrackEvent* track, FakeChannel* other) { track->getTrack()->setConnectedObject(other); }},
        {"connection clears its object",
         [](MTrackEvent* track, FakeChannel*) { track->getTrack()->clearConnectedObject(); }},
        {"track takes another connection",
         [](MTrackEvent* track, FakeChannel*) {
             track->setTrack(new MTrack(nullptr, PDeviceConnection("Mixer", 4)));
         }},
    };
    MTrack* original = track->getTrack();
    original->addRef();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (track->getTrack() != original) {
            original->addRef(); // handed over to the track
            ASSERT_TRUE(track->setTrack(original));
        }
        ASSERT_TRUE(track->activate());
        ASSERT_EQ(channel->getObserver(), track);
        c.change(track, other);
        ASSERT_TRUE(track->deactivate());
        EXPECT_EQ(channel->getObserver(), nullptr);
        EXPECT_EQ(channel->provider(), nullptr);
        EXPECT_EQ(channel->loopHandler, nullptr);
        EXPECT_EQ(channel->colors, nullptr);
        EXPECT_EQ(other->trackProvider, nullptr);
        // A connection the track gave up while it had connected it is disconnected with it.
        EXPECT_FALSE(original->isActive());
        EXPECT_FALSE(mixer->isAllocated(3));
    }
    ASSERT_TRUE(track->setTrack(original));
    other->release();
}

// The cached event controller hears a selection change at once and "UpdateDone" as it arrives;
// setting the current selection again tells no one.
TEST_F(TrackActivationTest, cachedControllerHearsSelectionAndUpdates) {
    auto* controller = new ProbeController;
    ASSERT_TRUE(track->setAttributeObjectByKind(EventAttributes::kController, controller,
                                                EventAttributes::kSharedObject,
                                                EventAttributes::kNotStored | EventAttributes::kNotCopied));
    ASSERT_EQ(track->getCachedEventController(), controller);
    track->follows = false;
    track->setSelected(true);
    track->setSelected(true);
    FMessage done(MTrackEvent::kUpdateDone);
    EXPECT_EQ(track->handleMessage(&done), 0);
    EXPECT_EQ(controller->received,
              (std::vector<std::string>{MTrackEvent::kTrackSelectionChanged, MTrackEvent::kUpdateDone}));
    EXPECT_EQ(collection.projectToMixer, 1);
    track->forgetEventController();
    controller->release();
}

// A root forgets its project-window objects; another root's stay.
TEST_F(TrackActivationTest, forgottenRootFindsNoProjectWindowObjects) {
    auto* other = new MRoot;
    FakeCollection otherCollection;
    ProjectWindowHooks::setTrackListCollection(other, &otherCollection);
    ProjectWindowHooks::forgetRoot(root);
    EXPECT_EQ(ProjectWindowHooks::getTrackListCollection(root), nullptr);
    EXPECT_EQ(ProjectWindowHooks::getTrackListView(root), nullptr);
    EXPECT_EQ(ProjectWindowHooks::getTrackListCollection(other), &otherCollection);
    // A root that goes forgets its own entries: the pointer finds nothing afterwards.
    MRoot* gone = other;
    other->release();
    EXPECT_EQ(ProjectWindowHooks::getTrackListCollection(gone), nullptr);
}

// The event interface's selection setter goes through the track list when it shows the track.
TEST_F(TrackActivationTest, eventInterfaceSelectsThroughTheTrackList) {
    void* found = nullptr;
    ASSERT_EQ(track->queryInterface(IEventObject::iid, &found), kResultOk);
    auto* object = static_cast<IEventObject*>(found);
    EXPECT_TRUE(object->isKind("track"));
    EXPECT_EQ(object->setSelected(nullptr, true), kResultOk);
    ASSERT_EQ(collection.selections.size(), 1u);
    EXPECT_EQ(collection.selections[0], std::make_pair(static_cast<MTrackEvent*>(track), true));
    EXPECT_FALSE(track->isSelected()); // the track list selects the track in turn

    collection.entries.clear();
    EXPECT_EQ(object->setSelected(nullptr, true), kResultOk);
    EXPECT_TRUE(track->isSelected());
    EXPECT_EQ(collection.selections.size(), 1u);
    object->release();
}

TEST_F(TrackActivationTest, trackControlInterface) {
    // All three ids answer the same interface.
    for (const TUID& iid : {ITrackControl::iid, ITrackControl::kSecondIid, ITrackControl::kThirdIid}) {
        void* found = nullptr;
        ASSERT_EQ(track->queryInterface(iid, &found), kResultOk);
        EXPECT_EQ(found, static_cast<void*>(track->getTrackControl()));
        static_cast<ITrackControl*>(found)->release();
    }
    ITrackControl* part = control();

    // "lock": all three lock bits, the node marked only on a change, 0 in every case.
    struct LockCase {
        bool value;
        uint32 expectedFlags;
        tresult expectedState;
        bool expectMarked;
    };
    const std::vector<LockCase> locks = {
        {true, kLockFlags, kResultOk, true},
        {true, kLockFlags, kResultOk, false},
        {false, 0, kResultFalse, true},
        {false, 0, kResultFalse, false},
    };
    for (const LockCase& c : locks) {
        SCOPED_TRACE(c.value);
        node->announced.clear();
        EXPECT_EQ(part->setProperty("lock", c.value), kResultOk);
        EXPECT_EQ(track->getFlags() & kLockFlags, c.expectedFlags);
        EXPECT_EQ(part->getProperty("lock"), c.expectedState);
        EXPECT_EQ(node->announced,
                  c.expectMarked ? std::vector<uint32>{MDataNode::UpdateEvents} : std::vector<uint32>{});
    }

    // "permanentLock" reaches the connected node's parameter lock.
    ASSERT_TRUE(track->activate());
    calls().clear();
    EXPECT_EQ(part->setProperty("permanentLock", true), kResultOk);
    EXPECT_TRUE(track->isPermanentLock());
    EXPECT_EQ(part->getProperty("permanentLock"), kResultOk);
    EXPECT_TRUE(logged("freeze lock 0 on"));
    EXPECT_EQ(part->setProperty("permanentLock", false), kResultOk);
    EXPECT_EQ(part->getProperty("permanentLock"), kResultFalse);
    EXPECT_TRUE(logged("freeze lock 0 off"));

    // Other names.
    EXPECT_EQ(part->setProperty("colour", true), kNotImplemented);
    EXPECT_EQ(part->getProperty("colour"), kInvalidArgument);
    EXPECT_EQ(part->getProperty(nullptr), kInvalidArgument);

    // Parameters and the channel.
    FUnknown* plug = part->findParameter(IMixerChannel::kSelectionTag);
    ASSERT_NE(plug, nullptr);
    plug->release();
    EXPECT_EQ(part->findParameter(12345), nullptr);
    EXPECT_NE(part->getChannelInterface(), nullptr);

    // The loop range.
    double start = -1, end = -1;
    EXPECT_EQ(part->getLoopRange(&start, &end), kResultFalse);
    track->extendLoopRange(2.0, 5.0);
    EXPECT_EQ(part->getLoopRange(&start, &end), kResultOk);
    EXPECT_EQ(start, 2.0);
    EXPECT_EQ(end, 5.0);
    EXPECT_EQ(part->getLoopRange(nullptr, &end), kInvalidArgument);
    ASSERT_TRUE(track->deactivate());
    EXPECT_EQ(part->getChannelInterface(), nullptr);

    EXPECT_EQ(part->setTimeBase(nullptr, true, nullptr), kInvalidArgument);
}

// The time base: an empty content node changes at once when nothing collects the change; a change
// a command target would collect, and content to convert, are refused as not done; a musical
// domain needs the project's maps.
TEST_F(TrackActivationTest, timeBaseChangesAtOnceOrThroughTheCommandTarget) {
    ActivationMapTrack* maps = new ActivationMapTrack;
    auto* context = new MEditContext(root);
    FUnknown* contextInterface = static_cast<CmObject*>(context);
    ITrackControl* part = control();
    auto* content = new MListNode(u"Content");
    ASSERT_TRUE(track->setDataNode(content));
    constexpr int32 kNoTarget = -1;
    struct Case {
        const char* name;
        bool linear;
        int32 targetMode;
        bool withEvent;
        bool withMaps;
        tresult expected;
        int32 expectedType;
        // The target keeps the conversion for the caller's commit.
        bool collected = false;
    };
    const int32 samples = TTimeDomain::kSamples;
    const std::vector<Case> cases = {
        {"seconds at once", true, kNoTarget, false, false, kResultOk, TTimeDomain::kSeconds},
        {"musical at once", false, kNoTarget, false, true, kResultOk, TTimeDomain::kMusicalTicks},
        {"musical through an executing target", false, MCommandTarget::kExecuteOnly, false, true, kResultOk,
         TTimeDomain::kMusicalTicks},
        {"musical without the project's maps", false, kNoTarget, false, false, kResultFailed, samples},
        {"collecting target: kept, not run", true, MCommandTarget::kCollect, false, false, kResultOk, samples,
         true},
        {"executing and collecting target", true, MCommandTarget::kExecuteAndCollect, false, false, kResultOk,
         TTimeDomain::kSeconds, true},
        {"content to convert", true, kNoTarget, true, false, kResultOk, TTimeDomain::kSeconds},
        {"content through an executing target", true, MCommandTarget::kExecuteOnly, true, false, kResultOk,
         TTimeDomain::kSeconds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        content->setTimeDomain(TTimeDomain(TTimeDomain::kSamples, 48000.0));
        root->setTempoTrack(c.withMaps ? maps : nullptr);
        root->setSignatureTrack(c.withMaps ? maps : nullptr);
        MEvent* event = nullptr;
        if (c.withEvent) {
            event = new MTrackEvent;
            ASSERT_TRUE(content->addEvent(event));
        }
        MCommandTarget* target = nullptr;
        if (c.targetMode != kNoTarget) {
            target = new MCommandTarget;
            ASSERT_EQ(target->setMode(c.targetMode), 0);
        }
        FUnknown* targetInterface = target ? static_cast<CmObject*>(target) : nullptr;
        EXPECT_EQ(part->setTimeBase(contextInterface, c.linear, targetInterface), c.expected);
        EXPECT_EQ(content->getTimeDomain().type, c.expectedType);
        EXPECT_EQ(part->isLinearTimeBase(), c.expectedType != TTimeDomain::kMusicalTicks);
        if (c.expectedType == TTimeDomain::kMusicalTicks) {
            EXPECT_EQ(content->getTimeDomain().tempoTrack, static_cast<TTempoTrack*>(maps->tempo));
        }
        if (target) {
            EXPECT_EQ(target->getMacro(false) != nullptr, c.collected);
            target->release();
        }
        if (event) {
            content->removeEvent(event);
            event->release();
        }
    }
    content->setTimeDomain(TTimeDomain());
    root->setTempoTrack(nullptr);
    root->setSignatureTrack(nullptr);
    ASSERT_TRUE(track->setDataNode(node));
    content->release();
    context->release();
    maps->release();
}

// An event controller that has made one value, under one tag.
class ActivationTagController : public MEventController {
public:
    ActivationTagController() { value->setController(this, kTag, false); }
    ~ActivationTagController() override { value->release(); }
    UValue* findParameterByTag(int32 tag) const override { return tag == kTag ? value : nullptr; }
    static constexpr int32 kTag = MEventController::kFirstTag + 1;
    UValue* value = new UValue;
};

// The track-control interface finds a parameter in the cached event controller first, then among
// the connected node's parameters; an object that only calls itself a controller is not asked.
TEST_F(TrackActivationTest, parametersComeFromTheCachedControllerThenTheConnectedNode) {
    struct Case {
        const char* behaviour;
        bool withController;
        bool forgedController;
        int32 tag;
        int32 from; // 0: none, 1: the controller's value, 2: the node's selection
    };
    const Case cases[] = {
        {"the controller's tag", true, false, ActivationTagController::kTag, 1},
        {"a tag the controller lacks", true, false, IMixerChannel::kSelectionTag, 2},
        {"a forged controller", false, true, ActivationTagController::kTag, 0},
        {"a forged controller, the node's tag", false, true, IMixerChannel::kSelectionTag, 2},
        {"no controller", false, false, IMixerChannel::kSelectionTag, 2},
        {"nobody's tag", true, false, 12345, 0},
    };
    ITrackControl* part = track->getTrackControl();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        ASSERT_TRUE(track->activate());
        CmObject* controller = nullptr;
        if (c.withController) controller = new ActivationTagController;
        if (c.forgedController) controller = new ProbeController;
        if (controller) {
            ASSERT_TRUE(track->setAttributeObjectByKind(
                EventAttributes::kController, controller, EventAttributes::kSharedObject,
                EventAttributes::kNotStored | EventAttributes::kNotCopied));
        }
        FUnknown* plug = part->findParameter(c.tag);
        UValue* expected = nullptr;
        if (c.from == 1) expected = static_cast<ActivationTagController*>(controller)->value;
        if (c.from == 2) expected = channel->getParameterValue(IMixerChannel::kSelectionTag);
        EXPECT_EQ(plug ? castToUValue(plug) : nullptr, expected);
        if (plug) plug->release();
        track->forgetEventController();
        if (controller) controller->release();
        ASSERT_TRUE(track->deactivate());
    }
}

} // namespace
