// The program's processing components on a realtime thread, counted by the interposer: blocks
// with parameter changes in each of them (every control moved) make no allocation, lock or file
// call there.
#include "sequencer/base/threads/frealtimethread.h"
#include "sequencer/mixer/processors/components/compressorcomponent.h"
#include "sequencer/mixer/processors/components/eqcomponent.h"
#include "sequencer/mixer/processors/components/inputfiltercomponent.h"
#include "sequencer/mixer/processors/components/processorcomponents.h"
#include "tests/mixer/realtime/realtimeinterpose.h"
#include "tests/support/plugins/componentrunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>

using namespace ProcessorComponents;

namespace {

template <typename Work> void onComponentRealtimeThread(Work work) {
    std::thread thread([&] {
        FRealtimeThread::mark();
        work();
        FRealtimeThread::unmark();
    });
    thread.join();
}

struct ComponentCase {
    const char* what;
    std::function<Plux::AudioEffect*()> make;
    int32 parameterCount;
};

} // namespace

TEST(ProcessorComponentsRealtime, processMakesNoAllocationLockOrFileCall) {
    const ComponentCase cases[] = {
        {"input filter", [] { return new InputFilterProcessor; }, kInputFilterParamCount},
        {"compressor", [] { return new CompressorProcessor; }, kCompressorParamCount},
        {"EQ", [] { return new EqProcessor; }, kEqParamCount},
    };
    for (const ComponentCase& c : cases) {
        SCOPED_TRACE(c.what);
        componentrunner::Runner run(c.make(), 48000., 256);
        auto in = componentrunner::sine(440., 0.5, 48000., 256);
        RealtimeCalls::reset();
        onComponentRealtimeThread([&] {
            for (int block = 0; block < 400; block++) {
                // Every control moves now and then (a few of them in each block).
                for (int32 id = block % 4; id < c.parameterCount; id += 4)
                    run.change(Plux::ParamID(id), std::fmod(0.37 * block + 0.11 * id, 1.));
                run.run(in, 0, 256, block % 5 == 0 ? 3u : 0u);
            }
        });
        EXPECT_EQ(RealtimeCalls::total(), 0) << RealtimeCalls::firstName();
    }
}
