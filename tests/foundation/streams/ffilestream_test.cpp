/*
 * Checks the native file stream and the buffering layers that sit on it: the block-buffered
 * stream, its read-back variant and the small block reader. Most tests open a file in a temporary
 * folder, wrap it, and compare what the wrapper reports with what the wrapped stream or the disk
 * holds. A writing wrapper may put out whole blocks and sets the true length only when it is
 * destroyed, so the tests end the wrapper before they look at the final file. Memory streams
 * replace files where write counts, block sizes or positions are the point.
 */
#include "sequencer/foundation/streams/ffilestream.h"

#include "sequencer/base/containers/cmbuffer.h"
#include "sequencer/base/containers/cmbufferpool.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fwritestall.h"
#include "sequencer/foundation/streams/fblockstreamreader.h"
#include "sequencer/foundation/streams/fbufferedstream.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/streams/uprogressnotifier.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Returns null when the file cannot be opened or created. The cast relies on the native file
// system handing out FFileStream objects.
FFileStream* openFile(FNPath& path, int32 flags, bool create) {
    FStream* stream = create ? nativeFileSystem().createStream(&path, flags, nullptr)
                             : nativeFileSystem().openStream(&path, flags, nullptr);
    return stream ? static_cast<FFileStream*>(stream) : nullptr;
}

// F_GETFD only reads the descriptor's flags, so the check changes nothing, and it fails for a
// number that is not open.
bool descriptorIsOpen(int fd) {
    return fcntl(fd, F_GETFD) != -1;
}

// A memory stream that counts the writes it receives.
class CountingStream : public FMemoryStream {
public:
    // Counts calls, not bytes, which is how a test can tell one large write from several block
    // writes.
    int64 writeRaw(const void* buffer, int64 size) override {
        ++writes;
        return FMemoryStream::writeRaw(buffer, size);
    }
    int32 writes = 0;
};

// Different steps give different data, so swapped or repeated writes show up. Step 3 starts with
// the bytes 1, 4, 7, and values past 255 wrap.
std::string patternOf(size_t size, int step) {
    std::string data(size, 0);
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>(i * step + 1);
    return data;
}

class FileStreamTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(temp.ok()); }
    TempFolder temp;
};

TEST_F(FileStreamTest, readsAtTheEndWithoutAnError) {
    temp.writeFile("data", "0123456789");
    FNPath path = temp.path("data");
    FFileStream* stream = openFile(path, FFileSystem::kRead, false);
    ASSERT_NE(stream, nullptr);
    char buffer[32];
    // A read past the end gives what there is, 10 of 32 bytes, and the next gives 0. Neither
    // counts as an error.
    EXPECT_EQ(stream->readRaw(buffer, 32), 10);
    EXPECT_EQ(stream->readRaw(buffer, 32), 0);
    EXPECT_FALSE(stream->hasError());
    EXPECT_TRUE(stream->isEndOfFile());
    EXPECT_EQ(stream->seek(0, FStreamer::kSeekEnd), 10);
    // From position 10 this would lead to -10, which is refused.
    EXPECT_EQ(stream->seek(-20, FStreamer::kSeekCurrent), -1);
    EXPECT_EQ(stream->getError(), kFileErrorNameTooLong); // EINVAL, as the system reports it
    EXPECT_EQ(stream->getSize(), 10);
    nativeFileSystem().closeStream(stream);
}

TEST_F(FileStreamTest, sizeProbeKeepsThePositionOfAWriteThroughStream) {
    FNPath path = temp.path("wt");
    FFileStream* created = openFile(path, FFileSystem::kWrite, true);
    ASSERT_NE(created, nullptr);
    created->writeRaw("abcdef", 6);
    nativeFileSystem().closeStream(created);
    FFileStream* stream =
        openFile(path, FFileSystem::kRead | FFileSystem::kWrite | FFileSystem::kUnbuffered, false);
    ASSERT_NE(stream, nullptr);
    // Position 2 is neither the start nor the end, so a size probe that moved the position without
    // restoring it would be noticed.
    stream->seek(2, FStreamer::kSeekSet);
    EXPECT_EQ(stream->getSize(), 6);
    EXPECT_EQ(stream->tell(), 2);
    nativeFileSystem().closeStream(stream);
}

TEST_F(FileStreamTest, setSizeReportsItsRealResult) {
    FNPath path = temp.path("sized");
    FFileStream* stream = openFile(path, FFileSystem::kRead | FFileSystem::kWrite, true);
    ASSERT_NE(stream, nullptr);
    stream->writeRaw("0123456789", 10);
    EXPECT_TRUE(stream->setSize(4));
    EXPECT_EQ(stream->getSize(), 4);
    // Shortening the file leaves the position alone, even though it now lies past the end.
    EXPECT_EQ(stream->tell(), 10);
    EXPECT_FALSE(stream->setSize(-1));
    int64 size = 0;
    EXPECT_EQ(stream->getStreamSize(&size), kResultOk);
    EXPECT_EQ(size, 4);
    nativeFileSystem().closeStream(stream);

    // A stream opened for reading only cannot change the file's length.
    FFileStream* reader = openFile(path, FFileSystem::kRead, false);
    ASSERT_NE(reader, nullptr);
    EXPECT_FALSE(reader->setSize(100));
    EXPECT_EQ(reader->setStreamSize(100), kResultFailed);
    EXPECT_NE(reader->getError(true), 0);
    // Asks the file on disk and not the stream: both refused calls must have left it at 4 bytes.
    EXPECT_EQ(temp.sizeOf("sized"), 4);
    nativeFileSystem().closeStream(reader);
}

TEST_F(FileStreamTest, aCloneOwnsItsOwnDescriptor) {
    temp.writeFile("shared", "abcdef");
    FNPath path = temp.path("shared");
    FFileStream* stream = openFile(path, FFileSystem::kRead, false);
    ASSERT_NE(stream, nullptr);
    int original = stream->getHandle();
    FFileStream* copy = static_cast<FFileStream*>(stream->clone());
    ASSERT_NE(copy, nullptr);
    int duplicate = copy->getHandle();
    EXPECT_NE(duplicate, original);
    EXPECT_EQ(copy->getPath(), stream->getPath());

    // Systems give a newly opened file the lowest free descriptor number, so closing the original
    // makes it likely that the next open receives the same number.
    nativeFileSystem().closeStream(stream);
    EXPECT_FALSE(descriptorIsOpen(original));
    // Another file may now get the number the original had; the clone must leave it alone.
    int reused = ::open(temp.nativeOf("shared").c_str(), O_RDONLY);
    char buffer[8];
    copy->seek(0, FStreamer::kSeekSet);
    EXPECT_EQ(copy->readRaw(buffer, 3), 3);
    copy->release();
    EXPECT_FALSE(descriptorIsOpen(duplicate));
    if (reused >= 0) {
        // Fails if releasing the clone closed the original's number in place of its own.
        EXPECT_TRUE(descriptorIsOpen(reused));
        ::close(reused);
    }
}

// The notifier follows reads and absolute seeks, and once its cancel flag is set, reads and writes
// return -1, on the file stream as well as on a buffered stream over it.
TEST_F(FileStreamTest, cancellingNotifierStopsEveryTransfer) {
    temp.writeFile("data", std::string(100, 'x'));
    FNPath path = temp.path("data");
    FFileStream* stream = openFile(path, FFileSystem::kRead | FFileSystem::kWrite, false);
    ASSERT_NE(stream, nullptr);
    std::atomic<bool> cancel{false};
    UProgressNotifier notifier;
    notifier.setCancelFlag(&cancel);
    stream->attach(&notifier, 0);
    char buffer[10];
    EXPECT_EQ(stream->readRaw(buffer, 10), 10);
    EXPECT_EQ(notifier.getValue(), 10);
    stream->seek(50, FStreamer::kSeekSet);
    EXPECT_EQ(notifier.getValue(), 50);
    stream->seek(0, FStreamer::kSeekEnd);
    // The seek to the end went to 100, yet the notifier stays at 50: seeks relative to the end are
    // not reported.
    EXPECT_EQ(notifier.getValue(), 50);
    cancel = true;
    EXPECT_EQ(stream->readRaw(buffer, 10), -1);
    EXPECT_EQ(stream->writeRaw(buffer, 10), -1);

    FBufferedStream buffered(stream, 4096, true);
    buffered.attach(&notifier, 0);
    EXPECT_EQ(buffered.readRaw(buffer, 10), -1);
    EXPECT_EQ(buffered.writeRaw(buffer, 10), -1);
    stream->attach(nullptr, 0);
    buffered.attach(nullptr, 0);
    nativeFileSystem().closeStream(stream);
}

TEST_F(FileStreamTest, tenBytesThroughTheBlockBufferLeaveTenBytes) {
    FNPath path = temp.path("project.bin");
    FFileStream* file = openFile(path, FFileSystem::kRead | FFileSystem::kWrite, true);
    ASSERT_NE(file, nullptr);
    FBufferedStream* buffered = FBufferedStream::create(file, 65536);
    ASSERT_NE(buffered, nullptr);
    ASSERT_TRUE(buffered->isValid());
    EXPECT_EQ(buffered->writeRaw("0123456789", 10), 10);
    buffered->flush();
    // A flush writes the whole block, so for now the file is longer than the 10 bytes written.
    EXPECT_EQ(temp.sizeOf("project.bin"), 65536);
    // Releasing the buffered stream cuts the file back to its true length, so it has to happen
    // while the file is still open.
    buffered->release();
    EXPECT_EQ(temp.sizeOf("project.bin"), 10);
    nativeFileSystem().closeStream(file);
    EXPECT_EQ(temp.readFile("project.bin"), "0123456789");
}

TEST_F(FileStreamTest, bufferedStreamReadsAndRewritesAcrossBlocks) {
    FNPath path = temp.path("blocks");
    FFileStream* file = openFile(path, FFileSystem::kRead | FFileSystem::kWrite, true);
    ASSERT_NE(file, nullptr);
    std::string data;
    for (int i = 0; i < 10000; ++i) data.push_back(static_cast<char>('a' + i % 26));
    {
        FBufferedStream out(file, 1024, true);
        // Order 1 writes the highest byte first, which turns 0x52494646 into the text "RIFF" on
        // disk.
        out.setByteOrder(1);
        EXPECT_EQ(out.writeRaw(data.data(), static_cast<int64>(data.size())), 10000);
        // A write that starts inside the data and runs past its end is readable at once.
        out.seek(9998, FStreamer::kSeekSet);
        EXPECT_EQ(out.writeRaw("XYZW", 4), 4);
        out.seek(9996, FStreamer::kSeekSet);
        char tail[8] = {};
        // The data now ends at 9998 + 4 = 10002, so only 6 of the 8 bytes asked for exist from
        // 9996 on.
        EXPECT_EQ(out.readRaw(tail, 8), 6);
        EXPECT_EQ(std::string(tail, 6), data.substr(9996, 2) + "XYZW");
        EXPECT_TRUE(out.writeInt32(0x52494646));
    }
    // 10002 bytes plus the 4 of the integer. The last block was not left at its full length.
    EXPECT_EQ(temp.sizeOf("blocks"), 10006);
    std::string onDisk = temp.readFile("blocks");
    EXPECT_EQ(onDisk.substr(10002, 4), "RIFF");

    file->seek(0, FStreamer::kSeekSet);
    FBufferedStream in(file, 1024, false);
    // A stream that only reads stops a seek at the end of the data.
    EXPECT_EQ(in.seek(20000, FStreamer::kSeekSet), 10006);
    in.seek(1000, FStreamer::kSeekSet);
    char middle[100];
    EXPECT_EQ(in.readRaw(middle, 100), 100);
    EXPECT_EQ(std::string(middle, 100), data.substr(1000, 100));
    nativeFileSystem().closeStream(file);
}

TEST_F(FileStreamTest, readBackStreamReadsTheBlocksItWrote) {
    FNPath path = temp.path("recording");
    FFileStream* file = openFile(path, FFileSystem::kRead | FFileSystem::kWrite, true);
    ASSERT_NE(file, nullptr);
    std::string data(5000, 0);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
    {
        FBufferedReadBackStream stream(file, 1024, true);
        EXPECT_EQ(stream.writeRaw(data.data(), 5000), 5000);
        // Nothing has been flushed here, so the read has to combine blocks already written with
        // the one still in memory.
        stream.seek(0, FStreamer::kSeekSet);
        std::string back(5000, 0);
        EXPECT_EQ(stream.readRaw(&back[0], 5000), 5000);
        EXPECT_EQ(back, data);
    }
    EXPECT_EQ(temp.sizeOf("recording"), 5000);
    nativeFileSystem().closeStream(file);
}

// A writable read-back stream over a file reads the file's bytes from the block it would write
// before anything was written there.
TEST_F(FileStreamTest, readBackStreamReadsAFileBeforeWritingIt) {
    temp.writeFile("existing", "0123456789");
    FNPath path = temp.path("existing");
    FFileStream* file = openFile(path, FFileSystem::kRead | FFileSystem::kWrite, false);
    ASSERT_NE(file, nullptr);
    {
        FBufferedReadBackStream stream(file, 4096, true);
        // The block is larger than the file, and the 5 bytes must come from the file and not from
        // a block still empty.
        char head[5] = {};
        EXPECT_EQ(stream.readRaw(head, 5), 5);
        EXPECT_EQ(std::string(head, 5), "01234");
    }
    // Reading alone must not mark the block as changed, or the file would have been rewritten or
    // lengthened when the stream ended.
    EXPECT_EQ(temp.readFile("existing"), "0123456789");
    nativeFileSystem().closeStream(file);
}

TEST_F(FileStreamTest, adjustsBlockSizesToTheSector) {
    FFileStream sectored(0);
    sectored.setSectorSize(4096);
    // Sizes go down to a whole number of sectors but never below one: 5000 becomes 4096, and 1000
    // is raised to 4096. A memory stream has no sectors and keeps the size asked for.
    struct Case {
        uint32 asked, given;
    } cases[] = {{65536, 65536}, {1000, 4096}, {5000, 4096}};
    for (const Case& c : cases) EXPECT_EQ(FBufferedStream::adjustBlockSize(&sectored, c.asked), c.given);
    FMemoryStream memory;
    EXPECT_EQ(FBufferedStream::adjustBlockSize(&memory, 1000), 1000u);
    EXPECT_EQ(FBufferedStream::create(nullptr, 1024), nullptr);
}

TEST_F(FileStreamTest, unbufferedReadsFallBackWhereDirectAccessIsRefused) {
    std::string data(10000, 'q');
    temp.writeFile("direct", data);
    FNPath path = temp.path("direct");
    FFileStream* file = openFile(path, FFileSystem::kRead | FFileSystem::kUnbuffered, false);
    ASSERT_NE(file, nullptr);
    EXPECT_GT(file->getSectorSize(), 0u);
    // An unaligned buffer: direct access refuses it and the stream continues through the cache.
    std::string back(10001, 0);
    // Starting one byte into the string makes the address odd, which no sector alignment allows.
    EXPECT_EQ(file->readRaw(&back[1], 10000), 10000);
    EXPECT_EQ(back.substr(1), data);
    EXPECT_FALSE(file->hasError());
    nativeFileSystem().closeStream(file);
}

TEST(FBlockStreamReader, servesSmallReadsAndSeeksInsideItsWindow) {
    FMemoryStream* source = new FMemoryStream;
    std::string data;
    // 251 does not divide 512, so the same place in two neighbouring blocks holds different bytes,
    // and a read from the wrong block is noticed.
    for (int i = 0; i < 3000; ++i) data.push_back(static_cast<char>(i % 251));
    source->writeRaw(data.data(), 3000);
    source->rewind();
    FBlockStreamReader reader(source, 512);
    char small[10];
    EXPECT_EQ(reader.readRaw(small, 10), 10);
    // A read of 10 bytes fetches a full block, which is why the source stands at 512 and not at
    // 10.
    EXPECT_EQ(source->tell(), 512);
    EXPECT_EQ(reader.seek(2, FStreamer::kSeekSet), 2);
    // The seek stayed inside the block already fetched, so the source was not touched.
    EXPECT_EQ(source->tell(), 512);
    EXPECT_EQ(reader.readRaw(small, 4), 4);
    EXPECT_EQ(std::string(small, 4), data.substr(2, 4));
    // Seeking from the end is not supported here, and the refused call leaves the position at 6.
    EXPECT_EQ(reader.seek(0, FStreamer::kSeekEnd), -1);
    EXPECT_EQ(reader.tell(), 6);
    std::string big(2000, 0);
    EXPECT_EQ(reader.readRaw(&big[0], 2000), 2000);
    EXPECT_EQ(big, data.substr(6, 2000));
    EXPECT_EQ(reader.seek(2900, FStreamer::kSeekSet), 2900);
    // Only 100 bytes lie between 2900 and the end at 3000.
    EXPECT_EQ(reader.readRaw(&big[0], 2000), 100);
    // The reader takes no writes and reports 0 bytes written.
    EXPECT_EQ(reader.writeRaw("x", 1), 0);
    source->release();
}

TEST(FBlockStreamReader, backwardSeekAfterDirectBlockReadReadsTheSource) {
    // A read that goes straight from the source past the window leaves no window behind it.
    struct Case {
        const char* name;
        std::vector<int32> reads;
        int64 seekTo;
        char expected;
    };
    // With blocks of 16, the read of 4 fetches bytes 0 to 15. The following 28 take 12 from there
    // and 16 straight from the source, which then stands at 32. Byte 24 was in that direct part: a
    // reader that still counted its old window back from 32 would answer 8. After 4 and 40 a new
    // window covers 32 to 47, so 46 and 40 lie inside it.
    const Case cases[] = {
        {"direct block after the window", {4, 28}, 24, 24},
        {"direct blocks and a window after them", {4, 40}, 46, 46},
        {"backward inside the last window", {4, 40}, 40, 40},
        {"direct blocks only", {32}, 8, 8},
    };
    for (const Case& c : cases) {
        auto* source = new FMemoryStream;
        // Each byte equals its own position, so the value read names the place it came from.
        for (int i = 0; i < 100; ++i) source->writeUChar8(static_cast<uint8>(i));
        source->rewind();
        {
            FBlockStreamReader reader(source, 16);
            std::string scratch(64, 0);
            for (int32 n : c.reads) EXPECT_EQ(reader.readRaw(&scratch[0], n), n) << c.name;
            EXPECT_EQ(reader.seek(c.seekTo, FStreamer::kSeekSet), c.seekTo) << c.name;
            // -1 does not occur in the source, so a read that stored nothing cannot look right by
            // chance.
            char one = -1;
            EXPECT_EQ(reader.readRaw(&one, 1), 1) << c.name;
            EXPECT_EQ(one, c.expected) << c.name;
        }
        source->release();
    }
}

TEST_F(FileStreamTest, blockSizeGrowsToTheNextMultipleOfTheGrowStep) {
    struct Case {
        // Growing rounds up, unlike adjustBlockSize, which rounds down for sectors: 5000 becomes
        // 8192 here and 4096 there.
        uint32 asked, given;
    } cases[] = {{1000, 4096}, {4096, 4096}, {5000, 8192}, {65536, 65536}};
    for (const Case& c : cases) {
        auto* memory = new FMemoryStream;
        {
            FBufferedStream buffered(memory, c.asked, true);
            EXPECT_EQ(buffered.getBlockSize(), c.given) << c.asked;
            EXPECT_EQ(buffered.writeRaw("0123456789", 10), 10);
            buffered.flush();
            // The flushed length shows that the larger size is really used for writing and not
            // merely reported.
            EXPECT_EQ(memory->getSize(), int64(c.given)) << c.asked;
        }
        memory->release();
    }
}

TEST_F(FileStreamTest, pooledBlockMemoryComesFromThePoolAndGoesBack) {
    CmBufferPool pool;
    // The pool takes the buffer over. It is the only spare one, so each later count tells who
    // holds it.
    pool.giveBuffer(new CmBuffer(16384));
    FNPath path = temp.path("pooled.bin");
    FFileStream* file = openFile(path, FFileSystem::kRead | FFileSystem::kWrite, true);
    ASSERT_NE(file, nullptr);
    {
        // The pool's spare block is large enough: it becomes the block, whatever its size.
        FBufferedStream buffered(file, 10240, true, &pool);
        EXPECT_EQ(buffered.getPool(), &pool);
        // Neither the 10240 asked for nor that size rounded up to 12288, but the full size of the
        // buffer taken.
        EXPECT_EQ(buffered.getBlockSize(), 16384u);
        EXPECT_EQ(pool.countPooled(), 0);
        EXPECT_EQ(buffered.writeRaw("abc", 3), 3);
    }
    EXPECT_EQ(pool.countPooled(), 1);
    // Even with the larger block, the file ends at the 3 bytes written.
    EXPECT_EQ(temp.readFile("pooled.bin"), "abc");
    {
        // The read-back stream's block takes the spare block again; its second block of the same
        // size comes from the heap.
        FBufferedReadBackStream readBack(file, 4096, true, &pool);
        EXPECT_EQ(readBack.getBlockSize(), 16384u);
        EXPECT_EQ(pool.countPooled(), 0);
        EXPECT_EQ(readBack.writeRaw("xyz", 3), 3);
    }
    EXPECT_EQ(pool.countPooled(), 2) << "both blocks went back";
    {
        // No spare block is large enough: exactly the size asked for.
        FBufferedStream reading(file, 20000, false, &pool);
        // Also not rounded up to the 20480 that a step of 4096 would give.
        EXPECT_EQ(reading.getBlockSize(), 20000u);
        // Both spare buffers of 16384 bytes are too small and stay in the pool. The new one joins
        // them when the stream ends, which makes 3.
        EXPECT_EQ(pool.countPooled(), 2);
    }
    EXPECT_EQ(pool.countPooled(), 3);
    nativeFileSystem().closeStream(file);
}

// A seek tells the notifier the new position when it moved more than the granularity from the
// notifier's own, both taken as 32-bit values (the notifier counts in 32 bits). Positions past
// 2 GiB, as audio files have, compare without overflow.
TEST(FBufferedStreamProgress, seekMovesTheNotifierByThirtyTwoBitDistance) {
    constexpr int32 kGranularity = 10000;
    // As a 32-bit value 5000000000 is 705032704 and 3000000000 is -1294967296. From 2147483000 to
    // 2147484296 is only 1296 bytes, but the target reads as -2147483000, so the distance counts
    // as huge and the notifier moves. In the last case the target reads as -2147482900, only 100
    // away, and the notifier stays.
    struct Case {
        const char* name;
        int32 notifierAt;
        int64 target;
        int32 expected;
    } cases[] = {
        {"withinTheGranularity", 100, 5000, 100},
        {"pastTheGranularity", 100, 20000, 20000},
        {"backwards", 50000, 100, 100},
        {"fromBelowToPastFourGiB", 2000000000, 5000000000LL, int32(uint32(5000000000LL))},
        {"aboveTwoGiBAsNegative32BitValue", 2000000000, 3000000000LL, int32(uint32(3000000000LL))},
        {"acrossTheSignOfTheNotifiersCount", 2147483000, 2147484296LL, -2147483000},
        {"bothNegativeAsThirtyTwoBitValues", -2147483000, 2147484396LL, -2147483000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* wrapped = new FMemoryStream;
        {
            FBufferedStream buffered(wrapped, 4096, true);
            UProgressNotifier notifier;
            buffered.attach(&notifier, kGranularity);
            // Set after attaching, so that the seek starts from exactly this value.
            notifier.setValue(c.notifierAt);
            // A writable stream accepts a position far past its end, so no gigabytes of data are
            // needed.
            EXPECT_EQ(buffered.seek(c.target, FStreamer::kSeekSet), c.target);
            EXPECT_EQ(notifier.getValue(), c.expected);
            // The notifier is declared after the stream and so destroyed before it. Without this
            // the stream would be left with a pointer to a dead object.
            buffered.attach(nullptr, 0);
        }
        wrapped->release();
    }
}

// A write larger than the block reaches the wrapped stream as one write, not block by block; a
// changed block is filled to its end and written first, and a write of at most a block stays in
// the block. What the wrapped stream holds is what was written, also where a small write lands
// in a block whose start came past the buffer.
TEST_F(FileStreamTest, largeWritesGoPastTheBlockInOneWrite) {
    constexpr int64 kBlock = 4096;
    // In smallThenLarge the 10 bytes and the first 4086 of the large write fill the block, which
    // is write one; the other 16394 bytes go out as write two. In smallInsideAPassedBlock the
    // first 4097 bytes pass, the next 100 enter the block at 4096, and the last write completes
    // that block with 3995 bytes and keeps its remaining 102 in memory, which again makes two.
    struct Case {
        const char* name;
        std::vector<int64> writes; // sizes, in order
        int32 wrappedWrites;       // before the buffered stream is flushed
    } cases[] = {
        {"twoLargeWrites", {3 * kBlock + 5, 3 * kBlock + 5}, 2},
        {"smallThenLarge", {10, 5 * kBlock}, 2},
        {"lessThanABlockStaysInTheBlock", {kBlock - 1}, 0},
        {"oneWholeBlockIsOneBlockWrite", {kBlock}, 1},
        {"smallInsideAPassedBlock", {kBlock + 1, 100, kBlock + 1}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* wrapped = new CountingStream;
        std::string expected;
        {
            FBufferedStream buffered(wrapped, kBlock, true);
            for (size_t i = 0; i < c.writes.size(); ++i) {
                // The step changes with each write, so data that landed in another write's place
                // would not match.
                const std::string data = patternOf(size_t(c.writes[i]), int(i) + 3);
                EXPECT_EQ(buffered.writeRaw(data.data(), c.writes[i]), c.writes[i]);
                expected += data;
            }
            // Has to be checked inside this block, because ending the buffered stream can add one
            // more write.
            EXPECT_EQ(wrapped->writes, c.wrappedWrites);
            EXPECT_EQ(buffered.tell(), int64(expected.size()));
            EXPECT_EQ(buffered.getEnd(), int64(expected.size()));
        }
        // At least this long: a block may be written whole, past the end of the data.
        ASSERT_GE(wrapped->getSize(), int64(expected.size()));
        // Compared as a bool so that a failure does not print thousands of raw bytes.
        EXPECT_TRUE(std::string(static_cast<const char*>(wrapped->getData()), expected.size()) == expected);
        wrapped->release();
    }
}

// Over a file the write past the block is a positioned write of the file stream: it meets the
// native file system's write stall, leaves the file position alone, and the file ends with the
// data once the buffered stream is gone.
TEST_F(FileStreamTest, writePastTheBlockIsAFileWriteThatStalls) {
    temp.makeFolder("stalled");
    FNPath path = temp.path("stalled/take.raw");
    FFileStream* file = openFile(path, FFileSystem::kRead | FFileSystem::kWrite, true);
    ASSERT_NE(file, nullptr);
    // 196615 bytes, more than three blocks, so the write passes the block and reaches the file
    // stream directly.
    const std::string data = patternOf(3 * 65536 + 7, 5);
    {
        FBufferedStream buffered(file, 65536, true);
        armWriteStall(temp.path("stalled", FPath::kFolder));
        // Taken before the thread starts, so that only its own write can raise the count.
        const int32 before = countStalledWrites();
        std::atomic<bool> written{false};
        // The write blocks until the stall is released, so it needs a thread of its own while the
        // test watches it.
        std::thread writer([&] {
            EXPECT_EQ(buffered.writeRaw(data.data(), int64(data.size())), int64(data.size()));
            written = true;
        });
        // Not an ASSERT: leaving the test here would destroy a thread that was never joined, which
        // ends the whole program.
        EXPECT_TRUE(waitFor([&] { return countStalledWrites() > before; }));
        EXPECT_FALSE(written.load());
        // Must come before the join, which would otherwise wait forever for the stalled write.
        releaseWriteStall();
        writer.join();
        EXPECT_EQ(file->tell(), 0) << "a positioned write moves no file position";
        // These 4 bytes stay in the block and reach the file when the stream ends. They must land
        // right behind the large write, although the file's own position never moved.
        EXPECT_EQ(buffered.writeRaw("tail", 4), 4);
    }
    EXPECT_EQ(temp.readFile("stalled/take.raw"), data + "tail");
    nativeFileSystem().closeStream(file);
}

} // namespace
