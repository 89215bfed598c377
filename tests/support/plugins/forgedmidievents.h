// A byte form of the steps a MIDI input port goes through, so that a fuzz input can forge them:
// records of kRecordSize bytes, each an operation and, for a delivered event, the event's fields
// as the delivering threads could set them (any status, flags, note id, times and offset). The
// writer turns a list of steps into bytes (the seeds of the midiinputevents harness); the reader
// turns any bytes back into steps, ignoring a cut last record.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <cstring>
#include <string>
#include <vector>

namespace forgedmidievents {

enum Op : uint8 {
    kReceive = 0,   // the event goes to receiveEvent
    kBlock = 1,     // the audio thread takes a block of `length` samples (at least 1)
    kStop = 2,      // the transport stops
    kSendLater = 3, // the event goes out with "SendEvent"
    kIdle = 4,      // an idle step, `start` milliseconds later
    kText = 5,      // a note text of status `status` (`data1` units from `data2` on) to receiveEvent
    kReset = 6,     // "Reset MIDI" with "Channel" `data1` and "Reduced" `data2`
    kFill = 7,      // the audio thread fills a block of `length` samples into plug-in records
};
constexpr uint8 kOpCount = 8;

// For kBlock, bits of `status`: the block is converted for the plug-in (fillEvents) instead of
// taken from the queue, with parameter changes unless the second bit says controllers stay
// events.
enum BlockBits : uint8 { kConvertBlock = 0x01, kControllersAsEvents = 0x02 };

struct Step {
    uint8 op = kReceive;
    uint8 status = 0x90;
    uint8 data1 = 60;
    uint8 data2 = 100;
    uint8 releaseVelocity = 0;
    uint16 flags = 0;
    int32 noteId = 0;
    // Microseconds (negative: no time); for kIdle the milliseconds passed.
    int32 start = 0;
    // Milliseconds of the note's length; for kBlock the block's samples.
    int32 length = 0;
    int16 sampleOffset = 0;
};

constexpr size_t kRecordSize = 24;

inline std::string write(const std::vector<Step>& steps) {
    std::string out;
    for (const Step& s : steps) {
        char record[kRecordSize] = {};
        record[0] = static_cast<char>(s.op);
        record[1] = static_cast<char>(s.status);
        record[2] = static_cast<char>(s.data1);
        record[3] = static_cast<char>(s.data2);
        record[4] = static_cast<char>(s.releaseVelocity);
        std::memcpy(record + 6, &s.flags, 2);
        std::memcpy(record + 8, &s.noteId, 4);
        std::memcpy(record + 12, &s.start, 4);
        std::memcpy(record + 16, &s.length, 4);
        std::memcpy(record + 20, &s.sampleOffset, 2);
        out.append(record, kRecordSize);
    }
    return out;
}

inline std::vector<Step> read(const uint8* data, size_t size) {
    std::vector<Step> steps;
    for (size_t at = 0; at + kRecordSize <= size; at += kRecordSize) {
        const uint8* r = data + at;
        Step s;
        s.op = r[0];
        s.status = r[1];
        s.data1 = r[2];
        s.data2 = r[3];
        s.releaseVelocity = r[4];
        std::memcpy(&s.flags, r + 6, 2);
        std::memcpy(&s.noteId, r + 8, 4);
        std::memcpy(&s.start, r + 12, 4);
        std::memcpy(&s.length, r + 16, 4);
        std::memcpy(&s.sampleOffset, r + 20, 2);
        steps.push_back(s);
    }
    return steps;
}

} // namespace forgedmidievents
