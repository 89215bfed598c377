/*
 * Covers the installable maker through which the collector obtains fade streams without naming
 * their classes. The maker is one process-wide setting, so the fixture clears it after each test.
 * One test asks for streams with no maker installed; the other installs the stream layer's maker,
 * checks the class and lengths of what it makes, and passes it objects it must turn down.
 */
#include "sequencer/audio/streams/afadestreammaker.h"

#include "sequencer/audio/streams/acrossfadestream.h"
#include "sequencer/audio/streams/audioclusterclipaudio.h"
#include "sequencer/audio/streams/audiovolumecurvestream.h"
#include "sequencer/model/audio/maudiocollector.h"
#include "tests/support/audio/fadecurves.h"
#include "tests/support/audio/floatsourcestream.h"

#include <gtest/gtest.h>

using namespace streamtesting;

namespace {

class AFadeStreamMakerTest : public ::testing::Test {
protected:
    void TearDown() override { MAudioStreamMaker::install(nullptr); }
};

TEST_F(AFadeStreamMakerTest, WithoutAMakerTheCollectorGetsNoStream) {
    // Cleared here as well, so the result does not depend on what was installed before the test
    // ran.
    MAudioStreamMaker::install(nullptr);
    auto source = floatSource(1, 10, 48000.0f, [](int64, int32) { return 0.0f; });
    EXPECT_EQ(MAudioStreamMaker::volumeCurveStream(source.get(), 0, nullptr, 10), nullptr);
    EXPECT_EQ(
        MAudioStreamMaker::crossfadeStream(source.get(), 0, nullptr, 5, source.get(), 0, nullptr, 5, 0, 1.0f),
        nullptr);
}

TEST_F(AFadeStreamMakerTest, MakesTheLayersStreamsOverItsStreamsOnly) {
    // Installing the clip audio of the stream layer installs the maker too.
    ASSERT_TRUE(AudioClusterClipAudio::install());
    ASSERT_NE(MAudioStreamMaker::getInstalled(), nullptr);
    auto source = floatSource(2, 100, 48000.0f, [](int64, int32) { return 0.5f; });
    SharedPtr<MInterpolator> curve = makeFadeCurve(FadeCurve::Falling);

    // The maker returns a new object with a reference that belongs to the caller, hence adopt.
    auto volume =
        SharedPtr<FObject>::adopt(MAudioStreamMaker::volumeCurveStream(source.get(), 5, curve.get(), 40));
    ASSERT_NE(volume.get(), nullptr);
    ASSERT_TRUE(volume->isTypeOf("AudioVolumeCurveStream"));
    // The collector keeps only a stream of this class as an event's cached play stream.
    EXPECT_TRUE(volume->isTypeOf(MAudioCollector::kStreamClassName));
    // The cast is unchecked; the assertion on the type name above is what makes it valid.
    auto* curveStream = static_cast<AudioVolumeCurveStream*>(volume.get());
    // A volume curve stream has exactly its length, without the extra frame a crossfade has.
    EXPECT_EQ(curveStream->getFrameCount(), 40);
    EXPECT_EQ(curveStream->getSourceStart(), 5);
    EXPECT_EQ(curveStream->getSourceStream(), source.get());

    // Both sides may use the same source at different offsets. A ends at 30 and B at 15 + 20 = 35,
    // so the crossfade has 36 frames.
    auto crossfade = SharedPtr<FObject>::adopt(MAudioStreamMaker::crossfadeStream(
        source.get(), 0, curve.get(), 30, source.get(), 10, nullptr, 20, 15, 0.5f));
    ASSERT_NE(crossfade.get(), nullptr);
    ASSERT_TRUE(crossfade->isTypeOf("ACrossfadeStream"));
    EXPECT_EQ(static_cast<ACrossfadeStream*>(crossfade.get())->getFrameCount(), 36);

    // Objects that are not streams of the layer give nothing; neither does a missing source.
    auto notAStream = SharedPtr<MInterpolator>::adopt(cloneCurve(curve.get()));
    // A curve is an object too, so it can be passed in, but it is not a stream. Both failures are
    // reported as null.
    EXPECT_EQ(MAudioStreamMaker::volumeCurveStream(notAStream.get(), 0, nullptr, 10), nullptr);
    EXPECT_EQ(MAudioStreamMaker::volumeCurveStream(nullptr, 0, nullptr, 10), nullptr);
    // Turned down at creation, although an ACrossfadeStream built directly without B can be
    // constructed and fails on opening.
    EXPECT_EQ(
        MAudioStreamMaker::crossfadeStream(source.get(), 0, nullptr, 5, nullptr, 0, nullptr, 5, 0, 1.0f),
        nullptr);
    EXPECT_EQ(MAudioStreamMaker::crossfadeStream(notAStream.get(), 0, nullptr, 5, source.get(), 0, nullptr, 5,
                                                 0, 1.0f),
              nullptr);
}

} // namespace
