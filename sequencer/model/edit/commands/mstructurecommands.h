// The structure commands: undoable insertion of an event into a data node and its removal.
//
// A command keeps plain pointers to its event and node. With `OwnsEvent` (set by the
// constructor) the command holds one reference to the event for as long as the event is outside
// the node: an insert command from its construction until the insertion succeeds and again after
// an undo that took it out, a remove command from a removal that succeeded until an undo put it
// back. The command follows where the event really is, not the state it was marked with, so an
// event the node still holds is never released by the command, and an event outside the node is
// never left without its owner. Callers that move an event they do not own clear `OwnsEvent` and
// set `NoActivation` right after construction.
//
// While the node belongs to the active project, an inserted event is activated and a removed one
// deactivated (unless `NoActivation` is set); an edit that cannot be made leaves the event in the
// activation state it had. Every insertion or removal that did not happen is reported as false.
// Main thread only.
#pragma once

#include "sequencer/model/edit/commands/mcommand.h"

class MDataNode;
class MEvent;

// The part both commands share: the event, the node, where the event is and the one reference
// the command may hold to it. Not a class of the type test: the commands name `MCommand` as their
// parent, so their class chain reads "MInsertCommand" (or "MRemoveCommand"), "MCommand".
class MStructureCommand : public MCommand {
public:
    enum StructureFlags : uint16 {
        OwnsEvent = kOwnsEvent,
        // The event is neither activated nor deactivated.
        NoActivation = 0x2,
    };

    // Releases the event when the command owns it and it is outside the node.
    ~MStructureCommand() override;

    void getObjects(CmContainer* nodes, CmContainer* objects) override;

    MEvent* getEvent() const { return event; }
    MDataNode* getNode() const { return node; }
    // Whether the event is outside the node as far as this command knows.
    bool isEventOutside() const { return outside; }

protected:
    // No event, no node: the command refuses to execute.
    explicit MStructureCommand(bool outside) : outside(outside) {}
    MStructureCommand(MEvent* event, MDataNode* node, bool outside)
        : event(event), node(node), outside(outside) {}
    // Copies state, flags and fields; the copy takes a reference of its own to an event it owns.
    MStructureCommand(const MStructureCommand& other);

    // Whether the node belongs to the active project (its events are then activated and
    // deactivated).
    virtual bool inActiveProject() const;

    // Inserts the event that is outside through a write accessor, refreshes it and activates it
    // in the active project; the node takes over the command's reference. False for an empty
    // command, an event in the node already, a missing accessor or a node that refuses it.
    bool putIn();
    // Deactivates the event in the active project and removes it through a write accessor; the
    // command takes over the node's reference. False for an empty command, an event outside
    // already or a missing accessor. An event the node does not hold gives false, or with
    // notHeldIsVoid makes the command void, gives up ownership and gives true; an event that the
    // node plainly does not hold is neither deactivated nor activated. Whenever the event stays
    // in the node it is active again.
    bool takeOut(bool notHeldIsVoid);

private:
    MEvent* event = nullptr;
    MDataNode* node = nullptr;
    bool outside;
};

class MInsertCommand : public MStructureCommand {
public:
    CMOBJECT_CLASS(MInsertCommand, MCommand)

    // An empty command: no event, no node; it refuses to execute.
    MInsertCommand() : MStructureCommand(true) {}
    // Takes over the caller's reference to the event (under OwnsEvent).
    MInsertCommand(MEvent* event, MDataNode* node) : MStructureCommand(event, node, true) {}
    MInsertCommand(const MInsertCommand& other) = default;

    CmObject* clone() const override { return new MInsertCommand(*this); }

    // Inserts the event through a write accessor, refreshes it and activates it in the active
    // project. False without an accessor or when the node refuses the event.
    bool doIt() override { return putIn(); }
    // Deactivates the event in the active project and takes it out again. False without an
    // accessor or when the node does not hold the event; the event is then active again.
    bool undoIt() override { return takeOut(false); }
};

class MRemoveCommand : public MStructureCommand {
public:
    CMOBJECT_CLASS(MRemoveCommand, MCommand)

    // An empty command: no event, no node; it refuses to execute.
    MRemoveCommand() : MStructureCommand(false) {}
    // The node holds the event; nothing is referenced.
    MRemoveCommand(MEvent* event, MDataNode* node) : MStructureCommand(event, node, false) {}
    MRemoveCommand(const MRemoveCommand& other) = default;

    CmObject* clone() const override { return new MRemoveCommand(*this); }

    // Deactivates the event in the active project and removes it through a write accessor. An
    // event the node does not hold makes the command void and gives up ownership. Without an
    // accessor false. Whenever the event stays in the node it is active again.
    bool doIt() override { return takeOut(true); }
    // Inserts the event again and activates it in the active project. False without an accessor
    // or when the node refuses the event, which then stays the command's. Only an event this
    // command took out goes back: any other would enter the node without the reference the node
    // keeps.
    bool undoIt() override { return putIn(); }
};

// The commands behind any interface pointer (null allowed) when their type test accepts the
// class, else null; no reference is added.
MInsertCommand* castToMInsertCommand(FUnknown* unknown);
MRemoveCommand* castToMRemoveCommand(FUnknown* unknown);
