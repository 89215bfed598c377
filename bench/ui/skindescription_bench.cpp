// Speed of reading skin files. Each figure is a Google Benchmark line: the time per iteration.
//
// - readProjectSkin: the program's own skin (resources/Skins/skin: "skin.xml" and its includes,
//   each file read by its own reader, the includes merged into the skin's description), its
//   templates prepared and the description installed in a skin manager (goal: under 50 ms).
// - loadProjectSkin: the same skin through the skin manager's own load (includes, conditions)
//   and applied (goal: under 50 ms).
// - readSyntheticSkin/2000: a skin of 2000 templates of eight views each, with scheme entries,
//   bitmaps and defines, read and prepared; then every template found by name (goal: under
//   200 ms).
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/files/fnpath.h"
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
        text += "<color name=\"colour" + std::to_string(i) + "\" value=\"#102030\"/>\n";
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

const std::string kProjectSkin = std::string(MARRICK_SOURCE_DIR) + "/resources/Skins/skin";

// The description file at folder/name with its includes merged in: a bare name is found at the
// pack's root, a name with folders beside the including file.
UIDescription* readWithIncludes(const std::string& folder, const std::string& name, int32 depth) {
    const std::string text = readFile(folder + "/" + name);
    UIDescriptionReader reader(text.data(), static_cast<int32>(text.size()));
    if (text.empty() || !reader.parse(nullptr)) return nullptr;
    UIDescription* description = reader.takeDescription(false);
    CmArray includes(0, 10);
    includes.setOwnership(CmContainer::kOwning);
    description->collectIncludes(includes);
    for (int32 i = 0; i < includes.count() && depth < 2; i++) {
        String full;
        static_cast<FPath*>(includes.at(i))->getFullPath(full);
        std::string relative = full.text8();
        for (char& c : relative)
            if (c == '\\') c = '/';
        const size_t slash = relative.rfind('/');
        const std::string base =
            slash == std::string::npos ? folder : folder + "/" + relative.substr(0, slash);
        const std::string file = slash == std::string::npos ? relative : relative.substr(slash + 1);
        UIDescription* included = readWithIncludes(base, file, depth + 1);
        if (!included) {
            description->release();
            return nullptr;
        }
        description->merge(included);
    }
    return description;
}

void readProjectSkin(benchmark::State& state) {
    UIWizard wizard;
    for (auto _ : state) {
        UIDescription* description = readWithIncludes(kProjectSkin, "skin.xml", 0);
        if (!description) {
            state.SkipWithError("the program's skin is missing or does not read");
            return;
        }
        description->prepareTemplates();
        wizard.setDescription(description);
        description->release();
    }
}
BENCHMARK(readProjectSkin)->Unit(benchmark::kMillisecond);

void loadProjectSkin(benchmark::State& state) {
    UIWizard wizard;
    // The program's form of the native path: "\" between folders.
    std::string programPath = kProjectSkin + "/skin.xml";
    for (char& c : programPath)
        if (c == '/') c = '\\';
    String text(programPath.c_str());
    text.toWideString(0);
    FNPath path(text.text16(), FPath::kFile);
    for (auto _ : state) {
        if (!wizard.loadSkin(path)) {
            const std::string why = std::string("the skin manager does not load the program's skin: ") +
                                    wizard.getErrorText().text8();
            state.SkipWithError(why.c_str());
            return;
        }
        wizard.apply();
    }
}
BENCHMARK(loadProjectSkin)->Unit(benchmark::kMillisecond);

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
