// Seeded byte flips and size edits of the archive form of overview data, as a clip's stored
// state carries it, read by `AudioImageFile::restore` with the marker of the next reader behind
// it: a refused record leaves no entries and no temporary copy, a restored one holds exactly the
// stored entries and stores the bytes it was restored from (nothing when it has none), and the marker reads
// after both a restore and a record whose entries could be stepped over.
#include "sequencer/audio/files/overview/audioimagefile.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "tests/support/bytes.h"
#include "tests/support/fixedimageaudio.h"
#include "tests/support/mutation.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int32 kMarker = 0x5EED1234;

// Frames per peak, the two version fields and the byte count: int32, int16, int16, int32.
const std::vector<SizeField> kPrefixSizes = {{0, 4, false}, {4, 2, false}, {6, 2, false}, {8, 4, false}};

std::string storedRecord(int32 entries) {
    FMemoryStream stream;
    AudioImageHeader::writeArchivePrefix(stream, AudioImageHeader::kFramesPerPeak, 8 * entries);
    const std::string record = streamBytes(stream);
    return record + randomBytes(size_t(entries) * 8, uint32(entries));
}

class AudioImageRestoreMutation : public ::testing::TestWithParam<uint32_t> {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.ok());
        temp.makeFolder("tmp");
        temp.makeFolder("Audio");
        audio.path = temp.path("Audio/take.wav");
        audio.channels = 2;
        audio.frames = 256 * 20;
    }

    void restore(const std::string& bytes) {
        FMemoryStream stream;
        fillStream(stream, bytes);
        stream.seek(0, FStreamer::kSeekEnd);
        stream.writeInt32(kMarker);
        stream.rewind();

        int32 framesPerPeak = 0, byteCount = 0;
        FMemoryStream probe;
        fillStream(probe, bytes);
        const AudioImageError prefix = AudioImageHeader::readArchivePrefix(probe, framesPerPeak, byteCount);

        auto* image = new AudioImageFile(&audio, nullptr, false);
        CmBinaryArchive archive(&stream, false);
        const bool restored = image->restore(archive);
        if (restored) {
            EXPECT_EQ(prefix, AudioImageError::kNone);
            EXPECT_EQ(image->getEntryCount() * 8, byteCount);
            EXPECT_NE(image->getTemporaryPath(), nullptr);
            FMemoryStream out;
            CmBinaryArchive writing(&out, true);
            EXPECT_TRUE(image->store(writing));
            // An overview without entries stores nothing, as every overview without entries does.
            EXPECT_EQ(streamBytes(out), byteCount > 0 ? bytes.substr(0, size_t(byteCount) + 12) : "");
        } else {
            EXPECT_EQ(image->getEntryCount(), 0);
            EXPECT_EQ(image->getTemporaryPath(), nullptr);
        }
        // Whole entries within the record are consumed, so that the next reader finds its field.
        if (restored || prefix == AudioImageError::kBadFramesPerPeak ||
            (prefix == AudioImageError::kNone && size_t(byteCount) + 12 == bytes.size())) {
            int32 marker = 0;
            EXPECT_TRUE(stream.readInt32(marker));
            if (size_t(byteCount) + 12 == bytes.size()) {
                EXPECT_EQ(marker, kMarker);
            }
        }
        image->release();
    }

    TempFolder temp{"audioimagerestoremutation"};
    ScopedEnv tmp{"TMPDIR", temp.nativeOf("tmp")};
    FixedImageAudio audio;
};

TEST_P(AudioImageRestoreMutation, refusesOrRestoresExactlyTheStoredEntries) {
    const std::string valid = storedRecord(int32(audio.channels * 20));
    MutationPlan plan;
    plan.seed = GetParam();
    plan.mutants = 4000;
    checkEachMutant(valid, kPrefixSizes, plan, [&](const std::string& bytes) { restore(bytes); });
}

INSTANTIATE_TEST_SUITE_P(Seeds, AudioImageRestoreMutation, ::testing::Values(1u, 2u),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                             return "seed" + std::to_string(info.param);
                         });

} // namespace
