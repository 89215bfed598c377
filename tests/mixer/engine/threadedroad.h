// The signal road's fixture with the engine on several threads: `runOnThreads` hands the engine
// that many processors and waits (up to a minute of idle passes) until it runs on them with no
// suspension or resume pending; the tear-down takes it back to one thread before the road goes.
#pragma once

#include "sequencer/foundation/modules/fprocessorinfo.h"
#include "tests/mixer/engine/signalroad.h"

#include <gtest/gtest.h>

class ThreadedRoadTest : public SignalRoadTest {
protected:
    void runOnThreads(int32 threads) {
        setProcessorInfoForTests(threads, ~uint64(0));
        root->setMultiprocessing(true);
        ASSERT_TRUE(idleUntil(
            [&] {
                return root->countThreads() == threads && root->getSuspendCount() == 0 &&
                       root->getPendingResumes() == 0;
            },
            60000))
            << "the engine does not run on " << threads << " threads";
    }
    void TearDown() override {
        if (root) {
            root->setMultiprocessing(false);
            root->applyPendingResumes();
        }
        clearProcessorInfoForTests();
        SignalRoadTest::TearDown();
    }
};
