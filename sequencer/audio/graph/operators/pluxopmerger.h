// `PluxOpMerger`: sums the channels of input bus 0 into the one channel of output bus 0.
//
// The patchers put mergers where several channels feed one. Inputs whose source produces nothing
// add nothing; with no active input at all the output is silent.
//
// Construction, arrangements and the connect pass on the main thread while the engine is
// suspended; `process` on the block thread (no allocation, lock or I/O).
#pragma once

#include "sequencer/audio/graph/operators/pluxoperator.h"

#include <memory>
#include <vector>

class DspBufferKernel;

class PluxOpMerger : public PluxOperator {
public:
    CMOBJECT_CLASS(PluxOpMerger, PluxOperator)

    // Two input channels to one output channel (numbered speakers -1, -2 and -1).
    explicit PluxOpMerger(const String& name = String());
    // Input bus 0 = arrangement, one output channel.
    PluxOpMerger(const String& name, const ASpeakerArrangement& arrangement);
    PluxOpMerger(const PluxOpMerger& other);
    PluxOpMerger& operator=(const PluxOpMerger&) = delete;
    ~PluxOpMerger() override;

    CmObject* clone() const override { return new PluxOpMerger(*this); }

    // --- operator overrides ---

    // process: always true. connectBuffers: the base connection, then room for one source per
    // input channel. setArrangements: sets input bus 0 only; true. isInputUsed: whether the
    // consumer of the single output uses it. isOutputProduced: whether any input speaker's source
    // produces it.
    PLUX_OPERATOR_WIRING_OPS(FDECLARE_OVERRIDE)

private:
    std::unique_ptr<DspBufferKernel> kernel;
    // The block thread's list of the active inputs, sized in the connect pass.
    std::vector<const float*> sources;
};
