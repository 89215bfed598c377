/*
 * Connects an animation to the shared timer: start registers taskPart, whose ticks come back
 * through onTimer to step until that answers false. The stopped bit guards against a second
 * registration.
 */
#include "sequencer/ui/layout/uanimation.h"

#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/script/uanimationtimer.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/windows/uwindow.h"

UAnimation::UAnimation(CmObject* target, int32 intervalMs) : interval(intervalMs), target(target) {}

// taskPart is not copied: its default initialiser binds the copy's task to the copy itself.
UAnimation::UAnimation(const UAnimation& other)
    : CmObject(other), flags(other.flags), interval(other.interval), target(other.target) {}

UAnimation::~UAnimation() {
    flags |= kStopped;
    UAnimationTimer::remove(this);
}

tresult UAnimation::queryInterface(const TUID& iid, void** obj) {
    if (iid == IAnimationTask::iid) {
        addRef();
        *obj = static_cast<IAnimationTask*>(&taskPart);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

bool UAnimation::draw(UDrawDevice&, const URect&) {
    return false;
}

void UAnimation::start() {
    if (!isStopped() || !prepare()) return;
    // The bit clears only if the timer accepts the entry, so a refused start can be tried again.
    if (UAnimationTimer::add(&taskPart, this, interval)) flags &= ~kStopped;
}

void UAnimation::stop() {
    flags |= kStopped;
    UAnimationTimer::remove(this);
}

bool UAnimation::onTimer(int32 elapsedMs) {
    // At the end the target hears first, then the dependents; false then tells the timer to drop
    // the entry.
    if (step(elapsedMs)) return true;
    if (target) {
        FMessage done(kAnimationDoneMessage);
        done.setObject(kAnimationAttribute, this, 0);
        target->handleMessage(&done);
    }
    notifyChanged(1);
    return false;
}

void UAnimation::invalidateTarget(bool updateNow) {
    auto* view = dynamic_cast<UView*>(target);
    if (!view) return;
    view->invalidate();
    if (!updateNow) return;
    if (UWindow* window = view->getWindow()) window->drawNow();
}
