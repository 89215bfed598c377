// `AudioFileFrameReader`: the frame reader that the waveform overview opens on an audio file. It
// reads through an accessor of its own, opened for shared reading, that delivers interleaved
// 32-bit float samples at the file's rate and channel count whatever the file stores.
//
// Owned by whoever opened it; holds a reference to the file through its accessor. One thread at a
// time (the overview thread or the main thread).
#pragma once

#include "sequencer/audio/files/overview/audioimageaudio.h"

class AudioAccessor;
class AudioStream;

class AudioFileFrameReader : public IAudioImageFrameReader {
public:
    // Opens stream for shared reading; check isOpen before use.
    explicit AudioFileFrameReader(AudioStream* stream);
    ~AudioFileFrameReader() override;
    AudioFileFrameReader(const AudioFileFrameReader&) = delete;
    AudioFileFrameReader& operator=(const AudioFileFrameReader&) = delete;

    bool isOpen() const;
    bool seekFrame(int64 frame) override;
    int32 readFrames(float* samples, int32 frameCount) override;

private:
    AudioAccessor* accessor = nullptr;
};
