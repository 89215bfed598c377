// Sync, frame rates and slaves of the transport device, and the class ids that answer its control
// interface.
//
// Sync switches the timecode source and the machine-control device on and off by message; the
// source may refuse. Both are studio devices named in the settings. A frame-rate change switches
// sync off and on again around the engine's change, so the source re-reads the new rate once.
#include "sequencer/model/time/transport/ttransportdevice.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/mixer/studio/pstudio.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/model/time/transport/tzidslave.h"
#include "sequencer/model/time/values/ttimedomainvalue.h"
#include "sequencer/ui/values/uvalue.h"

#include <algorithm>

namespace {

// The initial capacity of the slave array.
constexpr size_t kSlaveCapacity = 10;

void sendTo(PDevice* device, const char8* id) {
    if (!device) return;
    FMessage message(id);
    device->handleMessage(&message);
}

bool isSyncTimecodeType(int32 type) {
    return (type >= 2 && type <= 7) || (type >= 11 && type <= 15);
}

// The studio device named by the settings key, or null ("None", missing, no such device).
PDevice* deviceNamedBy(const char8* key) {
    FDefaultPool* pool = FDefaultPool::instance();
    PStudio* studio = PStudio::instance();
    if (!pool || !studio) return nullptr;
    const char8* name = pool->getString8(TransportDevice::kSettingsGroup, key);
    if (!name || !name[0] || ConstString(name) == TransportDevice::kNoSyncDevice) return nullptr;
    return studio->findDevice(name);
}

// The studio releases a device it removes: a link to a device that is no longer in the studio is
// dropped before it is used. (Without a studio there is nothing to check against.)
void dropStaleLink(PDevice*& link) {
    PStudio* studio = PStudio::instance();
    if (!link || !studio) return;
    for (int32 i = 0; i < studio->countDevices(); ++i)
        if (studio->getDevice(i) == link) return;
    link = nullptr;
}

FUnknown* createTransportControl() {
    return TransportDevice::getTransportControl();
}

MetaClass transportControlById(nullptr, &createTransportControl, &TransportDevice::kTransportControlClassId,
                               nullptr);
MetaClass transportControlById2(nullptr, &createTransportControl, &TransportDevice::kTransportControlClassId2,
                                nullptr);

} // namespace

bool TransportDevice::setSyncActive(bool on) {
    dropStaleLink(syncSource);
    dropStaleLink(machineControlDevice);
    bool result = on;
    if (on) {
        if (syncSource) {
            FMessage activate("SyncActivate");
            syncSource->handleMessage(&activate);
            if (activate.getInt("SyncNotPossible") >= 1) result = false;
        }
        // The machine-control device hears the activation also when the source refused.
        sendTo(machineControlDevice, "TransportActivate");
    } else {
        TGTransport* transport = engine();
        const bool keepTake =
            transport && transport->isRecording() && (timecodeFlags.load() & kTimecodeKeepsTake) != 0;
        if (playing && !keepTake) requestStop();
        sendTo(syncSource, "SyncDeactivate");
        sendTo(machineControlDevice, "TransportDeactivate");
    }
    // Set directly: no reaction follows.
    syncActive->setValue(result ? 1 : 0);
    return true;
}

void TransportDevice::applySyncSettings() {
    const bool wasPlaying = playing;
    const bool wasActive = syncActive->getValue() != 0;
    setSyncActive(false);
    syncSource = deviceNamedBy(kTimecodeSourceKey);
    machineControlDevice = deviceNamedBy(kMachineControlKey);
    if (wasActive) setSyncActive(true);
    if (wasPlaying) requestStart();
}

void TransportDevice::setSyncSource(PDevice* device) {
    dropStaleLink(syncSource);
    const bool changed = device != syncSource;
    const bool wasActive = changed && syncActive->getValue() != 0;
    if (changed) {
        setSyncActive(false);
        syncSource = device;
    }
    // The setting names the source in use also when the source stays: a stored name of a device
    // that is not in the studio (so no source was found) would otherwise outlive a choice of none.
    if (FDefaultPool* pool = FDefaultPool::instance()) {
        const char8* name = device ? device->getName() : nullptr;
        pool->setString8(kSettingsGroup, kTimecodeSourceKey, name && name[0] ? name : kNoSyncDevice);
    }
    if (wasActive) setSyncActive(true);
}

void TransportDevice::setFrameRate(int32 type) {
    TGTransport* transport = engine();
    // A detected rate comes from outside: a type that is no timecode frame rate (seconds,
    // samples, bars or no type at all) would turn the timecode displays into other formats.
    if (!transport || !isSyncTimecodeType(type) || type == transport->getFrameRateType()) return;
    detectedFrameRate = -1;
    for (TTimeDomainValue* value : {timeDomain, timeDomain2})
        if (isSyncTimecodeType(value->getDomain().type)) value->setDomainType(type);
    const bool wasActive = syncActive->getValue() != 0;
    setSyncActive(false);
    transport->setFrameRateType(type);
    if (wasActive) setSyncActive(true);
    timeFormat->setDomain(timeDomain->getDomain());
    handleParameterChange(timeFormat);
    for (UValue* value : {static_cast<UValue*>(timeDomain), static_cast<UValue*>(timeDomain2),
                          static_cast<UValue*>(timeFormat), static_cast<UValue*>(timeFormat2)})
        value->notifyChanged(UValue::kChanged);
}

namespace {

// The slave target interface of target, with a reference for the caller; null when it has none.
ITransportSlaveTarget* slaveTargetOf(FUnknown* target) {
    ITransportSlaveTarget* slaveTarget = nullptr;
    if (!target || target->queryInterface(ITransportSlaveTarget::iid,
                                          reinterpret_cast<void**>(&slaveTarget)) != kResultOk)
        return nullptr;
    return slaveTarget;
}

} // namespace

void TransportDevice::addSlave(FUnknown* target) {
    ITransportSlaveTarget* slaveTarget = slaveTargetOf(target);
    if (!slaveTarget) return;
    if (slaves.capacity() < kSlaveCapacity) slaves.reserve(kSlaveCapacity);
    slaves.push_back(new TZidSlave(slaveTarget));
    // The slave holds its own reference.
    slaveTarget->release();
}

void TransportDevice::removeSlave(FUnknown* target) {
    ITransportSlaveTarget* slaveTarget = slaveTargetOf(target);
    if (!slaveTarget) return;
    // The count is read again after each removal.
    for (size_t i = 0; i < slaves.size();) {
        auto* slave = static_cast<TZidSlave*>(slaves[i]);
        if (slave->getTarget() == slaveTarget) {
            slaves.erase(slaves.begin() + static_cast<std::ptrdiff_t>(i));
            slave->release();
        } else {
            ++i;
        }
    }
    slaveTarget->release();
}
