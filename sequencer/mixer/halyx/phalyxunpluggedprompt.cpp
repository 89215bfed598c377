#include "sequencer/mixer/halyx/phalyxunpluggedprompt.h"

namespace {

PHalyxUnpluggedPrompt defaultPrompt;
PHalyxUnpluggedPrompt* installedPrompt = nullptr;

} // namespace

bool PHalyxUnpluggedPrompt::ask(PHalyxDevice*, int32, int32&) {
    return false;
}

PHalyxUnpluggedPrompt& PHalyxUnpluggedPrompt::current() {
    return installedPrompt ? *installedPrompt : defaultPrompt;
}

void PHalyxUnpluggedPrompt::install(PHalyxUnpluggedPrompt* prompt) {
    installedPrompt = prompt;
}
