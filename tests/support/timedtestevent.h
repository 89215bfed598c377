// Building blocks of the tests' stand-in events.
//
// - `TimedTestEvent<Base>` gives an event class (`MEvent` or a test subclass of it) its start,
//   length and offset as plain fields behind the event interface, and stacks it by priority.
// - `NodeHoldingEvent` holds the data node it is given with one reference, released when the
//   node changes or the event goes; a copy holds the same node with a reference of its own.
#pragma once

#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/nodes/mdatanode.h"

template <class Base = MEvent> class TimedTestEvent : public Base {
public:
    TimedTestEvent() = default;
    TimedTestEvent(double start, double length, double offset = 0.0)
        : start(start), length(length), offset(offset) {}
    TimedTestEvent(const TimedTestEvent&) = default;

    void setStart(double value) override { start = value; }
    double getStart() const override { return start; }
    void setLength(double value) override { length = value; }
    double getLength() const override { return length; }
    void setOffset(double value) override { offset = value; }
    double getOffset() const override { return offset; }
    int32 getStackingKind() const override { return MEvent::kStackByPriority; }

    double start = 0.0;
    double length = 0.0;
    double offset = 0.0;
};

class NodeHoldingEvent : public MEvent {
public:
    NodeHoldingEvent() = default;
    NodeHoldingEvent(const NodeHoldingEvent& other) : MEvent(other) { setDataNode(other.node); }
    ~NodeHoldingEvent() override { setDataNode(nullptr); }

    bool setDataNode(MDataNode* value) override {
        if (value) value->addRef();
        if (node) node->release();
        node = value;
        return true;
    }
    MDataNode* getDataNode() const override { return node; }

    MDataNode* node = nullptr;
};
