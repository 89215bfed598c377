// The accessor through which windows get their platform windows.
#include "sequencer/win/window/iplatformwindow.h"

namespace {
// Until the native windows answer, no platform window can be made.
IPlatformWindow* createNone(UWindow*, void*) {
    return nullptr;
}
IPlatformWindow* createNoOverlay(UWindow*, const FRect&, IPlatformWindow*) {
    return nullptr;
}
const PlatformWindowFactory platformFactory{createNone, createNoOverlay};

// Main thread only, like every caller of the factory.
const PlatformWindowFactory* replacement = nullptr;
} // namespace

const PlatformWindowFactory& platformWindowFactory() {
    return replacement ? *replacement : platformFactory;
}

void setPlatformWindowFactory(const PlatformWindowFactory* factory) {
    replacement = factory;
}
