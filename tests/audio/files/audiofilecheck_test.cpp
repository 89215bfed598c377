// The audio-file checker of tests/support: on files sox and ffmpeg write here it must pass and
// give their layout; on hand-made broken files each of its checks must catch the fault.
#include "tests/support/audiofilecheck.h"

#include "tests/audio/wavetesting.h"
#include "tests/support/outsidetool.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Wave64 GUIDs with the common tail, as stored.
std::string wave64Id(const char* fourcc) {
    // The length 12 must be given, because the tail holds a zero byte that would end a plain C
    // string early. With the four letters this makes a 16-byte id.
    return std::string(fourcc, 4) + std::string("\xF3\xAC\xD3\x11\x8C\xD1\x00\xC0\x4F\x8E\xDB\x8A", 12);
}

// The stored size counts the 24-byte header (16 for the id, 8 for the size) but not the padding: a
// payload of 602 bytes is stored as 626 and then filled up to 632. sizeError shifts only the
// stored number, never the bytes, and align = false leaves the padding out.
std::string wave64Chunk(const char* fourcc, const std::string& payload, bool align = true,
                        int64_t sizeError = 0) {
    std::string chunk =
        wave64Id(fourcc) + le(uint64_t(int64_t(payload.size()) + 24 + sizeError), 8) + payload;
    while (align && chunk.size() % 8) chunk.push_back('\0');
    return chunk;
}

// The size in the header covers the whole file, including the 40 bytes of file id, size field and
// "wave" id. The first chunk therefore starts at offset 40. sizeError makes that number disagree
// with the real length.
std::string wave64File(const std::string& chunks, int64_t sizeError = 0) {
    // The file id does not share the tail of the chunk ids, so it is spelled out. It ends in zero
    // bytes, hence the explicit length.
    const std::string riff("\x72\x69\x66\x66\x2E\x91\xCF\x11\xA5\xD6\x28\xDB\x04\xC1\x00\x00", 16);
    return riff + le(uint64_t(int64_t(chunks.size()) + 40 + sizeError), 8) + wave64Id("wave") + chunks;
}

// The length matters: these 87 bytes are odd, so a RIFF chunk needs a pad byte, and a Wave64 chunk
// of 24 + 87 = 111 bytes is filled up to 112. The "junk" offset of 824 in legalCases relies on
// that, so a longer or shorter text can move it.
const char kIxml[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><BWFXML><IXML_VERSION>1.5</IXML_VERSION></BWFXML>";

// offset is where the chunk's header starts in the file, and size is its payload without header or
// padding. This holds for Wave64 too, although the size stored there includes the header: a
// 16-byte "fmt " is listed as 16, not 40.
struct Layout {
    const char* id;
    uint64_t offset;
    uint64_t size;
};

// The counts are compared with ASSERT so that the loop can't index past the end of walk.chunks.
// That leaves only this helper, and the calling test goes on with its next case.
void expectLayout(const AudioChunkWalk& walk, const std::vector<Layout>& layout) {
    ASSERT_EQ(walk.chunks.size(), layout.size()) << ::testing::PrintToString(walk.ids());
    for (size_t i = 0; i < layout.size(); ++i) {
        EXPECT_EQ(walk.chunks[i].id, layout[i].id) << "chunk " << i;
        EXPECT_EQ(walk.chunks[i].offset, layout[i].offset) << "chunk " << i;
        EXPECT_EQ(walk.chunks[i].size, layout[i].size) << "chunk " << i;
    }
}

// Files other programs write.
struct CheckWrittenCase {
    // Also used as the suffix of the test's name, so it must be unique and made of letters and
    // digits only, as googletest requires.
    const char* name;
    // The ending matters: sox and ffmpeg pick the output format by it unless an option names one.
    const char* file;
    std::vector<std::string> argv; // "OUT" stands for the output path
    int channels;
    int rate;
    // Frames, not samples: 480 stereo frames are 960 samples.
    int64_t frames;
    AudioContainer container;
    std::vector<std::string> ids;
};

// Takes the arguments by value, so the shared case table keeps its "OUT" marks. Only an argument
// that is exactly "OUT" is replaced, not one that contains it.
std::vector<std::string> withOutput(std::vector<std::string> argv, const std::string& out) {
    for (std::string& arg : argv)
        if (arg == "OUT") arg = out;
    return argv;
}

// With the suffix "s" sox reads the length as a number of samples, so the frame count is exact. A
// bare 480 would mean 480 seconds.
std::string soxSine(const char* frames) {
    return std::string(frames) + "s";
}

// The odd counts are deliberate: 481 frames give 481 data bytes in 8-bit mono and 1443 in 24-bit
// mono, both odd, so a pad byte follows. For ffmpeg the length is given in time: 0.01 s at 48000
// Hz is 480 frames. The ids are listed in file order, and a tool that adds or moves a chunk fails
// the test.
const std::vector<CheckWrittenCase>& checkWrittenCases() {
    // Static, so the list is built once and the returned reference stays valid after the call.
    static const std::vector<CheckWrittenCase> cases = {
        {"sox8BitStereo",
         "u8.wav",
         {"sox", "-r", "48000", "-c", "2", "-n", "-b", "8", "OUT", "synth", soxSine("480"), "sine", "440"},
         2,
         48000,
         480,
         AudioContainer::kWave,
         {"fmt ", "data"}},
        {"sox8BitMonoOddData",
         "u8odd.wav",
         {"sox", "-r", "48000", "-c", "1", "-n", "-b", "8", "OUT", "synth", soxSine("481"), "sine", "440"},
         1,
         48000,
         481,
         AudioContainer::kWave,
         {"fmt ", "data"}},
        {"sox16BitStereo",
         "s16.wav",
         {"sox", "-r", "48000", "-c", "2", "-n", "-b", "16", "OUT", "synth", soxSine("480"), "sine", "440"},
         2,
         48000,
         480,
         AudioContainer::kWave,
         {"fmt ", "data"}},
        {"sox24BitMonoWithFact",
         "s24.wav",
         {"sox", "-r", "44100", "-c", "1", "-n", "-b", "24", "OUT", "synth", soxSine("481"), "sine", "440"},
         1,
         44100,
         481,
         AudioContainer::kWave,
         {"fmt ", "fact", "data"}},
        {"soxFloatStereo",
         "f32.wav",
         {"sox", "-r", "48000", "-c", "2", "-n", "-e", "floating-point", "-b", "32", "OUT", "synth",
          soxSine("480"), "sine", "440"},
         2,
         48000,
         480,
         AudioContainer::kWave,
         {"fmt ", "fact", "data"}},
        {"sox6ChannelExtensible",
         "s6.wav",
         {"sox", "-r", "48000", "-c", "6", "-n", "-b", "16", "OUT", "synth", soxSine("480"), "sine", "440"},
         6,
         48000,
         480,
         AudioContainer::kWave,
         {"fmt ", "fact", "data"}},
        {"soxWave64",
         "s.w64",
         {"sox", "-r", "48000", "-c", "2", "-n", "-b", "16", "-t", "w64", "OUT", "synth", soxSine("480"),
          "sine", "440"},
         2,
         48000,
         480,
         AudioContainer::kWave64,
         {"fmt ", "data"}},
        {"soxEmptyStereo",
         "empty.wav",
         {"sox", "-r", "48000", "-c", "2", "-n", "-b", "16", "OUT", "trim", "0", "0"},
         2,
         48000,
         0,
         AudioContainer::kWave,
         {"fmt ", "data"}},
        {"soxEmptyWave64",
         "empty.w64",
         {"sox", "-r", "48000", "-c", "2", "-n", "-b", "16", "-t", "w64", "OUT", "trim", "0", "0"},
         2,
         48000,
         0,
         AudioContainer::kWave64,
         {"fmt ", "data"}},
        {"ffmpegListBeforeData",
         "list.wav",
         {"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
          "sine=frequency=440:sample_rate=48000:duration=0.01", "-ac", "2", "OUT"},
         2,
         48000,
         480,
         AudioContainer::kWave,
         {"fmt ", "LIST", "data"}},
        {"ffmpegForcedRF64WithBext",
         "rf64.wav",
         {"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
          "sine=frequency=440:sample_rate=48000:duration=0.01", "-ac", "2", "-rf64", "always", "-write_bext",
          "1", "OUT"},
         2,
         48000,
         480,
         AudioContainer::kRF64,
         {"ds64", "fmt ", "bext", "LIST", "data"}},
    };
    return cases;
}

class FilesOthersWrite : public ::testing::TestWithParam<CheckWrittenCase> {};

TEST_P(FilesOthersWrite, passEveryCheckAndGiveTheirLayout) {
    const CheckWrittenCase& c = GetParam();
    // The first argument is the program itself. A missing tool fails the test and does not skip
    // it.
    ASSERT_TRUE(toolInstalled(c.argv[0].c_str())) << "run scripts/setup";
    TempFolder folder("audiofilecheck");
    ASSERT_TRUE(folder.ok());
    const std::string path = folder.nativeOf(c.file);
    const ToolRun written = runTool(withOutput(c.argv, path));
    // Stops here when the tool fails, with its own output as the message, so that a bad or absent
    // file isn't blamed on the checker.
    ASSERT_TRUE(written.started && written.exitCode == 0) << written.output;

    AudioChunkWalk walk;
    ExpectedAudio expected{c.channels, c.rate, c.frames, {}};
    // With dataLast set, a chunk after "data" in a Wave64 file is a failure; the case
    // wave64IxmlAfterData below shows it.
    expected.rules.dataLast = c.container == AudioContainer::kWave64;
    EXPECT_TRUE(checkAudioFile(path, expected, walk));
    EXPECT_EQ(walk.container, c.container);
    EXPECT_EQ(walk.ids(), c.ids);
    const AudioChunk* data = walk.find("data");
    // ASSERT, because the next line reads through the pointer.
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(walk.dataOffset, data->payload);
    // The byte count follows from the frames and leaves out padding: 480 stereo 16-bit frames are
    // 480 * 4 = 1920 bytes, and 481 frames of 8-bit mono are 481, not 482.
    EXPECT_EQ(walk.dataBytes, uint64_t(c.frames) * uint64_t(walk.blockAlign));
}

INSTANTIATE_TEST_SUITE_P(AudioFileCheck, FilesOthersWrite, ::testing::ValuesIn(checkWrittenCases()),
                         [](const ::testing::TestParamInfo<CheckWrittenCase>& info) {
                             // Names each test after its case instead of its index, so a failure
                             // tells which file it was.
                             return std::string(info.param.name);
                         });

// Hand-made files that are legal, with the remarks and miscounts the check tolerates.
struct LegalCase {
    const char* name;
    const char* file;
    std::string bytes;
    // There is no field for the rate: every case uses 48000, which the test fills in.
    int channels;
    int64_t frames;
    std::vector<Layout> layout;
};

// An RF64 file of 480 stereo 16-bit frames with an iXML chunk after "data".
std::string rf64WithIxml() {
    // The "data" header is written by hand, because its 32-bit size must be 0xFFFFFFFF, which
    // sends a reader to the "ds64" chunk for the real 1920. The RIFF size in the file header is
    // treated the same way.
    const std::string body = riffChunk("fmt ", pcmFormat(1, 2, 48000, 16)) + "data" + le(0xFFFFFFFF, 4) +
                             std::string(1920, '\x10') + riffChunk("iXML", kIxml);
    // 12 bytes of file header and 36 of "ds64" (8 of header, 28 of payload) come before the body.
    // The body has 24 + 1928 + 96 = 2048 bytes, so the file has 2096, and "ds64" stores 2088,
    // leaving out the first 8.
    const uint64_t length = 12 + 36 + body.size();
    return "RF64" + le(0xFFFFFFFF, 4) + "WAVE" +
           riffChunk("ds64", le(length - 8, 8) + le(1920, 8) + le(480, 8) + le(0, 4)) + body;
}

// The offsets are counted by hand from the chunk sizes, so changing a payload moves each one after
// it. In a RIFF file an 8-byte header and a pad byte after odd data count: 36 + 8 + 481 + 1 = 526.
// In the Wave64 file "bext" starts at 80 and takes 24 + 602 = 626 bytes, filled up to 632, which
// puts "iXML" at 712.
std::vector<LegalCase> legalCases() {
    const std::string stereo16 = pcmFormat(1, 2, 48000, 16);
    // 480 frames of 2 channels with 2 bytes each.
    const std::string frames480(1920, '\x10');
    const std::string ixml(kIxml);
    return {
        {"fakeFillerOfTwoBytes",
         "fake.wav",
         riffFile(riffChunk("fmt ", stereo16) + riffChunk("Fake", std::string(2, '\0')) +
                  riffChunk("data", frames480)),
         2,
         480,
         {{"fmt ", 12, 16}, {"Fake", 36, 2}, {"data", 46, 1920}}},
        {"fakeFillerEmpty",
         "fake0.wav",
         riffFile(riffChunk("fmt ", stereo16) + riffChunk("Fake", std::string()) +
                  riffChunk("data", frames480)),
         2,
         480,
         {{"fmt ", 12, 16}, {"Fake", 36, 0}, {"data", 44, 1920}}},
        {"floatWithoutFact",
         "float.wav",
         riffFile(riffChunk("fmt ", pcmFormat(3, 2, 48000, 32)) + riffChunk("data", std::string(3840, '\0'))),
         2,
         480,
         {{"fmt ", 12, 18}, {"data", 38, 3840}}},
        {"oddDataPaddedBeforeIxml",
         "odd.wav",
         riffFile(riffChunk("fmt ", pcmFormat(1, 1, 48000, 8)) + riffChunk("data", std::string(481, '\x80')) +
                  riffChunk("iXML", ixml)),
         1,
         481,
         {{"fmt ", 12, 16}, {"data", 36, 481}, {"iXML", 526, ixml.size()}}},
        {"wave64BextIxmlJunkBeforeUnpaddedData",
         "meta.w64",
         wave64File(wave64Chunk("fmt ", stereo16) + wave64Chunk("bext", std::string(602, '\0')) +
                    wave64Chunk("iXML", ixml) + wave64Chunk("junk", std::string(100, '\0')) +
                    wave64Chunk("data", frames480, false)),
         2,
         480,
         {{"fmt ", 40, 16},
          {"bext", 80, 602},
          {"iXML", 712, ixml.size()},
          {"junk", 824, 100},
          {"data", 952, 1920}}},
        // mediainfo pads the "data" chunk by its size mod 8 (3 here) and counts the 24-byte header.
        {"wave64OddDataOf24BitMono",
         "odd24.w64",
         wave64File(wave64Chunk("fmt ", pcmFormat(1, 1, 48000, 24)) +
                    wave64Chunk("data", std::string(1443, '\x10'), false)),
         1,
         481,
         {{"fmt ", 40, 16}, {"data", 80, 1443}}},
        // sndfile-info's RF64 parser calls the iXML chunk an unknown marker.
        {"rf64WithIxml",
         "ixml.rf64.wav",
         rf64WithIxml(),
         2,
         480,
         {{"ds64", 12, 28}, {"fmt ", 48, 16}, {"data", 72, 1920}, {"iXML", 2000, ixml.size()}}},
    };
}

TEST(AudioFileCheck, acceptsLegalFilesDespiteTheToolsRemarks) {
    TempFolder folder("audiofilecheck");
    ASSERT_TRUE(folder.ok());
    for (const LegalCase& c : legalCases()) {
        SCOPED_TRACE(c.name);
        folder.writeFile(c.file, c.bytes);
        AudioChunkWalk walk;
        ExpectedAudio expected{c.channels, 48000, c.frames, {}};
        // Set for each container, yet oddDataPaddedBeforeIxml and rf64WithIxml have "iXML" after
        // "data" and must still pass: the rule does not bind RIFF and RF64 files.
        expected.rules.dataLast = true;
        EXPECT_TRUE(checkAudioFile(folder.nativeOf(c.file), expected, walk));
        // The checker passing is not enough. The chunks it walked must also lie exactly where the
        // case says, so a wrong step that happens to end well is noticed.
        expectLayout(walk, c.layout);
    }
}

// Hand-made broken files: the walk names the rule, and the tools' check fails on its own.
struct BrokenCase {
    const char* name;
    const char* file;
    std::string bytes;
    int channels;
    int64_t frames;
    // Matched as a substring, so it should be words that only the intended rule would use;
    // otherwise a case could pass on another fault.
    const char* walkSays; // part of the walk's failure
    const char* toolsSay; // part of the tools' failure; null when no tool notices
    // Only the last case sets this. Its framing is legal, and the order of the chunks is what must
    // be refused.
    bool dataLast = false;
};

// Each case breaks one thing in an otherwise legal file, so that the message can be tied to one
// rule.
std::vector<BrokenCase> brokenCases() {
    const std::string stereo16 = pcmFormat(1, 2, 48000, 16);
    const std::string frames480(1920, '\x10');
    const std::string ixml(kIxml);
    const std::string plain = riffChunk("fmt ", stereo16) + riffChunk("data", frames480);
    std::string rf64Body = riffChunk("fmt ", stereo16) + "data" + le(0xFFFFFFFF, 4) + frames480;
    // 12 + 36 + 1952 = 2000 bytes, so the right "ds64" RIFF size is 1992. The case
    // rf64Ds64RiffSizeWrong passes the full 2000, which is too large by the 8 bytes that the size
    // leaves out.
    const uint64_t rf64Length = 12 + 36 + rf64Body.size();
    auto ds64 = [&](uint64_t riffSize, uint64_t dataSize, uint64_t frames) {
        return riffChunk("ds64", le(riffSize, 8) + le(dataSize, 8) + le(frames, 8) + le(0, 4));
    };
    // The two sizes are parameters so that one can be wrong while the other is right; the frame
    // count stays at 480. With a data size of 1000 instead of 1920 the walk lands among the sample
    // bytes, where it finds no valid chunk id.
    auto rf64 = [&](uint64_t riffSize, uint64_t dataSize) {
        return "RF64" + le(0xFFFFFFFF, 4) + "WAVE" + ds64(riffSize, dataSize, 480) + rf64Body;
    };
    // Some numbers behind the cases: dataPastTheFileEnd promises 3840 bytes (960 frames) but holds
    // 1920, so a tool counts 480. dataOfPartFrames has 1922 bytes, 2 more than 480 whole frames.
    // The "junk" chunk below its header stores 24 - 8 = 16. In the unaligned file "fmt " takes 24
    // + 18 = 42 bytes, so "data" starts at 82, which is no multiple of 8.
    return {
        {"riffSizeTooLarge", "riffsize.wav", riffFile(plain, 100), 2, 480, "RIFF size",
         "sndfile-info: remark"},
        {"riffSizeTooSmall", "riffshort.wav", riffFile(plain, -2), 2, 480, "RIFF size", nullptr},
        {"oddDataWithoutPad", "nopad.wav",
         riffFile(riffChunk("fmt ", pcmFormat(1, 1, 48000, 8)) +
                  riffChunk("data", std::string(481, '\x80'), false) + riffChunk("iXML", ixml)),
         1, 481, "pad byte", "sndfile-info: remark"},
        {"lastOddChunkWithoutPad", "nopadlast.wav",
         riffFile(riffChunk("fmt ", pcmFormat(1, 1, 48000, 8)) +
                  riffChunk("data", std::string(481, '\x80'), false)),
         1, 481, "no pad byte", "sndfile-info: remark"},
        {"dataPastTheFileEnd", "truncated.wav",
         riffFile(riffChunk("fmt ", stereo16) + "data" + le(3840, 4) + frames480), 2, 960,
         "passes the RIFF end", "frames 480"},
        {"dataOfPartFrames", "partframe.wav",
         riffFile(riffChunk("fmt ", stereo16) + riffChunk("data", std::string(1922, '\0'))), 2, 480,
         "whole frames", nullptr},
        {"rf64Ds64RiffSizeWrong", "rf64riff.wav", rf64(rf64Length, 1920), 2, 480, "\"ds64\" RIFF size",
         nullptr},
        {"rf64Ds64DataSizeWrong", "rf64data.wav", rf64(rf64Length - 8, 1000), 2, 480, "no valid id", nullptr},
        {"wave64RiffSizeWrong", "riff.w64",
         wave64File(wave64Chunk("fmt ", stereo16) + wave64Chunk("data", frames480, false), 8), 2, 480,
         "riff size", nullptr},
        {"wave64ChunkBelowItsHeader", "tiny.w64",
         wave64File(wave64Chunk("fmt ", stereo16) + wave64Chunk("junk", std::string(), true, -8) +
                    wave64Chunk("data", frames480, false)),
         2, 480, "below its 24-byte header", nullptr},
        {"wave64ChunkOffItsBoundary", "unaligned.w64",
         wave64File(wave64Chunk("fmt ", pcmFormat(1, 2, 48000, 16) + std::string(2, '\0'), false) +
                    wave64Chunk("data", frames480, false)),
         2, 480, "8-byte boundary", nullptr},
        {"wave64IxmlAfterData", "after.w64",
         wave64File(wave64Chunk("fmt ", stereo16) + wave64Chunk("data", frames480) +
                    wave64Chunk("iXML", ixml, false)),
         2, 480, "follows \"data\"", nullptr, true},
    };
}

TEST(AudioFileCheck, catchesBrokenFramingInTheWalkAndThroughTheTools) {
    TempFolder folder("audiofilecheck");
    ASSERT_TRUE(folder.ok());
    for (const BrokenCase& c : brokenCases()) {
        SCOPED_TRACE(c.name);
        folder.writeFile(c.file, c.bytes);
        const std::string path = folder.nativeOf(c.file);
        AudioChunkRules rules;
        rules.dataLast = c.dataLast;
        AudioChunkWalk walk;
        // The walk runs alone first, so its message can be searched without any words from the
        // tools.
        const ::testing::AssertionResult walked = walkAudioChunks(path, walk, rules);
        EXPECT_FALSE(walked);
        EXPECT_NE(std::string(walked.message()).find(c.walkSays), std::string::npos) << walked.message();
        ExpectedAudio expected{c.channels, 48000, c.frames, rules};
        // The whole check must fail too, even in the cases where no tool notices the fault and the
        // walk is the only one to object.
        const ::testing::AssertionResult checked = checkAudioFile(path, expected);
        EXPECT_FALSE(checked);
        if (c.toolsSay) {
            // Without the walk's line: the tools found the fault themselves.
            std::string message = checked.message();
            // Cuts out the walk's line from its leading line break up to the next one. If it is
            // the last line, find returns npos and the count becomes huge, which erase limits to
            // the end of the string.
            const size_t walkLine = message.find("\n  chunk walk:");
            if (walkLine != std::string::npos)
                message.erase(walkLine, message.find('\n', walkLine + 1) - walkLine);
            EXPECT_NE(message.find(c.toolsSay), std::string::npos) << message;
        }
    }
}

TEST(AudioFileCheck, everyToolReportsAFrameCountThatDisagrees) {
    TempFolder folder("audiofilecheck");
    ASSERT_TRUE(folder.ok());
    // 1920 bytes at 4 bytes a frame are the 480 frames expected below.
    folder.writeFile("s16.wav", riffFile(riffChunk("fmt ", pcmFormat(1, 2, 48000, 16)) +
                                         riffChunk("data", std::string(1920, '\x10'))));
    const std::string path = folder.nativeOf("s16.wav");
    for (AudioTool tool : allAudioTools()) {
        const AudioToolReport report = runAudioTool(tool, path);
        SCOPED_TRACE(report.name);
        // Without the tool's run, the numbers checked next would mean nothing.
        ASSERT_TRUE(report.ran) << report.name << " is missing: run scripts/setup";
        EXPECT_EQ(report.frames, 480) << report.output;
        EXPECT_TRUE(report.remarks.empty()) << ::testing::PrintToString(report.remarks);
        // "soxi -s" prints nothing but the sample count, so there is no channel count or rate to
        // compare.
        if (tool != AudioTool::kSoxiSamples) {
            EXPECT_EQ(report.channels, 2) << report.output;
            EXPECT_EQ(report.sampleRate, 48000) << report.output;
        }
    }
    // The file is right and the expectation is one frame short, so even a difference of one must
    // be refused. The message has to give the 480 of the walk and of each tool, which shows that
    // none of them was left out.
    const ::testing::AssertionResult checked = checkAudioFile(path, ExpectedAudio{2, 48000, 479, {}});
    ASSERT_FALSE(checked);
    const std::string message = checked.message();
    for (const char* line :
         {"chunk walk: 2 channels, 48000 Hz, 480 frames", "soxi: frames 480", "soxi -s: frames 480",
          "sndfile-info: frames 480", "ffprobe: frames 480", "mediainfo: frames 480"})
        EXPECT_NE(message.find(line), std::string::npos) << line << " in " << message;
    // The same file passes with the right count, so the failure above came from the count alone.
    EXPECT_TRUE(checkAudioFile(path, ExpectedAudio{2, 48000, 480, {}}));
    // Now the frames agree while channels and rate do not. The tool's line must name the values
    // found in the file, 2 and 48000, not the expected 1 and 44100.
    const ::testing::AssertionResult wrongFormat = checkAudioFile(path, ExpectedAudio{1, 44100, 480, {}});
    ASSERT_FALSE(wrongFormat);
    EXPECT_NE(std::string(wrongFormat.message()).find("ffprobe: channels 2; rate 48000;"), std::string::npos)
        << wrongFormat.message();
}

// What the tools say about a file without samples passes only when no frame is expected: the
// tools that count still say 0.
TEST(AudioFileCheck, aFileWithoutSamplesPassesOnlyWhenNoFramesAreExpected) {
    TempFolder folder("audiofilecheck");
    ASSERT_TRUE(folder.ok());
    const std::string stereo16 = pcmFormat(1, 2, 48000, 16);
    struct Case {
        const char* file;
        std::string bytes;
        bool wave64;
    };
    const std::vector<Case> cases = {
        {"empty.wav", riffFile(riffChunk("fmt ", stereo16) + riffChunk("data", std::string())), false},
        {"empty.w64", wave64File(wave64Chunk("fmt ", stereo16) + wave64Chunk("data", std::string())), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        folder.writeFile(c.file, c.bytes);
        const std::string path = folder.nativeOf(c.file);
        ExpectedAudio expected{2, 48000, 0, {}};
        // Only the Wave64 file is held to the rule that "data" comes last.
        expected.rules.dataLast = c.wave64;
        EXPECT_TRUE(checkAudioFile(path, expected));
        // The same file again with one frame expected: what was accepted for an empty file must
        // now count as a failure.
        expected.frames = 1;
        const ::testing::AssertionResult checked = checkAudioFile(path, expected);
        ASSERT_FALSE(checked);
        const std::string message = checked.message();
        // Only the lines that still give a number are looked for, each with a count of 0.
        for (const char* line :
             {"chunk walk: 2 channels, 48000 Hz, 0 frames", "soxi -s: frames 0", "sndfile-info: frames 0"})
            EXPECT_NE(message.find(line), std::string::npos) << line << " in " << message;
    }
}

TEST(AudioFileCheck, refusesAnIxmlChunkThatIsNotWellFormed) {
    TempFolder folder("audiofilecheck");
    ASSERT_TRUE(folder.ok());
    // IXML_VERSION is still open when BWFXML closes, so the text is not well-formed XML.
    const std::string broken = "<BWFXML><IXML_VERSION>1.5</BWFXML>";
    // The framing of both files is legal, with "iXML" before "data", so the text of the chunk is
    // the only thing left to refuse. One file of each container shows that the chunk is found and
    // handed on in both.
    for (const std::string& bytes :
         {riffFile(riffChunk("fmt ", pcmFormat(1, 2, 48000, 16)) + riffChunk("iXML", broken) +
                   riffChunk("data", std::string(1920, '\0'))),
          wave64File(wave64Chunk("fmt ", pcmFormat(1, 2, 48000, 16)) + wave64Chunk("iXML", broken) +
                     wave64Chunk("data", std::string(1920, '\0'), false))}) {
        // The name has no ending, so it gives no hint of the container.
        folder.writeFile("x", bytes);
        const ::testing::AssertionResult checked =
            checkAudioFile(folder.nativeOf("x"), ExpectedAudio{2, 48000, 480, {}});
        ASSERT_FALSE(checked);
        // The message must name the XML check; a failure for some other reason would not do.
        EXPECT_NE(std::string(checked.message()).find("xmllint --noout on the iXML"), std::string::npos)
            << checked.message();
    }
}

TEST(AudioFileCheck, failsWithoutItsToolsAndSaysRunSetup) {
    TempFolder folder("audiofilecheck");
    ASSERT_TRUE(folder.ok());
    // An empty folder to stand in for PATH, so that no program can be found through it.
    folder.makeFolder("nothing");
    // The file is legal and carries an iXML chunk, because without one there would be no text to
    // give to xmllint and its line would not be asked for.
    folder.writeFile("s16.wav",
                     riffFile(riffChunk("fmt ", pcmFormat(1, 2, 48000, 16)) + riffChunk("iXML", kIxml) +
                              riffChunk("data", std::string(1920, '\0'))));
    ScopedEnv path("PATH", folder.nativeOf("nothing"));
    const ::testing::AssertionResult checked =
        checkAudioFile(folder.nativeOf("s16.wav"), ExpectedAudio{2, 48000, 480, {}});
    // Put back as soon as the check is done, before the assertions that can leave the test early.
    path.restore();
    ASSERT_FALSE(checked);
    const std::string message = checked.message();
    // Every tool must be named, not just the first one missing. soxi appears twice because it is
    // run in two ways, with and without -s.
    for (const char* line : {"soxi: soxi is not installed: run scripts/setup",
                             "soxi -s: soxi is not installed: run scripts/setup",
                             "sndfile-info: sndfile-info is not installed: run scripts/setup",
                             "ffprobe: ffprobe is not installed: run scripts/setup",
                             "mediainfo: mediainfo is not installed: run scripts/setup",
                             "xmllint is not installed: run scripts/setup"})
        EXPECT_NE(message.find(line), std::string::npos) << line << " in " << message;
}

} // namespace
