/*
 * Lets the user choose files or a folder through the window that `FShellActions` supplies, and
 * remembers folders and types between calls. `run` fills a request, hands it over with itself as
 * the event receiver, and gathers the chosen paths in `results`. While the window is open its
 * events come back through the selector, which turns them into messages for the listener. The
 * static calls wrap a short-lived selector, so each path they return carries a reference of its
 * own that the caller must release.
 */
#include "sequencer/ui/dialogs/ufileselector.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"

CMOBJECT_REGISTER(UFileSelector, CmObject, 0)

namespace {

// The selection's own list of types: it shares the entries it is given.
void shareTypes(CmArray& into, const CmContainer* from) {
    // Set before anything is added, so that each entry is held with a reference of the list's own.
    into.setOwnership(CmContainer::kSharing);
    if (!from) return;
    for (int32 i = 0; i < from->count(); ++i)
        if (CmObject* entry = from->at(i)) into.add(entry);
}

// Rests the idle-time work of the program for the life of the guard, then gives back the state
// before. The window is one the program draws, so the idle step itself goes on: without its
// deliveries the window's own buttons would never answer.
class IdleSuspension {
public:
    // Keeps the state it found, so guards can nest: an inner one gets true back and leaves the
    // work suspended for the outer one.
    IdleSuspension() : controller(UController::instance()) {
        if (controller) previous = controller->suspendIdleWork(true);
    }
    ~IdleSuspension() {
        if (controller) controller->suspendIdleWork(previous);
    }
    // A copy would give the earlier state back twice.
    IdleSuspension(const IdleSuspension&) = delete;
    IdleSuspension& operator=(const IdleSuspension&) = delete;

private:
    UController* controller;
    bool previous = false;
};

} // namespace

UFileSelector::UFileSelector(int32 mode, const char16* title, FNPath* start)
    : mode(mode), title(title ? title : u""), fileTypeIndex(-1), startPath(start) {
    shareTypes(fileTypes, nullptr);
    // The list releases its entries; `addResult` supplies the reference it gives up.
    results.setOwnership(CmContainer::kOwning);
}

UFileSelector::UFileSelector(int32 mode, const char16* title, const FFileType& type, FNPath* start)
    : UFileSelector(mode, title, start) {
    // The list gets a copy, so later changes to the caller's type do not show here. The list holds
    // its own reference, so the creation reference is dropped.
    auto* copy = new FFileType(type);
    fileTypes.add(copy);
    copy->release();
    fileTypeIndex = 0;
}

UFileSelector::UFileSelector(int32 mode, const char16* title, const CmContainer* types, int32 typeIndex,
                             FNPath* start)
    : UFileSelector(mode, title, start) {
    shareTypes(fileTypes, types);
    // Taken unchecked; `getFileType` answers null for an index outside the list.
    fileTypeIndex = typeIndex;
}

UFileSelector::UFileSelector(const UFileSelector& other)
    : CmObject(other), IFileSelectorEvents(other), mode(other.mode), title(other.title),
      fileTypeIndex(other.fileTypeIndex), startPath(other.startPath), listener(other.listener),
      parentWindow(other.parentWindow), resolveShortcuts(other.resolveShortcuts) {
    shareTypes(fileTypes, &other.fileTypes);
    results.setOwnership(CmContainer::kOwning);
    // The path objects are shared with the other selector, not cloned; only the list is new.
    for (int32 i = 0; i < other.results.count(); ++i)
        if (FNPath* path = other.getResult(i)) addResult(path);
}

UFileSelector::~UFileSelector() = default;

// The path is lent, not given: it lasts as long as the selector holds it, so a caller that keeps
// it adds a reference.
FNPath* UFileSelector::getResult(int32 index) const {
    if (index < 0 || index >= results.count()) return nullptr;
    return castToFNPath(results.at(index));
}

void UFileSelector::addResult(FNPath* path) {
    if (!path) return;
    path->addRef();
    results.add(path);
}

FFileType* UFileSelector::getFileType(int32 index) const {
    if (index < 0 || index >= fileTypes.count()) return nullptr;
    CmObject* entry = fileTypes.at(index);
    return entry && entry->isTypeOf("FFileType") ? static_cast<FFileType*>(entry) : nullptr;
}

bool UFileSelector::setFileTypeIndex(int32 index) {
    // Only the upper end is checked. With three types, 2 and -1 are accepted and 3 is refused; a
    // negative index means no type.
    if (index >= fileTypes.count()) return false;
    fileTypeIndex = index;
    return true;
}

// The message lives on the stack of the calling method, so a listener cannot keep it after it
// returns.
void UFileSelector::tell(FMessage& message) const {
    if (listener) listener->handleMessage(&message);
}

void UFileSelector::pathSelected(FPath* path) {
    if (!listener) return;
    FMessage message(kMessageID);
    message.setString8(kTypeKey, kNewSelectedPath);
    message.setObject(kSelectedPathKey, path, 2);
    tell(message);
}

void UFileSelector::folderOpened(FPath* folder) {
    if (!listener) return;
    FMessage message(kMessageID);
    message.setString8(kTypeKey, kNewSelectedFolder);
    message.setObject(kFolderPathKey, folder, 2);
    tell(message);
}

void UFileSelector::fileTypeSelected(const FFileType& type) {
    // Leaves early so that no copy of the type is made when nobody listens.
    if (!listener) return;
    FMessage message(kMessageID);
    message.setString8(kTypeKey, kNewFileType);
    message.setObject(kFileTypeKey, new FFileType(type), 1);
    tell(message);
}

void UFileSelector::dialogClosed(bool ok) {
    if (!listener) return;
    FMessage message(kMessageID);
    message.setString8(kTypeKey, ok ? kOkClicked : kCancelClicked);
    // An OK without any result is still reported, but then carries no path.
    if (ok)
        if (FNPath* first = getResult(0)) message.setObject(kSelectedPathKey, first, 2);
    tell(message);
}

int32 UFileSelector::run() {
    // Without a start path, the folder last used for the type asked for is where the window
    // begins; the type's extension names it.
    String key;
    // Becomes true only when no start path was given, the type has an extension and a key could be
    // built. Only then is a folder stored after the run.
    bool remembers = false;
    if (!startPath) {
        const FFileType* type = getFileType(fileTypeIndex);
        if (type && !type->getExtension().isEmpty()) {
            FNPath* remembered = nullptr;
            remembers =
                FShellActions::defaultPathKey(&fileTypes, static_cast<int16>(fileTypeIndex), key, remembered);
            if (remembered) startPath = remembered;
        }
    }

    // Without a file selector window the whole block is skipped and no path is added.
    if (IFileSelector* window = FShellActions::getFileSelector()) {
        FileSelectorRequest request;
        request.mode = mode;
        request.title = title.text16();
        request.types = &fileTypes;
        // The request has no "no type" entry, so -1 goes out as 0.
        request.initialType = static_cast<int16>(fileTypeIndex < 0 ? 0 : fileTypeIndex);
        request.start = startPath;
        request.events = this;
        request.resolveShortcuts = resolveShortcuts;
        int16 chosenType = request.initialType;
        IdleSuspension idle;
        window->run(request, results, chosenType);
        // Compared with the request and not with `fileTypeIndex`: if -1 went out as 0 and 0 comes
        // back, the user changed nothing and -1 is kept.
        if (chosenType != request.initialType) setFileTypeIndex(chosenType);
    }

    // The folder of the first file opened is remembered for the type asked for at the start,
    // whichever type the user picked in the window.
    if ((mode == kOpenFile || mode == kOpenFiles) && remembers)
        if (FNPath* first = getResult(0)) {
            // A copy, because `goToParent` changes the path and the result must stay the chosen
            // file.
            FNPath folder(*first);
            folder.goToParent();
            folder.storeAsDefaultPath(key.text8());
        }

    UWindow* focus = parentWindow;
    UDesktop* desktop = UDesktop::instance();
    // With no parent window set, the focus goes to whichever window is active once the selector
    // has closed. This happens after a cancel too.
    if (!focus && desktop) focus = desktop->getActiveWindow();
    if (focus && desktop) desktop->activateFocusOf(focus);
    return results.count();
}

// The one path behind the static file calls. It looks up the remembered folder itself; when it
// finds one, `run` sees a start path and leaves the remembering to `rememberChosenFolder` below.
FNPath* UFileSelector::runOneCall(int32 mode, const char16* title, const CmContainer* types, int32 typeIndex,
                                  FPath* start, CmObject* listener, UWindow* parent, CmContainer* out) {
    FNPath* startUsed = castToFNPath(start);
    String key;
    bool keyBuilt = false;
    if (!startUsed)
        keyBuilt = FShellActions::defaultPathKey(types, static_cast<int16>(typeIndex), key, startUsed);

    UFileSelector selector(mode, title, types, typeIndex, startUsed);
    selector.setListener(listener);
    selector.setParentWindow(parent);
    FNPath* first = selector.run() > 0 ? selector.getResult(0) : nullptr;
    if (!first) return nullptr;
    // Reached only after a choice, so a cancelled window leaves the last type as it was.
    FShellActions::setLastSelectorType(static_cast<int16>(selector.getFileTypeIndex()));
    if (out) {
        // The selector drops its results when this function returns, so the caller's container
        // must hold references of its own. Its ownership mode stays changed afterwards.
        out->setOwnership(CmContainer::kSharing);
        for (int32 i = 0; i < selector.countResults(); ++i)
            if (FNPath* path = selector.getResult(i)) out->add(path);
    }
    FShellActions::rememberChosenFolder(*first, start, keyBuilt ? &key : nullptr);
    // Taken before the selector goes out of scope and releases its own reference.
    first->addRef();
    return first;
}

FNPath* UFileSelector::selectFile(const char16* title, const CmContainer* types, int32 typeIndex,
                                  FPath* start, CmObject* listener, UWindow* parent) {
    return runOneCall(kOpenFile, title, types, typeIndex, start, listener, parent, nullptr);
}

// With a null type the list stays empty, and index 0 then finds no type.
FNPath* UFileSelector::runWithType(int32 mode, const char16* title, FFileType* type, FPath* start,
                                   CmObject* listener, UWindow* parent) {
    // A list of the one type that leaves the caller's type alone.
    CmArray types(1, 1);
    // This list takes no part in the type's lifetime; the selector's own list shares the type
    // while it runs.
    types.setOwnership(CmContainer::kNotOwning);
    if (type) types.add(type);
    return runOneCall(mode, title, &types, 0, start, listener, parent, nullptr);
}

FNPath* UFileSelector::selectFile(const char16* title, FFileType* type, FPath* start, CmObject* listener,
                                  UWindow* parent) {
    return runWithType(kOpenFile, title, type, start, listener, parent);
}

int32 UFileSelector::selectFiles(const char16* title, CmContainer& out, const CmContainer* types,
                                 int32 typeIndex, FPath* start, CmObject* listener, UWindow* parent) {
    // `out` may already hold entries: with 2 before and 3 chosen it ends at 5, and the result is
    // 3.
    const int32 before = out.count();
    FNPath* first = runOneCall(kOpenFiles, title, types, typeIndex, start, listener, parent, &out);
    if (!first) return 0;
    // `out` holds its own reference to this path, so the returned one is not needed.
    first->release();
    return out.count() - before;
}

FNPath* UFileSelector::saveFile(const char16* title, const CmContainer* types, int32 typeIndex, FPath* start,
                                CmObject* listener, UWindow* parent) {
    return runOneCall(kSaveFile, title, types, typeIndex, start, listener, parent, nullptr);
}

FNPath* UFileSelector::saveFile(const char16* title, FFileType* type, FPath* start, CmObject* listener,
                                UWindow* parent) {
    return runWithType(kSaveFile, title, type, start, listener, parent);
}

// Works without types, so it bypasses `runOneCall` and leaves the last file type alone.
FNPath* UFileSelector::selectFolder(FNFileSystem* fileSystem, const char16* title, FPath* start) {
    FNFileSystem* files = fileSystem ? fileSystem : FNFileSystem::instance();
    FNPath* from = castToFNPath(start);
    if (!from) from = files->getGlobalDefaultPath();
    UFileSelector selector(kSelectFolder, title, from);
    if (selector.run() <= 0) return nullptr;
    FNPath* folder = selector.getResult(0);
    // The folder may have gone while the window was open.
    if (!folder || !files->folderExists(folder)) return nullptr;
    // Writes the choice back into the path the window started from, the caller's or the file
    // system's global default, so the next call begins there. A cancelled or vanished folder never
    // gets this far.
    if (from) from->assign(*folder);
    folder->addRef();
    return folder;
}

int32 UFileSelector::getLastFileType() {
    return FShellActions::getLastSelectorType();
}
