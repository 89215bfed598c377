// The processing components' state (`BuiltInProcessor::setState`, the controller part's
// `setComponentState`): the first byte picks the component, the rest is the stored state. A
// refused state changes nothing; an accepted one holds only finite values inside 0..1, writes
// back a state that reads again to the same bytes, reaches the controller part alike, and leaves
// the processor making finite output from a finite signal.
#include "tests/fuzz/fuzzsupport.h"
#include "tests/fuzz/processorcomponentstateseeds.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

using processorcomponentstateseeds::stateOf;

// The values of a state the writer wrote (count at byte 8, values from byte 12).
std::vector<double> valuesOf(const std::string& state) {
    std::vector<double> values;
    for (size_t at = 12; at + 8 <= state.size(); at += 8) {
        double value;
        std::memcpy(&value, state.data() + at, 8);
        values.push_back(value);
    }
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int which = data[0] % processorcomponentstateseeds::kComponentCount;
    const std::vector<uint8> bytes(data + 1, data + size);
    ProcessorComponents::BuiltInProcessor* processor = processorcomponentstateseeds::makeProcessor(which);
    fakeplughost::FakeHostApplication host;
    processor->initialize(&host);
    const std::string before = stateOf(*processor);
    auto* in = new fakeplughost::FakeStream(bytes);
    const tresult result = processor->setState(in);
    in->release();
    const std::string after = stateOf(*processor);
    if (result != kResultOk) {
        if (after != before) fuzz::fail("a refused state changed the values");
    } else {
        for (double value : valuesOf(after))
            if (!std::isfinite(value) || value < 0. || value > 1.)
                fuzz::fail("a value outside 0..1 was kept");
        auto* again = new fakeplughost::FakeStream(std::vector<uint8>(after.begin(), after.end()));
        ProcessorComponents::BuiltInProcessor* copy = processorcomponentstateseeds::makeProcessor(which);
        if (copy->setState(again) != kResultOk || stateOf(*copy) != after)
            fuzz::fail("a written state does not read back to itself");
        again->release();
        copy->release();
    }
    // The controller part reads it alike.
    ProcessorComponents::BuiltInController* controller = processorcomponentstateseeds::makeController(which);
    controller->initialize(&host);
    auto* forController = new fakeplughost::FakeStream(bytes);
    if ((controller->setComponentState(forController) == kResultOk) != (result == kResultOk))
        fuzz::fail("the controller part and the processor disagree on a state");
    forController->release();
    const std::vector<double> values = valuesOf(after);
    for (int32 i = 0; i < controller->getParameterCount() && size_t(i) < values.size(); i++) {
        Plux::ParameterInfo info{};
        controller->getParameterInfo(i, &info);
        if (controller->getParamNormalized(info.id) != values[size_t(info.id)])
            fuzz::fail("the controller part holds another value than the processor");
    }
    controller->terminate();
    controller->release();
    // A block of a loud signal through the restored processor stays finite.
    Plux::SpeakerArrangement stereo = 3;
    processor->setBusArrangements(&stereo, 1, &stereo, 1);
    Plux::ProcessSetup setup{0, Plux::kSample32, 256, 48000.};
    processor->setupProcessing(&setup);
    processor->setProcessing(true);
    float left[256], right[256], outLeft[256], outRight[256];
    for (int s = 0; s < 256; s++) left[s] = right[s] = float(std::sin(s * 0.3));
    float* inputs[2] = {left, right};
    float* outputs[2] = {outLeft, outRight};
    fakeplughost::FakeParameterChanges changes;
    fakeplughost::StereoBlock block(inputs, outputs, 256, &changes);
    for (int round = 0; round < 4; round++) processor->process(&block.data);
    for (int s = 0; s < 256; s++)
        if (!std::isfinite(outLeft[s]) || !std::isfinite(outRight[s])) fuzz::fail("the output is not finite");
    processor->setProcessing(false);
    processor->terminate();
    processor->release();
    return 0;
}
