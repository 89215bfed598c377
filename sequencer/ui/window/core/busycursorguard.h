// `BusyCursorGuard`: shows the desktop's busy cursor for the length of a scope. A guard inside
// another leaves the outer busy cursor in place when it ends; only the outermost turns it off.
// Acts only on the main thread: a guard made elsewhere does nothing. A run that never opened the
// platform seam has no main thread; there a guard acts on the thread that makes it.
//
// The desktop lies above this header: the guards reach the newest live desktop through
// `IDesktopWindows`, asked at each step. Without it (headless) or without a desktop a guard does
// nothing.
#pragma once

class BusyCursorGuard {
public:
    BusyCursorGuard();
    ~BusyCursorGuard() { restoreBusyCursor(); }
    BusyCursorGuard(const BusyCursorGuard&) = delete;
    BusyCursorGuard& operator=(const BusyCursorGuard&) = delete;

    // Puts back the busy state found at construction; the destructor calls it.
    void restoreBusyCursor();

private:
    bool saved = false;
    bool current = true;
};
