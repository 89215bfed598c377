// Meta classes and the class factory: creation of objects by class name or by class id.
//
// Each registered class has one static `MetaClass` record in its own source file; the record
// registers itself with the process-wide `ClassFactory` while static data is initialised, before
// the main function runs. The factory is a lazily made singleton released at exit; it holds bare
// pointers to the static records and never frees them. Registration runs on one thread during
// static initialisation; lookups and creation take no lock and are safe from any thread once
// start-up is over, as long as nothing registers or unregisters at the same time.
#pragma once

#include "sequencer/base/objects/fobject.h"

class MetaClasses;
class IStringResult;

class MetaClass {
public:
    // Makes a default instance (or, for a class registered by id only, the interface its id stands
    // for) with one reference.
    using CreateFunc = FUnknown* (*)();

    // Fills the record and registers it. A record with neither creator nor parent only serves as
    // somebody's parent and is not entered in any table. A null classId means no id.
    MetaClass(const char8* className, CreateFunc creator, const TUID* classId, const MetaClass* parent,
              int16 version = 0);
    // An alias: objects stored under aliasName are created as instances of target, and target is
    // stored under aliasName from now on.
    MetaClass(const MetaClass* target, const char8* aliasName);
    MetaClass(const MetaClass&) = delete;
    MetaClass& operator=(const MetaClass&) = delete;

    const char8* getClassName() const { return className; }
    // The name under which the class is known in stored data.
    const char8* getPersistentName() const { return persistentName; }
    const FUID& getClassId() const { return classId; }
    CreateFunc getCreator() const { return creator; }
    const MetaClass* getParent() const { return parent; }
    int16 getVersion() const { return version; }

    // A new instance with one reference, or null for an abstract class.
    FUnknown* createInstance() const { return creator ? creator() : nullptr; }
    // True when this record or one of its ancestors has the class name.
    bool isTypeOf(const char8* name) const;

private:
    friend class MetaClasses;
    friend class ClassFactory;
    class IStringResult;
    // A lookup key that carries only a name or only an id; never registered.
    MetaClass(const char8* className, const TUID& classId);

    const char8* className;
    mutable const char8* persistentName;
    FUID classId;
    CreateFunc creator;
    const MetaClass* parent;
    int16 version;
};

class ClassFactory : public FObject {
public:
    FOBJECT_TYPE(ClassFactory, FObject)

    // The process-wide factory; made on demand unless the singletons are being released. May be null.
    static ClassFactory* instance(bool create = true);

    const MetaClass* findByName(const char8* name) const;
    const MetaClass* findByClassId(const TUID& classId) const;
    // A new object with one reference, or null when no record has the id or it has no creator.
    FUnknown* createInstance(const TUID& classId) const;
    // By class name, else by the text read as a 32-digit class id; null when neither is known.
    FUnknown* createInstance(const char8* text) const;

    // Puts the name under which the object is stored (persistent) or its class name into out; an
    // object known only as a component gives the 32-digit text of its class id. False when the
    // object has no name this factory can give.
    bool getClassName(FUnknown* object, IStringResult& out, bool persistent) const;

    void registerClass(const MetaClass* record);
    void unregisterClass(const MetaClass* record);

    // The bucket of a class name among n buckets (the narrow string hash: each byte added as a
    // signed value) and the bucket of a class id (the sum of its four words).
    static uint32 hashName(const char8* name, uint32 buckets);
    static uint32 hashClassId(const FUID& classId, uint32 buckets);

private:
    ClassFactory();
    ~ClassFactory() override;

    MetaClasses* tables;
};

// A new object list (the UI's list of objects, registered by id), or null.
FUnknown* createObjectList();
