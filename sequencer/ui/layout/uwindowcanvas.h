// `WindowCanvas`: the invisible window in which a view (a skin template's, for the "render"
// element) is laid out and drawn into a bitmap. It never gets a platform window, answers as an open
// window (so controls draw their values as on screen) and is of window type 8, which the desktop
// never activates and hover handling ignores (`URenderWindow`). Main thread only.
#pragma once

#include "sequencer/ui/views/urenderwindow.h"

class UBitmap;

class WindowCanvas : public URenderWindow {
public:
    CMOBJECT_CLASS(WindowCanvas, URenderWindow)

    WindowCanvas();
    // Takes a reference on content, holds it as its subview and sizes itself to it.
    explicit WindowCanvas(UView* content);
    // Shares the content and the bitmap (one more reference each); the copy holds no subview.
    WindowCanvas(const WindowCanvas& other);
    ~WindowCanvas() override;

    CmObject* clone() const override { return new WindowCanvas(*this); }

    // Draws the canvas into its bitmap (made of the client size on the first call and kept);
    // answers the bitmap (no reference added), null without a graphics back end or for an empty
    // canvas.
    UBitmap* render();
    // The view drawn in a new canvas; the caller gets one reference on the bitmap, or null.
    static UBitmap* renderView(UView* view);

    UView* getContent() const { return content; }

private:
    UView* content = nullptr;
    UBitmap* bitmap = nullptr;
};
