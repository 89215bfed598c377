// `UScreen`: the draw device that paints into a native window or a drawing context. Every paint
// of a window, every draw port that draws a view outside a paint and the desktop's screen
// device go through one.
//
// A window paints through its permanent device when the back end keeps one (made on demand; a
// device reported lost (-42) when a pass ends is dropped, so that the next pass makes a fresh
// one); otherwise, as with "GDI+", through a window device made for the pass's rectangle. With a
// drawing context (an HDC; an overlay's is a memory DC over its DIB section), the device draws
// into it (an overlay's through a device that writes alpha, which is what shows); an overlay's content is put
// on screen through the platform window's `IOffscreenUpdate` when the device goes. Made for one paint or
// drawing pass; the window learns of the device while it lives and its views find it through
// `UView::getDrawDevice`.
//
// Main thread only.
#pragma once

#include "sequencer/ui/graphics/drawing/udrawdevice.h"

class UScreen : public UPhysicalDrawDevice {
public:
    CMOBJECT_CLASS(UScreen, UPhysicalDrawDevice)

    // All three optional. rect: the area to draw, in the window's coordinates. window may also
    // be an overlay view's window (type 6).
    explicit UScreen(UWindow* window = nullptr, void* dc = nullptr, const URect* rect = nullptr);
    UScreen(const UScreen& other);
    UScreen& operator=(const UScreen&) = delete;
    ~UScreen() override;

    CmObject* clone() const override { return new UScreen(*this); }

    // True while the device draws through the window's permanent device.
    bool isPermanent() const { return permanent; }

    // The native window (the X window id) behind a window; null while it has no platform window.
    static void* nativeHandleOf(UWindow* window);

private:
    void* dc = nullptr;
    // The device that drew into the window before this one (a paint's, while a port draws
    // outside it); it draws into the window again when this one goes. Not counted.
    FObject* previousDevice = nullptr;
    bool permanent = false;
    bool overlay = false;
};
