/*
 * Keeps two mirrored maps of one kind of marker: one sorted by ID and position for lookups, one
 * keyed by marker so that its entry can be found when the ID changes. A lookup first compares the
 * remembered write and event counts with the current ones and rebuilds both maps on a mismatch. A
 * reported exchange refiles just the markers it touched.
 */
#include "sequencer/model/markers/mmarkeridindex.h"

#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/markers/mmarkerevent.h"
#include "sequencer/model/markers/mmarkertrackevent.h"
#include "sequencer/model/markers/mmarkertrackwalk.h"

#include <climits>

MMarkerIdIndex::MMarkerIdIndex(MMarkerTrackEvent* track, bool cycle) : track(track), cycle(cycle) {}

MMarkerEvent* MMarkerIdIndex::findHolder(int32 id) {
    if (!track) return nullptr;
    if (!open) return cycle ? track->findCycleMarker(id) : track->findPositionMarker(id);
    MDataNode* node = track->getDataNode();
    const int32 events = node ? node->getEventCount() : 0;
    if (stale || writesSeen != MMarkerEvent::getIdWriteCount() || eventsSeen != events) rebuild();
    // INT32_MIN sorts before every real position, so the search lands on the first entry of the
    // ID: with (3, 0) and (3, 4) filed, asking for 3 gives the marker at 0.
    auto found = byId.lower_bound({id, INT32_MIN});
    return found != byId.end() && found->first.first == id ? found->second : nullptr;
}

void MMarkerIdIndex::exchanged(uint64 writesBefore, int32 writes, MMarkerEvent* first, MMarkerEvent* second) {
    if (!open || stale) return;
    // With the count at 10 before and 2 writes reported, 12 proves that nothing else wrote an ID;
    // 13 does not.
    if (MMarkerEvent::getIdWriteCount() != writesBefore + uint64(writes)) {
        stale = true;
        return;
    }
    refile(first);
    if (second != first) refile(second);
    writesSeen = MMarkerEvent::getIdWriteCount();
}

void MMarkerIdIndex::refile(MMarkerEvent* marker) {
    if (!marker) return;
    auto entry = filed.find(marker);
    // A marker of the other kind (or of no node here) is never a holder.
    if (entry == filed.end()) return;
    const int32 position = entry->second.first;
    const int32 id = marker->getID();
    if (entry->second.second == id) return;
    // The ID is part of the key, so the entry has to go out under its old ID and in under the new
    // one.
    byId.erase({entry->second.second, position});
    byId.emplace(std::make_pair(id, position), marker);
    entry->second.second = id;
}

void MMarkerIdIndex::rebuild() {
    byId.clear();
    filed.clear();
    MDataNode* node = track->getDataNode();
    int32 position = 0;
    visitMarkerTrackMarkers(node, [&](MMarkerEvent* marker) {
        // The kinds as the track's searches tell them.
        if (cycle ? isCycleMarker(marker) : marker->isPointEvent()) {
            byId.emplace(std::make_pair(marker->getID(), position), marker);
            filed.emplace(marker, std::make_pair(position, marker->getID()));
        }
        ++position;
        return false;
    });
    eventsSeen = node ? node->getEventCount() : 0;
    writesSeen = MMarkerEvent::getIdWriteCount();
    stale = false;
}
