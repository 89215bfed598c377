// Record files on a disk that fills up, and the sizes a take keeps on disk while it is written.
//
// A full disk is made with the file size limit of the process (RLIMIT_FSIZE, SIGXFSZ ignored): a
// write that passes it comes back short, as on a full disk. The file must then hold whole frames
// only, tell exactly them in its header, read cleanly, and report an iXML document that no longer
// fits.
#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/files/wave/largeaudiofiles.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "tests/audio/files/filesizelimit.h"
#include "tests/audio/wave64testing.h"
#include "tests/audio/wavetesting.h"
#include "tests/support/audiofilecheck.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

namespace {

class FullDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        useWaveFiles();
        useWave64Files();
        ASSERT_TRUE(folder.ok());
    }
    TempFolder folder{"fulldisk"};
};

// The open modes of a data stream: plain writes, and the block buffer over unbuffered writes
// that recording uses.
constexpr int32 kFullDiskPlainMode = 3;
constexpr int32 kFullDiskRecordMode = 39;

TEST_F(FullDiskTest, ShortWriteKeepsWholeFramesWithTheirSizes) {
    struct Case {
        const char* name;
        const char* extension;
        WaveSpec spec;
        int32 mode;
        int32 frames = 1000; // a write
    };
    const std::vector<Case> cases = [] {
        std::vector<Case> list;
        WaveSpec s;
        s.channels = 2, s.bits = 24; // six bytes a frame: the limit cuts a frame
        list.push_back({"stereo24Plain", ".wav", s, kFullDiskPlainMode});
        list.push_back({"stereo24Buffered", ".wav", s, kFullDiskRecordMode});
        // Writes larger than the block buffer go past it: the short write comes from the file.
        list.push_back({"stereo24PastTheBuffer", ".wav", s, kFullDiskRecordMode, 20000});
        WaveSpec ixml = s;
        ixml.bext = true, ixml.ixml = true;
        list.push_back({"broadcastWithIXmlBuffered", ".wav", ixml, kFullDiskRecordMode});
        WaveSpec rf64 = s;
        rf64.forceRF64 = true;
        list.push_back({"rf64Plain", ".wav", rf64, kFullDiskPlainMode});
        list.push_back({"wave64Buffered", ".w64", s, kFullDiskRecordMode});
        list.push_back({"wave64PastTheBuffer", ".w64", s, kFullDiskRecordMode, 20000});
        return list;
    }();
    constexpr rlim_t kLimit = 200003;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.nativeOf(std::string(c.name) + c.extension);
        auto file = waveFileAt(path, true);
        applySpec(*file, c.spec);
        const int32 frameSize = c.spec.channels * c.spec.bits / 8;
        const std::string samples = sampleBytes(c.spec, c.frames);
        int64 accepted = 0;
        int64 kept = 0;
        int64 dataOffset = 0;
        bool closed = false;
        {
            FileSizeLimit limit(kLimit);
            ASSERT_TRUE(limit.ok);
            auto* stream = static_cast<AudioFileDataStream*>(file->createDataStream(c.mode));
            ASSERT_NE(stream, nullptr);
            dataOffset = file->getHandler()->getDataOffset();
            int32 written = c.frames;
            while (written == c.frames && accepted < 100000) {
                written = stream->write(c.frames, samples.data());
                if (written > 0) accepted += written;
            }
            EXPECT_TRUE(stream->isDiskFull());
            EXPECT_LT(stream->write(1, samples.data()), 1) << "a full file takes no more frames";
            kept = file->getFrameCount();
            EXPECT_EQ(kept, (int64(kLimit) - dataOffset) / frameSize);
            EXPECT_LE(kept, accepted);
            EXPECT_EQ(folder.sizeOf(std::string(c.name) + c.extension), dataOffset + kept * frameSize)
                << "the partial frame is cut off";
            closed = stream->close();
            stream->release();
        }
        // An iXML document that no longer fits is left out, and the close says so.
        EXPECT_EQ(closed, !c.spec.ixml);
        ExpectedAudio expected{c.spec.channels, int(c.spec.rate), kept, {}};
        expected.rules.dataLast = std::string(c.extension) == ".w64";
        AudioChunkWalk walk;
        EXPECT_TRUE(checkAudioFile(path, expected, walk));
        auto again = waveFileAt(path, false);
        EXPECT_EQ(again->getStatus(), 0);
        EXPECT_EQ(again->getFrameCount(), kept);
        std::string prefix;
        while (int64(prefix.size()) < kept * frameSize) prefix += samples;
        prefix.resize(size_t(kept * frameSize));
        EXPECT_TRUE(readFrames(path) == prefix) << "the file is a clean prefix of what was written";
    }
}

// While a take is written, syncing puts the sizes of every frame so far into the header and
// leaves no padding after them: a copy of the file at that moment (what an interruption leaves)
// reads with all of them.
TEST_F(FullDiskTest, SyncedTakeDeclaresItsFramesOnDisk) {
    struct Case {
        const char* extension;
        int32 mode;
        int32 frames; // a write; 30001 frames pass the block buffer and end inside a block
    };
    for (const Case c : {Case{".wav", kFullDiskPlainMode, 7001}, Case{".wav", kFullDiskRecordMode, 7001},
                         Case{".w64", kFullDiskRecordMode, 7001}, Case{".wav", kFullDiskRecordMode, 30001}}) {
        SCOPED_TRACE(std::string(c.extension) + " mode " + std::to_string(c.mode) + " frames " +
                     std::to_string(c.frames));
        WaveSpec spec;
        spec.channels = 1, spec.bits = 24;
        const std::string path = folder.nativeOf(std::string("take") + std::to_string(c.mode) + "-" +
                                                 std::to_string(c.frames) + c.extension);
        auto file = waveFileAt(path, true);
        applySpec(*file, spec);
        auto* stream = static_cast<AudioFileDataStream*>(file->createDataStream(c.mode));
        ASSERT_NE(stream, nullptr);
        EXPECT_TRUE(stream->syncSizes()) << "nothing written yet";
        const std::string samples = sampleBytes(spec, c.frames);
        ASSERT_EQ(stream->write(c.frames, samples.data()), c.frames);
        ASSERT_TRUE(stream->syncSizes());
        const std::string copyPath = path + ".copy" + c.extension;
        writeNative(copyPath, readNative(path));
        auto copy = waveFileAt(copyPath, false);
        EXPECT_EQ(copy->getFrameCount(), c.frames);
        EXPECT_EQ(int64(readNative(copyPath).size()),
                  file->getHandler()->getDataOffset() + int64(c.frames) * 3);
        EXPECT_TRUE(readFrames(copyPath) == samples);
        // The take goes on after the sync.
        ASSERT_EQ(stream->write(c.frames, samples.data()), c.frames);
        EXPECT_TRUE(stream->close());
        stream->release();
        EXPECT_EQ(waveFileAt(path, false)->getFrameCount(), 2 * c.frames);
    }
}

// The test hook that lowers the RIFF size at which a Wave file switches to RF64 (and which bounds
// one that may not switch), so that the switch and the limit are met with small files.
TEST_F(FullDiskTest, LoweredSwitchPointMovesTheRF64SwitchAndTheLimit) {
    struct Restore {
        ~Restore() {
            setWaveSwitchPointForTesting(0);
            setLargeAudioFilesEnabled(false);
        }
    } restore;
    EXPECT_EQ(waveSwitchPoint(), 0xFFFFFFFFLL);
    setWaveSwitchPointForTesting(64 * 1024);
    setLargeAudioFilesEnabled(false);
    WaveSpec spec;
    spec.channels = 1, spec.bits = 16;
    const std::string path = folder.nativeOf("lowered.wav");
    {
        auto file = waveFileAt(path, true);
        applySpec(*file, spec);
        auto* stream = static_cast<AudioFileDataStream*>(file->createDataStream(kFullDiskPlainMode));
        ASSERT_NE(stream, nullptr);
        // Without permission for large files the file holds what fits below the point.
        EXPECT_EQ(file->getMaxFrameCount(), (64 * 1024 - file->getHandler()->getDataOffset()) / 2);
        setLargeAudioFilesEnabled(true);
        const std::string samples = sampleBytes(spec, 40000);
        ASSERT_EQ(stream->write(40000, samples.data()), 40000);
        ASSERT_TRUE(stream->syncSizes());
        EXPECT_EQ(readNative(path, 4), "RF64") << "the live sizes switched past the lowered point";
        EXPECT_TRUE(stream->close());
        stream->release();
    }
    AudioChunkWalk walk;
    EXPECT_TRUE(checkAudioFile(path, ExpectedAudio{1, 48000, 40000, {}}, walk));
    EXPECT_EQ(readNative(path, 4), "RF64");
    setWaveSwitchPointForTesting(0);
    EXPECT_EQ(waveSwitchPoint(), 0xFFFFFFFFLL);
}

} // namespace
