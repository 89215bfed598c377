/*
 * Keeps one maker per processor kind in a table of atomic pointers that starts out null; creating
 * a processor looks up its kind there and calls the maker found.
 */
#include "sequencer/mixer/processors/ichannelprocessor.h"

#include "sequencer/mixer/devices/pdevice.h"

#include <atomic>

namespace {

std::atomic<IChannelProcessor::Maker> installedProcessorMakers[IChannelProcessor::kKindCount] = {};

// Guards the table index: kind 3 (kKindCount) or -1 installs nothing and answers null, just as an
// empty slot does.
bool validKind(IChannelProcessor::Kind kind) {
    return kind >= 0 && kind < IChannelProcessor::kKindCount;
}

} // namespace

IChannelProcessor::Maker IChannelProcessor::installMaker(Kind kind, Maker maker) {
    return validKind(kind) ? installedProcessorMakers[kind].exchange(maker) : nullptr;
}

IChannelProcessor::Maker IChannelProcessor::installedMaker(Kind kind) {
    return validKind(kind) ? installedProcessorMakers[kind].load() : nullptr;
}

IChannelProcessor* IChannelProcessor::create(Kind kind) {
    Maker maker = installedMaker(kind);
    return maker ? maker() : nullptr;
}

IChannelProcessor* IChannelProcessor::of(PDevice* device) {
    return device ? dynamic_cast<IChannelProcessor*>(device) : nullptr;
}
