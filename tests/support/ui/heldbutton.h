// `HeldButton`: a mouse button held on a control whose repeats and drags run from a UI timer,
// for headless tests on the test clock. It scripts the platform's button state and pointer
// (through a `FakeEventHandler`), sets the controller's current mouse event for a press, and
// delivers the control's timer ticks by hand after moving the test clock on. Main (test)
// thread only; the test clock (`ScopedTestClock`) must be in place.
#pragma once

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/controller/utimer.h"
#include "tests/support/ui/fakeeventhandler.h"
#include "tests/support/ui/ucontrollertestclock.h"

class HeldButton {
public:
    static constexpr int32 kLeft = 1;
    static constexpr int32 kMiddle = 2;
    static constexpr int32 kRight = 4;

    explicit HeldButton(UController& controller) : controller(controller) {}

    // The buttons go down at where (client coordinates of view), and view gets the press.
    bool press(UView& view, int32 buttons, const UPoint& where, bool doubleClick = false) {
        hold(buttons, where, doubleClick);
        return view.onMouseDown(where);
    }
    // The same in the view's frame coordinates.
    bool pressFrame(UView& view, int32 buttons, const UPoint& inFrame) {
        hold(buttons, inFrame, false);
        return view.onFrameMouseDown(inFrame);
    }
    // The pointer, in screen coordinates, as the platform reports it.
    void moveTo(const UPoint& screen) { events.mouse = screen; }
    // The pointer over a point of view's client area.
    void moveOver(UView& view, const UPoint& client) {
        UPoint screen(client);
        view.clientToScreen(screen);
        events.mouse = screen;
    }
    // The pointer over a point of view's client area, and view hears the move.
    bool moveOn(UView& view, const UPoint& client) {
        moveOver(view, client);
        return view.onMouseMove(client);
    }
    // The buttons come up over a point of view's client area, and view hears it.
    bool liftOn(UView& view, const UPoint& client) {
        events.buttons = 0;
        return view.onMouseUp(client);
    }
    // The modifiers held from now on, as the controller and the platform both tell them.
    void holdModifiers(int32 bits) {
        controller.setModifiers(bits);
        events.heldModifiers = bits;
    }
    // The clock moves on and view's timer ticks once.
    void tick(UView& view, uint32 advanceMs = 0) {
        TestClock::advance(advanceMs);
        FMessage message(UTimer::kTimerMessage);
        view.handleMessage(&message);
    }
    // The buttons come up; the next tick sees it.
    void release(UView& view) {
        events.buttons = 0;
        tick(view);
    }

    FakeEventHandler events;

private:
    void hold(int32 buttons, const UPoint& where, bool doubleClick) {
        events.buttons = buttons;
        events.doubleClick = doubleClick;
        controller.setMouseEvent(where, uint16(buttons));
    }

    UController& controller;
};
