/*
 * Checks AudioVolumeCurveStream, which plays a range of a source stream under a gain curve,
 * against gains worked out apart from it. A test wraps the fixture's stereo sine source with an
 * offset, a curve and a length, opens a handle, reads, and compares with the known source sample
 * times the reference gain. The reference uses a fitted copy of the same curve, because the stream
 * fits a copy of its own and leaves the caller's curve alone. The buffer pool must exist before a
 * stream is read.
 */
#include "sequencer/audio/streams/audiovolumecurvestream.h"

#include "sequencer/audio/streams/audiobufferpool.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/model/audio/mspline.h"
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

constexpr int64 kVolumeSourceFrames = 5000;

// The source's samples; silence past its end (where the memory stream reads zeros).
float volumeCurveSample(int64 frame, int32 channel) {
    if (frame < 0 || frame >= kVolumeSourceFrames) return 0.0f;
    // The phase shift of 1.5 radians per channel makes swapped or doubled channels show up as
    // wrong values.
    return 0.6f * float(std::sin(0.021 * double(frame) + 1.5 * channel));
}

class AudioVolumeCurveStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        AudioBufferPool::createGlobal();
        source = floatSource(2, kVolumeSourceFrames, 48000.0f, volumeCurveSample);
    }
    void TearDown() override { AudioBufferPool::destroyGlobal(); }

    SharedPtr<AudioMemoryStream> source;
};

TEST_F(AudioVolumeCurveStreamTest, EveryFrameFollowsTheCurve) {
    using F = FadeCurve;
    // offset is the source frame that the stream's frame 0 maps to, length the number of frames
    // the curve spans, and reads holds pairs of a seek position and a frame count.
    struct Case {
        std::string name;
        FadeCurve curve;
        int64 offset;
        int64 length;
        std::vector<std::pair<int64, int32>> reads;
    };
    // The reads differ in where they fall against the length: 1000 plus 5 ends exactly on 1005,
    // 600 plus 512 crosses 700 after 100 frames, and 1500 starts wholly past it.
    const std::vector<Case> cases = {
        {"fade-in, interpolated then exact", F::Rising, 0, 1005, {{0, 512}, {512, 512}, {1000, 5}}},
        {"fade-out from an offset", F::Falling, 1234, 2000, {{0, 4096}, {77, 300}, {1890, 200}}},
        {"equal power", F::EqualPowerRising, 10, 3000, {{0, 1024}, {1024, 1024}, {2048, 1024}}},
        {"reads past the length", F::EqualPowerFalling, 0, 700, {{600, 512}, {700, 512}, {1500, 1000}}},
        {"power curve through its floor", F::PowerOnFloor, 0, 1000, {{0, 1200}}},
        {"two points at one x", F::TwoAtOneX, 0, 1000, {{0, 1200}}},
        {"a curve that is not finite", F::NonFinite, 0, 1000, {{0, 1200}, {499, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedPtr<MInterpolator> curve = makeFadeCurve(c.curve);
        auto stream = SharedPtr<AudioVolumeCurveStream>::adopt(
            new AudioVolumeCurveStream(source.get(), c.offset, curve.get(), c.length));
        EXPECT_EQ(stream->getFrameCount(), c.length);
        AudioStreamHandle* handle = stream->openDataStream(1);
        ASSERT_NE(handle, nullptr);
        SharedPtr<MInterpolator> fitted = fittedCopy(curve.get(), c.length);
        ReferenceGain gain;
        gain.end = c.length;
        gain.after = 0.0;
        gain.curve = fitted.get();
        for (auto [position, frames] : c.reads) {
            SCOPED_TRACE("read of " + std::to_string(frames) + " at " + std::to_string(position));
            // 99 lies far above the source's peak of 0.6, so a sample that read leaves unwritten
            // fails the comparison, even where silence is expected.
            std::vector<float> out(size_t(frames) * 2, 99.0f);
            ASSERT_EQ(handle->seek(position), position);
            const int32 got = handle->read(frames, out.data());
            ASSERT_EQ(got, frames);
            int32 wrong = 0;
            for (int32 f = 0; f < got && wrong < 5; ++f)
                for (int32 ch = 0; ch < 2; ++ch) {
                    const float value = out[size_t(f) * 2 + size_t(ch)];
                    // The flag depends on the read's position and size as well as the frame, so
                    // the expected gain is tied to how the range is cut into reads.
                    const bool exact = inExactTail(position, got, f, c.length);
                    const double want =
                        gain.at(position, f, exact) * volumeCurveSample(c.offset + position + f, ch);
                    // A NaN in the expected value also makes the comparison false and is reported,
                    // so the non-finite curve has to give a finite gain on both sides.
                    if (std::isfinite(value) && std::abs(value - want) <= 1e-6) continue;
                    ADD_FAILURE() << "frame " << f << " channel " << ch << ": " << value << ", expected "
                                  << want;
                    ++wrong;
                }
        }
        EXPECT_TRUE(handle->close());
    }
}

// The constructor takes a copy of the curve with its x range still ending at 1, and the fitting to
// the 800 frames waits for openDataStream. The y maximum stays 1, and the caller's curve keeps its
// own range throughout.
TEST_F(AudioVolumeCurveStreamTest, TheFirstOpenFitsTheOwnCopyOfTheCurve) {
    SharedPtr<MInterpolator> curve = makeFadeCurve(FadeCurve::Falling);
    auto stream = SharedPtr<AudioVolumeCurveStream>::adopt(
        new AudioVolumeCurveStream(source.get(), 0, curve.get(), 800));
    ASSERT_NE(stream->getCurve(), nullptr);
    EXPECT_NE(stream->getCurve(), curve.get());
    EXPECT_EQ(stream->getCurve()->getXMax(), 1.0);
    AudioStreamHandle* handle = stream->openDataStream(1);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(stream->getCurve()->getXMax(), 800.0);
    EXPECT_EQ(stream->getCurve()->getYMax(), 1.0);
    EXPECT_EQ(curve->getXMax(), 1.0);
    // A clone is closed with a curve of its own.
    auto copy =
        SharedPtr<AudioVolumeCurveStream>::adopt(static_cast<AudioVolumeCurveStream*>(stream->clone()));
    EXPECT_EQ(copy->getAccessor(), nullptr);
    EXPECT_NE(copy->getCurve(), stream->getCurve());
    EXPECT_EQ(copy->getFrameCount(), 800);
    EXPECT_EQ(stream->openDataStream(AudioStream::kOpenWrite), nullptr);
    EXPECT_TRUE(handle->close());
}

TEST_F(AudioVolumeCurveStreamTest, ASplineReadBackFromItsAttributesPlaysItsShape) {
    // A curve read back from a project's attribute form has its points and ranges but not yet the
    // spline's coefficients; a range that already fits the event leaves the fitting nothing to
    // change, so the stream derives the coefficients of its copy itself.
    constexpr int64 kLength = 800;
    auto drawn = SharedPtr<MInterpolator>::adopt(new MSpline);
    curvetesting::addCurvePoints(drawn.get(), {{0.0, 0.0}, {300.0, 1.0}, {800.0, 0.25}}, false);
    drawn->setRange(0.0, double(kLength), 0.0, 1.0);
    drawn->pointsChanged();
    auto tree = SharedPtr<FAttributes>::adopt(new FAttributes);
    drawn->storeAttributes(*tree);
    auto restored = SharedPtr<MInterpolator>::adopt(new MSpline);
    ASSERT_TRUE(restored->restoreAttributes(*tree));

    auto stream = SharedPtr<AudioVolumeCurveStream>::adopt(
        new AudioVolumeCurveStream(source.get(), 0, restored.get(), kLength));
    AudioStreamHandle* handle = stream->openDataStream(1);
    ASSERT_NE(handle, nullptr);
    // The reference comes from the drawn curve, not the restored one, so a point or coefficient
    // lost on the way through the attributes shows up as a wrong gain.
    SharedPtr<MInterpolator> fitted = fittedCopy(drawn.get(), kLength);
    ReferenceGain gain;
    gain.end = kLength;
    gain.after = 0.0;
    gain.curve = fitted.get();
    std::vector<float> out(size_t(kLength) * 2);
    ASSERT_EQ(handle->read(int32(kLength), out.data()), kLength);
    int32 wrong = 0;
    for (int32 f = 0; f < int32(kLength) && wrong < 5; ++f) {
        const double want =
            gain.at(0, f, inExactTail(0, int32(kLength), f, kLength)) * volumeCurveSample(f, 0);
        if (std::abs(out[size_t(f) * 2] - want) <= 1e-6) continue;
        ADD_FAILURE() << "frame " << f << ": " << out[size_t(f) * 2] << ", expected " << want;
        ++wrong;
    }
    EXPECT_TRUE(handle->close());
}

// Without a curve the length does not silence anything: 1200 frames are read from a stream of
// length 1000, and the last 200 must still equal source frames 1100 to 1299. The comparison is
// exact, with no tolerance for a gain.
TEST_F(AudioVolumeCurveStreamTest, WithoutACurveTheFramesPassUnchanged) {
    auto stream = SharedPtr<AudioVolumeCurveStream>::adopt(
        new AudioVolumeCurveStream(source.get(), 100, nullptr, 1000));
    EXPECT_EQ(stream->getCurve(), nullptr);
    AudioStreamHandle* handle = stream->openDataStream(1);
    ASSERT_NE(handle, nullptr);
    std::vector<float> out(1200 * 2);
    ASSERT_EQ(handle->read(1200, out.data()), 1200);
    for (int32 f = 0; f < 1200; ++f) ASSERT_EQ(out[size_t(f) * 2 + 1], volumeCurveSample(100 + f, 1)) << f;
    handle->close();
}

TEST_F(AudioVolumeCurveStreamTest, SteadyReadsAllocateNothing) {
    SharedPtr<MInterpolator> curve = makeFadeCurve(FadeCurve::EqualPowerRising);
    auto stream = SharedPtr<AudioVolumeCurveStream>::adopt(
        new AudioVolumeCurveStream(source.get(), 0, curve.get(), 4000));
    AudioStreamHandle* handle = stream->openDataStream(1);
    ASSERT_NE(handle, nullptr);
    std::vector<float> out(512 * 2);
    // This read runs before counting starts, so memory set up on first use is not counted. With
    // the five that follow it covers 3072 frames, short of the length of 4000.
    ASSERT_EQ(handle->read(512, out.data()), 512);
    AllocationCount count;
    for (int32 i = 0; i < 5; ++i) ASSERT_EQ(handle->read(512, out.data()), 512);
    EXPECT_EQ(count.made(), 0);
    handle->close();
}

} // namespace
