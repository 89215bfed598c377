// The accessor through which windows get their platform windows.
#include "sequencer/win/window/iplatformwindow.h"

#include "sequencer/win/window/mswindow.h"

namespace {
const PlatformWindowFactory platformFactory{&MsWindow::create, &MsWindow::createOverlay};

// Main thread only, like every caller of the factory.
const PlatformWindowFactory* replacementWindowFactory = nullptr;
} // namespace

const PlatformWindowFactory& platformWindowFactory() {
    return replacementWindowFactory ? *replacementWindowFactory : platformFactory;
}

void setPlatformWindowFactory(const PlatformWindowFactory* factory) {
    replacementWindowFactory = factory;
}
