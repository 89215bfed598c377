#include "sequencer/ui/window/core/idialogs.h"

namespace {

IDialogs* installedDialogs = nullptr;

} // namespace

IDialogs* IDialogs::instance() {
    return installedDialogs;
}

void IDialogs::install(IDialogs* dialogs) {
    installedDialogs = dialogs;
}
