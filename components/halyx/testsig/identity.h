// The identity test signal: every sample says which channel and which frame it is.
//
// With B bits (16 for 16-bit takes, 24 otherwise): code(c, f) = (f * (2c + 1)) mod 2^B and
// sample = (code - 2^(B-1)) / 2^(B-1). The value is exact in float32 and in B-bit PCM, and
// consecutive codes of channel c differ by 2c + 1, so any two neighbouring samples name the
// channel, and code * (2c + 1)^-1 mod 2^B names the frame mod 2^B.
// Plain functions, safe on the audio thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"

namespace halyx::testsig {

uint32 code(int32 channel, int64 frame, int32 bits) noexcept;
float sample(int32 channel, int64 frame, int32 bits) noexcept;
// Writes frames [startFrame, startFrame + count) of `channel`.
void fill(float* out, int32 channel, int64 startFrame, int32 count, int32 bits) noexcept;

// The code of a sample; false when the value is not exactly on the B-bit grid.
bool decodeCode(float value, int32 bits, uint32& codeOut) noexcept;
// The channel whose step leads from one code to the next; false when the step is even.
bool channelFromStep(uint32 first, uint32 second, int32 bits, int32& channelOut) noexcept;
// The frame (mod 2^B) that `code` stands for on `channel`.
uint32 frameOf(uint32 code, int32 channel, int32 bits) noexcept;

} // namespace halyx::testsig
