// Playback segments: the reference on the stream and the three times.
#include "sequencer/model/audio/paudiosegment.h"

#include <gtest/gtest.h>

namespace {

// A counted stand-in for a stream that reports its own destruction.
class WatchedStream : public CmObject {
public:
    explicit WatchedStream(bool& destroyed) : destroyed(destroyed) {}
    ~WatchedStream() override { destroyed = true; }

private:
    bool& destroyed;
};

TEST(PAudioSegmentTest, keepsTheStreamAliveUntilTheSegmentGoes) {
    bool destroyed = false;
    auto* stream = new WatchedStream(destroyed);
    auto* segment = new PAudioSegment(stream);
    stream->release();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(segment->getSource(), stream);
    segment->release();
    EXPECT_TRUE(destroyed);
}

TEST(PAudioSegmentTest, aSegmentWithoutStreamHasNoSource) {
    auto* segment = new PAudioSegment(nullptr);
    EXPECT_EQ(segment->getSource(), nullptr);
    segment->release();
}

TEST(PAudioSegmentTest, keepsStartOffsetAndEndApart) {
    struct Case {
        double start;
        double offset;
        double end;
    } cases[] = {
        {0.0, 0.0, 0.0},
        {1.5, 0.25, 3.75},
        {10.0, 2.0, 10.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.offset << " " << c.end);
        auto* segment = new PAudioSegment(nullptr);
        segment->setStart(c.start);
        segment->setOffset(c.offset);
        segment->setEnd(c.end);
        EXPECT_EQ(segment->getStart(), c.start);
        EXPECT_EQ(segment->getOffset(), c.offset);
        EXPECT_EQ(segment->getEnd(), c.end);
        segment->release();
    }
}

TEST(PAudioSegmentTest, answersToItsClassName) {
    auto* segment = new PAudioSegment(nullptr);
    EXPECT_STREQ(segment->getClassName(), "PAudioSegment");
    EXPECT_TRUE(segment->isTypeOf("PAudioSegment"));
    EXPECT_TRUE(segment->isTypeOf("CmObject"));
    EXPECT_FALSE(segment->isA("CmObject"));
    segment->release();
}

} // namespace
