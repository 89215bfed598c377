// The output channel on the dummy device: what it builds from the installed and the edition setup
// (the "master" counts, the outputs rack with the control room), its mix bus and device bus, the
// click that only it enables, the device-bus owner interface, renaming, the output-bus check and
// the hidden values; and the channel strip that follows a channel's I/O. (Release and copies are
// tested with the input channel's, as a table over both.)
#include "sequencer/audio/graph/busses/pluxhalyxbuspin.h"
#include "sequencer/audio/graph/busses/pluxophalyxoutputbus.h"
#include "sequencer/audio/graph/channels/iprocesschannelowner.h"
#include "sequencer/audio/graph/channels/pluxprocessbus.h"
#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/editors/mixer/pluxchannelstrip.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/channels/pluxinputchannel.h"
#include "sequencer/mixer/engine/channels/pluxoutputchannel.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/engine/routing/pluxbusdescriptor.h"
#include "sequencer/mixer/resumeenginelater.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/model/project/imixerchannel.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/win/edition/editionstore.h"
#include "sequencer/win/urect.h"
#include "tests/mixer/engine/barechannel.h"
#include "tests/mixer/engine/devicechanneltesting.h"

#include <string>
#include <vector>

using namespace devicechanneltest;

namespace {

class OutputChannelTest : public DeviceChannelTest {
protected:
    PLUXOutputChannel* makeChannel(const char16* title = u"Out", bool build = true) {
        return keep(new PLUXOutputChannel(title, mixer, 20000, nullptr, build));
    }
};

//------------------------------------------------------------------------------------------------
// Build

// The installed setup of zeros gives no racks and no EQ; the edition's "master" keys give the
// inserts, and an outputs rack only with the control room.
TEST_F(OutputChannelTest, buildsFromTheInstalledSetupElseTheMasterKeys) {
    struct Case {
        const char* what;
        bool installed, controlRoom;
        int32 inserts, preFader, outputs;
        bool eq;
    };
    const Case cases[] = {
        {"installed setup of zeros", true, false, 0, 0, 0, false},
        {"edition without control room", false, false, 8, 6, 0, true},
        {"edition with control room", false, true, 8, 6, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadEdition(c.controlRoom);
        if (c.installed)
            PLUXChannel::installChannelSetups();
        else
            PLUXChannel::clearInstalledChannelSetups();
        PLUXOutputChannel* channel = makeChannel();
        EXPECT_EQ(channel->getKind(), PLUXChannel::kKindOutput);
        ASSERT_NE(channel->getProcessChannel(), nullptr);
        EXPECT_NE(channel->getPanner(), nullptr);
        ASSERT_EQ(channel->getInsertFolder() != nullptr, c.inserts > 0);
        if (c.inserts > 0) {
            EXPECT_EQ(channel->getInsertFolder()->countSlots(), c.inserts);
            EXPECT_EQ(channel->getInsertFolder()->getPreFaderCount(), c.preFader);
        }
        ASSERT_EQ(channel->getOutputFolder() != nullptr, c.outputs > 0);
        if (c.outputs > 0) {
            EXPECT_EQ(channel->getOutputFolder()->countSlots(), c.outputs);
        }
        EXPECT_EQ(channel->getSendFolder(), nullptr);
        EXPECT_EQ(channel->getEq() != nullptr, c.eq);
    }
}

// The mix bus (type 18) heads the chain and is the input bus; the device output bus lives in an
// output unit named after the channel under the root and is the output bus; both are registered.
TEST_F(OutputChannelTest, makesItsMixBusAndDeviceBus) {
    PLUXOutputChannel* channel = makeChannel(u"Main");
    PluxOpBus* mixBus = channel->getMixBus();
    ASSERT_NE(mixBus, nullptr);
    EXPECT_EQ(mixBus->getBusType(), PLUXOutputChannel::kMixBusType);
    EXPECT_EQ(utf8(mixBus->getName()), "Main");
    EXPECT_EQ(channel->getInputBusOperator(), mixBus);
    EXPECT_EQ(channel->getSourceOperator(), static_cast<PluxOperator*>(mixBus));

    PluxOpBus* deviceBus = channel->getDeviceBus();
    ASSERT_NE(deviceBus, nullptr);
    EXPECT_TRUE(deviceBus->isTypeOf("PluxOpHalyxOutputBus"));
    EXPECT_EQ(utf8(deviceBus->getName()), "Main");
    EXPECT_EQ(channel->getOutputBusOperator(), deviceBus);
    PluxProcessBus* unit = channel->getOutputUnit();
    ASSERT_NE(unit, nullptr);
    EXPECT_TRUE(unit->isTypeOf("PluxProcessHalyxOutputs"));
    EXPECT_EQ(utf8(unit->getName()), "Main");
    EXPECT_EQ(unit->getParent(), root);
    EXPECT_TRUE(static_cast<PluxOpHalyxOutputBus*>(deviceBus)->isDelegatingChildBusses());

    EXPECT_TRUE(isRegistered(mixer, mixBus));
    EXPECT_TRUE(isRegistered(mixer, deviceBus));
    EXPECT_STREQ(channel->getName(), PLUXOutputChannel::kDefaultName);
    expectEngineResumed();
}

// Of the channel kinds here only the output channel can switch its click on, built or not.
TEST_F(OutputChannelTest, aloneEnablesItsClick) {
    struct Case {
        const char* what;
        PLUXChannel* channel;
        bool enabled;
    };
    auto* input = new PLUXInputChannel(nullptr, u"In", mixer, 10000, true);
    made.push_back(input);
    const Case cases[] = {
        {"built output channel", makeChannel(), true},
        {"output channel without build", makeChannel(u"Bare", false), true},
        {"input channel", input, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.channel->getClickValue()->plugIsEnabled(), c.enabled) << c.what;
}

//------------------------------------------------------------------------------------------------
// The device-bus owner, renaming, checks and lookups

TEST_F(OutputChannelTest, describesAndAppliesItsDeviceBus) {
    PLUXOutputChannel* channel = makeChannel();
    void* raw = nullptr;
    ASSERT_EQ(channel->queryInterface(IDeviceBusOwner::iid, &raw), kResultOk);
    auto* owner = static_cast<IDeviceBusOwner*>(raw);
    EXPECT_FALSE(owner->isInputChannel());

    auto* wanted = new Plux::BusDescriptor;
    wanted->setSpeakersFrom(ASpeakerArrangement(ASpeakerArrangement::kStereo));
    wanted->setPinConnection(0, device->getInput(4));
    wanted->setPinConnection(1, device->getInput(5));
    {
        PluxProcessRoot::instance()->suspend();
        resumeEngineLater later;
        EXPECT_EQ(owner->applyDeviceBus(wanted), 0);
    }
    auto* bus = static_cast<PluxOpHalyxBus*>(channel->getDeviceBus());
    ASSERT_EQ(bus->countPins(), 2);
    EXPECT_EQ(bus->getPin(1)->getConnectedPort(), device->getInput(5));

    auto* described = new Plux::BusDescriptor;
    EXPECT_EQ(owner->describeDeviceBus(described), 0);
    ASSERT_EQ(described->getPinCount(), 2);
    EXPECT_EQ(described->getPinConnection(0), static_cast<FUnknown*>(device->getInput(4)));
    EXPECT_EQ(described->id, bus->getBusId());
    auto* input = new Plux::BusDescriptor;
    EXPECT_EQ(channel->describeInputTo(static_cast<Plux::IBusDescriptor*>(input)), 0);
    EXPECT_EQ(input->getPinCount(), 2);

    auto* mono = new Plux::BusDescriptor;
    mono->setSpeakersFrom(ASpeakerArrangement(ASpeakerArrangement::kMono));
    EXPECT_EQ(owner->applyDeviceBus(mono), 1);
    EXPECT_EQ(bus->countPins(), 2) << "a refused descriptor keeps the pins";

    for (Plux::BusDescriptor* descriptor : {wanted, described, input, mono}) descriptor->release();
    owner->release();
    expectEngineResumed();
}

// A new name reaches both busses; the output choice of a channel mixed into the channel and the
// mixer's routing choices hear of it, the choice of a channel mixed elsewhere does not.
TEST_F(OutputChannelTest, renamingRenamesBothBusses) {
    PLUXOutputChannel* channel = makeChannel(u"Out");
    PLUXOutputChannel* other = makeChannel(u"Other");
    auto* feeding = new BareChannel(PLUXChannel::kKindGroup, "Feeding", 100);
    auto* elsewhere = new BareChannel(PLUXChannel::kKindGroup, "Elsewhere", 101);
    for (BareChannel* listener : {feeding, elsewhere}) ASSERT_TRUE(mixer->adoptChannel(listener));
    feeding->setOutputBusOperator(channel->getMixBus());
    elsewhere->setOutputBusOperator(other->getMixBus());
    UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);

    Watch watches[] = {{"the routing choices", mixer->getRoutingTargetValue(), true, {}},
                       {"a channel mixed into the channel", feeding->getOutputBusValue(), true, {}},
                       {"a channel mixed elsewhere", elsewhere->getOutputBusValue(), false, {}}};
    renameAndCheck(channel, u"Monitors", watches);
    EXPECT_EQ(utf8(channel->getMixBus()->getName()), "Monitors");
    EXPECT_EQ(utf8(channel->getDeviceBus()->getName()), "Monitors");
}

// Its own device output bus may be its output; another output channel's may not.
TEST_F(OutputChannelTest, acceptsOnlyItsOwnDeviceBusAsOutput) {
    PLUXOutputChannel* channel = makeChannel(u"A");
    PLUXOutputChannel* other = makeChannel(u"B");
    EXPECT_TRUE(channel->acceptsOutputBus(channel->getDeviceBus()));
    EXPECT_FALSE(channel->acceptsOutputBus(other->getDeviceBus()));
}

TEST_F(OutputChannelTest, hidesRoutingAndColourButKeepsSolo) {
    PLUXOutputChannel* channel = makeChannel();
    for (const char* name :
         {IMixerChannel::kRecordEnableName, IMixerChannel::kMonitorName, IProcessChannelOwner::kInputBusName,
          IProcessChannelOwner::kOutputBusName, IMixerChannel::kMixerIndexName})
        EXPECT_EQ(channel->getNamedValue(name), nullptr) << name;
    EXPECT_NE(channel->getNamedValue("solo"), nullptr);
    EXPECT_EQ(channel->getNamedValue("solo"), channel->getSoloValue());
    EXPECT_FALSE(channel->hasFeature("hasColor"));
    EXPECT_TRUE(channel->hasFeature("pluxchannel"));
}

TEST_F(OutputChannelTest, isMadeByName) {
    FUnknown* made = ClassFactory::instance()->createInstance("PLUXOutputChannel");
    ASSERT_NE(made, nullptr);
    CmObject* object = castToCmObject(made);
    ASSERT_NE(object, nullptr);
    for (const char* name : {"PLUXOutputChannel", "PLUXChannel", "PMixerChannel"})
        EXPECT_TRUE(object->isTypeOf(name));
    EXPECT_EQ(static_cast<PLUXOutputChannel*>(object)->getProcessChannel(), nullptr);
    object->release();
}

//------------------------------------------------------------------------------------------------
// The channel strip

// A channel with its values only: the strip finds its "ioChanged" value by id.
PLUXChannel* makeStripChannel() {
    return new PLUXOutputChannel(u"Strip Channel", nullptr, 20000, nullptr, false);
}

// A strip whose template build moves and sizes it, as the skin manager does, and counts builds.
class CountingStrip : public PLUXChannelStrip {
public:
    using PLUXChannelStrip::PLUXChannelStrip;
    bool buildTemplate() override {
        ++builds;
        URect size(FRect(0, 0, 40, 300));
        setFrameSize(size, false);
        return true;
    }
    int32 builds = 0;
};

class PLUXChannelStripTest : public testing::Test {
protected:
    void SetUp() override { UpdateHandler::instance(true); }
    void TearDown() override { deliver(); }
    // Value changes reach their dependents when the deferred changes are delivered.
    static void deliver() { UpdateHandler::instance(true)->deliverDeferedChanges(nullptr); }
};

TEST_F(PLUXChannelStripTest, namesItsTemplateAndIsMadeByName) {
    PLUXChannel* channel = makeStripChannel();
    struct Case {
        const char8* name;
        const char* expected;
    };
    for (const Case c : {Case{nullptr, "PLUXChannelStrip"}, Case{"Narrow Strip", "Narrow Strip"}}) {
        auto* strip = new PLUXChannelStrip(channel, c.name);
        EXPECT_EQ(strip->getTemplateName(), c.expected);
        EXPECT_EQ(strip->getStripChannel(), channel);
        strip->release();
    }
    FUnknown* made = ClassFactory::instance()->createInstance("PLUXChannelStrip");
    ASSERT_NE(made, nullptr);
    CmObject* object = castToCmObject(made);
    ASSERT_NE(object, nullptr);
    for (const char* name : {"PLUXChannelStrip", "PChannelStrip", "UBaseView", "UView", "CmObject"})
        EXPECT_TRUE(object->isTypeOf(name)) << name;
    EXPECT_EQ(static_cast<PLUXChannelStrip*>(object)->getTemplateName(), "PLUXChannelStrip");
    object->release();
    channel->release();
}

// Setting the same channel again builds nothing; an I/O change of the channel rebuilds and the
// strip keeps its top-left corner; when the value goes (with its channel), the strip lets go of it.
TEST_F(PLUXChannelStripTest, rebuildsWhenTheChannelsIoChanges) {
    PLUXChannel* channel = makeStripChannel();
    UValue* ioChanged = channel->getValueById(PLUXChannel::kIdIoChanged);
    ASSERT_NE(ioChanged, nullptr);
    auto* strip = new CountingStrip(nullptr, nullptr);
    strip->setSize(URect(FRect(100, 20, 101, 21)), true);

    strip->setChannel(channel);
    strip->setChannel(channel);
    EXPECT_EQ(strip->builds, 1);
    EXPECT_EQ(strip->getIoChangedValue(), ioChanged);

    ioChanged->notifyChanged(UValue::kChanged);
    deliver();
    EXPECT_EQ(strip->builds, 2);
    const FRect& frame = strip->getFrameRect().rect;
    EXPECT_EQ(frame.left, 100);
    EXPECT_EQ(frame.top, 20);
    EXPECT_EQ(frame.getWidth(), 40);
    EXPECT_EQ(frame.getHeight(), 300);

    // A copy follows the value on its own.
    auto* copy = static_cast<PLUXChannelStrip*>(strip->clone());
    EXPECT_EQ(copy->getIoChangedValue(), ioChanged);
    EXPECT_EQ(copy->getTemplateName(), strip->getTemplateName());

    channel->release();
    deliver();
    EXPECT_EQ(strip->getIoChangedValue(), nullptr);
    EXPECT_EQ(copy->getIoChangedValue(), nullptr);
    EXPECT_EQ(strip->builds, 2);

    copy->release();
    strip->release();
}

} // namespace
