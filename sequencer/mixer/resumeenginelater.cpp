/*
 * Schedules the process root's resume as scopes end; a depth counter leaves suspending and
 * resuming to the outermost change scope.
 */
#include "sequencer/mixer/resumeenginelater.h"

#include "sequencer/audio/graph/tree/pluxprocessroot.h"

resumeEngineLater::~resumeEngineLater() {
    if (PluxProcessRoot* root = PluxProcessRoot::instance()) root->scheduleResume();
}

namespace {
// Open change scopes (main thread only).
int engineChangeDepth = 0;
} // namespace

EngineChangeScope::EngineChangeScope() {
    // Nested scopes keep `root` null, so their destructors schedule nothing.
    if (engineChangeDepth++ == 0) root = PluxProcessRoot::instance();
    if (root) root->suspend();
}

EngineChangeScope::~EngineChangeScope() {
    --engineChangeDepth;
    if (root) root->scheduleResume();
}

bool EngineChangeScope::isOpen() {
    return engineChangeDepth > 0;
}
