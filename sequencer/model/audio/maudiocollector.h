// `MAudioCollector`, the play-slice collector of audio tracks: it turns the overlapping audio
// events of a container event (a track or an audio part) into a flat, time-ordered queue of
// playback segments (`PAudioSegment`).
//
// Two stages. Slicing keeps, for every moment, the top-most event that takes part in playback
// (by the event's priority, then by its order in the container), expands parts recursively into
// their own events within the part's visible range, and gives one play slice per visible stretch
// of one event. Segment building turns each slice into its body and the segments that play through
// fades: the event's own fades, crossfades with its crossfade partners, silence over muted or
// silent events (so that they still cover what lies beneath), and the automatic fades and
// crossfades of the track's auto-fade setting. Positions are whole project samples while the
// segments are built.
//
// Streams. A segment plays the clip's audio (its base stream) or a stream wrapped around it:
// a volume-curve stream for fades and event volume curves, a crossfade stream for crossfades.
// The model lies below the streams, so it makes them through the stream maker the stream layer
// installs at start-up (`MAudioStreamMaker`); without a maker (a model without streams) those
// segments play the plain stream at the same position, as with kPlainStreams. An event's curve stream is made
// once per collection and cached on the event as the transient entry "PStm" until `finish`.
//
// Threads: the main thread. The track builds its queue with a collector outside its lock and
// swaps it in under the lock the engine reads with; the collector writes nothing to the model but
// the transient "PStm" entries.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <vector>

class CmObject;
class FObject;
class MAudioEvent;
class MContext;
class MEvent;
class MEventFilter;
class MInterpolator;
class MTrackEvent;
class PAudioSegment;
class PEventQueue;

class MAudioPlaybackIterator;

class MAudioCollector {
public:
    // Option bits given at construction.
    enum Flags : int32 {
        // Slicing leaves out muted events (without kPlayMuted and kLockFilter).
        kSkipMuted = 0x01,
        // Muted events and partners play; slicing accepts muted events only directly in the
        // collected container.
        kPlayMuted = 0x02,
        // Slicing leaves out locked events (a take being recorded) instead of asking whether the
        // event is played in the arrangement.
        kLockFilter = 0x04,
        kNoAutoFades = 0x08,
        // Each segment's owner is its event, else the track of the slice's context.
        kEventOwners = 0x10,
        // Events play their clip's plain stream; no fade or crossfade processing.
        kPlainStreams = 0x20,
        // Segments on multi-file clusters are split per file (the installed flattener).
        kFlattenClusters = 0x40,
        // In the project's restricted playback mode only marked material is collected.
        kRestrictedPlayback = 0x80,
    };

    // The transient entry that caches an event's play stream ("PStm").
    static constexpr int32 kPlayStreamKey = 0x6D745350;
    // The class a cached play stream is of (the stream layer's streams).
    static constexpr const char8* kStreamClassName = "AudioStream";
    // The whole time line a track or an iterator collects: thirty days.
    static constexpr double kWholeTimeline = 2592000.0;
    // Slice positions closer than this count as equal (seconds).
    static constexpr double kSliceTolerance = 1e-4;
    // Crossfade regions must be longer than this (samples); fade-out streams are made this much
    // longer than the fade so that their last samples are covered.
    static constexpr int64 kShortestCrossfade = 5;

    // One visible stretch of one event during a collection.
    struct PlaySlice {
        // The order of production; during segment building -1 marks a beginning already
        // crossfaded into the previous slice, -2 one that gets an automatic fade-in instead.
        int32 index = 0;
        MEvent* event = nullptr;
        // Owned by the collection run.
        MContext* context = nullptr;
        double start = 0.0;
        double end = 0.0;

        double getLength() const { return end - start; }
        // The event's offset in project seconds + start - the event's start.
        double getSourcePosition() const;
    };

    // Moves every segment of from into into, those on multi-file audio clusters split per file;
    // installed by the stream layer at start-up (the clusters are its own). Without one,
    // kFlattenClusters leaves the segments as they are.
    using Flattener = void (*)(PEventQueue& from, PEventQueue& into, double sampleRate);
    // Null removes it. Main thread, at start-up.
    static void setFlattener(Flattener flattener);
    static Flattener getFlattener();

    explicit MAudioCollector(int32 flags) : flags(flags) {}
    MAudioCollector(const MAudioCollector&) = delete;
    MAudioCollector& operator=(const MAudioCollector&) = delete;
    // Finishes.
    ~MAudioCollector();

    // An extra filter for slicing; not owned; null by default.
    void setFilter(MEventFilter* newFilter) { filter = newFilter; }
    int32 getFlags() const { return flags; }

    // Collects the events of container, placed by context (the context in which the container
    // lies), over [start, end] project seconds into out, every segment moved later by shift
    // seconds. True when out holds a segment afterwards; false, with out as it was, when the
    // container has no events and is not a part.
    bool collect(MEvent* container, MContext* context, double start, double end, double shift,
                 PEventQueue& out);
    // The whole time line of the track event, placed by its play context (a track outside a
    // project at time 0), moved by the track's delay when applyShift is set.
    bool collectTrack(MTrackEvent* track, PEventQueue& out, bool applyShift);
    // The stream the event plays: the clip's base stream, or the volume-curve stream of its
    // volume curve, cached as "PStm" (not with kPlainStreams). Null without audio. No reference.
    FObject* getPlayStream(MAudioEvent* event, MContext* context);
    // Removes "PStm" from every event this collector cached a stream on.
    void finish();

    // An iterator over the container's segments (flags kNoAutoFades | kEventOwners |
    // kPlainStreams, with kLockFilter when includeLocked), with one reference; null when nothing
    // was collected or the container has no play context.
    static MAudioPlaybackIterator* createPlaybackIterator(MEvent* container, bool includeLocked);

private:
    struct Run;
    bool slice(Run& run, const PlaySlice& container, std::vector<PlaySlice>& list, MEventFilter& sliceFilter);
    void buildSegments(Run& run, std::vector<PlaySlice>& slices, size_t index, PEventQueue& out);

    int32 flags;
    MEventFilter* filter = nullptr;
    std::vector<MAudioEvent*> streamedEvents;
    // Play streams that cannot be kept on their events, released by finish.
    std::vector<FObject*> heldStreams;
};
