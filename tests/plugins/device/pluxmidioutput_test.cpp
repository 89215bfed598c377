// The events a plug-in sends on its event output busses reach the MIDI output port of each bus
// at the end of the block, and through it the port's event consumer.
#include "sequencer/plugins/device/pluxctrlinternaleffect.h"

#include "sequencer/plugins/device/pluxmidiports.h"
#include "sequencer/plugins/device/pluxparamtransfer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace midioutputtest {

struct Heard {
    int32 bus;
    int32 offset;
    int16 pitch;
    int64 blockStart;
    bool operator==(const Heard& other) const {
        return bus == other.bus && offset == other.offset && pitch == other.pitch &&
               blockStart == other.blockStart;
    }
};

// Counts its references, its disconnects and what it heard; an event handed to it after its
// last reference went is counted as a fault.
class RecordingConsumer : public IPluxEventConsumer {
public:
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == IPluxEventConsumer::iid || iid == FUnknown::iid) {
            addRef();
            *obj = static_cast<IPluxEventConsumer*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return static_cast<uint32>(++references); }
    uint32 release() override { return static_cast<uint32>(--references); }
    void consumeEvent(const Plux::Event& event, int64 blockStart) override {
        if (references.load() <= 1) ++afterRelease; // only the test's own reference is left
        if (holdPort && event.sampleOffset == holdAt) hold();
        if (!recording) return;
        int16 pitch = 0;
        std::memcpy(&pitch, event.payload + 2, sizeof pitch);
        heard.push_back(Heard{event.busIndex, event.sampleOffset, pitch, blockStart});
    }
    void disconnect() override { ++disconnects; }

    std::atomic<int32> references{1};
    std::atomic<int32> afterRelease{0};
    int32 disconnects = 0;
    bool recording = true;
    std::vector<Heard> heard;
    // When set: the event at holdAt stays inside the hand-over until holdPort holds another
    // consumer, and a while after, to catch a release that comes before it has left.
    const PluxMidiOutput* holdPort = nullptr;
    int32 holdAt = -1;
    std::atomic<bool> holding{false};

private:
    void hold() {
        holding.store(true);
        while (holdPort->getEventConsumer() == this) std::this_thread::yield();
        for (int32 i = 0; i < 20; ++i) {
            if (references.load() <= 1) ++afterRelease;
            std::this_thread::yield();
        }
        holding.store(false);
    }
};

Plux::Event noteOn(int32 bus, int32 offset, int16 pitch) {
    Plux::Event event{};
    event.busIndex = bus;
    event.sampleOffset = offset;
    event.type = 0;
    std::memcpy(event.payload + 2, &pitch, sizeof pitch);
    return event;
}

class MidiOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        device = new PluxCtrlInternalEffect;
        for (int32 bus = 0; bus < 2; ++bus) {
            ports[bus] = device->makeMidiOutputPort(bus, 2, String(), 16);
            device->addOutput(ports[bus], false);
        }
        device->refreshMidiOutputs();
    }
    void TearDown() override {
        if (device) device->release();
    }
    // The plug-in's output events of one block, then the block's end.
    void sendBlock(const std::vector<Plux::Event>& events, int64 start) {
        PluxEventList* list = device->getOutputEventList();
        for (Plux::Event event : events) list->addEvent(&event);
        device->finishBlock(start, 0, static_cast<double>(start) / 48000., 1. / 48000.);
    }

    PluxCtrlInternalEffect* device = nullptr;
    PluxMidiOutput* ports[2] = {};
};

TEST_F(MidiOutputTest, EachEventReachesTheConsumerOfItsBusAtTheEndOfTheBlock) {
    RecordingConsumer first, second;
    ports[0]->setEventConsumer(&first);
    ports[1]->setEventConsumer(&second);
    EXPECT_EQ(first.references.load(), 2) << "the port holds a reference";

    const struct {
        std::vector<Plux::Event> events;
        bool secondOn;
        std::vector<Heard> first;
        std::vector<Heard> second;
    } cases[] = {
        // Both busses, in the plug-in's order, with the block's start.
        {{noteOn(0, 5, 60), noteOn(1, 7, 61), noteOn(0, 9, 62)},
         true,
         {{0, 5, 60, 512}, {0, 9, 62, 512}},
         {{1, 7, 61, 512}}},
        // A bus without a port: dropped, the others still go out.
        {{noteOn(2, 1, 70), noteOn(1, 3, 71)}, true, {}, {{1, 3, 71, 512}}},
        // A port switched off drops its bus's events.
        {{noteOn(0, 0, 80), noteOn(1, 0, 81)}, false, {{0, 0, 80, 512}}, {}},
        // No events, nothing heard.
        {{}, true, {}, {}},
    };
    for (const auto& c : cases) {
        first.heard.clear();
        second.heard.clear();
        ports[1]->setOn(c.secondOn);
        sendBlock(c.events, 512);
        EXPECT_EQ(first.heard, c.first);
        EXPECT_EQ(second.heard, c.second);
        EXPECT_EQ(device->getOutputEventList()->getEventCount(), 0) << "emptied every block";
    }
    // Nothing is sent twice: the next block hears only its own.
    first.heard.clear();
    sendBlock({}, 768);
    EXPECT_TRUE(first.heard.empty());
    // The consumers go before the ports.
    ports[0]->setEventConsumer(nullptr);
    ports[1]->setEventConsumer(nullptr);
    EXPECT_EQ(first.references.load(), 1);
    EXPECT_EQ(first.disconnects, 0);
}

TEST_F(MidiOutputTest, TheConsumerIsToldToDisconnectOnceWhenThePortGoes) {
    RecordingConsumer replaced, kept;
    ports[0]->setEventConsumer(&replaced);
    ports[0]->setEventConsumer(&kept);
    EXPECT_EQ(replaced.references.load(), 1) << "the replaced one is released";
    EXPECT_EQ(replaced.disconnects, 0) << "and not told, its port goes on";
    // A copy of the port holds the consumer too.
    auto* copy = static_cast<PluxMidiOutput*>(ports[0]->clone());
    EXPECT_EQ(copy->getEventConsumer(), &kept);
    EXPECT_EQ(kept.references.load(), 3);
    copy->release();
    EXPECT_EQ(kept.disconnects, 1);
    EXPECT_EQ(kept.references.load(), 2);
    device->release();
    device = nullptr;
    EXPECT_EQ(kept.disconnects, 2);
    EXPECT_EQ(kept.references.load(), 1) << "nothing held past the port";
    EXPECT_EQ(replaced.disconnects, 0);
}

TEST_F(MidiOutputTest, APortWithoutAConsumerOrADeviceWithoutPortsDropsTheEvents) {
    sendBlock({noteOn(0, 1, 60)}, 0);
    EXPECT_EQ(device->getOutputEventList()->getEventCount(), 0);
    device->forgetMidiOutputs();
    RecordingConsumer consumer;
    ports[0]->setEventConsumer(&consumer);
    sendBlock({noteOn(0, 1, 60)}, 0);
    EXPECT_TRUE(consumer.heard.empty()) << "the ports were forgotten";
    EXPECT_EQ(device->getOutputEventList()->getEventCount(), 0);
    ports[0]->setEventConsumer(nullptr);
    EXPECT_EQ(consumer.references.load(), 1);
}

TEST_F(MidiOutputTest, AConsumerReplacedWhileTheAudioThreadSendsGetsNothingAfterItsRelease) {
    RecordingConsumer consumers[2];
    for (RecordingConsumer& consumer : consumers) consumer.recording = false;
    std::atomic<bool> stop{false};
    std::atomic<int64> blocks{0};
    std::thread audio([&] {
        const Plux::Event event = noteOn(0, 0, 60);
        for (; !stop.load(); ++blocks) {
            // The list as the plug-in fills it; the port's side is the hand-over only.
            PluxEventList* list = device->getOutputEventList();
            Plux::Event copy = event;
            list->addEvent(&copy);
            device->finishBlock(0, 0, 0., 1. / 48000.);
        }
    });
    // Replaced for as long as the audio side runs a few thousand blocks.
    for (int32 i = 0; i < 20000 || blocks.load() < 5000; ++i) {
        ports[0]->setEventConsumer(&consumers[i % 2]);
        ports[0]->setEventConsumer(nullptr);
    }
    stop.store(true);
    audio.join();
    for (const RecordingConsumer& consumer : consumers) {
        EXPECT_EQ(consumer.afterRelease.load(), 0);
        EXPECT_EQ(consumer.references.load(), 1);
    }
}

// The audio thread runs one block of four events (offsets 0-3) per step; the main thread
// sets the step's consumer between blocks, or replaces it while the audio thread is inside its
// hand-over of one event. Each event reaches the consumer held when its hand-over began, once;
// the replaced one is released only after that hand-over has left it.
TEST_F(MidiOutputTest, EventsReachTheConsumerHeldWhenTheirHandOverBegins) {
    RecordingConsumer first, second;
    RecordingConsumer* const consumers[] = {nullptr, &first, &second};
    constexpr int32 kNone = 0, kFirst = 1, kSecond = 2, kNoSwap = -1;
    const struct {
        int32 held;
        int32 swapDuring; // the offset inside whose hand-over the consumer is replaced
        int32 swapTo;
        std::vector<int32> first;
        std::vector<int32> second;
    } cases[] = {
        {kFirst, kNoSwap, kNone, {0, 1, 2, 3}, {}},  {kNone, kNoSwap, kNone, {}, {}},
        {kSecond, kNoSwap, kNone, {}, {0, 1, 2, 3}}, {kFirst, 1, kSecond, {0, 1}, {2, 3}},
        {kSecond, 2, kFirst, {3}, {0, 1, 2}},        {kFirst, 0, kNone, {0}, {}},
        {kSecond, 3, kNone, {}, {0, 1, 2, 3}},
    };
    constexpr int32 kSteps = static_cast<int32>(sizeof cases / sizeof cases[0]);
    std::atomic<int32> go{0};
    std::atomic<int32> finished{0};
    std::thread audio([&] {
        for (int32 step = 1; step <= kSteps; ++step) {
            while (go.load() < step) std::this_thread::yield();
            PluxEventList* list = device->getOutputEventList();
            for (int32 offset = 0; offset < 4; ++offset) {
                Plux::Event event = noteOn(0, offset, 60);
                list->addEvent(&event);
            }
            device->finishBlock(step * 256, 0, 0., 1. / 48000.);
            finished.store(step);
        }
    });
    auto offsets = [](const RecordingConsumer& consumer, int64 blockStart) {
        std::vector<int32> out;
        for (const Heard& h : consumer.heard) {
            EXPECT_EQ(h.blockStart, blockStart);
            out.push_back(h.offset);
        }
        return out;
    };
    for (int32 step = 1; step <= kSteps; ++step) {
        const auto& c = cases[step - 1];
        SCOPED_TRACE(step);
        first.heard.clear();
        second.heard.clear();
        ports[0]->setEventConsumer(consumers[c.held]);
        RecordingConsumer* held = consumers[c.held];
        if (held) {
            held->holdPort = c.swapDuring == kNoSwap ? nullptr : ports[0];
            held->holdAt = c.swapDuring;
        }
        go.store(step);
        if (c.swapDuring != kNoSwap) {
            while (!held->holding.load()) std::this_thread::yield();
            ports[0]->setEventConsumer(consumers[c.swapTo]);
            EXPECT_FALSE(held->holding.load()) << "returned while the old consumer was in use";
        }
        while (finished.load() < step) std::this_thread::yield();
        if (held) held->holdPort = nullptr;
        EXPECT_EQ(offsets(first, step * 256), c.first);
        EXPECT_EQ(offsets(second, step * 256), c.second);
    }
    audio.join();
    ports[0]->setEventConsumer(nullptr);
    for (const RecordingConsumer& consumer : {std::cref(first), std::cref(second)}) {
        EXPECT_EQ(consumer.afterRelease.load(), 0);
        EXPECT_EQ(consumer.references.load(), 1);
    }
}

} // namespace midioutputtest
