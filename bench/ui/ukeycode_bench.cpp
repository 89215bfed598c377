// Speed of reading key texts, as key command files and skin shortcuts are read at start: one
// iteration parses the text of every named key and of every letter and digit, each plain and
// with all four modifiers, in English. The figure is the time for the whole set.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/commands/ukeycode.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

std::vector<String> everyKeyText() {
    std::vector<String> texts;
    const uint8 all = UKeyCode::kControl | UKeyCode::kMeta | UKeyCode::kAlternate | UKeyCode::kShift;
    for (uint8 modifiers : {uint8(0), all}) {
        for (int32 key = 1; key <= UKeyCode::kKeyNameCount; ++key) {
            String text;
            texts.push_back(UKeyCode(0, uint8(key), modifiers).toString(text));
        }
        for (int32 key = UKeyCode::kDigit0; key <= UKeyCode::kLetterZ; ++key) {
            String text;
            UKeyCode(0, uint8(key), modifiers).toString(text);
            if (!text.isEmpty()) texts.push_back(text);
        }
    }
    return texts;
}

void parseEveryKeyText(benchmark::State& state) {
    const std::vector<String> texts = everyKeyText();
    for (auto _ : state) {
        for (const String& text : texts) {
            UKeyCode key;
            key.fromString(text.text16());
            benchmark::DoNotOptimize(key);
        }
    }
    state.counters["texts"] = double(texts.size());
}

} // namespace

BENCHMARK(parseEveryKeyText);
