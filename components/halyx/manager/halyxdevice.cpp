/*
 * Presents one driver to the program as a device handle, passing calls on while a driver is
 * attached and answering with fixed defaults after detach(). Channel objects are made lazily: each
 * count or lookup first runs syncChannels, which compares the cached list with the driver's and
 * rebuilds it on a difference. The list holds one reference to each object, and getChannel adds
 * another for its caller.
 */
#include "components/halyx/manager/halyxdevice.h"

#include <algorithm>

#include "components/halyx/manager/halyxchannel.h"

namespace halyx {

HalyxDevice::HalyxDevice(Driver* driver) : driver(driver) {}

HalyxDevice::~HalyxDevice() {
    for (auto& list : channels) {
        // Gives up only the list's reference; a channel object still held elsewhere lives on.
        for (HalyxChannel* c : list) c->release();
    }
}

tresult HalyxDevice::queryInterface(const TUID& id, void** obj) {
    if (id == IHalyxDevice::iid) {
        addRef();
        *obj = static_cast<IHalyxDevice*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(id, obj);
}

// Leaves the channel lists alone: the next count or lookup sees a count of 0 and releases them.
void HalyxDevice::detach() {
    driver = nullptr;
}

void HalyxDevice::syncChannels(int32 direction) {
    std::vector<HalyxChannel*>& list = channels[direction];
    const int32 count = driver ? driver->getChannelCount(direction) : 0;
    bool same = static_cast<int32>(list.size()) == count;
    for (int32 i = 0; same && i < count; ++i)
        same = list[i]->getChannel() == driver->getChannel(direction, i);
    // The same channels in the same order need no rebuild, so repeated lookups return the same
    // objects.
    if (same) return;
    std::vector<HalyxChannel*> next;
    next.reserve(count);
    for (int32 i = 0; i < count; ++i) {
        // Held: the driver may drop the channel from its lists while this runs.
        ChannelRef c = driver->holdChannel(direction, i);
        // The driver's list shrank since the count was read; the shorter result is brought in line
        // by a later call.
        if (!c) break;
        auto it = std::find_if(list.begin(), list.end(),
                               [&](HalyxChannel* h) { return h && h->getChannel() == c.get(); });
        // The list's reference moves to the new list, and the null keeps the loop below from
        // releasing it. With objects for A and B and a driver now listing B and C, B's object is
        // kept, C gets a new one and A's is released.
        if (it != list.end()) {
            next.push_back(*it);
            *it = nullptr;
        } else {
            next.push_back(new HalyxChannel(std::move(c)));
        }
    }
    for (HalyxChannel* old : list) {
        if (old) old->release();
    }
    list = std::move(next);
}

int32 HalyxDevice::getChannelCount(int32 direction) {
    if (direction != kCapture && direction != kPlayback) return 0;
    syncChannels(direction);
    return static_cast<int32>(channels[direction].size());
}

IHalyxChannel* HalyxDevice::getChannel(int32 direction, int32 index) {
    // getChannelCount also syncs the list and returns 0 for an unknown direction, so channels is
    // never indexed out of range below.
    if (index < 0 || index >= getChannelCount(direction)) return nullptr;
    HalyxChannel* c = channels[direction][index];
    // This reference belongs to the caller, who must release it.
    c->addRef();
    return c;
}

tresult HalyxDevice::showControlPanel() {
    if (!driver) return kResultFalse;
    driver->showControlPanel();
    return kResultOk;
}

tresult HalyxDevice::getLatencies(int64* input, int64* output) {
    int64 in = 0, out = 0;
    // The driver fills locals, so on failure the caller's values stay untouched, and either
    // pointer may be null.
    if (!driver || !driver->getLatencies(in, out)) return kResultFalse;
    if (input) *input = in;
    if (output) *output = out;
    return kResultOk;
}

int32 HalyxDevice::getClockSourceCount() {
    return driver ? driver->getClockSourceCount() : 0;
}

tresult HalyxDevice::getClockSourceName(int32 index, char8* buffer) {
    return driver && driver->getClockSourceName(index, buffer, kClockSourceNameSize) ? kResultOk
                                                                                     : kResultFalse;
}

int32 HalyxDevice::getClockSource() {
    return driver ? driver->getClockSource() : 0;
}

tresult HalyxDevice::setClockSource(int32 index) {
    return driver && driver->setClockSource(index) ? kResultOk : kResultFalse;
}

tresult HalyxDevice::getExternalClock(bool* flag) {
    bool known = false;
    // Success means the driver could answer; the answer itself, true or false, goes to flag.
    if (!driver || driver->getExternalClock(known) != kResultOk) return kResultFalse;
    if (flag) *flag = known;
    return kResultOk;
}

bool HalyxDevice::supportsDirectMonitoring() {
    return driver && driver->supportsDirectMonitoring();
}

tresult HalyxDevice::setDirectMonitoring(bool on) {
    return driver && driver->setDirectMonitoring(on) ? kResultOk : kResultFalse;
}

bool HalyxDevice::getDirectMonitoring() {
    return driver && driver->getDirectMonitoring();
}

bool HalyxDevice::isPullFactorSupported(double factor) {
    return driver && driver->isPullFactorSupported(factor);
}

double HalyxDevice::getPullFactor() {
    // With no driver the factor is 1.0, which leaves the rate unchanged.
    return driver ? driver->getPullFactor() : 1.0;
}

bool HalyxDevice::setPullFactor(double factor) {
    return driver && driver->setPullFactor(factor);
}

// The monitor's state is fixed at construction, so a later change in the driver shows only in a
// newly fetched monitor.
tresult HalyxMonitor::queryInterface(const TUID& id, void** obj) {
    if (id == IHalyxMonitor::iid) {
        addRef();
        *obj = static_cast<IHalyxMonitor*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(id, obj);
}

} // namespace halyx
