// `IEventObject`: the interface through which views, controllers, the info line and scripting
// read and change any event without knowing its class. Every `MEvent` answers it (queried by
// `IEventObject::iid` or `kAlternateIid`), through an interface part that lives inside the event
// and counts its references on the event (meventobject.h).
//
// Arguments named context may carry a context object: the four getters of position and size take
// any `MContext`, every other operation needs an `MEditContext`. Arguments named target may carry
// an `MCommandTarget`; with one (unless its mode is execute-only) a change becomes an undoable
// command submitted to it, else it is made at once. Results: kResultOk done, kResultFalse refused
// or not found, kNotImplemented a value type that is not supported, kInvalidArgument a needed
// context is missing. A read-only event refuses every change with kResultFalse. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

struct FTaggedValue;
class IEventIterator;

class IEventObject : public FUnknown {
public:
    // {7A6F999F-BDBC-4BCC-AC40-3DABACE8A171}
    static constexpr TUID iid = makeTUID(0x7A6F999F, 0xBDBC4BCC, 0xAC403DAB, 0xACE8A171);
    // {744BD8D2-5042-4DB1-B182-EE9103928774}, answered with the same pointer.
    static constexpr TUID kAlternateIid = makeTUID(0x744BD8D2, 0x50424DB1, 0xB182EE91, 0x03928774);

    // A kind name of the event's own family first ("signature", "tempo"; any case), then "track"
    // whether the event is a track, "part" whether it is a part, "audio" whether it is an audio
    // event.
    virtual bool isKind(const char8* kind) = 0;
    // The data node's pending changes: 1 name, 2 instances, 4 list, 8 events, 0x10 content.
    virtual int32 getPendingChanges() = 0;
    // The copy's interface with one reference, or null.
    virtual IEventObject* duplicate(int32 mode) = 0;

    // Free attributes by name (four characters, or any other text; see `eventObjectAttributeId`).
    // Not persistent: the entry is never written and never deep-copied.
    virtual tresult setAttribute(const char8* name, const FTaggedValue& value, bool persistent) = 0;
    // The value is not owned by out; out stays as it was unless the result is kResultOk.
    virtual tresult getAttribute(const char8* name, FTaggedValue& out) = 0;
    virtual bool hasAttribute(const char8* name) = 0;
    virtual tresult removeAttribute(const char8* name) = 0;

    virtual const char16* getName() = 0;
    virtual tresult setName(FUnknown* context, const char16* name, FUnknown* target) = 0;
    virtual bool isSelected() = 0;
    // Marks the node that holds the event; selecting a virtual-group member selects its group.
    virtual tresult setSelected(FUnknown* context, bool on) = 0;
    virtual bool isMuted() = 0;
    virtual tresult setMuted(FUnknown* context, bool on, FUnknown* target) = 0;
    virtual int32 getPriority() = 0;
    virtual tresult setPriority(FUnknown* context, int32 priority, FUnknown* target) = 0;
    virtual int32 getVertical() = 0;
    virtual tresult setVertical(FUnknown* context, int32 vertical, FUnknown* target) = 0;

    // Times in project seconds; -1.0 without an `MContext`.
    virtual double getStart(FUnknown* context) = 0;
    virtual tresult setStart(FUnknown* context, double seconds, FUnknown* target) = 0;
    virtual double getLength(FUnknown* context) = 0;
    virtual tresult setLength(FUnknown* context, double seconds, FUnknown* target) = 0;
    virtual double getEnd(FUnknown* context) = 0;
    virtual tresult setEnd(FUnknown* context, double seconds, FUnknown* target) = 0;
    virtual double getOffset(FUnknown* context) = 0;
    virtual tresult setOffset(FUnknown* context, double seconds, FUnknown* target) = 0;

    // A read accessor over the event's content with one reference; null without data node.
    virtual IEventIterator* newChildAccessor() = 0;
    // The container event whose content holds this event, with one reference; null when none.
    virtual IEventObject* getParentEvent() = 0;

    virtual tresult getColor(FUnknown* context, int32* out) = 0;
    virtual tresult setColor(FUnknown* context, int32 color, FUnknown* target) = 0;

    // 0 edit locked, 1 position lock, 2 size lock, 3 the root's recording bit, 4 can trim,
    // 5 can move, 6 state six, 7 can size, 8 recording; other kinds false.
    virtual bool getState(int32 kind) = 0;

protected:
    ~IEventObject() = default;
};

// The id of the additional attribute that a free attribute name addresses: a four-character
// name packs its characters (each taken as a signed 8-bit value) first in the lowest byte and
// adds 0x5A5A5A5A; any other name hashes h := 4 * h + 5000 + c over its characters. Both wrap
// around at 32 bits. So "Colr" addresses another entry than the event's own colour.
int32 eventObjectAttributeId(const char8* name);

// Answers the colour of an event in a context; one for the process, installed by the subsystem
// that knows colours (views), none by default.
class IEventColorProvider {
public:
    virtual ~IEventColorProvider() = default;
    // True with *out set when the colour is known.
    virtual bool getEventColor(IEventObject* event, FUnknown* context, int32* out) = 0;
};

// Installs (or, with null, removes) the provider; the caller keeps it alive while installed.
void setEventColorProvider(IEventColorProvider* provider);
IEventColorProvider* getEventColorProvider();
