#include "sequencer/ui/script/uvalueanimation.h"

#include "sequencer/ui/script/uanimationtimer.h"

tresult UInterpolatingTranslatorBase::queryInterface(const TUID& iid, void** obj) {
    if (iid == IValueTranslator::iid) {
        addRef();
        *obj = static_cast<IValueTranslator*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(iid, obj);
}

int32 UInterpolatingTranslatorBase::translate(int32 elapsedMs, double& value) {
    // A curve without time is at its end at once: the target still gets the end value.
    if (durationMs != 0 && static_cast<uint32>(elapsedMs) <= static_cast<uint32>(durationMs)) {
        value = valueAt(double(elapsedMs) / double(durationMs));
        return kRunning;
    }
    value = end;
    return kFinished;
}

double ULinearTranslator::valueAt(double x) const {
    return (1 - x) * start + x * end;
}

double UQuadraticTranslator::valueAt(double x) const {
    return (1 - x) * (1 - x) * start + 2 * x * (1 - x) * control + x * x * end;
}

double UEaseInOutTranslator::valueAt(double x) const {
    const double mid = (start + end) * 0.5;
    if (x < 0.5) {
        const double a = 8 * x * x * x;
        return (1 - a) * start + a * mid;
    }
    const double u = 2 * x - 2;
    const double b = u * u * u + 1;
    return (1 - b) * mid + b * end;
}

UValueAnimation::UValueAnimation(IAnimationTarget* target, int32 parameter, IValueTranslator* translator)
    : target(target), parameter(parameter), translator(translator) {
    if (target) target->addRef();
    if (translator) translator->addRef();
}

UValueAnimation::~UValueAnimation() {
    if (target) target->release();
    if (translator) translator->release();
}

tresult UValueAnimation::queryInterface(const TUID& iid, void** obj) {
    if (iid == IAnimationTask::iid) {
        addRef();
        *obj = static_cast<IAnimationTask*>(this);
        return kResultOk;
    }
    if (iid == IAnimationFinisher::iid) {
        addRef();
        *obj = static_cast<IAnimationFinisher*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(iid, obj);
}

bool UValueAnimation::onTimer(int32 elapsedMs) {
    if (!target || !translator) return false;
    double x = 0;
    const int32 result = translator->translate(elapsedMs, x);
    if (result != IValueTranslator::kRunning && result != IValueTranslator::kFinished) return false;
    const bool changed = elapsedMs == 0 || x != lastValue;
    lastValue = x;
    if (changed && !target->setAnimatedValue(parameter, x)) return false;
    return result == IValueTranslator::kRunning;
}

bool UValueAnimation::finish() {
    auto* curve = dynamic_cast<UInterpolatingTranslatorBase*>(translator);
    if (!curve || curve->getEndMode() != 0 || !target) return false;
    return target->setAnimatedValue(parameter, curve->getEnd());
}

namespace {

bool animateWith(IAnimationTarget* target, int32 parameter, UInterpolatingTranslatorBase* curve,
                 const void* owner) {
    if (!target) {
        curve->release();
        return false;
    }
    auto* animation = new UValueAnimation(target, parameter, curve);
    curve->release();
    const bool added = UAnimationTimer::add(animation, owner, 0);
    animation->release();
    return added;
}

} // namespace

bool animateLinear(IAnimationTarget* target, int32 parameter, double from, double to, int32 durationMs,
                   const void* owner) {
    return animateWith(target, parameter, new ULinearTranslator(from, to, durationMs), owner);
}

bool animateQuadratic(IAnimationTarget* target, int32 parameter, double from, double control, double to,
                      int32 durationMs, const void* owner) {
    return animateWith(target, parameter, new UQuadraticTranslator(from, control, to, durationMs), owner);
}

bool animateEaseInOut(IAnimationTarget* target, int32 parameter, double from, double to, int32 durationMs,
                      const void* owner) {
    return animateWith(target, parameter, new UEaseInOutTranslator(from, to, durationMs), owner);
}
