// A plug-in MIDI input port fed forged events (`PluxMidiInput::receiveEvent`), with blocks taken
// by the audio side, transport stops, "SendEvent" and idle steps in between, as the input's
// steps say (tests/support/plugins/forgedmidievents.h). Whatever the events, the port answers
// one of its three answers, no system kind above the quarter frame reaches the queue, the queue
// never holds more than its nodes, each block's events come out in time order below the block's
// end, a block converted for the plug-in (fillEvents) gives records and parameter points inside
// it, each text or data record points at its event's own bytes, and after a stop and a drain the
// queue is empty and every event is released. Note texts and "Reset MIDI" come in between.
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/midi/events/pmidievent.h"
#include "sequencer/mixer/midi/events/pmidireset.h"
#include "sequencer/mixer/midi/events/pscoreevents.h"
#include "sequencer/plugins/device/pluxmidiports.h"
#include "sequencer/plugins/device/pluxparamtransfer.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/support/plugins/forgedmidievents.h"

#include <cstring>
#include <string>

namespace {

uint32 fuzzTick = 0;
uint32 readFuzzTick() {
    return fuzzTick;
}

void takeBlock(PluxMidiInput& port, int64& blockStart, int32 length) {
    const int64 end = blockStart + std::max(1, length);
    PluxEventTimeQueue& queue = port.getTimeQueue();
    int64 previous = INT64_MIN;
    PEvent* event = nullptr;
    int64 time = 0;
    while (queue.fetch(end, event, time) == PluxEventTimeQueue::kFetched) {
        if (time >= end) fuzz::fail("an event after the block's end");
        if (time < previous) fuzz::fail("events out of time order");
        previous = time;
        if (static_cast<PMidiEvent*>(event)->getKind() > PMidiEvent::kQuarterFrame)
            fuzz::fail("a system kind above the quarter frame was queued");
        if (!port.getReleaseRing().push(event)) event->release();
    }
    port.blockProcessed(end);
    blockStart = end;
}

constexpr double kFuzzRate = 48000.;

// Controller 1, pressure and bend of every channel and a program parameter of 8 steps.
class FuzzAssignments : public PluxMidiInput::IMidiAssignments {
public:
    bool controllerParameter(int32, int16, int16 number, int32& id) override {
        if (number != 1 && number != PluxMidiInput::kMapChannelPressure &&
            number != PluxMidiInput::kMapPitchBend)
            return false;
        id = number;
        return true;
    }
    bool programParameter(int32, int16, int32& id, int32& steps) override {
        id = 300;
        steps = 8;
        return true;
    }
};

// A block as the plug-in's controller takes it: the port's records (or, with changes, the
// parameter points). Every record lies inside the block and is of a kind the port makes, the
// list never holds more than it may, and every point's value is normalized.
void fillBlock(PluxMidiInput& port, int64& blockStart, int32 length, bool withChanges) {
    static PluxEventList list;
    static PluxParameterChanges changes;
    if (changes.getCapacity() == 0) changes.setCapacity(64);
    list.clear();
    changes.clear();
    const int32 samples = std::max(1, length);
    const int64 end = blockStart + samples;
    port.fillEvents(0, static_cast<double>(blockStart) / kFuzzRate, static_cast<double>(end) / kFuzzRate,
                    list, withChanges ? &changes : nullptr);
    if (port.getLastBlockEnd() != end) fuzz::fail("the block's end moved");
    if (list.getEventCount() > PluxEventList::kMaxEvents - 1) fuzz::fail("the event list overran");
    for (int32 i = 0; i < list.getEventCount(); ++i) {
        Plux::Event record{};
        list.getEvent(i, &record);
        if (record.sampleOffset < 0 || record.sampleOffset >= samples)
            fuzz::fail("a record outside its block");
        if (record.type > 4 && record.type != 0xFFFF) fuzz::fail("a record of an unknown type");
    }
    for (int32 i = 0; i < changes.getParameterCount(); ++i) {
        PluxParamValueQueue* queue = changes.queueAt(i);
        for (int32 k = 0; k < queue->getPointCount(); ++k) {
            int32 offset = 0;
            Plux::ParamValue value = 0.;
            queue->getPoint(k, &offset, &value);
            if (!(value >= 0. && value <= 1.)) fuzz::fail("a point outside 0..1");
            if (offset < 0 || offset >= samples) fuzz::fail("a point outside its block");
        }
    }
    blockStart = end;
}

// The block through fillEvents, without parameter changes (every message a record).
void fillRecords(PluxMidiInput& port, PluxEventList& list, int64& blockStart, int32 length) {
    const int64 end = blockStart + std::max(1, length);
    list.clear();
    port.fillEvents(0, static_cast<double>(blockStart) / kFuzzRate, static_cast<double>(end) / kFuzzRate,
                    list, nullptr);
    if (list.getEventCount() >= PluxEventList::kMaxEvents) fuzz::fail("the list overran");
    for (int32 i = 0; i < list.getEventCount(); ++i) {
        Plux::Event record{};
        if (list.getEvent(i, &record) != kResultOk) fuzz::fail("a counted record is missing");
        if (record.type == 5) {
            uint32 length = 0;
            const char16* text = nullptr;
            std::memcpy(&length, record.payload + 8, sizeof length);
            std::memcpy(&text, record.payload + 16, sizeof text);
            if (!text || std::char_traits<char16>::length(text) != length)
                fuzz::fail("a text record that does not point at its text");
        }
    }
    blockStart = end;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PluxMidiInput::setTickSource(readFuzzTick);
    fuzzTick = 1000;
    auto* port = new PluxMidiInput(nullptr, "Fuzz In", 0, 1 + static_cast<int32>(size % 16));
    port->setSampleRate(kFuzzRate);
    FuzzAssignments assignments;
    port->updateControllerMaps(&assignments, 0);
    int64 blockStart = 0;
    PluxEventList list;
    for (const forgedmidievents::Step& step : forgedmidievents::read(data, size)) {
        switch (step.op % forgedmidievents::kOpCount) {
        case forgedmidievents::kReceive:
        case forgedmidievents::kSendLater: {
            auto* event = new PMidiEvent(step.status, step.data1, step.data2);
            if (!event) break;
            event->setFlags(static_cast<uint16>(event->getFlags() | step.flags));
            event->setId(step.noteId);
            event->setReleaseVelocity(step.releaseVelocity);
            event->setStart(step.start < 0 ? PEvent::kNoStart : step.start * 1e-6);
            event->setLength(step.length * 1e-3);
            event->setSampleOffset(step.sampleOffset);
            if (step.op % forgedmidievents::kOpCount == forgedmidievents::kReceive) {
                const int32 answer = port->receiveEvent(event);
                if (answer != PluxMidiInput::kRefused && answer != PluxMidiInput::kQueued &&
                    answer != PluxMidiInput::kDropped)
                    fuzz::fail("an answer outside the port's answers");
            } else {
                auto* message = new FMessage(PluxMidiInput::kSendEventMessage);
                message->setObject(PluxMidiInput::kEventAttribute, event, 0);
                port->handleMessage(message);
                message->release();
            }
            event->release();
            break;
        }
        case forgedmidievents::kBlock:
            if (step.status & forgedmidievents::kConvertBlock)
                fillBlock(*port, blockStart, step.length % 100000,
                          (step.status & forgedmidievents::kControllersAsEvents) == 0);
            else
                takeBlock(*port, blockStart, step.length % 100000);
            break;
        case forgedmidievents::kText: {
            std::u16string text;
            for (int32 i = 0; i < step.data1; ++i) text.push_back(static_cast<char16>(step.data2 + i + 1));
            auto* event = new PNoteTextEvent(step.status, text.c_str(), step.noteId);
            if (!event) break;
            event->setFlags(static_cast<uint16>(event->getFlags() | step.flags));
            event->setStart(step.start < 0 ? PEvent::kNoStart : step.start * 1e-6);
            port->receiveEvent(event);
            event->release();
            break;
        }
        case forgedmidievents::kReset: {
            auto* message = new FMessage(PMidiReset::kMessage);
            message->setInt(PMidiReset::kChannelAttribute, static_cast<int8>(step.data1));
            message->setInt(PMidiReset::kReducedAttribute, step.data2);
            port->handleMessage(message);
            message->release();
            break;
        }
        case forgedmidievents::kFill:
            fillRecords(*port, list, blockStart, step.length % 100000);
            break;
        case forgedmidievents::kStop:
            port->transportStopped();
            break;
        case forgedmidievents::kIdle: {
            fuzzTick += static_cast<uint32>(step.start) % 10000;
            auto* idle = new FMessage(PluxMidiInput::kIdleMessage);
            port->handleMessage(idle);
            idle->release();
            break;
        }
        }
        if (port->getTimeQueue().countUsed() > PluxEventTimeQueue::kNodeCount)
            fuzz::fail("the queue overran");
    }
    port->transportStopped();
    port->drainQueue();
    if (port->getTimeQueue().countUsed() != 0) fuzz::fail("a drained queue still holds events");
    port->release();
    PluxMidiInput::setTickSource(nullptr);
    return 0;
}
