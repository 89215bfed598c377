// Clusters over real audio files: the cluster made from a path, and the file questions that only
// an `AudioFile` answers (the file behind the first substream, the file on disk, its length).
#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/streams/aclustersegment.h"
#include "sequencer/audio/streams/audioaccessor.h"
#include "sequencer/audio/streams/audiocluster.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "tests/audio/wavetesting.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Each test starts from its own temporary folder with take.wav: 1000 stereo 16-bit frames at 48000
// Hz. A frame takes 4 bytes, so `samples` holds 4000 bytes and frame n starts at byte 4 * n.
class ClusterOverFile : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can take it that
    // take.wav was written.
    void SetUp() override {
        useWaveFiles();
        ASSERT_TRUE(folder.ok());
        samples = sampleBytes(spec, kFrames);
        ASSERT_TRUE(writeWave(folder.nativeOf("take.wav"), spec, samples));
    }

    // The file need not exist: the tests also use this for missing.wav and for new.wav before
    // anything is recorded. `adopt` takes over the reference that `new` gives, so the caller has
    // nothing to release.
    SharedPtr<FNPath> pathOf(const std::string& name) const {
        String text = FNFileSystem::fromNativePath(folder.nativeOf(name).c_str());
        return SharedPtr<FNPath>::adopt(new FNPath(text.text16(), FPath::kFile));
    }

    // Every frame of the cluster through an accessor in its own format.
    static std::string readAll(AudioCluster& cluster) {
        // Sized for the full length, 1000 * 4 = 4000 bytes for take.wav, since the read below
        // writes straight into the string.
        std::string out(size_t(cluster.getFrameCount() * cluster.getFrameSize()), '\0');
        IAudioAccessor* accessor = cluster.createAccessor();
        EXPECT_TRUE(accessor && accessor->isValid());
        if (!accessor) return {};
        const int32 got = accessor->read(int32(cluster.getFrameCount()), out.data());
        accessor->release();
        // A negative result counts as 0 frames, because as a size it would become huge. A short
        // read gives a shorter string, so the comparison with the expected bytes fails instead of
        // passing over the zero bytes left at the end.
        out.resize(size_t(std::max(got, 0) * cluster.getFrameSize()));
        return out;
    }

    static constexpr int64 kFrames = 1000;
    TempFolder folder{"clusterfile"};
    WaveSpec spec{.channels = 2, .bits = 16, .rate = 48000};
    std::string samples;
};

TEST_F(ClusterOverFile, madeFromAPathPlaysTheWholeFile) {
    auto path = pathOf("take.wav");
    // The tests pass 0 as the second argument for a file to be read and 1 for one to be recorded.
    auto* cluster = new AudioCluster(*path, 0);
    ASSERT_EQ(cluster->getSubstreams().count(), 1);
    AudioFile* file = cluster->getAudioFile();
    ASSERT_TRUE(file);
    EXPECT_EQ(static_cast<AudioStream*>(file), cluster->getFirstStream());
    EXPECT_EQ(cluster->getAudioFileAt(0), file);
    EXPECT_EQ(cluster->getAudioFileAt(1), nullptr);
    EXPECT_EQ(cluster->countAudioFiles(), 1);
    // The getters above therefore hand out the file without adding a reference, and the test must
    // not release what it got from them.
    EXPECT_EQ(file->getRefCount(), 1u) << "the substream list holds the file's only reference";
    // Compares addresses, not names: the path the cluster answers is the very object it was made
    // from.
    EXPECT_EQ(cluster->getFile(), static_cast<FPath*>(path.get()));
    EXPECT_EQ(cluster->getFrameCount(), kFrames);
    EXPECT_EQ(cluster->getChannelCount(), 2);
    EXPECT_EQ(cluster->getSampleRate(), 48000.0f);
    EXPECT_TRUE(cluster->isValid());
    EXPECT_TRUE(cluster->isWholeFile());
    EXPECT_FALSE(cluster->isReadOnly());
    EXPECT_TRUE(cluster->checkFile(0));
    EXPECT_FALSE(cluster->checkFile(1));
    EXPECT_EQ(readAll(*cluster), samples);

    // Takes out frames 100 to 149. What is left is bytes 0 to 399 and everything from byte 600,
    // which is what the last comparison joins. A cluster that no longer plays its whole file also
    // turns read-only.
    cluster->remove(100, 50);
    EXPECT_FALSE(cluster->isWholeFile());
    EXPECT_TRUE(cluster->isReadOnly());
    EXPECT_EQ(readAll(*cluster), samples.substr(0, 100 * 4) + samples.substr(150 * 4));

    // A file gone from the disk fails the check.
    std::remove(folder.nativeOf("take.wav").c_str());
    EXPECT_FALSE(cluster->checkFile(0));
    cluster->release();
}

// A cluster over a missing file has no frames but still counts as playing the whole file. That is
// what lets `setFile` give it the full length of the file found, from 0 to 1000 frames; its
// segment needs no change by the caller.
TEST_F(ClusterOverFile, aFileFoundAgainGivesAWholeFileClusterItsLength) {
    auto missing = pathOf("missing.wav");
    auto* cluster = new AudioCluster(*missing, 0);
    EXPECT_FALSE(cluster->isValid());
    EXPECT_EQ(cluster->getFrameCount(), 0);
    EXPECT_TRUE(cluster->isWholeFile());
    EXPECT_FALSE(cluster->checkFile(0));

    auto found = pathOf("take.wav");
    EXPECT_TRUE(cluster->setFile(found));
    EXPECT_EQ(cluster->getFrameCount(), kFrames);
    EXPECT_TRUE(cluster->isWholeFile());
    EXPECT_EQ(readAll(*cluster), samples);
    cluster->release();
}

// Records through the cluster and checks both ends: the cluster's length follows the frames
// written, and the file on disk holds the same bytes.
TEST_F(ClusterOverFile, madeForANewFileRecordsIntoIt) {
    auto path = pathOf("new.wav");
    auto* cluster = new AudioCluster(*path, 1);
    AudioFile* file = cluster->getAudioFile();
    ASSERT_TRUE(file);
    // A new file has no header to take a format from, so the format is set before the stream is
    // opened for writing.
    applySpec(*file, spec);
    EXPECT_EQ(cluster->getFrameCount(), 0);
    AudioStreamHandle* writer = cluster->createDataStream(AudioStream::kOpenWrite | 1);
    ASSERT_TRUE(writer);
    EXPECT_EQ(writer->write(int32(kFrames), samples.data()), int32(kFrames));
    // The writer is closed before the file is read back from disk below.
    EXPECT_TRUE(writer->close());
    writer->release();
    EXPECT_EQ(cluster->getFrameCount(), kFrames);
    EXPECT_EQ(readFrames(folder.nativeOf("new.wav")), samples);
    cluster->release();
}

TEST_F(ClusterOverFile, checkFileNeedsTheFileOnDiskAndShortensOnlyASingleSegment) {
    folder.writeFile("broken.wav", "x");
    struct Case {
        const char* name;
        const char* file;
        // The first segment is made this long; with split a gap follows it.
        int64 segmentLength;
        bool split;
        bool removeFromDisk;
        bool expected;
        int64 lengthAfter;
    };
    // take.wav has 1000 frames. A single segment of 1200 is cut to 1000 and the check succeeds.
    // With a gap behind it the same segment stays at 1200 and the check fails, since cutting it
    // would leave a hole before the gap. A missing or unreadable file fails and leaves the length
    // as it was.
    const Case cases[] = {
        {"wholeAndThere", "take.wav", kFrames, false, false, true, kFrames},
        {"shorterFileShortensTheSegment", "take.wav", kFrames + 200, false, false, true, kFrames},
        {"shorterFileWithTwoSegments", "take.wav", kFrames + 200, true, false, false, kFrames + 200},
        {"fileGoneFromTheDisk", "take.wav", kFrames, false, true, false, kFrames},
        {"fileUnreadable", "broken.wav", 0, false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case that deletes take.wav would otherwise leave none for a case after it.
        if (!folder.exists("take.wav")) {
            ASSERT_TRUE(writeWave(folder.nativeOf("take.wav"), spec, samples));
        }
        auto path = pathOf(c.file);
        auto* cluster = new AudioCluster(*path, 0);
        AudioFile* file = cluster->getAudioFile();
        ASSERT_TRUE(file);
        auto* first = static_cast<AClusterSegment*>(cluster->getSegmentList().getFirst());
        // Changes only the segment, not the file, so 1200 makes it claim 200 frames that the file
        // does not have.
        first->setLength(c.segmentLength);
        // Without a stream `insert` adds a gap, here 10 frames right behind the first segment,
        // which gives the cluster its second segment.
        if (c.split) cluster->insert(c.segmentLength, 10, nullptr, 0);
        if (c.removeFromDisk) {
            // Shows that the file was readable until now, so the failed check below comes from the
            // removal alone.
            EXPECT_TRUE(file->isValid());
            std::remove(folder.nativeOf(c.file).c_str());
        }
        EXPECT_EQ(cluster->checkFile(0), c.expected);
        EXPECT_EQ(first->getLength(), c.lengthAfter);
        EXPECT_FALSE(cluster->checkFile(1));
        // The file itself now knows that it is missing.
        if (c.removeFromDisk) {
            EXPECT_TRUE(file->hasStateFlag(AudioFile::kUnreadable));
        }
        cluster->release();
    }
    // A cluster without an audio file has none to check.
    auto* stream = new AudioCluster;
    EXPECT_FALSE(stream->checkFile(0));
    stream->release();
}

// A file made like the cluster's takes its name into the folder asked for (or beside the file),
// never over a file that exists, with the source's format and no frames yet.
TEST_F(ClusterOverFile, aFileMadeLikeTheStreamNeverOverwritesAndTakesItsFormat) {
    folder.makeFolder("out");
    // Takes the name in the target folder, so the new file has to find another one there. Its text
    // shows later whether it was overwritten.
    folder.writeFile("out/take.wav", "keep");
    const long long sourceSize = folder.sizeOf("take.wav");
    auto path = pathOf("take.wav");
    auto* cluster = new AudioCluster(*path, 0);

    struct Case {
        const char* name;
        std::string folderName; // empty: beside the file
        bool temporary;
    } cases[] = {{"into a folder holding the name", "out", false}, {"beside the file", "", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FNPath target = folder.path(c.folderName, FPath::kFolder);
        // A null folder means beside the cluster's own file. The file returned belongs to the
        // caller, which releases it at the end of the loop.
        AudioFile* made =
            cluster->createFileLikeStream(c.folderName.empty() ? nullptr : &target, c.temporary);
        ASSERT_NE(made, nullptr);
        ASSERT_NE(made->getFile(), nullptr);
        std::string native;
        ASSERT_TRUE(FNFileSystem::toNativePath(made->getFile(), native));
        const std::string expectedFolder =
            c.folderName.empty() ? folder.native : folder.nativeOf(c.folderName);
        // The slash is part of the comparison, so a neighbouring folder such as "out2" would not
        // pass for "out".
        EXPECT_EQ(native.substr(0, expectedFolder.size() + 1), expectedFolder + "/") << native;
        EXPECT_NE(native, expectedFolder + "/take.wav");
        EXPECT_EQ(native.substr(native.size() - 4), ".wav");
        EXPECT_EQ(made->getChannelCount(), 2);
        EXPECT_EQ(made->getSampleRate(), 48000.0f);
        EXPECT_EQ(made->getFrameCount(), 0);
        EXPECT_EQ(made->hasStateFlag(AudioFile::kTemporary), c.temporary);
        made->release();
    }
    // Checked after both cases: neither the file that held the name nor the source itself has
    // changed.
    EXPECT_EQ(folder.readFile("out/take.wav"), "keep");
    EXPECT_EQ(folder.sizeOf("take.wav"), sourceSize);

    // A destination that is a file, and a stream without a file of its own, give no file.
    FNPath file = folder.path("out/take.wav", FPath::kFile);
    EXPECT_EQ(cluster->createFileLikeStream(&file, false), nullptr);
    auto* empty = new AudioCluster;
    EXPECT_EQ(empty->createFileLikeStream(nullptr, false), nullptr);
    empty->release();
    cluster->release();
}

// The zero-crossing search reads the cluster's own file as 16-bit frames.
TEST_F(ClusterOverFile, findsTheZeroCrossingNearestToAPositionInItsFile) {
    const WaveSpec mono{.channels = 1, .bits = 16, .rate = 48000};
    auto wave = [&](const std::string& name, const std::vector<int16_t>& frames) {
        std::string bytes(frames.size() * 2, '\0');
        for (size_t i = 0; i < frames.size(); i++) {
            // Wave files store the low byte first: -500 is 0xFE0C as an unsigned 16-bit value and
            // is written as 0C, then FE.
            bytes[2 * i] = char(uint16_t(frames[i]) & 0xFF);
            bytes[2 * i + 1] = char(uint16_t(frames[i]) >> 8);
        }
        EXPECT_TRUE(writeWave(folder.nativeOf(name), mono, bytes));
        return pathOf(name);
    };
    // The sign falls at 44 and 51 and rises at 45 and 53. From position 50 the expected answer is
    // 53, the first positive frame after the dip and the nearer of the two rises (3 frames away
    // against 5). The fall at 51 is closer but does not count. In silence no sign changes, so the
    // position itself comes back.
    std::vector<int16_t> loud(100, 500);
    loud[51] = loud[52] = -500;
    loud[44] = -500;
    struct Case {
        const char* name;
        std::vector<int16_t> frames;
        int64 position;
        int64 expected;
    } cases[] = {
        {"crossing.wav", loud, 50, 53},
        {"silence.wav", std::vector<int16_t>(100, 0), 40, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = wave(c.name, c.frames);
        auto* cluster = new AudioCluster(*path, 0);
        EXPECT_EQ(cluster->findZeroCrossing(c.position), c.expected);
        cluster->release();
    }
    // A stream that cannot be read gives the position itself.
    auto missing = pathOf("missing.wav");
    auto* unreadable = new AudioCluster(*missing, 0);
    EXPECT_EQ(unreadable->findZeroCrossing(30), 30);
    unreadable->release();
}

} // namespace
