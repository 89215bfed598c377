// Seeded byte flips and size edits of stored memory streams, in the binary form and in the
// attribute form inside a stored attribute tree, restored over a stream that already holds
// frames: a refused restore leaves that stream's data and format as they were, an accepted one
// holds its frames inside its data, reads every frame, and stores and reads back equal in both
// forms.
#include "sequencer/audio/streams/audiomemorystream.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "tests/support/bytes.h"
#include "tests/support/mutation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Snapshot of what describes a stream apart from its sample bytes. Two snapshots are compared to
// show that a refused restore left the format alone and that an accepted one survives storing and
// loading.
struct Format {
    int64 frames;
    float rate;
    int32 sampleSize;
    int32 channels;
    int32 sampleFormat;

    bool operator==(const Format& other) const {
        // The rate is compared by its bits because a damaged restore can bring in a NaN, which is
        // unequal to itself under ==. By bits, a NaN rate that is stored and read back unchanged
        // still matches.
        return frames == other.frames && std::memcmp(&rate, &other.rate, sizeof(float)) == 0 &&
               sampleSize == other.sampleSize && channels == other.channels &&
               sampleFormat == other.sampleFormat;
    }
};

Format formatOf(AudioMemoryStream& stream) {
    return {stream.getFrameCount(), stream.getSampleRate(), stream.getSampleSize(), stream.getChannelCount(),
            stream.getSampleFormat()};
}

// A stereo 16-bit stream of frames frames of noise.
AudioMemoryStream* filledStream(int32 frames, uint32 seed) {
    // The caller holds the reference and has to release the stream.
    auto* stream = new AudioMemoryStream;
    stream->setChannelCount(2);
    stream->setSampleSize(16);
    stream->setSampleRate(48000.0f);
    // Two channels of 16 bits make 4 bytes a frame, so 40 frames take 160 bytes. The seed fixes
    // the noise, so each run works on the same bytes.
    const std::string samples = randomBytes(size_t(frames) * 4, seed);
    stream->openDataStream(1)->write(frames, samples.data());
    return stream;
}

// The ASSERT lines return from this function only, so restore() still releases its streams after a
// failure here. They come first because the frame size and frame count they check go on to size
// the read buffer.
void expectUsableAndRoundTrip(AudioMemoryStream& stream) {
    const int64 frameSize = stream.getFrameSize();
    ASSERT_GT(frameSize, 0);
    ASSERT_GE(stream.getFrameCount(), 0);
    // The larger of the data size and the header size is the limit, so a stream with no frames
    // passes even when its buffer is empty: 0 frames need kHeaderBytes, and the limit is then
    // kHeaderBytes too.
    ASSERT_LE(AudioMemoryStream::kHeaderBytes + stream.getFrameCount() * frameSize,
              std::max<int64>(int64(stream.getData().getSize()), AudioMemoryStream::kHeaderBytes));
    AudioStreamHandle* handle = stream.openDataStream(1);
    const int32 frames = int32(stream.getFrameCount());
    // One frame more than is read keeps the buffer non-empty when the stream has no frames.
    std::vector<uint8> read(size_t(frames + 1) * size_t(frameSize));
    handle->seek(0);
    EXPECT_EQ(handle->read(frames, read.data()), frames);

    FMemoryStream copy;
    {
        // The inner scope ends the writing archive before the stream is rewound and read.
        CmBinaryArchive writer(&copy, true);
        EXPECT_TRUE(stream.save(writer));
    }
    copy.rewind();
    auto* loaded = new AudioMemoryStream;
    {
        CmBinaryArchive reader(&copy, false);
        EXPECT_TRUE(loaded->load(reader));
    }
    EXPECT_TRUE(loaded->isEqual(&stream));
    EXPECT_TRUE(formatOf(*loaded) == formatOf(stream));
    loaded->release();

    // The tree is handed over in memory without passing through an archive, so this part tests
    // storing and restoring attributes alone.
    auto* tree = new FAttributes;
    stream.storeAttributes(*tree);
    auto* restored = new AudioMemoryStream;
    EXPECT_TRUE(restored->restoreAttributes(*tree));
    EXPECT_TRUE(formatOf(*restored) == formatOf(stream));
    restored->release();
    tree->release();
}

class AudioMemoryStreamMutation : public ::testing::TestWithParam<bool> {
protected:
    // Builds its target anew for each input, so no damage carries over from one mutant to the
    // next. The parameter picks the form: true for attributes, false for binary.
    void restore(const std::string& bytes) {
        FMemoryStream input;
        fillStream(input, bytes);
        // Three frames from another seed differ from the stored 40 in both length and content, so
        // a partly applied restore shows up in the comparison with the clone.
        AudioMemoryStream* target = filledStream(3, 99);
        AudioMemoryStream* before = static_cast<AudioMemoryStream*>(target->clone());
        bool accepted = false;
        {
            CmBinaryArchive reader(&input, false);
            if (GetParam()) {
                auto* tree = new FAttributes;
                // A tree that does not load counts as a refusal, and the target is then not
                // touched at all.
                if (tree->load(reader)) accepted = target->restoreAttributes(*tree);
                tree->release();
            } else {
                accepted = target->load(reader);
            }
        }
        if (accepted) {
            expectUsableAndRoundTrip(*target);
        } else {
            EXPECT_TRUE(target->isEqual(before)) << "a refused restore changed the data";
            EXPECT_TRUE(formatOf(*target) == formatOf(*before)) << "a refused restore changed the format";
        }
        before->release();
        target->release();
    }
};

TEST_P(AudioMemoryStreamMutation, refusedRestoresChangeNothingAndAcceptedOnesRoundTrip) {
    AudioMemoryStream* source = filledStream(40, 5);
    FMemoryStream stream;
    // Stays empty for the attribute form, which names no size fields to the mutation helper.
    std::vector<SizeField> sizes;
    {
        CmBinaryArchive writer(&stream, true);
        if (GetParam()) {
            auto* tree = new FAttributes;
            source->storeAttributes(*tree);
            ASSERT_TRUE(tree->save(writer));
            tree->release();
        } else {
            ASSERT_TRUE(source->save(writer));
            // The buffer's capacity and used size, then after its bytes the frame count, the
            // sample size, the channel count and the sample format.
            const size_t format = 8 + source->getData().getSize();
            // Each entry starts with an offset and a width in bytes. With 200 bytes of data,
            // format is 208, so the frame count is at 208, the sample size at 220, the channel
            // count at 222 and the sample format at 224.
            sizes = {{0, 4, false},           {4, 4, false},           {format, 8, false},
                     {format + 12, 2, false}, {format + 14, 2, false}, {format + 16, 4, false}};
        }
    }
    source->release();
    MutationPlan plan;
    // Fixed seeds make a failing mutant come back on the next run, and each form has its own.
    plan.seed = GetParam() ? 41 : 40;
    plan.mutants = 4000;
    checkEachMutant(streamBytes(stream), sizes, plan, [&](const std::string& bytes) { restore(bytes); });
}

INSTANTIATE_TEST_SUITE_P(Forms, AudioMemoryStreamMutation, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "attributes" : "binary";
                         });

} // namespace
