// Seeds of the processing components' state harness (processorcomponentstate_fuzz.cpp), written
// by the components' own state writers: each component's default state and one with every value
// moved. The first byte of a seed picks the component (0 input filter, 1 compressor, 2 EQ), the
// rest is the state. Included by the seed generator, which passes its writer of one seed file,
// and by the harness, which makes the components the same way.
#pragma once

#include "sequencer/mixer/processors/components/compressorcomponent.h"
#include "sequencer/mixer/processors/components/eqcomponent.h"
#include "sequencer/mixer/processors/components/inputfiltercomponent.h"
#include "sequencer/mixer/processors/components/processorcomponents.h"
#include "tests/support/plugins/fakeplughost.h"

#include <string>

namespace processorcomponentstateseeds {

inline constexpr int kComponentCount = 3;

// The processor and the controller part of component `which` (0..2), one reference each.
inline ProcessorComponents::BuiltInProcessor* makeProcessor(int which) {
    switch (which) {
    case 0:
        return new ProcessorComponents::InputFilterProcessor;
    case 1:
        return new ProcessorComponents::CompressorProcessor;
    default:
        return new ProcessorComponents::EqProcessor;
    }
}
inline ProcessorComponents::BuiltInController* makeController(int which) {
    switch (which) {
    case 0:
        return new ProcessorComponents::InputFilterController;
    case 1:
        return new ProcessorComponents::CompressorController;
    default:
        return new ProcessorComponents::EqController;
    }
}

// The processor's state as bytes.
inline std::string stateOf(ProcessorComponents::BuiltInProcessor& processor) {
    auto* stream = new fakeplughost::FakeStream;
    processor.getState(stream);
    std::string bytes(stream->bytes.begin(), stream->bytes.end());
    stream->release();
    return bytes;
}

template <typename Seed> void write(Seed seed) {
    const char* names[kComponentCount] = {"inputfilter", "compressor", "eq"};
    for (int which = 0; which < kComponentCount; which++) {
        ProcessorComponents::BuiltInProcessor* processor = makeProcessor(which);
        seed("processorcomponentstate", std::string(names[which]) + "-default",
             std::string(1, char(which)) + stateOf(*processor));
        // Every value moved: a state written after a state was read.
        std::string moved = stateOf(*processor);
        for (size_t at = 12; at + 8 <= moved.size(); at += 8) {
            const double value = double((at / 8) % 5) / 4.;
            moved.replace(at, 8, reinterpret_cast<const char*>(&value), 8);
        }
        auto* in = new fakeplughost::FakeStream(std::vector<uint8>(moved.begin(), moved.end()));
        processor->setState(in);
        in->release();
        seed("processorcomponentstate", std::string(names[which]) + "-moved",
             std::string(1, char(which)) + stateOf(*processor));
        processor->release();
    }
}

} // namespace processorcomponentstateseeds
