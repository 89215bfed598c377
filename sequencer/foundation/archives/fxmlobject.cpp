#include "sequencer/foundation/archives/fxmlobject.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/archives/iarchiveerrorreporter.h"
#include "sequencer/foundation/attributes/fattributes.h"

#include <algorithm>
#include <vector>

namespace {

// The objects whose restore from an instance runs on this thread, outermost first.
std::vector<const CmObject*>& restoring() {
    thread_local std::vector<const CmObject*> objects;
    return objects;
}

// False when the class records show that an object made from meta is not of expectedClass: the
// expected class is registered under that name and meta's parents do not reach it. True where
// the records cannot tell, and the made object is type-tested instead: an expected name the
// factory does not register (a class between registered ones) and a class stored under a second
// name (whose record has no parents).
bool mayBeOfClass(const ClassFactory& factory, const MetaClass& meta, const char8* expectedClass) {
    const MetaClass* expected = factory.findByName(expectedClass);
    if (!expected || !FObject::classNameIs(expectedClass, expected->getClassName())) return true;
    const bool aliasRecord = !meta.getParent() && &meta != &CmObject::metaClass;
    return aliasRecord || meta.isTypeOf(expectedClass);
}

} // namespace

bool FXmlObject::isEqual(const CmObject* other) const {
    if (!other) return false;
    if (other->isTypeOf("FXmlObject")) return id == static_cast<const FXmlObject*>(other)->id;
    // A wrapper stands for the object whose address its id is.
    return id == uint64(reinterpret_cast<uintptr_t>(other));
}

int32 FXmlObject::compare(const CmObject* other) const {
    if (!other || !other->isTypeOf("FXmlObject")) return CmObject::compare(other);
    return int32(uint32(id) - uint32(static_cast<const FXmlObject*>(other)->id));
}

uint32 FXmlObject::hash(uint32 size) const {
    return size ? uint32((id >> 4) % size) : 0;
}

FXmlInstance::FXmlInstance(uint64 id, const char8* className, FAttributes* attributes)
    : FXmlObject(id), attributes(attributes), className(className) {}

FXmlInstance::FXmlInstance(const FXmlInstance& other)
    : FXmlObject(other.id), object(other.object), attributes(other.attributes), className(other.className) {
    if (object) object->addRef();
    if (attributes) attributes->addRef();
}

FXmlInstance::~FXmlInstance() {
    // Cleared first: the weak references may live in the attributes released below.
    while (FXmlReference* reference = weakReferences) {
        weakReferences = reference->nextWeak;
        reference->instance = nullptr;
        reference->previousWeak = nullptr;
        reference->nextWeak = nullptr;
    }
    if (object) object->release();
    if (attributes) attributes->release();
}

bool FXmlInstance::isClass(const char8* name) {
    return name && className == name;
}

void FXmlInstance::setObject(CmObject* newObject) {
    if (newObject) newObject->addRef();
    if (object) object->release();
    object = newObject;
}

CmObject* FXmlInstance::makeObject(const char8* expectedClass) {
    if (object || !attributes || className.isEmpty()) return object;
    const ClassFactory* factory = ClassFactory::instance();
    const MetaClass* meta = factory ? factory->findByName(className.text8()) : nullptr;
    if (!meta) {
        reportArchiveError(CmArchive::kUnknownClass, className.text8());
        attributes->release();
        attributes = nullptr;
        return nullptr;
    }
    // A stored name must not make the caller restore an object of a type it did not ask for; the
    // instance stays unmade for a caller that asks for the right type. Where the class records
    // already tell, nothing is made of a refused class: its constructor never runs.
    if (expectedClass && !mayBeOfClass(*factory, *meta, expectedClass)) return nullptr;
    FUnknown* made = meta->createInstance();
    CmObject* created = made ? castToCmObject(made) : nullptr;
    if (made && !created) made->release();
    if (created && expectedClass && !created->isTypeOf(expectedClass, true)) {
        created->release();
        return nullptr;
    }
    // The object is in place before it restores itself, so that a path in its own attributes
    // back to it finds it instead of making it again.
    FAttributes* state = attributes;
    attributes = nullptr;
    object = created;
    if (created) {
        restoring().push_back(created);
        bool restored = created->restoreAttributes(*state);
        restoring().pop_back();
        if (!restored) {
            object = nullptr;
            created->release();
        }
    }
    state->release();
    return object;
}

bool FXmlInstance::wouldHoldItself(const CmObject* target) {
    const std::vector<const CmObject*>& objects = restoring();
    return CmArchive::wouldHoldItself(objects.data(), objects.size(), target);
}

FXmlReference::FXmlReference(FXmlInstance* instance) : FXmlObject(instance ? instance->getId() : 0) {
    setInstance(instance);
}

FXmlReference::FXmlReference(const FXmlReference& other) : FXmlObject(other.id) {
    setInstance(other.instance, other.weak);
}

FXmlReference::~FXmlReference() {
    unlink();
}

void FXmlReference::unlink() {
    FXmlInstance* old = instance;
    instance = nullptr;
    if (!old) return;
    if (!weak) {
        old->release();
        return;
    }
    if (previousWeak)
        previousWeak->nextWeak = nextWeak;
    else
        old->weakReferences = nextWeak;
    if (nextWeak) nextWeak->previousWeak = previousWeak;
    previousWeak = nullptr;
    nextWeak = nullptr;
}

void FXmlReference::setInstance(FXmlInstance* newInstance, bool asWeak) {
    // Held before the old one goes, which may be the last thing keeping the new one alive.
    if (newInstance && !asWeak) newInstance->addRef();
    FXmlInstance* keep = newInstance && asWeak ? newInstance : nullptr;
    if (keep) keep->addRef();
    unlink();
    instance = newInstance;
    weak = asWeak;
    if (keep) {
        nextWeak = keep->weakReferences;
        if (nextWeak) nextWeak->previousWeak = this;
        keep->weakReferences = this;
        // May clear this reference at once when nothing else held the instance.
        keep->release();
    }
}

void FXmlReference::makeWeak() {
    if (instance && !weak) setInstance(instance, true);
}

CmObject* FXmlReference::getObject() {
    return instance ? instance->getObject() : nullptr;
}

FAttributes* FXmlReference::getAttributes() {
    return instance ? instance->getAttributes() : nullptr;
}

bool FXmlReference::isClass(const char8* className) {
    return instance && instance->isClass(className);
}
