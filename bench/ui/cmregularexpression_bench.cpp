// Speed of the wildcard matcher on a typed pattern full of stars: "*a*a*a*a*a*a*b" against 255
// characters, once a subject of only "a" (no match: every split would be tried by a plain
// backtracking matcher) and once one that ends in "b" (a match). Goal: under 1 ms either way.
#include "sequencer/ui/standard/cmregularexpression.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void matchManyStars(benchmark::State& state, bool endsInB) {
    CmRegularExpression expression(u"*a*a*a*a*a*a*b");
    std::u16string subject(255, u'a');
    if (endsInB) subject.back() = u'b';
    for (auto _ : state) benchmark::DoNotOptimize(expression.matches(subject.c_str()));
}

} // namespace

BENCHMARK_CAPTURE(matchManyStars, noMatch, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(matchManyStars, match, true)->Unit(benchmark::kMicrosecond);
