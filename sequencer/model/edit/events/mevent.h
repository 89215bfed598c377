// `MEvent`, the base of every object on the project's time line (audio events, parts, tracks,
// markers, tempo and signature events, the project root), and `castToMEvent`.
//
// An event has a start, a length and an offset in the units of the node that holds it (each
// subclass stores what it has), a word of state flags, a list of additional attributes keyed by
// 32-bit ids, the data node that holds its own content (container events) and the node that holds
// the event itself (its parent node). The links between an event, its parent node, its content
// node and that node's users are kept by the node's bookkeeping (mdatanode.h): the event only
// answers what the node set. Events are chained into the node's list through their `CmIDLink`.
//
// Views and controllers reach every event through its `IEventObject` part (meventobject.h),
// answered by `queryInterface`. The additional attributes (meventattributes.h) hold the colour,
// the notepad, the cached controller, the track list's hidden and excluded marks and whatever
// other subsystems hang on an event.
//
// Reference counted like every `FObject`. Everything here runs on the main (UI) thread; nothing
// locks.
#pragma once

#include "sequencer/base/containers/cmidlinkedlist.h"
#include "sequencer/model/edit/events/meventobject.h"

class CmContainer;
class CmOrderedArray;
class FIntIDAttribute;
class FMessage;
class MAccessor;
class MContext;
class MDataNode;
class MEventFilter;
class MEditMethods;
class MEventHandler;
class MMacroCommand;
class MRoot;
class TTimeDomain;
class UTextEditorBuffer;
template <class T> class TArray;

class MEvent : public CmIDLink {
public:
    FOBJECT_TYPE(MEvent, CmIDLink)
    const MetaClass* getMetaClass() const override;
    static MetaClass metaClass;

    // The flags word.
    enum Flags : uint32 {
        kSelected = 0x1,
        kMuted = 0x2,
        kRecording = 0x4,
        // Edit-lock value 1: range operations leave the event in place.
        kPositionLock = 0x8,
        kNotMovable = 0x10,
        kNotSizable = 0x20,
        // Edit-lock value 2: trimming skips the event.
        kSizeLock = 0x40,
        kNotTrimmable = 0x80,
        kStateSixOff = 0x100,
        kVirtualGroupMember = 0x400,
        kRememberedMute = 0x800,
        // The lane that plays among a track's lanes.
        kActive = 0x1000,
        // Shuffle editing leaves the event and its neighbours where they are.
        kNoShuffle = 0x2000,
        // Edit-lock value 4.
        kFullEditLock = 0x4000,

        kEditLockMask = kPositionLock | kSizeLock | kFullEditLock,
        // Selection, recording and group membership are never stored...
        kStorableFlags = 0x7BFA,
        // ...and never copied.
        kNotCopiedFlags = kSelected | kRecording | kVirtualGroupMember,
    };

    // How overlapping events of one kind are stacked (`getStackingKind`).
    enum StackingKind : int32 {
        kStackByPriority = 0,
        kStackByVertical = 1,
        kStackByStart = 2,
    };

    // Links cleared, no attribute list, flags 0, no parent node.
    MEvent();
    // Copies the attribute list and the flags without selection, recording and group membership.
    // The copy is in no list and has no parent node.
    MEvent(const MEvent& other);
    MEvent& operator=(const MEvent&) = delete;
    ~MEvent() override;

    // Start order: -1 when this start is less than the other event's, 1 when greater, 0 when
    // equal, when either start is not a number, or when other is no event.
    // Each event class makes its own copies.
    CmObject* clone() const override = 0;
    int32 compare(const CmObject* other) const override;
    // `IEventObject::iid` and its alternate id answer the event's interface part; other ids go
    // to `FObject`.
    tresult queryInterface(const TUID& iid, void** obj) override;
    // The binary form: flags, start, length and offset, the data node reference, then the
    // additional attributes that are stored (the count first).
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    // The data node under "Node" (an object the tree does not own), and back: a tree without an
    // "Node" that is a data node leaves the event without data node.
    virtual bool storeNode(FAttributes& attributes);
    virtual bool restoreNode(FAttributes& attributes);

    // The event's interface part, without a reference (`queryInterface` adds one).
    IEventObject* getEventObject() { return &eventObject; }

    // Flags.
    uint32 getFlags() const { return flags; }
    void setFlags(uint32 value) { flags = value; }
    void setFlag(uint32 mask, bool on) { flags = on ? (flags | mask) : (flags & ~mask); }
    bool isSelected() const { return (flags & kSelected) != 0; }
    bool isRecording() const { return (flags & kRecording) != 0; }
    bool isActive() const { return (flags & kActive) != 0; }
    // The three-bit edit lock: position lock 1, size lock 2, full lock 4.
    int32 getEditLock() const;
    void setMovable(bool on) { setFlag(kNotMovable, !on); }
    void setSizable(bool on) { setFlag(kNotSizable, !on); }
    void setTrimmable(bool on) { setFlag(kNotTrimmable, !on); }
    void setStateSixAllowed(bool on) { setFlag(kStateSixOff, !on); }
    // Keeps the mute state aside and applies it again.
    void rememberMute() { setFlag(kRememberedMute, (flags & kMuted) != 0); }
    void restoreMute() { setMuted((flags & kRememberedMute) != 0); }
    // canEdit, not size locked, not a point event and trimmable.
    bool canTrim() const;

    // The root of the data node, null without data node.
    MRoot* getRoot() const;
    // True when the event has a data node and is not a point event.
    bool hasContentNode() const;

    // Searches this event and its content tree (the events of its data node, and theirs):
    // depth-first, or level by level. The event itself is tested first.
    MEvent* findEvent(MEventFilter& filter, bool depthFirst);
    // Appends every match to list (no references: the tree holds them); true when the list is not
    // empty afterwards.
    bool collectEvents(MEventFilter& filter, TArray<MEvent*>& list, bool depthFirst);
    // Inserts event (the caller keeps its reference) into the data node as one undoable edit,
    // titled title, through the history of the node's root. False without data node or event, or
    // when the edit could not be made.
    bool insertSubEvent(MEvent* event, const char16* title);

    // The picking order of overlapping events: whether a is drawn on top of b.
    static bool isEventAbove(const MEvent* a, const MEvent* b);

    // The additional attribute list, null until the first entry is set.
    CmOrderedArray* getAttributeList() const { return attributes; }
    // The stored entries of the attribute list alone, as the binary form writes them (the count
    // first), and back; the count read is bounded by what the stream holds.
    bool saveAttributeList(CmArchive& archive);
    bool loadAttributeList(CmArchive& archive);
    // Typed setters of the list (options as the creation flags of `FAttributeValue`); the list is
    // made on first use.
    bool setAttributeInt(int32 id, int64 value, int32 options = 0);
    bool setAttributeFloat(int32 id, double value, int32 options = 0);
    // Texts are copied in their own width; the caller keeps its buffer.
    bool setAttributeString8(int32 id, const char8* text, int32 options = 0);
    bool setAttributeString16(int32 id, const char16* text, int32 options = 0);
    // kind `EventAttributes::kOwnedObject` takes over the caller's reference,
    // `kSharedObject` takes one of its own, any other kind holds the object weakly. A null
    // object removes the entry with the id and adds nothing.
    bool setAttributeObjectByKind(int32 id, CmObject* object, int32 kind, int32 options = 0);
    // An interface value; ownership as `setAttributeObjectByKind`'s kind. Null removes the entry.
    bool setAttributeInterface(int32 id, FUnknown* unknown, int32 kind, int32 options = 0);
    FIntIDAttribute* findAttribute(int32 id) const;
    bool removeAttribute(int32 id);

    // The cached event controller (an object whose class chain holds "MEventController") with a
    // reference for the caller: the one under "Ctrl", else one made by the component registry
    // for the category "EventController" and this event's class chain, then cached. Null when
    // no controller class is registered for the event's classes.
    CmObject* getEventController();
    // Without a reference; null when none is cached or "Ctrl" holds something else.
    CmObject* getCachedEventController() const;
    void forgetEventController();

    // The notepad under "NPad"; with create a new one is made when there is none.
    UTextEditorBuffer* getNotepad(bool create);
    void removeNotepad();

    // A colour value or a colour index, never both: setting one removes the other.
    bool getColor(int32* out) const;
    bool hasColor() const;
    void setColor(int32 value);
    void removeColor();
    bool getColorIndex(int32* out) const;
    bool hasColorIndex() const;
    void setColorIndex(int32 index);
    void removeColorIndex();

    // Hidden from the project window's track list (never stored).
    void setHidden(bool on);
    bool isHidden() const;
    // Left out of the track list as well (stored, not deep-copied).
    void setListExcluded(bool on);
    bool isListExcluded() const;

    // Copying. mode 0: clone; 1: clone when the event has no data node, else null; 2: as 1, and a
    // copy gets this event's data node; other modes null.
    virtual MEvent* duplicate(int32 mode);

    // Times in the units of the parent node's time domain.
    virtual void setStart(double start) = 0;
    virtual double getStart() const = 0;
    virtual void setLength(double length) = 0;
    virtual double getLength() const = 0;
    virtual void setOffset(double offset);
    virtual double getOffset() const;
    // Relative to the start.
    virtual double getSnapPoint() const;
    virtual void setSnapPoint(double point);
    virtual double getSnapOffset() const;
    virtual void setSnapOffset(double offset);
    virtual FObject* getExtensionObject() const;

    // The event joins or leaves a live project; the base tells its data node's contexts.
    virtual bool activate();
    virtual bool deactivate();

    virtual void setSelected(bool on);
    virtual void setRecording(bool on);
    virtual void setMuted(bool on);
    virtual bool isAudible() const;
    // False while recording; true otherwise.
    virtual bool canEdit() const;
    virtual void setActive(bool on);
    virtual void setVertical(int32 vertical);
    virtual void setPriority(int32 priority);
    virtual int32 getStackingKind() const = 0;
    virtual double getExtraLength() const;
    virtual void setExtraLength(double length);
    // The data node's name; without data node nothing is set and the name is null.
    virtual void setName(const char16* name);
    virtual const char16* getName() const;
    virtual bool canMove() const;
    virtual bool canSize() const;
    virtual bool hasEditableContent() const;
    virtual bool bypassesFilters() const;
    virtual bool isEditLocked() const;
    // Hands message to every event of the content node, each with a context of this event inside
    // context; each sub-event passes it on to its own content the same way. A content node the
    // message is already passing through (a loop of holders) is not entered again.
    virtual void handleEventMessage(FMessage* message, MContext* context);
    // Passes the root to the data node and to every extra node.
    virtual void setRoot(MRoot* root);
    // The parent node's instance count, 0 without parent node.
    virtual uint32 getInstanceCount() const;
    // Tells the data node that its instances changed; false without data node.
    virtual bool refresh();
    // The nearest neighbour in the list whose exact class is this event's, or null.
    virtual MEvent* previousOfSameClass() const;
    virtual MEvent* nextOfSameClass() const;
    // Limits of the length in seconds.
    virtual void getLengthLimits(MContext* context, double* min, double* max) const;
    // Where the start and the end may go when the event is sized, in seconds through the context
    // (mode: the sizing kind): the start from 0 to just before the end, the end from just after
    // the start to kMaxSizeEnd. False refuses the sizing.
    virtual bool getSizeLimits(MContext* context, int32 mode, double* minStart, double* maxStart,
                               double* minEnd, double* maxEnd) const;
    // Container events keep the node (adding a reference); the base stores nothing.
    virtual bool setDataNode(MDataNode* node);
    virtual MDataNode* getDataNode() const;
    // The data node's accessor of that mode (0 read, 1 write, 2 unlocked), null without data node.
    virtual MAccessor* newAccessor(int32 mode);
    // The data node's time domain, the seconds domain without data node.
    virtual const TTimeDomain& getTimeDomain() const;
    // Passes the domain to the data node and to every extra node.
    virtual void setTimeDomain(const TTimeDomain& domain);
    // Set and cleared only by the node that holds the event.
    virtual MDataNode* getParentNode() const;
    virtual void setParentNode(MDataNode* node);
    // Cuts the event at seconds (in the context) into pieces with one reference each; the event
    // itself stays unchanged. Here two copies meeting at seconds; a kind may give only one piece
    // (the other null). False, with both null, when seconds is not inside the event.
    virtual bool split(MContext* context, double seconds, MEvent** left, MEvent** right);
    // Moves the start later (keeping the end and the content in place) or the end earlier by
    // seconds; kinds with edge-bound state (fades) keep it in step.
    virtual void trimStart(MContext* context, double seconds);
    virtual void trimEnd(MContext* context, double seconds);
    // The joined event with one reference, null when the events do not glue.
    virtual MEvent* glue(MContext* context, MEvent* next);
    // Moves the event's content (its data node, the nodes below it and its extra node) into
    // domain: the commands that do it go into sink, none is run here. Positions and spans keep
    // their project seconds. context places the event; visited collects the nodes converted so
    // far (each is converted once). True without data node or when the node is in domain already;
    // false when a shared part's instances lie in different nodes.
    virtual bool changeTimeDomain(MContext* context, MMacroCommand* sink, const TTimeDomain& domain,
                                  CmContainer* visited);
    // Moves seconds to a content boundary; false when the event has none.
    virtual bool snapToContent(MContext* context, double* seconds);
    virtual bool getOffsetLimits(MContext* context, double* min, double* max) const;
    // The edit handler of the event's family; the base handler here.
    virtual MEventHandler* getHandler() const;
    // The table of edit methods of the event's kind; the base table (offering nothing) here.
    virtual MEditMethods* getEditMethods() const;
    virtual bool isTrack() const;
    virtual bool isPart() const;
    // A kind name of the event's own family (compared without regard to case), asked before the
    // base kinds of the event object interface; false here.
    virtual bool hasKindName(const char8* kind) const;
    // True: a player collects the content instead of the event as one item.
    virtual bool playsThroughContent() const;
    // True for events without a length of their own (markers, signatures).
    virtual bool isPointEvent() const;
    virtual bool isReadOnly() const;
    // True for an event whose class takes no part in the project's event IDs; false here.
    virtual bool isExcludedFromEventIDs() const { return false; }
    virtual bool isContainerEvent() const;
    virtual bool canPlayFromInside(bool fromInside) const;
    virtual bool isLinkedTo(MEvent* other) const;
    // The flags that are stored.
    virtual uint16 getStorableFlags() const;
    virtual int16 getTranspose() const;
    // -1: none.
    virtual int16 getRootKey() const;
    virtual bool isTransposeLocked() const;
    virtual bool getOriginalTempo(double* tempo) const;
    // The data node's event count, 0 without data node.
    virtual int32 countContentEvents() const;
    virtual MDataNode* getExtraNode(int32 index) const;
    virtual int32 countExtraNodes() const;

    // What views read of an event: the mute flag, the layer priority and the vertical position
    // (0 unless a subclass keeps them).
    virtual bool isMuted() const;
    virtual int32 getPriority() const;
    virtual int32 getVertical() const;

    // The upper length limit: thirty days.
    static constexpr double kMaxLength = 2592000.0;
    // The latest end sizing gives an event (one hundred days), and the least length it leaves.
    static constexpr double kMaxSizeEnd = 8640000.0;
    static constexpr double kMinSizeLength = 0.0001;

    // The keys of an event's attribute form: its storable flags, start, length, offset and data
    // node.
    static constexpr const char8* kFlagsKey = "Flags";
    static constexpr const char8* kStartKey = "Start";
    static constexpr const char8* kLengthKey = "Length";
    static constexpr const char8* kOffsetKey = "Offset";
    static constexpr const char8* kNodeKey = "Node";

protected:
    // The additional attribute list member, for kinds that store it in a form of their own.
    CmOrderedArray** getAttributeListMember() { return &attributes; }

private:
    // Before the "Ctrl" entry is removed or replaced: the cached controller, which holds this
    // event without a reference while cached, holds it again.
    void uncacheEventController(int32 id);

    // The flags of the stored forms: those of getStorableFlags, as 16 bits.
    uint32 storedFlags() const;

    // The integer under id, when there is one.
    bool getAttributeInt(int32 id, int64& out) const;
    // Adds to sink the commands that move the events of node from the placement of before into
    // that of after (the same placement in the new domain), the domain change of node last;
    // events with content of their own convert theirs. False when one of them fails.
    static bool convertNodeDomain(MDataNode* node, MContext* before, MContext* after, MMacroCommand* sink,
                                  const TTimeDomain& domain, CmContainer* visited);

    CmOrderedArray* attributes = nullptr;
    uint32 flags = 0;
    MDataNode* parentNode = nullptr;
    MEventObject eventObject{*this};
};

// object as an event when its class chain holds "MEvent", else null (also for null).
MEvent* castToMEvent(FObject* object);
