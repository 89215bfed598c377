#include "sequencer/ui/window/application/uwindowfactory.h"

#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/ui/window/application/uwindowmanager.h"
#include "sequencer/ui/window/windows/uwindow.h"

UWindowFactory::UWindowFactory() {
    if (UWindowManager* manager = UWindowManager::instance()) manager->addFactory(this);
}

UWindowFactory::~UWindowFactory() {
    if (UWindowManager* manager = UWindowManager::instance()) manager->removeFactory(this);
}

bool UWindowFactory::belongsToModel(UWindow*, FObject*) const {
    return false;
}

UWindow* UWindowFactory::restoreWindow(FAttributes& attributes, FObject* model) {
    UWindow* window = getWindow(model);
    if (window) restoreWindowState(window, attributes);
    return window;
}

bool UWindowFactory::restoreWindowState(UWindow* window, FAttributes& attributes) {
    return window && window->restoreAttributes(attributes);
}

bool UWindowFactory::storeWindowState(UWindow* window, FAttributes& attributes, FObject*) {
    return window && window->storeAttributes(attributes);
}
