// The waveform overview entries that interleaved float samples must give, computed here without
// the overview code: per block of framesPerPeak frames and per channel, the largest sample above
// zero and the largest magnitude of the samples at or below zero, as two little-endian floats;
// blocks in order, channels in order within a block, a partial last block last. Tests of the
// overview writer and readers compare against these bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

std::string expectedPeakEntries(int32_t channels, const std::vector<float>& samples,
                                int32_t framesPerPeak = 256);
