// `MEventHandler`, the edit strategy of an event family: a stateless object, one static instance
// per family, that contexts, editors, tools and the command builder ask to carry out the edits
// that depend on the kind of event: copying events, placing a dropped object, moving and sizing,
// inserting and cutting time, deleting, cropping, splitting and gluing ranges, pasting. An event
// hands out its family's handler with `MEvent::getHandler`; the base handler here serves `MEvent`
// and every family that replaces none of its operations. Family handlers (audio, folders, tempo
// and signature tracks, markers) derive from it and override what they do differently.
//
// The handler never changes the model directly for an undoable edit: it describes the edit as
// commands added to an `MCommandBuilder`, which performs them as one undoable action.
//
// The range operations share one frame: the events visited are those of the given accessor, or
// else those of the context's data node, in node order, and the walk stops at the first event
// that starts after the range. Times are project seconds through the context. In test mode
// nothing is added to the builder and the answer is true as soon as an event would be affected.
//
// Beside the class: three process-wide editing switches, bound to the preferences at start-up.
//
// Not reference counted; the instances live for the whole process. Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class CmContainer;
class CmIDLinkedList;
class FObject;
class MAccessor;
class MCommandBuilder;
class MContext;
class MEvent;
class MMacroCommand;
class MRange;
class MRoot;
class MTransferTrack;
class TTimeDomain;
class VirtualGroupMap;

class MEventHandler {
public:
    // Flags of moveEventTo.
    enum MoveFlags : int32 {
        kMoveEnd = 0x1,
        kMoveSize = 0x2,
        kMoveAlternative = 0x4,
        kMoveSnapToContent = 0x8,
    };
    // Flags of copyRange.
    enum CopyFlags : int32 {
        // Take events without position lock instead of those that can be sized; the copies keep
        // their position lock.
        kCopyIgnorePositionLock = 0x1,
        kCopyWhollyInside = 0x2,
        // Split at the range borders instead of trimming.
        kCopySplitAtBorders = 0x4,
        // Handed to the new container.
        kCopyContainerFlag = 0x8,
        // The copies remember their source ("CSrc").
        kCopyMarkSources = 0x10,
    };
    // Flags of pasteEvents.
    enum PasteFlags : int32 {
        kPasteInsertTime = 0x1,
        kPasteSelect = 0x10,
        kPasteKeepOverlaps = 0x80,
        kPasteContainer = 0x800,
    };
    // Two positions closer than this (seconds) count as the same in the range operations.
    static constexpr double kSamePosition = 0.00001;
    // A trim closer than this (seconds) to an edge of the event does nothing.
    static constexpr double kTrimMargin = 0.0001;

    MEventHandler() = default;
    MEventHandler(const MEventHandler&) = delete;
    MEventHandler& operator=(const MEventHandler&) = delete;
    virtual ~MEventHandler();

    // Whether this family takes the object (a dropped or pasted one) as its own: false.
    virtual bool handlesObject(FObject* object, MContext* context);
    // Called for each event before a paste inserts it: true (go on).
    virtual bool prepareInsert(MContext* context, MEvent* event);
    // The domain in which the lengths, offsets and inner positions of event are measured inside
    // context: the domain of the event's own content node when it has one, else the context's.
    virtual const TTimeDomain& getEventTimeDomain(MContext* context, MEvent* event);
    // The object as an event placed at seconds (project seconds): an event is moved there
    // through the context (when one is given) and returned as it is; any other object gives null.
    virtual MEvent* eventForObject(MContext* context, FObject* object, double seconds);
    // Duplicates every event of source, in order, onto the end of destination. Mode 1 copies
    // content deeply, mode 2 deeply only for content shared by several events, any other mode
    // shallowly. A copy whose root differs from the given root (when one is given) is moved to
    // it; with markSource the copy remembers its source event ("CSrc", not owned). When one
    // duplicate fails, the destination becomes owning, is emptied (the copies made so far are
    // released) and the answer is false.
    virtual bool copyEvents(MRoot* root, CmContainer* source, CmIDLinkedList* destination, int32 mode,
                            bool markSource);
    // A new event of the family for the context: null.
    virtual MEvent* createEvent(MContext* context, bool flag);
    // A code for an action the family handles; 0: not handled.
    virtual int32 interpretAction(MContext* context, FObject* action, bool flag);
    // Removes the event from the context's data node through the builder.
    virtual void removeEvent(MCommandBuilder* builder, MContext* context, MEvent* event);
    // A mute command for the event; false under the full edit lock.
    virtual bool muteEvent(MCommandBuilder* builder, MContext* context, MEvent* event, bool muted);
    // Drops an object onto an event: false.
    virtual bool dropObject(MContext* context, MEvent* event, FObject* object);
    // Hook for families that move events their own way: false.
    virtual bool moveEventAlternative(MEvent* event, MContext* context, MMacroCommand* macro, double seconds,
                                      bool fromStart);
    // Moves (or with kMoveSize sizes) the start or (kMoveEnd) the end of the event to seconds;
    // false when the edge is already there.
    virtual bool moveEventTo(int32 flags, MEvent* event, MContext* context, MCommandBuilder* builder,
                             double seconds);

    // The range operations. extra: the object that travels with a range operation (the bar range
    // of a tempo or signature edit), null for plain events.
    //
    // Inserts the range's length at its start: an event containing the start is split there and
    // its right piece moves behind the inserted time; every later event moves by the length
    // (with inMusicalUnits in a musical context domain by the musical length of the range, so it
    // keeps its bar position). False for an empty range, or, with nothing more added, at a fully
    // locked straddling event or a position-locked later event.
    virtual bool insertTime(MCommandBuilder* builder, MContext* context, const MRange& range, bool testOnly,
                            bool inMusicalUnits, MAccessor* accessor = nullptr, FObject* extra = nullptr);
    // Removes [start, start + length] and closes the gap: later events move back by the length.
    virtual bool cutTime(MCommandBuilder* builder, MContext* context, double start, double length,
                         bool testOnly, bool keepLocal, MAccessor* accessor = nullptr,
                         FObject* extra = nullptr);
    // Deletes what lies in [start, start + length], leaving the gap; events reaching into the
    // range keep their outside pieces. With positionLockOnly only events without position lock
    // are touched, else those that can move.
    virtual bool deleteRange(MCommandBuilder* builder, MContext* context, double start, double length,
                             bool testOnly, MAccessor* accessor = nullptr, bool positionLockOnly = false);
    // Sizes the events overlapping [start, start + length] to the range.
    virtual bool cropRange(MCommandBuilder* builder, MContext* context, double start, double length,
                           bool testOnly, MAccessor* accessor = nullptr);
    // Moves the event's start (fromStart) or end to seconds, within its size limits. False when
    // it cannot be trimmed, when seconds is not inside the event or within kTrimMargin of an edge,
    // and when the context's object is edit-locked.
    virtual bool trimToPosition(MCommandBuilder* builder, bool fromStart, MEvent* event, MContext* context,
                                double seconds, bool testOnly);
    // Splits the events at start and at start + length (length 0: once at start).
    virtual bool splitRange(MCommandBuilder* builder, MContext* context, double start, double length,
                            bool testOnly, bool selectedOnly, MAccessor* accessor = nullptr);
    // Glues the listed events of the context's data node (a container pointing at them, such as a
    // selection) pairwise in list order into one, which replaces the events it took in; the
    // glue stops at the first pair that does not join, and the later events stay. False with
    // fewer than two events, when nothing glues, or when the context's object is edit-locked.
    virtual bool glueEvents(MCommandBuilder* builder, CmContainer* events, MContext* context,
                            bool resetVertical);

    virtual FObject* createTransposeOperation(MEvent* event, FObject* object, int32 semitones);
    virtual bool setRootKey(MCommandBuilder* builder, MEvent* event, FObject* object, int16 key);
    virtual void assignObject(MEvent* event, FObject* object);
    // False under the full edit lock, else whether the event has a length.
    virtual bool canSplit(MEvent* event);
    virtual bool checkHook();
    virtual void notifyHook();

    // Copies the events of the context's data node that overlap [start, start + length] into a
    // new transfer container, cut to the range and moved so that the range starts at 0; null
    // when nothing was copied. The caller owns the container.
    virtual MTransferTrack* copyRange(MContext* context, double start, double length, int32 flags, int32 mode,
                                      VirtualGroupMap* groups);
    // Pastes source (an event, or with kPasteContainer a transfer container or event list) into
    // the context's data node at the range start, through the builder.
    virtual bool pasteEvents(MCommandBuilder* builder, MContext* context, FObject* source,
                             const MRange& range, int32 flags, int32 mode, VirtualGroupMap* groups);
    // After copies were made: families reconnect copies with each other. Nothing.
    virtual void relinkCopies(CmIDLinkedList* copies);
    // Gives the event a copy of its content node through the builder; false without one.
    virtual bool copyContent(MCommandBuilder* builder, MContext* context, MEvent* event);
    virtual bool canOpenContent(MEvent* event);
    virtual bool ownsEventClass(FObject* object);
    // The delete-overlaps switch.
    virtual bool deleteOverlaps();
    // True when the info line and the tools must leave the event's times alone: false.
    virtual bool blocksTimeEdits(bool flag);
    virtual double getEventLength(MContext* context, MEvent* event);
    virtual bool selectsEvent(MEvent* container, MEvent* event, MContext* context);

    // The handler of every family that has none of its own.
    static MEventHandler* getBaseHandler();
};

// The overrides of a family handler that answers the time edits, inserting and cutting time, in
// its own way (the tempo and signature tracks, whose events carry the time map).
#define MEVENTHANDLER_DECLARE_TIME_EDITS                                                                     \
    bool insertTime(MCommandBuilder* builder, MContext* context, const MRange& range, bool testOnly,         \
                    bool inMusicalUnits, MAccessor* accessor = nullptr, FObject* extra = nullptr) override;  \
    bool cutTime(MCommandBuilder* builder, MContext* context, double start, double length, bool testOnly,    \
                 bool keepLocal, MAccessor* accessor = nullptr, FObject* extra = nullptr) override;

// The overrides of a family handler that copies a range into a transfer track and pastes one in
// its own way.
#define MEVENTHANDLER_DECLARE_RANGE_TRANSFER                                                                 \
    MTransferTrack* copyRange(MContext* context, double start, double length, int32 flags, int32 mode,       \
                              VirtualGroupMap* groups) override;                                             \
    bool pasteEvents(MCommandBuilder* builder, MContext* context, FObject* source, const MRange& range,      \
                     int32 flags, int32 mode, VirtualGroupMap* groups) override;

// Starting at the context's object, asks the handler of the object and of each enclosing track
// whether it selects the event; true at the first yes.
bool isImplicitlySelected(MEvent* event, MContext* context);
// The context has an object and it is a track.
bool isContextObjectTrack(MContext* context);
// The event is a part whose content node is shared by more than one event and whose domain type
// differs from that of the context object's content node.
bool isSharedPartInOtherDomain(MEvent* event, MContext* context);

// The process-wide editing switches. Each is reached through a pointer to the preference's flag
// byte, bound at start-up (null withdraws it); unbound, a switch reads false and writing it does
// nothing. "Automation follows Events" is the edit context's option of the same name.
enum class EditSwitch : int32 {
    kAutomationFollowsEvents = 0,
    kDeleteOverlaps = 1,
    kPartNameToTrack = 2,
};
void bindEditSwitch(EditSwitch which, uint8* flag);
bool getEditSwitch(EditSwitch which);
void setEditSwitch(EditSwitch which, bool on);
