// Seeded byte flips and size edits of written overview files: whatever the damage, opening and
// matching answer a result, and an overview that opens holds exactly the entries of its audio
// file. Long; registered under the `slow` label only (see CMakeLists.txt).
#include "sequencer/audio/audioimagevalidation.h"
#include "sequencer/foundation/files/fnpath.h"
#include "tests/support/bytes.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

std::string overview(int32 channels, int32 frames, const FNPath& audio) {
    AudioImageHeader header;
    header.fill(channels, frames, &audio);
    uint8 bytes[AudioImageHeader::kHeaderSize];
    header.encode(bytes);
    const int64 entries = AudioImageValidation::expectedEntryCount(frames, 256, channels);
    return std::string(reinterpret_cast<const char*>(bytes), sizeof(bytes)) +
           randomBytes(size_t(entries) * 8, uint32(frames));
}

class AudioImageMutation : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.ok());
        temp.makeFolder("Recordings");
        temp.makeFolder("Peaks");
        temp.writeFile("Recordings/take.wav", "RIFF");
        audio = temp.path("Recordings/take.wav");
        image = temp.path("Peaks/take.peak");
    }

    // Opens and matches the bytes for an audio file of the given counts.
    void check(const std::string& bytes, int32 channels, int64 frames, const std::string& what) {
        temp.writeFile("Peaks/take.peak", bytes);
        AudioImageSource source;
        source.path = &audio;
        source.channelCount = channels;
        source.frameCount = frames;
        AudioImageOpening opened = AudioImageValidation::open(image, source);
        if (opened.error == AudioImageError::kNone) {
            ASSERT_EQ(opened.entryCount,
                      AudioImageValidation::expectedEntryCount(frames, opened.framesPerPeak, channels))
                << what;
            ASSERT_EQ(int64(opened.dataOffset) + 8 * opened.entryCount, int64(bytes.size())) << what;
        }
        FNPath previous = temp.path("Recordings/old.wav");
        AudioImageValidation::matchImageFile(image, source, &previous);
    }

    TempFolder temp{"audioimagemutation"};
    FNPath audio;
    FNPath image;
};

TEST_F(AudioImageMutation, DISABLED_flippedBytesAndEditedSizesGiveResults) {
    struct Fixture {
        int32 channels;
        int32 frames;
    } fixtures[] = {{1, 1000}, {2, 600}, {6, 0}};
    for (const Fixture& f : fixtures) {
        const std::string valid = overview(f.channels, f.frames, audio);
        std::mt19937 random(uint32(f.channels * 7919 + f.frames));
        for (int round = 0; round < 3000; ++round) {
            std::string bytes = valid;
            const int flips = 1 + int(random() % 4);
            for (int i = 0; i < flips && !bytes.empty(); ++i) {
                // Most flips land in the header, where the fields are.
                size_t at =
                    random() % 4 ? random() % size_t(AudioImageHeader::kHeaderSize) : random() % bytes.size();
                if (at < bytes.size()) bytes[at] = char(bytes[at] ^ char(1 << (random() % 8)));
            }
            const std::string what = "round " + std::to_string(round);
            check(bytes, f.channels, f.frames, what);
            if (HasFatalFailure()) return;
        }
        for (size_t length = 0; length <= valid.size() + 16; ++length) {
            std::string bytes = valid.substr(0, std::min(length, valid.size()));
            bytes.resize(length, '\0');
            check(bytes, f.channels, f.frames, "length " + std::to_string(length));
            if (HasFatalFailure()) return;
        }
    }
}

} // namespace
