// Float sources for the tests and benchmarks of streams over other streams: a memory stream of
// 32-bit float frames whose every sample a function gives, and a float stream whose handle
// answers as a test scripts it (not ready, more frames than asked, a failed seek).
#pragma once

#include "sequencer/audio/streams/audiomemorystream.h"
#include "sequencer/base/objects/sharedptr.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace streamtesting {

// channels x frames float samples at rate, sample(frame, channel) each.
inline SharedPtr<AudioMemoryStream> floatSource(int16 channels, int64 frames, float rate,
                                                const std::function<float(int64, int32)>& sample) {
    auto source = SharedPtr<AudioMemoryStream>::adopt(new AudioMemoryStream);
    source->setChannelCount(channels);
    source->setSampleFormat(kSampleFormatFloat);
    source->setSampleSize(32);
    source->setSampleRate(rate);
    std::vector<float> samples(size_t(frames) * size_t(channels));
    for (int64 f = 0; f < frames; ++f)
        for (int32 c = 0; c < channels; ++c) samples[size_t(f) * size_t(channels) + size_t(c)] = sample(f, c);
    AudioStreamHandle* handle = source->openDataStream(AudioStream::kOpenWrite);
    handle->write(int32(frames), samples.data());
    handle->seek(0);
    return source;
}

// A float memory stream whose handle answers kAudioResultNotReady for the next notReadyReads
// reads, then reads its frames (extraFrames more than asked when set), and whose seek fails
// while failSeek is set.
class ScriptedFloatSource : public AudioMemoryStream {
public:
    class Handle : public AudioStreamHandle {
    public:
        explicit Handle(ScriptedFloatSource* stream) : AudioStreamHandle(stream) {}
        int32 read(int32 frames, void* buffer) override {
            ScriptedFloatSource& source = scripted();
            ++source.reads;
            if (source.notReadyReads > 0) {
                --source.notReadyReads;
                return kAudioResultNotReady;
            }
            const int32 got = source.memoryHandle()->read(frames, buffer);
            return got > 0 ? got + source.extraFrames : got;
        }
        int64 seek(int64 frame) override {
            if (scripted().failSeek) return widenAudioResult(kAudioResultFailed);
            return scripted().memoryHandle()->seek(frame);
        }
        int64 tell() override { return scripted().memoryHandle()->tell(); }
        void release() override {}

    private:
        ScriptedFloatSource& scripted() const { return *static_cast<ScriptedFloatSource*>(stream); }
    };

    // Mono float frames, frame f holding f + 1.
    explicit ScriptedFloatSource(int64 frames) {
        setChannelCount(1);
        setSampleFormat(kSampleFormatFloat);
        setSampleSize(32);
        std::vector<float> samples(static_cast<size_t>(frames));
        for (size_t f = 0; f < samples.size(); ++f) samples[f] = float(f + 1);
        AudioStreamHandle* own = AudioMemoryStream::openDataStream(kOpenWrite);
        own->write(int32(frames), samples.data());
        own->seek(0);
    }
    AudioStreamHandle* openDataStream(int32) override { return &handle; }
    AudioStreamHandle* memoryHandle() { return AudioMemoryStream::openDataStream(0); }

    int32 notReadyReads = 0;
    int32 extraFrames = 0;
    bool failSeek = false;
    int32 reads = 0;
    Handle handle{this};
};

// Float frames that never change, with a handle of its own for every open (as a file's): readers
// on several threads may read it at once. Mono, frame f holding sample(f).
class SharedFloatFrames : public AudioStream {
public:
    FOBJECT_TYPE(SharedFloatFrames, AudioStream)

    class Handle : public AudioStreamHandle {
    public:
        explicit Handle(SharedFloatFrames* stream) : AudioStreamHandle(stream) {}
        int32 read(int32 frames, void* buffer) override {
            const std::vector<float>& all = static_cast<SharedFloatFrames*>(stream)->frames;
            const int64 end = std::min<int64>(position + frames, int64(all.size()));
            const int32 got = position < end ? int32(end - position) : 0;
            if (got > 0) std::memcpy(buffer, all.data() + position, size_t(got) * sizeof(float));
            position += got;
            return got;
        }
        int64 seek(int64 frame) override { return position = frame; }
        int64 tell() override { return position; }

    private:
        int64 position = 0;
    };

    SharedFloatFrames(int64 count, float rate, const std::function<float(int64)>& sample) : rate(rate) {
        frames.resize(size_t(count));
        for (int64 f = 0; f < count; ++f) frames[size_t(f)] = sample(f);
    }
    SharedFloatFrames(const SharedFloatFrames& other)
        : AudioStream(other), frames(other.frames), rate(other.rate) {}
    CmObject* clone() const override { return new SharedFloatFrames(*this); }
    AudioStreamHandle* createDataStream(int32) override { return nullptr; }
    AudioStreamHandle* openDataStream(int32 mode) override {
        return mode & kOpenWrite ? nullptr : new Handle(this);
    }
    int32 getFrameFormat() override { return kFrameFormatInterleaved; }
    int32 getFrameSize() override { return 4; }
    int32 getByteOrder() override { return kByteOrderLittleEndian; }
    int32 getChannelCount() override { return 1; }
    float getSampleRate() override { return rate; }
    int64 getFrameCount() override { return int64(frames.size()); }
    int32 getSampleFormat() override { return kSampleFormatFloat; }
    int32 getSampleSize() override { return 32; }

    std::vector<float> frames;
    float rate;
};

} // namespace streamtesting
