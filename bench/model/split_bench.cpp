// Speed of folding eternal time into project time, block by block, as the audio thread does: one
// `split` of a 64-sample block (48 kHz) into the piece list the engine reserves (8 pieces),
// through the cycle transformer itself and through the process-wide transformer that the engine
// calls. The cycle runs from 1.0 s to 1.5 s, so that:
// - "every block wraps": each block straddles the cycle end and comes out as two pieces;
// - "running": consecutive blocks, one in 375 across a wrap, as playback meets them.
// Beside them stands a plain loop that folds the same blocks with the same arithmetic into a
// fixed array, with no record, read section or domain conversion: the least a fold can cost.
//
// This program counts every allocation of its thread (tests/support/allocationcount.h replaces
// the global operator new): the table gives ns per block, the ratio to the plain loop, the pieces
// per block and the allocations made over all timed blocks, which must be 0.
#include "bench/audio/benchtable.h"
#include "sequencer/model/time/conversion/tcycletransformer.h"
#include "sequencer/model/time/conversion/teternaltoprojecttransformer.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "tests/support/allocationcount.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr double kRate = 48000.0;
constexpr double kBlock = 64.0;
constexpr double kLeft = 1.0 * kRate;
constexpr double kRight = 1.5 * kRate;
constexpr double kLength = kRight - kLeft;

struct Figures {
    int64 allocations = 0;
    double piecesPerBlock = 0.0;
};
std::map<std::string, Figures> figures;

// The eternal start of block k: straddling the cycle end, or one after another.
double blockStart(bool wrapping, int64 k) {
    return wrapping ? kRight - kBlock / 2 + double(k) * kLength : double(k) * kBlock;
}

template <class Split>
void splitBlocks(benchmark::State& state, const std::string& name, bool wrapping, Split split) {
    TTimePieceList pieces;
    pieces.resize(8);
    int64 k = 0;
    int64 made = 0;
    AllocationCount count;
    for (auto _ : state) {
        pieces.removeAll();
        const double start = blockStart(wrapping, k++);
        split(start, start + kBlock, pieces);
        made += pieces.getCount();
        benchmark::DoNotOptimize(pieces.at(0).end);
    }
    const int64 allocations = count.made();
    figures[name] = {allocations, k > 0 ? double(made) / double(k) : 0.0};
}

// The plain fold: the same cycle arithmetic on a fixed array.
struct PlainPiece {
    double start, end, offset;
};
int32 plainSplit(double start, double end, PlainPiece* out) {
    const double n = end - start;
    double c = 0.0;
    double s = start;
    double d = s + n;
    if (s >= kRight) {
        s = std::fmod(s - kLeft, kLength) + kLeft;
        c = start - s;
        d = s + n;
    }
    int32 count = 0;
    while (d > kRight) {
        out[count++] = {s, kRight, c};
        d -= kLength;
        c += kLength;
        s = kLeft;
    }
    out[count++] = {s, d, c};
    return count;
}

const char* const kWays[] = {"every block wraps", "running"};

} // namespace

int main(int argc, char** argv) {
    const TTimeDomain samples(TTimeDomain::kSamples, kRate);
    TCycleTransformer* cycle = new TCycleTransformer;
    TCycleTransformer::Input input;
    input.left = TTime(gSecondsDomain, kLeft / kRate);
    input.right = TTime(gSecondsDomain, kRight / kRate);
    input.cycleEnabled = true;
    cycle->updateFrom(input, true);
    TEternalToProjectTransformer* global = TEternalToProjectTransformer::getGlobal();
    global->setTransformer(cycle);

    for (const char* way : kWays) {
        const bool wrapping = std::string(way) == kWays[0];
        const std::string tail = std::string("/") + way;
        std::string name = "cycle" + tail;
        benchmark::RegisterBenchmark(name.c_str(), [=, &samples](benchmark::State& state) {
            splitBlocks(state, name, wrapping, [&](double start, double end, TTimePieceList& pieces) {
                cycle->split(start, end, samples, pieces);
            });
        });
        name = "process-wide" + tail;
        benchmark::RegisterBenchmark(name.c_str(), [=, &samples](benchmark::State& state) {
            splitBlocks(state, name, wrapping, [&](double start, double end, TTimePieceList& pieces) {
                global->split(start, end, samples, pieces);
            });
        });
        name = "plain" + tail;
        benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
            PlainPiece pieces[8];
            int64 k = 0;
            int64 made = 0;
            AllocationCount count;
            for (auto _ : state) {
                const double start = blockStart(wrapping, k++);
                made += plainSplit(start, start + kBlock, pieces);
                benchmark::DoNotOptimize(pieces[0].end);
            }
            const int64 allocations = count.made();
            figures[name] = {allocations, k > 0 ? double(made) / double(k) : 0.0};
        });
    }

    TableReporter reporter;
    runForTable(reporter, &argc, argv);

    std::printf("%-32s %10s %8s %8s %12s\n", "split of 64 samples", "ns/block", "x plain", "pieces",
                "allocations");
    for (const char* way : kWays) {
        const std::string tail = std::string("/") + way;
        const double plain = reporter.figure("plain" + tail);
        for (const char* who : {"cycle", "process-wide", "plain"}) {
            const std::string name = who + tail;
            const Figures& f = figures[name];
            std::printf("%-32s %10.1f %8.2f %8.3f %12lld\n", name.c_str(), reporter.figure(name),
                        plain > 0 ? reporter.figure(name) / plain : 0.0, f.piecesPerBlock,
                        (long long)f.allocations);
        }
    }

    global->setTransformer(nullptr);
    cycle->release();
    return 0;
}
