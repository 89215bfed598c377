// The object base: the interface root `FUnknown`, the observer interface `IDependent`, the root
// class `FObject` and the data-object base `CmObject`.
//
// Objects live on the heap and are reference counted: the creator returns one reference, whoever
// stores a pointer adds one, and the last `release` deletes the object. `addRef` and `release` are
// safe from any thread; everything else is called by one thread at a time (in practice the main
// thread). Change notification goes through the process-wide update handler; without one an
// object's `onChangeDelivered` is called directly.
#pragma once

#include "sequencer/base/objects/fuid.h"

#include <atomic>

class MetaClass;
class CmArchive;
class FAttributes;
class FMessage;
class IUpdateHandler;

class FUnknown {
public:
    // The COM IUnknown id {00000000-0000-0000-C000-000000000046}.
    static constexpr TUID iid = makeTUID(0x00000000, 0x00000000, 0xC0000000, 0x00000046);

    // Stores the interface with one added reference in obj and returns kResultOk, or stores null
    // and returns kNoInterface.
    virtual tresult queryInterface(const TUID& iid, void** obj) = 0;
    virtual uint32 addRef() = 0;
    virtual uint32 release() = 0;

protected:
    ~FUnknown() = default;
};

class IDependent : public FUnknown {
public:
    static constexpr TUID iid = makeTUID(0xF52B7AAE, 0xDE72416D, 0x8AF18ACE, 0x9DD7BD5E);

    // Called by the update handler on each dependent of an object that changed.
    virtual void update(FUnknown* changed, int32 message) = 0;

protected:
    ~IDependent() = default;
};

// Type-test and class-name overrides of a class below `FObject`. `Parent` is the direct base whose
// chain the type test continues with when bases are asked for.
#define FOBJECT_TYPE(Name, Parent)                                                                           \
    const char8* getClassName() const override {                                                             \
        return #Name;                                                                                        \
    }                                                                                                        \
    bool isA(const char8* name) const override {                                                             \
        return isTypeOf(name, false);                                                                        \
    }                                                                                                        \
    bool isTypeOf(const char8* name, bool checkBases = true) const override {                                \
        return FObject::classNameIs(name, #Name) || (checkBases && Parent::isTypeOf(name, true));            \
    }

class FObject : public IDependent {
public:
    // The id that asks an interface pointer for the object itself. It is made anew each time the
    // module starts, so objects of another module (with its own copy of this base) never answer it.
    static const TUID iid;

    FObject() = default;
    FObject(const FObject&) : FObject() {}
    FObject& operator=(const FObject&) { return *this; }
    virtual ~FObject() = default;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override;
    uint32 release() override;
    void update(FUnknown* changed, int32 message) override;

    virtual bool isA(const char8* name) const;
    virtual const char8* getClassName() const;
    // True when name is this class's name or, with checkBases, an ancestor's; null gives false.
    virtual bool isTypeOf(const char8* name, bool checkBases = true) const;
    // Tells the dependents at once (through the update handler).
    virtual void notifyChanged(int32 message);
    // Queues the change for the next delivery of the update handler.
    virtual void notifyChangedLater(int32 message);
    // Called after a change of this object was delivered.
    virtual void onChangeDelivered(int32 message);

    void addDependent(IDependent* dependent);
    void removeDependent(IDependent* dependent);

    // The current count; for tests and diagnostics only, since other threads may change it.
    int32 getRefCount() const { return refCount.load(std::memory_order_relaxed); }

    // strcmp of two class names where a null name never matches.
    static bool classNameIs(const char8* name, const char8* className);

    // Seam to the process-wide update handler: the handler installs itself when it is made and
    // removes itself (null) before it goes away. Called on the main thread only.
    static void setUpdateHandler(IUpdateHandler* handler);
    static IUpdateHandler* getUpdateHandler();

private:
    std::atomic<int32> refCount{1};
};

class CmObject : public FObject {
public:
    FOBJECT_TYPE(CmObject, FObject)

    void update(FUnknown* changed, int32 message) override;

    // Identity by default.
    virtual bool isEqual(const CmObject* other) const;
    // Address order by default: 0 for this object, 1 when this address is greater, else -1.
    virtual int32 compare(const CmObject* other) const;
    // (address >> 4) modulo size by default; size must not be 0.
    virtual uint32 hash(uint32 size) const;
    virtual void notify(CmObject* sender, int32 message);
    virtual bool load(CmArchive& archive);
    virtual bool save(CmArchive& archive);
    virtual bool storeAttributes(FAttributes& attributes);
    virtual bool restoreAttributes(FAttributes& attributes);
    // 0 when the message was not handled.
    virtual int32 handleMessage(FMessage* message);
    virtual const MetaClass* getMetaClass() const;
    // A new instance with one reference: a copy for classes with state.
    virtual CmObject* clone() const;

    static MetaClass metaClass;
    static FUnknown* newInstance();
};

// The operations of `CmObject` that a class whose objects compare and hash by value gives itself,
// and the binary and attribute forms of a class that stores itself, each declared in such a class
// with its list; the class says what its own comparison or forms hold above the use.
#define CMOBJECT_DECLARE_VALUE_OPS                                                                           \
    bool isEqual(const CmObject* other) const override;                                                      \
    int32 compare(const CmObject* other) const override;                                                     \
    uint32 hash(uint32 size) const override;

#define CMOBJECT_DECLARE_STORAGE_OPS                                                                         \
    bool load(CmArchive& archive) override;                                                                  \
    bool save(CmArchive& archive) override;                                                                  \
    bool storeAttributes(FAttributes& attributes) override;                                                  \
    bool restoreAttributes(FAttributes& attributes) override;

// Members of a registered class: the type test, its meta class record and its creator. The record
// itself is defined in the class's source file with `CMOBJECT_REGISTER`.
#define CMOBJECT_CLASS(Name, Parent)                                                                         \
    FOBJECT_TYPE(Name, Parent)                                                                               \
    const MetaClass* getMetaClass() const override;                                                          \
    static MetaClass metaClass;                                                                              \
    static FUnknown* newInstance();

// The interface root of a class that adds interfaces of its own to an `FObject` base: its own query,
// and addRef and release of the object's one count whichever interface they are called through.
#define FOBJECT_DECLARE_UNKNOWN                                                                              \
    tresult queryInterface(const TUID& iid, void** obj) override;                                            \
    uint32 addRef() override {                                                                               \
        return FObject::addRef();                                                                            \
    }                                                                                                        \
    uint32 release() override {                                                                              \
        return FObject::release();                                                                           \
    }

// Defines the meta class record of a registered class with a creator (registered while static data
// is initialised) and its `getMetaClass`. Needs "sequencer/base/metaclass.h".
#define CMOBJECT_REGISTER(Name, Parent, version)                                                             \
    FUnknown* Name::newInstance() {                                                                          \
        return static_cast<FObject*>(new Name);                                                              \
    }                                                                                                        \
    MetaClass Name::metaClass(#Name, &Name::newInstance, nullptr, &Parent::metaClass, version);              \
    const MetaClass* Name::getMetaClass() const {                                                            \
        return &Name::metaClass;                                                                             \
    }

// As `CMOBJECT_REGISTER` for an abstract class: found by name, never created.
#define CMOBJECT_REGISTER_ABSTRACT(Name, Parent, version)                                                    \
    MetaClass Name::metaClass(#Name, nullptr, nullptr, &Parent::metaClass, version);                         \
    const MetaClass* Name::getMetaClass() const {                                                            \
        return &Name::metaClass;                                                                             \
    }

// The `CmObject` behind an interface pointer of this module, or null; adds no reference.
CmObject* castToCmObject(FUnknown* pointer);

// Records a global pointer variable that holds a singleton; `releaseSingletons` releases the object
// and clears the variable at exit. Ignored once the release has begun.
void addSingleton(FObject** variable);
// True once `releaseSingletons` has begun: lazy creators then make nothing.
bool singletonsDestroyed();
// Releases every recorded singleton in registration order; runs once at process exit.
void releaseSingletons();

// Locked add for classes that keep a count of their own; returns the new value.
int32 atomicAdd(int32& variable, int32 delta);

// A predicate over objects used by searches over view trees, window lists and model objects.
class FObjectFilter {
public:
    virtual ~FObjectFilter() = default;
    virtual bool matches(FObject* object) = 0;
};
