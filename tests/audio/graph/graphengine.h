// The fixture of the process-graph tests that run blocks: a process root running offline with the
// fake device side's block configuration (256 samples at 44100 Hz, so the sub-block is 220),
// units made on demand below it, and sources that feed a bus through an output patcher as a
// channel's chain does. Blocks run on the test's own thread, one at a time.
#pragma once

#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/patchers/pluxopoutputpatcher.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "tests/audio/graph/graphtestoperators.h"
#include "tests/audio/graph/testprocessunit.h"

#include <gtest/gtest.h>

#include <vector>

class OfflineGraphTest : public ::testing::Test {
protected:
    static constexpr int32 kBlock = 256;
    static constexpr int32 kSubBlock = 220;

    void SetUp() override;
    void TearDown() override;

    // A new unit below the root (the root holds it).
    TestProcessUnit* unit(const char* name);
    // op added to the unit, which then holds it; answers op.
    template <typename Op> Op* add(TestProcessUnit* to, Op* op) {
        to->addOperator(op);
        op->release();
        return op;
    }

    // A source of bus: a signal operator on the bus's speakers and an output patcher targeting
    // the bus, in unit `from`.
    struct Source {
        TestSignalOperator* signal = nullptr;
        PluxOpOutputPatcher* patcher = nullptr;
    };
    Source feed(PluxOpBus* bus, TestProcessUnit* from, const std::vector<float>& levels);
    // Wires every speaker of output bus 0 of source to the same speaker of input bus 0 of
    // destination.
    static void wire(PluxOperator* source, PluxOperator* destination);

    // Engine start (the connect passes run) and one offline block.
    void start();
    bool block() { return root->processOffline(); }

    // Channel k of a bus's output (bus 0) in the current ring slot.
    static const float* channel(PluxOperator* op, int32 k, int32 bus = 0) {
        return op->getOutputBuffers(bus)[k];
    }
    static void fill(float* buffer, float value);

    FakeDeviceSide device;
    FakeMixerSide mixer;
    PluxProcessRoot* root = nullptr;
};
