#include "sequencer/model/project/mtrackkinds.h"

#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/model/project/mtrackevent.h"

#include <vector>

namespace {

// The registry, made on first use so that kinds may register from any start-up level. When the
// process ends it deletes the kinds it still holds: a program whose shut-down procedures never
// run (one that registered a kind itself, a test program) leaves none behind.
struct TrackKindRegistry {
    TrackKindRegistry() { list.reserve(10); }
    ~TrackKindRegistry() {
        for (MTrackKind* kind : list) delete kind;
        list.clear();
    }
    std::vector<MTrackKind*> list;
};

std::vector<MTrackKind*>& kinds() {
    static TrackKindRegistry registry;
    return registry.list;
}

bool setUpTrackKinds() {
    kinds();
    return true;
}

bool tearDownTrackKinds() {
    TrackKinds::clear();
    return true;
}

OneTimeProcedure trackKindsStart(true, &setUpTrackKinds, "MTrackEventConstructor", 50);
OneTimeProcedure trackKindsEnd(false, &tearDownTrackKinds, "MTrackEventConstructor", 50);

} // namespace

namespace TrackKinds {

int32 count() {
    return int32(kinds().size());
}

MTrackKind* at(int32 index) {
    return index >= 0 && index < count() ? kinds()[size_t(index)] : nullptr;
}

bool remove(MTrackKind* kind) {
    auto& list = kinds();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it == kind) {
            list.erase(it);
            delete kind;
            return true;
        }
    }
    return false;
}

void clear() {
    auto& list = kinds();
    std::vector<MTrackKind*> gone;
    gone.swap(list);
    for (MTrackKind* kind : gone) delete kind;
}

} // namespace TrackKinds

void MTrackEvent::registerTrackKind(MTrackKind* kind) {
    if (!kind) return;
    for (MTrackKind* known : kinds())
        if (known == kind) return;
    kinds().push_back(kind);
}

bool MTrackEvent::canCreateTrack(FObject* key, MRoot* root) {
    for (MTrackKind* kind : kinds())
        if (kind->accepts(key, root)) return true;
    return false;
}

MTrackEvent* MTrackEvent::createTrack(FObject* key, MRoot* root) {
    for (MTrackKind* kind : kinds())
        if (kind->accepts(key, root)) return kind->create(key, root);
    return nullptr;
}
