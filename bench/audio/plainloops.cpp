/*
 * Converts float samples to and from 16, 24 and 32-bit integers, and scales, meters, mixes and
 * fans them out, one sample at a time with no state between calls. The integer writers multiply by
 * gain times full scale, clip, then round; the readers fold gain and the inverse scale into one
 * factor. PLAIN_NAME lets the same source be built again under other function names.
 */
#include "bench/audio/plainloops.h"

#ifndef PLAIN_NAME
#define PLAIN_NAME(name) name
#endif

namespace {

float clampTo(float v, float low, float high) {
    return v < low ? low : v > high ? high : v;
}

// The cast truncates toward zero, so the signed half sends 2.5 to 3 and -2.5 to -3. Callers clip
// first, since casting an out-of-range float is undefined.
int32 roundAway(float v) {
    return static_cast<int32>(v + (v >= 0.0f ? 0.5f : -0.5f));
}

} // namespace

void PLAIN_NAME(plainToInt16)(const float* src, int16* dst, int32 count, float gain) {
    float k = gain * 32768.0f;
    for (int32 i = 0; i < count; ++i)
        dst[i] = static_cast<int16>(roundAway(clampTo(src[i] * k, -32768.0f, 32767.0f)));
}

void PLAIN_NAME(plainFromInt16)(const int16* src, float* dst, int32 count, float gain) {
    float k = gain * 0x1p-15f;
    for (int32 i = 0; i < count; ++i) dst[i] = static_cast<float>(src[i]) * k;
}

void PLAIN_NAME(plainToInt24)(const float* src, uint8* dst, int32 count, float gain) {
    float k = gain * 8388608.0f;
    for (int32 i = 0; i < count; ++i) {
        int32 x = roundAway(clampTo(src[i] * k, -8388608.0f, 8388607.0f));
        dst[3 * i] = static_cast<uint8>(x);
        dst[3 * i + 1] = static_cast<uint8>(x >> 8);
        dst[3 * i + 2] = static_cast<uint8>(x >> 16);
    }
}

void PLAIN_NAME(plainFromInt24)(const uint8* src, float* dst, int32 count, float gain) {
    float k = gain * 0x1p-23f;
    for (int32 i = 0; i < count; ++i) {
        // The bytes fill the top 24 bits so that the right shift extends the sign: FF FF FF
        // becomes 0xFFFFFF00, then -1.
        int32 x = static_cast<int32>(uint32(src[3 * i]) << 8 | uint32(src[3 * i + 1]) << 16 |
                                     uint32(src[3 * i + 2]) << 24) >>
                  8;
        dst[i] = static_cast<float>(x) * k;
    }
}

void PLAIN_NAME(plainToInt32)(const float* src, int32* dst, int32 count, float gain) {
    float k = gain * 2147483648.0f;
    // The upper limit is the largest float below 2^31; 2147483647 would round up to 2^31 and
    // overflow the cast.
    for (int32 i = 0; i < count; ++i) dst[i] = roundAway(clampTo(src[i] * k, -2147483648.0f, 2147483520.0f));
}

void PLAIN_NAME(plainFromInt32)(const int32* src, float* dst, int32 count, float gain) {
    float k = gain * 0x1p-31f;
    for (int32 i = 0; i < count; ++i) dst[i] = static_cast<float>(src[i]) * k;
}

void PLAIN_NAME(plainToFloat32)(const float* src, float* dst, int32 count, float gain) {
    for (int32 i = 0; i < count; ++i) dst[i] = clampTo(src[i] * gain, -1.0f, 1.0f);
}

void PLAIN_NAME(plainScale)(const float* src, float* dst, int32 count, float gain) {
    for (int32 i = 0; i < count; ++i) dst[i] = src[i] * gain;
}

// The gain stage with its meter: scales and answers the largest output magnitude, at least peak.
float PLAIN_NAME(plainScalePeak)(const float* src, float* dst, int32 count, float gain, float peak) {
    for (int32 i = 0; i < count; ++i) {
        const float v = src[i] * gain;
        dst[i] = v;
        const float magnitude = v < 0.0f ? -v : v;
        peak = magnitude > peak ? magnitude : peak;
    }
    return peak;
}

void PLAIN_NAME(plainAccumulate)(const float* src, float* dst, int32 count, float gain) {
    for (int32 i = 0; i < count; ++i) dst[i] += src[i] * gain;
}

void PLAIN_NAME(plainDistribute)(const float* src, float* const* outputs, const float* gains,
                                 const float* increments, int32 outputCount, int32 frames, int32 rampFrames) {
    for (int32 k = 0; k < outputCount; ++k) {
        float* out = outputs[k];
        float g = gains[k], inc = increments[k];
        int32 i = 0;
        // The ramp's first frame is already one step in: g 0, inc 0.25 and rampFrames 4 give 0.25,
        // 0.5, 0.75, 1, then 1 is held. rampFrames must not exceed frames, which this loop does
        // not check.
        for (; i < rampFrames; ++i) out[i] = src[i] * (g + static_cast<float>(i + 1) * inc);
        float held = g + static_cast<float>(rampFrames) * inc;
        for (; i < frames; ++i) out[i] = src[i] * held;
    }
}
