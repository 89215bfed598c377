// Speed of a ".pluxpreset" with a large plug-in state: `Plux::PresetArchive::savePreset` and
// `loadPreset` through a component whose state is 16 MB, as a sampler or convolution plug-in
// stores it.
//
// - "save/memory": the preset written into a fresh memory stream (header, "Comp", "Info", list);
// - "save/durable file": the same, then put in the place of the preset file the way every preset
//   save does: written beside it, synced and renamed over it (fdurable::replaceWithBytes);
// - "load/file": the preset read from its file (warm in the page cache) into the component;
// - "load/memory": the same from memory.
//
// The program ends with exit status 1 when a loaded state is not the state saved, or the file on
// the disk is not the preset written. --quick runs each row once (the CTest case). The file goes
// to $SEQ_BENCH_DIR, by default the build folder (never a folder held in memory).
#include "bench/audio/benchfiles.h"
#include "bench/benchoptions.h"
#include "sequencer/foundation/files/fdurablefile.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/plugins/sdk/component.h"
#include "sequencer/plugins/sdk/pluxpresetarchive.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int32 kStateBytes = 16 << 20;
constexpr const char8* kMetaInfo = "<?xml version=\"1.0\" encoding=\"utf-8\"?><MetaInfo/>";
const TUID kClass = makeTUID(0x5A3D0B10, 0x16AB4C2D, 0x8E9F0011, 0x22334455);

bool quickRun = false;
bool wrongResult = false;
std::string presetPath;

// A component with a 16 MB state: its own bytes written in one call, read back into a buffer
// made once (a plug-in that reads its state allocates it beforehand or streams it).
class BigStateComponent : public Plux::Component {
public:
    BigStateComponent() : state(kStateBytes), restored(kStateBytes) {
        uint32 x = 0x9E3779B9u;
        for (uint8& byte : state) {
            x = x * 1664525u + 1013904223u;
            byte = static_cast<uint8>(x >> 24);
        }
    }

    tresult getState(IPluxStream* stream) override {
        int32 written = 0;
        if (stream->write(state.data(), kStateBytes, &written) != kResultOk || written != kStateBytes)
            return kResultFalse;
        return kResultOk;
    }
    tresult setState(IPluxStream* stream) override {
        int32 read = 0;
        if (stream->read(restored.data(), kStateBytes, &read) != kResultOk || read != kStateBytes)
            return kResultFalse;
        return kResultOk;
    }

    bool restoredTheState() const { return restored == state; }
    void forget() { std::fill(restored.begin(), restored.end(), uint8(0)); }

private:
    std::vector<uint8> state;
    std::vector<uint8> restored;
};

BigStateComponent& component() {
    static auto* made = new BigStateComponent;
    return *made;
}

// The preset in memory; false when saving fails.
bool saveToMemory(FMemoryStream& stream) {
    return Plux::PresetArchive::savePreset(&stream, kClass, &component(), nullptr, kMetaInfo);
}

std::string bytesOf(const FMemoryStream& stream) {
    return std::string(static_cast<const char*>(stream.getData()), static_cast<size_t>(stream.getSize()));
}

bool saveDurably() {
    FMemoryStream stream;
    if (!saveToMemory(stream)) return false;
    return fdurable::replaceWithBytes(presetPath, bytesOf(stream), 0644);
}

bool loadFromFile() {
    IPluxStream* file = Plux::PresetFileStream::open(presetPath.c_str(), "rb");
    if (!file) return false;
    const bool loaded = Plux::PresetArchive::loadPreset(file, kClass, &component());
    file->release();
    return loaded;
}

void saveMemory(benchmark::State& state) {
    for (auto _ : state) {
        FMemoryStream stream;
        if (!saveToMemory(stream)) {
            state.SkipWithError("savePreset failed");
            wrongResult = true;
            break;
        }
        benchmark::DoNotOptimize(stream.getData());
    }
    state.SetBytesProcessed(state.iterations() * int64(kStateBytes));
}

void saveDurableFile(benchmark::State& state) {
    for (auto _ : state) {
        if (!saveDurably()) {
            state.SkipWithError("the durable save failed");
            wrongResult = true;
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * int64(kStateBytes));
}

void loadFile(benchmark::State& state) {
    if (!saveDurably()) {
        state.SkipWithError("the durable save failed");
        wrongResult = true;
        return;
    }
    for (auto _ : state) {
        if (!loadFromFile()) {
            state.SkipWithError("loadPreset from the file failed");
            wrongResult = true;
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * int64(kStateBytes));
}

void loadMemory(benchmark::State& state) {
    FMemoryStream saved;
    if (!saveToMemory(saved)) {
        state.SkipWithError("savePreset failed");
        wrongResult = true;
        return;
    }
    for (auto _ : state) {
        FMemoryStream stream(saved.getData(), static_cast<int32>(saved.getSize()));
        if (!Plux::PresetArchive::loadPreset(&stream, kClass, &component())) {
            state.SkipWithError("loadPreset from memory failed");
            wrongResult = true;
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * int64(kStateBytes));
}

// What the rows rely on: the file holds the preset written in memory, and loading it (from the
// file or from memory) gives the component the state it saved. Untimed, once.
std::string checkRoundTrip() {
    FMemoryStream saved;
    if (!saveToMemory(saved)) return "savePreset failed";
    if (saved.getSize() < kStateBytes || std::memcmp(saved.getData(), "PLX3", 4) != 0)
        return "the preset does not start with \"PLX3\" or lacks the state";
    if (!fdurable::replaceWithBytes(presetPath, bytesOf(saved), 0644)) return "the durable save failed";
    std::ifstream in(presetPath, std::ios::binary);
    const std::string onDisk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (onDisk != bytesOf(saved)) return "the file is not the preset written";
    if (std::filesystem::exists(presetPath + fdurable::kSavingSuffix)) return "the temporary file was left";
    component().forget();
    if (!loadFromFile() || !component().restoredTheState()) return "the state loaded from the file differs";
    component().forget();
    FMemoryStream stream(saved.getData(), static_cast<int32>(saved.getSize()));
    if (!Plux::PresetArchive::loadPreset(&stream, kClass, &component()) || !component().restoredTheState())
        return "the state loaded from memory differs";
    return {};
}

void registerRows() {
    struct Row {
        const char* name;
        void (*run)(benchmark::State&);
        int32 iterations; // 0: as many as the library wants
    };
    const Row rows[] = {
        {"save/memory", &saveMemory, 0},
        // Each round syncs 16 MB: a few rounds tell the disk's figure.
        {"save/durable file", &saveDurableFile, 5},
        {"load/file", &loadFile, 0},
        {"load/memory", &loadMemory, 0},
    };
    for (const Row& row : rows) {
        auto* bench =
            benchmark::RegisterBenchmark(row.name, row.run)->Unit(benchmark::kMillisecond)->UseRealTime();
        if (quickRun)
            bench->Iterations(1);
        else if (row.iterations > 0)
            bench->Iterations(row.iterations);
    }
}

} // namespace

int main(int argc, char** argv) {
    quickRun = benchoptions::takeFlag(argc, argv, "--quick");
    std::string error;
    const std::string folder = benchfiles::benchFolder("bench_presetfile", SEQ_BENCH_BUILD_DIR, error);
    if (!error.empty()) {
        std::fprintf(stderr, "bench_presetfile: %s\n", error.c_str());
        return 1;
    }
    presetPath = folder + "/Big State.pluxpreset";
    error = checkRoundTrip();
    if (!error.empty()) {
        std::fprintf(stderr, "bench_presetfile: %s\n", error.c_str());
        std::filesystem::remove_all(folder);
        return 1;
    }
    std::printf("a preset with a %d MB component state, in %s; the round trip gives the state back\n",
                kStateBytes >> 20, folder.c_str());
    registerRows();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    if (wrongResult) {
        std::fprintf(stderr, "bench_presetfile: a save or load failed\n");
        return 1;
    }
    return 0;
}
