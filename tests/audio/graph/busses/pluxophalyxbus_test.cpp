// The device busses' pins and stored connections (`PluxOpHalyxBus`, `PluxHalyxBusPin`): which
// ports the pins are, how they follow the arrangement, what they report to the mixer, the
// exclusive and inactive pins, the automatic connection, the latency and device lookups, and the
// attribute and older binary forms of the connections, broken records included.
#include "sequencer/audio/graph/busses/pluxopdispatcherbus.h"
#include "sequencer/audio/graph/busses/pluxophalyxinputbus.h"
#include "sequencer/audio/graph/busses/pluxophalyxoutputbus.h"
#include "sequencer/audio/graph/busses/pluxopreceiverbus.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "tests/audio/graph/devicebustesting.h"
#include "tests/support/text.h"

#include <functional>

using namespace devicebustesting;

namespace {

enum class Kind { kInput, kOutput, kReceiver, kDispatcher };

SharedPtr<PluxOpHalyxBus> makeBus(Kind kind, const ASpeakerArrangement& arrangement,
                                  const char8* name = "Main") {
    PluxOpHalyxBus* bus = nullptr;
    switch (kind) {
    case Kind::kInput:
        bus = new PluxOpHalyxInputBus(String(name));
        bus->setArrangements(arrangement, arrangement);
        break;
    case Kind::kOutput:
        bus = new PluxOpHalyxOutputBus(String(name));
        bus->setArrangements(arrangement, arrangement);
        break;
    case Kind::kReceiver:
        bus = new PluxOpReceiverBus(String(name), arrangement);
        break;
    case Kind::kDispatcher:
        bus = new PluxOpDispatcherBus(String(name), arrangement);
        break;
    }
    return SharedPtr<PluxOpHalyxBus>::adopt(bus);
}

SharedPtr<PluxOpHalyxBus> halyxBusStereoBus(Kind kind, const char8* name = "Main") {
    return makeBus(kind, arrangementOf({kLeft, kRight}), name);
}

// A port of another device without a role part.
class PlainDevice : public PDevice {
public:
    PlainDevice() : PDevice("Plain", u"Plain") {}
    CmObject* clone() const override { return new PlainDevice(*this); }
};

} // namespace

// ---- the pins ----

TEST_F(DeviceBusTest, pinsAreThePortsOfTheBusKind) {
    struct Case {
        Kind kind;
        int32 busType;
        bool input;
        bool exclusive;
    };
    const Case cases[] = {
        {Kind::kInput, 10, true, false},
        {Kind::kOutput, 11, false, false},
        {Kind::kReceiver, 10, true, true},
        {Kind::kDispatcher, 11, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.busType);
        SharedPtr<PluxOpHalyxBus> bus = halyxBusStereoBus(c.kind);
        EXPECT_EQ(bus->getBusType(), c.busType);
        EXPECT_EQ(bus->isInput(), c.input);
        EXPECT_EQ((bus->getFlags() & PluxOpHalyxBus::kExclusivePins) != 0, c.exclusive);
        ASSERT_EQ(bus->countPins(), 2);
        const int32 speakers[] = {kLeft, kRight};
        const char8* names[] = {"Left", "Right"};
        for (int32 i = 0; i < 2; ++i) {
            PluxHalyxBusPin* pin = bus->getPin(i);
            EXPECT_EQ(pin->getSpeakerType(), speakers[i]);
            EXPECT_EQ(pin->isInput(), c.input);
            EXPECT_EQ(pin->hasFlag(PPort::kPortExclusive), c.exclusive);
            EXPECT_STREQ(pin->getPortType(), "audio");
            EXPECT_EQ(text8(pin->getSystemName()), names[i]);
            String display;
            pin->getDisplayName(display);
            EXPECT_EQ(text8(display), std::string("Main - ") + names[i]);
        }
        EXPECT_EQ(bus->findPinForSpeaker(kRight), bus->getPin(1));
        EXPECT_EQ(bus->findPinForSpeaker(ASpeakerProperty::kCenter), nullptr);
    }
}

TEST_F(DeviceBusTest, theRegisteredDeviceBusCountsAsInputBus) {
    struct Case {
        const char8* className;
        int32 busType;
        bool input;
    };
    const Case cases[] = {
        {"PluxOpHalyxBus", 1, true},         {"PluxOpHalyxInputBus", 10, true},
        {"PluxOpHalyxOutputBus", 11, false}, {"PluxOpReceiverBus", 10, true},
        {"PluxOpDispatcherBus", 11, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        auto bus =
            SharedPtr<CmObject>::adopt(castToCmObject(ClassFactory::instance()->createInstance(c.className)));
        ASSERT_NE(bus.get(), nullptr);
        ASSERT_TRUE(bus->isTypeOf("PluxOpHalyxBus"));
        auto* device = static_cast<PluxOpHalyxBus*>(bus.get());
        EXPECT_EQ(device->getBusType(), c.busType);
        EXPECT_EQ(device->isInput(), c.input);
        EXPECT_EQ(device->countPins(), 0);
    }
    auto output = SharedPtr<CmObject>::adopt(
        castToCmObject(ClassFactory::instance()->createInstance("PluxOpHalyxOutputBus")));
    EXPECT_TRUE(static_cast<PluxOpHalyxOutputBus*>(output.get())->isDelegatingChildBusses());
}

TEST_F(DeviceBusTest, pinsChangeOnlyWhenThereAreNone) {
    SharedPtr<PluxOpHalyxBus> bus = halyxBusStereoBus(Kind::kInput);
    PluxHalyxBusPin* left = bus->getPin(0);
    ASSERT_TRUE(left->connect(capture(1)));

    // The same speakers keep the pins and their connections.
    EXPECT_TRUE(bus->setPins(arrangementOf({kLeft, kRight})));
    EXPECT_EQ(bus->getPin(0), left);
    EXPECT_EQ(left->getConnectedPort(), capture(1));

    // Other speakers are refused while pins exist, also through a new bus arrangement.
    EXPECT_FALSE(bus->setPins(arrangementOf({ASpeakerProperty::kCenter})));
    bus->setArrangements(arrangementOf({ASpeakerProperty::kCenter}),
                         arrangementOf({ASpeakerProperty::kCenter}));
    ASSERT_EQ(bus->countPins(), 2);
    EXPECT_EQ(bus->getPin(0), left);

    // Without pins, the new speakers get theirs; the old pins' connections are gone.
    bus->removePins();
    EXPECT_EQ(capture(1)->countConnections(), 0);
    EXPECT_TRUE(bus->setPins(arrangementOf({ASpeakerProperty::kCenter})));
    ASSERT_EQ(bus->countPins(), 1);
    EXPECT_EQ(bus->getPin(0)->getSpeakerType(), ASpeakerProperty::kCenter);
    EXPECT_FALSE(bus->setPins(ASpeakerArrangement()));
    bus->removePins();
    EXPECT_TRUE(bus->setPins(ASpeakerArrangement()));
    EXPECT_EQ(bus->countPins(), 0);
}

TEST_F(DeviceBusTest, pinChangesReachTheMixerDevice) {
    struct Case {
        const char8* what;
        std::function<void(PluxOpHalyxBus&, DeviceBusTest&)> prepare;
        std::function<void(PluxOpHalyxBus&, DeviceBusTest&)> act;
        int32 reports;
    };
    auto nothing = [](PluxOpHalyxBus&, DeviceBusTest&) {};
    auto connectLeft = [](PluxOpHalyxBus& bus, DeviceBusTest& t) { bus.getPin(0)->connect(t.capture(0)); };
    const Case cases[] = {
        {"connect", nothing, connectLeft, 1},
        {"connect the port to the pin", nothing,
         [](PluxOpHalyxBus& bus, DeviceBusTest& t) { t.capture(0)->connect(bus.getPin(0)); }, 1},
        {"disconnect", connectLeft,
         [](PluxOpHalyxBus& bus, DeviceBusTest& t) { bus.getPin(0)->disconnect(t.capture(0)); }, 1},
        {"a refused connection", connectLeft,
         [](PluxOpHalyxBus& bus, DeviceBusTest& t) { bus.getPin(0)->addConnection(t.capture(0)); }, 0},
        {"deactivate", nothing, [](PluxOpHalyxBus& bus, DeviceBusTest&) { bus.getPin(0)->setActive(false); },
         1},
        {"activate an active pin", nothing,
         [](PluxOpHalyxBus& bus, DeviceBusTest&) { bus.getPin(0)->setActive(true); }, 0},
        {"all pins inactive", nothing, [](PluxOpHalyxBus& bus, DeviceBusTest&) { bus.setPinsActive(false); },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SharedPtr<PluxOpHalyxBus> bus = halyxBusStereoBus(Kind::kInput);
        c.prepare(*bus, *this);
        mixer.pinChanges.store(0);
        c.act(*bus, *this);
        EXPECT_EQ(pinChanges(), c.reports);
    }

    // A pin whose bus went reports nothing.
    SharedPtr<PluxHalyxBusPin> orphan;
    {
        SharedPtr<PluxOpHalyxBus> bus = halyxBusStereoBus(Kind::kInput);
        orphan = bus->getPin(0);
    }
    EXPECT_EQ(orphan->getBus(), nullptr);
    mixer.pinChanges.store(0);
    orphan->connect(capture(2));
    EXPECT_EQ(pinChanges(), 0);
    orphan->disconnectAll();
}

TEST_F(DeviceBusTest, aConnectedPortTakesThePinsSpeakerAsItsRole) {
    SharedPtr<PluxOpHalyxBus> bus = halyxBusStereoBus(Kind::kOutput);
    ASSERT_TRUE(bus->getPin(1)->connect(playback(3)));
    EXPECT_EQ(playback(3)->getSpeakerType(), kRight);
    EXPECT_EQ(playback(2)->getSpeakerType(), PluxHalyxBusPin::kNoSpeaker);
}

TEST_F(DeviceBusTest, exclusivePinsKeepTheirPortToThemselves) {
    struct Case {
        bool exclusive;
        bool pinFirst;
        bool pinKept;
        bool otherKept;
    };
    const Case cases[] = {
        {true, true, false, true},  // a later connection of the port drops the pin
        {true, false, true, false}, // the pin drops the port's earlier connections
        {false, true, true, true},
        {false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "exclusive " << c.exclusive << ", pin first " << c.pinFirst);
        SharedPtr<PluxOpHalyxBus> bus = halyxBusStereoBus(Kind::kInput);
        bus->setPinsExclusive(c.exclusive);
        EXPECT_EQ(bus->getPin(1)->hasFlag(PPort::kPortExclusive), c.exclusive);
        auto other = SharedPtr<PMultiInput>::adopt(new PMultiInput(nullptr, "Listener"));
        PluxHalyxBusPin* pin = bus->getPin(0);
        if (c.pinFirst) {
            ASSERT_TRUE(pin->connect(capture(0)));
            ASSERT_TRUE(other->connect(capture(0)));
        } else {
            ASSERT_TRUE(other->connect(capture(0)));
            ASSERT_TRUE(pin->connect(capture(0)));
        }
        EXPECT_EQ(pin->isConnectedTo(capture(0)), c.pinKept);
        EXPECT_EQ(capture(0)->isConnectedTo(pin), c.pinKept);
        EXPECT_EQ(other->isConnectedTo(capture(0)), c.otherKept);
        other->disconnectAll();
    }
}

TEST_F(DeviceBusTest, newPinsTakeTheBussesExclusiveAndInactiveState) {
    SharedPtr<PluxOpHalyxBus> bus = halyxBusStereoBus(Kind::kOutput);
    bus->setPinsActive(false);
    bus->setPinsExclusive(true);
    EXPECT_EQ(bus->getFlags() & (PluxOpHalyxBus::kInactivePins | PluxOpHalyxBus::kExclusivePins),
              uint32(PluxOpHalyxBus::kInactivePins | PluxOpHalyxBus::kExclusivePins));
    bus->removePins();
    ASSERT_TRUE(bus->setPins(arrangementOf({kLeft, kRight, ASpeakerProperty::kCenter})));
    for (int32 i = 0; i < bus->countPins(); ++i) {
        EXPECT_FALSE(bus->getPin(i)->isActive());
        EXPECT_TRUE(bus->getPin(i)->hasFlag(PPort::kPortExclusive));
    }
    bus->setPinsActive(true);
    EXPECT_EQ(bus->getFlags() & PluxOpHalyxBus::kInactivePins, 0u);
    EXPECT_TRUE(bus->getPin(2)->isActive());
}

TEST_F(DeviceBusTest, latencyAndDeviceComeFromTheFirstConnectedPin) {
    auto plain = SharedPtr<PlainDevice>::adopt(new PlainDevice);
    plain->addOutput(new PMultiOutput(plain, "Out"), false);
    capture(1)->setLatency(128);
    capture(2)->setLatency(300);
    struct Case {
        const char8* what;
        std::function<void(PluxOpHalyxBus&)> connect;
        int32 latency;
        PDevice* device;
    };
    const Case cases[] = {
        {"no connection", [](PluxOpHalyxBus&) {}, 0, nullptr},
        {"second pin only", [this](PluxOpHalyxBus& bus) { bus.getPin(1)->connect(capture(1)); }, 128, card},
        {"both pins",
         [this](PluxOpHalyxBus& bus) {
             bus.getPin(0)->connect(capture(2));
             bus.getPin(1)->connect(capture(1));
         },
         300, card},
        {"first connected port without a role",
         [this, &plain](PluxOpHalyxBus& bus) {
             bus.getPin(0)->connect(plain->getOutput(0));
             bus.getPin(1)->connect(capture(1));
         },
         0, plain.get()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SharedPtr<PluxOpHalyxBus> bus = halyxBusStereoBus(Kind::kInput);
        c.connect(*bus);
        EXPECT_EQ(bus->getLatencySamples(), c.latency);
        EXPECT_EQ(bus->getConnectedDevice(), c.device);
    }
}

// ---- automatic connection ----

TEST_F(DeviceBusTest, autoConnectPrefersFreePortsOfThePinsSpeaker) {
    constexpr int32 kNone = PluxHalyxBusPin::kNoSpeaker;
    struct Case {
        const char8* what;
        std::vector<int32> speakers;     // of the bus
        std::vector<int32> roles;        // of capture_1 .. capture_4
        std::vector<int32> heldByPin;    // capture ports another active bus pin holds
        std::vector<int32> heldInactive; // ... an inactive pin holds
        std::vector<int32> heldExclusive;
        std::vector<int32> expected; // capture index per pin, -1 unconnected
    };
    const std::vector<Case> cases = {
        {"no roles: in order", {kLeft, kRight}, {kNone, kNone, kNone, kNone}, {}, {}, {}, {0, 1}},
        {"roles", {kLeft, kRight}, {kNone, kRight, kNone, kLeft}, {}, {}, {}, {3, 1}},
        {"held ports are passed over", {kLeft, kRight}, {kNone, kNone, kNone, kNone}, {0, 2}, {}, {}, {1, 3}},
        {"an inactive pin holds nothing", {kLeft}, {kLeft, kNone, kNone, kNone}, {}, {0}, {}, {0}},
        {"a free port of another role before a held one of the same",
         {kLeft},
         {kLeft, kNone, kNone, kNone},
         {0},
         {},
         {},
         {1}},
        {"a port shared with a pin when nothing else is free",
         {kLeft},
         {kLeft, kNone, kNone, kNone},
         {0},
         {},
         {1, 2, 3},
         {0}},
        {"never an exclusive port", {kLeft}, {kLeft, kLeft, kLeft, kLeft}, {}, {}, {0, 1, 2, 3}, {-1}},
        {"speaker 0 takes the first free port",
         {ASpeakerProperty::kMono},
         {kRight, kLeft, kNone, kNone},
         {},
         {},
         {},
         {0}},
        {"more pins than ports",
         {kLeft, kRight, 3, 4, 5},
         {kNone, kNone, kNone, kNone},
         {},
         {},
         {},
         {0, 1, 2, 3, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The other busses' pins that hold ports.
        SharedPtr<PluxOpHalyxBus> holder = makeBus(Kind::kInput, arrangementOf({1, 2, 3, 4}), "Holder");
        SharedPtr<PluxOpHalyxBus> sleeper = makeBus(Kind::kInput, arrangementOf({1, 2, 3, 4}), "Sleeper");
        SharedPtr<PluxOpHalyxBus> keeper = makeBus(Kind::kReceiver, arrangementOf({1, 2, 3, 4}), "Keeper");
        sleeper->setPinsActive(false);
        for (int32 port : c.heldByPin) holder->getPin(port)->connect(capture(port));
        for (int32 port : c.heldInactive) sleeper->getPin(port)->connect(capture(port));
        for (int32 port : c.heldExclusive) keeper->getPin(port)->connect(capture(port));
        // Connecting gave the ports the holders' speakers: the case's roles again.
        for (int32 i = 0; i < 4; ++i) capture(i)->setSpeakerType(c.roles[static_cast<size_t>(i)]);

        SharedPtr<PluxOpHalyxBus> bus = makeBus(Kind::kInput, ASpeakerArrangement());
        bus->removePins();
        ASpeakerArrangement speakers;
        for (int32 type : c.speakers) speakers.appendSpeaker(type);
        ASSERT_TRUE(bus->setPins(speakers));
        bus->autoConnect(card);
        for (size_t i = 0; i < c.expected.size(); ++i) {
            const int32 want = c.expected[i];
            PluxHalyxBusPin* pin = bus->getPin(static_cast<int32>(i));
            EXPECT_EQ(pin->getConnectedPort(), want < 0 ? nullptr : capture(want)) << "pin " << i;
            EXPECT_LE(pin->countConnections(), 1);
        }
        bus->removePins();
        holder->removePins();
        sleeper->removePins();
        keeper->removePins();
    }
}

TEST_F(DeviceBusTest, autoConnectChoosesTheOtherDirectionOfTheGivenDevice) {
    auto other = SharedPtr<FakeAudioDevice>::adopt(new FakeAudioDevice("Other"));
    addHardwarePorts(other, 2, 2);
    SharedPtr<PluxOpHalyxBus> input = halyxBusStereoBus(Kind::kInput, "In");
    SharedPtr<PluxOpHalyxBus> output = halyxBusStereoBus(Kind::kOutput, "Out");
    input->autoConnect(card);
    output->autoConnect(card);
    EXPECT_EQ(input->getPin(0)->getConnectedPort(), capture(0));
    EXPECT_EQ(input->getPin(1)->getConnectedPort(), capture(1));
    EXPECT_EQ(output->getPin(0)->getConnectedPort(), playback(0));
    EXPECT_EQ(output->getPin(1)->getConnectedPort(), playback(1));

    // Again with another device: the old connections go first.
    input->autoConnect(other);
    EXPECT_EQ(input->getPin(0)->getConnectedPort(), capturePort(other, 0));
    EXPECT_EQ(capture(0)->countConnections(), 0);

    // No device: every pin is disconnected.
    output->autoConnect(nullptr);
    EXPECT_EQ(output->getPin(0)->countConnections(), 0);
    EXPECT_EQ(playback(1)->countConnections(), 0);
    input->removePins();
}

// ---- the attribute form ----

TEST_F(DeviceBusTest, connectionsAreStoredAsPortIDs) {
    SharedPtr<PluxOpHalyxBus> bus = halyxBusStereoBus(Kind::kOutput);
    ASSERT_TRUE(bus->getPin(0)->connect(playback(1)));
    auto stored = SharedPtr<FAttributes>::adopt(new FAttributes);
    ASSERT_TRUE(bus->storeAttributes(*stored));
    ASSERT_EQ(stored->getListCount("Connections"), 2);
    String first, second;
    ASSERT_TRUE(stored->getNextFromStringList("Connections", first));
    ASSERT_TRUE(stored->getNextFromStringList("Connections", second));
    EXPECT_EQ(text8(first), "O|Card|playback_2");
    EXPECT_EQ(text8(second), "");

    SharedPtr<PluxOpHalyxBus> again = makeBus(Kind::kOutput, ASpeakerArrangement());
    ASSERT_TRUE(again->restoreAttributes(*stored));
    ASSERT_EQ(again->countPins(), 2);
    EXPECT_EQ(again->getPin(0)->getConnectedPort(), playback(1));
    EXPECT_EQ(again->getPin(1)->countConnections(), 0);
    bus->removePins();
}

TEST_F(DeviceBusTest, restoringConnectionsTakesEachEntryForItsPin) {
    // The bus's own attributes come first; each case adds its "Connections".
    auto busAttributes = [](FAttributes& attributes) {
        SharedPtr<PluxOpHalyxBus> model = halyxBusStereoBus(Kind::kOutput);
        model->PluxOpBus::storeAttributes(attributes);
    };
    auto olderEntry = [](int32 portIndex, int32 speakerIndex, const char8* uid) {
        auto* entry = new FAttributes;
        entry->setInt("Device Port Index", portIndex);
        entry->setInt("Speaker Index", speakerIndex);
        ASpeakerArrangement stereo = arrangementOf({kLeft, kRight});
        entry->storeObject("Speaker Arrangement", &stereo);
        if (uid) entry->setString8("Audio Device UID", uid);
        return entry;
    };
    struct Case {
        const char8* what;
        bool manager; // the audio device manager is in the studio
        std::function<void(FAttributes&)> connections;
        std::string left; // expected port IDs; pin 0 was connected to playback_4 before
        std::string right;
    };
    const std::string longName(300, 'a');
    const std::vector<Case> cases = {
        {"port IDs", false,
         [](FAttributes& a) {
             a.addToStringList("Connections", "O|Card|playback_3");
             a.addToStringList("Connections", "O|Card|playback_1");
         },
         "O|Card|playback_3", "O|Card|playback_1"},
        {"fewer entries than pins", false,
         [](FAttributes& a) { a.addToStringList("Connections", "O|Card|playback_2"); }, "O|Card|playback_2",
         ""},
        {"no valid ID", false, [](FAttributes& a) { a.addToStringList("Connections", "nonsense"); },
         "O|Card|playback_4", ""},
        {"an ID nobody has", false, [](FAttributes& a) { a.addToStringList("Connections", "O|Gone|Out 1"); },
         "O|Card|playback_4", ""},
        {"an ID of a port of the pin's own direction", false,
         [](FAttributes& a) {
             a.addToStringList("Connections", "I|Card|capture_1");
             a.addToStringList("Connections", "O|Card|playback_2");
         },
         "O|Card|playback_4", "O|Card|playback_2"},
        {"older form by node name", true,
         [&](FAttributes& a) { a.addToSubList("Connections", olderEntry(2, 1, "Second")); },
         "O|Card|playback_4", "O|Second|playback_3"},
        {"older form by the manager's interface", true,
         [&](FAttributes& a) { a.addToSubList("Connections", olderEntry(0, 0, "{B3A1}")); },
         "O|Interface|playback_1", ""},
        {"older form, a port the interface lacks", true,
         [&](FAttributes& a) { a.addToSubList("Connections", olderEntry(5, 1, "{B3A1}")); },
         "O|Card|playback_4", ""},
        {"older form of a missing device", false,
         [&](FAttributes& a) { a.addToSubList("Connections", olderEntry(4, 1, "Gone")); },
         "O|Card|playback_4", "O|Gone|Port 5"},
        {"older form of a missing device at the largest port index", false,
         [&](FAttributes& a) { a.addToSubList("Connections", olderEntry(2147483647, 1, "Gone")); },
         "O|Card|playback_4", "O|Gone|Port 2147483648"},
        {"older form without UID", true,
         [&](FAttributes& a) { a.addToSubList("Connections", olderEntry(1, 1, nullptr)); },
         "O|Card|playback_4", ""},
        {"older form with a speaker outside its arrangement", true,
         [&](FAttributes& a) { a.addToSubList("Connections", olderEntry(1, 2, "Second")); },
         "O|Card|playback_4", ""},
        {"older form with a long UID", false,
         [&](FAttributes& a) { a.addToSubList("Connections", olderEntry(0, 1, longName.c_str())); },
         "O|Card|playback_4", "O|" + std::string(255, 'a') + "|Port 1"},
        {"an object of another class", false,
         [](FAttributes& a) {
             a.addToObjectList("Connections", new ASpeakerArrangement(ASpeakerArrangement::kStereo), true);
         },
         "O|Card|playback_4", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDeviceManager* manager = nullptr;
        if (c.manager) {
            manager = new FakeDeviceManager;
            for (const char8* name : {"Interface", "Second"}) {
                auto* child = new FakeAudioDevice(name);
                addHardwarePorts(child, 4, 4);
                manager->addChild(child);
            }
            ASSERT_TRUE(studio->addDevice(manager, 0));
        }
        auto attributes = SharedPtr<FAttributes>::adopt(new FAttributes);
        busAttributes(*attributes);
        c.connections(*attributes);
        {
            SharedPtr<PluxOpHalyxBus> bus = halyxBusStereoBus(Kind::kOutput);
            ASSERT_TRUE(bus->getPin(0)->connect(playback(3)));
            EXPECT_TRUE(bus->restoreAttributes(*attributes));
            ASSERT_EQ(bus->countPins(), 2);
            EXPECT_EQ(connectedID(bus->getPin(0)), c.left);
            EXPECT_EQ(connectedID(bus->getPin(1)), c.right);
        }
        if (manager) studio->removeDevice(manager);
    }
}

// ---- the older binary form ----

TEST_F(DeviceBusTest, olderBinaryEntriesReconnectUntilTheFirstBadOne) {
    // The entries name the interface by its node name.
    auto* manager = new FakeDeviceManager;
    auto* interface = new FakeAudioDevice("Interface");
    addHardwarePorts(interface, 4, 4);
    manager->addChild(interface);
    ASSERT_TRUE(studio->addDevice(manager, 0));
    const StoredPin leftOn2{3, 1, 0, {kLeft, kRight}, "Interface"};
    const StoredPin rightOn4{4, 3, 1, {kLeft, kRight}, "Interface"};
    // The first entry alone: where the second one begins.
    FMemoryStream firstOnly;
    writeStoredPins(firstOnly, 10, {kLeft, kRight}, {leftOn2}, 2);
    const int64 secondEntry = firstOnly.getSize();

    struct Case {
        const char8* what;
        std::vector<StoredPin> entries;
        std::optional<int32> storedCount;
        int64 cutAt; // bytes kept of the record, -1 all
        bool loads;
        std::string left;
        std::string right;
    };
    const std::vector<Case> cases = {
        {"entries of versions 3 and 4",
         {leftOn2, rightOn4},
         std::nullopt,
         -1,
         true,
         "I|Interface|capture_2",
         "I|Interface|capture_4"},
        {"no entries", {}, std::nullopt, -1, true, "", ""},
        {"an entry without UID", {{3, 1, 0, {kLeft, kRight}, ""}}, std::nullopt, -1, true, "", ""},
        {"version 2 ends the load",
         {leftOn2, {2, 3, 1, {kLeft, kRight}, "Interface"}, rightOn4},
         std::nullopt,
         -1,
         false,
         "I|Interface|capture_2",
         ""},
        {"a count beyond the record", {leftOn2}, 1000, -1, false, "", ""},
        {"a negative count", {leftOn2}, -5, -1, false, "", ""},
        {"a record cut in a UID",
         {leftOn2, rightOn4},
         std::nullopt,
         secondEntry + kStereoEntryHead + 100,
         false,
         "I|Interface|capture_2",
         ""},
        {"a record cut before the last field",
         {leftOn2, rightOn4},
         std::nullopt,
         secondEntry + kStereoEntryHead + 256,
         false,
         "I|Interface|capture_2",
         ""},
        {"an unknown UID names the manager's interface, which lacks the port",
         {{3, 6, 1, {kLeft, kRight}, "Gone"}},
         std::nullopt,
         -1,
         true,
         "",
         ""},
        {"a UID that fills its 256 bytes",
         {{3, 0, 1, {kLeft, kRight}, "x", true}},
         std::nullopt,
         -1,
         true,
         "",
         "I|Interface|capture_1"},
        {"a speaker outside its arrangement",
         {{3, 1, 5, {kLeft, kRight}, "Interface"}},
         std::nullopt,
         -1,
         true,
         "",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FMemoryStream record;
        writeStoredPins(record, 10, {kLeft, kRight}, c.entries, c.storedCount, c.cutAt);
        auto bus = SharedPtr<PluxOpHalyxInputBus>::adopt(new PluxOpHalyxInputBus);
        CmBinaryArchive reader(&record, false);
        EXPECT_EQ(bus->load(reader), c.loads);
        ASSERT_EQ(bus->countPins(), 2);
        EXPECT_EQ(connectedID(bus->getPin(0)), c.left);
        EXPECT_EQ(connectedID(bus->getPin(1)), c.right);
    }
}

TEST_F(DeviceBusTest, theBinaryFormIsNeverWritten) {
    SharedPtr<PluxOpHalyxBus> bus = halyxBusStereoBus(Kind::kOutput);
    bus->getPin(0)->connect(playback(0));
    FMemoryStream stream;
    CmBinaryArchive writer(&stream, true);
    EXPECT_TRUE(bus->save(writer));
    EXPECT_EQ(stream.getSize(), 0);
    bus->removePins();
}

TEST_F(DeviceBusTest, destroyingABusFreesItsPortsButNotACopysPins) {
    SharedPtr<PluxOpHalyxBus> bus = halyxBusStereoBus(Kind::kInput);
    bus->getPin(0)->connect(capture(0));
    {
        auto copy = SharedPtr<CmObject>::adopt(bus->clone());
        EXPECT_EQ(static_cast<PluxOpHalyxBus*>(copy.get())->getPin(0), bus->getPin(0));
    }
    // The copy went; the pins are the bus's own and keep their connections.
    EXPECT_EQ(bus->getPin(0)->getConnectedPort(), capture(0));
    auto copy = SharedPtr<CmObject>::adopt(bus->clone());
    bus = nullptr;
    EXPECT_EQ(capture(0)->countConnections(), 0);

    // A copy that outlives the bus takes the wires of the pins it is left with.
    auto* left = static_cast<PluxOpHalyxBus*>(copy.get())->getPin(0);
    EXPECT_EQ(left->getBus(), nullptr);
    ASSERT_TRUE(left->connect(capture(1)));
    copy = nullptr;
    EXPECT_EQ(capture(1)->countConnections(), 0);
}
