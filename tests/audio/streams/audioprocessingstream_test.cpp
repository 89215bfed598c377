/*
 * Checks a stream that presents a frame range of a source stream as float frames and passes each
 * block through a process step before the reader gets it. Doubler supplies that step: it changes
 * the block in place and logs the call, so tests can compare both the delivered samples and the
 * blocks handed over. The sources hold a ramp of samples, which lets an expected value be worked
 * out from its frame number. Opening puts an accessor on the source, reads and seeks then go
 * through one shared handle, and the last close drops the accessor.
 */
#include "sequencer/audio/streams/audioprocessingstream.h"

#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/audioaccessor.h"
#include "sequencer/audio/streams/audiobufferpool.h"
#include "sequencer/audio/streams/audiomemorystream.h"
#include "sequencer/base/objects/sharedptr.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Doubles every sample and notes each block it is handed; a test can make it fail.
class Doubler : public AudioProcessingStream {
public:
    // The arguments of one process call. The defaulted comparison lets a test check a whole log of
    // calls with one EXPECT_EQ.
    struct Block {
        int32 frames;
        int32 channels;
        int64 position;
        bool operator==(const Block&) const = default;
    };

    using AudioProcessingStream::AudioProcessingStream;
    // The copy takes the log and the succeeds switch along, so a clone made after some reads
    // starts with the blocks of its original.
    CmObject* clone() const override { return new Doubler(*this); }

    // The block is logged before the answer is given, so a call that is made to fail still counts.
    // The buffer holds frames x channels interleaved samples.
    bool process(float* buffer, int32 frames, int32 channels, int64 position) override {
        blocks.push_back({frames, channels, position});
        for (int32 i = 0; i < frames * channels; ++i) buffer[i] *= 2.0f;
        return succeeds;
    }

    std::vector<Block> blocks;
    // What process answers. The samples are doubled even when this is false.
    bool succeeds = true;
};

using Processing = SharedPtr<Doubler>;

// 16-bit frames whose samples are (frame x channels + channel) x 256.
SharedPtr<AudioMemoryStream> sourceOf(int16 channels, int16 bits, int32 frames) {
    // adopt takes over the reference that new gives, so the source starts with a count of 1. The
    // reference count tests below build on that.
    auto source = SharedPtr<AudioMemoryStream>::adopt(new AudioMemoryStream);
    source->setChannelCount(channels);
    source->setSampleSize(bits);
    source->setSampleRate(48000.0f);
    std::vector<int16> samples(static_cast<size_t>(frames) * channels);
    // The cast wraps beyond 16 bits: sample 127 is 32512, but sample 128 would be 32768 and
    // becomes -32768.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16(i * 256);
    // Samples are written for 16-bit sources only. With another size the source keeps its format
    // but has no frames, which is enough to test the format answers.
    if (bits == 16) source->openDataStream(AudioStream::kOpenWrite)->write(frames, samples.data());
    return source;
}

// A float source whose reads answer that the data is not there yet.
class NotReadySource : public AudioMemoryStream {
public:
    // Only read reports a problem. seek answers the frame it was asked for, so positioning the
    // source succeeds and the code under test comes from the read alone. release does nothing
    // because the handle is a member of the source and must not be deleted.
    class Handle : public AudioStreamHandle {
    public:
        explicit Handle(AudioStream* stream) : AudioStreamHandle(stream) {}
        int32 read(int32, void*) override { return kAudioResultNotReady; }
        int64 seek(int64 frame) override { return frame; }
        int64 tell() override { return 0; }
        void release() override {}
    };

    // Two float channels make a frame of 8 bytes, so the four floats in the test that uses this
    // source hold two frames.
    NotReadySource() {
        setSampleFormat(kSampleFormatFloat);
        setSampleSize(32);
        setChannelCount(2);
    }
    AudioStreamHandle* openDataStream(int32) override { return &handle; }

    Handle handle{this};
};

// The global pool the accessor borrows its conversion memory from lives as long as each test.
class AudioProcessingStreamTest : public ::testing::Test {
protected:
    // The streams are locals of the test bodies, so they are gone before TearDown destroys the
    // pool.
    void SetUp() override { AudioBufferPool::createGlobal(); }
    void TearDown() override { AudioBufferPool::destroyGlobal(); }
};

} // namespace

TEST_F(AudioProcessingStreamTest, describesFloatFramesOfTheSourcesChannelsAndRate) {
    // A 24-bit source shows that the answers below do not follow the source's sample size: a frame
    // is 2 channels x 4 bytes = 8 bytes.
    auto source = sourceOf(2, 24, 0);
    Processing stream = Processing::adopt(new Doubler(source, 0, 500));
    EXPECT_EQ(stream->getChannelCount(), 2);
    EXPECT_EQ(stream->getFrameSize(), 8);
    EXPECT_EQ(stream->getSampleFormat(), kSampleFormatFloat);
    EXPECT_EQ(stream->getSampleSize(), 32);
    EXPECT_EQ(stream->getSampleRate(), 48000.0f);
    // The length is the one given to the constructor, although this source has no frames at all.
    EXPECT_EQ(stream->getFrameCount(), 500);
    EXPECT_EQ(stream->getFrameFormat(), kFrameFormatInterleaved);
    EXPECT_EQ(stream->getByteOrder(), kByteOrderLittleEndian);
    EXPECT_EQ(stream->getSourceStream(), source.get());
    EXPECT_EQ(stream->getFile(), nullptr);
    EXPECT_EQ(stream->createDataStream(1), nullptr);
    ASpeakerArrangement arrangement;
    EXPECT_TRUE(stream->getSpeakerArrangement(arrangement));
    EXPECT_EQ(arrangement.getType(), ASpeakerArrangement::kStereo);
    EXPECT_STREQ(stream->getClassName(), "AudioProcessingStream");
    for (const char* name : {"AudioProcessingStream", "AudioProcessingStreamBase", "AudioStream", "CmObject"})
        EXPECT_TRUE(stream->isTypeOf(name)) << name;
    // The meta class stays that of AudioStream even though getClassName gives a name of its own,
    // so the two answers are not interchangeable.
    EXPECT_EQ(stream->getMetaClass(), &AudioStream::metaClass);
}

TEST_F(AudioProcessingStreamTest, readsHandFloatBlocksOfTheRangeToProcess) {
    auto source = sourceOf(2, 16, 100);
    Processing stream = Processing::adopt(new Doubler(source, 10, 50));
    AudioStreamHandle* handle = stream->openDataStream(AudioStream::kAccessorOpenMode);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->seek(0), 0);
    std::vector<float> block(8);
    ASSERT_EQ(handle->read(4, block.data()), 4);
    // The range starts at source frame 10, which in stereo is sample 20. The first value is
    // therefore 2 x 20 x 256 / 32768 = 0.3125.
    for (size_t i = 0; i < block.size(); ++i)
        EXPECT_FLOAT_EQ(block[i], 2.0f * float((20 + i) * 256) / 32768.0f) << i;
    ASSERT_EQ(handle->read(4, block.data()), 4);
    EXPECT_EQ(handle->tell(), 8);
    // process gets positions counted from the start of the range, here 0 and 4, and not the source
    // frames 10 and 14.
    EXPECT_EQ(stream->blocks, (std::vector<Doubler::Block>{{4, 2, 0}, {4, 2, 4}}));
}

TEST_F(AudioProcessingStreamTest, positionsAreFramesOfThisStream) {
    auto source = sourceOf(1, 16, 2000);
    Processing stream = Processing::adopt(new Doubler(source, 1000, 500));
    AudioStreamHandle* handle = stream->openDataStream(1);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->seek(0), 0);
    // The accessor counts in frames of the source, so it stands at start + position: 1000 + 0 here
    // and 1000 + 25 after the next seek.
    EXPECT_EQ(stream->getAccessor()->getPosition(), 1000);
    EXPECT_EQ(handle->tell(), 0);
    EXPECT_EQ(handle->seek(25), 25);
    EXPECT_EQ(stream->getAccessor()->getPosition(), 1025);
    // 1000 + INT64_MAX does not fit an int64, so the seek must answer the failure code instead of
    // a wrapped position.
    EXPECT_EQ(handle->seek(INT64_MAX), widenAudioResult(kAudioResultFailed));
}

// A reader that reads at once, without a seek, gets the range's first frames.
TEST_F(AudioProcessingStreamTest, aFreshOpenStandsAtTheRangesFirstFrame) {
    auto source = sourceOf(1, 16, 2000);
    Processing stream = Processing::adopt(new Doubler(source, 1000, 500));
    AudioStreamHandle* handle = stream->openDataStream(1);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->tell(), 0);
    float frame = 0.0f;
    ASSERT_EQ(handle->read(1, &frame), 1);
    // Sample 1000 of the source holds int16(1000 x 256).
    EXPECT_FLOAT_EQ(frame, 2.0f * float(int16(1000 * 256)) / 32768.0f);
    EXPECT_EQ(stream->blocks, (std::vector<Doubler::Block>{{1, 1, 0}}));
}

TEST_F(AudioProcessingStreamTest, isReadOnly) {
    auto source = sourceOf(1, 16, 10);
    Processing stream = Processing::adopt(new Doubler(source, 0, 10));
    // Each of these modes has the bit of value 2 set, unlike mode 1 below. A refused open must not
    // leave an accessor behind.
    for (int32 mode : {2, 3, 10, 0x27}) {
        EXPECT_EQ(stream->openDataStream(mode), nullptr) << mode;
        EXPECT_EQ(stream->getAccessor(), nullptr) << mode;
    }
    AudioStreamHandle* handle = stream->openDataStream(1);
    ASSERT_NE(handle, nullptr);
    const float frames[2] = {};
    // Writing to an open handle gives a code of its own, distinct from the general failure.
    EXPECT_EQ(handle->write(2, frames), kAudioResultNotSupported);
}

TEST_F(AudioProcessingStreamTest, opensShareOneAccessorUntilTheLastClose) {
    auto source = sourceOf(1, 16, 10);
    Processing stream = Processing::adopt(new Doubler(source, 0, 10));
    AudioStreamHandle* first = stream->openDataStream(1);
    AudioStreamHandle* second = stream->openDataStream(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->getStream(), stream.get());
    ASSERT_NE(stream->getAccessor(), nullptr);
    // The second open made no new accessor but added a reference to the first, so each open needs
    // its own close.
    EXPECT_EQ(stream->getAccessor()->getRefCount(), 2);
    EXPECT_TRUE(first->close());
    ASSERT_NE(stream->getAccessor(), nullptr);
    EXPECT_EQ(stream->getAccessor()->getRefCount(), 1);
    EXPECT_TRUE(second->close());
    EXPECT_EQ(stream->getAccessor(), nullptr);
    EXPECT_EQ(source->getRefCount(), 2); // the caller's and the stream's
    // A close with no accessor left still answers true.
    EXPECT_TRUE(first->close());
    first->release(); // embedded: nothing happens

    // Without an open accessor the handle has nothing to read.
    float frame = 0;
    EXPECT_EQ(first->read(1, &frame), kAudioResultFailed);
    // Unlike the seek that overflows, a seek on a closed stream answers plain -1.
    EXPECT_EQ(first->seek(3), -1);
    EXPECT_EQ(first->tell(), 0);
}

TEST_F(AudioProcessingStreamTest, aFailingProcessFailsTheReadThatDeliveredFrames) {
    auto source = sourceOf(1, 16, 10);
    Processing stream = Processing::adopt(new Doubler(source, 0, 10));
    stream->succeeds = false;
    AudioStreamHandle* handle = stream->openDataStream(1);
    float block[4];
    // The source did deliver four frames, but the reader gets the failure code and not a frame
    // count. The single logged block shows that process was reached.
    EXPECT_EQ(handle->read(4, block), kAudioResultFailed);
    EXPECT_EQ(stream->blocks.size(), 1u);
}

TEST_F(AudioProcessingStreamTest, resultCodesOfTheSourcePassUnprocessed) {
    auto source = SharedPtr<NotReadySource>::adopt(new NotReadySource);
    Processing stream = Processing::adopt(new Doubler(source, 0, 10));
    AudioStreamHandle* handle = stream->openDataStream(1);
    ASSERT_NE(handle, nullptr);
    float block[4];
    // The source's code arrives unchanged, so a reader can tell data that is not there yet from a
    // failure. With no frames delivered, process is not called.
    EXPECT_EQ(handle->read(2, block), kAudioResultNotReady);
    EXPECT_TRUE(stream->blocks.empty());
}

TEST_F(AudioProcessingStreamTest, validOnlyWithASourceAndAStartThatIsNotNegative) {
    auto source = sourceOf(1, 16, 10);
    struct Case {
        bool withSource;
        int64 start;
        bool valid;
    };
    // The second case covers frames 5 to 14 of a source with ten frames and is still valid: the
    // end of the range plays no part.
    const Case cases[] = {{true, 0, true}, {true, 5, true}, {true, -1, false}, {false, 0, false}};
    for (const Case& c : cases) {
        Processing stream =
            Processing::adopt(new Doubler(c.withSource ? source.get() : nullptr, c.start, 10));
        EXPECT_EQ(stream->isValid(), c.valid) << c.start;
    }
    // Without a source nothing opens.
    Processing none = Processing::adopt(new Doubler(nullptr, 0, 10));
    EXPECT_EQ(none->openDataStream(1), nullptr);
    EXPECT_EQ(none->getAccessor(), nullptr);
}

TEST_F(AudioProcessingStreamTest, destroyingAnOpenStreamDestroysItsAccessor) {
    auto source = sourceOf(1, 16, 10);
    {
        Processing stream = Processing::adopt(new Doubler(source, 0, 10));
        stream->openDataStream(1);
        stream->openDataStream(1);
        // Two opens still add just one reference to the source, because they share the accessor.
        EXPECT_EQ(source->getRefCount(), 3); // the caller's, the stream's and the accessor's
    }
    // The stream went away without a single close, and both of its references to the source went
    // with it.
    EXPECT_EQ(source->getRefCount(), 1);
}

TEST_F(AudioProcessingStreamTest, aCloneReadsTheSameRangeAndIsNotOpen) {
    auto source = sourceOf(1, 16, 100);
    Processing stream = Processing::adopt(new Doubler(source, 30, 20));
    stream->openDataStream(1);
    // The original is open at this moment, so the copy would share or lose an accessor if cloning
    // took it over.
    auto copy = SharedPtr<Doubler>::adopt(static_cast<Doubler*>(stream->clone()));
    EXPECT_EQ(copy->getAccessor(), nullptr);
    EXPECT_EQ(copy->getSourceStart(), 30);
    EXPECT_EQ(copy->getFrameCount(), 20);
    AudioStreamHandle* handle = copy->openDataStream(1);
    ASSERT_NE(handle, nullptr);
    handle->seek(0);
    float frame = 0;
    ASSERT_EQ(handle->read(1, &frame), 1);
    // Source frame 30 gives 2 x 30 x 256 / 32768 = 0.46875, so the copy starts at the same place
    // as its original.
    EXPECT_FLOAT_EQ(frame, 2.0f * 30 * 256 / 32768.0f);
}
