// The waveform overview file (".peak", magic "PIFF"): its 96-byte header `AudioImageHeader`, the
// peak pair `AudioImagePeak` of one channel and block, the short form in which overview data travel
// inside an object archive, and the results `AudioImageError` that readers of these files answer.
//
// An overview file is the header followed by 8-byte entries, one per channel and block of
// `framesPerPeak` frames (entry index = block x channel count + channel). Header integers are
// big-endian, entries little-endian; files written by earlier runs must stay readable, so every
// field keeps its place and written value. The header identifies its audio file by channel count,
// frame count and path fields made from the program's own path text ("\" separators).
//
// Plain values: any thread, one at a time. The stream operations do I/O and belong to disk threads
// or the main thread, never the audio thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class ConstString;
class FFileType;
class FPath;
class FStream;

// Why an overview file, header or archive record was refused; kNone when it was taken.
enum class AudioImageError : int32 {
    kNone = 0,
    kMissing,              // no file at the path
    kUnreadable,           // the file exists but cannot be opened or measured
    kOutdated,             // the audio file was written after the overview file
    kShortHeader,          // fewer than 96 bytes could be read
    kBadMagic,             // the first four bytes are not "PIFF"
    kBadVersion,           // the version is not 1
    kBadRevision,          // the revision is above 200
    kBadChannelCount,      // the channel count is not positive
    kBadFramesPerPeak,     // the frames per peak are not positive
    kRevisionMismatch,     // a header of an older revision never matches an audio file
    kChannelCountMismatch, // another channel count than the audio file's
    kFrameCountMismatch,   // another frame count than the audio file's
    kPathMismatch,         // the path fields name another audio file
    kSizeMismatch,         // the entries after the data offset are not those of the audio file
    kBadArchiveVersion,    // the archive form's two version fields are not 200 and 1
    kBadByteCount,         // the archive form's byte count is negative, not whole entries or beyond the data
};

// The highest and lowest sample values of one channel in one block. Samples are floating point
// with full scale 1.0: a positive sample raises `positivePeak`, a sample of zero or below raises
// `negativePeak` by its magnitude; both start at 0.
struct AudioImagePeak {
    float positivePeak = 0.0f;
    float negativePeak = 0.0f;

    void add(float sample) {
        if (sample > 0.0f) {
            if (sample > positivePeak) positivePeak = sample;
        } else if (-sample > negativePeak) {
            negativePeak = -sample;
        }
    }
    // Takes the larger of each value: the pair of a span that also covers other.
    void include(const AudioImagePeak& other) {
        if (other.positivePeak > positivePeak) positivePeak = other.positivePeak;
        if (other.negativePeak > negativePeak) negativePeak = other.negativePeak;
    }
    void reset() { positivePeak = negativePeak = 0.0f; }
    // The 8 bytes of the entry: both values as little-endian IEEE 754 single precision.
    void encode(uint8* entry) const;
    static AudioImagePeak decode(const uint8* entry);
};

// The header of an overview file, in the host's form; `encode` and `decode` turn it into and from
// the stored big-endian bytes.
struct AudioImageHeader {
    static constexpr int32 kHeaderSize = 96;
    static constexpr uint16 kVersion = 1;
    static constexpr int16 kRevision = 200;
    static constexpr int32 kBytesPerEntry = 8;
    static constexpr int32 kFramesPerPeak = 256;
    // Frames per entry of the in-memory coarse level that serves zoomed-out views (32 blocks).
    static constexpr int32 kFramesPerCoarseEntry = 8192;
    static constexpr int32 kPathNameSize = 64;
    static constexpr uint32 kReserved = 0xFFFFFFFFu;
    static constexpr int32 kMaxFrameCount = 2147483647;
    // Bytes of the archive form before its entries: frames per peak, revision, version, byte count.
    static constexpr int32 kArchivePrefixSize = 12;

    char8 magic[4] = {'P', 'I', 'F', 'F'};
    uint16 version = kVersion;
    int16 revision = kRevision;
    uint32 dataOffset = kHeaderSize;
    int32 channelCount = 0;
    int32 frameCount = 0;
    int32 framesPerPeak = kFramesPerPeak;
    uint32 reserved = kReserved;
    int32 pathHash = 0;
    // UTF-8 (Windows-1252 when the path is no valid UTF-16), NUL-terminated and zero-filled when
    // written; a stored field need not be terminated.
    char8 pathName[kPathNameSize] = {};

    // The header a writer stores for an audio file: the counts and the path fields from
    // audioPath (none leaves them empty), every other field at its written value.
    void fill(int32 channels, int64 frames, const FPath* audioPath);
    // pathName and pathHash for the audio file at path: the whole path when its text is shorter
    // than 64 bytes (hash 0); else the file name with the hash of the folder text (which ends in
    // "\") when the name is shorter than 64 bytes; else no name and the hash of the whole path.
    void setPathFields(const FPath& path);
    // Equal hashes and names equal ignoring ASCII case.
    bool hasSamePath(const AudioImageHeader& other) const;

    // The header check of every reader: "PIFF", version 1, revision at most 200, positive channel
    // count and frames per peak.
    AudioImageError check() const;

    void encode(uint8* bytes) const;
    // kShortHeader when fewer than kHeaderSize bytes are given; the fields are not checked.
    AudioImageError decode(const uint8* bytes, int32 size);
    // 96 bytes at the stream's position; false unless all were written.
    bool write(FStream& stream) const;
    // 96 bytes from the stream's position.
    AudioImageError read(FStream& stream);

    // A frame count as the header stores it: limited to kMaxFrameCount (negative counts as 0).
    static int32 limitFrameCount(int64 frames);
    // The hash of a path text: per 16-bit unit, "\" adds the running part to the total and starts
    // a new part; any other unit makes the part its lower-case form (one unit at a time, ICU's
    // simple case mapping) plus twice the part. Signed 32-bit arithmetic that wraps.
    static int32 calculatePathHash(const ConstString& text);
    static int32 calculatePathHash(const char16* text, int32 length);

    // The archive form's prefix: int32 framesPerPeak, int16 200, int16 1, int32 byteCount, in the
    // stream's byte order; the entries follow as stored in the file.
    static bool writeArchivePrefix(FStream& stream, int32 framesPerPeak, int32 byteCount);
    // Reads the prefix. A byte count that is negative, not a multiple of 8 or beyond the stream's
    // remaining bytes (when it can tell) gives kBadByteCount; a frames per peak that is not
    // positive gives kBadFramesPerPeak, with byteCount already set so that the caller can step
    // over the entries. Wrong version fields stop the read with kBadArchiveVersion.
    static AudioImageError readArchivePrefix(FStream& stream, int32& framesPerPeak, int32& byteCount);
};

// "Audio Image File", "PEAK", "peak", "application/x-vnd.Tolvane-Peak": registered at start-up.
const FFileType& audioImageFileType();
