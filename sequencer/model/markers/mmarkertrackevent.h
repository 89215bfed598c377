// `MMarkerTrackEvent`, the track that holds a project's markers, and the adoption of a marker
// track from the project's track list.
//
// A marker track takes no track number and does not play (track flags kNoTrackNumber and
// kNotPlayable), counts in seconds and is connected to nothing (a connection of kind 2).
//
// Main thread only.
#pragma once

#include "sequencer/model/project/mtrackevent.h"

class MMarkerTrackEvent : public MTrackEvent {
public:
    CMOBJECT_CLASS(MMarkerTrackEvent, MTrackEvent)

    // The creator's form: the marker flags, no connection, no node.
    MMarkerTrackEvent();
    // A marker track of root with its own content node named name and a connection of kind 2
    // owned by root.
    MMarkerTrackEvent(MRoot* root, const char16* name);
    MMarkerTrackEvent(const MMarkerTrackEvent& other) = default;

    CmObject* clone() const override;

    static constexpr int32 kMarkerTrackFlags = kNoTrackNumber | kNotPlayable;
};

// The event as a marker track, or null.
MMarkerTrackEvent* castToMarkerTrack(MEvent* event);

// The first marker track in the track list (depth-first through the tracks' content), or null.
MMarkerTrackEvent* findFirstMarkerTrack(MDataNode* trackList);

// The marker track a root should keep: current while it sits in a node; otherwise the first
// marker track of the track list, or current when the list has none. No references change.
MMarkerTrackEvent* adoptMarkerTrack(MMarkerTrackEvent* current, MDataNode* trackList);
