// Speed of the port registry with a large audio interface (1024 capture and 1024 playback
// channels, as a JACK server with many clients may offer): registering its 2048 ports on a fresh
// registry, and restoring 1024 recorded track connections ("JACK", "playback_k") with
// connectToRecordedPort, as opening a project does. The goal is under 20 ms for both together.
//
// Beside it stands the walk the registry would do without its port ID index: each recorded
// connection found by building the port ID of every registered port in registration order and
// comparing it, as a list without an index must. The table gives ms per round, ours over the walk.
#include "bench/audio/benchtable.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/mixer/ports/pportregistry.h"
#include "tests/mixer/ports/fakeaudiodevice.h"
#include "tests/mixer/ports/typedport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int32 kChannels = 1024;
constexpr int32 kRecorded = 1024;

struct Session {
    Session() {
        PPortRegistry::destroyInstance();
        registry = PPortRegistry::instance();
        tracks = new TypedPortDevice("Tracks");
        for (int32 i = 0; i < kRecorded; i++) {
            String name;
            name.printf("Track %d", i + 1);
            inputs.push_back(tracks->input(name.text8(), "audio", nullptr, false));
            String port;
            port.printf("playback_%d", i + 1);
            records.emplace_back("JACK", port.text8());
        }
    }
    ~Session() {
        tracks->release();
        if (device) device->release();
        PPortRegistry::destroyInstance();
    }
    void registerPorts() {
        device = new FakeAudioDevice("JACK");
        device->addAudioPorts(kChannels, kChannels, true);
    }

    PPortRegistry* registry = nullptr;
    TypedPortDevice* tracks = nullptr;
    FakeAudioDevice* device = nullptr;
    std::vector<TypedPort*> inputs;
    std::vector<PDeviceConnection> records;
};

PPort* walkForID(PPortRegistry* registry, const String& id) {
    for (int32 i = 0; i < registry->countPorts(); i++) {
        PPort* port = registry->getPort(i);
        String current;
        if (port->getPortID(current) && current.compare(id) == 0) return port;
    }
    return nullptr;
}

void registerAndRestore(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        {
            Session session;
            state.ResumeTiming();
            session.registerPorts();
            for (int32 i = 0; i < kRecorded; i++)
                session.registry->connectToRecordedPort(session.inputs[size_t(i)],
                                                        session.records[size_t(i)]);
            benchmark::DoNotOptimize(session.inputs.back()->countConnections());
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

void registerAndWalk(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        {
            Session session;
            state.ResumeTiming();
            session.registerPorts();
            for (int32 i = 0; i < kRecorded; i++) {
                PortID id;
                id.build(session.records[size_t(i)].getName(), session.records[size_t(i)].getSecondName(),
                         true);
                if (PPort* target = walkForID(session.registry, id))
                    session.inputs[size_t(i)]->connect(target);
            }
            benchmark::DoNotOptimize(session.inputs.back()->countConnections());
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

BENCHMARK(registerAndRestore)->Unit(benchmark::kMillisecond);
BENCHMARK(registerAndWalk)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Both runs are timed in milliseconds (their unit), which the reporter keeps.
    TableReporter reporter;
    runForTable(reporter, &argc, argv);
    const double ours = reporter.figure("registerAndRestore");
    const double walk = reporter.figure("registerAndWalk");
    std::printf("%-58s %8s %10s %10s %8s\n", "operation", "size", "ours ms", "walk ms", "ratio");
    std::printf("%-58s %8s %10.2f %10.2f %8.3f\n", "register 2048 ports, restore 1024 recorded connections",
                "2048", ours, walk, walk > 0 ? ours / walk : 0.0);
    std::printf("goal: under 20 ms for ours\n");
    return 0;
}
