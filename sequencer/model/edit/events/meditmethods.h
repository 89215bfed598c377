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
class GAction;
class GViewer;
class MCommandBuilder;
class MContext;
class MDataNode;
class MEvent;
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
    virtual int32 interpretAction(GViewer* viewer, GAction* action, bool checkOnly);
    // Whether container takes the dragged events.
    virtual bool acceptsDraggedEvents(MEvent* container, CmContainer* events, MContext* context);
    // Copies of events into target (events of the kind in source).
    virtual bool copyEvents(CmContainer* source, CmContainer* target, MContext* context);
    // Copies of the events of source that lie in [start, end] (project seconds) into target.
    virtual bool copyRange(CmContainer* source, CmContainer* target, MContext* context, double start,
                           double end, int32 options);
    // The time domain the event measures its times in; null: the context's.
    virtual const TTimeDomain* getTimeDomain(MEvent* event, MContext* context);
    virtual double getEventLengthSeconds(MEvent* event, MContext* context);
    // Adds a mute command for the event (node: its data node) unless it carries the full edit lock
    // (0x4000); true when one was added.
    virtual bool addMuteCommand(MCommandBuilder& builder, MEvent* event, MDataNode* node, bool muted);
    // Adds a command that gives the event a copy of its media.
    virtual bool addMediaCopyCommand(MCommandBuilder& builder, MEvent* event, MDataNode* node);
    // Whether the event's media may be edited.
    virtual bool canEditMedia(MEvent* event);
    // Removes [start, end] (project seconds) of the events of the track in context.
    virtual bool removeRange(MCommandBuilder& builder, MEvent* track, MContext* context, double start,
                             double end);
};
