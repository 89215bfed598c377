/*
 * Keeps named media entries in an ordered array behind `IMediaAttributes` and copies, compares,
 * merges and stores such sets. Lookups go through `indexOf`; values enter the list through
 * `setAttribute` and leave it through `convertValue`. Copying and merging reach both sets through
 * the interface alone, so either side may be another implementation, and `handOver` settles who
 * owns an object passed between them. Without `kRemoveOutright` a removed entry stays as a deleted
 * marker, which is still counted and listed but not found as a live entry. Storing puts the
 * entries into an `FAttributes` tree, which `save` and `load` write to and read from an archive. A
 * lock guards the list only once `makeShared` has created it.
 */
#include "sequencer/model/media/pattributes.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/model/media/pstringidmediaattribute.h"

#include <cstring>
#include <mutex>
#include <new>

namespace TolMedia {

namespace {

constexpr int32 kInitialCapacity = 0;
constexpr int32 kGrowthStep = 10;

// Code that knows only the interface makes sets by its id.
FUnknown* newAttributesInterface() {
    // `PAttributes` has two `FUnknown` bases, one through `CmObject` and one through the
    // interface. This factory returns the interface's, while `newInstance` returns the one reached
    // through `FObject`; the casts are what choose, so they must not be swapped.
    return static_cast<IMediaAttributes*>(new PAttributes);
}

const TUID kAttributesClassId = IMediaAttributes::iid;
MetaClass attributesById(nullptr, &newAttributesInterface, &kAttributesClassId, nullptr);

// Compares code units, not characters of a language. The loop stops at the first difference or at
// the end of `a`, so a prefix sorts first: "ab" against "abc" ends on 0 against 'c' and gives -1.
int32 compareText16(const char16* a, const char16* b) {
    while (*a && *a == *b) {
        a++;
        b++;
    }
    return *a == *b ? 0 : (*a < *b ? -1 : 1);
}

// Order of two tagged values: by kind first, then by value. Objects are equal when they are the
// same object or compare equal.
int32 compareValues(const FTaggedValue& a, const FTaggedValue& b) {
    int16 kindA = a.getKind();
    int16 kindB = b.getKind();
    // Values of different kinds are unequal even when they look alike: integer 1 and double 1.0
    // differ, and so do a narrow and a wide text with the same letters.
    if (kindA != kindB) return kindA < kindB ? -1 : 1;
    switch (kindA) {
    case FTaggedValue::kInteger:
        return a.value.intValue == b.value.intValue ? 0 : (a.value.intValue < b.value.intValue ? -1 : 1);
    case FTaggedValue::kFloat:
        if (a.value.floatValue == b.value.floatValue) return 0;
        return a.value.floatValue < b.value.floatValue ? -1 : 1;
    case FTaggedValue::kString8: {
        // A null text counts as an empty one, so the two compare equal.
        const char8* textA = a.value.string8 ? a.value.string8 : "";
        const char8* textB = b.value.string8 ? b.value.string8 : "";
        int result = std::strcmp(textA, textB);
        return result < 0 ? -1 : (result > 0 ? 1 : 0);
    }
    case FTaggedValue::kString16: {
        const char16* textA = a.value.string16 ? a.value.string16 : u"";
        const char16* textB = b.value.string16 ? b.value.string16 : u"";
        return compareText16(textA, textB);
    }
    case FTaggedValue::kObject: {
        if (a.value.object == b.value.object) return 0;
        CmObject* objectA = castToCmObject(a.value.object);
        CmObject* objectB = castToCmObject(b.value.object);
        if (objectA && objectB) return objectA->compare(objectB);
        // Objects that are not both `CmObject`s are ordered by address. That order means nothing
        // beyond equal or not, and it can change from run to run.
        return a.value.object < b.value.object ? -1 : 1;
    }
    default:
        return 0;
    }
}

// The value of a live entry as a tagged value: texts and interfaces lent, a `CmObject` with a
// reference the record owns. False for a value that does not convert.
bool convertValue(PStringIDMediaAttribute& entry, FTaggedValue& out) {
    // Each false return comes before `out` is touched, so a failed conversion leaves the caller's
    // record as it was.
    if (entry.isDeleted()) return false;
    if (entry.isInteger()) {
        out.clear();
        out.type = FTaggedValue::kInteger;
        out.value.intValue = entry.getIntRaw();
        return true;
    }
    if (entry.isFloat()) {
        out.clear();
        out.type = FTaggedValue::kFloat;
        out.value.floatValue = entry.getFloatRaw();
        return true;
    }
    if (entry.isString()) {
        if (entry.isWide()) {
            const char16* text = entry.getString16();
            if (!text) return false;
            out.clear();
            out.type = FTaggedValue::kString16;
            out.value.string16 = text;
        } else {
            const char8* text = entry.getString8();
            if (!text) return false;
            out.clear();
            out.type = FTaggedValue::kString8;
            out.value.string8 = text;
        }
        return true;
    }
    if (entry.isObject()) {
        CmObject* object = entry.getObject();
        if (!object) return false;
        // This reference goes with the `kOwned` bit set below: the record gives it back when
        // cleared. The interface branch further down does neither, so that value is only lent.
        // Changing one of the two without the other would leak the object or release it once too
        // often.
        object->addRef();
        out.clear();
        out.type = FTaggedValue::kObject | FTaggedValue::kOwned;
        out.value.object = static_cast<FObject*>(object);
        return true;
    }
    if (FUnknown* unknown = entry.getInterface()) {
        out.clear();
        out.type = FTaggedValue::kObject;
        out.value.object = unknown;
        return true;
    }
    return false;
}

// True when the set behind destination adds its own reference to stored objects instead of
// taking over the caller's.
bool retainsObjects(IMediaAttributes& destination) {
    CmObject* object = castToCmObject(&destination);
    // Another implementation of the interface counts as one that takes over the caller's
    // reference, because only a `PAttributes` has options to ask.
    if (!object || !object->isTypeOf("TolMedia::PAttributes")) return false;
    return (static_cast<PAttributes*>(object)->getOptions() & PAttributes::kRetainObjects) != 0;
}

// Sets value into destination so that it ends up owning exactly one reference of its own to an
// object value: a `CmObject` is cloned when asked, any other object shared.
void handOver(IMediaAttributes& destination, const char8* id, const FTaggedValue& value, int32 flags,
              bool cloneObjects) {
    if (value.getKind() != FTaggedValue::kObject || !value.value.object) {
        // A lent view of the value: nothing of it is the record's to free.
        FTaggedValue plain;
        // Dropping the owned bit makes `plain` a view, so the text is not freed twice, once here
        // and once by the record it came from. A null object also takes this way and reaches
        // `setAttribute` as an empty value.
        plain.type = int16(value.type & ~FTaggedValue::kOwned);
        plain.value = value.value;
        destination.setAttribute(id, plain, flags);
        return;
    }
    FUnknown* handed = value.value.object;
    CmObject* object = castToCmObject(handed);
    if (cloneObjects && object) {
        CmObject* copy = object->clone();
        // When cloning fails, the destination keeps what it had under this ID.
        if (!copy) return;
        handed = static_cast<FObject*>(copy);
    } else {
        handed->addRef();
    }
    FTaggedValue record(handed);
    destination.setAttribute(id, record, flags);
    // Balances the count. A clone starts with 1; a retaining set adds its own, making 2, and this
    // release brings it back to 1. A set that does not retain has taken over the first reference,
    // so releasing here would leave it with a dead object.
    if (retainsObjects(destination)) handed->release();
}

} // namespace

// The mutex must be recursive because guarded methods call each other: `setAttribute` calls
// `removeAttribute`, `restoreAttributes` calls `removeAll` and `storeAttributes` calls
// `countAttributes`. A plain mutex would block on the second lock.
struct PAttributes::SharedLock {
    std::recursive_mutex mutex;
};

// Remembers the lock found at this moment, so the destructor unlocks exactly what was locked here,
// even if `makeShared` runs while the guard is alive.
PAttributes::Guard::Guard(const PAttributes& set) : lock(set.sharedLock) {
    if (lock) lock->mutex.lock();
}

PAttributes::Guard::~Guard() {
    if (lock) lock->mutex.unlock();
}

// Creating the lock is not itself guarded, so call this while one thread still has the set to
// itself. Repeated calls keep the first lock.
void PAttributes::makeShared() {
    if (!sharedLock) sharedLock = new SharedLock;
}

FUnknown* PAttributes::newInstance() {
    return static_cast<FObject*>(new PAttributes);
}
MetaClass PAttributes::metaClass("TolMedia::PAttributes", &PAttributes::newInstance, nullptr,
                                 &CmObject::metaClass, 0);
const MetaClass* PAttributes::getMetaClass() const {
    return &PAttributes::metaClass;
}

// `retainsObjects` and `compare` test this same name before they cast to `PAttributes`, so the
// text has to stay identical in all of these places and in the `MetaClass`.
bool PAttributes::isTypeOf(const char8* name, bool checkBases) const {
    return FObject::classNameIs(name, "TolMedia::PAttributes") ||
           (checkBases && CmObject::isTypeOf(name, true));
}

// Copies the options and clones the entries, transient ones and deleted markers included, unlike
// `copyAttributes` with `all` false. The lock is not taken over. If the array cannot be made, the
// new set stays empty.
PAttributes::PAttributes(const PAttributes& other)
    : CmObject(other), IMediaAttributes(), options(other.options) {
    Guard guard(other);
    if (!other.entries) return;
    if (!makeEntries()) return;
    for (int32 i = 0; i < other.entries->count(); i++) {
        CmObject* copy = other.entries->at(i)->clone();
        // A refused clone still belongs to this code and must be released; an accepted one belongs
        // to the array.
        if (copy && !entries->add(copy)) copy->release();
    }
}

PAttributes::~PAttributes() {
    if (entries) entries->release();
    delete sharedLock;
}

tresult PAttributes::queryInterface(const TUID& iid, void** obj) {
    if (iid == IMediaAttributes::iid) {
        addRef();
        *obj = static_cast<IMediaAttributes*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

// The array is made on the first insertion, so null `entries` means an empty set and readers have
// to test for it. As the array owns its entries, code that removes one must not release it as
// well.
bool PAttributes::makeEntries() {
    if (entries) return true;
    entries = new (std::nothrow) CmOrderedArray(kInitialCapacity, kGrowthStep);
    if (!entries) return false;
    entries->setOwnership(CmContainer::kOwning);
    return true;
}

// Searches with a temporary key object that carries just the ID, which works as long as entries
// are ordered by ID alone. Returns -1 for a null ID or an empty set. Like `find`, `liveEntry` and
// `makeEntries` it takes no lock; the caller holds it.
int32 PAttributes::indexOf(const char8* id) const {
    if (!entries || !id) return -1;
    FStringIDAttribute key(id, 0, true);
    return entries->indexOf(&key);
}

// Finds deleted markers too. The flag methods use it for that reason, while reading a value goes
// through `liveEntry`.
PStringIDMediaAttribute* PAttributes::find(const char8* id) const {
    int32 index = indexOf(id);
    return index < 0 ? nullptr : static_cast<PStringIDMediaAttribute*>(entries->at(index));
}

PStringIDMediaAttribute* PAttributes::liveEntry(const char8* id) const {
    PStringIDMediaAttribute* entry = find(id);
    return entry && !entry->isDeleted() ? entry : nullptr;
}

// Tests only that the entry is live, not that its value converts, so this can answer true where
// `getAttribute` answers 1.
bool PAttributes::hasAttribute(const char8* id) {
    Guard guard(*this);
    return liveEntry(id) != nullptr;
}

int32 PAttributes::getAttribute(const char8* id, FTaggedValue& out) {
    Guard guard(*this);
    PStringIDMediaAttribute* entry = liveEntry(id);
    return entry && convertValue(*entry, out) ? kResultOk : kResultFalse;
}

// Gets the entry ready first (existing, or fresh in place of a missing or deleted one), then
// writes the value by kind. Without `kRetainObjects` a stored object takes over the caller's
// reference; with it the caller keeps its own. The result is 0 even when nothing could be stored.
int32 PAttributes::setAttribute(const char8* id, const FTaggedValue& value, int32 flags) {
    Guard guard(*this);
    if (!id) return kResultOk;
    // The owned bit describes the record, not the value, so it is masked out before the kind is
    // chosen.
    const int16 kind = int16(value.type & ~FTaggedValue::kOwned);
    const bool empty = kind == FTaggedValue::kEmpty || (kind == FTaggedValue::kObject && !value.value.object);
    if (empty && !(options & kKeepEmpty)) {
        // The result is ignored on purpose of the contract: setting an empty value for an ID that
        // is not there is still a success.
        removeAttribute(id);
        return kResultOk;
    }
    const int32 index = indexOf(id);
    auto* entry = index >= 0 ? static_cast<PStringIDMediaAttribute*>(entries->at(index)) : nullptr;
    if (entry && !entry->isDeleted()) {
        // The new flags word replaces the old one completely; a caller that wants to keep bits
        // must pass them in again.
        entry->setMediaFlags(flags);
    } else {
        if (!makeEntries()) return kResultOk;
        // Made before a deleted marker goes: id may be the marker's own text.
        auto* fresh = new (std::nothrow) PStringIDMediaAttribute(id, flags);
        if (!fresh) return kResultOk;
        if (entry) entries->removeAtIndex(index);
        if (!entries->add(fresh)) {
            fresh->release();
            return kResultOk;
        }
        entry = fresh;
    }
    switch (kind) {
    case FTaggedValue::kInteger:
        entry->setInt(value.value.intValue);
        break;
    case FTaggedValue::kFloat:
        entry->setFloat(value.value.floatValue);
        break;
    case FTaggedValue::kString8:
    case FTaggedValue::kString16: {
        // Copied before the old text goes: the value may be a text lent by this very entry. A new
        // cell keeps the width it was given.
        String text;
        if (kind == FTaggedValue::kString8 && value.value.string8)
            text.assign(value.value.string8);
        else if (kind == FTaggedValue::kString16 && value.value.string16)
            text.assign(value.value.string16);
        const bool given =
            kind == FTaggedValue::kString8 ? value.value.string8 != nullptr : value.value.string16 != nullptr;
        // Clearing only now matters when `value` points into this entry's own text, for example
        // when a caller writes back what `getAttribute` lent it. A null text leaves the entry
        // empty.
        entry->clear();
        if (given && kind == FTaggedValue::kString8)
            entry->setString8(text.text8(), false);
        else if (given)
            entry->setString16(text.text16(), false);
        break;
    }
    case FTaggedValue::kObject:
        if (!value.value.object) {
            // A null object kept as an empty entry (kKeepEmpty).
            entry->clear();
        } else if (CmObject* object = castToCmObject(value.value.object)) {
            entry->setObject(object,
                             (options & kRetainObjects) ? FAttributeValue::kShared : FAttributeValue::kOwned);
        } else {
            // The cell adds its own reference; without the retain option the caller's is taken over.
            FUnknown* unknown = value.value.object;
            entry->setInterface(unknown, FAttributeValue::kShared);
            // Without the retain option the count ends where it began: a caller's 1 becomes 2 in
            // the cell and 1 again here, and that one now belongs to the cell.
            if (!(options & kRetainObjects)) unknown->release();
        }
        break;
    default:
        entry->clear();
        break;
    }
    return kResultOk;
}

int32 PAttributes::removeAttribute(const char8* id) {
    Guard guard(*this);
    int32 index = indexOf(id);
    if (index < 0) return kResultFalse;
    // With `kRemoveOutright` the later entries move down one index, so a loop that removes by
    // index has to run backwards. Otherwise the indexes stay as they are.
    if (options & kRemoveOutright) {
        entries->removeAtIndex(index);
        return kResultOk;
    }
    auto* entry = static_cast<PStringIDMediaAttribute*>(entries->at(index));
    entry->clear();
    // The other bits survive: a transient entry with flags 0x08 becomes 0x28. Removing a marker
    // again finds it and also answers 0.
    entry->setMediaFlags(entry->getMediaFlags() | kDeleted);
    return kResultOk;
}

int32 PAttributes::countAttributes() {
    Guard guard(*this);
    return entries ? entries->count() : 0;
}

const char8* PAttributes::getAttributeID(int32 index) {
    Guard guard(*this);
    // There is no range check here; `at` is relied on to answer null for an index outside the
    // list.
    CmObject* entry = entries ? entries->at(index) : nullptr;
    return entry ? static_cast<PStringIDMediaAttribute*>(entry)->getName() : nullptr;
}

const char8* PAttributes::getAttributeAt(int32 index, int32& flags, FTaggedValue* value) {
    Guard guard(*this);
    CmObject* object = entries ? entries->at(index) : nullptr;
    if (!object) return nullptr;
    auto* entry = static_cast<PStringIDMediaAttribute*>(object);
    // Written before the conversion, so the caller has the flags even when null comes back for a
    // value that does not convert.
    flags = entry->getMediaFlags();
    if (value && !convertValue(*entry, *value)) return nullptr;
    return entry->getName();
}

int32 PAttributes::getAttributeFlags(const char8* id, int32& flags) {
    Guard guard(*this);
    PStringIDMediaAttribute* entry = find(id);
    if (!entry) return kResultFalse;
    flags = entry->getMediaFlags();
    return kResultOk;
}

int32 PAttributes::setAttributeFlags(const char8* id, int32 flags) {
    Guard guard(*this);
    PStringIDMediaAttribute* entry = find(id);
    if (!entry) return kResultFalse;
    entry->setMediaFlags(flags);
    return kResultOk;
}

// Drops the entries themselves and leaves no deleted markers, whatever the options say.
void PAttributes::removeAll() {
    Guard guard(*this);
    if (entries) entries->removeAll();
}

// A missing or deleted entry in `source` gives false and leaves this set unchanged. Objects are
// cloned, and the flags come along, the transient bit included.
bool PAttributes::copyAttribute(const char8* id, IMediaAttributes& source) {
    FTaggedValue value;
    if (source.getAttribute(id, value) != kResultOk) return false;
    int32 flags = 0;
    source.getAttributeFlags(id, flags);
    handOver(*this, id, value, flags, true);
    return true;
}

// Adds to `destination` or overwrites there; IDs that only `destination` holds stay. Deleted
// markers do not convert, so they are passed over even with `all`.
bool PAttributes::copyAttributes(IMediaAttributes& destination, IMediaAttributes& source, bool all) {
    if (&destination == &source) return true;
    const int32 count = source.countAttributes();
    for (int32 i = 0; i < count; i++) {
        int32 flags = 0;
        // Asks for the flags alone first, so a transient entry is skipped before its value is
        // converted and an object reference taken.
        if (!source.getAttributeAt(i, flags, nullptr)) continue;
        if (!all && (flags & kTransient)) continue;
        FTaggedValue value;
        const char8* id = source.getAttributeAt(i, flags, &value);
        if (!id) continue;
        handOver(destination, id, value, flags, true);
    }
    return true;
}

// Walks `a` against `b`, then `b` against `a`, and answers true only when no difference was met.
// With a {x=1, y=2} and b {x=1, y=3, z=4} the first walk tells x as equal and y=2 as different in
// a; the second tells y=3 as different in b and z=4 as missing in a. Flags are not compared, only
// whether the other set can give them.
bool PAttributes::diffAttributes(IMediaAttributes& a, IMediaAttributes& b, const DiffHandlers& handlers) {
    bool differs = false;
    // Tells handler of a difference; false when there is none to tell.
    auto report = [&differs](DiffHandler* handler, const char8* id, const FTaggedValue& value, int32 flags) {
        // A difference without a handler ends the whole comparison with false, so a caller with no
        // handlers gets a quick test for equality.
        if (!handler) return false;
        differs = true;
        handler->handle(id, value, flags);
        return true;
    };
    struct Walk {
        IMediaAttributes* self;
        IMediaAttributes* other;
        DiffHandler* missing;
        DiffHandler* different;
        DiffHandler* flagsUnknown;
        // Null in the second walk, so that an equal pair is told once and not twice.
        DiffHandler* equal;
    } walks[] = {
        {&a, &b, handlers.missingInB, handlers.differentInA, handlers.flagsUnknownInB, handlers.equal},
        {&b, &a, handlers.missingInA, handlers.differentInB, handlers.flagsUnknownInA, nullptr},
    };
    for (const Walk& walk : walks) {
        const int32 count = walk.self->countAttributes();
        for (int32 i = 0; i < count; i++) {
            int32 flags = 0;
            FTaggedValue value;
            const char8* id = walk.self->getAttributeAt(i, flags, &value);
            if (!id) continue;
            // The ID text belongs to the set; the handlers may change the sets.
            String key(id);
            FTaggedValue otherValue;
            int32 otherFlags = 0;
            if (walk.other->getAttribute(key.text8(), otherValue) != kResultOk) {
                if (!report(walk.missing, key.text8(), value, flags)) return false;
            } else if (compareValues(value, otherValue) != 0) {
                if (!report(walk.different, key.text8(), value, flags)) return false;
            } else if (walk.other->getAttributeFlags(key.text8(), otherFlags) != kResultOk) {
                if (!report(walk.flagsUnknown, key.text8(), value, flags)) return false;
            } else if (walk.equal) {
                walk.equal->handle(key.text8(), value, flags);
            }
        }
    }
    return !differs;
}

// With source {a=1, b=2} and target {b=5, c=6}, overwrite and remove together give {b=2}, and add
// then brings in a=1. Objects are shared between the sets, not cloned as in `copyAttributes`.
void PAttributes::mergeAttributes(IMediaAttributes& source, IMediaAttributes& target, int32 mergeOptions) {
    if (&source == &target) return;
    // Runs backwards because `removeAttribute` may take the entry out of the list, which would
    // make a forward loop skip the next one.
    for (int32 i = target.countAttributes() - 1; i >= 0; i--) {
        const char8* name = target.getAttributeID(i);
        if (!name) continue;
        // A copy, since the name belongs to the entry that may be removed or replaced below.
        String id(name);
        FTaggedValue value;
        if (source.getAttribute(id.text8(), value) == kResultOk) {
            if (mergeOptions & kMergeOverwrite) {
                int32 flags = 0;
                source.getAttributeFlags(id.text8(), flags);
                handOver(target, id.text8(), value, flags, false);
            }
        } else if (mergeOptions & kMergeRemove) {
            target.removeAttribute(id.text8());
        }
    }
    if (!(mergeOptions & kMergeAdd)) return;
    const int32 count = source.countAttributes();
    for (int32 i = 0; i < count; i++) {
        int32 flags = 0;
        FTaggedValue value;
        const char8* id = source.getAttributeAt(i, flags, &value);
        if (id) handOver(target, id, value, flags, false);
    }
}

// Sets are equal when each holds the other's convertible values; flags and deleted markers do not
// count. Both directions are needed: {a=1} is contained in {a=1, b=2}, but not the reverse.
// Unequal sets are ordered by address, which is no order of content.
int32 PAttributes::compare(const CmObject* other) const {
    if (other == this) return 0;
    if (!other || !other->isTypeOf("TolMedia::PAttributes")) return 1;
    auto* self = const_cast<PAttributes*>(this);
    auto* that = const_cast<PAttributes*>(static_cast<const PAttributes*>(other));
    auto holdsAllOf = [](PAttributes& holder, PAttributes& of) {
        const int32 count = of.countAttributes();
        for (int32 i = 0; i < count; i++) {
            int32 flags = 0;
            FTaggedValue value;
            const char8* id = of.getAttributeAt(i, flags, &value);
            if (!id) continue;
            FTaggedValue held;
            if (holder.getAttribute(id, held) != kResultOk || compareValues(value, held) != 0) return false;
        }
        return true;
    };
    if (holdsAllOf(*self, *that) && holdsAllOf(*that, *self)) return 0;
    return this > other ? 1 : -1;
}

bool PAttributes::storeAttributes(FAttributes& attributes) {
    Guard guard(*this);
    const int32 count = countAttributes();
    for (int32 i = 0; i < count; i++) {
        auto* entry = static_cast<PStringIDMediaAttribute*>(entries->at(i));
        // Only the transient bit keeps an entry out; a deleted marker without it is stored like
        // any other entry.
        if (entry->getMediaFlags() & kTransient) continue;
        attributes.addToObjectList("PAttr", entry, false);
    }
    return true;
}

bool PAttributes::restoreAttributes(FAttributes& attributes) {
    Guard guard(*this);
    // Restoring replaces the content and does not merge, so an empty list leaves an empty set and
    // still answers true.
    removeAll();
    // The tree keeps a read position for the list; without the rewind a tree that was read before
    // would go on from where it stopped.
    attributes.rewindList("PAttr");
    const int32 count = attributes.getListCount("PAttr");
    for (int32 i = 0; i < count; i++) {
        CmObject* object = attributes.getNextFromObjectList("PAttr", "TolMedia::PStringIDMediaAttribute");
        if (!object) continue;
        // A tree kept in memory hands back the very entries another set stored: each set keeps
        // entries of its own.
        CmObject* own = object->clone();
        // The tree's object came with a reference for this code, given back as soon as the clone
        // exists or has failed.
        object->release();
        if (!own) continue;
        auto* entry = static_cast<PStringIDMediaAttribute*>(own);
        if (!makeEntries()) {
            entry->release();
            return false;
        }
        // A stored list holds each ID once; of repeated IDs the last one read counts.
        int32 existing = indexOf(entry->getName());
        // Read in the order a=1, b=2, a=3, the list leaves b=2 and a=3.
        if (existing >= 0) entries->removeAtIndex(existing);
        if (!entries->add(entry)) entry->release();
    }
    return true;
}

bool PAttributes::save(CmArchive& archive) {
    auto* tree = new (std::nothrow) FAttributes;
    if (!tree) return false;
    // The steps depend on this order: the tree is filled, its objects are converted for the
    // archive, and then it is written. The first failure stops the rest, and the tree is released
    // either way.
    bool done = storeAttributes(*tree) && tree->convertObjectsForArchive() && tree->save(archive);
    tree->release();
    return done;
}

bool PAttributes::load(CmArchive& archive) {
    auto* tree = new (std::nothrow) FAttributes;
    if (!tree) return false;
    // The set is emptied only inside `restoreAttributes`, so an archive that cannot be read leaves
    // the present entries in place.
    bool done = tree->load(archive) && restoreAttributes(*tree);
    tree->release();
    return done;
}

} // namespace TolMedia
