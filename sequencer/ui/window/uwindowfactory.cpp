#include "sequencer/ui/window/uwindowfactory.h"

#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/ui/window/uwindow.h"
#include "sequencer/ui/window/uwindowmanager.h"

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
