// Seeded byte flips and size edits of a stored audio file whose file is missing, in the binary
// form of an object archive and in the project's attribute tree: whatever the damage, the
// restored object describes a format every reader can use, and it stores and restores once more
// into the same format in both forms.
#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/audioformat.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "tests/support/audiofileformat.h"
#include "tests/support/bytes.h"
#include "tests/support/mutation.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

void expectUsable(AudioFile& file) {
    const AudioFileFormat format = AudioFileFormat::of(file);
    EXPECT_GE(format.frames, 0);
    EXPECT_TRUE(AudioFormat::isStoredRate(format.rate)) << format.rate;
    EXPECT_TRUE(AudioFormat::isStoredFrameSize(format.frameSize, format.channels, format.sampleSize))
        << format.frameSize << " bytes for " << format.channels << " channels of " << format.sampleSize
        << " bits";
    EXPECT_GE(file.getFrameSize(), 1);
    EXPECT_GE(file.getChannelCount(), 1);
}

void expectAudioFileRoundTrip(AudioFile& file) {
    FAttributes tree;
    EXPECT_TRUE(file.storeAttributes(tree));
    auto restored = SharedPtr<AudioFile>::adopt(new AudioFile);
    EXPECT_TRUE(restored->restoreAttributes(tree));
    EXPECT_TRUE(AudioFileFormat::of(*restored) == AudioFileFormat::of(file))
        << "the project form changed the format";

    FMemoryStream copy;
    {
        CmBinaryArchive writer(&copy, true);
        EXPECT_TRUE(file.save(writer));
    }
    copy.rewind();
    CmBinaryArchive reader(&copy, false);
    auto loaded = SharedPtr<AudioFile>::adopt(new AudioFile);
    EXPECT_TRUE(loaded->load(reader));
    EXPECT_TRUE(AudioFileFormat::of(*loaded) == AudioFileFormat::of(file))
        << "the binary form changed the format";
}

class AudioFileMutation : public ::testing::TestWithParam<bool> {
protected:
    // A 24-bit file of six channels at 96000 Hz whose file is not there.
    std::string fixture(std::vector<SizeField>& sizes) {
        auto path = SharedPtr<FNPath>::adopt(new FNPath(folder.path("gone.wav")));
        auto file = SharedPtr<AudioFile>::adopt(new AudioFile(path, true));
        file->setSpeakerArrangement(ASpeakerArrangement(ASpeakerArrangement::k51));
        file->setSampleSize(24);
        file->setSampleRate(96000);
        file->setFrameCount(123456);
        FMemoryStream stream;
        CmBinaryArchive writer(&stream, true);
        if (GetParam()) {
            auto* tree = new FAttributes;
            EXPECT_TRUE(file->storeAttributes(*tree));
            EXPECT_TRUE(tree->save(writer));
            tree->release();
        } else {
            EXPECT_TRUE(file->save(writer));
            // The frame count, the sample size, the frame size and the channel count.
            sizes = {{0, 8, false}, {8, 2, false}, {10, 2, false}, {12, 2, false}};
        }
        return streamBytes(stream);
    }

    void restore(const std::string& bytes) {
        FMemoryStream input;
        fillStream(input, bytes);
        auto file = SharedPtr<AudioFile>::adopt(new AudioFile);
        {
            CmBinaryArchive reader(&input, false);
            if (GetParam()) {
                auto* tree = new FAttributes;
                if (tree->load(reader)) file->restoreAttributes(*tree);
                tree->release();
            } else {
                file->load(reader);
            }
        }
        expectUsable(*file);
        if (!HasFailure()) expectAudioFileRoundTrip(*file);
    }

    TempFolder folder{"audiofilemutation"};
};

TEST_P(AudioFileMutation, restoredFilesDescribeUsableFormatsThatRoundTrip) {
    std::vector<SizeField> sizes;
    const std::string valid = fixture(sizes);
    MutationPlan plan;
    plan.seed = GetParam() ? 51 : 50;
    plan.mutants = 4000;
    checkEachMutant(valid, sizes, plan, [&](const std::string& bytes) { restore(bytes); });
}

INSTANTIATE_TEST_SUITE_P(Forms, AudioFileMutation, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "project" : "binary";
                         });

} // namespace
