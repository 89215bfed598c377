// `ABroadcastChunk` translates between the payload of a Broadcast Wave "bext" chunk (EBU Tech
// 3285 version 2, with loudness fields) and the Broadcast Wave attributes of a media attribute
// set; it also converts a file's origin time to and from a time at the project's sample rate.
//
// A small value object made on the stack for one read or write; it holds the set it works on
// without owning it. The Wave and Wave64 handlers call it on their disk and main threads while
// they own the file; it keeps no state between calls and takes no lock.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class FStream;
class IMediaAttributes;

class ABroadcastChunk {
public:
    // Size of the fixed part of the payload; the coding history follows it.
    static constexpr int32 kFixedSize = 602;
    // Room of the coding history of a new chunk at least.
    static constexpr int32 kMinimumHistoryRoom = 200;
    // The most of a coding history that is read; longer texts are cut there.
    static constexpr int64 kMaxHistoryRead = 16 * 1024 * 1024;
    // Payload length that asks write for a new chunk.
    static constexpr int64 kNewChunk = -1;

    explicit ABroadcastChunk(IMediaAttributes& attributes) : attributes(attributes) {}

    // Reads a payload of length bytes at the stream position into the attributes; fields that
    // are empty, or beyond a short payload, leave their attributes as they were. False only
    // without a stream.
    bool read(FStream* stream, int64 length);
    // Writes the payload at the stream position from the attributes. kNewChunk writes a new
    // chunk of getNewChunkSize bytes; any other length is that of an existing payload, which is
    // rewritten within its bounds (the coding history cut or zero-padded to its room). False only
    // without a stream.
    bool write(FStream* stream, int64 length);
    // 602 plus the larger of 200 and the UTF-8 length of "AudioBWFCodingHistory".
    uint32 getNewChunkSize();

    // An origin time at fileRate as a time at the project rate: the origin in whole samples
    // divided by the project rate. Unchanged without a transport, or when the project rate is 0
    // or equal to fileRate.
    static double toProjectRateTime(double fileRate, double originSeconds);
    // The reverse; without a transport (or at equal rates, or a file rate of 0) the seconds wrapped
    // into one day, 0 inclusive to 86400 exclusive.
    static double fromProjectRateTime(double fileRate, double seconds);

private:
    IMediaAttributes& attributes;
};
