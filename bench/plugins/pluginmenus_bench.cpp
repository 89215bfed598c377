// Speed of the plug-in selection menu: `PluxEffectTypeValue::buildMenu` over a registry of 2,000
// plug-in classes, as a large installation offers: 1,600 effects of the current format spread
// over 40 categories with their speaker levels (and so over "More Plug-ins..." chains where a
// category is long), 300 effects of older formats in 30 vendor folders, and 100 instruments that
// the effect menu skips. Each round builds the menu into an empty one; emptying it again is not
// timed. The instrument menu over the same registry is the second row. Goal: under 20 ms.
#include "bench/audio/benchtable.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/plugins/catalog/pluxeffecttypevalue.h"
#include "sequencer/plugins/catalog/pluxpluginfomanager.h"
#include "sequencer/ui/values/menus/umenu.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

constexpr int32 kClasses = 2000;

FComponentRegistry& classes() {
    static FComponentRegistry* registry = [] {
        auto* made = new FComponentRegistry;
        const char* speakers[] = {"Stereo", "Mono", "Surround"};
        for (int32 i = 0; i < kClasses; i++) {
            FUID cid(0xBE0C0000 + uint32(i), 0x11112222, 0x33334444, 0x55556666);
            char name[64];
            std::snprintf(name, sizeof(name), "Plug-in %04d", (i * 7919) % kClasses);
            auto* description =
                new FComponentDescription(PluxPlugInfoManager::kAudioModuleCategory, u"",
                                          FComponentDescription::kManyInstances, nullptr, &cid);
            description->setName(name);
            char sub[96];
            if (i < 1600) {
                std::snprintf(sub, sizeof(sub), "Fx|Category %02d|%s", i % 40, speakers[i % 3]);
                description->sdkVersion = u"PLUX 3.1";
            } else if (i < 1900) {
                std::snprintf(sub, sizeof(sub), "Fx");
                description->sdkVersion = u"PLUX 2.4";
                char folder[64];
                std::snprintf(folder, sizeof(folder), "Vendor %02d\\Effects", i % 30);
                description->subFolder = folder;
            } else {
                std::snprintf(sub, sizeof(sub), "Instrument|Synth");
                description->sdkVersion = u"PLUX 3.1";
            }
            description->setSubCategories(sub);
            made->addComponent(description);
        }
        return made;
    }();
    return *registry;
}

void buildMenu(benchmark::State& state, int32 kind) {
    PluxEffectTypeValue value;
    value.setRegistry(&classes());
    value.setKind(kind);
    UMenu menu;
    for (auto _ : state) {
        value.buildMenu(&menu);
        benchmark::DoNotOptimize(menu.countAllItems());
        state.PauseTiming();
        menu.removeAllItems();
        state.ResumeTiming();
    }
}

void effectMenu(benchmark::State& state) {
    buildMenu(state, PluxEffectTypeValue::kEffects);
}
void instrumentMenu(benchmark::State& state) {
    buildMenu(state, PluxEffectTypeValue::kInstruments);
}

BENCHMARK(effectMenu)->Unit(benchmark::kMillisecond);
BENCHMARK(instrumentMenu)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    TableReporter reporter;
    runForTable(reporter, &argc, argv);
    std::printf("%-52s %8s %10s\n", "operation", "classes", "ms");
    std::printf("%-52s %8d %10.3f\n", "build the effect menu", kClasses, reporter.figure("effectMenu"));
    std::printf("%-52s %8d %10.3f\n", "build the instrument menu", kClasses,
                reporter.figure("instrumentMenu"));
    std::printf("goal: under 20 ms\n");
    return 0;
}
