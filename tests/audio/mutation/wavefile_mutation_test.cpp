// The Wave reader and the header repair over damaged Wave files: seeded byte flips and size edits
// of a Broadcast Wave file with iXML written here and of a hand-made RF64 file with loop and slice
// chunks. Every mutant opens as unreadable or with no more frames than its bytes hold, reads every
// frame, and after the repair opens again with the same format and frames it reported.
#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/model/media/pattributes.h"
#include "tests/audio/wavetesting.h"
#include "tests/support/mutation.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <vector>

using namespace AudioFileAttributes;

namespace {

// Bytes of a Wave file and the offsets of the sizes in them, as used by the mutation helper.
struct WaveFixture {
    std::string bytes;
    std::vector<SizeField> sizes;
};

// The size fields of every chunk of a RIFF file, found by walking it padded.
std::vector<SizeField> waveSizeFieldsOf(const std::string& bytes) {
    std::vector<SizeField> fields{{4, 4, false}};
    // The first chunk follows "RIFF" or "RF64", the 4-byte size and "WAVE", 12 bytes in all.
    size_t position = 12;
    while (position + 8 <= bytes.size()) {
        fields.push_back({position + 4, 4, false});
        uint64_t size = 0;
        // The bytes are little-endian. The cast to uint8_t keeps a byte of 0x80 or more from being
        // sign-extended over the higher bits.
        for (int i = 0; i < 4; i++) size |= uint64_t(uint8_t(bytes[position + 4 + i])) << (8 * i);
        if (std::string(bytes, position, 4) == "ds64") {
            // Covers the 28 fixed bytes of the ds64 data as seven 4-byte fields at 8 to 32 from
            // the chunk's start. Its 64-bit sizes are thus edited by halves, low and high apart.
            for (size_t at = 8; at + 4 <= 36 && position + at + 4 <= bytes.size(); at += 4)
                fields.push_back({position + at, 4, false});
        }
        // The size leaves out the 8-byte header, and an odd size is followed by one pad byte: 35
        // data bytes advance the walk by 44. A data size of 0xFFFFFFFF, as in the RF64 fixture,
        // carries the position past the end and stops the walk, so chunks after it add no fields.
        position += 8 + size + (size & 1);
    }
    return fields;
}

WaveFixture writtenFixture(const TempFolder& folder) {
    const std::string path = folder.nativeOf("fixture.wav");
    auto file = waveFileAt(path, true);
    file->setChannelCount(2);
    file->setSampleSize(24);
    file->setSampleRate(48000);
    file->getAttributeSet().setAttribute(kChunkBroadast, FTaggedValue(int64(1)), kFlagsChunkSwitch);
    file->getAttributeSet().setAttribute(kChunkIXML, FTaggedValue(int64(1)), kFlagsChunkSwitch);
    file->getAttributeSet().setAttribute(kAudioBWFDescription, FTaggedValue(u"Scene 4 take 2"), kFlagsNone);
    AudioStreamHandle* stream = file->createDataStream(3);
    // 301 frames of two 24-bit channels, 1806 bytes.
    std::string samples(6 * 301, '\0');
    for (size_t i = 0; i < samples.size(); i++) samples[i] = char(i * 7);
    if (stream) {
        stream->write(301, samples.data());
        stream->close();
        stream->release();
    }
    WaveFixture fixture;
    // Read back after the stream is closed. If no stream could be made, whatever the file holds is
    // returned, and the test checks its length before using it.
    fixture.bytes = readNative(path);
    fixture.sizes = waveSizeFieldsOf(fixture.bytes);
    return fixture;
}

WaveFixture handMadeFixture() {
    // 200 frames of 4 bytes, 800 bytes in all.
    const std::string samples(4 * 200, '\x5A');
    // The header is 28 bytes: the two numbers and 20 zero bytes. Two slices of eight 4-byte fields
    // follow, at positions 0 and 100, so the chunk data is 92 bytes long.
    std::string strc = le(28, 4) + le(2, 4) + std::string(20, '\0');
    for (uint32_t position : {0u, 100u})
        strc += le(2, 4) + le(0, 4) + le(position, 4) + le(0, 4) + le(1, 4) + le(0, 4) + le(0, 4) + le(0, 4);
    // The 32-bit size of "data" holds 0xFFFFFFFF, which in RF64 sends the reader to ds64 for the
    // real one. There the data size is 800 and the frame count 200, and a table of one entry
    // repeats the 800 for "data". The chunk lists its sizes before the data they describe.
    const std::string body =
        riffChunk("ds64",
                  le(0, 8) + le(samples.size(), 8) + le(200, 8) + le(1, 4) + "data" + le(samples.size(), 8)) +
        riffChunk("fmt ", le(1, 2) + le(2, 2) + le(44100, 4) + le(176400, 4) + le(4, 2) + le(16, 2)) +
        riffChunk("acid",
                  le(2, 4) + le(60, 4) + le(0, 4) + le(8, 4) + le(4, 2) + le(4, 2) + le(0x42F00000, 4)) +
        riffChunk("strc", strc) + "data" + le(0xFFFFFFFF, 4) + samples +
        riffChunk("iXML", "<BWFXML><PROJECT>P</PROJECT></BWFXML>");
    WaveFixture fixture;
    // The 32-bit riff size is 0xFFFFFFFF as well, the RF64 sign that the 64-bit field in ds64
    // applies.
    fixture.bytes = "RF64" + le(0xFFFFFFFF, 4) + "WAVE" + body;
    fixture.sizes = waveSizeFieldsOf(fixture.bytes);
    return fixture;
}

// Frames read through a data stream.
int64 framesRead(AudioFile& file) {
    AudioStreamHandle* stream = file.openDataStream(5);
    // -1 tells a missing stream from one without frames, and it matches no valid frame count in
    // the test.
    if (!stream) return -1;
    std::vector<char> buffer(size_t(file.getFrameSize()) * 512);
    int64 total = 0;
    // A failed seek gives 0 frames. The stream is closed and released on this path too.
    if (stream->seek(0) == 0) {
        for (int32 got; (got = stream->read(512, buffer.data())) > 0;) total += got;
    }
    stream->close();
    stream->release();
    return total;
}

class WaveFileMutation : public ::testing::TestWithParam<int> {
protected:
    // The Wave file set-up comes before any file is made, and a failed folder check keeps the test
    // body from running.
    void SetUp() override {
        useWaveFiles();
        ASSERT_TRUE(folder.ok());
    }
    TempFolder folder{"wavemutation"};
};

} // namespace

TEST_P(WaveFileMutation, opensWithTheFramesPresentAndRepairsToTheSameFormat) {
    const WaveFixture fixture = GetParam() == 0 ? writtenFixture(folder) : handMadeFixture();
    // Stops the test when the fixture came out empty or nearly so, before any mutants are made
    // from it.
    ASSERT_GT(fixture.bytes.size(), 100u);
    MutationPlan plan;
    plan.seed = 1808 + uint32_t(GetParam());
    plan.mutants = 400;
    const std::string path = folder.nativeOf("mutant.wav");
    // Returns false once a failure is recorded. The mutant's description is added to each check,
    // as no trace is set for the whole callback.
    forEachMutant(fixture.bytes, fixture.sizes, plan, [&](const Mutant& mutant) {
        writeNative(path, mutant.bytes);
        auto file = waveFileAt(path, false);
        const int32 status = file->getStatus();
        EXPECT_TRUE(status == 0 || status == 2 || status == 4) << mutant.description;
        EXPECT_TRUE(readNative(path) == mutant.bytes) << "opening wrote: " << mutant.description;
        if (status != 0) return !HasFailure();
        // The values reported before the repair are kept to compare with those of the file opened
        // again.
        const int64 frames = file->getFrameCount();
        const int32 frameSize = file->getFrameSize();
        const int32 channels = file->getChannelCount();
        EXPECT_GT(frameSize, 0) << mutant.description;
        // Data offset plus claimed frames must end within the file: with data at 100 and 200
        // frames of 4 bytes, the file needs at least 900 bytes.
        EXPECT_LE(frames * frameSize + file->getHandler()->getDataOffset(), int64(mutant.bytes.size()))
            << mutant.description;
        EXPECT_EQ(framesRead(*file), frames) << mutant.description;
        file->saveChanges(true);
        // A second object reads the saved header from disk, so the checks do not rest on what the
        // first one remembers.
        auto again = waveFileAt(path, false);
        EXPECT_EQ(again->getStatus(), 0) << mutant.description;
        EXPECT_EQ(again->getChannelCount(), channels) << mutant.description;
        // The repair must keep the frame count exactly, not merely one that fits in the file.
        EXPECT_EQ(again->getFrameCount(), frames) << mutant.description;
        return !HasFailure();
    });
}

INSTANTIATE_TEST_SUITE_P(Fixtures, WaveFileMutation, ::testing::Values(0, 1));
