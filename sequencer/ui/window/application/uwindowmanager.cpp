/*
 * Keeps the registered window factories and the document-open and busy flags, and captures or
 * restores a project's window layout through them. Layout code looks factories up here, by window
 * when capturing and by stored ID when restoring. The busy flag brackets both operations, so code
 * running inside them can ask isRestoring. A layout read from an old project file comes out of
 * readLegacyLayouts as an ordinary UWindowLayout.
 */
#include "sequencer/ui/window/application/uwindowmanager.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/ui/window/application/uwindowfactory.h"
#include "sequencer/ui/window/application/uwindowlayout.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <algorithm>
#include <cstring>

namespace {
FObject* theWindowManager = nullptr;
} // namespace

// ---- UWindowManager

UWindowManager::UWindowManager() = default;

UWindowManager::~UWindowManager() {
    // The list is emptied before the releases, so a factory that unregisters itself while it is
    // being released finds nothing and is not released twice.
    std::vector<UWindowFactory*> registered;
    registered.swap(factories);
    for (UWindowFactory* factory : registered) factory->release();
    releaseWorkspaceLists();
}

UWindowManager* UWindowManager::instance() {
    if (!theWindowManager && !singletonsDestroyed()) {
        theWindowManager = new UWindowManager;
        // The variable is recorded once, however often a destroyed manager is made again.
        static const bool recorded = (addSingleton(&theWindowManager), true);
        (void)recorded;
    }
    return static_cast<UWindowManager*>(theWindowManager);
}

void UWindowManager::destroyInstance() {
    if (FObject* manager = theWindowManager) manager->release();
    theWindowManager = nullptr;
}

void UWindowManager::setDocumentOpen(bool open) {
    if (isDocumentOpen() == open) return;
    // The flag changes before the notification and the menu refresh, because both lead to code
    // that reads isDocumentOpen.
    flags = open ? (flags | kDocumentOpen) : (flags & ~kDocumentOpen);
    notifyChanged(1);
    updateMenus();
}

void UWindowManager::addFactory(UWindowFactory* factory) {
    // A second registration is ignored, so a factory holds one list entry and one reference, which
    // unregisterFactory gives back.
    if (!factory || std::find(factories.begin(), factories.end(), factory) != factories.end()) return;
    factory->addRef();
    factories.push_back(factory);
}

void UWindowManager::unregisterFactory(UWindowFactory* factory) {
    auto found = std::find(factories.begin(), factories.end(), factory);
    if (found == factories.end()) return;
    // The entry goes first, as the release may delete the factory.
    factories.erase(found);
    factory->release();
}

UWindowFactory* UWindowManager::findFactoryFor(UWindow* window) const {
    if (!window) return nullptr;
    for (UWindowFactory* factory : factories)
        if (factory->isFactoryOf(window)) return factory;
    return nullptr;
}

UWindowFactory* UWindowManager::findFactory(const char8* factoryID) const {
    if (!factoryID) return nullptr;
    for (UWindowFactory* factory : factories) {
        const char8* id = factory->getFactoryID();
        if (id && std::strcmp(id, factoryID) == 0) return factory;
    }
    return nullptr;
}

void UWindowManager::setRestoring(bool state) {
    flags = state ? (flags | kBusy) : (flags & ~uint32(kBusy));
}

UWindowLayout* UWindowManager::createDocumentLayout(FObject* context) {
    auto* layout = new UWindowLayout;
    // The earlier busy state is put back afterwards, so a capture made during a restore doesn't
    // end that restore's busy phase.
    const bool wasRestoring = isRestoring();
    setRestoring(true);
    layout->capture(context);
    setRestoring(wasRestoring);
    return layout;
}

bool UWindowManager::restoreDocumentLayout(UWindow* mainWindow, FObject* context, CmObject* object) {
    bool applied = false;
    if (object && object->isTypeOf("UWindowLayout")) {
        auto* layout = static_cast<UWindowLayout*>(object);
        setRestoring(true);
        // restoreMainWindow must come first: it keeps the window and its state for the restore
        // call that follows.
        if (mainWindow && layout->restoreMainWindow(mainWindow)) applied = layout->restore(context);
    }
    setRestoring(false);
    if (!applied && mainWindow) {
        mainWindow->open();
        mainWindow->bringToFront();
    }
    return applied;
}

UWindowLayout* UWindowManager::readLegacyLayouts(CmArchive& archive) {
    FStream* stream = archive.getStream();
    int32 marker = 0;
    if (!stream || !stream->readInt32(marker) || marker == -1) return nullptr;
    int32 count = 0;
    if (!stream->readInt32(count) || count < 0) return nullptr;
    std::vector<UWindowLayout*> layouts;
    bool read = true;
    for (int32 i = 0; i < count && read; ++i) {
        auto* layout = new UWindowLayout;
        layouts.push_back(layout);
        read = layout->load(archive);
    }
    int32 index = -1;
    // The index follows the last layout, so it can be read only when every layout loaded.
    if (read) read = stream->readInt32(index) && archive.checkStream() == 0;
    UWindowLayout* selected = nullptr;
    if (read && index >= 0 && index < count) {
        selected = layouts[static_cast<size_t>(index)];
        // The extra reference lets the selected layout survive the loop below, which releases the
        // whole list. With count 3 and index 1 the second layout is returned.
        selected->addRef();
    }
    for (UWindowLayout* layout : layouts) layout->release();
    return selected;
}
