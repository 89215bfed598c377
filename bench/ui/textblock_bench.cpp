// Speed of breaking text into lines as text views, alert boxes and progress dialogs do: one
// iteration breaks a text of 10240 characters (10 KB of English: paragraphs of 60 words) for a
// box 400 pixels wide in the default font, which measures the line so far at every space. The
// Japanese case breaks 10240 kana, where every character is a break. The counters give the
// text's length and the lines made.
#include "sequencer/foundation/settings/flocale.h"
#include "sequencer/ui/controls/displays/utextblock.h"
#include "sequencer/ui/graphics/fonts/ufont.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr size_t kTextLength = 10 * 1024;

std::u16string englishText() {
    static const char16* const words[] = {u"record", u"the",   u"take",   u"on",    u"track", u"twelve",
                                          u"while",  u"input", u"levels", u"stay",  u"below", u"zero",
                                          u"and",    u"the",   u"meter",  u"shows", u"peaks", u"in"};
    std::u16string text;
    size_t word = 0;
    while (text.size() < kTextLength) {
        text += words[word % std::size(words)];
        word++;
        text += (word % 60 == 0) ? u"\n" : u" ";
    }
    return text;
}

std::u16string japaneseText() {
    std::u16string text;
    for (char16 c = 0x3042; text.size() < kTextLength; c = char16(c == 0x3093 ? 0x3042 : c + 1))
        text.push_back(c);
    return text;
}

void breakText(benchmark::State& state, const std::u16string& text, int32 language) {
    FLocale* locale = FLocale::instance();
    const int32 before = locale->getLanguageIndex();
    locale->setLanguageIndex(language);
    const UFont font;
    int32 lines = 0;
    for (auto _ : state) {
        UTextBlock block(text.c_str(), FRect(0, 0, 400, 10), &font);
        lines = block.getLineCount();
        benchmark::DoNotOptimize(lines);
    }
    locale->setLanguageIndex(before);
    state.counters["characters"] = double(text.size());
    state.counters["lines"] = double(lines);
}

void breakEnglishText(benchmark::State& state) {
    breakText(state, englishText(), 0);
}

void breakJapaneseText(benchmark::State& state) {
    breakText(state, japaneseText(), 3);
}

} // namespace

BENCHMARK(breakEnglishText)->Unit(benchmark::kMillisecond);
BENCHMARK(breakJapaneseText)->Unit(benchmark::kMillisecond);
