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

#include "sequencer/model/edit/mcommand.h"

class MDataNode;
class MEvent;

class MInsertCommand : public MCommand {
public:
    CMOBJECT_CLASS(MInsertCommand, MCommand)

    enum InsertFlags : uint16 {
        OwnsEvent = kOwnsEvent,
        // The event is neither activated nor deactivated.
        NoActivation = 0x2,
    };

    // An empty command: no event, no node; it refuses to execute.
    MInsertCommand() = default;
    // Takes over the caller's reference to the event (under OwnsEvent).
    MInsertCommand(MEvent* event, MDataNode* node);
    // Copies state, flags and fields; the copy takes a reference of its own to an event it owns.
    MInsertCommand(const MInsertCommand& other);
    // Releases the event when the command owns it and it is outside the node.
    ~MInsertCommand() override;

    CmObject* clone() const override { return new MInsertCommand(*this); }

    // Inserts the event through a write accessor, refreshes it and activates it in the active
    // project. False without an accessor or when the node refuses the event.
    bool doIt() override;
    // Deactivates the event in the active project and takes it out again. False without an
    // accessor or when the node does not hold the event; the event is then active again.
    bool undoIt() override;
    void getObjects(CmContainer* nodes, CmContainer* objects) override;

    MEvent* getEvent() const { return event; }
    MDataNode* getNode() const { return node; }
    // Whether the event is outside the node as far as this command knows.
    bool isEventOutside() const { return outside; }

protected:
    // Whether the node belongs to the active project (its events are then activated and
    // deactivated).
    virtual bool inActiveProject() const;

private:
    MEvent* event = nullptr;
    MDataNode* node = nullptr;
    bool outside = true;
};

class MRemoveCommand : public MCommand {
public:
    CMOBJECT_CLASS(MRemoveCommand, MCommand)

    enum RemoveFlags : uint16 {
        OwnsEvent = kOwnsEvent,
        // The event is neither activated nor deactivated.
        NoActivation = 0x2,
    };

    // An empty command: no event, no node; it refuses to execute.
    MRemoveCommand() = default;
    // The node holds the event; nothing is referenced.
    MRemoveCommand(MEvent* event, MDataNode* node);
    // Copies state, flags and fields; the copy takes a reference of its own to an event it owns.
    MRemoveCommand(const MRemoveCommand& other);
    // Releases the event when the command owns it and it is outside the node.
    ~MRemoveCommand() override;

    CmObject* clone() const override { return new MRemoveCommand(*this); }

    // Deactivates the event in the active project and removes it through a write accessor. An
    // event the node does not hold makes the command void and gives up ownership. Without an
    // accessor false. Whenever the event stays in the node it is active again.
    bool doIt() override;
    // Inserts the event again and activates it in the active project. False without an accessor
    // or when the node refuses the event, which then stays the command's.
    bool undoIt() override;
    void getObjects(CmContainer* nodes, CmContainer* objects) override;

    MEvent* getEvent() const { return event; }
    MDataNode* getNode() const { return node; }
    bool isEventOutside() const { return outside; }

protected:
    // As for MInsertCommand.
    virtual bool inActiveProject() const;

private:
    MEvent* event = nullptr;
    MDataNode* node = nullptr;
    bool outside = false;
};

// The commands behind any interface pointer (null allowed) when their type test accepts the
// class, else null; no reference is added.
MInsertCommand* castToMInsertCommand(FUnknown* unknown);
MRemoveCommand* castToMRemoveCommand(FUnknown* unknown);
