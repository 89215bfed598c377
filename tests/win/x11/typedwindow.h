// A UI window of any type for the tests on a real X server: it answers the type it was made
// with and counts its draws. Beside it: the native handle of a UI window, and the list of the
// windows a test opened, which closes those still open when the test ends.
#pragma once

#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/plat/plattypes.h"
#include "sequencer/win/urect.h"
#include "sequencer/win/window/iplatformwindow.h"

#include <cstdint>
#include <deque>

namespace seamtest {

class TypedWindow : public UWindow {
public:
    TypedWindow(int32 type, uint32 style, const FRect& frame, const char16* title = u"test window")
        : UWindow(URect(frame), style, title), type(type) {}
    int32 getWindowType() const override { return type; }
    CmObject* clone() const override { return nullptr; }
    bool draw(const URect& update) override {
        ++draws;
        return UWindow::draw(update);
    }

    int32 type;
    int32 draws = 0;
};

// The native window of a UI window; 0 without a window or while it has no platform window.
inline plat::HWnd handleOf(const UWindow* window) {
    IPlatformWindow* platform = window ? window->getPlatformWindow() : nullptr;
    return platform ? static_cast<plat::HWnd>(reinterpret_cast<uintptr_t>(platform->getHandle())) : 0;
}

// The windows a test opened. An open window holds itself and lets go when it closes, so the list
// holds no reference.
class OpenedWindows {
public:
    void add(TypedWindow* window) { windows.push_back(window); }
    // Closing releases the window: it leaves the list first.
    void close(TypedWindow* window) {
        for (auto it = windows.begin(); it != windows.end(); ++it)
            if (*it == window) {
                windows.erase(it);
                break;
            }
        window->close();
    }
    // Closes those still open, at the end of a test.
    void closeAll() {
        for (TypedWindow* window : windows)
            if (window->isWindowOpen()) window->close();
        windows.clear();
    }

private:
    std::deque<TypedWindow*> windows;
};

} // namespace seamtest
