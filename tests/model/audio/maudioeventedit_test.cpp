// Audio events edited in a project: splitting with fades and crossfades (also through the split
// command and range copies), gluing neighbours of one clip, the limits of resizing, snapping to
// zero crossings, and event searches that stay out of the clips. A seconds track holds the
// events; their clips count samples.
#include "sequencer/base/containers/tarray.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/commands/mreplacecommand.h"
#include "sequencer/model/edit/commands/msplitcommand.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/events/meventhandler.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtransfertrack.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "tests/model/audio/audiomodeltesting.h"
#include "tests/model/edit/onetrackproject.h"

#include <gtest/gtest.h>

namespace {

class AudioEventEdits : public testing::Test, protected OneTrackProject {
protected:
    AudioEventEdits() { clip = newClip(441000); }
    ~AudioEventEdits() override { clip->release(); }

    static PAudioClip* newClip(int64 frames) {
        auto* audio = new FakeClipAudio(frames, 44100.0f, u"/takes/take.wav");
        auto* made = new PAudioClip(static_cast<PClipAudio*>(audio));
        audio->release();
        return made;
    }

    // An event on the track from start (seconds) for length samples of clip, from offset on.
    MAudioEvent* add(double start, double length, double offset = 0.0, PAudioClip* on = nullptr) {
        auto* event = new MAudioEvent(on ? on : clip);
        event->setStart(start);
        event->setLength(length);
        event->setOffset(offset);
        trackNode->addEvent(event);
        return event;
    }

    static void releasePieces(MEvent* left, MEvent* right) {
        if (left) left->release();
        if (right) right->release();
    }

    FakeClipAudioScope audioScope;
    PAudioClip* clip = nullptr;
};

TEST_F(AudioEventEdits, theContextPlacesEventsBySamplesOfTheClip) {
    MAudioEvent* event = add(1.0, 44100.0);
    EXPECT_DOUBLE_EQ(trackContext->getEventStart(event), 1.0);
    EXPECT_DOUBLE_EQ(trackContext->getEventEnd(event), 2.0);
}

TEST_F(AudioEventEdits, eachPieceKeepsOnlyTheFadeOfItsOuterEdge) {
    MAudioEvent* event = add(1.0, 44100.0);
    event->setFadeInLength(30000.0);
    event->setFadeOutLength(4410.0);
    MEvent* left = nullptr;
    MEvent* right = nullptr;
    ASSERT_TRUE(event->split(trackContext, 1.5, &left, &right));
    auto* l = castToMAudioEvent(left);
    auto* r = castToMAudioEvent(right);
    ASSERT_NE(l, nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(l->getLength(), 22050.0, 1e-6);
    EXPECT_NEAR(l->getFadeInLength(), 22050.0, 1e-6);
    EXPECT_EQ(l->getFadeOut(), nullptr);
    EXPECT_EQ(r->getFadeIn(), nullptr);
    EXPECT_DOUBLE_EQ(r->getFadeOutLength(), 4410.0);
    releasePieces(left, right);
}

TEST_F(AudioEventEdits, aSplitInsideACrossfadeDropsThePieceInIt) {
    MAudioEvent* left = add(1.0, 44100.0);
    MAudioEvent* right = add(1.8, 44100.0, 0.0);
    MAudioEvent::linkCrossfade(left, right);
    left->setFadeOutLength(8820.0);
    right->setFadeInLength(8820.0);
    EXPECT_NEAR(left->getNextCrossfadeOverlap(trackContext), 0.2, 1e-9);
    struct Case {
        MAudioEvent* event;
        double at;
        bool leftKept;
        bool rightKept;
    } cases[] = {
        {left, 1.9, true, false},
        {right, 1.9, false, true},
        {left, 1.5, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.event == left ? "left " : "right ") << c.at);
        MEvent* a = nullptr;
        MEvent* b = nullptr;
        EXPECT_TRUE(c.event->split(trackContext, c.at, &a, &b));
        EXPECT_EQ(a != nullptr, c.leftKept);
        EXPECT_EQ(b != nullptr, c.rightKept);
        releasePieces(a, b);
    }
    MEvent* a = nullptr;
    MEvent* b = nullptr;
    EXPECT_FALSE(left->split(trackContext, 5.0, &a, &b));
}

TEST_F(AudioEventEdits, glueNeedsOneClipOneOriginAdjacencyAndEqualVolumes) {
    PAudioClip* other = newClip(441000);
    struct Case {
        const char* what;
        double secondStart;
        double secondOffset;
        float secondVolume;
        PAudioClip* secondClip;
        bool glued;
    } cases[] = {
        {"adjacent", 2.0, 44100.0, 1.0f, nullptr, true},
        {"volumes 1e-6 apart", 2.0, 44100.0, 1.000001f, nullptr, true},
        {"volumes 1e-4 apart", 2.0, 44100.0, 1.0001f, nullptr, false},
        {"another clip", 2.0, 44100.0, 1.0f, other, false},
        {"another origin", 2.0, 0.0, 1.0f, nullptr, false},
        {"a gap", 2.01, 44541.0, 1.0f, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MAudioEvent* first = add(1.0, 44100.0);
        MAudioEvent* second = add(c.secondStart, 44100.0, c.secondOffset, c.secondClip);
        second->setVolume(c.secondVolume);
        second->setFadeOutLength(1000.0);
        first->setFadeOutLength(500.0);
        MEvent* joined = second->glue(trackContext, first);
        EXPECT_EQ(joined != nullptr, c.glued);
        if (auto* audio = castToMAudioEvent(joined)) {
            EXPECT_DOUBLE_EQ(audio->getStart(), 1.0);
            EXPECT_NEAR(audio->getLength(), 88200.0, 1e-6);
            EXPECT_DOUBLE_EQ(audio->getFadeOutLength(), 1000.0);
        }
        if (joined) joined->release();
        trackNode->removeEvent(first);
        trackNode->removeEvent(second);
        first->release();
        second->release();
    }
    other->release();
}

TEST_F(AudioEventEdits, trimmingAnEdgeKeepsItsFadesInnerEdgeInTheClip) {
    struct Case {
        bool fromStart;
        double seconds;
        double offset;
        double length;
        double fadeIn;
        double fadeOut;
    } cases[] = {
        // Fade-in 4410 and fade-out 8820 samples on one second from offset 0.
        {false, 0.1, 0.0, 39690.0, 4410.0, 4410.0},
        {false, 0.95, 0.0, 2205.0, 2205.0, 0.0},
        {true, 0.05, 2205.0, 41895.0, 2205.0, 8820.0},
        {true, 0.9, 39690.0, 4410.0, 0.0, 4410.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fromStart << " " << c.seconds);
        MAudioEvent* event = add(1.0, 44100.0);
        event->setFadeInLength(4410.0);
        event->setFadeOutLength(8820.0);
        if (c.fromStart)
            event->trimStart(trackContext, c.seconds);
        else
            event->trimEnd(trackContext, c.seconds);
        EXPECT_NEAR(event->getOffset(), c.offset, 1e-6);
        EXPECT_NEAR(event->getLength(), c.length, 1e-6);
        EXPECT_NEAR(event->getFadeInLength(), c.fadeIn, 1e-6);
        EXPECT_NEAR(event->getFadeOutLength(), c.fadeOut, 1e-6);
        trackNode->removeEvent(event);
        event->release();
    }
}

TEST_F(AudioEventEdits, resizeLimitsFollowTheClipAndThePartners) {
    MAudioEvent* event = add(10.0, 44100.0, 44100.0);
    const double sample = 1.0 / root->getSampleRate();
    struct Case {
        bool withinClip;
        uint16 audioFlags;
        double minStart;
        double maxEnd;
    } cases[] = {
        {true, 0, 9.0, 19.0},
        {true, MAudioEvent::kEndMayPassClip, 9.0, 1.7976931348623157e308},
        {false, 0, 2.0, 12.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.withinClip << " " << c.audioFlags);
        event->setAudioFlags(c.audioFlags);
        double minStart = 0, maxStart = 0, minEnd = 0, maxEnd = 0;
        event->getResizeLimits(trackContext, c.withinClip, &minStart, &maxStart, &minEnd, &maxEnd);
        EXPECT_NEAR(minStart, c.minStart, 1e-9);
        EXPECT_DOUBLE_EQ(maxEnd, c.maxEnd);
        EXPECT_NEAR(maxStart, 11.0 - sample, 1e-9);
        EXPECT_NEAR(minEnd, 10.0 + sample, 1e-9);
    }
    MAudioEvent* next = add(10.5, 44100.0);
    MAudioEvent::linkCrossfade(event, next);
    double minStart = 0, maxStart = 0, minEnd = 0, maxEnd = 0;
    event->getResizeLimits(trackContext, true, &minStart, &maxStart, &minEnd, &maxEnd);
    EXPECT_NEAR(maxStart, 10.5 - sample, 1e-9);
    next->getResizeLimits(trackContext, true, &minStart, &maxStart, &minEnd, &maxEnd);
    EXPECT_NEAR(minEnd, 11.0, 1e-9);
    // The offset may move over what the ten-second clip holds beyond the one-second event.
    double minOffset = -1.0, maxOffset = -1.0;
    ASSERT_TRUE(event->getOffsetLimits(trackContext, &minOffset, &maxOffset));
    EXPECT_DOUBLE_EQ(minOffset, 0.0);
    EXPECT_NEAR(maxOffset, 9.0, 1e-9);
}

// The edit layer's split command, range copies and pastes cut audio events through the audio
// event's own split and trims, so the pieces keep only the fades of their outer edges.
TEST_F(AudioEventEdits, splitCommandAndRangeCopiesKeepTheFadesInStep) {
    MAudioEvent* event = add(1.0, 44100.0);
    event->setFadeInLength(30000.0);
    event->setFadeOutLength(4410.0);
    {
        MCommandBuilder builder(root);
        ASSERT_TRUE(builder.add(new MSplitCommand(event, trackContext, 1.5)));
        ASSERT_TRUE(builder.commit(u"Split"));
    }
    ReplaceBatch::finish();
    ASSERT_EQ(trackNode->getEventCount(), 2);
    auto* l = castToMAudioEvent(trackNode->getEventAt(0));
    auto* r = castToMAudioEvent(trackNode->getEventAt(1));
    ASSERT_NE(l, nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(l->getFadeInLength(), 22050.0, 1e-6);
    EXPECT_EQ(l->getFadeOut(), nullptr);
    EXPECT_EQ(r->getFadeIn(), nullptr);
    EXPECT_DOUBLE_EQ(r->getFadeOutLength(), 4410.0);
    ASSERT_TRUE(root->getActionProcessor()->undo());
    ASSERT_EQ(trackNode->getEventCount(), 1);
    EXPECT_EQ(trackNode->getEventAt(0), event);
    EXPECT_DOUBLE_EQ(event->getFadeOutLength(), 4410.0);
    ASSERT_TRUE(root->getActionProcessor()->redo());
    ASSERT_EQ(trackNode->getEventCount(), 2);
    r = castToMAudioEvent(trackNode->getEventAt(1));
    ASSERT_NE(r, nullptr);

    // A copy of 1.5 .. 1.95 trims the right piece's end by 0.05 s: its fade-out keeps its start.
    MTransferTrack* copy = MEventHandler::getBaseHandler()->copyRange(trackContext, 1.5, 0.45, 0, 0, nullptr);
    ASSERT_NE(copy, nullptr);
    auto* piece = castToMAudioEvent(copy->getFirstEvent());
    ASSERT_NE(piece, nullptr);
    EXPECT_NEAR(piece->getLength(), 19845.0, 1e-6);
    EXPECT_NEAR(piece->getFadeOutLength(), 2205.0, 1e-6);
    copy->release();
    root->getActionProcessor()->clear();
    ReplaceBatch::finish();
}

// Snapping to the content moves a position to the nearest zero crossing of the clip's audio,
// counted from the event's offset; an event without clip has no content to snap to.
TEST_F(AudioEventEdits, snappingToTheContentFindsTheNearestZeroCrossing) {
    MAudioEvent* event = add(1.0, 44100.0, 1000.0);
    static_cast<FakeClipAudio*>(clip->getAudio())->crossingEvery = 4410;
    struct Case {
        double at;
        double snapped;
    } cases[] = {
        {1.52, 1.0 + 21050.0 / 44100.0},
        {1.0 + 3410.0 / 44100.0, 1.0 + 3410.0 / 44100.0},
        {1.0, 1.0 - 1000.0 / 44100.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        double seconds = c.at;
        EXPECT_TRUE(event->snapToContent(trackContext, &seconds));
        EXPECT_NEAR(seconds, c.snapped, 1e-9);
    }
    auto* empty = new MAudioEvent;
    double seconds = 1.5;
    EXPECT_FALSE(empty->snapToContent(trackContext, &seconds));
    EXPECT_DOUBLE_EQ(seconds, 1.5);
    empty->release();
}

// The clip an audio event plays is its data node, but the clip's own events (regions, markers)
// are no part of the event tree: searches from the track find the audio event and stop there.
TEST_F(AudioEventEdits, eventSearchesDoNotDescendIntoClips) {
    MAudioEvent* event = add(1.0, 44100.0);
    auto* region = new MAudioEvent;
    region->setStart(100.0);
    region->setLength(10.0);
    ASSERT_TRUE(clip->addEvent(region));
    MEventClassFilter audioEvents("MAudioEvent");
    for (bool depthFirst : {true, false}) {
        SCOPED_TRACE(depthFirst);
        TArray<MEvent*> found;
        EXPECT_TRUE(track->collectEvents(audioEvents, found, depthFirst));
        ASSERT_EQ(found.total(), 1);
        EXPECT_EQ(found.at(0), event);
        MEventClassFilter nothingElse("MAudioEvent");
        EXPECT_EQ(event->findEvent(nothingElse, depthFirst), event);
    }
    struct NotTheEvent : MEventFilter {
        MEvent* skip = nullptr;
        bool accepts(MEvent* candidate) override { return candidate != skip; }
    } others;
    others.skip = event;
    EXPECT_EQ(event->findEvent(others, true), nullptr);
    EXPECT_EQ(event->findEvent(others, false), nullptr);
}

} // namespace
