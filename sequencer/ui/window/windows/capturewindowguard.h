// `CaptureWindowGuard`: gives the mouse capture back to a window when a scope ends, also when an
// exception passes. Code that hands the capture to a window for a drag or a tracking loop makes
// one with the desktop's capture window from before. Main thread only.
#pragma once

class UWindow;

class CaptureWindowGuard {
public:
    explicit CaptureWindowGuard(UWindow* window) : window(window) {}
    ~CaptureWindowGuard();
    CaptureWindowGuard(const CaptureWindowGuard&) = delete;
    CaptureWindowGuard& operator=(const CaptureWindowGuard&) = delete;

private:
    UWindow* window;
};
