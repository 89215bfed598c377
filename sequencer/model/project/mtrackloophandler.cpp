#include "sequencer/model/project/mtrackloophandler.h"

#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/time/tempo/ttempotrack.h"
#include "sequencer/model/time/transport/tgtransport.h"

#include <cmath>

namespace {

// Quarter notes of the transport's tempo map at a time in seconds, and back. Without a transport
// or map the fold runs in seconds, which at any constant tempo gives the same positions.
TTempoTrack* loopTempoMap() {
    TGTransport* transport = TGTransport::getTransport();
    return transport ? transport->getTempoTrack() : nullptr;
}

double loopSecondsToQuarters(TTempoTrack* tempo, double seconds) {
    return tempo ? ticksToQuarters(tempo->timeToPosition(seconds)) : seconds;
}

double loopQuartersToSeconds(TTempoTrack* tempo, double quarters) {
    return tempo ? tempo->positionToTime(quartersToTicks(quarters)) : quarters;
}

// Folds x into [low, high] (length = high − low > 0) as repeated steps by the length would: a
// value above high steps down while it is above high, one below low steps up while it is below
// low, so a value that lands on high stays there. One remainder does all the steps at once.
double foldIntoLoop(double x, double low, double high, double length) {
    if (x > high) {
        const double rest = std::fmod(x - low, length);
        return rest == 0.0 ? high : low + rest;
    }
    if (x < low) {
        const double rest = std::fmod(low - x, length);
        return rest == 0.0 ? low : low + length - rest;
    }
    return x;
}

} // namespace

TrackLoopHandler::TrackLoopHandler(MTrackEvent* track) : track(track), snapshot(new TrackLoopSnapshot) {}

TrackLoopHandler::~TrackLoopHandler() = default;

CmObject* TrackLoopHandler::clone() const {
    auto* copy = new TrackLoopHandler(track);
    copy->loopStart = loopStart;
    copy->loopEnd = loopEnd;
    copy->openCount = openCount;
    copy->publishSnapshot();
    return copy;
}

void TrackLoopHandler::forgetTrack() {
    track = nullptr;
    publishSnapshot();
}

double TrackLoopHandler::getLoopStart(TTime* out) const {
    return out ? out->setTime(loopStart) : loopStart.value;
}

double TrackLoopHandler::getLoopEnd(TTime* out) const {
    return out ? out->setTime(loopEnd) : loopEnd.value;
}

void TrackLoopHandler::tellConnection() const {
    if (MTrack* connection = track ? track->getTrack() : nullptr) connection->setLoopRange(0.0, 0.0);
}

void TrackLoopHandler::setLoopStart(double seconds) {
    loopStart.value = seconds;
    publishSnapshot();
    tellConnection();
}

void TrackLoopHandler::setLoopEnd(double seconds) {
    loopEnd.value = seconds;
    publishSnapshot();
    tellConnection();
}

void TrackLoopHandler::setLoop(bool active, double start, double end) {
    bool changed = active != isActive();
    const bool startMoved = start != kKeepBound && start != loopStart.value;
    const bool endMoved = end != kKeepBound && end != loopEnd.value;
    if (!changed && !startMoved && !endMoved) return;
    // Realtime readers see the new loop whole, switch and bounds in one record, before the
    // connection hears of it.
    if (startMoved) loopStart.value = start;
    if (endMoved) loopEnd.value = end;
    if (track) track->setTrackFlag(MTrackEvent::kTrackLoopOn, active);
    publishSnapshot();
    // The connection hears of each bound that moved, then of the switch.
    if (startMoved) tellConnection();
    if (endMoved) tellConnection();
    tellConnection();
}

bool TrackLoopHandler::isActive() const {
    return track && track->isTrackLoopActive();
}

void TrackLoopHandler::open() {
    if (openCount++ != 0) return;
    if (track && (track->getTrackFlags() & MTrackEvent::kTrackLoopKept))
        setLoop(true, kKeepBound, kKeepBound);
    if (track) track->setTrackFlag(MTrackEvent::kTrackLoopKept, false);
}

void TrackLoopHandler::close() {
    if (--openCount > 0) return;
    openCount = 0;
    if (track) track->setTrackFlag(MTrackEvent::kTrackLoopKept, isActive());
    setLoop(false, kKeepBound, kKeepBound);
}

double TrackLoopHandler::wrapIntoLoop(double seconds) const {
    const double start = loopStart.convertTo(gSecondsDomain);
    const double length = loopEnd.convertTo(gSecondsDomain) - start;
    // fmod by a length of 0 is NaN, and by a negative one folds the wrong way.
    if (!(length > 0.0) || !std::isfinite(seconds) || !std::isfinite(length)) return seconds;
    return std::fmod(seconds, length) + start;
}

double TrackLoopHandler::mapPosition(const TTime& position) const {
    const double seconds = position.convertTo(gSecondsDomain);
    if (!std::isfinite(seconds)) return position.value;
    TTempoTrack* tempo = loopTempoMap();
    const double low = loopSecondsToQuarters(tempo, loopStart.convertTo(gSecondsDomain));
    const double high = loopSecondsToQuarters(tempo, loopEnd.convertTo(gSecondsDomain));
    const double length = high - low;
    if (!(length > 0.0) || !std::isfinite(length)) return position.value;
    const double anchor = wrapIntoLoop(0.0);
    const double unfolded = loopSecondsToQuarters(tempo, anchor) + loopSecondsToQuarters(tempo, seconds) -
                            loopSecondsToQuarters(tempo, 0.0);
    if (!std::isfinite(unfolded)) return position.value;
    const double folded = foldIntoLoop(unfolded, low, high, length);
    return TTimeDomain::convert(gSecondsDomain, position.domain, loopQuartersToSeconds(tempo, folded));
}

void TrackLoopHandler::publishSnapshot() {
    auto* fresh = new TrackLoopSnapshot;
    fresh->start = loopStart.convertTo(gSecondsDomain);
    fresh->end = loopEnd.convertTo(gSecondsDomain);
    fresh->switchedOn = track && (track->getTrackFlags() & MTrackEvent::kTrackLoopOn) != 0;
    snapshot.publish(fresh);
}

TrackLoopSnapshot TrackLoopHandler::readSnapshot() const {
    FReadSection section;
    const TrackLoopSnapshot* current = snapshot.get();
    return current ? *current : TrackLoopSnapshot{};
}
