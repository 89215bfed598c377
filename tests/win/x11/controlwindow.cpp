/*
 * Builds the window, controls and controller for each test, then plays pointer gestures over the
 * tester's connection while this thread runs the program's loop between the steps. Edits of the
 * values made by recordedValue go to the recorder, and the counting helpers read them back from
 * its journal. SetUp empties that journal last, so a test starts with entries of its own gestures
 * only. TearDown undoes the set-up in a fixed order: window, script and controller, the window's
 * last reference, then the values.
 */
#include "tests/win/x11/controlwindow.h"

#include "tests/win/x11/programloop.h"
#include "tests/win/x11/typedwindow.h"

#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/win/events/modality.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/window.h"

#include <X11/Xlib.h>

#include <algorithm>

namespace seamtest {

int32 ControlIdleScript::handleMessage(FMessage*) {
    if (steps.empty()) return 0;
    // The step leaves the queue before it runs, so a step that itself runs a loop hears the next
    // step there and not itself again.
    std::function<void()> step = steps.front();
    steps.pop_front();
    step();
    return 1;
}

void ControlWindowTest::SetUp() {
    X11Test::SetUp();
    if (IsSkipped()) return;
    ModalWindowStack::reset();
    controller = new UController(1);
    window = new TypedWindow(UWindow::kDocument, windowStyle(), FRect(100, 100, 460, 330));
    ASSERT_TRUE(window->open());
    // This extra reference keeps the object valid after close, until TearDown releases it.
    window->addRef();
    ASSERT_TRUE(pump([this] { return window->draws > 0; })) << "the window was never painted";
    recorder.recordNumbers = true;
    addControls();
    hwnd = handleOf(window);
    ASSERT_NE(hwnd, 0u);
    XSetInputFocus(tester, hwnd, RevertToParent, CurrentTime);
    XSync(tester, False);
    ASSERT_TRUE(pump([this] { return plat::getFocus() == hwnd; }));
    window->invalidate();
    settle(150);
    recorder.journal.clear();
}

void ControlWindowTest::TearDown() {
    if (window && window->isWindowOpen()) window->close();
    if (controller) {
        // Steps left over from a test must not run in the last idle call below.
        controller->removeIdleListener(&script);
        controller->idle(false);
        delete controller;
        controller = nullptr;
    }
    if (window) window->release();
    window = nullptr;
    for (UValue* v : values) v->release();
    values.clear();
    ModalWindowStack::reset();
    X11Test::TearDown();
}

UValue* ControlWindowTest::recordedValue(UIntValue* value, int32 start) {
    // The start is set before the recorder listens, so it leaves no entry in the journal.
    value->setValue(start);
    value->setController(&recorder, 7, false);
    value->setFlag(UValue::kSendEditMessages, true);
    // No reference is added here: the list takes over the caller's, and TearDown releases it.
    values.push_back(value);
    return value;
}

bool ControlWindowTest::pump(const std::function<bool()>& pred, uint32 timeoutMs) {
    return pumpProgramLoop(pred, timeoutMs);
}

void ControlWindowTest::settle(uint32 ms) {
    const uint32 end = plat::getTickCount() + ms;
    // The signed difference survives a wrap of the tick count: with end at 16 and the count still
    // 32 ticks before it, the result is -32 and the wait goes on.
    pump([end] { return static_cast<int32>(plat::getTickCount() - end) >= 0; }, ms + 100);
}

UPoint ControlWindowTest::screenOf(UView* view, const UPoint& client) {
    UPoint p(client);
    view->clientToScreen(p);
    return p;
}

void ControlWindowTest::drag(UView* view, const std::vector<UPoint>& points,
                             const std::function<bool()>& letGo) {
    // The list must hold at least one point; a single point gives a press and a release in place.
    const UPoint start = screenOf(view, points.front());
    moveMouse(start.x, start.y);
    settle(40);
    button(1, true);
    settle(60);
    for (size_t i = 1; i < points.size(); ++i) {
        // Converted anew for each move, so the point stays right if the view moves during the
        // drag.
        const UPoint p = screenOf(view, points[i]);
        moveMouse(p.x, p.y);
        settle(40);
    }
    button(1, false);
    if (letGo) {
        EXPECT_TRUE(pump(letGo)) << "the control kept tracking";
        settle(40);
    } else {
        settle(60);
    }
}

UPoint ControlWindowTest::pointer() {
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned int mask = 0;
    XQueryPointer(tester, DefaultRootWindow(tester), &root, &child, &rootX, &rootY, &winX, &winY, &mask);
    return UPoint(rootX, rootY);
}

ControlWindowTest::Journal ControlWindowTest::take() {
    return recorder.take();
}

int32 ControlWindowTest::count(const Journal& journal, const char* entry) {
    return int32(std::count(journal.begin(), journal.end(), std::string(entry)));
}

void ControlWindowTest::expectOnePair(const char* what) {
    // Taking the journal empties it, so the next call counts only the gesture that follows.
    const Journal journal = take();
    EXPECT_EQ(count(journal, UValue::kBeginEditMessage), 1) << what;
    EXPECT_EQ(count(journal, UValue::kEndEditMessage), 1) << what;
}

} // namespace seamtest
