// Float sources for the tests and benchmarks of streams over other streams: a memory stream of
// 32-bit float frames whose every sample a function gives, and a float stream whose handle
// answers as a test scripts it (not ready, more frames than asked, a failed seek).
#pragma once

#include "sequencer/audio/streams/audiomemorystream.h"
#include "sequencer/base/objects/sharedptr.h"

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

} // namespace streamtesting
