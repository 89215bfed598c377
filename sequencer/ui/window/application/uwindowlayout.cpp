#include "sequencer/ui/window/application/uwindowlayout.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/window/application/uwindowfactory.h"
#include "sequencer/ui/window/application/uwindowmanager.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/urect.h"

#include <algorithm>
#include <utility>

CMOBJECT_REGISTER(UWindowState, CmObject, 1)
CMOBJECT_REGISTER(UWindowLayout, CmObject, 1)
CMOBJECT_REGISTER(UWindowLayouts, UWindowLayout, 1)

namespace {

// The record version of the flat layouts object that earlier project files carry.
constexpr int16 kFlatLayoutsVersion = 1;

UWindowManager* windowLayoutManager() {
    return UWindowManager::instance();
}

// The screen's width and height, (0, 0) without a desktop.
std::pair<int32, int32> layoutScreenSize(UDesktop* desktop) {
    if (!desktop) return {0, 0};
    const FRect& screen = desktop->getScreenRect().rect;
    return {screen.right - screen.left, screen.bottom - screen.top};
}

} // namespace

// ---- UWindowState

UWindowState::UWindowState(const char8* factoryID, FAttributes* state)
    : factoryID(factoryID ? factoryID : ""), state(state) {}

UWindowState::UWindowState(const UWindowState& other)
    : CmObject(other), factoryID(other.factoryID), legacyFormat(other.legacyFormat),
      state(other.state ? new FAttributes(*other.state) : nullptr) {
    if (other.legacyData) legacyData = new FMemoryStream(*other.legacyData);
}

UWindowState::~UWindowState() {
    if (state) state->release();
    if (legacyData) legacyData->release();
}

bool UWindowState::readLegacyData(CmArchive& archive, int32 length, int16 dataFormat) {
    FStream* stream = archive.getStream();
    if (!stream || length < 0) return false;
    if (!legacyData) legacyData = new FMemoryStream;
    legacyFormat = dataFormat;
    // Copied in pieces: only bytes that are really there take memory.
    return length == 0 || stream->copyTo(*legacyData, static_cast<uint32>(length));
}

bool UWindowState::restoreInto(UWindow* window) {
    UWindowManager* manager = windowLayoutManager();
    UWindowFactory* factory = manager ? manager->findFactory(factoryID.c_str()) : nullptr;
    if (!factory || !state || !window) return false;
    state->rewindLists();
    return factory->restoreWindowState(window, *state);
}

bool UWindowState::getFrame(FRect& rect, std::string& name) const {
    name = factoryID;
    if (!state) return false;
    int64 minimized = 0;
    if (state->getInt("Minimized", minimized) && minimized != 0) return false;
    CmObject* position = state->getObject("Position", "UPoint");
    if (!position) return false;
    auto* point = static_cast<UPoint*>(position);
    rect.left = point->x;
    rect.top = point->y;
    position->release();
    int32 width = 10, height = 10;
    if (CmObject* size = state->getObject("Size", "UPoint")) {
        width = static_cast<UPoint*>(size)->x;
        height = static_cast<UPoint*>(size)->y;
        size->release();
    }
    rect.right = rect.left + width;
    rect.bottom = rect.top + height;
    return true;
}

bool UWindowState::storeAttributes(FAttributes& attributes) {
    attributes.setString8(kFactoryIDKey, factoryID.c_str());
    if (state) attributes.setObject(kStateKey, new FAttributes(*state), true);
    return true;
}

bool UWindowState::restoreAttributes(FAttributes& attributes) {
    String id;
    attributes.getString(kFactoryIDKey, id);
    factoryID = id.isEmpty() ? std::string() : std::string(id.text8());
    FAttributes* tree = attributes.getAttributes(kStateKey);
    if (tree) tree->addRef();
    if (state) state->release();
    state = tree;
    return true;
}

bool UWindowState::isEqual(const CmObject* other) const {
    auto* state2 = dynamic_cast<const UWindowState*>(other);
    // The legacy bytes are not compared: no form writes them again.
    return state2 && state2->factoryID == factoryID && (state2->state == nullptr) == (state == nullptr);
}

// ---- UWindowLayout

UWindowLayout::UWindowLayout(const UWindowLayout& other)
    : CmObject(other), name(other.name), id(other.id), zOrder(other.zOrder),
      flags(int16(other.flags & (kCaptured | kWorkspace | kLocked))), screenWidth(other.screenWidth),
      screenHeight(other.screenHeight) {
    for (UWindowState* state : other.states) states.push_back(new UWindowState(*state));
}

UWindowLayout::~UWindowLayout() {
    removeStates();
}

UWindowState* UWindowLayout::getState(int32 index) const {
    if (index < 0 || index >= countStates()) return nullptr;
    return states[static_cast<size_t>(index)];
}

void UWindowLayout::addState(UWindowState* state) {
    if (state) states.push_back(state);
}

void UWindowLayout::removeStates() {
    for (UWindowState* state : states) state->release();
    states.clear();
}

bool UWindowLayout::capture(FObject* context) {
    UWindowManager* manager = windowLayoutManager();
    UDesktop* desktop = UDesktop::instance();
    if (manager && manager->isRestoring() && desktop) {
        const auto [width, height] = layoutScreenSize(desktop);
        setScreenSize(width, height);
    }
    removeStates();
    zOrder.clear();
    flags = int16(flags | kCaptured);
    if (!manager || !desktop) return true;

    // Floating windows first, then document windows, each in the desktop's order.
    std::vector<UWindow*> seen;
    std::vector<std::pair<UWindow*, UWindowFactory*>> candidates;
    for (int32 type : {int32(UWindow::kFloating), int32(UWindow::kDocument)}) {
        for (int32 i = 0; i < desktop->getWindowCount(); ++i) {
            UWindow* window = desktop->getWindowAt(i);
            if (!window || window->getWindowType() != type) continue;
            UWindowFactory* factory = manager->findFactoryFor(window);
            if (!factory) continue;
            seen.push_back(window);
            candidates.emplace_back(window, factory);
        }
    }

    // Owners before the windows they own: a window whose owner comes later goes to the end and
    // the scan starts again. Owner chains are trees; the bound only keeps a broken chain from
    // turning this into an endless loop.
    const size_t maxMoves = candidates.size() * candidates.size() + 1;
    for (size_t moves = 0; moves < maxMoves;) {
        bool moved = false;
        for (size_t i = 0; i < candidates.size() && !moved; ++i) {
            UWindow* owner = candidates[i].first->getOwner();
            if (!owner || owner == desktop) continue;
            auto later =
                std::find_if(candidates.begin() + static_cast<std::ptrdiff_t>(i) + 1, candidates.end(),
                             [owner](const auto& candidate) { return candidate.first == owner; });
            if (later == candidates.end()) continue;
            auto candidate = candidates[i];
            candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(i));
            candidates.push_back(candidate);
            moved = true;
            ++moves;
        }
        if (!moved) break;
    }

    std::vector<UWindow*> stored;
    for (const auto& [window, factory] : candidates) {
        const char8* factoryID = factory->getFactoryID();
        if (!factoryID) continue;
        auto* state = new UWindowState(factoryID, new FAttributes);
        if (factory->storeWindowState(window, *state->getState(), context)) {
            states.push_back(state);
            stored.push_back(window);
        } else {
            state->release();
        }
    }
    for (UWindow* window : seen) {
        auto found = std::find(stored.begin(), stored.end(), window);
        if (found != stored.end()) zOrder.push_back(static_cast<int32>(found - stored.begin()));
    }
    return true;
}

bool UWindowLayout::restore(FObject* context) {
    UDesktop* desktop = UDesktop::instance();
    UWindowManager* manager = windowLayoutManager();
    UWindow* keptWindow = mainWindow;
    UWindowState* keptState = mainState;
    mainWindow = nullptr;
    mainState = nullptr;
    if (!isCaptured() || !desktop || !manager || desktop->hasDesktopFlag(UDesktop::kRestoringLayout))
        return false;

    // Only a smaller screen scales; both factors follow once either dimension shrank.
    bool scaling = false;
    double xFactor = 1.0, yFactor = 1.0;
    const auto [width, height] = layoutScreenSize(desktop);
    if (screenWidth > 0 && screenHeight > 0 && (screenWidth > width || screenHeight > height)) {
        scaling = true;
        xFactor = double(width) / double(screenWidth);
        yFactor = double(height) / double(screenHeight);
    }

    const bool frameWindow = desktop->hasDesktopFlag(UDesktop::kFrameWindowExists);
    std::vector<UWindow*> closing;
    for (int32 type : {int32(UWindow::kFloating), int32(UWindow::kDocument)}) {
        for (int32 i = 0; i < desktop->getWindowCount(); ++i) {
            UWindow* window = desktop->getWindowAt(i);
            if (!window || window == keptWindow || window->getWindowType() != type) continue;
            if (frameWindow && window->isMaximized()) window->setMaximized(false);
            UWindowFactory* factory = manager->findFactoryFor(window);
            if (factory && factory->isDisposable(window, context)) closing.push_back(window);
        }
    }

    desktop->setDesktopFlag(UDesktop::kRestoringLayout, true);
    // Per state the window it opened (null: none), so that the z-order's state indices find
    // their windows also when an earlier state opened nothing.
    std::vector<UWindow*> openedBy(states.size(), nullptr);
    std::vector<UWindow*> created;
    for (size_t index = 0; index < states.size(); ++index) {
        UWindowState* state = states[index];
        UWindow* window = nullptr;
        if (state == keptState && keptWindow) {
            window = keptWindow;
            keptWindow = nullptr;
            keptState = nullptr;
        } else {
            UWindowFactory* factory = manager->findFactory(state->getFactoryID().c_str());
            if (!factory || !state->getState()) continue;
            state->getState()->rewindLists();
            window = factory->openWindow(*state->getState(), context);
        }
        if (!window) continue;
        if (scaling) {
            FRect frame;
            std::string factoryID;
            if (state->getFrame(frame, factoryID)) {
                window->setPosition(UPoint(static_cast<int32>(frame.left * xFactor),
                                           static_cast<int32>(frame.top * yFactor)));
                if (window->getStyle() & UWindow::kSizable) {
                    UPoint size;
                    window->getSize(size);
                    window->setSize(
                        UPoint(static_cast<int32>(size.x * xFactor), static_cast<int32>(size.y * yFactor)));
                }
            }
        }
        openedBy[index] = window;
        created.push_back(window);
        closing.erase(std::remove(closing.begin(), closing.end(), window), closing.end());
    }

    while (!closing.empty()) {
        UWindow* window = closing.front();
        closing.erase(closing.begin());
        if (desktop->hasWindow(window)) window->requestClose();
    }

    std::vector<UWindow*> order;
    if (zOrder.empty()) {
        order = created;
    } else {
        for (int32 entry : zOrder)
            if (entry >= 0 && entry < countStates() && openedBy[static_cast<size_t>(entry)])
                order.push_back(openedBy[static_cast<size_t>(entry)]);
    }
    std::vector<UWindow*> windows;
    std::vector<UWindow*> panels;
    for (UWindow* window : order) {
        if (!desktop->hasWindow(window) || window->isMinimized()) continue;
        (window->isTypeOf("UPanel") ? panels : windows).push_back(window);
    }

    UWindow* toMaximize = nullptr;
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        UWindow* window = *it;
        if (!desktop->hasWindow(window)) continue;
        if (window->getStateFlags() & UWindow::kLayoutMaximized) {
            window->setStateFlags(UWindow::kLayoutMaximized, false);
            toMaximize = window;
        }
        if (!window->isMinimized()) window->bringToFront();
    }
    for (auto it = panels.rbegin(); it != panels.rend(); ++it)
        if (desktop->hasWindow(*it) && !(*it)->isMinimized()) (*it)->bringToFront();

    desktop->setDesktopFlag(UDesktop::kRestoringLayout, false);
    if (toMaximize && desktop->hasWindow(toMaximize) && desktop->hasDesktopFlag(UDesktop::kFrameWindowExists))
        toMaximize->setMaximized(true);
    return true;
}

bool UWindowLayout::restoreMainWindow(UWindow* window) {
    mainWindow = nullptr;
    mainState = nullptr;
    UWindowManager* manager = windowLayoutManager();
    UDesktop* desktop = UDesktop::instance();
    UWindowFactory* factory = manager && window ? manager->findFactoryFor(window) : nullptr;
    const char8* factoryID = factory ? factory->getFactoryID() : nullptr;
    if (!factoryID || !desktop) return false;
    auto found = std::find_if(states.begin(), states.end(), [factoryID](UWindowState* state) {
        return state->getFactoryID() == factoryID;
    });
    if (found == states.end()) return false;
    mainWindow = window;
    mainState = *found;
    desktop->setDesktopFlag(UDesktop::kRestoringLayout, true);
    const bool restored = mainState->restoreInto(window);
    if (restored && !window->isMinimized()) window->bringToFront();
    desktop->setDesktopFlag(UDesktop::kRestoringLayout, false);
    if (!restored) {
        mainWindow = nullptr;
        mainState = nullptr;
    }
    return restored;
}

bool UWindowLayout::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeInt32(kBinaryVersion) || !stream->writeStringRecord(name) ||
        !stream->writeInt32(countStates()))
        return false;
    for (UWindowState* state : states) {
        FAttributes tree;
        state->storeAttributes(tree);
        if (!tree.save(archive)) return false;
    }
    if (!stream->writeInt32(static_cast<int32>(zOrder.size()))) return false;
    for (int32 entry : zOrder)
        if (!stream->writeInt32(entry)) return false;
    if (!stream->writeInt16(flags) || !stream->writeInt32(screenWidth) || !stream->writeInt32(screenHeight))
        return false;
    return archive.checkStream() == 0;
}

bool UWindowLayout::load(CmArchive& archive) {
    removeStates();
    zOrder.clear();
    flags = 0;
    screenWidth = screenHeight = 0;
    FStream* stream = archive.getStream();
    int32 version = 0;
    if (!stream || !stream->readInt32(version) || version < 0) return false;
    if (version < 4) return loadLegacy(archive, version);
    version = std::min(version, kBinaryVersion);

    int32 count = 0;
    if (!stream->readStringRecord(name) || !stream->readInt32(count) || count < 0 || count > kMaxStates)
        return false;
    for (int32 i = 0; i < count; ++i) {
        auto* tree = new FAttributes;
        if (!tree->load(archive)) {
            tree->release();
            return false;
        }
        auto* state = new UWindowState;
        state->restoreAttributes(*tree);
        tree->release();
        states.push_back(state);
    }
    int32 entries = 0;
    if (!stream->readInt32(entries) || entries < 0 || entries > countStates()) return false;
    for (int32 i = 0; i < entries; ++i) {
        int32 entry = 0;
        if (!stream->readInt32(entry)) return false;
        zOrder.push_back(entry);
    }
    if (!stream->readInt16(flags)) return false;
    if (version >= 5) {
        int32 width = 0, height = 0;
        if (!stream->readInt32(width) || !stream->readInt32(height)) return false;
        setScreenSize(width, height);
    }
    return archive.checkStream() == 0;
}

bool UWindowLayout::loadLegacy(CmArchive& archive, int32 version) {
    FStream* stream = archive.getStream();
    int16 dataFormat = 0;
    if (version >= 3 && !stream->readInt16(dataFormat)) return false;
    int32 count = 0;
    if (!stream->readStringRecord(name) || !stream->readInt32(count) || count < 0 || count > kMaxStates)
        return false;
    for (int32 i = 0; i < count; ++i) {
        String factoryID;
        int32 length = 0;
        if (!stream->readStringRecord(factoryID) || !stream->readInt32(length) || length < 0 ||
            length > kMaxLegacyStateBytes)
            return false;
        auto* state = new UWindowState(factoryID.isEmpty() ? "" : factoryID.text8(), nullptr);
        states.push_back(state);
        if (!state->readLegacyData(archive, length, dataFormat)) return false;
    }
    if (version == 0) return archive.checkStream() == 0;
    int32 entries = 0;
    if (!stream->readInt32(entries) || entries < 0 || entries > countStates()) return false;
    for (int32 i = 0; i < entries; ++i) {
        int32 entry = 0;
        if (!stream->readInt32(entry)) return false;
        zOrder.push_back(entry);
    }
    if (version == 1)
        flags = int16(flags | kCaptured);
    else if (!stream->readInt16(flags))
        return false;
    return archive.checkStream() == 0;
}

bool UWindowLayout::storeAttributes(FAttributes& attributes) {
    attributes.setString(kNameKey, name);
    for (UWindowState* state : states) {
        auto* tree = new FAttributes;
        state->storeAttributes(*tree);
        attributes.addToSubList(kWindowStatesKey, tree);
    }
    for (int32 entry : zOrder) attributes.addToIntList(kZOrderKey, entry);
    if (screenWidth > 0) attributes.setInt(kScreenWidthKey, screenWidth);
    if (screenHeight > 0) attributes.setInt(kScreenHeightKey, screenHeight);
    if (isLocked()) attributes.setInt(kLockedKey, 1);
    attributes.setInt(kIDKey, id);
    return true;
}

bool UWindowLayout::restoreAttributes(FAttributes& attributes) {
    // A layout read again replaces what it held.
    removeStates();
    zOrder.clear();
    flags = int16(flags | kCaptured);
    String text;
    attributes.getString(kNameKey, text);
    name = text;
    attributes.rewindList(kWindowStatesKey);
    while (FAttributes* tree = attributes.getNextFromSubList(kWindowStatesKey)) {
        auto* state = new UWindowState;
        state->restoreAttributes(*tree);
        tree->release();
        states.push_back(state);
    }
    // As in the binary form, the z-order has at most one entry per state (a capture makes one
    // per state); further entries of a tree from outside are dropped, so that what was read is
    // also written in a form that reads back.
    attributes.rewindList(kZOrderKey);
    for (int32 entry = 0; countStates() > static_cast<int32>(zOrder.size()) &&
                          attributes.getNextFromIntList(kZOrderKey, entry);)
        zOrder.push_back(entry);
    int32 width = 0, height = 0;
    attributes.getInt(kScreenWidthKey, width);
    attributes.getInt(kScreenHeightKey, height);
    setScreenSize(width, height);
    int64 locked = 0;
    setFlag(kLocked, attributes.getInt(kLockedKey, locked) && locked != 0);
    attributes.getInt(kIDKey, id);
    return true;
}

bool UWindowLayout::isEqual(const CmObject* other) const {
    auto* layout = dynamic_cast<const UWindowLayout*>(other);
    if (!layout || layout->name != name || layout->flags != flags || layout->screenWidth != screenWidth ||
        layout->screenHeight != screenHeight || layout->zOrder != zOrder ||
        layout->countStates() != countStates())
        return false;
    for (int32 i = 0; i < countStates(); ++i)
        if (!getState(i)->isEqual(layout->getState(i))) return false;
    return true;
}

// ---- UWindowLayouts

bool UWindowLayouts::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeInt16(kFlatLayoutsVersion) || !stream->writeInt32(countStates()))
        return false;
    for (UWindowState* state : states) {
        FAttributes empty;
        FAttributes* tree = state->getState() ? state->getState() : &empty;
        if (!stream->writeStringRecord(state->getFactoryID().c_str()) || !tree->save(archive)) return false;
    }
    return archive.checkStream() == 0;
}

bool UWindowLayouts::load(CmArchive& archive) {
    removeStates();
    zOrder.clear();
    flags = kCaptured;
    FStream* stream = archive.getStream();
    int16 version = 0;
    int32 count = 0;
    if (!stream || !stream->readInt16(version) || version != kFlatLayoutsVersion ||
        !stream->readInt32(count) || count < 0 || count > kMaxEntries)
        return false;
    for (int32 i = 0; i < count; ++i) {
        String factoryID;
        auto* tree = new FAttributes;
        if (!stream->readStringRecord(factoryID) || factoryID.isEmpty() || !tree->load(archive)) {
            tree->release();
            removeStates();
            return false;
        }
        states.push_back(new UWindowState(factoryID.text8(), tree));
    }
    return archive.checkStream() == 0;
}
