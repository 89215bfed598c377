// The audio area's side of the pool's audio-services seam over real files: a clip's audio
// converted into a new file in another format (checked by outside tools), the origin stamp across
// a rate change, what a cancel or a taken name leaves, and the registry's types by kind.
#include "sequencer/audio/files/audiofileservices.h"

#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "sequencer/audio/record/pluxrecorder.h"
#include "sequencer/audio/streams/audioclusterclipaudio.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/uprogressnotifier.h"
#include "sequencer/model/audio/pclipaudio.h"
#include "tests/audio/wavetesting.h"
#include "tests/support/audiofilecheck.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>

namespace {

// Divides evenly at the rates used here: 100000 * 44100 / 48000 is exactly 91875 frames. It must
// also fit an int32, as the progress maximum is compared in that type.
constexpr int64 kServicesSourceFrames = 100000;

// The services object is a single instance shared by all tests, so a test that changes its state
// has to put it back before it ends.
class AudioFileServicesTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.ok());
        useWaveFiles();
        AudioClusterClipAudio::install();
    }
    // The maker is static and would otherwise stay set for whatever test runs next in the same
    // process.
    void TearDown() override { PClipAudio::setMaker(nullptr, nullptr); }

    // A source file of kServicesSourceFrames frames, its origin stamp at originSeconds (a
    // Broadcast Wave chunk carries it).
    std::string writeSource(const std::string& name, const WaveSpec& wave, double originSeconds) {
        const std::string native = folder.nativeOf(name);
        SharedPtr<AudioFile> file = waveFileAt(native, true);
        applySpec(*file, wave);
        // Format and stamp are set before the stream is created, so that both are in place when
        // the header is written. An origin of 0 leaves the stamp unset.
        if (originSeconds > 0) file->setOriginTime(originSeconds);
        AudioStreamHandle* stream = file->createDataStream(3);
        EXPECT_NE(stream, nullptr);
        // The ASSERT macros need a function returning void, and this one returns a string. The
        // expectation above only records the failure, so the pointer has to be tested again before
        // it is used.
        if (stream) {
            EXPECT_TRUE(writeAndClose(stream, wave, sampleBytes(wave, kServicesSourceFrames)));
        }
        return native;
    }
    // Callers assert the result before they dereference it, so a clip that could not be made stops
    // the test there.
    SharedPtr<PClipAudio> clipOf(const std::string& name) {
        // The audio keeps a reference on the path: a counted one.
        SharedPtr<FNPath> path = SharedPtr<FNPath>::adopt(new FNPath(folder.path(name)));
        return SharedPtr<PClipAudio>::adopt(PClipAudio::wrap(path.get()));
    }

    TempFolder folder{"audioservices"};
    AudioFileServices& services = AudioFileServices::instance();
};

TEST_F(AudioFileServicesTest, ConvertedFilesHaveTheFormatAskedFor) {
    WaveSpec source;
    source.channels = 2;
    source.bits = 24;
    source.rate = 48000;
    writeSource("source.wav", source, 0);
    SharedPtr<PClipAudio> clip = clipOf("source.wav");
    ASSERT_TRUE(clip);

    // A -1 keeps the source's value: the last row asks for nothing and expects the source's 48000
    // Hz, 2 channels and 24 bits. The expected columns spell out the result for each row.
    struct Case {
        const char* name;
        double rate;
        int32 bits;
        int32 channels;
        bool broadcast;
        int expectedRate;
        int expectedChannels;
        int32 expectedBits;
        int32 expectedSampleFormat;
    };
    const Case cases[] = {
        {"rate and depth", 44100, 16, -1, false, 44100, 2, 16, 1},
        {"mono, depth only", -1, 16, 1, false, 48000, 1, 16, 1},
        {"float broadcast wave", 44100, 32, -1, true, 44100, 2, 32, 2},
        {"unchanged", -1, -1, -1, false, 48000, 2, 24, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioWriteFormat format;
        format.sampleRate = c.rate;
        format.bitDepth = c.bits;
        format.channels = c.channels;
        // The other rows leave the file type at the format's default.
        if (c.broadcast) format.fileType = services.getBroadcastWaveType();
        const std::string name = std::string(c.name) + ".wav";
        // Fatal on failure, because everything below reads the new file. The null says that no
        // progress is wanted.
        ASSERT_EQ(services.convertAudio(*clip, folder.path(name), format, nullptr),
                  IAudioServices::kCopyDone);

        AudioFileFacts facts;
        ASSERT_TRUE(services.probeFile(folder.path(name), facts));
        EXPECT_EQ(facts.channels, c.expectedChannels);
        EXPECT_EQ(facts.sampleRate, c.expectedRate);
        EXPECT_EQ(facts.bitDepth, c.expectedBits);
        EXPECT_EQ(facts.sampleFormat, c.expectedSampleFormat);
        // A rate conversion keeps the length in time, to a frame.
        const double expectedFrames = double(kServicesSourceFrames) * c.expectedRate / 48000.0;
        // At 44100 Hz the expected length is 91875 frames, so 91874 to 91876 pass; without a rate
        // change it is 100000, give or take one.
        EXPECT_LE(std::fabs(double(facts.frameCount) - expectedFrames), 1.0);
        ExpectedAudio expected;
        expected.channels = c.expectedChannels;
        expected.sampleRate = c.expectedRate;
        // The count comes from the probe, so the outside tools check that they agree with it.
        // Whether the length itself is right was settled just above.
        expected.frames = facts.frameCount;
        EXPECT_TRUE(checkAudioFile(folder.nativeOf(name), expected));
    }
    // Without a change the samples pass through untouched.
    EXPECT_TRUE(readFrames(folder.nativeOf("unchanged.wav")) == readFrames(folder.nativeOf("source.wav")));
}

// The source is stamped at 1 s, which is 48000 samples at its own rate. No Broadcast Wave type is
// asked for, yet the new file must still carry the stamp.
TEST_F(AudioFileServicesTest, OriginStampAcrossARateChange) {
    WaveSpec source;
    source.bext = true;
    source.rate = 48000;
    writeSource("stamped.wav", source, 1.0);
    SharedPtr<PClipAudio> clip = clipOf("stamped.wav");
    ASSERT_TRUE(clip);
    struct Case {
        const char* name;
        bool keepStamp;
        uint64_t expectedReference;
    };
    // Kept in samples the stamp stays at 48000 (48000 / 44100 s at the new rate); kept in time it
    // is 1 s at 44100.
    const Case cases[] = {{"stamp kept", true, 48000}, {"time kept", false, 44100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioWriteFormat format;
        format.sampleRate = 44100;
        format.keepOriginStamp = c.keepStamp;
        const std::string name = std::string(c.name) + ".wav";
        ASSERT_EQ(services.convertAudio(*clip, folder.path(name), format, nullptr),
                  IAudioServices::kCopyDone);
        // An outside tool reads the stamp, so a mistake shared by this code's own writer and
        // reader could not hide.
        BroadcastToolFields fields = sndfileInfoBroadcast(folder.nativeOf(name));
        ASSERT_TRUE(fields.ran) << fields.output;
        EXPECT_EQ(fields.timeReference, c.expectedReference);
    }
}

TEST_F(AudioFileServicesTest, ACopyThatDoesNotFinishLeavesNoFile) {
    WaveSpec source;
    writeSource("source.wav", source, 0);
    SharedPtr<PClipAudio> clip = clipOf("source.wav");
    ASSERT_TRUE(clip);

    // A progress link that cancels once the copy has gone past its first block.
    class CancelAfterFirstBlock : public UProgressNotifier {
    public:
        // The base is still called, so that its own bookkeeping goes on. Position 0 does not
        // cancel, and once set the flag stays set.
        void setValue(int32 position) override {
            UProgressNotifier::setValue(position);
            if (position > 0) flag = true;
        }
        bool isCancelled() const override { return flag; }
        bool flag = false;
    };
    // The test keeps its own reference until the release below, because the maximum and the
    // nesting are read after the conversion has returned.
    auto* progress = new CancelAfterFirstBlock;
    AudioWriteFormat format;
    format.sampleRate = 44100;
    EXPECT_EQ(services.convertAudio(*clip, folder.path("cancelled.wav"), format, progress),
              IAudioServices::kCopyCancelled);
    EXPECT_FALSE(folder.exists("cancelled.wav"));
    // Progress counts source frames: 100000, not the 91875 the finished file would have had.
    EXPECT_EQ(progress->getMaximum(), int32(kServicesSourceFrames));
    // Each nested step opened must be closed again on the cancelled path too.
    EXPECT_EQ(progress->getNesting(), 0);
    progress->release();

    // A name that is taken is never written over.
    folder.writeFile("taken.wav", "keep me");
    // A taken name is reported as a failure to open, and the bytes already there must stay as they
    // were.
    EXPECT_EQ(services.convertAudio(*clip, folder.path("taken.wav"), format, nullptr),
              IAudioServices::kCopyOpenFailed);
    EXPECT_EQ(folder.readFile("taken.wav"), "keep me");
}

TEST_F(AudioFileServicesTest, FileTypesAndFacts) {
    CmLinkedList conversionTargets;
    ASSERT_TRUE(services.collectFileTypes(conversionTargets, IAudioServices::kWritableKind,
                                          IAudioServices::kEncodedKind));
    // The cast is there only to pass a const pointer to the search; the type is not changed.
    EXPECT_NE(conversionTargets.find(const_cast<FFileType*>(services.getDefaultFileType())), nullptr);
    EXPECT_EQ(services.getRecordFileType(), services.getDefaultFileType());
    ASSERT_NE(services.getBroadcastWaveType(), nullptr);
    EXPECT_EQ(services.getBroadcastWaveType()->getDescription(), ConstString(u"Broadcast Wave File"));

    struct Case {
        const char* name;
        bool audio;
    };
    // None of these files exists, so the answer rests on the name alone, and upper case counts the
    // same as lower.
    const Case cases[] = {{"take.wav", true}, {"notes.txt", false}, {"TAKE.WAV", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(services.isAudioFileType(folder.path(c.name)), c.audio);
    }

    // Four bytes start like a wave file but end before the size field that follows "RIFF". The
    // probe must turn this down just as it does a missing file.
    folder.writeFile("broken.wav", "RIFF");
    AudioFileFacts facts;
    EXPECT_FALSE(services.probeFile(folder.path("broken.wav"), facts));
    EXPECT_FALSE(services.probeFile(folder.path("absent.wav"), facts));
}

// The count goes 1, 2, 1, 0 and the recorder's lock follows it: held after the first resume, free
// after the second. Holds taken with true and with false count alike, and the same call releases
// both.
TEST_F(AudioFileServicesTest, StreamingHoldIsCounted) {
    // The hold is the recorder's processing lock, taken once for all nested holds.
    auto recorder = std::make_unique<PLUXRecorder>(nullptr);
    recorder->setTakeJournal(nullptr);
    EXPECT_FALSE(services.isDiskStreamingSuspended());
    services.suspendDiskStreaming(true);
    services.suspendDiskStreaming(false);
    EXPECT_TRUE(recorder->isProcessingLocked());
    services.resumeDiskStreaming();
    EXPECT_TRUE(services.isDiskStreamingSuspended());
    EXPECT_TRUE(recorder->isProcessingLocked());
    services.resumeDiskStreaming();
    EXPECT_FALSE(services.isDiskStreamingSuspended());
    EXPECT_FALSE(recorder->isProcessingLocked());
    // An unmatched release does not go below zero.
    services.resumeDiskStreaming();
    // Had the unmatched release taken the count to -1, this hold would only bring it back to 0 and
    // streaming would not be reported as suspended. The last resume leaves the shared object
    // without a hold.
    services.suspendDiskStreaming(false);
    EXPECT_TRUE(services.isDiskStreamingSuspended());
    services.resumeDiskStreaming();
    EXPECT_FALSE(services.isDiskStreamingSuspended());
}

} // namespace
