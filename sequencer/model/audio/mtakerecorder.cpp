#include "sequencer/model/audio/mtakerecorder.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/threads/flock.h"
#include "sequencer/model/audio/paudiosegment.h"
#include "sequencer/model/audio/pclipaudio.h"
#include "sequencer/model/edit/events/mevent.h"

#include <algorithm>
#include <cmath>

namespace {

// Positions closer than this count as the same.
constexpr double kSameTakePosition = 0.001;
// The transport moved by less than this since the last update: nothing to follow.
constexpr double kUnmoved = 0.01;
// A last pass that ends this much before the right locator is incomplete.
constexpr double kIncompleteMargin = 0.05;

} // namespace

MTakeRecorder::MTakeRecorder() : lock(new FLock("FLock")) {}

MTakeRecorder::~MTakeRecorder() {
    releaseEvents();
    setLastRecorded(nullptr);
    if (recordTake) recordTake->release();
    delete lock;
}

void MTakeRecorder::setLastRecorded(MEvent* event) {
    if (event) event->addRef();
    if (lastRecordedEvent) lastRecordedEvent->release();
    lastRecordedEvent = event;
}

void MTakeRecorder::releaseEvents() {
    for (MEvent* event : recordedEvents) event->release();
    recordedEvents.clear();
}

double MTakeRecorder::framesOf(double seconds) const {
    const double rate = host ? host->getClipSampleRate() : 0.0;
    return seconds * rate;
}

void MTakeRecorder::nameTake(MEvent* event, const char16* format, int32 number) {
    String name;
    name.printf(format, number);
    host->setEventName(event, name.text16());
}

MEvent* MTakeRecorder::addEvent(double start, double end, double offset) {
    MEvent* event = host->createEvent();
    if (!event) return nullptr;
    host->setEventStart(event, start);
    host->setEventEnd(event, end);
    host->setEventOffset(event, offset);
    event->setPriority(host->nextPriority());
    host->setEditLock(event, true);
    host->insertEvent(event);
    recordedEvents.push_back(event);
    return event;
}

//------------------------------------------------------------------------------------------------
// start

bool MTakeRecorder::startRecording(PAudioSegment* take) {
    FLockGuard guard(lock);
    return startLocked(take);
}

bool MTakeRecorder::startLocked(PAudioSegment* take) {
    if (!host || !take) return false;
    if (recording || !recordedEvents.empty()) return false;
    if (!host->canRecord()) return false;
    if (!host->openContext()) return false;
    if (!host->createClip(take)) {
        host->closeContext();
        return false;
    }
    MEvent* event = host->createEvent();
    if (!event) {
        host->discardClip(true);
        host->closeContext();
        return false;
    }
    take->addRef();
    recordTake = take;
    setLastRecorded(nullptr);
    recordFlags = host->buildsOverview() ? uint32(kBuildOverview) : 0u;
    recordedEvents.push_back(event);
    takeCount = 0;
    firstShowsPass = false;

    const double start = host->toProjectTime(take->getStart());
    host->setEventStart(event, start);
    host->setEventEnd(event, start);
    host->setEditLock(event, true);
    event->setPriority(host->nextPriority());

    host->beginMacro();
    host->insertEvent(event);

    const int32 mode = host->getRecordMode();
    const bool cycle = host->isCycleOn();
    if (cycle && mode != MTakeRecordHost::kReplace) recordFlags |= kCycleHistory;
    hasLanes = false;
    baseLane = 0;
    if (mode != MTakeRecordHost::kReplace) {
        const double to = cycle ? host->getRightLocator() : start + kLaneSearchLength;
        hasLanes = host->beginLanes(start, to, baseLane);
        if (hasLanes) host->setLane(event, baseLane);
    }
    recording = true;
    return true;
}

//------------------------------------------------------------------------------------------------
// while recording

bool MTakeRecorder::shiftRecording(double seconds) {
    FLockGuard guard(lock);
    if (!recording) return false;
    for (MEvent* event : recordedEvents) host->setEventOffset(event, host->getEventOffset(event) + seconds);
    return true;
}

bool MTakeRecorder::recordedAudio(const float* samples, int32 frameCount) {
    PClipLiveOverview* overview = nullptr;
    {
        FLockGuard guard(lock);
        if (recording && (recordFlags & kBuildOverview) != 0 && host) overview = host->fetchOverview();
    }
    // Feeding the overview never holds up the other operations; the reference keeps it alive
    // should the recording finish meanwhile.
    if (overview) {
        if (samples && frameCount > 0) overview->addFrames(samples, frameCount);
        overview->release();
    }
    return true;
}

bool MTakeRecorder::recordRelocated() {
    FLockGuard guard(lock);
    return relocateLocked();
}

bool MTakeRecorder::relocateLocked() {
    if (!recording || recordedEvents.empty()) return false;
    if (recordFlags & kBuildOverview) {
        double from = 0.0;
        double to = 0.0;
        if (host->takeOverviewProgress(from, to)) {
            // The overview counts from the file's first frame, which the lead puts before the
            // take's start; the redraw starts no earlier than the take.
            const double takeStart = host->toProjectTime(recordTake->getStart());
            const double fileStart = takeStart - recordTake->getOffset();
            if (fileStart + to > takeStart)
                host->rangeChanged(std::max(fileStart + from, takeStart), fileStart + to);
        }
    }
    if (host->isChannelStopping()) return false;
    host->refreshClip();

    const double position = host->getPosition();
    const double lastEnd = host->getEventEnd(recordedEvents.back());
    if (std::fabs(lastEnd - position) < kUnmoved) return true;
    double end = lastEnd;
    if (host->isCycleOn() && position < lastEnd) {
        cyclePass(position);
        // The event that now shows the pass follows the transport from its own end.
        end = host->getEventEnd(recordedEvents.back());
    }
    if (position > end) {
        host->setEventEnd(recordedEvents.back(), position);
        host->rangeChanged(end, position);
    }
    return true;
}

void MTakeRecorder::cyclePass(double position) {
    const double left = host->getLeftLocator();
    const double right = host->getRightLocator();
    const double cycle = right - left;
    MEvent* last = recordedEvents.back();
    const double start = host->getEventStart(last);
    double offset = host->getEventOffset(last);

    takeCount++;
    host->setEventEnd(last, right);
    const double passOffset = left < start ? right - start : cycle;

    // The first pass of a take that began before the left locator: the part inside the cycle
    // becomes an event of its own.
    if (takeCount == 1 && left > start) {
        host->setEventEnd(last, left);
        if (MEvent* inside = addEvent(left, right, offset + (left - start))) last = inside;
        offset += left - start;
    }

    String region;
    region.printf(u"Take %d", takeCount);
    host->addRegion(region.text16(), framesOf(host->getEventOffset(last)), framesOf(cycle),
                    host->getProjectTimeOffset() + left);

    if (recordFlags & kCycleHistory) {
        const int32 base = hasLanes ? baseLane : 0;
        if (takeCount == 1) nameTake(last, u"Take %d", base + 1);
        if (MEvent* pass = addEvent(left, left, passOffset + offset)) {
            nameTake(pass, u"Take %d", takeCount + base + 1);
            if (hasLanes) host->setLane(pass, host->nextLane());
        }
    } else {
        // One event shows the newest pass. When it is the first event its offset no longer
        // tells the pre-record.
        if (last == recordedEvents.front()) firstShowsPass = true;
        nameTake(last, u"Take %d", takeCount + 1);
        if (start > left) host->setEventStart(last, left);
        host->setEventOffset(last, passOffset + offset);
        host->setEventEnd(last, position);
    }
    host->rangeChanged(start, right);
}

//------------------------------------------------------------------------------------------------
// finish

bool MTakeRecorder::finishRecording(PAudioSegment* take) {
    FLockGuard guard(lock);
    return finishLocked(take);
}

bool MTakeRecorder::finishLocked(PAudioSegment* take) {
    const bool cutShort = take == nullptr;
    if (cutShort) take = recordTake;
    if (!take || !recording) return false;

    const int64 frames = host->getClipFrames();
    const double rate = host->getClipSampleRate();
    const bool hasFrames = frames > 0 && rate > 0.0;
    const double lead = take->getOffset();
    if (cutShort) {
        // The take ends where its audio ends: at the last frame written, or at the current
        // position while nothing was written.
        const double end =
            hasFrames ? take->getStart() - lead + double(frames) / rate : host->getTransportTime();
        take->setEnd(end);
    }

    const double projectStart = host->toProjectTime(take->getStart());
    double length = take->getEnd() - take->getStart();
    const double fileStart = projectStart - lead;
    const double eventStart = std::max(fileStart, projectStart);

    if (!recordedEvents.empty()) {
        for (MEvent* event : recordedEvents) host->setEditLock(event, false);
        host->containerChanged();
    }
    // A take without frames loses its overview with its files.
    if ((recordFlags & kBuildOverview) && hasFrames) host->finishOverview();

    // The audio the file holds after the event's start.
    const double available = hasFrames ? fileStart + double(frames) / rate - eventStart : 0.0;
    // A take stopped before any audio of its own reached the file (stopped where it began, or
    // before the input latency brought its first frames in) holds only what came before its
    // start. Capped at that, its event would lie on the track with no length and play nothing:
    // the event plays what the file holds instead, from the file's start.
    const bool onlyBeforeStart = hasFrames && recordedEvents.size() == 1 && available < kSameTakePosition &&
                                 eventStart - fileStart >= kSameTakePosition;
    if (onlyBeforeStart) {
        host->refreshClip();
        host->attachTake(take);
        host->setClipOrigin(host->getProjectTimeOffset() + fileStart);
        MEvent* only = recordedEvents.front();
        host->setEventStart(only, fileStart);
        host->setEventOffset(only, 0.0);
        host->setEventEnd(only, fileStart + double(frames) / rate);
        host->rangeChanged(fileStart, host->getEventEnd(only));
    } else if (hasFrames && !recordedEvents.empty()) {
        host->refreshClip();
        // No event reaches past the audio recorded after its start. The limit is the audio after
        // the event's start, not the whole file's length: the event starts after the pre-record,
        // so the whole length would let it run past the file's end by the pre-record.
        if (length - available >= kSameTakePosition) length = available;
        host->attachTake(take);
        host->setClipOrigin(host->getProjectTimeOffset() + fileStart);
        // A file that begins after the take's start (its first frames were never captured, as in
        // the file after a split at an engine change) moves the take's event to where its audio
        // begins: the offset set below is then 0, and the audio must not play early.
        if (recordedEvents.size() == 1 && eventStart - projectStart >= kSameTakePosition &&
            std::fabs(host->getEventStart(recordedEvents.front()) - projectStart) < kSameTakePosition)
            host->setEventStart(recordedEvents.front(), eventStart);

        MEvent* last = recordedEvents.back();
        const double projectEnd = host->toProjectTime(take->getEnd());
        // The cycle wrapped after the last idle: the take ends before what its last event shows
        // while the file holds more audio than that event plays. The pass after the wrap is made
        // now, else the last event would end before its start and the pass before it vanish.
        const double lastShownInFile =
            host->getEventOffset(last) + host->getEventEnd(last) - host->getEventStart(last);
        const bool endsBeforeLast = projectEnd < host->getEventEnd(last) - kSameTakePosition;
        const bool audioBeyondLast = double(frames) / rate > lastShownInFile + kSameTakePosition;
        if (host->isCycleOn() && endsBeforeLast && audioBeyondLast) {
            cyclePass(projectEnd);
            last = recordedEvents.back();
        }
        const double end = length < projectEnd - eventStart ? eventStart + length : projectEnd;
        if (std::fabs(host->getEventEnd(last) - end) >= kSameTakePosition) host->setEventEnd(last, end);

        MEvent* first = recordedEvents.front();
        const double shift = (eventStart - fileStart) - host->getEventOffset(first);
        // The shift puts the pre-record in front of the first event. Once a pass without history
        // has moved that event onto the newest pass its offset no longer tells the pre-record, and
        // the shift would send it back to the first pass: it is skipped then.
        if (!firstShowsPass && std::fabs(shift) >= kSameTakePosition)
            for (MEvent* event : recordedEvents)
                host->setEventOffset(event, host->getEventOffset(event) + shift);

        const double right = host->getRightLocator();
        if (host->isCycleOn() && right > projectStart && eventStart + length > right)
            lastPass(length);
        else
            host->rangeChanged(host->getEventStart(first), host->getEventEnd(first));
    } else {
        for (MEvent* event : recordedEvents) host->removeEvent(event);
        releaseEvents();
        // After the events: their removal changes the clip they played, which must not stay
        // waiting for the update pass once it left the project.
        host->discardClip(!hasFrames);
    }

    if (hasLanes) host->endLanes();
    hasLanes = false;

    const int32 mode = host->getRecordMode();
    // What came before the take's start replaces nothing: the take itself holds no audio.
    if (!recordedEvents.empty() && !onlyBeforeStart &&
        (mode == MTakeRecordHost::kReplace || mode == MTakeRecordHost::kCycleHistoryReplace)) {
        double latest = eventStart;
        for (MEvent* event : recordedEvents) latest = std::max(latest, host->getEventEnd(event));
        host->replaceUnder(eventStart, latest, recordedEvents);
    }
    host->containerChanged();

    setLastRecorded(recordedEvents.empty() ? nullptr : recordedEvents.back());
    if (lastRecordedEvent) {
        host->selectEvent(lastRecordedEvent);
        host->commitMacro();
    } else {
        // Nothing was recorded: no undo entry.
        host->dropMacro();
    }
    releaseEvents();
    recordTake->release();
    recordTake = nullptr;
    host->closeContext();
    recordFlags &= ~uint32(kCycleHistory);
    recording = false;
    return true;
}

void MTakeRecorder::lastPass(double length) {
    const double left = host->getLeftLocator();
    const double right = host->getRightLocator();
    const double cycle = right - left;
    const int32 base = hasLanes ? baseLane : 0;
    MEvent* last = recordedEvents.back();
    const double inPass = host->getEventEnd(last) - left;

    host->rangeChanged(left, right);
    if (inPass < cycle - kIncompleteMargin) {
        String region;
        region.printf(u"Take %d (incomplete)", base + takeCount + 1);
        host->addRegion(region.text16(), framesOf(host->getEventOffset(last)), framesOf(inPass),
                        host->getProjectTimeOffset() + left);
    }
    if (inPass < cycle * 0.5 && inPass < kShortPass && length > cycle) {
        const size_t count = recordedEvents.size();
        if (count >= 2 && host->getEventEnd(recordedEvents[count - 2]) >= left - kSameTakePosition) {
            host->removeEvent(last);
            last->release();
            recordedEvents.pop_back();
        } else if (host->getEventOffset(last) - cycle > 0.0) {
            // The event shows the last complete pass.
            nameTake(last, u"Take %d", base + takeCount);
            host->setEventEnd(last, right);
            host->setEventOffset(last, host->getEventOffset(last) - cycle);
        }
    }
}
