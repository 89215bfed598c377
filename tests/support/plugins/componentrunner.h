// Runs one of the program's processing components (or any processor written on the plug-in base
// classes) the way a host does, without the host: initialised with the fake host application,
// set to a bus layout, set up for a rate and block size, processing on; then blocks of samples
// in and out with the block's parameter changes. Also the signal checks the components' tests
// share: a sine, its steady-state RMS level and the level ratio between two signals in dB.
// Header-only; the caller's thread.
#pragma once

#include "tests/support/plugins/fakeplughost.h"

#include "sequencer/plugins/sdk/audioeffect.h"

#include <cmath>
#include <vector>

namespace componentrunner {

// The parameter changes of one block with a queue for every parameter of a component (64), a few
// points each; adding allocates nothing.
class BlockChanges : public IPluxParameterChanges {
public:
    static constexpr int32 kQueues = 64;

    tresult queryInterface(const TUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    int32 getParameterCount() override { return used; }
    IPluxParamValueQueue* getParameterData(int32 index) override {
        return index >= 0 && index < used ? &queues[index] : nullptr;
    }
    IPluxParamValueQueue* addParameterData(const Plux::ParamID& id, int32* index) override {
        if (used >= kQueues) return nullptr;
        queues[used].id = id;
        queues[used].count = 0;
        if (index) *index = used;
        return &queues[used++];
    }
    void clear() { used = 0; }

private:
    fakeplughost::FakeParameterChanges::Queue queues[kQueues];
    int32 used = 0;
};

class Runner {
public:
    // Takes over the caller's reference.
    Runner(Plux::AudioEffect* processor, double rate, int32 block, int32 channels = 2)
        : processor(processor), rate(rate), block(block), channels(channels), inputs(size_t(channels)),
          outputs(size_t(channels)), inPointers(size_t(channels)), outPointers(size_t(channels)) {
        processor->initialize(&host);
        Plux::SpeakerArrangement layout = channels >= 64 ? ~uint64(0) : (uint64(1) << channels) - 1;
        setLayout = processor->setBusArrangements(&layout, 1, &layout, 1);
        Plux::ProcessSetup setup{0, Plux::kSample32, block, rate};
        processor->setupProcessing(&setup);
        processor->setActive(true);
        processor->setProcessing(true);
        for (int32 c = 0; c < channels; c++) {
            inputs[size_t(c)].assign(size_t(block), 0.f);
            outputs[size_t(c)].assign(size_t(block), 0.f);
        }
    }
    ~Runner() {
        processor->setProcessing(false);
        processor->setActive(false);
        processor->terminate();
        processor->release();
    }
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Queues a change for the next block (offset 0 unless given).
    void change(Plux::ParamID id, double value, int32 offset = 0) {
        int32 index = 0;
        IPluxParamValueQueue* queue = nullptr;
        for (int32 i = 0; i < changes.getParameterCount(); i++)
            if (changes.getParameterData(i)->getParameterId() == id) queue = changes.getParameterData(i);
        if (!queue) queue = changes.addParameterData(id, &index);
        if (queue) queue->addPoint(offset, value, &index);
    }

    // One block of `samples` (at most the block size) from in (one vector per channel, read from
    // `from`; missing channels are silent); the output lands in `outputs`. silentMask flags input
    // channels as silent. Allocates nothing.
    void run(const std::vector<std::vector<float>>& in, size_t from, int32 samples, uint64 silentMask = 0) {
        for (int32 c = 0; c < channels; c++) {
            auto& buffer = inputs[size_t(c)];
            for (int32 s = 0; s < samples; s++)
                buffer[size_t(s)] = size_t(c) < in.size() && from + size_t(s) < in[size_t(c)].size()
                                        ? in[size_t(c)][from + size_t(s)]
                                        : 0.f;
            inPointers[size_t(c)] = buffer.data();
            outPointers[size_t(c)] = outputs[size_t(c)].data();
        }
        fakeplughost::StereoBlock data(inPointers.data(), outPointers.data(), samples, &changes);
        data.in.numChannels = channels;
        data.out.numChannels = channels;
        data.in.silenceFlags = silentMask;
        data.data.outputParameterChanges = &outputChanges;
        outputChanges.clear();
        processor->process(&data.data);
        outputSilence = data.out.silenceFlags;
        changes.clear();
    }

    // The whole signal through in blocks; one output vector per channel.
    std::vector<std::vector<float>> runAll(const std::vector<std::vector<float>>& in) {
        size_t length = in.empty() ? 0 : in[0].size();
        std::vector<std::vector<float>> out(static_cast<size_t>(channels), std::vector<float>(length));
        for (size_t at = 0; at < length; at += size_t(block)) {
            auto samples = int32(std::min<size_t>(size_t(block), length - at));
            run(in, at, samples);
            for (int32 c = 0; c < channels; c++)
                std::copy(outputs[size_t(c)].begin(), outputs[size_t(c)].begin() + samples,
                          out[size_t(c)].begin() + long(at));
        }
        return out;
    }

    Plux::AudioEffect* processor;
    double rate;
    int32 block;
    int32 channels;
    tresult setLayout = kResultFalse;
    fakeplughost::FakeHostApplication host;
    BlockChanges changes;
    BlockChanges outputChanges;
    std::vector<std::vector<float>> inputs;
    std::vector<std::vector<float>> outputs;
    // What a block's process data points at, made once so that a block allocates nothing.
    std::vector<float*> inPointers;
    std::vector<float*> outPointers;
    uint64 outputSilence = 0;
};

// The normalized value of a plain value on a logarithmic range.
inline double logNormalized(double value, double low, double high) {
    return std::log(value / low) / std::log(high / low);
}

// A sine of the frequency and peak amplitude, the same on each channel.
inline std::vector<std::vector<float>> sine(double frequency, double amplitude, double rate, size_t length,
                                            int32 channels = 2) {
    std::vector<float> one(length);
    for (size_t s = 0; s < length; s++)
        one[s] = float(amplitude * std::sin(2. * 3.14159265358979323846 * frequency * double(s) / rate));
    return std::vector<std::vector<float>>(size_t(channels), one);
}

// The RMS level of signal[from, end) in dB (full scale sine peak 1.0 = 0 dB RMS + 3.01).
inline double rmsDb(const std::vector<float>& signal, size_t from) {
    double sum = 0.;
    size_t n = 0;
    for (size_t s = from; s < signal.size(); s++, n++) sum += double(signal[s]) * signal[s];
    return n ? 10. * std::log10(sum / double(n) + 1e-300) : -3000.;
}

// The level of out against in over [from, end), in dB.
inline double levelRatioDb(const std::vector<float>& in, const std::vector<float>& out, size_t from) {
    return rmsDb(out, from) - rmsDb(in, from);
}

// The level in dB, against a sine of the amplitude, of the sine of frequency f in
// signal[from, from + count): a least-squares fit of the signal to the sine and cosine of f.
inline double fittedSineDb(const std::vector<float>& signal, double f, double rate, size_t from, size_t count,
                           double amplitude) {
    double ss = 0., cc = 0., sc = 0., ys = 0., yc = 0.;
    for (size_t n = from; n < from + count && n < signal.size(); n++) {
        const double w = 2. * 3.14159265358979323846 * f * double(n) / rate;
        const double s = std::sin(w), c = std::cos(w), y = signal[n];
        ss += s * s;
        cc += c * c;
        sc += s * c;
        ys += y * s;
        yc += y * c;
    }
    const double det = ss * cc - sc * sc;
    if (det == 0.) return -1000.;
    const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    return 20. * std::log10(std::sqrt(a * a + b * b) / amplitude);
}

} // namespace componentrunner
