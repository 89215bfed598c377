// Speed of a time value's text (`TTimeValue::toString`), the work every time display does on
// each redraw, in each display format: seconds, 25 fps, 29.97 drop-frame, 16 mm and 35 mm feet,
// samples, bars and beats (over a constant tempo and 4/4), and a seconds value shown in the
// transport's format (25 fps). One iteration is 10^5 texts of times spread over an hour.
//
// Beside each stands a plain loop: the same times broken into fields and printed by
// `TTimeFields` directly, into a character buffer. The difference is what the value adds: its
// offsets, the flags, the string it fills and, when it follows the transport, the conversion.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/model/time/conversion/ttimefields.h"
#include "sequencer/model/time/tempo/tconstantmaps.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/model/time/values/ttimevalue.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int32 kCalls = 100000;

struct Format {
    const char* name;
    int32 type;   // -1: bars and beats
    bool follows; // a seconds value shown in the transport's format
};

const Format kFormats[] = {
    {"seconds", TTimeDomain::kSeconds, false},
    {"25 fps", TTimeDomain::kFrames25, false},
    {"29.97 dfps", TTimeDomain::kFrames2997Drop, false},
    {"16 mm", TTimeDomain::kFeetFrames16mm, false},
    {"35 mm", TTimeDomain::kFeetFrames35mm, false},
    {"samples", TTimeDomain::kSamples, false},
    {"bars", -1, false},
    {"seconds in 25 fps", TTimeDomain::kSeconds, true},
};

class Maps {
public:
    Maps() : tempo(new TSingleTempoTrack(120.f)), signature(new TSimpleSignatureTrack(4, 4)) {}
    ~Maps() {
        tempo->release();
        signature->release();
    }
    TSingleTempoTrack* tempo;
    TSimpleSignatureTrack* signature;
};

TTimeDomain domainOf(const Format& format, const Maps& maps) {
    return format.type < 0 ? TTimeDomain(maps.tempo, maps.signature) : TTimeDomain(format.type, 48000.0);
}

// The i-th time: an hour walked in uneven steps.
double secondsAt(int32 i) {
    return double((i * 7919) % 3600000) / 1000.0;
}

void valueText(benchmark::State& state) {
    const Format& format = kFormats[state.range(0)];
    state.SetLabel(format.name);
    Maps maps;
    std::unique_ptr<TGTransport> engine;
    if (format.follows) {
        engine = std::make_unique<TGTransport>();
        engine->setTimeFormat(TTimeDomain::kFrames25);
    }
    const TTimeDomain domain = domainOf(format, maps);
    TTimeValue value(TTime(domain, 0.0), false);
    value.enableNotification(false);
    if (format.follows) value.setFollowTransportFormat(true);
    String text;
    for (auto _ : state) {
        for (int32 i = 0; i < kCalls; i++) {
            value.setSeconds(secondsAt(i), false);
            value.toString(text);
            benchmark::DoNotOptimize(text.length());
        }
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void plainText(benchmark::State& state) {
    const Format& format = kFormats[state.range(0)];
    state.SetLabel(format.name);
    Maps maps;
    const TTimeDomain domain =
        format.follows ? TTimeDomain(TTimeDomain::kFrames25, 1.0) : domainOf(format, maps);
    TTime time(domain, 0.0);
    TTimeFields fields(domain.type);
    char8 text[TTimeFields::kTextSize];
    for (auto _ : state) {
        for (int32 i = 0; i < kCalls; i++) {
            time.value = TTimeDomain::convert(gSecondsDomain, domain, secondsAt(i));
            fields.fromTime(time);
            benchmark::DoNotOptimize(fields.toString(text));
        }
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

} // namespace

BENCHMARK(valueText)->DenseRange(0, int32(std::size(kFormats)) - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(plainText)->DenseRange(0, int32(std::size(kFormats)) - 1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
