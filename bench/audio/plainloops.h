// Plain C++ loops for the operations of the DSP kernels, compiled with -O3 -march=native: the
// reference bench_dsp holds the kernels against, and the pieces of bench_engine's plain mixer.
// They round and clip like the kernels but make no promise about NaN or bit-exactness across
// processors. The same loops are built a second time with -O3 -mavx2 -mfma (names ending in
// Avx2), a reference of the kernels' own vector width, since -march=native may choose wider
// vectors than the kernels use.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#define PLAIN_LOOPS_DECLARE(NAME)                                                                            \
    void NAME(plainToInt16)(const float* src, int16* dst, int32 count, float gain);                          \
    void NAME(plainFromInt16)(const int16* src, float* dst, int32 count, float gain);                        \
    void NAME(plainToInt24)(const float* src, uint8* dst, int32 count, float gain);                          \
    void NAME(plainFromInt24)(const uint8* src, float* dst, int32 count, float gain);                        \
    void NAME(plainToInt32)(const float* src, int32* dst, int32 count, float gain);                          \
    void NAME(plainFromInt32)(const int32* src, float* dst, int32 count, float gain);                        \
    void NAME(plainToFloat32)(const float* src, float* dst, int32 count, float gain);                        \
    void NAME(plainScale)(const float* src, float* dst, int32 count, float gain);                            \
    float NAME(plainScalePeak)(const float* src, float* dst, int32 count, float gain, float peak);           \
    void NAME(plainAccumulate)(const float* src, float* dst, int32 count, float gain);                       \
    void NAME(plainDistribute)(const float* src, float* const* outputs, const float* gains,                  \
                               const float* increments, int32 outputCount, int32 frames, int32 rampFrames);

#define PLAIN_NATIVE_NAME(name) name
#define PLAIN_AVX2_NAME(name) name##Avx2
PLAIN_LOOPS_DECLARE(PLAIN_NATIVE_NAME)
PLAIN_LOOPS_DECLARE(PLAIN_AVX2_NAME)
