// `MArrayAccessor`, the accessor of array nodes: an index cursor over the node's sorted array
// (valid while 0 <= index < count), binary-search seeking, and insertion and removal with the
// node's bookkeeping. Main thread only; it holds the root lock of its mode while it lives and
// must not outlive its node.
#pragma once

#include "sequencer/model/edit/nodes/maccessor.h"

class MArrayNode;

class MArrayAccessor : public MAccessor {
public:
    FOBJECT_TYPE(MArrayAccessor, MAccessor)

    // No node, no lock; the index is -1.
    MArrayAccessor();
    // Takes the root lock of the mode; the index starts at 0, or -1 for an empty array.
    MArrayAccessor(MArrayNode* node, int32 mode);

    CmObject* clone() const override;

    // insert refuses null; the bookkeeping runs only for an event the array took.
    MACCESSOR_DECLARE_EVENT_ACCESS
    MEvent* current() override;
    bool isDone() override;

    void setIndex(int32 value) { index = value; }
    int32 getIndex() const { return index; }
    MArrayNode* getNode() const { return node; }

private:
    MArrayNode* node = nullptr;
    int32 index = -1;
};
