// Speed of linked faders on the main thread: 64 channels linked (all selected, ad-hoc linking,
// relative), one of them the master, the studio started:
// - move: one change of the master's fader inside an open gesture, carried to the 63 others;
// - gesture: a whole gesture (begin, one change, end), the followers beginning and ending theirs.
// The goal for a linked fader edit across 64 channels is under 2 ms. The faders' curve is the
// fader taper's, which the program links in (seq_editors). The program's main is in
// slotsengine_bench.cpp.
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/mixer/slots/pmixerdevice.h"
#include "sequencer/mixer/slots/pmixervaluesynchronizer.h"
#include "sequencer/mixer/studio/pstudio.h"
#include "tests/mixer/slots/linkedchannel.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using linkedchannel::LinkedChannel;

class LinkedMixer {
public:
    explicit LinkedMixer(int32 count) : studio(new PStudio), mixer(new PMixerDevice("Mixer")) {
        UpdateHandler::instance(true);
        studio->startDevices();
        for (int32 index = 0; index < count; ++index) {
            auto* channel = new LinkedChannel(index);
            mixer->addChannel(channel, PMixerDevice::kOrdered);
            PMixerChannel::setChannelSelected(channel, true, false);
            channel->setDecibels(-20.0 + 0.1 * index);
        }
        PMixerValueSynchronizer::setLinkMode(PMixerValueSynchronizer::kLinkSelected);
        PMixerValueSynchronizer::instance()->setRelative(true);
        master = static_cast<LinkedChannel*>(mixer->getChannel(0))->volume;
    }
    ~LinkedMixer() {
        PMixerValueSynchronizer::setLinkMode(PMixerValueSynchronizer::kLinkGroups);
        mixer->release();
        FMessenger::instance()->dispatchMessages();
        UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
        studio->stopDevices();
        studio->release();
        PStudio::clearInstance();
    }
    LinkedMixer(const LinkedMixer&) = delete;
    LinkedMixer& operator=(const LinkedMixer&) = delete;

    PStudio* studio;
    PMixerDevice* mixer;
    PLUXVolumeValue* master = nullptr;
};

// Between two positions a few dB apart, so that no follower reaches the top.
float positionAt(PLUXVolumeValue* fader, int64 step) {
    return float(fader->positionOfDecibels((step & 1) ? -17.0 : -19.0));
}

void BM_LinkedFaderMove(benchmark::State& state) {
    LinkedMixer linked(int32(state.range(0)));
    linked.master->beginEdit();
    int64 step = 0;
    for (auto _ : state) linked.master->plugSetNormalizedWith(positionAt(linked.master, step++), true);
    linked.master->endEdit(true);
    // The last follower moved as far from where it started as the master did.
    auto* last = static_cast<LinkedChannel*>(linked.mixer->getChannel(int32(state.range(0)) - 1));
    const double masterMoved = linked.master->getDecibels() + 20.0;
    const double followerMoved = last->decibels() - (-20.0 + 0.1 * double(state.range(0) - 1));
    if (std::abs(masterMoved - followerMoved) > 0.1 || std::abs(masterMoved) < 0.5)
        state.SkipWithError("the followers did not follow");
    state.counters["followers"] = double(state.range(0) - 1);
}
BENCHMARK(BM_LinkedFaderMove)->Arg(64)->Unit(benchmark::kMicrosecond);

void BM_LinkedFaderGesture(benchmark::State& state) {
    LinkedMixer linked(int32(state.range(0)));
    int64 step = 0;
    for (auto _ : state) {
        linked.master->beginEdit();
        linked.master->plugSetNormalizedWith(positionAt(linked.master, step++), true);
        linked.master->endEdit(true);
        // The group edit the gesture opened closes with its posted message, as at the idle step.
        FMessenger::instance()->dispatchMessages();
    }
    state.counters["followers"] = double(state.range(0) - 1);
}
BENCHMARK(BM_LinkedFaderGesture)->Arg(64)->Unit(benchmark::kMicrosecond);

} // namespace
