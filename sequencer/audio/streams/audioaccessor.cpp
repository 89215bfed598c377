#include "sequencer/audio/streams/audioaccessor.h"

#include "sequencer/audio/streams/alsamplerateconverter.h"
#include "sequencer/audio/streams/audiobuffer.h"
#include "sequencer/audio/streams/audiobufferpool.h"
#include "sequencer/audio/streams/audioconverter.h"
#include "sequencer/audio/streams/audioformat.h"
#include "sequencer/audio/streams/audiostream.h"
#include "sequencer/base/values/floattoint.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

namespace {

using AccessorFormat = AudioConverter::FormatBlock;

// Up to this many channel pointers live on the stack.
constexpr int32 kLocalChannels = 16;

// Where the frames of one buffer in a given format lie: interleaved frames, channel blocks of
// `total` frames each, or channel pointers.
struct FrameLayout {
    uint8* base = nullptr;
    uint8* const* pointers = nullptr;
    int32 layout = kFrameFormatInterleaved;
    int32 channels = 1;
    int32 frameBytes = 0;
    int32 total = 0;

    int32 sampleBytes() const { return channels > 0 ? frameBytes / channels : 0; }
    uint8* channelStart(int32 c) const {
        switch (layout) {
        case kFrameFormatInterleaved:
            return base + size_t(c) * size_t(sampleBytes());
        case kFrameFormatBlocks:
            return base + size_t(c) * size_t(total) * size_t(sampleBytes());
        default:
            return pointers[c];
        }
    }
    size_t stride() const {
        return layout == kFrameFormatInterleaved ? size_t(frameBytes) : size_t(sampleBytes());
    }
};

FrameLayout accessorLayoutOf(const AccessorFormat& format, void* buffer, int32 total) {
    FrameLayout l;
    l.layout = format.frameFormat;
    l.channels = format.channels;
    l.frameBytes = format.frameSize;
    l.total = total;
    if (l.layout == kFrameFormatChannelPointers)
        l.pointers = static_cast<uint8* const*>(buffer);
    else
        l.base = static_cast<uint8*>(buffer);
    return l;
}

// Copies count frames from frame `fromFrame` of one buffer to frame `toFrame` of another of the
// same format.
void copyFrames(const FrameLayout& from, int32 fromFrame, const FrameLayout& to, int32 toFrame, int32 count) {
    if (count <= 0) return;
    if (from.layout == kFrameFormatInterleaved && to.layout == kFrameFormatInterleaved) {
        std::memcpy(to.base + size_t(toFrame) * size_t(to.frameBytes),
                    from.base + size_t(fromFrame) * size_t(from.frameBytes),
                    size_t(count) * size_t(to.frameBytes));
        return;
    }
    const size_t bytes = size_t(from.sampleBytes());
    for (int32 c = 0; c < from.channels; ++c) {
        const uint8* f = from.channelStart(c) + size_t(fromFrame) * from.stride();
        uint8* t = to.channelStart(c) + size_t(toFrame) * to.stride();
        if (from.stride() == bytes && to.stride() == bytes) {
            std::memcpy(t, f, size_t(count) * bytes);
            continue;
        }
        for (int32 i = 0; i < count; ++i, f += from.stride(), t += to.stride()) std::memcpy(t, f, bytes);
    }
}

// One pointer per channel into a buffer of channel blocks of `total` frames each; a fixed array
// for the usual counts, heap memory beyond.
class ChannelPointers {
public:
    ChannelPointers(uint8* base, int32 channels, int32 total, int32 sampleBytes) {
        if (channels > kLocalChannels) {
            heap.resize(size_t(channels));
            pointers = heap.data();
        }
        for (int32 c = 0; c < channels; ++c)
            pointers[c] = base + size_t(c) * size_t(total) * size_t(sampleBytes);
    }
    void* get() { return pointers; }

private:
    uint8* local[kLocalChannels] = {};
    std::vector<uint8*> heap;
    uint8** pointers = local;
};

// Pool memory for one call, given back when the call ends.
class Temporary {
public:
    Temporary() = default;
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    ~Temporary() { AudioBufferPool::recycleToGlobal(buffer); }

    // Null for 0 bytes, sizes beyond 32 bits and when memory runs out.
    uint8* take(int64 bytes) {
        if (bytes <= 0 || bytes > int64(UINT32_MAX)) return nullptr;
        try {
            AudioBufferPool::allocateFromGlobal(buffer, uint32(bytes));
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        return static_cast<uint8*>(buffer.getData());
    }
    AudioBuffer buffer;
};

// A stream's frames go to the converter as channel pointers when the stream reads through
// pointers, and when it reads channel blocks (a short read leaves them at the length asked for).
bool usesPointers(const AccessorFormat& format) {
    return format.frameFormat == kFrameFormatChannelPointers ||
           (format.frameFormat == kFrameFormatBlocks && format.channels > 1);
}

int32 sampleBytesOf(AudioStream& stream) {
    int32 channels = stream.getChannelCount();
    return channels > 0 ? stream.getFrameSize() / channels : 0;
}

// Frames of one handle read in pool memory, in the form the converter takes them as its source.
class StreamBlock {
public:
    // Reads up to frames frames of the stream; the handle's answer, or kAudioResultFailed when no
    // memory can be had.
    int32 read(AudioStreamHandle& handle, AudioStream& stream, int32 frames) {
        format = AudioConverter::formatOf(stream);
        uint8* base = memory.take(int64(frames) * int64(format.frameSize));
        if (!base) return kAudioResultFailed;
        // A stream in channel blocks or pointers is handed on as pointers, so that a short read
        // still finds every channel at the block length that was asked for.
        const bool separate = usesPointers(format);
        pointers.emplace(base, separate ? format.channels : 0, frames, sampleBytesOf(stream));
        void* target = format.frameFormat == kFrameFormatChannelPointers ? pointers->get() : base;
        if (separate) format.frameFormat = kFrameFormatChannelPointers;
        source = separate ? pointers->get() : base;
        return handle.read(frames, target);
    }

    AccessorFormat format;
    const void* source = nullptr;

private:
    Temporary memory;
    std::optional<ChannelPointers> pointers;
};

} // namespace

// Client frames a rate-converting read produced beyond the caller's request, in the client
// format; they follow the stream position they were read up to.
struct AudioAccessor::Pending {
    AudioBuffer buffer;
    AccessorFormat format;
    float gain = 1.0f;
    int64 position = 0;
    int32 layout = kFrameFormatInterleaved;
    int32 total = 0;
    int32 start = 0;
};

AudioAccessor::AudioAccessor(AudioStreamHandle* handle, bool highQuality, bool ownsHandle)
    : handle(handle), ownsHandle(ownsHandle), highQuality(highQuality) {
    if (AudioStream* stream = getStream()) {
        stream->addRef();
        updateFormat();
    }
}

AudioAccessor::AudioAccessor(AudioStream* stream, int32 mode, bool highQuality)
    : ownsHandle(true), highQuality(highQuality) {
    if (!stream || !stream->isValid()) return;
    if (stream->isReadOnly() && (mode & AudioStream::kOpenWrite)) return;
    handle = stream->openDataStream(mode);
    if (!handle) return;
    stream->addRef();
    updateFormat();
}

AudioAccessor::~AudioAccessor() {
    dropPending();
    delete pending;
    if (handle) {
        AudioStream* stream = handle->getStream();
        if (ownsHandle) {
            handle->close();
            handle->release();
        }
        if (stream) stream->release();
    }
    if (converter) converter->release();
}

tresult AudioAccessor::queryInterface(const TUID& iid, void** obj) {
    if (iid == IAudioAccessor::iid) {
        addRef();
        *obj = static_cast<IAudioAccessor*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

CmObject* AudioAccessor::clone() const {
    auto* copy = new AudioAccessor(handle, highQuality, false);
    copy->copyFormat(*this);
    copy->gain = gain;
    copy->position = position;
    return copy;
}

AudioStream* AudioAccessor::getStream() const {
    return handle ? handle->getStream() : nullptr;
}

void AudioAccessor::copyFormat(const AudioAccessor& other) {
    rate = other.rate;
    frameSize = other.frameSize;
    sampleSize = other.sampleSize;
    sampleFormat = other.sampleFormat;
    frameFormat = other.frameFormat;
    channels = other.channels;
    byteOrder = other.byteOrder;
}

void AudioAccessor::setFormatFromAudioFormat(const AudioFormat& format, int32 newFrameFormat) {
    rate = format.rate;
    sampleSize = format.sampleSize;
    channels = format.channels;
    frameSize = int16(int32(format.sampleSize) * int32(format.channels) / 8);
    sampleFormat = format.getSampleFormat();
    frameFormat = newFrameFormat;
    byteOrder = kByteOrderLittleEndian;
}

void AudioAccessor::resetConverter() {
    dropPending();
    if (converter) converter->reset();
}

bool AudioAccessor::isValid() {
    return handle != nullptr;
}

void AudioAccessor::updateFormat() {
    AudioStream* stream = getStream();
    if (!stream) return;
    takeStreamFormat(*stream, false);
    gain = 1.0f;
}

void AudioAccessor::copyFormatOf(FUnknown* other) {
    CmObject* object = castToCmObject(other);
    if (object && object->isTypeOf("AudioAccessor")) copyFormat(*static_cast<AudioAccessor*>(object));
}

void AudioAccessor::setFormatFromStream(FUnknown* other, bool withByteOrder) {
    CmObject* object = castToCmObject(other);
    if (object && object->isTypeOf("AudioStream"))
        takeStreamFormat(*static_cast<AudioStream*>(object), withByteOrder);
}

void AudioAccessor::takeStreamFormat(AudioStream& stream, bool withByteOrder) {
    rate = stream.getSampleRate();
    frameSize = int16(stream.getFrameSize());
    sampleSize = int16(stream.getSampleSize());
    sampleFormat = stream.getSampleFormat();
    frameFormat = stream.getFrameFormat();
    channels = int16(stream.getChannelCount());
    byteOrder = withByteOrder ? int16(stream.getByteOrder()) : int16(kByteOrderLittleEndian);
}

int64 AudioAccessor::getFrameCount() {
    AudioStream* stream = getStream();
    if (!stream) return 0;
    float streamRate = stream->getSampleRate();
    int64 frames = stream->getFrameCount();
    if (streamRate == rate) return frames;
    // A rate of 0 (a broken file, a client not set up) must not reach a plain cast.
    return floatToInt64(double(frames) * double(rate) / double(streamRate));
}

bool AudioAccessor::setSampleRate(float value) {
    rate = value;
    return true;
}

bool AudioAccessor::setFrameFormat(int32 format) {
    frameFormat = format;
    return true;
}

bool AudioAccessor::setSampleFormat(int32 format) {
    sampleFormat = format;
    return true;
}

// The three setters keep frame size and sample size together; 24-bit samples may sit in a wider
// frame.
bool AudioAccessor::setChannelCount(int16 count) {
    channels = count;
    if (count == 0) return true;
    int32 bytes = sampleSize / 8;
    if (frameSize < count * bytes || (frameSize / count * 8 > sampleSize && sampleSize != 24))
        frameSize = int16(count * bytes);
    return true;
}

bool AudioAccessor::setSampleSize(int16 bits) {
    sampleSize = bits;
    if (channels == 0) return true;
    int32 needed = channels * (bits / 8);
    if (frameSize < needed || (frameSize / channels * 8 > bits && bits != 24)) frameSize = int16(needed);
    return true;
}

bool AudioAccessor::setFrameSize(int16 bytes) {
    frameSize = bytes;
    if (channels == 0) return true;
    if (bytes < channels * (sampleSize / 8) || (bytes / channels * 8 > sampleSize && sampleSize != 24))
        sampleSize = int16(bytes * 8 / channels);
    return true;
}

bool AudioAccessor::needsConversion() {
    AudioStream* stream = getStream();
    if (!stream) return false;
    return !(stream->getSampleRate() == rate && stream->getSampleSize() == sampleSize &&
             stream->getFrameSize() == frameSize && stream->getSampleFormat() == sampleFormat &&
             stream->getFrameFormat() == frameFormat && stream->getChannelCount() == channels &&
             stream->getByteOrder() == byteOrder && gain == 1.0f);
}

double AudioAccessor::positionRatio() {
    float ratio = getStream()->getSampleRate() / rate;
    return double(ratio);
}

int64 AudioAccessor::seek(int64 clientFrame) {
    AudioStream* stream = getStream();
    if (!stream) return widenAudioResult(kAudioResultFailed);
    dropPending();
    if (stream->getSampleRate() == rate) {
        position = clientFrame;
        return position;
    }
    double ratio = positionRatio();
    position = floatToInt64(double(clientFrame) * ratio);
    return floatToInt64(double(position) / ratio);
}

int64 AudioAccessor::getPosition() {
    AudioStream* stream = getStream();
    if (!stream) return widenAudioResult(kAudioResultFailed);
    if (stream->getSampleRate() == rate) return position;
    return floatToInt64(double(position) / positionRatio());
}

AudioConverter* AudioAccessor::getConverter() {
    if (!converter) {
        try {
            converter = new AudioConverter(highQuality ? 1 : 0);
        } catch (const std::bad_alloc&) {
            converter = nullptr;
        }
    }
    return converter;
}

int32 AudioAccessor::read(int32 frames, void* buffer) {
    AudioStream* stream = getStream();
    if (!stream || frames < 0) return kAudioResultFailed;
    // Frames kept from the last read come first, as long as nothing moved and neither the format
    // nor the gain changed.
    if (pendingFrames > 0 && (pending->position != position ||
                              pending->format != AudioConverter::formatOf(*this) || pending->gain != gain))
        dropPending();
    int32 delivered = pendingFrames > 0 ? takePending(frames, buffer) : 0;
    if (delivered > 0 && delivered == frames) return delivered;

    int64 reached = handle->seek(position);
    if (reached != position) {
        if (delivered > 0) return delivered;
        return reached == widenAudioResult(kAudioResultNotReady) ? kAudioResultNotReady : kAudioResultFailed;
    }
    if (!needsConversion()) {
        int32 n = handle->read(frames, buffer);
        if (n > 0) position += n;
        return n;
    }
    int32 n = 0;
    if (stream->getSampleRate() == rate) {
        n = readConverted(frames, buffer);
    } else {
        // The rate converter may hold back the first frames of a stream for a while; a read
        // answers 0 only at the end of the stream.
        for (;;) {
            const int64 before = position;
            n = readResampled(frames, buffer, delivered);
            if (n != 0 || position == before || handle->tell() >= stream->getFrameCount()) break;
        }
    }
    if (delivered > 0) return n > 0 ? delivered + n : delivered;
    return n;
}

// A converting read at equal rates: the stream's frames into pool memory, converted straight
// into the caller's buffer.
int32 AudioAccessor::readConverted(int32 frames, void* buffer) {
    AudioConverter* c = getConverter();
    if (!c) return kAudioResultFailed;
    StreamBlock block;
    int32 got = block.read(*handle, *getStream(), frames);
    if (got < 0) return got;
    c->setSourceFormat(block.format);
    c->setDestinationFormat(*this);
    c->setGain(gain);
    int32 delivered = got;
    if (!c->convert(buffer, block.source, delivered, false) || delivered > frames) return kAudioResultFailed;
    if (got > 0) position += got;
    return delivered;
}

// A read between two rates: the stream frames that make up the request, converted into pool
// memory of the client format, of which the caller gets up to `frames` at frame `offset` of its
// buffer; the rest is kept for the next read.
int32 AudioAccessor::readResampled(int32 frames, void* buffer, int32 offset) {
    AudioConverter* c = getConverter();
    if (!c) return kAudioResultFailed;
    AudioStream& stream = *getStream();
    const AccessorFormat to = AudioConverter::formatOf(*this);
    const int32 wanted = frames - offset;
    if (wanted <= 0) return 0;
    if (to.channels < 1) return kAudioResultFailed;
    // At least one stream frame, so that small reads of a higher client rate move on.
    const int32 streamFrames =
        std::max(1, ALSampleRateConverter::inputFrameCount(wanted, stream.getSampleRate(), to.rate));
    StreamBlock block;
    int32 got = block.read(*handle, stream, streamFrames);
    if (got < 0) return got;
    const bool flush = handle->tell() >= stream.getFrameCount();
    c->setSourceFormat(block.format);
    c->setDestinationFormat(to);
    c->setGain(gain);

    // The converter's output for the client: blocks for either separate layout.
    const int32 capacity = c->maxOutputFrames(got);
    AccessorFormat produced = to;
    if (produced.frameFormat == kFrameFormatChannelPointers) produced.frameFormat = kFrameFormatBlocks;
    Temporary output;
    uint8* out = output.take(int64(capacity) * int64(to.frameSize));
    if (!out) return kAudioResultFailed;
    const bool separateOut = to.frameFormat == kFrameFormatChannelPointers;
    ChannelPointers outPointers(out, separateOut ? to.channels : 0, capacity, to.frameSize / to.channels);
    int32 delivered = got;
    if (!c->convert(separateOut ? outPointers.get() : static_cast<void*>(out), block.source, delivered,
                    flush))
        return kAudioResultFailed;
    if (got > 0) position += got;
    // Channel blocks lie at the produced count, channel pointers at the capacity.
    FrameLayout source = accessorLayoutOf(produced, out, separateOut ? capacity : delivered);
    if (to.channels == 1) source.layout = kFrameFormatInterleaved;
    const int32 given = std::min(delivered, wanted);
    copyFrames(source, 0, accessorLayoutOf(to, buffer, frames), offset, given);
    if (delivered > given) {
        dropPending();
        if (!pending) pending = new (std::nothrow) Pending;
        if (pending) {
            pending->buffer.takeMemory(output.buffer);
            pending->format = to;
            pending->gain = gain;
            pending->position = position;
            pending->layout = source.layout;
            pending->total = source.total;
            pending->start = given;
            pendingFrames = delivered - given;
        }
    }
    return given;
}

int32 AudioAccessor::takePending(int32 frames, void* buffer) {
    const int32 count = std::min(frames, pendingFrames);
    AccessorFormat kept = pending->format;
    kept.frameFormat = pending->layout;
    FrameLayout from = accessorLayoutOf(kept, pending->buffer.getData(), pending->total);
    copyFrames(from, pending->start, accessorLayoutOf(pending->format, buffer, frames), 0, count);
    pending->start += count;
    pendingFrames -= count;
    if (pendingFrames == 0) dropPending();
    return count;
}

void AudioAccessor::dropPending() {
    pendingFrames = 0;
    if (pending) AudioBufferPool::recycleToGlobal(pending->buffer);
}

int32 AudioAccessor::write(uint32 frames, const void* buffer, bool flush) {
    AudioStream* stream = getStream();
    if (!stream || frames > uint32(INT32_MAX)) return kAudioResultFailed;
    handle->seek(position);
    if (!needsConversion()) {
        int32 n = handle->write(int32(frames), buffer);
        if (n > 0) position += n;
        return n;
    }
    AudioConverter* c = getConverter();
    if (!c) return kAudioResultFailed;
    AccessorFormat to = AudioConverter::formatOf(*stream);
    const AccessorFormat from = AudioConverter::formatOf(*this);
    int64 streamFrames = frames;
    if (!(to.rate == from.rate)) {
        double ratio = double(to.rate) / double(from.rate);
        streamFrames = highQuality ? floatToInt64((double(frames) + 64.0) * ratio + 20.0)
                                   : floatToInt64(ratio * (frames + 10.0));
    }
    if (!buffer && !flush) {
        if (streamFrames != int64(frames)) return kAudioResultNotSupported;
        // No data: the handle may take the request as silence.
        int32 n = handle->write(int32(frames), nullptr);
        if (n > 0) position += n;
        return n;
    }
    c->setSourceFormat(from);
    c->setDestinationFormat(to);
    c->setGain(gain);
    // Never less room than the converter may fill.
    streamFrames = std::max<int64>(streamFrames, c->maxOutputFrames(int32(frames)));
    if (streamFrames > INT32_MAX) return kAudioResultFailed;
    Temporary temporary;
    uint8* memory = temporary.take(streamFrames * int64(to.frameSize));
    if (!memory) return kAudioResultFailed;
    bool separate = to.frameFormat == kFrameFormatChannelPointers;
    ChannelPointers pointers(memory, separate ? to.channels : 0, int32(streamFrames), sampleBytesOf(*stream));
    void* target = separate ? pointers.get() : memory;
    int32 count = int32(frames);
    // A flush without data lets the rate stage give out what it holds.
    static uint8 nothing[16] = {};
    ChannelPointers nothingPerChannel(nothing, buffer ? 0 : from.channels, 0, 0);
    const void* source = buffer;
    if (!buffer) {
        count = 0;
        source = from.frameFormat == kFrameFormatChannelPointers ? nothingPerChannel.get() : nothing;
    }
    if (!c->convert(target, source, count, flush)) return kAudioResultFailed;
    int32 n = handle->write(count, target);
    if (n > 0) position += n;
    return n;
}
