// `BenchRandom`, a small fixed generator for the model benchmarks, so that every run sees the
// same maps, nodes and queries.
#pragma once

#include "sequencer/base/objects/ftypes.h"

struct BenchRandom {
    uint64 state;
    explicit BenchRandom(uint64 seed) : state(seed) {}
    uint32 next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return uint32(state >> 33);
    }
    // In [0, 1).
    double unit() { return next() / 2147483648.0; }
};
