// A record file's sync in two halves, as the preloader's round over many files makes it, over the
// recorder's plain file stream and over a block buffer: the begin writes the sizes into the
// header and the samples a block buffer holds to the file, so
// that a copy of the file taken then (what an interruption leaves) reads every frame written so
// far with the header telling exactly them; writes between the halves go on where they were, and
// the finish loses none of them. The header's own block rewrites the header pages only: the
// samples around them keep their bytes, also where the header shares a page with them and where
// the file is still shorter than that page.
#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "tests/audio/wave64testing.h"
#include "tests/audio/wavetesting.h"
#include "tests/support/audiofilecheck.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The data stream modes: the recorder's writer (a plain file stream), and the block buffer over
// the file.
constexpr int32 kSyncWriterMode = AudioFile::kWriterOpenMode;
constexpr int32 kSyncBufferedMode = 39;

struct SyncCase {
    const char* name;
    const char* extension;
    WaveSpec spec;
    int32 mode;
    // Frames of each write before the begin, and after it (30001 pass the block buffer directly).
    int32 writeFrames;
    int32 writesBefore;
    int32 writesAfter;
};

WaveSpec syncSpec(int channels, int bits, bool broadcast = false, bool rf64 = false) {
    WaveSpec s;
    s.channels = channels, s.bits = bits;
    s.bext = broadcast, s.ixml = broadcast;
    s.forceRF64 = rf64;
    return s;
}

class RecordFileSyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        useWaveFiles();
        useWave64Files();
        ASSERT_TRUE(folder.ok());
    }
    TempFolder folder{"filesync"};
};

} // namespace

TEST_F(RecordFileSyncTest, ABegunSyncLeavesAFileThatReadsEveryFrameWrittenSoFar) {
    const SyncCase cases[] = {
        {"heldInTheBlock", ".wav", syncSpec(1, 24), kSyncBufferedMode, 1000, 5, 3},
        {"pastTheBlock", ".wav", syncSpec(1, 24), kSyncBufferedMode, 30001, 3, 2},
        {"writerStream", ".wav", syncSpec(1, 24), kSyncWriterMode, 1000, 5, 3},
        // A few frames: the file ends inside the header's page.
        {"shorterThanAPage", ".wav", syncSpec(1, 16), kSyncBufferedMode, 10, 2, 1},
        {"writerShorterThanAPage", ".wav", syncSpec(1, 16), kSyncWriterMode, 10, 2, 1},
        {"broadcastStereo", ".wav", syncSpec(2, 24, true), kSyncWriterMode, 1000, 40, 10},
        {"float", ".wav", syncSpec(1, 32), kSyncWriterMode, 30001, 2, 1},
        {"rf64", ".wav", syncSpec(1, 24, false, true), kSyncBufferedMode, 1000, 40, 10},
        {"writerRf64", ".wav", syncSpec(1, 24, false, true), kSyncWriterMode, 1000, 40, 10},
        {"wave64", ".w64", syncSpec(1, 24), kSyncWriterMode, 30001, 2, 2},
    };
    for (const SyncCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string(c.name) + c.extension;
        const std::string path = folder.nativeOf(name);
        const int32 frameSize = c.spec.channels * c.spec.bits / 8;
        const int64 total = int64(c.writeFrames) * (c.writesBefore + c.writesAfter);
        const std::string samples = sampleBytes(c.spec, total);
        auto file = waveFileAt(path, true);
        applySpec(*file, c.spec);
        auto* stream = static_cast<AudioFileDataStream*>(file->createDataStream(c.mode));
        ASSERT_NE(stream, nullptr);
        int32 writes = 0;
        auto writeSome = [&](int32 count) {
            for (int32 i = 0; i < count; ++i, ++writes)
                ASSERT_EQ(
                    stream->write(c.writeFrames, samples.data() + size_t(writes) * c.writeFrames * frameSize),
                    c.writeFrames);
        };
        writeSome(c.writesBefore);
        const int64 begun = int64(c.writeFrames) * c.writesBefore;
        ASSERT_TRUE(stream->beginSync());
        {
            SCOPED_TRACE("a copy after the begin");
            const std::string copyPath = folder.nativeOf(std::string(c.name) + ".begun" + c.extension);
            writeNative(copyPath, readNative(path));
            EXPECT_EQ(waveFileAt(copyPath, false)->getFrameCount(), begun);
            EXPECT_TRUE(readFrames(copyPath) == samples.substr(0, size_t(begun * frameSize)));
        }
        writeSome(c.writesAfter);
        ASSERT_TRUE(stream->finishSync());
        EXPECT_TRUE(stream->close());
        stream->release();
        ExpectedAudio expected{c.spec.channels, int(c.spec.rate), total, {}};
        expected.rules.dataLast = std::string(c.extension) == ".w64";
        EXPECT_TRUE(checkAudioFile(path, expected));
        EXPECT_EQ(waveFileAt(path, false)->getFrameCount(), total);
        EXPECT_TRUE(readFrames(path) == samples) << "the writes between the halves follow the others";
    }
}

// A take synced on the way ends as the same bytes as one never synced: the header's own block
// leaves no zeros past the samples of a file still shorter than the header's page, also where no
// write follows the last sync before the file is closed. (Broadcast files carry an id of their
// own in each file, so they are left out.)
TEST_F(RecordFileSyncTest, ASyncedFileEndsAsTheSameBytesAsOneNeverSynced) {
    const SyncCase cases[] = {
        {"shorterThanAPage", ".wav", syncSpec(1, 16), kSyncBufferedMode, 10, 2, 0},
        {"writerShorterThanAPage", ".wav", syncSpec(1, 16), kSyncWriterMode, 10, 2, 0},
        {"writerShorterThanAPageWrittenOn", ".wav", syncSpec(1, 16), kSyncWriterMode, 10, 2, 1},
        {"stereoShorterThanAPage", ".wav", syncSpec(2, 24), kSyncWriterMode, 10, 1, 0},
        {"wave64ShorterThanAPage", ".w64", syncSpec(1, 24), kSyncWriterMode, 10, 1, 0},
        {"longerThanAPage", ".wav", syncSpec(1, 24), kSyncWriterMode, 1000, 5, 0},
    };
    for (const SyncCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int32 frameSize = c.spec.channels * c.spec.bits / 8;
        const int64 total = int64(c.writeFrames) * (c.writesBefore + c.writesAfter);
        const std::string samples = sampleBytes(c.spec, total);
        // The same writes into two files, a sync round after the first writes of one of them.
        auto record = [&](const std::string& path, bool synced) {
            auto file = waveFileAt(path, true);
            applySpec(*file, c.spec);
            auto* stream = static_cast<AudioFileDataStream*>(file->createDataStream(c.mode));
            ASSERT_NE(stream, nullptr);
            for (int32 i = 0; i < c.writesBefore + c.writesAfter; ++i) {
                if (synced && i == c.writesBefore) {
                    ASSERT_TRUE(stream->beginSync());
                    ASSERT_TRUE(stream->finishSync());
                }
                ASSERT_EQ(
                    stream->write(c.writeFrames, samples.data() + size_t(i) * c.writeFrames * frameSize),
                    c.writeFrames);
            }
            if (synced && c.writesAfter == 0) {
                ASSERT_TRUE(stream->beginSync());
                ASSERT_TRUE(stream->finishSync());
            }
            EXPECT_TRUE(stream->close());
            stream->release();
        };
        const std::string plain = folder.nativeOf(std::string(c.name) + ".plain" + c.extension);
        const std::string synced = folder.nativeOf(std::string(c.name) + ".synced" + c.extension);
        record(plain, false);
        record(synced, true);
        const std::string plainBytes = readNative(plain);
        const std::string syncedBytes = readNative(synced);
        EXPECT_EQ(syncedBytes.size(), plainBytes.size());
        EXPECT_TRUE(syncedBytes == plainBytes);
        EXPECT_TRUE(readFrames(synced) == samples);
    }
}
