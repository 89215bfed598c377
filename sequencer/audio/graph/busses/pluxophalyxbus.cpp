#include "sequencer/audio/graph/busses/pluxophalyxbus.h"

#include "sequencer/audio/graph/busses/pluxhalyxbuspin.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/graph/tree/pluxprocessunit.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/aspeakerproperty.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/mixer/devices/pdevice.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/mixer/ports/iportrole.h"
#include "sequencer/mixer/ports/pportregistry.h"
#include "sequencer/mixer/ports/pportselectioninfo.h"
#include "sequencer/mixer/studio/pstudio.h"

#include <cstring>

CMOBJECT_REGISTER(PluxOpHalyxBus, PluxOpBus, 0)

namespace {

// A stored device UID: 256 bytes, of which the last is always the terminator.
constexpr int32 kDeviceUidBytes = 256;

// The fewest bytes a stored pin entry takes: entry version, port index, speaker index, an empty
// arrangement (its count), the UID flag and an empty pin name (its length).
constexpr int64 kMinStoredEntryBytes = 6 * 4;

// The oldest pin entry this reader understands.
constexpr int32 kFirstEntryVersion = 3;

// The interface through which devices of the audio device layer are found by class: the device
// manager, whose first child is the audio interface.
constexpr const char8* kAudioDeviceManagerClass = "PluxDedozUvi";

PDevice* asDevice(FNode* node) {
    return node && node->isTypeOf("PDevice") ? static_cast<PDevice*>(node) : nullptr;
}

// The speaker role of a port; false for a port without a role part.
bool roleOf(PPort* port, int32& speakerType) {
    IPortRole* role = PluxHalyxBusPin::queryRoleOf(port);
    if (!role) return false;
    speakerType = role->getSpeakerType();
    role->release();
    return true;
}

// True when a pin of a device bus that is not inactive is connected to the port.
bool isHeldByActivePin(PPort* port) {
    for (int32 i = 0; i < port->countConnections(); ++i) {
        PPort* peer = port->getConnection(i);
        if (peer && peer->isTypeOf("PluxHalyxBusPin") && peer->isActive() &&
            static_cast<PluxHalyxBusPin*>(peer)->getBus())
            return true;
    }
    return false;
}

} // namespace

//------------------------------------------------------------------------------------------------
// Construction

PluxOpHalyxBus::PluxOpHalyxBus(const String& name, int32 busType) : PluxOpBus(name, busType) {
    if (busType != kDeviceOutputBus) flags |= kInputBus;
}

PluxOpHalyxBus::PluxOpHalyxBus(const PluxOpHalyxBus& other)
    : PluxOpBus(other), flags(other.flags), pins(other.pins) {
    for (PluxHalyxBusPin* pin : pins) pin->addRef();
}

PluxOpHalyxBus::~PluxOpHalyxBus() {
    clearPins();
    if (FMessenger* messenger = FMessenger::instance()) messenger->cancelMessages(this);
}

void PluxOpHalyxBus::clearPins() {
    std::vector<PluxHalyxBusPin*> released;
    released.swap(pins);
    for (PluxHalyxBusPin* pin : released) {
        // A copy of the bus shares the pins; only the bus they belong to takes their wires, or the
        // copy when that bus went before it, so that no port keeps a wire to a pin that goes.
        if (pin->getBus() == this || !pin->getBus()) {
            pin->disconnectAll();
            pin->detachFromBus();
        }
        pin->release();
    }
}

//------------------------------------------------------------------------------------------------
// Pins

bool PluxOpHalyxBus::isInput() const {
    return (flags & kInputBus) != 0;
}

PluxProcessUnit* PluxOpHalyxBus::getProcessChannel() const {
    PluxProcessUnit* unit = getProcessUnit();
    return unit && unit->isTypeOf("PluxProcessChannel") ? unit : nullptr;
}

PluxHalyxBusPin* PluxOpHalyxBus::getPin(int32 index) const {
    if (index < 0 || index >= countPins()) return nullptr;
    return pins[static_cast<size_t>(index)];
}

PluxHalyxBusPin* PluxOpHalyxBus::findPinForSpeaker(int32 speakerType) const {
    const int32 wanted = ASpeakerProperty::normalizeType(speakerType);
    for (PluxHalyxBusPin* pin : pins)
        if (ASpeakerProperty::normalizeType(pin->getSpeakerType()) == wanted) return pin;
    return nullptr;
}

PDevice* PluxOpHalyxBus::getConnectedDevice() const {
    for (PluxHalyxBusPin* pin : pins)
        if (PPort* port = pin->getConnectedPort()) return asDevice(port->getOwner());
    return nullptr;
}

void PluxOpHalyxBus::getPinArrangement(ASpeakerArrangement& out) const {
    out.clear();
    for (PluxHalyxBusPin* pin : pins) out.appendSpeaker(pin->getSpeakerType());
}

bool PluxOpHalyxBus::setPins(const ASpeakerArrangement& arrangement) {
    ASpeakerArrangement current;
    getPinArrangement(current);
    if (current == arrangement) return true;
    if (!pins.empty()) return false;
    pins.reserve(static_cast<size_t>(arrangement.getSpeakerCount()));
    for (int32 i = 0; i < arrangement.getSpeakerCount(); ++i) {
        const int32 type = arrangement.getSpeakerTypeAt(i);
        String speakerName;
        ASpeakerProperty(type).getName(speakerName);
        auto* pin = new PluxHalyxBusPin(this, type, speakerName.text16());
        if (flags & kExclusivePins) pin->setFlag(PPort::kPortExclusive, true);
        if (flags & kInactivePins) pin->setFlag(PPort::kPortInactive, true);
        pins.push_back(pin);
    }
    return true;
}

void PluxOpHalyxBus::removePins() {
    clearPins();
}

void PluxOpHalyxBus::disconnectPins() {
    for (PluxHalyxBusPin* pin : pins) pin->disconnectAll();
}

void PluxOpHalyxBus::setPinsExclusive(bool exclusive) {
    if (((flags & kExclusivePins) != 0) == exclusive) return;
    flags = exclusive ? (flags | kExclusivePins) : (flags & ~uint32(kExclusivePins));
    for (PluxHalyxBusPin* pin : pins) pin->setFlag(PPort::kPortExclusive, exclusive);
}

void PluxOpHalyxBus::setPinsActive(bool active) {
    for (PluxHalyxBusPin* pin : pins) pin->setActive(active);
    flags = active ? (flags & ~uint32(kInactivePins)) : (flags | kInactivePins);
}

const ASpeakerArrangement* PluxOpHalyxBus::getBusArrangement() {
    return isInput() ? getInputArrangement(0) : getOutputArrangement(0);
}

PPort* PluxOpHalyxBus::getDevicePort(PDevice* device, int32 index) const {
    if (!device || index < 0) return nullptr;
    return isInput() ? device->getOutput(index) : device->getInput(index);
}

//------------------------------------------------------------------------------------------------
// Buffers

void PluxOpHalyxBus::followBusArrangement() {
    const ASpeakerArrangement* wanted = getBusArrangement();
    if (!wanted) return;
    ASpeakerArrangement current;
    getPinArrangement(current);
    if (current != *wanted) setPins(*wanted);
}

bool PluxOpHalyxBus::connectPins() {
    followBusArrangement();
    const bool input = isInput();
    float* const silence = getSilenceBuffer();
    float* const scratch = getScratchBuffer();
    const int32 channels = input ? inputChannelCount : outputChannelCount;
    for (int32 i = 0; i < channels; ++i) {
        if (input) {
            setInputBuffer(0, i, silence);
            setInputFlag(0, i, false);
            setOutputBuffer(0, i, silence);
        } else {
            setOutputBuffer(0, i, scratch);
        }
        setOutputFlag(0, i, false);
    }

    // Each channel is served by the pin of its speaker: pins that were kept through an
    // arrangement change (or whose speakers come in another order) never bind another speaker's
    // channel.
    const ASpeakerArrangement* arrangement = getBusArrangement();
    // Offline the device's buffers stay the driver's (see the header): an output bus writes
    // blocks taken here, on the main thread, never on the block thread; an input bus delivers
    // silence.
    const bool offline = isRenderingOffline();
    bool delivered = false;
    for (int32 channel = 0; channel < channels; ++channel) {
        // The graph gets a copy: operators downstream may work in place, and the driver's capture
        // buffer is not theirs to write. Every input channel takes its block in every pass, in
        // channel order, whether its pin delivers or not, so the same channel always has the same
        // memory: an operator that still reads what an earlier pass bound finds its own channel
        // there (zeroed, while the pin delivers nothing), never a neighbour's or an old block.
        float* block = input ? takePrivateBuffer() : nullptr;
        PluxHalyxBusPin* pin = arrangement && channel < arrangement->getSpeakerCount()
                                   ? findPinForSpeaker(arrangement->getSpeakerTypeAt(channel))
                                   : nullptr;
        float* device = pin ? pin->getDeviceBuffer() : nullptr;
        if (!device || (input && offline)) continue;
        if (input) {
            if (!block) continue;
            setInputBuffer(0, channel, device);
            setInputFlag(0, channel, true);
            setOutputBuffer(0, channel, block);
            setOutputFlag(0, channel, true);
            delivered = true;
        } else {
            float* target = offline ? takePrivateBuffer() : device;
            // Without memory for its block the channel keeps the scratch buffer, unused.
            if (!target) continue;
            setOutputBuffer(0, channel, target);
            setOutputFlag(0, channel, true);
        }
    }
    return delivered;
}

int32 PluxOpHalyxBus::getLatencySamples() {
    for (PluxHalyxBusPin* pin : pins) {
        if (!pin->getConnectedPort()) continue;
        IPortRole* role = pin->queryConnectedRole();
        if (!role) return 0;
        const uint32 latency = role->getLatency();
        role->release();
        return latency > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32>(latency);
    }
    return 0;
}

void PluxOpHalyxBus::stopProcessing() {
    PluxOpBus::stopProcessing();
    if (PluxProcessUnit* unit = getProcessUnit()) unit->markConnectPending();
}

bool PluxOpHalyxBus::isRenderingOffline() const {
    return processRoot && processRoot->isOffline();
}

void PluxOpHalyxBus::setProcessMode(int32 mode) {
    PluxOpBus::setProcessMode(mode);
    if (PluxProcessUnit* unit = getProcessUnit()) unit->markConnectPending();
}

bool PluxOpHalyxBus::setArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output) {
    const bool done = PluxOpBus::setArrangements(input, output);
    if (const ASpeakerArrangement* arrangement = getOutputArrangement(0)) setPins(*arrangement);
    return done;
}

//------------------------------------------------------------------------------------------------
// Automatic connection

void PluxOpHalyxBus::autoConnect(PDevice* device) {
    if (!device) {
        disconnectPins();
        return;
    }
    PPortRegistry* registry = PPortRegistry::instance();
    if (!registry) return;
    PPortSelectionInfo filter(isInput() ? PPortSelectionInfo::kSources : PPortSelectionInfo::kInputs,
                              "audio");
    filter.setDevice(device);
    CmArray candidates(0, 16);
    candidates.ownership = CmContainer::kNotOwning;
    registry->collectPorts(filter, candidates);

    for (PluxHalyxBusPin* pin : pins) {
        pin->disconnectAll();
        const int32 speaker = pin->getSpeakerType();
        PPort* chosen = nullptr;
        PPort* freeOther = nullptr;
        PPort* sharedMatching = nullptr;
        for (int32 i = 0; i < candidates.count(); ++i) {
            auto* port = static_cast<PPort*>(candidates.at(i));
            int32 role = 0;
            const bool matching = speaker == 0 || (roleOf(port, role) && role == speaker);
            const bool exclusive = port->isFirstConnectionExclusive();
            const bool taken = exclusive || isHeldByActivePin(port);
            if (matching && !taken) {
                chosen = port;
                break;
            }
            if (!matching && !taken && !freeOther) freeOther = port;
            if (matching && taken && !exclusive && !sharedMatching) sharedMatching = port;
        }
        if (!chosen) chosen = freeOther ? freeOther : sharedMatching;
        if (!chosen) continue;
        candidates.remove(chosen);
        pin->connect(chosen);
    }
}

//------------------------------------------------------------------------------------------------
// Stored connections

void PluxOpHalyxBus::reconnectRecorded(int32 portIndex, int32 speakerIndex, const char8* deviceUid,
                                       const ASpeakerArrangement& arrangement) {
    if (!deviceUid || !*deviceUid) return;
    if (speakerIndex < 0 || speakerIndex >= arrangement.getSpeakerCount()) return;
    PluxHalyxBusPin* pin = findPinForSpeaker(arrangement.getSpeakerTypeAt(speakerIndex));
    if (!pin) return;

    PDevice* device = nullptr;
    if (PStudio* studio = PStudio::instance()) {
        device = asDevice(studio->findNodeInDevices(deviceUid));
        if (!device) {
            // Older data names the audio interface by an id of its own: the interface is the
            // first child of the audio device manager.
            PDevice* manager = studio->findDeviceByClass(kAudioDeviceManagerClass);
            if (manager && manager->countChildren() > 0) device = asDevice(manager->childAt(0));
        }
    }
    if (!device) {
        String portName;
        // The stored index may be the largest int32: its number is counted in 64 bits.
        portName.printf("Port %lld", static_cast<long long>(portIndex) + 1);
        const PDeviceConnection record(deviceUid, portName.text8());
        if (PPortRegistry* registry = PPortRegistry::instance()) registry->connectToRecordedPort(pin, record);
        return;
    }
    if (PPort* port = getDevicePort(device, portIndex)) pin->connect(port);
}

void PluxOpHalyxBus::reconnectFromAttributes(FAttributes& entry) {
    int32 portIndex = 0, speakerIndex = 0;
    entry.getInt("Device Port Index", portIndex);
    entry.getInt("Speaker Index", speakerIndex);
    ASpeakerArrangement arrangement;
    entry.restoreObject("Speaker Arrangement", &arrangement);
    String uid;
    if (!entry.getString("Audio Device UID", uid)) return;
    // The same bound as the binary form: at most 255 bytes of text.
    char8 text[kDeviceUidBytes] = {};
    if (const char8* narrow = uid.text8()) std::strncpy(text, narrow, kDeviceUidBytes - 1);
    reconnectRecorded(portIndex, speakerIndex, text, arrangement);
}

bool PluxOpHalyxBus::storeAttributes(FAttributes& attributes) {
    bool ok = PluxOpBus::storeAttributes(attributes);
    for (PluxHalyxBusPin* pin : pins) {
        String id;
        if (PPort* port = pin->getConnectedPort()) port->getPortID(id);
        ok &= attributes.addToStringList("Connections", id.text8() ? id.text8() : "");
    }
    return ok;
}

bool PluxOpHalyxBus::restoreAttributes(FAttributes& attributes) {
    const bool restored = PluxOpBus::restoreAttributes(attributes);
    attributes.rewindList("Connections");
    for (PluxHalyxBusPin* pin : pins) {
        FTaggedValue entry;
        if (attributes.unqueue("Connections", entry) != 0) break;
        const int16 kind = entry.getKind();
        if (kind == FTaggedValue::kString8 || kind == FTaggedValue::kString16) {
            const PortID id(kind == FTaggedValue::kString8 ? String(entry.value.string8)
                                                           : String(entry.value.string16));
            if (!id.isValid()) continue;
            PPortRegistry* registry = PPortRegistry::instance();
            PPort* port = registry ? registry->findPort(id) : nullptr;
            // A stored ID may name a port of the pin's own direction: an input pin reads from a
            // source only, an output pin writes into an input only.
            if (port && port->isSource() == pin->isInput()) pin->connect(port);
        } else if (kind == FTaggedValue::kObject) {
            CmObject* object = castToCmObject(entry.value.object);
            if (object && object->isTypeOf("FAttributes"))
                reconnectFromAttributes(*static_cast<FAttributes*>(object));
        }
    }
    return restored;
}

bool PluxOpHalyxBus::save(CmArchive&) {
    return true;
}

bool PluxOpHalyxBus::load(CmArchive& archive) {
    if (!PluxOpBus::load(archive)) return false;
    FStream* stream = archive.getStream();
    if (!stream) return false;
    int32 blockVersion = 0, count = 0;
    if (!stream->readInt32(blockVersion) || !stream->readInt32(count) || count < 0) return false;
    // The count comes from the file: it may not promise more entries than the record holds.
    const int64 remaining = stream->remainingBytes();
    if (remaining >= 0 && count > remaining / kMinStoredEntryBytes) return false;

    for (int32 i = 0; i < count; ++i) {
        int32 entryVersion = 0, portIndex = 0, speakerIndex = 0, hasUid = 0;
        if (!stream->readInt32(entryVersion) || entryVersion < kFirstEntryVersion) return false;
        ASpeakerArrangement arrangement;
        if (!stream->readInt32(portIndex) || !stream->readInt32(speakerIndex) || !arrangement.load(archive) ||
            !stream->readInt32(hasUid))
            return false;
        char8 uid[kDeviceUidBytes] = {};
        if (hasUid != 0) {
            int32 read = 0;
            if (stream->read(uid, kDeviceUidBytes, &read) != kResultOk || read != kDeviceUidBytes)
                return false;
            uid[kDeviceUidBytes - 1] = 0;
        }
        String pinName;
        if (!pinName.readFromArchive(archive)) return false;
        int32 unused = 0;
        if (entryVersion > kFirstEntryVersion && !stream->readInt32(unused)) return false;
        reconnectRecorded(portIndex, speakerIndex, uid, arrangement);
    }
    return archive.checkStream() == 0;
}
