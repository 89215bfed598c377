/*
 * Runs an audio accessor against a stream held in memory and checks its format settings,
 * transfers, rate conversion, error results and lifetime. The stream keeps interleaved bytes and
 * hands out handles that work on those bytes from their own position, converting to and from the
 * frame layout the stream claims to have. A client call goes to the accessor in client frames, and
 * the accessor seeks its handle and then reads or writes in stream frames. Counters and preset
 * answers on the stream let a test see what reached the handle or make a step fail. Objects are
 * reference counted: a test releases the stream it created, while an accessor on it holds a
 * reference of its own.
 */
#include "sequencer/audio/streams/audioaccessor.h"

#include "sequencer/audio/streams/alsamplerateconverter.h"
#include "sequencer/audio/streams/audiobufferpool.h"
#include "sequencer/audio/streams/audioconverter.h"
#include "sequencer/audio/streams/audioformat.h"
#include "sequencer/audio/streams/audiostream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace {

using Bytes = std::vector<uint8>;

// The defaults describe 48 kHz stereo with signed 16-bit samples, so a frame is 2 x (16 / 8) = 4
// bytes. A test changes just the fields it is about.
struct StreamFormat {
    float rate = 48000.0f;
    int32 channels = 2;
    int32 sampleSize = 16;
    int32 sampleFormat = kSampleFormatSigned;
    int32 frameFormat = kFrameFormatInterleaved;
    int32 byteOrder = kByteOrderLittleEndian;
    // The division is in whole bytes, so the sample size has to be a multiple of 8: 3 channels of
    // 24 bits give 3 x 3 = 9.
    int32 frameSize() const { return channels * (sampleSize / 8); }
};

// The handle and the stream refer to each other, so the stream is announced here and the handle's
// members are defined after both classes are complete.
class VectorStream;

// Frames of a `VectorStream` at a position of its own, in the stream's frame format.
class VectorHandle : public AudioStreamHandle {
public:
    explicit VectorHandle(VectorStream* stream);
    ~VectorHandle() override;
    int32 read(int32 frames, void* buffer) override;
    int32 write(int32 frames, const void* buffer) override;
    int64 seek(int64 frame) override;
    int64 tell() override { return position; }
    bool close() override;

    // Counted in frames, not bytes. Handles of one stream share its data but not this.
    int64 position = 0;
};

// A stream over interleaved bytes in memory in any format; it records what its handles were
// asked and can be told to answer a seek or read with a result code.
class VectorStream : public AudioStream {
public:
    explicit VectorStream(StreamFormat format = {}) : format(format) {}
    CmObject* clone() const override { return nullptr; }
    // Creating empties the stream and then opens it like any other, so it counts in opens as well.
    AudioStreamHandle* createDataStream(int32 mode) override {
        data.clear();
        return openDataStream(mode);
    }
    // Each call makes a new handle whose first reference belongs to the caller. The mode is
    // recorded but not enforced, so refusing a write to a read-only stream is up to the accessor.
    AudioStreamHandle* openDataStream(int32 mode) override {
        ++opens;
        lastMode = mode;
        return new VectorHandle(this);
    }
    bool isValid() override { return valid; }
    int32 getFrameFormat() override { return format.frameFormat; }
    int32 getFrameSize() override { return format.frameSize(); }
    int32 getByteOrder() override { return format.byteOrder; }
    int32 getChannelCount() override { return format.channels; }
    float getSampleRate() override { return format.rate; }
    // Derived from the bytes held, so it grows with writes. A partial frame at the end is not
    // counted, and the frame size must not be 0.
    int64 getFrameCount() override { return int64(data.size()) / format.frameSize(); }
    int32 getSampleFormat() override { return format.sampleFormat; }
    int32 getSampleSize() override { return format.sampleSize; }
    void setReadOnly(bool on) { setStreamFlag(kStreamFlagReadOnly, on); }

    StreamFormat format;
    Bytes data;
    bool valid = true;
    int32 opens = 0;
    int32 lastMode = 0;
    // Falls when a handle is destroyed, whereas closes rises when close is called. Keeping them
    // apart lets a test tell a closed handle from a released one.
    int32 liveHandles = 0;
    int32 closes = 0;
    // Holds the frames asked for, not those delivered, in the order of the calls.
    std::vector<int32> readRequests;
    // While empty, seeking works normally. Once set, the value is returned as it is and the
    // position stays put, so it can stand for an error code or for a wrong frame.
    std::optional<int64> seekAnswer;
    std::optional<int32> readAnswer;
};

VectorHandle::VectorHandle(VectorStream* stream) : AudioStreamHandle(stream) {
    ++stream->liveHandles;
}

// The handle takes no reference on its stream, so this access needs the stream to outlive its
// handles.
VectorHandle::~VectorHandle() {
    --static_cast<VectorStream*>(stream)->liveHandles;
}

// Closing is only counted and frees nothing. The owner of a handle still has to release it
// afterwards.
bool VectorHandle::close() {
    ++static_cast<VectorStream*>(stream)->closes;
    return true;
}

// A preset answer wins over everything else. A negative frame fails, while a frame past the end is
// accepted and simply leaves the next read with nothing to deliver.
int64 VectorHandle::seek(int64 frame) {
    auto& s = *static_cast<VectorStream*>(stream);
    if (s.seekAnswer) return *s.seekAnswer;
    if (frame < 0) return widenAudioResult(kAudioResultFailed);
    position = frame;
    return position;
}

int32 VectorHandle::read(int32 frames, void* buffer) {
    auto& s = *static_cast<VectorStream*>(stream);
    // Logged before the preset answer is looked at, so a read that is made to fail is still
    // recorded.
    s.readRequests.push_back(frames);
    if (s.readAnswer) return *s.readAnswer;
    const int32 frameBytes = s.format.frameSize();
    const int32 sampleBytes = s.format.sampleSize / 8;
    // After a seek past the end the difference is negative: 5 frames with the position at 7 would
    // give -2. The lower bound of 0 turns that into an empty read.
    int64 available = std::max<int64>(0, s.getFrameCount() - position);
    int32 n = int32(std::min<int64>(frames, available));
    const uint8* from = s.data.data() + size_t(position) * size_t(frameBytes);
    for (int32 i = 0; i < n; ++i)
        for (int32 c = 0; c < s.format.channels; ++c) {
            const uint8* sample = from + size_t(i) * frameBytes + size_t(c) * sampleBytes;
            uint8* to = nullptr;
            switch (s.format.frameFormat) {
            case kFrameFormatInterleaved:
                to = static_cast<uint8*>(buffer) + size_t(i) * frameBytes + size_t(c) * sampleBytes;
                break;
            case kFrameFormatBlocks:
                // Blocks are spaced by the frames asked for, not by those delivered. For a request
                // of 4 with 2 left, channel 1 still starts at sample 4, so the caller must lay out
                // its buffer by the request.
                to = static_cast<uint8*>(buffer) + (size_t(c) * frames + i) * sampleBytes;
                break;
            default:
                // Here the buffer is an array with one pointer per channel, and each channel's
                // samples lie packed behind its own pointer.
                to = static_cast<uint8**>(buffer)[c] + size_t(i) * sampleBytes;
            }
            std::memcpy(to, sample, size_t(sampleBytes));
        }
    position += n;
    return n;
}

int32 VectorHandle::write(int32 frames, const void* buffer) {
    auto& s = *static_cast<VectorStream*>(stream);
    // Missing data is refused before the vector is resized, so neither the data nor the position
    // changes.
    if (!buffer) return kAudioResultNotSupported;
    const int32 frameBytes = s.format.frameSize();
    const int32 sampleBytes = s.format.sampleSize / 8;
    size_t end = size_t(position + frames) * size_t(frameBytes);
    // The vector only grows. Overwriting frames in the middle keeps the length, and a write that
    // starts past the end leaves zeros in the gap, because resize clears the new bytes.
    if (s.data.size() < end) s.data.resize(end);
    uint8* to = s.data.data() + size_t(position) * size_t(frameBytes);
    for (int32 i = 0; i < frames; ++i)
        for (int32 c = 0; c < s.format.channels; ++c) {
            const uint8* from = nullptr;
            switch (s.format.frameFormat) {
            case kFrameFormatInterleaved:
                from = static_cast<const uint8*>(buffer) + size_t(i) * frameBytes + size_t(c) * sampleBytes;
                break;
            case kFrameFormatBlocks:
                from = static_cast<const uint8*>(buffer) + (size_t(c) * frames + i) * sampleBytes;
                break;
            default:
                from = static_cast<const uint8* const*>(buffer)[c] + size_t(i) * sampleBytes;
            }
            // The stored side stays interleaved whatever layout the stream reports, which lets
            // tests compare the data directly.
            std::memcpy(to + size_t(i) * frameBytes + size_t(c) * sampleBytes, from, size_t(sampleBytes));
        }
    position += frames;
    return frames;
}

// Little-endian 16-bit samples.
Bytes int16Bytes(const std::vector<int32>& values) {
    Bytes out;
    for (int32 v : values) {
        out.push_back(uint8(v));
        // Going through uint32 makes the shift well defined for negative values: -2 is 0xFFFFFFFE
        // and is stored as FE FF.
        out.push_back(uint8(uint32(v) >> 8));
    }
    return out;
}

// Stores the three low bytes with the lowest first, so 1 << 20 becomes 00 00 10. The top byte is
// dropped, and values must therefore fit 24 signed bits.
Bytes int24Bytes(const std::vector<int32>& values) {
    Bytes out;
    for (int32 v : values)
        for (int32 b = 0; b < 3; ++b) out.push_back(uint8(uint32(v) >> (8 * b)));
    return out;
}

// A 16-bit sine of a given length per channel, channels slightly apart.
Bytes sineBytes(int32 frames, int32 channels, double period) {
    // Channel c runs 3 x c frames ahead, so swapped or mixed channels give different samples. The
    // peak of 20000 stays below the 16-bit limit of 32767.
    std::vector<int32> values;
    for (int32 i = 0; i < frames; ++i)
        for (int32 c = 0; c < channels; ++c)
            values.push_back(int32(std::lround(20000.0 * std::sin((i + 3 * c) * 2.0 * M_PI / period))));
    return int16Bytes(values);
}

// The global pool the accessor borrows from lives as long as each test.
class AudioAccessorTest : public ::testing::Test {
protected:
    // The pool exists before the test body starts and goes after the body's local accessors are
    // destroyed. An accessor on the heap has to be released inside the test for the same reason.
    void SetUp() override { AudioBufferPool::createGlobal(); }
    void TearDown() override { AudioBufferPool::destroyGlobal(); }
};

using AudioAccessorFormat = AudioAccessorTest;
using AudioAccessorTransfer = AudioAccessorTest;
using AudioAccessorRate = AudioAccessorTest;
using AudioAccessorLife = AudioAccessorTest;
using AudioAccessorErrors = AudioAccessorTest;

TEST_F(AudioAccessorFormat, copiesTheStreamFormatWithLittleEndianAndUnityGain) {
    StreamFormat format;
    format.rate = 96000.0f;
    format.channels = 3;
    format.sampleSize = 24;
    format.frameFormat = kFrameFormatBlocks;
    format.byteOrder = kByteOrderBigEndian;
    auto* stream = new VectorStream(format);
    AudioAccessor accessor(stream, 5, true);
    ASSERT_TRUE(accessor.isValid());
    EXPECT_EQ(stream->lastMode, 5);
    EXPECT_EQ(accessor.getSampleRate(), 96000.0f);
    EXPECT_EQ(accessor.getChannelCount(), 3);
    EXPECT_EQ(accessor.getSampleSize(), 24);
    // The three channels of 24 bits taken over from the stream give 3 x 3 = 9 bytes.
    EXPECT_EQ(accessor.getFrameSize(), 9);
    EXPECT_EQ(accessor.getFrameFormat(), kFrameFormatBlocks);
    EXPECT_EQ(accessor.getSampleFormat(), kSampleFormatSigned);
    EXPECT_EQ(accessor.getByteOrder(), kByteOrderLittleEndian);
    EXPECT_EQ(accessor.getGain(), 1.0f);
    // The byte order alone makes the stream's frames differ from the client's.
    EXPECT_TRUE(accessor.needsConversion());
    // Taking the stream's own byte order makes both formats equal again, so the conversion that
    // the gain asks for below is due to the gain alone.
    accessor.setByteOrder(kByteOrderBigEndian);
    EXPECT_FALSE(accessor.needsConversion());
    accessor.setGain(0.5f);
    EXPECT_TRUE(accessor.needsConversion());
    // The accessor is still alive here, and its own reference keeps the stream until the end of
    // the scope. Since destroying a handle touches the stream, the accessor must let go of the
    // handle before it drops that reference. Many tests below end in the same way.
    stream->release();
}

TEST_F(AudioAccessorFormat, anAccessorWithoutHandleHasTheDefaultsAndRefusesTransfers) {
    // The cast picks the constructor that takes a handle; a bare nullptr would fit the one that
    // takes a stream just as well.
    AudioAccessor accessor(static_cast<AudioStreamHandle*>(nullptr), false, true);
    EXPECT_FALSE(accessor.isValid());
    EXPECT_EQ(accessor.getSampleRate(), 44100.0f);
    EXPECT_EQ(accessor.getGain(), 1.0f);
    EXPECT_EQ(accessor.getSampleFormat(), 1);
    EXPECT_EQ(accessor.getFrameFormat(), 0);
    EXPECT_EQ(accessor.getSampleSize(), 1);
    EXPECT_EQ(accessor.getFrameSize(), 1);
    EXPECT_EQ(accessor.getChannelCount(), 1);
    EXPECT_EQ(accessor.getByteOrder(), 0);
    uint8 buffer[8] = {};
    EXPECT_EQ(accessor.read(1, buffer), kAudioResultFailed);
    EXPECT_EQ(accessor.write(1, buffer, false), kAudioResultFailed);
    // The 64-bit failure is the 32-bit value 0x80000000 with its sign bit spread over the upper
    // half. It is negative and so cannot be mistaken for a frame.
    EXPECT_EQ(accessor.seek(10), int64(0xFFFFFFFF80000000ull));
    EXPECT_EQ(accessor.getPosition(), int64(0xFFFFFFFF80000000ull));
    EXPECT_EQ(accessor.getFrameCount(), 0);
    EXPECT_FALSE(accessor.needsConversion());
    // With no handle there is no format to fetch, so updating leaves the defaults alone.
    accessor.updateFormat();
    EXPECT_EQ(accessor.getSampleSize(), 1);
}

TEST_F(AudioAccessorFormat, opensOnlyStreamsThatCanGiveWhatTheModeAsks) {
    struct Case {
        const char* name;
        bool valid;
        bool readOnly;
        int32 mode;
        bool opens;
    };
    const Case cases[] = {
        {"valid read", true, false, 5, true},
        {"read-only stream read", true, true, 1, true},
        {"read-only stream write", true, true, AudioStream::kOpenWrite | 1, false},
        {"invalid stream", false, false, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* stream = new VectorStream;
        stream->valid = c.valid;
        stream->setReadOnly(c.readOnly);
        {
            // The accessor lives in a scope of its own so that the counts after it show what its
            // destructor gave back.
            AudioAccessor accessor(stream, c.mode, false);
            EXPECT_EQ(accessor.isValid(), c.opens);
            // A refusal comes before the stream is asked for a handle: opens stays at 0, and the
            // refused accessor takes no reference either.
            EXPECT_EQ(stream->opens, c.opens ? 1 : 0);
            EXPECT_EQ(stream->getRefCount(), c.opens ? 2 : 1);
        }
        EXPECT_EQ(stream->getRefCount(), 1);
        EXPECT_EQ(stream->liveHandles, 0);
        stream->release();
    }
    AudioAccessor none(static_cast<AudioStream*>(nullptr), 5, false);
    EXPECT_FALSE(none.isValid());
}

TEST_F(AudioAccessorFormat, dependentSettersKeepFrameAndSampleSizeTogether) {
    enum Setter { kChannels, kSampleSize, kFrameSize };
    struct Step {
        Setter setter;
        int16 value;
    };
    struct Case {
        const char* name;
        int16 bits, channels; // the start: frame size = bits x channels / 8
        std::vector<Step> steps;
        int16 expectChannels, expectSampleSize, expectFrameSize;
    };
    // Sample size and frame size are tied together by the channel count. 24-bit samples may sit in
    // 4 bytes, so going from 32 to 24 bits leaves a stereo frame at 8, while going to 16 cuts it
    // to 2 x 2 = 4. In the other direction a frame of 4 leaves 2 bytes per channel and lowers 24
    // bits to 16. With 0 channels no size per channel can be worked out, so each setter changes
    // its own value alone.
    const Case cases[] = {
        {"24 bits keep a 4-byte container", 32, 2, {{kSampleSize, 24}}, 2, 24, 8},
        {"16 bits shrink a wide frame", 32, 2, {{kSampleSize, 16}}, 2, 16, 4},
        {"more bits grow the frame", 16, 2, {{kSampleSize, 32}}, 2, 32, 8},
        {"more channels grow the frame", 16, 2, {{kChannels, 6}}, 6, 16, 12},
        {"fewer channels shrink the frame", 16, 6, {{kChannels, 2}}, 2, 16, 4},
        {"fewer channels keep a 24-bit container", 32, 4, {{kSampleSize, 24}, {kChannels, 2}}, 2, 24, 16},
        {"a small frame lowers the sample size", 24, 2, {{kFrameSize, 4}}, 2, 16, 4},
        {"a wide frame raises a 16-bit size", 16, 2, {{kFrameSize, 8}}, 2, 32, 8},
        {"a wide frame keeps 24 bits", 24, 2, {{kFrameSize, 8}}, 2, 24, 8},
        {"no channels adjust nothing", 16, 0, {{kSampleSize, 24}, {kFrameSize, 3}}, 0, 24, 3},
        {"a channel count of 0 keeps the sizes", 16, 2, {{kChannels, 0}}, 0, 16, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The setters work on the client format alone, so no stream is needed.
        AudioAccessor accessor(static_cast<AudioStreamHandle*>(nullptr), false, false);
        accessor.setFormatFromAudioFormat(AudioFormat(44100.0f, c.bits, c.channels), 0);
        for (const Step& step : c.steps) {
            switch (step.setter) {
            case kChannels:
                EXPECT_TRUE(accessor.setChannelCount(step.value));
                break;
            case kSampleSize:
                EXPECT_TRUE(accessor.setSampleSize(step.value));
                break;
            case kFrameSize:
                EXPECT_TRUE(accessor.setFrameSize(step.value));
                break;
            }
        }
        EXPECT_EQ(accessor.getChannelCount(), c.expectChannels);
        EXPECT_EQ(accessor.getSampleSize(), c.expectSampleSize);
        EXPECT_EQ(accessor.getFrameSize(), c.expectFrameSize);
    }
}

TEST_F(AudioAccessorFormat, takesAFormatFromAnAudioFormatKeepingTheGain) {
    struct Case {
        int16 bits;
        int16 expectFrameSize;
        int32 expectSampleFormat;
    };
    // The bit count decides the sample format: 32 bits mean float, 8 bits unsigned and 24 bits
    // signed. Frames are packed, so 24 bits in stereo take 2 x 3 = 6 bytes.
    const Case cases[] = {
        {24, 6, kSampleFormatSigned}, {32, 8, kSampleFormatFloat}, {8, 2, kSampleFormatUnsigned}};
    for (const Case& c : cases) {
        AudioAccessor accessor(static_cast<AudioStreamHandle*>(nullptr), false, false);
        accessor.setGain(0.25f);
        // Set to 1 beforehand so that the 0 expected below shows that taking a format resets the
        // byte order, while the gain set above survives.
        accessor.setByteOrder(1);
        accessor.setFormatFromAudioFormat(AudioFormat(44100.0f, c.bits, 2), kFrameFormatBlocks);
        EXPECT_EQ(accessor.getFrameSize(), c.expectFrameSize);
        EXPECT_EQ(accessor.getSampleFormat(), c.expectSampleFormat);
        EXPECT_EQ(accessor.getSampleSize(), c.bits);
        EXPECT_EQ(accessor.getChannelCount(), 2);
        EXPECT_EQ(accessor.getFrameFormat(), kFrameFormatBlocks);
        EXPECT_EQ(accessor.getByteOrder(), 0);
        EXPECT_EQ(accessor.getGain(), 0.25f);
    }
}

TEST_F(AudioAccessorFormat, copiesFormatsOnlyFromAccessorsAndStreams) {
    StreamFormat format;
    format.channels = 1;
    format.sampleSize = 32;
    format.sampleFormat = kSampleFormatFloat;
    format.byteOrder = kByteOrderBigEndian;
    auto* stream = new VectorStream(format);
    AudioAccessor source(stream, 5, false);
    // These three values differ from the stream's or from the defaults, so the checks below can
    // tell where a copied value came from.
    source.setSampleRate(22050.0f);
    source.setGain(2.0f);
    source.setByteOrder(1);

    AudioAccessor target(static_cast<AudioStreamHandle*>(nullptr), false, false);
    target.copyFormatOf(static_cast<IAudioStreamFormat*>(stream)); // not an accessor: nothing
    // A size of 1 is the default of an accessor without a handle, so it shows that the call
    // changed nothing.
    EXPECT_EQ(target.getSampleSize(), 1);
    target.copyFormatOf(static_cast<IAudioAccessor*>(&source));
    EXPECT_EQ(target.getSampleRate(), 22050.0f);
    EXPECT_EQ(target.getSampleSize(), 32);
    EXPECT_EQ(target.getByteOrder(), 1);
    // The source has a gain of 2, so copying a format leaves the gain out.
    EXPECT_EQ(target.getGain(), 1.0f);

    AudioAccessor fromStream(static_cast<AudioStreamHandle*>(nullptr), false, false);
    fromStream.setGain(3.0f);
    fromStream.setFormatFromStream(static_cast<IAudioAccessor*>(&source), true); // not a stream
    EXPECT_EQ(fromStream.getSampleSize(), 1);
    // The flag decides whether the stream's byte order is taken too. With false the big-endian
    // stream still leaves the client at 0, and with true it gives 1.
    fromStream.setFormatFromStream(static_cast<IAudioStreamFormat*>(stream), false);
    // This is the stream's own rate, not the 22050 set on the accessor that was passed before.
    EXPECT_EQ(fromStream.getSampleRate(), 48000.0f);
    EXPECT_EQ(fromStream.getSampleFormat(), kSampleFormatFloat);
    EXPECT_EQ(fromStream.getByteOrder(), 0);
    EXPECT_EQ(fromStream.getGain(), 3.0f);
    fromStream.setFormatFromStream(static_cast<IAudioStreamFormat*>(stream), true);
    EXPECT_EQ(fromStream.getByteOrder(), 1);
    stream->release();
}

TEST_F(AudioAccessorFormat, answersItsInterfaceAndIsMadeByStreams) {
    auto* stream = new VectorStream;
    IAudioAccessor* made = stream->createAccessor();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isValid());
    EXPECT_EQ(stream->lastMode, AudioStream::kAccessorOpenMode);
    void* again = nullptr;
    // The query hands back the same object with one more reference, which the first release below
    // returns. The object stays usable until the second release.
    ASSERT_EQ(made->queryInterface(IAudioAccessor::iid, &again), kResultOk);
    EXPECT_EQ(again, made);
    made->release();
    CmObject* object = castToCmObject(made);
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(object->getClassName(), "AudioAccessor");
    EXPECT_TRUE(object->isTypeOf("FObject"));
    made->release();
    EXPECT_EQ(stream->getRefCount(), 1);
    EXPECT_EQ(stream->liveHandles, 0);

    stream->valid = false;
    // An invalid stream still yields an accessor object, which reports itself as invalid and has
    // to be released like any other.
    IAudioAccessor* invalid = stream->createAccessor();
    ASSERT_NE(invalid, nullptr);
    EXPECT_FALSE(invalid->isValid());
    invalid->release();
    stream->release();
}

// Passing straight through: the handle gets the caller's buffer at the accessor's position.
TEST_F(AudioAccessorTransfer, readsAndWritesAtAnyPositionWithoutConversion) {
    auto* stream = new VectorStream;
    AudioAccessor accessor(stream, 3, false);
    ASSERT_FALSE(accessor.needsConversion());
    const Bytes frames = int16Bytes({1, -1, 2, -2, 3, -3, 4, -4, 5, -5});
    EXPECT_EQ(accessor.write(5, frames.data(), false), 5);
    EXPECT_EQ(accessor.getPosition(), 5);
    EXPECT_EQ(accessor.seek(1), 1);
    const Bytes replace = int16Bytes({20, -20});
    EXPECT_EQ(accessor.write(1, replace.data(), false), 1);
    EXPECT_EQ(accessor.seek(0), 0);
    Bytes back(20);
    EXPECT_EQ(accessor.read(5, back.data()), 5);
    EXPECT_EQ(back, int16Bytes({1, -1, 20, -20, 3, -3, 4, -4, 5, -5}));
    EXPECT_EQ(accessor.seek(3), 3);
    Bytes tail(8, 0xCD);
    // From frame 3 of 5 a request for 4 gets the 2 frames left and moves the position to 5. The
    // next read gives 0, so the end of the stream is an empty read and not an error.
    EXPECT_EQ(accessor.read(4, tail.data()), 2);
    EXPECT_EQ(Bytes(tail.begin(), tail.begin() + 8), int16Bytes({4, -4, 5, -5}));
    EXPECT_EQ(accessor.getPosition(), 5);
    EXPECT_EQ(accessor.read(4, tail.data()), 0);
    EXPECT_EQ(accessor.getFrameCount(), 5);
    stream->release();
}

// Reading a 24-bit stream into float in each client layout, with a gain.
TEST_F(AudioAccessorTransfer, readsAnyStreamLayoutIntoAnyFloatLayoutWithGain) {
    // This is 1 / 2^23, the step of a signed 24-bit sample when full scale is 1.0.
    const float k = 1.0f / 8388608.0f;
    for (int32 streamLayout : {kFrameFormatInterleaved, kFrameFormatBlocks, kFrameFormatChannelPointers}) {
        for (int32 clientLayout :
             {kFrameFormatInterleaved, kFrameFormatBlocks, kFrameFormatChannelPointers}) {
            SCOPED_TRACE(::testing::Message() << "stream " << streamLayout << " client " << clientLayout);
            StreamFormat format;
            format.sampleSize = 24;
            format.frameFormat = streamLayout;
            auto* stream = new VectorStream(format);
            stream->data = int24Bytes({1 << 20, -(1 << 20), 1 << 21, -(1 << 21), 1 << 22, -(1 << 22)});
            AudioAccessor accessor(stream, 1, false);
            accessor.setSampleSize(32);
            accessor.setSampleFormat(kSampleFormatFloat);
            accessor.setFrameFormat(clientLayout);
            accessor.setGain(0.5f);
            // Raising the sample size from 24 to 32 bits has grown the frame from 6 to 2 x 4 = 8
            // bytes by itself.
            ASSERT_EQ(accessor.getFrameSize(), 8);
            ASSERT_EQ(accessor.seek(1), 1);
            // Room for four frames; the stream has two left.
            std::vector<float> left(4, 9.0f), right(4, 9.0f), interleaved(8, 9.0f);
            float* pointers[2] = {left.data(), right.data()};
            void* buffer = clientLayout == kFrameFormatInterleaved ? static_cast<void*>(interleaved.data())
                           : clientLayout == kFrameFormatBlocks    ? static_cast<void*>(interleaved.data())
                                                                   : static_cast<void*>(pointers);
            ASSERT_EQ(accessor.read(4, buffer), 2);
            std::vector<float> l, r;
            for (int32 i = 0; i < 2; ++i) {
                if (clientLayout == kFrameFormatInterleaved) {
                    l.push_back(interleaved[size_t(2 * i)]);
                    r.push_back(interleaved[size_t(2 * i + 1)]);
                } else if (clientLayout == kFrameFormatBlocks) {
                    // Blocks of the two frames the read delivered.
                    l.push_back(interleaved[size_t(i)]);
                    // The right channel starts at index 2, directly after the frames delivered,
                    // although 4 were asked for.
                    r.push_back(interleaved[size_t(2 + i)]);
                } else {
                    l.push_back(left[size_t(i)]);
                    r.push_back(right[size_t(i)]);
                }
            }
            // Frame 0 was skipped by the seek. The left samples are 0.5 x 2^21 / 2^23 = 0.125 and
            // 0.25; these are powers of two, so the floats can be compared exactly.
            EXPECT_EQ(l, (std::vector<float>{0.5f * (1 << 21) * k, 0.5f * (1 << 22) * k}));
            EXPECT_EQ(r, (std::vector<float>{-0.5f * (1 << 21) * k, -0.5f * (1 << 22) * k}));
            EXPECT_EQ(accessor.getPosition(), 3);
            stream->release();
        }
    }
}

// A mono buffer in the channel-pointer layout is an array of one pointer, on either side and at
// either rate.
TEST_F(AudioAccessorTransfer, monoChannelPointersGoThroughTheirOnePointer) {
    // The first rate equals the stream's and the second does not, so the plain conversion and the
    // rate conversion are both covered.
    for (float clientRate : {48000.0f, 44100.0f}) {
        SCOPED_TRACE(clientRate);
        StreamFormat format;
        format.channels = 1;
        format.frameFormat = kFrameFormatChannelPointers;
        auto* stream = new VectorStream(format);
        AudioAccessor accessor(stream, 3, false);
        accessor.setSampleSize(32);
        accessor.setSampleFormat(kSampleFormatFloat);
        accessor.setSampleRate(clientRate);
        std::vector<float> samples(441, 0.5f);
        float* in[1] = {samples.data()};
        ASSERT_GT(accessor.write(441, in, true), 0);
        // Bytes 20 and 21 hold the sample at index 10, and 0.5 x 32768 = 16384.
        EXPECT_EQ(Bytes(stream->data.begin() + 20, stream->data.begin() + 22), int16Bytes({16384}));
        accessor.seek(0);
        std::vector<float> back(100, 9.0f);
        float* out[1] = {back.data()};
        int32 n = accessor.read(100, out);
        ASSERT_GT(n, 0);
        // The sample is taken from the middle of what came back, away from the edges of a rate
        // conversion.
        EXPECT_EQ(back[size_t(n / 2)], 0.5f);
        stream->release();
    }
}

TEST_F(AudioAccessorTransfer, writesFloatIntoAnIntegerStreamWithGainAndByteOrder) {
    StreamFormat format;
    format.channels = 1;
    format.byteOrder = kByteOrderBigEndian;
    auto* stream = new VectorStream(format);
    AudioAccessor accessor(stream, 3, false);
    accessor.setSampleSize(32);
    accessor.setSampleFormat(kSampleFormatFloat);
    accessor.setGain(2.0f);
    // The gain applies before the conversion to 16 bits: 0.25 x 2 x 32768 = 16384, or 0x4000, and
    // its negative is 0xC000. The last sample reaches 1.5 and is held at 0x7FFF instead of
    // wrapping round to a negative value.
    const float samples[3] = {0.25f, -0.25f, 0.75f};
    EXPECT_EQ(accessor.write(3, samples, false), 3);
    EXPECT_EQ(accessor.getPosition(), 3);
    // 0.5 and -0.5 of full scale, big-endian; 1.5 clips.
    EXPECT_EQ(stream->data, (Bytes{0x40, 0x00, 0xC0, 0x00, 0x7F, 0xFF}));
    stream->release();
}

TEST_F(AudioAccessorTransfer, aClientByteOrderSwapsTheSamples) {
    auto* stream = new VectorStream;
    // The stream stores 0x0102 as 02 01. A big-endian client gets each pair turned round, so its
    // first byte is 01.
    stream->data = int16Bytes({0x0102, 0x0304});
    AudioAccessor accessor(stream, 1, false);
    accessor.setByteOrder(kByteOrderBigEndian);
    uint8 out[4] = {};
    ASSERT_EQ(accessor.read(1, out), 1);
    EXPECT_EQ(out[0], 0x01);
    EXPECT_EQ(out[1], 0x02);
    EXPECT_EQ(out[2], 0x03);
    EXPECT_EQ(out[3], 0x04);
    stream->release();
}

TEST_F(AudioAccessorTransfer, zeroFrameReadsFollowThePathTheyTake) {
    auto* stream = new VectorStream;
    stream->data = int16Bytes({1, 2});
    AudioAccessor accessor(stream, 1, false);
    uint8 out[8] = {};
    EXPECT_EQ(accessor.read(0, out), 0);
    accessor.setGain(0.5f);
    // The answer to an empty request depends on the setup. At equal formats the handle is asked
    // and gives 0, with a gain the converting path reports a failure, and at different rates the
    // answer is 0 again. Code that reads in a loop should not send requests for 0 frames and rely
    // on one result.
    EXPECT_EQ(accessor.read(0, out), kAudioResultFailed);
    accessor.setSampleRate(44100.0f);
    EXPECT_EQ(accessor.read(0, out), 0);
    EXPECT_EQ(accessor.read(-1, out), kAudioResultFailed);
    stream->release();
}

TEST_F(AudioAccessorRate, asksTheHandleForStreamFramesAndCountsThemAsThePosition) {
    StreamFormat format;
    format.channels = 1;
    auto* stream = new VectorStream(format);
    stream->data = sineBytes(48000, 1, 100.0);
    AudioAccessor accessor(stream, 1, false);
    accessor.setSampleRate(44100.0f);
    std::vector<int16> out(1000);
    int32 n = accessor.read(1000, out.data());
    ASSERT_GT(n, 0);
    EXPECT_LE(n, 1000);
    ASSERT_EQ(stream->readRequests.size(), 1u);
    // 1000 client frames need 1000 x 48000 / 44100 = 1088.4 stream frames, cut to 1088 and fetched
    // with a single request.
    EXPECT_EQ(stream->readRequests[0], int32(1000.0 * 48000.0 / 44100.0));
    // The position moved by the stream frames the handle delivered, shown in client frames.
    EXPECT_EQ(accessor.getPosition(), int64(double(stream->readRequests[0]) / double(48000.0f / 44100.0f)));
    EXPECT_EQ(accessor.getFrameCount(), int64(48000.0 * 44100.0 / 48000.0));
    stream->release();
}

TEST_F(AudioAccessorRate, seeksInClientFramesAndKeepsStreamFrames) {
    StreamFormat format;
    format.rate = 44100.0f;
    auto* stream = new VectorStream(format);
    AudioAccessor accessor(stream, 1, false);
    accessor.setSampleRate(48000.0f);
    // Client frame 1000 is stream frame 1000 x 44100 / 48000 = 918.75, kept as 918. Turned back,
    // this is 999.2, so the seek answers 999, the position it can really hold and not the one
    // asked for.
    EXPECT_EQ(accessor.seek(1000), 999);
    EXPECT_EQ(accessor.getPosition(), 999);
    stream->data.assign(size_t(2000) * 4, 0);
    uint8 out[64];
    // With equal rates the position is shown in stream frames without scaling, which uncovers the
    // stored 918; reading one frame makes it 919.
    accessor.setSampleRate(44100.0f);
    ASSERT_EQ(accessor.read(1, out), 1);
    // The stream was asked from stream frame 918.
    EXPECT_EQ(accessor.getPosition(), 919);
    stream->release();
}

// The whole stream read at another rate in blocks of many sizes gives the frames of one
// large read: nothing is lost or repeated at the block edges or at the end, and no read hands
// out more than it was asked for.
TEST_F(AudioAccessorRate, blockReadsGiveTheFramesOfOneReadAndNeverMoreThanAsked) {
    struct Case {
        float streamRate, clientRate;
        bool highQuality;
        int32 sampleSize;
    };
    const Case cases[] = {{48000.0f, 44100.0f, true, 16},  {44100.0f, 48000.0f, true, 16},
                          {96000.0f, 44100.0f, true, 24},  {44100.0f, 48000.0f, false, 16},
                          {48000.0f, 44100.0f, false, 16}, {44100.0f, 96000.0f, true, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.streamRate << " to " << c.clientRate << " hq " << c.highQuality);
        StreamFormat format;
        format.rate = c.streamRate;
        format.sampleSize = 16;
        auto* stream = new VectorStream(format);
        stream->data = sineBytes(3001, 2, 37.0);
        // Each run builds a new accessor on the same stream, so it starts at frame 0 with no
        // converted frames or filter history from the run before.
        auto readAll = [&](int32 block) {
            AudioAccessor accessor(stream, 1, c.highQuality);
            accessor.setSampleRate(c.clientRate);
            accessor.setSampleSize(int16(c.sampleSize));
            accessor.setSampleFormat(c.sampleSize == 32 ? kSampleFormatFloat : kSampleFormatSigned);
            const size_t frameBytes = size_t(accessor.getFrameSize());
            Bytes all;
            // The four extra frames hold a fill value that is checked after each read, so a write
            // past the request is caught.
            Bytes buffer((size_t(block) + 4) * frameBytes);
            // The bound ends the loop with a finite amount of work even if the reads kept
            // returning frames and never reached the end.
            for (int32 guard = 0; guard < 100000; ++guard) {
                std::fill(buffer.begin(), buffer.end(), 0xCD);
                int32 n = accessor.read(block, buffer.data());
                EXPECT_GE(n, 0);
                EXPECT_LE(n, block);
                for (size_t i = size_t(block) * frameBytes; i < buffer.size(); ++i)
                    if (buffer[i] != 0xCD) {
                        ADD_FAILURE() << "read wrote past the frames asked for";
                        break;
                    }
                if (n <= 0) break;
                all.insert(all.end(), buffer.begin(), buffer.begin() + long(size_t(n) * frameBytes));
            }
            return all;
        };
        // The largest result is about 3001 x 96000 / 44100 = 6533 frames, so a request of 20000
        // has room for all of it at once.
        const Bytes whole = readAll(20000);
        EXPECT_GT(whole.size(), 0u);
        for (int32 block : {1, 7, 64, 500, 1024}) {
            SCOPED_TRACE(block);
            EXPECT_EQ(readAll(block), whole);
        }
        stream->release();
    }
}

// Frames converted beyond a request wait for the next read in every client layout: the
// channels read in blocks equal those of interleaved reads, and a read that found kept frames
// takes them before anything new.
TEST_F(AudioAccessorRate, keptFramesComeFirstInEveryClientLayout) {
    StreamFormat format;
    format.rate = 44100.0f;
    format.channels = 3;
    auto* stream = new VectorStream(format);
    stream->data = sineBytes(2000, 3, 23.0);
    auto readChannels = [&](int32 layout, bool& sawKept) {
        AudioAccessor accessor(stream, 1, true);
        accessor.setSampleRate(48000.0f);
        accessor.setFrameFormat(layout);
        constexpr int32 kBlock = 97;
        std::vector<std::vector<int16>> channels(3);
        for (int32 guard = 0; guard < 10000; ++guard) {
            // Checked before the read, because that read is the one that has to hand out the kept
            // frames first.
            if (accessor.getPendingFrames() > 0) sawKept = true;
            std::vector<int16> memory(size_t(kBlock) * 3, int16(0x7A7A));
            // For the pointer layout the three channels lie 97 samples apart in the same memory.
            // This is also where the block layout puts them, so both can be collected with one
            // index.
            int16* pointers[3] = {memory.data(), memory.data() + kBlock, memory.data() + 2 * kBlock};
            void* buffer = layout == kFrameFormatChannelPointers ? static_cast<void*>(pointers)
                                                                 : static_cast<void*>(memory.data());
            int32 n = accessor.read(kBlock, buffer);
            EXPECT_LE(n, kBlock);
            if (n <= 0) break;
            // In the block layout channel c starts at c x 97 even when fewer frames came back. At
            // different rates the spacing thus follows the request, unlike the read at equal
            // rates, which packs the blocks by the frames delivered.
            for (int32 c = 0; c < 3; ++c)
                for (int32 i = 0; i < n; ++i)
                    channels[size_t(c)].push_back(layout == kFrameFormatInterleaved
                                                      ? memory[size_t(i) * 3 + c]
                                                      : memory[size_t(c) * kBlock + i]);
        }
        return channels;
    };
    bool sawKept = false;
    const auto interleaved = readChannels(kFrameFormatInterleaved, sawKept);
    // 2000 x 48000 / 44100 is about 2176.9 frames; the margin of 2 leaves room for rounding at the
    // ends.
    EXPECT_NEAR(double(interleaved[0].size()), 2000.0 * 48000.0 / 44100.0, 2.0);
    for (int32 layout : {kFrameFormatBlocks, kFrameFormatChannelPointers}) {
        SCOPED_TRACE(layout);
        EXPECT_EQ(readChannels(layout, sawKept), interleaved);
    }
    // Without this the comparison could pass even though no read had ever met a kept frame.
    EXPECT_TRUE(sawKept);
    stream->release();
}

// Written in blocks of any size with a flush at the end, a take holds the frames of one write,
// the filter's tail included.
TEST_F(AudioAccessorRate, writesThroughTheRateConverterAndFlushesItsTail) {
    // 4410 frames are 0.1 s at the client's 44100 Hz and should become about 4800 at the stream's
    // 48000 Hz.
    const Bytes source = sineBytes(4410, 1, 50.0);
    auto writeAll = [&](int32 block, bool highQuality) {
        StreamFormat format;
        format.rate = 48000.0f;
        format.channels = 1;
        auto* stream = new VectorStream(format);
        {
            AudioAccessor accessor(stream, 3, highQuality);
            accessor.setSampleRate(44100.0f);
            // The last block may be short: with blocks of 100 the write at 4400 passes just the 10
            // frames left.
            for (int32 at = 0; at < 4410; at += block)
                EXPECT_GE(
                    accessor.write(uint32(std::min(block, 4410 - at)), source.data() + size_t(at) * 2, false),
                    0);
            // No frames and no data are accepted here because the call only asks for the flush.
            // Without it the frames still held in the filter would be missing from the end of the
            // stream.
            EXPECT_GE(accessor.write(0, nullptr, true), 0);
        }
        // Copied before the release, since the accessor is gone and the test holds the last
        // reference to the stream.
        Bytes data = stream->data;
        stream->release();
        return data;
    };
    for (bool highQuality : {true, false}) {
        SCOPED_TRACE(highQuality);
        const Bytes whole = writeAll(4410, highQuality);
        // 0.1 s at the stream's rate.
        EXPECT_NEAR(double(whole.size() / 2), 4800.0, 2.0);
        for (int32 block : {1, 100, 441}) EXPECT_EQ(writeAll(block, highQuality), whole) << block;
    }
}

TEST_F(AudioAccessorRate, resetConverterStartsTheRateConversionAfresh) {
    StreamFormat format;
    format.channels = 1;
    auto* stream = new VectorStream(format);
    stream->data = sineBytes(4000, 1, 29.0);
    AudioAccessor accessor(stream, 1, true);
    accessor.resetConverter(); // nothing to reset yet
    accessor.setSampleRate(44100.0f);
    std::vector<int16> first(500), again(500);
    // The filter holds back its delay at the start, which a fresh start shows again.
    const int32 n = accessor.read(500, first.data());
    ASSERT_GT(n, 0);
    accessor.seek(0);
    // Seeking brings back the same input and resetting clears what the converter remembers. With
    // both done, the second read has to match the first in its count and in its samples.
    accessor.resetConverter();
    ASSERT_EQ(accessor.read(500, again.data()), n);
    EXPECT_EQ(first, again);
    stream->release();
}

TEST_F(AudioAccessorErrors, handleAnswersComeBackAsResultsWithoutMovingThePosition) {
    struct Case {
        const char* name;
        std::optional<int64> seekAnswer;
        std::optional<int32> readAnswer;
        float gain;
        int32 expect;
    };
    // A gain of 1 takes the direct path and 0.5 the converting one, so errors are followed through
    // both. A seek that lands on frame 7 when frame 1 was wanted counts as a failure too, as the
    // data would come from the wrong place.
    const Case cases[] = {
        {"not ready at the seek", widenAudioResult(kAudioResultNotReady), {}, 1.0f, kAudioResultNotReady},
        {"another frame at the seek", 7, {}, 1.0f, kAudioResultFailed},
        {"failed seek", widenAudioResult(kAudioResultFailed), {}, 0.5f, kAudioResultFailed},
        {"failed read", {}, kAudioResultNotSupported, 1.0f, kAudioResultNotSupported},
        {"failed converted read", {}, kAudioResultNotReady, 0.5f, kAudioResultNotReady},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* stream = new VectorStream;
        stream->data = int16Bytes({1, 2, 3, 4});
        AudioAccessor accessor(stream, 1, false);
        accessor.setGain(c.gain);
        accessor.seek(1);
        // Planted after the accessor's own seek, so the preset answers can only affect the read
        // that follows.
        stream->seekAnswer = c.seekAnswer;
        stream->readAnswer = c.readAnswer;
        uint8 out[16] = {};
        EXPECT_EQ(accessor.read(1, out), c.expect);
        // A failed read must leave the position at 1, so that a later attempt starts from the same
        // frame.
        EXPECT_EQ(accessor.getPosition(), 1);
        stream->release();
    }
}

TEST_F(AudioAccessorErrors, writesWithoutDataGoOnlyToHandlesAtEqualRates) {
    auto* stream = new VectorStream;
    AudioAccessor accessor(stream, 3, false);
    EXPECT_EQ(accessor.write(4, nullptr, false), kAudioResultNotSupported); // the handle's answer
    accessor.setSampleRate(44100.0f);
    EXPECT_EQ(accessor.write(4, nullptr, false), kAudioResultNotSupported);
    // Neither refusal has moved the position or touched the stream's data.
    EXPECT_EQ(accessor.getPosition(), 0);
    EXPECT_TRUE(stream->data.empty());
    // A format the converter refuses.
    accessor.setSampleRate(48000.0f);
    // The rate is back at the stream's value, so the failures below are due to the sample size and
    // not to the rates.
    accessor.setSampleSize(12);
    int16 samples[8] = {};
    EXPECT_EQ(accessor.write(2, samples, false), kAudioResultFailed);
    EXPECT_EQ(accessor.read(2, samples), kAudioResultFailed);
    stream->release();
}

// A stream or client rate of 0 gives failed transfers and positions that stay within range.
TEST_F(AudioAccessorErrors, ratesOfZeroFailTransfersAndKeepPositionsInRange) {
    struct Case {
        float streamRate, clientRate;
    };
    // Either case breaks the ratio of the two rates: one way it is 0, the other way it divides by
    // 0. Casting an infinite result to an integer is undefined, so transfers have to be refused
    // and positions worked out without such a cast.
    const Case cases[] = {{0.0f, 48000.0f}, {48000.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.streamRate << " / " << c.clientRate);
        StreamFormat format;
        format.rate = c.streamRate;
        auto* stream = new VectorStream(format);
        stream->data = int16Bytes({1, 2, 3, 4, 5, 6});
        AudioAccessor accessor(stream, 3, true);
        accessor.setSampleRate(c.clientRate);
        int16 samples[64] = {};
        EXPECT_EQ(accessor.read(2, samples), kAudioResultFailed);
        EXPECT_EQ(accessor.write(2, samples, false), kAudioResultFailed);
        // The exact frame is left open; the seek just has to answer with something that is not
        // negative and so not a failure code.
        EXPECT_GE(accessor.seek(1000), 0);
        EXPECT_GE(accessor.getPosition(), 0);
        EXPECT_GE(accessor.getFrameCount(), 0);
        stream->release();
    }
}

TEST_F(AudioAccessorLife, theDestructorClosesOnlyHandlesItOwns) {
    for (bool owns : {false, true}) {
        SCOPED_TRACE(owns);
        auto* stream = new VectorStream;
        // This handle belongs to the test, which has to dispose of it unless the accessor is told
        // to own it.
        AudioStreamHandle* handle = stream->openDataStream(1);
        {
            AudioAccessor accessor(handle, false, owns);
            // One reference is the test's and one the accessor's. The handle adds none, which is
            // why the count is back at 1 below even while an unowned handle is still live.
            EXPECT_EQ(stream->getRefCount(), 2);
        }
        EXPECT_EQ(stream->getRefCount(), 1);
        EXPECT_EQ(stream->closes, owns ? 1 : 0);
        EXPECT_EQ(stream->liveHandles, owns ? 0 : 1);
        // An accessor that does not own the handle leaves both steps to the test. They have to
        // come before the stream's release, because destroying the handle updates the stream's
        // counter.
        if (!owns) {
            handle->close();
            handle->release();
        }
        stream->release();
    }
}

// A clone reads on its own: its own position, stream reference and converter; going away it
// leaves the handle to the accessor that owns it.
TEST_F(AudioAccessorLife, aCloneHoldsItsOwnReferenceAndConverterButNotTheHandle) {
    StreamFormat format;
    format.channels = 1;
    auto* stream = new VectorStream(format);
    stream->data = sineBytes(3000, 1, 31.0);
    // Made on the heap because its lifetime ends with release, at a point the test chooses.
    auto* original = new AudioAccessor(stream, 1, true);
    original->setSampleRate(44100.0f);
    original->setGain(0.5f);
    std::vector<int16> first(300), second(300), cloneFirst(300);
    const int32 n = original->read(300, first.data());
    ASSERT_GT(n, 0);

    auto* clone = static_cast<AudioAccessor*>(original->clone());
    // The three references are those of the test, the original and the clone.
    EXPECT_EQ(stream->getRefCount(), 3);
    EXPECT_EQ(clone->getSampleRate(), 44100.0f);
    EXPECT_EQ(clone->getGain(), 0.5f);
    EXPECT_EQ(clone->getPosition(), original->getPosition());
    // Going back to frame 0 concerns the clone alone; the original has to carry on from where its
    // first read ended.
    clone->seek(0);
    // The clone's converter starts afresh; the original's keeps its history.
    ASSERT_EQ(clone->read(300, cloneFirst.data()), n);
    EXPECT_EQ(cloneFirst, first);
    // Both accessors use the same handle, and the clone's read has just moved it. The original can
    // continue because a read first seeks the handle to its own accessor's position.
    ASSERT_GT(original->read(300, second.data()), 0);
    EXPECT_NE(second, first);

    // The clone goes first. It does not keep the handle alive, so it must not be used once the
    // original, which owns the handle, is gone.
    clone->release();
    EXPECT_EQ(stream->getRefCount(), 2);
    EXPECT_EQ(stream->closes, 0);
    EXPECT_EQ(stream->liveHandles, 1);
    ASSERT_GT(original->read(10, second.data()), 0);
    // The last accessor closes the handle once, destroys it and gives back its reference, which
    // leaves just the test's own.
    original->release();
    EXPECT_EQ(stream->closes, 1);
    EXPECT_EQ(stream->liveHandles, 0);
    EXPECT_EQ(stream->getRefCount(), 1);
    stream->release();
}

} // namespace
