// Helpers that the reading and the writing half of the Wave handler share: chunk headers, the
// "ds64" record of RF64 files and the plausibility rule for chunks of unknown ids. Used only by
// wavefilereading.cpp and wavefilewriting.cpp.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <vector>

class FStream;

namespace WaveParsing {

inline constexpr int64 kDs64FixedSize = 28;
inline constexpr int64 kDs64EntrySize = 12;
// The table entries kept of a "ds64" chunk at most (its own size bounds them first).
inline constexpr int64 kMaxDs64Entries = 256;
// The bytes of a "fmt " chunk that are read: the fields and an extension of up to 64 bytes.
inline constexpr int32 kMaxFormatRead = 18 + 64;

struct Ds64Entry {
    uint32 id = 0;
    uint64 size = 0;
};

struct Ds64Record {
    uint64 riffSize = 0;
    uint64 dataSize = 0;
    uint64 sampleCount = 0;
    uint32 tableLength = 0;
    std::vector<Ds64Entry> table;
};

// Seeks to position and reads a chunk's id and 32-bit size; false when either fails.
bool readChunkHeader(FStream& stream, int64 position, uint32& id, uint32& size);
// Reads a "ds64" payload of payloadSize bytes at the stream position; the table holds no more
// entries than the payload has room for. False when the fixed part cannot be read.
bool readDs64(FStream& stream, int64 payloadSize, Ds64Record& record);
// A chunk of unknown id is plausible when its size is not 0, it ends within the file and its id
// is four characters of 0x20..0x7F.
bool isPlausibleChunk(uint32 id, uint32 size, int64 position, int64 fileLength);
// The stream's length: the file size of a file stream, else its end position (the position kept).
int64 streamLength(FStream& stream);

} // namespace WaveParsing
