#include "sequencer/ui/window/application/uwindowfactory.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/ui/window/application/uwindowmanager.h"
#include "sequencer/ui/window/windows/uwindow.h"

CMOBJECT_REGISTER_ABSTRACT(UWindowFactory, CmObject, 1)

UWindowFactory::UWindowFactory() {
    if (UWindowManager* manager = UWindowManager::instance()) manager->addFactory(this);
}

UWindowFactory::~UWindowFactory() = default;

UWindow* UWindowFactory::createWindow(FObject*) {
    return nullptr;
}

UWindow* UWindowFactory::openWindow(FAttributes& state, FObject* context) {
    UWindow* window = createWindow(context);
    if (window) restoreWindowState(window, state);
    return window;
}

bool UWindowFactory::restoreWindowState(UWindow* window, FAttributes& state) {
    if (!window) return true;
    const bool collecting = window->isCollectingUpdates();
    window->collectUpdates(true);
    window->restoreAttributes(state);
    window->setStateFlags(UWindow::kStateRestored, true);
    window->collectUpdates(collecting);
    if (!collecting) window->redraw();
    window->open();
    return true;
}

bool UWindowFactory::storeWindowState(UWindow* window, FAttributes& state, FObject*) {
    return window && window->storeAttributes(state);
}
