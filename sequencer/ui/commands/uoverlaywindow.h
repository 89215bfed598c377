// `UOverlayWindow`: a transparent window that floats over another window, for feedback drawn
// over its content (rubber bands, drop marks). It keeps the view it floats over (its target
// view): a draw port made for a view of the window below, while the device in use is the
// overlay's, places its origin through it.
//
// Main thread.
#pragma once

#include "sequencer/ui/window/uwindow.h"

class UOverlayWindow : public UWindow {
public:
    CMOBJECT_CLASS(UOverlayWindow, UWindow)

    UOverlayWindow();
    // Covers the parent's frame and keeps the parent.
    UOverlayWindow(UWindow* parent, uint32 style);
    // Without a parent.
    UOverlayWindow(const URect& frame, uint32 style);
    UOverlayWindow(const UOverlayWindow& other) = default;

    CmObject* clone() const override { return new UOverlayWindow(*this); }
    int32 getWindowType() const override { return kOverlay; }

    // The window's open flag.
    bool isOpen() const { return isShowing(); }
    // Not held.
    UWindow* getParentWindow() const { return parentWindow; }
    // The view the overlay covers; not held, null when none is set.
    UView* getTargetView() const { return targetView; }
    void setTargetView(UView* view) { targetView = view; }

private:
    UWindow* parentWindow = nullptr;
    UView* targetView = nullptr;
};
