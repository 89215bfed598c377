// Speed of the translation service at start-up and on every UI text.
//
// - Start: a translator is made active on "de" and reads a generated table in the UTF-8 form of
//   2,000 keys with texts in seven languages (de, us, es, fr, it, jp, zh), language names read,
//   as the start-up does with the program's table. Goal: under 20 ms.
// - Translate: the text of a key the table holds and of one it lacks (which also searches the
//   English display texts). Goal: under 200 ns each.
#include "sequencer/ui/localization/ftranslator.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int32 kTableKeys = 2000;
const char8* const kTableLanguages[] = {"de", "us", "es", "fr", "it", "jp", "zh"};

// Keys like the program's: sentences of a few words, some longer than the 30 hashed units.
std::string tableKey(int32 index) {
    std::string key = "Command number " + std::to_string(index);
    if (index % 3 == 0) key += " of the project window with a longer sentence";
    return key;
}

const std::string& generatedTable() {
    static const std::string table = [] {
        std::string text =
            "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Translation>\n<LanguageTable>\n";
        for (const char8* code : kTableLanguages)
            text += std::string("  <language key=\"") + code + "\">Language " + code + "</language>\n";
        text += "</LanguageTable>\n<StringTable>\n";
        for (int32 i = 0; i < kTableKeys; i++) {
            const std::string key = tableKey(i);
            text += "  <String Key=\"" + key + "\">\n";
            for (const char8* code : kTableLanguages) {
                // The English text is the key itself, as in the program's table.
                const std::string value = std::string(code) == "us" ? "=" : key + " (" + code + ")";
                text += std::string("    <") + code + ">" + value + "</" + code + ">\n";
            }
            text += "  </String>\n";
        }
        text += "</StringTable>\n</Translation>\n";
        return text;
    }();
    return table;
}

void BM_TranslatorStartOnTable(benchmark::State& state) {
    const std::string& table = generatedTable();
    for (auto _ : state) {
        FTranslator translator;
        translator.loadLanguageFile("de", nullptr);
        const bool read = translator.loadMemory(table.data(), static_cast<int32>(table.size()), true);
        benchmark::DoNotOptimize(read);
        if (!read || translator.countLanguages() != 7) state.SkipWithError("the table was not read");
    }
    state.SetLabel(std::to_string(table.size() / 1024) + " KiB");
}
BENCHMARK(BM_TranslatorStartOnTable)->Unit(benchmark::kMillisecond);

void translateKey(benchmark::State& state, bool present) {
    const std::string& table = generatedTable();
    FTranslator translator;
    translator.loadLanguageFile("de", nullptr);
    translator.loadMemory(table.data(), static_cast<int32>(table.size()), true);
    const std::u16string key = present ? u"Command number 1500 of the project window with a longer sentence"
                                       : u"Command number 1500 of the project window with another ending";
    const FTranslator& reader = translator;
    for (auto _ : state) benchmark::DoNotOptimize(reader.translate(key.c_str()));
}

void BM_TranslatePresentKey(benchmark::State& state) {
    translateKey(state, true);
}
BENCHMARK(BM_TranslatePresentKey);

void BM_TranslateAbsentKey(benchmark::State& state) {
    translateKey(state, false);
}
BENCHMARK(BM_TranslateAbsentKey);

} // namespace
