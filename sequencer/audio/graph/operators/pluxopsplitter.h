// `PluxOpSplitter`: copies the one channel of input bus 0 to every channel of output bus 0.
//
// The patchers put splitters where one channel feeds several. Output 0 usually works in place
// over the input and is then left alone.
//
// Construction, arrangements and the connect pass on the main thread while the engine is
// suspended; `process` on the block thread (no allocation, lock or I/O).
#pragma once

#include "sequencer/audio/graph/operators/pluxoperator.h"

#include <memory>
#include <vector>

class DspBufferKernel;

class PluxOpSplitter : public PluxOperator {
public:
    CMOBJECT_CLASS(PluxOpSplitter, PluxOperator)

    // One input channel to two output channels (numbered speakers -1 and -1, -2).
    explicit PluxOpSplitter(const String& name = String());
    // One input channel, output bus 0 = arrangement.
    PluxOpSplitter(const String& name, const ASpeakerArrangement& arrangement);
    PluxOpSplitter(const PluxOpSplitter& other);
    PluxOpSplitter& operator=(const PluxOpSplitter&) = delete;
    ~PluxOpSplitter() override;

    CmObject* clone() const override { return new PluxOpSplitter(*this); }

    // --- operator overrides ---

    // process: always true. connectBuffers: the base connection, then room for one target per
    // output channel. setArrangements: sets output bus 0 only; true. isInputUsed: whether any
    // output speaker is used by its consumer. isOutputProduced: whether the source of the single
    // input produces it.
    PLUX_OPERATOR_WIRING_OPS(FDECLARE_OVERRIDE)

private:
    std::unique_ptr<DspBufferKernel> kernel;
    // The block thread's list of the outputs to write, sized in the connect pass.
    std::vector<float*> targets;
};
