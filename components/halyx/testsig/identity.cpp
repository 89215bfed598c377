/*
 * Turns channel and frame into a code and back using unsigned arithmetic modulo 2^bits, where
 * wrapping is part of the scheme. fill() produces the same values as sample() by adding the
 * channel's step; decodeCode() recovers the code, from which channelFromStep() and frameOf() read
 * the position.
 */
#include "components/halyx/testsig/identity.h"

#include <cmath>

namespace halyx::testsig {

namespace {
uint32 maskOf(int32 bits) {
    // Shifting a 32-bit value by 32 is undefined, hence the separate case.
    return (bits >= 32) ? 0xffffffffu : ((1u << bits) - 1u);
}

// Inverse of an odd number modulo 2^32 (Newton's iteration doubles the correct bits).
uint32 inverseOdd(uint32 a) {
    // An odd number is its own inverse in the low 3 bits; doubling gives 6, 12, 24, 48, past the
    // 32 needed.
    uint32 x = a;
    for (int i = 0; i < 5; ++i) x *= 2u - a * x;
    return x;
}
} // namespace

uint32 code(int32 channel, int64 frame, int32 bits) noexcept {
    const uint64 step = 2u * static_cast<uint64>(channel) + 1u;
    return static_cast<uint32>((static_cast<uint64>(frame) * step) & maskOf(bits));
}

float sample(int32 channel, int64 frame, int32 bits) noexcept {
    const int32 half = 1 << (bits - 1);
    return static_cast<float>(static_cast<int32>(code(channel, frame, bits)) - half) /
           static_cast<float>(half);
}

void fill(float* out, int32 channel, int64 startFrame, int32 count, int32 bits) noexcept {
    const uint32 mask = maskOf(bits);
    const uint32 step = 2u * static_cast<uint32>(channel) + 1u;
    uint32 c = code(channel, startFrame, bits);
    const int32 half = 1 << (bits - 1);
    const float scale = 1.0f / static_cast<float>(half);
    for (int32 i = 0; i < count; ++i) {
        out[i] = static_cast<float>(static_cast<int32>(c) - half) * scale;
        // With 16 bits on channel 1, 65534 + 3 wraps to 1.
        c = (c + step) & mask;
    }
}

bool decodeCode(float value, int32 bits, uint32& codeOut) noexcept {
    const int32 half = 1 << (bits - 1);
    const double scaled = static_cast<double>(value) * half;
    const double rounded = std::nearbyint(scaled);
    // NaN fails the first test; +1.0 scales to half, one past the largest code, and fails the
    // last.
    if (rounded != scaled || rounded < -half || rounded >= half) return false;
    codeOut = static_cast<uint32>(static_cast<int32>(rounded) + half);
    return true;
}

bool channelFromStep(uint32 first, uint32 second, int32 bits, int32& channelOut) noexcept {
    const uint32 step = (second - first) & maskOf(bits);
    if ((step & 1u) == 0) return false;
    channelOut = static_cast<int32>((step - 1u) / 2u);
    return true;
}

uint32 frameOf(uint32 c, int32 channel, int32 bits) noexcept {
    const uint32 step = 2u * static_cast<uint32>(channel) + 1u;
    // An inverse modulo 2^32 also holds modulo 2^bits, so masking last is enough: code 15 on
    // channel 1 gives frame 5.
    return (c * inverseOdd(step)) & maskOf(bits);
}

} // namespace halyx::testsig
