// Speed of the DSP kernels at every implementation level this processor runs, beside memcpy
// of the same traffic and plain loops compiled with -O3 -march=native.
//
// Sizes: blocks of 32, 256 and 4096 frames (in cache) and a buffer far beyond the last-level
// cache. The table at the end gives per operation, size and level: ns per frame, GB/s of the
// bytes read plus written, and the ratios to the plain loop (-march=native, which may use
// AVX-512), to the plain loop built for AVX2 (plain256) and to memcpy (above 1 = faster).
// Levels 1, 7 and 8 build the same implementations as levels 0, 4 and 4 and are not repeated.
//
// Before the runs every level's results are compared with the generic kernels', bit for bit (a
// block in the cache, and a distribution large enough to be written past the caches); a
// difference ends the program with exit status 1. --quick runs the check and the smallest size
// only: the CTest case.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/audio/benchtable.h"
#include "bench/audio/plainloops.h"
#include "bench/benchoptions.h"
#include "sequencer/audio/dsp/dspkernel.h"

namespace {

// In frames: one float buffer of this length is 128 MiB. Distributions divide it by their output
// count in `framesFor`.
constexpr int32 kLargeFrames = 32 * 1024 * 1024;
// The large distributions' goal at the top level: this share of memcpy's rate.
constexpr double kDistributeGoal = 0.90;

// The three kernel objects of one level, owned here and built together by `kernelsOf`. The
// operations reach their single kernels through these, so one `Kernels` serves every `OpSpec`.
struct Kernels {
    std::unique_ptr<DspConverterImpl> converter;
    std::unique_ptr<DspBufferImpl> buffers;
    std::unique_ptr<DspMixImpl> mix;
};

// Working memory for one operation at one size, filled by `prepare`. `bytes` holds the file data
// and is the input or the output depending on the direction of the conversion. `outPtrs` points
// into the vectors of `outs`, so a copy of this struct would still write to the original's
// outputs, and a change to `outs` needs the pointers taken again.
struct Buffers {
    std::vector<float> src, dst;
    std::vector<uint8> bytes;
    std::vector<std::vector<float>> outs;
    std::vector<float*> outPtrs;
    std::vector<float> gains, increments;
};

// One operation as a pair of calls doing the same work on the same `Buffers`: through a kernel
// object and through a plain loop. `name` has to be unique, since it is part of the buffer cache
// key and of the benchmark names by which the final table finds its times.
struct OpSpec {
    std::string name;
    int32 outputs;       // distribution only
    // For toInt24LE this is 7: a 4-byte float read and 3 bytes written. It sets the GB/s figures
    // and the length of the memcpy reference.
    int32 bytesPerFrame; // read plus written
    // Also selects the pattern `prepare` puts into `bytes`.
    int32 fileBytes;     // bytes of file data per frame, 0 when none
    std::function<void(Kernels&, Buffers&, int32)> kernel;
    std::function<void(Buffers&, int32, bool)> plain; // true: the -mavx2 build
};

// Each entry lists name, outputs, bytes per frame and file bytes by position, then the two calls.
// Gain and buffers have to match between the two calls, otherwise the ratios in the table compare
// different work.
std::vector<OpSpec> operations() {
    std::vector<OpSpec> ops;
    // Captures nothing, so the copies held by the `[=]` lambdas below stay valid after this
    // function has returned.
    auto conv = [](Kernels& k) -> DspConverterImpl& { return *k.converter; };
    ops.push_back({"toInt16LE", 0, 6, 2,
                   [=](Kernels& k, Buffers& b, int32 n) {
                       conv(k).floatToInt().toInt16LE(b.src.data(), b.bytes.data(), n, 0.8f, false);
                   },
                   [](Buffers& b, int32 n, bool avx2) {
                       (avx2 ? plainToInt16Avx2
                             : plainToInt16)(b.src.data(), reinterpret_cast<int16*>(b.bytes.data()), n, 0.8f);
                   }});
    ops.push_back({"fromInt16LE", 0, 6, 2,
                   [=](Kernels& k, Buffers& b, int32 n) {
                       conv(k).intToFloat().fromInt16LE(b.bytes.data(), b.dst.data(), n, 0.8f);
                   },
                   [](Buffers& b, int32 n, bool avx2) {
                       (avx2 ? plainFromInt16Avx2 : plainFromInt16)(
                           reinterpret_cast<const int16*>(b.bytes.data()), b.dst.data(), n, 0.8f);
                   }});
    ops.push_back({"toInt24LE", 0, 7, 3,
                   [=](Kernels& k, Buffers& b, int32 n) {
                       conv(k).floatToInt().toInt24LE(b.src.data(), b.bytes.data(), n, 0.8f, false);
                   },
                   [](Buffers& b, int32 n, bool avx2) {
                       (avx2 ? plainToInt24Avx2 : plainToInt24)(b.src.data(), b.bytes.data(), n, 0.8f);
                   }});
    ops.push_back({"fromInt24LE", 0, 7, 3,
                   [=](Kernels& k, Buffers& b, int32 n) {
                       conv(k).intToFloat().fromInt24LE(b.bytes.data(), b.dst.data(), n, 0.8f);
                   },
                   [](Buffers& b, int32 n, bool avx2) {
                       (avx2 ? plainFromInt24Avx2 : plainFromInt24)(b.bytes.data(), b.dst.data(), n, 0.8f);
                   }});
    ops.push_back({"toInt32LE", 0, 8, 4,
                   [=](Kernels& k, Buffers& b, int32 n) {
                       conv(k).floatToInt().toInt32LE(b.src.data(), b.bytes.data(), n, 0.8f, false, 0);
                   },
                   [](Buffers& b, int32 n, bool avx2) {
                       (avx2 ? plainToInt32Avx2
                             : plainToInt32)(b.src.data(), reinterpret_cast<int32*>(b.bytes.data()), n, 0.8f);
                   }});
    ops.push_back({"fromInt32LE", 0, 8, 4,
                   [=](Kernels& k, Buffers& b, int32 n) {
                       conv(k).intToFloat().fromInt32LE(b.bytes.data(), b.dst.data(), n, 0.8f, 0);
                   },
                   [](Buffers& b, int32 n, bool avx2) {
                       (avx2 ? plainFromInt32Avx2 : plainFromInt32)(
                           reinterpret_cast<const int32*>(b.bytes.data()), b.dst.data(), n, 0.8f);
                   }});
    ops.push_back({"toFloat32LE", 0, 8, 4,
                   [=](Kernels& k, Buffers& b, int32 n) {
                       conv(k).floatIeee().toFloat32LE(b.src.data(), b.bytes.data(), n, 0.8f, false);
                   },
                   [](Buffers& b, int32 n, bool avx2) {
                       (avx2 ? plainToFloat32Avx2 : plainToFloat32)(
                           b.src.data(), reinterpret_cast<float*>(b.bytes.data()), n, 0.8f);
                   }});
    // On a little-endian processor the file's floats already have the layout of floats in memory,
    // which is why the plain side is simply the scale loop.
    ops.push_back({"fromFloat32LE", 0, 8, 4,
                   [=](Kernels& k, Buffers& b, int32 n) {
                       conv(k).floatIeee().fromFloat32LE(b.bytes.data(), b.dst.data(), n, 0.8f);
                   },
                   [](Buffers& b, int32 n, bool avx2) {
                       (avx2 ? plainScaleAvx2 : plainScale)(reinterpret_cast<const float*>(b.bytes.data()),
                                                            b.dst.data(), n, 0.8f);
                   }});
    ops.push_back({"scale (gain copy)", 0, 8, 0,
                   [](Kernels& k, Buffers& b, int32 n) {
                       k.buffers->floatScaler().scale(n, b.src.data(), b.dst.data(), 0.8f);
                   },
                   [](Buffers& b, int32 n, bool avx2) {
                       (avx2 ? plainScaleAvx2 : plainScale)(b.src.data(), b.dst.data(), n, 0.8f);
                   }});
    // 12 bytes per frame, because the destination is read as well as written: 4 from `src`, 4 from
    // `dst`, 4 back to `dst`. `dst` is not cleared between iterations, so the sum carries on from
    // run to run; the small gain keeps each pass's addition below 0.001.
    ops.push_back({"accumulate", 0, 12, 0,
                   [](Kernels& k, Buffers& b, int32 n) {
                       k.buffers->floatAccumulator().accumulate(n, b.src.data(), b.dst.data(), 1e-3f);
                   },
                   [](Buffers& b, int32 n, bool avx2) {
                       (avx2 ? plainAccumulateAvx2 : plainAccumulate)(b.src.data(), b.dst.data(), n, 1e-3f);
                   }});
    // Traffic is one source float read plus one float written per output: 36 bytes per frame for 8
    // outputs. The lambdas take `outputs` by value, since they run long after the loop variable is
    // gone.
    for (int32 outputs : {1, 2, 8, 16, 64}) {
        ops.push_back({"distribute to " + std::to_string(outputs), outputs, 4 + 4 * outputs, 0,
                       [outputs](Kernels& k, Buffers& b, int32 n) {
                           // The second count is half the block. The plain loop gets the same
                           // pair, but as its last two arguments.
                           k.mix->floatDistributor().distribute(n, n / 2, b.src.data(), b.outPtrs.data(),
                                                                b.gains.data(), b.increments.data(), outputs);
                       },
                       [outputs](Buffers& b, int32 n, bool avx2) {
                           (avx2 ? plainDistributeAvx2 : plainDistribute)(b.src.data(), b.outPtrs.data(),
                                                                          b.gains.data(), b.increments.data(),
                                                                          outputs, n, n / 2);
                       }});
    }
    return ops;
}

// Size 0 stands for the large buffer. Dividing by the outputs keeps the memory written about the
// same for every distribution: 64 outputs get 524288 frames each, together 128 MiB. The test for
// more than one output also keeps the conversions, whose count is 0, from dividing by zero.
int32 framesFor(const OpSpec& op, int32 size) {
    if (size > 0) return size;
    return kLargeFrames / (op.outputs > 1 ? op.outputs : 1);
}

// Fills depend only on the operation and the frame count, with no random source. `checkLevels`
// relies on that: two sets prepared alike start with identical bits, so a later difference comes
// from the kernels.
void prepare(Buffers& b, const OpSpec& op, int32 frames) {
    b.src.resize(frames);
    // The unsigned product wraps at 32 bits and spreads neighbouring indices over the whole range;
    // the shift leaves a signed 24-bit value that a float holds exactly. For i = 1 that is
    // -6408327, which gives about -0.688. All samples lie within -0.9 and 0.9.
    for (int32 i = 0; i < frames; ++i) b.src[i] = 0.9f * float(int32(i * 2654435761u) >> 8) * 0x1p-23f;
    b.dst.assign(frames, 0.0f);
    // Four bytes per frame fit the widest file format. Narrower formats leave a tail unused, which
    // the check compares too, so a kernel writing too far into it shows up.
    b.bytes.assign(size_t(frames) * 4, 0);
    if (op.fileBytes == 2)
        for (int32 i = 0; i < frames; ++i) reinterpret_cast<int16*>(b.bytes.data())[i] = int16(i * 7919);
    else if (op.fileBytes)
        for (size_t i = 0; i < b.bytes.size(); ++i) b.bytes[i] = uint8(i * 31 + 7);
    // Arbitrary bytes read as floats could be NaN, infinite or denormal, so the 32-bit float
    // formats get real samples instead. The choice hangs on "Float" in the operation's name;
    // renaming those operations would lose it.
    if (op.fileBytes == 4 && op.name.find("Float") != std::string::npos)
        std::memcpy(b.bytes.data(), b.src.data(), size_t(frames) * 4);
    // Empty for everything but the distributions, whose `outputs` is above 0.
    b.outs.assign(op.outputs, std::vector<float>(frames, 0.0f));
    b.outPtrs.clear();
    // Taken after `outs` has its final vectors, because assigning them may move their storage.
    for (auto& o : b.outs) b.outPtrs.push_back(o.data());
    b.gains.assign(op.outputs, 0.5f);
    // Added once per frame, this would take a gain from 0.5 to 1.0 over the whole block.
    b.increments.assign(op.outputs, 0.5f / float(frames > 1 ? frames : 1));
}

// Buffers are prepared once per operation and size and shared by the levels and references
// that run one after the other, so that large buffers are not rebuilt for every run.
Buffers& buffersFor(const OpSpec& op, int32 size) {
    // One set is kept at a time, so the returned reference holds until a call with another
    // operation or size. The contents are not reset on a hit: a run finds what the previous one
    // left in the outputs.
    static std::unique_ptr<Buffers> cached;
    static std::string cachedKey;
    std::string key = op.name + "/" + std::to_string(size);
    if (!cached || key != cachedKey) {
        // Frees the old set before the new one is built. A large conversion set has three buffers
        // of 128 MiB, and two such sets would otherwise exist at once.
        cached.reset();
        cached = std::make_unique<Buffers>();
        prepare(*cached, op, framesFor(op, size));
        cachedKey = key;
    }
    return *cached;
}

// The label becomes part of the benchmark names; the goal lines at the end of `main` look for
// "large" literally.
std::string sizeLabel(int32 size) {
    return size > 0 ? std::to_string(size) : "large";
}

// Level 9 takes the default branch. Another level added to the list in `main` needs a case of its
// own, or its times would share the "avx2" name in the results.
std::string levelLabel(DspCpuLevel level) {
    switch (level) {
    case 0:
        return "generic";
    case 2:
        return "sse";
    case 4:
        return "sse3";
    default:
        return "avx2";
    }
}

Kernels kernelsOf(DspCpuLevel level) {
    return Kernels{std::unique_ptr<DspConverterImpl>(createConverterKernel(level)),
                   std::unique_ptr<DspBufferImpl>(createBufferKernel(level)),
                   std::unique_ptr<DspMixImpl>(createMixKernel(level))};
}

// Compares memory, not values: 0.0 and -0.0 count as different, and NaNs with the same bits as
// equal.
bool sameBits(const void* a, const void* b, size_t bytes) {
    return std::memcmp(a, b, bytes) == 0;
}

// Every level's results against the generic kernels', bit for bit, on buffers prepared alike: a
// block in the cache, and for the distributions one large enough to be written past the caches.
// The first difference in failure; true when there is none.
bool checkLevels(const std::vector<OpSpec>& ops, const std::vector<DspCpuLevel>& levels,
                 std::string& failure) {
    Kernels generic = kernelsOf(0);
    for (const OpSpec& op : ops) {
        // 4093 is odd, so vector loops of 4 or 8 frames leave a remainder (5 frames for 8) and the
        // handling of the last frames is checked too.
        std::vector<int32> counts = {4093};
        // Sized so that all outputs together take about 8 MiB: 1048589 frames for 2 outputs, 32781
        // for 64. The extra 13 again avoids a whole number of vectors.
        if (op.outputs > 1) counts.push_back((int32(8) << 20) / (4 * op.outputs) + 13);
        for (int32 frames : counts) {
            Buffers expected;
            prepare(expected, op, frames);
            op.kernel(generic, expected, frames);
            for (DspCpuLevel level : levels) {
                Kernels k = kernelsOf(level);
                Buffers b;
                prepare(b, op, frames);
                op.kernel(k, b, frames);
                // Both `dst` and `bytes` are compared whatever the operation writes. The one it
                // should leave alone was prepared alike on both sides, so a stray write there is
                // found as well.
                bool same = sameBits(b.dst.data(), expected.dst.data(), b.dst.size() * sizeof(float)) &&
                            sameBits(b.bytes.data(), expected.bytes.data(), b.bytes.size());
                for (size_t o = 0; o < b.outs.size() && same; ++o)
                    same =
                        sameBits(b.outs[o].data(), expected.outs[o].data(), b.outs[o].size() * sizeof(float));
                if (!same) {
                    failure = op.name + " at level " + levelLabel(level) + " on " + std::to_string(frames) +
                              " frames differs from the generic kernels";
                    return false;
                }
            }
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // --quick: the check and the smallest size only (the CTest case).
    const bool quick = benchoptions::takeFlag(argc, argv, "--quick");
    const std::vector<int32> sizes = quick ? std::vector<int32>{32} : std::vector<int32>{32, 256, 4096, 0};
    std::vector<DspCpuLevel> levels;
    for (DspCpuLevel level : {0u, 2u, 4u, 9u})
        if (isCpuLevelSupported(level)) levels.push_back(level);
    // The benchmark lambdas registered below keep references to these elements, so the vector must
    // stay unchanged until `RunSpecifiedBenchmarks` has returned.
    const std::vector<OpSpec> ops = operations();
    std::string failure;
    if (!checkLevels(ops, levels, failure)) {
        std::fprintf(stderr, "bench_dsp: %s\n", failure.c_str());
        return 1;
    }
    std::printf("every level gives the generic kernels' bits\n");

    // All runs of one operation and size are registered next to each other, which is what lets
    // `buffersFor` get by with a single cached set.
    for (const OpSpec& op : ops) {
        for (int32 size : sizes) {
            std::string base = op.name + "/" + sizeLabel(size) + "/";
            double minTime = quick ? 0.001 : size > 0 ? 0.05 : 0.1;
            for (DspCpuLevel level : levels) {
                benchmark::RegisterBenchmark((base + levelLabel(level)).c_str(),
                                             [&op, size, level](benchmark::State& state) {
                                                 // Kernels and buffers are set up ahead of the state
                                                 // loop, where timing starts, so a rebuild of large
                                                 // buffers is not counted.
                                                 Kernels k = kernelsOf(level);
                                                 Buffers& b = buffersFor(op, size);
                                                 int32 frames = framesFor(op, size);
                                                 for (auto _ : state) {
                                                     op.kernel(k, b, frames);
                                                     // Makes the compiler treat memory as read and
                                                     // changed here, so it cannot drop or merge the
                                                     // writes of successive iterations.
                                                     benchmark::ClobberMemory();
                                                 }
                                             })
                    ->MinTime(minTime)
                    ->Unit(benchmark::kNanosecond);
            }
            for (bool avx2 : {false, true}) {
                benchmark::RegisterBenchmark((base + (avx2 ? "plain256" : "plain")).c_str(),
                                             [&op, size, avx2](benchmark::State& state) {
                                                 Buffers& b = buffersFor(op, size);
                                                 int32 frames = framesFor(op, size);
                                                 for (auto _ : state) {
                                                     op.plain(b, frames, avx2);
                                                     benchmark::ClobberMemory();
                                                 }
                                             })
                    ->MinTime(minTime)
                    ->Unit(benchmark::kNanosecond);
            }
            benchmark::RegisterBenchmark((base + "memcpy").c_str(),
                                         [&op, size](benchmark::State& state) {
                                             // memcpy reads and writes every byte, so copying half
                                             // the traffic moves the same total. For toInt24LE at
                                             // 256 frames: 896 bytes copied, 1792 read plus
                                             // written, equal to 256 x 7.
                                             size_t half =
                                                 size_t(framesFor(op, size)) * size_t(op.bytesPerFrame) / 2;
                                             // Filling both vectors touches their pages before the
                                             // timing starts, so first-access page faults stay out
                                             // of the loop.
                                             std::vector<uint8> from(half, 1), to(half, 0);
                                             for (auto _ : state) {
                                                 std::memcpy(to.data(), from.data(), half);
                                                 benchmark::ClobberMemory();
                                             }
                                         })
                ->MinTime(minTime)
                ->Unit(benchmark::kNanosecond);
        }
    }

    benchmark::Initialize(&argc, argv);
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::map<std::string, double>& nsPerIteration = reporter.nsPerIteration;
    std::fputc('\n', stderr);

    std::printf("%-18s %6s %-8s %9s %7s %11s %11s %11s %8s %8s %8s\n", "operation", "frames", "level",
                "ns/frame", "GB/s", "plain GB/s", "plain256", "memcpy GB/s", "x plain", "x p256", "x memcpy");
    for (const OpSpec& op : ops) {
        for (int32 size : sizes) {
            std::string base = op.name + "/" + sizeLabel(size) + "/";
            auto plain = nsPerIteration.find(base + "plain");
            auto plain256 = nsPerIteration.find(base + "plain256");
            auto copy = nsPerIteration.find(base + "memcpy");
            // A benchmark filter on the command line can leave out references; without all three
            // the ratios cannot be formed and the rows are skipped.
            if (plain == nsPerIteration.end() || plain256 == nsPerIteration.end() ||
                copy == nsPerIteration.end())
                continue;
            double frames = framesFor(op, size);
            double bytes = frames * op.bytesPerFrame;
            // Bytes per nanosecond equal GB/s directly: 28672 bytes in 1000 ns are 28.67 GB/s.
            double plainRate = bytes / plain->second, plain256Rate = bytes / plain256->second;
            double copyRate = bytes / copy->second;
            for (DspCpuLevel level : levels) {
                auto ours = nsPerIteration.find(base + levelLabel(level));
                if (ours == nsPerIteration.end()) continue;
                double rate = bytes / ours->second;
                std::printf("%-18s %6s %-8s %9.3f %7.2f %11.2f %11.2f %11.2f %8.2f %8.2f %8.2f\n",
                            op.name.c_str(), sizeLabel(size).c_str(), levelLabel(level).c_str(),
                            ours->second / frames, rate, plainRate, plain256Rate, copyRate, rate / plainRate,
                            rate / plain256Rate, rate / copyRate);
            }
        }
    }
    // The goal of the large distributions: 0.9 of memcpy's rate at the top level.
    std::printf("\ngoal: distribute to 8, 16 and 64 outputs on large buffers at %s >= %.2f x memcpy\n",
                levelLabel(levels.back()).c_str(), kDistributeGoal);
    // With --quick there are no large buffers, so all three lines report "not run".
    for (int32 outputs : {8, 16, 64}) {
        const std::string base = "distribute to " + std::to_string(outputs) + "/large/";
        auto ours = nsPerIteration.find(base + levelLabel(levels.back()));
        auto copy = nsPerIteration.find(base + "memcpy");
        if (ours == nsPerIteration.end() || copy == nsPerIteration.end()) {
            std::printf("distribute to %-3d not run\n", outputs);
            continue;
        }
        // Both runs move the same bytes, so the rates' ratio is just the inverse ratio of the
        // times: memcpy at 9 ms against 10 ms gives 0.90. The unrounded value is judged, so 0.899
        // prints as 0.90 and still counts as missed.
        const double ratio = copy->second / ours->second;
        std::printf("distribute to %-3d %.2f x memcpy (goal >= %.2f): %s\n", outputs, ratio, kDistributeGoal,
                    ratio >= kDistributeGoal ? "met" : "missed");
    }
    // A missed goal is only printed and does not change the exit status.
    return 0;
}
