// The Wave64 reader and the header repair over damaged Wave64 files: seeded byte flips and size
// edits of a file written here (loops, "bext", iXML in its reserve) and of a hand-made file with
// a six-entry marker chunk and metadata after "data". Every mutant opens as unreadable or with no
// more frames and loops than its bytes hold, is not written by opening, reads every frame, and
// after the repair has its riff size at its length and opens again with the same format.
#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/audio/files/wave/wave64filehandler.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/model/media/pattributes.h"
#include "tests/audio/wave64testing.h"
#include "tests/audio/wavetesting.h"
#include "tests/support/mutation.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <vector>

using namespace AudioFileAttributes;

namespace {

// A file's bytes together with the places in them where a size or count is stored, which the
// mutation helper edits on purpose.
struct Wave64Fixture {
    std::string bytes;
    std::vector<SizeField> sizes;
};

// The riff size, every chunk's size and the marker count as size fields.
std::vector<SizeField> wave64SizeFieldsOf(const std::string& bytes) {
    // The file starts with a 16-byte GUID and the 8-byte riff size, followed by another 16-byte
    // GUID, so the first chunk is at 40.
    std::vector<SizeField> fields = {{16, 8, false}};
    for (size_t at = 40; at + 24 <= bytes.size();) {
        fields.push_back({at + 16, 8, false});
        // The marker count is the first field after the chunk's 24-byte header of GUID and size.
        if (bytes.compare(at, 16, guidText(Wave64FileHandler::kMarker)) == 0)
            fields.push_back({at + 24, 4, false});
        const uint64_t size = le64At(bytes, at + 16);
        // A Wave64 chunk size includes its own 24-byte header. A smaller value cannot be right,
        // and a size of 0 would keep the walk at the same chunk for ever.
        if (size < 24) break;
        // Chunks start at multiples of 8. A chunk at 40 with 402 data bytes has size 426 and ends
        // at 466, so the next one starts at 472.
        at = (at + size + 7) / 8 * 8;
    }
    return fields;
}

Wave64Fixture written(TempFolder& folder) {
    const std::string path = folder.nativeOf("fixture.w64");
    auto file = waveFileAt(path, true);
    file->getFile()->setFileType(*WaveFileHandler::getWaveFileType(WaveFileHandler::kBroadcastWaveFile));
    file->setChannelCount(2);
    file->setSampleSize(24);
    file->setSampleRate(48000);
    IMediaAttributes& set = file->getAttributeSet();
    // The chunk switches and the description are set before the data stream is created.
    set.setAttribute(kChunkBroadast, FTaggedValue(int64(1)), kFlagsChunkSwitch);
    set.setAttribute(kChunkIXML, FTaggedValue(int64(1)), kFlagsChunkSwitch);
    file->setTextAttribute(kAudioBWFDescription, "mutation fixture", false);
    AudioStreamHandle* stream = file->createDataStream(3);
    EXPECT_NE(stream, nullptr);
    Wave64Fixture fixture;
    // An empty fixture makes the test stop at its check for empty bytes.
    if (!stream) return fixture;
    file->addLoop(10, 90);
    std::string samples;
    // Two channels of 24 bits make 6 bytes a frame, so 160 frames are 960 bytes. The loop from 10
    // to 90 lies within them.
    for (int i = 0; i < 160 * 6; i++) samples.push_back(char(i * 29));
    EXPECT_EQ(stream->write(160, samples.data()), 160);
    EXPECT_TRUE(stream->close());
    stream->release();
    // The bytes are taken from the disk only after the stream has been closed.
    fixture.bytes = readNative(path);
    fixture.sizes = wave64SizeFieldsOf(fixture.bytes);
    return fixture;
}

Wave64Fixture handMade() {
    std::string markers = le(6, 4);
    // Each entry has four 8-byte fields, 32 bytes in all. The second field runs from 0 to 40 in
    // steps of 8, and the third is 4 except in entry 3, where every bit is set to give the reader
    // an extreme value.
    for (int i = 0; i < 6; i++)
        markers += le(i, 8) + le(8 * i, 8) + le(i == 3 ? uint64_t(-1) : 4, 8) + le(0, 8);
    const std::string format = le(1, 2) + le(2, 2) + le(44100, 4) + le(44100 * 4, 4) + le(4, 2) + le(16, 2);
    std::string samples;
    // 402 bytes are 100 frames of 4 bytes and 2 bytes over, so the data ends inside a frame and
    // the chunk ends off the 8-byte grid.
    for (int i = 0; i < 402; i++) samples.push_back(char(i * 13));
    const std::string body = w64Chunk(Wave64FileHandler::kFormat, format) +
                             w64Chunk(Wave64FileHandler::kMarker, markers) +
                             w64Chunk(Wave64FileHandler::kData, samples) +
                             w64Chunk(Wave64FileHandler::kIXml, "<BWFXML><NOTE>after</NOTE></BWFXML>") +
                             w64Chunk(Wave64FileHandler::kBext, std::string(602, 'b'));
    Wave64Fixture fixture;
    fixture.bytes = w64File(body);
    fixture.sizes = wave64SizeFieldsOf(fixture.bytes);
    return fixture;
}

// Reads every frame; the frames and loops claimed must fit in the file's bytes.
::testing::AssertionResult readsWithinItsBytes(AudioFile& file, int64 length) {
    const int64 frames = file.getFrameCount();
    const int64 frameSize = file.getFrameSize();
    // The frame size has to be positive before the next check divides by it.
    if (frames < 0 || frameSize <= 0) return ::testing::AssertionFailure() << "frames " << frames;
    // Dividing the room left avoids multiplying a damaged, huge frame count, which could overflow.
    // In a file of 1000 bytes with its data at 200 and frames of 4 bytes, up to 200 frames are
    // accepted.
    if (frames > (length - file.getHandler()->getDataOffset()) / frameSize)
        return ::testing::AssertionFailure() << frames << " frames claimed in " << length << " bytes";
    if (int64(file.getLoopCount()) * Wave64FileHandler::kMarkerEntrySize > length)
        return ::testing::AssertionFailure() << file.getLoopCount() << " loops in " << length << " bytes";
    AudioStreamHandle* stream = file.openDataStream(5);
    if (!stream) return ::testing::AssertionFailure() << "no data stream";
    std::vector<char> buffer(size_t(frameSize) * 128);
    int64 total = 0;
    // If the seek fails, the total stays 0, and a file that claims frames then fails the
    // comparison below.
    if (stream->seek(0) == 0)
        for (int32 got; (got = stream->read(128, buffer.data())) > 0;) total += got;
    stream->close();
    stream->release();
    if (total != frames)
        return ::testing::AssertionFailure() << "read " << total << " of " << frames << " frames";
    return ::testing::AssertionSuccess();
}

class Wave64FileMutation : public ::testing::TestWithParam<int> {
protected:
    // Runs before each test body. A failed ASSERT here keeps the body from running without a
    // folder.
    void SetUp() override {
        useWave64Files();
        ASSERT_TRUE(folder.ok());
    }
    TempFolder folder{"wave64mutation"};
};

} // namespace

TEST_P(Wave64FileMutation, opensWithTheFramesPresentAndRepairsToTheSameFormat) {
    const Wave64Fixture fixture = GetParam() == 0 ? written(folder) : handMade();
    ASSERT_FALSE(fixture.bytes.empty());
    MutationPlan plan;
    plan.seed = uint32_t(64 + GetParam());
    plan.mutants = 1500;
    const std::string path = folder.nativeOf("mutant.w64");
    // The callback returns false as soon as the test has recorded a failure. All mutants share one
    // path, so each overwrites the file left by the one before.
    forEachMutant(fixture.bytes, fixture.sizes, plan, [&](const Mutant& mutant) {
        SCOPED_TRACE(mutant.description);
        writeNative(path, mutant.bytes);
        auto file = waveFileAt(path, false);
        const int32 status = file->getStatus();
        // Compared before anything is saved, so a difference can only come from opening the file.
        EXPECT_TRUE(readNative(path) == mutant.bytes) << "opening wrote the file";
        // An unreadable mutant ends here: it has no format to keep and is not repaired.
        if (status != 0) {
            EXPECT_TRUE(status == 2 || status == 4) << status;
            return !HasFailure();
        }
        EXPECT_TRUE(readsWithinItsBytes(*file, int64(mutant.bytes.size())));
        // Noted before the save, because the object is dropped before the repaired file is opened
        // again.
        const int32 channels = file->getChannelCount();
        const int32 sampleSize = file->getSampleSize();
        file->setIntAttribute(kChunkIXML, 1, false);
        file->saveChanges(true);
        file = nullptr;
        const std::string repaired = readNative(path);
        // The Wave64 riff size counts the whole file including its own header, so it must equal
        // the length exactly.
        EXPECT_EQ(le64At(repaired, 16), repaired.size());
        auto again = waveFileAt(path, false);
        EXPECT_EQ(again->getStatus(), 0);
        EXPECT_EQ(again->getChannelCount(), channels);
        EXPECT_EQ(again->getSampleSize(), sampleSize);
        // The frame count is checked against the repaired length and not against the count before
        // the repair.
        EXPECT_TRUE(readsWithinItsBytes(*again, int64(repaired.size())));
        return !HasFailure();
    });
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Wave64FileMutation, ::testing::Values(0, 1));
