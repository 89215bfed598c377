// `HeldStepsTest`: the headless window fixture of the control tests that hold a mouse button on
// a control. While the control's tracking loop runs, each flush of its events runs the next of
// `steps` (none left: nothing happens), so a test scripts what the held mouse does. The window
// "w" is open for the test; values report their edits, with their numbers, to `recorder`.
// Main (test) thread only.
#pragma once

#include "tests/support/ui/heldbutton.h"
#include "tests/support/ui/ucontrollertestclock.h"
#include "tests/support/ui/uwindowfixture.h"
#include "tests/support/ui/valuetest.h"

#include <deque>
#include <functional>

class HeldStepsTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        beforeWindowOpens();
        window = openWindow("w");
        recorder.recordNumbers = true;
        held.events.onFlush = [this] { runNextStep(); };
    }
    void TearDown() override {
        window->close();
        deliverPosted();
        WindowTest::TearDown();
    }
    // What a fixture sets before the window opens (the monitors, say).
    virtual void beforeWindowOpens() {}
    // Runs the next scripted step; false when none is left.
    bool runNextStep() {
        if (steps.empty()) return false;
        std::function<void()> step = steps.front();
        steps.pop_front();
        step();
        return true;
    }

    EditRecorder recorder;
    HeldButton held{controller};
    ScopedTestClock clock;
    std::deque<std::function<void()>> steps;
    JournalWindow* window = nullptr;
};
