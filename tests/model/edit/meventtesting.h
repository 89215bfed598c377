// A plain event for the tests of additional attributes and of the event object interface: it
// keeps its times, priority and vertical position as fields, may be read-only, and holds its
// data node with a reference.
#pragma once

#include "sequencer/model/edit/mdatanode.h"
#include "sequencer/model/edit/mevent.h"

class AttributeTestEvent : public MEvent {
public:
    CMOBJECT_CLASS(AttributeTestEvent, MEvent)

    AttributeTestEvent() = default;
    AttributeTestEvent(const AttributeTestEvent& other)
        : MEvent(other), start(other.start), length(other.length), offset(other.offset),
          priority(other.priority), vertical(other.vertical), readOnly(other.readOnly) {
        setDataNode(other.node);
    }
    ~AttributeTestEvent() override { setDataNode(nullptr); }

    CmObject* clone() const override { return new AttributeTestEvent(*this); }
    void setStart(double value) override { start = value; }
    double getStart() const override { return start; }
    void setLength(double value) override { length = value; }
    double getLength() const override { return length; }
    void setOffset(double value) override { offset = value; }
    double getOffset() const override { return offset; }
    int32 getStackingKind() const override { return kStackByPriority; }
    void setPriority(int32 value) override { priority = value; }
    int32 getPriority() const override { return priority; }
    void setVertical(int32 value) override { vertical = value; }
    int32 getVertical() const override { return vertical; }
    bool isReadOnly() const override { return readOnly; }
    bool setDataNode(MDataNode* value) override {
        if (value) value->addRef();
        if (node) node->release();
        node = value;
        return true;
    }
    MDataNode* getDataNode() const override { return node; }

    double start = 0.0;
    double length = 0.0;
    double offset = 0.0;
    int32 priority = 0;
    int32 vertical = 0;
    bool readOnly = false;
    MDataNode* node = nullptr;
};

// Holds the test's reference to an event.
template <class T = AttributeTestEvent> struct TestEventRef {
    TestEventRef() : event(new T) {}
    TestEventRef(const TestEventRef&) = delete;
    ~TestEventRef() { event->release(); }
    T* operator->() const { return event; }
    T* event;
};
