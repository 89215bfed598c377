// A new project's default tracks on a large interface: createDefaultTracks on the dummy device
// with 256 inputs, each a mono input bus as the port handler makes them (one mono audio track per
// bus, its channel put onto its bus, the engine updated). The devices are the port handler tests'
// fixture, started once; each iteration times createDefaultTracks on a fresh empty project.
#include "sequencer/app/live/rlaudioporthandler.h"
#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtracklist.h"
#include "tests/app/live/rlaudioporthandlertesting.h"
#include "tests/support/privatestatehome.h"

#include <benchmark/benchmark.h>

namespace {

// The multitrack device keeps its journal of take files there: never the user's own.
PrivateStateHome stateHome;

constexpr int32 kInputs = 256;

// The fixture's devices, driven by hand outside a test run.
class DefaultTracksDevices : public porthandlertest::PortHandlerTest {
public:
    // The dummy device with `inputs` capture ports and the busses the handler makes of them, as
    // at the program's start; the multitrack device the tracks record on.
    bool open(int32 inputs) {
        SetUp();
        if (HasFatalFailure() || !RLAudioPortHandler::registerAudioTrackClass()) return false;
        startDevices(inputs, 2, inputs);
        if (HasFatalFailure() || !PluxDeck::preInit()) return false;
        deck = PluxDeck::instance();
        if (!deck || !deck->activate() || !handler->updateBusses(true)) return false;
        return settle();
    }
    int32 monoInputBusses() const { return int32(handler->collectMonoInputBusses().size()); }
    void close() {
        if (deck) deck->deactivate();
        deck = nullptr;
        TearDown();
    }
    void TestBody() override {}
    using PortHandlerTest::handler;
    using PortHandlerTest::settle;
    PluxDeck* deck = nullptr;
};

MRoot* emptyProject() {
    auto* project = new MRoot(nullptr);
    auto* list = new MTrackList(u"Tracks");
    project->setDataNode(list);
    list->release();
    return project;
}

void createDefaultTracks(benchmark::State& state) {
    DefaultTracksDevices devices;
    if (!devices.open(kInputs) || devices.monoInputBusses() != kInputs) {
        state.SkipWithError("the devices could not be started with a mono bus per input");
        devices.close();
        return;
    }
    int32 made = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MRoot* project = emptyProject();
        state.ResumeTiming();
        made = devices.handler->createDefaultTracks(project);
        state.PauseTiming();
        project->release();
        devices.settle();
        state.ResumeTiming();
        if (made != kInputs) {
            state.SkipWithError("not one track per input bus");
            break;
        }
    }
    state.counters["tracks"] = made;
    state.SetLabel("256 inputs, dummy device");
    devices.close();
}

} // namespace

BENCHMARK(createDefaultTracks)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
