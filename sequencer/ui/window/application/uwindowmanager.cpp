#include "sequencer/ui/window/application/uwindowmanager.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/textfunctions.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/ui/window/application/uwindowfactory.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <algorithm>

namespace {
FObject* theWindowManager = nullptr;

constexpr int16 kLayoutsVersion = 1;
// Workspace names read from settings are outside data: bounded in number.
constexpr int32 kMaxWorkspaces = 64;
} // namespace

// ---- UWindowLayouts

CMOBJECT_REGISTER(UWindowLayouts, CmObject, kLayoutsVersion)

UWindowLayouts::UWindowLayouts(const UWindowLayouts& other) : CmObject(other) {
    for (const auto& [name, attributes] : other.entries) addEntry(name.c_str(), new FAttributes(*attributes));
}

UWindowLayouts::~UWindowLayouts() {
    removeAll();
}

const char8* UWindowLayouts::getClassName(int32 index) const {
    if (index < 0 || index >= countEntries()) return nullptr;
    return entries[static_cast<size_t>(index)].first.c_str();
}

FAttributes* UWindowLayouts::getAttributes(int32 index) const {
    if (index < 0 || index >= countEntries()) return nullptr;
    return entries[static_cast<size_t>(index)].second;
}

void UWindowLayouts::addEntry(const char8* className, FAttributes* attributes) {
    if (!attributes) return;
    if (!className || static_cast<int32>(entries.size()) >= kMaxEntries) {
        attributes->release();
        return;
    }
    entries.emplace_back(className, attributes);
}

void UWindowLayouts::removeAll() {
    for (auto& entry : entries) entry.second->release();
    entries.clear();
}

bool UWindowLayouts::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeInt16(kLayoutsVersion) || !stream->writeInt32(countEntries())) return false;
    for (auto& [name, attributes] : entries)
        if (!stream->writeStringRecord(name.c_str()) || !attributes->save(archive)) return false;
    return archive.checkStream() == 0;
}

bool UWindowLayouts::load(CmArchive& archive) {
    removeAll();
    FStream* stream = archive.getStream();
    int16 version = 0;
    int32 count = 0;
    if (!stream || !stream->readInt16(version) || version != kLayoutsVersion || !stream->readInt32(count) ||
        count < 0 || count > kMaxEntries)
        return false;
    for (int32 i = 0; i < count; ++i) {
        String name;
        auto* attributes = new FAttributes;
        if (!stream->readStringRecord(name) || name.isEmpty() || !attributes->load(archive)) {
            attributes->release();
            removeAll();
            return false;
        }
        addEntry(name.text8(), attributes);
    }
    return archive.checkStream() == 0;
}

bool UWindowLayouts::isEqual(const CmObject* other) const {
    auto* layouts = dynamic_cast<const UWindowLayouts*>(other);
    if (!layouts || layouts->countEntries() != countEntries()) return false;
    for (int32 i = 0; i < countEntries(); ++i)
        if (!isSameText(getClassName(i), layouts->getClassName(i))) return false;
    return true;
}

// ---- UWindowManager

UWindowManager::UWindowManager() {
    setDefaultWorkspaces();
    changed = false;
}

UWindowManager::~UWindowManager() {
    if (projectLayouts) projectLayouts->release();
    if (projectLayoutSettings) projectLayoutSettings->release();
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
    flags = open ? (flags | kDocumentOpen) : (flags & ~kDocumentOpen);
    notifyChanged(1);
}

void UWindowManager::addFactory(UWindowFactory* factory) {
    if (factory && std::find(factories.begin(), factories.end(), factory) == factories.end())
        factories.push_back(factory);
}

void UWindowManager::removeFactory(UWindowFactory* factory) {
    factories.erase(std::remove(factories.begin(), factories.end(), factory), factories.end());
}

UWindowFactory* UWindowManager::findFactoryForWindow(UWindow* window) const {
    if (!window) return nullptr;
    for (UWindowFactory* factory : factories)
        if (factory->isWindowOfKind(window)) return factory;
    return nullptr;
}

UWindowFactory* UWindowManager::findFactory(const char8* windowClassName) const {
    if (!windowClassName) return nullptr;
    for (UWindowFactory* factory : factories)
        if (isSameText(factory->getWindowClassName(), windowClassName)) return factory;
    return nullptr;
}

UWindowLayouts* UWindowManager::makeWindowLayouts(FObject* root) {
    auto* layouts = new UWindowLayouts;
    UDesktop* desktop = UDesktop::instance();
    if (!desktop || factories.empty()) return layouts;
    for (int32 i = 0; i < desktop->getWindowCount(); ++i) {
        UWindow* window = desktop->getWindowAt(i);
        UWindowFactory* factory = findFactoryForWindow(window);
        if (!factory || (root && !factory->belongsToModel(window, root))) continue;
        auto* attributes = new FAttributes;
        if (factory->storeWindowState(window, *attributes, root))
            layouts->addEntry(factory->getWindowClassName(), attributes);
        else
            attributes->release();
    }
    return layouts;
}

bool UWindowManager::applyWindowLayouts(UWindow* window, FObject* root, CmObject* layouts) {
    auto* stored = dynamic_cast<UWindowLayouts*>(layouts);
    if (!stored) return false;
    UDesktop* desktop = UDesktop::instance();
    if (desktop && !factories.empty()) {
        // Windows of the root that the layout does not name close; collect first, since closing
        // changes the desktop's list.
        std::vector<UWindow*> closing;
        for (int32 i = 0; i < desktop->getWindowCount(); ++i) {
            UWindow* open = desktop->getWindowAt(i);
            UWindowFactory* factory = findFactoryForWindow(open);
            if (!factory || open == window || (root && !factory->belongsToModel(open, root))) continue;
            bool named = false;
            for (int32 k = 0; k < stored->countEntries() && !named; ++k)
                named = isSameText(stored->getClassName(k), factory->getWindowClassName());
            if (!named) closing.push_back(open);
        }
        for (UWindow* open : closing)
            if (desktop->hasWindow(open)) open->close();
    }
    for (int32 k = 0; k < stored->countEntries(); ++k)
        if (UWindowFactory* factory = findFactory(stored->getClassName(k)))
            factory->restoreWindow(*stored->getAttributes(k), root);
    if (window && desktop && desktop->hasWindow(window)) desktop->moveToFront(window);
    return true;
}

UWindowLayouts* UWindowManager::readWindowLayouts(CmArchive& archive) {
    auto* layouts = new UWindowLayouts;
    if (!layouts->load(archive)) {
        layouts->release();
        return nullptr;
    }
    return layouts;
}

void UWindowManager::setWorkspaces(FAttributes& attributes) {
    workspaces.clear();
    const int32 count = std::min(attributes.getListCount(kWorkspacesKey), kMaxWorkspaces);
    attributes.rewindList(kWorkspacesKey);
    for (int32 i = 0; i < count; ++i) {
        String name;
        if (!attributes.getNextFromStringList(kWorkspacesKey, name)) break;
        if (!name.isEmpty()) workspaces.emplace_back(name.text8());
    }
    if (workspaces.empty()) workspaces.emplace_back(kDefaultWorkspace);
    int64 active = 0;
    attributes.getInt(kActiveWorkspaceKey, active);
    activeWorkspace = (active >= 0 && active < countWorkspaces()) ? static_cast<int32>(active) : 0;
    if (projectLayoutSettings) projectLayoutSettings->release();
    projectLayoutSettings = nullptr;
    if (FAttributes* stored = attributes.getAttributes(kProjectLayoutsKey))
        projectLayoutSettings = new FAttributes(*stored);
    changed = true;
}

void UWindowManager::setDefaultWorkspaces() {
    workspaces.assign(1, kDefaultWorkspace);
    activeWorkspace = 0;
    changed = true;
}

void UWindowManager::fillWorkspaces(FAttributes& attributes) const {
    attributes.remove(kWorkspacesKey);
    for (const std::string& name : workspaces) attributes.addToStringList(kWorkspacesKey, name.c_str());
    attributes.setInt(kActiveWorkspaceKey, activeWorkspace);
    if (projectLayoutSettings)
        attributes.setObject(kProjectLayoutsKey, new FAttributes(*projectLayoutSettings), true);
}

const std::string& UWindowManager::getWorkspaceName(int32 index) const {
    static const std::string none;
    if (index < 0 || index >= countWorkspaces()) return none;
    return workspaces[static_cast<size_t>(index)];
}

void UWindowManager::setCurrentProject(FObject* root) {
    currentProject = root;
}

void UWindowManager::setProjectLayouts(CmObject* layouts) {
    if (layouts == projectLayouts) return;
    if (layouts) layouts->addRef();
    if (projectLayouts) projectLayouts->release();
    projectLayouts = layouts;
}

CmObject* UWindowManager::takeProjectLayouts() {
    CmObject* layouts = projectLayouts;
    projectLayouts = nullptr;
    return layouts;
}

void UWindowManager::refresh() {
    changed = false;
}
