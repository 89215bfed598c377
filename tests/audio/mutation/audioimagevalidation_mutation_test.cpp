// Seeded byte flips and size edits of written overview files, and the file cut or extended at
// every length: whatever the damage, opening and matching answer a result, and an overview that
// opens holds exactly the entries of its audio file.
#include "sequencer/audio/files/overview/audioimagevalidation.h"
#include "sequencer/foundation/files/fnpath.h"
#include "tests/support/bytes.h"
#include "tests/support/mutation.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The entry bytes are seeded with the frame count, so a shape gives the same file on every run.
// `fill` is not passed the 256, so the two have to agree for the payload to have the length the
// header describes.
std::string overview(int32 channels, int32 frames, const FNPath& audio) {
    AudioImageHeader header;
    header.fill(channels, frames, &audio);
    uint8 bytes[AudioImageHeader::kHeaderSize];
    header.encode(bytes);
    const int64 entries = AudioImageValidation::expectedEntryCount(frames, 256, channels);
    // The explicit length keeps the header's zero bytes: a channel count of 1 is stored as 00 00
    // 00 01.
    return std::string(reinterpret_cast<const char*>(bytes), sizeof(bytes)) +
           randomBytes(size_t(entries) * 8, uint32(frames));
}

// The header's data offset, channel count, frame count and frames per peak (big-endian).
const std::vector<SizeField> kHeaderSizes = {{8, 4, true}, {12, 4, true}, {16, 4, true}, {20, 4, true}};

struct Shape {
    int32 channels;
    int32 frames;
};

class AudioImageValidationMutation : public ::testing::TestWithParam<Shape> {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.ok());
        temp.makeFolder("Recordings");
        temp.makeFolder("Peaks");
        // Four bytes are enough here, since `check` takes the channel and frame counts from the
        // shape.
        temp.writeFile("Recordings/take.wav", "RIFF");
        audio = temp.path("Recordings/take.wav");
        image = temp.path("Peaks/take.peak");
    }

    // Opens and matches the bytes for the audio file of the shape.
    void check(const std::string& bytes) {
        const Shape& shape = GetParam();
        temp.writeFile("Peaks/take.peak", bytes);
        AudioImageSource source;
        source.path = &audio;
        source.channelCount = shape.channels;
        source.frameCount = shape.frames;
        AudioImageOpening opened = AudioImageValidation::open(image, source);
        // A refusal is a valid answer to damage, so only an overview that opened is checked
        // further.
        if (opened.error == AudioImageError::kNone) {
            // The expected count uses the frames per peak that were read, because an edited header
            // may open with a value other than 256.
            ASSERT_EQ(opened.entryCount, AudioImageValidation::expectedEntryCount(
                                             shape.frames, opened.framesPerPeak, shape.channels));
            // The entries have to end exactly at the end of the file: six entries take 48 bytes
            // after the data offset, and one byte more or less fails.
            ASSERT_EQ(int64(opened.dataOffset) + 8 * opened.entryCount, int64(bytes.size()));
        }
        // Matching also runs after a refused opening. Its result is dropped, so the call only has
        // to return; the fixture creates no old.wav.
        FNPath previous = temp.path("Recordings/old.wav");
        AudioImageValidation::matchImageFile(image, source, &previous);
    }

    TempFolder temp{"audioimagemutation"};
    FNPath audio;
    FNPath image;
};

TEST_P(AudioImageValidationMutation, flippedBytesAndEditedSizesGiveResults) {
    const std::string valid = overview(GetParam().channels, GetParam().frames, audio);
    MutationPlan plan;
    // Each shape gets its own seed, such as 2 * 7919 + 600 = 16438.
    plan.seed = uint32_t(GetParam().channels * 7919 + GetParam().frames);
    plan.mutants = 3000;
    checkEachMutant(valid, kHeaderSizes, plan, [&](const std::string& bytes) { check(bytes); });
}

TEST_P(AudioImageValidationMutation, cutAndExtendedFilesGiveResults) {
    const std::string valid = overview(GetParam().channels, GetParam().frames, audio);
    // Both ends count: length 0 is an empty file, and the intact file is passed on the way to 16
    // extra bytes. The first failing length ends the loop.
    for (size_t length = 0; length <= valid.size() + 16 && !HasFailure(); ++length) {
        SCOPED_TRACE(testing::Message() << "length " << length);
        // Up to the valid size this cuts; beyond it the whole file stays and `resize` appends
        // zeros, three of them at size + 3.
        std::string bytes = valid.substr(0, std::min(length, valid.size()));
        bytes.resize(length, '\0');
        check(bytes);
    }
}

// Neither 1000 nor 600 is a multiple of 256, so the last peak is partial (600 = 2 * 256 + 88); the
// third shape has no frames at all.
INSTANTIATE_TEST_SUITE_P(Shapes, AudioImageValidationMutation,
                         ::testing::Values(Shape{1, 1000}, Shape{2, 600}, Shape{6, 0}),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             // Test names may hold only letters, digits and underscores, hence
                             // "2channels600frames".
                             return std::to_string(info.param.channels) + "channels" +
                                    std::to_string(info.param.frames) + "frames";
                         });

} // namespace
