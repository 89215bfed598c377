/*
 * Runs two synthetic sources through a real ACrossfadeStream and compares the samples read back
 * with sums worked out frame by frame from the source formulas and reference gains. The fixture
 * owns both sources and creates the global buffer pool before them. A table-driven test varies
 * curves, shifts and read positions; the others cover where the sources start and stop, counted
 * opens, the reported format, ownership of curves, failing sources and allocations. In each
 * successful case a stream is opened, read through the returned handle and closed again.
 */
#include "sequencer/audio/streams/acrossfadestream.h"

#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/audiobufferpool.h"
#include "tests/support/allocationcount.h"
#include "tests/support/audio/fadecurves.h"
#include "tests/support/audio/fadegainreference.h"
#include "tests/support/audio/floatsourcestream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace streamtesting;

namespace {

// The value depends on nothing but frame and channel, so an expected sample can be computed
// without reading the source. The channel is added to the phase, which makes swapped channels show
// up as wrong values.
float crossfadeSampleA(int64 frame, int32 channel) {
    return 0.5f * float(std::sin(0.01 * double(frame) + channel));
}
float crossfadeSampleB(int64 frame, int32 channel) {
    return 0.4f * float(std::cos(0.017 * double(frame) + 0.5 * channel));
}

// A positive shift delays B, a negative one delays A by its absolute value. The expected
// frameCount is the later of the two ends plus one: lengths 400 and 700 with shift 150 give
// max(400, 700 + 150) + 1 = 851.
struct CrossfadeCase {
    std::string name;
    int64 offsetA;
    FadeCurve curveA;
    int32 lengthA;
    int64 offsetB;
    FadeCurve curveB;
    int32 lengthB;
    int32 shift;
    float gainB;
    int64 frameCount;
    // Reads of (position, frames).
    std::vector<std::pair<int64, int32>> reads;
};

// What position of the crossfade plays, worked out afresh.
struct CrossfadeReference {
    // A goes from gain 1 before its range to 0 after it, B from 0 to its own gain. The two gains
    // hold raw curve pointers, kept alive by fittedA and fittedB in the same object.
    CrossfadeReference(const CrossfadeCase& c, const MInterpolator* curveA, const MInterpolator* curveB)
        : c(c), fittedA(fittedCopy(curveA, c.lengthA)), fittedB(fittedCopy(curveB, c.lengthB)) {
        // For a length of 0 or more the range starts at 0. A negative length would give begin and
        // end the same value, an empty range instead of a reversed one; the maximum on B's end has
        // the same effect.
        gainA.begin = std::min(0, c.lengthA);
        gainA.end = c.lengthA;
        gainA.before = 1.0;
        gainA.after = 0.0;
        gainA.curve = fittedA.get();
        gainB.begin = 0;
        gainB.end = std::max(0, c.lengthB);
        gainB.before = 0.0;
        // B does not stop at the end of its range: it goes on at this gain for as long as its
        // source has frames.
        gainB.after = ReferenceGain::finite(c.gainB);
        gainB.inside = gainB.after;
        gainB.factor = c.gainB;
        gainB.curve = fittedB.get();
    }

    // The read's start and the frame within it stay separate because the gain depends on how a
    // read is cut: inExactTail looks at the read's position and size, not just at the position
    // being played. Example with offsets 500 and 300 and shift 200: position 0, frame 200 takes
    // A's frame 500 + 200 = 700 and B's frame 300 + 200 - 200 = 300, the first one B plays.
    double sample(int64 position, int32 frames, int32 frame, int32 channel, int64 sourceFrames) const {
        const int64 negShift = std::max(-c.shift, 0);
        const int64 posShift = std::max(c.shift, 0);
        const bool exact = inExactTail(position, frames, frame, c.frameCount);
        const double gA = gainA.at(position - negShift, frame, exact);
        const double gB = gainB.at(position - posShift, frame, exact);
        const int64 frameA = c.offsetA + position + frame - negShift;
        const int64 frameB = c.offsetB + position + frame - posShift;
        // Frames outside the source count as silence on both sides. With offset 100 and shift
        // -200, A's frame at position 0 is -100, so A is silent until position 100.
        const double a = frameA >= 0 && frameA < sourceFrames ? crossfadeSampleA(frameA, channel) : 0.0;
        const double b = frameB >= 0 && frameB < sourceFrames ? crossfadeSampleB(frameB, channel) : 0.0;
        return gB * b + gA * a;
    }

    // Held by reference, so the case has to outlive this object; in the test it lives in the table
    // being looped over.
    const CrossfadeCase& c;
    SharedPtr<MInterpolator> fittedA;
    SharedPtr<MInterpolator> fittedB;
    ReferenceGain gainA;
    ReferenceGain gainB;
};

class ACrossfadeStreamTest : public ::testing::Test {
protected:
    static constexpr int64 kSourceFrames = 3000;

    // The pool comes first, so that it exists before the sources and before a test opens a stream
    // on them.
    void SetUp() override {
        AudioBufferPool::createGlobal();
        sourceA = floatSource(2, kSourceFrames, 48000.0f, crossfadeSampleA);
        sourceB = floatSource(2, kSourceFrames, 48000.0f, crossfadeSampleB);
    }
    void TearDown() override { AudioBufferPool::destroyGlobal(); }

    // The new object starts with one reference, which adopt takes over without adding another. The
    // curves are passed as plain pointers and remain the caller's.
    SharedPtr<ACrossfadeStream> make(const CrossfadeCase& c, const MInterpolator* curveA,
                                     const MInterpolator* curveB) {
        return SharedPtr<ACrossfadeStream>::adopt(new ACrossfadeStream(sourceA.get(), c.offsetA, curveA,
                                                                       c.lengthA, sourceB.get(), c.offsetB,
                                                                       curveB, c.lengthB, c.shift, c.gainB));
    }

    SharedPtr<AudioMemoryStream> sourceA;
    SharedPtr<AudioMemoryStream> sourceB;
};

TEST_F(ACrossfadeStreamTest, EveryFrameFollowsTheCurvesShiftsAndTails) {
    using F = FadeCurve;
    // The reads are chosen for their ends as well as their starts. With 2001 frames, the read of
    // 512 at 1489 ends exactly at the end, while 50 at 1900 stops short at 1950. In "reads past
    // the end" B's frame is 1500 + position, so its 3000 source frames run out at position 1500,
    // inside the read of 1000 at 1001. Some reads go backwards, as from 2000 to 1600.
    const std::vector<CrossfadeCase> cases = {
        {"linear, equal lengths",
         0,
         F::Falling,
         1000,
         0,
         F::Rising,
         1000,
         0,
         1.0f,
         1001,
         {{0, 512}, {512, 512}}},
        {"B delayed by 200",
         500,
         F::Falling,
         1000,
         300,
         F::Rising,
         1000,
         200,
         0.8f,
         1201,
         {{0, 512}, {512, 512}, {1024, 512}}},
        {"A delayed by 200, A's frames before the file",
         100,
         F::Falling,
         1000,
         0,
         F::Rising,
         1000,
         -200,
         1.0f,
         1201,
         {{0, 300}, {300, 1000}}},
        {"equal power",
         200,
         F::EqualPowerFalling,
         800,
         900,
         F::EqualPowerRising,
         700,
         0,
         0.5f,
         801,
         {{0, 4096}, {37, 333}}},
        {"missing curves", 0, F::None, 1000, 0, F::None, 600, 0, 0.5f, 1001, {{0, 4096}, {950, 100}}},
        {"A missing its curve, B delayed", 0, F::None, 400, 0, F::Rising, 700, 150, 2.0f, 851, {{0, 1000}}},
        {"reads past the end",
         0,
         F::Falling,
         1000,
         1500,
         F::Rising,
         1000,
         0,
         0.7f,
         1001,
         {{900, 600}, {1001, 1000}, {2000, 2000}, {1600, 64}}},
        {"interpolated and exact tails",
         0,
         F::EqualPowerFalling,
         2000,
         0,
         F::Falling,
         2000,
         0,
         1.0f,
         2001,
         {{0, 512}, {1489, 512}, {1900, 50}, {1850, 101}}},
        {"power curve through its floor",
         0,
         F::PowerOnFloor,
         1000,
         0,
         F::PowerOnFloor,
         1000,
         0,
         1.0f,
         1001,
         {{0, 1100}}},
        {"two points at one x", 0, F::TwoAtOneX, 1000, 0, F::TwoAtOneX, 1000, -30, 1.0f, 1031, {{0, 1100}}},
        {"curves that are not finite",
         0,
         F::NonFinite,
         1000,
         0,
         F::NonFinite,
         1000,
         0,
         1.0f,
         1001,
         {{0, 1100}, {300, 100}}},
        {"zero lengths", 0, F::Falling, 0, 0, F::Rising, 0, 0, 1.0f, 1, {{0, 300}}},
    };
    for (const CrossfadeCase& c : cases) {
        SCOPED_TRACE(c.name);
        SharedPtr<MInterpolator> curveA = makeFadeCurve(c.curveA);
        SharedPtr<MInterpolator> curveB = makeFadeCurve(c.curveB);
        // The stream and the reference below get the same unfitted curves, and each does its own
        // fitting to the lengths.
        SharedPtr<ACrossfadeStream> stream = make(c, curveA.get(), curveB.get());
        EXPECT_EQ(stream->getFrameCount(), c.frameCount);
        AudioStreamHandle* handle = stream->openDataStream(1);
        ASSERT_NE(handle, nullptr);
        const CrossfadeReference reference(c, curveA.get(), curveB.get());
        for (auto [position, frames] : c.reads) {
            SCOPED_TRACE("read of " + std::to_string(frames) + " at " + std::to_string(position));
            // The sources peak at 0.5 and 0.4, so a sample left unwritten keeps 99 and fails the
            // comparison.
            std::vector<float> out(size_t(frames) * 2, 99.0f);
            ASSERT_EQ(handle->seek(position), position);
            // A read delivers the full number of frames even beyond the crossfade's length, filled
            // with silence where no source plays; 2000 frames at 2000 of a 1001-frame stream are
            // an example.
            ASSERT_EQ(handle->read(frames, out.data()), frames);
            EXPECT_EQ(handle->tell(), position + frames);
            // Limits the messages of a broken read. The limit is tested once per frame, so a frame
            // that starts at 4 and fails in both channels ends at 6.
            int32 wrong = 0;
            for (int32 f = 0; f < frames && wrong < 5; ++f)
                for (int32 ch = 0; ch < 2; ++ch) {
                    const float got = out[size_t(f) * 2 + size_t(ch)];
                    const double want = reference.sample(position, frames, f, ch, kSourceFrames);
                    // Phrased as the condition for passing, so that a NaN, for which comparisons
                    // are false, falls through to the failure.
                    if (std::isfinite(got) && std::abs(got - want) <= 1e-6) continue;
                    ADD_FAILURE() << "frame " << f << " channel " << ch << ": " << got << ", expected "
                                  << want;
                    ++wrong;
                }
        }
        EXPECT_TRUE(handle->close());
    }
}

// Where the sources start and stop, independently of the gain scheme: one source silent, the
// other shows its gain frame by frame.
TEST_F(ACrossfadeStreamTest, SourcesStartAndStopAtTheirFrames) {
    auto silent = floatSource(2, kSourceFrames, 48000.0f, [](int64, int32) { return 0.0f; });
    // With no curves the gains are constant inside the ranges, so a run needs just its bounds and
    // its first source frame. One length serves both sides of the crossfade.
    struct Edge {
        std::string name;
        bool hearA;
        int64 offset;
        int32 length;
        int32 shift;
        float gainB;
        // (first position, end position, source frame at the first position or -1 for silence)
        std::vector<std::tuple<int64, int64, int64>> runs;
    };
    // In the second case A's frame is 100 + position - 200: negative before position 100, frame 0
    // there, and cut off at 1000 + 200 = 1200. In the last case B plays on at 0.25 after its
    // length of 600.
    const std::vector<Edge> edges = {
        {"B delayed by 200 is silent before", false, 300, 1000, 200, 1.0f, {{0, 200, -1}, {200, 1300, 300}}},
        {"A delayed by 200 plays from before its offset",
         true,
         100,
         1000,
         -200,
         1.0f,
         {{0, 100, -1}, {100, 1200, 0}, {1200, 1300, -1}}},
        {"A without curve plays until its length", true, 0, 1000, 0, 1.0f, {{0, 1000, 0}, {1000, 1300, -1}}},
        {"B without curve plays at its gain", false, 0, 600, 0, 0.25f, {{0, 1300, 0}}},
    };
    for (const Edge& e : edges) {
        SCOPED_TRACE(e.name);
        AudioStream* a = e.hearA ? sourceA.get() : silent.get();
        AudioStream* b = e.hearA ? silent.get() : sourceB.get();
        auto stream = SharedPtr<ACrossfadeStream>::adopt(
            new ACrossfadeStream(a, e.hearA ? e.offset : 0, nullptr, e.length, b, e.hearA ? 0 : e.offset,
                                 nullptr, e.length, e.shift, e.gainB));
        AudioStreamHandle* handle = stream->openDataStream(1);
        ASSERT_NE(handle, nullptr);
        std::vector<float> out(1300 * 2);
        // No seek comes first: a newly made stream starts at position 0, which the run bounds rely
        // on.
        ASSERT_EQ(handle->read(1300, out.data()), 1300);
        for (auto [first, end, sourceFrame] : e.runs)
            for (int64 p = first; p < end; ++p) {
                const int64 frame = sourceFrame < 0 ? -1 : sourceFrame + (p - first);
                // A has gain 1 up to its end, so its samples appear unscaled. The second channel
                // is the one compared.
                const float want = frame < 0 ? 0.0f
                                   : e.hearA ? crossfadeSampleA(frame, 1)
                                             : e.gainB * crossfadeSampleB(frame, 1);
                ASSERT_NEAR(out[size_t(p) * 2 + 1], want, 1e-6) << "position " << p;
            }
        handle->close();
    }
}

TEST_F(ACrossfadeStreamTest, OpensCountAndTheLastCloseReleasesBothReaders) {
    auto stream = SharedPtr<ACrossfadeStream>::adopt(
        new ACrossfadeStream(sourceA.get(), 0, nullptr, 100, sourceB.get(), 0, nullptr, 100, 0, 1.0f));
    float frame[2];
    // An open for writing is refused and leaves no open behind, so the count below starts from
    // zero.
    EXPECT_EQ(stream->openDataStream(AudioStream::kOpenWrite | 1), nullptr);
    EXPECT_FALSE(stream->isOpen());

    AudioStreamHandle* first = stream->openDataStream(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(stream->openDataStream(1), first);
    EXPECT_EQ(first->write(1, frame), kAudioResultNotSupported);
    // The first of two closes leaves the stream usable: the seek and read that follow still work
    // and move the position to 51.
    EXPECT_TRUE(first->close());
    EXPECT_TRUE(stream->isOpen());
    EXPECT_EQ(first->seek(50), 50);
    EXPECT_EQ(first->read(1, frame), 1);
    EXPECT_TRUE(first->close());
    EXPECT_FALSE(stream->isOpen());

    // Closed: every call answers failure; the position stays where reading left it.
    EXPECT_FALSE(first->close());
    EXPECT_EQ(first->seek(3), -1);
    EXPECT_EQ(first->read(1, frame), -1);
    EXPECT_EQ(first->tell(), 51);
    // A position out of any file's range fails the read instead of overflowing.
    ASSERT_EQ(stream->openDataStream(1), first);
    // Seeking accepts the position without comparing it to the length; the read is what fails.
    EXPECT_EQ(first->seek(INT64_MAX - 10), INT64_MAX - 10);
    EXPECT_EQ(first->read(1, frame), kAudioResultFailed);
    // Brings the position back, because the check after reopening expects 51.
    EXPECT_EQ(first->seek(51), 51);
    EXPECT_TRUE(first->close());
    // It opens again, at the same position.
    ASSERT_EQ(stream->openDataStream(1), first);
    EXPECT_EQ(first->tell(), 51);
    EXPECT_TRUE(first->close());
}

TEST_F(ACrossfadeStreamTest, ReportsTheWiderSourceAndARateOfA) {
    auto mono = floatSource(1, 100, 44100.0f, [](int64, int32) { return 0.5f; });
    auto stream = SharedPtr<ACrossfadeStream>::adopt(
        new ACrossfadeStream(mono.get(), 0, nullptr, 10, sourceB.get(), 0, nullptr, 20, 5, 1.0f));
    EXPECT_EQ(stream->getChannelCount(), 2);
    EXPECT_EQ(stream->getSampleRate(), 44100.0f);
    EXPECT_EQ(stream->getFrameSize(), 8);
    EXPECT_EQ(stream->getSampleFormat(), kSampleFormatFloat);
    EXPECT_EQ(stream->getSampleSize(), 32);
    EXPECT_EQ(stream->getFrameCount(), 26);
    EXPECT_EQ(stream->getSourceStream(), mono.get());
    ASpeakerArrangement mine;
    ASpeakerArrangement theirs;
    EXPECT_TRUE(stream->getSpeakerArrangement(mine));
    sourceB->getSpeakerArrangement(theirs);
    EXPECT_TRUE(mine == theirs);

    // A missing source does not stop construction, but the stream reports one channel although A
    // has two, and it cannot be opened.
    auto lonely = SharedPtr<ACrossfadeStream>::adopt(
        new ACrossfadeStream(sourceA.get(), 0, nullptr, 10, nullptr, 0, nullptr, 10, 0, 1.0f));
    EXPECT_EQ(lonely->getChannelCount(), 1);
    EXPECT_EQ(lonely->openDataStream(1), nullptr);
}

TEST_F(ACrossfadeStreamTest, CopiesCurvesAndLeavesTheCallersAlone) {
    SharedPtr<MInterpolator> falling = makeFadeCurve(FadeCurve::Falling);
    SharedPtr<MInterpolator> rising = makeFadeCurve(FadeCurve::Rising);
    auto stream = SharedPtr<ACrossfadeStream>::adopt(new ACrossfadeStream(
        sourceA.get(), 10, falling.get(), 500, sourceB.get(), 20, rising.get(), 400, -7, 0.5f));
    AudioStreamHandle* handle = stream->openDataStream(1);
    ASSERT_NE(handle, nullptr);
    // The lengths are 500 and 400. Fitting the caller's own curves to them would have moved their
    // largest x away from 1.
    EXPECT_EQ(falling->getXMax(), 1.0);
    EXPECT_EQ(rising->getXMax(), 1.0);

    // Cloned while the original is open: the copy starts closed, at position 0, with an open count
    // of its own.
    auto copy = SharedPtr<ACrossfadeStream>::adopt(static_cast<ACrossfadeStream*>(stream->clone()));
    EXPECT_FALSE(copy->isOpen());
    EXPECT_EQ(copy->getFrameCount(), stream->getFrameCount());
    AudioStreamHandle* copyHandle = copy->openDataStream(1);
    ASSERT_NE(copyHandle, nullptr);
    EXPECT_EQ(copyHandle->tell(), 0);
    // The stream has max(500 + 7, 400) + 1 = 508 frames, so 600 frames also compare what follows
    // the end.
    std::vector<float> mine(600 * 2);
    std::vector<float> theirs(600 * 2);
    ASSERT_EQ(handle->read(600, mine.data()), 600);
    ASSERT_EQ(copyHandle->read(600, theirs.data()), 600);
    EXPECT_EQ(mine, theirs);
    handle->close();
    copyHandle->close();
}

// Source failures reach the reader; one "not ready" is tried again.
TEST_F(ACrossfadeStreamTest, SourceFailuresAndOneRetryOfNotReady) {
    // A result of 64 stands for success; the other values are the error codes the reader should
    // get.
    struct Failure {
        std::string name;
        int32 notReadyReads;
        int32 extraFrames;
        bool failSeek;
        int32 result;
    };
    const std::vector<Failure> failures = {
        {"not ready once", 1, 0, false, 64},
        {"not ready twice", 2, 0, false, kAudioResultNotReady},
        {"more frames than asked", 0, 1, false, kAudioResultFailed},
        {"seek fails", 0, 0, true, kAudioResultFailed},
    };
    for (const Failure& f : failures) {
        for (bool onA : {true, false}) {
            SCOPED_TRACE(f.name + (onA ? " on A" : " on B"));
            auto scripted = SharedPtr<ScriptedFloatSource>::adopt(new ScriptedFloatSource(500));
            auto plain = floatSource(1, 500, 44100.0f, [](int64, int32) { return 0.0f; });
            AudioStream* a = onA ? static_cast<AudioStream*>(scripted.get()) : plain.get();
            AudioStream* b = onA ? static_cast<AudioStream*>(plain.get()) : scripted.get();
            // A without a curve has gain 1 up to 1000, and B with length 0 has its full gain 1
            // from the start. The scripted source therefore comes through unscaled on either side,
            // added to silence.
            auto stream = SharedPtr<ACrossfadeStream>::adopt(
                new ACrossfadeStream(a, 0, nullptr, 1000, b, 0, nullptr, 0, 0, 1.0f));
            AudioStreamHandle* handle = stream->openDataStream(1);
            ASSERT_NE(handle, nullptr);
            // Set after opening, so that the open itself meets a source that behaves normally.
            scripted->notReadyReads = f.notReadyReads;
            scripted->extraFrames = f.extraFrames;
            scripted->failSeek = f.failSeek;
            std::vector<float> out(64);
            EXPECT_EQ(handle->read(64, out.data()), f.result);
            if (f.result == 64) {
                // One refused read plus the retry that succeeded.
                EXPECT_EQ(scripted->reads, 2);
                // Frame i of the scripted source holds i + 1.
                for (int32 i = 0; i < 64; ++i) ASSERT_FLOAT_EQ(out[size_t(i)], float(i + 1));
            }
            handle->close();
        }
    }
}

TEST_F(ACrossfadeStreamTest, SteadyReadsAllocateNothing) {
    SharedPtr<MInterpolator> falling = makeFadeCurve(FadeCurve::EqualPowerFalling);
    SharedPtr<MInterpolator> rising = makeFadeCurve(FadeCurve::EqualPowerRising);
    auto stream = SharedPtr<ACrossfadeStream>::adopt(new ACrossfadeStream(
        sourceA.get(), 0, falling.get(), 2500, sourceB.get(), 0, rising.get(), 2500, 0, 1.0f));
    AudioStreamHandle* handle = stream->openDataStream(1);
    ASSERT_NE(handle, nullptr);
    std::vector<float> out(512 * 2);
    // The first read may allocate, as may the vector and the open; counting starts after them. The
    // four counted reads cover positions 512 to 2559 and so run past the end at 2501.
    ASSERT_EQ(handle->read(512, out.data()), 512);
    AllocationCount count;
    for (int32 i = 0; i < 4; ++i) ASSERT_EQ(handle->read(512, out.data()), 512);
    EXPECT_EQ(count.made(), 0);
    handle->close();
}

} // namespace
