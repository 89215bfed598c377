#include "sequencer/mixer/processors/ichannelprocessor.h"

#include "sequencer/mixer/devices/pdevice.h"

#include <atomic>

namespace {

std::atomic<IChannelProcessor::Maker> installedProcessorMakers[IChannelProcessor::kKindCount] = {};

} // namespace

IChannelProcessor::Maker IChannelProcessor::installMaker(int32 kind, Maker maker) {
    if (kind < 0 || kind >= kKindCount) return nullptr;
    return installedProcessorMakers[kind].exchange(maker);
}

IChannelProcessor::Maker IChannelProcessor::installedMaker(int32 kind) {
    if (kind < 0 || kind >= kKindCount) return nullptr;
    return installedProcessorMakers[kind].load();
}

IChannelProcessor* IChannelProcessor::create(int32 kind) {
    Maker maker = installedMaker(kind);
    return maker ? maker() : nullptr;
}

IChannelProcessor* IChannelProcessor::of(PDevice* device) {
    return device ? dynamic_cast<IChannelProcessor*>(device) : nullptr;
}

IChannelInputFilter* IChannelInputFilter::of(PDevice* device) {
    if (!device || !device->isTypeOf(kClassName, true)) return nullptr;
    return dynamic_cast<IChannelInputFilter*>(device);
}
