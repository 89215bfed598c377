#include "sequencer/ui/presets/fpresetpool.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fbesidepath.h"
#include "sequencer/foundation/files/ffilesystem.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/ui/presets/ffilepresetlist.h"
#include "sequencer/ui/presets/fpresetlist.h"
#include "sequencer/ui/presets/presetfiles.h"

#include <algorithm>

CMOBJECT_REGISTER(FPresetPool, CmObject, 0)

namespace {

FObject* processPool = nullptr;
bool defaultsHooksOn = false;

bool readPresetPoolAfterDefaults() {
    if (defaultsHooksOn)
        if (FPresetPool* pool = FPresetPool::instance()) pool->readAtStartUp();
    return true;
}

bool writePresetPoolBeforeDefaults() {
    if (defaultsHooksOn)
        if (FPresetPool* pool = FPresetPool::existingInstance()) pool->writeAtExit();
    return true;
}

[[maybe_unused]] const bool kPresetPoolHooksRegistered =
    (FDefaultPool::addAfterLoadCallback(&readPresetPoolAfterDefaults),
     FDefaultPool::addBeforeSaveCallback(&writePresetPoolBeforeDefaults), true);

FPresetList* asPresetList(CmObject* object) {
    return object && object->isTypeOf("FPresetList") ? static_cast<FPresetList*>(object) : nullptr;
}

FNPath presetsFolderIn(const FNPath& base) {
    return FNPath(presetfiles::kPresetsFolderName, base, FPath::kFolder);
}

FNPath standardFolderPath(int32 which) {
    FNPath folder(FPath::kFolder);
    folder.setStandardFolder(which, nullptr, which == FNPath::kUserDataFolder);
    return folder;
}

// Reads a document "Presets" from the file and lets object restore itself from the root of that
// name. opened tells whether the file could be opened at all.
bool readRootFromFile(const FNPath& path, const char8* root, CmObject* object, bool& opened) {
    FStream* stream = presetfiles::openBounded(path);
    opened = stream != nullptr;
    if (!stream) return false;
    bool restored = false;
    {
        FXmlRootArchive reader(stream, 0);
        restored = reader.read(presetfiles::kDocumentElement) && reader.restoreRoot(root, object);
    }
    presetfiles::closeFile(stream);
    return restored;
}

bool writeRootToFile(const FNPath& path, const char8* root, CmObject* object) {
    return presetfiles::writeReplacing(path, [&](FStream* stream) {
        FXmlRootArchive writer(stream, 1);
        return writer.addRoot(root, object) && writer.write(presetfiles::kDocumentElement);
    });
}

std::u16string fullPathOf(const FNPath& path) {
    String full;
    path.getFullPath(full);
    full.toWideString();
    return std::u16string(full.text16() ? full.text16() : u"");
}

FNPath poolFileIn(const FNPath& folder) {
    FNPath path(presetfiles::kPoolFileName, folder, FPath::kFile);
    path.setFileType(presetfiles::presetFileType());
    path.appendFileTypeExtension(false);
    return path;
}

} // namespace

FPresetPool::FPresetPool() {
    poolLists.setOwnership(CmContainer::kOwning);
}

FPresetPool::FPresetPool(const FPresetPool& other) : CmObject(other) {
    poolLists.setOwnership(CmContainer::kOwning);
    for (const CmLink* link = other.poolLists.getHead(); link; link = link->next)
        poolLists.append(link->object->clone());
    for (const CmLink* link = other.folderLists.getHead(); link; link = link->next)
        folderLists.append(link->object);
    afterLoadCallbacks = other.afterLoadCallbacks;
}

FPresetPool::~FPresetPool() {
    if (processPool == this) processPool = nullptr;
    for (const CmLink* link = folderLists.getHead(); link; link = link->next)
        static_cast<FFilePresetList*>(link->object)->setPool(nullptr);
    folderLists.removeAll();
    poolLists.removeAll();
}

FPresetPool* FPresetPool::instance() {
    if (!processPool) {
        if (singletonsDestroyed()) return nullptr;
        processPool = new FPresetPool;
        addSingleton(&processPool);
    }
    return static_cast<FPresetPool*>(processPool);
}

FPresetPool* FPresetPool::existingInstance() {
    return static_cast<FPresetPool*>(processPool);
}

void FPresetPool::setUsesDefaultsHooks(bool state) {
    defaultsHooksOn = state;
}

bool FPresetPool::usesDefaultsHooks() {
    return defaultsHooksOn;
}

FPresetList* FPresetPool::findPoolList(const char16* id) const {
    const ConstString key(id ? id : u"");
    for (const CmLink* link = poolLists.getHead(); link; link = link->next) {
        auto* list = static_cast<FPresetList*>(link->object);
        if (list->getId().compare(key, ConstString::kCaseSensitive) == 0) return list;
    }
    return nullptr;
}

FPresetList* FPresetPool::getPoolList(const char16* id, bool ownFile) {
    if (FPresetList* found = findPoolList(id)) return found;
    FPresetList* list = ownFile ? new FPresetListOwnFile(id) : new FPresetList(id);
    poolLists.append(list);
    return list;
}

FPresetList* FPresetPool::getPresetList(const char16* name, int32 kind, const FNPath* folder) {
    if (kind == FPresetList::kPoolFile || kind == FPresetList::kOwnFile)
        return getPoolList(name, kind == FPresetList::kOwnFile);
    const ConstString key(name ? name : u"");
    for (const CmLink* link = folderLists.getHead(); link; link = link->next) {
        auto* list = static_cast<FPresetList*>(link->object);
        if (list->getId().compare(key, ConstString::kCaseSensitive) == 0) {
            list->acquire();
            return list;
        }
    }
    const FNPath base = folder ? *folder : standardFolderPath(FNPath::kUserDataFolder);
    FNPath path;
    FFilePresetList* list = nullptr;
    // A name that cannot be one folder name gets a list without a folder, which stores nothing;
    // so does a base that is not absolute (no user data folder known), which would otherwise
    // read and write beside whatever the working folder is.
    if (base.isAbsolute() &&
        presetfiles::pathInFolder(presetsFolderIn(base), key, FPath::kFolder, nullptr, path))
        list = new FFilePresetList(path, nullptr);
    else
        list = new FFilePresetList;
    // The list is found again by the name it was asked for.
    list->setId(name);
    list->setName(name);
    list->setPool(this);
    folderLists.append(list);
    return list;
}

FPresetList* FPresetPool::getPoolListAt(int32 index) const {
    return static_cast<FPresetList*>(poolLists.at(index));
}

bool FPresetPool::hasPresetList(const char16* name, int32 kind) const {
    const ConstString key(name ? name : u"");
    const bool pool = kind == FPresetList::kPoolFile || kind == FPresetList::kOwnFile;
    for (const CmLink* link = (pool ? poolLists : folderLists).getHead(); link; link = link->next)
        if (static_cast<FPresetList*>(link->object)->getName().compare(key, ConstString::kCaseSensitive) == 0)
            return true;
    return false;
}

void FPresetPool::removeFolderList(FPresetList* list) {
    if (list && folderLists.removeObject(list) && list->isTypeOf("FFilePresetList"))
        static_cast<FFilePresetList*>(list)->setPool(nullptr);
}

void FPresetPool::addAfterLoadCallback(Callback callback) {
    if (!callback) return;
    if (afterLoadCallbacks.empty()) afterLoadCallbacks.reserve(5);
    afterLoadCallbacks.push_back(callback);
}

bool FPresetPool::storeAttributes(FAttributes& attributes) {
    for (const CmLink* link = poolLists.getHead(); link; link = link->next) {
        auto* list = static_cast<FPresetList*>(link->object);
        if (list->getStorageKind() == FPresetList::kPoolFile)
            attributes.storeObjectToSubList(kListsKey, list, false);
    }
    return true;
}

bool FPresetPool::restoreAttributes(FAttributes& attributes) {
    const int32 stored = std::min(attributes.getListCount(kListsKey), kMaxStoredLists);
    attributes.rewindList(kListsKey);
    for (int32 i = 0; i < stored; ++i) {
        FAttributes* set = attributes.getNextFromSubList(kListsKey);
        if (!set) break;
        auto* read = new FPresetList;
        if (read->restoreAttributes(*set)) getPoolList(read->getId().text16(), false)->merge(*read);
        read->release();
        set->release();
    }
    return true;
}

bool FPresetPool::load(CmArchive& archive) {
    CmObject* object = archive.readObject("CmContainer");
    if (!object) return false;
    auto* container = static_cast<CmContainer*>(object);
    const int32 count = std::min(container->count(), kMaxStoredLists);
    for (int32 i = 0; i < count; ++i) {
        FPresetList* read = asPresetList(container->at(i));
        if (!read) continue;
        FPresetList* into = getPoolList(read->getId().text16(), false);
        for (int32 p = 0; p < read->countPresets(false); ++p) {
            FPreset* preset = read->presetAt(p);
            preset->addRef();
            into->appendItem(preset);
        }
        read->removeItems(true, false);
    }
    object->release();
    return archive.checkStream() == 0;
}

bool FPresetPool::writePresets(const FNPath& folder) {
    if (poolLists.isEmpty()) return true;
    bool allWritten = true;
    const FNPath poolFile = poolFileIn(folder);
    if (keepUnreadablePoolFile) {
        // The file read at start-up could not be parsed: it may still hold the user's presets,
        // so it is kept aside instead of being replaced.
        if (!keepAside(poolFile)) return false;
        keepUnreadablePoolFile = false;
    }
    if (!writeRootToFile(poolFile, presetfiles::kPoolRoot, this)) allWritten = false;
    for (const CmLink* link = poolLists.getHead(); link; link = link->next) {
        auto* list = static_cast<FPresetList*>(link->object);
        if (list->getStorageKind() != FPresetList::kOwnFile) continue;
        FNPath path;
        if (!presetfiles::pathInFolder(folder, list->getId(), FPath::kFile, &presetfiles::ownFileListType(),
                                       path)) {
            allWritten = false;
            continue;
        }
        auto unread = std::find(unreadOwnFiles.begin(), unreadOwnFiles.end(), fullPathOf(path));
        if (unread != unreadOwnFiles.end()) {
            if (!keepAside(path)) {
                allWritten = false;
                continue;
            }
            unreadOwnFiles.erase(unread);
        }
        if (!writeRootToFile(path, presetfiles::kListRoot, list)) allWritten = false;
    }
    return allWritten;
}

bool FPresetPool::keepAside(const FNPath& path) {
    FNFileSystem* files = FNFileSystem::instance();
    FNPath kept(path);
    FNPath backup = besidePath(path, presetfiles::kBackupSuffix);
    return !files->fileExists(&kept) || files->replaceFile(&kept, &backup);
}

bool FPresetPool::readPresets(const FNPath& folder) {
    bool anything = false;
    bool opened = false;
    FNFileSystem* files = FNFileSystem::instance();
    FNPath poolFile = poolFileIn(folder);
    const bool poolRead = readRootFromFile(poolFile, presetfiles::kPoolRoot, this, opened);
    if (opened) {
        // An opened file counts as read (the program folder's presets are not taken instead),
        // but one that does not read is kept before it is written over.
        anything = true;
        if (!poolRead) keepUnreadablePoolFile = true;
    } else if (files->fileExists(&poolFile)) {
        // A pool file that is there but was not opened (too large to be read, or refused) may
        // hold the user's presets all the same: it is kept before it is written over too.
        keepUnreadablePoolFile = true;
    }
    FNPath where(folder);
    FFileIterator* entries = files->newIterator(&where, 0);
    if (!entries) return anything;
    struct OwnFile {
        std::u16string path;
        FPresetListOwnFile* list;
        bool named; // the file is the one the exit write replaces: named after the list's ID
    };
    std::vector<OwnFile> read;
    int32 seen = 0;
    while (FPath* entry = entries->next()) {
        if (++seen > FFilePresetList::kMaxFolderEntries) break;
        FNPath* path = castToFNPath(entry);
        if (!path || !entry->isFile()) continue;
        FNPath file(*path);
        if (!file.getFileType().matches(presetfiles::ownFileListType())) continue;
        auto* list = new FPresetListOwnFile;
        bool fileOpened = false;
        if (!readRootFromFile(file, presetfiles::kListRoot, list, fileOpened)) {
            unreadOwnFiles.push_back(fullPathOf(file));
            list->release();
            continue;
        }
        FNPath own;
        const bool named = presetfiles::pathInFolder(folder, list->getId(), FPath::kFile,
                                                     &presetfiles::ownFileListType(), own) &&
                           fullPathOf(own) == fullPathOf(file);
        read.push_back({fullPathOf(file), list, named});
    }
    entries->release();
    // Each own-file list is read from one file: the one named after its ID first, else the first
    // by name. A further file holding an ID already read (a copy the user made), or the ID of a
    // list of the pool file, is kept apart: left on disk as it is and not merged, since the list
    // is written back to its own file and would take the copy's presets again at every start.
    // A copy's file may bear another list's name: it is kept aside before that list replaces it.
    std::stable_sort(read.begin(), read.end(), [](const OwnFile& a, const OwnFile& b) {
        return a.named != b.named ? a.named : a.path < b.path;
    });
    std::vector<std::u16string> taken;
    for (const OwnFile& file : read) {
        const std::u16string id(file.list->getId().text16());
        FPresetList* into = findPoolList(id.c_str());
        const bool apart = std::find(taken.begin(), taken.end(), id) != taken.end() ||
                           (into && into->getStorageKind() != FPresetList::kOwnFile);
        if (!apart) {
            getPoolList(id.c_str(), true)->merge(*file.list);
            taken.push_back(id);
            anything = true;
        } else {
            unreadOwnFiles.push_back(file.path);
        }
        file.list->release();
    }
    return anything;
}

bool FPresetPool::startUp(const FNPath& userDataFolder, const FNPath& programFolder) {
    FNFileSystem* files = FNFileSystem::instance();
    FNPath userPresets = presetsFolderIn(userDataFolder);
    FNPath oldPresets = presetsFolderIn(programFolder);
    if (!files->folderExists(&userPresets) && files->folderExists(&oldPresets)) {
        if (files->createFolder(&userPresets)) files->copyFolder(&oldPresets, &userPresets, -1);
    }
    bool read = readPresets(userPresets);
    if (!read) read = readPresets(oldPresets);
    if (!read) {
        FNPath oldFile(presetfiles::kOldPoolFileName, programFolder, FPath::kFile);
        if (FStream* stream = presetfiles::openBounded(oldFile)) {
            bool loaded = false;
            {
                CmBinaryArchive archive(stream, false);
                loaded = load(archive);
            }
            presetfiles::closeFile(stream);
            // Only a file that was read goes; one that cannot be deleted (a read-only program
            // folder) stays, which is no failure.
            if (loaded) files->deleteFile(&oldFile);
        }
    }
    startedUp = true;
    for (Callback callback : afterLoadCallbacks) callback();
    return read;
}

bool FPresetPool::readAtStartUp() {
    if (startedUp) return false;
    return startUp(standardFolderPath(FNPath::kUserDataFolder), standardFolderPath(FNPath::kProgramFolder));
}

bool FPresetPool::writeAtExit() {
    if (!startedUp) return false;
    return writePresets(presetsFolderIn(standardFolderPath(FNPath::kUserDataFolder)));
}
