// The frame every tracking run of a manipulator shares: for as long as the run lasts the viewer's
// window captures the mouse (the previous capture window comes back at the end) and the viewer
// and its window stay alive while events are pumped. Each pass (`buttonDown`) lets the UI
// controller read the modifier keys and flush the platform's events, then asks whether the
// button is still held; the mouse is read in the viewer's coordinates. The visible client rect
// is read at the start and again by `readVisible` after a scroll.
//
// For manipulators only (derived ones in their own files too). Main thread only.
#pragma once

#include "sequencer/base/values/frect.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/tools/window/gmanipulator.h"

class UDesktop;
class UWindow;

class GManipulator::Tracking {
public:
    // viewer must not be null.
    explicit Tracking(GViewer* viewer);
    ~Tracking();
    Tracking(const Tracking&) = delete;
    Tracking& operator=(const Tracking&) = delete;

    void readVisible();
    // Pumps once; false when the button is up.
    bool buttonDown();
    // The mouse in the viewer's coordinates; last when it cannot be read.
    UPoint mouse(const UPoint& last);

    // The modifier keys the controller read last (1 Shift, 2 Alt, 4 Control).
    static int32 heldModifiers();
    static bool escapeHeld();

    // The viewer's visible client rect.
    FRect visible;

private:
    GViewer* viewer;
    UWindow* window = nullptr;
    UDesktop* desktop = nullptr;
    UWindow* previousCapture = nullptr;
};
