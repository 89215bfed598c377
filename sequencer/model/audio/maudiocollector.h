// `MAudioCollector`, the play-slice collector of audio tracks in its least form: it queues every
// audio event of a container event that is not muted and not being recorded, in start order, as
// one playback segment (`PAudioSegment`) over the event's visible time. The segment plays the
// clip's audio from the event's offset at the event's volume and names the event as its owner;
// events without a clip or without audio give nothing. Slicing overlapping events, fades,
// crossfades and automatic fades are not applied here.
//
// Used on the main thread while the caller holds the lock of the queue it fills.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class MEventFilter;
class MTrackEvent;
class PEventQueue;

class MAudioCollector {
public:
    // Option bits given at construction; kept for the full collector, read only in part here.
    enum Flags : int32 {
        kSkipMuted = 0x01,
        kPlayMuted = 0x02,
        kRestrictedPlayback = 0x80,
    };

    explicit MAudioCollector(int32 flags) : flags(flags) {}
    MAudioCollector(const MAudioCollector&) = delete;
    MAudioCollector& operator=(const MAudioCollector&) = delete;

    // Not owned; null by default.
    void setFilter(MEventFilter* newFilter) { filter = newFilter; }
    // Queues the segments of the track event's audio events, each moved later by shift seconds.
    // True when the queue received at least one segment.
    bool collectTrack(MTrackEvent* track, PEventQueue& out, double shift);
    // Ends the collection; nothing is cached on the events in this form.
    void finish() {}

private:
    int32 flags;
    MEventFilter* filter = nullptr;
};
