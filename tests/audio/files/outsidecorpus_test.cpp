// Audio files that tools no one here wrote make (sox and ffmpeg, at test time), and broken copies
// of them. Every kind the program meets from outside (16 and 24 bit, float, unsigned 8 bit,
// extensible 5.1, Wave64, Broadcast Wave, RF64, a cut-off file) must read as sox decodes it, bit
// for bit once both are turned into 32-bit float, with the "bext" fields sndfile-info reads; a
// broken copy gives a clear error or exactly the frames it holds, never more. Reading never
// writes: each file keeps its bytes and its modification time.
#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/audio/streams/audioconverter.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/time/cmdate.h"
#include "sequencer/base/time/cmtime.h"
#include "tests/audio/wave64testing.h"
#include "tests/audio/wavetesting.h"
#include "tests/support/audiofilecheck.h"
#include "tests/support/outsidetool.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// What the reader must make of a file.
enum class CorpusReading {
    kWhole,   // every frame sox decodes from the file itself
    kHolds,   // exactly `frames` frames: the first ones of the file as the tool made it
    kRefused, // a status other than 0 and no frames
};

// Breaks the bytes of a file as a tool made it; walk is that file's chunk layout.
using CorpusBreak = std::function<void(std::string& bytes, const AudioChunkWalk& walk)>;

struct CorpusCase {
    const char* name;
    const char* extension;
    std::vector<std::string> command; // "OUT" stands for the file to write
    int formatTag;                    // the "fmt " tag the made file must have
    const char* mustHave;             // a chunk id the made file must carry, or null
    CorpusBreak breakFile;            // null: the file is read as made
    CorpusReading reading;
    int64_t frames;         // kHolds: the frames the reader must give
    bool broadcast = false; // the "bext" fields are compared with sndfile-info's
    // sox 14.4.2 reads Wave64 through libsndfile, and a float file's frames come out of it about
    // 1/32768 too quiet (its float-to-integer step does not scale by 2^31): the reference is then
    // the floats the file stores.
    bool soxScalesFloats = false;
};

constexpr int kCorpusPcm = 1;
constexpr int kCorpusFloat = 3;
constexpr int kCorpusExtensible = 0xFFFE;
// The frames of kHolds: every frame of the file as the tool made it.
constexpr int64_t kCorpusAllFrames = -1;

std::vector<std::string> corpusSox(const std::vector<std::string>& format, const char* frames) {
    std::vector<std::string> command = {"sox", "-V1", "-n"};
    command.insert(command.end(), format.begin(), format.end());
    for (const char* word : {"OUT", "synth", frames, "sine", "300-3000"}) command.push_back(word);
    return command;
}

std::vector<std::string> corpusFfmpeg(const char* rate, const std::vector<std::string>& options) {
    std::vector<std::string> command = {
        "ffmpeg", "-nostdin", "-v",
        "error",  "-y",       "-f",
        "lavfi",  "-i",       std::string("sine=frequency=440:sample_rate=") + rate + ":duration=0.05"};
    command.insert(command.end(), options.begin(), options.end());
    command.push_back("OUT");
    return command;
}

void corpusPut32(std::string& bytes, uint64_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

void corpusPut64(std::string& bytes, uint64_t at, uint64_t value) {
    for (int i = 0; i < 8; ++i) bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

// A whole RIFF chunk of the made file, header and pad byte included.
std::string corpusChunkBytes(const std::string& bytes, const AudioChunk& chunk) {
    const uint64_t end = chunk.payload + chunk.size + (chunk.size & 1);
    return bytes.substr(size_t(chunk.offset), size_t(end - chunk.offset));
}

// A whole Wave64 chunk of the made file, header and padding to 8 bytes included.
std::string corpusWave64ChunkBytes(const std::string& bytes, const AudioChunk& chunk) {
    const uint64_t end = (chunk.payload + chunk.size + 7) / 8 * 8;
    return bytes.substr(size_t(chunk.offset), size_t(std::min<uint64_t>(end, bytes.size()) - chunk.offset));
}

// A made file cut at an offset from the start of one of its chunks.
CorpusBreak corpusCutAt(const char* id, uint64_t into) {
    return [id, into](std::string& bytes, const AudioChunkWalk& walk) {
        const AudioChunk* chunk = walk.find(id);
        ASSERT_NE(chunk, nullptr) << id;
        bytes.resize(size_t(chunk->offset + into));
    };
}

const std::vector<CorpusCase>& corpusCases() {
    static const std::vector<CorpusCase> cases = {
        // The kinds, as the tools make them.
        {"sox16", ".wav", corpusSox({"-r", "44100", "-c", "2", "-b", "16"}, "1001s"), kCorpusPcm, nullptr,
         nullptr, CorpusReading::kWhole, 0},
        {"sox24", ".wav", corpusSox({"-r", "48000", "-c", "2", "-b", "24"}, "999s"), kCorpusExtensible, nullptr, nullptr,
         CorpusReading::kWhole, 0},
        {"ffmpeg24", ".wav", corpusFfmpeg("96000", {"-c:a", "pcm_s24le"}), kCorpusExtensible, nullptr, nullptr,
         CorpusReading::kWhole, 0},
        {"soxFloat", ".wav", corpusSox({"-r", "48000", "-c", "2", "-e", "floating-point", "-b", "32"}, "1000s"),
         kCorpusFloat, "fact", nullptr, CorpusReading::kWhole, 0},
        {"soxUnsigned8", ".wav", corpusSox({"-r", "22050", "-c", "1", "-e", "unsigned-integer", "-b", "8"}, "801s"),
         kCorpusPcm, nullptr, nullptr, CorpusReading::kWhole, 0},
        {"soxExtensible51", ".wav", corpusSox({"-r", "48000", "-c", "6", "-b", "24"}, "500s"), kCorpusExtensible,
         nullptr, nullptr, CorpusReading::kWhole, 0},
        {"ffmpegExtensible51", ".wav",
         corpusFfmpeg("48000", {"-af", "aformat=channel_layouts=5.1", "-c:a", "pcm_s16le"}), kCorpusExtensible,
         nullptr, nullptr, CorpusReading::kWhole, 0},
        {"soxWave64", ".w64", corpusSox({"-r", "44100", "-c", "2", "-b", "16", "-t", "w64"}, "1000s"), kCorpusPcm,
         nullptr, nullptr, CorpusReading::kWhole, 0},
        {"soxWave64Float", ".w64",
         corpusSox({"-r", "48000", "-c", "1", "-e", "floating-point", "-b", "32", "-t", "w64"}, "700s"),
         kCorpusFloat, nullptr, nullptr, CorpusReading::kWhole, 0, false, true},
        {"ffmpegBroadcast", ".wav",
         corpusFfmpeg("48000", {"-c:a", "pcm_s24le", "-write_bext", "1", "-metadata", "description=Scene 1 take 4",
                                "-metadata", "originator=Outside Recorder", "-metadata",
                                "originator_reference=REF-0042", "-metadata", "origination_date=2024-05-06",
                                "-metadata", "origination_time=07:08:09", "-metadata", "time_reference=123456",
                                "-metadata", "coding_history=A=PCM,F=48000,W=24,M=mono,T=Outside"}),
         kCorpusExtensible, "bext", nullptr, CorpusReading::kWhole, 0, true},
        {"ffmpegRF64", ".wav", corpusFfmpeg("48000", {"-c:a", "pcm_s16le", "-rf64", "always"}), kCorpusPcm,
         "ds64", nullptr, CorpusReading::kWhole, 0},
        {"ffmpegRF64Broadcast", ".wav",
         corpusFfmpeg("48000", {"-c:a", "pcm_s24le", "-rf64", "always", "-write_bext", "1", "-metadata",
                                "description=Long take", "-metadata", "origination_date=2025-12-31", "-metadata",
                                "origination_time=23:59:58", "-metadata", "time_reference=4800000"}),
         kCorpusExtensible, "bext", nullptr, CorpusReading::kWhole, 0, true},
        // Cut off in the middle of a frame: the whole frames before the cut.
        {"soxTruncated", ".wav", corpusSox({"-r", "48000", "-c", "2", "-b", "16"}, "1000s"), kCorpusPcm, nullptr,
         corpusCutAt("data", 8 + 924 * 4 + 3), CorpusReading::kHolds, 924},
        {"soxWave64Truncated", ".w64", corpusSox({"-r", "48000", "-c", "2", "-b", "24", "-t", "w64"}, "1000s"),
         kCorpusPcm, nullptr, corpusCutAt("data", 24 + 600 * 6 + 5), CorpusReading::kHolds, 600},

        // Broken copies.
        {"dataSizePastTheEnd", ".wav", corpusSox({"-r", "48000", "-c", "2", "-b", "16"}, "1000s"), kCorpusPcm,
         nullptr,
         [](std::string& bytes, const AudioChunkWalk& walk) {
             corpusPut32(bytes, walk.find("data")->offset + 4, 0x7FFFFF00u);
         },
         CorpusReading::kHolds, kCorpusAllFrames},
        {"riffSizePastTheEnd", ".wav", corpusSox({"-r", "48000", "-c", "1", "-b", "24"}, "333s"), kCorpusExtensible,
         nullptr, [](std::string& bytes, const AudioChunkWalk&) { corpusPut32(bytes, 4, 0xFFFFFFF0u); },
         CorpusReading::kHolds, kCorpusAllFrames},
        // A chunk before the samples whose size runs past the end hides them.
        {"listSizePastTheEnd", ".wav",
         corpusFfmpeg("44100", {"-c:a", "pcm_s16le", "-metadata", "title=Take", "-metadata", "artist=Marrick"}),
         kCorpusPcm, "LIST",
         [](std::string& bytes, const AudioChunkWalk& walk) {
             ASSERT_LT(walk.find("LIST")->offset, walk.find("data")->offset);
             corpusPut32(bytes, walk.find("LIST")->offset + 4, 0x7FFFFFF0u);
         },
         CorpusReading::kRefused, 0},
        {"formatSizePastTheEnd", ".wav", corpusSox({"-r", "48000", "-c", "2", "-b", "16"}, "100s"), kCorpusPcm,
         nullptr,
         [](std::string& bytes, const AudioChunkWalk& walk) {
             corpusPut32(bytes, walk.find("fmt ")->offset + 4, 0xFFFFFFF0u);
         },
         CorpusReading::kRefused, 0},
        {"zeroLengthFormat", ".wav", corpusSox({"-r", "48000", "-c", "2", "-b", "16"}, "100s"), kCorpusPcm,
         nullptr,
         [](std::string& bytes, const AudioChunkWalk& walk) {
             const std::string data = corpusChunkBytes(bytes, *walk.find("data"));
             bytes = riffFile(riffChunk("fmt ", std::string()) + data);
         },
         CorpusReading::kRefused, 0},
        // sox refuses it; the frames end where the "data" chunk says, not in the format's bytes.
        {"dataBeforeFormat", ".wav", corpusSox({"-r", "48000", "-c", "2", "-b", "16"}, "1000s"), kCorpusPcm,
         nullptr,
         [](std::string& bytes, const AudioChunkWalk& walk) {
             const std::string data = corpusChunkBytes(bytes, *walk.find("data"));
             const std::string format = corpusChunkBytes(bytes, *walk.find("fmt "));
             bytes = riffFile(data + format);
         },
         CorpusReading::kHolds, kCorpusAllFrames},
        {"wave64DataBeforeFormat", ".w64", corpusSox({"-r", "48000", "-c", "2", "-b", "16", "-t", "w64"}, "1000s"),
         kCorpusPcm, nullptr,
         [](std::string& bytes, const AudioChunkWalk& walk) {
             const std::string data = corpusWave64ChunkBytes(bytes, *walk.find("data"));
             const std::string format = corpusWave64ChunkBytes(bytes, *walk.find("fmt "));
             bytes = w64File(data + format);
         },
         CorpusReading::kHolds, kCorpusAllFrames},
        // A size table that claims an enormous file, frame count and table.
        {"rf64HugeCounts", ".wav", corpusFfmpeg("48000", {"-c:a", "pcm_s16le", "-rf64", "always"}), kCorpusPcm,
         "ds64",
         [](std::string& bytes, const AudioChunkWalk& walk) {
             const uint64_t table = walk.find("ds64")->payload;
             corpusPut64(bytes, table, uint64_t(1) << 62);
             corpusPut64(bytes, table + 8, uint64_t(1) << 61);
             corpusPut64(bytes, table + 16, ~uint64_t(0) >> 1);
             corpusPut32(bytes, table + 24, 0xFFFFFFFFu);
         },
         CorpusReading::kHolds, kCorpusAllFrames},
        {"rf64HugeDataSize", ".wav", corpusFfmpeg("48000", {"-c:a", "pcm_s16le", "-rf64", "always"}), kCorpusPcm,
         "ds64",
         [](std::string& bytes, const AudioChunkWalk& walk) {
             corpusPut64(bytes, walk.find("ds64")->payload + 8, ~uint64_t(0));
         },
         CorpusReading::kHolds, kCorpusAllFrames},
        // Wave64 sizes count their 24-byte header.
        {"wave64DataSizePastTheEnd", ".w64", corpusSox({"-r", "44100", "-c", "2", "-b", "16", "-t", "w64"}, "1000s"),
         kCorpusPcm, nullptr,
         [](std::string& bytes, const AudioChunkWalk& walk) {
             corpusPut64(bytes, walk.find("data")->offset + 16, uint64_t(1) << 62);
         },
         CorpusReading::kHolds, kCorpusAllFrames},
        {"wave64ZeroLengthFormat", ".w64", corpusSox({"-r", "44100", "-c", "2", "-b", "16", "-t", "w64"}, "100s"),
         kCorpusPcm, nullptr,
         [](std::string& bytes, const AudioChunkWalk& walk) {
             const std::string data = corpusWave64ChunkBytes(bytes, *walk.find("data"));
             bytes = w64File(w64Chunk(Wave64FileHandler::kFormat, std::string()) + data);
         },
         CorpusReading::kRefused, 0},
        // A Wave64 file whose next chunk header stops half-way through its GUID.
        {"wave64FormatGuidCut", ".w64", corpusSox({"-r", "44100", "-c", "2", "-b", "16", "-t", "w64"}, "100s"),
         kCorpusPcm, nullptr, corpusCutAt("fmt ", 8), CorpusReading::kRefused, 0},
        {"wave64DataGuidCut", ".w64", corpusSox({"-r", "44100", "-c", "2", "-b", "16", "-t", "w64"}, "100s"),
         kCorpusPcm, nullptr, corpusCutAt("data", 8), CorpusReading::kRefused, 0},
        {"wave64HalfGuidAfterData", ".w64",
         corpusSox({"-r", "44100", "-c", "2", "-b", "16", "-t", "w64"}, "100s"), kCorpusPcm, nullptr,
         [](std::string& bytes, const AudioChunkWalk&) {
             bytes += guidText(Wave64FileHandler::kBext).substr(0, 8);
         },
         CorpusReading::kHolds, kCorpusAllFrames},
        {"emptyFile", ".wav", corpusSox({"-r", "48000", "-c", "2", "-b", "16"}, "10s"), kCorpusPcm, nullptr,
         [](std::string& bytes, const AudioChunkWalk&) { bytes.clear(); }, CorpusReading::kRefused, 0},
        {"emptyWave64File", ".w64", corpusSox({"-r", "48000", "-c", "2", "-b", "16", "-t", "w64"}, "10s"),
         kCorpusPcm, nullptr, [](std::string& bytes, const AudioChunkWalk&) { bytes.clear(); },
         CorpusReading::kRefused, 0},
    };
    return cases;
}

// The bytes, length and modification time of a file: reading it must change none of them.
struct CorpusFingerprint {
    std::string bytes;
    long long length = -1;
    long long modifiedSeconds = -1;
    long long modifiedNanoseconds = -1;

    bool operator==(const CorpusFingerprint&) const = default;
};

CorpusFingerprint corpusFingerprintOf(const std::string& path) {
    CorpusFingerprint print;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return print;
    print.bytes = readNative(path);
    print.length = info.st_size;
    print.modifiedSeconds = info.st_mtim.tv_sec;
    print.modifiedNanoseconds = info.st_mtim.tv_nsec;
    return print;
}

// What the reader made of a file.
struct CorpusRead {
    int32 status = -1;
    int64 claimed = -1;    // the frame count it answers
    int64 read = 0;        // the frames its data stream gave until it gave no more
    std::string floats;    // those frames as interleaved little-endian 32-bit floats
    bool converted = true; // false when the converter refused the file's format
    double rate = 0;
    int32 channels = 0;
    // The "bext" fields.
    std::string description, originator, reference, history;
    int64 recordDate = -1;
    double origin = -1;
};

std::string corpusUtf8(AudioFile& file, const char8* key) {
    String text;
    return file.getTextAttribute(key, text) ? std::string(text.text8()) : std::string();
}

CorpusRead corpusReadWithTheReader(const std::string& path) {
    CorpusRead result;
    auto file = waveFileAt(path, false);
    result.status = file->getStatus();
    result.claimed = file->getFrameCount();
    result.rate = file->getSampleRate();
    result.channels = file->getChannelCount();
    using namespace AudioFileAttributes;
    result.description = corpusUtf8(*file, kAudioBWFDescription);
    result.originator = corpusUtf8(*file, kMediaAuthor);
    result.reference = corpusUtf8(*file, kAudioBWFOrigRef);
    result.history = corpusUtf8(*file, kAudioBWFCodingHistory);
    file->getIntAttribute(kAudioRecordDate, result.recordDate);
    file->getFloatAttribute(kAudioOriginTime, result.origin);

    AudioStreamHandle* stream = file->openDataStream(5);
    if (!stream) return result;
    const int32 frameSize = file->getFrameSize();
    AudioConverter converter;
    converter.setSourceFormat(*file);
    AudioConverter::FormatBlock floats = converter.getSourceFormat();
    floats.sampleSize = 32;
    floats.sampleFormat = AudioConverter::kFloatingPoint;
    floats.byteOrder = 0;
    floats.frameFormat = AudioConverter::kInterleaved;
    floats.frameSize = int16(4 * floats.channels);
    converter.setDestinationFormat(floats);
    constexpr int32 kBlock = 1000;
    std::vector<char> raw(size_t(frameSize > 0 ? frameSize : 1) * kBlock);
    std::vector<char> out(size_t(floats.frameSize > 0 ? floats.frameSize : 1) * kBlock);
    // A bound well beyond every file here, so that a reader that never stops cannot hang the test.
    constexpr int64 kMostFrames = 1 << 20;
    if (frameSize > 0 && stream->seek(0) == 0) {
        for (int32 got; result.read < kMostFrames && (got = stream->read(kBlock, raw.data())) > 0;) {
            result.read += got;
            int32 frames = got;
            if (!converter.convert(out.data(), raw.data(), frames, false) || frames != got) {
                result.converted = false;
                continue;
            }
            result.floats.append(out.data(), size_t(frames) * size_t(floats.frameSize));
        }
    }
    stream->close();
    stream->release();
    return result;
}

// The file's frames as sox decodes them, as interleaved little-endian 32-bit floats.
std::string corpusSoxFloats(const std::string& path, std::string& error) {
    const std::string raw = path + ".floats.raw";
    const ToolRun run =
        runTool({"sox", "-V1", path, "-t", "raw", "-e", "floating-point", "-b", "32", "-L", raw});
    if (!run.started || run.exitCode != 0) {
        error = "sox could not decode " + path + ": " + run.output;
        return std::string();
    }
    std::string floats = readNative(raw);
    std::remove(raw.c_str());
    return floats;
}

// The index of the first float that differs, or -1.
int64_t corpusFirstDifference(const std::string& a, const std::string& b) {
    const size_t common = std::min(a.size(), b.size()) / 4;
    for (size_t i = 0; i < common; ++i)
        if (std::memcmp(a.data() + 4 * i, b.data() + 4 * i, 4) != 0) return int64_t(i);
    return a.size() == b.size() ? -1 : int64_t(common);
}

// The reader's "bext" fields against sndfile-info's.
void corpusCompareBroadcast(const std::string& path, const CorpusRead& read) {
    const BroadcastToolFields tool = sndfileInfoBroadcast(path);
    ASSERT_TRUE(tool.ran) << tool.output;
    EXPECT_EQ(read.description, tool.description) << tool.output;
    EXPECT_EQ(read.originator, tool.originator) << tool.output;
    EXPECT_EQ(read.reference, tool.originationReference) << tool.output;
    EXPECT_EQ(read.history, tool.codingHistory) << tool.output;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    ASSERT_EQ(std::sscanf(tool.originationDate.c_str(), "%d-%d-%d", &year, &month, &day), 3) << tool.output;
    ASSERT_EQ(std::sscanf(tool.originationTime.c_str(), "%d:%d:%d", &hour, &minute, &second), 3)
        << tool.output;
    const CmTime dated(CmDate(uint32(day), uint32(month), uint32(year)), hour, minute, second);
    EXPECT_EQ(read.recordDate, int64(dated.getSeconds())) << tool.output;
    EXPECT_EQ(std::llround(read.origin * read.rate), static_cast<long long>(tool.timeReference))
        << tool.output;
}

class OutsideCorpusTest : public ::testing::Test {
protected:
    void SetUp() override {
        useWave64Files();
        ASSERT_TRUE(folder.ok());
        for (const char* tool : {"sox", "ffmpeg", "sndfile-info"}) ASSERT_TRUE(toolInstalled(tool));
    }
    TempFolder folder{"outsidecorpus"};
};

} // namespace

TEST_F(OutsideCorpusTest, filesOfOutsideToolsReadAsSoxDecodesThemAndBrokenOnesNeverGiveExtraFrames) {
    for (const CorpusCase& c : corpusCases()) {
        SCOPED_TRACE(c.name);
        const std::string made = folder.nativeOf(std::string(c.name) + "-made" + c.extension);
        std::vector<std::string> command = c.command;
        for (std::string& word : command)
            if (word == "OUT") word = made;
        const ToolRun run = runTool(command);
        ASSERT_TRUE(run.started && run.exitCode == 0) << run.output;
        AudioChunkWalk walk;
        ASSERT_TRUE(walkAudioChunks(made, walk));
        EXPECT_EQ(walk.formatTag, c.formatTag);
        if (c.mustHave) {
            ASSERT_NE(walk.find(c.mustHave), nullptr) << c.mustHave;
        }
        std::string error;
        const std::string madeFloats = corpusSoxFloats(made, error);
        ASSERT_TRUE(error.empty()) << error;
        ASSERT_EQ(madeFloats.size(), size_t(walk.frames() * walk.channels * 4));
        const std::string reference =
            c.soxScalesFloats ? readNative(made).substr(size_t(walk.dataOffset), size_t(walk.dataBytes))
                              : madeFloats;
        ASSERT_EQ(reference.size(), madeFloats.size());

        std::string path = made;
        if (c.breakFile) {
            std::string bytes = readNative(made);
            c.breakFile(bytes, walk);
            if (HasFatalFailure()) return;
            path = folder.nativeOf(std::string(c.name) + c.extension);
            writeNative(path, bytes);
        }

        const CorpusFingerprint before = corpusFingerprintOf(path);
        ASSERT_GE(before.length, 0);
        const CorpusRead read = corpusReadWithTheReader(path);
        EXPECT_TRUE(corpusFingerprintOf(path) == before) << "reading changed the file";

        switch (c.reading) {
        case CorpusReading::kWhole: {
            ASSERT_EQ(read.status, 0);
            EXPECT_EQ(read.channels, walk.channels);
            EXPECT_EQ(read.rate, double(walk.sampleRate));
            EXPECT_EQ(read.claimed, walk.frames());
            EXPECT_EQ(read.read, walk.frames());
            EXPECT_TRUE(read.converted);
            EXPECT_EQ(corpusFirstDifference(read.floats, reference), -1) << "the frames differ from sox's";
            if (c.broadcast) corpusCompareBroadcast(path, read);
            break;
        }
        case CorpusReading::kHolds: {
            ASSERT_EQ(read.status, 0);
            const int64_t frames = c.frames == kCorpusAllFrames ? walk.frames() : c.frames;
            ASSERT_LE(frames, walk.frames());
            EXPECT_EQ(read.channels, walk.channels);
            EXPECT_EQ(read.claimed, frames);
            EXPECT_EQ(read.read, frames) << "the data stream gave other frames than the file holds";
            EXPECT_TRUE(read.converted);
            const std::string held = reference.substr(0, size_t(frames * walk.channels * 4));
            EXPECT_EQ(corpusFirstDifference(read.floats, held), -1) << "the frames differ from sox's";
            break;
        }
        case CorpusReading::kRefused:
            EXPECT_NE(read.status, 0);
            EXPECT_EQ(read.read, 0);
            break;
        }
    }
}
