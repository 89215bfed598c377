/*
 * Runs copyFileBetween without a disk, with one in-memory file system standing on both sides of
 * the copy. The paths are recognised by pointer, so a test must register the very objects it
 * passes. The size reported for the source is set apart from its bytes, which lets a small buffer
 * pose as a huge file. What the copy writes stays readable through an extra reference that the
 * test has to release.
 */
#include "sequencer/foundation/files/ffilesystem.h"

#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/streams/uprogressnotifier.h"

#include "tests/support/tempfolder.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Serves one source of a claimed size from memory and collects what is written.
class MemoryFileSystem : public FFileSystem {
public:
    bool fileExists(FPath* path) override {
        return path == source || (path == destination && destinationExists);
    }
    // The claimed size need not match content; it feeds the progress range while the stream
    // decides how many bytes arrive.
    int64 getFileSize(FPath* path) override { return path == source ? claimedSize : 0; }
    FStream* openStream(FPath* path, int32, int32*) override {
        if (path != source) return nullptr;
        FMemoryStream* stream = new FMemoryStream;
        stream->writeRaw(content.data(), static_cast<int64>(content.size()));
        // Writing leaves the position at the end, and without the rewind the copy would read
        // nothing.
        stream->rewind();
        return stream;
    }
    FStream* createStream(FPath* path, int32, int32*) override {
        if (path != destination) return nullptr;
        written = new FMemoryStream;
        // closeStream drops one reference when the copy ends. This second one keeps the written
        // bytes alive for the checks.
        written->addRef();
        return written;
    }
    bool closeStream(FStream* stream) override {
        stream->release();
        return true;
    }
    bool deleteFile(FPath* path) override {
        deleted = path == destination;
        return deleted;
    }

    FPath* source = nullptr;
    FPath* destination = nullptr;
    bool destinationExists = false;
    int64 claimedSize = 0;
    std::string content;
    FMemoryStream* written = nullptr;
    bool deleted = false;
};

class RangeRecorder : public UProgressNotifier {
public:
    void setMax(int32 value) override {
        UProgressNotifier::setMax(value);
        // Counts how often a range is set, so a copy that restarted its progress would show up as
        // more than one.
        ranges++;
    }
    int32 ranges = 0;
};

TEST(FFileSystemCopy, scalesProgressOfHugeFilesInto31Bits) {
    FNPath source(u"\\in", FPath::kFile), destination(u"\\out", FPath::kFile);
    MemoryFileSystem system;
    system.source = &source;
    system.destination = &destination;
    system.claimedSize = 3221225472LL;
    system.content = std::string(200000, 'c');
    RangeRecorder progress;
    FPath* result =
        FFileSystem::copyFileBetween(system, &source, system, &destination, &progress, false, nullptr);
    EXPECT_EQ(result, &destination);
    // 3221225472 does not fit a signed 32-bit value, so the range is halved to 1610612736. The
    // position is halved with it: 200000 bytes copied are reported as 100000.
    EXPECT_EQ(progress.getMaximum(), 1610612736);
    EXPECT_EQ(progress.getValue(), 100000);
    EXPECT_EQ(progress.ranges, 1);
    EXPECT_EQ(utf8(progress.getText()), "Copying File: in");
    ASSERT_NE(system.written, nullptr);
    EXPECT_EQ(system.written->getSize(), 200000);
    system.written->release();
}

TEST(FFileSystemCopy, refusesAnExistingDestinationUnlessOverwriting) {
    FNPath source(u"\\in", FPath::kFile), destination(u"\\out", FPath::kFile);
    MemoryFileSystem system;
    system.source = &source;
    system.destination = &destination;
    system.destinationExists = true;
    system.content = "abc";
    EXPECT_EQ(FFileSystem::copyFileBetween(system, &source, system, &destination, nullptr, false, nullptr),
              nullptr);
    // The refusal comes before createStream is called, so an existing destination is not even
    // opened.
    EXPECT_EQ(system.written, nullptr);
    EXPECT_EQ(FFileSystem::copyFileBetween(system, &source, system, &destination, nullptr, true, nullptr),
              &destination);
    ASSERT_NE(system.written, nullptr);
    // claimedSize is still 0 here, yet 3 bytes arrive: the copy reads until the stream ends.
    EXPECT_EQ(system.written->getSize(), 3);
    system.written->release();
}

} // namespace
