// A plug-in MIDI input port's block fetch on a realtime thread, counted by the interposer: while
// two threads send notes, controllers and note texts and the UI thread runs the port's idle step
// (which releases what the audio side handed back), filling the blocks' event records and
// parameter changes makes no allocation, lock or file call. Likewise the hand-over of a plug-in's
// output events to the MIDI output ports' consumers while the UI thread replaces them.
#include "sequencer/plugins/device/pluxmidiports.h"

#include "sequencer/base/threads/frealtimethread.h"
#include "sequencer/mixer/midi/events/pmidievent.h"
#include "sequencer/mixer/midi/events/pscoreevents.h"
#include "sequencer/plugins/device/pluxctrlinternaleffect.h"
#include "sequencer/plugins/device/pluxparamtransfer.h"
#include "tests/mixer/realtime/realtimeinterpose.h"

#include <gtest/gtest.h>

#include <atomic>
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

// Counts what it is handed; nothing else.
class CountingConsumer : public IPluxEventConsumer {
public:
    tresult queryInterface(const TUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    void consumeEvent(const Plux::Event&, int64) override { heard.fetch_add(1, std::memory_order_relaxed); }
    void disconnect() override {}
    std::atomic<int64> heard{0};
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

TEST(PluxMidiOutputRealtime, HandingOutputEventsToConsumersBeingReplacedMakesNoAllocationLockOrFileCall) {
    auto* device = new PluxCtrlInternalEffect;
    PluxMidiOutput* port = device->makeMidiOutputPort(0, 1, String(), 16);
    device->addOutput(port, false);
    device->refreshMidiOutputs();
    midirealtimetest::CountingConsumer consumers[2];
    port->setEventConsumer(&consumers[0]);
    std::atomic<bool> done{false};
    std::atomic<int64> blocks{0};

    RealtimeCalls::reset();
    std::thread audio([&] {
        FRealtimeThread::mark();
        for (int64 block = 0; !done.load(); blocks.store(++block)) {
            PluxEventList* list = device->getOutputEventList();
            for (int32 i = 0; i < 4; ++i) {
                Plux::Event event{};
                event.sampleOffset = i;
                list->addEvent(&event);
            }
            device->finishBlock(block * 256, 0, block * 256 / 48000., 1. / 48000.);
        }
        FRealtimeThread::unmark();
    });
    // Swapped for as long as the audio side runs a few thousand blocks.
    for (int32 n = 1; n < 20000 || blocks.load() < 4000; ++n)
        port->setEventConsumer(n % 3 == 2 ? nullptr : &consumers[n % 3]);
    done = true;
    audio.join();
    EXPECT_EQ(RealtimeCalls::total(), 0) << RealtimeCalls::firstName();
    // A block's events reach the consumer the port holds once the swaps are over.
    port->setEventConsumer(&consumers[0]);
    const int64 before = consumers[0].heard.load();
    Plux::Event event{};
    device->getOutputEventList()->addEvent(&event);
    device->finishBlock(blocks.load() * 256, 0, 0., 1. / 48000.);
    EXPECT_EQ(consumers[0].heard.load(), before + 1);
    port->setEventConsumer(nullptr); // the consumers go before the port
    device->release();
}
