// Fixture of the tests that play a user on a control in a UI window on a real X server: the
// "GDI+" factory, a controller on the test clock, an open document window at (200, 200) of
// 300 x 200 that has painted once, and a second connection that reads the screen back.
#pragma once

#include "tests/win/x11/x11fixture.h"

#include <functional>
#include <memory>
#include <vector>

class ScopedTestClock;
class UController;

namespace seamtest {

class TypedWindow;

class OnScreenWindowTest : public X11Test {
protected:
    OnScreenWindowTest();
    ~OnScreenWindowTest() override;

    void SetUp() override;
    void TearDown() override;

    bool pump(const std::function<bool()>& pred, uint32 timeoutMs = 3000);

    // Queues a gesture on the server: press at the window point, then each move stepMs after the
    // one before, then the release as long after. Nothing waits here: the server plays it while
    // the program tracks.
    void queueGesture(const FPoint& press, const std::vector<FPoint>& moves, unsigned long stepMs);

    Display* reader = nullptr;
    std::unique_ptr<ScopedTestClock> clock;
    UController* controller = nullptr;
    TypedWindow* window = nullptr;
    plat::Point origin{};
};

} // namespace seamtest
