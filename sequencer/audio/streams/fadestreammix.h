// The inner loops of the fade streams: a crossfade mix (out = gain B x out + gain A x a) and a
// scale in place, over runs of frames whose gains follow straight lines (frame k of a run has the
// gain slope x k + start, the same for every channel of the frame). A read works out all its
// lines first (the curve evaluations) and then hands them to one loop call, so that the samples
// are mixed in long tight loops.
//
// `fadeStreamMix` answers the loops of the processor's level, chosen on first use: AVX2 with fused
// multiply-adds where the processor has them, else the plain loops (four floats a vector on
// x86-64). A level forced lower before the first use (SEQ_DSP_CPU_LEVEL, see dspcpuinfo.h) holds
// for the process. The levels agree to a few units in the last place of a float, not bit for bit.
// Any thread may call them.
#pragma once

#include "sequencer/base/objects/ftypes.h"

// A run of frames and its gain lines: A's (the only one a scale uses) and B's.
struct FadeLine {
    int32 frames;
    float startA;
    float slopeA;
    float startB;
    float slopeB;
};

// Lines a read hands to one loop call at most (the lines of 4800 frames).
constexpr int32 kFadeLinesPerBatch = 48;

struct FadeStreamMix {
    // out = gain B x out + gain A x a, line after line from the first frame of out and a on.
    void (*crossfade)(float* out, const float* a, int32 channels, const FadeLine* lines, int32 count);
    // samples x gain A, line after line.
    void (*scale)(float* samples, int32 channels, const FadeLine* lines, int32 count);
};

const FadeStreamMix& fadeStreamMix();
// The plain loops, and those for AVX2 with FMA (callable only where the processor has them).
const FadeStreamMix& fadeStreamMixGeneric();
const FadeStreamMix& fadeStreamMixAvx2();
