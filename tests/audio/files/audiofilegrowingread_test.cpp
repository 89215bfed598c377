// A record file read while it is written: the loaders read up to the frame count the disk writer
// moves on meanwhile, on their own thread. What they read must be the samples written, never
// more than the count says, and the count seen by them must only grow.
#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "tests/audio/wavetesting.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Plain writes (the samples reach the file at once) and shared reading.
constexpr int32 kGrowingReadPlainMode = 3;
constexpr int32 kReadMode = 5;

} // namespace

TEST(GrowingRecordFile, ReaderOnAnotherThreadReadsOnlyWrittenFrames) {
    useWaveFiles();
    TempFolder folder{"growingread"};
    ASSERT_TRUE(folder.ok());
    WaveSpec spec;
    spec.channels = 1, spec.bits = 24;
    constexpr int32 kWrite = 500;
    constexpr int32 kWrites = 200;
    constexpr int64 kTotal = int64(kWrite) * kWrites;
    const int32 frameSize = 3;
    const std::string samples = sampleBytes(spec, kTotal);
    auto file = waveFileAt(folder.nativeOf("growing.wav"), true);
    applySpec(*file, spec);
    AudioStreamHandle* writer = file->createDataStream(kGrowingReadPlainMode);
    ASSERT_NE(writer, nullptr);
    AudioStreamHandle* reader = file->openDataStream(kReadMode);
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(reader->seek(0), 0);

    std::atomic<bool> failed{false};
    std::thread writing([&] {
        for (int32 i = 0; i < kWrites && !failed; ++i)
            if (writer->write(kWrite, samples.data() + size_t(i) * kWrite * frameSize) != kWrite)
                failed = true;
    });
    // The reader follows the writer up to the end; a wait on the count, never on the clock.
    std::string read;
    std::string chunk(size_t(kWrite) * frameSize, '\0');
    int64 lastCount = 0;
    while (int64(read.size()) < kTotal * frameSize && !failed) {
        const int64 count = file->getFrameCount();
        EXPECT_GE(count, lastCount) << "the count only grows";
        EXPECT_LE(count, kTotal);
        lastCount = count;
        const int32 got = reader->read(kWrite, chunk.data());
        if (got < 0) {
            failed = true;
            break;
        }
        if (got == 0) {
            std::this_thread::yield();
            continue;
        }
        EXPECT_LE(int64(read.size()) / frameSize + got, kTotal) << "no frame beyond the count";
        read.append(chunk.data(), size_t(got) * frameSize);
    }
    writing.join();
    EXPECT_FALSE(failed);
    EXPECT_TRUE(read == samples) << "the reader read the samples written, in order";
    EXPECT_EQ(file->getFrameCount(), kTotal);
    reader->close();
    reader->release();
    EXPECT_TRUE(writer->close());
    writer->release();
}
