// Helpers that the reading and the writing half of the Wave handler share, and that the Wave64
// handler reuses: chunk headers, the "fmt " fields, the "ds64" record of RF64 files and the
// plausibility rule for chunks of unknown ids.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <vector>

class AudioFile;
class FFileStream;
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
// After the samples, where a chunk must be told from the rest of an unfinished recording: an id
// of four characters of 0x20..0x7F and an end within the file (an empty chunk counts).
bool isChunkAfterSamples(uint32 id, uint32 size, int64 position, int64 fileLength);
// The "fmt " fields of the file's current attributes (tag 1 PCM, 3 float, 0xFFFE extensible with
// its 22-byte extension, or a codec's own); with writing, 32-bit samples become float.
struct FormatFields {
    uint16 tag = 1;
    uint16 channels = 1;
    uint32 rate = 44100;
    uint32 averageBytes = 0;
    uint16 blockAlign = 2;
    uint16 bits = 16;
    std::vector<uint8> extra;
};
// The fields of the file's format; with extensibleOptional the file's "NoWaveExtensibleFormat"
// leaves the extensible form out (Wave files have the option, Wave64 files do not).
FormatFields formatFieldsOf(AudioFile& file, bool writing, bool extensibleOptional = true);
// Reads a "fmt " payload of size bytes at the stream position into the file's attributes and
// gives the block alignment; false for a format no reader can take. With replaceOldMasks the
// channel masks 31 and 47 of older writers read as 5.1.
bool readFormatChunk(AudioFile& file, FStream& stream, int64 size, int64& blockAlign, bool replaceOldMasks);
// The stream's length: the file size of a file stream, else its end position (the position kept).
int64 streamLength(FStream& stream);
// The file of a file stream or of a header window over one; null for other streams.
FFileStream* fileStreamOf(FStream& stream);
// The start of reading a header: the stream little-endian and rewound, the file's loops and
// attributes cleared and the file marked changed; answers the stream's length.
int64 beginHeaderRead(AudioFile& file, FStream& stream);
// Writes count zero bytes; false when the stream takes fewer.
bool writeZeros(FStream& stream, int64 count);

} // namespace WaveParsing
