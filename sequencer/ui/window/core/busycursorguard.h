// `BusyCursorGuard`: shows the desktop's busy cursor for the length of a scope. A guard inside
// another leaves the outer busy cursor in place when it ends; only the outermost turns it off.
// Acts only on the main thread: a guard made elsewhere does nothing.
//
// The desktop lies above this header: the guards reach it through `IBusyCursorShow`, which the
// desktop's side installs while static data is initialised. Without it (headless) a guard does
// nothing.
#pragma once

// What the guards ask of the desktop.
class IBusyCursorShow {
public:
    // Whether the desktop shows the busy cursor now; false (shown untouched) without a desktop.
    virtual bool getBusyCursor(bool& shown) = 0;
    // Shows the desktop's cursor again (the busy one while it is on).
    virtual void updateCursor() = 0;
    virtual void setBusyCursor(bool on) = 0;

protected:
    ~IBusyCursorShow() = default;
};

class BusyCursorGuard {
public:
    BusyCursorGuard();
    ~BusyCursorGuard() { restoreBusyCursor(); }
    BusyCursorGuard(const BusyCursorGuard&) = delete;
    BusyCursorGuard& operator=(const BusyCursorGuard&) = delete;

    // Puts back the busy state found at construction; the destructor calls it.
    void restoreBusyCursor();

    // Installs the desktop's side; null takes it away. Not owned.
    static void setShow(IBusyCursorShow* show);

private:
    bool saved = false;
    bool current = true;
};
