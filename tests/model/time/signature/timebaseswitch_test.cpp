// Seconds and bars: a track with events and a part, and the marker track with its markers, are
// switched between seconds and musical time across a tempo change (the track's time base, the
// switch that bar processing holds musical tracks in seconds with, and a reinterpret of bars).
// Every event keeps its start and end in project seconds, and undo gives back the stored
// attribute trees byte for byte.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/context/meditcontext.h"
#include "sequencer/model/edit/events/mpart.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/markers/mmarkerevent.h"
#include "sequencer/model/markers/mmarkertrackevent.h"
#include "sequencer/model/project/itrackcontrol.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/time/signature/msignaturetrackevent.h"
#include "sequencer/model/time/tempo/mtempoevent.h"
#include "sequencer/model/time/tempo/mtempotrackevent.h"
#include "sequencer/model/time/tempo/mtempotracknode.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "tests/support/bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A part: content of its own, stacked by start.
class TimeBasePart : public MPartEvent {
public:
    CMOBJECT_CLASS(TimeBasePart, MPartEvent)
    TimeBasePart() = default;
    TimeBasePart(const TimeBasePart& other) : MPartEvent(other) {}
    CmObject* clone() const override { return new TimeBasePart(*this); }
    int32 getStackingKind() const override { return kStackByStart; }
};

CMOBJECT_REGISTER(TimeBasePart, MPartEvent, 0)

namespace {

int64 timeBaseSteppingClock() {
    static int64 now = 0;
    return now += 1000;
}

struct TimeBaseSpan {
    double start;
    double end;
};

// A project at 120 quarter notes a minute that drops to 60 at bar 3 (4 s): one track holding two
// events and a part with an event inside, each of the last three crossing the change, and
// markers on the marker track, one a cycle across the change. Everything starts in seconds.
struct TimeBaseProject {
    TimeBaseProject() {
        GActionProcessor::setClock(&timeBaseSteppingClock);
        tempo = new MTempoTrackEvent;
        MAccessor* points = tempo->getTempoNode()->newAccessor(MAccessor::kUnlocked);
        points->insert(new MTempoEvent(0.0, 120.f, MTempoEvent::kJump));
        points->insert(new MTempoEvent(3840.0, 60.f, MTempoEvent::kJump));
        points->release();
        root->setTempoTrack(tempo);
        root->setLength(60.0);
        root->setDataNode(trackList);
        track = new MTrackEvent(trackNode);
        EXPECT_TRUE(trackList->addEvent(track));
        add(trackNode, 1.0, 0.5);
        add(trackNode, 3.5, 2.0);
        part = new TimeBasePart;
        part->setStart(2.0);
        part->setLength(4.0);
        part->setDataNode(partNode);
        EXPECT_TRUE(trackNode->addEvent(part));
        add(partNode, 0.5, 2.5);
        markers = static_cast<MMarkerTrackEvent*>(root->getMarkerTrack());
        MAccessor* writer = markers->getDataNode()->newAccessor(MDataNode::kWrite);
        auto* position = new MMarkerEvent;
        position->setStart(4.5);
        position->setIDDirect(1);
        writer->insert(position);
        auto* cycle = new MRangeMarkerEvent;
        cycle->setStart(3.0);
        cycle->setLength(2.0);
        cycle->setIDDirect(1);
        writer->insert(cycle);
        writer->release();
        root->setUpdatesSuspended(false);
        rootContext = new MContext(root);
    }
    ~TimeBaseProject() {
        root->getActionProcessor()->clear();
        rootContext->release();
        partNode->release();
        trackNode->release();
        root->setDataNode(nullptr);
        trackList->release();
        tempo->release();
        root->release();
        GActionProcessor::setClock(nullptr);
    }
    TimeBaseProject(const TimeBaseProject&) = delete;
    TimeBaseProject& operator=(const TimeBaseProject&) = delete;

    void add(MDataNode* node, double start, double length) {
        auto* event = new MAudioEvent;
        event->setStart(start);
        event->setLength(length);
        EXPECT_TRUE(node->addEvent(event));
    }

    // Every event's start and end in project seconds: the track's, the part's content and the
    // markers, in node order.
    std::vector<TimeBaseSpan> spans() const {
        std::vector<TimeBaseSpan> out;
        auto collect = [&](MContext& context, MDataNode* node) {
            for (int32 i = 0; i < node->getEventCount(); ++i) {
                MEvent* event = node->getEventAt(i);
                out.push_back({context.getEventStart(event), context.getEventEnd(event)});
            }
        };
        auto* inTrack = new MContext(rootContext, track);
        collect(*inTrack, trackNode);
        auto* inPart = new MContext(inTrack, part);
        collect(*inPart, partNode);
        auto* inMarkers = new MContext(rootContext, markers);
        collect(*inMarkers, markers->getDataNode());
        inMarkers->release();
        inPart->release();
        inTrack->release();
        return out;
    }

    // The stored attribute trees of the track and the marker track in their binary form.
    std::string trees() const {
        std::string bytes;
        for (MEvent* event : {static_cast<MEvent*>(track), static_cast<MEvent*>(markers)}) {
            auto* tree = new FAttributes;
            EXPECT_TRUE(event->storeAttributes(*tree));
            FMemoryStream stream;
            {
                CmBinaryArchive writer(&stream, true);
                EXPECT_TRUE(tree->save(writer));
            }
            tree->release();
            bytes += streamBytes(stream);
        }
        return bytes;
    }

    std::vector<int32> domainTypes() const {
        return {trackNode->getTimeDomain().type, partNode->getTimeDomain().type,
                markers->getDataNode()->getTimeDomain().type};
    }

    tresult setTimeBase(MTrackEvent* which, bool linear) {
        void* found = nullptr;
        EXPECT_EQ(which->queryInterface(ITrackControl::iid, &found), kResultOk);
        auto* control = static_cast<ITrackControl*>(found);
        auto* edit = new MEditContext(root);
        const tresult result = control->setTimeBase(static_cast<CmObject*>(edit), linear, nullptr);
        edit->release();
        control->release();
        return result;
    }

    GActionProcessor* history() const { return root->getActionProcessor(); }

    MRoot* root = new MRoot(nullptr);
    MTempoTrackEvent* tempo = nullptr;
    MListNode* trackList = new MListNode(u"Tracks");
    MListNode* trackNode = new MListNode(u"Track");
    MPartNode* partNode = new MPartNode(u"Part");
    MTrackEvent* track = nullptr;
    TimeBasePart* part = nullptr;
    MMarkerTrackEvent* markers = nullptr;
    MContext* rootContext = nullptr;
};

void expectSameSpans(const std::vector<TimeBaseSpan>& actual, const std::vector<TimeBaseSpan>& expected,
                     double tolerance = 1e-9) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(actual[i].start, expected[i].start, tolerance);
        EXPECT_NEAR(actual[i].end, expected[i].end, tolerance);
    }
}

const std::vector<int32> kAllSeconds = {TTimeDomain::kSeconds, TTimeDomain::kSeconds, TTimeDomain::kSeconds};
const std::vector<int32> kAllTicks = {TTimeDomain::kMusicalTicks, TTimeDomain::kMusicalTicks,
                                      TTimeDomain::kMusicalTicks};

} // namespace

TEST(TimeBaseSwitchTest, eventsKeepTheirSecondsBetweenLinearAndMusicalTimeAndUndoGivesTheTreesBack) {
    TimeBaseProject p;
    const std::vector<TimeBaseSpan> placed = p.spans();
    // The second event, after the part: 3.5 s to 5.5 s, across the change at 4 s.
    ASSERT_NEAR(placed[2].end, 5.5, 1e-12);
    const std::string inSeconds = p.trees();

    // The track's time base, then the marker track's: one undo step each.
    ASSERT_EQ(p.setTimeBase(p.track, false), kResultOk);
    ASSERT_EQ(p.setTimeBase(p.markers, false), kResultOk);
    EXPECT_EQ(p.domainTypes(), kAllTicks);
    expectSameSpans(p.spans(), placed);
    const std::string inTicks = p.trees();

    ASSERT_TRUE(p.history()->undo());
    ASSERT_TRUE(p.history()->undo());
    EXPECT_EQ(p.domainTypes(), kAllSeconds);
    EXPECT_EQ(p.trees(), inSeconds);
    ASSERT_TRUE(p.history()->redo());
    ASSERT_TRUE(p.history()->redo());
    EXPECT_EQ(p.trees(), inTicks);

    // The switch that holds musical tracks in seconds moves the part's content with its track.
    MMacroCommand* toSeconds = MSignatureTrackEvent::switchTimeDomains(p.root, p.rootContext, true);
    ASSERT_TRUE(MCommand::execute(toSeconds));
    EXPECT_EQ(p.domainTypes(), kAllSeconds);
    expectSameSpans(p.spans(), placed);
    MMacroCommand* back = MSignatureTrackEvent::switchTimeDomains(p.root, p.rootContext, false);
    ASSERT_TRUE(MCommand::execute(back));
    EXPECT_EQ(p.domainTypes(), kAllTicks);
    expectSameSpans(p.spans(), placed);
    ASSERT_TRUE(MCommand::unexecute(back));
    ASSERT_TRUE(MCommand::unexecute(toSeconds));
    EXPECT_EQ(p.trees(), inTicks);
    back->release();
    toSeconds->release();
}

// Reinterpreting bars 2 and 3 (shown 3 and 4) as 3/4 rewrites the signatures and the tempo so
// that the bars keep their time: the musical material stays where it sounds. The tempo map keeps
// its tempos in single precision, so the adapted bars end within a microsecond, not exactly.
TEST(TimeBaseSwitchTest, reinterpretingBarsKeepsTheMusicalMaterialInPlace) {
    TimeBaseProject p;
    const std::vector<TimeBaseSpan> placed = p.spans();
    ASSERT_EQ(p.setTimeBase(p.track, false), kResultOk);
    ASSERT_EQ(p.setTimeBase(p.markers, false), kResultOk);
    const std::string before = p.trees();
    const double barFour = p.tempo->positionToTime(4 * 1920.0);

    auto* signature = static_cast<MSignatureTrackEvent*>(p.root->getSignatureTrackEvent());
    ASSERT_TRUE(signature->processBars(3, 2, MSignatureTrackEvent::kReinterpretBars, 3, 4));
    // The bars are shorter in ticks now, and slower: bar 4 still starts at the same second.
    EXPECT_NEAR(p.tempo->positionToTime(2 * 1920.0 + 2 * 1440.0), barFour, 1e-6);
    EXPECT_EQ(p.domainTypes(), kAllTicks);
    expectSameSpans(p.spans(), placed, 1e-6);

    ASSERT_TRUE(p.history()->undo());
    EXPECT_EQ(p.trees(), before);
    expectSameSpans(p.spans(), placed);
}

// Content of the seconds kept inside a musical track: the switch to seconds leaves it alone, and
// the way back moves it into the musical domain with everything else of the track that carried
// the mark. It keeps its place in time both ways.
TEST(TimeBaseSwitchTest, secondsContentInsideAMusicalTrackComesBackMusicalInPlace) {
    TimeBaseProject p;
    const std::vector<TimeBaseSpan> placed = p.spans();
    ASSERT_EQ(p.setTimeBase(p.track, false), kResultOk);
    // The part alone goes back into seconds.
    {
        auto* inTrack = new MContext(p.rootContext, p.track);
        auto* macro = new MMacroCommand;
        CmArray visited;
        visited.setOwnership(CmContainer::kSharing);
        ASSERT_TRUE(p.part->changeTimeDomain(inTrack, macro, TTimeDomain(), &visited));
        ASSERT_TRUE(MCommand::execute(macro));
        macro->release();
        inTrack->release();
    }
    ASSERT_EQ(p.domainTypes()[0], TTimeDomain::kMusicalTicks);
    ASSERT_EQ(p.domainTypes()[1], TTimeDomain::kSeconds);
    expectSameSpans(p.spans(), placed);

    MMacroCommand* toSeconds = MSignatureTrackEvent::switchTimeDomains(p.root, p.rootContext, true);
    ASSERT_TRUE(MCommand::execute(toSeconds));
    EXPECT_EQ(p.domainTypes()[0], TTimeDomain::kSeconds);
    expectSameSpans(p.spans(), placed);
    MMacroCommand* back = MSignatureTrackEvent::switchTimeDomains(p.root, p.rootContext, false);
    ASSERT_TRUE(MCommand::execute(back));
    EXPECT_EQ(p.domainTypes()[0], TTimeDomain::kMusicalTicks);
    EXPECT_EQ(p.domainTypes()[1], TTimeDomain::kMusicalTicks);
    expectSameSpans(p.spans(), placed);
    back->release();
    toSeconds->release();
}

// A track in seconds by its own time base stays in seconds through a reinterpret, also when it
// still carries the mark of a switch to seconds that never came back: one left by a reinterpret
// that could not run (an event of the track with a forged negative length, which no size can be
// given), or one stored with the project. The reinterpret that cannot run changes nothing, not
// even the stored trees.
TEST(TimeBaseSwitchTest, aTrackInSecondsStaysThereThroughAReinterpretWhateverMarkItCarries) {
    enum class Mark { leftByAFailedReinterpret, storedWithTheProject };
    for (Mark mark : {Mark::leftByAFailedReinterpret, Mark::storedWithTheProject}) {
        SCOPED_TRACE(int(mark));
        TimeBaseProject p;
        auto* signature = static_cast<MSignatureTrackEvent*>(p.root->getSignatureTrackEvent());
        if (mark == Mark::leftByAFailedReinterpret) {
            ASSERT_EQ(p.setTimeBase(p.track, false), kResultOk);
            auto* forged = new MAudioEvent;
            forged->setStart(100.0);
            forged->setLength(-50.0);
            ASSERT_TRUE(p.trackNode->addEvent(forged));
            ASSERT_LT(forged->getLength(), 0.0);
            const std::string before = p.trees();
            EXPECT_FALSE(signature->processBars(3, 2, MSignatureTrackEvent::kReinterpretBars, 3, 4));
            EXPECT_EQ(p.trees(), before);
            // Removing hands the node's reference to the event back.
            ASSERT_TRUE(p.trackNode->removeEvent(forged));
            forged->release();
            ASSERT_EQ(p.setTimeBase(p.track, true), kResultOk);
        } else {
            p.track->setAttributeInt(MSignatureTrackEvent::kSwitchedToSecondsId, 1);
        }
        ASSERT_EQ(p.domainTypes()[0], TTimeDomain::kSeconds);
        const std::vector<TimeBaseSpan> placed = p.spans();
        ASSERT_TRUE(signature->processBars(3, 2, MSignatureTrackEvent::kReinterpretBars, 3, 4));
        EXPECT_EQ(p.domainTypes()[0], TTimeDomain::kSeconds);
        EXPECT_FALSE(p.track->findAttribute(MSignatureTrackEvent::kSwitchedToSecondsId));
        // The track's own events stay where they are in seconds.
        const std::vector<TimeBaseSpan> after = p.spans();
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_DOUBLE_EQ(after[i].start, placed[i].start);
            EXPECT_DOUBLE_EQ(after[i].end, placed[i].end);
        }
    }
}
// Asking a track with events for the time base it already has is done at once: nothing to
// convert, no undo step, and the answer is success.
TEST(TimeBaseSwitchTest, theTimeBaseATrackAlreadyHasIsKeptWithoutAnUndoStep) {
    for (bool musical : {false, true}) {
        SCOPED_TRACE(musical ? "musical" : "seconds");
        TimeBaseProject p;
        if (musical) {
            ASSERT_EQ(p.setTimeBase(p.track, false), kResultOk);
        }
        const std::string before = p.trees();
        GAction* lastStep = p.history()->getUndoAction();
        EXPECT_EQ(p.setTimeBase(p.track, !musical), kResultOk);
        EXPECT_EQ(p.trees(), before);
        EXPECT_EQ(p.history()->getUndoAction(), lastStep);
    }
}
