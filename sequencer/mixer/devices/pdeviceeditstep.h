// Undo steps of edits made in a plug-in's editor. The plug-in asks for an undo package
// (`createUndoPackage`), adds its undo objects and commits the package with a title; the package
// becomes one entry of the studio's undo history with one `Plux::UndoStep` per undo object, and
// undo and redo of the entry call back into the plug-in's objects.
//
// Entries belong to a device node, the plug-in's controller device. Recording is allowed only
// while the node's editor is open; when the editor closes, and when the node goes away, every
// entry that refers to the node is removed from every undo history, so that no history (also one
// of a project that is not active) keeps a step whose node is gone. The bookkeeping is the int
// attribute "ActionFlags" in the node's attribute list: 0x1 entries refer to the node, 0x2 the
// editor is open; absent means 0.
//
// Everything runs on the main thread.
#pragma once

#include "sequencer/ui/commands/gactiontarget.h"

#include <vector>

class PDeviceNode;

// The plug-in's undo object: 0 answers success.
class PluxUndoObject : public FUnknown {
public:
    // {E90FBDD8-3EFD-4F91-B332-EBD8CFA5C1C0}
    static constexpr TUID iid = makeTUID(0xE90FBDD8, 0x3EFD4F91, 0xB332EBD8, 0xCFA5C1C0);

    virtual int32 undo() = 0;
    virtual int32 redo() = 0;
    virtual int32 getId() = 0;

protected:
    ~PluxUndoObject() = default;
};

// What the plug-in fills and commits.
class IUndoPackage : public FUnknown {
public:
    // {B26546B3-D4D7-4CFD-ADEF-1AF07091667A}
    static constexpr TUID iid = makeTUID(0xB26546B3, 0xD4D74CFD, 0xADEF1AF0, 0x7091667A);

    // Appends an undo object (a reference is added); 0, or 1 for an object that is no undo
    // object.
    virtual int32 add(FUnknown* undoObject) = 0;
    // Records the objects added so far as one history entry; 0 when an entry was made, 1
    // otherwise. The package is empty afterwards either way.
    virtual int32 commit(const char16* title) = 0;

protected:
    ~IUndoPackage() = default;
};

// The base of device undo targets: a step that belongs to a device node, which it does not own.
// The node's destructor removes its steps from every history, so the pointer never outlives it
// in a history.
class PDeviceEditStep : public GActionTarget {
public:
    FOBJECT_TYPE(PDeviceEditStep, GActionTarget)

    // The key of the step's action flags.
    static constexpr const char8* kActionFlagsKey = "ActionFlags";

    explicit PDeviceEditStep(PDeviceNode* node) : node(node) {}
    PDeviceEditStep(const PDeviceEditStep& other) : GActionTarget(other), node(other.node) {}

    PDeviceNode* getNode() const { return node; }

    // True with a node: the edit was made before the step was recorded.
    bool doIt() override { return node != nullptr; }
    bool undoIt() override { return false; }
    bool redoIt() override { return false; }
    // The titles of the node and of its device-node ancestors, outermost first, joined by "\";
    // the outermost device node (the device tree's root) adds nothing. False without a node.
    bool getDescription(String& out) override;
    // True when the filter accepts the node, else the answer of the target itself.
    bool concerns(FObjectFilter* filter, int32 mode, CmContainer* collector) override;
    CmObject* clone() const override { return new PDeviceEditStep(*this); }

protected:
    PDeviceNode* node;
};

namespace Plux {

// One undo object of the plug-in as a step of its controller device.
class UndoStep : public PDeviceEditStep {
public:
    FOBJECT_TYPE(UndoStep, PDeviceEditStep)

    // Holds a reference on the undo object.
    UndoStep(PluxUndoObject* undoObject, PDeviceNode* node);
    UndoStep(const UndoStep& other);
    UndoStep& operator=(const UndoStep&) = delete;
    ~UndoStep() override;

    PluxUndoObject* getUndoObject() const { return undoObject; }

    bool doIt() override { return undoObject && node; }
    bool undoIt() override { return undoObject && undoObject->undo() == 0; }
    bool redoIt() override { return undoObject && undoObject->redo() == 0; }
    // A newer step of the same node whose undo object answers the same id.
    bool merge(IActionTarget* other) override;
    // Shares node and undo object.
    CmObject* clone() const override { return new UndoStep(*this); }

private:
    PluxUndoObject* undoObject;
};

// A short-lived package of undo objects for one node, handed to the plug-in as `IUndoPackage`.
class UndoPackage : public ::FObject {
public:
    FOBJECT_TYPE(UndoPackage, ::FObject)

    explicit UndoPackage(PDeviceNode* node) : node(node) {}
    UndoPackage(const UndoPackage&) = delete;
    UndoPackage& operator=(const UndoPackage&) = delete;
    ~UndoPackage() override;

    // `IUndoPackage` and the `FUnknown` id answer the package part.
    tresult queryInterface(const TUID& iid, void** obj) override;
    int32 add(FUnknown* undoObject);
    int32 commit(const char16* title);

    // The package part; no reference added.
    IUndoPackage* getInterface() { return &part; }
    int32 countObjects() const { return static_cast<int32>(objects.size()); }

private:
    class Part : public IUndoPackage {
    public:
        explicit Part(UndoPackage* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        int32 add(FUnknown* undoObject) override { return owner->add(undoObject); }
        int32 commit(const char16* title) override { return owner->commit(title); }

    private:
        UndoPackage* owner;
    };

    void clearObjects();

    Part part{this};
    std::vector<PluxUndoObject*> objects;
    PDeviceNode* node;
};

} // namespace Plux

// Bits of "ActionFlags".
enum PDeviceActionFlag : int32 {
    kActionEntriesRecorded = 0x1, // the undo history holds entries that refer to the node
    kActionRecordingOpen = 0x2,   // the node's editor is open
};

// A new package for the node with one reference, or null unless canRecordUndo(node).
IUndoPackage* createUndoPackage(PDeviceNode* node);
// The studio holds an undo history that is not busy, the node's editor is open and its
// automation neither reads nor writes.
bool canRecordUndo(PDeviceNode* node);
// Removes every history entry that refers to the node from every undo history when the node has
// recorded any, then clears the 0x1 bit (the attribute goes when nothing is left).
void purgeUndo(PDeviceNode* node);
// Sets or clears mask in "ActionFlags"; the attribute is removed when the result is 0.
void setActionFlag(PDeviceNode* node, int32 mask, bool on);
// "ActionFlags" of the node; 0 when absent.
int32 getActionFlags(PDeviceNode* node);
// Makes purgeUndo and setActionFlag the device node's undo hooks (editor close and open, node
// destructor). The studio calls it when it is made; the hooks stay after it is gone, because
// histories it did not hold may still keep steps.
void installDeviceEditUndo();
