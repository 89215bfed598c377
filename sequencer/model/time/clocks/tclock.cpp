/*
 * Runs a periodic tick through a TTimer that the first start creates, and links clocks into a
 * doubly linked chain. A period reaches the timer through setPeriod or start, and both refuse one
 * that is not finite and positive. setIntervalTime also ends in setPeriod, while setPeriod alone
 * leaves the interval time as it was.
 */
#include "sequencer/model/time/clocks/tclock.h"

#include "sequencer/model/time/clocks/ttimer.h"

#include <cmath>

TClock::TClock(double period, bool running) : period(period), running(running) {}

TClock::TClock(const TClock& other)
    : CmObject(), intervalTime(other.intervalTime), period(other.period), priority(other.priority) {}

TClock::~TClock() {
    // The timer must let go of this clock before its reference is given back, since a tick would
    // otherwise call into a destroyed object.
    stopAndWait();
    if (timer && ownsTimer) timer->release();
}

CmObject* TClock::clone() const {
    return new TClock(*this);
}

void TClock::tick() {}

void TClock::idleTick() {
    tick();
}

bool TClock::insertByPriority(TClock* clock) {
    if (!clock || clock == this || clock->previous || clock->next) return false;
    if (!next) {
        next = clock;
        clock->previous = this;
        return true;
    }
    TClock* last = nullptr;
    // Stops at the first clock of lower priority: behind 5 and 3, a new 4 goes between them and a
    // new 3 goes last.
    for (TClock* at = next; at; at = at->next) {
        if (at->priority < clock->priority) {
            clock->previous = at->previous;
            clock->next = at;
            at->previous->next = clock;
            at->previous = clock;
            return true;
        }
        last = at;
    }
    clock->previous = last;
    last->next = clock;
    return true;
}

bool TClock::start() {
    if (!std::isfinite(period) || period <= 0.0) return false;
    if (!timer) {
        timer = new TTimer(this, period);
        ownsTimer = true;
    }
    // Set on every start, because stopAndWait leaves the timer without a client.
    timer->setClient(this);
    if (!timer->setInterval(period)) return false;
    timer->start();
    running = true;
    return true;
}

bool TClock::stop() {
    if (timer) timer->stop();
    running = false;
    return true;
}

void TClock::stopAndWait() {
    if (timer && timer->getClient() == this) timer->detachClient();
    running = false;
}

bool TClock::setRunning(bool state) {
    running = state;
    return false;
}

bool TClock::setIntervalTime(const TTime& time) {
    const TTime converted(intervalTime.domain, time);
    // The interval is stored after the period is accepted, so a refused time, such as 0, changes
    // neither.
    if (!setPeriod(converted.convertTo(gSecondsDomain))) return false;
    intervalTime = converted;
    return true;
}

bool TClock::setPeriod(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0.0) return false;
    period = seconds;
    if (timer) timer->setInterval(seconds);
    return true;
}

bool TClock::getIntervalTime(TTime& out) const {
    out.value = intervalTime.convertTo(out.domain);
    return true;
}

bool TClock::setPriority(int32 value) {
    priority = value;
    return true;
}

double TClock::getSystemTime() const {
    return timer ? timer->getClockSeconds() : 0.0;
}
