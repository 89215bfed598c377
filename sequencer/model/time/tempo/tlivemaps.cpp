#include "sequencer/model/time/tempo/tlivemaps.h"

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/threads/flock.h"
#include "sequencer/model/time/signature/tsignaturetrack.h"
#include "sequencer/model/time/tempo/ttempotrack.h"

#include <unordered_map>

namespace {

struct LiveMapEntry {
    FObject* owner;
    FUnknown* map;
    bool tempo; // a tempo map, else a signature map
};

struct Table {
    FLock lock{"TLiveMaps"};
    uint64 nextKey = 1;
    std::unordered_map<uint64, LiveMapEntry> byKey;
    std::unordered_map<const FUnknown*, uint64> byMap;
};

// Made on first use and never freed, so maps that die during static destruction still find it.
Table& table() {
    static Table* instance = new Table;
    return *instance;
}

uint64 enter(FObject* owner, FUnknown* map, bool tempo) {
    Table& t = table();
    FLockGuard guard(&t.lock);
    const uint64 key = t.nextKey++;
    t.byKey.emplace(key, LiveMapEntry{owner, map, tempo});
    t.byMap.emplace(map, key);
    return key;
}

uint64 keyOfMap(const FUnknown* map) {
    if (!map) return 0;
    Table& t = table();
    FLockGuard guard(&t.lock);
    auto found = t.byMap.find(map);
    return found == t.byMap.end() ? 0 : found->second;
}

// The map of key with a reference, when it is of the wanted kind and its object is not dying.
FUnknown* find(uint64 key, bool tempo) {
    if (key == 0) return nullptr;
    Table& t = table();
    FLockGuard guard(&t.lock);
    auto found = t.byKey.find(key);
    if (found == t.byKey.end() || found->second.tempo != tempo) return nullptr;
    if (found->second.owner->getRefCount() <= 0) return nullptr;
    found->second.map->addRef();
    return found->second.map;
}

} // namespace

TLiveMapKey::TLiveMapKey(FObject* owner, TTempoTrack* map) : key(enter(owner, map, true)) {}

TLiveMapKey::TLiveMapKey(FObject* owner, TSignatureTrack* map) : key(enter(owner, map, false)) {}

TLiveMapKey::~TLiveMapKey() {
    Table& t = table();
    FLockGuard guard(&t.lock);
    auto found = t.byKey.find(key);
    if (found == t.byKey.end()) return;
    t.byMap.erase(found->second.map);
    t.byKey.erase(found);
}

uint64 TLiveMaps::keyOf(TTempoTrack* map) {
    return keyOfMap(map);
}

uint64 TLiveMaps::keyOf(TSignatureTrack* map) {
    return keyOfMap(map);
}

TTempoTrack* TLiveMaps::findTempoTrack(uint64 key) {
    return static_cast<TTempoTrack*>(find(key, true));
}

TSignatureTrack* TLiveMaps::findSignatureTrack(uint64 key) {
    return static_cast<TSignatureTrack*>(find(key, false));
}
