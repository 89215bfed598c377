#include "sequencer/foundation/modules/fprocessorinfo.h"

#include "sequencer/base/threads/fthread.h"

#include <atomic>
#include <bit>

namespace {

std::atomic<bool> seamSet{false};
std::atomic<int32> seamCount{0};
std::atomic<uint64> seamMask{0};

uint64 maskBelow(int32 count) {
    if (count <= 0) return 0;
    if (count >= 64) return ~uint64(0);
    return (uint64(1) << count) - 1;
}

} // namespace

FProcessorInfo processorInfo() {
    FProcessorInfo info;
    if (seamSet.load(std::memory_order_acquire)) {
        info.processors = seamCount.load(std::memory_order_relaxed);
        info.mask = seamMask.load(std::memory_order_relaxed) & maskBelow(info.processors);
        info.usable = std::popcount(info.mask);
        return info;
    }
    // The thread layer reads the system's count and the affinity mask.
    const ProcessorInfo system = getProcessorInfo();
    info.processors = system.processors;
    info.usable = system.usable;
    info.mask = system.mask;
    return info;
}

bool isProcessorUsable(int32 index) {
    if (index < 0) return false;
    if (seamSet.load(std::memory_order_acquire)) {
        if (index >= 64 || index >= seamCount.load(std::memory_order_relaxed)) return false;
        return (seamMask.load(std::memory_order_relaxed) >> index) & 1;
    }
    return isProcessorAvailable(getProcessorInfo(), index);
}

void setProcessorInfoForTests(int32 count, uint64 mask) {
    seamCount.store(count, std::memory_order_relaxed);
    seamMask.store(mask, std::memory_order_relaxed);
    seamSet.store(true, std::memory_order_release);
}

void clearProcessorInfoForTests() {
    seamSet.store(false, std::memory_order_release);
}
