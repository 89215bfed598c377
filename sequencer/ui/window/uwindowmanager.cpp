#include "sequencer/ui/window/uwindowmanager.h"

namespace {
FObject* theManager = nullptr;
} // namespace

UWindowManager* UWindowManager::instance() {
    if (!theManager && !singletonsDestroyed()) {
        theManager = new UWindowManager;
        addSingleton(&theManager);
    }
    return static_cast<UWindowManager*>(theManager);
}

void UWindowManager::setDocumentOpen(bool open) {
    if (isDocumentOpen() == open) return;
    flags = open ? (flags | kDocumentOpen) : (flags & ~kDocumentOpen);
    notifyChanged(1);
}
