// Device busses read from outside: a device bus record with its older binary pin block
// (`PluxOpHalyxBus::load`: the bus part, a block version, an entry count, and per entry its
// version, port and speaker index, arrangement, a 256-byte device UID and the pin name), the
// "Connections" of the attribute form (`PluxOpHalyxBus::restoreAttributes`: port IDs, older
// attribute sets, objects of any class), and the external effect manager's blocks of older mixer
// files. The first input byte chooses the reader and the bus.
//
// Each input meets a studio with an audio interface ("Card"), a stand-in for the audio device
// manager with its interface ("Interface") and a fresh port registry. Whatever was read, every
// pin holds at most one connection, to a port the registry knows (a device port or an alias port
// standing in for a missing one), and the connections stored again come back the same.
//
// The first byte: bits 0-1 the reader (0 the record, 1 the attribute form, 2 and 3 the external
// effect blocks), bit 4 an input bus (else an output bus) or the sub-chunk skip (else the count).
#include "sequencer/audio/graph/busses/pluxexternaleffectmanager.h"
#include "sequencer/audio/graph/busses/pluxophalyxinputbus.h"
#include "sequencer/audio/graph/busses/pluxophalyxoutputbus.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/mixer/ports/paliasport.h"
#include "sequencer/mixer/ports/pportregistry.h"
#include "sequencer/mixer/studio/pstudio.h"
#include "tests/audio/graph/devicebusdevices.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"

#include <string>
#include <vector>

namespace {

using namespace devicebustesting;

// The studio of one input.
class Studio {
public:
    Studio() {
        PPortRegistry::destroyInstance();
        registry = PPortRegistry::instance();
        studio = new PStudio;
        auto* card = new FakeAudioDevice("Card");
        card->setTitle(u"Card");
        addHardwarePorts(card, 4, 4);
        studio->addDevice(card, 0);
        auto* manager = new FakeDeviceManager;
        auto* interface = new FakeAudioDevice("Interface");
        addHardwarePorts(interface, 2, 2);
        manager->addChild(interface);
        studio->addDevice(manager, 0);
    }
    ~Studio() {
        studio->removeAllDevices();
        studio->release();
        PStudio::clearInstance();
        PPortRegistry::destroyInstance();
    }
    Studio(const Studio&) = delete;
    Studio& operator=(const Studio&) = delete;

    PPortRegistry* registry = nullptr;
    PStudio* studio = nullptr;
};

PluxOpHalyxBus* makeBus(bool input) {
    if (input) return new PluxOpHalyxInputBus(String("Bus"));
    return new PluxOpHalyxOutputBus(String("Bus"));
}

// What holds for any bus after any input.
void checkPins(PluxOpHalyxBus& bus, PPortRegistry& registry) {
    const ASpeakerArrangement* arrangement = bus.getOutputArrangement(0);
    if (!arrangement) fuzz::fail("the bus has no output arrangement");
    for (int32 i = 0; i < bus.countPins(); ++i) {
        PluxHalyxBusPin* pin = bus.getPin(i);
        if (pin->getBus() != &bus) fuzz::fail("a pin lost its bus");
        if (pin->countConnections() > 1) fuzz::fail("a pin holds several connections");
        PPort* port = pin->getConnectedPort();
        if (!port) continue;
        if (!port->isConnectedTo(pin)) fuzz::fail("a one-sided connection");
        if (port->isInput() == pin->isInput())
            fuzz::fail("a pin is connected to a port of its own direction");
        bool known = registry.containsPort(port);
        for (int32 a = 0; a < registry.countAliasPorts() && !known; ++a)
            known = static_cast<PPort*>(registry.getAliasPort(a)) == port;
        if (!known) fuzz::fail("a pin is connected to a port nobody knows");
    }
    bus.getLatencySamples();
    bus.getConnectedDevice();
}

// The connections stored as attributes come back the same in a fresh bus. They are stored pin by
// pin, and the arrangement's attribute form keeps only speakers it knows: the check holds for a
// bus whose pins came back on the same speakers.
void checkStoredAgain(PluxOpHalyxBus& bus, bool input) {
    auto* stored = new FAttributes;
    bus.storeAttributes(*stored);
    PluxOpHalyxBus* again = makeBus(input);
    again->restoreAttributes(*stored);
    bool sameSpeakers = again->countPins() == bus.countPins();
    for (int32 i = 0; i < again->countPins() && sameSpeakers; ++i)
        sameSpeakers = again->getPin(i)->getSpeakerType() == bus.getPin(i)->getSpeakerType();
    for (int32 i = 0; i < again->countPins() && sameSpeakers; ++i)
        if (connectedID(again->getPin(i)) != connectedID(bus.getPin(i)))
            fuzz::fail("the stored connections did not come back");
    again->release();
    stored->release();
}

void readRecord(FMemoryStream& input, bool asInput) {
    Studio studio;
    PluxOpHalyxBus* bus = makeBus(asInput);
    CmBinaryArchive reader(&input, false);
    bus->load(reader);
    checkPins(*bus, *studio.registry);
    checkStoredAgain(*bus, asInput);
    bus->release();
}

void readConnections(FMemoryStream& input, bool asInput) {
    Studio studio;
    FAttributes* tree = fuzz::readAttributeTree(input);
    PluxOpHalyxBus* bus = makeBus(asInput);
    bus->restoreAttributes(*tree);
    tree->release();
    checkPins(*bus, *studio.registry);
    checkStoredAgain(*bus, asInput);
    bus->release();
}

void readExternalEffects(FMemoryStream& input, bool skip) {
    auto* manager = new PluxExternalEffectManager;
    CmBinaryArchive reader(&input, false);
    const int64 size = input.getSize();
    if (skip ? manager->skipState(reader) : manager->readLegacyState(reader))
        if (input.tell() > size) fuzz::fail("a block was read past the stream");
    manager->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    FMemoryStream input;
    fuzz::fill(input, data + 1, size - 1);
    const bool choice = (data[0] & 0x10) != 0;
    switch (data[0] & 3) {
    case 0:
        readRecord(input, choice);
        break;
    case 1:
        readConnections(input, choice);
        break;
    default:
        readExternalEffects(input, choice);
        break;
    }
    return 0;
}
