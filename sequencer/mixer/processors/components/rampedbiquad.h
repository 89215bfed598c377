// A second-order filter over up to 64 channels whose coefficients move to a new design over a
// ramp of samples (linearly, coefficient by coefficient, which keeps every filter on the way
// stable: the stable region of (a1, a2) is convex). The ramp of a block ends within it, so that
// each block starts from a settled design. A filter whose design is the identity and whose ramp
// has ended is bypassed and leaves its channels untouched.
//
// y = b0 x + s1; s1 = b1 x - a1 y + s2; s2 = b2 x - a2 y (transposed direct form II, double
// precision). Realtime: no allocation; one thread.
#pragma once

#include "sequencer/audio/math/filterdesigner.h"
#include "sequencer/mixer/processors/components/builtincomponent.h"

#include <cmath>

namespace ProcessorComponents {

struct BiquadCoefficients {
    double b0 = 1.;
    double b1 = 0.;
    double b2 = 0.;
    double a1 = 0.;
    double a2 = 0.;

    bool isIdentity() const { return b0 == 1. && b1 == 0. && b2 == 0. && a1 == 0. && a2 == 0.; }
    bool operator==(const BiquadCoefficients&) const = default;
    // From a designer's arrays (a[0] is 1).
    static BiquadCoefficients from(const double* numerator, const double* denominator) {
        return {numerator[0], numerator[1], numerator[2], denominator[1], denominator[2]};
    }
};

// The designer's second-order design of (type, frequency, gain in dB, Q position) at the rate. A
// rate that differs from the designer's last designs anew even when the band's values do not.
inline BiquadCoefficients designBiquad(FilterDesigner& designer, double sampleRate, int32 type,
                                       double frequency, double gainDb, float qPosition) {
    if (designer.sampleRate != sampleRate) {
        designer.sampleRate = sampleRate;
        designer.setType(-1);
    }
    designer.setParameters(type, float(frequency), float(gainDb), qPosition);
    return BiquadCoefficients::from(designer.getNumerator(), designer.getDenominator());
}

class RampedBiquad {
public:
    // The design to reach; the ramp starts with the next block.
    void setTarget(const BiquadCoefficients& coefficients, bool immediate) {
        if (immediate) {
            current = target = coefficients;
            pending = false;
            if (current.isIdentity()) reset();
            return;
        }
        if (coefficients == target) return;
        target = coefficients;
        pending = !(target == current);
    }
    bool isBypassed() const { return !pending && current.isIdentity(); }
    bool isRamping() const { return pending; }
    // The design the block starts from is the identity (whatever it moves to).
    bool startsNeutral() const { return current.isIdentity(); }

    // One sample of channel c at ramp position s of a ramp of length ramp (the caller runs each
    // channel through the same positions).
    inline double tick(int32 c, double x, int32 s, int32 ramp) {
        double* z = state[c];
        if (pending && s < ramp) {
            const double t = double(s + 1) / ramp;
            const double b0 = current.b0 + (target.b0 - current.b0) * t;
            const double b1 = current.b1 + (target.b1 - current.b1) * t;
            const double b2 = current.b2 + (target.b2 - current.b2) * t;
            const double a1 = current.a1 + (target.a1 - current.a1) * t;
            const double a2 = current.a2 + (target.a2 - current.a2) * t;
            double y = b0 * x + z[0];
            z[0] = b1 * x - a1 * y + z[1];
            z[1] = b2 * x - a2 * y;
            return y;
        }
        const BiquadCoefficients& k = pending ? target : current;
        double y = k.b0 * x + z[0];
        z[0] = k.b1 * x - k.a1 * y + z[1];
        z[1] = k.b2 * x - k.a2 * y;
        return y;
    }
    // The block ended: the ramp is over.
    void finishBlock() {
        if (!pending) return;
        current = target;
        pending = false;
        if (current.isIdentity()) reset();
    }
    void reset() {
        for (auto& z : state) z[0] = z[1] = 0.;
    }
    // True when no channel's history holds more than a trace (below 1e-10 of full scale).
    bool isSettled(int32 channels) const {
        for (int32 c = 0; c < channels; c++)
            if (std::abs(state[c][0]) > 1e-10 || std::abs(state[c][1]) > 1e-10) return false;
        return true;
    }

private:
    BiquadCoefficients current;
    BiquadCoefficients target;
    bool pending = false;
    double state[kMaxChannels][2] = {};
};

} // namespace ProcessorComponents
