// Curves for the tests of the fade streams: falling and rising lines, the equal-power curve, a
// power curve whose middle point lies on its lowest value, a line with two points at one x, and a
// curve that answers values that are not finite numbers; each drawn over [0, 1] x [0, 1] (the
// streams fit them onto their fades). `fittedCopy` is the curve as a stream fits it.
#pragma once

#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/model/audio/msimpleinterpolators.h"
#include "tests/support/model/curvepoints.h"

#include <cmath>
#include <limits>

namespace streamtesting {

enum class FadeCurve {
    None,
    Falling,
    Rising,
    EqualPowerFalling,
    EqualPowerRising,
    PowerOnFloor,
    TwoAtOneX,
    NonFinite
};

// Infinite from x = 0.25 to 0.5, not a number from 0.5 to 0.75, a line elsewhere.
class NonFiniteCurve : public MLinearInterpolator {
public:
    FOBJECT_TYPE(NonFiniteCurve, MLinearInterpolator)
    NonFiniteCurve() = default;
    NonFiniteCurve(const NonFiniteCurve&) = default;
    CmObject* clone() const override { return new NonFiniteCurve(*this); }
    double evaluate(double x) override {
        int32 unused = 0;
        return evaluateWithHint(x, unused);
    }
    double evaluateWithHint(double x, int32& hint) override {
        const double t = (x - xMin) / (xMax - xMin);
        if (t >= 0.25 && t < 0.5) return std::numeric_limits<double>::infinity();
        if (t >= 0.5 && t < 0.75) return std::numeric_limits<double>::quiet_NaN();
        return MLinearInterpolator::evaluateWithHint(x, hint);
    }
};

inline SharedPtr<MInterpolator> makeFadeCurve(FadeCurve kind) {
    using curvetesting::addCurvePoints;
    MInterpolator* curve = nullptr;
    switch (kind) {
    case FadeCurve::None:
        return SharedPtr<MInterpolator>();
    case FadeCurve::Falling:
        curve = new MLinearInterpolator;
        addCurvePoints(curve, {{0.0, 1.0}, {1.0, 0.0}});
        break;
    case FadeCurve::Rising:
        curve = new MLinearInterpolator;
        addCurvePoints(curve, {{0.0, 0.0}, {1.0, 1.0}});
        break;
    case FadeCurve::EqualPowerFalling:
        curve = new MEqualPowerInterpolator;
        addCurvePoints(curve, {{0.0, 1.0}, {0.5, 0.5}, {1.0, 0.0}});
        break;
    case FadeCurve::EqualPowerRising:
        curve = new MEqualPowerInterpolator;
        addCurvePoints(curve, {{0.0, 0.0}, {0.5, 0.5}, {1.0, 1.0}});
        break;
    case FadeCurve::PowerOnFloor:
        curve = new MPowerInterpolator;
        addCurvePoints(curve, {{0.0, 0.0}, {0.5, 0.0}, {1.0, 1.0}});
        break;
    case FadeCurve::TwoAtOneX: {
        curve = new MLinearInterpolator;
        for (auto [x, y] : {std::pair{0.0, 1.0}, {0.5, 0.8}, {0.5, 0.2}, {1.0, 0.0}}) {
            MPoint point(x, y);
            curve->appendPoint(&point);
        }
        curve->pointsChanged();
        break;
    }
    case FadeCurve::NonFinite:
        curve = new NonFiniteCurve;
        addCurvePoints(curve, {{0.0, 1.0}, {1.0, 0.0}});
        break;
    }
    return SharedPtr<MInterpolator>::adopt(curve);
}

// A copy of curve fitted onto [0, length] x [0, 1], as a stream fits its own; null for null.
inline SharedPtr<MInterpolator> fittedCopy(const MInterpolator* curve, int64 length) {
    if (!curve) return SharedPtr<MInterpolator>();
    auto copy = SharedPtr<MInterpolator>::adopt(cloneCurve(curve));
    copy->setRange(0.0, double(length), 0.0, 1.0);
    copy->pointsChanged();
    return copy;
}

} // namespace streamtesting
