// `CollectUpdatesGuard`: collects a window's geometry updates for a scope, so several moves and
// resizes reach the platform window as one. At the end of the scope, also when an exception
// passes, the window's collecting state from before comes back and, when asked, the window is
// redrawn. Main thread only; the window outlives the guard.
#pragma once

class UWindow;

class CollectUpdatesGuard {
public:
    // A null window makes a guard that does nothing.
    explicit CollectUpdatesGuard(UWindow* window, bool redrawAtEnd = false);
    ~CollectUpdatesGuard();
    CollectUpdatesGuard(const CollectUpdatesGuard&) = delete;
    CollectUpdatesGuard& operator=(const CollectUpdatesGuard&) = delete;

private:
    UWindow* window;
    bool wasCollecting;
    bool redrawAtEnd;
};
