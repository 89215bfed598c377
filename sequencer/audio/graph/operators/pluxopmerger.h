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

    // Always true.
    bool process() override;
    // The base connection, then room for one source per input channel.
    bool connectBuffers() override;
    // Sets input bus 0 only; true.
    bool setArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output) override;
    // Whether the consumer of the single output uses it.
    bool isInputUsed(int32 bus, const ASpeakerProperty& speaker) override;
    // Whether any input speaker's source produces it.
    bool isOutputProduced(int32 bus, const ASpeakerProperty& speaker) override;

private:
    std::unique_ptr<DspBufferKernel> kernel;
    // The block thread's list of the active inputs, sized in the connect pass.
    std::vector<const float*> sources;
};
