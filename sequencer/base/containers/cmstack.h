// `CmStack`: a `CmLinkedList` with stack names for its operations; the head is the top.
//
// Follows its ownership mode like the list; `pop` and `removeBottom` hand the list's reference
// to the caller. No lock: one thread at a time.
#pragma once

#include "sequencer/foundation/containers/cmlinkedlist.h"

class CmStack : public CmLinkedList {
public:
    CMOBJECT_CLASS(CmStack, CmLinkedList)

    CmStack() = default;
    CmStack(const CmStack& other) : CmLinkedList(other) {}
    CmStack& operator=(const CmStack& other) {
        assign(other);
        return *this;
    }

    CmObject* clone() const override { return new CmStack(*this); }

    bool push(CmObject* object) { return prepend(object); }
    CmObject* pop() { return removeFirst(); }
    CmObject* top() const { return getFirst(); }
    // The oldest entry.
    CmObject* removeBottom() { return removeLast(); }
};
