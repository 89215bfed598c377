// The offline mixdown render: eight mono tracks record a take (the fixture is
// recordroadfixture.h), each channel plays into a mono output of its own, and the export renders
// what each output channel sends on (its last meter tap, after its fader) offline
// (`PluxOfflineRenderSource` through `PAudioExport`) over a range from a second before the take's
// events to a second after. The file must hold silence, then exactly
// the event's frames of the take file (each sample its capture channel's identity code, no frame
// lost or repeated, the frame at the event's offset first, on the frame of the event's start),
// then silence; and the realtime engine must run again afterwards.
#include "components/halyx/testsig/checker.h"
#include "components/halyx/testsig/identity.h"
#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "sequencer/audio/graph/disk/pluxstreamcache.h"
#include "sequencer/audio/graph/operators/pluxopchannelsplitters.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/record/pluxpreloader.h"
#include "sequencer/audio/render/paudioexport.h"
#include "sequencer/audio/render/pluxofflinerendersource.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/mixer/engine/channels/pluxaudiochannel.h"
#include "sequencer/mixer/engine/channels/pluxoutputchannel.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/project/mroot.h"
#include "tests/record/recordroadfixture.h"
#include "tests/support/floattake.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

using namespace recordroad;

namespace {

constexpr double kMixdownTakeSeconds = 2.0;
constexpr int32 kMixdownBits = 24;

class MixdownRoad : public MonoOutputRoad {
protected:
    MixdownRoad() { road.bits = kMixdownBits; }

    void SetUp() override {
        MonoOutputRoad::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(exportFolder.ok());
    }

    TempFolder exportFolder{"mixdownroad"};
};

} // namespace

TEST_F(MixdownRoad, theOfflineRenderHoldsEveryTracksTakeSampleExactly) {
    Take take;
    recordRoutedTake(kMixdownTakeSeconds, take);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitForSettledEngine());

    PluxProcessRoot* engine = PluxProcessRoot::instance();
    ASSERT_NE(engine, nullptr);
    const int64 eventStart = std::llround(take.t1 * road.rate);
    const double from = std::floor(take.t1) - 1.0;
    const double until = std::ceil(take.t2) + 1.0;
    for (int32 k = 0; k < road.tracks; ++k) {
        SCOPED_TRACE(k);
        int64 length = 0;
        uint32 firstPlayed = 0;
        ASSERT_NO_FATAL_FAILURE(routedTakePlay(take, k, kMixdownBits, length, firstPlayed));

        PluxOfflineRenderSource source(engine,
                                       monoOutputs[size_t(k)]->getProcessChannel()->getOutputSplitter(),
                                       &PluxPreloader::instance());
        ASSERT_EQ(source.getChannelCount(), 1);
        PAudioExport exporter(nullptr, 0);
        exporter.setDestinationFolder(exportFolder.folder());
        const std::string name = "track" + std::to_string(k);
        const std::u16string wide(name.begin(), name.end());
        exporter.setFileName(wide.c_str());
        ASSERT_TRUE(exporter.setSampleRate(double(road.rate)));
        exporter.setSource(&source);
        exporter.setRange(from, until - from);
        ASSERT_EQ(exporter.run(), PAudioExport::kExportDone) << exporter.getErrorText().text8();
        EXPECT_FALSE(engine->isOffline()) << "the engine is back to realtime processing";

        const std::vector<float> played = readFloatTake(exportFolder.nativeOf(name + ".wav"));
        ASSERT_EQ(int64(played.size()), std::llround((until - from) * road.rate));
        size_t first = 0;
        while (first < played.size() && played[first] == 0.0f) ++first;
        ASSERT_LT(first, played.size()) << "the track plays";
        EXPECT_EQ(int64(first), eventStart - std::llround(from * road.rate))
            << "the event sounds at its start";
        size_t last = played.size();
        while (last > first && played[last - 1] == 0.0f) --last;
        EXPECT_EQ(int64(last - first), length) << "the event's frames, then silence";
        uint32 code = 0;
        ASSERT_TRUE(halyx::testsig::decodeCode(played[first], kMixdownBits, code));
        EXPECT_EQ(halyx::testsig::frameOf(code, k, kMixdownBits), firstPlayed)
            << "the frame at the event's offset first";
        halyx::testsig::Checker checker(k, -1, kMixdownBits);
        checker.feed(played.data() + first, int64(last - first));
        checker.finish();
        EXPECT_TRUE(checker.isClean()) << checker.describe();
    }
    // The realtime engine goes on.
    const int64 now = enginePosition();
    EXPECT_TRUE(waitForPosition(now + road.rate / 2));
}
