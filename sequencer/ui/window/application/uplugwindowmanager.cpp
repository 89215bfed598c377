#include "sequencer/ui/window/application/uplugwindowmanager.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/ui/window/application/uwindowmanager.h"
#include "sequencer/ui/window/windows/iwindow.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The wrappers made by addWindowFactory, each held with its creation reference (the registry
// holds one more).
std::vector<UPlugWindowFactory*>& plugWindowWrappers() {
    static std::vector<UPlugWindowFactory*> wrappers;
    return wrappers;
}

FUnknown* newPlugWindowManager() {
    return static_cast<IPlugWindowManager*>(new UPlugWindowManager);
}

MetaClass plugWindowManagerById(nullptr, &newPlugWindowManager, &IPlugWindowManager::iid, nullptr);

} // namespace

// ---- UPlugWindowFactory

UPlugWindowFactory::UPlugWindowFactory(IPlugWindowFactory* factory) : plugFactory(factory) {
    if (plugFactory) plugFactory->addRef();
}

UPlugWindowFactory::~UPlugWindowFactory() {
    if (plugFactory) plugFactory->release();
}

const char8* UPlugWindowFactory::getFactoryID() {
    return plugFactory ? plugFactory->getFactoryID() : nullptr;
}

bool UPlugWindowFactory::isFactoryOf(UWindow* window) {
    const char8* id = getFactoryID();
    if (!window || !id) return false;
    const String& name = window->getPersistenceName();
    const char8* text = name.text8();
    return text && std::strcmp(text, id) == 0;
}

bool UPlugWindowFactory::isDisposable(UWindow* window, FObject* context) {
    if (!plugFactory) return false;
    IWindow* handle = window ? window->getWindowInterface() : nullptr;
    return plugFactory->isDisposable(handle, context) == kResultOk;
}

UWindow* UPlugWindowFactory::createWindow(FObject* context) {
    FUnknown* made = plugFactory ? plugFactory->createWindow(context) : nullptr;
    if (!made) return nullptr;
    // The module's reference becomes the window's creation reference, which the window system
    // keeps once the window opens.
    if (UWindow* window = UWindow::fromUnknown(made)) return window;
    made->release();
    return nullptr;
}

bool UPlugWindowFactory::storeWindowState(UWindow* window, FAttributes& state, FObject* context) {
    return isDisposable(window, context) && window->storeAttributes(state);
}

// ---- UPlugWindowManager

tresult UPlugWindowManager::queryInterface(const TUID& id, void** obj) {
    if (id == IPlugWindowManager::iid) {
        addRef();
        *obj = static_cast<IPlugWindowManager*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(id, obj);
}

tresult UPlugWindowManager::addWindowFactory(IPlugWindowFactory* factory) {
    if (!factory) return kInvalidArgument;
    plugWindowWrappers().push_back(new UPlugWindowFactory(factory));
    return kResultOk;
}

tresult UPlugWindowManager::removeWindowFactory(IPlugWindowFactory* factory) {
    UWindowManager* manager = UWindowManager::instance();
    if (!factory || !manager || !factory->getFactoryID() || !manager->findFactory(factory->getFactoryID()))
        return kResultFalse;
    // The wrapper of this interface, not the first factory of the ID: another module may have
    // registered the same ID, and its wrapper must not be the one that goes.
    std::vector<UPlugWindowFactory*>& wrappers = plugWindowWrappers();
    auto found = std::find_if(wrappers.begin(), wrappers.end(), [factory](UPlugWindowFactory* wrapper) {
        return wrapper->getPlugFactory() == factory;
    });
    if (found == wrappers.end()) return kResultFalse;
    UPlugWindowFactory* wrapper = *found;
    wrappers.erase(found);
    manager->unregisterFactory(wrapper);
    wrapper->release();
    return kResultOk;
}

int32 UPlugWindowManager::countWrappers() {
    return static_cast<int32>(plugWindowWrappers().size());
}
