#include "sequencer/ui/window/core/idesktopwindows.h"

namespace {

IDesktopWindows* installedDesktopWindows = nullptr;

} // namespace

IDesktopWindows* IDesktopWindows::instance() {
    return installedDesktopWindows;
}

void IDesktopWindows::install(IDesktopWindows* windows) {
    installedDesktopWindows = windows;
}
