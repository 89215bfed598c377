// Which output of a gain-ramped distribution writes the source buffer when an output is the
// source itself. Included by the generic and the instruction-set kernels; internal linkage, as
// each of those sources is compiled for its own instruction set.
#pragma once

#include "sequencer/base/objects/ftypes.h"

namespace {

// Evaluated frame by frame, every write takes the unscaled source and the last write of a frame
// wins: the outputs in index order, then the destination. So the kernels write the source
// buffer once, after everything else has read it: the index of the last output that is the
// source, or -1 when none is or when the destination, written after the outputs, is the source.
template <typename S>
int32 lastSourceWriter(const S* source, S* const* outputs, int32 outputCount, const S* destination) {
    if (destination == source) return -1;
    int32 writer = -1;
    for (int32 k = 0; k < outputCount; ++k)
        if (outputs[k] == source) writer = k;
    return writer;
}

} // namespace
