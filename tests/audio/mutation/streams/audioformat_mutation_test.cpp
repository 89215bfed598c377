// Seeded byte flips and size edits of stored audio formats, in the binary form and in the
// attribute form inside a stored attribute tree, read over a format that was already set: a
// refused read leaves that format exactly as it was, an accepted one holds a format the stream
// code can use and stores and reads back the same fields in both forms.
#include "sequencer/audio/streams/audioformat.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "tests/support/bytes.h"
#include "tests/support/mutation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The fields bit for bit, so that a NaN rate compares too.
::testing::AssertionResult sameFields(const AudioFormat& a, const AudioFormat& b) {
    if (std::memcmp(&a.rate, &b.rate, sizeof(float)) == 0 && a.sampleSize == b.sampleSize &&
        a.channels == b.channels)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << a.rate << " Hz " << a.sampleSize << " bits " << a.channels << " channels against " << b.rate
           << " Hz " << b.sampleSize << " bits " << b.channels << " channels";
}

void expectFormatRoundTrip(AudioFormat& format) {
    FMemoryStream copy;
    {
        CmBinaryArchive writer(&copy, true);
        EXPECT_TRUE(format.save(writer));
    }
    copy.rewind();
    AudioFormat back;
    CmBinaryArchive reader(&copy, false);
    EXPECT_TRUE(back.load(reader));
    EXPECT_TRUE(sameFields(back, format));

    FAttributes tree;
    format.storeAttributes(tree);
    AudioFormat restored;
    EXPECT_TRUE(restored.restoreAttributes(tree));
    EXPECT_TRUE(sameFields(restored, format));
}

class AudioFormatMutation : public ::testing::TestWithParam<bool> {
protected:
    void read(const std::string& bytes) {
        FMemoryStream input;
        fillStream(input, bytes);
        AudioFormat format(22050.0f, 8, 1);
        const AudioFormat before(format);
        bool accepted = false;
        {
            CmBinaryArchive reader(&input, false);
            if (GetParam()) {
                auto* tree = new FAttributes;
                if (tree->load(reader)) accepted = format.restoreAttributes(*tree);
                tree->release();
            } else {
                accepted = format.load(reader);
            }
        }
        if (!accepted) {
            EXPECT_TRUE(sameFields(format, before)) << "a refused read changed the format";
            return;
        }
        EXPECT_TRUE(AudioFormat::isStoredRate(format.rate));
        EXPECT_TRUE(AudioFormat::isStoredOrUnsetSampleSize(format.sampleSize));
        EXPECT_TRUE(AudioFormat::isStoredOrUnsetChannelCount(format.channels));
        expectFormatRoundTrip(format);
    }
};

TEST_P(AudioFormatMutation, refusedReadsChangeNothingAndAcceptedOnesRoundTrip) {
    AudioFormat source(96000.0f, 24, 6);
    std::string fixture;
    std::vector<SizeField> sizes;
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        if (GetParam()) {
            FAttributes tree;
            source.storeAttributes(tree);
            ASSERT_TRUE(tree.save(writer));
        } else {
            ASSERT_TRUE(source.save(writer));
            // The sample size and the channel count after the rate.
            sizes = {{4, 2, false}, {6, 2, false}};
        }
    }
    fixture = streamBytes(stream);
    MutationPlan plan;
    plan.seed = GetParam() ? 31 : 30;
    plan.mutants = 5000;
    checkEachMutant(fixture, sizes, plan, [&](const std::string& bytes) { read(bytes); });
}

INSTANTIATE_TEST_SUITE_P(Forms, AudioFormatMutation, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "attributes" : "binary";
                         });

} // namespace
