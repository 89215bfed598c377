// The audio an overview describes, for tests and harnesses that read overview records without
// audio to read: a fixed path, channel count and frame count, and no frame reader.
#pragma once

#include "sequencer/audio/audioimageaudio.h"
#include "sequencer/foundation/files/fnpath.h"

class FixedImageAudio : public IAudioImageAudio {
public:
    AudioImageSource describeImageSource() override {
        AudioImageSource source;
        source.path = &path;
        source.channelCount = channels;
        source.frameCount = frames;
        return source;
    }
    IAudioImageFrameReader* openFrameReader() override { return nullptr; }

    FNPath path;
    int32 channels = 1;
    int64 frames = 0;
};
