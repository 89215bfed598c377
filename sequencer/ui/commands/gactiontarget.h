// `IActionTarget` and `GActionTarget`: one undoable change that knows how to do, undo and redo
// itself. Actions (`GAction`) hold their targets and run them as one unit; edit-model commands
// and tree commands derive from `GActionTarget`.
//
// A target lives while its reference count says so: an action holds one reference on each of its
// targets. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class FObjectFilter;
class CmContainer;
class String;

// Target states, shared by targets and actions.
enum GActionState : int32 {
    kActionNew = 0,
    kActionDone = 1,
    kActionUndone = 2,
    kActionVoid = 3, // executed, but nothing changed
    kActionFailed = 4,
};

class IActionTarget : public FUnknown {
public:
    // {6E73F99C-CFCD-4069-82DA-A0D10C56795D}
    static constexpr TUID iid = makeTUID(0x6E73F99C, 0xCFCD4069, 0x82DAA0D1, 0x0C56795D);

    // Mode 0 do, 1 undo, 2 redo.
    virtual bool perform(int32 mode) = 0;
    virtual int32 getState() = 0;
    // Appends a human-readable text of what the target changes.
    virtual bool getDescription(String& out) = 0;
    // Absorbs a newer target of the same kind into this one.
    virtual bool merge(IActionTarget* other) = 0;
    // Takes back a merge with other when the merge of the whole action failed further on.
    virtual void unmerge(IActionTarget* other) = 0;
    // Whether the filter matches this target or an object it changes.
    virtual bool concerns(FObjectFilter* filter, int32 mode, CmContainer* collector) = 0;

protected:
    ~IActionTarget() = default;
};

class GActionTarget : public CmObject {
public:
    FOBJECT_TYPE(GActionTarget, CmObject)

    GActionTarget() = default;
    GActionTarget(const GActionTarget& other) : CmObject(other), state(other.state) {}

    // The interface id of `IActionTarget` answers the target's interface part.
    tresult queryInterface(const TUID& iid, void** obj) override;

    virtual bool doIt() = 0;
    virtual bool undoIt() = 0;
    virtual bool redoIt() = 0;
    virtual void setState(int32 value) { state = value; }

    // The interface part; no reference added.
    IActionTarget* getInterface() { return &face; }
    int32 getState() const { return state; }

    // What the interface part answers; subclasses override these.
    virtual bool perform(int32 mode);
    virtual bool getDescription(String& out);
    virtual bool merge(IActionTarget* other);
    virtual void unmerge(IActionTarget* other);
    virtual bool concerns(FObjectFilter* filter, int32 mode, CmContainer* collector);

    // The target behind an interface of this module, or null; no reference added.
    static GActionTarget* fromInterface(IActionTarget* target);

private:
    class Face : public IActionTarget {
    public:
        explicit Face(GActionTarget* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        bool perform(int32 mode) override { return owner->perform(mode); }
        int32 getState() override { return owner->state; }
        bool getDescription(String& out) override { return owner->getDescription(out); }
        bool merge(IActionTarget* other) override { return owner->merge(other); }
        void unmerge(IActionTarget* other) override { owner->unmerge(other); }
        bool concerns(FObjectFilter* filter, int32 mode, CmContainer* collector) override {
            return owner->concerns(filter, mode, collector);
        }
        GActionTarget* owner;
    };

    int32 state = kActionNew;
    Face face{this};
};
