// `MEventHandler`, the edit strategy of an event family: a stateless object, one static instance
// per family, that contexts, editors and the command builder ask for what depends on the kind of
// event. An event hands out its family's handler with `MEvent::getHandler`; the base handler
// here serves `MEvent` and every family that replaces none of its operations.
//
// So far the handler answers what contexts ask of it: whether it handles an object, the time
// domain an event is measured in inside a context, placing an object as an event and making a
// new event. The range edits, copying and pasting join it with the editing operations.
//
// Not reference counted; the instances live for the whole process. Main thread only.
#pragma once

class FObject;
class MContext;
class MEvent;
class TTimeDomain;

class MEventHandler {
public:
    MEventHandler() = default;
    MEventHandler(const MEventHandler&) = delete;
    MEventHandler& operator=(const MEventHandler&) = delete;
    virtual ~MEventHandler();

    // Whether this family takes the object (a dropped or pasted one) as its own: false.
    virtual bool handlesObject(FObject* object, MContext* context);
    // The domain in which the lengths, offsets and inner positions of event are measured inside
    // context: the domain of the event's own content node when it has one, else the context's.
    virtual const TTimeDomain& getEventTimeDomain(MContext* context, MEvent* event);
    // The object as an event placed at seconds (project seconds): an event is moved there
    // through the context (when one is given) and returned as it is; any other object gives null.
    virtual MEvent* eventForObject(MContext* context, FObject* object, double seconds);
    // A new event of the family for the context: null.
    virtual MEvent* createEvent(MContext* context, bool flag);

    // The handler of every family that has none of its own.
    static MEventHandler* getBaseHandler();
};
