// `UTrackingWindows`: the windows a control's mouse gesture borrows while it lasts (sliders and
// knobs). The control's own window comes to the front and takes the mouse capture, so that a
// drag goes on outside it; the window active before the gesture is remembered (referenced) and
// comes to the front again when the gesture ends. Main thread only.
#pragma once

class UView;
class UWindow;

class UTrackingWindows {
public:
    UTrackingWindows() = default;
    ~UTrackingWindows();
    UTrackingWindows(const UTrackingWindows&) = delete;
    UTrackingWindows& operator=(const UTrackingWindows&) = delete;

    // Remembers the active window (unless one is remembered already) and brings the control's
    // window to the front.
    void raise(UView& control);
    // The control becomes its window's hover view and the window takes the mouse capture.
    void capture(UView& control);
    // Gives the capture back while it is still the one taken.
    void releaseCapture();
    // The remembered window, unless it is the control's own, comes to the front again; it is let
    // go either way.
    void restore(UView& control);

private:
    // Referenced while remembered.
    UWindow* previous = nullptr;
    // Not referenced: the capture is given back when the gesture ends, which the window's
    // removal also does.
    UWindow* captured = nullptr;
};
