/*
 * Keeps audio in one growable byte buffer and serves reads and writes at a single frame position.
 * Handle calls end in readFrames and writeFrames, which turn frame numbers into byte offsets
 * through frameBytes, so the current format decides where a frame lies. Writes, length changes and
 * attribute restores enlarge the buffer through reserve, which needs the format in place first
 * because the format picks the silence byte. Both ways of restoring check a StoredFormat with fits
 * before install puts it into the fields.
 */
#include "sequencer/audio/streams/audiomemorystream.h"

#include "sequencer/audio/streams/audioformat.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fstream.h"

#include <algorithm>
#include <cstring>

CMOBJECT_REGISTER(AudioMemoryStream, AudioStream, 0)

struct AudioMemoryStream::StoredFormat {
    // The integers are 64-bit so that a restored value is checked at full width. Narrowed first, a
    // sample size of 65552 would turn into 16 and pass.
    int64 frameCount;
    double rate;
    int64 sampleSize;
    int64 channels;
    int64 sampleFormat;
};

AudioMemoryStream::AudioMemoryStream() = default;

// The handle is left out of the list on purpose: its default initializer binds it to the new
// object, whereas a copied handle would still move the other stream.
AudioMemoryStream::AudioMemoryStream(const AudioMemoryStream& other)
    : AudioStream(other), data(other.data), frameCount(other.frameCount), position(other.position),
      sampleRate(other.sampleRate), sampleSize(other.sampleSize), sampleFormat(other.sampleFormat),
      channels(other.channels) {}

bool AudioMemoryStream::isEqual(const CmObject* other) const {
    // The type check is what makes the cast below valid.
    if (!other || !other->isTypeOf("AudioMemoryStream")) return false;
    return data.equals(static_cast<const AudioMemoryStream*>(other)->data);
}

bool AudioMemoryStream::fits(const StoredFormat& format, int64 dataBytes) {
    if (format.frameCount < 0 || !AudioFormat::isStoredRate(format.rate) ||
        !AudioFormat::isStoredSampleSize(format.sampleSize) ||
        !AudioFormat::isStoredChannelCount(format.channels) || format.sampleFormat < kSampleFormatUnsigned ||
        format.sampleFormat > kSampleFormatFloat)
        return false;
    if (dataBytes > kMaxDataBytes) return false;
    // Without frames nothing is ever read from the data, whatever it holds.
    if (format.frameCount == 0) return true;
    // With 16-bit stereo a frame takes 2 x 2 = 4 bytes, so 404 bytes of data hold at most (404 -
    // 4) / 4 = 100 frames. Dividing the data size avoids multiplying an unchecked frame count,
    // which could overflow.
    const int64 bytesPerFrame = format.channels * (format.sampleSize / 8);
    return dataBytes >= kHeaderBytes && format.frameCount <= (dataBytes - kHeaderBytes) / bytesPerFrame;
}

// Narrows without checking, so values from outside must have passed fits. The position is not
// touched.
void AudioMemoryStream::install(const StoredFormat& format) {
    frameCount = format.frameCount;
    sampleRate = static_cast<float>(format.rate);
    sampleSize = static_cast<int16>(format.sampleSize);
    channels = static_cast<int16>(format.channels);
    sampleFormat = static_cast<int32>(format.sampleFormat);
}

bool AudioMemoryStream::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    // Everything is read into locals first; the members change only after the last check, so a
    // broken record leaves the stream as it was.
    CmBuffer loaded;
    if (!readBuffer(*stream, loaded)) return false;
    int64 count = 0;
    float rate = 0.0f;
    int16 bits = 0;
    int16 count16 = 0;
    int32 format = 0;
    // Read only to move past the trailing int32 that save writes; its value is ignored.
    int32 reserved = 0;
    // A memory stream stops at its end without an error, so every read is checked on its own.
    if (!stream->readInt64(count) || !stream->readFloat(rate) || !stream->readInt16(bits) ||
        !stream->readInt16(count16) || !stream->readInt32(format) || !stream->readInt32(reserved))
        return false;
    if (archive.checkStream() != 0) return false;
    const StoredFormat stored{count, rate, bits, count16, format};
    if (!fits(stored, loaded.getSize())) return false;
    data.take(loaded);
    install(stored);
    return true;
}

// The order and widths of these writes must match the reads in load. Single writes are not
// checked; the archive's stream state is asked once at the end.
bool AudioMemoryStream::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    writeBuffer(*stream, data);
    stream->writeInt64(frameCount);
    stream->writeFloat(sampleRate);
    stream->writeInt16(sampleSize);
    stream->writeInt16(channels);
    stream->writeInt32(sampleFormat);
    stream->writeInt32(0);
    return archive.checkStream() == 0;
}

bool AudioMemoryStream::storeAttributes(FAttributes& attributes) {
    attributes.setBinary("Data", data.getMemory(), data.getSize(), true);
    attributes.setInt("FrameCount", frameCount);
    attributes.setInt("Sample Size", sampleSize);
    attributes.setInt(kChannelsKey, channels);
    attributes.setInt("Format", sampleFormat);
    attributes.setFloat("Rate", sampleRate);
    return true;
}

bool AudioMemoryStream::restoreAttributes(FAttributes& attributes) {
    const uint32 bytes = attributes.getBinarySize("Data");
    const void* stored = attributes.getBinaryData("Data");
    if (bytes == 0 || !stored) return false;
    // Starts from the current fields, so a key that is missing leaves its present value in place,
    // and that value is checked along with the rest.
    StoredFormat format{frameCount, sampleRate, sampleSize, channels, sampleFormat};
    attributes.getFloat("Rate", format.rate);
    attributes.getInt("FrameCount", format.frameCount);
    attributes.getInt("Sample Size", format.sampleSize);
    attributes.getInt(kChannelsKey, format.channels);
    attributes.getInt("Format", format.sampleFormat);
    if (!fits(format, bytes)) return false;
    // The silence of the new format fills what the stored bytes do not cover.
    const StoredFormat previous{frameCount, sampleRate, sampleSize, channels, sampleFormat};
    install(format);
    if (!reserve(bytes)) {
        install(previous);
        return false;
    }
    std::memcpy(data.getMemory(), stored, bytes);
    return true;
}

AudioStreamHandle* AudioMemoryStream::createDataStream(int32) {
    return nullptr;
}

AudioStreamHandle* AudioMemoryStream::openDataStream(int32) {
    return &handle;
}

// The division drops odd bits: 24-bit stereo gives 6 bytes, 12-bit mono gives 1. The setters check
// nothing, so the result can be zero or negative and callers must test it before dividing by it.
int64 AudioMemoryStream::frameBytes() const {
    return int64(channels) * (sampleSize / 8);
}

int32 AudioMemoryStream::getFrameSize() {
    return static_cast<int32>(frameBytes());
}

// Unsigned 8-bit samples rest at their midpoint, 128; signed and float samples rest at zero.
uint8 AudioMemoryStream::silenceByte() const {
    return (sampleFormat == kSampleFormatUnsigned && sampleSize == 8) ? 0x80 : 0;
}

// Never shrinks. The fill runs up to the size the buffer really has after growing, not just to the
// size asked for, so spare capacity is silenced as well.
bool AudioMemoryStream::reserve(int64 bytes) {
    const int64 before = data.getSize();
    if (bytes <= before) return true;
    if (bytes > kMaxDataBytes || !data.grow(static_cast<uint32>(bytes))) return false;
    fillSilence(before, data.getSize());
    return true;
}

// Takes byte offsets into the buffer, header included. The end is cut to the capacity and an empty
// or reversed range does nothing.
void AudioMemoryStream::fillSilence(int64 from, int64 to) {
    to = std::min<int64>(to, data.getSize());
    if (from < to) std::memset(data.str8() + from, silenceByte(), size_t(to - from));
}

// Needed after reserve: growing an empty buffer fills from byte 0, which in unsigned 8-bit would
// leave 0x80 in the header instead of zeros.
void AudioMemoryStream::clearHeader() {
    if (data.getSize() >= kHeaderBytes) std::memset(data.getMemory(), 0, size_t(kHeaderBytes));
}

bool AudioMemoryStream::setFrameCount(int64 frames) {
    const int64 bytesPerFrame = frameBytes();
    if (frames < 0 || (frames > 0 && bytesPerFrame <= 0)) return false;
    if (frames > 0 && frames > (kMaxDataBytes - kHeaderBytes) / bytesPerFrame) return false;
    const int64 end = kHeaderBytes + frames * std::max<int64>(bytesPerFrame, 0);
    if (!reserve(end)) return false;
    // Frames a shorter length gave up earlier are not handed out again.
    if (frames > frameCount) fillSilence(kHeaderBytes + frameCount * bytesPerFrame, end);
    clearHeader();
    frameCount = frames;
    data.setFillSize(static_cast<uint32>(std::min<int64>(end, data.getSize())));
    return true;
}

bool AudioMemoryStream::setChannelCount(int16 count) {
    channels = count;
    return true;
}

bool AudioMemoryStream::setSampleRate(float rate) {
    sampleRate = rate;
    return true;
}

bool AudioMemoryStream::setSampleFormat(int32 format) {
    sampleFormat = format;
    return true;
}

bool AudioMemoryStream::setSampleSize(int16 bits) {
    sampleSize = bits;
    return true;
}

// Answers the full count asked for and moves the position by it, even where no frames exist. With
// a frame size of zero or less the buffer is left untouched but the position still moves.
int32 AudioMemoryStream::readFrames(int32 frames, void* buffer) {
    if (frames < 0 || (frames > 0 && !buffer)) return kAudioResultFailed;
    int64 end = 0;
    if (__builtin_add_overflow(position, int64(frames), &end)) return kAudioResultFailed;
    const int64 bytesPerFrame = frameBytes();
    if (bytesPerFrame > 0 && frames > 0) {
        // The frames that are there and lie inside the buffer, whatever the format says now.
        const int64 stored =
            data.getSize() >= kHeaderBytes ? (data.getSize() - kHeaderBytes) / bytesPerFrame : 0;
        const int64 available = std::min(frameCount, stored);
        // Cuts the request to the frames that exist. With 100 frames, a read of 5 at position 98
        // copies frames 98 and 99 and adds 3 silent ones; at position -2 it gives 2 silent frames
        // and then frames 0 to 2.
        const int64 from = std::clamp<int64>(position, 0, available);
        const int64 to = std::clamp<int64>(end, 0, available);
        auto* out = static_cast<uint8*>(buffer);
        const int64 total = int64(frames) * bytesPerFrame;
        if (to > from) {
            const int64 lead = (from - position) * bytesPerFrame;
            const int64 copied = (to - from) * bytesPerFrame;
            std::memset(out, silenceByte(), size_t(lead));
            std::memcpy(out + lead,
                        static_cast<uint8*>(data.getMemory()) + kHeaderBytes + from * bytesPerFrame,
                        size_t(copied));
            std::memset(out + lead + copied, silenceByte(), size_t(total - lead - copied));
        } else {
            std::memset(out, silenceByte(), size_t(total));
        }
    }
    position = end;
    return frames;
}

int32 AudioMemoryStream::writeFrames(int32 frames, const void* buffer) {
    if (frames < 0) return kAudioResultFailed;
    // Nothing can be stored before frame 0: the write reports 0 frames and the position stays.
    if (position < 0) return 0;
    const int64 bytesPerFrame = frameBytes();
    // Also keeps the division in the limit check away from zero. For 16-bit stereo that limit is
    // (2147483647 - 4) / 4 = 536870910 frames.
    if (bytesPerFrame <= 0) return frames == 0 ? 0 : kAudioResultFailed;
    // Offsets are 64-bit: a write that would pass the size limit fails instead of wrapping.
    if (position > (kMaxDataBytes - kHeaderBytes) / bytesPerFrame - frames) return kAudioResultFailed;
    const int64 end = position + frames;
    const int64 endByte = kHeaderBytes + end * bytesPerFrame;
    if (!reserve(endByte)) return kAudioResultFailed;
    // The gap between the old end and this write reads as silence, and is saved so.
    if (position > frameCount)
        fillSilence(kHeaderBytes + frameCount * bytesPerFrame, kHeaderBytes + position * bytesPerFrame);
    uint8* at = static_cast<uint8*>(data.getMemory()) + kHeaderBytes + position * bytesPerFrame;
    const size_t bytes = size_t(int64(frames) * bytesPerFrame);
    // Without data the frames are silence, as a handle asked to write nothing but a length.
    if (buffer)
        std::memcpy(at, buffer, bytes);
    else
        std::memset(at, silenceByte(), bytes);
    clearHeader();
    // Overwriting inside the audio keeps the length. A write of 0 frames beyond the end still
    // extends it to the position, with the gap silenced above.
    frameCount = std::max(frameCount, end);
    position = end;
    // The minimum matters after a format change: 100 frames stored as 16-bit mono take 204 bytes,
    // but counted as 32-bit they would claim 404, which may be more than the buffer has.
    data.setFillSize(
        static_cast<uint32>(std::min<int64>(kHeaderBytes + frameCount * bytesPerFrame, data.getSize())));
    return frames;
}

int32 AudioMemoryStream::Handle::read(int32 frames, void* buffer) {
    return memory().readFrames(frames, buffer);
}

int32 AudioMemoryStream::Handle::write(int32 frames, const void* buffer) {
    return memory().writeFrames(frames, buffer);
}

// Accepts any frame, negative or past the end; readFrames and writeFrames deal with such positions
// when they are used.
int64 AudioMemoryStream::Handle::seek(int64 frame) {
    memory().position = frame;
    return frame;
}

int64 AudioMemoryStream::Handle::tell() {
    return memory().position;
}
