// `TrackLoopHandler`, the loop of one track's own material: the loop's start and end and how
// often the loop is held open. Each track event owns exactly one, made by its constructors; the
// switch itself is the track's flag `MTrackEvent::kTrackLoopOn`, and `MTrackEvent::kTrackLoopKept`
// remembers, while the handler is closed, whether the loop was on.
//
// While the loop is active, playback positions on the track are folded into it (`mapPosition`).
// The fold is anchored at project time 0 and runs in quarter notes through the transport's tempo
// map, so a musical loop keeps its musical length across tempo changes.
//
// The handler's `TTime`s belong to the main thread. Readers on other threads (the loop
// transformer on the audio thread) read `readSnapshot`: an immutable record of the switch and the
// loop in seconds that the handler publishes after every change it makes, and that a track
// publishes again when its loop switch changes. A replaced record is released once every reader
// has left it (freclaimer.h); reading takes no lock and allocates nothing.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/threads/freclaimer.h"
#include "sequencer/model/time/conversion/ttime.h"

class MTrackEvent;

// What realtime readers see of a track loop; seconds.
struct TrackLoopSnapshot {
    double start = 0.0;
    double end = 0.0;
    // The track's loop switch (`MTrackEvent::kTrackLoopOn`) as last published.
    bool switchedOn = false;
};

class TrackLoopHandler : public CmObject {
public:
    FOBJECT_TYPE(TrackLoopHandler, CmObject)

    // The value of a `setLoop` bound that leaves that end of the loop as it is.
    static constexpr double kKeepBound = -1.0;

    // The track owns the handler; the handler keeps no reference on it. Start and end 0 seconds.
    explicit TrackLoopHandler(MTrackEvent* track);
    ~TrackLoopHandler() override;
    TrackLoopHandler(const TrackLoopHandler&) = delete;
    TrackLoopHandler& operator=(const TrackLoopHandler&) = delete;

    // A handler for the same track with its own copies of the loop and the same open count.
    CmObject* clone() const override;

    // Null once the track has gone.
    MTrackEvent* getTrack() const { return track; }
    // Called by the track as it goes.
    void forgetTrack();
    int32 getOpenCount() const { return openCount; }

    // Without out: the value in the time's own domain. With out: out takes the time converted
    // into out's domain, and that value is answered.
    double getLoopStart(TTime* out = nullptr) const;
    double getLoopEnd(TTime* out = nullptr) const;
    const TTime& getLoopStartTime() const { return loopStart; }
    const TTime& getLoopEndTime() const { return loopEnd; }
    // Stores the value and tells the track's connection (`MTrack::setLoopRange` (0, 0)).
    void setLoopStart(double seconds);
    void setLoopEnd(double seconds);
    // Switches the loop and moves its bounds (kKeepBound leaves a bound). When anything changed
    // the new loop is published once, whole, and the connection then hears of every bound that
    // moved and of the switch.
    void setLoop(bool active, double start, double end);

    // The track's loop switch is on and the transport is not in its mode without track loops
    // (`MTrackEvent::isTrackLoopActive`).
    bool isActive() const;

    // Brackets the time an editor keeps the loop in effect. The first open switches the loop on
    // again when it was on at the last close; the last close remembers the state and switches the
    // loop off. Closing more often than opening keeps the count at 0.
    void open();
    void close();

    // Seconds folded into the loop, start + fmod(x, end − start), with both bounds in seconds.
    // An empty or reversed loop, or a position that is not finite, answers x unchanged.
    double wrapIntoLoop(double seconds) const;
    // The position folded into the loop, in the position's own domain. An empty or reversed loop
    // (in quarter notes), or a position that is not finite, answers the position's value
    // unchanged. The fold costs the same wherever the position lies.
    double mapPosition(const TTime& position) const;

    // Publishes the current switch and bounds for realtime readers (main thread). The handler
    // calls it after its own changes; whoever changes the track's loop switch otherwise calls it.
    void publishSnapshot();
    // The last published record, copied inside a read section. Any thread; no lock, no
    // allocation.
    TrackLoopSnapshot readSnapshot() const;

private:
    void tellConnection() const;

    MTrackEvent* track;
    TTime loopStart;
    TTime loopEnd;
    int32 openCount = 0;
    FPublished<TrackLoopSnapshot> snapshot;
};
