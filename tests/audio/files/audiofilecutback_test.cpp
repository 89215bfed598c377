// A record file cut back to fewer frames than it holds (a take whose stop came after the writer
// had passed it): the frames after the cut leave the disk, the file ends on whole frames there,
// its header tells exactly them while it is still open and after it is closed, the outside
// readers read them, and a write after the cut continues right after them. When the disk fills
// up as the cut writes the samples still held back, the file keeps only the whole frames that
// reached it, never zeros in their place, and the cut says whether frames before it were lost.
#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/files/wave/largeaudiofiles.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "tests/audio/files/filesizelimit.h"
#include "tests/audio/wave64testing.h"
#include "tests/audio/wavetesting.h"
#include "tests/support/audiofilecheck.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The open modes of a data stream: plain writes, and the block buffer over unbuffered writes
// that recording uses.
constexpr int32 kCutbackPlainMode = 3;
constexpr int32 kCutbackRecordMode = 39;

struct CutCase {
    const char* name;
    const char* extension;
    WaveSpec spec;
    int32 mode;
    int32 writeFrames; // frames of one write (30001 pass the block buffer directly)
    int32 writes;
    int64 keep; // a multiple of 8, which mediainfo counts right in 24-bit Wave64 files
    // The RIFF size at which the file switches to RF64 lowered to 64 KiB: the file passes it
    // before the cut and ends below it.
    bool lowSwitchPoint = false;
    // When above 0, the disk is full when the cut writes the block still held back: it takes
    // these frames from the start of the samples and part of the next one.
    int64 diskTakes = 0;
};

WaveSpec mono(int bits) {
    WaveSpec s;
    s.channels = 1, s.bits = bits;
    return s;
}

WaveSpec stereo24(bool broadcast) {
    WaveSpec s;
    s.channels = 2, s.bits = 24;
    s.bext = broadcast, s.ixml = broadcast;
    return s;
}

WaveSpec forcedRF64() {
    WaveSpec s = mono(24);
    s.forceRF64 = true;
    return s;
}

class CutBackTest : public ::testing::Test {
protected:
    void SetUp() override {
        useWaveFiles();
        useWave64Files();
        ASSERT_TRUE(folder.ok());
    }
    void TearDown() override {
        setWaveSwitchPointForTesting(0);
        setLargeAudioFilesEnabled(false);
    }
    TempFolder folder{"cutback"};
};

} // namespace

TEST_F(CutBackTest, CutFileEndsOnItsLastKeptFrameWithItsSizes) {
    const CutCase cases[] = {
        // The cut inside the block the buffer still holds, and one long written out before it.
        {"waveInsideTheHeldBlock", ".wav", mono(24), kCutbackRecordMode, 1000, 50, 49600},
        {"waveBeforeTheHeldBlock", ".wav", mono(24), kCutbackRecordMode, 1000, 50, 20000},
        {"wavePastTheBuffer", ".wav", mono(24), kCutbackRecordMode, 30001, 2, 40000},
        {"waveStereoPlain", ".wav", stereo24(false), kCutbackPlainMode, 1000, 40, 39200},
        {"broadcastWithIXml", ".wav", stereo24(true), kCutbackRecordMode, 1000, 40, 30000},
        {"rf64", ".wav", forcedRF64(), kCutbackRecordMode, 1000, 40, 31000},
        {"rf64SwitchedAndCutBelowTheSwitch", ".wav", mono(16), kCutbackRecordMode, 1000, 40, 20000, true},
        {"wave64InsideTheHeldBlock", ".w64", mono(24), kCutbackRecordMode, 1000, 50, 49600},
        {"wave64PastTheBuffer", ".w64", mono(24), kCutbackRecordMode, 30001, 2, 40000},
        // The held block comes short: before the cut the file keeps what reached the disk and
        // the cut fails; after it the cut loses nothing.
        {"shortHeldBlockBeforeTheCut", ".wav", mono(24), kCutbackRecordMode, 1000, 50, 49600, false, 45000},
        {"shortHeldBlockAfterTheCut", ".wav", mono(24), kCutbackRecordMode, 1000, 50, 44000, false, 45000},
        {"wave64ShortHeldBlockBeforeTheCut", ".w64", mono(24), kCutbackRecordMode, 1000, 50, 49600, false,
         45000},
    };
    // Written after the cut: they must follow the kept frames directly.
    constexpr int32 kAfter = 1000;
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        setWaveSwitchPointForTesting(c.lowSwitchPoint ? 64 * 1024 : 0);
        setLargeAudioFilesEnabled(c.lowSwitchPoint);
        const std::string name = std::string(c.name) + c.extension;
        const std::string path = folder.nativeOf(name);
        const int64 written = int64(c.writeFrames) * c.writes;
        const int32 frameSize = c.spec.channels * c.spec.bits / 8;
        const std::string samples = sampleBytes(c.spec, written);
        auto file = waveFileAt(path, true);
        applySpec(*file, c.spec);
        auto* stream = static_cast<AudioFileDataStream*>(file->createDataStream(c.mode));
        ASSERT_NE(stream, nullptr);
        const int64 dataOffset = file->getHandler()->getDataOffset();
        for (int32 i = 0; i < c.writes; ++i)
            ASSERT_EQ(stream->write(c.writeFrames, samples.data() + size_t(i) * c.writeFrames * frameSize),
                      c.writeFrames);
        if (c.lowSwitchPoint) {
            ASSERT_TRUE(stream->syncSizes());
            ASSERT_EQ(readNative(path, 4), "RF64") << "the file passed the lowered switch point";
        }

        EXPECT_FALSE(stream->cutBackTo(written + 1)) << "no frames are made up";
        EXPECT_EQ(file->getFrameCount(), written);
        const int64 kept = c.diskTakes > 0 && c.diskTakes < c.keep ? c.diskTakes : c.keep;
        if (c.diskTakes > 0) {
            FileSizeLimit limit(rlim_t(dataOffset + c.diskTakes * frameSize + 1));
            ASSERT_TRUE(limit.ok);
            EXPECT_EQ(stream->cutBackTo(c.keep), kept == c.keep) << "frames lost before the cut fail it";
        } else {
            ASSERT_TRUE(stream->cutBackTo(c.keep));
        }
        EXPECT_EQ(file->getFrameCount(), kept);
        EXPECT_EQ(folder.sizeOf(name), dataOffset + kept * frameSize)
            << "whole frames up to the cut only, no zeros after the frames on disk";
        {
            SCOPED_TRACE("a copy made before the close (what an interruption leaves)");
            const std::string copyPath = folder.nativeOf(std::string(c.name) + ".copy" + c.extension);
            writeNative(copyPath, readNative(path));
            EXPECT_EQ(waveFileAt(copyPath, false)->getFrameCount(), kept);
            EXPECT_TRUE(readFrames(copyPath) == samples.substr(0, size_t(kept * frameSize)));
        }

        if (kept < c.keep)
            EXPECT_LT(stream->write(kAfter, samples.data()), 1) << "a file that lost frames takes no more";
        else
            ASSERT_EQ(stream->write(kAfter, samples.data()), kAfter);
        const int64 after = kept < c.keep ? 0 : kAfter;
        EXPECT_TRUE(stream->close());
        stream->release();
        const int64 frames = kept + after;
        ExpectedAudio expected{c.spec.channels, int(c.spec.rate), frames, {}};
        expected.rules.dataLast = std::string(c.extension) == ".w64";
        EXPECT_TRUE(checkAudioFile(path, expected));
        EXPECT_EQ(waveFileAt(path, false)->getFrameCount(), frames);
        EXPECT_TRUE(readFrames(path) == samples.substr(0, size_t(kept * frameSize)) +
                                            samples.substr(0, size_t(after) * frameSize))
            << "the write after the cut follows the kept frames";
    }
}
