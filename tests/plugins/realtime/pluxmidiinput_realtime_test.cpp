// A plug-in MIDI input port's block fetch on a realtime thread, counted by the interposer: while
// two threads send notes, controllers and note texts and the UI thread runs the port's idle step
// (which releases what the audio side handed back), filling the blocks' event records and
// parameter changes makes no allocation, lock or file call. Likewise the hand-over of a plug-in's
// output events to the MIDI output ports' consumers while the UI thread replaces them, each
// event reaching a consumer held while it was handed over.
#include "sequencer/plugins/device/pluxmidiports.h"

#include "sequencer/base/threads/frealtimethread.h"
#include "sequencer/mixer/midi/events/pmidievent.h"
#include "sequencer/mixer/midi/events/pscoreevents.h"
#include "sequencer/plugins/device/pluxctrlinternaleffect.h"
#include "sequencer/plugins/device/pluxparamtransfer.h"
#include "tests/mixer/realtime/realtimeinterpose.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace midirealtimetest {

class Assignments : public PluxMidiInput::IMidiAssignments {
public:
    bool controllerParameter(int32, int16, int16 number, int32& id) override {
        id = 100 + number;
        return number < 8;
    }
    bool programParameter(int32, int16, int32&, int32&) override { return false; }
};

// The output case's blocks: their events, and every how many blocks the audio thread lets the
// main thread run (before the block and inside the hand-over of its second event).
constexpr int32 kOutputPerBlock = 4;
constexpr int32 kOutputPaceEvery = 8;

// Counts what it is handed and marks each numbered event (its number in the first payload
// bytes) as heard by it, in a table sized before the audio thread starts; it lets the other
// threads run inside the paced hand-overs, and counts the hand-overs it is in without a
// reference.
class CountingConsumer : public IPluxEventConsumer {
public:
    tresult queryInterface(const TUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return static_cast<uint32>(++references); }
    uint32 release() override { return static_cast<uint32>(--references); }
    void consumeEvent(const Plux::Event& event, int64) override {
        heard.fetch_add(1, std::memory_order_relaxed);
        if (references.load() < 1) afterRelease.fetch_add(1);
        uint32 number = 0;
        std::memcpy(&number, event.payload, sizeof number);
        // Inside this hand-over the main thread gets the processor, also when both threads
        // share one, so that swaps fall inside blocks.
        if (number % (kOutputPerBlock * kOutputPaceEvery) == 1) {
            std::this_thread::yield();
            if (references.load() < 1) afterRelease.fetch_add(1);
        }
        if (heardBy && number < heardBy->size() && (*heardBy)[number].exchange(mark) != 0)
            twice.fetch_add(1, std::memory_order_relaxed);
    }
    void disconnect() override {}
    std::atomic<int32> references{0}; // the port's
    std::atomic<int64> heard{0};
    std::atomic<int64> twice{0};
    std::atomic<int64> afterRelease{0};
    std::vector<std::atomic<int8>>* heardBy = nullptr;
    int8 mark = 0;
};

} // namespace midirealtimetest

TEST(PluxMidiInputRealtime, FillingBlocksWhileTwoThreadsSendMakesNoAllocationLockOrFileCall) {
    constexpr double kRate = 48000.;
    constexpr int32 kBlock = 256;
    constexpr int32 kBlocks = 4000;
    auto* port = new PluxMidiInput(nullptr, "Realtime In", 0, 16);
    port->setSampleRate(kRate);
    midirealtimetest::Assignments assignments;
    port->updateControllerMaps(&assignments, 0);
    PluxEventList list;
    PluxParameterChanges changes;
    changes.setCapacity(64);
    std::atomic<int64> blockStart{0};
    std::atomic<bool> done{false};
    std::atomic<int64> handed{0};
    // The blocks start once both senders run: on a loaded machine the audio side could otherwise
    // run all its blocks before a sender was scheduled at all.
    std::atomic<int32> sending{0};

    RealtimeCalls::reset();
    std::thread audio([&] {
        while (sending.load() < 2) std::this_thread::yield();
        FRealtimeThread::mark();
        for (int32 block = 0; block < kBlocks; ++block) {
            const int64 start = block * static_cast<int64>(kBlock);
            list.clear();
            changes.clear();
            port->fillEvents(0, start / kRate, (start + kBlock) / kRate, list,
                             block % 2 ? &changes : nullptr);
            handed += list.getEventCount() + changes.getParameterCount();
            blockStart.store(start + kBlock, std::memory_order_relaxed);
        }
        FRealtimeThread::unmark();
        done = true;
    });
    auto sender = [&](uint8 channel) {
        sending.fetch_add(1);
        int32 n = 0;
        while (!done) {
            if (port->getTimeQueue().countUsed() > 256) {
                std::this_thread::yield();
                continue;
            }
            const int64 at = blockStart.load(std::memory_order_relaxed) + kBlock + n % kBlock;
            const uint8 status = n % 4 == 0 ? 0x90 : (n % 4 == 1 ? 0x80 : 0xB0);
            PMidiEvent* event = n % 4 == 3 ? new PNoteTextEvent(PNoteTextEvent::kText, u"la", n)
                                           : new PMidiEvent(static_cast<uint8>(status | channel),
                                                            static_cast<uint8>(n % 8), 90);
            event->setStart(at / kRate);
            port->receiveEvent(event);
            event->release();
            ++n;
        }
    };
    std::thread a(sender, 0), b(sender, 1);
    while (!done) {
        port->idle(0);
        std::this_thread::yield();
    }
    audio.join();
    a.join();
    b.join();
    EXPECT_EQ(RealtimeCalls::total(), 0) << RealtimeCalls::firstName();
    EXPECT_GT(handed.load(), 0);
    port->idle(0);
    port->drainQueue();
    port->release();
}

// The main thread replaces the consumer (the first, the second, none, in turn) for as long as
// the audio thread runs its blocks. The audio side notes, around each block, the swaps already
// done and those begun, so every event is checked against the consumers that can have been
// held while it was handed over, however the two threads were scheduled: a block no swap
// overlapped reaches exactly the consumer held (none when none), one that swaps overlapped
// reaches one of those held meanwhile (none only if none was among them), and no event
// reaches two.
TEST(PluxMidiOutputRealtime, HandingOutputEventsToConsumersBeingReplacedMakesNoAllocationLockOrFileCall) {
    constexpr int32 kBlocks = 4000;
    constexpr int32 kPerBlock = midirealtimetest::kOutputPerBlock;
    auto* device = new PluxCtrlInternalEffect;
    PluxMidiOutput* port = device->makeMidiOutputPort(0, 1, String(), 16);
    device->addOutput(port, false);
    device->refreshMidiOutputs();
    std::vector<std::atomic<int8>> heardBy(static_cast<size_t>(kBlocks) * kPerBlock);
    midirealtimetest::CountingConsumer consumers[2];
    for (int8 i = 0; i < 2; ++i) {
        consumers[i].heardBy = &heardBy;
        consumers[i].mark = static_cast<int8>(i + 1);
    }
    // After swap n (the start counting as swap 0) the port holds this one's mark (0: none).
    auto markAfter = [](int64 n) -> int8 { return n % 3 == 2 ? 0 : static_cast<int8>(n % 3 + 1); };
    port->setEventConsumer(&consumers[0]);
    std::atomic<int64> swapsBegun{0};
    std::atomic<int64> swapsDone{0};
    std::atomic<bool> done{false};
    std::vector<int64> firstSwap(kBlocks), lastSwap(kBlocks);

    RealtimeCalls::reset();
    std::thread audio([&] {
        // Every few blocks one starts after one more swap is done, so that the blocks spread
        // over the swaps however the threads are scheduled: a new thread starts on its
        // creator's processor, where all the blocks of a free run would fit in one time slice
        // of a single held consumer. The wait is the test's, outside the marked block.
        int64 seen = 0;
        for (int32 block = 0; block < kBlocks; ++block) {
            if (block % midirealtimetest::kOutputPaceEvery == 0)
                while (swapsDone.load() <= seen) std::this_thread::yield();
            FRealtimeThread::mark();
            firstSwap[block] = seen = swapsDone.load();
            PluxEventList* list = device->getOutputEventList();
            for (int32 i = 0; i < kPerBlock; ++i) {
                Plux::Event event{};
                event.sampleOffset = i;
                const uint32 number = static_cast<uint32>(block * kPerBlock + i);
                std::memcpy(event.payload, &number, sizeof number);
                list->addEvent(&event);
            }
            device->finishBlock(block * 256, 0, block * 256 / 48000., 1. / 48000.);
            lastSwap[block] = swapsBegun.load();
            FRealtimeThread::unmark();
        }
        done = true;
    });
    for (int64 n = 1; !done.load(); ++n) {
        swapsBegun.store(n);
        port->setEventConsumer(markAfter(n) ? &consumers[markAfter(n) - 1] : nullptr);
        swapsDone.store(n);
        std::this_thread::yield();
    }
    audio.join();
    EXPECT_EQ(RealtimeCalls::total(), 0) << RealtimeCalls::firstName();
    for (const midirealtimetest::CountingConsumer& consumer : consumers) {
        EXPECT_EQ(consumer.twice.load(), 0);
        EXPECT_EQ(consumer.afterRelease.load(), 0) << "handed events after its release";
    }
    int32 wrong = 0;
    std::string firstWrong;
    for (int32 block = 0; block < kBlocks; ++block) {
        bool could[3] = {false, false, false};
        for (int64 n = firstSwap[block]; n <= std::min(lastSwap[block], firstSwap[block] + 2); ++n)
            could[markAfter(n)] = true;
        for (int32 i = 0; i < kPerBlock; ++i) {
            const int8 by = heardBy[static_cast<size_t>(block * kPerBlock + i)].load();
            if (could[by]) continue;
            if (wrong++ == 0)
                firstWrong = "block " + std::to_string(block) + " event " + std::to_string(i) + " heard by " +
                             std::to_string(by) + " between swaps " + std::to_string(firstSwap[block]) +
                             " and " + std::to_string(lastSwap[block]);
        }
    }
    EXPECT_EQ(wrong, 0) << firstWrong;
    for (midirealtimetest::CountingConsumer& consumer : consumers) consumer.heardBy = nullptr;
    // A block's events reach the consumer the port holds once the swaps are over.
    port->setEventConsumer(&consumers[0]);
    const int64 before = consumers[0].heard.load();
    Plux::Event event{};
    device->getOutputEventList()->addEvent(&event);
    device->finishBlock(kBlocks * 256, 0, 0., 1. / 48000.);
    EXPECT_EQ(consumers[0].heard.load(), before + 1);
    port->setEventConsumer(nullptr); // the consumers go before the port
    device->release();
}
