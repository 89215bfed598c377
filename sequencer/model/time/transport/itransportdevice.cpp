/*
 * Holds the process-wide pointer to the transport device and answers in its place when there is
 * none. The static queries load the pointer once, ask the device and otherwise return a fixed
 * default, so callers need no null test. The virtual functions given bodies here serve a device
 * that does not override them: they do nothing or answer zero, null or 1.0.
 */
#include "sequencer/model/time/transport/itransportdevice.h"

#include "sequencer/model/time/conversion/ttime.h"

#include <atomic>

namespace {
std::atomic<ITransportDevice*> registeredDevice{nullptr};
} // namespace

ITransportDevice* ITransportDevice::getDevice() {
    return registeredDevice.load(std::memory_order_acquire);
}

void ITransportDevice::setDevice(ITransportDevice* device) {
    // The release store pairs with the acquire load in getDevice: a thread that sees the pointer
    // also sees the device as it was set up before registration.
    registeredDevice.store(device, std::memory_order_release);
}

bool ITransportDevice::recordLocked() {
    ITransportDevice* device = getDevice();
    return device && device->isRecordLocked();
}

double ITransportDevice::timeUpperBound() {
    ITransportDevice* device = getDevice();
    return device ? device->getTimeUpperBound() : kDefaultTimeUpperBound;
}

void ITransportDevice::setMarkerTrack(FUnknown*) {}

void ITransportDevice::setProjectLength(const TTime&) {}

TTime ITransportDevice::getSongPosition() {
    return TTime();
}

void ITransportDevice::locate(const TTime&, int32) {}

int32 ITransportDevice::timecodeFlags() {
    ITransportDevice* device = getDevice();
    return device ? device->getTimecodeFlags() : 0;
}

UValue* ITransportDevice::getTimeFormatValue() {
    return nullptr;
}

TTime ITransportDevice::getProjectTimeOffset() {
    return TTime();
}

int32 ITransportDevice::getBarOffset() {
    return 0;
}

double ITransportDevice::getScrubSpeedFactor() {
    return 1.0;
}

UValue* ITransportDevice::timeFormatValue() {
    ITransportDevice* device = getDevice();
    return device ? device->getTimeFormatValue() : nullptr;
}

TTime ITransportDevice::projectTimeOffset() {
    ITransportDevice* device = getDevice();
    return device ? device->getProjectTimeOffset() : TTime();
}

int32 ITransportDevice::barOffset() {
    ITransportDevice* device = getDevice();
    return device ? device->getBarOffset() : 0;
}

double ITransportDevice::scrubSpeedFactor() {
    ITransportDevice* device = getDevice();
    return device ? device->getScrubSpeedFactor() : 1.0;
}
