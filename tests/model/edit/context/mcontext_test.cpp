// Contexts: placing a track's and a part's content in project time, converting starts, lengths
// and offsets between local units, seconds and ticks across a tempo change, editing events
// through a context, overlaps and coverage, and finding the contexts of a node.
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/context/mrange.h"
#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/edit/events/meventfilter.h"
#include "sequencer/model/edit/events/meventhandler.h"
#include "sequencer/model/edit/events/meventlist.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/time/tempo/tconstantmaps.h"
#include "tests/support/nodeuserevent.h"
#include "tests/support/timedtestevent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr double kContextEps = 1e-9;

// An event with its own start, length, offset and priority; a part when asked, and the user of a
// content node when one is given.
class TimedEvent : public TimedTestEvent<NodeUserEvent> {
public:
    FOBJECT_TYPE(TimedEvent, NodeUserEvent)

    TimedEvent(double start, double length, double offset = 0.0, bool part = false, int32 priority = 0)
        : TimedTestEvent(start, length, offset), part(part), priority(priority) {}

    CmObject* clone() const override { return new TimedEvent(start, length, offset, part, priority); }
    int32 getPriority() const override { return priority; }
    void setPriority(int32 value) override { priority = value; }
    bool isPart() const override { return part; }

private:
    bool part;
    int32 priority;
};

// A signature map that remembers the position it was last asked about.
class ProbeSignature : public TSimpleSignatureTrack {
public:
    ProbeSignature() : TSimpleSignatureTrack(4, 4) {}
    bool getBarInfo(double position, TBarInfo& out) override {
        asked = position;
        return TSimpleSignatureTrack::getBarInfo(position, out);
    }
    double asked = std::numeric_limits<double>::quiet_NaN();
};

// The project's tempo and signature track: answers the two maps it is given.
class ContextMapTrack : public MTrackEvent {
public:
    FOBJECT_TYPE(ContextMapTrack, MTrackEvent)
    ContextMapTrack(TTempoTrack* tempo, TSignatureTrack* signature) : tempo(tempo), signature(signature) {}
    TTempoTrack* getTempoMap() override { return tempo; }
    TSignatureTrack* getSignatureMap() override { return signature; }

private:
    TTempoTrack* tempo;
    TSignatureTrack* signature;
};

// A track that may be one lane of a lane track.
class LaneTestTrack : public MTrackEvent {
public:
    FOBJECT_TYPE(LaneTestTrack, MTrackEvent)
    LaneTestTrack(MDataNode* node, bool lane) : MTrackEvent(node), lane(lane) {}
    bool isLaneTrack() const override { return lane; }

private:
    bool lane;
};

// A project whose tempo is 120 quarter notes per minute for the first two seconds (1920 ticks)
// and 60 after them: ticks(s) = 960 s up to 2 s, 1920 + 480 (s - 2) beyond.
class ContextTest : public ::testing::Test {
protected:
    ContextTest() {
        tempo = new TLocalTempoTrack;
        tempo->addTempoPoint({0.5f, 0.0, 0.0, 0});
        tempo->addTempoPoint({1.0f, 2.0, 1920.0, 0});
        signature = new ProbeSignature;
        maps = new ContextMapTrack(tempo, signature);
        root = new MRoot;
        root->setLength(60.0);
        root->setTempoTrack(maps);
        root->setSignatureTrack(maps);
        trackList = new MListNode(u"Tracks");
        root->setDataNode(trackList);
    }
    ~ContextTest() override {
        root->setDataNode(nullptr);
        trackList->release();
        root->setTempoTrack(nullptr);
        root->setSignatureTrack(nullptr);
        root->release();
        maps->release();
        signature->release();
        tempo->release();
    }

    TTimeDomain ticks() const { return TTimeDomain(tempo, signature); }

    // A node of the given domain, owned by the caller.
    MListNode* newNode(const TTimeDomain& domain) {
        auto* node = new MListNode(u"Node");
        node->setTimeDomain(domain);
        return node;
    }

    // A track in the track list whose content node measures in ticks; the list holds it.
    MTrackEvent* addTicksTrack(double startSeconds, double delay = 0.0) {
        MListNode* node = newNode(ticks());
        auto* track = new MTrackEvent(node);
        node->release();
        track->setStart(startSeconds);
        track->setDelay(delay);
        EXPECT_TRUE(trackList->addEvent(track));
        return track;
    }

    TLocalTempoTrack* tempo = nullptr;
    ProbeSignature* signature = nullptr;
    ContextMapTrack* maps = nullptr;
    MRoot* root = nullptr;
    MListNode* trackList = nullptr;
};

TEST_F(ContextTest, theTempoMapOfTheFixtureChangesAtTwoSeconds) {
    MContext context(root);
    EXPECT_NEAR(context.secondsToTicks(1.0), 960.0, kContextEps);
    EXPECT_NEAR(context.secondsToTicks(3.0), 2400.0, kContextEps);
    EXPECT_NEAR(context.ticksToSeconds(2400.0), 3.0, kContextEps);
}

TEST_F(ContextTest, aRootContextMeasuresSecondsFromTheProjectStart) {
    root->setStart(2.5);
    MContext context(root);
    EXPECT_EQ(context.getRoot(), root);
    EXPECT_EQ(context.getObject(), root);
    EXPECT_EQ(context.getDataNode(), trackList);
    EXPECT_EQ(context.getTimeDomain().type, TTimeDomain::kSeconds);
    EXPECT_DOUBLE_EQ(context.getStart().value, 2.5);
    EXPECT_DOUBLE_EQ(context.getEnd().value, 62.5);
    EXPECT_EQ(context.getTrack(), nullptr);
    TimedEvent event(1.0, 2.0);
    EXPECT_DOUBLE_EQ(context.getEventStart(&event), 3.5);
    EXPECT_DOUBLE_EQ(context.secondsToLocal(3.5), 1.0);

    // Between two linear domains a span is a pure scaling.
    MListNode* samples = newNode(TTimeDomain(TTimeDomain::kSamples, 48000.0));
    TimedEvent clip(1.0, 24000.0, 0.0, true);
    clip.setDataNode(samples);
    samples->release();
    EXPECT_DOUBLE_EQ(context.getEventLengthLocal(&clip), 0.5);
    EXPECT_DOUBLE_EQ(context.getEventEndLocal(&clip), 1.5);
    EXPECT_DOUBLE_EQ(context.secondsToEventSpan(&clip, 0.5), 24000.0);
    clip.setDataNode(nullptr);
}

TEST_F(ContextTest, aTrackContextTakesTheTicksDomainAndStartsAtTheTracksContentOrigin) {
    MTrackEvent* track = addTicksTrack(1.0, 0.25);
    MContext rootContext(root);
    MContext context(&rootContext, track);
    EXPECT_TRUE(context.getTimeDomain().isMusical());
    EXPECT_EQ(context.getTrack(), track);
    EXPECT_EQ(context.getTrackNode(), track->getDataNode());
    EXPECT_EQ(context.getDataNode(), track->getDataNode());
    EXPECT_NEAR(context.getStart().value, 960.0, kContextEps);
    // The track's length is the project's 60 s as ticks (29760), a span that begins at 1 s here
    // and so lasts 61 s: the end lies at 62 s.
    EXPECT_NEAR(context.getEnd().convertTo(gSecondsDomain), 62.0, 1e-6);
    EXPECT_DOUBLE_EQ(context.getTrackDelay(), 0.25);

    struct Case {
        double local;
        double seconds;
    };
    // An event at 0 lies at the track's content origin; later ones across the tempo change.
    for (const Case& c : {Case{0.0, 1.0}, Case{960.0, 2.0}, Case{1440.0, 3.0}, Case{-960.0, 0.0}}) {
        TimedEvent event(c.local, 0.0);
        EXPECT_NEAR(context.getEventStart(&event), c.seconds, kContextEps) << c.local;
        EXPECT_NEAR(context.secondsToLocal(c.seconds), c.local, 1e-6) << c.local;
        EXPECT_NEAR(context.localToSeconds(c.local), c.seconds, kContextEps) << c.local;
    }

    // Binding the same track again counts its delay once; a part below inherits track and delay.
    context.bind(&rootContext, track, nullptr);
    EXPECT_DOUBLE_EQ(context.getTrackDelay(), 0.25);
    TimedEvent part(0.0, 480.0, 0.0, true);
    MContext partContext(&context, &part);
    EXPECT_EQ(partContext.getTrack(), track);
    EXPECT_EQ(partContext.getPart(), &part);
    EXPECT_DOUBLE_EQ(partContext.getTrackDelay(), 0.25);
}

// A track context carries the track's connection as its device link, and its delay with the
// track's own; a part below the track inherits both, a track without connection has no link.
TEST_F(ContextTest, aTrackContextCarriesTheTracksConnectionAsItsDeviceLink) {
    MTrackEvent* bare = addTicksTrack(0.0, 0.25);
    MTrackEvent* connected = addTicksTrack(0.0, 0.25);
    auto* connection = new MTrack(root, PDeviceConnection());
    connection->setDelay(0.5);
    ASSERT_TRUE(connected->setTrack(connection));
    MContext rootContext(root);

    MContext bareContext(&rootContext, bare);
    EXPECT_EQ(bareContext.getTrackLink(), nullptr);

    MContext context(&rootContext, connected);
    EXPECT_EQ(context.getTrackLink(), static_cast<FObject*>(connection));
    EXPECT_DOUBLE_EQ(context.getTrackDelay(), 0.75);
    TimedEvent part(0.0, 480.0, 0.0, true);
    MContext partContext(&context, &part);
    EXPECT_EQ(partContext.getTrackLink(), static_cast<FObject*>(connection));
    EXPECT_DOUBLE_EQ(partContext.getTrackDelay(), 0.75);
}

// Events in a ticks context at 0 (the track starts at the project's start).
TEST_F(ContextTest, ticksSpansAndOffsetsConvertAtTheTempoWhereTheEventStarts) {
    MContext rootContext(root);
    MContext tick(&rootContext, addTicksTrack(0.0));

    struct Case {
        const char* name;
        double start, length, offset;
        double startSeconds, lengthSeconds, endSeconds, offsetSeconds, originSeconds;
    };
    const Case cases[] = {
        {"before the change", 960, 480, 0, 1.0, 0.5, 1.5, 0.0, 1.0},
        {"after the change", 1920, 480, 480, 2.0, 1.0, 3.0, 0.5, 1.5},
        {"across the change", 1440, 960, 0, 1.5, 1.5, 3.0, 0.0, 1.5},
        {"offset reaching back across it", 2400, 240, 960, 3.0, 0.5, 3.5, 1.5, 1.5},
        {"zero length", 2400, 0, 0, 3.0, 0.0, 3.0, 0.0, 3.0},
    };
    for (const Case& c : cases) {
        TimedEvent event(c.start, c.length, c.offset);
        EXPECT_NEAR(tick.getEventStart(&event), c.startSeconds, kContextEps) << c.name;
        EXPECT_NEAR(tick.getEventLength(&event), c.lengthSeconds, kContextEps) << c.name;
        EXPECT_NEAR(tick.getEventEnd(&event), c.endSeconds, kContextEps) << c.name;
        EXPECT_NEAR(tick.getEventOffset(&event), c.offsetSeconds, kContextEps) << c.name;
        EXPECT_NEAR(tick.getContentOrigin(&event), c.originSeconds, kContextEps) << c.name;
        EXPECT_DOUBLE_EQ(tick.getEventEndLocal(&event), c.start + c.length) << c.name;
        EXPECT_DOUBLE_EQ(tick.getEventLengthLocal(&event), c.length) << c.name;
        // And back.
        EXPECT_NEAR(tick.secondsToEventSpan(&event, c.lengthSeconds), c.length, 1e-6) << c.name;
        EXPECT_NEAR(tick.secondsToEventOffset(&event, c.offsetSeconds), c.offset, 1e-6) << c.name;
        EXPECT_NEAR(tick.secondsToEventPosition(&event, c.endSeconds), c.length, 1e-6) << c.name;
        EXPECT_NEAR(tick.secondsToContentPosition(&event, c.startSeconds), c.offset, 1e-6) << c.name;
        EXPECT_NEAR(tick.secondsToDistanceFromEnd(&event, c.startSeconds), c.length, 1e-6) << c.name;
        EXPECT_NEAR(tick.eventPositionToSeconds(&event, c.length), c.endSeconds, kContextEps) << c.name;
        EXPECT_NEAR(tick.contentPositionToSeconds(&event, c.offset), c.startSeconds, kContextEps) << c.name;
        EXPECT_NEAR(tick.positionBeforeEndToSeconds(&event, c.length), c.startSeconds, kContextEps) << c.name;
        EXPECT_NEAR(tick.spanBeforeEndToSeconds(&event, c.length), c.lengthSeconds, kContextEps) << c.name;
        // A span of exactly 0 is exactly 0 both ways.
        EXPECT_EQ(tick.eventSpanToSeconds(&event, 0.0), 0.0) << c.name;
        EXPECT_EQ(tick.secondsToEventSpan(&event, 0.0), 0.0) << c.name;
    }
    // Half a second after the end of an event ending at 3 s is 240 ticks; before it, 480.
    TimedEvent early(960, 480);
    EXPECT_NEAR(tick.secondsAfterEndToEventSpan(&early, 0.5), 480.0, 1e-6);
    TimedEvent late(1920, 480);
    EXPECT_NEAR(tick.secondsAfterEndToEventSpan(&late, 0.5), 240.0, 1e-6);
}

// Events whose own content measures in another domain than the ticks context.
TEST_F(ContextTest, anEventWithItsOwnContentNodeMeasuresItsLengthInThatNodesDomain) {
    MContext rootContext(root);
    MContext tick(&rootContext, addTicksTrack(0.0));

    struct Case {
        const char* name;
        TTimeDomain domain;
        double start, length, offset;
        double lengthSeconds, lengthLocal, offsetSeconds;
    };
    const Case cases[] = {
        {"seconds after the change", gSecondsDomain, 1920, 1.0, 0.5, 1.0, 480.0, 0.5},
        {"seconds across the change", gSecondsDomain, 1440, 1.0, 0.0, 1.0, 720.0, 0.0},
        {"samples at 48 kHz", TTimeDomain(TTimeDomain::kSamples, 48000.0), 960, 24000.0, 48000.0, 0.5, 480.0,
         1.0},
    };
    for (const Case& c : cases) {
        MListNode* content = newNode(c.domain);
        TimedEvent event(c.start, c.length, c.offset, true);
        event.setDataNode(content);
        content->release();
        EXPECT_TRUE(tick.getEventTimeDomain(&event).isSameAs(c.domain)) << c.name;
        EXPECT_NEAR(tick.getEventLength(&event), c.lengthSeconds, kContextEps) << c.name;
        EXPECT_NEAR(tick.getEventLengthLocal(&event), c.lengthLocal, 1e-6) << c.name;
        EXPECT_NEAR(tick.getEventEndLocal(&event), c.start + c.lengthLocal, 1e-6) << c.name;
        EXPECT_NEAR(tick.getEventOffset(&event), c.offsetSeconds, kContextEps) << c.name;
        EXPECT_NEAR(tick.secondsToEventSpan(&event, c.lengthSeconds), c.length, 1e-6) << c.name;
        // The part's own context starts at its content origin, in its node's domain.
        MContext inner(&tick, &event);
        EXPECT_TRUE(inner.getTimeDomain().isSameAs(c.domain)) << c.name;
        EXPECT_NEAR(inner.getStart().convertTo(gSecondsDomain), tick.getContentOrigin(&event), 1e-9)
            << c.name;
        event.setDataNode(nullptr);
    }
}

TEST_F(ContextTest, aPartContextStartsItsOffsetBeforeThePart) {
    MListNode* content = newNode(gSecondsDomain);
    TimedEvent part(5.0, 2.0, 1.0, true);
    part.setDataNode(content);
    content->release();
    MContext rootContext(root);
    MContext context(&rootContext, &part);
    EXPECT_DOUBLE_EQ(context.getStart().value, 4.0);
    EXPECT_DOUBLE_EQ(context.getEnd().value, 7.0);
    EXPECT_EQ(context.getPart(), &part);
    part.setDataNode(nullptr);
}

TEST_F(ContextTest, localTimesAndMusicalTimeOfTheProject) {
    MContext rootContext(root);
    MContext tick(&rootContext, addTicksTrack(1.0));
    TTime seconds;
    EXPECT_NEAR(tick.localToTime(480.0, seconds), 1.5, kContextEps);
    TTime ticksOut(ticks(), 0.0);
    EXPECT_NEAR(tick.toContextTime(TTime(gSecondsDomain, 2.0), ticksOut), 960.0, 1e-6);
    EXPECT_NEAR(tick.localTimeToAbsolute(TTime(ticks(), 480.0), seconds), 1.5, kContextEps);
    EXPECT_DOUBLE_EQ(tick.localToContextDomain(480.0), 1440.0);
    EXPECT_DOUBLE_EQ(tick.contextDomainToLocal(1440.0), 480.0);

    struct Case {
        MContext* context;
        double ticks, local;
    };
    for (const Case& c :
         {Case{&tick, 2400.0, 1440.0}, Case{&rootContext, 2400.0, 3.0}, Case{&tick, 960.0, 0.0}}) {
        EXPECT_NEAR(c.context->ticksToLocal(c.ticks), c.local, 1e-6) << c.ticks;
        EXPECT_NEAR(c.context->localToTicks(c.local), c.ticks, 1e-6) << c.ticks;
    }

    for (auto [position, rounded] : {std::pair{1.5, 2.0}, {-1.5, -2.0}, {2.4, 2.0}, {3839.6, 3840.0}}) {
        tick.ticksToBars(position);
        EXPECT_EQ(signature->asked, rounded) << position;
    }
    EXPECT_EQ(tick.ticksToBars(3840.0), 2);

    // Without a root every musical conversion answers 0.
    TimedEvent loose(0.0, 0.0);
    MContext lonely(&loose);
    EXPECT_EQ(lonely.getRoot(), nullptr);
    EXPECT_EQ(lonely.secondsToTicks(3.0), 0.0);
    EXPECT_EQ(lonely.ticksToSeconds(2400.0), 0.0);
    EXPECT_EQ(lonely.ticksToLocal(2400.0), 0.0);
    EXPECT_EQ(lonely.localToTicks(3.0), 0.0);
    EXPECT_EQ(lonely.ticksToBars(3840.0), 0);
}

TEST_F(ContextTest, editingThroughATicksContextKeepsWhatEachOperationPromises) {
    MContext rootContext(root);
    MContext tick(&rootContext, addTicksTrack(0.0));
    struct Case {
        const char* name;
        void (*edit)(MContext&, MEvent*);
        double start, length, offset;
    };
    // Each starts from an event at 1.5 s (1440 ticks) ending at 3 s (2400 ticks), offset 0.
    const Case cases[] = {
        {"trim start by 1 s", [](MContext& c, MEvent* e) { c.trimEventStart(e, 1.0); }, 2160, 240, 720},
        {"start at 1 s keeping the end", [](MContext& c, MEvent* e) { c.setEventStartKeepEnd(e, 1.0); }, 960,
         1440, -480},
        {"trim end by 0.5 s", [](MContext& c, MEvent* e) { c.trimEventEnd(e, 0.5); }, 1440, 720, 0},
        {"trim end beyond the length", [](MContext& c, MEvent* e) { c.trimEventEnd(e, 9.0); }, 1440, 0, 0},
        {"start at 2.5 s", [](MContext& c, MEvent* e) { c.setEventStartSeconds(e, 2.5); }, 2160, 960, 0},
        {"end at 2.5 s", [](MContext& c, MEvent* e) { c.setEventEndSeconds(e, 2.5); }, 1440, 720, 0},
        {"length 1 s", [](MContext& c, MEvent* e) { c.setEventLengthSeconds(e, 1.0); }, 1440, 720, 0},
        {"offset 1 s", [](MContext& c, MEvent* e) { c.setEventOffsetSeconds(e, 1.0); }, 1440, 960, 960},
    };
    for (const Case& c : cases) {
        TimedEvent event(1440, 960, 0);
        c.edit(tick, &event);
        EXPECT_NEAR(event.getStart(), c.start, 1e-6) << c.name;
        EXPECT_NEAR(event.getLength(), c.length, 1e-6) << c.name;
        EXPECT_NEAR(event.getOffset(), c.offset, 1e-6) << c.name;
    }
    // Trimming the start keeps the end and the content where they were.
    TimedEvent event(1440, 960, 0);
    tick.trimEventStart(&event, 1.0);
    EXPECT_NEAR(tick.getEventEnd(&event), 3.0, kContextEps);
    EXPECT_NEAR(tick.getContentOrigin(&event), 1.5, kContextEps);
}

// Overlaps in a seconds context; events given as [start, end).
TEST_F(ContextTest, overlapsAndAdjacency) {
    MContext context(root);
    struct Case {
        const char* name;
        double s1, e1, s2, e2, tolerance;
        double overlap;
        bool adjacent;
    };
    const Case cases[] = {
        {"touching", 0, 1, 1, 2, 0.0, 0.0, true},
        {"touching the other way", 1, 2, 0, 1, 0.0, 0.0, true},
        {"overlapping", 0, 1.5, 1, 2, 10.0, 0.5, false},
        {"gap within tolerance", 0, 1, 1.5, 2, 0.5, 0.0, true},
        {"gap beyond tolerance", 0, 1, 1.5, 2, 0.4, 0.0, false},
        {"one inside the other", 0, 4, 1, 2, 1.0, 1.0, false},
    };
    for (const Case& c : cases) {
        TimedEvent a(c.s1, c.e1 - c.s1), b(c.s2, c.e2 - c.s2);
        EXPECT_DOUBLE_EQ(context.getOverlap(&a, &b), c.overlap) << c.name;
        EXPECT_EQ(context.isAdjacentWithin(&a, &b, c.tolerance), c.adjacent) << c.name;
    }
}

class CoverageTest : public ContextTest {
protected:
    CoverageTest() {
        node = newNode(gSecondsDomain);
        subject = add(1.0, 2.0, 0);
    }
    ~CoverageTest() override { node->release(); }

    TimedEvent* add(double start, double length, int32 priority) {
        auto* event = new TimedEvent(start, length, 0.0, false, priority);
        EXPECT_TRUE(node->addEvent(event));
        return event;
    }
    int32 coverage(MEventFilter* filter, MRanges* ranges) {
        MContext context(root);
        return context.findCoverage(subject, filter, ranges);
    }

    MListNode* node = nullptr;
    TimedEvent* subject = nullptr;
};

TEST_F(CoverageTest, aLaterEventOfTheSameRankCoversWholly) {
    TimedEvent* later = add(1.0, 2.0, 0);
    ASSERT_EQ(subject->getNext(), later);
    MRanges ranges;
    EXPECT_EQ(coverage(nullptr, &ranges), MContext::kFullyCovered);
    EXPECT_EQ(coverage(nullptr, nullptr), MContext::kPartlyCovered);
    MContext context(root);
    EXPECT_TRUE(context.overlapsNeighbourBy(subject, 0.5));
}

TEST_F(CoverageTest, anEarlierEventCoversOnlyFromAbove) {
    TimedEvent* earlier = add(0.0, 4.0, 0);
    ASSERT_EQ(subject->getPrevious(), earlier);
    MRanges ranges;
    EXPECT_EQ(coverage(nullptr, &ranges), MContext::kNotCovered);
    EXPECT_EQ(coverage(nullptr, nullptr), MContext::kNotCovered);
    earlier->setPriority(5);
    EXPECT_EQ(coverage(nullptr, &ranges), MContext::kFullyCovered);
    MContext context(root);
    EXPECT_TRUE(context.overlapsNeighbourBy(subject, 1.5));
    EXPECT_FALSE(context.overlapsNeighbourBy(subject, 3.0));
}

TEST_F(CoverageTest, partialCoverTheFilterAndTheMarginAtTheEnd) {
    // An event starting within 5 ms of the end does not count.
    add(2.997, 1.0, 9);
    EXPECT_EQ(coverage(nullptr, nullptr), MContext::kNotCovered);

    add(2.0, 3.0, 1);
    MRanges ranges;
    EXPECT_EQ(coverage(nullptr, &ranges), MContext::kPartlyCovered);
    double first = 0, last = 0;
    ASSERT_TRUE(ranges.getBounds(first, last));
    EXPECT_DOUBLE_EQ(first, 2.0);
    EXPECT_DOUBLE_EQ(last, 3.0);

    struct RejectAll : MEventFilter {
        bool accepts(MEvent*) override { return false; }
    } reject;
    MRanges none;
    EXPECT_EQ(coverage(&reject, &none), MContext::kNotCovered);
}

TEST_F(ContextTest, contextsOfTwoTracksOnOneNodeAreEqualOnlyWhenOneIsALane) {
    MListNode* shared = newNode(gSecondsDomain);
    MContext rootContext(root);
    for (bool lane : {true, false}) {
        auto* first = new LaneTestTrack(shared, lane);
        auto* second = new LaneTestTrack(shared, false);
        MContext a(&rootContext, first), b(&rootContext, second);
        EXPECT_EQ(a.isEqual(&b), lane);
        EXPECT_EQ(b.isEqual(&a), lane);
        MContext again(&rootContext, first);
        EXPECT_TRUE(a.isEqual(&again));
        std::unique_ptr<CmObject, void (*)(CmObject*)> copy(a.clone(), [](CmObject* o) { o->release(); });
        EXPECT_TRUE(a.isEqual(copy.get()));
        EXPECT_FALSE(a.isEqual(shared));
        first->release();
        second->release();
    }
    shared->release();
}

// An event that is a user of a node other than its content node; it holds a reference on that
// node for as long as it is its user.
class ExtraUserEvent : public TimedEvent {
public:
    FOBJECT_TYPE(ExtraUserEvent, TimedEvent)
    explicit ExtraUserEvent(MDataNode* extra) : TimedEvent(0.0, 1.0, 0.0, true), extra(extra) {
        extra->addRef();
        extra->addUser(this);
    }
    ~ExtraUserEvent() override {
        extra->removeUser(this);
        extra->release();
    }

private:
    MDataNode* extra;
};

TEST_F(ContextTest, aNodeShownByTwoPartsHasTwoContexts) {
    MTrackEvent* track = addTicksTrack(1.0);
    MDataNode* trackNode = track->getDataNode();
    MListNode* partNode = newNode(ticks());
    auto* first = new TimedEvent(0.0, 960.0, 0.0, true);
    auto* second = new TimedEvent(960.0, 960.0, 0.0, true);
    first->setDataNode(partNode);
    second->setDataNode(partNode);
    ASSERT_TRUE(trackNode->addEvent(first));
    ASSERT_TRUE(trackNode->addEvent(second));

    CmLinkedList all;
    ASSERT_TRUE(MContext::collectNodeContexts(partNode, all));
    ASSERT_EQ(all.count(), 2);
    std::vector<double> starts;
    for (int32 i = 0; i < all.count(); i++) {
        auto* context = static_cast<MContext*>(all.at(i));
        EXPECT_EQ(context->getDataNode(), partNode);
        EXPECT_EQ(context->getTrack(), track);
        EXPECT_EQ(context->getRoot(), root);
        starts.push_back(context->getStart().convertTo(gSecondsDomain));
    }
    EXPECT_NEAR(starts[0], 1.0, kContextEps);
    EXPECT_NEAR(starts[1], 2.0, kContextEps);

    // A third user that shows the node only as an extra node is found, but its context places
    // its own content node, so getNodeContexts leaves it out.
    MListNode* otherContent = newNode(ticks());
    auto* extra = new ExtraUserEvent(partNode);
    extra->setDataNode(otherContent);
    otherContent->release();
    ASSERT_TRUE(trackNode->addEvent(extra));
    CmLinkedList withExtra;
    ASSERT_TRUE(MContext::collectNodeContexts(partNode, withExtra));
    EXPECT_EQ(withExtra.count(), 3);
    CmLinkedList own;
    own.setOwnership(CmContainer::kOwning);
    ASSERT_TRUE(MContext::getNodeContexts(partNode, own));
    EXPECT_EQ(own.count(), 2);

    // The primary placement: the first part inside its track inside the root.
    MContext* primary = MContext::createForNode(partNode);
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(primary->getObject(), first);
    EXPECT_EQ(primary->getDataNode(), partNode);
    EXPECT_NEAR(primary->getStart().convertTo(gSecondsDomain), 1.0, kContextEps);
    primary->release();

    // The track list's context is the root's.
    MContext* top = MContext::createForNode(trackList);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->getObject(), root);
    top->release();

    partNode->release();
}

// With the project starting late, the primary placement and every placement agree.
TEST_F(ContextTest, thePrimaryPlacementOfANodeCountsTheProjectStartOnce) {
    root->setStart(2.5);
    MTrackEvent* track = addTicksTrack(1.0);

    MContext* top = MContext::createForNode(trackList);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->getObject(), root);
    EXPECT_EQ(top->getDataNode(), trackList);
    EXPECT_DOUBLE_EQ(top->getStart().convertTo(gSecondsDomain), 2.5);
    EXPECT_DOUBLE_EQ(top->getEnd().convertTo(gSecondsDomain), 62.5);
    top->release();

    MContext* primary = MContext::createForNode(track->getDataNode());
    ASSERT_NE(primary, nullptr);
    CmLinkedList all;
    ASSERT_TRUE(MContext::collectNodeContexts(track->getDataNode(), all));
    ASSERT_EQ(all.count(), 1);
    const auto* placed = static_cast<MContext*>(all.at(0));
    EXPECT_NEAR(primary->getStart().convertTo(gSecondsDomain), 3.5, kContextEps);
    EXPECT_NEAR(placed->getStart().convertTo(gSecondsDomain), 3.5, kContextEps);
    EXPECT_NEAR(primary->getEnd().convertTo(gSecondsDomain), placed->getEnd().convertTo(gSecondsDomain),
                1e-6);
    primary->release();
}

TEST_F(ContextTest, brokenChainsGiveNoContext) {
    MListNode* orphan = newNode(gSecondsDomain);
    CmLinkedList out;
    EXPECT_FALSE(MContext::collectNodeContexts(nullptr, out));
    EXPECT_FALSE(MContext::collectNodeContexts(orphan, out));
    EXPECT_EQ(MContext::createForNode(orphan), nullptr);
    EXPECT_EQ(MContext::createForNode(nullptr), nullptr);
    // A user held by no node.
    TimedEvent loose(0.0, 1.0, 0.0, true);
    loose.setDataNode(orphan);
    EXPECT_FALSE(MContext::collectNodeContexts(orphan, out));
    EXPECT_EQ(MContext::createForNode(orphan), nullptr);
    EXPECT_EQ(out.count(), 0);
    loose.setDataNode(nullptr);
    orphan->release();
}

TEST_F(ContextTest, withoutAnObjectTheContextAnswersItsOwnDomainAndForwardsNothing) {
    MContext empty(nullptr);
    empty.setTimeDomain(ticks());
    TimedEvent event(0.0, 1.0);
    EXPECT_EQ(empty.getDomainProvider(), nullptr);
    EXPECT_EQ(&empty.getEventTimeDomain(&event), &empty.getTimeDomain());
    EXPECT_FALSE(empty.handlesObject(&event));
    EXPECT_EQ(empty.eventForObject(&event, 1.0), nullptr);
    EXPECT_EQ(empty.createEvent(false), nullptr);

    // With the root as object the base handler places an event at the given seconds.
    root->setStart(1.0);
    MContext context(root);
    EXPECT_EQ(context.getDomainProvider(), MEventHandler::getBaseHandler());
    EXPECT_EQ(context.eventForObject(&event, 3.0), &event);
    EXPECT_DOUBLE_EQ(event.getStart(), 2.0);
    EXPECT_EQ(context.eventForObject(trackList, 3.0), nullptr);

    // Copies go through the handler too: none without an object, one per source event with one.
    CmArray source;
    source.add(&event);
    MEventList nothing;
    EXPECT_FALSE(empty.copyEvents(&source, &nothing, 0));
    EXPECT_EQ(nothing.count(), 0);
    MEventList copies;
    copies.setOwnership(CmContainer::kOwning);
    ASSERT_TRUE(context.copyEvents(&source, &copies, 0));
    ASSERT_EQ(copies.count(), 1);
    MEvent* copy = castToMEvent(copies.getHead());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &event);
    EXPECT_DOUBLE_EQ(copy->getStart(), event.getStart());
    EXPECT_EQ(copy->findAttribute(EventAttributes::kCopySource), nullptr) << "the sources are not marked";
}

TEST(MRangesTest, mergesWithinToleranceAndAnswersCoverage) {
    MRanges ranges;
    EXPECT_TRUE(ranges.isEmpty());
    double first = -1, last = -1;
    EXPECT_FALSE(ranges.getBounds(first, last));
    ranges.addRange(5.0, 6.0, 0.1);
    ranges.addRange(1.0, 2.0, 0.1);
    ranges.addRange(2.05, 3.0, 0.1);                                     // joins [1, 2]
    ranges.addRange(4.0, 3.5, 0.1);                                      // reversed: ignored
    ranges.addRange(std::numeric_limits<double>::quiet_NaN(), 9.0, 0.1); // ignored
    ASSERT_EQ(ranges.count(), 2);
    double start = 0, end = 0;
    ASSERT_TRUE(ranges.getRangeAt(0, start, end));
    EXPECT_DOUBLE_EQ(start, 1.0);
    EXPECT_DOUBLE_EQ(end, 3.0);
    ASSERT_TRUE(ranges.getRangeAt(1, start, end));
    EXPECT_DOUBLE_EQ(start, 5.0);
    EXPECT_FALSE(ranges.getRangeAt(7, start, end));
    EXPECT_DOUBLE_EQ(start, 5.0) << "outputs untouched outside the list";
    EXPECT_TRUE(ranges.containsRange(1.0, 3.0, 0.0));
    EXPECT_FALSE(ranges.containsRange(1.0, 5.5, 0.0));
    EXPECT_TRUE(ranges.containsRange(0.99, 3.01, 0.02));
    EXPECT_TRUE(ranges.overlapsRange(2.9, 4.0));
    EXPECT_FALSE(ranges.overlapsRange(3.0, 5.0));
    ASSERT_TRUE(ranges.getBounds(first, last));
    EXPECT_DOUBLE_EQ(first, 1.0);
    EXPECT_DOUBLE_EQ(last, 6.0);
    ranges.addRange(2.5, 5.5, 0.0); // bridges both
    EXPECT_EQ(ranges.count(), 1);

    // A tolerance narrows the span tested for coverage; one below 0 does not widen it.
    MRanges inner;
    inner.addRange(0.2, 0.8, 0.0);
    EXPECT_TRUE(inner.containsRange(0.1, 0.9, 0.1));
    EXPECT_FALSE(inner.containsRange(0.1, 0.9, 0.0));
    EXPECT_TRUE(inner.containsRange(0.2, 0.8, -0.1));

    // A merge that grows close to the next range takes it in too.
    MRanges apart;
    apart.addRange(0.0, 5.0, 0.0);
    apart.addRange(5.05, 6.0, 0.0);
    ASSERT_EQ(apart.count(), 2);
    apart.addRange(1.0, 2.0, 0.1);
    ASSERT_EQ(apart.count(), 1);
    ASSERT_TRUE(apart.getRangeAt(0, start, end));
    EXPECT_DOUBLE_EQ(start, 0.0);
    EXPECT_DOUBLE_EQ(end, 6.0);
    EXPECT_TRUE(MRange(1.0, 2.0).overlaps(1.5, 3.0));
    EXPECT_FALSE(MRange(1.0, 2.0).overlaps(2.0, 3.0));
    EXPECT_FALSE(MRange(2.0, 2.0).overlaps(0.0, 5.0));
}

} // namespace

// Nodes whose holders lead back to themselves (A's event lives in B, B's in A) have no placement:
// the walks towards the root end with no context instead of climbing without end.
TEST(NodeContextLoops, aLoopOfHoldersGivesNoContext) {
    auto* a = new MListNode(u"A");
    auto* b = new MListNode(u"B");
    auto* inA = new TimedEvent(0.0, 1.0);
    auto* inB = new TimedEvent(0.0, 1.0);
    inA->setDataNode(b); // shows B, lives in A
    inB->setDataNode(a); // shows A, lives in B
    ASSERT_TRUE(a->addEvent(inA));
    ASSERT_TRUE(b->addEvent(inB));
    for (MDataNode* node : {static_cast<MDataNode*>(a), static_cast<MDataNode*>(b)}) {
        SCOPED_TRACE(node == a ? "A" : "B");
        EXPECT_EQ(MContext::createForNode(node), nullptr);
        CmLinkedList all;
        EXPECT_FALSE(MContext::collectNodeContexts(node, all));
        EXPECT_EQ(all.count(), 0);
        CmLinkedList own;
        EXPECT_FALSE(MContext::getNodeContexts(node, own));
    }
    // The loop is broken so that everything goes.
    inA->setDataNode(nullptr);
    inB->setDataNode(nullptr);
    a->release();
    b->release();
}
