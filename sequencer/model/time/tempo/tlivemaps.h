// The table of live tempo and signature maps of this process. A map that may be named in an
// in-memory copy (a data node cloned through an archive) carries a `TLiveMapKey`: it enters the
// table with a 64-bit key when the map is made and leaves it when the map dies. Copies name maps
// by that key, never by an address, and reading a key back answers the live map with a
// reference, or null when no live map has that key (keys are never reused). Maps are made,
// released and looked up on the main thread; the table itself is locked, so a lookup from
// another thread never sees a broken table.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class FObject;
class TSignatureTrack;
class TTempoTrack;

// A member of a map object; give it the object and the map interface the object offers.
class TLiveMapKey {
public:
    TLiveMapKey(FObject* owner, TTempoTrack* map);
    TLiveMapKey(FObject* owner, TSignatureTrack* map);
    ~TLiveMapKey();
    // A copied map is another map: it gets a key of its own through its own constructor.
    TLiveMapKey(const TLiveMapKey&) = delete;
    TLiveMapKey& operator=(const TLiveMapKey&) = delete;

    uint64 get() const { return key; }

private:
    uint64 key = 0;
};

namespace TLiveMaps {
// The key of a live map, or 0 for null and for a map that carries no key.
uint64 keyOf(TTempoTrack* map);
uint64 keyOf(TSignatureTrack* map);
// The live map of that key with one reference for the caller, or null (also for a key of the
// other kind of map).
TTempoTrack* findTempoTrack(uint64 key);
TSignatureTrack* findSignatureTrack(uint64 key);
} // namespace TLiveMaps
