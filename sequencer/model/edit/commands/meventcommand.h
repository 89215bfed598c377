// `MEventCommand`, the shared part of the commands that change one event held by one data node
// by exchanging a stored value with the event's (the move, size and property commands).
//
// It keeps plain pointers to the event and the node (no reference, nothing released); undo and
// redo run `doIt` again, which repeats the exchange; the objects changed are the node and the
// event. It takes no part in the type test: a subclass names `MCommand` as its parent in
// `CMOBJECT_CLASS` and `CMOBJECT_REGISTER`, so its class chain reads "<its name>", "MCommand".
// Main thread only.
#pragma once

#include "sequencer/model/edit/commands/mcommand.h"

class MDataNode;
class MEvent;

class MEventCommand : public MCommand {
public:
    // The exchange once more.
    bool undoIt() override { return doIt(); }
    bool redoIt() override { return doIt(); }
    // The node, then the event; either is left out when null.
    void getObjects(CmContainer* nodes, CmContainer* objects) override;

    MEvent* getEvent() const { return event; }
    MDataNode* getNode() const { return node; }

protected:
    MEventCommand() = default;
    MEventCommand(MEvent* event, MDataNode* node) : event(event), node(node) {}
    MEventCommand(const MEventCommand& other) = default;

    // Whether newer is another command (not this one) on the same event and node: the test of
    // the merges that keep this command's values. False for null.
    bool isNewerOnSameEvent(const MEventCommand* newer) const {
        return newer && newer != this && newer->event == event && newer->node == node;
    }

    MEvent* event = nullptr;
    MDataNode* node = nullptr;
};
