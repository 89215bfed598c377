// The tests' own walk over the chunks of a RIFF WAVE, RF64 or Wave64 file, written apart from
// the product's readers so that a fault in those cannot hide itself. It checks the framing that
// every reader relies on and hands back the chunk layout for tests to assert:
// - RIFF/RF64: every chunk within the RIFF end, a pad byte after every odd chunk, the RIFF size
//   equal to the file length − 8 (for RF64 the "ds64" RIFF size, with the 32-bit fields at
//   0xFFFFFFFF or matching), the "ds64" data size equal to the "data" chunk's, and its frame
//   count, when set, matching the data;
// - Wave64: GUID chunks whose sizes include their 24-byte header and are at least 24, each
//   chunk on an 8-byte boundary, the riff size equal to the file length and, when asked for new
//   files, "data" as the last chunk with nothing after it.
// Both need one "fmt " before "data" and a data size that is whole frames.
// The walk reads headers only (pread), so sparse files past 4 GiB cost nothing. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing {
class AssertionResult;
}

enum class AudioContainer { kUnknown, kWave, kRF64, kWave64 };

struct AudioChunk {
    // RIFF: the four-character id. Wave64: the four characters of GUIDs with the common tail
    // ("fmt ", "data", "junk", "bext", "iXML", "fact", "levl"), "list", "marker", "summarylist",
    // else the GUID as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
    std::string id;
    uint64_t offset = 0;  // where the chunk header starts
    uint64_t payload = 0; // where its payload starts (offset + 8 for RIFF, + 24 for Wave64)
    uint64_t size = 0;    // payload bytes, without header and pad (for RF64 "data" the ds64 size)
};

struct AudioChunkWalk {
    AudioContainer container = AudioContainer::kUnknown;
    uint64_t fileLength = 0;
    std::vector<AudioChunk> chunks; // top-level chunks after the form header, in file order
    int formatTag = 0;              // 1 PCM, 3 float, 0xFFFE extensible
    int subFormatTag = 0;           // extensible: the first two bytes of the subformat GUID
    int channels = 0;
    int sampleRate = 0;
    int blockAlign = 0;
    int bitsPerSample = 0;
    uint64_t dataOffset = 0; // first sample byte
    uint64_t dataBytes = 0;

    int64_t frames() const { return blockAlign > 0 ? int64_t(dataBytes / uint64_t(blockAlign)) : -1; }
    bool isFloat() const { return formatTag == 3 || (formatTag == 0xFFFE && subFormatTag == 3); }
    // The first chunk with this id, or null.
    const AudioChunk* find(const std::string& id) const;
    // Ids in file order, for layout assertions.
    std::vector<std::string> ids() const;
};

struct AudioChunkRules {
    // Wave64 files this program writes: "data" is the last chunk and the file ends with it.
    bool dataLast = false;
};

// Walks the file at the native path into walk; a failure says which rule broke and where.
::testing::AssertionResult walkAudioChunks(const std::string& path, AudioChunkWalk& walk,
                                           const AudioChunkRules& rules = AudioChunkRules());

// The payload bytes of a chunk (read whole: meant for small chunks such as iXML or "bext").
std::string readChunkPayload(const std::string& path, const AudioChunk& chunk);
