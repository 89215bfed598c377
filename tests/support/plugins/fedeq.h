// A channel EQ whose engine operator is fed from the test's buffers (stereo, one block size, one
// rate), and the level of a sine through it: what its `IEqCurve` draws is what it is heard to do.
// Header-only; the thread of the caller.
#pragma once

#include "sequencer/mixer/processors/pluxctrleq.h"
#include "sequencer/plugins/device/pluxctrlinternaleffect.h"
#include "tests/support/plugins/componentrunner.h"
#include "tests/support/plugins/fedeffect.h"

#include <algorithm>
#include <vector>

class FedEq : public PluxCtrlEQ {
public:
    FedEq(int32 block, double rate) : PluxCtrlEQ(nullptr, false), block(block), rate(rate) {
        loadComponent();
        effect = static_cast<fedeffect::FedEffect*>(PluxCtrlInternalEffect::getEngineOperator());
        if (!effect || !getProcessor() || !fedeffect::makeStereo(*getProcessor())) {
            effect = nullptr;
            return;
        }
        effect->setRingSize(1);
        if (!effect->connectBuffers()) effect = nullptr;
        if (!effect) return;
        effect->setActive(true);
        effect->startProcessing();
    }
    ~FedEq() override {
        if (effect) {
            effect->stopProcessing();
            effect->setActive(false);
        }
    }
    // The input through the operator, block by block (left channel out).
    std::vector<float> run(const std::vector<float>& in) {
        std::vector<float> out;
        std::vector<float> first(static_cast<size_t>(block)), second(static_cast<size_t>(block));
        for (size_t at = 0; at + size_t(block) <= in.size(); at += size_t(block)) {
            std::copy(in.begin() + long(at), in.begin() + long(at) + block, first.begin());
            second = first;
            effect->feed(first.data(), second.data());
            if (!effect->process()) return {};
            const float* produced = effect->getOutputBuffers(0)[0];
            out.insert(out.end(), produced, produced + block);
        }
        return out;
    }
    // The level of a sine of frequency f through the EQ, in dB against its input: a least-squares
    // fit of the settled output to the sine and cosine of f (-1000 when the operator would not run).
    double sineLevelDb(double f) {
        const size_t settle = size_t(std::max(0.3 * rate, 30. * rate / f));
        const size_t measure = size_t(std::max(0.05 * rate, 8. * rate / f));
        const size_t length = (settle + measure + size_t(block)) / size_t(block) * size_t(block);
        const std::vector<float> in = componentrunner::sine(f, 0.25, rate, length, 1)[0];
        const std::vector<float> out = run(in);
        if (out.size() < settle + measure) return -1000.;
        return componentrunner::fittedSineDb(out, f, rate, settle, measure, 0.25);
    }

    const int32 block;
    const double rate;
    fedeffect::FedEffect* effect = nullptr;

protected:
    PluxOpEffect* makeEngineOperator() override { return new fedeffect::FedEffect(block, rate); }
};
