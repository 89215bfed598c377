/*
 * Implements an in-memory audio stream for tests, holding interleaved samples in one byte vector
 * that its handles read and write. A handle keeps its own frame position, while handles of one
 * stream share the bytes. Flags on the stream set how it answers: whether it opens, passes for an
 * audio file, can be removed or finds frames when given a path. save and load move the channel
 * count, sample size and bytes through an archive in the same order.
 */
#include "tests/audio/streams/testframestream.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/files/fpath.h"
#include "sequencer/foundation/streams/fstream.h"

#include <algorithm>
#include <cstring>

CMOBJECT_REGISTER(TestFrameStream, AudioStream, 0)

namespace {

class TestFrameHandle : public AudioStreamHandle {
public:
    explicit TestFrameHandle(TestFrameStream* stream) : AudioStreamHandle(stream) {}

    int32 read(int32 frames, void* buffer) override {
        auto& data = owner().bytes;
        const int64 frameSize = owner().getFrameSize();
        // After a seek past the end the difference is negative; the clamp turns it into a read of
        // 0 frames that leaves the position alone. A short read does not fill the rest of the
        // buffer.
        const int64 available = std::max<int64>(int64(data.size()) / frameSize - position, 0);
        const int64 n = std::min<int64>(frames, available);
        if (n > 0) transfer(data.data() + position * frameSize, buffer, frames, n, true);
        position += n;
        return int32(n);
    }

    int32 write(int32 frames, const void* buffer) override {
        auto& data = owner().bytes;
        const int64 frameSize = owner().getFrameSize();
        const size_t end = size_t((position + frames) * frameSize);
        // Writing past the end grows the vector, with zero bytes in any gap left by a seek. The
        // data pointer is taken after this, since growing can move the bytes.
        if (data.size() < end) data.resize(end);
        transfer(data.data() + position * frameSize, const_cast<void*>(buffer), frames, frames, false);
        position += frames;
        return frames;
    }

    int64 seek(int64 frame) override {
        if (frame < 0) return widenAudioResult(kAudioResultFailed);
        position = frame;
        return position;
    }

    int64 tell() override { return position; }

private:
    // Copies n frames between the interleaved bytes and the caller's buffer of total frames in
    // the stream's layout.
    void transfer(uint8* frames, void* buffer, int64 total, int64 n, bool toBuffer) {
        const int64 frameSize = owner().getFrameSize();
        const int32 channels = owner().channels;
        const int32 layout = owner().frameFormat;
        if (layout == kFrameFormatInterleaved || channels == 1) {
            if (toBuffer)
                std::memcpy(buffer, frames, size_t(n * frameSize));
            else
                std::memcpy(frames, buffer, size_t(n * frameSize));
            return;
        }
        const int64 bytes = frameSize / channels;
        for (int32 c = 0; c < channels; c++) {
            // Channel blocks in one buffer are spaced by the requested frames, not the ones
            // copied: with 16-bit samples, a request for 512 that finds 100 still puts channel 1
            // at byte 1024.
            uint8* channel = layout == kFrameFormatChannelPointers
                                 ? static_cast<uint8**>(buffer)[c]
                                 : static_cast<uint8*>(buffer) + c * total * bytes;
            for (int64 i = 0; i < n; i++) {
                uint8* sample = frames + i * frameSize + c * bytes;
                if (toBuffer)
                    std::memcpy(channel + i * bytes, sample, size_t(bytes));
                else
                    std::memcpy(sample, channel + i * bytes, size_t(bytes));
            }
        }
    }

    TestFrameStream& owner() { return *static_cast<TestFrameStream*>(stream); }

    int64 position = 0;
};

} // namespace

TestFrameStream::TestFrameStream(int32 channels, int32 sampleSize, int32 sampleFormat, float rate)
    : channels(channels), sampleSize(sampleSize), sampleFormat(sampleFormat), rate(rate) {}

TestFrameStream::TestFrameStream(const TestFrameStream& other)
    : AudioStream(other), bytes(other.bytes), channels(other.channels), sampleSize(other.sampleSize),
      sampleFormat(other.sampleFormat), rate(other.rate), frameFormat(other.frameFormat), valid(other.valid),
      readOnly(other.readOnly), audioFile(other.audioFile), refuseOpen(other.refuseOpen),
      removable(other.removable), foundFrames(other.foundFrames), path(other.path) {
    // The copy has its own bytes but shares the path object, so it takes a reference that its
    // destructor gives back.
    if (path) path->addRef();
}

TestFrameStream::~TestFrameStream() {
    if (path) path->release();
}

bool TestFrameStream::isTypeOf(const char8* name, bool checkBases) const {
    if (audioFile && checkBases && FObject::classNameIs(name, "AudioFile")) return true;
    return FObject::classNameIs(name, "TestFrameStream") || (checkBases && AudioStream::isTypeOf(name, true));
}

bool TestFrameStream::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    stream->writeInt32(channels);
    stream->writeInt32(sampleSize);
    stream->writeInt32(int32(bytes.size()));
    stream->writeRaw(bytes.data(), int64(bytes.size()));
    return archive.checkStream() == 0;
}

bool TestFrameStream::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    int32 size = 0;
    if (!stream->readInt32(channels) || !stream->readInt32(sampleSize) || !stream->readInt32(size))
        return false;
    // The byte count is checked against what the archive has left before anything is allocated for
    // it. On a refusal here channels and sampleSize already hold the values read.
    if (channels < 1 || channels > 8 || (sampleSize != 8 && sampleSize != 16) || size < 0 ||
        size > stream->remainingBytes())
        return false;
    bytes.resize(size_t(size));
    return stream->readRaw(bytes.data(), size) == size && archive.checkStream() == 0;
}

AudioStreamHandle* TestFrameStream::createDataStream(int32) {
    if (refuseOpen) return nullptr;
    // Creating empties the shared bytes, so a handle opened earlier finds nothing left to read;
    // openDataStream keeps them.
    bytes.clear();
    return new TestFrameHandle(this);
}

AudioStreamHandle* TestFrameStream::openDataStream(int32) {
    return refuseOpen ? nullptr : new TestFrameHandle(this);
}

bool TestFrameStream::setFile(FPath* value) {
    // The new path gets its reference first, since it may be the one already held, and releasing
    // that first could destroy it.
    if (value) value->addRef();
    if (path) path->release();
    path = value;
    // From 0 up, foundFrames plays a file being found: 100 frames of 16-bit mono make 200 bytes,
    // and bytes added here are zero.
    if (foundFrames >= 0) {
        bytes.resize(size_t(foundFrames) * size_t(getFrameSize()));
        valid = true;
    }
    return true;
}

bool TestFrameStream::removeFile(bool) {
    removeCalls++;
    return removable;
}

int64 TestFrameStream::getFrameCount() {
    return int64(bytes.size()) / getFrameSize();
}

std::vector<int16> TestFrameStream::samples() const {
    std::vector<int16> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

TestFrameStream* rampStream(int32 base, int32 frames, bool audioFile) {
    auto* stream = new TestFrameStream(1, 16, kSampleFormatSigned, 44100.0f);
    stream->audioFile = audioFile;
    stream->bytes.resize(size_t(frames) * 2);
    for (int32 i = 0; i < frames; i++) {
        // base + i has to stay within 16 bits for the value to name its frame: with base 20000,
        // frame 5 holds 20005.
        int16 value = int16(base + i);
        std::memcpy(stream->bytes.data() + size_t(i) * 2, &value, 2);
    }
    return stream;
}
