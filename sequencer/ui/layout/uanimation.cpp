#include "sequencer/ui/layout/uanimation.h"

#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/window/controller/ucontroller.h"

#include <vector>

namespace {

struct Animation {
    IAnimationTarget* target;
    int32 id;
    double from;
    double to;
    int32 duration;
    const void* owner;
    UAnimation::Curve curve;
    uint32 startTick;
    uint64 serial;
};

std::vector<Animation>& runningAnimations() {
    static std::vector<Animation> list;
    return list;
}

uint64 nextSerial = 1;

// The running animation with the serial, or null.
Animation* find(uint64 serial) {
    for (Animation& a : runningAnimations())
        if (a.serial == serial) return &a;
    return nullptr;
}

void erase(uint64 serial) {
    std::vector<Animation>& list = runningAnimations();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].serial == serial) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

// Steps the animations on every idle step while any runs.
class AnimationDriver : public CmObject {
public:
    int32 handleMessage(FMessage* message) override {
        if (!message->isMessage(UController::kIdleMessage)) return 0;
        UAnimation::step(UController::getTickCount());
        return 1;
    }
};

AnimationDriver* driver = nullptr;
UController* drivenBy = nullptr;

void attachDriver() {
    UController* controller = UController::instance();
    if (driver && drivenBy == controller) return;
    if (!driver) driver = new AnimationDriver;
    // A controller other than the current one is gone; only the current one still lists us.
    drivenBy = controller;
    if (drivenBy) drivenBy->addIdleListener(driver);
}

void detachDriverWhenIdle() {
    if (!runningAnimations().empty() || !driver) return;
    if (drivenBy && drivenBy == UController::instance()) drivenBy->removeIdleListener(driver);
    drivenBy = nullptr;
    driver->release();
    driver = nullptr;
}

} // namespace

double UAnimation::interpolate(Curve curve, double from, double to, double x) {
    if (x <= 0) return from;
    if (x >= 1) return to;
    if (curve == kLinear) return from + (to - from) * x;
    const double mid = (from + to) / 2;
    if (x < 0.5) {
        const double b = 8 * x * x * x;
        return (1 - b) * from + b * mid;
    }
    const double u = 2 * x - 2;
    const double b = u * u * u + 1;
    return (1 - b) * mid + b * to;
}

bool UAnimation::start(IAnimationTarget* target, int32 id, double from, double to, int32 durationMs,
                       const void* owner) {
    return start(kLinear, target, id, from, to, durationMs, owner);
}

bool UAnimation::start(Curve curve, IAnimationTarget* target, int32 id, double from, double to,
                       int32 durationMs, const void* owner) {
    if (!target) return false;
    target->addRef();
    runningAnimations().push_back(
        {target, id, from, to, durationMs, owner, curve, UController::getTickCount(), nextSerial++});
    attachDriver();
    return true;
}

int32 UAnimation::stopAnimations(const void* owner) {
    std::vector<Animation>& list = runningAnimations();
    std::vector<IAnimationTarget*> ended;
    for (size_t i = 0; i < list.size();) {
        if (list[i].owner == owner) {
            ended.push_back(list[i].target);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    // Released after the list is consistent again: a target may stop or start animations as it goes.
    for (IAnimationTarget* target : ended) target->release();
    detachDriverWhenIdle();
    return static_cast<int32>(ended.size());
}

void UAnimation::step(uint32 now) {
    // A target may start or stop animations from its value call: step the serials present now and
    // look each one up again before it is told.
    std::vector<uint64> serials;
    for (const Animation& a : runningAnimations()) serials.push_back(a.serial);
    for (uint64 serial : serials) {
        Animation* found = find(serial);
        if (!found) continue;
        const Animation a = *found;
        const uint32 elapsed = now - a.startTick;
        const double x = a.duration <= 0 ? 1.0 : double(elapsed) / double(a.duration);
        a.target->addRef();
        const bool goOn = a.target->setAnimatedValue(a.id, interpolate(a.curve, a.from, a.to, x));
        if ((x >= 1.0 || !goOn) && find(serial)) {
            erase(serial);
            a.target->release();
        }
        a.target->release();
    }
    detachDriverWhenIdle();
}

int32 UAnimation::countAnimations() {
    return static_cast<int32>(runningAnimations().size());
}

bool startAnimation(IAnimationTarget* target, int32 id, double from, double to, int32 durationMs,
                    const void* owner) {
    return UAnimation::start(UAnimation::kEaseInOut, target, id, from, to, durationMs, owner);
}

int32 stopAnimations(const void* owner) {
    return UAnimation::stopAnimations(owner);
}
