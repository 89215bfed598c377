#include "sequencer/model/project/mtrack.h"

#include "sequencer/base/objects/fuid.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/threads/flock.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/fnode.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/devices/pdevice.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/mixer/devices/pdevicenode.h"
#include "sequencer/mixer/devices/pevent.h"
#include "sequencer/mixer/devices/peventqueue.h"
#include "sequencer/mixer/studio/pstudio.h"
#include "sequencer/model/project/imixerchannel.h"
#include "sequencer/model/project/mcopymodeflags.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/core/imainloop.h"

#include <algorithm>
#include <cstring>
#include <vector>

CMOBJECT_REGISTER(MTrack, CmObject, 2)

namespace {

// Markers of the device data block of the binary form.
constexpr int32 kAttributesBlock = -88888;
constexpr int32 kAllocDataBlock = -77777;
// An older channel setup that no channel has taken yet: a byte count and the setup's bytes.
constexpr int32 kChannelSetupBlock = -66666;
// The allocation data kept beside pending settings or a pending setup: the data's object and
// byte order, followed by the block of those settings.
constexpr int32 kAllocDataBesideBlock = -55555;

// The partial-store word a duplicate's settings are applied under.
constexpr int32 kDuplicateStore = 0x400;
// The mode in which a connected channel takes copied settings from a restore.
constexpr int32 kRestoreConnectedMode = 3;

// The connected connections, in the order they connected. Main thread only.
std::vector<MTrack*>& connectedList() {
    static std::vector<MTrack*> list;
    return list;
}

void unlist(MTrack* track) {
    auto& list = connectedList();
    list.erase(std::remove(list.begin(), list.end(), track), list.end());
}

// Set while the connections take their snapshots for a project that is being deactivated: only
// then does a snapshot stand for the settings of the coming disconnection.
bool deactivationSnapshot = false;

bool isDeviceKind(uint16 kind) {
    return kind == PDeviceConnection::kDeviceNumber || kind == PDeviceConnection::kDeviceClass;
}

PDevice* deviceOf(PDeviceNode* node) {
    PDeviceNode* device = node ? node->getDevice() : nullptr;
    return device && device->isTypeOf("PDevice") ? static_cast<PDevice*>(device) : nullptr;
}

PDeviceNode* findNamedDevice(const String& path) {
    PStudio* studio = PStudio::instance();
    return studio && !path.isEmpty() ? studio->findDeviceNode(path.text8()) : nullptr;
}

// The settings object stores into a new tree, converted for archiving; null when it fails.
FAttributes* takeSettingsOf(PDeviceNode* object) {
    auto* tree = new FAttributes;
    if (!object->storeAttributes(*tree)) {
        tree->release();
        return nullptr;
    }
    tree->convertObjectsForArchive();
    return tree;
}

// Reads a byte count and that many bytes into a new memory stream; the count is checked against
// what the stream still holds before anything is allocated. Null for a forged count or a short
// read.
FMemoryStream* readCountedBlock(FStream& stream) {
    int32 count = 0;
    if (!stream.readInt32(count) || count < 0) return nullptr;
    const int64 remaining = stream.remainingBytes();
    if (remaining < 0 || int64(count) > remaining) return nullptr;
    auto* block = new FMemoryStream;
    if (count > 0 && !block->readFrom(stream, uint32(count))) {
        block->release();
        return nullptr;
    }
    block->rewind();
    return block;
}

// A device path kept in the older device-id form.
bool pathFromDeviceId(FNodeID& id, String& out) {
    return id.readPath(out, true);
}

} // namespace

//------------------------------------------------------------------------------------------------
// construction

MTrack::MTrack() : lock(new FLock("FLock")), queue(new PEventQueue), record(new PDeviceConnection) {}

MTrack::MTrack(MRoot* owner, const PDeviceConnection& record)
    : owner(owner), lock(new FLock("FLock")), queue(new PEventQueue), record(new PDeviceConnection(record)) {}

MTrack::MTrack(MTrack* source)
    : flags(int16(source->flags & (kFromTemplate | kFromDuplicate))), owner(source->owner),
      delay(source->delay), lock(new FLock("FLock")), queue(new PEventQueue),
      record(new PDeviceConnection(*source->record)), pendingAttributes(source->pendingAttributes),
      pendingSetup(source->pendingSetup) {
    source->pendingAttributes = nullptr;
    source->pendingSetup = nullptr;
}

// A copy is not listed and did not connect anything: it neither carries the connected state nor
// the object, so that it can never disconnect (and hand back or release) what the source holds.
MTrack::MTrack(const MTrack& other)
    : CmObject(other), flags(int16(other.flags & ~(kConnected | kSettingsTaken))), owner(other.owner),
      delay(other.delay), lock(new FLock("FLock")), queue(new PEventQueue(*other.queue)),
      record(new PDeviceConnection(*other.record)),
      pendingAttributes(other.pendingAttributes ? new FAttributes(*other.pendingAttributes) : nullptr),
      pendingSetup(other.pendingSetup ? new FMemoryStream(*other.pendingSetup) : nullptr) {}

MTrack::~MTrack() {
    unlist(this);
    replaceConnected(nullptr, false);
    setPendingDeviceAttributes(nullptr);
    setPendingChannelSetup(nullptr);
    delete record;
    delete queue;
    delete lock;
}

//------------------------------------------------------------------------------------------------
// record and pending settings

const PDeviceConnection& MTrack::getConnection() const {
    return *record;
}

void MTrack::setConnection(const PDeviceConnection& newRecord) {
    *record = newRecord;
}

void MTrack::setPendingDeviceAttributes(FAttributes* attributes) {
    if (pendingAttributes == attributes) {
        if (attributes) attributes->release(); // the caller's reference; ours stays
        return;
    }
    if (pendingAttributes) pendingAttributes->release();
    pendingAttributes = attributes;
}

void MTrack::setPendingChannelSetup(FMemoryStream* setup) {
    if (pendingSetup == setup) {
        if (setup) setup->release();
        return;
    }
    if (pendingSetup) pendingSetup->release();
    pendingSetup = setup;
}

int32 MTrack::getMixerIndex() const {
    if (IMixerChannel* channel = getMixerChannel(connected)) return channel->getMixerIndex();
    return record->getSpare();
}

void MTrack::setMixerIndexDirect(int32 index) {
    if (IMixerChannel* channel = getMixerChannel(connected))
        channel->setMixerIndex(index);
    else
        record->setSpare(index);
}

bool MTrack::setMixerIndex(int32 index) {
    UValue* value = connected ? connected->findValue(IMixerChannel::kMixerIndexName) : nullptr;
    if (!value) return false;
    value->setValue(index);
    return true;
}

void MTrack::updateConnectionRecord() {
    if (record->getKind() == PDeviceConnection::kDevice && connected) record->setName(connected->getName());
}

FAttributes* MTrack::copyDeviceAttributes() {
    if (connected) {
        auto* tree = new FAttributes;
        tree->setInt(kDuplicateKey, 1);
        if (connected->storeAttributes(*tree)) tree->convertObjectsForArchive();
        return tree;
    }
    if (!pendingAttributes) return nullptr;
    // A deep copy through an in-memory archive, so that no live object is shared.
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        if (!writer.writeObject(pendingAttributes)) return nullptr;
    }
    stream.rewind();
    CmBinaryArchive reader(&stream, false);
    CmObject* read = reader.readObject("FAttributes");
    FAttributes* copy = read ? castToFAttributes(read) : nullptr;
    if (!copy) {
        if (read) read->release();
        return nullptr;
    }
    copy->setInt(kDuplicateKey, 1);
    return copy;
}

//------------------------------------------------------------------------------------------------
// connected object

bool MTrack::setConnectedObject(PDeviceNode* object) {
    // The object already connected stays: a named connection that reconnects finds the same node
    // again and would otherwise reconnect without end.
    if (object == connected) return true;
    if (object && getMixerChannel(object) && isActive() && connected) {
        deactivate();
        replaceConnected(object, false);
        activate();
        return true;
    }
    replaceConnected(object, false);
    return true;
}

bool MTrack::clearConnectedObject() {
    if (isActive()) {
        deactivate();
        replaceConnected(nullptr, false);
        activate();
    } else {
        replaceConnected(nullptr, false);
    }
    return true;
}

void MTrack::replaceConnected(PDeviceNode* object, bool hold) {
    PDeviceNode* old = connected;
    const bool held = holdsConnected;
    if (old == object && held == (object && hold)) return;
    // An object the connection only points to is watched, so that the pointer goes with it.
    if (old && !held) old->removeDependent(this);
    connected = object;
    holdsConnected = object && hold;
    if (object && !holdsConnected) object->addDependent(this);
    // A node the connection made was activated by it; an object taken from outside is only
    // pointed to and left as it is.
    if (old && held && old != object) {
        if (PDevice* device = deviceOf(old)) device->deactivate();
        old->release();
    }
}

void MTrack::notify(CmObject* sender, int32 message) {
    // A channel or node that goes away while the connection still points to it: nothing may
    // reach it afterwards (a message posted to the track, a save, a disconnect).
    if (message == UpdateHandler::kDestroyed && sender && sender == connected && !holdsConnected) {
        connected->removeDependent(this);
        connected = nullptr;
        return;
    }
    CmObject::notify(sender, message);
}

bool MTrack::ownerIsClosing() const {
    return owner && owner->isClosing();
}

//------------------------------------------------------------------------------------------------
// connecting and disconnecting

bool MTrack::activate() {
    if (isActive()) return false;
    flags |= kConnected;
    connectedList().push_back(this);

    switch (record->getKind()) {
    case PDeviceConnection::kDeviceNumber:
        connectChannel();
        break;
    case PDeviceConnection::kDeviceClass:
        connectClass();
        break;
    case PDeviceConnection::kDevice: {
        PStudio* studio = PStudio::instance();
        const String& name = record->getName();
        PDeviceNode* node = nullptr;
        if (studio && !name.isEmpty()) {
            node = studio->findDeviceNode(name.text8());
            if (!node) node = studio->findNodeInDevices(name.text8());
        }
        if (!node) return false;
        setConnectedObject(node);
        break;
    }
    case 4:
    case PDeviceConnection::kOlderKind5:
        return false;
    default:
        break;
    }
    notifyChangedLater(kConnectionChanged);
    return true;
}

void MTrack::connectChannel() {
    if (connected) return;
    IChannelAllocator* allocator = getChannelAllocator(findNamedDevice(record->getName()));
    if (!allocator) return;
    allocator->beginAllocation();
    if (PDeviceNode* channel = allocator->allocateChannel(record->getNumber())) {
        // No idle work may see the channel half restored.
        IMainLoop* controller = IMainLoop::instance();
        const bool wasSuspended = controller ? controller->suspendIdle(true) : false;
        if (pendingAttributes) {
            applyPendingAttributes(channel);
        } else if (pendingSetup) {
            applyPendingSetup(channel);
        } else if (IMixerChannel* mixer = getMixerChannel(channel)) {
            mixer->resetState();
            if (FObject* data = record->getObject()) mixer->applyAllocationData(data, nullptr);
        }
        record->setObject(nullptr);
        replaceConnected(channel, false);
        if (controller) controller->suspendIdle(wasSuspended);
    }
    allocator->endAllocation();
    flags &= ~kSettingsTaken;
}

void MTrack::applyPendingAttributes(PDeviceNode* channel) {
    IMixerChannel* mixer = getMixerChannel(channel);
    FObject* data = record->getObject();
    const int32 savedStore = CopyModeFlags::partialStore;
    const int32 savedRestore = CopyModeFlags::restoreMode;
    const int32 savedLevel = CopyModeFlags::archiveLevel;
    if (flags & kFromDuplicate) {
        CopyModeFlags::partialStore = kDuplicateStore;
        CopyModeFlags::archiveLevel = CopyModeFlags::kTemplateArchiveLevel;
        CopyModeFlags::restoreMode = CopyModeFlags::kDuplicate;
    } else if (flags & kFromTemplate) {
        CopyModeFlags::partialStore = CopyModeFlags::kTemplateStore;
        CopyModeFlags::archiveLevel = CopyModeFlags::kTemplateArchiveLevel;
        CopyModeFlags::restoreMode = CopyModeFlags::kTemplate;
    }

    int64 duplicate = 0;
    if (!pendingAttributes->getInt(kDuplicateKey, duplicate) || duplicate < 1) {
        if (mixer && data) mixer->applyAllocationData(data, pendingAttributes);
        channel->restoreAttributes(*pendingAttributes);
    } else {
        // Settings copied from another track.
        int32 mode = 2;
        if (data) {
            if (mixer) mixer->applyAllocationData(data, nullptr);
            mode = record->getNumber() == 8 ? 2 : 1;
        }
        if (mixer) {
            mixer->restoreDuplicate(*pendingAttributes, mode);
            mixer->finishRestore();
        } else {
            channel->restoreAttributes(*pendingAttributes);
        }
    }

    setPendingDeviceAttributes(nullptr);
    flags &= ~(kFromTemplate | kFromDuplicate);
    CopyModeFlags::partialStore = savedStore;
    CopyModeFlags::restoreMode = savedRestore;
    CopyModeFlags::archiveLevel = savedLevel;
}

void MTrack::applyPendingSetup(PDeviceNode* channel) {
    IMixerChannel* mixer = getMixerChannel(channel);
    FObject* data = record->getObject();
    pendingSetup->rewind();
    uint32 word = 0;
    if (pendingSetup->readUInt32(word) && word == kDuplicateSetupMagic) {
        if (mixer) {
            if (data) mixer->applyAllocationData(data, nullptr);
            CmBinaryArchive reader(pendingSetup, false);
            mixer->loadDuplicate(reader, 2);
        }
    } else {
        if (data && mixer) {
            pendingSetup->rewind();
            mixer->applyAllocationStream(data, pendingSetup);
        }
        pendingSetup->rewind();
        CmBinaryArchive reader(pendingSetup, false);
        channel->load(reader);
    }
    setPendingChannelSetup(nullptr);
}

void MTrack::connectClass() {
    FUID classId;
    if (!classId.fromString(record->getName().text8()) || !classId.isValid()) return;
    FUnknown* instance = FComponentRegistry::instance().createInstance(record->getObject(), classId);
    record->setObject(nullptr);
    if (!instance) return;
    // Only a device node can be connected; anything else made from a stored id is let go.
    PDeviceNode* node = PDeviceNode::cast(castToCmObject(instance));
    if (!node) {
        instance->release();
        return;
    }
    replaceConnected(node, true); // the creation reference is the connection's
    if (PDevice* device = deviceOf(node)) device->activate();
    if (pendingAttributes) {
        node->restoreAttributes(*pendingAttributes);
        setPendingDeviceAttributes(nullptr);
    }
}

bool MTrack::deactivate() {
    if (!isActive()) return false;
    flags &= ~kConnected;
    updateConnectionRecord();
    unlist(this);
    switch (record->getKind()) {
    case PDeviceConnection::kDevice:
        setConnectedObject(nullptr);
        break;
    case PDeviceConnection::kDeviceNumber:
        disconnectChannel();
        break;
    case PDeviceConnection::kDeviceClass:
        disconnectClass();
        break;
    default:
        break;
    }
    // What was taken stood for this disconnection only.
    flags &= ~kSettingsTaken;
    notifyChanged(kConnectionChanged);
    return true;
}

bool MTrack::takeSettings(PDeviceNode* object) {
    FAttributes* taken = takeSettingsOf(object);
    setPendingDeviceAttributes(taken);
    return taken != nullptr;
}

void MTrack::disconnectChannel() {
    if (!connected) return;
    PDeviceNode* channel = connected;
    IChannelAllocator* allocator = getChannelAllocator(findNamedDevice(record->getName()));
    if (ownerIsClosing()) flags |= kSettingsTaken;
    if (!(flags & kSettingsTaken)) takeSettings(channel);
    // A disconnected connection keeps no pointer to a channel it no longer holds, also when its
    // device has gone and there is no allocator to hand the channel back to. A node the
    // connection made itself (its kind changed while connected) is no allocated channel.
    const bool made = holdsConnected;
    replaceConnected(nullptr, false);
    if (!made && allocator) allocator->releaseChannel(channel);
}

void MTrack::disconnectClass() {
    if (!connected) return;
    if (ownerIsClosing()) flags |= kSettingsTaken;
    if (!(flags & kSettingsTaken)) takeSettings(connected);
    replaceConnected(nullptr, false);
}

bool MTrack::snapshotDeviceAttributes() {
    if (ownerIsClosing() || !isActive() || !isDeviceKind(record->getKind()) || !connected) return true;
    if (deactivationSnapshot) {
        // Taken once per deactivation: the disconnect that follows need not take them again.
        if (flags & kSettingsTaken) return true;
        if (FAttributes* taken = takeSettingsOf(connected)) {
            setPendingDeviceAttributes(taken);
            flags |= kSettingsTaken;
        } else {
            flags &= ~kSettingsTaken;
        }
        return true;
    }
    // Any other snapshot (before saving) takes the settings as they are now; the channel may
    // still change before the project is deactivated, so the disconnect takes them again.
    if (FAttributes* taken = takeSettingsOf(connected)) setPendingDeviceAttributes(taken);
    flags &= ~kSettingsTaken;
    return true;
}

void MTrack::snapshotAllConnections() {
    deactivationSnapshot = true;
    // A connection's snapshot does not change the list, but a copy keeps the walk safe anyway.
    std::vector<MTrack*> list = connectedList();
    for (MTrack* track : list) track->snapshotDeviceAttributes();
    deactivationSnapshot = false;
}

void MTrack::resetLoopRanges(const char8* className) {
    std::vector<MTrack*> list = connectedList();
    for (MTrack* track : list)
        if (!className || track->isTypeOf(className, true)) track->setLoopRange(0.0, 0.0);
}

int32 MTrack::countConnected() {
    return int32(connectedList().size());
}

MTrack* MTrack::getConnected(int32 index) {
    auto& list = connectedList();
    return index >= 0 && size_t(index) < list.size() ? list[size_t(index)] : nullptr;
}

//------------------------------------------------------------------------------------------------
// simple operations

void MTrack::attachTrackEvent(MTrackEvent*) {}

bool MTrack::setMuted(bool muted) {
    flags = muted ? int16(flags | kMuted) : int16(flags & ~kMuted);
    return true;
}

void MTrack::setLoopRange(double, double) {}

void MTrack::queueEvent(PEvent* event) {
    FLockGuard guard(*lock);
    queue->insert(event);
}

void MTrack::clearQueue() {
    FLockGuard guard(*lock);
    queue->removeAll();
}

//------------------------------------------------------------------------------------------------
// attribute form

bool MTrack::storeAttributes(FAttributes& attributes) {
    updateConnectionRecord();
    const uint16 kind = record->getKind();
    attributes.setInt(kConnectionTypeKey, kind);
    if (!record->getName().isEmpty()) attributes.setString(kDeviceNameKey, record->getName());
    if (record->getNumber() != 0) attributes.setInt(kChannelIdKey, record->getNumber());
    if (kind == PDeviceConnection::kPort) attributes.setString(kPortNameKey, record->getSecondName());
    if (!isDeviceKind(kind) || (CopyModeFlags::partialStore & CopyModeFlags::kOmitDeviceSettings))
        return true;

    if (connected) {
        auto* tree = new FAttributes;
        if (connected->storeAttributes(*tree)) {
            attributes.setObject(kDeviceAttributesKey, tree, true);
            return true;
        }
        tree->release();
    } else if (pendingAttributes) {
        attributes.setObject(kDeviceAttributesKey, pendingAttributes, false);
    } else if (pendingSetup && kind == PDeviceConnection::kDeviceNumber) {
        // An older binary channel setup that no channel has taken yet stays with the project.
        attributes.setObject(kChannelSetupKey, pendingSetup, false);
    }
    // The allocation data is applied together with pending settings: it is kept beside them.
    if (FObject* data = record->getObject()) {
        CmObject* object = castToCmObject(data);
        if (object) {
            attributes.setObject(kAllocDataKey, object, false);
            if (object->isTypeOf("FStream", true))
                attributes.setInt(kAllocDataByteOrderKey, static_cast<FStream*>(object)->getByteOrder());
        }
    }
    return true;
}

void MTrack::restoreAllocData(FAttributes& attributes) {
    // Beside the settings or alone.
    CmObject* data = attributes.getObject(kAllocDataKey);
    if (!data) return;
    int32 order = 0;
    if (data->isTypeOf("FStream", true) && attributes.getInt(kAllocDataByteOrderKey, order))
        static_cast<FStream*>(data)->setByteOrder(int16(order));
    record->setObject(data);
    data->release();
}

bool MTrack::restoreAttributes(FAttributes& attributes) {
    int32 kind = 0;
    if (!attributes.getInt(kConnectionTypeKey, kind)) return false;
    flags &= ~(kFromTemplate | kFromDuplicate);
    record->setKind(uint16(kind));
    String text;
    record->setName(attributes.getString(kDeviceNameKey, text) ? text : String());
    int32 number = 0;
    record->setNumber(attributes.getInt(kChannelIdKey, number) ? number : 0);
    if (kind == PDeviceConnection::kPort)
        record->setSecondName(attributes.getString(kPortNameKey, text) ? text : String());

    FAttributes* device = attributes.getAttributes(kDeviceAttributesKey);
    if (kind == PDeviceConnection::kDeviceNumber) {
        if (connected) {
            if (device) {
                if (IMixerChannel* mixer = getMixerChannel(connected))
                    mixer->restoreDuplicate(*device, kRestoreConnectedMode);
                else
                    connected->restoreAttributes(*device);
            }
        } else {
            if (device) {
                device->addRef();
                setPendingDeviceAttributes(device);
            } else if (CmObject* setup = attributes.getObject(kChannelSetupKey, "FMemoryStream")) {
                auto* stream = static_cast<FMemoryStream*>(setup);
                stream->setByteOrder(1);
                setPendingChannelSetup(stream);
            }
            restoreAllocData(attributes);
            if (CopyModeFlags::restoreMode & CopyModeFlags::kTemplate) flags |= kFromTemplate;
            if (CopyModeFlags::restoreMode & CopyModeFlags::kDuplicate) flags |= kFromDuplicate;
        }
    } else if (kind == PDeviceConnection::kDeviceClass) {
        if (connected) {
            if (device) connected->restoreAttributes(*device);
        } else {
            if (device) device->addRef();
            setPendingDeviceAttributes(device);
            restoreAllocData(attributes);
        }
    } else if (kind == PDeviceConnection::kOlderKind5 || kind == PDeviceConnection::kOlderKind6) {
        if (FAttributes* idTree = attributes.getAttributes(kDeviceIdKey)) {
            auto* id = new FNodeID;
            String path;
            if (id->restoreAttributes(*idTree) && pathFromDeviceId(*id, path)) record->setName(path);
            id->release();
        }
        record->setKind(kind == PDeviceConnection::kOlderKind5 ? uint16(PDeviceConnection::kDevice)
                                                               : uint16(PDeviceConnection::kOlderKind7));
    }
    if (CopyModeFlags::restoreMode & CopyModeFlags::kTemplate) notifyChangedLater(kTemplateRestored);
    return true;
}

//------------------------------------------------------------------------------------------------
// binary form

namespace {

bool writeAllocData(CmArchive& archive, FObject* data) {
    CmObject* object = castToCmObject(data);
    int16 order = 0;
    if (object && object->isTypeOf("FStream", true)) order = static_cast<FStream*>(object)->getByteOrder();
    return archive.writeObject(object) && archive.getStream()->writeInt16(order);
}

} // namespace

bool MTrack::saveDeviceData(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (connected) {
        auto* tree = new FAttributes;
        const bool stored = connected->storeAttributes(*tree) && tree->countAttributes() > 0;
        bool done = true;
        if (stored)
            done = stream->writeInt32(kAttributesBlock) && tree->save(archive);
        else
            done = stream->writeInt32(0);
        tree->release();
        return done;
    }
    FObject* data = record->getObject();
    const bool setupKept = pendingSetup && record->getKind() == PDeviceConnection::kDeviceNumber;
    if (pendingAttributes || setupKept) {
        // The allocation data is applied together with the settings: it stays beside them.
        if (data && !(stream->writeInt32(kAllocDataBesideBlock) && writeAllocData(archive, data)))
            return false;
        if (pendingAttributes)
            return stream->writeInt32(kAttributesBlock) && pendingAttributes->save(archive);
        const int64 size = pendingSetup->getSize();
        if (size < 0 || size > INT32_MAX) return false;
        return stream->writeInt32(kChannelSetupBlock) && stream->writeInt32(int32(size)) &&
               (size == 0 || stream->writeRaw(pendingSetup->getData(), size) == size);
    }
    if (data) return stream->writeInt32(kAllocDataBlock) && writeAllocData(archive, data);
    return stream->writeInt32(0);
}

bool MTrack::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    if (isActive()) updateConnectionRecord();
    const uint16 kind = record->getKind();
    bool done = stream->writeInt16(int16(kind)) && record->getName().writeToArchive(archive) &&
                stream->writeInt32(record->getNumber());
    if (done && isDeviceKind(kind)) done = saveDeviceData(archive);
    if (done && kind == PDeviceConnection::kPort) done = record->getSecondName().writeToArchive(archive);
    return done && archive.checkStream() == 0;
}

bool MTrack::loadAllocData(CmArchive& archive) {
    CmObject* data = archive.readObject(nullptr);
    int16 order = 0;
    if (!archive.getStream()->readInt16(order)) {
        if (data) data->release();
        return false;
    }
    if (data && data->isTypeOf("FStream", true)) static_cast<FStream*>(data)->setByteOrder(order);
    record->setObject(data);
    if (data) data->release();
    return true;
}

bool MTrack::loadDeviceData(CmArchive& archive, bool besideAllowed) {
    FStream* stream = archive.getStream();
    setPendingDeviceAttributes(nullptr);
    int32 marker = 0;
    if (!stream->readInt32(marker)) return false;
    if (marker == 0) return true;
    if (marker == kAllocDataBesideBlock) {
        // Once, and followed by the settings it was kept with.
        return besideAllowed && loadAllocData(archive) && loadDeviceData(archive, false);
    }
    if (marker == kChannelSetupBlock) {
        FMemoryStream* setup = readCountedBlock(*stream);
        if (!setup) return false;
        setup->setByteOrder(1);
        setPendingChannelSetup(setup);
        return true;
    }
    if (marker == kAttributesBlock) {
        auto* tree = new FAttributes;
        if (!tree->load(archive)) {
            tree->release();
            return false;
        }
        if (CopyModeFlags::restoreMode & CopyModeFlags::kCopy) tree->setInt(kDuplicateKey, 1);
        setPendingDeviceAttributes(tree);
        return true;
    }
    if (marker == kAllocDataBlock) return loadAllocData(archive);
    if (marker < 0) return false; // no such block
    // A byte count: a binary archive of an attribute tree, bounded by what the stream holds.
    const int64 remaining = stream->remainingBytes();
    if (remaining < 0 || int64(marker) > remaining) return false;
    FMemoryStream block;
    if (!block.readFrom(*stream, uint32(marker))) return false;
    block.rewind();
    CmBinaryArchive reader(&block, false);
    CmObject* read = reader.readObject("FAttributes");
    FAttributes* tree = read ? castToFAttributes(read) : nullptr;
    if (!tree) {
        if (read) read->release();
        return false;
    }
    if (CopyModeFlags::restoreMode & CopyModeFlags::kCopy) tree->setInt(kDuplicateKey, 1);
    setPendingDeviceAttributes(tree);
    return true;
}

bool MTrack::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    // The layout follows the version the archive recorded for "MTrack" itself: a class derived
    // from it has a version of its own, which says nothing about this part. Only the binary
    // archive records the versions of a class's ancestors; any other archive answers 0 for them,
    // which would read the oldest layout without a word. There the written class's own version
    // is taken instead, and a connection whose version no layout of this part has fails.
    int32 version = archive.getVersion();
    if (std::strcmp(getClassName(), "MTrack") != 0 && dynamic_cast<CmBinaryArchive*>(&archive))
        version = archive.getClassVersion("MTrack");
    if (version < 0 || version > 2) return false;

    int16 kind = 0;
    if (!stream->readInt16(kind)) return false;
    String name;
    if (!name.readFromArchive(archive)) return false;
    if (name.isWide()) {
        // Older files wrote the backslash of device paths as the yen sign of their code page.
        const char16 yen[] = {char16(0x00A5), 0};
        const char16 backslash[] = {char16('\\'), 0};
        name.replaceText(yen, backslash, true);
        name.toMultiByte(kCodePageUtf8);
    }
    int32 number = 0;
    if (version == 0) {
        int16 shortNumber = 0;
        if (!stream->readInt16(shortNumber)) return false;
        number = shortNumber;
    } else if (!stream->readInt32(number)) {
        return false;
    }

    record->setKind(uint16(kind));
    record->setName(name);
    record->setNumber(number);

    if (isDeviceKind(uint16(kind))) {
        if (version == 1) {
            FMemoryStream* setup = readCountedBlock(*stream);
            if (!setup) return false;
            setup->setByteOrder(1);
            setPendingChannelSetup(setup);
        } else if (!loadDeviceData(archive)) {
            return false;
        }
    }
    if (kind == PDeviceConnection::kPort) {
        String second;
        if (!second.readFromArchive(archive)) return false;
        record->setSecondName(second);
    }
    if (kind == PDeviceConnection::kOlderKind5 || kind == PDeviceConnection::kOlderKind6) {
        FMemoryStream* bytes = readCountedBlock(*stream);
        if (!bytes) return false;
        auto* id = new FNodeID;
        if (bytes->getSize() > 0) id->writeRaw(bytes->getData(), bytes->getSize());
        bytes->release();
        String path;
        if (pathFromDeviceId(*id, path)) record->setName(path);
        id->release();
        record->setKind(kind == PDeviceConnection::kOlderKind5 ? uint16(PDeviceConnection::kDevice)
                                                               : uint16(PDeviceConnection::kOlderKind7));
    }
    return archive.checkStream() == 0;
}

//------------------------------------------------------------------------------------------------
// mixer interfaces

IMixerChannel* getMixerChannel(PDeviceNode* node) {
    if (!node) return nullptr;
    void* found = nullptr;
    if (node->queryInterface(IMixerChannel::iid, &found) != kResultOk || !found) return nullptr;
    auto* channel = static_cast<IMixerChannel*>(found);
    channel->release(); // borrowed: the node keeps the interface for as long as it lives
    return channel;
}

IChannelAllocator* getChannelAllocator(PDeviceNode* node) {
    if (!node) return nullptr;
    void* found = nullptr;
    if (node->queryInterface(IChannelAllocator::iid, &found) != kResultOk || !found) return nullptr;
    auto* allocator = static_cast<IChannelAllocator*>(found);
    allocator->release();
    return allocator;
}
