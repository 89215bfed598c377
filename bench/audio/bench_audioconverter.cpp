// Speed of the audio converter's direct paths beside the bare DSP kernel call that does the
// same conversion, so that the table shows what the converter's format checks and dispatch
// cost per block.
//
// Each operation runs on blocks of 64, 256 and 4096 stereo frames (in cache). The table at the
// end gives per operation and block size: ns per frame through the converter, ns per frame of
// the kernel alone, and the converter's time as a multiple of the kernel's (1.00 = no cost).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/audio/benchtable.h"
#include "sequencer/audio/dsp/dspkernel.h"
#include "sequencer/audio/streams/audioconverter.h"

namespace {

using Format = AudioConverter::FormatBlock;

// One list of operations drives both the measuring and the table. Each operation pairs two formats
// for the converter with a direct kernel call meant to do identical work, and main registers both
// variants for every block size under keys that differ only in their ending. Each run builds its
// own Block, so the two variants share no memory or state. The reporter's results are then looked
// up by the same keys and set side by side.
constexpr int16 kChannels = 2;

// Builds a complete format at 48 kHz, the same rate for source and destination, so no operation
// involves a rate change. As the operations below use it, order 0 goes with the little-endian
// kernels and 1 with the big-endian ones.
Format makeFormat(int16 bits, int32 form, int32 layout, int16 order) {
    Format f;
    f.rate = 48000.0f;
    f.sampleSize = bits;
    f.sampleFormat = form;
    f.channels = kChannels;
    f.frameFormat = layout;
    f.byteOrder = order;
    // The size covers both channels in whatever layout: 4 bytes for 16 bits, 6 for 24 and 8 for
    // 32.
    f.frameSize = int16(kChannels * (bits / 8));
    return f;
}

Format pcm(int16 bits, int32 layout = AudioConverter::kInterleaved, int16 order = 0) {
    return makeFormat(bits, AudioConverter::kSignedInteger, layout, order);
}

Format f32(int32 layout = AudioConverter::kInterleaved, int16 order = 0) {
    return makeFormat(32, AudioConverter::kFloatingPoint, layout, order);
}

// Source and destination memory of one block, both as interleaved bytes and as two channel
// buffers, large enough for any of the operations.
struct Block {
    explicit Block(int32 frames) : frames(frames) {
        // Four bytes per sample is the widest format used, so narrower ones leave the tail unused:
        // 64 frames get 512 bytes, of which 16-bit stereo needs 256.
        size_t bytes = size_t(frames) * kChannels * 4;
        input.resize(bytes);
        output.resize(bytes);
        for (size_t i = 0; i < bytes; ++i) input[i] = uint8(i * 31 + 7);
        // Float sources hold values within full scale.
        floatsIn.resize(size_t(frames) * kChannels);
        // The values run from -100/128 = -0.78125 to 99/128 = 0.7734375, and the gain of 0.8
        // brings them to at most 0.625 in size, so nothing clips. The inner cast comes before the
        // subtraction because i is unsigned and small values would wrap around.
        for (size_t i = 0; i < floatsIn.size(); ++i) floatsIn[i] = float(int32(i % 200) - 100) / 128.0f;
        floatsOut.resize(floatsIn.size());
        // The second channel starts right after the first, at float 64 for a block of 64 frames.
        // The same memory thus serves channel buffers, through the pointer array, and channel
        // blocks, through its start alone. The pointers refer to this object's own vectors, so
        // pass a Block by reference: those in a copy would still point into the original.
        inPointers[0] = floatsIn.data();
        inPointers[1] = floatsIn.data() + frames;
        outPointers[0] = floatsOut.data();
        outPointers[1] = floatsOut.data() + frames;
    }
    int32 frames;
    std::vector<uint8> input, output;
    std::vector<float> floatsIn, floatsOut;
    float* inPointers[2];
    float* outPointers[2];
};

// The formats, the two pointer functions and the kernel call must describe the same conversion, or
// the ratio in the table compares different work.
struct Operation {
    std::string name;
    Format from, to;
    // Source and destination pointers as the converter gets them.
    std::function<const void*(Block&)> source;
    std::function<void*(Block&)> destination;
    // The same conversion as one bare kernel call.
    std::function<void(DspConverterImpl&, Block&)> kernel;
};

// The pointer functions take the Block as an argument because none exists yet when the list is
// built; each run applies them to its own.
std::vector<Operation> operations() {
    std::vector<Operation> ops;
    auto bytesIn = [](Block& b) -> const void* { return b.input.data(); };
    auto bytesOut = [](Block& b) -> void* { return b.output.data(); };
    auto floatsIn = [](Block& b) -> const void* { return b.floatsIn.data(); };
    auto floatsOut = [](Block& b) -> void* { return b.floatsOut.data(); };
    // Channel buffers are handed over as the address of the pointer array, not of any samples.
    auto buffersIn = [](Block& b) -> const void* { return b.inPointers; };
    auto buffersOut = [](Block& b) -> void* { return b.outPointers; };
    // The plain kernels count samples, so 64 stereo frames are passed as 128. The gain of 0.8 in
    // every kernel call has to match the one main sets on the converter.
    ops.push_back({"int16 to float", pcm(16), f32(), bytesIn, floatsOut, [](DspConverterImpl& k, Block& b) {
                       k.intToFloat().fromInt16LE(b.input.data(), b.floatsOut.data(), b.frames * kChannels,
                                                  0.8f);
                   }});
    ops.push_back({"int24 to float", pcm(24), f32(), bytesIn, floatsOut, [](DspConverterImpl& k, Block& b) {
                       k.intToFloat().fromInt24LE(b.input.data(), b.floatsOut.data(), b.frames * kChannels,
                                                  0.8f);
                   }});
    // The split and join kernels count frames and take one gain per channel.
    ops.push_back({"int24 split", pcm(24), f32(AudioConverter::kChannelBuffers), bytesIn, buffersOut,
                   [](DspConverterImpl& k, Block& b) {
                       k.intToFloat().deinterleaveFromInt24LE(b.input.data(), b.outPointers[0],
                                                              b.outPointers[1], b.frames, 0.8f, 0.8f);
                   }});
    // Channel blocks put all of the first channel before all of the second in one buffer, so the
    // kernel's second destination is the first plus the number of frames.
    ops.push_back(
        {"int16BE split", pcm(16, AudioConverter::kInterleaved, 1), f32(AudioConverter::kChannelBlocks),
         bytesIn, floatsOut, [](DspConverterImpl& k, Block& b) {
             k.intToFloat().deinterleaveFromInt16BE(b.input.data(), b.floatsOut.data(),
                                                    b.floatsOut.data() + b.frames, b.frames, 0.8f, 0.8f);
         }});
    ops.push_back({"int32 to float", pcm(32), f32(), bytesIn, floatsOut, [](DspConverterImpl& k, Block& b) {
                       k.intToFloat().fromInt32LE(b.input.data(), b.floatsOut.data(), b.frames * kChannels,
                                                  0.8f, 0);
                   }});
    ops.push_back({"floatBE to float", f32(AudioConverter::kInterleaved, 1), f32(), bytesIn, floatsOut,
                   [](DspConverterImpl& k, Block& b) {
                       k.floatIeee().fromFloat32BE(b.input.data(), b.floatsOut.data(), b.frames * kChannels,
                                                   0.8f);
                   }});
    ops.push_back({"float to int16", f32(), pcm(16), floatsIn, bytesOut, [](DspConverterImpl& k, Block& b) {
                       k.floatToInt().toInt16LE(b.floatsIn.data(), b.output.data(), b.frames * kChannels,
                                                0.8f, false);
                   }});
    ops.push_back({"float to int24", f32(), pcm(24), floatsIn, bytesOut, [](DspConverterImpl& k, Block& b) {
                       k.floatToInt().toInt24LE(b.floatsIn.data(), b.output.data(), b.frames * kChannels,
                                                0.8f, false);
                   }});
    // The reverse of the split: two separate float channels become packed 24-bit frames.
    ops.push_back({"int24 join", f32(AudioConverter::kChannelBuffers), pcm(24), buffersIn, bytesOut,
                   [](DspConverterImpl& k, Block& b) {
                       k.floatToInt().interleaveToInt24LE(b.inPointers[0], b.inPointers[1], b.output.data(),
                                                          b.frames, 0.8f, 0.8f);
                   }});
    ops.push_back({"int16 join", f32(AudioConverter::kChannelBlocks), pcm(16), floatsIn, bytesOut,
                   [](DspConverterImpl& k, Block& b) {
                       k.floatToInt().interleaveToInt16LE(b.floatsIn.data(), b.floatsIn.data() + b.frames,
                                                          b.output.data(), b.frames, 0.8f, 0.8f);
                   }});
    return ops;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<int32> sizes = {64, 256, 4096};
    // The benchmarks registered below keep references to these elements, so the vector must stay
    // alive and unchanged until they have run.
    const std::vector<Operation> ops = operations();

    for (const Operation& op : ops) {
        for (int32 frames : sizes) {
            // For example "int16 to float/64/", to which "converter" or "kernel" is added.
            std::string base = op.name + "/" + std::to_string(frames) + "/";
            benchmark::RegisterBenchmark((base + "converter").c_str(),
                                         [&op, frames](benchmark::State& state) {
                                             Block block(frames);
                                             AudioConverter converter;
                                             // Formats and gain are set once before the loop, so
                                             // the figure holds the cost per block and not that of
                                             // the setup.
                                             converter.setSourceFormat(op.from);
                                             converter.setDestinationFormat(op.to);
                                             converter.setGain(0.8f);
                                             const void* source = op.source(block);
                                             void* destination = op.destination(block);
                                             for (auto _ : state) {
                                                 // The captured frame count is const inside the
                                                 // lambda, so the call gets a variable of its own,
                                                 // set afresh each round so that every conversion
                                                 // starts from a full block.
                                                 int32 count = frames;
                                                 // SkipWithError only marks the run as failed; the
                                                 // break is still needed to leave the loop.
                                                 if (!converter.convert(destination, source, count, false)) {
                                                     state.SkipWithError("conversion refused");
                                                     break;
                                                 }
                                                 benchmark::ClobberMemory();
                                             }
                                             // Scratch memory means the converter went through an
                                             // intermediate buffer, and comparing that with a
                                             // single kernel call would mislead. The run is then
                                             // reported as an error. The check stands after the
                                             // loop, outside the timing.
                                             if (converter.getScratchBytes() != 0)
                                                 state.SkipWithError("not a direct path");
                                         })
                ->MinTime(0.05)
                ->Unit(benchmark::kNanosecond);
            benchmark::RegisterBenchmark((base + "kernel").c_str(),
                                         [&op, frames](benchmark::State& state) {
                                             Block block(frames);
                                             std::unique_ptr<DspConverterImpl> kernel(
                                                 createConverterKernel());
                                             for (auto _ : state) {
                                                 // The call goes through a std::function, so the
                                                 // kernel's figure includes one indirect call per
                                                 // block, which weighs most at 64 frames.
                                                 op.kernel(*kernel, block);
                                                 benchmark::ClobberMemory();
                                             }
                                         })
                ->MinTime(0.05)
                ->Unit(benchmark::kNanosecond);
        }
    }

    // Takes the library's own flags, such as a filter, out of the arguments; it has to come before
    // the run.
    benchmark::Initialize(&argc, argv);
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::map<std::string, double>& nsPerIteration = reporter.nsPerIteration;
    std::fputc('\n', stderr);

    std::printf("%-18s %6s %14s %14s %10s\n", "operation", "frames", "converter ns/f", "kernel ns/f",
                "x kernel");
    for (const Operation& op : ops) {
        for (int32 frames : sizes) {
            std::string base = op.name + "/" + std::to_string(frames) + "/";
            auto ours = nsPerIteration.find(base + "converter");
            auto bare = nsPerIteration.find(base + "kernel");
            // A row needs both figures. When a filter left one out, the row is dropped, which also
            // keeps the end iterators from being dereferenced below.
            if (ours == nsPerIteration.end() || bare == nsPerIteration.end()) continue;
            // Results are times per block, so they are divided by the frames: 160 ns against 128
            // ns for 64 frames prints 2.500, 2.000 and 1.25. The ratio needs no division by frames
            // as they cancel out. It compares times, so higher means slower.
            std::printf("%-18s %6d %14.3f %14.3f %10.2f\n", op.name.c_str(), frames, ours->second / frames,
                        bare->second / frames, ours->second / bare->second);
        }
    }
    return 0;
}
