// Speed of reading skin files. Each figure is a Google Benchmark line: the time per iteration.
//
// - readSkinFixture: the skin fixture of the placement tests read, its templates prepared and
//   the description installed in a skin manager (goal for a whole skin: under 50 ms).
// - readSyntheticSkin/2000: a skin of 2000 templates of eight views each, with scheme entries,
//   bitmaps and defines, read and prepared; then every template found by name (goal: under
//   200 ms).
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uidescriptionreader.h"
#include "sequencer/ui/skin/uiwizard.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

UIDescription* readSkin(const std::string& text) {
    UIDescriptionReader reader(text.data(), static_cast<int32>(text.size()));
    if (!reader.parse(nullptr)) return nullptr;
    return reader.takeDescription(true);
}

std::string syntheticSkin(int32 templates) {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<skin>\n<header>\n"
                       "<info name=\"Skin-Name\" value=\"Synthetic\"/>\n</header>\n<resources>\n";
    for (int32 i = 0; i < 200; i++)
        text += "<bitmap name=\"bitmap" + std::to_string(i) + "\" path=\"images/b" + std::to_string(i) +
                ".png\"/>\n";
    text += "</resources>\n<scheme>\n";
    for (int32 i = 0; i < 100; i++)
        text += "<color name=\"colour" + std::to_string(i) + "\" color=\"#102030\"/>\n";
    text += "</scheme>\n<definitions>\n";
    for (int32 i = 0; i < 100; i++)
        text += "<define name=\"define" + std::to_string(i) + "\" value=\"" + std::to_string(i) + "\"/>\n";
    text += "</definitions>\n<templates>\n";
    for (int32 t = 0; t < templates; t++) {
        // Out of name order, as skins written by hand are.
        const int32 n = (t * 7919) % templates;
        text += "<template name=\"Template" + std::to_string(n) + "\" size=\"0,0,400,300\">\n";
        text += "  <view name=\"body\" size=\"0,0,400,300\" attach=\"all\">\n";
        for (int32 v = 0; v < 6; v++)
            text += "    <button name=\"b" + std::to_string(v) + "\" size=\"" + std::to_string(v * 60) +
                    ",0,60,20\" title=\"Button " + std::to_string(v) + "\"/>\n";
        text += "    <variant condition=\"WINDOWS\"><text name=\"value\" size=\"0,40,200,20\"/></variant>\n";
        text += "  </view>\n</template>\n";
    }
    text += "</templates>\n</skin>\n";
    return text;
}

void readSkinFixture(benchmark::State& state) {
    const std::string text = readFile(std::string(MARRICK_SOURCE_DIR) + "/tests/data/ui/skins/placement.xml");
    if (text.empty()) {
        state.SkipWithError("the skin fixture is missing");
        return;
    }
    UIWizard wizard;
    for (auto _ : state) {
        UIDescription* description = readSkin(text);
        if (!description) {
            state.SkipWithError("the skin fixture does not read");
            return;
        }
        wizard.setDescription(description);
        description->release();
    }
}
BENCHMARK(readSkinFixture)->Unit(benchmark::kMillisecond);

void readSyntheticSkin(benchmark::State& state) {
    const int32 templates = static_cast<int32>(state.range(0));
    const std::string text = syntheticSkin(templates);
    std::vector<std::string> names;
    for (int32 t = 0; t < templates; t++) names.push_back("Template" + std::to_string(t));
    for (auto _ : state) {
        UIDescription* description = readSkin(text);
        if (!description) {
            state.SkipWithError("the synthetic skin does not read");
            return;
        }
        for (const std::string& name : names)
            if (!description->findTemplate(name.c_str())) state.SkipWithError("a template is missing");
        description->release();
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(readSyntheticSkin)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace
