/*
 * Holds one process-wide panner maker in an atomic pointer, so the mixer can create panners
 * without linking to the class that implements them.
 */
#include "sequencer/mixer/processors/ichannelpanner.h"

#include "sequencer/mixer/devices/pdevice.h"

#include <atomic>

namespace {

std::atomic<IChannelPanner::Maker> installedPannerMaker{nullptr};

} // namespace

IChannelPanner::Maker IChannelPanner::installMaker(Maker maker) {
    return installedPannerMaker.exchange(maker);
}

IChannelPanner::Maker IChannelPanner::installedMaker() {
    return installedPannerMaker.load();
}

IChannelPanner* IChannelPanner::create(bool surroundAllowed, bool fixedDownmix) {
    Maker maker = installedPannerMaker.load();
    return maker ? maker(surroundAllowed, fixedDownmix) : nullptr;
}

IChannelPanner* IChannelPanner::of(PDevice* device) {
    // The class name is checked before the cast, so another device class gives null even if it
    // implements the interface.
    if (!device || !device->isTypeOf(kClassName, true)) return nullptr;
    return dynamic_cast<IChannelPanner*>(device);
}
