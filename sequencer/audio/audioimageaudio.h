// What the waveform overview object reads of its audio file: `IAudioImageAudio` describes the
// audio file and opens `IAudioImageFrameReader`s on its samples.
//
// The overview object and its builder depend on nothing of the audio file beyond these few
// operations; the audio file object implements them over its stream accessor (shared reading,
// interleaved 32-bit float samples). The overview object does not own its `IAudioImageAudio`:
// the audio file outlives every overview object made for it. Disk threads and the main thread
// call these, never the audio thread.
#pragma once

#include "sequencer/audio/audioimagevalidation.h"

// A sequential reader of an audio file's samples as interleaved floats with full scale 1.0.
// Owned by whoever opened it; one thread at a time.
class IAudioImageFrameReader {
public:
    virtual ~IAudioImageFrameReader() = default;
    // False when the reader does not land on frame.
    virtual bool seekFrame(int64 frame) = 0;
    // Reads up to frameCount frames (channel count x frameCount floats) into samples: the frames
    // read, 0 at the end of the audio, negative on failure.
    virtual int32 readFrames(float* samples, int32 frameCount) = 0;
};

class IAudioImageAudio {
public:
    virtual ~IAudioImageAudio() = default;
    // The audio file's current path (none for audio that has no file name yet), frame count,
    // channel count and whether it is still being written.
    virtual AudioImageSource describeImageSource() = 0;
    // A new reader for shared reading, or null when the audio cannot be read.
    virtual IAudioImageFrameReader* openFrameReader() = 0;
};
