// `UDocWindow`: the window class of document windows (type 0). It differs from `UWindow` only in
// its default frame: a frame without width or height becomes (50, 50, 500, 400).
//
// Main thread only; owned like every window (an open window holds itself).
#pragma once

#include "sequencer/ui/window/windows/uwindow.h"

class UDocWindow : public UWindow {
public:
    CMOBJECT_CLASS(UDocWindow, UWindow)

    UDocWindow();
    UDocWindow(const URect& frame, uint32 style, const char16* title);
    UDocWindow(const UDocWindow& other) = default;

    int32 getWindowType() const override { return 0; }
    CmObject* clone() const override { return new UDocWindow(*this); }
};
