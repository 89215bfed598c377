// Speed of the project's musical maps, read the way every musical time domain reads them:
// - the tempo track (`MTempoTrackEvent`): positionToTime and timeToPosition over maps of 10 to
//   10000 tempo events, one per bar, jumps and ramps mixed, tempos between 60 and 180;
// - the signature track (`MSignatureTrackEvent`): getBarInfo over maps of 5 to 5000
//   signatures, a new one every 1 to 4 bars, numerators 2 to 7 over 4 or 8.
// Each query comes from a fixed pseudo-random sequence of positions or times spread over the
// whole map, so that neither the search nor the caches see the same answer twice in a row.
//
// Beside each stands a plain loop doing the same work on flat arrays: a binary search over the
// points (or signature starts) and the same arithmetic (ttemposegment.h for the tempo segments).
// Before timing, every size checks that the reference gives the track's answers, so the ratio
// is the track's own cost (its read section, snapshot and virtual call) over the bare search.
//
// The table gives ns per conversion for ours and the plain loop, their ratio, and how many ns a
// tenfold map adds to ours: logarithmic growth adds about the same at each step, linear growth
// would multiply it by ten.
#include "bench/audio/benchtable.h"
#include "bench/model/benchrandom.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mlistaccessor.h"
#include "sequencer/model/time/signature/msignaturetrackevent.h"
#include "sequencer/model/time/signature/msignaturetracknode.h"
#include "sequencer/model/time/signature/mtimesignatureevent.h"
#include "sequencer/model/time/tempo/mtempoevent.h"
#include "sequencer/model/time/tempo/mtempotrackevent.h"
#include "sequencer/model/time/tempo/mtempotracknode.h"
#include "sequencer/model/time/tempo/ttemposegment.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32 kQueries = 4096;
constexpr double kTicksPerBar = 1920.0;
const int32 kTempoSizes[] = {10, 100, 1000, 10000};
const int32 kSignatureSizes[] = {5, 50, 500, 5000};

// --- Tempo

struct TempoPoint {
    double position;
    double time;
    double secondsPerQuarter;
    // Quarter notes per minute, worked out in single precision as the track does.
    double tempo;
    int32 type;
};

// The plain form of a tempo map: its points as flat arrays.
struct PlainTempo {
    std::vector<double> positions;
    std::vector<double> times;
    std::vector<TempoPoint> points;

    // The last point at or before x in keys (the first when x lies before it).
    static size_t pointAt(const std::vector<double>& keys, double x) {
        auto it = std::upper_bound(keys.begin(), keys.end(), x);
        return it == keys.begin() ? 0 : size_t(it - keys.begin()) - 1;
    }
    // The ramp towards the point after i, when that point ramps.
    bool ramp(size_t i, double& slope, double& intercept) const {
        if (i + 1 >= points.size() || points[i + 1].type != MTempoEvent::kRamp) return false;
        TTempoSegment::rampLine(points[i].position, points[i].tempo, points[i + 1].position,
                                points[i + 1].tempo, slope, intercept);
        return true;
    }
    double positionToTime(double x) const {
        const size_t i = pointAt(positions, x);
        const TempoPoint& p = points[i];
        double slope, intercept;
        if (ramp(i, slope, intercept))
            return p.time + TTempoSegment::rampDuration(slope, intercept, p.position, x);
        return TTempoSegment::jumpTime(p.position, p.time, p.secondsPerQuarter, x);
    }
    // Positions come out rounded to a thousandth of a tick, as the track gives them.
    double timeToPosition(double s) const {
        const size_t i = pointAt(times, s);
        const TempoPoint& p = points[i];
        double slope, intercept;
        const double x = ramp(i, slope, intercept)
                             ? TTempoSegment::rampPosition(slope, intercept, p.position, p.time, s)
                             : TTempoSegment::jumpPosition(p.position, p.time, p.secondsPerQuarter, s);
        return std::floor(x * 1000.0 + 0.5) / 1000.0;
    }
};

struct TempoCase {
    MTempoTrackEvent* track = nullptr;
    PlainTempo plain;
    std::vector<double> positions; // queries
    std::vector<double> times;     // queries
    bool agrees = false;
};

// One event per bar from position 0, the first a jump, the others jumps or ramps at random.
TempoCase* makeTempoCase(int32 events) {
    auto* c = new TempoCase;
    c->track = new MTempoTrackEvent;
    BenchRandom random(uint64(events) * 7919);
    {
        MAccessor* writer = c->track->getTempoNode()->newAccessor(MAccessor::kWrite);
        for (int32 i = 0; i < events; i++) {
            const float bpm = float(60 + random.next() % 121);
            const int32 type = i > 0 && random.next() % 2 ? MTempoEvent::kRamp : MTempoEvent::kJump;
            writer->insert(new MTempoEvent(i * kTicksPerBar, bpm, type));
        }
        writer->release();
    }
    c->track->publishSnapshot();

    const MEventArray& array = c->track->getTempoNode()->getEvents();
    for (int32 i = 0; i < array.count(); i++) {
        MTempoEvent* e = castToMTempoEvent(array.eventAt(i));
        const float secondsPerQuarter = e->getSecondsPerQuarter();
        c->plain.points.push_back({e->getStart(), e->getTime(), secondsPerQuarter,
                                   double(60.0f / secondsPerQuarter), e->getTempoType()});
        c->plain.positions.push_back(e->getStart());
        c->plain.times.push_back(e->getTime());
    }
    // Queries over the whole map and one bar beyond it.
    const double endPosition = events * kTicksPerBar;
    const double endTime = c->track->positionToTime(endPosition);
    for (int32 i = 0; i < kQueries; i++) {
        c->positions.push_back(random.unit() * endPosition);
        c->times.push_back(random.unit() * endTime);
    }
    c->agrees = int32(c->plain.points.size()) == events;
    for (int32 i = 0; i < kQueries && c->agrees; i++) {
        const double t = c->track->positionToTime(c->positions[i]);
        const double x = c->track->timeToPosition(c->times[i]);
        c->agrees = std::fabs(t - c->plain.positionToTime(c->positions[i])) <= 1e-9 * std::max(1.0, t) &&
                    std::fabs(x - c->plain.timeToPosition(c->times[i])) <= 1e-6 * std::max(1.0, x);
    }
    return c;
}

// --- Signatures

struct PlainSignature {
    int64 start;
    int64 bar;
    int32 numerator;
    int32 denominator;
};

// The plain form of a signature map: the starts as one array, the signatures beside it. Only
// positions at or after 0 and lengths of at least one tick, which is all the benchmark asks.
struct PlainSignatures {
    std::vector<int64> starts;
    std::vector<PlainSignature> signatures;

    void barInfo(int64 p, TBarInfo& out) const {
        auto it = std::upper_bound(starts.begin(), starts.end(), p);
        const size_t i = it == starts.begin() ? 0 : size_t(it - starts.begin()) - 1;
        const PlainSignature& s = signatures[i];
        const int64 beatLength = 1920 / s.denominator;
        const int64 barLength = s.numerator * beatLength;
        const int64 since = p - s.start;
        const int64 inBar = since % barLength;
        out.signatureStart = s.start;
        out.signatureEnd = i + 1 < starts.size() ? starts[i + 1] : INT64_MAX;
        out.bar = s.bar + since / barLength;
        out.barStart = p - inBar;
        out.barEnd = std::min(out.barStart + barLength, out.signatureEnd);
        out.beat = int32(inBar / beatLength);
        out.tick = double(inBar % beatLength);
        out.numerator = int16(s.numerator);
        out.denominator = int16(s.denominator);
    }
};

struct SignatureCase {
    MSignatureTrackEvent* track = nullptr;
    PlainSignatures plain;
    std::vector<double> positions; // queries, whole ticks
    bool agrees = false;
};

SignatureCase* makeSignatureCase(int32 signatures) {
    auto* c = new SignatureCase;
    c->track = new MSignatureTrackEvent;
    BenchRandom random(uint64(signatures) * 104729);
    MSignatureTrackNode* node = c->track->getSignatureNode();
    {
        MListAccessor writer(node, MAccessor::kUnlocked);
        int64 bar = 0;
        for (int32 i = 0; i < signatures; i++) {
            const int16 numerator = int16(2 + random.next() % 6);
            const int16 denominator = random.next() % 2 ? 4 : 8;
            writer.insert(new MTimeSignatureEvent(bar, numerator, denominator));
            bar += 1 + random.next() % 4;
        }
    }
    node->publishMap();

    int64 start = 0;
    int64 bar = 0;
    int64 barLength = 0;
    MListAccessor reader(node, MAccessor::kRead);
    while (MEvent* event = reader.next()) {
        auto* s = static_cast<MTimeSignatureEvent*>(event);
        if (!c->plain.signatures.empty()) start += (s->getBar() - bar) * barLength;
        bar = s->getBar();
        barLength = int64(s->getNumerator()) * (1920 / s->getDenominator());
        c->plain.starts.push_back(start);
        c->plain.signatures.push_back({start, bar, s->getNumerator(), s->getDenominator()});
    }
    const double end = double(start + 4 * barLength);
    for (int32 i = 0; i < kQueries; i++) c->positions.push_back(std::floor(random.unit() * end));

    c->agrees = int32(c->plain.signatures.size()) == signatures;
    for (int32 i = 0; i < kQueries && c->agrees; i++) {
        TBarInfo ours, plain;
        c->agrees = c->track->getBarInfo(c->positions[i], ours);
        c->plain.barInfo(int64(c->positions[i]), plain);
        c->agrees = c->agrees && ours.bar == plain.bar && ours.barStart == plain.barStart &&
                    ours.barEnd == plain.barEnd && ours.beat == plain.beat && ours.tick == plain.tick &&
                    ours.signatureStart == plain.signatureStart && ours.signatureEnd == plain.signatureEnd;
    }
    return c;
}

// Runs one query per iteration, walking the query list.
template <class Query> void queries(benchmark::State& state, const std::vector<double>& inputs, Query query) {
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(query(inputs[i]));
        i = (i + 1) & (kQueries - 1);
    }
}

std::string key(const char* operation, int32 size, const char* who) {
    return std::string(operation) + "/" + std::to_string(size) + "/" + who;
}

} // namespace

int main(int argc, char** argv) {
    std::map<int32, std::unique_ptr<TempoCase>> tempo;
    std::map<int32, std::unique_ptr<SignatureCase>> signature;
    for (int32 size : kTempoSizes) tempo[size].reset(makeTempoCase(size));
    for (int32 size : kSignatureSizes) signature[size].reset(makeSignatureCase(size));

    for (int32 size : kTempoSizes) {
        TempoCase* c = tempo[size].get();
        benchmark::RegisterBenchmark(
            key("positionToTime", size, "ours").c_str(), [c](benchmark::State& state) {
                queries(state, c->positions, [c](double x) { return c->track->positionToTime(x); });
            });
        benchmark::RegisterBenchmark(
            key("positionToTime", size, "plain").c_str(), [c](benchmark::State& state) {
                queries(state, c->positions, [c](double x) { return c->plain.positionToTime(x); });
            });
        benchmark::RegisterBenchmark(
            key("timeToPosition", size, "ours").c_str(), [c](benchmark::State& state) {
                queries(state, c->times, [c](double s) { return c->track->timeToPosition(s); });
            });
        benchmark::RegisterBenchmark(
            key("timeToPosition", size, "plain").c_str(), [c](benchmark::State& state) {
                queries(state, c->times, [c](double s) { return c->plain.timeToPosition(s); });
            });
    }
    for (int32 size : kSignatureSizes) {
        SignatureCase* c = signature[size].get();
        benchmark::RegisterBenchmark(key("getBarInfo", size, "ours").c_str(), [c](benchmark::State& state) {
            queries(state, c->positions, [c](double p) {
                TBarInfo info;
                c->track->getBarInfo(p, info);
                return info.bar;
            });
        });
        benchmark::RegisterBenchmark(key("getBarInfo", size, "plain").c_str(), [c](benchmark::State& state) {
            queries(state, c->positions, [c](double p) {
                TBarInfo info;
                c->plain.barInfo(int64(p), info);
                return info.bar;
            });
        });
    }

    TableReporter reporter;
    runForTable(reporter, &argc, argv);

    std::printf("%-16s %7s %10s %10s %8s %12s %s\n", "conversion", "events", "ours ns", "plain ns", "x plain",
                "+ns per 10x", "answers");
    auto rows = [&](const char* operation, const int32* sizes, size_t count, auto agrees) {
        double previous = 0.0;
        for (size_t i = 0; i < count; i++) {
            const double ours = reporter.figure(key(operation, sizes[i], "ours"));
            const double plain = reporter.figure(key(operation, sizes[i], "plain"));
            char step[32] = "";
            if (i > 0) std::snprintf(step, sizeof step, "%+.1f", ours - previous);
            std::printf("%-16s %7d %10.1f %10.1f %8.2f %12s %s\n", operation, sizes[i], ours, plain,
                        plain > 0 ? ours / plain : 0.0, step, agrees(sizes[i]) ? "same" : "DIFFER");
            previous = ours;
        }
    };
    auto tempoAgrees = [&](int32 size) { return tempo[size]->agrees; };
    rows("positionToTime", kTempoSizes, std::size(kTempoSizes), tempoAgrees);
    rows("timeToPosition", kTempoSizes, std::size(kTempoSizes), tempoAgrees);
    rows("getBarInfo", kSignatureSizes, std::size(kSignatureSizes),
         [&](int32 size) { return signature[size]->agrees; });

    for (auto& [size, c] : tempo) c->track->release();
    for (auto& [size, c] : signature) c->track->release();
    return 0;
}
