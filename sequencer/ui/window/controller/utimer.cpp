#include "sequencer/ui/window/controller/utimer.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/messages/fmessage.h"

CMOBJECT_REGISTER_ABSTRACT(UTimer, CmObject, 0)

UTimer::UTimer(CmObject* target, int32 timerId, int32 intervalMs)
    : target(target), timerId(timerId), interval(intervalMs) {
    start(0);
}

UTimer::~UTimer() {
    stopPlatformTimer();
}

void UTimer::stopPlatformTimer() {
    if (!platformTimer) return;
    Timer* running = platformTimer;
    platformTimer = nullptr;
    running->stop();
    running->release();
}

bool UTimer::start(int32 intervalMs) {
    stopPlatformTimer();
    if (intervalMs != 0) interval = intervalMs;
    // A negative interval would wrap into a period of weeks: no timer.
    if (interval < 0) return false;
    platformTimer = Timer::create(this, static_cast<uint32>(interval));
    return platformTimer != nullptr;
}

void UTimer::stop(UTimer* t) {
    if (!t) return;
    t->stopPlatformTimer();
    t->release();
}

void UTimer::onTimer(Timer*) {
    if (!target) return;
    FMessage message(kTimerMessage);
    message.setObject(kTimerMessage, this, 0);
    target->handleMessage(&message);
}
