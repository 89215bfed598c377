/*
 * Matches a track to a row of a small table by its class; the row index is the kind and also
 * selects the limit and the counter. Asking accepts() changes nothing, only count() advances, so a
 * caller asks first and then counts.
 */
#include "sequencer/editors/project/ptracklimitchecker.h"

#include "sequencer/app/application/psequencerapplication.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/win/edition/editionstore.h"

namespace {

struct KindRow {
    const char8* className;
    const char8* limitName;
};

// The rows must stay in the order of the Kind values, since kindOf returns the row index as the
// kind: row 0 is kAudio, row 1 kMarker.
constexpr KindRow kKinds[PTrackLimitChecker::kKindCount] = {
    {"MAudioTrackEvent", EditionKey::kMaxAudioChannels},
    {"MMarkerTrackEvent", "kMaxMarkerTracks"},
};

} // namespace

PTrackLimitChecker::PTrackLimitChecker(MRoot* owner) : owner(owner) {
    for (int32 kind = 0; kind < kKindCount; ++kind)
        limits[kind] = PSequencerApplication::getEditionLimit(kKinds[kind].limitName);
}

int32 PTrackLimitChecker::kindOf(const MTrackEvent* track) {
    if (!track) return kUnlimited;
    for (int32 kind = 0; kind < kKindCount; ++kind)
        if (track->isTypeOf(kKinds[kind].className, true)) return kind;
    return kUnlimited;
}

const char8* PTrackLimitChecker::limitName(int32 kind) {
    return kind >= 0 && kind < kKindCount ? kKinds[kind].limitName : nullptr;
}

int32 PTrackLimitChecker::getLimit(int32 kind) const {
    return kind >= 0 && kind < kKindCount ? limits[kind] : -1;
}

int32 PTrackLimitChecker::getCount(int32 kind) const {
    return kind >= 0 && kind < kKindCount ? counts[kind] : 0;
}

bool PTrackLimitChecker::accepts(MTrackEvent* track) {
    const int32 kind = kindOf(track);
    if (kind == kUnlimited) return true;
    return counts[kind] < limits[kind];
}

void PTrackLimitChecker::count(MTrackEvent* track) {
    const int32 kind = kindOf(track);
    // The counter stops at the limit: with a limit of 2, a third call leaves it at 2.
    if (kind != kUnlimited && counts[kind] < limits[kind]) ++counts[kind];
}

ITrackLimitChecker* PTrackLimitChecker::make(MRoot* owner) {
    return new PTrackLimitChecker(owner);
}
