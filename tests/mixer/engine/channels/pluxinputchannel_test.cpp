// The input channel on the dummy device: what it builds from the installed and the edition setup,
// its device bus and recorder bus (ids, names, registration, the recorder unit under the root),
// what release and destruction give back to the engine and the copy that holds no engine object
// (both as tables over the input and the output channel), the device-bus owner interface with bus
// descriptors, renaming, the output-bus check, the hidden values and features, the
// automation-writing switch, the direct-monitoring routes from its capture ports, and the stored
// port map.
#include "sequencer/audio/device/pluxdirectmonitoring.h"
#include "sequencer/audio/graph/busses/pluxhalyxbuspin.h"
#include "sequencer/audio/graph/busses/pluxophalyxinputbus.h"
#include "sequencer/audio/graph/busses/pluxophalyxoutputbus.h"
#include "sequencer/audio/graph/channels/iprocesschannelowner.h"
#include "sequencer/audio/graph/channels/pluxprocessbus.h"
#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "sequencer/audio/graph/disk/pluxoprecorder.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/engine/channels/pluxinputchannel.h"
#include "sequencer/mixer/engine/channels/pluxoutputchannel.h"
#include "sequencer/mixer/engine/levels/pluxvolumevalue.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/engine/routing/pluxbusdescriptor.h"
#include "sequencer/mixer/engine/routing/vportmap.h"
#include "sequencer/mixer/resumeenginelater.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/model/project/imixerchannel.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/win/edition/editionstore.h"
#include "tests/mixer/engine/barechannel.h"
#include "tests/mixer/engine/devicechanneltesting.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

using namespace devicechanneltest;

namespace {

class InputChannelTest : public DeviceChannelTest {
protected:
    void TearDown() override {
        DeviceChannelTest::TearDown();
        PLUXInputChannel::setTrackMixerInputs(false);
    }
    PLUXInputChannel* makeChannel(const char16* title = u"In", bool build = true) {
        return keep(new PLUXInputChannel(nullptr, title, mixer, 10000, build));
    }
    // Gives the device bus a stereo arrangement wired to two capture ports.
    void wireStereo(PLUXInputChannel* channel, int32 firstPort) {
        PluxProcessRoot::instance()->suspend();
        resumeEngineLater later;
        auto* bus = static_cast<PluxOpHalyxBus*>(channel->getDeviceBus());
        const ASpeakerArrangement stereo(ASpeakerArrangement::kStereo);
        bus->setArrangements(stereo, stereo);
        for (int32 i = 0; i < bus->countPins(); ++i)
            bus->getPin(i)->connect(device->getOutput(firstPort + i));
    }
};

//------------------------------------------------------------------------------------------------
// Build

// The product installs a setup of zeros (no racks, no EQ, compressor or filter, the panner
// stays); without one the edition's counts and switches apply.
TEST_F(InputChannelTest, buildsFromTheInstalledSetupElseTheEdition) {
    struct Case {
        const char* what;
        bool installed;
        int32 inserts, preFader;
        bool processors;
    };
    const Case cases[] = {{"installed setup of zeros", true, 0, 0, false},
                          {"edition table", false, 8, 6, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.installed) PLUXChannel::clearInstalledChannelSetups();
        PLUXInputChannel* channel = makeChannel();
        EXPECT_EQ(channel->getKind(), PLUXChannel::kKindInput);
        ASSERT_NE(channel->getProcessChannel(), nullptr);
        EXPECT_NE(channel->getPanner(), nullptr);
        ASSERT_EQ(channel->getInsertFolder() != nullptr, c.inserts > 0);
        if (c.inserts > 0) {
            EXPECT_EQ(channel->getInsertFolder()->countSlots(), c.inserts);
            EXPECT_EQ(channel->getInsertFolder()->getPreFaderCount(), c.preFader);
        }
        EXPECT_EQ(channel->getSendFolder(), nullptr);
        EXPECT_EQ(channel->getOutputFolder(), nullptr);
        EXPECT_EQ(channel->getFoldbackFolder(), nullptr);
        EXPECT_EQ(channel->getEq() != nullptr, c.processors);
        EXPECT_EQ(channel->getCompressor() != nullptr, c.processors);
        EXPECT_EQ(channel->getInputFilter() != nullptr, c.processors);
    }
}

// The device bus heads the chain and is the input bus; the recorder bus, in a unit of its own
// under the root, is the output bus; both carry the title and are registered with the mixer.
TEST_F(InputChannelTest, makesItsDeviceBusAndRecorderBus) {
    PLUXInputChannel* channel = makeChannel(u"Vocals");
    PluxOpBus* deviceBus = channel->getDeviceBus();
    ASSERT_NE(deviceBus, nullptr);
    EXPECT_TRUE(deviceBus->isTypeOf("PluxOpHalyxInputBus"));
    EXPECT_EQ(channel->getInputBusOperator(), deviceBus);
    EXPECT_EQ(channel->getSourceOperator(), deviceBus);
    EXPECT_EQ(channel->getProcessChannel()->getTrackOperator(), deviceBus);
    EXPECT_EQ(utf8(deviceBus->getName()), "Vocals");

    PluxOpBus* recorder = channel->getRecorderBus();
    ASSERT_NE(recorder, nullptr);
    EXPECT_TRUE(recorder->isTypeOf("PluxOpRecorder"));
    EXPECT_EQ(recorder->getBusType(), PluxOpBus::kChannelRecorderBus);
    EXPECT_EQ(channel->getOutputBusOperator(), recorder);
    EXPECT_EQ(utf8(recorder->getName()), "Vocals");
    PluxProcessRecorder* unit = channel->getRecorderUnit();
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(channel->getProcessUnit(), unit);
    EXPECT_EQ(utf8(unit->getName()), PLUXInputChannel::kRecorderUnitName);
    EXPECT_EQ(unit->getParent(), root);

    EXPECT_TRUE(isRegistered(mixer, deviceBus));
    EXPECT_TRUE(isRegistered(mixer, recorder));
    EXPECT_STREQ(channel->getName(), PLUXInputChannel::kDefaultName);
    expectEngineResumed();
}

// Device busses get ids of at least 1000000 and recorder busses of at least 2000000: a smaller id
// is raised by the base, a larger one kept.
TEST_F(InputChannelTest, keepsBusIdsApartFromOtherBusses) {
    struct Case {
        int32 next;
        int32 deviceId, recorderId;
    };
    const Case cases[] = {{7, 1000007, 2000008}, {1000005, 1000005, 3000006}, {2500000, 2500000, 2500001}};
    const int32 saved = PluxOpBus::getNextBusId();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.next);
        PluxOpBus::setNextBusIdForTests(c.next);
        PLUXInputChannel* channel = makeChannel();
        EXPECT_EQ(channel->getDeviceBus()->getBusId(), c.deviceId);
        EXPECT_EQ(channel->getRecorderBus()->getBusId(), c.recorderId);
    }
    PluxOpBus::setNextBusIdForTests(saved);
}

// Without build there is nothing: no chain, no busses; the descriptor operations answer 1 and a
// new name renames nothing.
TEST_F(InputChannelTest, withoutBuildHasNoEngineObjects) {
    PLUXInputChannel* channel = makeChannel(u"In", false);
    EXPECT_EQ(channel->getKind(), PLUXChannel::kKindInput);
    EXPECT_EQ(channel->getProcessChannel(), nullptr);
    EXPECT_EQ(channel->getDeviceBus(), nullptr);
    EXPECT_EQ(channel->getRecorderBus(), nullptr);
    void* raw = nullptr;
    ASSERT_EQ(channel->queryInterface(IDeviceBusOwner::iid, &raw), kResultOk);
    auto* owner = static_cast<IDeviceBusOwner*>(raw);
    auto* descriptor = new Plux::BusDescriptor;
    EXPECT_EQ(owner->describeDeviceBus(descriptor), 1);
    EXPECT_EQ(owner->applyDeviceBus(descriptor), 1);
    EXPECT_EQ(channel->describeInputTo(static_cast<Plux::IBusDescriptor*>(descriptor)), 1);
    descriptor->release();
    owner->release();
    channel->setTitle(u"Other");
    channel->onValueEdited(channel->getParameterValue(kTagTitle), 0);
    EXPECT_EQ(channel->getDeviceBus(), nullptr);
}

//------------------------------------------------------------------------------------------------
// Release, destruction and copies (both owners of a device bus)

// The two owners of a device bus: the bus that stays with the channel until it goes (the input
// bus operator: the device bus, the mix bus) and the unit whose bus is the output bus operator
// (the recorder unit, the output unit).
struct OwnerCase {
    const char* what;
    int32 kind;
    PLUXChannel* (*make)(PLUXMixerDevice* mixer);
    PluxProcessUnit* (*unitOf)(PLUXChannel* channel);
};

const OwnerCase kOwnerCases[] = {
    {"input channel", PLUXChannel::kKindInput,
     [](PLUXMixerDevice* mixer) -> PLUXChannel* {
         return new PLUXInputChannel(nullptr, u"Guitar", mixer, 10000, true);
     },
     [](PLUXChannel* channel) -> PluxProcessUnit* {
         return static_cast<PLUXInputChannel*>(channel)->getRecorderUnit();
     }},
    {"output channel", PLUXChannel::kKindOutput,
     [](PLUXMixerDevice* mixer) -> PLUXChannel* {
         return new PLUXOutputChannel(u"Main", mixer, 20000, nullptr, true);
     },
     [](PLUXChannel* channel) -> PluxProcessUnit* {
         return static_cast<PLUXOutputChannel*>(channel)->getOutputUnit();
     }},
};

// Releasing takes the unit out of the root and its bus out of the collection and the channel's
// output; the other bus goes with the channel, which lets go of every reference it held. Whatever
// is suspended on the way is resumed by the idle passes.
TEST_F(InputChannelTest, releaseGivesTheEngineBackWhatItTook) {
    for (const OwnerCase& c : kOwnerCases) {
        SCOPED_TRACE(c.what);
        PLUXChannel* channel = c.make(mixer);
        expectEngineResumed();
        PluxOpBus* staying = channel->getInputBusOperator();
        PluxOpBus* leaving = channel->getOutputBusOperator();
        PluxProcessUnit* unit = c.unitOf(channel);
        ASSERT_NE(staying, nullptr);
        ASSERT_NE(leaving, nullptr);
        ASSERT_NE(unit, nullptr);
        unit->addRef();
        staying->addRef();
        channel->releaseProcessChannel();
        EXPECT_EQ(c.unitOf(channel), nullptr);
        EXPECT_EQ(channel->getProcessChannel(), nullptr);
        EXPECT_EQ(unit->getParent(), nullptr);
        EXPECT_FALSE(isRegistered(mixer, leaving));
        EXPECT_EQ(channel->getOutputBusOperator(), nullptr) << "no routing onto a bus outside the graph";
        EXPECT_TRUE(isRegistered(mixer, staying)) << "the other bus stays until the channel goes";
        expectEngineResumed();
        unit->release();

        channel->release();
        EXPECT_FALSE(isRegistered(mixer, staying));
        EXPECT_EQ(staying->getRefCount(), 1) << "the channel let go of every reference it held";
        staying->release();
        expectEngineResumed();
    }
}

// A copy holds values and scalar state only: releasing it leaves the channel's busses, unit and
// chain where they are, and the channel itself releases them once.
TEST_F(InputChannelTest, aCopyHoldsNoEngineObject) {
    for (const OwnerCase& c : kOwnerCases) {
        SCOPED_TRACE(c.what);
        PLUXChannel* channel = keep(c.make(mixer));
        channel->setTagText(String("tagged"));
        PluxOpBus* input = channel->getInputBusOperator();
        PluxOpBus* output = channel->getOutputBusOperator();
        const int32 inputRefs = input->getRefCount();
        const int32 outputRefs = output->getRefCount();

        auto* copy = static_cast<PLUXChannel*>(channel->clone());
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy->getClassName(), channel->getClassName());
        EXPECT_EQ(copy->getKind(), c.kind);
        EXPECT_EQ(utf8(copy->getTagText()), "tagged");
        EXPECT_EQ(copy->getProcessChannel(), nullptr);
        EXPECT_EQ(c.unitOf(copy), nullptr);
        EXPECT_EQ(copy->getSourceOperator(), nullptr);
        EXPECT_EQ(copy->getInputBusOperator(), nullptr);
        EXPECT_EQ(copy->getOutputBusOperator(), nullptr);
        copy->release();

        EXPECT_EQ(input->getRefCount(), inputRefs);
        EXPECT_EQ(output->getRefCount(), outputRefs);
        EXPECT_TRUE(isRegistered(mixer, input));
        EXPECT_TRUE(isRegistered(mixer, output));
        EXPECT_EQ(c.unitOf(channel)->getParent(), root);
        expectEngineResumed();
    }
}

//------------------------------------------------------------------------------------------------
// The device-bus owner

// The interface describes the device bus (speakers, ports, id, children) into a descriptor and
// applies one: a descriptor of the bus's arrangement rewires the pins, one of another arrangement
// is refused and the pins stay as they were.
TEST_F(InputChannelTest, describesAndAppliesItsDeviceBus) {
    PLUXInputChannel* channel = makeChannel();
    channel->setTagText(String("front"));
    wireStereo(channel, 2);
    auto* bus = static_cast<PluxOpHalyxBus*>(channel->getDeviceBus());

    void* raw = nullptr;
    const int32 refs = channel->getRefCount();
    ASSERT_EQ(channel->queryInterface(IDeviceBusOwner::iid, &raw), kResultOk);
    auto* owner = static_cast<IDeviceBusOwner*>(raw);
    EXPECT_EQ(channel->getRefCount(), refs + 1);
    EXPECT_TRUE(owner->isInputChannel());
    EXPECT_STREQ(owner->getTagText(), "front");

    auto* described = new Plux::BusDescriptor;
    ASSERT_EQ(owner->describeDeviceBus(described), 0);
    ASSERT_EQ(described->getPinCount(), 2);
    EXPECT_EQ(described->getPinConnection(0), static_cast<FUnknown*>(device->getOutput(2)));
    EXPECT_EQ(described->getPinConnection(1), static_cast<FUnknown*>(device->getOutput(3)));
    EXPECT_EQ(described->id, bus->getBusId());
    EXPECT_EQ(described->getChildCount(), bus->countChildBusses());

    // The same arrangement on other ports rewires the pins.
    auto* moved = new Plux::BusDescriptor;
    moved->setSpeakersFrom(ASpeakerArrangement(ASpeakerArrangement::kStereo));
    moved->setPinConnection(0, device->getOutput(6));
    moved->setPinConnection(1, device->getOutput(7));
    {
        PluxProcessRoot::instance()->suspend();
        resumeEngineLater later;
        EXPECT_EQ(owner->applyDeviceBus(moved), 0);
    }
    EXPECT_EQ(bus->getPin(0)->getConnectedPort(), device->getOutput(6));
    EXPECT_EQ(bus->getPin(1)->getConnectedPort(), device->getOutput(7));

    // Mono does not fit the stereo pins: refused, nothing changes.
    auto* mono = new Plux::BusDescriptor;
    mono->setSpeakersFrom(ASpeakerArrangement(ASpeakerArrangement::kMono));
    mono->setPinConnection(0, device->getOutput(0));
    EXPECT_EQ(owner->applyDeviceBus(mono), 1);
    ASSERT_EQ(bus->countPins(), 2);
    EXPECT_EQ(bus->getPin(0)->getConnectedPort(), device->getOutput(6));

    // The channel's input description is the device bus's.
    auto* input = new Plux::BusDescriptor;
    EXPECT_EQ(channel->describeInputTo(static_cast<Plux::IBusDescriptor*>(input)), 0);
    EXPECT_EQ(input->getPinCount(), 2);
    EXPECT_EQ(input->id, bus->getBusId());

    for (Plux::BusDescriptor* descriptor : {described, moved, mono, input}) descriptor->release();
    owner->release();
    EXPECT_EQ(channel->getRefCount(), refs);
    expectEngineResumed();
}

//------------------------------------------------------------------------------------------------
// Reactions, checks and lookups

// A new name, typed into the channel's name value, reaches both busses; the input choice of a
// channel recording from the recorder bus and the mixer's routing choices hear of it, the choice
// of a channel recording from another bus does not.
TEST_F(InputChannelTest, renamingRenamesBothBusses) {
    PLUXInputChannel* channel = makeChannel(u"In");
    PLUXInputChannel* other = makeChannel(u"Other");
    auto* recording = new BareChannel(PLUXChannel::kKindGroup, "Recording", 100);
    auto* elsewhere = new BareChannel(PLUXChannel::kKindGroup, "Elsewhere", 101);
    for (BareChannel* listener : {recording, elsewhere}) ASSERT_TRUE(mixer->adoptChannel(listener));
    recording->setInputBusOperator(channel->getRecorderBus());
    elsewhere->setInputBusOperator(other->getRecorderBus());
    UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);

    Watch watches[] = {{"the routing choices", mixer->getRoutingTargetValue(), true, {}},
                       {"a channel recording from the bus", recording->getInputBusValue(), true, {}},
                       {"a channel recording from another bus", elsewhere->getInputBusValue(), false, {}}};
    renameAndCheck(channel, u"Drums", watches);
    EXPECT_EQ(utf8(channel->getDeviceBus()->getName()), "Drums");
    EXPECT_EQ(utf8(channel->getRecorderBus()->getName()), "Drums");
}

// Only the channel's own recorder bus may be its output; another channel's recorder bus and any
// device bus may not.
TEST_F(InputChannelTest, acceptsOnlyItsOwnRecorderBusAsOutput) {
    PLUXInputChannel* channel = makeChannel(u"A");
    PLUXInputChannel* other = makeChannel(u"B");
    struct Case {
        const char* what;
        PluxOperator* bus;
        bool accepted;
    };
    const Case cases[] = {
        {"its own recorder bus", channel->getRecorderBus(), true},
        {"another channel's recorder bus", other->getRecorderBus(), false},
        {"its own device bus", channel->getDeviceBus(), false},
        {"another channel's device bus", other->getDeviceBus(), false},
    };
    for (const Case& c : cases) EXPECT_EQ(channel->acceptsOutputBus(c.bus), c.accepted) << c.what;
}

// The values and features an input channel does not have; the rest is the base's.
TEST_F(InputChannelTest, hidesSoloRoutingAndColour) {
    PLUXInputChannel* channel = makeChannel();
    for (const char* name : {PMixerChannel::kSoloName, IMixerChannel::kRecordEnableName,
                             IMixerChannel::kMonitorName, IProcessChannelOwner::kInputBusName,
                             IProcessChannelOwner::kOutputBusName, IMixerChannel::kMixerIndexName})
        EXPECT_EQ(channel->getNamedValue(name), nullptr) << name;
    EXPECT_EQ(channel->getNamedValue("volume"), static_cast<UValue*>(channel->getVolumeValue()));
    for (const char* name : {"hasSolo", "hasColor"}) EXPECT_FALSE(channel->hasFeature(name)) << name;
    EXPECT_TRUE(channel->hasFeature("pluxchannel"));
}

// Automation writing follows the device node only with "TRACKMIXER_INPUTS" on.
TEST_F(InputChannelTest, writesAutomationOnlyWithTrackMixerInputs) {
    struct Case {
        bool switchOn;
        bool writes;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.switchOn);
        PLUXInputChannel::setTrackMixerInputs(c.switchOn);
        PLUXInputChannel* channel = makeChannel();
        channel->setWriteEnabled(true, false);
        EXPECT_EQ(channel->isWriteEnabled(), c.writes);
        EXPECT_EQ(channel->getWriteEnableValue() != nullptr, c.switchOn);
        // Nor is it found by name or number.
        EXPECT_EQ(channel->getNamedValue("writeEnable") != nullptr, c.switchOn);
        EXPECT_EQ(channel->getValueById(kTagWriteEnable) != nullptr, c.switchOn);
    }
    // The start-up procedure reads the switch of the edition (off in this product).
    PLUXInputChannel::startUp();
    EXPECT_FALSE(PLUXInputChannel::isTrackMixerInputs());
}

// The registered class makes a channel without engine objects; the type test climbs the chain.
TEST_F(InputChannelTest, isMadeByName) {
    FUnknown* made = ClassFactory::instance()->createInstance("PLUXInputChannel");
    ASSERT_NE(made, nullptr);
    CmObject* object = castToCmObject(made);
    ASSERT_NE(object, nullptr);
    for (const char* name : {"PLUXInputChannel", "PLUXChannel", "PMixerChannel"})
        EXPECT_TRUE(object->isTypeOf(name));
    EXPECT_FALSE(object->isTypeOf("PLUXChannel", false));
    auto* channel = static_cast<PLUXInputChannel*>(object);
    EXPECT_EQ(channel->getProcessChannel(), nullptr);
    EXPECT_EQ(channel->getDeviceBus(), nullptr);
    object->release();
}

//------------------------------------------------------------------------------------------------
// Direct monitoring

class InputOwningList : public CmLinkedList {
public:
    InputOwningList() { setOwnership(kOwning); }
};

// The input channel of a stereo "In" whose recorder feeds a channel mixed into a stereo output,
// on the dummy with direct monitoring.
class InputMonitoringTest : public DeviceChannelTest {
protected:
    std::string deviceConfig() const override { return kDummyConfig + ",monitor=1"; }
    void SetUp() override {
        DeviceChannelTest::SetUp();
        PluxOpHalyxOutputBus* out = mixer->addOutputBus(String("Out"), ASpeakerArrangement::kStereo, true);
        ASSERT_NE(out, nullptr);
        PLUXChannel* output = mixer->findChannelByBus(out, false);
        ASSERT_NE(output, nullptr);
        in = mixer->addInputBus(String("In"), ASpeakerArrangement::kStereo, true);
        ASSERT_NE(in, nullptr);
        input = static_cast<PLUXInputChannel*>(mixer->findChannelByBus(in, true));
        ASSERT_NE(input, nullptr);
        auto* recording = new BareChannel(PLUXChannel::kKindGroup, "Recording", 100);
        ASSERT_TRUE(mixer->adoptChannel(recording));
        recording->setInputBusOperator(input->getRecorderBus());
        recording->setOutputBusOperator(output->getInputBusOperator());
        for (int32 i = 0; PLUXChannel* channel = mixer->getChannel(i); ++i) channel->createDirectMonitoring();
    }
    PluxOpHalyxInputBus* in = nullptr;
    PLUXInputChannel* input = nullptr;
};

// Each route the device can take starts at the capture port of the pin of its speaker; with no
// pin connected to a port the routes are left alone.
TEST_F(InputMonitoringTest, routesStartAtTheCapturePortsOfTheDeviceBus) {
    ASSERT_NE(mixer->getDirectMonitoringRoot(), nullptr) << "the dummy offers direct monitoring";
    InputOwningList routes;
    input->updateDirectMonitoringRoutes(in, routes);
    ASSERT_GT(routes.count(), 0);
    int32 routed = 0;
    for (const CmLink* link = routes.getHead(); link; link = link->next) {
        auto* stream = static_cast<PluxDirectMonitoringStream*>(link->object);
        PluxHalyxBusPin* pin = in->findPinForSpeaker(stream->getSpeaker());
        ASSERT_NE(pin, nullptr);
        ASSERT_GT(stream->countConnections(), 0);
        for (const CmLink* c = stream->getConnections().getHead(); c; c = c->next) {
            auto* connection = static_cast<PluxDirectMonitoringConnection*>(c->object);
            const bool routable =
                manager->canRouteDirectly(pin->getConnectedPort(), connection->getOutputPort());
            EXPECT_EQ(connection->getInputPort(), routable ? pin->getConnectedPort() : nullptr);
            if (routable) ++routed;
        }
    }
    EXPECT_GT(routed, 0) << "the dummy routes its capture ports to its playback ports";

    in->disconnectPins();
    InputOwningList untouched;
    input->updateDirectMonitoringRoutes(in, untouched);
    EXPECT_EQ(untouched.count(), 0);
}

//------------------------------------------------------------------------------------------------
// The port map

struct PortMapCase {
    const char* what;
    bool hasCount;
    int64 storedCount;
    std::vector<int64> storedPorts;
    std::vector<int32> expected; // the ports of the restored map, one per position
};

// Restoring reads at most the stored count of list entries; positions past the list keep their
// own index; a count outside 1..256 reads nothing and leaves the map empty.
TEST(PortMapTest, restoresWithinTheStoredCount) {
    const PortMapCase cases[] = {
        {"three ports", true, 3, {4, 5, 6}, {4, 5, 6}},
        {"a short list", true, 3, {9}, {9, 1, 2}},
        {"a long list", true, 2, {7, 8, 9}, {7, 8}},
        {"no list", true, 2, {}, {0, 1}},
        {"no count", false, 0, {4, 5}, {}},
        {"count 0", true, 0, {4}, {}},
        {"a negative count", true, -3, {4}, {}},
        {"a count above 256", true, 257, {4}, {}},
    };
    for (const PortMapCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto* tree = new FAttributes;
        if (c.hasCount) tree->setInt(VPortMap::kNumPortsKey, c.storedCount);
        for (int64 port : c.storedPorts) tree->addToIntList(VPortMap::kPortsKey, port);
        auto* map = new VPortMap;
        EXPECT_TRUE(map->restoreAttributes(*tree));
        ASSERT_EQ(map->getNumPorts(), static_cast<int32>(c.expected.size()));
        for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(map->getPort(int32(i)), c.expected[i]) << i;
        map->release();
        tree->release();
    }
}

// A map stores its count and one list entry per position and reads back the same; a new map is
// two ports 0 and 1, every other entry zero, and a clone copies all of them.
TEST(PortMapTest, storesWhatItRestoresAndStartsZeroed) {
    auto* map = new VPortMap;
    EXPECT_EQ(map->getNumPorts(), 2);
    EXPECT_EQ(map->getPort(0), 0);
    EXPECT_EQ(map->getPort(1), 1);
    auto* copy = static_cast<VPortMap*>(map->clone());
    for (int32 i = 2; i < VPortMap::kMaxPorts; ++i) EXPECT_EQ(copy->getPort(i), 0) << i;
    copy->release();
    {
        // Made in memory full of leftovers, a map still holds nothing but 0 and 1.
        alignas(VPortMap) unsigned char storage[sizeof(VPortMap)];
        std::memset(storage, 0xA5, sizeof storage);
        auto* fresh = ::new (storage) VPortMap;
        EXPECT_EQ(fresh->getNumPorts(), 2);
        for (int32 i = 0; i < VPortMap::kMaxPorts; ++i) EXPECT_EQ(fresh->getPort(i), i == 1 ? 1 : 0) << i;
        fresh->~VPortMap();
    }

    map->setNumPorts(3);
    for (int32 i = 0; i < 3; ++i) map->setPort(i, 4 + i);
    auto* tree = new FAttributes;
    EXPECT_TRUE(map->storeAttributes(*tree));
    EXPECT_EQ(tree->getIntValue(VPortMap::kNumPortsKey), 3);
    EXPECT_EQ(tree->getListCount(VPortMap::kPortsKey), 3);
    auto* back = new VPortMap;
    back->restoreAttributes(*tree);
    ASSERT_EQ(back->getNumPorts(), 3);
    for (int32 i = 0; i < 3; ++i) EXPECT_EQ(back->getPort(i), 4 + i);
    back->release();
    tree->release();
    map->release();

    FUnknown* made = ClassFactory::instance()->createInstance("VPortMap");
    ASSERT_NE(made, nullptr);
    CmObject* object = castToCmObject(made);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->isTypeOf("VPortMap"));
    EXPECT_TRUE(object->isTypeOf("CmObject"));
    object->release();
}

} // namespace
