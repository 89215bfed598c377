// The audio an overview describes, for tests and harnesses that read overview records without
// audio to read: a fixed path, channel count and frame count, and no frame reader. It lives on
// the stack of its user: the overview's references to it are only counted.
#pragma once

#include "sequencer/audio/files/overview/audioimageaudio.h"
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
    tresult queryInterface(const TUID&, void** obj) override {
        if (obj) *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return uint32(++references); }
    uint32 release() override { return uint32(--references); }

    int32 references = 0;

    FNPath path;
    int32 channels = 1;
    int64 frames = 0;
};
