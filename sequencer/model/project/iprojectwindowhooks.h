// The hooks through which the model reaches a project's window, which lies above the model: the
// track-list collection (the entries of the project window's track list), the track-limit
// checker and the track-list view. The project window registers them for its root when it opens
// and removes them before it closes; until then the model finds none and skips what they do.
// Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class MRoot;
class MTrackEvent;

// One entry of a project window's track list; only the collection knows what it is.
class TrackListEntry;

class ITrackListCollection {
public:
    virtual ~ITrackListCollection() = default;

    // The entry that shows track, or null.
    virtual TrackListEntry* findEntry(MTrackEvent* track) = 0;
    // Selects or deselects an entry; the collection selects the entry's track in turn.
    virtual void selectEntry(TrackListEntry* entry, bool selected) = 0;
    // The entries of track show its record state anew.
    virtual void updateRecordState(MTrackEvent* track) = 0;
    // Deferred selection synchronisation between the project and its mixer, in either direction.
    virtual void requestProjectToMixerSync() = 0;
    virtual void requestMixerToProjectSync() = 0;
    // The entries in list order; an entry may stand for no track (null).
    virtual int32 countEntries() = 0;
    virtual TrackListEntry* getEntry(int32 index) = 0;
    // -1 for an entry that is not in the list.
    virtual int32 indexOfEntry(TrackListEntry* entry) = 0;
    virtual MTrackEvent* getEntryTrack(TrackListEntry* entry) = 0;
};

// Limits the tracks of each kind a project may hold.
class ITrackLimitChecker {
public:
    virtual ~ITrackLimitChecker() = default;
    // Whether one more track of track's kind is allowed.
    virtual bool accepts(MTrackEvent* track) = 0;
    // Counts track (and what it holds) against the limits.
    virtual void count(MTrackEvent* track) = 0;
};

// The track list shown in a project window.
class ITrackListView {
public:
    virtual ~ITrackListView() = default;
    // Asks for a deferred refresh; a request while one is pending changes nothing.
    virtual void requestRefresh() = 0;
};

// Makes a track-limit checker for the tracks below owner (the caller deletes it).
using TrackLimitCheckerFactory = ITrackLimitChecker* (*)(MRoot* owner);

namespace ProjectWindowHooks {

// Registers (null removes) the collection or view of root; the registrant keeps the object alive
// while it is registered and removes it before root or the object goes.
void setTrackListCollection(MRoot* root, ITrackListCollection* collection);
ITrackListCollection* getTrackListCollection(MRoot* root);
void setTrackListView(MRoot* root, ITrackListView* view);
ITrackListView* getTrackListView(MRoot* root);
// Removes everything registered for root. A root calls it as it goes, so that a later root made at
// the same address finds nothing of an earlier one.
void forgetRoot(MRoot* root);

// The process-wide factory of track-limit checkers (null: no limits).
void setTrackLimitCheckerFactory(TrackLimitCheckerFactory factory);
// A new checker for owner, or null without a factory.
ITrackLimitChecker* makeTrackLimitChecker(MRoot* owner);

} // namespace ProjectWindowHooks
