// The export engine over a test source: what it writes is judged by outside programs (soxi and
// the other audio-file readers for the Wave form, sox's statistics for the signal, ffprobe for
// MP3), and every run that does not end in a whole file leaves no file behind.
#include "sequencer/audio/files/amp3writer.h"
#include "sequencer/audio/render/paudioexport.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/streams/uprogressnotifier.h"
#include "tests/support/audiofilecheck.h"
#include "tests/support/outsidetool.h"
#include "tests/support/privatetmpfs.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A sine on every channel (channel c at level / (c + 1)), counted from frame 0 of its timeline.
class SineSource : public IAudioExportSource {
public:
    // The rate and channel count given here are what the exporter is told through the two getters,
    // so a test picks resampling (48000 against an export at 44100) or a refused layout (0
    // channels) here alone.
    SineSource(double rate, double frequency, double level, int32 channels = 2)
        : rate(rate), frequency(frequency), level(level), channels(channels) {}

    double getSampleRate() override { return rate; }
    int32 getChannelCount() override { return channels; }
    // Keeps what the exporter asked for, so that a test can check it after the run. `began` still
    // being 0 afterwards means the export gave up before it started the source.
    bool beginRender(int64 startFrame, int64 frameCount, String&) override {
        position = startFrame;
        first = startFrame;
        asked = frameCount;
        began++;
        return true;
    }
    // The source has no end of its own: it fills each request completely, so the exporter has to
    // stop at the range's length. `position` then shows exactly how many frames were pulled.
    int32 renderBlock(float* const* out, int32 maxFrames, String& error) override {
        // `blocks` counts the blocks already delivered, so a value of 5 lets blocks 0 to 4 through
        // and breaks the sixth call. The default of -1 switches the failure off.
        if (failAtBlock >= 0 && blocks == failAtBlock) {
            error = String(u"the source broke");
            return -1;
        }
        // The flag goes up before the samples are made, but the block is still filled and returned
        // as a success. The exporter therefore has to notice the cancellation by itself, not
        // through a source error.
        if (cancelAtBlock >= 0 && blocks == cancelAtBlock && cancelFlag) cancelFlag->store(true);
        if (onBlock) onBlock(blocks);
        blocks++;
        for (int32 f = 0; f < maxFrames; f++) {
            // The phase comes from the absolute frame, not from a running sum, so the signal does
            // not depend on how the exporter cuts its blocks. At 48000 Hz a 1000 Hz sine repeats
            // every 48 frames.
            const double value = level * std::sin(2.0 * kPi * frequency * double(position + f) / rate);
            // With level 0.5 the left channel peaks at 0.5 and the right at 0.25, which makes
            // swapped or mixed channels visible in the file.
            for (int32 c = 0; c < channels; c++) out[c][f] = float(value / double(c + 1));
        }
        position += maxFrames;
        return maxFrames;
    }
    void endRender() override { ended++; }

    double rate, frequency, level;
    int32 channels;
    // A `first` of -1 means that rendering was not begun; a range that starts at zero would store
    // 0.
    int64 position = 0, first = -1, asked = 0;
    int32 blocks = 0, began = 0, ended = 0;
    int32 failAtBlock = -1, cancelAtBlock = -1;
    // Borrowed from the test, which keeps the flag alive for the whole run.
    std::atomic<bool>* cancelFlag = nullptr;
    // Called before each block with its number: what happens beside the export meanwhile.
    std::function<void(int32)> onBlock;
};

// The names in a folder, hidden ones too, sorted.
std::vector<std::string> namesIn(const std::string& nativeFolder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(nativeFolder))
        names.push_back(entry.path().filename().string());
    // The directory iterator gives entries in no fixed order, so sorting is what lets a test
    // compare the result with a literal list.
    std::sort(names.begin(), names.end());
    return names;
}

// The -1 defaults lie outside every range the tests accept, so a reading that could not be taken
// fails the comparison instead of passing as silence.
struct SoxStat {
    double maximum = -1.0;
    double frequency = -1.0;
};

// `sox <file> -n stat`: its maximum amplitude and rough frequency of one channel.
SoxStat soxStat(const std::string& path, int channel) {
    // `remix` picks a single channel, counted from 1. Without it the statistics would cover both
    // channels together and hide a wrong level in one of them. sox prints this report on its error
    // stream, so the helper's output has to include that stream.
    const ToolRun run = runTool({"sox", path, "-n", "remix", std::to_string(channel), "stat"});
    SoxStat stat;
    // Finds the label, then the first colon after it, and lets `atof` skip the padding before the
    // number. A missing label, as when sox could not read the file, gives -1.
    auto valueAfter = [&](const char* label) {
        const size_t at = run.output.find(label);
        if (at == std::string::npos) return -1.0;
        const size_t colon = run.output.find(':', at);
        return std::atof(run.output.c_str() + colon + 1);
    };
    stat.maximum = valueAfter("Maximum amplitude");
    // The run of spaces belongs to sox's own label and has to match exactly.
    stat.frequency = valueAfter("Rough   frequency");
    return stat;
}

class AudioExportTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.ok()); }

    // The exporter is shared by all calls within one test, so settings carry over: without a
    // `type` the one set by an earlier call stays in force. The source is borrowed and is set anew
    // on each call.
    PAudioExport::Result exportFrom(IAudioExportSource& source, const char16* name, double start,
                                    double length, const FFileType* type = nullptr) {
        exporter.setDestinationFolder(folder.folder());
        exporter.setFileName(name);
        exporter.setSource(&source);
        exporter.setRange(start, length);
        if (type) exporter.setFileType(*type);
        return exporter.run();
    }

    TempFolder folder{"audioexport"};
    // Declared before the exporter, which holds its address, so that it is destroyed after it.
    // Tests cancel a run through this object.
    UProgressNotifier progress;
    PAudioExport exporter{&progress, 0};
};

struct WaveCase {
    const char* name;
    double sourceRate;
    double seconds;
};

const WaveCase kWaveCases[] = {
    {"at the export rate", 44100.0, 2.0},
    {"converted from 48 kHz", 48000.0, 2.0},
    {"converted from 96 kHz, a part block at the end", 96000.0, 1.2345},
};

TEST_F(AudioExportTest, writesA24BitStereoWaveAt44100OfTheRangesLength) {
    ASSERT_TRUE(toolInstalled("sox"));
    for (const WaveCase& c : kWaveCases) {
        SCOPED_TRACE(c.name);
        SineSource sine(c.sourceRate, 1000.0, 0.5);
        // Each case needs a name of its own, since all three write into the same folder and an
        // existing file makes the export fail.
        const std::string stem = std::string("mix-") + std::to_string(int(c.sourceRate));
        const std::string file = stem + ".wav";
        const std::u16string name(stem.begin(), stem.end());
        ASSERT_EQ(exportFrom(sine, name.c_str(), 0.0, c.seconds), PAudioExport::kExportDone)
            << exporter.getErrorText().text8();
        EXPECT_TRUE(exporter.getErrorText().isEmpty());
        EXPECT_EQ(sine.ended, 1);
        // Rounds twice, first to whole source frames and then to export frames. For 1.2345 s at
        // 96000 Hz that is 118512 source frames, and 118512 * 44100 / 96000 = 54441.45 gives
        // 54441.
        const int64_t frames = std::llround(std::llround(c.seconds * c.sourceRate) * 44100.0 / c.sourceRate);
        EXPECT_LE(std::llabs(exporter.getWrittenFrames() - frames), 1);
        ExpectedAudio expected;
        expected.channels = 2;
        expected.sampleRate = 44100;
        // The file is held to the count the exporter reports, not to the computed one, so the
        // leeway of one frame above does not hide a header that disagrees with the exporter.
        expected.frames = exporter.getWrittenFrames();
        EXPECT_TRUE(checkAudioFile(folder.nativeOf(file), expected));
        const ToolRun bits = runTool({"soxi", "-b", folder.nativeOf(file)});
        EXPECT_EQ(std::atoi(bits.output.c_str()), 24);

        // The sine keeps its frequency through the conversion, and each channel its level.
        for (int channel = 1; channel <= 2; channel++) {
            const SoxStat stat = soxStat(folder.nativeOf(file), channel);
            EXPECT_NEAR(stat.frequency, 1000.0, 10.0) << "channel " << channel;
            EXPECT_NEAR(stat.maximum, 0.5 / channel, 0.01) << "channel " << channel;
        }
    }
}

TEST_F(AudioExportTest, theRangeStartsTheSourceAtItsFrame) {
    SineSource sine(48000.0, 440.0, 0.25);
    ASSERT_EQ(exportFrom(sine, u"part", 1.5, 0.5), PAudioExport::kExportDone);
    // Start and length reach the source in its own frames: 1.5 * 48000 = 72000, where the export
    // rate would give 66150.
    EXPECT_EQ(sine.first, 72000) << "rendering begins at 1.5 s";
    EXPECT_EQ(sine.asked, 24000);
    EXPECT_EQ(sine.position, 72000 + 24000) << "and covers 0.5 s, not a frame more";
}

TEST_F(AudioExportTest, mp3IsAWritableTypeAndPassesFfprobe) {
    ASSERT_TRUE(toolInstalled("ffprobe"));
    EXPECT_TRUE(PAudioExport::isWritableFileType(u"mp3"));
    EXPECT_TRUE(PAudioExport::isWritableFileType(u"wav"));
    CmArray types(0, 8);
    ASSERT_TRUE(PAudioExport::collectWritableFileTypes(types));
    bool listed = false;
    for (int32 i = 0; i < types.count(); i++)
        listed = listed || static_cast<FFileType*>(types.at(i))->getExtension() == ConstString(u"mp3");
    EXPECT_TRUE(listed);

    SineSource sine(48000.0, 1000.0, 0.5);
    ASSERT_EQ(exportFrom(sine, u"mix", 0.0, 3.0, AMp3Writer::getMp3FileType()), PAudioExport::kExportDone)
        << exporter.getErrorText().text8();
    const std::string path = folder.nativeOf("mix.mp3");
    ASSERT_TRUE(folder.exists("mix.mp3"));
    const ToolRun probe =
        runTool({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name,sample_rate,channels,duration",
                 "-of", "default=nw=1", path});
    EXPECT_EQ(probe.exitCode, 0) << probe.output;
    EXPECT_NE(probe.output.find("codec_name=mp3"), std::string::npos) << probe.output;
    EXPECT_NE(probe.output.find("sample_rate=44100"), std::string::npos) << probe.output;
    EXPECT_NE(probe.output.find("channels=2"), std::string::npos) << probe.output;
    const size_t at = probe.output.find("duration=");
    ASSERT_NE(at, std::string::npos) << probe.output;
    // The 9 skips the text "duration=". MP3 holds whole frames of 1152 samples, about 26 ms at
    // 44100 Hz, so the length cannot be exact and gets 50 ms of leeway.
    EXPECT_NEAR(std::atof(probe.output.c_str() + at + 9), 3.0, 0.05) << probe.output;
    // sox reads no MP3: ffmpeg decodes it, and the sine must come out at its frequency and level.
    ASSERT_TRUE(toolInstalled("ffmpeg"));
    const std::string decoded = folder.nativeOf("decoded.wav");
    const ToolRun decode = runTool({"ffmpeg", "-v", "error", "-i", path, decoded});
    ASSERT_EQ(decode.exitCode, 0) << decode.output;
    const SoxStat stat = soxStat(decoded, 1);
    // The tolerances are wider than for the Wave file because lossy coding alters the waveform
    // slightly.
    EXPECT_NEAR(stat.frequency, 1000.0, 15.0);
    EXPECT_NEAR(stat.maximum, 0.5, 0.03);
}

// Every run that cannot finish its file ends with the reason and without a file.
TEST_F(AudioExportTest, aFailedOrCancelledRunRemovesItsPartialFile) {
    struct Case {
        const char* name;
        int32 failAt;
        int32 cancelAt;
        PAudioExport::Result result;
        const char* reason;
    };
    // Both cases strike at block 5, when five blocks have been delivered. Ten seconds are 441000
    // frames, so the run is still under way there as long as a block holds fewer than 88200
    // frames.
    const Case cases[] = {
        {"the source breaks", 5, -1, PAudioExport::kExportFailed, "the source broke"},
        {"cancelled", -1, 5, PAudioExport::kExportCancelled, "The export was cancelled."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SineSource sine(44100.0, 100.0, 0.5);
        std::atomic<bool> cancel{false};
        progress.setCancelFlag(&cancel);
        sine.failAtBlock = c.failAt;
        sine.cancelAtBlock = c.cancelAt;
        sine.cancelFlag = &cancel;
        EXPECT_EQ(exportFrom(sine, u"broken", 0.0, 10.0), c.result);
        EXPECT_EQ(exporter.getErrorText(), ConstString(c.reason)) << exporter.getErrorText().text8();
        EXPECT_TRUE(namesIn(folder.native).empty()) << "no file, hidden or not, stays behind";
        // A begun source is ended exactly once, also when it broke or the run was cancelled.
        EXPECT_EQ(sine.ended, 1);
        // The flag lives for one pass of the loop but the notifier for the whole test, so the
        // pointer has to be taken back before the flag goes.
        progress.setCancelFlag(nullptr);
    }
}

TEST_F(AudioExportTest, anExistingFileIsNeverOverwritten) {
    folder.writeFile("taken.wav", "keep me");
    SineSource sine(44100.0, 100.0, 0.5);
    EXPECT_EQ(exportFrom(sine, u"taken", 0.0, 1.0), PAudioExport::kExportFailed);
    EXPECT_EQ(folder.readFile("taken.wav"), "keep me");
    // The name is refused before the source is started, so no rendering is wasted.
    EXPECT_EQ(sine.began, 0);
}

// The fault mended: a file that takes the export's name while the export runs was overwritten
// (the name was only looked at before the file was created). The file now takes its name only
// when whole and never replaces one: the other file stays, and the export fails or, with unique
// names, moves on to the next free name.
TEST_F(AudioExportTest, aFileThatTakesTheNameMeanwhileIsKept) {
    struct Case {
        const char* name;
        FFileType type;
        bool uniqueNames;
        PAudioExport::Result result;
        std::vector<std::string> left; // the folder's names afterwards
    };
    // The expected names are in sorted order: '-' comes before '.', so "take-01.wav" precedes
    // "take.wav" and the first entry is the exported file wherever the export succeeds.
    const Case cases[] = {
        {"WAV fails", PAudioExport::waveFileType(), false, PAudioExport::kExportFailed, {"take.wav"}},
        {"WAV moves on",
         PAudioExport::waveFileType(),
         true,
         PAudioExport::kExportDone,
         {"take-01.wav", "take.wav"}},
        {"MP3 moves on",
         *AMp3Writer::getMp3FileType(),
         true,
         PAudioExport::kExportDone,
         {"take-01.mp3", "take.mp3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A file left by the previous case would already hold the name at the start and could
        // shift the number that unique naming picks.
        for (const std::string& name : namesIn(folder.native)) std::filesystem::remove(folder.nativeOf(name));
        const std::string taken = "take." + std::string(String(c.type.getExtension()).text8());
        SineSource sine(44100.0, 100.0, 0.5);
        // By block 3 the export is already running, so a look at the folder beforehand cannot have
        // seen this file.
        sine.onBlock = [&](int32 block) {
            if (block == 3) folder.writeFile(taken, "somebody else's");
        };
        // Set in every case, false included, because the exporter keeps the value from the case
        // before.
        exporter.setUniqueNames(c.uniqueNames);
        EXPECT_EQ(exportFrom(sine, u"take", 0.0, 1.0, &c.type), c.result) << exporter.getErrorText().text8();
        EXPECT_EQ(folder.readFile(taken), "somebody else's");
        EXPECT_EQ(namesIn(folder.native), c.left);
        if (c.result == PAudioExport::kExportDone) {
            ASSERT_NE(exporter.getExportedPath(), nullptr);
            EXPECT_EQ(std::string(exporter.getExportedPath()->getName().text8()), c.left[0]);
        } else {
            EXPECT_NE(std::string(exporter.getErrorText().text8()).find("exists already"), std::string::npos);
        }
    }
}

TEST_F(AudioExportTest, badSettingsAreRefused) {
    EXPECT_FALSE(exporter.setBitDepth(20));
    EXPECT_FALSE(exporter.setSampleRate(44000.0));
    // A refused setter leaves the previous value in place, here the defaults of 24 bits and 44100
    // Hz.
    EXPECT_EQ(exporter.getBitDepth(), 24);
    EXPECT_EQ(exporter.getSampleRate(), 44100.0);
    SineSource sine(44100.0, 100.0, 0.5);
    EXPECT_EQ(exportFrom(sine, u"empty", 2.0, 0.0), PAudioExport::kExportFailed);
    EXPECT_EQ(exportFrom(sine, u"nan", 0.0, std::nan("")), PAudioExport::kExportFailed);
    // The name stays one file inside the destination folder.
    for (const char16* name : {u"../escaped", u"sub/dir", u"back\\slash", u"..", u"."})
        EXPECT_EQ(exportFrom(sine, name, 0.0, 1.0), PAudioExport::kExportFailed);
    EXPECT_FALSE(folder.exists("../escaped.wav"));
    // A source without channels is refused as well, though its range is valid.
    SineSource none(44100.0, 100.0, 0.5, 0);
    EXPECT_EQ(exportFrom(none, u"none", 0.0, 1.0), PAudioExport::kExportFailed);
    EXPECT_FALSE(folder.exists("empty.wav"));
    EXPECT_FALSE(folder.exists("none.wav"));
}

// A disk that fills up during the export: the export fails with the reason, and the partial file
// does not stay on the full disk.
TEST_F(AudioExportTest, aFullDiskFailsTheExportAndLeavesNoFile) {
    if (runInPrivateMountNamespace()) return;
    folder.makeFolder("small");
    // Twenty seconds of 24-bit stereo take 20 * 44100 * 2 * 3 = 5292000 bytes, while the disk
    // holds 262144. It is full after about one second of audio, well inside the run.
    PrivateTmpfs disk(folder.nativeOf("small"), 256 * 1024);
    ASSERT_TRUE(disk.isMounted()) << disk.error();
    SineSource sine(44100.0, 100.0, 0.5);
    // Set up by hand because `exportFrom` would point the exporter at the fixture's own folder,
    // which is not on the small disk.
    exporter.setDestinationFolder(folder.path("small", FPath::kFolder));
    exporter.setFileName(u"big");
    exporter.setSource(&sine);
    exporter.setRange(0.0, 20.0);
    EXPECT_EQ(exporter.run(), PAudioExport::kExportFailed);
    EXPECT_FALSE(exporter.getErrorText().isEmpty());
    EXPECT_FALSE(folder.exists("small/big.wav"));
}

} // namespace
