/*
 * A plain function serves as the spawner and reaches the living recorder through a file-wide
 * pointer, which is set before the function is installed and cleared after it is removed.
 */
#include "tests/support/spawnrecorder.h"

#include "sequencer/foundation/files/fshellactions.h"

namespace {

SpawnRecorder* activeRecorder = nullptr;

bool recordSpawn(const std::vector<std::string>& argv) {
    if (!activeRecorder) return false;
    activeRecorder->spawned.push_back(argv);
    return activeRecorder->answer;
}

} // namespace

SpawnRecorder::SpawnRecorder(bool answer) : answer(answer) {
    activeRecorder = this;
    FShellActions::setSpawner(&recordSpawn);
}

SpawnRecorder::~SpawnRecorder() {
    FShellActions::setSpawner(nullptr);
    if (activeRecorder == this) activeRecorder = nullptr;
}
