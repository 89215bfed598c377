/*
 * Holds the installed maker and class names in file-wide variables, so that wrapping audio works
 * without knowing the stream layer.
 */
#include "sequencer/model/audio/pclipaudio.h"

namespace {

PClipAudio::Maker installedClipAudioMaker = nullptr;
const char8* installedClassName = "AudioCluster";
const char8* installedStreamClassName = "AudioStream";

} // namespace

void PClipAudio::setMaker(Maker maker, const char8* sourceClassName) {
    installedClipAudioMaker = maker;
    // Only the pointer is kept, so the string has to outlive its use here.
    installedClassName = sourceClassName ? sourceClassName : "AudioCluster";
}

PClipAudio* PClipAudio::wrap(FObject* source) {
    if (!source) return nullptr;
    if (source->isTypeOf("PClipAudio")) {
        // Audio that is already wrapped is not wrapped twice; the added reference gives the caller
        // one to release.
        source->addRef();
        return static_cast<PClipAudio*>(source);
    }
    return installedClipAudioMaker ? installedClipAudioMaker(source) : nullptr;
}

const char8* PClipAudio::getSourceClassName() {
    return installedClassName;
}

void PClipAudio::setStreamClassName(const char8* className) {
    installedStreamClassName = className ? className : "AudioStream";
}

const char8* PClipAudio::getStreamClassName() {
    return installedStreamClassName;
}
