// Devices: port lookup by index, type and name, the device class text, the connector interface,
// activation order, restart, the freeze-lock message, registration, and what a destroyed or
// copied device leaves behind.
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/devices/pdevice.h"
#include "sequencer/mixer/ports/pport.h"
#include "sequencer/mixer/ports/pportregistry.h"
#include "tests/mixer/ports/fakeaudiodevice.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A port of a given type that records open and close; Base is PInput or POutput.
template <class Base> class DeviceTypedPort : public Base {
public:
    // The type text is kept as a pointer and must outlive the port. Without a log, open and close
    // still succeed but leave no trace.
    DeviceTypedPort(PDeviceNode* owner, const char8* name, const char8* type,
                    std::vector<std::string>* log = nullptr)
        : Base(owner, name), type(type), log(log) {}
    const char8* getPortType() override { return type; }
    bool open() override {
        // The base class depends on the template parameter, so getName is found only through
        // this->.
        if (log) log->push_back("open " + text8(this->getName()));
        return true;
    }
    bool close() override {
        if (log) log->push_back("close " + text8(this->getName()));
        return true;
    }
    const char8* type;
    std::vector<std::string>* log;
};

// An input that also records the messages it is handed.
class TypedInput : public DeviceTypedPort<PInput> {
public:
    using DeviceTypedPort::DeviceTypedPort;
    // The entry is the message ID and its "State" number, as in "SetFreezeLock 1". The device is
    // noted even when there is no log.
    int32 handleMessage(FMessage* message) override {
        if (log)
            log->push_back(std::string(message->getID()) + " " + std::to_string(message->getInt("State")));
        lastDevice = message->getObject("Device");
        return 1;
    }
    // Borrowed from the message without a reference, so it is good only for comparing while the
    // device lives.
    CmObject* lastDevice = nullptr;
};

using TypedOutput = DeviceTypedPort<POutput>;

// Records the order of activate, deactivate and reset.
class StateLoggingDevice : public PDevice {
public:
    StateLoggingDevice(const char8* name, std::vector<std::string>* log)
        : PDevice(name, u"Logging"), log(log) {}
    bool activate() override {
        // Logged before the base class runs, so this entry stands ahead of those its ports make
        // when they open. The same order holds in deactivate.
        log->push_back("activate");
        return PDevice::activate();
    }
    bool deactivate() override {
        log->push_back("deactivate");
        return PDevice::deactivate();
    }
    void reset() override { log->push_back("reset"); }
    std::vector<std::string>* log;
};

class DeviceTest : public ::testing::Test {
protected:
    // The outside ports are cut from their peers and released first, then the device, and the
    // registry goes last because the device may still have ports registered in it. Destroying the
    // registry also lets every test start with an empty one, which the port counts below rely on.
    ~DeviceTest() override {
        for (PPort* port : outsidePorts) {
            port->disconnectAll();
            port->release();
        }
        if (device) device->release();
        PPortRegistry::destroyInstance();
    }

    // Takes over the caller's reference to a port that the device under test does not own. The
    // destructor gives it back.
    PPort* outside(PPort* port) {
        outsidePorts.push_back(port);
        return port;
    }

    // A test that releases this device itself must set the pointer to null, or the destructor
    // releases it again.
    PDevice* device = new PDevice("Card", u"Card");
    std::vector<PPort*> outsidePorts;
};

TEST_F(DeviceTest, typedLookupCountsWithinTheType) {
    const char8* types[] = {"audio", "midi", "audio", "midi"};
    for (int i = 0; i < 4; i++) {
        String name;
        name.printf("In %d", i + 1);
        // The second argument says whether the port is also entered in the port registry. Lookup
        // on the device works without that.
        device->addInput(new TypedInput(device, name.text8(), types[i]), false);
    }
    // With a type, the index counts only ports of that type: the midi ports are "In 2" and "In 4",
    // so midi index 1 is "In 4". Without a type, index 1 is simply the second port.
    EXPECT_EQ("In 4", text8(device->getInput(1, "midi")->getName()));
    EXPECT_EQ("In 2", text8(device->getInput(1)->getName()));
    // Index 2 exists on the device, but there are only two midi ports, so with the type it is past
    // the end.
    EXPECT_EQ(nullptr, device->getInput(2, "midi"));
    EXPECT_EQ(nullptr, device->getInput(4));
    EXPECT_EQ(nullptr, device->getInput(-1, "midi"));
    // Type names match in any letter case, unlike the device and port names in the next test.
    EXPECT_EQ(2, device->countInputs("MIDI"));
    EXPECT_EQ(4, device->countInputs());
    EXPECT_EQ(0, device->countOutputs("audio"));
}

TEST_F(DeviceTest, findsPortsByNameOnlyOnItsOwnDevice) {
    device->addInput(new PInput(device, "In 1"), false);
    device->addOutput(new POutput(device, "Out 1"), false);
    EXPECT_EQ(device->getInput(0), device->findPort("Card", "In 1", true));
    // A null device name stands for the device that is asked. The last argument picks the side,
    // true for inputs and false for outputs, which is why "Out 1" is not found below when sought
    // with true.
    EXPECT_EQ(device->getOutput(0), device->findPort(nullptr, "Out 1", false));
    EXPECT_EQ(nullptr, device->findPort("Other", "In 1", true));
    EXPECT_EQ(nullptr, device->findPort("card", "In 1", true));
    EXPECT_EQ(nullptr, device->findPort("Card", "in 1", true));
    EXPECT_EQ(nullptr, device->findPort("Card", "Out 1", true));
}

TEST_F(DeviceTest, deviceClassTextFallsBackToTheDefault) {
    EXPECT_STREQ(PDevice::kDefaultDeviceClass, device->getDeviceClass());
    device->setDeviceClass("Audio Interface");
    EXPECT_STREQ("Audio Interface", device->getDeviceClass());
    device->setDeviceClass(PDevice::kDefaultDeviceClass);
    EXPECT_STREQ(PDevice::kDefaultDeviceClass, device->getDeviceClass());
    // The device class has just been set to the default text itself, and the copy must answer with
    // the default as well.
    PDevice* copy = static_cast<PDevice*>(device->clone());
    EXPECT_STREQ(PDevice::kDefaultDeviceClass, copy->getDeviceClass());
    copy->release();
}

// With useNull the connector gets null, and with notAPort it gets the fixture's device. In the
// other cases it gets the source port, whose type is outsideType. The last field tells whether the
// input's earlier connection must survive the call.
struct ConnectorCase {
    const char* what;
    bool useNull;
    bool notAPort;
    bool deviceHasInput;
    const char8* outsideType;
    int32 expected;
    bool inputStillOnOldPeer;
};

TEST_F(DeviceTest, connectorChoosesTheOwnPortAndRefusesWhatDoesNotFit) {
    const ConnectorCase cases[] = {
        {"matching source", false, false, true, "audio", kResultOk, false},
        {"other type", false, false, true, "midi", kInvalidArgument, true},
        {"untyped port", false, false, true, nullptr, kInvalidArgument, true},
        {"not a port", false, true, true, "audio", kInvalidArgument, true},
        {"no input to connect", false, false, false, "audio", kResultFailed, false},
        {"null disconnects everything", true, false, true, nullptr, kResultOk, false},
    };
    for (const ConnectorCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Target and peers are new for each case, so no connection carries over from one case to
        // the next.
        PDevice* target = new PDevice("Target", u"Target");
        PPort* oldPeer = outside(new TypedOutput(nullptr, "Old", "audio"));
        PPort* input = nullptr;
        if (c.deviceHasInput) {
            input = new TypedInput(target, "In", "audio");
            target->addInput(input, false);
            // The input starts out connected, so each case also shows whether the call leaves the
            // old connection alone or removes it.
            ASSERT_TRUE(input->connect(oldPeer));
        }
        PPort* source = outside(new TypedOutput(nullptr, "Source", c.outsideType));
        // The source port is made in every case, even when it is not the object handed over, so
        // that the checks below can show that it stayed unconnected.
        FUnknown* given = c.useNull    ? nullptr
                          : c.notAPort ? static_cast<FUnknown*>(device)
                                       : source->getIPort();

        IDeviceConnector* connector = nullptr;
        ASSERT_EQ(kResultOk,
                  target->queryInterface(IDeviceConnector::iid, reinterpret_cast<void**>(&connector)));
        EXPECT_EQ(c.expected, connector->connect(given));
        if (input) {
            // A fitting source replaces the old peer, and null removes it. A refused one must
            // leave it in place, so the connector may not disconnect before it has checked. Both
            // ends are asked, because each port keeps its own list of connections.
            EXPECT_EQ(c.inputStillOnOldPeer, input->isConnectedTo(oldPeer));
            EXPECT_EQ(c.inputStillOnOldPeer, oldPeer->isConnectedTo(input));
        }
        // Null is a success that connects nothing, so the result code alone does not tell whether
        // the source is connected.
        const bool connectedNow = c.expected == kResultOk && !c.useNull;
        EXPECT_EQ(connectedNow, connector->isConnected(source->getIPort()));
        EXPECT_EQ(connectedNow, source->countConnections() == 1);
        EXPECT_FALSE(connector->isConnected(device));
        connector->release();
        target->release();
        // These references are given back here, so the list must be emptied as well, or the
        // fixture's destructor would release the same ports again.
        for (PPort* port : outsidePorts) port->release();
        outsidePorts.clear();
    }
}

TEST_F(DeviceTest, activationOpensOutputsFirstAndRestartResetsLast) {
    std::vector<std::string> log;
    auto* logging = new StateLoggingDevice("Logging", &log);
    // The input is added before the output, so the order in the log comes from the kind of port
    // and not from the order of adding.
    logging->addInput(new TypedInput(logging, "in", "audio", &log), false);
    logging->addOutput(new TypedOutput(logging, "out", "audio", &log), false);
    // The device was never activated, yet restart still begins with deactivate and closes both
    // ports. Outputs come before inputs in closing as well as in opening.
    EXPECT_TRUE(logging->restart());
    const std::vector<std::string> expected = {"deactivate", "close out", "close in", "activate",
                                               "open out",   "open in",   "reset"};
    EXPECT_EQ(expected, log);
    logging->release();
}

TEST_F(DeviceTest, freezeLockOfKindOneIsSentToTheMidiInputsConnections) {
    std::vector<std::string> log;
    // The device's own ports get no log, so an entry can come only from a receiver at the far end
    // of a connection.
    auto* midiIn = new TypedInput(device, "MIDI", "midi");
    auto* audioIn = new TypedInput(device, "Audio", "audio");
    device->addInput(midiIn, false);
    device->addInput(audioIn, false);
    auto* midiReceiver = static_cast<TypedInput*>(outside(new TypedInput(nullptr, "r1", "midi", &log)));
    auto* audioReceiver = static_cast<TypedInput*>(outside(new TypedInput(nullptr, "r2", "audio", &log)));
    // Receivers are inputs too here: the message goes along connections, whatever their kind.
    ASSERT_TRUE(midiIn->addConnection(midiReceiver) && midiReceiver->addConnection(midiIn));
    // The connection is entered on each side by hand, because addConnection is called on one port
    // at a time.
    ASSERT_TRUE(audioIn->addConnection(audioReceiver) && audioReceiver->addConnection(audioIn));

    device->setFreezeLock(true, 1);
    device->setFreezeLock(false, 0);
    // One entry for two calls: the first reaches the midi receiver, with true sent as State 1, but
    // not the audio receiver. The second call, of kind 0, sends nothing.
    EXPECT_EQ(std::vector<std::string>{"SetFreezeLock 1"}, log);
    EXPECT_EQ(device, midiReceiver->lastDevice);
}

TEST_F(DeviceTest, removingAPortDisconnectsUnregistersAndReleasesIt) {
    PPortRegistry* registry = PPortRegistry::instance();
    PPort* input = new PInput(device, "In 1");
    // The device takes over the creator's reference, so the test needs one of its own to look at
    // the port after its removal.
    input->addRef();
    ASSERT_TRUE(device->addInput(input, true));
    EXPECT_TRUE(input->hasFlag(PPort::kPortRegistered));
    EXPECT_EQ(1, registry->countPorts());
    PPort* peer = outside(new POutput(nullptr, "Peer"));
    ASSERT_TRUE(input->connect(peer));

    EXPECT_TRUE(device->removeInput(input));
    // A port that is no longer on the device is refused. The reference count of 1 below, the
    // test's own, shows that the second call did not release it again.
    EXPECT_FALSE(device->removeInput(input));
    EXPECT_EQ(0, device->countInputs());
    EXPECT_EQ(0, peer->countConnections());
    EXPECT_FALSE(input->hasFlag(PPort::kPortRegistered));
    EXPECT_EQ(0, registry->countPorts());
    EXPECT_EQ(1, input->getRefCount());
    input->release();
}

TEST_F(DeviceTest, destroyedConnectedDeviceLeavesNoPeerAndNoRegisteredPort) {
    PPortRegistry* registry = PPortRegistry::instance();
    auto* audio = new FakeAudioDevice("JACK");
    audio->addAudioPorts(2, 2, true);
    // Two capture and two playback ports, all registered.
    ASSERT_EQ(4, registry->countPorts());
    EXPECT_EQ(PPort::kPortMulti | PPort::kPortNoThrough | PPort::kPortInput | PPort::kPortRegistered,
              audio->capture(0)->getFlags());
    // The letter in an ID is the reverse of the port's side on its device: a playback port is an
    // output of the device and has "I", while a capture port is an input and has "O".
    EXPECT_NE(nullptr, registry->findPortByID(String("I|JACK|playback_1")));
    EXPECT_NE(nullptr, registry->findPortByID(String("O|JACK|capture_2")));

    PDevice* mixer = new PDevice("Mixer", u"Mixer");
    auto* bus = new PMultiInput(mixer, "Bus");
    auto* send = new PMultiOutput(mixer, "Send");
    mixer->addInput(bus, true);
    mixer->addOutput(send, true);
    // The mixer has ports of both sides connected to the audio device, and the bus holds two
    // connections at once, so clearing only the first would show.
    ASSERT_TRUE(bus->connect(audio->playback(0)));
    ASSERT_TRUE(bus->connect(audio->playback(1)));
    ASSERT_TRUE(send->connect(audio->capture(0)));

    // This is the last reference, so the device is destroyed while its ports are still connected
    // and registered.
    audio->release();
    EXPECT_EQ(0, bus->countConnections());
    EXPECT_EQ(0, send->countConnections());
    // The two ports left are the mixer's bus and send, and the loop checks that by their owner.
    EXPECT_EQ(2, registry->countPorts());
    for (int32 i = 0; i < registry->countPorts(); i++) EXPECT_EQ(mixer, registry->getPort(i)->getOwner());
    EXPECT_EQ(nullptr, registry->findPortByID(String("I|JACK|playback_1")));
    mixer->release();
    EXPECT_EQ(0, registry->countPorts());
}

TEST_F(DeviceTest, aPortHeldElsewhereForgetsTheDeviceThatLetItGo) {
    PPort* removed = new PInput(device, "In 1");
    PPort* kept = new POutput(device, "Out 1");
    ASSERT_TRUE(device->addInput(removed, true));
    ASSERT_TRUE(device->addOutput(kept, true));
    // The extra references keep both ports alive after the device has given up its own. One port
    // leaves by removal and the other by the destruction of the device, and in both cases the
    // owner must become null.
    removed->addRef();
    kept->addRef();

    ASSERT_TRUE(device->removeInput(removed));
    EXPECT_EQ(nullptr, removed->getOwner());
    device->release();
    // Keeps the fixture's destructor from releasing the device a second time.
    device = nullptr;
    // The device is gone: the port must not reach it for its name or ID.
    ASSERT_EQ(nullptr, kept->getOwner());
    String id;
    // An ID contains the device name, so a port without an owner has none and getPortID returns
    // false.
    EXPECT_FALSE(kept->getPortID(id));
    EXPECT_EQ(nullptr, kept->getIPort()->getDeviceName());
    EXPECT_FALSE(kept->hasFlag(PPort::kPortRegistered));
    removed->release();
    kept->release();
}

TEST_F(DeviceTest, renamingTheDeviceRenamesItsRegisteredPortIDs) {
    PPortRegistry* registry = PPortRegistry::instance();
    device->addOutput(new POutput(device, "Out 1"), true);
    ASSERT_NE(nullptr, registry->findPortByID(String("I|Card|Out 1")));
    device->setName("Interface");
    // The ID is made of a letter, the device name and the port name, so a change of either name
    // must move the registry entry: "I|Card|Out 1" becomes "I|Interface|Out 1", then
    // "I|Interface|Main". The old ID must stop finding the port.
    EXPECT_EQ(device->getOutput(0), registry->findPortByID(String("I|Interface|Out 1")));
    EXPECT_EQ(nullptr, registry->findPortByID(String("I|Card|Out 1")));
    device->getOutput(0)->setName(u"Main");
    EXPECT_EQ(device->getOutput(0), registry->findPortByID(String("I|Interface|Main")));
}

TEST_F(DeviceTest, aCopiedDeviceHasItsOwnUnconnectedPorts) {
    auto* audio = new FakeAudioDevice("JACK");
    audio->addAudioPorts(1, 1, true);
    PPort* peer = outside(new PMultiInput(nullptr, "Peer"));
    // The original is connected and registered before it is copied, so the copy would show it if
    // it took over either state.
    ASSERT_TRUE(peer->connect(audio->playback(0)));

    PDevice* copy = static_cast<PDevice*>(audio->clone());
    ASSERT_EQ(1, copy->countOutputs());
    PPort* copiedPort = copy->getOutput(0);
    EXPECT_NE(audio->playback(0), copiedPort);
    EXPECT_EQ(copy, copiedPort->getOwner());
    EXPECT_EQ(0, copiedPort->countConnections());
    EXPECT_FALSE(copiedPort->hasFlag(PPort::kPortRegistered));
    EXPECT_EQ("playback_1", text8(copiedPort->getName()));
    // Registered, the copy gets a number of its own: a number still finds the original.
    const int32 originalNumber = audio->playback(0)->getNumber();
    ASSERT_GT(originalNumber, 0);
    // Cloning leaves the new port unregistered, so it is registered by hand here to see which
    // number it gets.
    ASSERT_TRUE(PPortRegistry::instance()->registerPort(copiedPort));
    EXPECT_NE(originalNumber, copiedPort->getNumber());
    EXPECT_EQ(audio->playback(0), PPortRegistry::instance()->findPortByNumber(originalNumber));

    copy->release();
    // Destroying the copy must not touch the original's connection. That one goes only with the
    // original, two lines below.
    EXPECT_EQ(1, peer->countConnections());
    audio->release();
    EXPECT_EQ(0, peer->countConnections());
}

TEST_F(DeviceTest, theDeviceAnswersItselfAndOpensNoViewButTheSetupOne) {
    EXPECT_EQ(device, device->getDevice());
    EXPECT_EQ(nullptr, device->createView(0));
    EXPECT_EQ(nullptr, device->createView(100));
    // The type test takes a class name as text and must also say yes to names other than the
    // device's own class.
    EXPECT_TRUE(device->isTypeOf("PDeviceNode"));
    EXPECT_TRUE(device->isTypeOf("FNode"));
}

} // namespace
