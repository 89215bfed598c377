// Flattening playback segments on audio clusters: one flat segment per piece in timeline order,
// gaps left out, segments cut at both ends, clusters inside clusters, plain streams passed on.
#include "sequencer/audio/streams/paudiosegmentflattener.h"

#include "sequencer/audio/streams/audiocluster.h"
#include "sequencer/mixer/devices/peventqueue.h"
#include "sequencer/model/audio/paudiosegment.h"
#include "tests/audio/streams/testframestream.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// 100 frames per second, so that frames read as hundredths.
constexpr double kFlattenerRate = 100.0;

// The values of a flat segment, copied out before it is released. stream is a borrowed pointer
// compared by identity, the times are seconds, and offset counts into the stream rather than the
// timeline.
struct Flat {
    AudioStream* stream;
    double start, end, offset;
};

class FlattenerFixture : public ::testing::Test {
protected:
    // The cluster: A frames 0..99 at 0, a gap of 50 frames, B frames 0..99 at 150, C frames
    // 10..59 at 250.
    void SetUp() override {
        a = rampStream(1000, 1000, true);
        b = rampStream(20000, 500);
        c = rampStream(-20000, 300);
        cluster = new AudioCluster;
        ASSERT_TRUE(cluster->insert(0, 100, a, 0));
        ASSERT_TRUE(cluster->insert(100, 50, nullptr, 0));
        ASSERT_TRUE(cluster->insert(150, 100, b, 0));
        ASSERT_TRUE(cluster->insert(250, 50, c, 10));
        ASSERT_EQ(cluster->getFrameCount(), 300);
    }
    void TearDown() override {
        cluster->release();
        a->release();
        b->release();
        c->release();
    }

    // The caller owns the returned reference. start and end lie on the timeline and offset is the
    // distance into the stream, all in seconds.
    static PAudioSegment* segment(AudioStream* stream, double start, double offset, double end) {
        auto* made = new PAudioSegment(stream);
        made->setStart(start);
        made->setOffset(offset);
        made->setEnd(end);
        return made;
    }

    // Every flat segment of the queued segments.
    static std::vector<Flat> flatten(std::vector<PAudioSegment*> segments, double rate = kFlattenerRate) {
        PEventQueue queue;
        for (PAudioSegment* s : segments) {
            queue.insert(s);
            // The queue holds the segment from here on, so the reference from segment() is given
            // back.
            s->release();
        }
        PAudioSegmentFlattener flattener(queue, rate);
        std::vector<Flat> out;
        while (PAudioSegment* flat = flattener.nextFlatSegment()) {
            out.push_back({static_cast<AudioStream*>(flat->getStream()), flat->getStart(), flat->getEnd(),
                           flat->getOffset()});
            flat->release();
            // Ends the loop at 21 segments should the flattener never run dry; the count then
            // fails the size check in expectFlats.
            if (out.size() > 20) break;
        }
        return out;
    }

    void expectFlats(const std::vector<Flat>& got, const std::vector<Flat>& expected) {
        // A size mismatch returns from this helper before the loop could index past expected; the
        // calling test goes on to its next case.
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); i++) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].stream, expected[i].stream);
            EXPECT_NEAR(got[i].start, expected[i].start, 1e-9);
            EXPECT_NEAR(got[i].end, expected[i].end, 1e-9);
            EXPECT_NEAR(got[i].offset, expected[i].offset, 1e-9);
        }
    }

    TestFrameStream* a = nullptr;
    TestFrameStream* b = nullptr;
    TestFrameStream* c = nullptr;
    AudioCluster* cluster = nullptr;
};

TEST_F(FlattenerFixture, givesOneSegmentPerPieceInTimelineOrder) {
    // The cluster frame is the offset times 100. Starting in the gap, offset 1.2 is frame 120 and
    // B begins 30 frames later at 150, so its piece starts at 20.3 and runs to 21.0. Offset 3.5 is
    // frame 350, past the 300 frames, and gives nothing.
    struct Case {
        const char* name;
        double start, offset, end;
        std::vector<Flat> expected;
    } cases[] = {
        {"the whole cluster",
         10.0,
         0.0,
         13.0,
         {{a, 10.0, 11.0, 0.0}, {b, 11.5, 12.5, 0.0}, {c, 12.5, 13.0, 0.1}}},
        {"starting in the gap", 20.0, 1.2, 21.0, {{b, 20.3, 21.0, 0.0}}},
        {"cut at both ends", 0.0, 0.5, 1.5, {{a, 0.0, 0.5, 0.5}, {b, 1.0, 1.5, 0.0}}},
        {"ending in the gap", 5.0, 0.2, 6.1, {{a, 5.0, 5.8, 0.2}}},
        {"beyond the cluster", 5.0, 3.5, 6.0, {}},
    };
    // c now names the case and hides the fixture's stream c, which the table above refers to.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectFlats(flatten({segment(cluster, c.start, c.offset, c.end)}), c.expected);
    }
}

// The flat segment plays the piece's stream, while getSource leads back to the cluster; gain and
// owner come over unchanged from the queued segment.
TEST_F(FlattenerFixture, aFlatSegmentKeepsGainSourceAndOwner) {
    PAudioSegment* source = segment(cluster, 0.0, 0.0, 3.0);
    source->setGain(0.25f);
    source->setOwner(static_cast<FObject*>(a));
    PEventQueue queue;
    queue.insert(source);
    PAudioSegmentFlattener flattener(queue, kFlattenerRate);
    PAudioSegment* flat = flattener.nextFlatSegment();
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->getStream(), static_cast<FObject*>(a));
    EXPECT_EQ(flat->getSource(), static_cast<FObject*>(cluster));
    EXPECT_FLOAT_EQ(flat->getGain(), 0.25f);
    EXPECT_EQ(flat->getOwner(), static_cast<FUnknown*>(static_cast<FObject*>(a)));
    flat->release();
    source->release();
}

TEST_F(FlattenerFixture, plainStreamsPassAndClustersInsideClustersAreFollowed) {
    // A segment on a plain stream comes back itself.
    PAudioSegment* plain = segment(b, 1.0, 0.0, 2.0);
    // The test now holds two references beside the queue's, which the two releases below give back
    // after the flattener has gone.
    plain->addRef();
    PEventQueue queue;
    queue.insert(plain);
    {
        PAudioSegmentFlattener flattener(queue, kFlattenerRate);
        PAudioSegment* flat = flattener.nextFlatSegment();
        EXPECT_EQ(flat, plain);
        if (flat) flat->release();
        EXPECT_EQ(flattener.nextFlatSegment(), nullptr);
    }
    plain->release();
    plain->release();

    // 80 frames of the cluster from frame 50: the end of A, the gap and the start of B.
    auto* outer = new AudioCluster;
    ASSERT_TRUE(outer->insert(0, 120, cluster, 50));
    // Offsets add up through both levels: outer frame 0 is cluster frame 50, so A starts 0.5 s in,
    // and B's first frame, cluster frame 150, falls on outer frame 100, or 1.0 s.
    expectFlats(flatten({segment(outer, 0.0, 0.0, 1.2)}), {{a, 0.0, 0.5, 0.5}, {b, 1.0, 1.2, 0.0}});
    outer->release();
}

TEST_F(FlattenerFixture, onlyClustersCastToClusters) {
    EXPECT_EQ(castToAudioCluster(cluster), cluster);
    EXPECT_EQ(castToAudioCluster(a), nullptr);
    EXPECT_EQ(castToAudioCluster(nullptr), nullptr);
}

// A rate of 0 gives no way to turn seconds into frames, so even a segment that covers A yields an
// end on the first call.
TEST_F(FlattenerFixture, noRateGivesNothing) {
    EXPECT_TRUE(flatten({segment(cluster, 0.0, 0.0, 1.0)}, 0.0).empty());
}

} // namespace
