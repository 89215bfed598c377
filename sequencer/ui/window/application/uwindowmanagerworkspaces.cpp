// The window manager's workspaces: the global layouts, the project's workspaces and project
// layouts, the options and their stored forms (see uwindowmanager.h). Nothing here runs in this
// program unless the manager was switched on with `enable`.
#include "sequencer/ui/window/application/uwindowmanager.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fsettingsfile.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/window/application/uwindowlayout.h"

#include <algorithm>
#include <cstdio>

// Keeps three lists of reference-counted layouts: the global ones, the workspaces and the
// project's own. `activeWorkspace` and `currentLayout` are plain pointers to entries of these
// lists, so code that drops or replaces an entry has to move or clear them first. Calls that take
// a layout index work on the project or the global list, as `kUseProjectLayouts` decides. Captures
// turn the present window arrangement into a layout and restores do the reverse, with the root
// given to `setCurrentProject` as their usual context. Global layouts and options travel through
// the settings file or an archive, while workspaces travel in the project's attribute tree.
CMOBJECT_REGISTER(UWindowManager, CmObject, 1)

namespace {

// Process-wide and separate from the manager object. While it is false, reading or writing the
// settings and exchanging the project's tree do nothing.
bool workspacesSwitchedOn = false;

TRANSLATED(kWorkspacesNotFoundText, "Not found");
TRANSLATED(kWorkspaceNameFormat, "Workspace %d");
TRANSLATED(kNewWindowLayoutTitle, "New Window Layout");
TRANSLATED(kRecaptureLayoutTitle, "Recapture Layout");
TRANSLATED(kNewWorkspaceTitle, "New Workspace");

// Compares addresses, not names or IDs. Null and a layout that is not in the list both give -1.
int32 positionIn(const UWindowManager::LayoutList& list, const UWindowLayout* layout) {
    if (!layout) return -1;
    auto found = std::find(list.begin(), list.end(), layout);
    return found == list.end() ? -1 : static_cast<int32>(found - list.begin());
}

// An index outside the list gives null, negative ones included, so the -1 of `positionIn` can be
// passed straight in.
UWindowLayout* entryAt(const UWindowManager::LayoutList& list, int32 index) {
    return index >= 0 && index < static_cast<int32>(list.size()) ? list[static_cast<size_t>(index)] : nullptr;
}

// The layouts of a "Layouts" list, each read in its attribute form, appended to list.
void readLayoutList(FAttributes& tree, UWindowManager::LayoutList& list) {
    tree.rewindList(UWindowManager::kLayoutsKey);
    while (FAttributes* entry = tree.getNextFromSubList(UWindowManager::kLayoutsKey)) {
        auto* layout = new UWindowLayout;
        layout->restoreAttributes(*entry);
        // The entry is needed only while the layout reads itself from it. The reference made by
        // `new` stays with the list, which gives it back in `clearList`.
        entry->release();
        list.push_back(layout);
    }
}

// The entries are written in list order. The active workspace is stored as an index, so this order
// has to survive a store and a restore.
void writeLayoutList(FAttributes& tree, const UWindowManager::LayoutList& list) {
    for (UWindowLayout* layout : list) {
        auto* entry = new FAttributes;
        layout->storeAttributes(*entry);
        tree.addToSubList(UWindowManager::kLayoutsKey, entry);
    }
}

} // namespace

// The number put in place of the first "%d" of a translated format (a translation is not trusted
// to be a well-formed printf format).
String UWindowManager::formatNumbered(const char16* format, int32 number) {
    String text(format);
    // The longest value, -2147483648, takes 11 characters and the terminating zero, so 16 are
    // enough.
    char8 digits[16];
    std::snprintf(digits, sizeof digits, "%d", number);
    const int32 at = text.findNext(0, ConstString(u"%d"));
    // A translation without the marker is used as it stands, without a number.
    if (at < 0) return text;
    // With "Workspace %d" and 3, the marker is found at 10, its two characters go and "3" is
    // inserted there, giving "Workspace 3".
    text.remove(static_cast<uint32>(at), 2);
    text.insertAt(static_cast<uint32>(at), digits);
    return text;
}

namespace {

// The defaults pool calls plain functions, so the manager is looked up at each call. The answer is
// false when there is none.
bool afterDefaultsLoaded() {
    UWindowManager* manager = UWindowManager::instance();
    return manager && manager->readSettings();
}

bool beforeDefaultsSaved() {
    UWindowManager* manager = UWindowManager::instance();
    return manager && manager->writeSettings();
}

} // namespace

// ---- Switch

void UWindowManager::enable() {
    // Key commands and pool callbacks are registered once per process. The command target is added
    // on each call instead, because `switchOff` removes it.
    static bool registered = false;
    // The switch goes on even when there is no manager. `registered` then stays false, so a later
    // call can still complete the registration.
    workspacesSwitchedOn = true;
    UWindowManager* manager = instance();
    if (!manager) return;
    GCommandManager::instance()->addCommandTarget(manager);
    if (registered) return;
    registered = true;
    registerKeyCommands();
    FDefaultPool::addAfterLoadCallback(&afterDefaultsLoaded);
    FDefaultPool::addBeforeSaveCallback(&beforeDefaultsSaved);
}

// The pool callbacks stay registered. They do no work afterwards, since `readSettings` and
// `writeSettings` test the switch first.
void UWindowManager::switchOff() {
    workspacesSwitchedOn = false;
    if (UWindowManager* manager = instance()) GCommandManager::instance()->removeCommandTarget(manager);
}

bool UWindowManager::isEnabled() {
    return workspacesSwitchedOn;
}

// ---- Life

UWindowManager::UWindowManager(const UWindowManager& other)
    : CmObject(other), flags(other.flags & ~uint32(kBusy)), reservedWord(other.reservedWord) {
    // Each list is cloned by itself, so a layout that the global and project lists share in the
    // source becomes two separate objects in the copy.
    auto copyList = [](const LayoutList& from, LayoutList& to) {
        for (UWindowLayout* layout : from) to.push_back(static_cast<UWindowLayout*>(layout->clone()));
    };
    copyList(other.globalLayouts, globalLayouts);
    copyList(other.workspaces, workspaces);
    copyList(other.projectLayoutList, projectLayoutList);
    // The source's pointers refer to its own layouts, so the selection is carried over by
    // position: index 2 there selects the third clone here, and -1 gives null. The lists must be
    // filled before this, and `flags` must be set because `currentLayouts` reads it.
    activeWorkspace = entryAt(workspaces, other.getActiveWorkspaceIndex());
    currentLayout = entryAt(currentLayouts(), other.getCurrentLayoutIndex());
}

CmObject* UWindowManager::clone() const {
    return new UWindowManager(*this);
}

// The member list is emptied before the first release, so code reached from a layout's release
// finds an empty list and not pointers to layouts that are going away.
void UWindowManager::clearList(LayoutList& list) {
    LayoutList taken;
    taken.swap(list);
    for (UWindowLayout* layout : taken) layout->release();
}

// Commands are cut off first and the two pointers cleared next, so nothing refers to a layout by
// the time the lists release theirs.
void UWindowManager::releaseWorkspaceLists() {
    if (isEnabled()) GCommandManager::instance()->removeCommandTarget(this);
    activeWorkspace = nullptr;
    currentLayout = nullptr;
    clearList(workspaces);
    clearList(projectLayoutList);
    clearList(globalLayouts);
}

// ---- Lists

const UWindowManager::LayoutList& UWindowManager::getCurrentLayouts() const {
    return hasOption(kUseProjectLayouts) ? projectLayoutList : globalLayouts;
}

UWindowManager::LayoutList& UWindowManager::currentLayouts() {
    return hasOption(kUseProjectLayouts) ? projectLayoutList : globalLayouts;
}

int32 UWindowManager::getActiveWorkspaceIndex() const {
    return positionIn(workspaces, activeWorkspace);
}

// Also -1 when the current layout is not in the list chosen by `kUseProjectLayouts`.
int32 UWindowManager::getCurrentLayoutIndex() const {
    return positionIn(getCurrentLayouts(), currentLayout);
}

UWindowLayout* UWindowManager::layoutAt(int32 index) const {
    return entryAt(getCurrentLayouts(), index);
}

UWindowLayout* UWindowManager::workspaceAt(int32 index) const {
    return entryAt(workspaces, index);
}

// The caller receives the new reference. The workspace flag is written in both directions, because
// a copy may turn a workspace into a layout or a layout into a workspace.
UWindowLayout* UWindowManager::copyLayout(const UWindowLayout& layout, bool workspace) {
    auto* copy = static_cast<UWindowLayout*>(layout.clone());
    copy->setFlag(UWindowLayout::kWorkspace, workspace);
    return copy;
}

// Gives the caller a new reference, or null when the capture fails. `extraFlags` are only switched
// on; 0 adds none.
UWindowLayout* UWindowManager::captureLayout(const String& name, int32 id, int16 extraFlags) {
    auto* layout = new UWindowLayout;
    layout->setName(name);
    layout->setID(id);
    if (!layout->capture(context)) {
        layout->release();
        return nullptr;
    }
    layout->setFlag(extraFlags, true);
    return layout;
}

// Takes over the caller's reference to `replacement`. The index must be valid, as it is not
// checked here. A pointer to the old entry follows to the replacement when this is the list it
// selects from, and becomes null otherwise. The old entry is released last because both pointers
// are compared with it.
void UWindowManager::replaceIn(LayoutList& list, int32 index, UWindowLayout* replacement) {
    UWindowLayout*& slot = list[static_cast<size_t>(index)];
    UWindowLayout* old = slot;
    slot = replacement;
    if (activeWorkspace == old) activeWorkspace = &list == &workspaces ? replacement : nullptr;
    if (currentLayout == old) currentLayout = &list == &currentLayouts() ? replacement : nullptr;
    old->release();
}

// ---- Options

void UWindowManager::setUseLayoutIDs(bool on) {
    setFlag(kUseLayoutIDs, on);
    updateMenus();
    setModified();
}

void UWindowManager::setUseProjectLayouts(bool on) {
    setFlag(kUseProjectLayouts, on);
    // The selection belongs to the list used so far, and the index calls now address the other
    // one.
    currentLayout = nullptr;
    updateMenus();
    setModified();
}

void UWindowManager::setAutoInstantiate(bool on) {
    // Existing lists stay as they are: the option is consulted when workspaces are next restored
    // or reset.
    setFlag(kAutoInstantiate, on);
}

// ---- Layouts

String UWindowManager::getLayoutName(int32 index) const {
    UWindowLayout* layout = layoutAt(index);
    return layout ? layout->getName() : String(FTranslatedString::get(kWorkspacesNotFoundText));
}

void UWindowManager::setLayoutName(int32 index, const String& text) {
    UWindowLayout* layout = layoutAt(index);
    if (!layout) return;
    layout->setName(text);
    updateMenus();
    setModified();
}

void UWindowManager::setLayoutID(int32 index, int32 id) {
    UWindowLayout* layout = layoutAt(index);
    if (!layout) return;
    layout->setID(id);
    updateMenus();
    setModified();
}

// The answer depends on `withDialog`: with the dialog it is 1, or -1 when cancelled; without it,
// the index of the new layout. With three layouts present, `newLayout(false)` adds "Layout 4" and
// answers 3.
int32 UWindowManager::newLayout(bool withDialog) {
    LayoutList& list = currentLayouts();
    char8 name[32];
    std::snprintf(name, sizeof name, "Layout %d", static_cast<int>(list.size()) + 1);
    auto* layout = new UWindowLayout;
    layout->setName(String(name));
    // Captured before the dialog opens, so the layout holds the arrangement from before it.
    layout->capture(context);
    if (withDialog && !runLayoutDialog(*layout, FTranslatedString::get(kNewWindowLayoutTitle))) {
        layout->release();
        return -1;
    }
    list.push_back(layout);
    currentLayout = layout;
    updateMenus();
    setModified();
    return withDialog ? 1 : static_cast<int32>(list.size()) - 1;
}

void UWindowManager::removeLayout(int32 index) {
    UWindowLayout* layout = layoutAt(index);
    if (!layout) return;
    // The selection is cleared while the layout still exists, as the release below may be its
    // last.
    if (layout == currentLayout) {
        currentLayout = nullptr;
        updateMenus();
        setModified();
    }
    LayoutList& list = currentLayouts();
    // The index is valid here, since `layoutAt` found an entry at it in this same list.
    list.erase(list.begin() + index);
    layout->release();
    updateMenus();
    setModified();
}

bool UWindowManager::restoreLayout(int32 index) {
    UWindowLayout* layout = layoutAt(index);
    if (!layout) return false;
    if (layout != currentLayout) {
        currentLayout = layout;
        updateMenus();
        setModified();
    }
    layout->restore(nullptr);
    const int32 active = getActiveWorkspaceIndex();
    // An index of 0 or more means that `activeWorkspace` is not null. A locked workspace keeps its
    // stored arrangement and does not follow the layout.
    if (active >= 0 && !activeWorkspace->isLocked()) {
        // The active workspace follows the arrangement: it keeps its name, the ID is the layout's.
        UWindowLayout* copy = copyLayout(*layout, true);
        copy->setName(activeWorkspace->getName());
        replaceIn(workspaces, active, copy);
        activeWorkspace = copy;
    }
    notifyChanged(1);
    return true;
}

bool UWindowManager::recaptureLayout() {
    if (!currentLayout) return false;
    // The dialog edits the layout itself. When it is cancelled, the stored arrangement is left
    // alone, because the capture comes only afterwards.
    if (!runLayoutDialog(*currentLayout, FTranslatedString::get(kRecaptureLayoutTitle))) return false;
    currentLayout->capture(context);
    updateMenus();
    setModified();
    return true;
}

void UWindowManager::toggleLayoutLock(int32 index) {
    UWindowLayout* layout = layoutAt(index);
    if (!layout) return;
    layout->setFlag(UWindowLayout::kLocked, !layout->isLocked());
    setModified();
    notifyChanged(1);
}

void UWindowManager::layoutToWorkspace(int32 index) {
    UWindowLayout* layout = layoutAt(index);
    if (!layout) return;
    // The workspace gets a copy, so later changes to it do not reach the layout. It is added
    // without being activated.
    workspaces.push_back(copyLayout(*layout, true));
    updateMenus();
    setModified();
}

bool UWindowManager::workspaceToLayout(int32 index) {
    UWindowLayout* workspace = workspaceAt(index);
    if (!workspace) return false;
    UWindowLayout* layout = nullptr;
    // A locked or inactive workspace is represented by its stored form, which is copied. The
    // active unlocked one may have been rearranged since it was stored, so it is captured afresh
    // under the same name and ID.
    if (workspace != activeWorkspace || workspace->isLocked()) {
        layout = copyLayout(*workspace, false);
    } else {
        layout = captureLayout(workspace->getName(), workspace->getID(), 0);
        if (!layout) return false;
    }
    currentLayouts().push_back(layout);
    updateMenus();
    setModified();
    return true;
}

// ---- Workspaces

String UWindowManager::getWorkspaceName(int32 index) const {
    UWindowLayout* workspace = workspaceAt(index);
    return workspace ? workspace->getName() : String(FTranslatedString::get(kWorkspacesNotFoundText));
}

void UWindowManager::setWorkspaceName(int32 index, const String& text) {
    UWindowLayout* workspace = workspaceAt(index);
    if (!workspace) return;
    workspace->setName(text);
    updateMenus();
    setModified();
}

void UWindowManager::setWorkspaceID(int32 index, int32 id) {
    UWindowLayout* workspace = workspaceAt(index);
    if (!workspace) return;
    workspace->setID(id);
    updateMenus();
    setModified();
}

// Answers the new index, or -1 when the dialog is cancelled. Nothing is captured into the new
// workspace here; it receives an arrangement when it is left for another one or locked.
int32 UWindowManager::newWorkspace(bool withDialog) {
    auto* workspace = new UWindowLayout;
    workspace->setFlag(UWindowLayout::kWorkspace, true);
    workspace->setName(formatNumbered(FTranslatedString::get(kWorkspaceNameFormat), countWorkspaces() + 1));
    if (withDialog && !runLayoutDialog(*workspace, FTranslatedString::get(kNewWorkspaceTitle))) {
        workspace->release();
        return -1;
    }
    // It has to be in the list first, because `activateWorkspace` finds it by index. That call
    // also saves the workspace being left.
    workspaces.push_back(workspace);
    setModified();
    const int32 index = countWorkspaces() - 1;
    activateWorkspace(index);
    return index;
}

bool UWindowManager::removeWorkspace(int32 index) {
    UWindowLayout* workspace = workspaceAt(index);
    // Refusing the active workspace keeps `activeWorkspace` from pointing at a released object.
    // Another one must be activated first.
    if (!workspace || workspace == activeWorkspace) return false;
    workspaces.erase(workspaces.begin() + index);
    workspace->release();
    updateMenus();
    setModified();
    return true;
}

bool UWindowManager::activateWorkspace(int32 index) {
    UWindowLayout* chosen = workspaceAt(index);
    if (!chosen) return false;
    UWindowLayout* active = activeWorkspace;
    // Choosing the active workspace again matters only when it is locked: its stored arrangement
    // is then put back on the screen.
    if (chosen == active && !chosen->isLocked()) return false;
    // The earlier state is put back at the end, not simply false, so that a call made during
    // another restore does not end that one's busy state.
    const bool wasBusy = isRestoring();
    setRestoring(true);
    const int32 activeIndex = getActiveWorkspaceIndex();
    if (active && active != chosen && !active->isLocked()) {
        // What the user left the active workspace with is kept in it.
        if (UWindowLayout* captured =
                captureLayout(active->getName(), active->getID(), UWindowLayout::kWorkspace))
            replaceIn(workspaces, activeIndex, captured);
    }
    // `replaceIn` may just have pointed `activeWorkspace` at the captured replacement; only here
    // does it move on. `chosen` is another entry of the list, so the replacement did not release
    // it.
    activeWorkspace = chosen;
    chosen->restore(context);
    updateMenus();
    setRestoring(wasBusy);
    return true;
}

bool UWindowManager::toggleWorkspaceLock(int32 index) {
    UWindowLayout* workspace = workspaceAt(index);
    if (!workspace) return false;
    // Unlocking, or locking an inactive workspace, only flips the flag. Locking the active one
    // must freeze what is on the screen, so the code below captures it first.
    if (workspace->isLocked() || workspace != activeWorkspace) {
        workspace->setFlag(UWindowLayout::kLocked, !workspace->isLocked());
        updateMenus();
        return true;
    }
    const bool wasBusy = isRestoring();
    setRestoring(true);
    UWindowLayout* locked = captureLayout(workspace->getName(), workspace->getID(),
                                          UWindowLayout::kWorkspace | UWindowLayout::kLocked);
    setRestoring(wasBusy);
    // After a failed capture the workspace stays in place, unlocked and unchanged.
    if (!locked) return false;
    replaceIn(workspaces, index, locked);
    activeWorkspace = locked;
    updateMenus();
    return true;
}

// With duplicate IDs the first match wins. Layouts are searched in the list that
// `kUseProjectLayouts` selects.
int32 UWindowManager::indexOfID(int32 id, bool inWorkspaces) const {
    const LayoutList& list = inWorkspaces ? workspaces : getCurrentLayouts();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->getID() == id) return static_cast<int32>(i);
    return -1;
}

// ---- The project's workspace tree

void UWindowManager::storeWorkspaces(FAttributes& tree) const {
    auto* spaces = new FAttributes;
    // Stored as -1 when no workspace is active; `restoreWorkspaces` ignores a value outside the
    // list.
    spaces->setInt(kActiveWorkspaceKey, getActiveWorkspaceIndex());
    writeLayoutList(*spaces, workspaces);
    tree.setObject(kWorkspacesKey, spaces, true);
    auto* layouts = new FAttributes;
    // Writes the list in use, so with `kUseProjectLayouts` off the global layouts are stored under
    // the project key.
    writeLayoutList(*layouts, getCurrentLayouts());
    tree.setObject(kProjectLayoutsKey, layouts, true);
}

bool UWindowManager::restoreWorkspaces(FAttributes& tree) {
    FAttributes* spaces = tree.getAttributes(kWorkspacesKey);
    // Answered before anything changes, so `setProjectLayouts` can fall back to `resetWorkspaces`.
    if (!spaces) return false;
    activeWorkspace = nullptr;
    clearList(workspaces);
    readLayoutList(*spaces, workspaces);
    int64 active = -1;
    // The range is tested on the full 64-bit value before it becomes an index. A missing key
    // leaves `active` at -1 and no workspace active.
    if (spaces->getInt(kActiveWorkspaceKey, active) && active >= 0 && active < countWorkspaces())
        activeWorkspace = workspaces[static_cast<size_t>(active)];
    if (FAttributes* layouts = tree.getAttributes(kProjectLayoutsKey)) {
        if (currentLayout) setModified();
        currentLayout = nullptr;
        clearList(projectLayoutList);
        readLayoutList(*layouts, projectLayoutList);
    }
    // The first global layout is skipped because one workspace exists already. With one workspace
    // and four global layouts, those at 1 to 3 are copied, which makes four workspaces.
    if (hasOption(kAutoInstantiate) && countWorkspaces() == 1 && globalLayouts.size() >= 2)
        for (size_t i = 1; i < globalLayouts.size(); ++i)
            workspaces.push_back(copyLayout(*globalLayouts[i], true));
    updateMenus();
    return true;
}

void UWindowManager::resetWorkspaces() {
    activeWorkspace = nullptr;
    clearList(workspaces);
    if (hasOption(kAutoInstantiate) && !globalLayouts.empty()) {
        for (UWindowLayout* layout : globalLayouts) workspaces.push_back(copyLayout(*layout, true));
    } else {
        auto* main = new UWindowLayout;
        main->setFlag(UWindowLayout::kWorkspace, true);
        main->setName(String(kDefaultWorkspace));
        workspaces.push_back(main);
    }
    // Both branches leave at least one workspace, so `front` is valid.
    activeWorkspace = workspaces.front();
    // With the option on, the selection lies in the project list that is about to be released.
    // With it off, it lies in the global list, which stays.
    if (hasOption(kUseProjectLayouts) && currentLayout) {
        currentLayout = nullptr;
        setModified();
    }
    // The project layouts are the global layout objects themselves.
    clearList(projectLayoutList);
    for (UWindowLayout* layout : globalLayouts) {
        // `clearList` releases the entries of each list separately, so a layout held by two lists
        // needs a reference for each. Until one of the lists is refilled, renaming such a layout
        // changes it in both.
        layout->addRef();
        projectLayoutList.push_back(layout);
    }
    updateMenus();
}

// ---- Settings-file and binary forms

bool UWindowManager::storeAttributes(FAttributes& attributes) {
    writeLayoutList(attributes, globalLayouts);
    attributes.setInt(kUseLayoutIDsKey, hasOption(kUseLayoutIDs) ? 1 : 0);
    attributes.setInt(kUseProjectLayoutsKey, hasOption(kUseProjectLayouts) ? 1 : 0);
    attributes.setInt(kAutoInstantiateKey, hasOption(kAutoInstantiate) ? 1 : 0);
    return true;
}

bool UWindowManager::restoreAttributes(FAttributes& attributes) {
    // Membership is tested instead of the option, because a layout selected through the project
    // list may be the same object as a global one.
    if (currentLayout && positionIn(globalLayouts, currentLayout) >= 0) currentLayout = nullptr;
    clearList(globalLayouts);
    readLayoutList(attributes, globalLayouts);
    const struct {
        const char8* key;
        uint32 option;
    } options[] = {{kUseLayoutIDsKey, kUseLayoutIDs},
                   {kUseProjectLayoutsKey, kUseProjectLayouts},
                   {kAutoInstantiateKey, kAutoInstantiate}};
    for (const auto& option : options) {
        int64 value = 0;
        // A key that is missing leaves its option as it was.
        if (attributes.getInt(option.key, value)) setFlag(option.option, value != 0);
    }
    updateMenus();
    return true;
}

bool UWindowManager::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    // `load` must read the same order: version, options, marker, count, the layouts and the
    // reserved word. The 0 is the marker, telling `load` that a count follows.
    if (!stream || !stream->writeInt32(kBinaryVersion) || !stream->writeInt16(int16(flags & kOptionFlags)) ||
        !stream->writeInt32(0) || !stream->writeInt32(static_cast<int32>(globalLayouts.size())))
        return false;
    for (UWindowLayout* layout : globalLayouts)
        if (!layout->save(archive)) return false;
    if (!stream->writeInt16(reservedWord)) return false;
    return archive.checkStream() == 0;
}

bool UWindowManager::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    int32 version = 0;
    if (!stream || !stream->readInt32(version)) return false;
    // Data of another version counts as success: the manager stays unchanged and the rest is left
    // unread.
    if (version != kBinaryVersion) return true;
    int16 options = 0;
    int32 marker = 0;
    if (!stream->readInt16(options) || !stream->readInt32(marker)) return false;
    // Only the option bits are replaced. The step through `uint16` prevents sign extension: a
    // stored -32768 becomes 0x8000, not 0xFFFF8000.
    flags = (flags & ~uint32(kOptionFlags)) | (uint32(uint16(options)) & kOptionFlags);
    if (currentLayout && positionIn(globalLayouts, currentLayout) >= 0) currentLayout = nullptr;
    clearList(globalLayouts);
    bool read = true;
    // A marker of -1 means that neither count nor layouts follow. The global list stays empty and
    // reading goes on with the reserved word.
    if (marker != -1) {
        int32 count = 0;
        read = stream->readInt32(count) && count >= 0;
        // Each layout reads from the stream or fails, so a false count ends at the stream's end.
        for (int32 i = 0; read && i < count; ++i) {
            auto* layout = new UWindowLayout;
            read = layout->load(archive);
            if (read)
                globalLayouts.push_back(layout);
            else
                layout->release();
        }
    }
    // Also runs after a failed read, since the old list is gone by then and the layouts read
    // before the failure remain.
    updateMenus();
    if (!read || !stream->readInt16(reservedWord)) return false;
    return archive.checkStream() == 0;
}

bool UWindowManager::readSettings() {
    if (!isEnabled()) return false;
    FAttributes tree;
    // Options and global layouts stay untouched when the tree cannot be loaded.
    if (!loadSettingsTree(kSettingsFile, kSettingsRoot, &tree)) return false;
    return restoreAttributes(tree);
}

bool UWindowManager::writeSettings() {
    if (!isEnabled()) return false;
    FAttributes tree;
    storeAttributes(tree);
    return saveSettingsTree(kSettingsFile, kSettingsRoot, &tree, false);
}

// ---- The active project

void UWindowManager::setCurrentProject(FObject* root) {
    // The lists are not touched. The root has to be set before a layout is captured or a workspace
    // activated, as both use it.
    context = root;
}

void UWindowManager::setProjectLayouts(CmObject* tree) {
    if (!isEnabled()) return;
    // The type is tested before the cast. Null, an object of another type and a tree without
    // workspaces all lead to the reset below.
    if (tree && tree->isTypeOf("FAttributes") && restoreWorkspaces(*static_cast<FAttributes*>(tree))) {
        // Restoring can mark the manager as modified, but what was just loaded is no change by the
        // user.
        clearModified();
        return;
    }
    resetWorkspaces();
    clearModified();
}

// The caller receives a newly made tree, or null while the manager is switched off. The lists keep
// their contents.
CmObject* UWindowManager::takeProjectLayouts() {
    if (!isEnabled()) return nullptr;
    auto* tree = new FAttributes;
    storeWorkspaces(*tree);
    return tree;
}
