// `PEvent`, the base of every timed event that travels between devices, ports and the engine
// (MIDI and score events, audio play segments, consolidation segments), and `IEvent`, the
// interface through which code that knows only interfaces reads an event.
//
// An event carries a start, a length and an offset in seconds, flags, the object that produced
// it and a counted reference to an attached object. It is a link of an intrusive list
// (`CmIDLinkedList`), so queues move events without allocating; it is linked into at most one
// list at a time. An event has no lock: the owner of the list it travels in guards it.
#pragma once

#include "sequencer/base/containers/cmidlinkedlist.h"

// The interface by which an event's producer is known to readers of the event. Its operations
// belong to the producers; an event only asks for it.
class IEventSource : public FUnknown {
public:
    // {7A6F999F-BDBC-4BCC-AC40-3DABACE8A171}
    static constexpr TUID iid = makeTUID(0x7A6F999F, 0xBDBC4BCC, 0xAC403DAB, 0xACE8A171);

protected:
    ~IEventSource() = default;
};

class IEvent : public FUnknown {
public:
    // {88AB30A8-3178-4413-8EA2-586BF7AA320B}
    static constexpr TUID iid = makeTUID(0x88AB30A8, 0x31784413, 0x8EA2586B, 0xF7AA320B);

    // The producer's event-source interface when it answers one, else null; no reference added.
    virtual FUnknown* getSource() const = 0;
    // The next event of the list this one is linked into, or null.
    virtual IEvent* getNext() const = 0;
    virtual double getStart() const = 0;
    virtual double getLength() const = 0;
    virtual double getEnd() const = 0;
    virtual double getOffset() const = 0;

protected:
    ~IEvent() = default;
};

class PEvent : public CmIDLink, public IEvent {
public:
    CMOBJECT_CLASS(PEvent, CmIDLink)

    // Flag bits of the base and of its families. The base itself acts only on kMusicalStart.
    enum Flags : uint16 {
        kMidiEvent = 0x0004,    // set by every MIDI event
        kLive = 0x0010,         // played now (from a port), not from a track
        kHasNoteId = 0x0020,    // a note-on carrying a note id in the id field
        kReset = 0x0100,        // made by a port's "Reset MIDI" (see pmidireset.h)
        kNoSplit = 0x0200,      // a note-on with a length that is never split into on and off
        kSampleOffset = 0x0400, // the MIDI event carries an offset in samples (see PMidiEvent)
        kMusicalStart = 0x0800, // the start is still a musical position (see resolveStart)
        kFixedTime = 0x1000,    // never moved later when it comes late
        kKeepSerial = 0x2000,   // a copy of this MIDI event keeps its serial (re-sent note-offs)
    };

    // The value of a start that was never set.
    static constexpr double kNoStart = -1.0;

    PEvent() = default;
    // Copies priority, source, id, flags, start, length, offset and extra and shares the attached
    // object; the mark starts at 0 and the copy is a member of no list.
    PEvent(const PEvent& other);
    PEvent& operator=(const PEvent&) = delete;
    // Releases the attached object.
    ~PEvent() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    CmObject* clone() const override { return new PEvent(*this); }

    // --- timing (seconds) ---

    virtual void setStart(double value) { start = value; }
    double getStart() const override { return start; }
    virtual void setLength(double value) { length = value; }
    double getLength() const override { return length; }
    // The length becomes max (0, end − start).
    virtual void setEnd(double end);
    double getEnd() const override { return getStart() + getLength(); }
    virtual void setOffset(double value) { offset = value; }
    double getOffset() const override { return offset; }
    // Moves the start by delta and the offset with it; the end stays where it was.
    virtual void trimStart(double delta);
    // Shortens the length by delta, never below 0.
    virtual void trimEnd(double delta);

    // With kMusicalStart set: a start that is set is converted from the transport's musical
    // position (ticks) to seconds through the transport's tempo map; then the flag is cleared.
    // Without a transport or tempo map the start stays as it is (the linear case).
    void resolveStart();

    // --- IEvent ---

    FUnknown* getSource() const override;
    IEvent* getNext() const override;

    // --- fields ---

    // The next and previous events of the list, when the neighbours are events.
    PEvent* nextEvent() const;
    PEvent* previousEvent() const;

    int64 getPriority() const { return priority; }
    void setPriority(int64 value) { priority = value; }
    // The producer, not owned.
    FUnknown* getSourceObject() const { return source; }
    void setSource(FUnknown* value) { source = value; }
    // The attached object (no reference added).
    FUnknown* getObject() const { return object; }
    // Keeps value with a reference added and releases the one before.
    void setObject(FUnknown* value);
    int32 getMark() const { return mark; }
    void setMark(int32 value) { mark = value; }
    int32 getId() const { return id; }
    void setId(int32 value) { id = value; }
    uint16 getFlags() const { return flags; }
    void setFlags(uint16 value) { flags = value; }
    bool hasFlag(uint16 bits) const { return (flags & bits) != 0; }
    void addFlags(uint16 bits) { flags = uint16(flags | bits); }
    void clearFlags(uint16 bits) { flags = uint16(flags & ~bits); }
    int32 getExtra() const { return extra; }
    void setExtra(int32 value) { extra = value; }

protected:
    int64 priority = 0;
    FUnknown* source = nullptr;
    FUnknown* object = nullptr;
    int32 mark = 0;
    int32 id = 0;
    uint16 flags = 0;
    double start = kNoStart;
    double length = 0.0;
    double offset = 0.0;
    int32 extra = 0;
};
