// Operators that feed and watch the process-graph tests' graphs:
// - `TestSignalOperator` writes one constant level per channel into its outputs every block
//   (an input-less source); a channel can be switched to report that it produces nothing.
// - `TestProbeOperator` keeps a copy of what its input channels carried in the last block, and
//   their active flags.
// Both run on the test's block thread; the probe's copies are sized at connectBuffers, so
// process allocates nothing.
#pragma once

#include "sequencer/audio/graph/operators/pluxoperator.h"

#include <vector>

class TestSignalOperator : public PluxOperator {
public:
    // Output bus 0 on the speakers, levels 1.0.
    explicit TestSignalOperator(const ASpeakerArrangement& speakers);

    void setLevel(int32 channel, float level) { levels[static_cast<size_t>(channel)] = level; }
    // A silent channel answers isOutputProduced false (its destinations see flag 0).
    void setProduced(int32 channel, bool on) { produced[static_cast<size_t>(channel)] = on; }

    bool process() override;
    bool isOutputProduced(int32 bus, const ASpeakerProperty& speaker) override;

private:
    std::vector<float> levels;
    std::vector<bool> produced;
};

class TestProbeOperator : public PluxOperator {
public:
    // Input bus 0 on the speakers.
    explicit TestProbeOperator(const ASpeakerArrangement& speakers);

    bool connectBuffers() override;
    bool process() override;

    // The samples of input channel k in the last block (empty before the first).
    const std::vector<float>& lastBlock(int32 channel) const { return blocks[static_cast<size_t>(channel)]; }
    float sample(int32 channel, int32 index) const { return lastBlock(channel)[static_cast<size_t>(index)]; }
    bool inputFlag(int32 channel) const;
    const float* inputBuffer(int32 channel) const { return getInputBuffer(0, channel); }
    int32 countBlocks() const { return processed; }

private:
    std::vector<std::vector<float>> blocks;
    int32 processed = 0;
};

// Runs one inner operator (held as its child) and keeps what its process answered, so a test
// sees a bus's or merger's own result while the graph runs.
class TestRunnerOperator : public PluxOperator {
public:
    explicit TestRunnerOperator(PluxOperator* inner);

    bool connectBuffers() override;
    bool process() override;

    PluxOperator* getInner() const { return inner; }
    bool lastResult() const { return result; }
    int32 countRuns() const { return runs; }

private:
    PluxOperator* inner;
    bool result = false;
    int32 runs = 0;
};
