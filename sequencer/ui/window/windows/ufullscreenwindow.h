// `UFullScreenWindow`: the window kind (type 4) that covers one whole monitor (not its work
// area), without frame, title or sizing. It remembers its monitor instead of a size and position;
// `openView` makes one for a content view shown full screen.
//
// With "close-on-enter" or "close-on-escape" in its style, Escape or a press while the right
// button is held closes it (posted). Owned like every window. Main thread only.
#pragma once

#include "sequencer/ui/window/windows/uwindow.h"

class UFullScreenWindow : public UWindow {
public:
    CMOBJECT_CLASS(UFullScreenWindow, UWindow)

    UFullScreenWindow();
    // The style loses "sizable", "title" and "frame"; monitor below 0 means the first.
    UFullScreenWindow(uint32 style, int32 monitor);
    UFullScreenWindow(const UFullScreenWindow& other) = default;

    int32 getWindowType() const override { return kFullScreen; }
    CmObject* clone() const override { return new UFullScreenWindow(*this); }

    // Takes the monitor's whole rectangle as frame (redrawn) and as fixed size; false (nothing
    // changed) for a negative index or when the desktop has no such monitor.
    bool setMonitor(int32 index) override;
    int32 getMonitor() const override;
    bool onMouseDown(const UPoint& where) override;
    bool onKeyDown(const UKeyCode& key) override;

    // Moves the window to the monitor that contains point (screen coordinates).
    bool moveToMonitorAt(const UPoint& point);

    // The object when it is a "UFullScreenWindow", else null.
    static UFullScreenWindow* cast(FObject* object);

private:
    bool closesOnRequest() const;

    int32 monitor = -1;
};
