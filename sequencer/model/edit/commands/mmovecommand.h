// The move commands: undoable edits that move an event without sizing it.
//
// - `MMoveCommand` takes an event from one data node and puts it into another with a new start
//   and priority; undo moves it back.
// - `MMoveInsideCommand` gives an event a new start, priority and (optionally) vertical position
//   inside its own node, re-sorting it; the event of the active project is deactivated while it
//   changes and activated again afterwards.
// - `MSimpleMoveCommand` gives an event a new start and re-sorts it.
// - `MShiftCommand` gives an event a new start without re-sorting: used when every event of a node
//   moves by the same amount, which keeps the order.
// - `MVerticalCommand` gives an event a new vertical position (its lane within the track).
//
// Like the size commands (msizecommand.h), each command keeps plain pointers to its event and
// nodes (no reference, nothing released) and stores the values it will apply; executing it
// exchanges them with the event's, so undo and redo repeat the same exchange (`MMoveCommand` by
// the reversed move). A move to the values the event already has is still applied and recorded:
// none of these becomes void by itself. An empty instance (made by the class registry) refers to
// nothing and refuses to execute. Main thread only.
#pragma once

#include "sequencer/model/edit/commands/meventcommand.h"

class FUnknown;
class MDataNode;
class MEvent;

// Moves an event from sourceNode into destinationNode with a new start and priority.
class MMoveCommand : public MCommand {
public:
    CMOBJECT_CLASS(MMoveCommand, MCommand)

    MMoveCommand() = default;
    MMoveCommand(MEvent* event, MDataNode* sourceNode, MDataNode* destinationNode, double newStart,
                 int32 newPriority);
    MMoveCommand(const MMoveCommand& other) = default;

    CmObject* clone() const override { return new MMoveCommand(*this); }

    // Takes the event out of the source and puts it into the destination with the stored start
    // and priority, keeping the former ones. False, with nothing changed, when an accessor is
    // missing, the source does not give the event up, or the destination refuses it (the event
    // is then back in the source with its former start and priority).
    bool doIt() override;
    // The same move the other way round.
    bool undoIt() override;
    bool redoIt() override { return doIt(); }
    // Destination, then source; the event.
    void getObjects(CmContainer* nodes, CmContainer* objects) override;
    // A newer move of the same event: this command takes the newer one's destination (and gives
    // it its own), so one undo goes straight back to where the event was before the first move.
    bool merge(IActionTarget* other) override;
    // Exchanges the destinations back.
    void unmerge(IActionTarget* other) override { merge(other); }

    MEvent* getEvent() const { return event; }
    MDataNode* getSourceNode() const { return sourceNode; }
    MDataNode* getDestinationNode() const { return destinationNode; }
    double getStartValue() const { return start; }
    int32 getPriorityValue() const { return priority; }

private:
    MEvent* event = nullptr;
    MDataNode* sourceNode = nullptr;
    MDataNode* destinationNode = nullptr;
    double start = 0.0;
    int32 priority = 0;
};

// Gives an event a new start, priority and vertical position inside the node that holds it.
class MMoveInsideCommand : public MEventCommand {
public:
    CMOBJECT_CLASS(MMoveInsideCommand, MCommand)

    MMoveInsideCommand() = default;
    // newVertical -1 leaves the vertical position alone (now and on undo).
    MMoveInsideCommand(MEvent* event, MDataNode* node, double newStart, int32 newPriority,
                       int32 newVertical = -1);
    MMoveInsideCommand(const MMoveInsideCommand& other) = default;

    CmObject* clone() const override { return new MMoveInsideCommand(*this); }

    // The exchange, re-sorting the event in its node. An event of the active project is
    // deactivated while it changes and always activated again, also when the edit cannot be
    // made. False only when the node gives no write accessor (or the command is empty).
    bool doIt() override;
    // True for a newer inside move of the same event in the same node; nothing changes.
    bool merge(IActionTarget* other) override;

    double getStartValue() const { return start; }
    int32 getPriorityValue() const { return priority; }
    int32 getVerticalValue() const { return vertical; }

private:
    double start = 0.0;
    int32 vertical = -1;
    int32 priority = 0;
};

// Gives an event a new start and re-sorts it in its node.
class MSimpleMoveCommand : public MEventCommand {
public:
    CMOBJECT_CLASS(MSimpleMoveCommand, MCommand)

    MSimpleMoveCommand() = default;
    MSimpleMoveCommand(MEvent* event, MDataNode* node, double newStart);
    MSimpleMoveCommand(const MSimpleMoveCommand& other) = default;

    CmObject* clone() const override { return new MSimpleMoveCommand(*this); }

    // False without a node or a write accessor on it.
    bool doIt() override;
    // True for a newer simple move of the same event in the same node; nothing changes.
    bool merge(IActionTarget* other) override;

    double getStartValue() const { return start; }

private:
    double start = 0.0;
};

// Gives an event a new start without re-sorting it: the node's order stays as it is.
class MShiftCommand : public MEventCommand {
public:
    CMOBJECT_CLASS(MShiftCommand, MCommand)

    MShiftCommand() = default;
    MShiftCommand(MEvent* event, MDataNode* node, double newStart);
    MShiftCommand(const MShiftCommand& other) = default;

    CmObject* clone() const override { return new MShiftCommand(*this); }

    // Reports the old and the new time range and lets the node notify. False without a write
    // accessor on the node (held only for the root's writer lock).
    bool doIt() override;
    // Shifts never merge.

    double getStartValue() const { return start; }

private:
    double start = 0.0;
};

// Gives an event a new vertical position; opens no accessor and re-sorts nothing.
class MVerticalCommand : public MEventCommand {
public:
    CMOBJECT_CLASS(MVerticalCommand, MCommand)

    MVerticalCommand() = default;
    MVerticalCommand(MEvent* event, MDataNode* node, int32 newVertical);
    MVerticalCommand(const MVerticalCommand& other) = default;

    CmObject* clone() const override { return new MVerticalCommand(*this); }

    // Never fails on a command made with an event and a node.
    bool doIt() override;
    // True for a newer vertical change of the same event in the same node; nothing changes.
    bool merge(IActionTarget* other) override;

    int32 getVerticalValue() const { return vertical; }

private:
    int32 vertical = 0;
};

// The command behind any interface pointer (null allowed) when its type test names the class,
// else null; no reference is added.
MMoveCommand* castToMMoveCommand(FUnknown* unknown);
MMoveInsideCommand* castToMMoveInsideCommand(FUnknown* unknown);
MSimpleMoveCommand* castToMSimpleMoveCommand(FUnknown* unknown);
MVerticalCommand* castToMVerticalCommand(FUnknown* unknown);
