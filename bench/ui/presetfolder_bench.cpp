// Speed of reading a folder list: a folder of 1,000 preset files (names in scrambled order, each
// holding a small settings object) is scanned and sorted as a preset menu first needs it, and
// the same list's every preset object is read from its file.
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/ui/presets/ffilepresetlist.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

constexpr int32 kPresetBenchFiles = 1000;

// A folder of preset files made once for the run and removed at exit.
class PresetBenchFolder {
public:
    PresetBenchFolder() {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/presetbench-XXXXXX";
        if (!mkdtemp(pattern.data())) return;
        native = pattern + "/Bench Bank";
        std::filesystem::create_directory(native);
        FFilePresetList* writer = new FFilePresetList(folder(), nullptr);
        CmString settings(u"a small settings object");
        for (int32 i = 0; i < kPresetBenchFiles; i++) {
            const int32 scrambled = int32((int64(i) * 7919) % kPresetBenchFiles);
            std::string name = "Preset " + std::to_string(100000 + scrambled);
            std::u16string wide(name.begin(), name.end());
            writer->addPreset(&settings, wide.c_str(), true, -1);
        }
        writer->release();
        root = pattern;
    }
    ~PresetBenchFolder() {
        std::error_code error;
        if (!root.empty()) std::filesystem::remove_all(root, error);
    }
    FNPath folder() const {
        String text = FNFileSystem::fromNativePath(native.c_str());
        return FNPath(text.text16(), FPath::kFolder);
    }

private:
    std::string root;
    std::string native;
};

PresetBenchFolder& presetBenchFolder() {
    static PresetBenchFolder folder;
    return folder;
}

void BM_FolderListScan(benchmark::State& state) {
    const FNPath folder = presetBenchFolder().folder();
    for (auto _ : state) {
        FFilePresetList* list = new FFilePresetList(folder, nullptr);
        benchmark::DoNotOptimize(list->countPresets(false));
        list->release();
    }
    state.SetItemsProcessed(state.iterations() * kPresetBenchFiles);
}
BENCHMARK(BM_FolderListScan)->Unit(benchmark::kMillisecond);

void BM_FolderListReadEveryPreset(benchmark::State& state) {
    const FNPath folder = presetBenchFolder().folder();
    FFilePresetList* list = new FFilePresetList(folder, nullptr);
    const int32 count = list->countPresets(false);
    for (auto _ : state) {
        for (int32 i = 0; i < count; i++)
            if (CmObject* object = list->getPresetObject(i)) object->release();
    }
    list->release();
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FolderListReadEveryPreset)->Unit(benchmark::kMillisecond);

} // namespace
