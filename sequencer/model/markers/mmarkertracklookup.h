// Finding, numbering, naming, creating and re-activating the marker tracks of a project.
//
// A project keeps one current marker track (`MRoot::getMarkerTrack`): the one the transport's
// marker functions use and the project saves as its marker track. Further marker tracks may stand
// in the track list, and the current one may be hidden: held by the root without standing in the
// track list. A marker track's number is its position among the marker tracks of the track list
// in walk order (from the top, descending into folder tracks but never into a marker track).
//
// Free functions over the root; they hold no state. Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class MMarkerTrackEvent;
class MRoot;
class String;
template <class T> class TLinkedList;

// The name a nameless marker track shows, filled with its number plus 1 (translated).
inline constexpr const char16* kMarkerTrackNumberFormat = u"No. %d";
// The alert shown when the edition allows no further marker track (translated).
inline constexpr const char16* kMarkerTrackLimitText =
    u"The maximum number of marker tracks supported by the application has been reached.";

// Appends every marker track of the root's track list to list, in walk order. The list holds
// plain pointers: no reference is added.
void collectMarkerTracks(MRoot* root, TLinkedList<MMarkerTrackEvent*>& list);
// The marker track with that 0-based number, or null when there are not that many.
MMarkerTrackEvent* getMarkerTrackAt(MRoot* root, int32 index);
// The track's 0-based number among the marker tracks of its own project; 0 for a track outside
// the track list (a hidden one) or without a project.
int32 getMarkerTrackIndex(MMarkerTrackEvent* track);
// The track's name; a nameless track shows kMarkerTrackNumberFormat with its number plus 1.
void getMarkerTrackDisplayName(MMarkerTrackEvent* track, String& out);

// Whether the edition allows the root one more marker track, counting the tracks it holds against
// the track-limit checker (no checker: no limit). When it does not and alertOnLimit is set, the
// user is told (kMarkerTrackLimitText).
bool mayAddMarkerTrack(MRoot* root, bool alertOnLimit);

// A marker track for the root with one reference for the caller, or null:
// - when no marker track stands in the track list and the root has a current one, that (hidden)
//   track, with existing set to true;
// - otherwise, when the edition allows one more (mayAddMarkerTrack), a new track named "Marker"
//   (translated), which becomes the root's current marker track; existing is false;
// - null when the limit refuses (the alert only with alertOnLimit), also false.
// The track's connection is given the root, and a track without markers takes the project's time
// domain for new tracks.
MMarkerTrackEvent* getOrCreateMarkerTrack(MRoot* root, bool& existing, bool alertOnLimit);

// When the root's current marker track has left the track list (it lies in no node), the first
// other marker track of the list becomes current; with no other one nothing changes. The root's
// update pass calls it after structural changes.
void ensureCurrentMarkerTrack(MRoot* root);
