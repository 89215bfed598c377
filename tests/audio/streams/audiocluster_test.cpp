/*
 * Tests a cluster, a time line that plays ranges of several audio streams with gaps of silence
 * between them, by comparing its segment list with a hand-written layout and its samples with
 * values computed from ramps. The table-driven test makes an edit, checks the resulting layout,
 * then reads the frames back through a stream handle and an accessor. Separate tests cover
 * copying, comparing, searching, validity, file handling and export. The last group stores
 * clusters as attributes or binary data, restores them, and alters the stored data in ways that
 * restoring must refuse. Streams and clusters are reference counted, so the tests release those
 * they create with new.
 */
#include "sequencer/audio/streams/audiocluster.h"

#include "sequencer/audio/streams/aclustersegment.h"
#include "sequencer/audio/streams/audioaccessor.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnpathmapper.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/audio/paudiosegment.h"
#include "tests/audio/streams/testframestream.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <ostream>
#include <vector>

namespace {

// Negative, so it cannot collide with an index into the fixture's streams. indexOf returns a
// different negative value, -2, for a stream the fixture does not hold, so such a segment matches
// neither a gap nor a known stream when layouts are compared.
constexpr int32 kGap = -1;

// One segment as the tests write it: the index of its stream in the fixture (kGap for silence).
struct ClusterSeg {
    int32 stream;
    // Offset counts frames inside the stream, start counts frames on the cluster's time line. For
    // example {0, 300, 700, 200} plays frames 300 to 999 of stream 0 at cluster positions 200 to
    // 899.
    int64 offset;
    int64 length;
    int64 start;
    bool operator==(const ClusterSeg&) const = default;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of ClusterSeg;
// with it a failed layout comparison prints readable segments instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const ClusterSeg& s) {
    return out << "{" << s.stream << ", " << s.offset << ", " << s.length << ", " << s.start << "}";
}

// Three ramps: a 1000-frame audio file A (frame i holds 1000 + i), a 500-frame stream B (20000 + i)
// and a 300-frame stream C (-20000 + i); the cluster under test starts from A.
class ClusterFixture : public ::testing::Test {
protected:
    void SetUp() override {
        streams = {rampStream(1000, 1000, true), rampStream(20000, 500), rampStream(-20000, 300)};
        cluster = new AudioCluster(streams[0]);
    }
    void TearDown() override {
        // The cluster goes before the streams it plays. The fixture keeps its own reference to
        // each stream until here, so a test may drop a stream from the cluster and still inspect
        // it.
        cluster->release();
        for (TestFrameStream* stream : streams) stream->release();
    }

    TestFrameStream* a() const { return streams[0]; }
    TestFrameStream* b() const { return streams[1]; }
    TestFrameStream* c() const { return streams[2]; }

    int32 indexOf(const AudioStream* stream) const {
        if (!stream) return kGap;
        for (size_t i = 0; i < streams.size(); i++)
            if (streams[i] == stream) return int32(i);
        return -2;
    }

    // Turns the segment list into plain values that can be compared with a table entry. Streams
    // are matched by pointer, not by content, so this suits clusters built on the fixture's own
    // streams; streams recreated by a binary load would all come out as -2.
    std::vector<ClusterSeg> layout(const AudioCluster& of) const {
        std::vector<ClusterSeg> out;
        for (const CmLink* link = of.getSegments().getHead(); link; link = link->next) {
            auto* s = static_cast<AClusterSegment*>(link->object);
            out.push_back({indexOf(s->getStream()), s->getOffset(), s->getLength(), s->getStart()});
        }
        return out;
    }

    // The 16-bit value at every cluster position the layout covers, 0 for silence, computed from
    // the ramps alone.
    std::vector<int16> expectedFrames(const std::vector<ClusterSeg>& segments) const {
        // The ramps cover 1000 to 1999, 20000 to 20499 and -20000 to -19701. They fit in 16 bits,
        // do not overlap and do not contain 0, so a single wrong sample tells which stream and
        // frame was read, and silence cannot be mistaken for material.
        std::vector<int16> out;
        for (const ClusterSeg& s : segments)
            for (int64 i = 0; i < s.length; i++)
                out.push_back(s.stream == kGap ? int16(0) : int16(rampBase(s.stream) + s.offset + i));
        return out;
    }

    static int32 rampBase(int32 index) { return index == 0 ? 1000 : index == 1 ? 20000 : -20000; }

    std::vector<TestFrameStream*> streams;
    AudioCluster* cluster = nullptr;
};

// Reads count frames from position from through a fresh handle in blocks of block frames.
std::vector<int16> readClusterFrames(AudioCluster& cluster, int64 from, int32 count, int32 block) {
    // The filler 0x5555 is 21845, which is outside the three ramps and is not silence, so a frame
    // that the read counts as delivered but does not write shows up as a mismatch.
    std::vector<int16> out(size_t(count), int16(0x5555));
    AudioStreamHandle* handle = cluster.openDataStream(AudioStream::kAccessorOpenMode);
    if (!handle) return {};
    handle->seek(from);
    for (int32 done = 0; done < count;) {
        // The last block is cut to what is left: 1010 frames in blocks of 64 end with one of 50. A
        // read that gives fewer frames than asked for empties the result, which then differs from
        // any non-empty expectation.
        int32 n = std::min(block, count - done);
        int32 got = handle->read(n, out.data() + done);
        if (got != n) {
            out.clear();
            break;
        }
        done += got;
    }
    handle->close();
    handle->release();
    return out;
}

// The frames a reader should see from position from on: silence outside the time line.
std::vector<int16> window(const std::vector<int16>& frames, int64 from, int32 count) {
    std::vector<int16> out;
    for (int64 p = from; p < from + count; p++)
        out.push_back(p >= 0 && p < int64(frames.size()) ? frames[size_t(p)] : int16(0));
    return out;
}

struct EditCase {
    const char* name;
    // Returns the cluster's own answer, which is compared with succeeds. The layout is checked in
    // both cases, so a refused edit also has to leave the segments as listed in expected.
    std::function<bool(AudioCluster&, ClusterFixture&)> edit;
    bool succeeds;
    std::vector<ClusterSeg> expected;
};

// Picked up by gtest when it describes the parameter of a test; it shows the case name in place of
// a byte dump of the struct.
void PrintTo(const EditCase& c, std::ostream* out) {
    *out << c.name;
}

// The edit functions are lambdas outside the fixture and cannot reach its protected streams, so
// this class offers a public way to them.
class ClusterEdits : public ClusterFixture, public ::testing::WithParamInterface<EditCase> {
public:
    // The fixture's streams for the edit functions.
    AudioStream* streamAt(int32 index) const { return streams[size_t(index)]; }
};

AudioStream* clusterStream(ClusterFixture& f, int32 index) {
    // The downcast holds because the table's edits are run by the ClusterEdits test, which passes
    // itself as the fixture. Calling an edit with a plain ClusterFixture would make this cast
    // invalid.
    return static_cast<ClusterEdits&>(f).streamAt(index);
}

// A cluster of stream index with range [from, from + length) removed; the caller releases it.
AudioCluster* clusterWithout(ClusterFixture& f, int32 index, int64 from, int64 length) {
    auto* other = new AudioCluster(clusterStream(f, index));
    other->remove(from, length);
    return other;
}

// clearRange gives a copy of the whole range, which is then dropped.
bool clearsWithACopyOfTheRange(AudioCluster& c, int64 start, int64 length) {
    // The copy belongs to the caller, hence the release. Its length must equal the requested one
    // even where the range begins before position 0: for start -100 and length 300 it still has
    // 300 frames, although the cluster has material for just 200 of them.
    AudioCluster* copy = c.clearRange(start, length);
    bool done = copy != nullptr && copy->getFrameCount() == length;
    if (copy) copy->release();
    return done;
}

// The cases start from one segment, {0, 0, 1000, 0}, and list the whole layout after the edit.
// Expected segments follow each other without holes, since expectedFrames and the total length are
// computed by adding up their lengths. Removing closes the hole and moves later segments forward,
// inserting moves them back, and replacing keeps the positions behind the range.
const EditCase kEdits[] = {
    {"madeFromStream", [](AudioCluster&, ClusterFixture&) { return true; }, true, {{0, 0, 1000, 0}}},
    {"removeMiddle",
     [](AudioCluster& c, ClusterFixture&) { return c.remove(200, 100); },
     true,
     {{0, 0, 200, 0}, {0, 300, 700, 200}}},
    {"removeThenInsertGapKeepsNeighboursApart",
     [](AudioCluster& c, ClusterFixture&) { return c.remove(200, 100) && c.insert(200, 100, nullptr, 0); },
     true,
     {{0, 0, 200, 0}, {kGap, 0, 100, 200}, {0, 300, 700, 300}}},
    {"reinsertingRemovedFramesMergesIntoOne",
     [](AudioCluster& c, ClusterFixture& f) {
         // The inserted range is the one just removed: the left neighbour ends at A's frame 200,
         // the new part covers 200 to 299 and the right neighbour begins at 300. Stream, offset
         // and position continue across both joins, so the three pieces become one.
         return c.remove(200, 100) && c.insert(200, 100, clusterStream(f, 0), 200);
     },
     true,
     {{0, 0, 1000, 0}}},
    {"insertBeyondEndFillsAndMergesGaps",
     [](AudioCluster& c, ClusterFixture&) { return c.insert(1500, 100, nullptr, 0); },
     true,
     {{0, 0, 1000, 0}, {kGap, 0, 600, 1000}}},
    {"removeEverythingLeavesOneEmptyGap",
     [](AudioCluster& c, ClusterFixture&) { return c.remove(0, 5000); },
     true,
     {{kGap, 0, 0, 0}}},
    {"insertStreamSplitsSegment",
     [](AudioCluster& c, ClusterFixture& f) { return c.insert(300, 200, clusterStream(f, 1), 100); },
     true,
     {{0, 0, 300, 0}, {1, 100, 200, 300}, {0, 300, 700, 500}}},
    {"insertAtStart",
     [](AudioCluster& c, ClusterFixture& f) { return c.insert(0, 50, clusterStream(f, 1), 0); },
     true,
     {{1, 0, 50, 0}, {0, 0, 1000, 50}}},
    {"insertAtEnd",
     [](AudioCluster& c, ClusterFixture& f) { return c.insert(1000, 100, clusterStream(f, 1), 0); },
     true,
     {{0, 0, 1000, 0}, {1, 0, 100, 1000}}},
    {"insertAtSegmentBoundary",
     [](AudioCluster& c, ClusterFixture& f) {
         // Position 200 is already a boundary after the removal, so no segment needs splitting;
         // the one behind it keeps its offset 300 and moves from 200 to 230.
         return c.remove(200, 100) && c.insert(200, 30, clusterStream(f, 2), 10);
     },
     true,
     {{0, 0, 200, 0}, {2, 10, 30, 200}, {0, 300, 700, 230}}},
    {"replaceRange",
     [](AudioCluster& c, ClusterFixture& f) { return c.replace(100, 50, clusterStream(f, 1)); },
     true,
     {{0, 0, 100, 0}, {1, 0, 50, 100}, {0, 150, 850, 150}}},
    {"replaceTailWithSilence",
     [](AudioCluster& c, ClusterFixture&) { return c.replace(900, 100, nullptr); },
     true,
     {{0, 0, 900, 0}, {kGap, 0, 100, 900}}},
    // A replacement that cannot be inserted fails before anything is removed.
    {"replaceBeforeTheStartFailsUnchanged",
     [](AudioCluster& c, ClusterFixture& f) { return c.replace(-100, 300, clusterStream(f, 1)); },
     false,
     {{0, 0, 1000, 0}}},
    {"replaceByAShorterSourceFailsUnchanged",
     [](AudioCluster& c, ClusterFixture& f) { return c.replace(100, 400, clusterStream(f, 2)); },
     false,
     {{0, 0, 1000, 0}}},
    {"removeAcrossSegments",
     [](AudioCluster& c, ClusterFixture& f) {
         // After the insertion A plays at 0 to 300, B at 300 to 500 and the rest of A, from offset
         // 300, at 500 to 1200. Removing 250 to 550 shortens the first to 250, drops B entirely
         // and takes 50 frames off the front of the last, whose offset becomes 350.
         return c.insert(300, 200, clusterStream(f, 1), 100) && c.remove(250, 300);
     },
     true,
     {{0, 0, 250, 0}, {0, 350, 650, 250}}},
    {"removeFromStart",
     [](AudioCluster& c, ClusterFixture&) { return c.remove(0, 100); },
     true,
     {{0, 100, 900, 0}}},
    {"removeFromStartAcrossSegments",
     [](AudioCluster& c, ClusterFixture& f) {
         // The removal takes the first 100 frames of A and half of B, so B goes on from its frame
         // 50 at position 0 and the rest of A follows at 50.
         return c.insert(100, 100, clusterStream(f, 1), 0) && c.remove(0, 150);
     },
     true,
     {{1, 50, 50, 0}, {0, 100, 900, 50}}},
    {"removePastEnd",
     [](AudioCluster& c, ClusterFixture&) { return c.remove(900, 500); },
     true,
     {{0, 0, 900, 0}}},
    {"removeBeforeTimeLineOnlyTakesWhatIsThere",
     [](AudioCluster& c, ClusterFixture&) { return c.remove(-50, 80); },
     true,
     {{0, 30, 970, 0}}},
    {"clearRangeLeavesSilence",
     [](AudioCluster& c, ClusterFixture&) { return clearsWithACopyOfTheRange(c, 100, 200); },
     true,
     {{0, 0, 100, 0}, {kGap, 0, 200, 100}, {0, 300, 700, 300}}},
    // The part of the range before the time line holds nothing to clear; the rest is silenced
    // and the cluster keeps its length.
    {"clearRangeBeforeTheStartSilencesTheRest",
     [](AudioCluster& c, ClusterFixture&) { return clearsWithACopyOfTheRange(c, -100, 300); },
     true,
     {{kGap, 0, 200, 0}, {0, 200, 800, 200}}},
    {"clearRangeWhollyBeforeTheStartChangesNothing",
     [](AudioCluster& c, ClusterFixture&) { return clearsWithACopyOfTheRange(c, -300, 100); },
     true,
     {{0, 0, 1000, 0}}},
    {"insertClusterFromOffset",
     [](AudioCluster& c, ClusterFixture& f) {
         // The source cluster plays B's frames 0 to 99 and then 200 to 499. Taking 250 frames from
         // its position 50 gives B 50 to 99 and B 200 to 399. The expected layout names B itself:
         // the inserted segments refer to the source's streams, not to the source cluster.
         AudioCluster* other = clusterWithout(f, 1, 100, 100);
         bool done = c.insert(500, 250, other, 50);
         // The source goes before the layout is checked and the frames are read, so the edited
         // cluster must not depend on it any longer.
         other->release();
         return done;
     },
     true,
     {{0, 0, 500, 0}, {1, 50, 50, 500}, {1, 200, 200, 550}, {0, 500, 500, 750}}},
    {"insertShortClusterIsMadeUpWithSilence",
     [](AudioCluster& c, ClusterFixture& f) {
         auto* other = new AudioCluster(clusterStream(f, 2));
         // C has 300 frames, so 200 remain from offset 100 and the missing 100 become a gap. A
         // cluster as source is filled up this way, whereas a plain stream that is too short is
         // refused, as the next case shows.
         bool done = c.insert(100, 300, other, 100);
         other->release();
         return done;
     },
     true,
     {{0, 0, 100, 0}, {2, 100, 200, 100}, {kGap, 0, 100, 300}, {0, 100, 900, 400}}},
    {"insertLongerThanSourceIsRefused",
     [](AudioCluster& c, ClusterFixture& f) { return c.insert(100, 600, clusterStream(f, 1), 0); },
     false,
     {{0, 0, 1000, 0}}},
    {"gapThenStreamAfterEnd",
     [](AudioCluster& c, ClusterFixture& f) {
         return c.insert(1000, 100, nullptr, 0) && c.insert(1100, 300, clusterStream(f, 2), 0);
     },
     true,
     {{0, 0, 1000, 0}, {kGap, 0, 100, 1000}, {2, 0, 300, 1100}}},
    {"threeStreamsAndGaps",
     [](AudioCluster& c, ClusterFixture& f) {
         // The first insertion puts B at 400 to 500, and the gap then shifts everything by 20.
         // Position 620 is now A's frame 500, so C replaces A's frames 500 to 559 and A resumes at
         // 560. Removing 5 frames inside the gap leaves 15 of its 20 and moves the later segments
         // forward by 5, which gives the starts 15, 415, 515, 615 and 675.
         return c.insert(400, 100, clusterStream(f, 1), 400) && c.insert(0, 20, nullptr, 0) &&
                c.replace(620, 60, clusterStream(f, 2)) && c.remove(10, 5);
     },
     true,
     {{kGap, 0, 15, 0},
      {0, 0, 400, 15},
      {1, 400, 100, 415},
      {0, 400, 100, 515},
      {2, 0, 60, 615},
      {0, 560, 440, 675}}},
};

TEST_P(ClusterEdits, giveTheExpectedSegmentsAndReadTheirFramesAcrossEveryBoundary) {
    const EditCase& c = GetParam();
    EXPECT_EQ(c.edit(*cluster, *this), c.succeeds);
    // A fatal check, because the frame and boundary checks below take their positions from the
    // expected layout and would only add noise if the cluster had another one.
    ASSERT_EQ(layout(*cluster), c.expected);
    int64 total = 0;
    for (const ClusterSeg& s : c.expected) total += s.length;
    EXPECT_EQ(cluster->getFrameCount(), total);
    // A itself is not read-only here, so the answer depends on the segments: a single one leaves
    // the cluster writable, even with its start cut off or emptied, and more than one makes it
    // read-only.
    EXPECT_EQ(cluster->isReadOnly(), c.expected.size() > 1);

    const std::vector<int16> frames = expectedFrames(c.expected);
    // Reading starts at -5, so the ten extra frames are five of silence before the time line and
    // five after its end. The block sizes cover one read for the whole range, single frames, and
    // sizes that leave blocks straddling segment boundaries.
    const int32 whole = int32(total) + 10;
    for (int32 block : {whole, 1, 7, 64})
        EXPECT_EQ(readClusterFrames(*cluster, -5, whole, block), window(frames, -5, whole))
            << "block " << block;
    // Short reads that begin just before each boundary and end just after it.
    for (const ClusterSeg& s : c.expected)
        for (int64 at : {s.start, s.start + s.length})
            EXPECT_EQ(readClusterFrames(*cluster, at - 3, 6, 6), window(frames, at - 3, 6))
                << "boundary " << at;

    // The accessor over a cluster reads the same frames.
    IAudioAccessor* accessor = cluster->createAccessor();
    ASSERT_TRUE(accessor && accessor->isValid());
    // Four frames more than the cluster has: the accessor must still report the full count and
    // fill the rest with silence.
    std::vector<int16> through(frames.size() + 4);
    accessor->seek(0);
    EXPECT_EQ(accessor->read(int32(through.size()), through.data()), int32(through.size()));
    EXPECT_EQ(through, window(frames, 0, int32(through.size())));
    accessor->release();
}

// The case name becomes part of the test name. gtest accepts only letters, digits and underscores
// there and requires names to be unique, which limits what a new table entry may be called.
INSTANTIATE_TEST_SUITE_P(Table, ClusterEdits, ::testing::ValuesIn(kEdits),
                         [](const auto& info) { return std::string(info.param.name); });

using AudioClusterTest = ClusterFixture;

TEST_F(AudioClusterTest, madeFromAFileIsTheWholeFileUntilEdited) {
    EXPECT_TRUE(cluster->isWholeFile());
    EXPECT_FALSE(cluster->isReadOnly());
    EXPECT_EQ(cluster->getFirstStream(), a());
    EXPECT_EQ(cluster->countAudioFiles(), 1);
    cluster->remove(200, 100);
    EXPECT_FALSE(cluster->isWholeFile());
    EXPECT_TRUE(cluster->isReadOnly());
    EXPECT_EQ(cluster->getFrameCount(), 900);

    // A cluster without streams counts as a whole file and falls back to 16-bit mono at 44100 Hz,
    // hence two bytes per frame. One made from a stream that is no audio file, like B, does not
    // count as a whole file.
    AudioCluster empty;
    EXPECT_TRUE(empty.isWholeFile());
    EXPECT_EQ(empty.getFrameCount(), 0);
    EXPECT_EQ(empty.getSampleRate(), 44100.0f);
    EXPECT_EQ(empty.getFrameSize(), 2);
    EXPECT_EQ(empty.getSampleSize(), 16);
    AudioCluster plain(b());
    EXPECT_FALSE(plain.isWholeFile());
    EXPECT_EQ(plain.countAudioFiles(), 0);
}

TEST_F(AudioClusterTest, reportsTheFirstSubstreamsFormat) {
    // Two channels of 8 bits also make two bytes per frame, so the frame size alone would not tell
    // this format from the default one; the other values do.
    auto* stereo = new TestFrameStream(2, 8, kSampleFormatUnsigned, 22050.0f);
    AudioCluster other(stereo);
    EXPECT_EQ(other.getChannelCount(), 2);
    EXPECT_EQ(other.getSampleSize(), 8);
    EXPECT_EQ(other.getSampleFormat(), kSampleFormatUnsigned);
    EXPECT_EQ(other.getSampleRate(), 22050.0f);
    EXPECT_EQ(other.getFrameSize(), 2);
    stereo->release();
}

TEST_F(AudioClusterTest, copiesShareSubstreamsAndOwnTheirSegments) {
    cluster->insert(300, 100, b(), 0);
    const int32 before = b()->getRefCount();
    auto* copy = static_cast<AudioCluster*>(cluster->clone());
    // The copy plays B, yet the count rises by just one: the reference comes from its substream
    // list and a segment adds none. A segment's stream therefore has to be among the substreams to
    // stay alive.
    EXPECT_EQ(b()->getRefCount(), before + 1);
    EXPECT_EQ(layout(*copy), layout(*cluster));
    copy->remove(0, 10);
    EXPECT_NE(layout(*copy), layout(*cluster));
    copy->release();
    EXPECT_EQ(b()->getRefCount(), before);

    AudioCluster assigned;
    assigned.assign(cluster);
    EXPECT_EQ(layout(assigned), layout(*cluster));
    EXPECT_EQ(assigned.getSubstreams().count(), 2);
    // Assigning a plain stream replaces the old content with one segment over its whole length.
    // Clearing goes further than removing the full range: no segment remains, not even an empty
    // gap.
    assigned.assign(c());
    EXPECT_EQ(layout(assigned), (std::vector<ClusterSeg>{{2, 0, 300, 0}}));
    assigned.clear();
    EXPECT_TRUE(assigned.getSegments().isEmpty());
    EXPECT_TRUE(assigned.getSubstreams().isEmpty());
}

struct CopyCase {
    const char* name;
    int64 start;
    int64 length;
    bool found;
    std::vector<ClusterSeg> expected;
};

// The cluster plays A at 0 to 300, B from offset 100 at 300 to 500, and A from offset 300 at 500
// to 1200. Positions before 0 become leading silence, but the end is not padded: 1100 to 1400
// gives the 100 frames that exist, and a range beginning past the end gives no copy. A copy made
// of silence alone still reports A as its first stream.
TEST_F(AudioClusterTest, copyRangePlaysTheRangeWithLeadingSilence) {
    cluster->insert(300, 200, b(), 100);
    const CopyCase cases[] = {
        {"beforeStart", -100, 300, true, {{kGap, 0, 100, 0}, {0, 0, 200, 100}}},
        {"acrossSegments", 250, 300, true, {{0, 250, 50, 0}, {1, 100, 200, 50}, {0, 300, 50, 250}}},
        {"silenceNeverLongerThanTheRange", -500, 100, true, {{kGap, 0, 100, 0}}},
        {"pastEndIsShort", 1100, 300, true, {{0, 900, 100, 0}}},
        {"beyondEnd", 2000, 10, false, {}},
    };
    for (const CopyCase& c : cases) {
        AudioCluster* copy = cluster->copyRange(c.start, c.length);
        ASSERT_EQ(copy != nullptr, c.found) << c.name;
        if (!copy) continue;
        EXPECT_EQ(layout(*copy), c.expected) << c.name;
        EXPECT_EQ(copy->getFirstStream(), a()) << c.name;
        copy->release();
    }
}

TEST_F(AudioClusterTest, normalizeMergesOnlyContinuingNeighbours) {
    // Fills the list directly, because the edits give merged layouts and could not produce this
    // input. The empty segment disappears and A's 100 and 50 frames join. Two adjacent gaps join
    // whatever their offsets, keeping the first one's 7. A ending at frame 510 and B starting at
    // 510 stay apart because the streams differ.
    CmLinkedList& list = cluster->getSegmentList();
    list.removeAll();
    list.append(new AClusterSegment(a(), 0, 100, 0));
    list.append(new AClusterSegment(a(), 100, 0, 100));
    list.append(new AClusterSegment(a(), 100, 50, 100));
    list.append(new AClusterSegment(nullptr, 7, 10, 150));
    list.append(new AClusterSegment(nullptr, 3, 10, 160));
    list.append(new AClusterSegment(a(), 500, 10, 170));
    list.append(new AClusterSegment(b(), 510, 10, 180));
    cluster->normalize();
    EXPECT_EQ(
        layout(*cluster),
        (std::vector<ClusterSeg>{{0, 0, 150, 0}, {kGap, 7, 20, 150}, {0, 500, 10, 170}, {1, 510, 10, 180}}));
}

TEST_F(AudioClusterTest, comparesTheMaterialItPlays) {
    AudioCluster same(a());
    AudioCluster edited(a());
    edited.remove(200, 100);
    struct Case {
        const char* name;
        AudioCluster* other;
        int64 start;
        int64 length;
        bool equal;
    };
    // The edited cluster skips A's frames 200 to 299, so both play the same up to position 200 and
    // differ from there. The range from -10 to 0 holds no material on either side and counts as
    // equal.
    const Case cases[] = {
        {"sameStream", &same, 0, 1000, true},
        {"editedWhole", &edited, 0, 1000, false},
        {"editedBeforeTheCut", &edited, 0, 200, true},
        {"emptyRange", &edited, -10, 10, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cluster->compareRange(*c.other, c.start, c.length, true), c.equal) << c.name;
    EXPECT_TRUE(cluster->isEqual(&same));
    EXPECT_FALSE(cluster->isEqual(&edited));
    // A cluster is not equal to a bare stream, even one whose full length it plays.
    EXPECT_FALSE(cluster->isEqual(a()));
    // Equal but distinct streams count only when identity is not asked for.
    TestFrameStream* twin = rampStream(1000, 1000, true);
    AudioCluster other(twin);
    EXPECT_FALSE(cluster->compareRange(other, 0, 1000, true));
    twin->release();
}

TEST_F(AudioClusterTest, findsAndCollectsSegments) {
    cluster->insert(200, 100, nullptr, 0);
    cluster->insert(0, 50, nullptr, 0);
    // gap 0..50, A 50..250, gap 250..350, A 350..1150
    const auto& list = cluster->getSegments();
    auto* first = static_cast<AClusterSegment*>(list.at(1));
    auto* last = static_cast<AClusterSegment*>(list.at(3));
    // The search skips gaps: a position before the time line or inside a gap gives the next
    // segment that has a stream. Ends are exclusive, so 249 is still in the first A segment, 250
    // gives the second, and 1150, the end of the time line, gives none.
    EXPECT_EQ(cluster->findSegment(-5), first);
    EXPECT_EQ(cluster->findSegment(249), first);
    EXPECT_EQ(cluster->findSegment(250), last);
    EXPECT_EQ(cluster->findSegment(1150), nullptr);
    EXPECT_EQ(cluster->nextSegmentWithStream(first), last);
    EXPECT_EQ(cluster->nextSegmentWithStream(last), nullptr);
    EXPECT_EQ(cluster->nextSegmentWithStream(nullptr), nullptr);
    CmLinkedList collected;
    // The last argument is a length: the range is 50 to 300 and reaches into the gap at 250 to
    // 350. Gaps are collected too, and the list receives the cluster's own segment objects rather
    // than copies.
    cluster->collectSegments(collected, 50, 250);
    ASSERT_EQ(collected.count(), 2);
    EXPECT_EQ(collected.at(0), first);
    EXPECT_EQ(collected.at(1), list.at(2));
}

TEST_F(AudioClusterTest, segmentGeometry) {
    // Covers positions 100 to 200, end exclusive. A range that merely touches it, such as 0 to 100
    // or 200 to 210, does not overlap, and an identical range is contained but does not lie
    // strictly inside.
    const AClusterSegment s(nullptr, 0, 100, 100);
    struct Case {
        int64 start;
        int64 length;
        bool overlaps, contains, containsStart, startsWithin, inside;
    };
    const Case cases[] = {
        {100, 100, true, true, true, true, false},    {50, 60, true, false, false, true, false},
        {150, 100, true, false, true, false, false},  {0, 100, false, false, false, false, false},
        {200, 10, false, false, false, false, false}, {50, 200, true, false, false, true, true},
        {120, 10, true, true, true, false, false},
    };
    for (const Case& c : cases) {
        // The constructor takes the length before the start, the reverse of the order in the case
        // table.
        const AClusterSegment o(nullptr, 0, c.length, c.start);
        EXPECT_EQ(s.overlaps(o), c.overlaps) << c.start << "+" << c.length;
        EXPECT_EQ(s.contains(o), c.contains) << c.start << "+" << c.length;
        EXPECT_EQ(s.containsStartOf(o), c.containsStart) << c.start << "+" << c.length;
        EXPECT_EQ(s.startsWithin(o), c.startsWithin) << c.start << "+" << c.length;
        EXPECT_EQ(s.liesStrictlyInside(o), c.inside) << c.start << "+" << c.length;
    }
    AClusterSegment other(a(), 10, 300, 0);
    // The two parts are new segments for the caller to release. Other plays offsets 10 to 310 at
    // positions 0 to 300, so the part behind position 200 begins at offset 10 + 200 = 210.
    // cutFrontOf yields the same result by changing the segment in place.
    AClusterSegment* before = s.partBefore(other);
    AClusterSegment* after = s.partAfter(other);
    EXPECT_EQ((ClusterSeg{0, before->getOffset(), before->getLength(), before->getStart()}),
              (ClusterSeg{0, 10, 100, 0}));
    EXPECT_EQ((ClusterSeg{0, after->getOffset(), after->getLength(), after->getStart()}),
              (ClusterSeg{0, 210, 100, 200}));
    before->release();
    after->release();
    s.cutFrontOf(other);
    EXPECT_EQ((ClusterSeg{0, other.getOffset(), other.getLength(), other.getStart()}),
              (ClusterSeg{0, 210, 100, 200}));
    AClusterSegment late(a(), 0, 300, 20);
    s.cutBackOf(late);
    EXPECT_EQ(late.getLength(), 80);
    EXPECT_TRUE(s.isFollowedBy(AClusterSegment(nullptr, 0, 5, 200)));
    EXPECT_TRUE(s.follows(AClusterSegment(nullptr, 0, 100, 0)));
}

TEST_F(AudioClusterTest, validityShortensOnlyASingleSegment) {
    // The frames are two bytes wide, so this leaves the stream 800 frames. The validity check
    // changes the cluster: its single segment is cut from 1000 to 800 and it stays valid.
    a()->bytes.resize(800 * 2);
    EXPECT_TRUE(cluster->isValid());
    EXPECT_EQ(layout(*cluster), (std::vector<ClusterSeg>{{0, 0, 800, 0}}));

    // With two segments nothing is shortened: the one on C needs 100 frames, only 50 are left, and
    // the cluster is invalid.
    AudioCluster two(b());
    two.insert(500, 100, c(), 0);
    c()->bytes.resize(50 * 2);
    EXPECT_FALSE(two.isValid());

    // C stays among the substreams after its segment is removed, but a broken stream that no
    // segment plays does not count. Ten frames are inserted because C now holds just 50.
    AudioCluster unused(b());
    unused.insert(500, 10, c(), 0);
    unused.remove(500, 10);
    c()->valid = false;
    EXPECT_TRUE(unused.isValid());
    b()->valid = false;
    EXPECT_FALSE(unused.isValid());
}

TEST_F(AudioClusterTest, fileQuestionsGoToTheFirstAudioFile) {
    a()->readOnly = true;
    EXPECT_TRUE(cluster->isReadOnly());
    cluster->setWriting(true);
    EXPECT_TRUE(cluster->isWriting());
    EXPECT_TRUE(a()->isWriting());

    cluster->insert(1000, 10, b(), 0);
    auto* file2 = rampStream(0, 10, true);
    cluster->insert(1010, 10, file2, 0);
    file2->removable = false;
    EXPECT_EQ(cluster->countAudioFiles(), 2);
    // The second file refuses removal, which makes the overall answer false, yet both files were
    // asked once and B, which is no audio file, was not.
    EXPECT_FALSE(cluster->removeFile(false));
    EXPECT_EQ(a()->removeCalls, 1);
    EXPECT_EQ(b()->removeCalls, 0);
    EXPECT_EQ(file2->removeCalls, 1);

    // The second file stays while a segment plays it, then goes; B is no audio file and stays.
    cluster->removeUnusedStreams();
    EXPECT_EQ(cluster->getSubstreams().count(), 3);
    cluster->remove(1000, 20);
    cluster->removeUnusedStreams();
    EXPECT_EQ(cluster->getSubstreams().count(), 2);
    EXPECT_EQ(cluster->countAudioFiles(), 1);
    file2->release();

    cluster->makePrimaryStream(b());
    EXPECT_EQ(cluster->getFirstStream(), b());
    // The writing state is now taken from B, the new first stream, although it was A that had been
    // set to writing. C is not among the substreams, so making it primary changes nothing.
    EXPECT_FALSE(cluster->isWriting());
    cluster->makePrimaryStream(c());
    EXPECT_EQ(cluster->getFirstStream(), b());
}

TEST_F(AudioClusterTest, syncLengthFollowsTheFile) {
    // The file grows from 1000 to 1200 frames. The result tells whether the length changed, so a
    // second call with nothing new returns false.
    a()->bytes.resize(1200 * 2);
    EXPECT_TRUE(cluster->syncLength());
    EXPECT_EQ(cluster->getFrameCount(), 1200);
    EXPECT_FALSE(cluster->syncLength());
}

TEST_F(AudioClusterTest, exportsPlaybackSegmentsInSeconds) {
    cluster->remove(200, 100);
    cluster->insert(200, 100, nullptr, 0);
    CmLinkedList list;
    // Exports 100 to 500. The gap at 200 to 300 yields no entry and shows up just as a hole
    // between the two segments. Start and end count from the beginning of the range and offset
    // from the beginning of the stream, so A at 300 to 500 becomes start 200, end 400, offset 300.
    cluster->exportSegments(list, 100, 400);
    EXPECT_EQ(list.getOwnership(), CmContainer::kSharing);
    ASSERT_EQ(list.count(), 2);
    struct Expected {
        double start, offset, end;
    };
    const Expected expected[] = {{0, 100, 100}, {200, 300, 400}};
    for (int32 i = 0; i < 2; i++) {
        auto* played = static_cast<PAudioSegment*>(list.at(i));
        EXPECT_EQ(played->getSource(), a());
        EXPECT_DOUBLE_EQ(played->getStart(), expected[i].start / 44100.0);
        EXPECT_DOUBLE_EQ(played->getOffset(), expected[i].offset / 44100.0);
        EXPECT_DOUBLE_EQ(played->getEnd(), expected[i].end / 44100.0);
    }

    // Before the time line nothing plays, but the range's positions still count from its start.
    CmLinkedList early;
    cluster->exportSegments(early, -50, 100);
    ASSERT_EQ(early.count(), 1);
    auto* played = static_cast<PAudioSegment*>(early.at(0));
    EXPECT_DOUBLE_EQ(played->getStart(), 50 / 44100.0);
    EXPECT_DOUBLE_EQ(played->getOffset(), 0.0);
    EXPECT_DOUBLE_EQ(played->getEnd(), 100 / 44100.0);
}

TEST_F(AudioClusterTest, aWholeFileClusterTakesTheLengthOfAFileThatIsFoundAgain) {
    FNPath path(u"/tmp/found.wav", FPath::kFile);
    struct Case {
        const char* name;
        bool validBefore;
        bool edited;
        int64 lengthAfter;
    };
    const Case cases[] = {
        {"lostWholeFile", false, false, 1500},
        {"validWholeFile", true, false, 1000},
        {"editedCluster", false, true, 200},
    };
    for (const Case& c : cases) {
        TestFrameStream* file = rampStream(0, 1000, true);
        AudioCluster tested(file);
        if (c.edited) tested.remove(200, 100);
        file->valid = c.validBefore;
        // Differs from the current 1000 frames so that the adopted length is visible. The cluster
        // takes it only if it still plays the whole file and the file was invalid before; the
        // edited one keeps its first segment of 200.
        file->foundFrames = 1500;
        EXPECT_TRUE(tested.setFile(&path)) << c.name;
        EXPECT_EQ(tested.getFile(), &path) << c.name;
        EXPECT_EQ(static_cast<AClusterSegment*>(tested.getSegments().getFirst())->getLength(), c.lengthAfter)
            << c.name;
        file->release();
    }
    // B is no audio file: setting a path still reports success, but no path is kept.
    AudioCluster plain(b());
    EXPECT_TRUE(plain.setFile(&path));
    EXPECT_EQ(plain.getFile(), nullptr);
}

TEST_F(AudioClusterTest, relocatesItsPathAndEverySubstream) {
    TempFolder folder{"audiocluster"};
    ASSERT_TRUE(folder.ok());
    folder.makeFolder("found");
    folder.writeFile("found/a.wav", "RIFF");
    folder.writeFile("found/b.wav", "RIFF");
    FNPath root = folder.path("found", FPath::kFolder);
    auto* mapper = new FNPathMapper(&root);
    FNPath lostA = folder.path("gone/a.wav");
    FNPath lostB = folder.path("gone/b.wav");
    a()->setFile(&lostA);
    b()->setFile(&lostB);
    a()->valid = false;
    b()->valid = false;
    cluster->insert(1000, 10, b(), 0);
    EXPECT_TRUE(cluster->relocate(mapper, false));
    FNPath foundA = folder.path("found/a.wav");
    FNPath foundB = folder.path("found/b.wav");
    EXPECT_TRUE(cluster->getFile()->isEqual(&foundA));
    EXPECT_TRUE(b()->getFile()->isEqual(&foundB));
    // The streams live until TearDown, after this function's local paths are gone, and a file
    // stream hands back the very path object it was given, so the pointers are taken out first.
    a()->setFile(nullptr);
    b()->setFile(nullptr);
    mapper->release();
}

// Storage.

AudioCluster* restoredFrom(FAttributes& attributes) {
    // Gives null when restoring fails, after checking that no segments were left behind; otherwise
    // the caller releases the cluster.
    auto* restored = new AudioCluster;
    if (!restored->restoreAttributes(attributes)) {
        EXPECT_TRUE(restored->getSegments().isEmpty());
        restored->release();
        return nullptr;
    }
    return restored;
}

TEST_F(AudioClusterTest, attributesRoundTrip) {
    cluster->insert(300, 200, b(), 100);
    cluster->insert(0, 10, nullptr, 0);
    auto* attributes = new FAttributes;
    ASSERT_TRUE(cluster->storeAttributes(*attributes));
    AudioCluster* restored = restoredFrom(*attributes);
    attributes->release();
    ASSERT_TRUE(restored);
    // Matching layouts also show that the attributes carry the stream objects themselves, because
    // streams are recognised by pointer.
    EXPECT_EQ(layout(*restored), layout(*cluster));
    EXPECT_EQ(restored->getSubstreams().count(), 2);
    EXPECT_TRUE(restored->isEqual(cluster));
    restored->release();
}

TEST_F(AudioClusterTest, binaryRoundTrip) {
    cluster->insert(300, 200, b(), 100);
    cluster->insert(0, 10, nullptr, 0);
    FMemoryStream memory;
    {
        // The inner block ends the writer's life before the memory is rewound and read.
        CmBinaryArchive writer(&memory, true);
        ASSERT_TRUE(writer.writeObject(cluster));
    }
    memory.rewind();
    CmBinaryArchive reader(&memory, false);
    CmObject* object = reader.readObject("AudioCluster");
    ASSERT_TRUE(object);
    auto* restored = static_cast<AudioCluster*>(object);
    ASSERT_EQ(restored->getSubstreams().count(), 2);
    auto* first = static_cast<TestFrameStream*>(restored->getSubstreams().at(0));
    auto* second = static_cast<TestFrameStream*>(restored->getSubstreams().at(1));
    EXPECT_EQ(first->bytes, a()->bytes);
    EXPECT_EQ(second->bytes, b()->bytes);
    std::vector<ClusterSeg> back;
    for (const CmLink* link = restored->getSegments().getHead(); link; link = link->next) {
        auto* s = static_cast<AClusterSegment*>(link->object);
        // A binary load creates new streams, so they are identified by their place in the
        // substream list, the first standing for A and the second for B.
        int32 index = s->isGap() ? kGap : s->getStream() == first ? 0 : s->getStream() == second ? 1 : -2;
        back.push_back({index, s->getOffset(), s->getLength(), s->getStart()});
    }
    EXPECT_EQ(back, layout(*cluster));
    EXPECT_EQ(readClusterFrames(*restored, 0, 1210, 1210), readClusterFrames(*cluster, 0, 1210, 1210));
    restored->release();
}

// A stored cluster whose first segment (a stream segment) gets crafted values.
struct TamperCase {
    const char* name;
    std::function<void(FAttributes& segment, AudioStream* stranger)> tamper;
};

TEST_F(AudioClusterTest, restoreRefusesSegmentsThatCouldOutliveOrOverrunTheirStream) {
    // A's segment is 1000 frames long, so setting its start or offset to ten below this limit
    // makes the matching end overflow if it is simply added.
    const int64 largest = std::numeric_limits<int64>::max();
    const TamperCase cases[] = {
        {"streamNotAmongSubstreams", [](FAttributes& s, AudioStream* x) { s.setObject("Stream", x, false); }},
        {"streamOfAnotherClass",
         [](FAttributes& s, AudioStream*) {
             auto* other = new FAttributes;
             s.setObject("Stream", other, true);
         }},
        {"negativeOffset", [](FAttributes& s, AudioStream*) { s.setInt("Offset", -1); }},
        {"negativeLength", [](FAttributes& s, AudioStream*) { s.setInt("Length", -5); }},
        {"negativeStart", [](FAttributes& s, AudioStream*) { s.setInt("Start", -100); }},
        {"endPastLargestPosition",
         [largest](FAttributes& s, AudioStream*) { s.setInt("Start", largest - 10); }},
        {"streamEndPastLargestFrame",
         [largest](FAttributes& s, AudioStream*) { s.setInt("Offset", largest - 10); }},
        {"missingOffset", [](FAttributes& s, AudioStream*) { s.remove("Offset"); }},
        {"missingLength", [](FAttributes& s, AudioStream*) { s.remove("Length"); }},
        {"missingStart", [](FAttributes& s, AudioStream*) { s.remove("Start"); }},
    };
    cluster->insert(0, 10, nullptr, 0);
    for (const TamperCase& t : cases) {
        auto* attributes = new FAttributes;
        cluster->storeAttributes(*attributes);
        attributes->getNextFromSubList("Segments")->release(); // the gap stays as it was
        FAttributes* segment = attributes->getNextFromSubList("Segments");
        t.tamper(*segment, c());
        segment->release();
        // Fetching the two segments moved the list's read position past them; without rewinding,
        // the restore would not see them and the altered values would go unchecked.
        attributes->rewindLists();
        AudioCluster* restored = restoredFrom(*attributes);
        EXPECT_EQ(restored, nullptr) << t.name;
        if (restored) restored->release();
        attributes->release();
    }
}

TEST_F(AudioClusterTest, restoreOverflowingTotalLengthFails) {
    const int64 largest = std::numeric_limits<int64>::max();
    auto* attributes = new FAttributes;
    attributes->addToObjectList("Substreams", a(), false);
    for (int64 start : {int64(0), largest / 2 + 1}) {
        auto* tree = new FAttributes;
        // Half the largest value plus one is 2^62, so the second segment has start and length 2^62
        // and ends at 2^63, one more than int64 can hold. The first is shortened to end before the
        // second begins.
        AClusterSegment(a(), 0, largest / 2 + 1, start).storeAttributes(*tree);
        if (start == 0) tree->setInt("Length", largest / 2 - 2);
        attributes->addToSubList("Segments", tree);
    }
    AudioCluster* restored = restoredFrom(*attributes);
    EXPECT_EQ(restored, nullptr);
    if (restored) restored->release();
    attributes->release();
}

TEST_F(AudioClusterTest, restoreNeverTakesTheClusterAmongItsOwnSubstreams) {
    auto* attributes = new FAttributes;
    auto* target = new AudioCluster;
    // The cluster is restored from a list that names itself. Since the substream list holds
    // references, accepting the entry would keep the cluster's count above zero for good; it is
    // skipped and B becomes the first stream.
    attributes->addToObjectList("Substreams", target, false);
    attributes->addToObjectList("Substreams", b(), false);
    auto* tree = new FAttributes;
    AClusterSegment(b(), 0, 100, 0).storeAttributes(*tree);
    attributes->addToSubList("Segments", tree);
    EXPECT_TRUE(target->restoreAttributes(*attributes));
    EXPECT_EQ(target->getSubstreams().count(), 1);
    EXPECT_EQ(target->getFirstStream(), b());
    attributes->release();
    target->release();
}

TEST_F(AudioClusterTest, binaryLoadRefusesSegmentsOnStreamsOutsideTheSubstreams) {
    struct Case {
        const char* name;
        AClusterSegment* crafted;
    };
    const Case cases[] = {
        {"strangerStream", new AClusterSegment(c(), 0, 10, 1000)},
        {"negativeOffset", new AClusterSegment(a(), -4, 10, 1000)},
        {"negativeLength", new AClusterSegment(a(), 0, -10, 1000)},
        {"negativeStart", new AClusterSegment(a(), 0, 10, -1000)},
        {"overflowingEnd", new AClusterSegment(a(), 0, 10, std::numeric_limits<int64>::max() - 1)},
    };
    for (const Case& t : cases) {
        AudioCluster crafted(a());
        // Appended behind A's valid segment without going through insert, which would have a
        // chance to refuse it. Writing succeeds with the bad values, so it is the load that must
        // reject them.
        crafted.getSegmentList().append(t.crafted);
        FMemoryStream memory;
        {
            CmBinaryArchive writer(&memory, true);
            ASSERT_TRUE(writer.writeObject(&crafted)) << t.name;
        }
        memory.rewind();
        CmBinaryArchive reader(&memory, false);
        CmObject* object = reader.readObject("AudioCluster");
        EXPECT_EQ(object, nullptr) << t.name;
        if (object) object->release();
    }
}

TEST_F(AudioClusterTest, binaryLoadKeepsItsListsInTheirOwnModes) {
    FMemoryStream memory;
    {
        CmBinaryArchive writer(&memory, true);
        ASSERT_TRUE(writer.writeObject(cluster));
    }
    // No path object (A is no file with a path), then the substream list: mode 2, one entry.
    const std::string marker("\0\0\0\0\x02\0\x01\0\0\0", 10);
    const std::string saved(static_cast<const char*>(memory.getData()), size_t(memory.getSize()));
    const size_t at = saved.find(marker);
    ASSERT_NE(at, std::string::npos);
    for (char mode : {'\0', '\x01', '\x07'}) {
        std::string crafted = saved;
        // Changes this one byte in a fresh copy of the saved data, so a refused load can only be
        // due to the list mode.
        crafted[at + 4] = mode;
        FMemoryStream input;
        input.writeRaw(crafted.data(), int64(crafted.size()));
        input.rewind();
        CmBinaryArchive reader(&input, false);
        CmObject* object = reader.readObject("AudioCluster");
        EXPECT_EQ(object, nullptr) << int(mode);
        if (object) object->release();
    }
    EXPECT_EQ(a()->getRefCount(), 2) << "the fixture and the cluster";
}

} // namespace
