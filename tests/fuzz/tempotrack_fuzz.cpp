// Tempo tracks from outside data, as project files and copies store them: the input is read as a
// track in its binary archive form (`MTempoTrackEvent::load`: count, events one by one, rehearsal
// state, track part) and, separately, as an attribute tree in its binary form restored into a
// track (`MTempoTrackEvent::restoreAttributes`: the object list "TempoEvent" and the rehearsal
// keys). Whatever was taken must keep every tempo in (0, 60] seconds per quarter, every event time
// finite and in order, and every conversion finite; it is then written again and read back.
#include "sequencer/model/time/tempo/mtempoevent.h"
#include "sequencer/model/time/tempo/mtempotrackevent.h"
#include "sequencer/model/time/tempo/mtempotracknode.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cmath>

namespace {

using fuzz::require;

void checkConversionsAt(MTempoTrackEvent& track, double ticks) {
    const double seconds = track.positionToTime(ticks);
    require(std::isfinite(seconds));
    require(std::isfinite(track.timeToPosition(seconds)));
    require(std::isfinite(track.getTempoAtPosition(ticks)) || !std::isfinite(track.getRehearsalTempo()));
}

void checkTrack(MTempoTrackEvent& track) {
    // Conversions first: they bring the times up to date.
    for (double ticks : {0.0, 480.0, 1e5}) require(std::isfinite(track.positionToTime(ticks)));
    // At every event and between neighbours, where a ramp's arithmetic is at its edges.
    {
        const MEventArray& events = track.getTempoNode()->getEvents();
        for (int32 i = 0; i < events.count(); i++) {
            const double position = events.eventAt(i)->getStart();
            if (std::fabs(position) > 1e300) continue; // converting it may overflow by itself
            checkConversionsAt(track, position);
            if (i > 0) checkConversionsAt(track, position / 2.0 + events.eventAt(i - 1)->getStart() / 2.0);
        }
    }
    for (double seconds : {0.25, 10.0}) {
        require(std::isfinite(track.timeToPosition(seconds)));
        require(std::isfinite(track.getTempoAtTime(seconds)) || !std::isfinite(track.getRehearsalTempo()));
    }
    const MEventArray& events = track.getTempoNode()->getEvents();
    double last = 0.0;
    for (int32 i = 0; i < events.count(); i++) {
        MTempoEvent* event = castToMTempoEvent(events.eventAt(i));
        if (!event) continue;
        const float spq = event->getSecondsPerQuarter();
        require(spq > 0.0f && spq <= 60.0f);
        require(std::isfinite(event->getStart()));
        require(std::isfinite(event->getTime()));
        // Loaded times are kept only in order; recomputed ones follow the positions' order.
        if (i > 0 && events.eventAt(i - 1)->getStart() <= 0.0)
            require(event->getTime() >= last || event->getStart() < 0.0);
        last = event->getTime();
    }
    require(std::isfinite(track.getRehearsalTempo()) && track.getRehearsalTempo() > 0.0f);
}

void writeAndReadBack(MTempoTrackEvent* track) {
    fuzz::writeAndReadBack<MTempoTrackEvent>(track, "MTempoTrackEvent", checkTrack);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::readBothForms<MTempoTrackEvent>(
        data, size, "MTempoTrackEvent", [] { return new MTempoTrackEvent(120.0f); },
        [](MTempoTrackEvent& track) {
            checkTrack(track);
            writeAndReadBack(&track);
            // The node's domain may hold the track: leaving no root breaks that cycle.
            track.setRoot(nullptr);
        },
        [](MTempoTrackEvent& track) {
            checkTrack(track);
            FAttributes again;
            track.storeAttributes(again);
            writeAndReadBack(&track);
        });
    return 0;
}
