// The gain stage with its peak meter.
#include "sequencer/audio/graph/operators/pluxopgainvu.h"

#include "sequencer/audio/dsp/dspkernel.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/metaclass.h"

#include <algorithm>
#include <cmath>

// Scales the channels of bus 0 by a gain and can record how loud the result gets. Other threads
// only touch atomics: the wanted gain, the meter flag and the peaks. At the start of a block,
// process picks up a new gain, turns it into a linear ramp kept in plain fields, and applies the
// same ramp to every channel it scales. The peak array follows the input channel count, so
// setArrangements rebuilds it when the common speakers change.
CMOBJECT_REGISTER(PluxOpGainVu, PluxOperator, 0)

PluxOpGainVu::PluxOpGainVu(const String& name)
    : PluxOperator(name), kernel(std::make_unique<DspBufferKernel>()),
      mixKernel(std::make_unique<DspMixKernel>()) {}

// The copy starts settled at the gain last asked for. A ramp still running in other is not carried
// over, and since rampTarget equals targetGain the first block starts none.
PluxOpGainVu::PluxOpGainVu(const PluxOpGainVu& other)
    : PluxOperator(other), targetGain(other.getGain()), currentGain(other.getGain()),
      rampTarget(other.getGain()), meterOn(other.isMeterOn()), kernel(std::make_unique<DspBufferKernel>()),
      mixKernel(std::make_unique<DspMixKernel>()) {
    if (other.peaks) {
        peakCount = other.peakCount;
        peaks = std::make_unique<std::atomic<float>[]>(static_cast<size_t>(peakCount > 0 ? peakCount : 1));
        for (int32 i = 0; i < peakCount; ++i) peaks[i].store(other.getPeak(i));
    }
}

PluxOpGainVu::~PluxOpGainVu() = default;

void PluxOpGainVu::allocatePeaks() {
    peakCount = getInputChannelCount();
    // At least one element is allocated, so peaks is non-null even with zero channels;
    // setArrangements reads a null array as not set up yet.
    peaks = std::make_unique<std::atomic<float>[]>(static_cast<size_t>(peakCount > 0 ? peakCount : 1));
    for (int32 i = 0; i < peakCount; ++i) peaks[i].store(0.0f);
}

void PluxOpGainVu::setGain(float gain) {
    // A stored NaN would differ from rampTarget on every block, itself included, and would spread
    // into currentGain for good.
    if (!std::isfinite(gain)) return;
    targetGain.store(gain, std::memory_order_relaxed);
}

void PluxOpGainVu::setMeter(bool on) {
    // Runs even if the meter state stays the same, so setMeter(true) on a running meter acts as a
    // reset.
    for (int32 i = 0; i < peakCount; ++i) peaks[i].store(0.0f, std::memory_order_relaxed);
    meterOn.store(on, std::memory_order_relaxed);
}

float PluxOpGainVu::getPeak(int32 channel) const {
    if (!peaks || channel < 0 || channel >= peakCount) return 0.0f;
    return peaks[channel].load(std::memory_order_relaxed);
}

// A failed exchange reloads seen, so the loop ends once the stored peak is at least value. A NaN
// value compares false and is never stored.
void PluxOpGainVu::raisePeak(int32 channel, float value) {
    if (!peaks || channel >= peakCount) return;
    std::atomic<float>& peak = peaks[channel];
    float seen = peak.load(std::memory_order_relaxed);
    // Only a reset from another thread can make the exchange fail; it then tries once more.
    while (value > seen && !peak.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
    }
}

bool PluxOpGainVu::setArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output) {
    ASpeakerArrangement common;
    input.intersect(output, common);
    const ASpeakerArrangement* current = getInputArrangement(0);
    if (current && *current == common && peaks) return true;
    peaks.reset();
    peakCount = 0;
    setInputArrangement(0, common);
    setOutputArrangement(0, common);
    // Must follow setInputArrangement, because the number of peaks is taken from the input
    // channels.
    allocatePeaks();
    return true;
}

bool PluxOpGainVu::isInputUsed(int32 bus, const ASpeakerProperty& speaker) {
    return bus == 0 && isOutputUsed(0, speaker);
}

bool PluxOpGainVu::isOutputProduced(int32 bus, const ASpeakerProperty& speaker) {
    return bus == 0 && isInputActive(0, speaker);
}

bool PluxOpGainVu::process() {
    // A new gain starts a ramp of one sub-block from the gain reached.
    const float target = targetGain.load(std::memory_order_relaxed);
    if (target != rampTarget) {
        rampTarget = target;
        if (subBlockSize > 0) {
            // Starting at currentGain avoids a jump when the target changes mid-ramp. Going from
            // 1.0 to 0.5 with a sub-block of 64 gives a step of -0.0078125; after a 32-sample
            // block the gain is 0.75 with 32 samples left.
            rampStep = (target - currentGain) / static_cast<float>(subBlockSize);
            rampLeft = subBlockSize;
        } else {
            currentGain = target;
            rampStep = 0.0f;
            rampLeft = 0;
        }
    }
    const int32 n = blockSize;
    if (n <= 0) return true;
    const int32 ramp = std::min(rampLeft, n);
    const float start = currentGain;
    const float step = ramp > 0 ? rampStep : 0.0f;
    if (ramp > 0) {
        rampLeft -= ramp;
        // The last part lands on rampTarget itself, so rounding in the steps leaves no residue.
        // This happens before the buffer checks, so the ramp advances even when no channel is
        // processed.
        currentGain = rampLeft == 0 ? rampTarget : start + static_cast<float>(ramp) * step;
    }

    const int32 channels = getInputChannelCount();
    float* const* inputs = getInputBuffers(0);
    float* const* outputs = getOutputBuffers(0);
    const uint8* inputOn = getInputFlags(0);
    const uint8* outputOn = getOutputFlags(0);
    if (channels <= 0 || !inputs || !outputs || !inputOn || !outputOn) return true;
    DspBufferImpl& dsp = *kernel->implementation;
    const bool metering = isMeterOn();

    for (int32 j = 0; j < channels; ++j) {
        if (!outputOn[j]) continue;
        float* out = outputs[j];
        const float* in = inputs[j];
        if (!inputOn[j]) {
            if (out != in) dsp.floatUtility().fillAlternating(n, out, 0.0f);
            continue;
        }
        float peak = 0.0f;
        if (ramp > 0) {
            float* const targets[1] = {out};
            mixKernel->implementation->floatDistributor().distribute(n, ramp, in, targets, &start, &step, 1);
            // The ramp is already in out, so a second pass at gain 1.0 measures the samples after
            // the gain.
            if (metering) dsp.floatUtility().scaleWithPeak(n, out, out, &peak, 1.0f);
        } else if (metering) {
            dsp.floatUtility().scaleWithPeak(n, in, out, &peak, start);
        } else if (start != 1.0f || out != in) {
            dsp.floatScaler().scale(n, in, out, start);
        }
        if (metering) raisePeak(j, peak);
    }
    return true;
}
