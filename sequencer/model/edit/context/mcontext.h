// `MContext`, the placement of a data node's events in project time.
//
// An event stores its start relative to the container that holds it, in the units of that
// container's node (the local units), and its length and offset in its own domain (the domain of
// its content node, or the node's when it has none). A context names the object whose content is
// looked at (the project root, a track, a part), the node that holds the events, that node's
// domain, and the project time at which the content begins (start) and the object ends (end), so
// that every position can be turned into project seconds and back, into ticks through the
// project's tempo map, and into the units of another context.
//
// Contexts form chains from the root downwards: a root context is bound to the project root and
// measures in seconds from the project's start; a child context is made from its parent and an
// object of the parent's node, starts at the project time of the object's content origin and
// measures in the domain of the object's content node. A musical span is converted at the tempo
// in force where it begins. The placement is a snapshot taken when the context is bound; whoever
// keeps a context across edits binds it again.
//
// A context may hold a transform (`IContextTransform`): a mapping of its local positions that an
// extension installs through the process-wide provider (`IContextTransformProvider`), asked by
// `bind` for the object, else for the node. With one, every conversion maps a local position
// forward before the start is added and inverse after it was taken off, and spans as the
// difference of two mapped positions from the event's start. The program installs no provider,
// so its contexts hold none and convert as described above.
//
// A context holds a reference on its object (and on its transform); the root, the nodes and the
// track fields are plain pointers, valid while the project holds them. Contexts are made by their
// constructors (the class is not registered), used on the main thread, and take no locks: a reader on another
// thread holds the root's read lock around its use.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/model/time/conversion/ttime.h"

class CmContainer;
class CmIDLinkedList;
class CmLinkedList;
class MDataNode;
class MEvent;
class MEventFilter;
class MEventHandler;
class MRanges;
class MRoot;
class MTrackEvent;

// A mapping of a context's local positions, kept in the context's domain: the context sets it
// whenever the two differ. Reference counted; main thread.
class IContextTransform : public FUnknown {
public:
    // {5C1E8A47-2D93-4F0B-9E61-B37A0C4D82F5}
    static constexpr TUID iid = makeTUID(0x5C1E8A47, 0x2D934F0B, 0x9E61B37A, 0x0C4D82F5);

    virtual const TTimeDomain& getDomain() = 0;
    virtual void setDomain(const TTimeDomain& domain) = 0;
    // A local position mapped, and back.
    virtual double forward(double local) = 0;
    virtual double inverse(double local) = 0;

protected:
    ~IContextTransform() = default;
};

// What a transform answers by interface id when it wants to hear of its context's new start.
class IContextTransformStart : public FUnknown {
public:
    // {A3F07D12-6B4E-4C85-8D2A-1E9C57B3F046}
    static constexpr TUID iid = makeTUID(0xA3F07D12, 0x6B4E4C85, 0x8D2A1E9C, 0x57B3F046);

    virtual void startChanged(const TTime& start) = 0;

protected:
    ~IContextTransformStart() = default;
};

// Makes transforms for the contexts that `bind` places: for an object, else for a node. Each
// answers a transform with a reference for the caller, or null. Reference counted; main thread.
class IContextTransformProvider : public FUnknown {
public:
    // {E8B5419C-0F27-4A6D-B3C8-62D91F7E05AB}
    static constexpr TUID iid = makeTUID(0xE8B5419C, 0x0F274A6D, 0xB3C862D9, 0x1F7E05AB);

    virtual IContextTransform* transformForObject(MEvent* object) = 0;
    virtual IContextTransform* transformForNode(MDataNode* node) = 0;

protected:
    ~IContextTransformProvider() = default;
};

class MContext : public CmObject {
public:
    FOBJECT_TYPE(MContext, CmObject)

    // What findCoverage answers.
    enum Coverage : int32 { kNotCovered = 0, kPartlyCovered = 1, kFullyCovered = 2 };

    // A root context: root = object when it is a project root, seconds, start and end 0 s, no
    // track; then bind (null, object, null). Object may be null.
    explicit MContext(MEvent* object);
    // The same, bound to the given node.
    MContext(MEvent* object, MDataNode* node);
    // A child context: takes the root, the track fields, the domain, start, end and delay of the
    // parent, then bind (parent, object, null).
    MContext(MContext* parent, MEvent* object);
    // Every field; the copy takes its own references on the object and the transform.
    MContext(const MContext& other);
    MContext& operator=(const MContext&) = delete;
    // Releases the transform and the object.
    ~MContext() override;

    CmObject* clone() const override;
    // The same context, or one that shows the same object, or, for two contexts of the same node
    // whose objects are their tracks, when either track is a lane of a lane track.
    bool isEqual(const CmObject* other) const override;

    virtual MRoot* getRoot() const { return root; }
    virtual MDataNode* getDataNode() const { return dataNode; }
    virtual MEvent* getObject() const { return object; }
    // end takes the time converted into the context's domain; answers the new value.
    virtual double setEnd(const TTime& time);
    virtual TTime& getEnd() { return end; }
    // Project seconds of the event's start.
    virtual double getEventStart(MEvent* event) const;
    // The event's length in seconds.
    virtual double getEventLength(MEvent* event) const;
    // Project seconds at which the event's content position 0 lies.
    virtual double getContentOrigin(MEvent* event) const;
    // Hands (part, the two flags) to the track's device link; track links come with the track
    // connections, so nothing happens yet.
    virtual void notifyTrackLink(bool first, bool second);
    // Places the context for object inside parent (either may be null): the object (a reference
    // is taken), its node (node when given, else the object's content node), the domain of that
    // node (start and end converted into it), the track fields and the delay of the chain, and
    // start and end. Always true.
    virtual bool bind(MContext* parent, MEvent* object, MDataNode* node);

    // Plain access.
    const TTimeDomain& getTimeDomain() const { return domain; }
    const TTime& getStart() const { return start; }
    const TTime& getEnd() const { return end; }
    MTrackEvent* getTrack() const { return track; }
    // The nearest track's device link; null until tracks keep connections. The context holds no
    // reference to it: it is valid only while the track keeps that connection, so a context kept
    // longer (a clipboard's, an editor's) must not use it after the track changes its connection.
    FObject* getTrackLink() const { return trackLink; }
    MDataNode* getTrackNode() const { return trackNode; }
    MEvent* getPart() const { return part; }
    // Seconds: the delays of the tracks on the chain.
    double getTrackDelay() const { return trackDelay; }
    // The edit handler of the object; null without an object.
    MEventHandler* getDomainProvider() const;
    // The domain of the event's lengths and offsets in this context, as the object's handler
    // answers it; the context's own domain without an object or handler.
    const TTimeDomain& getEventTimeDomain(MEvent* event) const;

    // A different domain (type or period, or tempo map) converts start and end into it.
    void setTimeDomain(const TTimeDomain& newDomain);
    // start takes the time converted into the context's domain; a transform that listens is told.
    void setStart(const TTime& time);
    // The transform, or null; no reference added.
    IContextTransform* getTransform() const { return transform; }

    // The process-wide provider (a reference is taken; null removes it), and the one installed
    // (no reference added). The shut-down procedure "MContext" releases it. Main thread.
    static void setTransformProvider(IContextTransformProvider* provider);
    static IContextTransformProvider* getTransformProvider();

    // Event positions to project seconds.
    double eventSpanToSeconds(MEvent* event, double span) const;
    double getEventEnd(MEvent* event) const;
    // The offset as seconds counted back from the start.
    double getEventOffset(MEvent* event) const;
    double getEventExtraLength(MEvent* event) const;
    double getEventEndWithExtra(MEvent* event) const;
    // The point x units of the event's domain after its start.
    double eventPositionToSeconds(MEvent* event, double x) const;
    // Content position x, counted from the content origin.
    double contentPositionToSeconds(MEvent* event, double x) const;
    // The point x units of the event's domain before its end, and the span from there to the end.
    double positionBeforeEndToSeconds(MEvent* event, double x) const;
    double spanBeforeEndToSeconds(MEvent* event, double x) const;

    // Event positions to local units.
    double getEventEndLocal(MEvent* event) const;
    // A span of x units of the event's domain beginning at its start, in local units.
    double eventSpanToContextUnits(MEvent* event, double x) const;
    double getEventLengthLocal(MEvent* event) const;

    // Project seconds to units of the event's domain.
    double secondsToEventSpan(MEvent* event, double seconds) const;
    double secondsToEventOffset(MEvent* event, double seconds) const;
    double secondsAfterEndToEventSpan(MEvent* event, double seconds) const;
    double secondsToEventPosition(MEvent* event, double seconds) const;
    double secondsToContentPosition(MEvent* event, double seconds) const;
    double secondsToDistanceFromEnd(MEvent* event, double seconds) const;

    // Local values and times. The local value x lies x units of the domain after start.
    double secondsToLocal(double seconds) const;
    double secondsToLocal(MEvent* event, double seconds) const;
    double localToSeconds(double local) const;
    double localToContextDomain(double local) const;
    double contextDomainToLocal(double value) const;
    // out's value becomes the local value in out's domain; answers it.
    double localToTime(double local, TTime& out) const;
    // out's value becomes the project time absolute less start, both measured in out's domain.
    double toContextTime(const TTime& absolute, TTime& out) const;
    // out takes local plus start (measured in local's domain), converted into out's domain.
    double localTimeToAbsolute(const TTime& local, TTime& out) const;

    // Musical time of the project through the root's tempo and signature maps; 0 without root
    // or map.
    double secondsToTicks(double seconds) const;
    double ticksToSeconds(double ticks) const;
    double ticksToLocal(double ticks) const;
    double localToTicks(double local) const;
    // The 0-based bar that holds the tick position rounded to the nearest tick (halves away from
    // zero).
    int64 ticksToBars(double ticks) const;

    // Editing an event through the context, in project seconds.
    void setEventStartSeconds(MEvent* event, double seconds) const;
    void setEventEndSeconds(MEvent* event, double seconds) const;
    void setEventLengthSeconds(MEvent* event, double seconds) const;
    void setEventOffsetSeconds(MEvent* event, double seconds) const;
    // Shortens the event by seconds (never below 0).
    void trimEventEnd(MEvent* event, double seconds) const;
    // Moves the start by seconds keeping the end and the content in place.
    void trimEventStart(MEvent* event, double seconds) const;
    // Sets the start to seconds keeping the end and the content origin.
    void setEventStartKeepEnd(MEvent* event, double seconds) const;

    // Overlaps, in project seconds.
    double getOverlap(MEvent* a, MEvent* b) const;
    // Not overlapping, with a gap between 0 and tolerance.
    bool isAdjacentWithin(MEvent* a, MEvent* b, double tolerance) const;
    // The next event of the list starts more than tolerance before the event's end, or an earlier
    // one ends more than tolerance after its start.
    bool overlapsNeighbourBy(MEvent* event, double tolerance) const;
    // How far the other events of the event's list cover it: a later event covers when it lies on
    // top or at the same stacking rank, an earlier one only when on top. filter (may be null)
    // chooses the events that count; with ranges the covered spans are collected and 2 answers a
    // cover from start to end, without them 1 answers any cover.
    int32 findCoverage(MEvent* event, MEventFilter* filter, MRanges* ranges) const;

    // The context of the node's primary placement, with one reference; null when the chain breaks
    // (a node without user, a user without holding node).
    static MContext* createForNode(MDataNode* node);
    // Every context in which the node is shown, one per placement; out owns its entries. False
    // for a null node or when none is found.
    static bool collectNodeContexts(MDataNode* node, CmLinkedList& out);
    // Appends to out, with a reference each, those contexts whose data node is the node itself.
    static bool getNodeContexts(MDataNode* node, CmLinkedList& out);

    // Forwarded to the object's handler; false or null without one.
    bool handlesObject(FObject* candidate);
    MEvent* eventForObject(FObject* candidate, double seconds);
    MEvent* createEvent(bool flag);
    // The handler's copy of the events of source into destination, for this context's root, in
    // the given duplicate mode, without marking the copies' sources.
    bool copyEvents(CmContainer* source, CmIDLinkedList* destination, int32 mode);

    // A span of the event's domain from its start, taken back through the transform (unchanged
    // without one).
    double inverseSpan(MEvent* event, double span) const;

private:
    // start's value: the content origin in the context's domain.
    double origin() const { return start.value; }
    // The transform in the context's domain, or null.
    IContextTransform* transformInDomain() const;
    // The local position, and the local span from the event's start, as the transform maps them.
    double forwardLocal(double local) const;
    double forwardSpan(MEvent* event, double span) const;

    MRoot* root = nullptr;
    MEvent* object = nullptr;
    MDataNode* dataNode = nullptr;
    MTrackEvent* track = nullptr;
    FObject* trackLink = nullptr;
    MDataNode* trackNode = nullptr;
    MEvent* part = nullptr;
    TTimeDomain domain;
    TTime start;
    TTime end;
    double trackDelay = 0.0;
    IContextTransform* transform = nullptr;
    // The delay of the chain above the object: a track adds its own to this, so binding the same
    // track again does not count its delay twice.
    double chainDelay = 0.0;
};
