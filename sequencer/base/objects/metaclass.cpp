#include "sequencer/base/objects/metaclass.h"

#include "sequencer/base/containers/thashtable.h"
#include "sequencer/base/objects/ipersistentcomponent.h"
#include "sequencer/base/strings/istring.h"

#include <cstring>

// The factory's two registries. Entries are bare pointers to the static records.
class MetaClasses {
public:
    // Keys the by-name table by the class name (strcmp).
    struct SorterByName {
        const MetaClass* record = nullptr;

        bool operator==(const SorterByName& other) const {
            return FObject::classNameIs(record->className, other.record->className);
        }
        static uint32 hash(const SorterByName& entry, uint32 buckets) {
            return ClassFactory::hashName(entry.record ? entry.record->className : nullptr, buckets);
        }
    };
    // Keys the by-id table by the 16 bytes of the class id.
    struct SorterByCID {
        const MetaClass* record = nullptr;

        bool operator==(const SorterByCID& other) const { return record->classId == other.record->classId; }
        static uint32 hash(const SorterByCID& entry, uint32 buckets) {
            return entry.record ? ClassFactory::hashClassId(entry.record->classId, buckets) : 0;
        }
    };

    THashTable<SorterByName> byName{&SorterByName::hash, 50};
    THashTable<SorterByCID> byId{&SorterByCID::hash, 20};
};

namespace {

// Held as an `FObject*` so that the singleton registry can clear it at exit.
FObject* factoryInstance = nullptr;

bool hasClassName(const MetaClass* record) {
    return record->getClassName() && *record->getClassName();
}

} // namespace

MetaClass::MetaClass(const char8* className, CreateFunc creator, const TUID* classId, const MetaClass* parent,
                     int16 version)
    : className(className), persistentName(className), classId(classId ? FUID(*classId) : FUID()),
      creator(creator), parent(parent), version(version) {
    if (!creator && !parent) return;
    if (ClassFactory* factory = ClassFactory::instance(true)) factory->registerClass(this);
}

MetaClass::MetaClass(const MetaClass* target, const char8* aliasName)
    : className(aliasName), persistentName(aliasName), creator(target ? target->creator : nullptr),
      parent(nullptr), version(0) {
    if (target) target->persistentName = aliasName;
    if (!creator) return;
    if (ClassFactory* factory = ClassFactory::instance(true)) factory->registerClass(this);
}

MetaClass::MetaClass(const char8* className, const TUID& classId)
    : className(className), persistentName(className), classId(classId), creator(nullptr), parent(nullptr),
      version(0) {}

bool MetaClass::isTypeOf(const char8* name) const {
    if (!name) return false;
    for (const MetaClass* record = this; record; record = record->parent)
        if (FObject::classNameIs(name, record->className)) return true;
    return false;
}

ClassFactory::ClassFactory() : tables(new MetaClasses) {}

ClassFactory::~ClassFactory() {
    delete tables;
}

ClassFactory* ClassFactory::instance(bool create) {
    if (!factoryInstance && create && !singletonsDestroyed()) {
        factoryInstance = new ClassFactory;
        addSingleton(&factoryInstance);
    }
    return static_cast<ClassFactory*>(factoryInstance);
}

const MetaClass* ClassFactory::findByName(const char8* name) const {
    if (!name || !*name) return nullptr;
    MetaClass key(name, TUID{});
    return tables->byName.lookup(MetaClasses::SorterByName{&key}).record;
}

const MetaClass* ClassFactory::findByClassId(const TUID& classId) const {
    MetaClass key(nullptr, classId);
    if (!key.getClassId().isValid()) return nullptr;
    return tables->byId.lookup(MetaClasses::SorterByCID{&key}).record;
}

FUnknown* ClassFactory::createInstance(const TUID& classId) const {
    const MetaClass* record = findByClassId(classId);
    return record ? record->createInstance() : nullptr;
}

FUnknown* ClassFactory::createInstance(const char8* text) const {
    const MetaClass* record = findByName(text);
    if (!record) {
        FUID id;
        if (id.fromString(text) && id.isValid()) record = findByClassId(id.getTUID());
    }
    return record ? record->createInstance() : nullptr;
}

bool ClassFactory::getClassName(FUnknown* object, IStringResult& out, bool persistent) const {
    if (!object) return false;
    void* self = nullptr;
    if (object->queryInterface(FObject::iid, &self) == kResultOk && self) {
        auto* fobject = static_cast<FObject*>(self);
        fobject->release();
        if (!persistent) {
            out.setText(fobject->getClassName());
            return true;
        }
        if (const MetaClass* record = findByName(fobject->getClassName())) {
            out.setText(record->getPersistentName());
            return true;
        }
    }
    void* component = nullptr;
    if (object->queryInterface(IPersistentComponent::iid, &component) != kResultOk || !component)
        return false;
    auto* persistentComponent = static_cast<IPersistentComponent*>(component);
    TUID classId{};
    tresult result = persistentComponent->getClassId(classId);
    persistentComponent->release();
    if (result != kResultOk) return false;
    if (persistent && !findByClassId(classId)) return false;
    char8 text[33];
    FUID(classId).toString(text);
    out.setText(text);
    return true;
}

uint32 ClassFactory::hashName(const char8* name, uint32 buckets) {
    uint32 h = 0;
    if (name)
        for (const char8* c = name; *c; c++)
            h = (h * 64 + static_cast<uint32>(static_cast<int32>(static_cast<int8>(*c)))) % buckets;
    return h;
}

uint32 ClassFactory::hashClassId(const FUID& classId, uint32 buckets) {
    return (classId.getLong1() + classId.getLong2() + classId.getLong3() + classId.getLong4()) % buckets;
}

void ClassFactory::registerClass(const MetaClass* record) {
    if (!record) return;
    // An empty name is no name: such a record is known by its id only.
    if (hasClassName(record)) tables->byName.add(MetaClasses::SorterByName{record});
    if (record->getClassId().isValid()) tables->byId.add(MetaClasses::SorterByCID{record});
}

void ClassFactory::unregisterClass(const MetaClass* record) {
    if (!record) return;
    // Removes this very record, not merely the first one with an equal key; the iterator walks the
    // entries in the order that removeAt counts them.
    auto removeRecord = [record](auto& table) {
        auto* iterator = table.newIterator();
        for (int32 index = 0; !iterator->done(); index++)
            if (iterator->next().record == record) {
                table.removeAt(index);
                break;
            }
        delete iterator;
    };
    if (hasClassName(record)) removeRecord(tables->byName);
    if (record->getClassId().isValid()) removeRecord(tables->byId);
}

FUnknown* createObjectList() {
    static constexpr TUID kObjectListClassId = makeTUID(0x8E8562D8, 0x67F54576, 0x817561CF, 0xC2B134E3);
    ClassFactory* factory = ClassFactory::instance(true);
    return factory ? factory->createInstance(kObjectListClassId) : nullptr;
}
