// Speed of making and releasing MIDI events: from the family's block pool against the plain
// heap, on one thread and on two at once (as the MIDI input threads and the main thread share
// the pool). Each iteration makes 16 note events, as a burst of input would, and releases them.
// The heap reference is the same event class with its memory from plain new and delete, so the
// constructor's work (the serial, the flags) is the same on both sides. The table gives ns per
// event and the pool over the heap.
#include "bench/audio/benchtable.h"
#include "sequencer/mixer/midi/events/pmidievent.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <new>
#include <string>

namespace {

constexpr int32 kBurst = 16;

// The same event on the plain heap.
class HeapMidiEvent : public PMidiEvent {
public:
    HeapMidiEvent(uint8 status, uint8 data1, uint8 data2) : PMidiEvent(status, data1, data2) {}
    static void* operator new(std::size_t size) { return ::operator new(size); }
    static void operator delete(void* block, std::size_t) noexcept { ::operator delete(block); }
    CmObject* clone() const override { return new HeapMidiEvent(*this); }
};

template <class Event> void burst(benchmark::State& state) {
    Event* events[kBurst];
    for (auto _ : state) {
        for (int32 i = 0; i < kBurst; ++i) events[i] = new Event(0x90, uint8(60 + i), 100);
        benchmark::DoNotOptimize(events);
        for (int32 i = 0; i < kBurst; ++i) events[i]->release();
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
}

void poolEvents(benchmark::State& state) {
    burst<PMidiEvent>(state);
}

void heapEvents(benchmark::State& state) {
    burst<HeapMidiEvent>(state);
}

} // namespace

BENCHMARK(poolEvents)->Threads(1)->Threads(2)->UseRealTime();
BENCHMARK(heapEvents)->Threads(1)->Threads(2)->UseRealTime();

int main(int argc, char** argv) {
    TableReporter reporter;
    runForTable(reporter, &argc, argv);
    std::printf("%-12s %12s %12s %8s\n", "MIDI events", "pool ns", "new/del ns", "x heap");
    for (int32 threads : {1, 2}) {
        const std::string suffix = "/real_time/threads:" + std::to_string(threads);
        const double pool = reporter.figure("poolEvents" + suffix) / kBurst;
        const double heap = reporter.figure("heapEvents" + suffix) / kBurst;
        std::printf("%-12s %12.1f %12.1f %8.2f\n",
                    (std::to_string(threads) + " thread" + (threads > 1 ? "s" : "")).c_str(), pool, heap,
                    heap > 0 ? pool / heap : 0.0);
    }
    return 0;
}
