// The built-in panner's stored state as the processor and the controller read it: the input is
// the stream. Whatever the bytes, the state read is bounded (pans within 0..1, a known law and
// stereo mode), the kind follows from it, the controller's values stay normalized, and a block
// of a finite input processed under that state comes out finite and inside its buffers.
#include "sequencer/plugins/panner/pluxstandardpanner.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FMemoryStream stream;
    fuzz::fill(stream, data, size);
    auto* panner = new Plux::StandardPanner;
    panner->initialize(nullptr);
    Plux::SpeakerArrangement ins[1] = {size % 2 ? Plux::SpeakerArrangement(0x80000) : 3};
    Plux::SpeakerArrangement outs[1] = {3};
    panner->setBusArrangements(ins, 1, outs, 1);
    Plux::ProcessSetup setup{0, Plux::kSample32, 16, 44100.};
    panner->setupProcessing(&setup);
    if (panner->setState(&stream) != kResultOk) fuzz::fail("the state read failed");
    const Plux::PannerState& state = panner->getPannerState();
    if (!(state.pan >= 0.f && state.pan <= 1.f) || !(state.pan2 >= 0.f && state.pan2 <= 1.f))
        fuzz::fail("a pan outside 0..1");
    if (state.panLaw < 0 || state.panLaw > 4 || state.stereoMode < 0 || state.stereoMode > 2)
        fuzz::fail("an unknown pan law or stereo mode");

    float left[17] = {}, right[17] = {}, outLeft[17] = {}, outRight[17] = {};
    for (int32 s = 0; s < 16; s++) left[s] = right[s] = s % 2 ? 0.5f : -0.5f;
    outLeft[16] = outRight[16] = 7.f;
    float* inPointers[2] = {left, right};
    float* outPointers[2] = {outLeft, outRight};
    Plux::AudioBusBuffers inBus{int32(ins[0] == 3 ? 2 : 1), 0, {inPointers}};
    Plux::AudioBusBuffers outBus{2, 0, {outPointers}};
    Plux::ProcessData block{};
    block.numSamples = 16;
    block.numInputs = 1;
    block.numOutputs = 1;
    block.inputs = &inBus;
    block.outputs = &outBus;
    panner->setActive(true);
    panner->setProcessing(true);
    for (int i = 0; i < 2; i++) panner->process(&block);
    for (int32 s = 0; s < 16; s++)
        if (!std::isfinite(outLeft[s]) || !std::isfinite(outRight[s]))
            fuzz::fail("a sample that is not finite");
    if (outLeft[16] != 7.f || outRight[16] != 7.f) fuzz::fail("a write past the block");
    panner->setProcessing(false);
    panner->terminate();
    panner->release();

    stream.rewind();
    auto* controller = new Plux::StandardPannerController;
    controller->initialize(nullptr);
    controller->setComponentState(&stream);
    for (Plux::ParamID id : {0u, 3u, 13u, 100u, 101u}) {
        const double value = controller->getParamNormalized(id);
        if (!(value >= 0. && value <= 1.)) fuzz::fail("a parameter outside 0..1");
    }
    controller->terminate();
    controller->release();
    return 0;
}
