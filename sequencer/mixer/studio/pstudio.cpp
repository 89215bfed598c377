#include "sequencer/mixer/studio/pstudio.h"

namespace {

PStudio* globalStudio = nullptr;

} // namespace

PStudio* PStudio::instance() {
    return globalStudio;
}

void PStudio::clearInstance() {
    globalStudio = nullptr;
}

void PStudio::notifyListeners(PDeviceNode*, int32) {}
