// A plain event for the tests of additional attributes and of the event object interface: it
// keeps its times, priority and vertical position as fields, may be read-only, and holds its
// data node with a reference.
#pragma once

#include "sequencer/model/edit/nodes/mlistnode.h"
#include "tests/support/timedtestevent.h"

class AttributeTestEvent : public TimedTestEvent<NodeHoldingEvent> {
public:
    CMOBJECT_CLASS(AttributeTestEvent, MEvent)

    AttributeTestEvent() = default;
    AttributeTestEvent(const AttributeTestEvent& other) = default;

    CmObject* clone() const override { return new AttributeTestEvent(*this); }
    void setPriority(int32 value) override { priority = value; }
    int32 getPriority() const override { return priority; }
    void setVertical(int32 value) override { vertical = value; }
    int32 getVertical() const override { return vertical; }
    bool isReadOnly() const override { return readOnly; }

    int32 priority = 0;
    int32 vertical = 0;
    bool readOnly = false;
};

// Holds the test's reference to an event.
template <class T = AttributeTestEvent> struct TestEventRef {
    TestEventRef() : event(new T) {}
    TestEventRef(const TestEventRef&) = delete;
    ~TestEventRef() { event->release(); }
    T* operator->() const { return event; }
    T* event;
};

// An event that counts how often it joined (+1) or left (-1) the live project; a copy starts
// from 0.
class LiveEvent : public AttributeTestEvent {
public:
    FOBJECT_TYPE(LiveEvent, AttributeTestEvent)
    LiveEvent() = default;
    explicit LiveEvent(double at, double span = 1.0) { start = at, length = span; }
    LiveEvent(const LiveEvent& other) : AttributeTestEvent(other) {}
    CmObject* clone() const override { return new LiveEvent(*this); }
    bool activate() override {
        ++live;
        ++switches;
        return AttributeTestEvent::activate();
    }
    bool deactivate() override {
        --live;
        ++switches;
        return AttributeTestEvent::deactivate();
    }
    int live = 0;
    int switches = 0; // activations and deactivations together
};

// A list node whose write accessor can be withheld.
class ClosableNode : public MListNode {
public:
    explicit ClosableNode(const char16* name = u"Node") : MListNode(name) {}
    MAccessor* newAccessor(int32 mode) override {
        return closed && mode == kWrite ? nullptr : MListNode::newAccessor(mode);
    }
    bool closed = false;
};
