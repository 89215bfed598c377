/*
 * Groups of named values are kept in a linked list, turned into one attribute tree for saving and
 * rebuilt from it on loading. The value calls go through getDefaults, which finds or makes the
 * group, and then pass the key on to that FDefaults. The order for the global pool is load,
 * afterLoad, save, close: afterLoad gives the auto-savers their state, runs callbacks and unlocks
 * saving. The callback lists and the destroyed flag are shared by the whole process and end with
 * the global pool. Class entries at file level let modules reach that pool or make one of their
 * own.
 */
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/settings/fsettingsfile.h"

#include <new>
#include <vector>

namespace {

using CallbackList = std::vector<FDefaultPool::Callback>;

// Made on the first registration, which may come from static initialisation of another file
// before the global pool exists; plain pointers are zero before any constructor runs.
CallbackList* afterLoadCallbacks = nullptr;
CallbackList* beforeSaveCallbacks = nullptr;
// Set by the global pool's destructor and read by instance(); a plain bool can still be read while
// other static objects are being destroyed.
bool globalPoolDestroyed = false;

const char16 kDefaultsName[] = u"Defaults";
const char8 kDefaultsRoot[] = "Defaults";

// The pointer is passed by reference so that the first registration can create the list. A null
// callback is ignored, and one added twice runs twice.
void addCallback(CallbackList*& list, FDefaultPool::Callback callback) {
    if (!callback) return;
    if (!list) {
        list = new (std::nothrow) CallbackList;
        if (!list) return;
        list->reserve(10);
    }
    list->push_back(callback);
}

// The count is read again after each call: callbacks registered meanwhile run too.
void runCallbacks(const CallbackList* const& list) {
    // An index is used because a callback may register another one, and push_back can move the
    // vector's storage, which would leave an iterator dangling. What a callback returns is
    // ignored, so false doesn't stop the rest.
    for (size_t i = 0; list && i < list->size(); i++) (*list)[i]();
}

bool hasPoolName(const char8* name) {
    return name && name[0];
}

// Hands out the one shared pool, not a new object, so the caller's release has no effect on it.
// The cast picks one FUnknown base, as the pool inherits that interface by several paths.
FUnknown* newGlobalDefaults() {
    FDefaultPool* pool = FDefaultPool::instance();
    return pool ? static_cast<IDefaults*>(pool) : nullptr;
}

// Each call makes a separate counted pool that also answers IDefaultsFile and is freed through
// release.
FUnknown* newDefaultsFile() {
    auto* pool = new (std::nothrow) FDefaultPool(true, true);
    return pool ? static_cast<IDefaultsFile*>(pool) : nullptr;
}

MetaClass defaultsById(nullptr, &newGlobalDefaults, &IDefaults::iid, &CmObject::metaClass);
MetaClass defaultsByAlternativeId(nullptr, &newGlobalDefaults, &IDefaults::kAlternativeIid,
                                  &CmObject::metaClass);
MetaClass defaultsByThirdId(nullptr, &newGlobalDefaults, &IDefaults::kThirdIid, &CmObject::metaClass);
MetaClass defaultsFileById(nullptr, &newDefaultsFile, &IDefaultsFile::iid, &CmObject::metaClass);

} // namespace

// The pool holds no reference to its auto-savers; an owning list would release objects that belong
// to others.
FDefaultPool::FDefaultPool(bool isCounted, bool file) : counted(isCounted), answersFile(file) {
    groups.ownership = CmContainer::kOwning;
    autoSavers.ownership = CmContainer::kNotOwning;
}

// The copy is counted even when the source is the global pool, because it lives on the heap and
// must end by release. Groups are cloned, as each pool owns its own, while the auto-savers are the
// same objects in both.
FDefaultPool::FDefaultPool(const FDefaultPool& other)
    : CmObject(other), IDefaults(), IDefaultsFile(), pendingAutoSavers(other.pendingAutoSavers),
      loaded(other.loaded), closed(other.closed), counted(true), answersFile(other.answersFile) {
    groups.ownership = CmContainer::kOwning;
    autoSavers.ownership = CmContainer::kNotOwning;
    for (CmLink* link = const_cast<CmLink*>(other.groups.getHead()); link; link = link->next) {
        CmObject* copy = link->object->clone();
        if (copy && !groups.append(copy)) copy->release();
    }
    for (const CmLink* link = other.autoSavers.getHead(); link; link = link->next)
        autoSavers.append(link->object);
    // Each pool releases the pending set once: the copy holds a reference of its own.
    if (pendingAutoSavers) pendingAutoSavers->addRef();
}

FDefaultPool::~FDefaultPool() {
    if (pendingAutoSavers) pendingAutoSavers->release();
    // Only the uncounted pool takes the callback lists with it; a file pool or a clone may end
    // while the global pool still needs them. The pointers become null so that no freed list is
    // used afterwards.
    if (!counted) {
        globalPoolDestroyed = true;
        delete afterLoadCallbacks;
        afterLoadCallbacks = nullptr;
        delete beforeSaveCallbacks;
        beforeSaveCallbacks = nullptr;
    }
}

FDefaultPool* FDefaultPool::instance() {
    // Made on first use, so components may reach it from their own static initialisation.
    static FDefaultPool globalPool(false);
    // Another static object may still call here from its destructor after the pool has ended; the
    // flag then gives it null instead of a destroyed pool.
    return globalPoolDestroyed ? nullptr : &globalPool;
}

tresult FDefaultPool::queryInterface(const TUID& id, void** obj) {
    if (id == IDefaults::iid || id == IDefaults::kAlternativeIid || id == IDefaults::kThirdIid) {
        addRef();
        *obj = static_cast<IDefaults*>(this);
        return kResultOk;
    }
    // The global pool is made without answersFile, so this interface is given out only by pools
    // made for files and their clones.
    if (answersFile && id == IDefaultsFile::iid) {
        addRef();
        *obj = static_cast<IDefaultsFile*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(id, obj);
}

uint32 FDefaultPool::addRef() {
    // The global pool is a static object and must never be deleted by a count reaching zero, so it
    // answers a fixed 1.
    return counted ? FObject::addRef() : 1;
}

uint32 FDefaultPool::release() {
    return counted ? FObject::release() : 1;
}

bool FDefaultPool::storeAttributes(FAttributes& attributes) {
    for (const CmLink* link = groups.getHead(); link; link = link->next) {
        auto* group = static_cast<FDefaults*>(link->object);
        // Even a read creates its group, so a group may hold nothing; such groups stay out of the
        // file.
        if (group->isEmpty()) continue;
        auto* tree = new (std::nothrow) FAttributes;
        if (!tree) return false;
        // After addToSubList succeeds the tree belongs to attributes. On either failure it is
        // released here and the loop goes on with the next group.
        if (!group->storeAttributes(*tree) || !attributes.addToSubList("Entries", tree)) tree->release();
    }
    if (autoSavers.isEmpty()) return true;
    auto* savers = new (std::nothrow) FAttributes;
    if (!savers) return false;
    for (const CmLink* link = autoSavers.getHead(); link; link = link->next) {
        auto* state = new (std::nothrow) FAttributes;
        if (!state) continue;
        // The state is filed under the saver's class name, the key afterLoad looks it up by, so a
        // renamed class no longer finds its old state.
        if (!link->object->storeAttributes(*state) ||
            !savers->setObject(link->object->getClassName(), state, true, FAttributeValue::kCreateAppend))
            state->release();
    }
    return attributes.setObject("AutoSavers", savers, true);
}

bool FDefaultPool::restoreAttributes(FAttributes& attributes) {
    // The groups held so far are dropped, not merged, so pointers obtained earlier from
    // getDefaults are invalid after a load.
    groups.removeAll();
    attributes.rewindList("Entries");
    for (;;) {
        // Each entry needs a fresh group to read into, and the last one finds no entry and ends
        // the loop: two entries make three groups, the third released at once.
        auto* group = new (std::nothrow) FDefaults;
        if (!group) break;
        if (!attributes.restoreNextFromSubList("Entries", group)) {
            group->release();
            break;
        }
        // File order is kept; a nameless entry could never be asked for.
        if (group->getName().isEmpty() || !groups.append(group)) group->release();
    }
    attributes.rewindList("Entries");
    if (pendingAutoSavers) pendingAutoSavers->release();
    // The states are only kept here; afterLoad hands them out. The extra reference keeps the set
    // alive once the file's attribute tree is gone.
    pendingAutoSavers = attributes.getAttributes("AutoSavers");
    if (pendingAutoSavers) pendingAutoSavers->addRef();
    return true;
}

FDefaults* FDefaultPool::getDefaults(const char8* name, int32 version, bool create) {
    if (closed || !hasPoolName(name)) return nullptr;
    for (const CmLink* link = groups.getHead(); link; link = link->next) {
        auto* group = static_cast<FDefaults*>(link->object);
        if (group->getName().compare(ConstString(name)) != 0) continue;
        if (group->getVersion() == version) return group;
        // Another version: the component changed its layout, the old values go.
        groups.removeObject(group);
        // The loop must end here, since link belonged to the group just removed. The removal
        // happens even when create is false: with version 1 stored, asking for version 2 drops the
        // group and returns null.
        break;
    }
    if (!create) return nullptr;
    auto* group = new (std::nothrow) FDefaults(name, version);
    if (!group) return nullptr;
    // Finds the first group that sorts after the new one. With "Audio" and "Midi" present,
    // "Editor" goes before "Midi"; "Zoom" finds none and is appended.
    CmObject* before = nullptr;
    for (const CmLink* link = groups.getHead(); link; link = link->next) {
        if (link->object->compare(group) > 0) {
            before = link->object;
            break;
        }
    }
    bool added = before ? groups.insertBefore(before, group) : groups.append(group);
    if (!added) {
        group->release();
        return nullptr;
    }
    return group;
}

// Name and version must both match; unlike in getDefaults, a group of that name with another
// version stays.
void FDefaultPool::removeDefaults(const char8* name, int32 version) {
    if (!hasPoolName(name)) return;
    for (const CmLink* link = groups.getHead(); link; link = link->next) {
        auto* group = static_cast<FDefaults*>(link->object);
        if (group->getVersion() == version && group->getName().compare(ConstString(name)) == 0) {
            groups.removeObject(group);
            return;
        }
    }
}

// The caller's reference is used up on failure too: released here without a group, otherwise
// handled by the group's setObject.
bool FDefaultPool::setObject(const char8* group, const char8* name, CmObject* object, int32 version) {
    FDefaults* defaults = getDefaults(group, version, true);
    if (!defaults) {
        if (object) object->release();
        return false;
    }
    return defaults->setObject(name, object);
}

CmObject* FDefaultPool::getObject(const char8* group, const char8* name, const char8* typeName,
                                  int32 version) {
    FDefaults* defaults = getDefaults(group, version, true);
    return defaults ? defaults->getObject(name, typeName) : nullptr;
}

// Calls without a version parameter mean version 0, so they must not be used on a group kept under
// another version: getDefaults would discard it. When no value exists, out is left alone and can
// hold the caller's default.
bool FDefaultPool::getInt(const char8* group, const char8* name, int32& out) {
    FDefaults* defaults = getDefaults(group, 0, true);
    return defaults && defaults->getInt(name, out);
}

bool FDefaultPool::getInt(const char8* group, const char8* name, int64& out) {
    FDefaults* defaults = getDefaults(group, 0, true);
    return defaults && defaults->getInt(name, out);
}

bool FDefaultPool::setInt(const char8* group, const char8* name, int64 value) {
    FDefaults* defaults = getDefaults(group, 0, true);
    return defaults && defaults->setInt(name, value);
}

bool FDefaultPool::getFloat(const char8* group, const char8* name, double& out) {
    FDefaults* defaults = getDefaults(group, 0, true);
    return defaults && defaults->getFloat(name, out);
}

// An object has to be added before afterLoad to get its stored state back, because the pending set
// is released there.
void FDefaultPool::addAutoSaver(CmObject* object) {
    if (object) autoSavers.append(object);
}

void FDefaultPool::removeAutoSaver(CmObject* object) {
    if (object) autoSavers.removeObject(object);
}

bool FDefaultPool::load() {
    return loadSettingsFile(kDefaultsName, kDefaultsRoot, this);
}

// Auto-savers come first, so callbacks already see their restored state. loaded is set last, so a
// save(bool) called from a callback during the first run still returns false.
bool FDefaultPool::afterLoad() {
    if (pendingAutoSavers) {
        for (const CmLink* link = autoSavers.getHead(); link; link = link->next) {
            FAttributes* state = pendingAutoSavers->getAttributes(link->object->getClassName());
            if (state) link->object->restoreAttributes(*state);
        }
        pendingAutoSavers->release();
        pendingAutoSavers = nullptr;
    }
    runCallbacks(afterLoadCallbacks);
    loaded = true;
    return true;
}

bool FDefaultPool::save(bool runBeforeSave) {
    if (!loaded) return false;
    // Callbacks run before the tree is built, so values they set now reach the file.
    if (runBeforeSave) runCallbacks(beforeSaveCallbacks);
    return saveSettingsFile(kDefaultsName, kDefaultsRoot, this, false);
}

// Any save must come before this, as the lists it writes from are emptied here. Nothing sets
// closed back to false.
void FDefaultPool::close() {
    groups.removeAll();
    autoSavers.removeAll();
    closed = true;
}

void FDefaultPool::addAfterLoadCallback(Callback callback) {
    addCallback(afterLoadCallbacks, callback);
}

void FDefaultPool::addBeforeSaveCallback(Callback callback) {
    addCallback(beforeSaveCallbacks, callback);
}

// ---- IDefaults ----

bool FDefaultPool::setInt(const char8* group, const char8* name, int32 value) {
    // The cast selects the int64 overload; without it this function would call itself.
    return setInt(group, name, int64(value));
}

bool FDefaultPool::getInt(const char8* group, const char8* name, int32* out) {
    return out && getInt(group, name, *out);
}

bool FDefaultPool::setFloat(const char8* group, const char8* name, double value) {
    FDefaults* defaults = getDefaults(group, 0, true);
    return defaults && defaults->setFloat(name, value);
}

bool FDefaultPool::getFloat(const char8* group, const char8* name, double* out) {
    return out && getFloat(group, name, *out);
}

bool FDefaultPool::setString8(const char8* group, const char8* name, const char8* text) {
    FDefaults* defaults = getDefaults(group, 0, true);
    return defaults && defaults->setString(name, text);
}

const char8* FDefaultPool::getString8(const char8* group, const char8* name) {
    FDefaults* defaults = getDefaults(group, 0, true);
    return defaults ? defaults->getString8(name) : nullptr;
}

bool FDefaultPool::setObject(const char8* group, const char8* name, FUnknown* object) {
    FDefaults* defaults = getDefaults(group, 0, true);
    if (!defaults) {
        if (object) object->release();
        return false;
    }
    // A CmObject must go in as an object, because FDefaults::restoreAttributes brings back objects
    // but has no case for interfaces.
    if (CmObject* cmObject = castToCmObject(object)) return defaults->setObject(name, cmObject);
    return defaults->setInterface(name, object);
}

FUnknown* FDefaultPool::getObject(const char8* group, const char8* name) {
    FDefaults* defaults = getDefaults(group, 0, true);
    if (!defaults) return nullptr;
    if (CmObject* object = defaults->getObject(name)) return static_cast<FObject*>(object);
    return defaults->getInterface(name);
}

bool FDefaultPool::setString16(const char8* group, const char8* name, const char16* text) {
    FDefaults* defaults = getDefaults(group, 0, true);
    return defaults && defaults->setString(name, text);
}

const char16* FDefaultPool::getString16(const char8* group, const char8* name) {
    FDefaults* defaults = getDefaults(group, 0, true);
    return defaults ? defaults->getString(name) : nullptr;
}

// ---- IDefaultsFile ----

bool FDefaultPool::load(const char16* fileName, const char8* rootName) {
    return fileName && rootName && loadSettingsFile(fileName, rootName, this);
}

// Unlike save(bool), this neither needs afterLoad nor runs the before-save callbacks.
bool FDefaultPool::save(const char16* fileName, const char8* rootName) {
    return fileName && rootName && saveSettingsFile(fileName, rootName, this, false);
}
