// Value animations on the shared animation timer: `UValueAnimation` asks its translator for the
// value at each tick and hands it to its target when it changed (always on the first tick); the
// value of the final tick is delivered before the animation ends. The translators are curves from
// start to end over a duration: linear, quadratic (with a control point) and ease-in-out. A
// duration of 0 delivers the end value once and finishes. Main thread.
#pragma once

#include "sequencer/ui/script/ianimation.h"

class UInterpolatingTranslatorBase : public FObject, public IValueTranslator {
public:
    FOBJECT_TYPE(UInterpolatingTranslatorBase, FObject)
    FOBJECT_DECLARE_UNKNOWN

    UInterpolatingTranslatorBase(double start, double end, int32 durationMs)
        : start(start), end(end), durationMs(durationMs) {}

    int32 translate(int32 elapsedMs, double& value) override;
    // The curve at x, the elapsed fraction of the duration (0 to 1).
    virtual double valueAt(double x) const = 0;

    double getStart() const { return start; }
    double getEnd() const { return end; }
    int32 getDuration() const { return durationMs; }
    // 0: the curve runs once (the only mode this program makes).
    int32 getEndMode() const { return endMode; }

protected:
    double start;
    double end;
    int32 durationMs;
    int32 endMode = 0;
};

class ULinearTranslator : public UInterpolatingTranslatorBase {
public:
    using UInterpolatingTranslatorBase::UInterpolatingTranslatorBase;
    double valueAt(double x) const override;
};

class UQuadraticTranslator : public UInterpolatingTranslatorBase {
public:
    UQuadraticTranslator(double start, double control, double end, int32 durationMs)
        : UInterpolatingTranslatorBase(start, end, durationMs), control(control) {}
    double valueAt(double x) const override;

private:
    double control;
};

class UEaseInOutTranslator : public UInterpolatingTranslatorBase {
public:
    using UInterpolatingTranslatorBase::UInterpolatingTranslatorBase;
    double valueAt(double x) const override;
};

class UValueAnimation : public FObject, public IAnimationTask, public IAnimationFinisher {
public:
    FOBJECT_TYPE(UValueAnimation, FObject)
    FOBJECT_DECLARE_UNKNOWN

    // Takes its own references to both.
    UValueAnimation(IAnimationTarget* target, int32 parameter, IValueTranslator* translator);
    ~UValueAnimation() override;
    UValueAnimation(const UValueAnimation&) = delete;
    UValueAnimation& operator=(const UValueAnimation&) = delete;

    bool onTimer(int32 elapsedMs) override;
    // Sets the end value of a curve that runs once; false for any other translator.
    bool finish() override;

private:
    IAnimationTarget* target;
    int32 parameter;
    IValueTranslator* translator;
    double lastValue = 0;
};
