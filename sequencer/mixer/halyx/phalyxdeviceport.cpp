/*
 * Joins one hardware channel to a port of the mixer's routing. The port counts its own reference
 * to the channel, taken at construction, on copy or on rebind, and given back in the destructor or
 * when the channel is swapped or released. Connection changes and a successful rebind to a
 * different channel end in updateActivity, which recounts the peers and writes the result to both
 * the port's flag and the channel. The speaker role travels as a text key in the settings but as a
 * number in older records. Latency is not kept here: each request asks the owner's device handle.
 */
#include "sequencer/mixer/halyx/phalyxdeviceport.h"

#include "halyx/ihalyx.h"
#include "sequencer/audio/streams/aspeakerproperty.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/mixer/devices/pdevice.h"

CMOBJECT_REGISTER(PHalyxDevicePort, PPort, 0)

namespace {

constexpr int32 kPortFlags = PPort::kPortMulti | PPort::kPortNoThrough;

// The owner's device handle with a reference for the caller, or null.
IHalyxDevice* handleOf(PDeviceNode* owner) {
    if (!owner) return nullptr;
    void* handle = nullptr;
    if (owner->queryInterface(IHalyxDevice::iid, &handle) != kResultOk) return nullptr;
    return static_cast<IHalyxDevice*>(handle);
}

} // namespace

PHalyxDevicePort::PHalyxDevicePort() : role(ASpeakerProperty::kUndefined) {
    setFlag(kPortFlags, true);
}

PHalyxDevicePort::PHalyxDevicePort(bool isInput, PDevice* owner, IHalyxChannel* channel)
    : PPort(owner, channel ? channel->getName() : static_cast<const char8*>(nullptr)), channel(channel),
      role(ASpeakerProperty::kUndefined) {
    setFlag(kPortFlags, true);
    setFlag(kPortInput, isInput);
    if (!channel) return;
    channel->addRef();
    const String display(channel->getDisplayName());
    // The comparison is case sensitive, so "capture_1" shown as "Capture_1" counts as different
    // and becomes the user name. Equal texts leave the user name unassigned.
    if (display.compare(getName(), ConstString::kCaseSensitive) != 0) assignUserName(display);
    systemName = display;
}

PHalyxDevicePort::PHalyxDevicePort(const PHalyxDevicePort& other)
    : PPort(other), IPortRole(), channel(other.channel), role(other.role), systemName(other.systemName) {
    // Each copy needs its own reference, because every destructor releases one.
    if (channel) channel->addRef();
}

PHalyxDevicePort::~PHalyxDevicePort() {
    if (channel) channel->release();
}

tresult PHalyxDevicePort::queryInterface(const TUID& iid, void** obj) {
    if (iid == IHalyxChannel::iid) {
        // Answered here instead of passing the query on, so a port without hardware is told apart
        // by the result. halyxChannelOf in the manager turns this into null.
        if (!channel) {
            *obj = nullptr;
            return kNoInterface;
        }
        channel->addRef();
        *obj = channel;
        return kResultOk;
    }
    if (iid == IPortRole::iid) {
        addRef();
        *obj = static_cast<IPortRole*>(this);
        return kResultOk;
    }
    return PPort::queryInterface(iid, obj);
}

const String& PHalyxDevicePort::getSystemName() {
    // A port made without hardware (a stand-in for older data) has no display name of its own.
    return systemName.isEmpty() ? getName() : systemName;
}

bool PHalyxDevicePort::getIndex(int32& out) {
    if (!channel) return false;
    void* raw = nullptr;
    // The index is an optional interface of the channel, so a channel lacking it simply gives
    // false. The reference gained by the query is released once the number is read.
    if (channel->queryInterface(IHalyxChannelIndex::iid, &raw) != kResultOk || !raw) return false;
    auto* index = static_cast<IHalyxChannelIndex*>(raw);
    out = index->getIndex();
    index->release();
    return out >= 0;
}

void PHalyxDevicePort::connectionActiveChanged(PPort* peer) {
    PPort::connectionActiveChanged(peer);
    updateActivity();
}

bool PHalyxDevicePort::addConnection(PPort* other) {
    const bool added = PPort::addConnection(other);
    // Runs even when nothing was added: the activity is recounted from the whole connection list,
    // so an extra call gives the same answer.
    updateActivity();
    return added;
}

bool PHalyxDevicePort::removeConnection(PPort* other) {
    const bool removed = PPort::removeConnection(other);
    updateActivity();
    return removed;
}

bool PHalyxDevicePort::hasRole() const {
    return role != ASpeakerProperty::kUndefined;
}

bool PHalyxDevicePort::storeSettings(FAttributes& attributes) {
    if (!PPort::storeSettings(attributes)) return false;
    // A role the speaker table doesn't know has no key and is left out of the settings.
    if (const char8* key = getRoleName()) attributes.setString8(kRoleKey, key);
    return true;
}

bool PHalyxDevicePort::restoreSettings(const FAttributes& attributes) {
    if (!PPort::restoreSettings(attributes)) return false;
    String key;
    if (attributes.getString(kRoleKey, key)) {
        ASpeakerProperty speaker(role);
        if (speaker.setTypeFromKey(key.text8())) role = speaker.getType();
    }
    return true;
}

bool PHalyxDevicePort::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    int32 ignored = 0;
    if (!stream->readInt32(ignored)) return false;
    CmObject* arrangement = archive.readObject("ASpeakerArrangement");
    if (!arrangement) return false;
    arrangement->release();
    int32 speakerType = 0;
    int32 visibility = 0;
    String storedName;
    // The chain reads the fields in record order and stops at the first failure. The members are
    // assigned after it, from locals, so a failed read can't leave half a record behind.
    if (!stream->readInt32(speakerType) || !stream->readInt32(ignored) ||
        !storedName.readFromArchive(archive) || !stream->readInt32(visibility) || archive.checkStream() != 0)
        return false;
    role = speakerType;
    setUserName(storedName.text16());
    // Only bit 0 counts: 3 shows the port, 2 hides it.
    getIPort()->setVisible((visibility & 1) != 0);
    return true;
}

float* PHalyxDevicePort::getBuffer() {
    return channel ? channel->getBuffer() : nullptr;
}

uint32 PHalyxDevicePort::getLatency() {
    PDeviceNode* owner = getOwner();
    if (!owner || !owner->isTypeOf("PHalyxDevice")) return 0;
    IHalyxDevice* handle = handleOf(owner);
    if (!handle) return 0;
    int64 input = 0;
    int64 output = 0;
    const tresult known = handle->getLatencies(&input, &output);
    // Released before the result is checked, so the failure path gives its reference back too.
    handle->release();
    if (known != kResultOk) return 0;
    return static_cast<uint32>(isSource() ? input : output);
}

const char8* PHalyxDevicePort::getRoleName() {
    if (!hasRole()) return nullptr;
    const SpeakerInfo* info = ASpeakerProperty::getSpeakerInfo(role);
    return info ? info->key : nullptr;
}

bool PHalyxDevicePort::rebindChannel(IHalyxChannel* next) {
    if (next == channel) return true;
    if (next) {
        const String nextName(next->getName());
        // Tested before anything changes, so a refusal leaves the old channel bound and its
        // reference intact.
        if (nextName.compare(getName(), ConstString::kCaseSensitive) != 0) return false;
        next->addRef();
        systemName.assign(next->getDisplayName());
    }
    if (channel) channel->release();
    channel = next;
    // The new channel knows nothing of the connections the port kept, so it is told at once. With
    // null the call returns early and the flag stays as it was.
    updateActivity();
    return true;
}

void PHalyxDevicePort::releaseChannel() {
    if (!channel) return;
    channel->release();
    channel = nullptr;
}

void PHalyxDevicePort::updateActivity() {
    if (!channel) return;
    bool active = false;
    // Stops at the first active peer: with three peers and the second active, the third isn't
    // asked. Without connections the port is inactive.
    for (int32 i = 0; i < countConnections() && !active; i++)
        if (PPort* peer = getConnection(i)) active = peer->isActive();
    setFlag(kPortInactive, !active);
    channel->setActive(active);
}
