#include "sequencer/model/audio/maudiocollector.h"

#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/mixer/devices/peventqueue.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/maudioplaybackiterator.h"
#include "sequencer/model/audio/maudiostreammaker.h"
#include "sequencer/model/audio/maudiotrack.h"
#include "sequencer/model/audio/mautofadesetting.h"
#include "sequencer/model/audio/mfade.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/audio/paudiosegment.h"
#include "sequencer/model/audio/pclipaudio.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/edit/events/meventfilter.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/project/mplaycontext.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"

#include <algorithm>
#include <cmath>
#include <list>

namespace {

MAudioCollector::Flattener installedFlattener = nullptr;

// The earliest position the painter's sweep has covered when it starts (seconds).
constexpr double kSweepStart = -3600000.0;
// The rate positions are counted in without a project.
constexpr double kRateWithoutProject = 44100.0;

bool hasChildren(MEvent* event) {
    return !castToMAudioEvent(event) && event->countContentEvents() > 0;
}

bool takesPartAsContainer(MEvent* event) {
    return event->isPart() || hasChildren(event);
}

// Crossfade lengths and shifts of the stream maker are 32-bit frame counts.
int32 frames32(int64 frames) {
    return int32(std::clamp<int64>(frames, INT32_MIN, INT32_MAX));
}

bool clipIsAvailable(const MAudioEvent* event) {
    PAudioClip* clip = event->getClip();
    PClipAudio* audio = clip ? clip->getAudio() : nullptr;
    return audio && audio->getSource();
}

// ---- slicing filters ----

class NotMutedFilter : public MEventFilter {
public:
    bool accepts(MEvent* event) override { return !event->isMuted(); }
};

// Whether the event is played in the arrangement: an audio event answers itself (locked takes
// never, muted ones as the preference says); other events while not muted.
class PlayedFilter : public MEventFilter {
public:
    bool accepts(MEvent* event) override {
        if (MAudioEvent* audio = castToMAudioEvent(event)) return audio->isPlayedInArrangement();
        return !event->isMuted();
    }
};

class NotLockedFilter : public MEventFilter {
public:
    bool accepts(MEvent* event) override { return (event->getFlags() & MEvent::kRecording) == 0; }
};

class MutedOnlyHereFilter : public MEventFilter {
public:
    explicit MutedOnlyHereFilter(MDataNode* here) : here(here) {}
    bool accepts(MEvent* event) override { return !event->isMuted() || event->getParentNode() == here; }

private:
    MDataNode* here;
};

// In the restricted playback mode: containers, events without data, and events whose data is
// marked to be heard.
class MarkedMaterialFilter : public MEventFilter {
public:
    bool accepts(MEvent* event) override {
        if (hasChildren(event)) return true;
        MDataNode* node = event->getDataNode();
        return !node || node->hasNodeFlag(MRoot::kFilteredNode);
    }
};

} // namespace

void MAudioCollector::setFlattener(Flattener flattener) {
    installedFlattener = flattener;
}

MAudioCollector::Flattener MAudioCollector::getFlattener() {
    return installedFlattener;
}

double MAudioCollector::PlaySlice::getSourcePosition() const {
    return context->getEventOffset(event) + start - context->getEventStart(event);
}

// What one collection keeps while it runs: the contexts it made and the project's rate.
struct MAudioCollector::Run {
    std::vector<MContext*> contexts;
    double rate = kRateWithoutProject;

    ~Run() {
        for (MContext* context : contexts) context->release();
    }
    int64 samples(double seconds) const {
        const double value = seconds * rate;
        if (!(std::fabs(value) < 9.0e18))
            return std::isnan(value) ? 0 : (value < 0 ? INT64_MIN / 2 : INT64_MAX / 2);
        // Halves away from zero.
        return std::llround(value);
    }
    double seconds(int64 samples) const { return double(samples) / rate; }
};

MAudioCollector::~MAudioCollector() {
    finish();
}

void MAudioCollector::finish() {
    for (MAudioEvent* event : streamedEvents) event->removeAttribute(kPlayStreamKey);
    streamedEvents.clear();
    for (FObject* stream : heldStreams) stream->release();
    heldStreams.clear();
}

FObject* MAudioCollector::getPlayStream(MAudioEvent* event, MContext*) {
    if (!event) return nullptr;
    PAudioClip* clip = event->getClip();
    PClipAudio* audio = clip ? clip->getAudio() : nullptr;
    FObject* base = audio ? audio->getSource() : nullptr;
    if (flags & kPlainStreams) return base;
    // Only a stream counts: an entry of that key holding anything else (say, from a forged
    // project) is replaced by the stream made here.
    if (const FIntIDAttribute* entry = event->findAttribute(kPlayStreamKey))
        if (CmObject* cached = entry->getObject(); cached && cached->isTypeOf(kStreamClassName))
            return cached;
    if (!base) return nullptr;
    MInterpolator* curve = event->getVolumeCurve();
    if (!curve) return base;
    FObject* made = MAudioStreamMaker::volumeCurveStream(base, 0, curve, audio->getFrameCount());
    if (!made) return base;
    if (CmObject* object = castToCmObject(made)) {
        // The entry takes over the reference; it is neither stored nor copied.
        event->setAttributeObjectByKind(kPlayStreamKey, object, EventAttributes::kOwnedObject,
                                        EventAttributes::kNotStored | EventAttributes::kNotCopied);
        streamedEvents.push_back(event);
    } else {
        heldStreams.push_back(made);
    }
    return made;
}

// ---- slicing ----

namespace {

// Inserts the slice after the last candidate whose start is not later (the list is in start
// order, so that is before the first one that starts later).
void insertByStart(std::list<MAudioCollector::PlaySlice>& candidates,
                   const MAudioCollector::PlaySlice& slice) {
    auto at = candidates.begin();
    while (at != candidates.end() && !(at->start > slice.start)) ++at;
    candidates.insert(at, slice);
}

bool isOnTop(const MAudioCollector::PlaySlice& r, const MAudioCollector::PlaySlice& q) {
    const int32 rp = r.event->getPriority();
    const int32 qp = q.event->getPriority();
    return rp > qp || (rp == qp && r.index > q.index);
}

// The painter's sweep: candidates (in start order) become non-overlapping slices appended to
// list, the top-most event winning wherever two overlap.
void mergeCandidates(std::list<MAudioCollector::PlaySlice>& candidates,
                     std::vector<MAudioCollector::PlaySlice>& list) {
    constexpr double tol = MAudioCollector::kSliceTolerance;
    double covered = kSweepStart;
    const auto emit = [&](MAudioCollector::PlaySlice& q) {
        covered = std::max(covered, q.end);
        if (q.end > q.start + tol) list.push_back(q);
    };
    while (!candidates.empty()) {
        MAudioCollector::PlaySlice q = candidates.front();
        candidates.pop_front();
        bool done = false;
        auto it = candidates.begin();
        while (it != candidates.end() && it->start <= q.end - tol) {
            MAudioCollector::PlaySlice r = *it;
            if (isOnTop(r, q)) {
                if (q.end > r.end + tol) {
                    MAudioCollector::PlaySlice rest = q;
                    rest.start = r.end;
                    insertByStart(candidates, rest);
                }
                if (!(r.start > q.start + tol)) {
                    done = true;
                    break;
                }
                q.end = r.start;
                q.start = std::max(q.start, covered);
                emit(q);
                done = true;
                break;
            }
            it = candidates.erase(it);
            if (r.end > q.end + tol) {
                // It starts where q ends, so it goes in after every candidate still overlapping
                // q: the loop goes on with the one that followed r.
                r.start = q.end;
                insertByStart(candidates, r);
            }
        }
        if (done) continue;
        q.start = std::max(q.start, covered);
        emit(q);
    }
}

} // namespace

bool MAudioCollector::slice(Run& run, const PlaySlice& container, std::vector<PlaySlice>& list,
                            MEventFilter& sliceFilter) {
    MEvent* holder = container.event;
    if (!holder || !takesPartAsContainer(holder)) return false;
    MDataNode* node = holder->getDataNode();
    if (!node) return true;
    auto* inner = new MContext(container.context, holder);
    run.contexts.push_back(inner);

    std::list<PlaySlice> candidates;
    bool expand = false;
    int32 index = 0;
    if (MAccessor* accessor = node->newAccessor(MDataNode::kUnlocked)) {
        accessor->first();
        while (MEvent* event = accessor->next()) {
            if (!sliceFilter.accepts(event)) continue;
            const double s0 = inner->getEventStart(event);
            const double e0 = inner->getEventEnd(event);
            if (!(e0 > container.start && s0 < container.end)) continue;
            const double s = std::max(container.start, s0);
            const double t = std::min(container.end, e0);
            if (!(s < t)) continue;
            candidates.push_back({index++, event, inner, s, t});
            if (takesPartAsContainer(event)) expand = true;
        }
        accessor->release();
    }
    // In start order, the container's order kept among equal starts.
    std::vector<PlaySlice> ordered(candidates.begin(), candidates.end());
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const PlaySlice& a, const PlaySlice& b) { return a.start < b.start; });
    candidates.assign(ordered.begin(), ordered.end());

    std::vector<PlaySlice> merged;
    mergeCandidates(candidates, merged);
    if (!expand) {
        list.insert(list.end(), merged.begin(), merged.end());
        return true;
    }
    // Containers give way to their own events, in place, so that the list stays in time order.
    for (const PlaySlice& found : merged) {
        if (!takesPartAsContainer(found.event)) {
            list.push_back(found);
            continue;
        }
        slice(run, found, list, sliceFilter);
    }
    return true;
}

// ---- segments ----

namespace {

// An event's placement in project samples.
struct EventRecord {
    int64 start = 0;
    int64 end = 0;
    int64 offset = 0;
    int64 origin = 0;
    int64 fadeIn = 0;
    int64 fadeOut = 0;
};

MInterpolator* curveOf(const MFade* fade) {
    return fade ? fade->getCurve() : nullptr;
}

} // namespace

void MAudioCollector::buildSegments(Run& run, std::vector<PlaySlice>& slices, size_t index,
                                    PEventQueue& out) {
    PlaySlice& slice = slices[index];
    MAudioEvent* event = castToMAudioEvent(slice.event);
    MContext* context = slice.context;
    if (!event || !context) return;

    const auto recordOf = [&](MAudioEvent* e) {
        EventRecord record;
        record.start = run.samples(context->getEventStart(e));
        record.end = run.samples(context->getEventEnd(e));
        record.offset = run.samples(context->getEventOffset(e));
        record.origin = record.start - record.offset;
        if (e->getFadeIn() && e->getFadeInLength() > 0.0)
            record.fadeIn = run.samples(context->eventSpanToSeconds(e, e->getFadeInLength()));
        if (e->getFadeOut() && e->getFadeOutLength() > 0.0)
            record.fadeOut =
                record.end - run.samples(context->positionBeforeEndToSeconds(e, e->getFadeOutLength()));
        return record;
    };
    // Whether e, placed by at, begins at or after from and still rises through its own fade-in
    // after to.
    const auto fadesInAcross = [&](MAudioEvent* e, MContext* at, int64 from, int64 to) {
        if (!e || !at || !curveOf(e->getFadeIn()) || !(e->getFadeInLength() > 0.0)) return false;
        const int64 start = run.samples(at->getEventStart(e));
        const int64 length = run.samples(at->eventSpanToSeconds(e, e->getFadeInLength()));
        return start >= from && length > 0 && start + length > to;
    };
    const auto audible = [&](MAudioEvent* e) {
        return e && ((flags & kPlayMuted) || !e->isMuted()) && e->getVolume() > 0.0f && clipIsAvailable(e);
    };

    int64 S = run.samples(slice.start);
    int64 E = run.samples(slice.end);
    int64 P = run.samples(slice.getSourcePosition());
    const EventRecord own = recordOf(event);
    const float volume = event->getVolume();
    FObject* stream = audible(event) ? getPlayStream(event, context) : nullptr;
    MAudioEvent* prev = event->getPrevPartner();
    MAudioEvent* next = event->getNextPartner();
    if (!audible(prev)) prev = nullptr;
    if (!audible(next)) next = nullptr;

    FUnknown* owner = (flags & kEventOwners) ? static_cast<FUnknown*>(static_cast<FObject*>(event))
                                             : static_cast<FUnknown*>(context->getTrack());
    const bool plain = (flags & kPlainStreams) != 0;

    const auto add = [&](FObject* played, FObject* source, int64 a, int64 z, int64 offset, float gain,
                         bool crossfade) {
        if (z <= a) return;
        if (offset < 0) {
            // A stream has nothing before its first frame: the segment begins where it does.
            a -= offset;
            offset = 0;
            if (z <= a) return;
        }
        auto* segment = new PAudioSegment(played);
        segment->setStart(run.seconds(a));
        segment->setEnd(run.seconds(z));
        segment->setOffset(run.seconds(offset));
        segment->setGain(std::max(0.0f, gain));
        if (crossfade) segment->addFlags(PAudioSegment::kCrossfade);
        segment->setOwner(owner);
        if (source && source != played) segment->setSecondSource(source);
        out.insert(segment);
        segment->release();
    };
    // A segment [a, z] through a volume-curve stream of source whose frame 0 is the source's
    // frame position and lies at project sample zero; without a maker the source itself from
    // the same place.
    const auto addCurve = [&](FObject* source, int64 position, MInterpolator* curve, int64 length, int64 zero,
                              int64 a, int64 z, float gain) {
        if (z <= a) return;
        FObject* made =
            plain ? nullptr : MAudioStreamMaker::volumeCurveStream(source, position, curve, length);
        if (made) {
            add(made, source, a, z, a - zero, gain, false);
            made->release();
        } else {
            add(source, source, a, z, position + (a - zero), gain, false);
        }
    };
    // A crossfade segment [a, z]: a fades out, b fades in; without a maker the fallback stream
    // from fallbackPosition at a, at its own event's volume.
    const auto addCrossfade = [&](FObject* a0, int64 positionA, MInterpolator* curveA, int64 lengthA,
                                  FObject* b0, int64 positionB, MInterpolator* curveB, int64 lengthB,
                                  int64 shift, float ratio, int64 zero, int64 a, int64 z, float gain,
                                  bool marked, FObject* fallback, int64 fallbackPosition,
                                  float fallbackGain) {
        if (z <= a) return;
        FObject* made = plain ? nullptr
                              : MAudioStreamMaker::crossfadeStream(a0, positionA, curveA, frames32(lengthA),
                                                                   b0, positionB, curveB, frames32(lengthB),
                                                                   frames32(shift), ratio);
        if (made) {
            add(made, stream, a, z, a - zero, gain, marked);
            made->release();
        } else {
            add(fallback, fallback, a, z, fallbackPosition, fallbackGain, marked);
        }
    };
    // The crossfade region of a pair, with the lengths used for it.
    struct Region {
        int64 x0 = 0, x1 = 0, fadeOut = 0, fadeIn = 0;
        bool used = false;
    };
    const auto regionOf = [&](MAudioEvent* left, const EventRecord& l, const EventRecord& r) {
        Region region;
        region.fadeOut = l.fadeOut;
        region.fadeIn = r.fadeIn;
        if (left->followsOverlap()) region.fadeOut = region.fadeIn = std::max<int64>(0, l.end - r.start);
        region.x0 = std::min(r.start, l.end - region.fadeOut);
        region.x1 = std::max(l.end, r.start + region.fadeIn);
        region.used = region.x1 - region.x0 > kShortestCrossfade && S < region.x1 && region.x0 < E;
        return region;
    };

    if (!stream) {
        // Silence over the slice, apart from where a partner fades through it.
        if (prev) {
            const EventRecord p = recordOf(prev);
            const Region region = regionOf(prev, p, own);
            if (region.used) {
                FObject* prevStream = getPlayStream(prev, context);
                const int64 F = p.end - region.fadeOut;
                const int64 d = std::max<int64>(0, S - F);
                if (!plain)
                    addCurve(prevStream, F - p.origin, curveOf(prev->getFadeOut()),
                             region.fadeOut + kShortestCrossfade, F, F + d, E, prev->getVolume());
                else
                    add(prevStream, prevStream, F + d, E, F + d - p.origin, prev->getVolume(), false);
                E = std::min(E, F);
            }
        }
        if (next) {
            const EventRecord n = recordOf(next);
            const Region region = regionOf(event, own, n);
            if (region.used) {
                FObject* nextStream = getPlayStream(next, context);
                const int64 d = std::max<int64>(0, S - n.start);
                const int64 z = std::min(E, n.start + region.fadeIn);
                if (!plain)
                    addCurve(nextStream, n.offset, curveOf(next->getFadeIn()), region.fadeIn, n.start,
                             n.start + d, z, next->getVolume());
                else
                    add(nextStream, nextStream, n.start + d, z, n.start + d - n.origin, next->getVolume(),
                        false);
                const int64 moved = n.start + region.fadeIn;
                P += moved - S;
                S = moved;
            }
        }
        if (E > S) add(nullptr, nullptr, S, E, P, volume, false);
        return;
    }

    // Automatic fades and crossfades.
    auto* trackEvent = context->getTrack() && context->getTrack()->isTypeOf("MAudioTrackEvent")
                           ? static_cast<MAudioTrackEvent*>(context->getTrack())
                           : nullptr;
    MAutoFadeSetting* setting = trackEvent ? trackEvent->getAutoFadeSetting() : nullptr;
    if (!(flags & (kNoAutoFades | kPlainStreams)) && setting && setting->flags != 0) {
        const int64 U = run.samples(setting->fadeLength);
        if (U > 0 && 2 * U < E - S) {
            bool wantIn = ((setting->flags & MAutoFadeSetting::kFadeIn) || slice.index == -2) &&
                          setting->getFadeInCurve();
            bool wantOut = (setting->flags & MAutoFadeSetting::kFadeOut) && setting->getFadeOutCurve();
            const bool wantCross = (setting->flags & MAutoFadeSetting::kCrossfade) &&
                                   setting->getCrossfadeInCurve() && setting->getCrossfadeOutCurve();
            const PAudioClip* clip = event->getClip();
            PlaySlice* before = index > 0 ? &slices[index - 1] : nullptr;
            PlaySlice* after = index + 1 < slices.size() ? &slices[index + 1] : nullptr;
            const auto clipOf = [](const PlaySlice* s) {
                MAudioEvent* e = s ? castToMAudioEvent(s->event) : nullptr;
                return e ? e->getClip() : nullptr;
            };
            const bool adjacentBefore = before && std::fabs(before->end - slice.start) < kSliceTolerance;
            const bool adjacentAfter = after && std::fabs(after->start - slice.end) < kSliceTolerance;
            const bool continuesBefore =
                adjacentBefore && clipOf(before) == clip &&
                run.samples(before->context->getEventOffset(before->event) + before->end -
                            before->context->getEventStart(before->event)) == P;
            const bool continuesAfter = adjacentAfter && clipOf(after) == clip &&
                                        run.samples(after->getSourcePosition()) == P + (E - S);
            const int64 h = U / 2;
            MAudioEvent* afterEvent = after ? castToMAudioEvent(after->event) : nullptr;
            if (wantCross && !continuesAfter && adjacentAfter && own.start + own.fadeIn < E - h) {
                bool room = false;
                if (next) {
                    const Region region = regionOf(event, own, recordOf(next));
                    room = region.x0 > E + h;
                } else {
                    room = own.fadeOut == 0 || own.end - own.fadeOut > E + h;
                }
                if (room && afterEvent && run.samples(after->end) - run.samples(after->start) > 2 * U) {
                    const int64 b = run.samples(after->getSourcePosition()) - h;
                    const int64 from = P + (E - S) - h;
                    const PClipAudio* audio = clip ? clip->getAudio() : nullptr;
                    // The frames of this stream, the unit of the positions the crossfade stream
                    // reads it at (project samples are taken as frames of the stream, as the
                    // engine does when it plays a segment).
                    const int64 frames = audio ? audio->getFrameCount() : 0;
                    // Only into a next slice that plays: a crossfade into silence has no stream
                    // to fade in, and would drop the end of this slice.
                    FObject* afterStream =
                        audible(afterEvent) ? getPlayStream(afterEvent, after->context) : nullptr;
                    // Nor into audio that begins within the crossfade and rises through its own
                    // fade-in beyond it: the crossfade would bring it to full level, and its
                    // fade-in would then drop it back at E + h, a jump a listener hears. It fades
                    // in on its own from silence, and this slice fades out.
                    const bool nextFadesIn = fadesInAcross(afterEvent, after->context, E - h, E + h);
                    if (b >= 0 && frames - from >= U && afterStream && !nextFadesIn) {
                        const float ratio = afterEvent->getVolume() / volume;
                        addCrossfade(stream, from, setting->getCrossfadeOutCurve(), U, afterStream, b,
                                     setting->getCrossfadeInCurve(), U, 0, ratio, E - h, E - h, E + h, volume,
                                     false, stream, (E - h) - own.origin, volume);
                        E -= h;
                        after->start += run.seconds(h);
                        after->index = -1;
                        wantOut = false;
                    } else {
                        wantOut = setting->getFadeOutCurve() != nullptr;
                        after->index = -2;
                    }
                }
            }
            if (wantIn && slice.index != -1 && !continuesBefore && S + U < own.end - own.fadeOut &&
                (own.fadeIn == 0 || own.start + own.fadeIn < S)) {
                addCurve(stream, P, setting->getFadeInCurve(), U, S, S, S + U, volume);
                S += U;
                P += U;
            }
            if (wantOut && !continuesAfter && own.start + own.fadeIn < E - U &&
                (own.fadeOut == 0 || E < own.end - own.fadeOut)) {
                addCurve(stream, P + (E - S) - U, setting->getFadeOutCurve(), U, E - U, E - U, E, volume);
                E -= U;
            }
        }
    }

    // Beginning: a crossfade from the preceding partner, or the own fade-in.
    bool beginningDone = false;
    if (prev) {
        const EventRecord p = recordOf(prev);
        const Region region = regionOf(prev, p, own);
        if (region.used) {
            const int64 d = std::max<int64>(0, S - region.x0);
            const int64 a = region.x0 + d;
            const int64 z = std::min(E, region.x1);
            const int64 F = p.end - region.fadeOut;
            FObject* prevStream = getPlayStream(prev, context);
            if (!plain)
                addCrossfade(prevStream, F - p.origin, curveOf(prev->getFadeOut()), region.fadeOut, stream,
                             own.offset, curveOf(event->getFadeIn()), region.fadeIn, own.start - F,
                             volume / prev->getVolume(), region.x0, a, z, prev->getVolume(), true, stream,
                             a - own.origin, volume);
            else
                // This stream as it is, at its own volume (p's volume is the crossfade stream's
                // level, which scales this stream by volume / p's volume).
                add(stream, stream, a, z, a - own.origin, volume, true);
            P += region.x1 - S;
            S = region.x1;
            beginningDone = true;
        }
    }
    if (!beginningDone && !plain && own.fadeIn > 0 && curveOf(event->getFadeIn()) &&
        S < own.start + own.fadeIn) {
        const int64 d = std::max<int64>(0, S - own.start);
        const int64 L = own.fadeIn;
        addCurve(stream, own.offset, curveOf(event->getFadeIn()), L, own.start, own.start + d,
                 std::min(E, own.start + L), volume);
        P += own.start + L - S;
        S = own.start + L;
    }

    // End: a crossfade into the following partner, or the own fade-out.
    bool endDone = false;
    if (next) {
        const EventRecord n = recordOf(next);
        const Region region = regionOf(event, own, n);
        if (region.used) {
            const int64 d = std::max<int64>(0, S - region.x0);
            const int64 a = region.x0 + d;
            const int64 z = std::min(E, region.x1);
            const int64 F = own.end - region.fadeOut;
            FObject* nextStream = getPlayStream(next, context);
            if (!plain)
                addCrossfade(stream, F - own.origin, curveOf(event->getFadeOut()), region.fadeOut, nextStream,
                             n.offset, curveOf(next->getFadeIn()), region.fadeIn, n.start - F,
                             next->getVolume() / volume, region.x0, a, z, volume, true, stream,
                             a - own.origin, volume);
            else
                add(stream, stream, a, z, a - own.origin, volume, true);
            E = region.x0;
            endDone = true;
        }
    }
    if (!endDone && !plain && own.fadeOut > 0 && curveOf(event->getFadeOut())) {
        const int64 L = own.fadeOut;
        const int64 F = own.end - L;
        if (F < E) {
            const int64 d = std::max<int64>(0, S - F);
            addCurve(stream, F - own.origin, curveOf(event->getFadeOut()), L + kShortestCrossfade, F, F + d,
                     E, volume);
            E = F;
        }
    }

    // Body.
    if (E > S) add(stream, stream, S, E, P, volume, false);
}

// ---- collecting ----

bool MAudioCollector::collect(MEvent* container, MContext* context, double start, double end, double shift,
                              PEventQueue& out) {
    if (!container || !context) return false;
    Run run;
    MRoot* root = context->getRoot();
    if (root) run.rate = root->getSampleRate();
    if (!(run.rate > 0.0)) run.rate = kRateWithoutProject;

    NotMutedFilter notMuted;
    PlayedFilter played;
    NotLockedFilter notLocked;
    MutedOnlyHereFilter mutedOnlyHere(container->getDataNode());
    MarkedMaterialFilter marked;
    MEventFilterSet all;
    all.add(filter);
    if ((flags & kRestrictedPlayback) && root && (root->getFlags() & MRoot::kTrackFilterActive))
        all.add(&marked);
    if (flags & (kPlayMuted | kLockFilter)) {
        all.add(&notLocked);
        if (flags & kPlayMuted) all.add(&mutedOnlyHere);
    } else {
        if (flags & kSkipMuted) all.add(&notMuted);
        all.add(&played);
    }

    context->addRef();
    run.contexts.push_back(context);
    const PlaySlice rootSlice{0, container, context, start, end};
    std::vector<PlaySlice> slices;
    if (!slice(run, rootSlice, slices, all)) return false;

    PEventQueue built;
    for (size_t i = 0; i < slices.size(); ++i) buildSegments(run, slices, i, built);
    if (shift != 0.0)
        for (PEvent* segment = built.first(); segment; segment = segment->nextEvent())
            segment->setStart(segment->getStart() + shift);
    if ((flags & kFlattenClusters) && installedFlattener) {
        PEventQueue flat;
        installedFlattener(built, flat, run.rate);
        built.swap(flat);
    }
    while (PEvent* segment = built.popFront()) {
        out.insert(segment);
        segment->release();
    }
    return out.first() != nullptr;
}

bool MAudioCollector::collectTrack(MTrackEvent* track, PEventQueue& out, bool applyShift) {
    if (!track) return false;
    // The track's content is placed by the context the track lies in: its play context's parent,
    // or, for a track outside a project, a context that starts at time 0.
    MPlayContext* play = makePlayContext(track);
    MContext* placement = play ? play->getParent() : nullptr;
    if (placement) placement->addRef();
    if (!placement) placement = new MPlayContext(static_cast<MEvent*>(nullptr));
    if (play) play->release();
    const bool collected =
        collect(track, placement, 0.0, kWholeTimeline, applyShift ? track->getDelay() : 0.0, out);
    placement->release();
    return collected;
}

MAudioPlaybackIterator* MAudioCollector::createPlaybackIterator(MEvent* container, bool includeLocked) {
    if (!container) return nullptr;
    MPlayContext* play = makePlayContext(container);
    MContext* placement = play ? play->getParent() : nullptr;
    if (!placement) {
        if (play) play->release();
        return nullptr;
    }
    placement->addRef();
    play->release();
    MAudioCollector collector(kNoAutoFades | kEventOwners | kPlainStreams |
                              (includeLocked ? kLockFilter : 0));
    auto* iterator = new MAudioPlaybackIterator;
    const bool collected =
        collector.collect(container, placement, 0.0, kWholeTimeline, 0.0, iterator->getQueue());
    collector.finish();
    placement->release();
    if (!collected) {
        iterator->release();
        return nullptr;
    }
    iterator->reset();
    return iterator;
}

// ---- iterator ----

MAudioPlaybackIterator::MAudioPlaybackIterator() : queue(new PEventQueue) {}

MAudioPlaybackIterator::~MAudioPlaybackIterator() {
    queue->release();
}

PAudioSegment* MAudioPlaybackIterator::next() {
    PEvent* at = cursor;
    if (!at) return nullptr;
    cursor = at->nextEvent();
    return static_cast<PAudioSegment*>(at);
}

void MAudioPlaybackIterator::reset() {
    cursor = queue->first();
}

PAudioSegment* MAudioPlaybackIterator::seek(double seconds) {
    for (PEvent* at = queue->first(); at; at = at->nextEvent()) {
        if (at->getEnd() >= seconds) {
            cursor = at;
            return static_cast<PAudioSegment*>(at);
        }
    }
    cursor = nullptr;
    return nullptr;
}
