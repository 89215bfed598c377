// What the waveform overview object reads of its audio file: `IAudioImageAudio` describes the
// audio file and opens `IAudioImageFrameReader`s on its samples.
//
// The overview object and its builder depend on nothing of the audio file beyond these few
// operations; the audio file object implements them over its stream accessor (shared reading,
// interleaved 32-bit float samples). The overview object holds a reference to its
// `IAudioImageAudio`, so the audio stays while any overview of it exists. Disk threads and the
// main thread call these, never the audio thread.
#pragma once

#include "sequencer/audio/files/overview/audioimagevalidation.h"
#include "sequencer/base/objects/fobject.h"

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

class IAudioImageAudio : public FUnknown {
public:
    // {5C1E7A93-2B64-4F0D-9A38-61D2E4B7C0F5}
    static constexpr TUID iid = makeTUID(0x5C1E7A93, 0x2B644F0D, 0x9A3861D2, 0xE4B7C0F5);

    // The audio file's current path (none for audio that has no file name yet), frame count,
    // channel count and whether it is still being written.
    virtual AudioImageSource describeImageSource() = 0;
    // A new reader for shared reading, or null when the audio cannot be read.
    virtual IAudioImageFrameReader* openFrameReader() = 0;

protected:
    ~IAudioImageAudio() = default;
};
