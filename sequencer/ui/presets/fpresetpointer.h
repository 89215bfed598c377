// Preset pointers and the process-wide pointer registry.
//
// A component that shows or uses a settings object to which presets can be applied holds it
// through an `FPresetPointer`, whose owner (the component) is told when the object changes or is
// replaced. Every pointer that points to an object is entered in the one registry
// (`FPresetPointerList`), which is a dependent of each object that some registered pointer
// points to. Applying a preset replaces the object in every pointer that shows it and tells
// their owners, so all holders of the same settings follow at once.
//
// A replacement is type-tested: an object read from a preset takes the place of the pointed
// object only when it is of the pointed object's class (or derives from it), so that a forged or
// mismatched preset never hands a holder an object of a class it does not expect. Main thread
// only; nothing is locked.
#pragma once

#include "sequencer/foundation/containers/cmlinkedlist.h"

class FPresetPointer : public CmObject {
public:
    CMOBJECT_CLASS(FPresetPointer, CmObject)

    // The message that tells an owner its pointer now shows another object (the sender).
    static constexpr int32 kObjectReplaced = 1;
    // The attribute key of the pointed object.
    static constexpr const char8* kPresetKey = "Preset";

    FPresetPointer() = default;
    // Sets the owner, then points to object (adding a reference of its own).
    FPresetPointer(CmObject* object, CmObject* owner);
    // Same owner, the same object with a reference of its own; registered.
    FPresetPointer(const FPresetPointer& other);
    FPresetPointer& operator=(const FPresetPointer&) = delete;
    ~FPresetPointer() override;

    // The attribute form holds the pointed object under "Preset"; the binary form the object alone.
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    CmObject* clone() const override { return new FPresetPointer(*this); }

    // Points to object (null empties the pointer), keeping the registry up to date.
    void setObject(CmObject* object);
    void setOwnerAndObject(CmObject* newOwner, CmObject* object);
    // Replaces the pointed object everywhere it is shown (a multi-preset member by member) and
    // tells every owner but excludedOwner. False, and nothing changed, when there is no object
    // or newObject is not of the pointed object's kind.
    bool replaceObject(CmObject* newObject, CmObject* excludedOwner);

    CmObject* getObject() const { return object; }
    CmObject* getOwner() const { return owner; }

    // True when candidate may take the place of current: of current's class or derived from it.
    static bool isReplacementFor(const CmObject* current, const CmObject* candidate);

private:
    friend class FPresetPointerList;
    CmObject* object = nullptr;
    CmObject* owner = nullptr;
};

class FPresetPointerList : public CmLinkedList {
public:
    CMOBJECT_CLASS(FPresetPointerList, CmLinkedList)

    FPresetPointerList() = default;
    // A registry copy holding the same pointers.
    FPresetPointerList(const FPresetPointerList& other);
    FPresetPointerList& operator=(const FPresetPointerList&) = delete;
    ~FPresetPointerList() override;

    CmObject* clone() const override { return new FPresetPointerList(*this); }

    // The process-wide registry, made on first use and released at exit; null once the
    // process-wide objects are being released.
    static FPresetPointerList* instance();

    void addPointer(FPresetPointer* pointer);
    void removePointer(FPresetPointer* pointer);
    // Makes the registry a dependent of the pointer's object unless another registered pointer
    // already points to it; unwatching ends the dependency when no other one does.
    void watchObject(FPresetPointer* pointer);
    void unwatchObject(FPresetPointer* pointer);
    bool holds(const FPresetPointer* pointer) const {
        return containsIdentical(const_cast<FPresetPointer*>(pointer));
    }

    // A pointed object changed: its pointers' owners are told, in registry order.
    void notify(CmObject* sender, int32 message) override;
    // Every registered pointer to oldObject points to newObject (or is emptied and leaves the
    // registry for null); their owners but excludedOwner get (newObject, kObjectReplaced). False,
    // and nothing changed, when oldObject is null or newObject is not of its kind.
    bool replaceObject(CmObject* oldObject, CmObject* newObject, CmObject* excludedOwner);

    // How many registered pointers point to object.
    int32 countPointersTo(const CmObject* object) const;

private:
    bool watches(const CmObject* object) const;
};
