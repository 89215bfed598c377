/*
 * Turns a reset request into live channel messages. One fixed table holds them, and the event
 * count and the sending loop both walk it with the same filter, so the two agree. Each event is
 * created, offered to the port and released before the next one is made.
 */
#include "sequencer/mixer/midi/events/pmidireset.h"

#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/midi/events/pmidievent.h"
#include "sequencer/mixer/ports/pport.h"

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

constexpr int32 kChannels = 16;

} // namespace

int32 PMidiReset::countEvents(int32 channel, bool reduced) {
    if (channel < 0 || channel > kChannels) return 0;
    int32 rows = 0;
    for (const ResetRow& row : kResetRows)
        if (!reduced || row.reduced) ++rows;
    // Channel 0 stands for all sixteen: a full reset counts 7 * 16 = 112 events, a reduced one 2 *
    // 16 = 32.
    return rows * (channel == 0 ? kChannels : 1);
}

bool PMidiReset::handle(FMessage* message, PPort* port) {
    if (!message || !message->isMessage(kMessage)) return false;
    const int64 channel = message->getInt(kChannelAttribute);
    const bool reduced = message->getInt(kReducedAttribute) != 0;
    // Checked on the 64-bit value, because narrowing first could wrap a huge number into a valid
    // channel.
    if (!port || channel < 0 || channel > kChannels) return true;
    const int32 first = channel == 0 ? 0 : static_cast<int32>(channel) - 1;
    const int32 last = channel == 0 ? kChannels - 1 : first;
    for (int32 c = first; c <= last; ++c)
        for (const ResetRow& row : kResetRows) {
            if (reduced && !row.reduced) continue;
            // Table statuses leave the low four bits zero for the zero-based channel: channel 10
            // gives c = 9 and 0xB0 | 9 = 0xB9.
            auto* event = new PMidiEvent(static_cast<uint8>(row.status | c), row.data1, row.data2);
            if (!event) return true; // no event memory left: the rest cannot be made either
            event->setStart(PEvent::kNoStart);
            event->addFlags(PEvent::kLive | PEvent::kReset);
            port->receiveEvent(event);
            event->release();
        }
    return true;
}
