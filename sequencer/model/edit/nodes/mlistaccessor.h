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

    MEvent* next() override;
    MEvent* prev() override;
    MEvent* current() override { return cursor; }
    // An event of another list leaves the accessor done.
    void setCurrent(MEvent* event) override;
    void seek(double time) override;
    bool removeCurrent() override;
    // Refuses null and an event of another list, which keeps its holding node.
    bool remove(MEvent* event) override;
    bool insert(MEvent* event) override;
    bool contains(MEvent* event) override;
    int32 indexOf(MEvent* event) override;
    MEvent* at(int32 position) override;
    int32 count() override;
    bool removeAll() override;

    bool isDone() override { return cursor == nullptr; }
    void first() override;
    void last() override;

    // Links the event into the list at its place by start and the equal-start rule, without
    // bookkeeping; false when it is already in the list (or null, or in another list).
    virtual bool insertSorted(MEvent* event);

    MListNode* getNode() const { return node; }

private:
    MListNode* node = nullptr;
    MEvent* cursor = nullptr;
};
