// `MMarkerIdIndex`, the markers of one kind of a marker track by ID, for the first run of a
// renumbering: each of its ID commands asks which marker holds its new ID, and a walk of the
// track per command made renumbering n markers take n^2 steps.
//
// It answers exactly what the track's own search answers (`findPositionMarker` or
// `findCycleMarker`): the first marker of the kind in the node's order that holds the ID. It
// follows the exchanges its commands report; an ID written anywhere else (every write counts in
// `MMarkerEvent::getIdWriteCount`) or a changed marker count makes it index the track again
// before its next answer. Once closed it answers through the track's search. Plain pointers, no
// references; main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <map>
#include <unordered_map>
#include <utility>

class MMarkerEvent;
class MMarkerTrackEvent;

class MMarkerIdIndex {
public:
    // Indexes cycle markers when cycle is set, point markers otherwise.
    MMarkerIdIndex(MMarkerTrackEvent* track, bool cycle);
    MMarkerIdIndex(const MMarkerIdIndex&) = delete;
    MMarkerIdIndex& operator=(const MMarkerIdIndex&) = delete;

    // Whether it answers the holder searches of a command on that track and kind.
    bool serves(const MMarkerTrackEvent* onTrack, bool ofCycleKind) const {
        return onTrack == track && ofCycleKind == cycle;
    }
    // The first marker of the kind in node order whose ID is id, or null.
    MMarkerEvent* findHolder(int32 id);
    // Reports an exchange: writes IDs were stored since the write count stood at writesBefore,
    // all of them on first and second (either may be null). When no other write came between,
    // the two are filed under their new IDs; otherwise the index is rebuilt before its next
    // answer.
    void exchanged(uint64 writesBefore, int32 writes, MMarkerEvent* first, MMarkerEvent* second);
    // From now on every answer comes from the track's search.
    void close() { open = false; }

private:
    void rebuild();
    void refile(MMarkerEvent* marker);

    MMarkerTrackEvent* track;
    bool cycle;
    bool open = true;
    bool stale = true;
    uint64 writesSeen = 0;
    int32 eventsSeen = 0;
    // (ID, position in the node) to marker: the first entry of an ID is the holder.
    std::map<std::pair<int32, int32>, MMarkerEvent*> byId;
    // Each indexed marker's position and the ID it is filed under.
    std::unordered_map<MMarkerEvent*, std::pair<int32, int32>> filed;
};
