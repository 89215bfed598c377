#include "sequencer/mixer/ports/pmidireset.h"

#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/midi/events/pmidievent.h"
#include "sequencer/mixer/ports/pport.h"

namespace pmidireset {

namespace {

struct ResetRow {
    uint8 status;
    uint8 data1;
    uint8 data2;
    bool reduced;
};

constexpr ResetRow kResetRows[] = {
    {0xB0, 1, 0, false},   // modulation wheel to 0
    {0xB0, 2, 0, false},   // breath controller to 0
    {0xB0, 64, 0, false},  // sustain pedal off
    {0xB0, 121, 0, true},  // reset all controllers
    {0xB0, 123, 0, true},  // all notes off
    {0xD0, 0, 127, false}, // channel pressure 0
    {0xE0, 0, 64, false},  // pitch bend to centre
};

} // namespace

bool resetMidi(FMessage* message, PPort& port) {
    if (!message || !message->isMessage(kResetMidiMessage)) return false;
    const int64 channel = message->getInt(kChannelAttribute);
    const bool reduced = message->getInt(kReducedAttribute) != 0;
    // A channel outside 1..16 resets every channel.
    const int32 first = channel >= 1 && channel <= 16 ? static_cast<int32>(channel) - 1 : 0;
    const int32 last = channel >= 1 && channel <= 16 ? first : 15;
    for (int32 c = first; c <= last; ++c)
        for (const ResetRow& row : kResetRows) {
            if (reduced && !row.reduced) continue;
            auto* event = new PMidiEvent(static_cast<uint8>(row.status | c), row.data1, row.data2);
            if (!event) continue;
            event->setStart(PEvent::kNoStart);
            event->addFlags(PEvent::kLive);
            port.receiveEvent(event);
            event->release();
        }
    return true;
}

} // namespace pmidireset
