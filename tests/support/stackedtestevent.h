// `StackedTestEvent`, a registered event for the tests and fuzz harnesses of the event nodes: a
// start, a length, a stacking kind, a priority and a vertical position, all stored after the
// event base's binary form, and a switch that makes its save fail. Registered by name, so that
// archives can make it again; include this header in one source file per program.
#pragma once

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/model/edit/events/mevent.h"

class StackedTestEvent : public MEvent {
public:
    FOBJECT_TYPE(StackedTestEvent, MEvent)
    const MetaClass* getMetaClass() const override { return &metaClass; }
    static FUnknown* newInstance() { return static_cast<FObject*>(new StackedTestEvent); }
    static inline MetaClass metaClass{"StackedTestEvent", &StackedTestEvent::newInstance, nullptr,
                                      &MEvent::metaClass, 0};

    explicit StackedTestEvent(double start = 0.0, int32 kind = kStackByPriority, int32 priority = 0,
                              int32 vertical = 0)
        : start(start), kind(kind), priority(priority), vertical(vertical) {}
    StackedTestEvent(const StackedTestEvent& other)
        : MEvent(other), start(other.start), length(other.length), kind(other.kind), priority(other.priority),
          vertical(other.vertical) {}

    CmObject* clone() const override { return new StackedTestEvent(*this); }
    void setStart(double value) override { start = value; }
    double getStart() const override { return start; }
    void setLength(double value) override { length = value; }
    double getLength() const override { return length; }
    int32 getStackingKind() const override { return kind; }
    int32 getPriority() const override { return priority; }
    void setPriority(int32 value) override { priority = value; }
    int32 getVertical() const override { return vertical; }
    void setVertical(int32 value) override { vertical = value; }

    bool save(CmArchive& archive) override {
        if (failSave || !MEvent::save(archive)) return false;
        FStream* stream = archive.getStream();
        return stream->writeInt32(kind) && stream->writeInt32(priority) && stream->writeInt32(vertical);
    }
    bool load(CmArchive& archive) override {
        if (!MEvent::load(archive)) return false;
        FStream* stream = archive.getStream();
        return stream->readInt32(kind) && stream->readInt32(priority) && stream->readInt32(vertical);
    }

    // The next save answers false.
    bool failSave = false;

private:
    double start;
    double length = 1.0;
    int32 kind;
    int32 priority;
    int32 vertical;
};
