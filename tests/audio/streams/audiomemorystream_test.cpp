/*
 * Tests a stream that keeps its audio in one memory buffer: reading, writing, growth, limits,
 * comparison, cloning and storage. Frames go in and out through a handle that successive opens
 * share, so its position carries over from one helper call to the next and the helpers seek first.
 * dataAttribute shows the buffer as it is saved: four zero bytes, the frames, then spare capacity
 * filled with silence. Stored forms pass through FAttributes or a binary archive, and
 * writeBinaryForm builds records by hand to give load values it has to reject. The accessor test
 * at the end also needs the global buffer pool, which its fixture creates and destroys.
 */
#include "sequencer/audio/streams/audiomemorystream.h"

#include "sequencer/audio/streams/audioaccessor.h"
#include "sequencer/audio/streams/audiobufferpool.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <optional>
#include <vector>

namespace {

using MemoryStream = SharedPtr<AudioMemoryStream>;

// adopt takes over the reference the new object starts with, so the stream goes away with the last
// SharedPtr to it.
MemoryStream newStream() {
    return MemoryStream::adopt(new AudioMemoryStream);
}

// 16-bit mono frames whose values are their index plus base.
std::vector<int16> memoryRamp(int32 frames, int16 base = 1) {
    std::vector<int16> values(static_cast<size_t>(frames));
    for (int32 i = 0; i < frames; ++i) values[size_t(i)] = int16(base + i);
    return values;
}

// Leaves the shared position behind the written frames, which some tests check afterwards. The
// result is passed on as it is.
int32 memoryWriteAt(AudioMemoryStream& stream, int64 frame, const std::vector<int16>& values) {
    AudioStreamHandle* handle = stream.openDataStream(AudioStream::kOpenWrite);
    handle->seek(frame);
    return handle->write(int32(values.size()), values.data());
}

// Fills the output with 0x5A5A first, so frames the read left untouched can't pass for silence.
// The full count is expected even outside the stream's frames, because such reads are filled up
// with silence.
std::vector<int16> memoryReadAt(AudioMemoryStream& stream, int64 frame, int32 frames) {
    std::vector<int16> values(size_t(frames), int16(0x5A5A));
    AudioStreamHandle* handle = stream.openDataStream(1);
    handle->seek(frame);
    EXPECT_EQ(handle->read(frames, values.data()), frames);
    return values;
}

// Returns a copy that outlives the temporary attributes, so a test can take one before an
// operation and compare it with one taken after. It includes the header and the spare capacity,
// which makes a change in buffer size visible too. Without data the result is empty.
std::vector<uint8> dataAttribute(AudioMemoryStream& stream) {
    auto attributes = SharedPtr<FAttributes>::adopt(new FAttributes);
    stream.storeAttributes(*attributes);
    const uint32 size = attributes->getBinarySize("Data");
    const auto* bytes = static_cast<const uint8*>(attributes->getBinaryData("Data"));
    return bytes ? std::vector<uint8>(bytes, bytes + size) : std::vector<uint8>();
}

// The binary form written field by field, so that a test can store what no stream would.
void writeBinaryForm(FMemoryStream& memory, const Buffer& data, int64 frames, float rate, int16 bits,
                     int16 channels, int32 format) {
    CmBinaryArchive writer(&memory, true);
    FStream* out = writer.getStream();
    // The order and widths of these fields have to match what load reads; otherwise a record would
    // be rejected for another reason than the one under test.
    writeBuffer(*out, data);
    out->writeInt64(frames);
    out->writeFloat(rate);
    out->writeInt16(bits);
    out->writeInt16(channels);
    out->writeInt32(format);
    // The record ends with one more 32-bit value; without it the record would count as cut short,
    // and load refuses those.
    out->writeInt32(0);
}

// Gathers the settings that are stored beside the data so that one expectation compares them
// together. The frame count is not among them and is checked separately.
struct MemoryFormat {
    float rate;
    int16 bits;
    int16 channels;
    int32 sampleFormat;
};

MemoryFormat formatOf(AudioMemoryStream& stream) {
    return {stream.getSampleRate(), int16(stream.getSampleSize()), int16(stream.getChannelCount()),
            stream.getSampleFormat()};
}

// Exact comparison of the rates is fine, because they are only stored and read back, never
// calculated.
bool operator==(const MemoryFormat& a, const MemoryFormat& b) {
    return a.rate == b.rate && a.bits == b.bits && a.channels == b.channels &&
           a.sampleFormat == b.sampleFormat;
}

} // namespace

TEST(AudioMemoryStream, aNewStreamIs16BitMonoWithoutFramesAndReadsSilence) {
    MemoryStream stream = newStream();
    EXPECT_EQ(stream->getSampleRate(), 44100.0f);
    EXPECT_EQ(stream->getSampleSize(), 16);
    EXPECT_EQ(stream->getSampleFormat(), kSampleFormatSigned);
    EXPECT_EQ(stream->getChannelCount(), 1);
    EXPECT_EQ(stream->getFrameSize(), 2);
    EXPECT_EQ(stream->getFrameFormat(), kFrameFormatInterleaved);
    EXPECT_EQ(stream->getByteOrder(), kByteOrderLittleEndian);
    EXPECT_EQ(stream->getFrameCount(), 0);
    // 44100 frames x 16 bits x 1 channel = 705600 bits per second.
    EXPECT_EQ(stream->getBitRate(), 705600.0f);

    AudioStreamHandle* handle = stream->openDataStream(1);
    uint8 bytes[20];
    // Filled with a value other than zero, so the zeros checked below must have been put there by
    // the read.
    std::memset(bytes, 0xEE, sizeof(bytes));
    EXPECT_EQ(handle->read(10, bytes), 10);
    for (uint8 byte : bytes) EXPECT_EQ(byte, 0);
    // The position moves by the ten frames asked for although the stream holds none.
    EXPECT_EQ(handle->tell(), 10);
}

TEST(AudioMemoryStream, silenceIsTheMiddleOfUnsigned8BitAndZeroOtherwise) {
    struct Case {
        int32 sampleFormat;
        int16 bits;
        uint8 silence;
    };
    // Unsigned 8-bit samples swing around 0x80, so a zero byte there would be a full negative
    // deflection and not silence.
    const Case cases[] = {{kSampleFormatUnsigned, 8, 0x80},
                          {kSampleFormatSigned, 8, 0},
                          {kSampleFormatSigned, 16, 0},
                          {kSampleFormatSigned, 24, 0},
                          {kSampleFormatFloat, 32, 0}};
    for (const Case& c : cases) {
        MemoryStream stream = newStream();
        stream->setSampleFormat(c.sampleFormat);
        stream->setSampleSize(c.bits);
        stream->setChannelCount(2);
        const uint8 frame = 0x11;
        // 0x11 differs from both kinds of silence and from the 0xEE that the output starts with,
        // so each byte read shows where it came from.
        std::vector<uint8> written(size_t(stream->getFrameSize()) * 3, frame);
        AudioStreamHandle* handle = stream->openDataStream(AudioStream::kOpenWrite);
        ASSERT_EQ(handle->write(3, written.data()), 3);
        // Two frames in front of the data, the three frames, two behind them.
        std::vector<uint8> read(size_t(stream->getFrameSize()) * 7, 0xEE);
        // Positions in front of frame 0 are allowed for reading; frames -2 and -1 give silence.
        handle->seek(-2);
        ASSERT_EQ(handle->read(7, read.data()), 7);
        const size_t frameSize = size_t(stream->getFrameSize());
        for (size_t i = 0; i < read.size(); ++i) {
            // With 24-bit stereo a frame has 6 bytes, so the written frames are bytes 12 to 29 of
            // the 42 read.
            const bool inside = i >= 2 * frameSize && i < 5 * frameSize;
            EXPECT_EQ(read[i], inside ? frame : c.silence) << c.bits << " bits, byte " << i;
        }
    }
}

TEST(AudioMemoryStream, readsSilenceOutsideTheFramesAndMovesByTheFramesAsked) {
    struct Case {
        int64 from;
        int32 frames;
        std::vector<int16> expected; // 0 is silence
    };
    // The stream holds frames 0 to 7 with the values 1 to 8. Reading 10 from -5 therefore gives
    // five silent frames and then 1 to 5, and the last case runs over both ends in one read.
    const std::vector<Case> cases = {
        {-5, 10, {0, 0, 0, 0, 0, 1, 2, 3, 4, 5}},
        {0, 4, {1, 2, 3, 4}},
        {6, 5, {7, 8, 0, 0, 0}},
        {8, 3, {0, 0, 0}},
        {-3, 2, {0, 0}},
        {1000, 2, {0, 0}},
        {-2, 12, {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0}},
    };
    MemoryStream stream = newStream();
    ASSERT_EQ(memoryWriteAt(*stream, 0, memoryRamp(8)), 8);
    for (const Case& c : cases) {
        EXPECT_EQ(memoryReadAt(*stream, c.from, c.frames), c.expected) << "from " << c.from;
        // Silent frames count as well: from -5 the position ends at 5, and from 1000 at 1002.
        EXPECT_EQ(stream->openDataStream(1)->tell(), c.from + c.frames);
    }
}

TEST(AudioMemoryStream, writesExtendTheFramesBehindAZeroHeader) {
    MemoryStream stream = newStream();
    ASSERT_EQ(memoryWriteAt(*stream, 0, memoryRamp(100)), 100);
    // Overwrites frames 80 to 99 and adds 100 to 129, so the count grows to 80 + 50 = 130 and not
    // to 150.
    ASSERT_EQ(memoryWriteAt(*stream, 80, memoryRamp(50, 1000)), 50);
    EXPECT_EQ(stream->getFrameCount(), 130);
    EXPECT_EQ(stream->openDataStream(1)->tell(), 130);

    std::vector<int16> expected = memoryRamp(80);
    for (int16 value : memoryRamp(50, 1000)) expected.push_back(value);
    EXPECT_EQ(memoryReadAt(*stream, 0, 130), expected);

    // The attribute holds the header, the frames and the spare capacity, which is silence.
    std::vector<uint8> data = dataAttribute(*stream);
    // The whole buffer is saved, not just its used part.
    ASSERT_EQ(data.size(), stream->getData().getSize());
    // 130 frames of 2 bytes take 260, behind the 4 bytes of the header.
    ASSERT_GE(data.size(), 4u + 260u);
    EXPECT_EQ(std::vector<uint8>(data.begin(), data.begin() + 4), std::vector<uint8>(4, 0));
    EXPECT_EQ(std::memcmp(data.data() + 4, expected.data(), 260), 0);
    for (size_t i = 264; i < data.size(); ++i) ASSERT_EQ(data[i], 0) << "spare byte " << i;
}

// Frames between the old end and a write further on were never written: they read and save as
// silence, not as whatever the memory held before.
TEST(AudioMemoryStream, theGapInFrontOfAWriteIsSilenceInTheSavedData) {
    struct Case {
        int32 sampleFormat;
        int16 bits;
        uint8 silence;
    };
    // One format with silence at 0x80 and one with silence at 0, so that clearing the gap with
    // plain zeros would fail the first case.
    const Case cases[] = {{kSampleFormatUnsigned, 8, 0x80}, {kSampleFormatSigned, 16, 0}};
    for (const Case& c : cases) {
        MemoryStream stream = newStream();
        stream->setSampleFormat(c.sampleFormat);
        stream->setSampleSize(c.bits);
        const size_t frameSize = size_t(stream->getFrameSize());
        AudioStreamHandle* handle = stream->openDataStream(AudioStream::kOpenWrite);
        // Fill 100 frames, give up all but 10 of them, then write 10 frames at 20.
        std::vector<uint8> loud(100 * frameSize, 0x7F);
        ASSERT_EQ(handle->write(100, loud.data()), 100);
        // Frames 10 to 19 held 0x7F until now. If the next write merely raised the count, these
        // old bytes would come back as audio.
        ASSERT_TRUE(stream->setFrameCount(10));
        handle->seek(20);
        ASSERT_EQ(handle->write(10, loud.data()), 10);
        EXPECT_EQ(stream->getFrameCount(), 30);

        std::vector<uint8> read(30 * frameSize, 0xEE);
        handle->seek(0);
        ASSERT_EQ(handle->read(30, read.data()), 30);
        std::vector<uint8> data = dataAttribute(*stream);
        for (size_t i = 0; i < read.size(); ++i) {
            // For 16-bit mono the gap is bytes 20 to 39 of the 60.
            const bool gap = i >= 10 * frameSize && i < 20 * frameSize;
            EXPECT_EQ(read[i], gap ? c.silence : 0x7F) << c.bits << " bits, byte " << i;
            // Stored bytes lie 4 further on because of the header. Checking them as well as the
            // read shows that the gap is silent in the buffer itself and not just masked by read.
            EXPECT_EQ(data[4 + i], gap ? c.silence : 0x7F) << c.bits << " bits, stored byte " << i;
        }
    }
}

TEST(AudioMemoryStream, spareCapacityOfAGrownBufferIsSilence) {
    MemoryStream stream = newStream();
    stream->setSampleFormat(kSampleFormatUnsigned);
    stream->setSampleSize(8);
    const uint8 frames[3] = {1, 2, 3};
    ASSERT_EQ(stream->openDataStream(AudioStream::kOpenWrite)->write(3, frames), 3);
    std::vector<uint8> data = dataAttribute(*stream);
    // 4 header bytes and 3 one-byte frames make 7; the buffer has to be larger, or the loop below
    // would check nothing.
    ASSERT_GT(data.size(), 7u);
    EXPECT_EQ(std::vector<uint8>(data.begin() + 4, data.begin() + 7), (std::vector<uint8>{1, 2, 3}));
    for (size_t i = 7; i < data.size(); ++i) ASSERT_EQ(data[i], 0x80) << "byte " << i;
}

TEST(AudioMemoryStream, aWriteWithoutDataWritesSilence) {
    MemoryStream stream = newStream();
    ASSERT_EQ(memoryWriteAt(*stream, 0, memoryRamp(4)), 4);
    AudioStreamHandle* handle = stream->openDataStream(AudioStream::kOpenWrite);
    handle->seek(1);
    // A null buffer stands for silence here and still counts as two frames written, so frames 1
    // and 2 lose their 2 and 3 while frames 0 and 3 stay.
    EXPECT_EQ(handle->write(2, nullptr), 2);
    EXPECT_EQ(memoryReadAt(*stream, 0, 4), (std::vector<int16>{1, 0, 0, 4}));
}

TEST(AudioMemoryStream, writesThatCannotBeStoredChangeNothing) {
    struct Case {
        const char* what;
        int64 position;
        int32 frames;
        int32 result;
    };
    // A position in front of the stream gives 0 frames written, while a bad count or a size over
    // the limit gives the error code. In the last case position plus count would overflow 64 bits,
    // so the limit has to be tested without forming that sum.
    const Case cases[] = {
        {"a negative position", -1, 4, 0},
        {"a negative count", 0, -1, kAudioResultFailed},
        // 4 + 1073741823 x 2 bytes passes 2147483647 by three.
        {"past the size limit", 1073741822, 1, kAudioResultFailed},
        // In 32-bit offsets this frame would land on byte 20.
        {"beyond 2^31 frames", (int64(1) << 31) + 8, 1, kAudioResultFailed},
        {"at the far end of the time line", INT64_MAX - 1, 4, kAudioResultFailed},
    };
    for (const Case& c : cases) {
        MemoryStream stream = newStream();
        ASSERT_EQ(memoryWriteAt(*stream, 0, memoryRamp(8)), 8);
        // Taken with the spare capacity, so a buffer that had grown before the write failed would
        // be noticed.
        const std::vector<uint8> before = dataAttribute(*stream);
        AudioStreamHandle* handle = stream->openDataStream(AudioStream::kOpenWrite);
        handle->seek(c.position);
        // Has at least one frame, so the pointer is valid for the negative count as well.
        const std::vector<int16> values = memoryRamp(c.frames > 0 ? c.frames : 1, 500);
        EXPECT_EQ(handle->write(c.frames, values.data()), c.result) << c.what;
        EXPECT_EQ(stream->getFrameCount(), 8) << c.what;
        EXPECT_EQ(dataAttribute(*stream), before) << c.what;
    }
}

TEST(AudioMemoryStream, frameCountReservesRoomWithinTheSizeLimit) {
    MemoryStream stream = newStream();
    EXPECT_TRUE(stream->setFrameCount(1000));
    EXPECT_EQ(stream->getFrameCount(), 1000);
    // 1000 frames of 2 bytes and the 4-byte header need 2004 bytes; the buffer may be larger.
    EXPECT_GE(stream->getData().getSize(), 2004u);
    EXPECT_EQ(memoryReadAt(*stream, 998, 2), (std::vector<int16>{0, 0}));

    EXPECT_FALSE(stream->setFrameCount(-1));
    // The smallest count that is too large: 4 + 2 x 1073741822 = 2147483648, while one frame fewer
    // gives 2147483646.
    EXPECT_FALSE(stream->setFrameCount(1073741822)); // 4 + 2 x frames passes 2147483647
    EXPECT_FALSE(stream->setFrameCount(INT64_MAX));
    // The refused counts must leave the accepted 1000 in place.
    EXPECT_EQ(stream->getFrameCount(), 1000);
    EXPECT_TRUE(stream->setFrameCount(0));
    EXPECT_EQ(stream->getFrameCount(), 0);
}

TEST(AudioMemoryStream, readsStayInsideTheBufferWhenTheFormatChangesUnderTheData) {
    MemoryStream stream = newStream();
    ASSERT_EQ(memoryWriteAt(*stream, 0, memoryRamp(2000)), 2000); // 4004 bytes in a 4096-byte buffer
    // Changing the format neither converts the samples nor adjusts the count: the same bytes are
    // now taken as wider frames, and the stream still claims 2000 of them.
    stream->setChannelCount(8);
    stream->setSampleSize(32); // 2000 frames of 32 bytes would end far beyond the buffer
    const size_t frameSize = size_t(stream->getFrameSize());
    std::vector<uint8> read(frameSize * 2000, 0xEE);
    AudioStreamHandle* handle = stream->openDataStream(1);
    handle->seek(0);
    ASSERT_EQ(handle->read(2000, read.data()), 2000);
    // The 127 whole frames the buffer holds are its bytes; everything after is silence.
    const size_t inside = (stream->getData().getSize() - 4) / frameSize * frameSize;
    EXPECT_EQ(std::memcmp(read.data(), stream->getData().str8() + 4, inside), 0);
    for (size_t i = inside; i < read.size(); ++i) ASSERT_EQ(read[i], 0) << "byte " << i;
}

TEST(AudioMemoryStream, streamsAreEqualByTheirDataNotTheirFormat) {
    MemoryStream a = newStream();
    MemoryStream b = newStream();
    MemoryStream c = newStream();
    memoryWriteAt(*a, 0, memoryRamp(10));
    memoryWriteAt(*b, 0, memoryRamp(10));
    memoryWriteAt(*c, 0, memoryRamp(10, 7));
    // Rate and channel count now differ from those of a, yet the two must still compare equal.
    b->setSampleRate(96000.0f);
    b->setChannelCount(2);
    EXPECT_TRUE(a->isEqual(b));
    EXPECT_FALSE(a->isEqual(c));
    EXPECT_FALSE(a->isEqual(nullptr));
    // An object of another class must give false rather than be taken for a stream.
    auto format = SharedPtr<FAttributes>::adopt(new FAttributes);
    EXPECT_FALSE(a->isEqual(format));
    // The same frames in a buffer of another capacity are other data.
    MemoryStream reserved = newStream();
    // Setting the count to 5000 and back to 0 leaves no frames but keeps the larger buffer, so the
    // ten frames written next lie in one of another size.
    reserved->setFrameCount(5000);
    reserved->setFrameCount(0);
    memoryWriteAt(*reserved, 0, memoryRamp(10));
    EXPECT_FALSE(a->isEqual(reserved));
}

TEST(AudioMemoryStream, everyOpenSharesTheEmbeddedHandleAndNothingIsCreatedAnew) {
    MemoryStream stream = newStream();
    AudioStreamHandle* first = stream->openDataStream(1);
    // Other mode bits don't lead to another handle.
    AudioStreamHandle* second = stream->openDataStream(AudioStream::kOpenWrite | 8);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->getStream(), stream.get());
    first->seek(42);
    // One handle means one position: a seek by one user moves the others too.
    EXPECT_EQ(second->tell(), 42);
    EXPECT_TRUE(first->close());
    first->release(); // embedded: nothing happens
    // Neither close nor opening again resets the position, so code that needs frame 0 has to seek
    // there itself.
    EXPECT_EQ(stream->openDataStream(1)->tell(), 42);
    EXPECT_EQ(stream->createDataStream(AudioStream::kOpenWrite), nullptr);
    EXPECT_EQ(stream->getFile(), nullptr);
    EXPECT_FALSE(stream->setFile(nullptr));
}

TEST(AudioMemoryStream, isCreatedByNameAsAStream) {
    // The factory returns a new reference as a general interface pointer, which adopt takes over.
    auto object = SharedPtr<FUnknown>::adopt(ClassFactory::instance()->createInstance("AudioMemoryStream"));
    ASSERT_NE(object.get(), nullptr);
    // Points to the same object without being adopted, so object has to stay alive while created
    // is used.
    CmObject* created = castToCmObject(object);
    ASSERT_NE(created, nullptr);
    EXPECT_STREQ(created->getClassName(), "AudioMemoryStream");
    for (const char* name : {"AudioMemoryStream", "AudioStream", "CmObject", "FObject"})
        EXPECT_TRUE(created->isTypeOf(name)) << name;
    // Compares addresses: the parent must be the one static description of AudioStream, not an
    // equal copy.
    EXPECT_EQ(created->getMetaClass()->getParent(), &AudioStream::metaClass);
    EXPECT_EQ(static_cast<AudioMemoryStream*>(created)->getFrameCount(), 0);
}

TEST(AudioMemoryStream, aCloneHoldsItsOwnDataAndHandle) {
    MemoryStream stream = newStream();
    stream->setSampleRate(48000.0f);
    memoryWriteAt(*stream, 0, memoryRamp(10));
    auto copy = SharedPtr<AudioMemoryStream>::adopt(static_cast<AudioMemoryStream*>(stream->clone()));
    EXPECT_TRUE(copy->isEqual(stream));
    EXPECT_EQ(copy->getSampleRate(), 48000.0f);
    EXPECT_EQ(copy->getFrameCount(), 10);
    AudioStreamHandle* handle = copy->openDataStream(1);
    EXPECT_NE(handle, stream->openDataStream(1));
    // The copy's handle has to refer to the copy; if it kept the original's pointer, writes
    // through it would land in the original.
    EXPECT_EQ(handle->getStream(), copy.get());
    // The position is carried over: the original stood at 10 after its ten frames.
    EXPECT_EQ(handle->tell(), 10);
    // Writes to the copy after cloning, so that a buffer shared by the two would show 300 and 301
    // in the original as well.
    memoryWriteAt(*copy, 0, memoryRamp(2, 300));
    EXPECT_EQ(memoryReadAt(*stream, 0, 2), (std::vector<int16>{1, 2}));
    EXPECT_EQ(memoryReadAt(*copy, 0, 2), (std::vector<int16>{300, 301}));
}

TEST(AudioMemoryStream, bothStoredFormsGiveBackTheDataAndFormat) {
    // Sample sizes of 1 to 4 bytes, three sample formats and three channel counts, so a field that
    // was dropped or swapped can't hide behind the defaults of a new stream.
    const MemoryFormat formats[] = {{44100.0f, 16, 1, kSampleFormatSigned},
                                    {48000.0f, 24, 2, kSampleFormatSigned},
                                    {96000.0f, 32, 6, kSampleFormatFloat},
                                    {22050.0f, 8, 1, kSampleFormatUnsigned}};
    for (const MemoryFormat& format : formats) {
        MemoryStream stream = newStream();
        stream->setSampleRate(format.rate);
        stream->setSampleSize(format.bits);
        stream->setChannelCount(format.channels);
        stream->setSampleFormat(format.sampleFormat);
        std::vector<uint8> frames(300 * size_t(stream->getFrameSize()));
        // 7 is odd, so the low byte of i * 7 runs through 256 different values before it repeats,
        // and shifted or swapped bytes are noticed.
        for (size_t i = 0; i < frames.size(); ++i) frames[i] = uint8(i * 7);
        ASSERT_EQ(stream->openDataStream(AudioStream::kOpenWrite)->write(300, frames.data()), 300);

        auto attributes = SharedPtr<FAttributes>::adopt(new FAttributes);
        ASSERT_TRUE(stream->storeAttributes(*attributes));
        MemoryStream restored = newStream();
        ASSERT_TRUE(restored->restoreAttributes(*attributes)) << format.bits;
        EXPECT_TRUE(restored->isEqual(stream));
        EXPECT_EQ(formatOf(*restored), format);
        EXPECT_EQ(restored->getFrameCount(), stream->getFrameCount());

        FMemoryStream memory;
        {
            // The inner scope ends the writer before the memory is rewound and read.
            CmBinaryArchive writer(&memory, true);
            ASSERT_TRUE(stream->save(writer));
        }
        // Saving left the memory positioned at its end; the reader has to start at the beginning.
        memory.rewind();
        MemoryStream loaded = newStream();
        CmBinaryArchive reader(&memory, false);
        ASSERT_TRUE(loaded->load(reader)) << format.bits;
        EXPECT_TRUE(loaded->isEqual(stream));
        EXPECT_EQ(formatOf(*loaded), format);
        EXPECT_EQ(loaded->getFrameCount(), stream->getFrameCount());
        EXPECT_EQ(loaded->getData().getFillSize(), stream->getData().getFillSize());
    }
}

TEST(AudioMemoryStream, restoringWithoutDataFailsAndKeepsTheDefaults) {
    auto attributes = SharedPtr<FAttributes>::adopt(new FAttributes);
    attributes->setInt("FrameCount", 10);
    attributes->setInt("Channels", 2);
    attributes->setFloat("Rate", 96000.0);
    MemoryStream stream = newStream();
    EXPECT_FALSE(stream->restoreAttributes(*attributes));
    // A key that is present with zero bytes is no more acceptable than a missing one.
    attributes->setBinary("Data", nullptr, 0, true);
    EXPECT_FALSE(stream->restoreAttributes(*attributes));
    // The attributes did hold a count, channels and a rate. None may be applied when the data is
    // unusable, or the stream would claim frames it doesn't have.
    EXPECT_EQ(stream->getFrameCount(), 0);
    EXPECT_EQ(stream->getChannelCount(), 1);
    EXPECT_EQ(stream->getSampleRate(), 44100.0f);
}

// A stored frame count must fit the stored data with the stored frame size: otherwise a read
// would copy from beyond the buffer. Unusable format values fail the same way.
TEST(AudioMemoryStream, restoringFramesTheDataCannotHoldFailsInBothForms) {
    // The numbers are wider than the stream's own fields, so that values which would be cut or
    // wrap on the way in can be written down.
    struct Case {
        const char* what;
        uint32 dataBytes;
        int64 frames;
        int64 bits;
        int64 channels;
        int64 format;
        double rate;
        bool accepted;
    };
    // Frames fit if 4 + frames x frame size is no more than the data: 10 mono frames take 24
    // bytes, 11 take 26, and 10 stereo frames take 44. For the count that wraps, (2^31 + 1) x 4
    // leaves 4 in 32 bits and would seem to fit, so the check needs 64 bits. With no frames, even
    // a buffer shorter than the header is accepted.
    const Case cases[] = {
        {"frames that fit exactly", 24, 10, 16, 1, 1, 44100.0, true},
        {"no frames in a short buffer", 2, 0, 16, 1, 1, 44100.0, true},
        {"one frame too many", 24, 11, 16, 1, 1, 44100.0, false},
        {"frames wider than stored", 24, 10, 16, 2, 1, 44100.0, false},
        {"a buffer shorter than its header", 3, 1, 8, 1, 0, 44100.0, false},
        {"a huge frame count", 24, INT32_MAX, 16, 1, 1, 44100.0, false},
        {"a frame count that wraps", 24, (int64(1) << 31) + 1, 16, 2, 1, 44100.0, false},
        {"a negative frame count", 24, -1, 16, 1, 1, 44100.0, false},
        {"no channels", 24, 0, 16, 0, 1, 44100.0, false},
        {"negative channels", 24, 10, 16, -2, 1, 44100.0, false},
        {"a sample size of 12", 24, 10, 12, 1, 1, 44100.0, false},
        {"a sample size of 0", 24, 0, 0, 1, 1, 44100.0, false},
        {"an unknown sample format", 24, 10, 16, 1, 5, 44100.0, false},
        {"a negative rate", 24, 10, 16, 1, 1, -1.0, false},
    };
    for (const Case& c : cases) {
        const Buffer data(c.dataBytes, uint8(0x33));
        {
            auto attributes = SharedPtr<FAttributes>::adopt(new FAttributes);
            attributes->setBinary("Data", data.getMemory(), data.getSize(), true);
            attributes->setInt("FrameCount", c.frames);
            attributes->setInt("Sample Size", c.bits);
            attributes->setInt("Channels", c.channels);
            attributes->setInt("Format", c.format);
            attributes->setFloat("Rate", c.rate);
            MemoryStream stream = newStream();
            // Gives the stream three frames of its own, so a failed restore can be seen to leave
            // them alone.
            memoryWriteAt(*stream, 0, memoryRamp(3));
            const std::vector<uint8> before = dataAttribute(*stream);
            EXPECT_EQ(stream->restoreAttributes(*attributes), c.accepted) << "attributes: " << c.what;
            if (!c.accepted) {
                EXPECT_EQ(stream->getFrameCount(), 3) << c.what;
                EXPECT_EQ(formatOf(*stream), (MemoryFormat{44100.0f, 16, 1, kSampleFormatSigned})) << c.what;
                // The format above and these bytes together show that nothing was replaced
                // halfway.
                EXPECT_EQ(dataAttribute(*stream), before) << c.what;
            } else {
                EXPECT_EQ(stream->getFrameCount(), c.frames) << c.what;
            }
        }
        // The binary form holds its values in narrower fields: only those it can carry.
        if (c.bits != int16(c.bits) || c.channels != int16(c.channels) || c.format != int32(c.format))
            continue;
        FMemoryStream memory;
        writeBinaryForm(memory, data, c.frames, float(c.rate), int16(c.bits), int16(c.channels),
                        int32(c.format));
        memory.rewind();
        // Starts from a fresh stream, so an accepted restore from the attributes has no influence
        // on the binary half.
        MemoryStream stream = newStream();
        memoryWriteAt(*stream, 0, memoryRamp(3));
        const std::vector<uint8> before = dataAttribute(*stream);
        CmBinaryArchive reader(&memory, false);
        EXPECT_EQ(stream->load(reader), c.accepted) << "binary: " << c.what;
        if (!c.accepted) {
            EXPECT_EQ(stream->getFrameCount(), 3) << c.what;
            EXPECT_EQ(dataAttribute(*stream), before) << c.what;
        }
    }
}

TEST(AudioMemoryStream, restoringKeepsFieldsWhoseKeysAreMissing) {
    const Buffer data(100, uint8(0));
    auto attributes = SharedPtr<FAttributes>::adopt(new FAttributes);
    attributes->setBinary("Data", data.getMemory(), data.getSize(), true);
    attributes->setInt("FrameCount", 20);
    MemoryStream stream = newStream();
    // Set to values other than the defaults, so that keeping them can be told apart from resetting
    // them when the keys are missing.
    stream->setSampleRate(48000.0f);
    stream->setChannelCount(2);
    ASSERT_TRUE(stream->restoreAttributes(*attributes));
    EXPECT_EQ(stream->getFrameCount(), 20);
    EXPECT_EQ(stream->getSampleRate(), 48000.0f);
    EXPECT_EQ(stream->getChannelCount(), 2);
    // 20 stereo frames take 84 bytes of the 100; 25 would take 104.
    attributes->setInt("FrameCount", 25);
    // The count is checked against the two channels the stream kept. Taken as mono, 25 frames
    // would need only 54 bytes and would pass.
    EXPECT_FALSE(stream->restoreAttributes(*attributes));
}

TEST(AudioMemoryStream, aCutBinaryRecordFailsAndChangesNothing) {
    MemoryStream source = newStream();
    memoryWriteAt(*source, 0, memoryRamp(50));
    FMemoryStream memory;
    {
        CmBinaryArchive writer(&memory, true);
        ASSERT_TRUE(source->save(writer));
    }
    const int64 whole = memory.getSize();
    // The cuts run from an empty record to one that lacks a single byte. At 100 the record breaks
    // off inside the data, since 50 frames and the header take 104 bytes. In the layout of
    // writeBinaryForm, whole - 9 ends inside the channel count and whole - 1 inside the last
    // value.
    for (int64 cut : {int64(0), int64(6), int64(100), whole - 9, whole - 1}) {
        FMemoryStream shorter;
        shorter.writeRaw(memory.getData(), cut);
        shorter.rewind();
        MemoryStream stream = newStream();
        CmBinaryArchive reader(&shorter, false);
        EXPECT_FALSE(stream->load(reader)) << cut;
        EXPECT_EQ(stream->getFrameCount(), 0) << cut;
        // With one byte missing at the end the data itself has been read completely, so load must
        // hold it back until the remaining fields have arrived.
        EXPECT_EQ(stream->getData().getSize(), 0u) << cut;
    }
}

namespace {

// The accessor borrows its conversion memory from the global pool, which lives for the test.
class AudioMemoryStreamAccess : public ::testing::Test {
protected:
    // The pool has to exist before the test body creates its first accessor.
    void SetUp() override { AudioBufferPool::createGlobal(); }
    // Runs after the test body, so the accessors must be released by then: writer by its
    // SharedPtr, reader by hand.
    void TearDown() override { AudioBufferPool::destroyGlobal(); }
};

} // namespace

TEST_F(AudioMemoryStreamAccess, framesWrittenThroughOneAccessorReadBackThroughAnotherAsFloat) {
    MemoryStream stream = newStream();
    stream->setChannelCount(2);
    stream->setSampleRate(48000.0f);
    AudioStreamHandle* handle = stream->openDataStream(AudioStream::kOpenWrite);
    auto writer = SharedPtr<AudioAccessor>::adopt(new AudioAccessor(handle, true, false));
    // Three stereo frames with left and right samples in turn, including both ends of the 16-bit
    // range.
    const int16 frames[6] = {0, 16384, -16384, 8192, 32767, -32768};
    ASSERT_EQ(writer->write(3, frames, false), 3);
    EXPECT_EQ(stream->getFrameCount(), 3);

    auto* reader = stream->createAccessor();
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(reader->isValid());
    EXPECT_EQ(reader->getFrameCount(), 3);
    // Changes the form in which this accessor delivers samples; the stream keeps its 16-bit data,
    // and read converts.
    reader->setSampleFormat(kSampleFormatFloat);
    reader->setSampleSize(32);
    float read[8] = {};
    // The write moved the position on, so reading has to go back to frame 0.
    reader->seek(0);
    ASSERT_EQ(reader->read(4, read), 4); // one frame beyond the end reads silence
    // Samples are divided by 32768: 16384 gives 0.5, -32768 gives exactly -1, and 32767 stays just
    // below 1. The last two zeros are the silent fourth frame.
    const float expected[8] = {0.0f, 0.5f, -0.5f, 0.25f, 32767.0f / 32768.0f, -1.0f, 0.0f, 0.0f};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(read[i], expected[i]) << i;
    // createAccessor returned a plain pointer that no SharedPtr holds, so it is given back here,
    // before TearDown destroys the pool.
    reader->release();
}
