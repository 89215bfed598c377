// A plug-in MIDI input port under load: one or two threads send controller events while the
// audio side fills one 256-sample block after the other (`PluxMidiInput::fillEvents`), each
// sender a given number of events per block (0: as fast as it can, the queue kept below 512
// events). The audio side never waits for the queue's try-lock; a block whose fetch finds it
// taken goes without events (they come with the next one). Reported per block: "busy" (the share
// of blocks whose fetch found the lock taken) and "events" (events handed to the plug-in).
#include "sequencer/mixer/midi/events/pmidievent.h"
#include "sequencer/plugins/device/pluxmidiports.h"
#include "sequencer/plugins/device/pluxparamtransfer.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr double kRate = 48000.;
constexpr int32 kBlock = 256;

void BM_FillWhileThreadsSend(benchmark::State& state) {
    const auto senders = static_cast<int32>(state.range(0));
    const auto perBlock = static_cast<int32>(state.range(1));
    auto* port = new PluxMidiInput(nullptr, "Bench In", 0, 16);
    port->setSampleRate(kRate);
    PluxEventList list;
    std::atomic<int64> blockStart{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int32 t = 0; t < senders; ++t)
        threads.emplace_back([&, t] {
            int32 n = 0;
            int64 paced = -1;
            int32 sentThisBlock = 0;
            while (!stop.load(std::memory_order_relaxed)) {
                const int64 now = blockStart.load(std::memory_order_relaxed);
                if (now != paced) {
                    paced = now;
                    sentThisBlock = 0;
                }
                if ((perBlock > 0 && sentThisBlock >= perBlock) || port->getTimeQueue().countUsed() > 512) {
                    std::this_thread::yield();
                    continue;
                }
                ++sentThisBlock;
                auto* event = new PMidiEvent(static_cast<uint8>(0xB0 | t), 1, static_cast<uint8>(n++ & 0x7F));
                event->setStart((blockStart.load(std::memory_order_relaxed) + kBlock + n % kBlock) / kRate);
                port->receiveEvent(event);
                event->release();
            }
        });
    int64 events = 0;
    int64 blocks = 0;
    const int64 busyBefore = port->getTimeQueue().countBusyFetches();
    for (auto _ : state) {
        const int64 start = blockStart.load(std::memory_order_relaxed);
        list.clear();
        port->fillEvents(0, start / kRate, (start + kBlock) / kRate, list, nullptr);
        events += list.getEventCount();
        port->getReleaseRing().releaseAll();
        blockStart.store(start + kBlock, std::memory_order_relaxed);
        ++blocks;
    }
    stop = true;
    for (std::thread& thread : threads) thread.join();
    const int64 busy = port->getTimeQueue().countBusyFetches() - busyBefore;
    state.counters["busy"] = blocks ? static_cast<double>(busy) / static_cast<double>(blocks) : 0.;
    state.counters["events"] = blocks ? static_cast<double>(events) / static_cast<double>(blocks) : 0.;
    port->drainQueue();
    port->release();
}

} // namespace

BENCHMARK(BM_FillWhileThreadsSend)
    ->Args({1, 4})
    ->Args({2, 4})
    ->Args({2, 64})
    ->Args({1, 0})
    ->Args({2, 0})
    ->UseRealTime();

BENCHMARK_MAIN();
