/*
 * Reads and writes audio through handles opened on a cluster, whose segments map positions on its
 * time line to frames of its substreams or to silence. The substreams mostly hold ramps, so a
 * sample's value tells which frame it came from. Each test arranges segments, moves a handle over
 * them and compares the buffer, the position, the segment rows or the substream's content. A
 * reading handle works on the segments as they were at opening, while a writing handle changes the
 * cluster's own. Handles are closed and released before the cluster and its streams.
 */
#include "sequencer/audio/streams/audioclusterhandle.h"

#include "sequencer/audio/streams/aclustersegment.h"
#include "sequencer/audio/streams/audioaccessor.h"
#include "sequencer/audio/streams/audiocluster.h"
#include "tests/audio/streams/testframestream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <ostream>
#include <vector>

namespace {

// A segment as plain values, so that whole layouts compare with ==. `offset` is the first frame in
// the substream and `start` the position on the cluster's time line: {false, 100, 30, 160} plays
// substream frames 100 to 129 at positions 160 to 189.
struct HandleSeg {
    bool gap;
    int64 offset;
    int64 length;
    int64 start;
    bool operator==(const HandleSeg&) const = default;
};

// Lets a failed comparison print readable rows.
std::ostream& operator<<(std::ostream& out, const HandleSeg& s) {
    return out << "{" << (s.gap ? "gap" : "data") << ", " << s.offset << ", " << s.length << ", " << s.start
               << "}";
}

// Copies the rows in list order, so segments in the wrong order fail a comparison just as wrong
// values do.
std::vector<HandleSeg> layout(const AudioCluster& cluster) {
    std::vector<HandleSeg> out;
    for (const CmLink* link = cluster.getSegments().getHead(); link; link = link->next) {
        auto* s = static_cast<AClusterSegment*>(link->object);
        out.push_back({s->isGap(), s->getOffset(), s->getLength(), s->getStart()});
    }
    return out;
}

// Values 1000 + frame of the 1000-frame ramp, or 0 for silence.
std::vector<int16> handleRamp(int32 first, int32 count) {
    // The sum must fit an int16, so 1000 + first + i may reach 32767 at most.
    std::vector<int16> out;
    for (int32 i = 0; i < count; i++) out.push_back(int16(1000 + first + i));
    return out;
}

std::vector<int16> silence(int32 count) {
    return std::vector<int16>(size_t(count), int16(0));
}

std::vector<int16> joined(std::initializer_list<std::vector<int16>> parts) {
    std::vector<int16> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A cluster over one mono 16-bit stream of 1000 frames with the values 1000 to 1999. In the
// untouched cluster position p plays the value 1000 + p.
class ClusterHandleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The arguments are the first value and the number of frames. The test keeps its own
        // reference to the stream beside the one the cluster holds, and releases it in TearDown.
        stream = rampStream(1000, 1000);
        cluster = new AudioCluster(stream);
    }
    void TearDown() override {
        // Tests leave the handle they opened to this step. It is closed while the cluster and the
        // stream it plays still exist.
        if (handle) {
            handle->close();
            handle->release();
        }
        cluster->release();
        stream->release();
    }

    // Remembers the handle for TearDown, which closes only the last one. A test may therefore open
    // a second time only after the first attempt gave null.
    AudioStreamHandle* openHandle(int32 mode = AudioStream::kAccessorOpenMode) {
        handle = cluster->openDataStream(mode);
        return handle;
    }

    TestFrameStream* stream = nullptr;
    AudioCluster* cluster = nullptr;
    AudioStreamHandle* handle = nullptr;
};

TEST_F(ClusterHandleTest, readsSilenceOutsideTheTimeLine) {
    struct Case {
        const char* name;
        int64 position;
        int32 frames;
        std::vector<int16> expected;
        int64 positionAfter;
    };
    // Positions before 0 and past the end can be read, always at full length. From -30, 100 frames
    // give 30 of silence and then frames 0 to 69, and the position ends at 70. From 950 they give
    // the last 50 frames and 50 of silence, ending at 1050, beyond the last segment.
    const Case cases[] = {
        {"straddlesTheStart", -30, 100, joined({silence(30), handleRamp(0, 70)}), 70},
        {"wholeBeforeTheStart", -500, 100, silence(100), -400},
        {"reachesTheStartExactly", -100, 100, silence(100), 0},
        {"straddlesTheEnd", 950, 100, joined({handleRamp(950, 50), silence(50)}), 1050},
        {"pastTheEnd", 5000, 10, silence(10), 5010},
    };
    ASSERT_TRUE(openHandle());
    for (const Case& c : cases) {
        // Filled with a value that is neither silence nor in the ramp, so the zeros expected must
        // have been written by the read.
        std::vector<int16> buffer(size_t(c.frames), int16(0x5555));
        EXPECT_EQ(handle->seek(c.position), c.position) << c.name;
        EXPECT_EQ(handle->read(c.frames, buffer.data()), c.frames) << c.name;
        EXPECT_EQ(buffer, c.expected) << c.name;
        EXPECT_EQ(handle->tell(), c.positionAfter) << c.name;
    }
}

TEST_F(ClusterHandleTest, oneReadSpansSegmentBoundaries) {
    // Removing 200 to 299 moves frame 300 to position 200, and the gap then pushes it to 220.
    // Reading 40 frames from 190 crosses both boundaries: frames 190 to 199, 20 of silence, frames
    // 300 to 309.
    cluster->remove(200, 100);
    cluster->insert(200, 20, nullptr, 0);
    ASSERT_TRUE(openHandle());
    std::vector<int16> buffer(40);
    handle->seek(190);
    ASSERT_EQ(handle->read(40, buffer.data()), 40);
    EXPECT_EQ(buffer, joined({handleRamp(190, 10), silence(20), handleRamp(300, 10)}));
    EXPECT_EQ(handle->tell(), 230);
}

TEST(ClusterHandleSilence, fillsWithTheSilenceOfTheSampleFormat) {
    struct Case {
        const char* name;
        int32 sampleSize;
        int32 sampleFormat;
        uint8 silenceByte;
    };
    // Unsigned 8-bit samples swing around 0x80, so their silence is that value; for signed samples
    // it is zero.
    const Case cases[] = {
        {"unsigned8", 8, kSampleFormatUnsigned, 0x80},
        {"signed8", 8, kSampleFormatSigned, 0x00},
        {"signed16", 16, kSampleFormatSigned, 0x00},
    };
    for (const Case& c : cases) {
        auto* source = new TestFrameStream(2, c.sampleSize, c.sampleFormat, 44100.0f);
        // Ten frames of a byte that differs from both silences and from the 0x55 that fills the
        // buffer below.
        source->bytes.assign(size_t(10 * source->getFrameSize()), 0x11);
        auto* cluster = new AudioCluster(source);
        cluster->insert(5, 4, nullptr, 0);
        AudioStreamHandle* handle = cluster->openDataStream(AudioStream::kAccessorOpenMode);
        ASSERT_TRUE(handle) << c.name;
        const size_t frameSize = size_t(source->getFrameSize());
        std::vector<uint8> buffer(20 * frameSize, 0x55);
        // The gap of 4 at position 5 makes the cluster 14 frames long. Reading 18 frames from -2
        // thus gives 2 frames before the start, 5 of data, the gap, 5 of data and 2 past the end.
        handle->seek(-2);
        ASSERT_EQ(handle->read(18, buffer.data()), 18) << c.name;
        std::vector<uint8> expected;
        auto add = [&](size_t frames, uint8 value) {
            expected.insert(expected.end(), frames * frameSize, value);
        };
        add(2, c.silenceByte);
        add(5, 0x11);
        add(4, c.silenceByte);
        add(5, 0x11);
        add(2, c.silenceByte);
        // The buffer has room for 20 frames but 18 are asked for; the last two must keep their
        // fill.
        add(2, 0x55);
        EXPECT_EQ(buffer, expected) << c.name;
        handle->close();
        handle->release();
        cluster->release();
        source->release();
    }
}

TEST_F(ClusterHandleTest, aReadingHandleKeepsTheSegmentsItWasOpenedWith) {
    ASSERT_TRUE(openHandle());
    // The cluster now has 500 frames and plays frame 990 at position 490. The handle was opened
    // before and still gives frame 490 there, so it does not follow later edits.
    cluster->remove(0, 500);
    std::vector<int16> buffer(20);
    handle->seek(490);
    ASSERT_EQ(handle->read(20, buffer.data()), 20);
    EXPECT_EQ(buffer, handleRamp(490, 20));
}

TEST_F(ClusterHandleTest, substreamsOfAnotherFormatPlayInTheClustersFormat) {
    // The cluster's first stream is 16-bit, so this one has to be converted while it plays.
    auto* floats = new TestFrameStream(1, 32, kSampleFormatFloat, 44100.0f);
    const float values[] = {0.25f, -0.5f, 0.125f, 0.0f};
    floats->bytes.resize(sizeof(values));
    std::memcpy(floats->bytes.data(), values, sizeof(values));
    cluster->insert(10, 4, floats, 0);
    // The cluster holds its own reference after the insert, so the stream stays alive for the
    // reads below.
    floats->release();
    ASSERT_TRUE(openHandle());
    std::vector<int16> buffer(6);
    handle->seek(9);
    ASSERT_EQ(handle->read(6, buffer.data()), 6);
    // Floats are scaled by 32768: 0.25 gives 8192, -0.5 gives -16384 and 0.125 gives 4096. The
    // four inserted frames sit at 10 to 13, between frame 9 (1009) and frame 10 (1010).
    EXPECT_EQ(buffer, (std::vector<int16>{1009, 8192, -16384, 4096, 0, 1010}));
}

TEST_F(ClusterHandleTest, openFailsOnlyForASubstreamThatASegmentPlays) {
    auto* other = rampStream(0, 100);
    cluster->insert(1000, 50, other, 0);
    other->refuseOpen = true;
    EXPECT_EQ(openHandle(), nullptr);
    // Takes away the segment but not the substream, which stays in the list. Opening now succeeds
    // although that stream still refuses, and only the stream that a segment plays gets an
    // accessor.
    cluster->remove(1000, 50);
    ASSERT_EQ(cluster->getSubstreams().count(), 2);
    ASSERT_TRUE(openHandle());
    EXPECT_EQ(static_cast<AudioClusterHandle*>(handle)->getAccessors().count(), 1);
    other->release();
}

TEST_F(ClusterHandleTest, readFailuresLeaveThePositionAlone) {
    auto* shortStream = rampStream(0, 100);
    cluster->insert(1000, 100, shortStream, 0);
    // The segment was made when the stream had 100 frames and still claims them, but only 50 are
    // left. The read reports a failure and not a short count, and the position stays at 1000 so
    // that the caller can try again from there.
    shortStream->bytes.resize(50 * 2);
    ASSERT_TRUE(openHandle());
    std::vector<int16> buffer(100);
    handle->seek(1000);
    EXPECT_EQ(handle->read(100, buffer.data()), kAudioResultFailed);
    EXPECT_EQ(handle->tell(), 1000);
    shortStream->release();
}

TEST_F(ClusterHandleTest, aShortFirstSegmentShrinksToTheFramesThereWhileWriting) {
    // The only segment claims 1000 frames where 800 remain. With a writing handle this is no
    // failure: the read returns the 800 frames there are and cuts the segment in the cluster to
    // match.
    stream->bytes.resize(800 * 2);
    ASSERT_TRUE(openHandle(AudioStream::kOpenWrite | 1));
    std::vector<int16> buffer(1000);
    EXPECT_EQ(handle->read(1000, buffer.data()), 800);
    EXPECT_EQ(handle->tell(), 800);
    EXPECT_EQ(layout(*cluster), (std::vector<HandleSeg>{{false, 0, 800, 0}}));
    // Drops the 200 frames that the read did not deliver.
    buffer.resize(800);
    EXPECT_EQ(buffer, handleRamp(0, 800));
}

// Null data records silence. It becomes a gap on the time line and puts nothing into the
// substream.
TEST_F(ClusterHandleTest, writingExtendsTheSegmentsWithDataAndGaps) {
    auto* take = rampStream(0, 0);
    auto* recording = new AudioCluster(take);
    AudioStreamHandle* writer = recording->createDataStream(AudioStream::kOpenWrite | 1);
    ASSERT_TRUE(writer);
    const std::vector<int16> first = handleRamp(0, 100);
    const std::vector<int16> second = handleRamp(500, 30);
    struct Step {
        const std::vector<int16>* data;
        int32 frames;
        std::vector<HandleSeg> expected;
    };
    // The second silence lengthens the gap from 50 to 60 instead of adding another row. The data
    // after it starts at position 160 but at substream frame 100, because the gap used no frames
    // there. The stream thus ends up with 130 frames for a cluster of 190.
    const Step steps[] = {
        {&first, 100, {{false, 0, 100, 0}}},
        {nullptr, 50, {{false, 0, 100, 0}, {true, 0, 50, 100}}},
        {nullptr, 10, {{false, 0, 100, 0}, {true, 0, 60, 100}}},
        {&second, 30, {{false, 0, 100, 0}, {true, 0, 60, 100}, {false, 100, 30, 160}}},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(writer->write(step.frames, step.data ? step.data->data() : nullptr), step.frames);
        EXPECT_EQ(layout(*recording), step.expected);
    }
    EXPECT_EQ(take->samples(), joined({first, second}));
    // The writing handle reads the segments as they grew.
    std::vector<int16> buffer(190);
    // `seek` answers the position that holds afterwards, so a refused move shows as 190 and not as
    // the 0 asked for.
    EXPECT_EQ(writer->seek(0), 190) << "a writer over several segments keeps its position";
    EXPECT_EQ(writer->tell(), 190);
    writer->close();
    writer->release();

    AudioStreamHandle* reader = recording->openDataStream(AudioStream::kAccessorOpenMode);
    ASSERT_TRUE(reader);
    ASSERT_EQ(reader->read(190, buffer.data()), 190);
    EXPECT_EQ(buffer, joined({first, silence(60), second}));
    reader->close();
    reader->release();
    recording->release();
    take->release();
}

TEST_F(ClusterHandleTest, writingAtTheEndOfASingleSegmentGrowsIt) {
    ASSERT_TRUE(openHandle(AudioStream::kOpenWrite | 1));
    // Position 1000 is the end of the only segment, and the new frames follow its last one in the
    // stream too. That is why the row grows to 1100 and no second row appears.
    EXPECT_EQ(handle->seek(1000), 1000);
    const std::vector<int16> more = handleRamp(2000, 100);
    EXPECT_EQ(handle->write(100, more.data()), 100);
    EXPECT_EQ(layout(*cluster), (std::vector<HandleSeg>{{false, 0, 1100, 0}}));
    EXPECT_EQ(stream->getFrameCount(), 1100);
    EXPECT_EQ(handle->seek(-20), -20) << "a writer over one segment goes anywhere";
}

// A writer over an edited cluster records where its position says or refuses: it never writes
// frames that another segment plays, nor frames that no segment would play.
TEST(ClusterHandleWriting, writesWhereThePositionSaysOrRefuses) {
    constexpr int32 kA = 0, kB = 1;
    struct Row {
        int32 stream; // kA (the first substream), kB, or -1 for a gap
        int64 offset, length, start;
    };
    struct Case {
        const char* name;
        std::vector<Row> rows;
        // How the position is reached: frames read from 0, then a seek when not negative (one
        // segment only).
        int32 read;
        int64 seek;
        bool data;
        int32 result;
        // The row the write adds (none: the rows stay), and where its five frames land in A.
        std::optional<HandleSeg> added;
        int32 landsInA;
    };
    // In `split` the second row plays A's frames 300 to 999 from position 200, so A's frames 200
    // to 299 are not played. In `repeated` the second row plays A's frames 100 to 149 once more,
    // frames that the first row plays as well.
    const std::vector<Row> twoStreams = {{kA, 0, 10, 0}, {kB, 0, 10, 10}};
    const std::vector<Row> split = {{kA, 0, 200, 0}, {kA, 300, 700, 200}};
    const std::vector<Row> repeated = {{kA, 0, 200, 0}, {kA, 100, 50, 200}};
    const std::vector<Row> whole = {{kA, 0, 1000, 0}};
    const int32 failed = kAudioResultFailed;
    // Writes go into A, the first substream. After B's segment they continue behind the last A
    // frame in use, so position 20 lands at A's frame 10 in a new row. Over the last row of
    // `split`, position 500 is frame 300 + (500 - 200) = 600. At the end of `repeated`, position
    // 250 would be A's frame 150, which the first row plays, so it is refused. Position 1010 is
    // refused because no segment would cover 1000 to 1009.
    const Case cases[] = {
        {"insideAnotherStreamsSegment", twoStreams, 15, -1, true, failed, {}, -1},
        {"afterAnotherStreamsSegment", twoStreams, 20, -1, true, 5, HandleSeg{false, 10, 5, 20}, 10},
        {"silenceAfterAnotherStreamsSegment", twoStreams, 20, -1, false, 5, HandleSeg{true, 0, 5, 20}, -1},
        {"beforeTheLastSegment", split, 0, -1, true, failed, {}, -1},
        {"overTheLastSegment", split, 500, -1, true, 5, {}, 600},
        {"atTheEndOverFramesAnotherSegmentPlays", repeated, 250, -1, true, failed, {}, -1},
        {"silenceInsideData", whole, 0, 5, false, failed, {}, -1},
        {"pastTheEnd", whole, 0, 1010, true, failed, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* a = rampStream(1000, 1000);
        auto* b = rampStream(5000, 10);
        auto* cluster = new AudioCluster(a);
        // Makes b a substream of the cluster. The segments made so far are then thrown away and
        // replaced by the exact rows of the case.
        cluster->insert(1000, 10, b, 0);
        CmLinkedList& segments = cluster->getSegmentList();
        segments.removeAll();
        for (const Row& row : c.rows)
            segments.append(new AClusterSegment(row.stream == kA   ? a
                                                : row.stream == kB ? b
                                                                   : nullptr,
                                                row.offset, row.length, row.start));
        const std::vector<HandleSeg> before = layout(*cluster);
        AudioStreamHandle* handle = cluster->openDataStream(AudioStream::kOpenWrite | 1);
        ASSERT_TRUE(handle);
        // At least one frame, so that `data()` gives a real address even when nothing is to be
        // read.
        std::vector<int16> buffer(size_t(std::max(c.read, 1)));
        // Reading moves the position where seeking cannot: a writer over several segments does not
        // follow `seek`.
        ASSERT_EQ(handle->read(c.read, buffer.data()), c.read);
        if (c.seek >= 0) {
            ASSERT_EQ(handle->seek(c.seek), c.seek);
        }
        const int64 position = handle->tell();
        // The values 8000 to 8004 occur in neither stream, so frames that land in the wrong place
        // show up.
        const std::vector<int16> frames = handleRamp(7000, 5);
        EXPECT_EQ(handle->write(5, c.data ? frames.data() : nullptr), c.result);
        // A refused write leaves the position where it was, and a successful one moves it by the
        // frames written.
        EXPECT_EQ(handle->tell(), c.result > 0 ? position + c.result : position);
        std::vector<HandleSeg> expected = before;
        if (c.added) expected.push_back(*c.added);
        EXPECT_EQ(layout(*cluster), expected);
        std::vector<int16> expectedA = handleRamp(0, 1000);
        if (c.landsInA >= 0) std::copy(frames.begin(), frames.end(), expectedA.begin() + c.landsInA);
        // All of A is compared, not just the five frames, so a stray write into frames that no
        // segment plays is caught too. B, with its values 5000 to 5009, must never change.
        EXPECT_EQ(a->samples(), expectedA);
        EXPECT_EQ(b->samples(), handleRamp(4000, 10));
        handle->close();
        handle->release();
        cluster->release();
        b->release();
        a->release();
    }
}

// Covers no substream, two substreams, and a single one that refuses to open; each gives null.
TEST_F(ClusterHandleTest, createNeedsExactlyOneSubstreamThatGivesAHandle) {
    AudioCluster empty;
    EXPECT_EQ(empty.createDataStream(AudioStream::kOpenWrite), nullptr);
    auto* other = rampStream(0, 10);
    cluster->insert(1000, 10, other, 0);
    EXPECT_EQ(cluster->createDataStream(AudioStream::kOpenWrite), nullptr);
    other->release();

    auto* refusing = rampStream(0, 10);
    refusing->refuseOpen = true;
    AudioCluster single(refusing);
    EXPECT_EQ(single.createDataStream(AudioStream::kOpenWrite), nullptr);
    // `single` keeps its own reference until it goes out of scope at the end of the test.
    refusing->release();
}

TEST_F(ClusterHandleTest, writeWithoutSegmentsFails) {
    // The substream stays, so the handle still opens, but there is no segment left that could tell
    // where a frame belongs.
    cluster->getSegmentList().removeAll();
    ASSERT_TRUE(openHandle(AudioStream::kOpenWrite | 1));
    int16 frame = 0;
    EXPECT_EQ(handle->write(1, &frame), -1);
}

} // namespace

namespace {

// Rows read from a project need not be closed or lie near 0.
TEST_F(ClusterHandleTest, storedRowsWithHolesOrFarPositionsReadSafely) {
    const int64 largest = std::numeric_limits<int64>::max();
    CmLinkedList& segments = cluster->getSegmentList();
    segments.removeAll();
    // Positions 4 to 9 belong to no segment. The last row covers the ten positions from `largest`
    // - 15 to `largest` - 6, close to the end of the int64 range.
    segments.append(new AClusterSegment(stream, 0, 4, 0));
    segments.append(new AClusterSegment(stream, 100, 3, 10));
    segments.append(new AClusterSegment(stream, 200, 10, largest - 15));
    ASSERT_TRUE(openHandle());
    struct Case {
        const char* name;
        int64 position;
        int32 frames;
        int32 returned;
        std::vector<int16> expected;
    };
    // A hole reads as silence: from 2 come frames 2 and 3, six silent frames, frames 100 to 102
    // and one more of silence. From `largest` - 3 just three positions are left, so the read
    // returns 3 of the 10 frames, leaves the other seven untouched and stops at `largest` instead
    // of overflowing.
    const Case cases[] = {
        {"holeBetweenSegments", 2, 12, 12,
         joined({handleRamp(2, 2), silence(6), handleRamp(100, 3), silence(1)})},
        {"farSegment", largest - 17, 4, 4, joined({silence(2), handleRamp(200, 2)})},
        {"endOfPositions", largest - 3, 10, 3, joined({silence(3), std::vector<int16>(7, int16(0x5555))})},
    };
    for (const Case& c : cases) {
        std::vector<int16> buffer(size_t(c.frames), int16(0x5555));
        handle->seek(c.position);
        EXPECT_EQ(handle->read(c.frames, buffer.data()), c.returned) << c.name;
        EXPECT_EQ(buffer, c.expected) << c.name;
        EXPECT_EQ(handle->tell(), c.position + c.returned) << c.name;
    }
}

TEST_F(ClusterHandleTest, writesRefusePositionsOffTheTimeLine) {
    ASSERT_TRUE(openHandle(AudioStream::kOpenWrite | 1));
    int16 frames[4] = {};
    // -1 lies before the time line. From the second position, four frames would end at `largest` +
    // 2, which an int64 cannot hold. Both data and silence are refused, and the segments stay as
    // they were.
    for (int64 position : {int64(-1), std::numeric_limits<int64>::max() - 2}) {
        handle->seek(position);
        EXPECT_EQ(handle->write(4, frames), kAudioResultFailed) << position;
        EXPECT_EQ(handle->write(4, nullptr), kAudioResultFailed) << position;
    }
    EXPECT_EQ(layout(*cluster), (std::vector<HandleSeg>{{false, 0, 1000, 0}}));
}

// A stereo cluster whose first substream works in channel blocks or through channel pointers
// hands the caller its buffers in that layout: every segment's frames, gaps and the silence
// outside the time line land at the channel and frame they belong to.
class ClusterHandleLayouts : public ::testing::TestWithParam<int32> {
protected:
    // The cluster under test has 10 frames; a read of 14 from -2 adds two frames of silence on
    // either side.
    static constexpr int32 kFrames = 14;

    // Left channel 100 + frame, right channel -100 - frame.
    static TestFrameStream* stereoRamp(int32 frames, int32 layout) {
        auto* source = new TestFrameStream(2, 16, kSampleFormatSigned, 44100.0f);
        // Sets the layout in which handles exchange buffers. The stream's stored bytes stay
        // interleaved: 100, -100, 101, -101 and so on.
        source->frameFormat = layout;
        for (int32 i = 0; i < frames; i++)
            for (int16 value : {int16(100 + i), int16(-100 - i)}) {
                const auto* bytes = reinterpret_cast<const uint8*>(&value);
                source->bytes.insert(source->bytes.end(), bytes, bytes + 2);
            }
        return source;
    }

    // Channel blocks of kFrames samples; for the pointer layout the pointers lead to them.
    std::vector<int16> blocks = std::vector<int16>(2 * kFrames, int16(0x5555));
    // Must be declared after `blocks`, whose storage it points into, and `blocks` must not be
    // resized later.
    int16* channels[2] = {blocks.data(), blocks.data() + kFrames};

    // For the pointer layout the caller passes the array of pointers, otherwise the samples
    // themselves. Both lead to the same storage, so the tests check `blocks` either way.
    void* bufferFor(int32 layout) {
        return layout == kFrameFormatChannelPointers ? static_cast<void*>(channels) : blocks.data();
    }
};

} // namespace

TEST_P(ClusterHandleLayouts, readsAndWritesTheCallersLayout) {
    const int32 layout = GetParam();
    TestFrameStream* source = stereoRamp(10, layout);
    auto* cluster = new AudioCluster(source);
    // Replaces frames 3 and 4 with a gap of the same length, so the later frames keep their
    // positions and position p still plays frame p.
    cluster->remove(3, 2);
    cluster->insert(3, 2, nullptr, 0);
    ASSERT_EQ(cluster->getFrameFormat(), layout);
    AudioStreamHandle* reader = cluster->openDataStream(AudioStream::kAccessorOpenMode);
    ASSERT_TRUE(reader);
    reader->seek(-2);
    ASSERT_EQ(reader->read(kFrames, bufferFor(layout)), kFrames);
    // Frames -2 .. 11: silence, frames 0 to 2, the gap, frames 5 to 9, silence past the end.
    std::vector<int16> left, right;
    for (int32 p = -2; p < kFrames - 2; p++) {
        const bool plays = p >= 0 && p < 10 && (p < 3 || p >= 5);
        left.push_back(plays ? int16(100 + p) : int16(0));
        right.push_back(plays ? int16(-100 - p) : int16(0));
    }
    EXPECT_EQ(std::vector<int16>(blocks.begin(), blocks.begin() + kFrames), left);
    EXPECT_EQ(std::vector<int16>(blocks.begin() + kFrames, blocks.end()), right);
    reader->close();
    reader->release();

    // An accessor over the cluster converts its layout like any other stream's.
    IAudioAccessor* accessor = cluster->createAccessor();
    ASSERT_TRUE(accessor && accessor->isValid());
    // The accessor is asked for interleaved 32-bit floats, so one read has to change both the
    // layout and the sample format.
    accessor->setFrameFormat(kFrameFormatInterleaved);
    accessor->setSampleFormat(kSampleFormatFloat);
    accessor->setSampleSize(32);
    accessor->seek(-2);
    std::vector<float> floats(2 * kFrames);
    ASSERT_EQ(accessor->read(kFrames, floats.data()), kFrames);
    for (int32 i = 0; i < kFrames; i++) {
        // Frame i has its left sample at 2 * i and its right one behind it. A 16-bit value divided
        // by 32768 gives the float: 100 becomes about 0.00305.
        EXPECT_FLOAT_EQ(floats[size_t(2 * i)], float(left[size_t(i)]) / 32768.0f) << i;
        EXPECT_FLOAT_EQ(floats[size_t(2 * i + 1)], float(right[size_t(i)]) / 32768.0f) << i;
    }
    accessor->release();
    cluster->release();
    source->release();

    // Recording in the same layout stores interleaved frames in the substream.
    auto* take = stereoRamp(0, layout);
    auto* recording = new AudioCluster(take);
    AudioStreamHandle* writer = recording->createDataStream(AudioStream::kOpenWrite | 1);
    ASSERT_TRUE(writer);
    // Left counts up and right counts down, so swapped channels or shifted frames would show. The
    // right channel starts at index 14.
    for (int32 i = 0; i < kFrames; i++) {
        blocks[size_t(i)] = int16(i);
        blocks[size_t(kFrames + i)] = int16(-i);
    }
    ASSERT_EQ(writer->write(kFrames, bufferFor(layout)), kFrames);
    std::vector<int16> interleaved;
    for (int32 i = 0; i < kFrames; i++) interleaved.insert(interleaved.end(), {int16(i), int16(-i)});
    EXPECT_EQ(take->samples(), interleaved);
    EXPECT_EQ(recording->getFrameCount(), kFrames);
    writer->close();
    writer->release();
    recording->release();
    take->release();
}

// Runs the test above once for each of the two layouts that are not interleaved.
INSTANTIATE_TEST_SUITE_P(Layouts, ClusterHandleLayouts,
                         ::testing::Values(kFrameFormatBlocks, kFrameFormatChannelPointers),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and each must be unique.
                             return std::string(info.param == kFrameFormatBlocks ? "channelBlocks"
                                                                                 : "channelPointers");
                         });
