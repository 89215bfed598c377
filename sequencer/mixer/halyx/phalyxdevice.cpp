// Older port data (the binary project data of earlier versions, read by `load`):
//   int32 version (below 0x20000 refused), int32 size (the record ends size bytes after the
//   version), 300 bytes skipped, int32 count of output ports and their port records, int32 count
//   of input ports and their records (PHalyxDevicePort::load). Record i goes into the device's
//   port i of that direction, or into a stand-in port that is thrown away. The data come from a
//   file: the record end must lie inside the stream, each count must fit into what the record
//   still holds, and reading stops at the first record that is cut short or runs past the end.
#include "sequencer/mixer/halyx/phalyxdevice.h"

#include "halyx/ihalyx.h"
#include "sequencer/audio/streams/aspeakerproperty.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/halyx/halyxenginesuspension.h"
#include "sequencer/mixer/halyx/ihalyxsyncclient.h"
#include "sequencer/mixer/halyx/phalyxdeviceport.h"
#include "sequencer/mixer/halyx/phalyxmanager.h"
#include "sequencer/mixer/ports/pportregistry.h"

#include <cstring>
#include <vector>

CMOBJECT_REGISTER(PHalyxDevice, PDevice, 0)

namespace {

// The least size of one older port record: five int32 fields and the string's length field; the
// speaker arrangement between them takes more.
constexpr int64 kMinPortRecordBytes = 24;

std::vector<PPort*> portsOf(PDevice* device, bool inputs) {
    std::vector<PPort*> list;
    const int32 n = inputs ? device->countInputs() : device->countOutputs();
    for (int32 i = 0; i < n; i++) list.push_back(inputs ? device->getInput(i) : device->getOutput(i));
    return list;
}

PHalyxDevicePort* asDevicePort(PPort* port) {
    return port && port->isTypeOf("PHalyxDevicePort") ? static_cast<PHalyxDevicePort*>(port) : nullptr;
}

// Moves old's connections to fresh and takes both out of their working lists.
void pair(std::vector<PPort*>& fresh, size_t freshAt, std::vector<PPort*>& old, size_t oldAt) {
    fresh[freshAt]->takeOverConnections(old[oldAt]);
    fresh.erase(fresh.begin() + static_cast<std::ptrdiff_t>(freshAt));
    old.erase(old.begin() + static_cast<std::ptrdiff_t>(oldAt));
}

} // namespace

PHalyxDevice::PHalyxDevice() = default;

PHalyxDevice::PHalyxDevice(const char8* name, const char16* title, IHalyxDevice* handle)
    : PDevice(name, title), handle(handle) {
    if (handle) {
        rebuildPorts(IHalyxDevice::kCapture);
        rebuildPorts(IHalyxDevice::kPlayback);
    }
    loadSettings();
}

PHalyxDevice::PHalyxDevice(const PHalyxDevice& other)
    : PDevice(other), handle(other.handle), syncClient(other.syncClient),
      keepAliasPorts(other.keepAliasPorts), externallyClocked(other.externallyClocked) {
    if (syncClient) syncClient->addRef();
}

PHalyxDevice::~PHalyxDevice() {
    if (syncClient) syncClient->release();
    syncClient = nullptr;
    handle = nullptr;
    removeAllPorts();
    if (!keepAliasPorts)
        if (PPortRegistry* registry = PPortRegistry::peekInstance()) registry->removeAliasPortsOfDevice(this);
}

void PHalyxDevice::removeAllPorts() {
    disconnectAllPorts();
    for (PPort* port : portsOf(this, true)) removeInput(port);
    for (PPort* port : portsOf(this, false)) removeOutput(port);
}

tresult PHalyxDevice::queryInterface(const TUID& iid, void** obj) {
    if (iid == IHalyxDevice::iid) {
        if (!handle) {
            *obj = nullptr;
            return kNoInterface;
        }
        handle->addRef();
        *obj = handle;
        return kResultOk;
    }
    return PDevice::queryInterface(iid, obj);
}

// ---- ports ----

void PHalyxDevice::rebuildPorts(int32 direction) {
    // Without hardware there is nothing to compare the ports with: they stay as they are, with
    // their connections, until the device is open again (a reset reported for a device that went
    // meanwhile, or a driver that did not open again after a failed switch).
    if (!handle) return;
    const bool inputs = direction == IHalyxDevice::kPlayback;
    std::vector<PPort*> remaining = portsOf(this, inputs);
    std::vector<PHalyxDevicePort*> made;
    const int32 count = handle->getChannelCount(direction);
    for (int32 i = 0; i < count; i++) {
        IHalyxChannel* channel = handle->getChannel(direction, i);
        if (!channel) continue;
        const char8* channelName = channel->getName();
        PHalyxDevicePort* found = nullptr;
        for (auto it = remaining.begin(); it != remaining.end(); ++it) {
            PHalyxDevicePort* port = asDevicePort(*it);
            if (!port) continue;
            const bool sameName = channelName && port->getName().compare(ConstString(channelName),
                                                                         ConstString::kCaseSensitive) == 0;
            if (port->getChannel() == channel || sameName) {
                found = port;
                remaining.erase(it);
                break;
            }
        }
        if (found) {
            found->rebindChannel(channel);
        } else {
            made.push_back(new PHalyxDevicePort(inputs, this, channel));
        }
        channel->release();
    }
    // What is left is gone from the hardware: its connections wait in hidden alias ports for a
    // port of the same ID.
    PPortRegistry* registry = PPortRegistry::instance();
    for (PPort* port : remaining) {
        if (registry && port->countConnections() > 0)
            if (PPort* alias = registry->replaceByAliasPort(port, true)) alias->setVisible(false);
        if (inputs) {
            removeInput(port);
        } else {
            removeOutput(port);
        }
    }
    for (PHalyxDevicePort* port : made) {
        if (inputs) {
            addInput(port, true);
        } else {
            addOutput(port, true);
        }
    }
}

void PHalyxDevice::releaseChannels() {
    for (bool inputs : {true, false})
        for (PPort* port : portsOf(this, inputs))
            if (PHalyxDevicePort* devicePort = asDevicePort(port)) devicePort->releaseChannel();
}

void PHalyxDevice::keepConnections() {
    PPortRegistry* registry = PPortRegistry::instance();
    if (registry)
        for (bool inputs : {true, false})
            for (PPort* port : portsOf(this, inputs)) {
                if (port->countConnections() == 0) continue;
                if (PPort* alias = registry->replaceByAliasPort(port, true)) alias->setVisible(false);
            }
    keepAliasPorts = true;
}

void PHalyxDevice::handOverConnections(PHalyxDevice* from) {
    if (!from || from == this) return;
    handOver(from, true);
    handOver(from, false);
}

void PHalyxDevice::handOver(PHalyxDevice* from, bool inputs) {
    std::vector<PPort*> old = portsOf(from, inputs);
    std::vector<PPort*> fresh = portsOf(this, inputs);
    // By user name.
    for (size_t n = 0; n < fresh.size();) {
        const String& wanted = fresh[n]->getUserName();
        size_t match = old.size();
        if (!wanted.isEmpty())
            for (size_t o = 0; o < old.size() && match == old.size(); o++)
                if (old[o]->getUserName().compare(wanted, ConstString::kCaseSensitive) == 0) match = o;
        if (match < old.size()) {
            pair(fresh, n, old, match);
        } else {
            n++;
        }
    }
    // By speaker role.
    for (size_t n = 0; n < fresh.size();) {
        PHalyxDevicePort* port = asDevicePort(fresh[n]);
        size_t match = old.size();
        if (port && port->hasRole()) {
            const int32 wanted = ASpeakerProperty::normalizeType(port->getSpeakerType());
            for (size_t o = 0; o < old.size() && match == old.size(); o++) {
                PHalyxDevicePort* candidate = asDevicePort(old[o]);
                if (candidate && candidate->hasRole() &&
                    ASpeakerProperty::normalizeType(candidate->getSpeakerType()) == wanted)
                    match = o;
            }
        }
        if (match < old.size()) {
            pair(fresh, n, old, match);
        } else {
            n++;
        }
    }
    // The rest in list order.
    while (!fresh.empty() && !old.empty()) pair(fresh, 0, old, 0);
}

bool PHalyxDevice::restart() {
    if (!handle) return true;
    FNode* parent = getParent();
    void* raw = nullptr;
    if (!parent || parent->queryInterface(IHalyxManager::iid, &raw) != kResultOk || !raw) return true;
    auto* component = static_cast<IHalyxManager*>(raw);
    {
        // The reset may hand out new channel objects: no block runs while the ports rebind.
        HalyxEngineSuspension suspension;
        component->resetDevice(handle);
        if (handle) {
            rebuildPorts(IHalyxDevice::kCapture);
            rebuildPorts(IHalyxDevice::kPlayback);
        }
    }
    component->release();
    if (parent->isTypeOf("PHalyxManager")) static_cast<PHalyxManager*>(parent)->sendMonitoringUpdate();
    return true;
}

// ---- settings ----

void PHalyxDevice::storeSettings() {
    if (!handle) return;
    FDefaultPool* pool = FDefaultPool::instance();
    FDefaults* section = pool ? pool->getDefaults(getName(), 0, true) : nullptr;
    if (!section) return;
    section->setInt(kClockSourceKey, handle->getClockSource());
    section->setInt(kDirectMonitorKey, handle->getDirectMonitoring() ? 1 : 0);
    section->setInt(kExternallyClockedKey, externallyClocked ? 1 : 0);
}

void PHalyxDevice::loadSettings() {
    FDefaultPool* pool = FDefaultPool::instance();
    if (!handle || !pool) return;
    if (FDefaults* section = pool->getDefaults(getName(), 0, false)) {
        int32 value = 0;
        if (section->getInt(kClockSourceKey, value)) handle->setClockSource(value);
        if (section->getInt(kDirectMonitorKey, value)) handle->setDirectMonitoring(value != 0);
        if (section->getInt(kExternallyClockedKey, value)) externallyClocked = value != 0;
        return;
    }
    // The section of earlier versions, named after the title; read once, then dropped.
    String oldName(kOlderSectionPrefix);
    oldName.append(getTitle());
    FDefaults* old = pool->getDefaults(oldName.text8(), 0, false);
    if (!old) return;
    int32 value = 0;
    if (old->getInt(kDirectMonitorKey, value)) handle->setDirectMonitoring(value != 0);
    if (CmObject* object = old->getObject(kOlderPortSettingsKey, "FMemoryStream")) {
        auto* stream = static_cast<FMemoryStream*>(object);
        stream->rewind();
        CmBinaryArchive reader(stream, false);
        load(reader);
    }
    pool->removeDefaults(oldName.text8(), 0);
}

bool PHalyxDevice::isExternallyClocked() {
    if (!handle) return false;
    bool flag = false;
    if (handle->getExternalClock(&flag) != kResultOk) return externallyClocked;
    return flag;
}

// ---- older port data ----

bool PHalyxDevice::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    int32 version = 0;
    if (!stream->readInt32(version) || version < kOldestPortDataVersion) return false;
    const int64 afterVersion = stream->tell();
    int32 size = 0;
    // The size field, the skipped bytes and the two counts at least.
    if (!stream->readInt32(size) || size < 4 + kSkippedPortDataBytes + 8) return false;
    const int64 recordEnd = afterVersion + size;
    const int64 remaining = stream->remainingBytes();
    // The record must lie inside the stream: its size is the file's word, not a fact.
    if (remaining >= 0 && recordEnd > stream->tell() + remaining) return false;
    if (stream->seek(kSkippedPortDataBytes, FStreamer::kSeekCurrent) !=
        afterVersion + 4 + kSkippedPortDataBytes)
        return false;
    if (!readOldPortRecords(archive, recordEnd, false) || !readOldPortRecords(archive, recordEnd, true))
        return false;
    return stream->seek(recordEnd, FStreamer::kSeekSet) == recordEnd;
}

bool PHalyxDevice::readOldPortRecords(CmArchive& archive, int64 recordEnd, bool inputs) {
    FStream* stream = archive.getStream();
    int32 count = 0;
    if (!stream->readInt32(count) || count < 0) return false;
    if (count > (recordEnd - stream->tell()) / kMinPortRecordBytes) return false;
    PHalyxDevicePort* standIn = nullptr;
    bool ok = true;
    for (int32 i = 0; i < count && ok; i++) {
        PPort* target = inputs ? getInput(i) : getOutput(i);
        PHalyxDevicePort* port = asDevicePort(target);
        if (!port) {
            if (!standIn) standIn = new PHalyxDevicePort(inputs, nullptr, nullptr);
            port = standIn;
        }
        ok = port->load(archive) && stream->tell() <= recordEnd;
    }
    if (standIn) standIn->release();
    return ok;
}

// ---- sync client ----

FUnknown* PHalyxDevice::attachSyncClient(bool on, int32 position) {
    auto* client = static_cast<IHalyxSyncClient*>(syncClient);
    FUnknown* point = handle ? handle->getSyncPoint() : nullptr;
    IHalyxSyncPoint* syncPoint = nullptr;
    if (point) {
        void* raw = nullptr;
        if (point->queryInterface(IHalyxSyncPoint::iid, &raw) == kResultOk)
            syncPoint = static_cast<IHalyxSyncPoint*>(raw);
    }
    if (on) {
        if (client) {
            client->setPosition(position);
        } else if (syncPoint) {
            ClassFactory* factory = ClassFactory::instance();
            FUnknown* made = factory ? factory->createInstance(kHalyxSyncClientClassId) : nullptr;
            void* raw = nullptr;
            if (made && made->queryInterface(IHalyxSyncClient::iid, &raw) == kResultOk && raw) {
                client = static_cast<IHalyxSyncClient*>(raw);
                syncClient = client;
                client->setPosition(position);
                client->setEnabled(true);
                syncPoint->setClient(client);
            }
            if (made) made->release();
        }
    } else if (client) {
        client->setEnabled(false);
        if (syncPoint) syncPoint->setClient(nullptr);
        client->release();
        syncClient = client = nullptr;
    }
    if (syncPoint) syncPoint->release();
    return client;
}
