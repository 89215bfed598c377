#include "sequencer/ui/layout/uwindowcanvas.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/drawing/uoffscreen.h"

CMOBJECT_REGISTER(WindowCanvas, URenderWindow, 0)

WindowCanvas::WindowCanvas() = default;

WindowCanvas::WindowCanvas(UView* content) : content(content) {
    if (!content) return;
    content->addRef();
    content->addRef(); // the subview's own
    if (!addSubView(content)) content->release();
    sizeToContent(0, 0);
}

WindowCanvas::WindowCanvas(const WindowCanvas& other)
    : URenderWindow(other), content(other.content), bitmap(other.bitmap) {
    if (content) content->addRef();
    if (bitmap) bitmap->addRef();
}

WindowCanvas::~WindowCanvas() {
    if (content && removeSubView(content)) content->release();
    if (bitmap) bitmap->release();
    if (content) content->release();
}

UBitmap* WindowCanvas::render() {
    if (!bitmap) {
        auto* made = new UBitmap(UPoint(getClientWidth(), getClientHeight()), 0);
        if (!made->isValid()) {
            made->release();
            return nullptr;
        }
        bitmap = made;
    }
    URect area;
    getClientSize(area);
    UOffscreen offscreen(bitmap, this);
    drawFrame(area);
    drawSubViews(area);
    return bitmap;
}

UBitmap* WindowCanvas::renderView(UView* view) {
    if (!view) return nullptr;
    auto* canvas = new WindowCanvas(view);
    UBitmap* drawn = canvas->render();
    if (drawn) drawn->addRef();
    canvas->release();
    return drawn;
}
