// The play-slice collector on a seconds track of a 44.1 kHz project: which events are heard where
// (priorities, container order, tolerances, muted events, parts), the segments of every slice
// (bodies, own fades, partner crossfades, silence, automatic fades and crossfades) as tables of
// start, end, offset, gain, crossfade mark and stream kind, each option bit, the shift, the play
// stream cache and the playback iterator. A stand-in stream maker makes recognisable streams.
#include "sequencer/model/audio/maudiocollector.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/mixer/devices/peventqueue.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/maudiopart.h"
#include "sequencer/model/audio/maudioplaybackiterator.h"
#include "sequencer/model/audio/maudiostreammaker.h"
#include "sequencer/model/audio/maudiotrack.h"
#include "sequencer/model/audio/mautofadesetting.h"
#include "sequencer/model/audio/mfade.h"
#include "sequencer/model/audio/minterpolator.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/audio/paudiosegment.h"
#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/edit/events/meventfilter.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "tests/model/audio/audiomodeltesting.h"
#include "tests/model/edit/onetrackproject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

namespace {

constexpr double kCollectorRate = 44100.0;

// What the stand-in maker made: a volume-curve or a crossfade stream, with its arguments. It
// answers to the stream layer's class name, as the streams the real maker makes do.
class MadeStream : public CmObject {
public:
    const char8* getClassName() const override { return "MadeStream"; }
    bool isA(const char8* name) const override { return isTypeOf(name, false); }
    bool isTypeOf(const char8* name, bool checkBases = true) const override {
        return classNameIs(name, "MadeStream") || classNameIs(name, MAudioCollector::kStreamClassName) ||
               (checkBases && CmObject::isTypeOf(name, true));
    }
    CmObject* clone() const override { return nullptr; }
    char kind = '?';
    FObject* a = nullptr;
    FObject* b = nullptr;
    int64 positionA = 0, lengthA = 0, positionB = 0, lengthB = 0, shift = 0;
    float gain = 1.0f;
};

int32 gMadeStreams = 0;
int32 gFlattened = 0;

class FakeStreamMaker : public MAudioStreamMaker {
public:
    FObject* makeVolumeCurveStream(FObject* source, int64 position, const MInterpolator*,
                                   int64 length) override {
        auto* made = new MadeStream;
        made->kind = 'c';
        made->a = source;
        made->positionA = position;
        made->lengthA = length;
        ++gMadeStreams;
        return made;
    }
    FObject* makeCrossfadeStream(FObject* a, int64 positionA, const MInterpolator*, int32 lengthA, FObject* b,
                                 int64 positionB, const MInterpolator*, int32 lengthB, int32 shift,
                                 float gain) override {
        auto* made = new MadeStream;
        made->kind = 'x';
        made->a = a;
        made->b = b;
        made->positionA = positionA;
        made->lengthA = lengthA;
        made->positionB = positionB;
        made->lengthB = lengthB;
        made->shift = shift;
        made->gain = gain;
        ++gMadeStreams;
        return made;
    }
};

// Moves the segments over and counts the calls.
void flattenAll(PEventQueue& from, PEventQueue& into, double) {
    ++gFlattened;
    while (PEvent* segment = from.popFront()) {
        into.insert(segment);
        segment->release();
    }
}

class MakerScope {
public:
    MakerScope() {
        MAudioStreamMaker::install(&maker);
        MAudioCollector::setFlattener(&flattenAll);
    }
    ~MakerScope() {
        MAudioStreamMaker::install(nullptr);
        MAudioCollector::setFlattener(nullptr);
    }

private:
    FakeStreamMaker maker;
};

struct Seg {
    double start, end, offset;
    float gain;
    bool crossfade;
    // 'p' the plain stream, 'c' a volume-curve stream, 'x' a crossfade stream, '-' none.
    char kind;
    bool operator==(const Seg& o) const {
        return std::fabs(start - o.start) < 1e-9 && std::fabs(end - o.end) < 1e-9 &&
               std::fabs(offset - o.offset) < 1e-9 && std::fabs(gain - o.gain) < 1e-6 &&
               crossfade == o.crossfade && kind == o.kind;
    }
};

std::ostream& operator<<(std::ostream& out, const Seg& s) {
    return out << "{" << s.start * kCollectorRate << ".." << s.end * kCollectorRate << " @"
               << s.offset * kCollectorRate << " g" << s.gain << (s.crossfade ? " X" : "") << " " << s.kind
               << "}";
}

// A segment in samples.
Seg seg(double a, double z, double offset, float gain, char kind, bool crossfade = false) {
    return {a / kCollectorRate, z / kCollectorRate, offset / kCollectorRate, gain, crossfade, kind};
}

MTrackEvent* makeAudioTrack(MDataNode* node) {
    auto* track = new MAudioTrack(nullptr, PDeviceConnection("Mixer", 1));
    auto* event = new MAudioTrackEvent(node, track);
    track->release();
    return event;
}

class Collector : public testing::Test, protected OneTrackProject {
protected:
    Collector() : OneTrackProject(&makeAudioTrack) {
        UpdateHandler::instance(true);
        clip = newClip(kCollectorRate * 100);
    }
    ~Collector() override {
        clip->release();
        FDefaultPool::instance()->setInt(MAudioEvent::kMutedAsDeletedSection, MAudioEvent::kMutedAsDeletedKey,
                                         int32(0));
    }

    static PAudioClip* newClip(double frames) {
        auto* audio = new FakeClipAudio(int64(frames), float(kCollectorRate), u"/takes/take.wav");
        auto* made = new PAudioClip(static_cast<PClipAudio*>(audio));
        audio->release();
        return made;
    }
    FObject* baseOf(PAudioClip* c) const { return c->getAudio()->getSource(); }

    // An event from start (samples of the project) for length samples of the clip from offset.
    MAudioEvent* add(double start, double length, double offset = 0.0, int32 priority = -1,
                     MDataNode* node = nullptr, PAudioClip* on = nullptr) {
        auto* event = new MAudioEvent(on ? on : clip);
        event->setStart(start / kCollectorRate);
        event->setLength(length);
        event->setOffset(offset);
        event->setPriority(priority);
        (node ? node : trackNode)->addEvent(event);
        return event;
    }

    MAudioTrackEvent* audioTrack() const { return static_cast<MAudioTrackEvent*>(track); }

    void setAutoFades(int16 bits, double length) {
        auto* setting = new MAutoFadeSetting;
        setting->flags = bits;
        setting->fadeLength = length;
        setting->setFadeInCurve(makeLinearFadeInCurve(1.0));
        setting->setFadeOutCurve(makeLinearFadeOutCurve(1.0));
        setting->setCrossfadeInCurve(makeLinearFadeInCurve(1.0));
        setting->setCrossfadeOutCurve(makeLinearFadeOutCurve(1.0));
        audioTrack()->setAutoFadeSetting(setting);
    }

    std::vector<Seg> table(const PEventQueue& queue) const {
        std::vector<Seg> out;
        for (PEvent* e = queue.first(); e; e = e->nextEvent()) {
            auto* s = static_cast<PAudioSegment*>(e);
            char kind = '-';
            if (FObject* stream = s->getStream()) {
                kind = 'p';
                if (stream->isTypeOf("MadeStream")) kind = static_cast<MadeStream*>(stream)->kind;
            }
            out.push_back({s->getStart(), s->getEnd(), s->getOffset(), s->getGain(),
                           s->hasFlag(PAudioSegment::kCrossfade), kind});
        }
        return out;
    }

    // What the stand-in maker made for each segment, in queue order: kind, position and length of
    // the first source, of the second, and the shift ('p' entries for plain streams, '-' none).
    struct Made {
        char kind;
        int64 positionA, lengthA, positionB, lengthB, shift;
        bool operator==(const Made& o) const {
            return kind == o.kind && positionA == o.positionA && lengthA == o.lengthA &&
                   positionB == o.positionB && lengthB == o.lengthB && shift == o.shift;
        }
    };
    std::vector<Made> madeStreams(int32 flags) {
        MAudioCollector collector(flags);
        PEventQueue queue;
        collector.collect(track, rootContext, 0.0, MAudioCollector::kWholeTimeline, 0.0, queue);
        std::vector<Made> out;
        for (PEvent* e = queue.first(); e; e = e->nextEvent()) {
            FObject* stream = static_cast<PAudioSegment*>(e)->getStream();
            if (stream && stream->isTypeOf("MadeStream")) {
                auto* m = static_cast<MadeStream*>(stream);
                out.push_back({m->kind, m->positionA, m->lengthA, m->positionB, m->lengthB, m->shift});
            } else {
                out.push_back({stream ? 'p' : '-', 0, 0, 0, 0, 0});
            }
        }
        collector.finish();
        return out;
    }

    std::vector<Seg> collect(int32 flags, double shift = 0.0) {
        MAudioCollector collector(flags);
        PEventQueue queue;
        collector.collect(track, rootContext, 0.0, MAudioCollector::kWholeTimeline, shift, queue);
        collector.finish();
        return table(queue);
    }

    FakeClipAudioScope audioScope;
    PAudioClip* clip = nullptr;
};

// ---- slicing ----

TEST_F(Collector, theTopMostEventIsHeardWhereEventsOverlap) {
    struct Placed {
        double start, length;
        int32 priority;
    };
    struct Case {
        const char* what;
        std::vector<Placed> events;
        std::vector<Seg> expected;
    } cases[] = {
        {"B on top by priority",
         {{0, 10000, 0}, {2000, 2000, 1}},
         {seg(0, 2000, 0, 1, 'p'), seg(2000, 4000, 0, 1, 'p'), seg(4000, 10000, 4000, 1, 'p')}},
        {"equal priorities: the later in the container wins",
         {{0, 10000, 0}, {2000, 2000, 0}},
         {seg(0, 2000, 0, 1, 'p'), seg(2000, 4000, 0, 1, 'p'), seg(4000, 10000, 4000, 1, 'p')}},
        {"the earlier on top covers the later", {{0, 10000, 1}, {2000, 2000, 0}}, {seg(0, 10000, 0, 1, 'p')}},
        {"the earlier on top, the later reaching further",
         {{0, 10000, 1}, {2000, 10000, 0}},
         {seg(0, 10000, 0, 1, 'p'), seg(10000, 12000, 8000, 1, 'p')}},
        {"three stacked",
         {{0, 10000, 0}, {1000, 8000, 1}, {3000, 2000, 2}},
         {seg(0, 1000, 0, 1, 'p'), seg(1000, 3000, 0, 1, 'p'), seg(3000, 5000, 0, 1, 'p'),
          seg(5000, 9000, 4000, 1, 'p'), seg(9000, 10000, 9000, 1, 'p')}},
        {"the same start: the top one alone", {{0, 4000, 0}, {0, 4000, 3}}, {seg(0, 4000, 0, 1, 'p')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<MAudioEvent*> events;
        for (const Placed& placed : c.events)
            events.push_back(add(placed.start, placed.length, 0, placed.priority));
        EXPECT_EQ(collect(MAudioCollector::kNoAutoFades), c.expected);
        for (MAudioEvent* event : events) {
            trackNode->removeEvent(event);
            event->release();
        }
    }
}

TEST_F(Collector, anEventStartingWithinTheToleranceOfAnEndDoesNotCutIt) {
    add(0, 44100, 0, 0);
    // 5e-5 s (two samples) before the first one ends.
    auto* second = new MAudioEvent(clip);
    second->setStart(1.0 - 5e-5);
    second->setLength(44100);
    second->setPriority(0);
    trackNode->addEvent(second);
    const auto segments = collect(MAudioCollector::kNoAutoFades);
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_DOUBLE_EQ(segments[0].end, 1.0);
    EXPECT_NEAR(segments[1].start, 1.0, 1e-4);
}

TEST_F(Collector, mutedEventsHideOrLetThroughAsTheFlagsAndPreferenceSay) {
    add(0, 10000, 0, 0);
    MAudioEvent* muted = add(2000, 2000, 0, 1);
    muted->setMuted(true);
    const std::vector<Seg> hides = {seg(0, 2000, 0, 1, 'p'), seg(2000, 4000, 0, 1, '-'),
                                    seg(4000, 10000, 4000, 1, 'p')};
    const std::vector<Seg> letsThrough = {seg(0, 10000, 0, 1, 'p')};
    const std::vector<Seg> plays = {seg(0, 2000, 0, 1, 'p'), seg(2000, 4000, 0, 1, 'p'),
                                    seg(4000, 10000, 4000, 1, 'p')};
    struct Case {
        const char* what;
        int32 flags;
        bool mutedAsDeleted;
        std::vector<Seg> expected;
    } cases[] = {
        {"preference off: silence over the muted event", 0, false, hides},
        {"preference on: the event below plays", 0, true, letsThrough},
        {"0x01 leaves muted events out", MAudioCollector::kSkipMuted, false, letsThrough},
        {"0x02 plays muted events", MAudioCollector::kPlayMuted, false, plays},
        {"0x04 keeps muted events in (silent)", MAudioCollector::kLockFilter, true, hides},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FDefaultPool::instance()->setInt(MAudioEvent::kMutedAsDeletedSection, MAudioEvent::kMutedAsDeletedKey,
                                         int32(c.mutedAsDeleted ? 1 : 0));
        EXPECT_EQ(collect(c.flags | MAudioCollector::kNoAutoFades), c.expected);
    }
}

TEST_F(Collector, aTakeBeingRecordedStaysOutUnlessLockedEventsAreAsked) {
    add(0, 10000, 0, 0);
    MAudioEvent* take = add(2000, 2000, 0, 1);
    take->setRecording(true);
    EXPECT_EQ(collect(MAudioCollector::kNoAutoFades), (std::vector<Seg>{seg(0, 10000, 0, 1, 'p')}));
    EXPECT_EQ(collect(MAudioCollector::kLockFilter | MAudioCollector::kNoAutoFades),
              (std::vector<Seg>{seg(0, 10000, 0, 1, 'p')}));
    take->setRecording(false);
    EXPECT_EQ(collect(MAudioCollector::kNoAutoFades).size(), 3u);
}

TEST_F(Collector, aPartIsReplacedByItsOwnEventsCutToItsVisibleRange) {
    add(0, 20000, 0, 0);
    auto* part = new MAudioPartEvent(u"Part", TTimeDomain());
    part->setStart(5000 / kCollectorRate);
    part->setLength(5000 / kCollectorRate);
    part->setPriority(1);
    trackNode->addEvent(part);
    // Inside the part (seconds from the part's start): one event reaching out of the part, one
    // on top of it.
    auto* inner = new MAudioEvent(clip);
    inner->setStart(-1000 / kCollectorRate);
    inner->setLength(3000);
    inner->setPriority(0);
    part->getDataNode()->addEvent(inner);
    auto* top = new MAudioEvent(clip);
    top->setStart(3000 / kCollectorRate);
    top->setLength(4000);
    top->setOffset(100);
    top->setPriority(0);
    part->getDataNode()->addEvent(top);
    EXPECT_EQ(collect(MAudioCollector::kNoAutoFades),
              (std::vector<Seg>{seg(0, 5000, 0, 1, 'p'), seg(5000, 7000, 1000, 1, 'p'),
                                seg(8000, 10000, 100, 1, 'p'), seg(10000, 20000, 10000, 1, 'p')}))
        << "the part covers what lies beneath it, also where it holds nothing";
    // Muted events play with 0x02 only where they lie directly in the collected container.
    top->setMuted(true);
    EXPECT_EQ(collect(MAudioCollector::kPlayMuted | MAudioCollector::kNoAutoFades),
              (std::vector<Seg>{seg(0, 5000, 0, 1, 'p'), seg(5000, 7000, 1000, 1, 'p'),
                                seg(10000, 20000, 10000, 1, 'p')}));
}

TEST_F(Collector, anEmptyContainerGivesNothingAndLeavesTheQueue) {
    MAudioCollector collector(0);
    PEventQueue queue;
    auto* kept = new PAudioSegment(nullptr);
    queue.insert(kept);
    kept->release();
    EXPECT_FALSE(collector.collect(track, rootContext, 0.0, 10.0, 0.0, queue));
    EXPECT_EQ(queue.first(), kept);
    EXPECT_EQ(kept->nextEvent(), nullptr);
}

// ---- segments ----

TEST_F(Collector, ownFadesPlayThroughCurveStreams) {
    MakerScope maker;
    MAudioEvent* event = add(1000, 10000, 500);
    event->setFadeInLength(1000);
    event->setFadeOutLength(2000);
    event->setVolume(0.5f);
    EXPECT_EQ(collect(MAudioCollector::kNoAutoFades),
              (std::vector<Seg>{seg(1000, 2000, 0, 0.5f, 'c'), seg(2000, 9000, 1500, 0.5f, 'p'),
                                seg(9000, 11000, 0, 0.5f, 'c')}));
    // The fade-in from the event's offset over its length; the fade-out from the clip position of
    // its start, 5 samples longer than the fade so that its last samples are covered.
    EXPECT_EQ(
        madeStreams(MAudioCollector::kNoAutoFades),
        (std::vector<Made>{{'c', 500, 1000, 0, 0, 0}, {'p', 0, 0, 0, 0, 0}, {'c', 8500, 2005, 0, 0, 0}}));
    // Without a maker the same segments play the plain stream from the same places.
    MAudioStreamMaker::install(nullptr);
    EXPECT_EQ(collect(MAudioCollector::kNoAutoFades),
              (std::vector<Seg>{seg(1000, 2000, 500, 0.5f, 'p'), seg(2000, 9000, 1500, 0.5f, 'p'),
                                seg(9000, 11000, 8500, 0.5f, 'p')}));
    // 0x20 splits nothing off.
    EXPECT_EQ(collect(MAudioCollector::kPlainStreams), (std::vector<Seg>{seg(1000, 11000, 500, 0.5f, 'p')}));
}

TEST_F(Collector, partnersOverlappingBy100SamplesGiveOneCrossfadeSegment) {
    MakerScope maker;
    MAudioEvent* left = add(0, 10100, 0, 0);
    MAudioEvent* right = add(10000, 10000, 20000, 0);
    left->setFadeOutLength(100);
    right->setFadeInLength(100);
    right->setVolume(0.5f);
    MAudioEvent::linkCrossfade(left, right);
    const std::vector<Seg> expected = {seg(0, 10000, 0, 1, 'p'), seg(10000, 10100, 0, 1, 'x', true),
                                       seg(10100, 20000, 20100, 0.5f, 'p')};
    EXPECT_EQ(collect(MAudioCollector::kNoAutoFades), expected);

    // The crossfade stream fades the left stream out from its fade-out start and the right one
    // in from its offset, the gain of right over left.
    MAudioCollector collector(MAudioCollector::kNoAutoFades);
    PEventQueue queue;
    collector.collect(track, rootContext, 0.0, 100.0, 0.0, queue);
    auto* crossfade = static_cast<PAudioSegment*>(queue.first()->nextEvent());
    auto* made = static_cast<MadeStream*>(crossfade->getStream());
    ASSERT_EQ(made->kind, 'x');
    EXPECT_EQ(made->positionA, 10000);
    EXPECT_EQ(made->lengthA, 100);
    EXPECT_EQ(made->positionB, 20000);
    EXPECT_EQ(made->lengthB, 100);
    EXPECT_EQ(made->shift, 0);
    EXPECT_FLOAT_EQ(made->gain, 0.5f);
    EXPECT_EQ(crossfade->getSource(), baseOf(clip));

    // With 0x20 the crossfade region plays as a plain segment of the right event, still marked.
    EXPECT_EQ(collect(MAudioCollector::kPlainStreams),
              (std::vector<Seg>{seg(0, 10000, 0, 1, 'p'), seg(10000, 10100, 20000, 0.5f, 'p', true),
                                seg(10100, 20000, 20100, 0.5f, 'p')}));
    // A muted partner is silent and plays no crossfade: the left event fades out through its
    // curve over the muted one's slice.
    right->setMuted(true);
    EXPECT_EQ(collect(MAudioCollector::kNoAutoFades),
              (std::vector<Seg>{seg(0, 10000, 0, 1, 'p'), seg(10000, 20000, 0, 1, 'c')}));
}

// The crossfade region of two partners: with the lengths following the overlap (symmetric) the
// overlap itself; with the left event keeping its own lengths (asymmetric) from its fade-out start
// to the right one's fade-in end; no region of 5 samples or less.
TEST_F(Collector, theCrossfadeRegionFollowsTheOverlapOrTheOwnLengths) {
    MakerScope maker;
    struct Case {
        const char* what;
        double leftLength;
        uint16 audioFlags;
        int32 rightPriority;
        std::vector<Seg> expected;
        // The stream of the segment at crossfadeAt.
        size_t crossfadeAt;
        Made crossfade;
    } cases[] = {
        {"symmetric",
         10100,
         0,
         0,
         {seg(0, 10000, 0, 1, 'p'), seg(10000, 10100, 0, 1, 'x', true), seg(10100, 20000, 20100, 1, 'p')},
         1,
         {'x', 10000, 100, 20000, 100, 0}},
        {"asymmetric",
         10100,
         MAudioEvent::kAsymmetricCrossfade,
         0,
         {seg(0, 9800, 0, 1, 'p'), seg(9800, 10100, 0, 1, 'x', true), seg(10100, 20000, 20100, 1, 'p')},
         1,
         {'x', 9800, 300, 20000, 50, 200}},
        {"asymmetric, the right one on top: its slice begins inside the region",
         10100,
         MAudioEvent::kAsymmetricCrossfade,
         2,
         {seg(0, 9800, 0, 1, 'p'), seg(9800, 10000, 0, 1, 'x', true), seg(10000, 10100, 200, 1, 'x', true),
          seg(10100, 20000, 20100, 1, 'p')},
         2,
         {'x', 9800, 300, 20000, 50, 200}},
        {"an overlap of 6 samples",
         10006,
         0,
         0,
         {seg(0, 10000, 0, 1, 'p'), seg(10000, 10006, 0, 1, 'x', true), seg(10006, 20000, 20006, 1, 'p')},
         1,
         {'x', 10000, 6, 20000, 6, 0}},
        {"an overlap of 5 samples: no region",
         10005,
         0,
         0,
         {seg(0, 10005, 0, 1, 'p'), seg(10005, 20000, 20005, 1, 'p')},
         0,
         {'p', 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MAudioEvent* left = add(0, c.leftLength, 0, 1);
        MAudioEvent* right = add(10000, 10000, 20000, c.rightPriority);
        left->setAudioFlags(c.audioFlags);
        left->setFadeOutLength(300);
        right->setFadeInLength(50);
        if (c.leftLength < 10100) {
            // Fades that fit the short overlap, so that only the region's length counts.
            left->setFadeOutLength(0.0);
            right->setFadeInLength(0.0);
        }
        MAudioEvent::linkCrossfade(left, right);
        EXPECT_EQ(collect(MAudioCollector::kNoAutoFades), c.expected);
        const std::vector<Made> made = madeStreams(MAudioCollector::kNoAutoFades);
        ASSERT_EQ(made.size(), c.expected.size());
        EXPECT_EQ(made[c.crossfadeAt], c.crossfade);
        for (MAudioEvent* e : {left, right}) {
            trackNode->removeEvent(e);
            e->release();
        }
    }
}

TEST_F(Collector, aSilentEventLetsItsPartnersFadeThroughIt) {
    MakerScope maker;
    MAudioEvent* left = add(0, 10000, 0, 0);
    MAudioEvent* middle = add(9000, 10000, 0, 0);
    middle->setVolume(0.0f);
    MAudioEvent* right = add(18000, 5000, 0, 0);
    MAudioEvent::linkCrossfade(left, middle);
    MAudioEvent::linkCrossfade(middle, right);
    for (MAudioEvent* e : {left, middle, right}) {
        e->setFadeInLength(1000);
        e->setFadeOutLength(1000);
    }
    // The left event's slice ends where the silent one begins; over the silent slice the left
    // event's fade-out plays through a curve stream from its fade-out start, and the right
    // event's slice has its own fades.
    EXPECT_EQ(collect(MAudioCollector::kNoAutoFades),
              (std::vector<Seg>{seg(0, 1000, 0, 1, 'c'), seg(1000, 9000, 1000, 1, 'p'),
                                seg(9000, 18000, 0, 1, 'c'), seg(18000, 19000, 0, 1, 'c'),
                                seg(19000, 22000, 1000, 1, 'p'), seg(22000, 23000, 0, 1, 'c')}));
    // The left event's fade-out stream begins at its fade-out start and lasts 5 samples longer.
    EXPECT_EQ(madeStreams(MAudioCollector::kNoAutoFades)[2], (Made{'c', 9000, 1005, 0, 0, 0}));
    // A silent event between a partner that ends inside it and one that begins inside it: the
    // following partner's fade-in plays through a curve stream there.
    left->setFadeOutLength(0.0);
    MAudioEvent::linkCrossfade(left, nullptr);
    EXPECT_EQ(collect(MAudioCollector::kNoAutoFades),
              (std::vector<Seg>{seg(0, 1000, 0, 1, 'c'), seg(1000, 9000, 1000, 1, 'p'),
                                seg(9000, 18000, 0, 0, '-'), seg(18000, 19000, 0, 1, 'c'),
                                seg(19000, 22000, 1000, 1, 'p'), seg(22000, 23000, 0, 1, 'c')}));
    // The silent event on top of the following partner: that partner's fade-in plays through a
    // curve stream where the silent slice covers it.
    middle->setPriority(1);
    EXPECT_EQ(collect(MAudioCollector::kNoAutoFades),
              (std::vector<Seg>{seg(0, 1000, 0, 1, 'c'), seg(1000, 9000, 1000, 1, 'p'),
                                seg(18000, 19000, 0, 1, 'c'), seg(19000, 22000, 1000, 1, 'p'),
                                seg(22000, 23000, 0, 1, 'c')}));
}

// ---- automatic fades ----

TEST_F(Collector, automaticFadesNeedRoomAndStayOffBetweenContinuingSlices) {
    MakerScope maker;
    // U = 441 samples at 10 ms.
    setAutoFades(MAutoFadeSetting::kFadeIn | MAutoFadeSetting::kFadeOut, 0.01);
    add(0, 850);
    add(10000, 10000, 0);
    // Two adjacent events that continue each other's audio.
    add(30000, 1000, 30000, 0);
    add(31000, 1000, 31000, 1);
    EXPECT_EQ(collect(0), (std::vector<Seg>{// 2U >= 850: nothing automatic
                                            seg(0, 850, 0, 1, 'p'), seg(10000, 10441, 0, 1, 'c'),
                                            seg(10441, 19559, 441, 1, 'p'), seg(19559, 20000, 0, 1, 'c'),
                                            // no fade between the continuing slices
                                            seg(30000, 30441, 0, 1, 'c'), seg(30441, 31000, 30441, 1, 'p'),
                                            seg(31000, 31559, 31000, 1, 'p'), seg(31559, 32000, 0, 1, 'c')}));
    // 0x08 and 0x20 leave them out.
    EXPECT_EQ(collect(MAudioCollector::kNoAutoFades).size(), 4u);
    EXPECT_EQ(collect(MAudioCollector::kPlainStreams).size(), 4u);
}

TEST_F(Collector, anAutomaticCrossfadeJoinsAdjacentSlicesOfDifferentAudio) {
    MakerScope maker;
    setAutoFades(MAutoFadeSetting::kAllFades, 0.01);
    add(0, 10000, 0, 0);
    MAudioEvent* next = add(10000, 10000, 50000, 0);
    next->setVolume(0.5f);
    // h = 220: the crossfade spans [E - h, E + h].
    EXPECT_EQ(collect(0), (std::vector<Seg>{seg(0, 441, 0, 1, 'c'), seg(441, 9780, 441, 1, 'p'),
                                            seg(9780, 10220, 0, 1, 'x'), seg(10220, 19559, 50220, 0.5f, 'p'),
                                            seg(19559, 20000, 0, 0.5f, 'c')}));
    MAudioCollector collector(0);
    PEventQueue queue;
    collector.collect(track, rootContext, 0.0, 100.0, 0.0, queue);
    PEvent* at = queue.first()->nextEvent()->nextEvent();
    auto* made = static_cast<MadeStream*>(static_cast<PAudioSegment*>(at)->getStream());
    ASSERT_EQ(made->kind, 'x');
    EXPECT_EQ(made->positionA, 9780);
    EXPECT_EQ(made->positionB, 50000 - 220);
    EXPECT_EQ(made->lengthA, 441);
    EXPECT_FLOAT_EQ(made->gain, 0.5f);
}

// The automatic fades and crossfades give way to the event's own fades and to a crossfade with
// its partner wherever those lie within them.
TEST_F(Collector, automaticFadesGiveWayToTheOwnFadesAndPartners) {
    MakerScope maker;
    struct Case {
        const char* what;
        int16 bits;
        double fadeIn, fadeOut;
        bool partner;
        std::vector<Seg> expected;
    } cases[] = {
        {"the own fade-out reaches into the crossfade",
         MAutoFadeSetting::kCrossfade,
         0,
         300,
         false,
         {seg(0, 9700, 0, 1, 'p'), seg(9700, 10000, 0, 1, 'c'), seg(10000, 20000, 50000, 1, 'p')}},
        {"the own fade-in reaches into the crossfade",
         MAutoFadeSetting::kCrossfade,
         9800,
         0,
         false,
         {seg(0, 9800, 0, 1, 'c'), seg(9800, 10000, 9800, 1, 'p'), seg(10000, 20000, 50000, 1, 'p')}},
        {"a partner's crossfade region begins before the crossfade would end",
         MAutoFadeSetting::kCrossfade,
         0,
         0,
         true,
         {seg(0, 10000, 0, 1, 'p'), seg(10000, 20000, 50000, 1, 'p')}},
        {"the own fade-out begins before an automatic fade-in would end",
         MAutoFadeSetting::kFadeIn,
         0,
         9700,
         false,
         {seg(0, 300, 0, 1, 'p'), seg(300, 10000, 0, 1, 'c'), seg(10000, 10441, 0, 1, 'c'),
          seg(10441, 20000, 50441, 1, 'p')}},
        {"the own fade-in ends after an automatic fade-out would begin",
         MAutoFadeSetting::kFadeOut,
         9700,
         0,
         false,
         {seg(0, 9700, 0, 1, 'c'), seg(9700, 10000, 9700, 1, 'p'), seg(10000, 19559, 50000, 1, 'p'),
          seg(19559, 20000, 0, 1, 'c')}},
        {"the own fade-out ends the slice: no automatic fade-out",
         MAutoFadeSetting::kFadeOut,
         0,
         1000,
         false,
         {seg(0, 9000, 0, 1, 'p'), seg(9000, 10000, 0, 1, 'c'), seg(10000, 19559, 50000, 1, 'p'),
          seg(19559, 20000, 0, 1, 'c')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setAutoFades(c.bits, 0.01);
        MAudioEvent* event = add(0, 10000, 0, 1);
        MAudioEvent* next = add(10000, 10000, 50000, 0);
        // Beneath the next event, linked to this one: its region [10000, 10100] lies in the way.
        MAudioEvent* partner = c.partner ? add(10100, 4900, 0, -1) : nullptr;
        if (partner) MAudioEvent::linkCrossfade(event, partner);
        event->setFadeInLength(c.fadeIn);
        event->setFadeOutLength(c.fadeOut);
        EXPECT_EQ(collect(0), c.expected);
        for (MAudioEvent* e : {event, next, partner}) {
            if (!e) continue;
            trackNode->removeEvent(e);
            e->release();
        }
    }
}

// A next slice that plays nothing (muted, volume 0) gets no crossfade: there is nothing to fade
// in, and a crossfade stream without its second stream would drop the end of this slice. This
// slice fades out on its own and the next, marked, would fade in.
TEST_F(Collector, noAutomaticCrossfadeIntoASilentSlice) {
    MakerScope maker;
    setAutoFades(MAutoFadeSetting::kCrossfade, 0.01);
    add(0, 10000, 0, 0);
    MAudioEvent* next = add(10000, 10000, 50000, 0);
    struct Case {
        const char* what;
        bool muted;
        float volume;
    } cases[] = {{"muted", true, 1.0f}, {"volume 0", false, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        next->setMuted(c.muted);
        next->setVolume(c.volume);
        EXPECT_EQ(collect(0), (std::vector<Seg>{seg(0, 9559, 0, 1, 'p'), seg(9559, 10000, 0, 1, 'c'),
                                                seg(10000, 20000, 50000, c.volume, '-')}));
    }
}

// A next slice whose event begins at the junction (within the crossfade) and rises through its
// own fade-in beyond it gets no automatic crossfade: the crossfade would bring it to full level,
// and its own fade-in would then drop it back where the crossfade ends, a jump a listener hears.
// This slice fades out and the next fades in on its own from silence. An event that began
// earlier, under this slice, keeps the crossfade.
TEST_F(Collector, noAutomaticCrossfadeIntoAFadeInThatBeginsAtTheJunction) {
    MakerScope maker;
    setAutoFades(MAutoFadeSetting::kCrossfade | MAutoFadeSetting::kFadeOut, 0.01);
    add(0, 10000, 0, 1);
    const std::vector<Seg> fadesOut = {seg(0, 9559, 0, 1, 'p'), seg(9559, 10000, 0, 1, 'c')};
    const std::vector<Seg> crossfades = {seg(0, 9780, 0, 1, 'p'), seg(9780, 10220, 0, 1, 'x')};
    const auto join = [](std::vector<Seg> a, const std::vector<Seg>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* what;
        double start, fadeIn;
        std::vector<Seg> expected;
    } cases[] = {
        {"at the junction", 10000, 1000,
         join(fadesOut, {seg(10000, 11000, 0, 1, 'c'), seg(11000, 19559, 51000, 1, 'p'),
                         seg(19559, 20000, 0, 1, 'c')})},
        {"100 samples before it", 9900, 1000,
         join(fadesOut, {seg(10000, 10900, 100, 1, 'c'), seg(10900, 19459, 51000, 1, 'p'),
                         seg(19459, 19900, 0, 1, 'c')})},
        {"its fade-in ending inside the crossfade", 9000, 1000,
         join(crossfades, {seg(10220, 18559, 51220, 1, 'p'), seg(18559, 19000, 0, 1, 'c')})},
        {"its fade-in ending under this slice", 5000, 1000,
         join(crossfades, {seg(10220, 14559, 55220, 1, 'p'), seg(14559, 15000, 0, 1, 'c')})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MAudioEvent* next = add(c.start, 10000, 50000, 0);
        next->setFadeInLength(c.fadeIn);
        EXPECT_EQ(collect(0), c.expected);
        trackNode->removeEvent(next);
        next->release();
    }
}

// A next slice whose audio has nothing before its position to fade in from gets no crossfade
// either: this slice fades out and the next one fades in, also with the fade-in bit off.
TEST_F(Collector, anAutomaticCrossfadeWithoutAudioBeforeTheNextPositionBecomesTwoFades) {
    MakerScope maker;
    setAutoFades(MAutoFadeSetting::kCrossfade, 0.01);
    MAudioEvent* first = add(0, 10000, 0, 0);
    MAudioEvent* next = add(10000, 10000, 100, 0);
    EXPECT_EQ(collect(0), (std::vector<Seg>{seg(0, 9559, 0, 1, 'p'), seg(9559, 10000, 0, 1, 'c'),
                                            seg(10000, 10441, 0, 1, 'c'), seg(10441, 20000, 541, 1, 'p')}));
    // Nor when this slice's audio ends less than a whole crossfade after the crossfade's start:
    // its clip holds 10100 frames, the crossfade would begin at 9780.
    next->setOffset(50000);
    trackNode->removeEvent(first);
    first->release();
    PAudioClip* shortClip = newClip(10100);
    add(0, 10000, 0, 0, nullptr, shortClip);
    shortClip->release();
    EXPECT_EQ(collect(0), (std::vector<Seg>{seg(0, 9559, 0, 1, 'p'), seg(9559, 10000, 0, 1, 'c'),
                                            seg(10000, 10441, 0, 1, 'c'), seg(10441, 20000, 50441, 1, 'p')}));
}

// ---- the remaining option bits, the shift and the caches ----

TEST_F(Collector, ownersShiftFlatteningAndRestrictedPlayback) {
    MakerScope maker;
    MAudioEvent* event = add(1000, 1000);
    {
        MAudioCollector collector(MAudioCollector::kNoAutoFades);
        PEventQueue queue;
        ASSERT_TRUE(collector.collect(track, rootContext, 0.0, 100.0, 0.0, queue));
        EXPECT_EQ(static_cast<PAudioSegment*>(queue.first())->getOwner(), static_cast<FUnknown*>(track));
    }
    {
        MAudioCollector collector(MAudioCollector::kEventOwners);
        PEventQueue queue;
        ASSERT_TRUE(collector.collect(track, rootContext, 0.0, 100.0, 0.0, queue));
        EXPECT_EQ(static_cast<PAudioSegment*>(queue.first())->getOwner(),
                  static_cast<FUnknown*>(static_cast<FObject*>(event)));
    }
    EXPECT_EQ(collect(0, 0.5), (std::vector<Seg>{seg(1000 + 22050, 2000 + 22050, 0, 1, 'p')}));

    gFlattened = 0;
    EXPECT_EQ(collect(0).size(), 1u);
    EXPECT_EQ(gFlattened, 0);
    EXPECT_EQ(collect(MAudioCollector::kFlattenClusters).size(), 1u);
    EXPECT_EQ(gFlattened, 1);

    // In the restricted mode only marked material plays with 0x80.
    root->setFlag(MRoot::kTrackFilterActive, true);
    EXPECT_TRUE(collect(MAudioCollector::kRestrictedPlayback).empty());
    EXPECT_EQ(collect(0).size(), 1u);
    clip->setNodeFlags(MRoot::kFilteredNode, true);
    EXPECT_EQ(collect(MAudioCollector::kRestrictedPlayback).size(), 1u);
    root->setFlag(MRoot::kTrackFilterActive, false);
}

// A track collects its whole time line from its play context, moved by its delay when asked.
TEST_F(Collector, aTrackCollectsItsTimeLineMovedByItsDelay) {
    add(1000, 1000);
    track->setDelay(0.25);
    for (bool applyShift : {false, true}) {
        SCOPED_TRACE(applyShift);
        MAudioCollector collector(MAudioCollector::kNoAutoFades);
        PEventQueue queue;
        ASSERT_TRUE(collector.collectTrack(track, queue, applyShift));
        EXPECT_EQ(table(queue), (std::vector<Seg>{seg(1000 + (applyShift ? 11025 : 0),
                                                      2000 + (applyShift ? 11025 : 0), 0, 1, 'p')}));
    }
}

TEST_F(Collector, theExtraFilterChoosesTheEvents) {
    class OnlyLoud : public MEventFilter {
    public:
        bool accepts(MEvent* event) override {
            MAudioEvent* audio = castToMAudioEvent(event);
            return !audio || audio->getVolume() > 0.7f;
        }
    } onlyLoud;
    add(0, 1000)->setVolume(0.5f);
    add(2000, 1000);
    MAudioCollector collector(MAudioCollector::kNoAutoFades);
    collector.setFilter(&onlyLoud);
    PEventQueue queue;
    ASSERT_TRUE(collector.collect(track, rootContext, 0.0, 100.0, 0.0, queue));
    EXPECT_EQ(table(queue), (std::vector<Seg>{seg(2000, 3000, 0, 1, 'p')}));
}

TEST_F(Collector, aVolumeCurveStreamIsMadeOncePerCollectionAndLeavesWithFinish) {
    MakerScope maker;
    MAudioEvent* event = add(0, 10000);
    event->setVolumeCurve(makeLinearFadeInCurve(10000));
    MAudioEvent* other = add(20000, 1000);
    other->setVolumeCurve(makeLinearFadeInCurve(1000));
    gMadeStreams = 0;
    {
        MAudioCollector collector(MAudioCollector::kNoAutoFades);
        FObject* first = collector.getPlayStream(event, trackContext);
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->isTypeOf("MadeStream"));
        EXPECT_EQ(collector.getPlayStream(event, trackContext), first);
        EXPECT_NE(event->findAttribute(MAudioCollector::kPlayStreamKey), nullptr);
        PEventQueue queue;
        collector.collect(track, rootContext, 0.0, 100.0, 0.0, queue);
        EXPECT_EQ(gMadeStreams, 2) << "one per event";
        EXPECT_EQ(static_cast<PAudioSegment*>(queue.first())->getStream(), first);
        collector.finish();
        EXPECT_EQ(event->findAttribute(MAudioCollector::kPlayStreamKey), nullptr);
        EXPECT_EQ(other->findAttribute(MAudioCollector::kPlayStreamKey), nullptr);
    }
    // An entry of the key holding something else than a stream is not taken for one: the curve
    // stream replaces it, and finish removes it.
    auto* forged = new FAttributes;
    event->setAttributeObjectByKind(MAudioCollector::kPlayStreamKey, forged, EventAttributes::kOwnedObject,
                                    0);
    {
        MAudioCollector collector(MAudioCollector::kNoAutoFades);
        FObject* stream = collector.getPlayStream(event, trackContext);
        ASSERT_NE(stream, nullptr);
        EXPECT_TRUE(stream->isTypeOf("MadeStream"));
        collector.finish();
        EXPECT_EQ(event->findAttribute(MAudioCollector::kPlayStreamKey), nullptr);
    }
    // With 0x20 the base stream, nothing cached.
    MAudioCollector plain(MAudioCollector::kPlainStreams);
    EXPECT_EQ(plain.getPlayStream(event, trackContext), baseOf(clip));
    EXPECT_EQ(event->findAttribute(MAudioCollector::kPlayStreamKey), nullptr);
    // A collector that goes away finishes.
    {
        MAudioCollector collector(0);
        collector.getPlayStream(event, trackContext);
        EXPECT_NE(event->findAttribute(MAudioCollector::kPlayStreamKey), nullptr);
    }
    EXPECT_EQ(event->findAttribute(MAudioCollector::kPlayStreamKey), nullptr);
}

TEST_F(Collector, thePlaybackIteratorWalksAndSeeksTheSegments) {
    add(1000, 1000);
    add(5000, 1000);
    MAudioPlaybackIterator* iterator = MAudioCollector::createPlaybackIterator(track, true);
    ASSERT_NE(iterator, nullptr);
    PAudioSegment* first = iterator->next();
    ASSERT_NE(first, nullptr);
    EXPECT_DOUBLE_EQ(first->getStart(), 1000 / kCollectorRate);
    EXPECT_EQ(first->getOwner(), static_cast<FUnknown*>(static_cast<FObject*>(trackNode->getEventAt(0))));
    EXPECT_NE(iterator->next(), nullptr);
    EXPECT_TRUE(iterator->isDone());
    EXPECT_EQ(iterator->next(), nullptr);
    iterator->reset();
    EXPECT_EQ(iterator->next(), first);
    PAudioSegment* found = iterator->seek(3000 / kCollectorRate);
    ASSERT_NE(found, nullptr);
    EXPECT_DOUBLE_EQ(found->getStart(), 5000 / kCollectorRate);
    EXPECT_EQ(iterator->seek(10.0), nullptr);
    iterator->release();

    // Nothing collected, or no project: no iterator.
    auto* loose = new MAudioTrackEvent;
    EXPECT_EQ(MAudioCollector::createPlaybackIterator(loose, true), nullptr);
    loose->release();
}

} // namespace
