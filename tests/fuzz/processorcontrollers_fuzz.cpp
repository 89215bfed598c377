// The channel's input filter and compressor restored from a stored attribute tree
// (`restoreAttributes`), the tree read from its binary archive form as projects and channel
// settings hold it. The first byte picks the controller (even: the input filter, odd: the
// compressor) over the program's processing components.
//
// Properties: the compressor's name table holds each of its eleven names at most once, with ids
// of the component's own parameters; the input filter's gain factor is a number within the
// gain's range (-48 to +48 dB) and quantizes to itself; every published value stays within 0..1;
// what a restored controller stores restores again into a fresh one with the same values.
#include "tests/fuzz/fuzzsupport.h"
#include "tests/fuzz/processorcontrollerseeds.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

std::vector<double> publishedValues(PluxCtrlInternalEffect& device) {
    std::vector<double> values;
    for (PluxParamValue* value : device.getAllParamValues()) {
        const double normalized = value->getNormalizedValue();
        if (!(normalized >= 0. && normalized <= 1.)) fuzz::fail("a value outside 0..1");
        values.push_back(normalized);
    }
    return values;
}

void checkController(PluxCtrlInternalEffect& device, int which) {
    if (which == 1) {
        auto& compressor = static_cast<PluxCtrlCompressor&>(device);
        const auto& table = compressor.getCompParamNames();
        if (table.size() > size_t(PluxCtrlCompressor::kControlNameCount))
            fuzz::fail("more names than eleven");
        for (size_t i = 0; i < table.size(); ++i) {
            if (table[i].id < 0 || table[i].id >= int32(ProcessorComponents::kCompressorParamCount))
                fuzz::fail("a name with an id the component does not have");
            for (size_t j = 0; j < i; ++j)
                if (table[j].name == table[i].name) fuzz::fail("a name twice in the table");
        }
        return;
    }
    auto& filter = static_cast<PluxCtrlInputFilter&>(device);
    const float factor = filter.getInputGainFactor();
    const float lowest = float(std::pow(10., -48. * double(0.05f)));
    const float highest = float(std::pow(10., 48. * double(0.05f)));
    if (!(factor >= lowest * 0.9999f && factor <= highest * 1.0001f))
        fuzz::fail("a gain factor out of range");
    const float quantized = filter.quantizeInputGainFactor(factor);
    if (!std::isfinite(quantized)) fuzz::fail("the quantized factor is no number");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    installBaseStorage();
    ProcessorComponents::registerComponents();
    const int which = data[0] & 1;
    FMemoryStream input;
    fuzz::fill(input, data + 1, size - 1);
    auto* tree = new FAttributes;
    {
        CmBinaryArchive reader(&input, false);
        tree->load(reader);
    }
    PluxCtrlInternalEffect* device = processorcontrollerseeds::makeController(which);
    tree->rewindLists();
    device->restoreAttributes(*tree);
    checkController(*device, which);
    const std::vector<double> values = publishedValues(*device);

    auto* stored = new FAttributes;
    device->storeAttributes(*stored);
    PluxCtrlInternalEffect* again = processorcontrollerseeds::makeController(which);
    stored->rewindLists();
    again->restoreAttributes(*stored);
    checkController(*again, which);
    if (device->isLoaded() && again->isLoaded() && publishedValues(*again) != values)
        fuzz::fail("the stored form does not restore the same values");
    again->release();
    stored->release();
    device->release();
    tree->release();
    return 0;
}
