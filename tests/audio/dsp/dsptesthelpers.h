// Helpers shared by the DSP kernel tests: one test per processor level, buffers with guard
// bytes around them, and deterministic test signals.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "sequencer/audio/dsp/dspcpuinfo.h"
#include "sequencer/audio/dsp/dspkernel.h"

// Every level a factory distinguishes; levels the processor lacks are skipped.
inline const std::vector<DspCpuLevel>& allDspLevels() {
    static const std::vector<DspCpuLevel> levels = {0, 1, 2, 4, 7, 8, 9};
    return levels;
}

struct DspLevelName {
    std::string operator()(const ::testing::TestParamInfo<DspCpuLevel>& info) const {
        return "Level" + std::to_string(info.param);
    }
};

class DspLevelTest : public ::testing::TestWithParam<DspCpuLevel> {
protected:
    void SetUp() override {
        if (!isCpuLevelSupported(GetParam())) GTEST_SKIP() << "processor lacks level " << GetParam();
    }
};

// A byte buffer with 64 guard bytes on each side; the data may start at any byte offset.
class GuardedBytes {
public:
    static constexpr size_t kGuard = 64;
    static constexpr uint8 kPattern = 0xA5;

    GuardedBytes(size_t size, size_t offset)
        : storage_(size + offset + 2 * kGuard, kPattern), offset_(offset), size_(size) {}

    uint8* data() { return storage_.data() + kGuard + offset_; }
    const uint8* data() const { return storage_.data() + kGuard + offset_; }
    size_t size() const { return size_; }

    template <typename T> T* as() { return reinterpret_cast<T*>(data()); }

    bool guardsIntact() const {
        for (size_t i = 0; i < kGuard + offset_; ++i)
            if (storage_[i] != kPattern) return false;
        for (size_t i = kGuard + offset_ + size_; i < storage_.size(); ++i)
            if (storage_[i] != kPattern) return false;
        return true;
    }

    std::vector<uint8> bytes() const { return std::vector<uint8>(data(), data() + size_); }

private:
    std::vector<uint8> storage_;
    size_t offset_;
    size_t size_;
};

// Samples of a given type in a guarded buffer, offset by whole samples.
template <typename S> class GuardedSamples {
public:
    GuardedSamples(int32 count, int32 offset)
        : bytes_(sizeof(S) * size_t(count > 0 ? count : 0), sizeof(S) * size_t(offset)), count_(count) {}

    S* data() { return bytes_.as<S>(); }
    bool guardsIntact() const { return bytes_.guardsIntact(); }
    std::vector<uint8> bytes() const { return bytes_.bytes(); }
    void fill(const std::vector<S>& values) {
        if (count_ > 0) std::memcpy(data(), values.data(), sizeof(S) * size_t(count_));
    }

private:
    GuardedBytes bytes_;
    int32 count_;
};

// A deterministic signal: values across and beyond full scale, exact rounding halves at the
// 16-, 24- and 32-bit scales, zeros of both signs, denormals, infinities and NaN.
template <typename S> std::vector<S> testSignal(size_t count, uint32 seed = 1) {
    std::vector<S> out(count);
    uint32 state = seed * 2654435761u + 12345u;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state;
    };
    for (size_t i = 0; i < count; ++i) {
        uint32 r = next();
        S uniform = static_cast<S>(int32(r >> 1) - 0x40000000) / static_cast<S>(0x38000000);
        switch (r % 23) {
        case 0:
            out[i] = static_cast<S>((int32(r >> 16) % 200 - 100) + 0.5) / S(32768);
            break;
        case 1:
            out[i] = static_cast<S>((int32(r >> 12) % 2000 - 1000) + 0.5) / S(8388608);
            break;
        case 2:
            out[i] = static_cast<S>((int32(r >> 12) % 2000 - 1000) + 0.5) / S(2147483648.0);
            break;
        case 3:
            out[i] = S(3) * uniform;
            break;
        case 4:
            out[i] = (r & 64) ? S(1) : S(-1);
            break;
        case 5:
            out[i] = (r & 64) ? S(0) : -S(0);
            break;
        case 6:
            out[i] = std::numeric_limits<S>::denorm_min() * S(r % 7);
            break;
        case 7:
            out[i] = (r & 64) ? std::numeric_limits<S>::infinity() : -std::numeric_limits<S>::infinity();
            break;
        case 8:
            out[i] = std::numeric_limits<S>::quiet_NaN();
            break;
        default:
            out[i] = uniform;
            break;
        }
    }
    return out;
}

inline std::vector<uint8> testBytes(size_t count, uint32 seed = 7) {
    std::vector<uint8> out(count);
    uint32 state = seed;
    for (auto& b : out) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<uint8>(state >> 24);
    }
    return out;
}

template <typename T> uint64 bitsOf(T value) {
    uint64 bits = 0;
    std::memcpy(&bits, &value, sizeof(T));
    return bits;
}

// Counts that reach every head, block and tail path of the vector kernels.
inline const std::vector<int32>& testCounts() {
    static const std::vector<int32> counts = {0,  1,  2,  3,  7,  8,  9,  13, 14, 15,
                                              16, 17, 31, 32, 33, 63, 64, 65, 100};
    return counts;
}
