// `URenderWindow`: the invisible window that holds a view while it draws itself into a bitmap
// (`UView::createImage` of a view that is in no window). It has no platform window and never
// opens one, yet answers as an open window, so that controls inside draw their values as they
// would on screen; it is of type 8 (`UWindow::kRender`): it keeps its own focus view and the
// desktop does not track it under the mouse.
//
// urenderwindow.cpp also holds `UView::createImage`, the view image itself. Main thread only.
#pragma once

#include "sequencer/ui/window/windows/uwindow.h"

class URenderWindow : public UWindow {
public:
    CMOBJECT_CLASS(URenderWindow, UWindow)

    // Frame (0, 0, 1, 1), style 0, no title, no platform window.
    URenderWindow();
    URenderWindow(const URenderWindow& other) = default;

    CmObject* clone() const override { return new URenderWindow(*this); }

    bool isWindowOpen() const override { return true; }
    int32 getWindowType() const override { return kRender; }

protected:
    // Never made: the window only ever draws into bitmaps.
    bool createPlatformWindow() override { return false; }
};
