// The hand inside a modal loop: a modal dialog runs its own loop, so a test that works the dialog
// hands its steps to a `ModalScript`, whose timer (a thread timer of the program's loop, every
// 50 ms) runs them one after the other while the dialog is up. A step answers true when it is
// done; until then it is asked again on the next tick. A step may run the loop itself (a click
// that pumps): the timer does not start another step meanwhile.
//
// Made on the main thread before the dialog runs; the script stops with its destruction.
#pragma once

#include "sequencer/base/threads/timer.h"

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

class ModalScript : public ITimerCallback {
public:
    explicit ModalScript(std::vector<std::function<bool()>> steps, uint32 periodMs = 50)
        : steps(std::move(steps)) {
        timer = Timer::create(this, periodMs);
    }
    ~ModalScript() {
        if (timer) {
            timer->stop();
            timer->release();
        }
    }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    void onTimer(Timer*) override {
        if (busy || next >= steps.size()) return;
        busy = true;
        if (steps[next]()) ++next;
        busy = false;
    }
    bool finished() const { return next >= steps.size(); }
    size_t stepsDone() const { return next; }

private:
    std::vector<std::function<bool()>> steps;
    size_t next = 0;
    bool busy = false;
    Timer* timer = nullptr;
};
