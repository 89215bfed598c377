// Speed of an audio accessor reading a 24-bit stereo stream into 32-bit float, the commonest
// read of the program (a recorded take into the engine's float buffers), beside the bare DSP
// kernel doing the same conversion from the same memory and a plain memcpy of the stream's bytes.
//
// The stream is 10 seconds of 48 kHz 24-bit stereo held in memory (2.88 MB); each iteration reads
// it from start to end in blocks of 256 or 4096 frames. The table gives MB/s of stream bytes
// read (24-bit data) for the accessor, the kernel alone (the plain conversion, or the stereo split
// for channel buffers) and memcpy, and the accessor's speed as a share of the kernel's (1.00 = no
// cost over the bare conversion).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/audio/benchtable.h"
#include "sequencer/audio/dsp/dspkernel.h"
#include "sequencer/audio/streams/audioaccessor.h"
#include "sequencer/audio/streams/audiobufferpool.h"
#include "sequencer/audio/streams/audiostream.h"

namespace {

// Every benchmark registered in main works on one shared MemoryStream, whose bytes are filled once
// and afterwards only read. The accessor runs pull it through a Handle with its own position,
// while the kernel and memcpy runs walk the same bytes directly. Results travel by name: main
// registers each run under a string key, the reporter collects nanoseconds under that key, and the
// table loop builds the same strings again to look them up. A changed name therefore has to change
// in both places.
constexpr int32 kChannels = 2;
// 24-bit samples lie packed, three bytes each with no padding, so a stereo frame takes 6 bytes.
constexpr int32 kFrameBytes = kChannels * 3;
constexpr int32 kStreamFrames = 480000;

// 24-bit stereo interleaved frames in memory; the handle copies them out.
class MemoryStream : public AudioStream {
public:
    // 480000 frames of 6 bytes give 2,880,000 bytes.
    MemoryStream() : data(size_t(kStreamFrames) * kFrameBytes) {
        // The cast keeps the low byte, so the pattern starts 17, 148, 23 and repeats after 256
        // bytes, the same in every run.
        for (size_t i = 0; i < data.size(); ++i) data[i] = uint8(i * 131 + 17);
    }
    CmObject* clone() const override { return nullptr; }
    AudioStreamHandle* createDataStream(int32 mode) override { return openDataStream(mode); }
    AudioStreamHandle* openDataStream(int32) override { return new Handle(this); }
    int32 getFrameSize() override { return kFrameBytes; }
    int32 getChannelCount() override { return kChannels; }
    float getSampleRate() override { return 48000.0f; }
    int64 getFrameCount() override { return kStreamFrames; }
    int32 getSampleSize() override { return 24; }

    std::vector<uint8> data;

private:
    // The position belongs to the handle and not to the stream, so several handles can read the
    // same data independently. Positions and counts are in frames; only the copy turns them into
    // bytes.
    class Handle : public AudioStreamHandle {
    public:
        explicit Handle(MemoryStream* stream) : AudioStreamHandle(stream) {}
        int32 read(int32 frames, void* buffer) override {
            // The cast holds because this private class is only ever constructed by MemoryStream,
            // with itself as the stream.
            auto& s = *static_cast<MemoryStream*>(stream);
            // The last read is cut to what remains. At the end n becomes 0, nothing is copied and
            // the returned 0 tells the caller that the stream is finished. The template argument
            // is needed because the two operands differ in type.
            int32 n = int32(std::min<int64>(frames, kStreamFrames - position));
            std::memcpy(buffer, s.data.data() + size_t(position) * kFrameBytes, size_t(n) * kFrameBytes);
            position += n;
            return n;
        }
        int64 seek(int64 frame) override { return position = frame; }
        int64 tell() override { return position; }

    private:
        int64 position = 0;
    };
};

// The name is the first part of the benchmark's key as well as the row's label in the table.
struct Read {
    std::string name;
    int32 frameFormat;
    float clientRate;
    // The kernel that does the same conversion: the plain one or the stereo split.
    std::string kernel;
};

// The registered lambdas hold references to these entries, which is sound because the array lives
// as long as the program.
const Read kReads[] = {
    {"float interleaved", kFrameFormatInterleaved, 48000.0f, "kernel"},
    {"float channel buffers", kFrameFormatChannelPointers, 48000.0f, "split kernel"},
    // No kernel changes rates; the figure shows what the filter costs.
    {"float at 44.1 kHz", kFrameFormatInterleaved, 44100.0f, "kernel"},
};

const int32 kBlocks[] = {256, 4096};

} // namespace

int main(int argc, char** argv) {
    // The pool is made before the first accessor and destroyed only after the last accessor and
    // the stream have gone; keep that order.
    AudioBufferPool::createGlobal();
    MemoryStream* stream = new MemoryStream;

    for (const Read& read : kReads) {
        for (int32 block : kBlocks) {
            std::string name = read.name + "/" + std::to_string(block) + "/accessor";
            // The block size is captured by value since the loop variable is gone by the time the
            // benchmark runs.
            benchmark::RegisterBenchmark(name.c_str(), [stream, &read, block](benchmark::State& state) {
                AudioAccessor accessor(stream, 1, true);
                // These four settings describe what the reader wants to receive. The stream itself
                // stays 24-bit at 48 kHz, so each read converts samples, and the third entry
                // changes the rate too.
                accessor.setSampleSize(32);
                accessor.setSampleFormat(kSampleFormatFloat);
                accessor.setFrameFormat(read.frameFormat);
                accessor.setSampleRate(read.clientRate);
                std::vector<float> out(size_t(block + 64) * kChannels);
                // One allocation serves both layouts. For 256 frames it holds 640 floats: the left
                // channel starts at 0 and the right at 288, which leaves 32 spare floats after the
                // left and 96 after the right.
                float* pointers[kChannels] = {out.data(), out.data() + block + 32};
                // The buffer argument is untyped: for channel pointers it must be the address of
                // the pointer array, otherwise that of the samples.
                void* buffer = read.frameFormat == kFrameFormatChannelPointers
                                   ? static_cast<void*>(pointers)
                                   : static_cast<void*>(out.data());
                for (auto _ : state) {
                    // The previous iteration read to the end, so without this seek the next one
                    // would get no frames and time nothing. The seek and the reset are part of the
                    // measured time.
                    accessor.seek(0);
                    accessor.resetConverter();
                    while (accessor.read(block, buffer) > 0) benchmark::ClobberMemory();
                }
            })->Unit(benchmark::kNanosecond);
        }
    }
    for (int32 block : kBlocks) {
        benchmark::RegisterBenchmark(("kernel/" + std::to_string(block)).c_str(),
                                     [stream, block](benchmark::State& state) {
                                         std::unique_ptr<DspConverterImpl> kernel(createConverterKernel());
                                         std::vector<float> out(size_t(block) * kChannels);
                                         for (auto _ : state) {
                                             for (int32 at = 0; at < kStreamFrames; at += block) {
                                                 // 256 divides the stream evenly into 1875 blocks,
                                                 // but 4096 leaves a last block of 768 frames.
                                                 int32 n = std::min(block, kStreamFrames - at);
                                                 // This call counts samples, hence frames times
                                                 // channels, whereas the split below counts frames.
                                                 kernel->intToFloat().fromInt24LE(
                                                     stream->data.data() + size_t(at) * kFrameBytes,
                                                     out.data(), n * kChannels, 1.0f);
                                                 // Makes the compiler assume the memory is observed,
                                                 // so that it can't drop conversions whose results
                                                 // nobody reads.
                                                 benchmark::ClobberMemory();
                                             }
                                         }
                                     })
            ->Unit(benchmark::kNanosecond);
        benchmark::RegisterBenchmark(("split kernel/" + std::to_string(block)).c_str(),
                                     [stream, block](benchmark::State& state) {
                                         std::unique_ptr<DspConverterImpl> kernel(createConverterKernel());
                                         // The static_cast matters: written as size_t(block) in
                                         // these parentheses, the line would declare functions
                                         // instead of vectors.
                                         std::vector<float> left(static_cast<size_t>(block)),
                                             right(static_cast<size_t>(block));
                                         for (auto _ : state) {
                                             for (int32 at = 0; at < kStreamFrames; at += block) {
                                                 int32 n = std::min(block, kStreamFrames - at);
                                                 kernel->intToFloat().deinterleaveFromInt24LE(
                                                     stream->data.data() + size_t(at) * kFrameBytes,
                                                     left.data(), right.data(), n, 1.0f, 1.0f);
                                                 benchmark::ClobberMemory();
                                             }
                                         }
                                     })
            ->Unit(benchmark::kNanosecond);
        benchmark::RegisterBenchmark(("memcpy/" + std::to_string(block)).c_str(),
                                     [stream, block](benchmark::State& state) {
                                         std::vector<uint8> out(size_t(block) * kFrameBytes);
                                         for (auto _ : state) {
                                             for (int32 at = 0; at < kStreamFrames; at += block) {
                                                 int32 n = std::min(block, kStreamFrames - at);
                                                 std::memcpy(out.data(),
                                                             stream->data.data() + size_t(at) * kFrameBytes,
                                                             size_t(n) * kFrameBytes);
                                                 benchmark::ClobberMemory();
                                             }
                                         }
                                     })
            ->Unit(benchmark::kNanosecond);
    }

    benchmark::Initialize(&argc, argv);
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A reference into the reporter, which must therefore outlive the table.
    const std::map<std::string, double>& ns = reporter.nsPerIteration;
    std::fputc('\n', stderr);

    const double megabytes = double(kStreamFrames) * kFrameBytes / 1e6;
    // Turns time per pass into speed: 2.88 MB in 2,880,000 ns is 1000 MB/s. A benchmark that did
    // not run, for example because of a filter on the command line, gives 0 instead of a division
    // by zero.
    auto rate = [&](const std::string& key) {
        auto found = ns.find(key);
        return found == ns.end() || found->second <= 0 ? 0.0 : megabytes / (found->second * 1e-9);
    };
    std::printf("%-22s %6s %14s %12s %12s %10s\n", "read (24-bit stereo)", "frames", "accessor MB/s",
                "kernel MB/s", "memcpy MB/s", "x kernel");
    for (const Read& read : kReads) {
        for (int32 block : kBlocks) {
            std::string tail = "/" + std::to_string(block);
            // For 256 frames the three keys are "float interleaved/256/accessor", "kernel/256" and
            // "memcpy/256". Speeds count stream bytes read, also at 44.1 kHz, where fewer frames
            // come out.
            double ours = rate(read.name + tail + "/accessor");
            double kernel = rate(read.kernel + tail);
            double copy = rate("memcpy" + tail);
            // The last column compares speeds, so 900 against 1000 MB/s prints 0.90 and lower
            // means slower. It prints 0.00 when the kernel has no result.
            std::printf("%-22s %6d %14.1f %12.1f %12.1f %10.2f\n", read.name.c_str(), block, ours, kernel,
                        copy, kernel > 0 ? ours / kernel : 0.0);
        }
    }
    stream->release();
    AudioBufferPool::destroyGlobal();
    return 0;
}
