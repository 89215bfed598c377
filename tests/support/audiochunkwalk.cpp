/*
 * Checks the structure of RIFF WAVE, RF64 and Wave64 files by reading their headers and stepping
 * from chunk to chunk, without loading the samples. walkAudioChunks looks at the first bytes of
 * the file and hands over to walkRiff or walkWave64, which work out the chunk borders by the rules
 * of their format. Both pass every accepted chunk to takeChunk, which collects the format and the
 * place of the samples in the shared AudioChunkWalk, and both end with checkData. The first
 * contradiction ends the walk with a failure that names the position, and the walk then holds just
 * the chunks accepted before it.
 */
#include "tests/support/audiochunkwalk.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

// All ones in a 32-bit size field of an RF64 file: the real size is a 64-bit one in "ds64".
constexpr uint64_t kNoSize32 = 0xFFFFFFFFu;

// The file open for the walk; closed when the walk ends.
class HeaderReader {
public:
    // A file that cannot be opened or measured keeps length 0; ok() tells only whether the open
    // succeeded.
    explicit HeaderReader(const std::string& path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        struct stat info;
        if (fd >= 0 && ::fstat(fd, &info) == 0) length = uint64_t(info.st_size);
    }
    ~HeaderReader() {
        if (fd >= 0) ::close(fd);
    }
    // A copy would close the same descriptor a second time.
    HeaderReader(const HeaderReader&) = delete;
    HeaderReader& operator=(const HeaderReader&) = delete;

    bool ok() const { return fd >= 0; }
    uint64_t size() const { return length; }
    // True when all n bytes at offset were read.
    bool read(uint64_t offset, void* into, size_t n) const {
        // pread may deliver fewer bytes than asked, so the rest is asked for again. The end of the
        // file and an error both give false, and the buffer may then be partly filled.
        size_t done = 0;
        while (done < n) {
            // pread takes its own offset and leaves the file position alone, so reads may come in
            // any order.
            const ssize_t got = ::pread(fd, static_cast<char*>(into) + done, n - done, off_t(offset + done));
            if (got <= 0) return false;
            done += size_t(got);
        }
        return true;
    }

private:
    int fd;
    uint64_t length = 0;
};

// Put together byte by byte, so neither the byte order of the machine nor the alignment of p
// matters.
uint16_t le16(const unsigned char* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t le32(const unsigned char* p) {
    // Each byte is widened before its shift: a top byte of 0x80 or more shifted by 24 as an int
    // would reach the sign bit.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint64_t le64(const unsigned char* p) {
    return uint64_t(le32(p)) | (uint64_t(le32(p + 4)) << 32);
}

bool isPrintableId(const unsigned char* p) {
    // The range includes the space, which ids such as "fmt " need.
    for (int i = 0; i < 4; ++i)
        if (p[i] < 0x20 || p[i] > 0x7E) return false;
    return true;
}

std::string hexId(const unsigned char* p) {
    char text[20];
    std::snprintf(text, sizeof text, "%02X %02X %02X %02X", p[0], p[1], p[2], p[3]);
    return text;
}

// Wave64 GUIDs as stored: the first three groups little-endian.
struct Guid {
    unsigned char bytes[16];
};

// Writes the first three groups low byte first and copies the last eight bytes as they stand. So
// 0x7473696C is stored as 6C 69 73 74, the letters "list".
Guid guidOf(uint32_t data1, uint16_t data2, uint16_t data3, const unsigned char (&data4)[8]) {
    Guid g{};
    for (int i = 0; i < 4; ++i) g.bytes[i] = static_cast<unsigned char>(data1 >> (8 * i));
    g.bytes[4] = static_cast<unsigned char>(data2);
    g.bytes[5] = static_cast<unsigned char>(data2 >> 8);
    g.bytes[6] = static_cast<unsigned char>(data3);
    g.bytes[7] = static_cast<unsigned char>(data3 >> 8);
    std::memcpy(g.bytes + 8, data4, 8);
    return g;
}

// The last eight bytes of the GUIDs compared below, in stored order, as guidOf does not turn them
// round.
const unsigned char kCommonTail[8] = {0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};
const unsigned char kRiffTail[8] = {0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00};
const unsigned char kMarkerTail[8] = {0x86, 0xC7, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};
const unsigned char kSummaryTail[8] = {0x86, 0xDC, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};

bool sameGuid(const unsigned char* p, const Guid& g) {
    return std::memcmp(p, g.bytes, 16) == 0;
}

// The name of a Wave64 chunk GUID (see AudioChunk::id).
std::string wave64Name(const unsigned char* p) {
    // When the twelve bytes after the first four are the common ones, the first four are the name
    // itself. "fmt " and "data" thus read as they do in RIFF, and takeChunk can serve both
    // formats.
    if (std::memcmp(p + 4, "\xF3\xAC\xD3\x11", 4) == 0 && std::memcmp(p + 8, kCommonTail, 8) == 0 &&
        isPrintableId(p))
        return std::string(reinterpret_cast<const char*>(p), 4);
    if (sameGuid(p, guidOf(0x7473696C, 0x912F, 0x11CF, kRiffTail))) return "list";
    if (sameGuid(p, guidOf(0xABF76256, 0x392D, 0x11D2, kMarkerTail))) return "marker";
    if (sameGuid(p, guidOf(0x925F94BC, 0x525A, 0x11D2, kSummaryTail))) return "summarylist";
    // Any other GUID is written out in braces, 38 characters and the terminator. walkWave64 takes
    // a leading brace as the sign of an unknown chunk.
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", le32(p),
                  le16(p + 4), le16(p + 6), p[8], p[9], p[10], p[11], p[12], p[13], p[14], p[15]);
    return text;
}

// Reads the "fmt " payload into walk.
::testing::AssertionResult readFormat(const HeaderReader& file, const AudioChunk& chunk,
                                      AudioChunkWalk& walk) {
    // The fields up to bitsPerSample, at bytes 14 and 15, need 16 bytes.
    if (chunk.size < 16)
        return ::testing::AssertionFailure()
               << "\"fmt \" at " << chunk.offset << " holds " << chunk.size << " bytes, fewer than 16";
    unsigned char fmt[40] = {};
    // Reads no more than the 40 bytes of the extensible form: a chunk of 18 bytes is read whole,
    // and anything past 40 is ignored.
    const size_t n = chunk.size < sizeof fmt ? size_t(chunk.size) : sizeof fmt;
    if (!file.read(chunk.payload, fmt, n))
        return ::testing::AssertionFailure() << "\"fmt \" at " << chunk.offset << " cannot be read";
    walk.formatTag = le16(fmt);
    walk.channels = le16(fmt + 2);
    walk.sampleRate = int(le32(fmt + 4));
    walk.blockAlign = le16(fmt + 12);
    walk.bitsPerSample = le16(fmt + 14);
    // The extensible tag says that the real format is in the sub-format GUID at byte 24, whose
    // first two bytes are the tag.
    if (walk.formatTag == 0xFFFE) {
        if (n < 40)
            return ::testing::AssertionFailure() << "extensible \"fmt \" at " << chunk.offset << " holds "
                                                 << chunk.size << " bytes, fewer than 40";
        walk.subFormatTag = le16(fmt + 24);
    }
    // checkData divides by blockAlign, so a zero must not get past this point.
    if (walk.channels < 1 || walk.blockAlign < 1)
        return ::testing::AssertionFailure()
               << "\"fmt \" gives " << walk.channels << " channels and block align " << walk.blockAlign;
    return ::testing::AssertionSuccess();
}

// Adds a chunk the walk met to walk: the first "fmt " gives the format (sawFormat then set), the
// first "data" the place of the samples.
::testing::AssertionResult takeChunk(const HeaderReader& file, const AudioChunk& chunk, AudioChunkWalk& walk,
                                     bool& sawFormat) {
    // A later "fmt " is listed among the chunks but does not change the format.
    if (chunk.id == "fmt " && !sawFormat) {
        ::testing::AssertionResult format = readFormat(file, chunk, walk);
        if (!format) return format;
        sawFormat = true;
    }
    // Asked before the chunk is added below; after that, the first "data" would find itself and
    // its place would never be noted.
    if (chunk.id == "data" && !walk.find("data")) {
        walk.dataOffset = chunk.payload;
        walk.dataBytes = chunk.size;
    }
    walk.chunks.push_back(chunk);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult checkData(const AudioChunkWalk& walk, bool sawFormat) {
    const AudioChunk* data = walk.find("data");
    if (!data) return ::testing::AssertionFailure() << "no \"data\" chunk";
    if (!sawFormat) return ::testing::AssertionFailure() << "no \"fmt \" chunk before \"data\"";
    // With two channels of 24 bits a frame has 6 bytes: 1200 bytes are 200 frames, while 1201
    // fail.
    if (walk.dataBytes % uint64_t(walk.blockAlign) != 0)
        return ::testing::AssertionFailure()
               << "\"data\" holds " << walk.dataBytes << " bytes, not whole frames of " << walk.blockAlign;
    return ::testing::AssertionSuccess();
}

// Said where a walk goes astray right after an odd chunk: the usual cause.
std::string padHint(const AudioChunkWalk& walk) {
    // An odd chunk of 5 bytes with its payload at 108 ends at 113, and the walk goes on at 114.
    // Without the pad byte the next header starts at 113 and is read one byte late.
    if (walk.chunks.empty() || (walk.chunks.back().size & 1) == 0) return std::string();
    return " (pad byte after the odd \"" + walk.chunks.back().id + "\" chunk at " +
           std::to_string(walk.chunks.back().offset) + " missing?)";
}

::testing::AssertionResult walkRiff(const HeaderReader& file, const unsigned char* head,
                                    AudioChunkWalk& walk) {
    const bool rf64 = std::memcmp(head, "RF64", 4) == 0;
    walk.container = rf64 ? AudioContainer::kRF64 : AudioContainer::kWave;
    const uint64_t riffField = le32(head + 4);
    uint64_t riffSize = riffField;
    uint64_t ds64Data = 0;
    uint64_t ds64Frames = 0;
    bool sawFormat = false;
    // The first chunk follows the 12 bytes of "RIFF" or "RF64", the size and "WAVE".
    uint64_t at = 12;
    uint64_t end = 0; // set once the RIFF size is known
    if (!rf64) {
        // The size leaves out its own field and the id before it: a file of 1044 bytes must say
        // 1036. The caller has made sure of at least 12 bytes, so the subtraction cannot wrap.
        if (riffSize != walk.fileLength - 8)
            return ::testing::AssertionFailure()
                   << "RIFF size " << riffSize << " is not the file length " << walk.fileLength << " - 8";
        end = 8 + riffSize;
    }
    while (true) {
        // Entered once, as "ds64" becomes the first entry of chunks further down. Its position is
        // not advanced here, so it also passes the ordinary chunk checks.
        if (rf64 && walk.chunks.empty()) {
            // The first chunk of an RF64 file is "ds64", which gives the real sizes.
            unsigned char ds64[36];
            if (!file.read(at, ds64, sizeof ds64) || std::memcmp(ds64, "ds64", 4) != 0)
                return ::testing::AssertionFailure() << "RF64 file without \"ds64\" as its first chunk";
            const uint64_t size = le32(ds64 + 4);
            // Must come before the table check, where size - 28 would wrap for a smaller size.
            if (size < 28)
                return ::testing::AssertionFailure() << "\"ds64\" holds " << size << " bytes, fewer than 28";
            riffSize = le64(ds64 + 8);
            ds64Data = le64(ds64 + 16);
            ds64Frames = le64(ds64 + 24);
            const uint64_t tableLength = le32(ds64 + 32);
            // Table entries take 12 bytes each after the 28 fixed ones: a "ds64" of 52 bytes has
            // room for (52 - 28) / 12 = 2.
            if (tableLength > (size - 28) / 12)
                return ::testing::AssertionFailure() << "\"ds64\" table of " << tableLength
                                                     << " entries does not fit its " << size << " bytes";
            if (riffSize != walk.fileLength - 8)
                return ::testing::AssertionFailure()
                       << "\"ds64\" RIFF size " << riffSize << " is not the file length " << walk.fileLength
                       << " - 8";
            // The 32-bit field may either point to "ds64" or repeat the same size.
            if (riffField != kNoSize32 && riffField != riffSize)
                return ::testing::AssertionFailure()
                       << "RF64 size field " << riffField << " is neither 0xFFFFFFFF nor " << riffSize;
            end = 8 + riffSize;
        }
        // The one way out of the loop without a failure: the last chunk, with its pad byte, ends
        // exactly at the RIFF end.
        if (at == end) break;
        if (at + 8 > end)
            return ::testing::AssertionFailure() << "at " << at << " the RIFF end " << end
                                                 << " leaves no room for a chunk header" << padHint(walk);
        unsigned char header[8];
        if (!file.read(at, header, sizeof header))
            return ::testing::AssertionFailure() << "chunk header at " << at << " cannot be read";
        if (!isPrintableId(header))
            return ::testing::AssertionFailure()
                   << "chunk at " << at << " has no valid id (" << hexId(header) << ")" << padHint(walk);
        AudioChunk chunk;
        chunk.id.assign(reinterpret_cast<const char*>(header), 4);
        chunk.offset = at;
        chunk.payload = at + 8;
        chunk.size = le32(header + 4);
        // The size of "data" comes from "ds64" even where the 32-bit field holds a real one, which
        // then has to agree.
        if (rf64 && chunk.id == "data") {
            if (chunk.size != kNoSize32 && chunk.size != ds64Data)
                return ::testing::AssertionFailure()
                       << "\"data\" size " << chunk.size << " is neither 0xFFFFFFFF nor "
                       << "the \"ds64\" data size " << ds64Data;
            chunk.size = ds64Data;
        } else if (rf64 && chunk.size == kNoSize32) {
            // Only the length of the table was checked above, so the size of such a chunk is not
            // known and the walk cannot step over it.
            return ::testing::AssertionFailure()
                   << "chunk \"" << chunk.id << "\" at " << at
                   << " takes its size from a \"ds64\" table this walk does not read";
        }
        // Compared by subtraction, as a huge 64-bit size added to the payload position could wrap.
        // The header is known to fit, so end - payload cannot go below zero.
        if (chunk.size > end - chunk.payload)
            return ::testing::AssertionFailure()
                   << "chunk \"" << chunk.id << "\" at " << at << " of " << chunk.size
                   << " bytes passes the RIFF end " << end << padHint(walk);
        // The pad byte is not counted in the size: 5 bytes at 108 lead to 108 + 5 + 1 = 114.
        const uint64_t next = chunk.payload + chunk.size + (chunk.size & 1);
        if (next > end)
            return ::testing::AssertionFailure() << "odd chunk \"" << chunk.id << "\" at " << at
                                                 << " has no pad byte before the RIFF end " << end;
        ::testing::AssertionResult taken = takeChunk(file, chunk, walk, sawFormat);
        if (!taken) return taken;
        at = next;
    }
    ::testing::AssertionResult data = checkData(walk, sawFormat);
    if (!data) return data;
    // A frame count of 0 in "ds64" is taken as not given. The comparison has to wait until "data"
    // and the format are known.
    if (rf64 && ds64Frames != 0 && ds64Frames != uint64_t(walk.frames()))
        return ::testing::AssertionFailure() << "\"ds64\" frame count " << ds64Frames << " is not the "
                                             << walk.frames() << " frames of \"data\"";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult walkWave64(const HeaderReader& file, const unsigned char* head,
                                      AudioChunkWalk& walk, const AudioChunkRules& rules) {
    walk.container = AudioContainer::kWave64;
    // The header is a 16-byte GUID, the 64-bit size at 16 and the form GUID at 24. Unlike in RIFF,
    // the size covers the whole file, this header included.
    const uint64_t riffSize = le64(head + 16);
    if (riffSize != walk.fileLength)
        return ::testing::AssertionFailure()
               << "Wave64 riff size " << riffSize << " is not the file length " << walk.fileLength;
    if (!sameGuid(head + 24, guidOf(0x65766177, 0xACF3, 0x11D3, kCommonTail)))
        return ::testing::AssertionFailure() << "Wave64 riff without the wave form GUID";
    bool sawFormat = false;
    uint64_t at = 40;
    uint64_t unaligned = 0; // where the previous chunk ended, when that was off the boundary
    const uint64_t end = walk.fileLength;
    // A walk that goes astray after an unaligned chunk end: a writer that left out the
    // alignment bytes put the next chunk there.
    auto misplaced = [&](::testing::AssertionResult failure) {
        // Replaces the failure only if a chunk with a known name starts where the previous one
        // ended; otherwise the first message stands. Zero can mean "none" because chunks start at
        // 40 or later.
        unsigned char there[24];
        if (unaligned != 0 && unaligned + 24 <= end && file.read(unaligned, there, sizeof there) &&
            wave64Name(there)[0] != '{')
            return ::testing::AssertionFailure() << "Wave64 chunk " << wave64Name(there) << " at "
                                                 << unaligned << " is not on an 8-byte boundary";
        return failure;
    };
    while (at < end) {
        unsigned char header[24];
        if (at + 24 > end || !file.read(at, header, sizeof header))
            return misplaced(::testing::AssertionFailure()
                             << "Wave64 chunk header at " << at << " passes the file end " << end);
        AudioChunk chunk;
        chunk.id = wave64Name(header);
        chunk.offset = at;
        chunk.payload = at + 24;
        const uint64_t size = le64(header + 16);
        // The size includes the chunk's own header. A smaller one would wrap in size - 24, and a
        // size of 0 would keep the walk at the same place for ever.
        if (size < 24)
            return misplaced(::testing::AssertionFailure()
                             << "Wave64 chunk " << chunk.id << " at " << at << " has size " << size
                             << ", below its 24-byte header");
        if (size > end - at)
            return misplaced(::testing::AssertionFailure()
                             << "Wave64 chunk " << chunk.id << " at " << at << " of " << size
                             << " bytes passes the file end " << end);
        // This header made sense where it was expected, so the end of the chunk before it is no
        // longer under suspicion.
        unaligned = 0;
        chunk.size = size - 24;
        ::testing::AssertionResult taken = takeChunk(file, chunk, walk, sawFormat);
        if (!taken) return taken;
        // The next chunk starts at the next multiple of 8: a chunk of 45 bytes at 40 ends at 85
        // and the next starts at 88, while an end at 88 stays there.
        const uint64_t chunkEnd = at + size;
        // The last chunk may end the file without its alignment bytes.
        at = chunkEnd == end ? end : (chunkEnd + 7) / 8 * 8;
        if (at != chunkEnd) unaligned = chunkEnd;
        // Reached when some bytes follow the chunk but fewer than the alignment needs, as with a
        // chunk end at 85 in a file of 87 bytes.
        if (at > end)
            return ::testing::AssertionFailure() << "alignment bytes after Wave64 chunk " << chunk.id
                                                 << " at " << chunk.offset << " pass the file end " << end;
    }
    ::testing::AssertionResult data = checkData(walk, sawFormat);
    if (!data) return data;
    // checkData has found a "data" chunk, so chunks is not empty here.
    if (rules.dataLast) {
        const AudioChunk& last = walk.chunks.back();
        if (last.id != "data")
            return ::testing::AssertionFailure()
                   << "Wave64 chunk " << last.id << " at " << last.offset << " follows \"data\"";
        // Stricter than the walk itself: alignment bytes after the samples pass the loop but fail
        // here.
        if (last.payload + last.size != end)
            return ::testing::AssertionFailure() << "bytes follow the last Wave64 \"data\"";
    }
    return ::testing::AssertionSuccess();
}

} // namespace

// Gives the first chunk of that id, or null. The pointer leads into chunks and holds only as long
// as that vector is not changed.
const AudioChunk* AudioChunkWalk::find(const std::string& id) const {
    for (const AudioChunk& chunk : chunks)
        if (chunk.id == id) return &chunk;
    return nullptr;
}

std::vector<std::string> AudioChunkWalk::ids() const {
    std::vector<std::string> out;
    for (const AudioChunk& chunk : chunks) out.push_back(chunk.id);
    return out;
}

::testing::AssertionResult walkAudioChunks(const std::string& path, AudioChunkWalk& walk,
                                           const AudioChunkRules& rules) {
    // Drops the results of an earlier walk; walkRiff relies on an empty chunks list to know that
    // "ds64" is still to be read.
    walk = AudioChunkWalk();
    HeaderReader file(path);
    if (!file.ok()) return ::testing::AssertionFailure() << path << " cannot be opened";
    walk.fileLength = file.size();
    unsigned char head[40] = {};
    // RIFF needs 12 bytes and Wave64 needs 40. A file of 12 to 39 bytes is read as far as 12, and
    // the length test below keeps it from the Wave64 branch.
    if (walk.fileLength < 12 || !file.read(0, head, walk.fileLength < 40 ? 12 : 40))
        return ::testing::AssertionFailure() << path << " is too short for a form header";
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    if ((std::memcmp(head, "RIFF", 4) == 0 || std::memcmp(head, "RF64", 4) == 0) &&
        std::memcmp(head + 8, "WAVE", 4) == 0)
        result = walkRiff(file, head, walk);
    else if (walk.fileLength >= 40 && sameGuid(head, guidOf(0x66666972, 0x912E, 0x11CF, kRiffTail)))
        result = walkWave64(file, head, walk, rules);
    else
        return ::testing::AssertionFailure() << path << " is neither RIFF WAVE, RF64 nor Wave64";
    if (!result) return ::testing::AssertionFailure() << path << ": " << result.message();
    return result;
}

// Loads the whole payload into memory. An empty result stands for a failed read as well as for a
// chunk without payload.
std::string readChunkPayload(const std::string& path, const AudioChunk& chunk) {
    HeaderReader file(path);
    std::string bytes(size_t(chunk.size), '\0');
    if (!file.ok() || !file.read(chunk.payload, bytes.data(), bytes.size())) return std::string();
    return bytes;
}
