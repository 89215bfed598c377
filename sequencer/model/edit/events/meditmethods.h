// `MEditMethods`, the table of edit operations that an event kind offers to viewers and to the
// edit code: whether it takes dragged events, copies of events and of time ranges, its time
// domain, mute and media commands, and the interpretation of the user's actions. One static
// object serves every event of a kind (`MEvent::getEditMethods`); the base serves the kinds that
// offer nothing and answers false or 0 everywhere but where a comment says otherwise. Event kinds
// with edit functions of their own (audio events: `MAudioEditMethods`) derive from it.
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class CmContainer;
class FObject;
class GAction;
class IEditViewer;
class MCommandBuilder;
class MContext;
class MDataNode;
class MCommand;
class MEvent;
class MRoot;
class TTimeDomain;

class MEditMethods {
public:
    // The answers of `interpretAction`.
    enum ActionResult : int32 {
        kNotMine = 0,      // not an action of these methods: the viewer asks others
        kInterpreted = 1,  // done (in a check: available)
        kNotPossible = -1, // shown disabled; the viewer looks no further
        kTakenNothingDone = 5,
    };
    // `copyRange` option: events are split at the range's edges instead of trimmed.
    static constexpr int32 kCopyRangeSplit = 0x4;

    MEditMethods() = default;
    MEditMethods(const MEditMethods&) = delete;
    MEditMethods& operator=(const MEditMethods&) = delete;
    virtual ~MEditMethods() = default;

    // The methods of the kinds that offer nothing of their own.
    static MEditMethods& getDefault();

    // Runs (or, with checkOnly, tests) the action on the viewer's events.
    virtual int32 interpretAction(IEditViewer* viewer, GAction* action, bool checkOnly);
    // Whether container takes the dragged events.
    virtual bool acceptsDraggedEvents(MEvent* container, CmContainer* events, MContext* context);
    // Whether object may be dropped onto target (flags: the drop's).
    virtual bool acceptsObject(FObject* object, FObject* target, int32 flags);
    // The time domain the event measures its times in: the context's for the event; null
    // without context.
    virtual const TTimeDomain* getEditTimeDomain(MContext* context, MEvent* event);
    // A new event (one reference) for a dropped object at position (project seconds), or null.
    virtual MEvent* createEventForObject(MContext* context, FObject* object, double position);
    // Copies of the events of source (each event's clone, in order) appended to target, for a
    // project (targetRoot, null: the source's) and a copy kind. An owning or sharing target holds
    // the copies; from one that does not own its entries the caller takes them over. False when
    // an event gives no copy (target then holds the copies made so far).
    virtual bool copyEvents(MRoot* targetRoot, CmContainer* source, CmContainer* target, int32 kind,
                            int32 flag);
    // The command (one reference) that transposes the event by semitones, or null.
    virtual MCommand* createTransposeCommand(MEvent* event, MDataNode* node, int32 semitones);
    // Copies of the context's events in [start, start + length] (project seconds) into target
    // (held as copyEvents holds them); option kCopyRangeSplit cuts copies at the edges by the
    // events' own split, else they are trimmed. value is not read. False when nothing lies in
    // the range.
    virtual bool copyRange(MContext* context, double start, double length, int32 options, int32 value,
                           CmContainer* target);
    // The event's length in project seconds, within a set of events being edited together.
    virtual double getEffectiveLength(MContext* context, MEvent* event, CmContainer* events);
    // Adds a mute command for the event (node: the context's data node) unless it carries the
    // full edit lock (0x4000); true when one was added.
    virtual bool addMuteCommand(MCommandBuilder& builder, MContext* context, MEvent* event, bool muted);
    // Replaces the event's media by a dropped object.
    virtual bool replaceAudioByDrop(MContext* context, MEvent* target, FObject* object);
    // Adds a command that sets the root key of the event's media.
    virtual bool addRootKeyCommand(MCommandBuilder& builder, MEvent* event, FObject* unused, int16 key);
    // Gives the track a colour taken from a media object.
    virtual void setTrackColorFromClip(MEvent* track, FObject* object);
    // Links the crossfades of copied events among themselves.
    virtual void relinkCopiedCrossfades(CmContainer* events);
    // Gives the event a copy of its media of its own: an MSetNodeCommand with the copy (node: the
    // context's data node). False without media.
    virtual bool makeClipUnique(MCommandBuilder& builder, MContext* context, MEvent* event);
    // Whether the event's media may be edited: the event's own edit test, media present and the
    // full edit lock clear (a and b are passed to the event's test).
    virtual bool canEditMedia(MEvent* event, int32 a, int32 b);
    // Whether these methods serve the event.
    virtual bool handlesEvent(MEvent* event);
    // Removes [start, end] (project seconds) of the events of the track in context.
    virtual bool removeRange(MCommandBuilder& builder, MEvent* track, MContext* context, double start,
                             double end);
};
