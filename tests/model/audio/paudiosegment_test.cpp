// Playback segments: the reference on the stream, the three times, the second source, the gain
// and the attachment.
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

TEST(PAudioSegmentTest, aSecondSourceIsReportedInPlaceOfTheStream) {
    bool destroyed = false;
    auto* stream = new WatchedStream(destroyed);
    auto* origin = new WatchedStream(destroyed);
    auto* segment = new PAudioSegment(stream);
    segment->setSecondSource(origin);
    EXPECT_EQ(segment->getSource(), origin);
    EXPECT_EQ(segment->getStream(), stream);
    segment->setSecondSource(nullptr);
    EXPECT_EQ(segment->getSource(), stream);
    segment->release();
    origin->release();
    stream->release();
}

TEST(PAudioSegmentTest, aCloneKeepsGainAndSourcesButNoAttachment) {
    bool streamGone = false;
    bool readerGone = false;
    auto* stream = new WatchedStream(streamGone);
    auto* segment = new PAudioSegment(stream);
    stream->release();
    segment->setGain(0.25f);
    segment->setStart(1.0);
    segment->setEnd(2.0);
    segment->addFlags(PAudioSegment::kCrossfade);
    segment->setAttachment(new WatchedStream(readerGone));

    auto* copy = static_cast<PAudioSegment*>(segment->clone());
    EXPECT_EQ(copy->getSource(), stream);
    EXPECT_FLOAT_EQ(copy->getGain(), 0.25f);
    EXPECT_DOUBLE_EQ(copy->getEnd(), 2.0);
    EXPECT_EQ(copy->getAttachment(), nullptr);
    EXPECT_TRUE(copy->queryEventTime(1));

    // The attachment goes with the segment that owns it, the stream with the last segment.
    segment->release();
    EXPECT_TRUE(readerGone);
    EXPECT_FALSE(streamGone);
    copy->release();
    EXPECT_TRUE(streamGone);
}

TEST(PAudioSegmentTest, answersTheEventTimeKinds) {
    auto* silent = new PAudioSegment(nullptr);
    EXPECT_TRUE(silent->queryEventTime(0));
    EXPECT_FALSE(silent->queryEventTime(1));
    EXPECT_FALSE(silent->queryEventTime(2));
    silent->release();
}

TEST(PAudioSegmentTest, replacingTheAttachmentReleasesTheOldOne) {
    bool firstGone = false;
    bool secondGone = false;
    auto* segment = new PAudioSegment(nullptr);
    segment->setAttachment(new WatchedStream(firstGone));
    segment->setAttachment(new WatchedStream(secondGone));
    EXPECT_TRUE(firstGone);
    EXPECT_FALSE(secondGone);
    segment->setAttachment(nullptr);
    EXPECT_TRUE(secondGone);
    segment->release();
}

} // namespace
