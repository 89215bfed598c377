/*
 * Answers queries on the base driver's channel lists, bounds-checked, and on the scheduling its
 * audio thread published.
 */
#include "components/halyx/core/driver.h"

#include "components/halyx/core/monotonicclock.h"

namespace halyx {

int32 Driver::getChannelCount(int32 direction) const {
    if (direction != kCapture && direction != kPlayback) return 0;
    return static_cast<int32>(channels[direction].size());
}

Channel* Driver::getChannel(int32 direction, int32 index) const {
    if (direction != kCapture && direction != kPlayback) return nullptr;
    if (index < 0 || index >= static_cast<int32>(channels[direction].size())) return nullptr;
    return channels[direction][index].get();
}

ChannelRef Driver::holdChannel(int32 direction, int32 index) const {
    // The qualified call bypasses a subclass's override of getChannel, so the lookup stays in this
    // class's lists.
    Channel* channel = Driver::getChannel(direction, index);
    if (channel) channel->addRef();
    return ChannelRef(channel);
}

int64 Driver::commitDirectRoutes() {
    return monotonicNow();
}

int32 Driver::getProcessThreadScheduling(int32& policy, int32& priority) const {
    const CycleCounters& c = engine.getCounters();
    // This acquire pairs with the release store in recordScheduling: once the flag reads true, the
    // two relaxed loads below see values written before it.
    if (!c.schedulingKnown.load(std::memory_order_acquire)) return kResultFalse;
    policy = c.policy.load(std::memory_order_relaxed);
    priority = c.priority.load(std::memory_order_relaxed);
    return kResultOk;
}

} // namespace halyx
