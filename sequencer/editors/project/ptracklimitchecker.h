// `PTrackLimitChecker`: counts a project's tracks per kind against the edition's maximum for that
// kind, so that tracks over the limit can be kept but locked. Audio tracks count against
// "kMaxAudioChannels", marker tracks against "kMaxMarkerTracks"; the limits are read once, when
// the checker is made (a negative edition value means no limit, a missing one none allowed).
// Every other kind of track (folders, tempo and signature tracks) has no limit.
//
// Made for one check through the model's track-limit hook. Main thread only.
#pragma once

#include "sequencer/model/project/iprojectwindowhooks.h"

class PTrackLimitChecker : public ITrackLimitChecker {
public:
    enum Kind : int32 { kAudio = 0, kMarker = 1, kKindCount = 2, kUnlimited = -1 };

    explicit PTrackLimitChecker(MRoot* owner);

    bool accepts(MTrackEvent* track) override;
    void count(MTrackEvent* track) override;

    // The kind a track counts as, or kUnlimited.
    static int32 kindOf(const MTrackEvent* track);
    // The edition value each kind reads.
    static const char8* limitName(int32 kind);
    int32 getLimit(int32 kind) const;
    int32 getCount(int32 kind) const;
    MRoot* getOwner() const { return owner; }

    // The factory the model's hook calls.
    static ITrackLimitChecker* make(MRoot* owner);

private:
    MRoot* owner;
    int32 limits[kKindCount];
    int32 counts[kKindCount] = {};
};
