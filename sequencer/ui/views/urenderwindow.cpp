#include "sequencer/ui/views/urenderwindow.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/drawing/uoffscreen.h"

CMOBJECT_REGISTER(URenderWindow, UWindow, 0)

URenderWindow::URenderWindow() : UWindow(URect(FRect(0, 0, 1, 1)), 0, nullptr) {}

UBitmap* UView::createImage(bool withFrame) {
    UWindow* window = getWindow();
    if (!window) {
        // A view in no tree draws inside a render window sized to reach its right and bottom
        // edges; a view in a tree without a window has nothing to draw in.
        if (isAttached() || parent) return nullptr;
        auto* render = new URenderWindow;
        addRef();
        render->addSubView(this);
        render->sizeToContent(0, 0);
        UBitmap* image = render->createImage(true);
        render->release();
        return image;
    }

    const bool self = this == window;
    // A view on show draws with everything its window draws over it; one that is not (hidden,
    // say) draws alone.
    const bool live = self || isAttached();
    URect target;
    window->getClientSize(target);
    if (!self) {
        if (withFrame)
            getFrameSize(target);
        else
            getClientSize(target);
        if (live) {
            UPoint origin(0, 0);
            if (withFrame)
                frameToWindow(origin);
            else
                clientToWindow(origin);
            target.rect.moveTo(FPoint(origin.x, origin.y));
        }
    }
    auto* bitmap = new UBitmap(UPoint(target.rect.right, target.rect.bottom), 0);
    // Without a graphics back end (or for an empty view) there is no image to draw into.
    if (!bitmap->isValid()) {
        bitmap->release();
        return nullptr;
    }
    if (!live) {
        {
            UOffscreen offscreen(bitmap, this);
            if (withFrame) {
                URect frame;
                getFrameSize(frame);
                drawFrame(frame);
            }
            URect client;
            getClientSize(client);
            drawSubViews(client);
        }
        return bitmap;
    }
    {
        UOffscreen offscreen(bitmap, window);
        if (!self) offscreen.setClipRect(target);
        window->drawFrame(target);
        window->drawSubViews(target);
    }
    if (self) return bitmap;
    UBitmap* part = bitmap->copyRect(target);
    bitmap->release();
    return part;
}
