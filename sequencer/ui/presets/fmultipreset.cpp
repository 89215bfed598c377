/*
 * Groups several settings objects into one preset and passes their changes on. The copy flag
 * decides what the member list holds: pointers that follow shared objects, or the objects
 * themselves. Code reading the list must therefore go through getMember or test the flag first.
 * Changes arrive through notify, gather in the changed list, and are cleared once the deferred
 * notification has been delivered. Replacing or removing a member must first drop it from that
 * list, which owns nothing.
 */
#include "sequencer/ui/presets/fmultipreset.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/ui/presets/fpresetpointer.h"

#include <vector>

CMOBJECT_REGISTER(FMultiPreset, CmObject, 0)

FMultiPreset::FMultiPreset() {
    members.setOwnership(CmContainer::kOwning);
}

// getMember resolves the other side's pointers, so the settings objects are cloned and not the
// pointers to them. Null members are left out, and the list of changes starts empty.
FMultiPreset::FMultiPreset(const FMultiPreset& other) : CmObject(other), copy(true) {
    members.setOwnership(CmContainer::kOwning);
    for (int32 i = 0; i < other.countMembers(); ++i)
        if (CmObject* member = other.getMember(i)) members.append(member->clone());
}

FMultiPreset::~FMultiPreset() {
    // Cleared before the members, whose release may destroy the objects it refers to.
    changed.removeAll();
    removeAllMembers();
}

void FMultiPreset::removeAllMembers() {
    members.removeAll();
}

void FMultiPreset::forgetChanged(CmObject* object) {
    while (changed.removeObject(object)) {
    }
}

CmObject* FMultiPreset::getMember(int32 index) const {
    CmObject* entry = members.at(index);
    // The cast below relies on the flag: while copy is false, every entry must be a pointer. The
    // flag may therefore change only while the list is empty, as in load and restoreAttributes.
    if (!entry || copy) return entry;
    return static_cast<FPresetPointer*>(entry)->getObject();
}

// In a copy the list takes over the caller's reference. Otherwise the pointer holds the object and
// the caller's reference is given back.
void FMultiPreset::addMember(CmObject* object) {
    if (!object) return;
    if (copy) {
        members.append(object);
        return;
    }
    members.append(new FPresetPointer(object, this));
    object->release();
}

// The caller's reference is released at the end on every path, successful or not.
bool FMultiPreset::setMember(int32 index, CmObject* object) {
    CmObject* entry = members.at(index);
    bool replaced = false;
    if (entry && object) {
        if (copy) {
            if (FPresetPointer::isReplacementFor(entry, object)) {
                // Forgotten before the replacement, which may destroy the old object and leave a
                // dangling entry among the changes.
                forgetChanged(entry);
                // This reference is for the list. An object arriving with a count of 1 goes to 2
                // and ends at 1, held by the list; if replaceAt fails, both are released and it
                // ends at 0.
                object->addRef();
                replaced = members.replaceAt(index, object);
                if (!replaced) object->release();
            }
        } else {
            auto* pointer = static_cast<FPresetPointer*>(entry);
            CmObject* old = pointer->getObject();
            if (old && FPresetPointer::isReplacementFor(old, object)) {
                forgetChanged(old);
                replaced = pointer->replaceObject(object, nullptr);
            }
        }
    }
    if (object) object->release();
    if (replaced) notifyChanged(1);
    return replaced;
}

bool FMultiPreset::getChangedMembers(CmContainer& container) const {
    if (changed.isEmpty()) return false;
    for (const CmLink* link = changed.getHead(); link; link = link->next) {
        // An owning container releases what it holds, so it needs a reference of its own; any
        // other just borrows the object.
        if (container.getOwnership() == CmContainer::kOwning) link->object->addRef();
        container.add(link->object);
    }
    return true;
}

bool FMultiPreset::replaceWith(CmObject* other, CmObject* excludedOwner) {
    if (copy || !other || other == this || !other->isTypeOf(kClassName)) return false;
    auto* source = static_cast<FMultiPreset*>(other);
    const int32 count = countMembers();
    if (source->countMembers() != count) return false;
    // Every member must match the one it replaces before any is replaced.
    for (int32 i = 0; i < count; ++i)
        if (!FPresetPointer::isReplacementFor(getMember(i), source->getMember(i))) return false;
    // Afterwards both multi-presets point to the same member objects, as the source keeps its own.
    for (int32 i = 0; i < count; ++i) {
        auto* pointer = static_cast<FPresetPointer*>(members.at(i));
        forgetChanged(pointer->getObject());
        pointer->replaceObject(source->getMember(i), this);
    }
    if (FPresetPointerList* registry = FPresetPointerList::instance()) {
        // Owners are collected before any is told, because a notified owner could add or drop
        // pointers and so alter the registry during the walk.
        std::vector<CmObject*> owners;
        for (const CmLink* link = registry->getHead(); link; link = link->next) {
            auto* pointer = static_cast<FPresetPointer*>(link->object);
            if (pointer->getObject() == this && pointer->getOwner() && pointer->getOwner() != excludedOwner)
                owners.push_back(pointer->getOwner());
        }
        for (CmObject* owner : owners) owner->notify(this, FPresetPointer::kObjectReplaced);
    }
    return true;
}

void FMultiPreset::notify(CmObject* sender, int32 /*message*/) {
    if (!sender) return;
    // Three changes of one member before the delivery leave a single entry.
    if (!changed.containsIdentical(sender)) changed.append(sender);
    notifyChangedLater(1);
}

void FMultiPreset::onChangeDelivered(int32 /*message*/) {
    changed.removeAll();
}

// The class test makes the cast below valid. The copy flag is not compared, so a clone can equal
// its original.
bool FMultiPreset::isEqual(const CmObject* other) const {
    if (!other || !FObject::classNameIs(other->getClassName(), getClassName())) return false;
    auto* that = static_cast<const FMultiPreset*>(other);
    if (that->countMembers() != countMembers()) return false;
    for (int32 i = 0; i < countMembers(); ++i) {
        CmObject* mine = getMember(i);
        CmObject* theirs = that->getMember(i);
        // Also covers two null members, which count as equal.
        if (mine == theirs) continue;
        if (!mine || !theirs || !mine->isEqual(theirs)) return false;
    }
    return true;
}

bool FMultiPreset::storeAttributes(FAttributes& attributes) {
    attributes.setInt(kIsCopyKey, copy ? 1 : 0);
    // Stores the settings objects, not the pointers to them; null members are skipped.
    for (int32 i = 0; i < countMembers(); ++i)
        if (CmObject* member = getMember(i)) attributes.addToObjectList(kObjectsKey, member, false);
    return true;
}

bool FMultiPreset::restoreAttributes(FAttributes& attributes) {
    changed.removeAll();
    removeAllMembers();
    int64 stored = 0;
    if (!attributes.getInt(kIsCopyKey, stored)) return false;
    // Must be set before the members are added, as addMember wraps them in pointers or not
    // depending on it.
    copy = stored != 0;
    const int32 count = attributes.getListCount(kObjectsKey);
    attributes.rewindList(kObjectsKey);
    // With 5000 stored members the first 4096 are taken and the call still succeeds, whereas load
    // refuses such a count.
    for (int32 i = 0; i < count && i < kMaxStoredMembers; ++i)
        if (CmObject* member = attributes.getNextFromObjectList(kObjectsKey, "CmObject")) addMember(member);
    return true;
}

// Writes the flag, the count and then the members; load must read them in this same order.
bool FMultiPreset::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    stream->writeBool(copy);
    stream->writeInt32(countMembers());
    for (int32 i = 0; i < countMembers(); ++i)
        if (!archive.writeObject(getMember(i))) return false;
    return archive.checkStream() == 0;
}

bool FMultiPreset::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    changed.removeAll();
    removeAllMembers();
    bool storedCopy = false;
    int32 count = 0;
    if (!stream->readBool(storedCopy) || !stream->readInt32(count)) return false;
    copy = storedCopy;
    // The count is only a bound on the reading: nothing is allocated by it.
    if (count < 0 || count > kMaxStoredMembers) return false;
    for (int32 i = 0; i < count; ++i) {
        CmObject* member = archive.readObject("CmObject");
        // Checked before the member is added, so an object from a failed read is released. Members
        // read earlier stay in the list although false is returned.
        if (archive.checkStream() != 0) {
            if (member) member->release();
            return false;
        }
        if (member) addMember(member);
    }
    return true;
}
