// `MListAccessor`, the accessor of list nodes: a cursor on one event of the node's list (null
// past either end), ordered insertion by start and the equal-start rule, and seeking that starts
// from the node's time index. Main thread only; it holds the root lock of its mode while it lives
// and must not outlive its node.
#pragma once

#include "sequencer/model/edit/nodes/maccessor.h"

class MListNode;

class MListAccessor : public MAccessor {
public:
    FOBJECT_TYPE(MListAccessor, MAccessor)

    // No node, no lock, no cursor.
    MListAccessor();
    // Takes the root lock of the mode; the cursor starts on the first event.
    MListAccessor(MListNode* node, int32 mode);

    CmObject* clone() const override;

    // setCurrent with an event of another list leaves the accessor done; remove refuses null and
    // an event of another list, which keeps its holding node.
    MACCESSOR_DECLARE_EVENT_ACCESS
    MEvent* current() override { return cursor; }
    bool isDone() override { return cursor == nullptr; }

    // Links the event into the list at its place by start and the equal-start rule, without
    // bookkeeping; false when it is already in the list (or null, or in another list).
    virtual bool insertSorted(MEvent* event);

    MListNode* getNode() const { return node; }

private:
    MListNode* node = nullptr;
    MEvent* cursor = nullptr;
};
