/*
 * Lets a pointer to a shared preset object be redirected, and its owner told, when that object is
 * replaced. Each pointer holds a counted reference to its object and enters itself in a single
 * registry while it points at something. The registry depends on a pointed object once, however
 * many pointers share it, and passes its messages on to their owners. Replacing an object through
 * the registry redirects the registered pointers first and tells the owners afterwards.
 */
#include "sequencer/ui/presets/fpresetpointer.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/ui/presets/fmultipreset.h"

#include <vector>

CMOBJECT_REGISTER(FPresetPointer, CmObject, 0)
CMOBJECT_REGISTER(FPresetPointerList, CmLinkedList, 0)

namespace {

// Null until instance() first makes the registry; instance() also casts it back to the list type.
FObject* pointerRegistry = nullptr;

// The registered pointers in registry order: owners told in a walk may change the registry.
std::vector<FPresetPointer*> pointersOf(const FPresetPointerList& list) {
    std::vector<FPresetPointer*> pointers;
    for (const CmLink* link = list.getHead(); link; link = link->next)
        pointers.push_back(static_cast<FPresetPointer*>(link->object));
    return pointers;
}

} // namespace

// ---- FPresetPointer

FPresetPointer::FPresetPointer(CmObject* pointed, CmObject* newOwner) : owner(newOwner) {
    setObject(pointed);
}

FPresetPointer::FPresetPointer(const FPresetPointer& other) : CmObject(other), owner(other.owner) {
    setObject(other.object);
}

FPresetPointer::~FPresetPointer() {
    setObject(nullptr);
}

// The test runs one way: the candidate must pass as the class of the current object, not the
// reverse. Null on either side gives false.
bool FPresetPointer::isReplacementFor(const CmObject* current, const CmObject* candidate) {
    return current && candidate && candidate->isTypeOf(current->getClassName(), true);
}

// Handles three changes: null to object enters the registry, object to object stays registered and
// moves the watch, and object to null leaves the registry. The reference is counted even when
// there is no registry.
void FPresetPointer::setObject(CmObject* newObject) {
    if (newObject == object) return;
    FPresetPointerList* registry = FPresetPointerList::instance();
    if (!object) {
        object = newObject;
        object->addRef();
        if (registry) registry->addPointer(this);
        return;
    }
    if (newObject) {
        // Must come while object still names the old one, because unwatchObject reads it from the
        // pointer to decide whether others still need the watch.
        if (registry && registry->holds(this)) registry->unwatchObject(this);
        object->release();
        object = newObject;
        object->addRef();
        if (registry) {
            if (registry->holds(this))
                registry->watchObject(this);
            else
                registry->addPointer(this);
        }
        return;
    }
    if (registry && registry->holds(this)) registry->removePointer(this);
    object->release();
    object = nullptr;
}

void FPresetPointer::setOwnerAndObject(CmObject* newOwner, CmObject* newObject) {
    owner = newOwner;
    setObject(newObject);
}

// Acts on the shared object and not just on this pointer: every registered pointer to it is
// redirected too. A multi-preset handles the request itself.
bool FPresetPointer::replaceObject(CmObject* newObject, CmObject* excludedOwner) {
    if (!object) return false;
    if (object->isTypeOf(FMultiPreset::kClassName))
        return static_cast<FMultiPreset*>(object)->replaceWith(newObject, excludedOwner);
    FPresetPointerList* registry = FPresetPointerList::instance();
    if (!registry) return false;
    return registry->replaceObject(object, newObject, excludedOwner);
}

bool FPresetPointer::storeAttributes(FAttributes& attributes) {
    attributes.setObjectIfNotNull(kPresetKey, object, false);
    return true;
}

bool FPresetPointer::restoreAttributes(FAttributes& attributes) {
    CmObject* read = attributes.getObject(kPresetKey, "CmObject");
    setObject(read);
    // setObject has taken its own reference, so the one that came with the read is given back.
    if (read) read->release();
    return true;
}

bool FPresetPointer::save(CmArchive& archive) {
    return archive.writeObject(object) && archive.checkStream() == 0;
}

bool FPresetPointer::load(CmArchive& archive) {
    CmObject* read = archive.readObject("CmObject");
    setObject(read);
    if (read) read->release();
    return archive.checkStream() == 0;
}

// ---- FPresetPointerList

FPresetPointerList::FPresetPointerList(const FPresetPointerList& other) : CmLinkedList() {
    // Copies only the entries and sets up no watch on the objects, which is why the destructor
    // removes dependents only for the registry itself.
    for (const CmLink* link = other.getHead(); link; link = link->next) append(link->object);
}

FPresetPointerList::~FPresetPointerList() {
    // The objects still watched must not call a registry that is gone.
    std::vector<CmObject*> watched;
    for (const CmLink* link = getHead(); link; link = link->next) {
        CmObject* pointed = static_cast<FPresetPointer*>(link->object)->object;
        bool seen = false;
        for (CmObject* known : watched) seen = seen || known == pointed;
        if (pointed && !seen) watched.push_back(pointed);
    }
    if (pointerRegistry == this)
        for (CmObject* pointed : watched) pointed->removeDependent(this);
    removeAll();
}

// Made on first use. Once the singletons have been destroyed it answers null instead of making a
// new one, so callers must test the result.
FPresetPointerList* FPresetPointerList::instance() {
    if (!pointerRegistry) {
        if (singletonsDestroyed()) return nullptr;
        pointerRegistry = new FPresetPointerList;
        addSingleton(&pointerRegistry);
    }
    return static_cast<FPresetPointerList*>(pointerRegistry);
}

int32 FPresetPointerList::countPointersTo(const CmObject* pointed) const {
    int32 count = 0;
    for (const CmLink* link = getHead(); link; link = link->next)
        if (static_cast<FPresetPointer*>(link->object)->object == pointed) ++count;
    return count;
}

bool FPresetPointerList::watches(const CmObject* pointed) const {
    return countPointersTo(pointed) > 0;
}

void FPresetPointerList::addPointer(FPresetPointer* pointer) {
    if (!pointer || holds(pointer)) return;
    // Watching comes before appending, while the count covers only the other pointers. With none
    // there yet the registry becomes a dependent; with one or more it already is.
    watchObject(pointer);
    append(pointer);
}

void FPresetPointerList::removePointer(FPresetPointer* pointer) {
    // The pointer leaves the list first but keeps its object field, which unwatchObject still
    // needs.
    if (removeObject(pointer)) unwatchObject(pointer);
}

void FPresetPointerList::watchObject(FPresetPointer* pointer) {
    CmObject* pointed = pointer ? pointer->object : nullptr;
    if (!pointed) return;
    // Other registered pointers to the same object: the registry already depends on it.
    if (countPointersTo(pointed) - (holds(pointer) ? 1 : 0) > 0) return;
    pointed->addDependent(this);
}

void FPresetPointerList::unwatchObject(FPresetPointer* pointer) {
    CmObject* pointed = pointer ? pointer->object : nullptr;
    if (!pointed) return;
    // A pointer still in the list must not count itself: with two pointers to the object, 2 - 1
    // leaves 1 and the watch stays; with one, 1 - 1 leaves 0 and it ends.
    if (countPointersTo(pointed) - (holds(pointer) ? 1 : 0) > 0) return;
    pointed->removeDependent(this);
}

void FPresetPointerList::notify(CmObject* sender, int32 message) {
    for (FPresetPointer* pointer : pointersOf(*this)) {
        if (pointer->object != sender || !pointer->owner) continue;
        // An owner told before may have released this pointer.
        if (!holds(pointer)) continue;
        pointer->owner->notify(sender, message);
    }
}

bool FPresetPointerList::replaceObject(CmObject* oldObject, CmObject* newObject, CmObject* excludedOwner) {
    if (!oldObject) return false;
    if (newObject == oldObject) return true;
    if (newObject && !FPresetPointer::isReplacementFor(oldObject, newObject)) return false;
    // Must be found out before any pointer is redirected, since afterwards the new object would
    // seem watched and the registry would not become its dependent.
    const bool newWatched = newObject && watches(newObject);
    // Keeps the old object alive while its pointers let go of it.
    oldObject->addRef();
    oldObject->removeDependent(this);
    std::vector<CmObject*> told;
    for (FPresetPointer* pointer : pointersOf(*this)) {
        if (pointer->object != oldObject) continue;
        oldObject->release();
        // Replacing with null empties the pointers and takes them out of the registry; their
        // owners are not told.
        if (!newObject) {
            pointer->object = nullptr;
            removeObject(pointer);
            continue;
        }
        // The field is set directly, not through setObject, because the watch is moved once for
        // the whole group.
        pointer->object = newObject;
        newObject->addRef();
        if (pointer->owner && pointer->owner != excludedOwner) told.push_back(pointer->owner);
    }
    // Adds the dependency only if some pointer really moved to the new object.
    if (newObject && !newWatched && watches(newObject)) newObject->addDependent(this);
    oldObject->release();
    // Owners hear of the change only when every pointer has been redirected, so none sees a
    // half-done replacement. An owner of two redirected pointers is told twice.
    for (CmObject* owner : told) owner->notify(newObject, FPresetPointer::kObjectReplaced);
    return true;
}
