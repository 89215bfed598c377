// A step an on-screen test runs once from inside a modal loop (a popup's): a 20 ms UI timer asks
// `ready` until it answers true, then stops and runs the step. One step is armed at a time.
#pragma once

#include "sequencer/win/plat/eventloop.h"

#include <functional>
#include <utility>

namespace seamtest {

class LoopStep {
public:
    ~LoopStep() { disarm(); }

    void arm(std::function<bool()> ready, std::function<void()> run) {
        disarm();
        this->ready = std::move(ready);
        step = std::move(run);
        armed() = this;
        timer = plat::setTimer(0, 0, 20, &LoopStep::tick);
    }
    void disarm() {
        if (timer) plat::killTimer(0, timer);
        timer = 0;
        step = nullptr;
        if (armed() == this) armed() = nullptr;
    }

private:
    static LoopStep*& armed() {
        static LoopStep* current = nullptr;
        return current;
    }
    static void tick(plat::HWnd, uint32, uint64, uint32) {
        LoopStep* self = armed();
        if (!self || !self->step || !self->ready || !self->ready()) return;
        std::function<void()> run = std::move(self->step);
        self->disarm();
        run();
    }

    std::function<bool()> ready;
    std::function<void()> step;
    uint64 timer = 0;
};

} // namespace seamtest
