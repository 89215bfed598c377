#include "sequencer/model/audio/pclipaudio.h"

namespace {

PClipAudio::Maker installedMaker = nullptr;
const char8* installedClassName = "AudioCluster";

} // namespace

void PClipAudio::setMaker(Maker maker, const char8* sourceClassName) {
    installedMaker = maker;
    installedClassName = sourceClassName ? sourceClassName : "AudioCluster";
}

PClipAudio* PClipAudio::wrap(FObject* source) {
    if (!source) return nullptr;
    if (source->isTypeOf("PClipAudio")) {
        source->addRef();
        return static_cast<PClipAudio*>(source);
    }
    return installedMaker ? installedMaker(source) : nullptr;
}

const char8* PClipAudio::getSourceClassName() {
    return installedClassName;
}
