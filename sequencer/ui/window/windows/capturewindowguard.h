// `CaptureWindowGuard`: gives the mouse capture back to a window when a scope ends, also when an
// exception passes. Code that hands the capture to a window for a drag or a tracking loop makes
// one with the desktop's capture window from before. Main thread only.
#pragma once

class UWindow;

class CaptureWindowGuard {
public:
    // Holds a reference to window until the scope ends; a window that closed meanwhile gets
    // the capture no more (the desktop is left with none).
    explicit CaptureWindowGuard(UWindow* window);
    ~CaptureWindowGuard();
    CaptureWindowGuard(const CaptureWindowGuard&) = delete;
    CaptureWindowGuard& operator=(const CaptureWindowGuard&) = delete;

private:
    UWindow* window;
};
