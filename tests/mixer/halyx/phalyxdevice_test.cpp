// One opened interface and its ports over a stand-in component: ports per channel, what a reset
// or a renamed channel does to them and their connections, which channels are in use, how a
// driver switch and "No Driver" hand connections on, the settings and the older port data, and
// the external sync client.
#include "components/halyx/core/notification.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/aspeakerproperty.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/halyx/ihalyxsyncclient.h"
#include "sequencer/mixer/ports/paliasport.h"
#include "tests/mixer/halyx/fakehalyxcomponent.h"
#include "tests/mixer/halyx/halyxtesting.h"

using namespace halyxtest;

namespace {

// The title is the same whatever the name, so a "FakeA" and a "FakeB" made here differ by name
// only. Tests that leave the counts out rely on the defaults: capture_1 to capture_3 and
// playback_1 to playback_2.
FakeDriver fakeDriver(const char* name, int32 captures = 3, int32 playbacks = 2) {
    FakeDriver d;
    d.name = name;
    d.title = u"Fake A";
    d.captures = captures;
    d.playbacks = playbacks;
    return d;
}

// Fixture for one device opened through the manager over the fake component. It owns the peers it
// makes and gives back their references itself; device is only a borrowed pointer and is not
// released here.
class DeviceTest : public DeviceLayerTest {
protected:
    // The drivers keep their order in the fake component, so a test can later change one by index,
    // as fake->drivers[1] for the second. name has to be the name of one of them, otherwise the
    // selection gives no device.
    void open(std::vector<FakeDriver> drivers, const char* name = "FakeA") {
        makeFakeManager(std::move(drivers));
        device = manager->selectDriver(name, true, nullptr);
        ASSERT_NE(device, nullptr);
    }
    // The peers are disconnected and released before the base fixture takes down the rest, so a
    // connection is undone while the port at its other end still exists.
    void TearDown() override {
        for (PPort* peer : peers) {
            peer->disconnectAll();
            peer->release();
        }
        peers.clear();
        DeviceLayerTest::TearDown();
    }
    // A port of no device, connected to port: what a device bus pin looks like to the port.
    PPort* connectPeer(PPort* port, bool active = true) {
        // A connection joins an output with an input, so the peer takes the opposite direction of
        // the port. It has no owner device.
        PPort* peer = port->isInput() ? static_cast<PPort*>(new PMultiOutput(nullptr, "Pin"))
                                      : static_cast<PPort*>(new PMultiInput(nullptr, "Pin"));
        // The activity is set before the connection is made, so the port meets the peer already in
        // that state and does not have to learn it from a later change.
        peer->setFlag(PPort::kPortInactive, !active);
        // Recorded before the connection is tried, so the peer is released at the end even if the
        // connection is refused.
        peers.push_back(peer);
        EXPECT_TRUE(port->connect(peer));
        return peer;
    }
    // An unchecked cast: p has to be a port of the device. The alias ports the registry hands out
    // are of another type and must not go through here.
    static PHalyxDevicePort* port(PPort* p) { return static_cast<PHalyxDevicePort*>(p); }
    // Usable only while the port has a channel of the fake component; after releaseChannels() the
    // result is null.
    FakeChannel* channelOf(PPort* p) { return static_cast<FakeChannel*>(port(p)->getChannel()); }

    PHalyxDevice* device = nullptr;
    std::vector<PPort*> peers;
};

// Directions are seen from the mixer: a capture channel is a source and shows as a device output,
// a playback channel is a destination and shows as a device input. Hence 3 captures give 3 outputs
// and 2 playbacks give 2 inputs.
TEST_F(DeviceTest, showsOnePortPerChannel) {
    open({fakeDriver("FakeA", 3, 2)});
    EXPECT_STREQ(device->getName(), "FakeA");
    EXPECT_EQ(std::u16string(device->getTitle()), u"Fake A");
    EXPECT_EQ(std::u16string(device->getKindText()), u"PLUX Dedozuvi");
    ASSERT_EQ(device->countOutputs(), 3);
    ASSERT_EQ(device->countInputs(), 2);
    PPortRegistry* registry = PPortRegistry::instance();
    for (bool inputs : {false, true}) {
        std::vector<PPort*> list = portsOf(device, inputs);
        for (int32 k = 0; k < static_cast<int32>(list.size()); k++) {
            PPort* p = list[k];
            String expected;
            // Names count from 1 and indices from 0: the third capture port, k = 2, is "capture_3"
            // with index 2.
            expected.printf(inputs ? "playback_%d" : "capture_%d", k + 1);
            EXPECT_EQ(p->getName().compare(expected, ConstString::kCaseSensitive), 0);
            EXPECT_TRUE(p->isTypeOf("PHalyxDevicePort"));
            EXPECT_STREQ(p->getPortType(), "audio");
            EXPECT_STREQ(p->getPortSubtype(), "system");
            EXPECT_EQ(p->isInput(), inputs);
            EXPECT_TRUE(p->hasFlag(PPort::kPortMulti | PPort::kPortNoThrough));
            int32 index = -1;
            EXPECT_TRUE(p->getIndex(index));
            EXPECT_EQ(index, k);
            // The driver's display name is the user name, as it differs from the name.
            String display("Fake ");
            display.append(expected);
            EXPECT_EQ(p->getUserName().compare(display, ConstString::kCaseSensitive), 0);
            EXPECT_EQ(p->getSystemName().compare(display, ConstString::kCaseSensitive), 0);
            String id;
            ASSERT_TRUE(p->getPortID(id));
            // The id has to lead back to the same object, because connections are found again
            // through it.
            EXPECT_EQ(registry->findPortByID(id), p);
            void* raw = nullptr;
            // A successful query hands out a reference, which is given back at the end of the
            // round.
            ASSERT_EQ(p->queryInterface(IPortRole::iid, &raw), kResultOk);
            auto* role = static_cast<IPortRole*>(raw);
            EXPECT_EQ(role->getBuffer(), channelOf(p)->getBuffer());
            // Sources give the input latency, inputs the output latency.
            EXPECT_EQ(role->getLatency(), inputs ? 96u : 32u);
            // No speaker role has been set on a freshly opened port, so it has no role name to
            // give.
            EXPECT_EQ(role->getRoleName(), nullptr);
            role->release();
        }
    }
}

// Works on a port without owner device, made directly on a channel. When the display name says
// nothing new the user name stays empty, and the system name still gives the channel's name.
TEST_F(DeviceTest, takesNoUserNameFromADisplayNameEqualToTheName) {
    auto* plain = new FakeChannel("capture_1", u"capture_1", 0);
    auto* p = new PHalyxDevicePort(false, nullptr, plain);
    EXPECT_TRUE(p->getUserName().isEmpty());
    EXPECT_EQ(p->getSystemName().compare(ConstString("capture_1"), ConstString::kCaseSensitive), 0);
    // A channel of another name is refused; the same one is accepted at once.
    auto* other = new FakeChannel("capture_2", u"x", 1);
    // A port is tied to its channel by name. The refusal must leave the old binding in place,
    // which the getChannel() check below confirms after the second call.
    EXPECT_FALSE(p->rebindChannel(other));
    EXPECT_TRUE(p->rebindChannel(plain));
    EXPECT_EQ(p->getChannel(), plain);
    other->release();
    // The port goes before the channel it is bound to; the test holds its own reference to the
    // channel until then.
    p->release();
    plain->release();
}

// A reset replaces the channel objects but not the port objects. The port is bound again to the
// new channel of the same name, so whatever is connected to it does not notice the exchange.
TEST_F(DeviceTest, keepsItsPortsAndConnectionsThroughAReset) {
    open({fakeDriver("FakeA")});
    PPort* capture = device->getOutput(0);
    PPort* peer = connectPeer(capture);
    // Kept for comparison only. After the restart this channel is no longer the port's, so the
    // pointer must not be followed.
    IHalyxChannel* before = port(capture)->getChannel();
    EXPECT_TRUE(device->restart());
    EXPECT_TRUE(fake->logged("reset FakeA"));
    EXPECT_EQ(device->getOutput(0), capture);
    EXPECT_TRUE(capture->isConnectedTo(peer));
    EXPECT_NE(port(capture)->getChannel(), before);
    // The port must hold the component's new capture channel 0, not merely some channel other than
    // the old one.
    EXPECT_EQ(port(capture)->getChannel(), fake->current()->channel(0, 0));
    EXPECT_TRUE(target.has(PluxDeck::kMonitoringActivationMessage));
}

// Without hardware the ports are not rebuilt: they keep their objects and connections until the
// device opens again.
TEST_F(DeviceTest, keepsItsPortsWhenAskedToRebuildThemWithoutHardware) {
    // change runs after the peers are connected. The lambdas capture the fixture, not the device
    // or the fake component, so they act on the ones opened in the current round.
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"resetOfADeviceThatWent",
         [this] {
             // The hardware went (the handle and channels are let go), then a reset is reported.
             device->setHandle(nullptr);
             device->releaseChannels();
             deliver(halyx::kDeviceWasResetMessage, nullptr, 0);
         }},
        {"switchFailedAndTheOldDriverDoesNotOpenAgain",
         [this] {
             // Both drivers refuse, so neither the switch to FakeB nor the way back to FakeA
             // succeeds. The manager then returns null and the device has no handle, yet the same
             // device object stays current.
             fake->drivers[0].refusesOpen = true;
             fake->drivers[1].refusesOpen = true;
             EXPECT_EQ(manager->selectDriver("FakeB", true, nullptr), nullptr);
             EXPECT_EQ(device->getHandle(), nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open({fakeDriver("FakeA"), fakeDriver("FakeB")});
        PPort* capture = device->getOutput(0);
        PPort* playback = device->getInput(1);
        PPort* capturePeer = connectPeer(capture);
        PPort* playbackPeer = connectPeer(playback);
        c.change();
        ASSERT_EQ(manager->getCurrentDevice(), device);
        // The counts are those of the device when it was open, 3 and 2, although there is no
        // hardware now to ask for them.
        ASSERT_EQ(device->countOutputs(), 3);
        ASSERT_EQ(device->countInputs(), 2);
        EXPECT_EQ(device->getOutput(0), capture);
        EXPECT_EQ(device->getInput(1), playback);
        EXPECT_TRUE(capture->isConnectedTo(capturePeer));
        EXPECT_TRUE(playback->isConnectedTo(playbackPeer));
        // The round clears up after itself in the order of the teardown: peers, manager, fake
        // component. The registry goes last, so the next round starts without this round's ports.
        for (PPort* peer : peers) {
            peer->disconnectAll();
            peer->release();
        }
        peers.clear();
        manager->release();
        manager = nullptr;
        fake->release();
        fake = nullptr;
        PPortRegistry::destroyInstance();
    }
}

// A channel that comes back under another name cannot be matched to its port. The device shows a
// port of the new name, and an alias under the old id takes the connection, so it is not lost.
TEST_F(DeviceTest, handsTheConnectionsOfARenamedChannelToAHiddenAliasPort) {
    open({fakeDriver("FakeA")});
    PPort* capture = device->getOutput(0);
    PPort* peer = connectPeer(capture);
    // Picks the first capture channel: at the next reset capture_1 comes back as
    // capture_1_renamed.
    fake->renameOnReset = {0, 0};
    device->restart();
    ASSERT_EQ(device->countOutputs(), 3);
    EXPECT_EQ(device->findOutputByName("capture_1"), nullptr);
    EXPECT_NE(device->findOutputByName("capture_1_renamed"), nullptr);
    // The id is built from direction, device name and port name. "I" marks a capture port although
    // it is an output of the device; a playback port has "O".
    PPort* alias = PPortRegistry::instance()->findPortByID(ConstString("I|FakeA|capture_1"));
    ASSERT_NE(alias, nullptr);
    EXPECT_TRUE(alias->isTypeOf("PAliasPort"));
    EXPECT_FALSE(alias->isVisible());
    EXPECT_TRUE(alias->isConnectedTo(peer));
}

// The rule behind the cases: a channel is in use exactly when at least one connected peer is
// active. Inactive peers neither switch it on nor keep it on.
struct ActivityCase {
    const char* name;
    std::vector<bool> peers; // the connected peers' activity
    int32 deactivateLater;   // index of a peer that becomes inactive afterwards, -1: none
    bool active;             // the channel's state at the end

    friend void PrintTo(const ActivityCase& c, std::ostream* out) { *out << c.name; }
};

class PortActivity : public DeviceTest, public testing::WithParamInterface<ActivityCase> {};

// Each case runs on one output and one input port. In "lastActiveGoesInactive" the peers are
// {inactive, active}, so the channel is on after both connections; then peer 1 goes inactive, no
// active one is left, and the channel goes off.
TEST_P(PortActivity, tellsTheChannelWhetherItIsInUse) {
    const ActivityCase& c = GetParam();
    open({fakeDriver("FakeA")});
    for (PPort* p : {device->getOutput(0), device->getInput(0)}) {
        // A connection made and dropped leaves a port with no peers: inactive.
        PPort* first = connectPeer(p);
        // The dropped peer stays in peers and is released with the others at teardown. Here it
        // shows that the channel is switched off again, so the case starts from a port that has
        // been in use.
        p->disconnect(first);
        EXPECT_FALSE(channelOf(p)->active);
        std::vector<PPort*> connected;
        for (bool on : c.peers) connected.push_back(connectPeer(p, on));
        // The peer changes while it is connected, so the port has to hear of it and count its
        // peers anew.
        if (c.deactivateLater >= 0) connected[c.deactivateLater]->setActive(false);
        EXPECT_EQ(channelOf(p)->active, c.active) << (p->isInput() ? "input" : "output");
        EXPECT_EQ(p->isActive(), c.active);
    }
}

INSTANTIATE_TEST_SUITE_P(Connections, PortActivity,
                         testing::Values(ActivityCase{"none", {}, -1, false},
                                         ActivityCase{"oneActive", {true}, -1, true},
                                         ActivityCase{"oneInactive", {false}, -1, false},
                                         ActivityCase{"inactiveAndActive", {false, true}, -1, true},
                                         ActivityCase{"lastActiveGoesInactive", {false, true}, 1, false}),
                         [](const testing::TestParamInfo<ActivityCase>& info) {
                             // The text becomes part of the test's name, where googletest accepts
                             // only letters, digits and underscores and wants every name in a
                             // suite to be different.
                             return std::string(info.param.name);
                         });

// One side's ports for the hand-over: user name (empty: none) and speaker role (kUndefined: none).
struct SidePort {
    const char16* userName;
    int32 role;
};

// source runs parallel to to and must have the same length, as the test reads one entry for each
// new port. Its values index from.
struct HandOverCase {
    const char* name;
    std::vector<SidePort> from; // the old device's outputs, each with one peer
    std::vector<SidePort> to;   // the new device's outputs
    std::vector<int32> source;  // for each new port: the old port whose peer it has, -1: none

    friend void PrintTo(const HandOverCase& c, std::ostream* out) { *out << c.name; }
};

class HandOver : public DeviceTest, public testing::WithParamInterface<HandOverCase> {};

constexpr int32 kNone = ASpeakerProperty::kUndefined;

// A driver switch moves the peers of the old ports to the new ones. In "nameBeforeRole" new port 1
// shares its user name with old port 1 and its role with old port 0; the name decides, so it gets
// peer 1 and old port 0 is left for new port 0.
TEST_P(HandOver, pairsByUserNameThenRoleThenOrder) {
    const HandOverCase& c = GetParam();
    open({fakeDriver("FakeA", static_cast<int32>(c.from.size()), 0),
          fakeDriver("FakeB", static_cast<int32>(c.to.size()), 0)});
    std::vector<PPort*> oldPeers;
    for (size_t i = 0; i < c.from.size(); i++) {
        PPort* p = device->getOutput(static_cast<int32>(i));
        p->setUserName(c.from[i].userName);
        port(p)->setSpeakerType(c.from[i].role);
        // The index in oldPeers is that of the old port, which is what source refers to.
        oldPeers.push_back(connectPeer(p));
    }
    // The new device's ports get their user names and roles from the registry's port settings
    // when they are registered, before the hand-over.
    PPortRegistry* registry = PPortRegistry::instance();
    // Only the name of this owner matters. The settings are filed for a port of "FakeB", so the
    // real device's ports find them when the driver is selected below.
    auto* owner = new PDevice("FakeB", nullptr);
    for (size_t i = 0; i < c.to.size(); i++) {
        String name;
        // Has to match the names the fake component gives its capture channels, counted from 1, or
        // the stored settings would belong to no port.
        name.printf("capture_%d", static_cast<int32>(i) + 1);
        auto* stand = new PHalyxDevicePort(false, nullptr, nullptr);
        stand->setName(name.text16());
        stand->setUserName(c.to[i].userName);
        stand->setSpeakerType(c.to[i].role);
        stand->setOwner(owner);
        // Name, user name, role and owner have to be set by now, since this is the moment the
        // registry takes them over from the temporary port.
        registry->storePortSettings(stand);
        stand->release();
    }
    owner->release();
    PHalyxDevice* next = manager->selectDriver("FakeB", true, nullptr);
    ASSERT_NE(next, nullptr);
    ASSERT_EQ(next->countOutputs(), static_cast<int32>(c.to.size()));
    for (size_t i = 0; i < c.to.size(); i++) {
        PPort* p = next->getOutput(static_cast<int32>(i));
        if (c.source[i] < 0) {
            EXPECT_EQ(p->countConnections(), 0) << "new port " << i;
        } else {
            EXPECT_TRUE(p->isConnectedTo(oldPeers[c.source[i]])) << "new port " << i;
        }
    }
}

// How to read a source list: in "byUserName" the new ports are Snare, Kick and the old ones Kick,
// Snare, so new port 0 gets the peer of old port 1 and new port 1 that of old port 0, giving {1,
// 0}.
INSTANTIATE_TEST_SUITE_P(
    Pairs, HandOver,
    testing::Values(
        HandOverCase{"inOrder", {{u"", kNone}, {u"", kNone}}, {{u"", kNone}, {u"", kNone}}, {0, 1}},
        HandOverCase{"byUserName",
                     {{u"Kick", kNone}, {u"Snare", kNone}},
                     {{u"Snare", kNone}, {u"Kick", kNone}},
                     {1, 0}},
        HandOverCase{"byRole",
                     {{u"", ASpeakerProperty::kLeft}, {u"", ASpeakerProperty::kRight}},
                     {{u"", ASpeakerProperty::kRight}, {u"", ASpeakerProperty::kLeft}},
                     {1, 0}},
        HandOverCase{"nameBeforeRole",
                     {{u"", ASpeakerProperty::kLeft}, {u"Vox", kNone}},
                     {{u"", ASpeakerProperty::kLeft}, {u"Vox", ASpeakerProperty::kLeft}},
                     {0, 1}},
        HandOverCase{"surplusNewPortsGetNothing", {{u"", kNone}}, {{u"", kNone}, {u"", kNone}}, {0, -1}},
        HandOverCase{
            "surplusOldPortsKeepTheirs", {{u"", kNone}, {u"", kNone}, {u"", kNone}}, {{u"", kNone}}, {0}}),
    [](const testing::TestParamInfo<HandOverCase>& info) { return std::string(info.param.name); });

// With no driver selected there are no device ports to hold the connections, so aliases under the
// old ids hold them. When the driver returns, its ports take the connections back from the
// aliases.
TEST_F(DeviceTest, keepsTheConnectionsOfNoDriverInHiddenAliasPortsUntilTheDriverIsBack) {
    open({fakeDriver("FakeA")});
    PPort* capture = device->getOutput(1);
    PPort* playback = device->getInput(0);
    PPort* capturePeer = connectPeer(capture);
    PPort* playbackPeer = connectPeer(playback);
    // A null name asks for "No Driver", so a null result is the expected outcome here and not a
    // failure. The device goes with it, and the test does not use capture and playback from here
    // on.
    EXPECT_EQ(manager->selectDriver(nullptr, true, nullptr), nullptr);
    EXPECT_EQ(manager->countChildren(), 0);
    PPortRegistry* registry = PPortRegistry::instance();
    PPort* captureAlias = registry->findPortByID(ConstString("I|FakeA|capture_2"));
    PPort* playbackAlias = registry->findPortByID(ConstString("O|FakeA|playback_1"));
    ASSERT_NE(captureAlias, nullptr);
    ASSERT_NE(playbackAlias, nullptr);
    EXPECT_TRUE(captureAlias->isTypeOf("PAliasPort"));
    EXPECT_FALSE(captureAlias->isVisible());
    EXPECT_FALSE(playbackAlias->isVisible());
    EXPECT_TRUE(captureAlias->isConnectedTo(capturePeer));
    EXPECT_TRUE(playbackAlias->isConnectedTo(playbackPeer));
    // The choice of no driver is itself stored, under a name of its own, so it can be told from a
    // setting that was never made.
    manager->storeSettings();
    EXPECT_EQ(storedDriverName(), PHalyxManager::kNoDriverName);

    PHalyxDevice* back = manager->selectDriver("FakeA", true, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->getOutput(1)->isConnectedTo(capturePeer));
    EXPECT_TRUE(back->getInput(0)->isConnectedTo(playbackPeer));
    // The emptied alias ports go at the next dispatch.
    dispatchPostedMessages();
    // The alias and the device's port share this id. Once the alias is gone the lookup must give
    // the port of the reopened device.
    EXPECT_EQ(registry->findPortByID(ConstString("I|FakeA|capture_2")), back->getOutput(1));
}

// The role is stored as the text key of the speaker, not as a number. A key the speaker table does
// not know leaves the role as it was: with "no such speaker" a port set to right stays right.
TEST_F(DeviceTest, keepsItsRoleInThePortSettings) {
    struct Case {
        const char8* stored; // "Role" read back; null: none
        int32 before;
        int32 after;
    };
    const Case cases[] = {{nullptr, kNone, kNone},
                          {"Left", kNone, ASpeakerProperty::kLeft},
                          {"no such speaker", ASpeakerProperty::kRight, ASpeakerProperty::kRight}};
    auto* p = new PHalyxDevicePort(false, nullptr, nullptr);
    for (const Case& c : cases) {
        p->setSpeakerType(c.before);
        auto* settings = new FAttributes;
        if (c.stored) settings->setString8("Role", c.stored);
        p->restoreSettings(*settings);
        settings->release();
        EXPECT_EQ(p->getSpeakerType(), c.after) << (c.stored ? c.stored : "(none)");
    }
    // Stored and read back as the speaker table's key.
    p->setSpeakerType(ASpeakerProperty::kCenter);
    auto* stored = new FAttributes;
    p->storeSettings(*stored);
    // A fresh port has no role yet, so the one it shows after restoring can only come from the
    // stored attributes.
    auto* again = new PHalyxDevicePort(false, nullptr, nullptr);
    again->restoreSettings(*stored);
    EXPECT_EQ(again->getSpeakerType(), ASpeakerProperty::kCenter);
    EXPECT_STREQ(again->getRoleName(), ASpeakerProperty::getSpeakerInfo(ASpeakerProperty::kCenter)->key);
    stored->release();
    again->release();
    p->release();
}

// Letting go of the channels takes away what depends on the hardware, the buffer and the index,
// while the port object and its connections stay for the next open.
TEST_F(DeviceTest, letsGoOfItsChannelsAndKeepsItsConnectionsWhenTheHardwareGoes) {
    open({fakeDriver("FakeA")});
    PPort* capture = device->getOutput(0);
    PPort* peer = connectPeer(capture);
    device->releaseChannels();
    EXPECT_EQ(port(capture)->getChannel(), nullptr);
    EXPECT_EQ(port(capture)->getBuffer(), nullptr);
    EXPECT_TRUE(capture->isConnectedTo(peer));
    int32 index = -1;
    EXPECT_FALSE(capture->getIndex(index));
    // Without channel the port keeps its last activity.
    capture->disconnect(peer);
    EXPECT_TRUE(capture->isActive());
}

// Older port data: version, size, 300 bytes, the output records, the input records.
struct OldRecord {
    int32 role;
    const char8* userName;
    int32 visibility;
};

// Builds a stream in the older format and can spoil it on purpose: sizeChange is added to the
// correct size, and a forgedCount of 0 or more replaces the count of both lists while the records
// written stay the same. The stream is left rewound, ready to read.
void writeOldPortData(FMemoryStream& out, int32 version, const std::vector<OldRecord>& outputs,
                      const std::vector<OldRecord>& inputs, int32 sizeChange = 0, int32 forgedCount = -1) {
    // The archive writes into the same stream as the direct calls below, so the order of the
    // statements is the order of the bytes.
    CmBinaryArchive writer(&out, true);
    out.writeInt32(version);
    const int64 sizeAt = out.tell();
    // A placeholder: the size is known only after the records have been written and is filled in
    // then.
    out.writeInt32(0);
    for (int32 i = 0; i < PHalyxDevice::kSkippedPortDataBytes; i++) out.writeUChar8(0xAB);
    for (const std::vector<OldRecord>* list : {&outputs, &inputs}) {
        out.writeInt32(forgedCount >= 0 ? forgedCount : static_cast<int32>(list->size()));
        for (const OldRecord& r : *list) {
            out.writeInt32(0);
            auto* arrangement = new ASpeakerArrangement;
            writer.writeObject(arrangement);
            arrangement->release();
            out.writeInt32(r.role);
            out.writeInt32(0);
            String(r.userName).writeToArchive(writer);
            out.writeInt32(r.visibility);
        }
    }
    const int64 end = out.tell();
    out.seek(sizeAt, FStreamer::kSeekSet);
    // The size counts from its own field, so it includes its own 4 bytes but not the version
    // before it. With the size field at 4 and the records ending at 1000 it is 996.
    out.writeInt32(static_cast<int32>(end - sizeAt) + sizeChange);
    // Back to the end, or the next value would overwrite the start of the data that follows the
    // size.
    out.seek(end, FStreamer::kSeekSet);
    out.writeInt32(0x5EED); // what follows the record
    out.rewind();
}

// A record that is too old or contradicts itself must make load() return false instead of reading
// past its limits. One that loads must leave the stream exactly behind the record.
TEST_F(DeviceTest, readsOlderPortDataIntoItsPortsWithinTheRecord) {
    struct Case {
        const char* name;
        int32 version;
        std::vector<OldRecord> outputs;
        int32 sizeChange;
        int32 forgedCount;
        int32 cutAt; // bytes kept of the stream, -1: all
        bool loaded;
    };
    // One record more than the device has outputs. The surplus one has to be read through all the
    // same, or the input records after it would be read from the wrong place.
    const std::vector<OldRecord> four = {{ASpeakerProperty::kLeft, "Kick", 1},
                                         {ASpeakerProperty::kRight, "Snare", 0},
                                         {kNone, "", 1},
                                         {kNone, "Extra", 1}};
    // 0x1FFFF is one below the oldest accepted version. A cut at 340 leaves 4 + 4 + 300 + 4 = 312
    // bytes up to and including the output count, so the stream ends 28 bytes into the output
    // records.
    const Case cases[] = {
        {"allPorts", 0x20000, four, 0, -1, -1, true},
        {"tooOld", 0x1FFFF, four, 0, -1, -1, false},
        {"sizeBeyondStream", 0x20000, four, 100000, -1, -1, false},
        {"sizeShorterThanRecords", 0x20000, four, -40, -1, -1, false},
        {"forgedCount", 0x20000, four, 0, 100000000, -1, false},
        {"cutShort", 0x20000, four, 0, -1, 340, false},
    };
    open({fakeDriver("FakeA", 3, 1)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The device stays open through all cases, so role, user name and visibility are put back
        // first. Otherwise values loaded in one round could pass for those of the next.
        for (bool inputs : {false, true})
            for (PPort* p : portsOf(device, inputs)) {
                port(p)->setSpeakerType(kNone);
                p->setUserName(u"");
                p->setVisible(true);
            }
        FMemoryStream full;
        writeOldPortData(full, c.version, c.outputs, {{ASpeakerProperty::kCenter, "Main", 1}}, c.sizeChange,
                         c.forgedCount);
        FMemoryStream stream;
        const int64 keep = c.cutAt >= 0 ? c.cutAt : full.getSize();
        // Copies only the first keep bytes. The size field still holds the value for the whole
        // record, so it promises more than a shortened stream contains.
        stream.writeRaw(full.getData(), keep);
        stream.rewind();
        CmBinaryArchive reader(&stream, false);
        EXPECT_EQ(device->load(reader), c.loaded);
        if (!c.loaded) continue;
        int32 after = 0;
        EXPECT_TRUE(stream.readInt32(after));
        // Reading the marker here proves that load() consumed the record completely and nothing
        // beyond it.
        EXPECT_EQ(after, 0x5EED);
        // Three ports took records 0 to 2; the fourth went into a stand-in.
        EXPECT_EQ(port(device->getOutput(0))->getSpeakerType(), ASpeakerProperty::kLeft);
        EXPECT_EQ(
            device->getOutput(0)->getUserName().compare(ConstString("Kick"), ConstString::kCaseSensitive), 0);
        EXPECT_TRUE(device->getOutput(0)->isVisible());
        // Record 1 has visibility 0, which hides the port; it was set visible before the load.
        EXPECT_FALSE(device->getOutput(1)->isVisible());
        EXPECT_TRUE(device->getOutput(2)->getUserName().isEmpty());
        EXPECT_EQ(port(device->getInput(0))->getSpeakerType(), ASpeakerProperty::kCenter);
    }
}

// Settings of earlier versions sit in "PluxAudioDevice\<title>": the direct monitoring and the
// port data are taken over once and the section goes. A section under the driver name wins and
// leaves the older one alone.
TEST_F(DeviceTest, takesOverTheOlderSettingsSectionOnce) {
    struct Case {
        const char* name;
        bool current;    // a section under the driver name exists
        bool portData;   // the older section holds "PortSettings"
        bool monitoring; // direct monitoring afterwards
        bool userNamed;  // port 0 took the older user name
        bool olderRemains;
    };
    const Case cases[] = {{"olderSection", false, true, true, true, false},
                          {"olderSectionWithoutPortData", false, false, true, false, false},
                          {"currentSectionWins", true, true, false, false, true}};
    // The older section is named after the driver's title, "Fake A" with a space, while the
    // current one uses the driver name "FakeA".
    const char8* older = "PluxAudioDevice\\Fake A";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearSettings();
        FDefaultPool* pool = FDefaultPool::instance();
        FDefaults* section = pool->getDefaults(older, 0, true);
        // The older section says 1 and the current one, where it exists, says 0, so the fake
        // driver's state after the open tells which of the two was used.
        section->setInt("DirectMonitor", 1);
        if (c.portData) {
            auto* stream = new FMemoryStream;
            writeOldPortData(*stream, 0x20000, {{ASpeakerProperty::kLeft, "Kick", 1}}, {});
            section->setObject("PortSettings", stream); // takes over the reference
        }
        if (c.current) pool->getDefaults("FakeA", 0, true)->setInt("DirectMonitor", 0);
        // Both sections have to be in place before this, because the device takes its settings
        // over while it opens.
        open({fakeDriver("FakeA")});
        EXPECT_EQ(fake->current()->directMonitoring, c.monitoring);
        const bool named = device->getOutput(0)->getUserName().compare(ConstString("Kick"),
                                                                       ConstString::kCaseSensitive) == 0;
        EXPECT_EQ(named, c.userNamed);
        EXPECT_EQ(port(device->getOutput(0))->getSpeakerType(),
                  c.userNamed ? ASpeakerProperty::kLeft : kNone);
        // Asked without creating, so null means that the section is gone.
        EXPECT_EQ(pool->getDefaults(older, 0, false) != nullptr, c.olderRemains);
        manager->release();
        manager = nullptr;
        fake->release();
        fake = nullptr;
        device = nullptr;
        // The registry would hand the next round this round's port names.
        PPortRegistry::destroyInstance();
    }
}

// Both bases bring the reference counting interface with them. The overrides send every count to
// FObject, so the object has one counter whichever interface it is held by.
class TestSyncClient final : public FObject, public IHalyxSyncClient {
public:
    static FUnknown* make() {
        made++;
        // The cast picks one of the two paths to FUnknown; without it the conversion would be
        // ambiguous.
        return static_cast<FObject*>(new TestSyncClient);
    }
    tresult queryInterface(const TUID& iid, void** obj) override {
        return answerInterface<IHalyxSyncClient>(this, this, iid, obj);
    }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    void setPosition(int32 value) override { position = value; }
    void setEnabled(bool on) override { enabled = on; }

    // Counts the clients made over the whole program run, so a test compares it before and after a
    // call and does not expect a fixed number.
    static int32 made;
    int32 position = -1;
    bool enabled = false;
};
int32 TestSyncClient::made = 0;

// A module that supplies the sync client registers it under its class id.
const MetaClass syncClientClass("TestSyncClient", &TestSyncClient::make, &kHalyxSyncClientClassId,
                                &CmObject::metaClass);

// Stands for the device's end of the link and only remembers which client it was given. It takes
// no reference, so client may be compared but does not keep the object alive.
class TestSyncPoint final : public FObject, public IHalyxSyncPoint {
public:
    tresult queryInterface(const TUID& iid, void** obj) override {
        return answerInterface<IHalyxSyncPoint>(this, this, iid, obj);
    }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    void setClient(FUnknown* next) override { client = next; }
    FUnknown* client = nullptr;
};

// Follows one client through its life: none without a sync point, made at the first attach, used
// again at the second with a new position, then disabled and taken off the sync point.
TEST_F(DeviceTest, attachesTheSyncClientToTheDevicesSyncPoint) {
    open({fakeDriver("FakeA")});
    EXPECT_EQ(manager->attachSyncClient(true, 10), nullptr) << "no sync point, no client";
    auto* point = new TestSyncPoint;
    fake->current()->syncPoint = static_cast<IHalyxSyncPoint*>(point);
    FUnknown* client = manager->attachSyncClient(true, 10);
    ASSERT_NE(client, nullptr);
    // The way down goes through IHalyxSyncClient because that is the interface the manager hands
    // out. Going through FObject would start from the wrong base and give a wrong address.
    auto* made = static_cast<TestSyncClient*>(static_cast<IHalyxSyncClient*>(client));
    EXPECT_EQ(made->position, 10);
    EXPECT_TRUE(made->enabled);
    EXPECT_EQ(point->client, client);
    const int32 count = TestSyncClient::made;
    // A second attach must return the same client and only move it from 10 to 20; the unchanged
    // count shows that no other was made in between.
    EXPECT_EQ(manager->attachSyncClient(true, 20), client);
    EXPECT_EQ(TestSyncClient::made, count);
    EXPECT_EQ(made->position, 20);
    // Detaching can drop the manager's reference, so the test holds one of its own to be able to
    // look at enabled afterwards.
    made->addRef();
    EXPECT_EQ(manager->attachSyncClient(false, 0), nullptr);
    EXPECT_FALSE(made->enabled);
    EXPECT_EQ(point->client, nullptr);
    made->release();
    // The fake driver must stop pointing at the sync point before the test gives up its reference
    // to it.
    fake->current()->syncPoint = nullptr;
    point->release();
}

} // namespace
