// Speed of the solo manager with 64, 256 and 1024 registered participants and no links:
// - solo: solo one participant and un-solo it again (the origin's undo), which mutes and then
//   unmutes every other participant;
// - deactivate: solo one participant, then "Deactivate All Solo".
// Beside each stands a plain loop doing the work that cannot be avoided: one virtual apply call per
// participant and per mute change on bare objects (two passes over all participants for a solo and
// its undo). The table gives ns per operation, ours over the plain loop and ns per participant.
#include "bench/audio/benchtable.h"
#include "sequencer/mixer/studio/psoloclient.h"
#include "sequencer/mixer/studio/psolomanager.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

const int32 kSizes[] = {64, 256, 1024};
const char* const kOperations[] = {"solo", "deactivate"};

// A participant whose audio is one flag.
class BenchParticipant : public PSoloClient {
public:
    bool applyMute(bool muted) override {
        audible = !muted;
        return muted;
    }
    bool applySolo(bool soloed) override { return soloed; }
    bool audible = true;
};

// The reference: the same virtual call per participant on an object with one flag.
class PlainParticipant {
public:
    virtual ~PlainParticipant() = default;
    virtual bool apply(bool muted) {
        audible = !muted;
        return muted;
    }
    bool audible = true;
    bool muted = false;
};

std::string key(const char* operation, int32 size, const char* kind) {
    return std::string(operation) + "/" + std::to_string(size) + "/" + kind;
}

struct Studio {
    explicit Studio(int32 size) : participants(size) {
        for (auto& p : participants) {
            p = std::make_unique<BenchParticipant>();
            manager.addParticipant(p.get());
        }
    }
    ~Studio() {
        for (auto& p : participants) manager.removeParticipant(p.get());
    }
    PSoloManager manager;
    std::vector<std::unique_ptr<BenchParticipant>> participants;
};

void plainPasses(benchmark::State& state, int32 size, int32 passes) {
    std::vector<std::unique_ptr<PlainParticipant>> plain(size);
    for (auto& p : plain) p = std::make_unique<PlainParticipant>();
    for (auto _ : state) {
        for (int32 pass = 0; pass < passes; pass++) {
            const bool mute = pass % 2 == 0;
            for (int32 i = 1; i < size; i++) plain[i]->muted = plain[i]->apply(mute);
        }
        benchmark::ClobberMemory();
    }
}

void registerFor(int32 size) {
    benchmark::RegisterBenchmark(key("solo", size, "ours").c_str(), [size](benchmark::State& state) {
        Studio studio(size);
        PSoloClient* first = studio.participants.front().get();
        for (auto _ : state) {
            studio.manager.changeSolo(first, true, PSoloManager::kNormal);
            studio.manager.changeSolo(first, false, PSoloManager::kNormal);
        }
        if (studio.manager.isSoloActive()) state.SkipWithError("a solo was left active");
    });
    benchmark::RegisterBenchmark(key("solo", size, "plain").c_str(),
                                 [size](benchmark::State& state) { plainPasses(state, size, 2); });
    benchmark::RegisterBenchmark(key("deactivate", size, "ours").c_str(), [size](benchmark::State& state) {
        Studio studio(size);
        PSoloClient* middle = studio.participants[size / 2].get();
        for (auto _ : state) {
            studio.manager.changeSolo(middle, true, PSoloManager::kNormal);
            studio.manager.deactivateAllSolo();
        }
        if (studio.manager.isSoloActive()) state.SkipWithError("a solo was left active");
    });
    benchmark::RegisterBenchmark(key("deactivate", size, "plain").c_str(),
                                 [size](benchmark::State& state) { plainPasses(state, size, 2); });
}

} // namespace

int main(int argc, char** argv) {
    for (int32 size : kSizes) registerFor(size);

    TableReporter reporter;
    runForTable(reporter, &argc, argv);

    std::printf("%-12s %12s %12s %12s %8s %14s\n", "operation", "participants", "ours ns", "plain ns",
                "x plain", "ns/participant");
    for (const char* operation : kOperations) {
        for (int32 size : kSizes) {
            const double ours = reporter.figure(key(operation, size, "ours"));
            const double plain = reporter.figure(key(operation, size, "plain"));
            std::printf("%-12s %12d %12.1f %12.1f %8.2f %14.2f\n", operation, size, ours, plain,
                        plain > 0 ? ours / plain : 0.0, ours / size);
        }
    }
    return 0;
}
