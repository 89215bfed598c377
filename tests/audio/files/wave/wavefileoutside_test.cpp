// Wave files that sox and ffmpeg write at test time read sample-exact against sox's decoding, and
// finishing one (the header repair) keeps every chunk it had and still reads the same.
#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/model/media/pattributes.h"
#include "tests/audio/wavetesting.h"
#include "tests/support/audiofilecheck.h"
#include "tests/support/outsidetool.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace AudioFileAttributes;

namespace {

// Describes one file an outside tool writes and what the handler should report for it. A case
// needs its exact length in frames, because the decoded byte count is checked against it.
struct OutsideCase {
    const char* name;
    std::vector<std::string> command; // "OUT" stands for the file to write
    int channels;
    int rate;
    // For sox this is the number in "801s", a length in samples. For ffmpeg it is duration times
    // rate: 0.05 s at 48000 gives 2400, at 44100 gives 2205.
    int64_t frames;
    const char* mustHave; // a chunk id the file must carry, or null
};

// The table is built on the first call and lives until the program ends, so the reference handed
// out stays valid for the loop over it.
const std::vector<OutsideCase>& outsideCases() {
    // Two cases give an odd number of sample bytes, which brings in the pad byte after "data": 801
    // frames of one byte make 801, and 333 frames of three bytes make 999.
    static const std::vector<OutsideCase> cases = {
        {"sox8bit",
         {"sox", "-n", "-r", "48000", "-c", "1", "-b", "8", "-e", "unsigned", "OUT", "synth", "801s", "sine",
          "440"},
         1,
         48000,
         801,
         nullptr},
        {"sox24bit",
         {"sox", "-n", "-r", "48000", "-c", "2", "-b", "24", "OUT", "synth", "1000s", "sine", "300"},
         2,
         48000,
         1000,
         nullptr},
        {"soxFloat",
         {"sox", "-n", "-r", "48000", "-c", "2", "-b", "32", "-e", "float", "OUT", "synth", "1000s", "sine",
          "300"},
         2,
         48000,
         1000,
         "fact"},
        {"soxExtensible",
         {"sox", "-n", "-r", "48000", "-c", "6", "-b", "24", "OUT", "synth", "500s", "sine", "300"},
         6,
         48000,
         500,
         nullptr},
        {"soxOddData",
         {"sox", "-n", "-r", "48000", "-c", "1", "-b", "24", "OUT", "synth", "333s", "sine", "440"},
         1,
         48000,
         333,
         nullptr},
        {"ffmpeg24bit",
         {"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=0.05",
          "-c:a", "pcm_s24le", "-write_peak", "off", "-y", "OUT"},
         1,
         48000,
         2400,
         nullptr},
        {"ffmpegListBeforeData",
         {"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=0.05",
          "-c:a", "pcm_s16le", "-metadata", "title=Take", "-metadata", "artist=Marrick", "-y", "OUT"},
         1,
         44100,
         2205,
         "LIST"},
        {"ffmpegBext",
         {"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=0.05",
          "-c:a", "pcm_s16le", "-write_bext", "1", "-metadata", "description=Scene 1", "-y", "OUT"},
         1,
         48000,
         2400,
         "bext"},
        {"ffmpegForcedRF64",
         {"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=0.05",
          "-c:a", "pcm_s16le", "-rf64", "always", "-y", "OUT"},
         1,
         48000,
         2400,
         "ds64"},
    };
    return cases;
}

class WaveOutsideTest : public ::testing::Test {
protected:
    // A missing tool fails the test instead of skipping it. A fatal failure here also keeps the
    // test body from running.
    void SetUp() override {
        useWaveFiles();
        ASSERT_TRUE(folder.ok());
        ASSERT_TRUE(toolInstalled("sox"));
        ASSERT_TRUE(toolInstalled("ffmpeg"));
    }
    TempFolder folder{"waveoutside"};
};

} // namespace

TEST_F(WaveOutsideTest, filesOthersWroteReadSampleExactAndKeepTheirChunksWhenFinished) {
    for (const OutsideCase& c : outsideCases()) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.nativeOf(std::string(c.name) + ".wav");
        // The command is copied because the table is const and shared. A word is replaced when it
        // equals the placeholder as a whole.
        std::vector<std::string> command = c.command;
        for (std::string& word : command)
            if (word == "OUT") word = path;
        const ToolRun made = runTool(command);
        ASSERT_TRUE(made.started && made.exitCode == 0) << made.output;

        AudioChunkWalk before;
        ASSERT_TRUE(walkAudioChunks(path, before));
        // Without this check a tool that left the chunk out would let the case pass without
        // testing what it is there for.
        if (c.mustHave) {
            ASSERT_NE(before.find(c.mustHave), nullptr) << c.mustHave;
        }
        std::string error;
        const std::string decoded = soxDecoding(path, error);
        ASSERT_TRUE(error.empty()) << error;
        // Settles the length before samples are compared: 1000 stereo frames of 24 bits have a
        // block of 6 bytes, so sox must give 6000 bytes.
        ASSERT_EQ(decoded.size(), size_t(c.frames * before.blockAlign));

        auto file = waveFileAt(path, false);
        EXPECT_EQ(file->getStatus(), 0);
        EXPECT_EQ(file->getChannelCount(), c.channels);
        // Exact comparison works because 44100 and 48000 are whole numbers that a float holds
        // without rounding.
        EXPECT_EQ(file->getSampleRate(), float(c.rate));
        EXPECT_EQ(file->getFrameCount(), c.frames);
        // Comparing inside EXPECT_TRUE keeps a failure from printing thousands of raw sample
        // bytes.
        EXPECT_TRUE(readFrames(path) == decoded) << "the frames differ from sox's";

        // The header repair rewrites sizes and metadata in place and keeps every chunk.
        EXPECT_TRUE(file->saveChanges(true));
        AudioChunkWalk after;
        ExpectedAudio expected;
        expected.channels = c.channels;
        expected.sampleRate = c.rate;
        expected.frames = c.frames;
        EXPECT_TRUE(checkAudioFile(path, expected, after));
        // The lists are compared in order and with duplicates, so a chunk that was moved, dropped
        // or written twice shows up here.
        EXPECT_EQ(after.ids(), before.ids());
        // An unchanged offset means the samples stayed where they were and the new header fitted
        // the old space.
        EXPECT_EQ(after.dataOffset, before.dataOffset);
        EXPECT_TRUE(readFrames(path) == decoded) << "the frames changed when finished";
    }
}

// Finishing a file with metadata after its samples places the new iXML document without writing
// over the chunks that follow "data", and a second finish gives the same bytes.
TEST_F(WaveOutsideTest, finishingWithIXmlKeepsTheChunksAfterTheSamples) {
    const std::string path = folder.nativeOf("after.wav");
    // Two channels of 16 bits make a frame of 4 bytes, so these 800 bytes are 200 frames.
    const std::string samples(4 * 200, '\x55');
    // PROJECT has a value that an attribute will replace. FOREIGN is an element no attribute in
    // this test touches.
    const std::string ixml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><BWFXML><IXML_VERSION>1.5</IXML_VERSION>"
        "<PROJECT>Old</PROJECT><FOREIGN>kept</FOREIGN></BWFXML>";
    const std::string list = riffChunk("LIST", "INFOINAM" + le(4, 4) + "Take");
    const std::string cue = riffChunk("cue ", le(1, 4) + std::string(24, '\0'));
    // The iXML chunk sits right between the samples and LIST, so a document that grew in place
    // would run over LIST and then "cue ".
    writeNative(path, riffFile(riffChunk("fmt ", pcmFormat(1, 2, 48000, 16)) + riffChunk("data", samples) +
                               riffChunk("iXML", ixml) + list + cue));
    auto file = waveFileAt(path, false);
    ASSERT_EQ(file->getStatus(), 0);
    // Both attributes must be set before saveChanges, which is the call that brings them into the
    // file.
    file->getAttributeSet().setAttribute(kChunkIXML, FTaggedValue(int64(1)), kFlagsChunkSwitch);
    file->getAttributeSet().setAttribute(kMediaProjectName, FTaggedValue(u"New project"), kFlagsNone);
    EXPECT_TRUE(file->saveChanges(true));
    AudioChunkWalk walk;
    ExpectedAudio expected;
    expected.channels = 2;
    expected.sampleRate = 48000;
    expected.frames = 200;
    ASSERT_TRUE(checkAudioFile(path, expected, walk));
    const std::vector<std::string> ids = walk.ids();
    // The old document must not stay behind as a second iXML chunk when the new one is placed.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "iXML"), 1);
    ASSERT_NE(walk.find("LIST"), nullptr);
    ASSERT_NE(walk.find("cue "), nullptr);
    EXPECT_EQ(readChunkPayload(path, *walk.find("LIST")), "INFOINAM" + le(4, 4) + "Take");
    const std::string document = readChunkPayload(path, *walk.find("iXML"));
    // Finding the element shows that the old document was carried over into the new one, not
    // replaced by one built from attributes alone.
    EXPECT_NE(document.find("<FOREIGN>kept</FOREIGN>"), std::string::npos) << document;
    EXPECT_TRUE(readFrames(path) == samples);
    const std::string once = readNative(path);
    // Nothing was changed since the first finish, so a chunk that is appended again or grows would
    // show as a difference in the bytes.
    EXPECT_TRUE(file->saveChanges(true));
    EXPECT_TRUE(readNative(path) == once);
}
