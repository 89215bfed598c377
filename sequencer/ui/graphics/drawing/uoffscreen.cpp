/*
 * Builds a draw device on a bitmap's native image and, given a view, registers with it until
 * destruction. Factory, image and back end are checked in turn, and registration waits until a
 * back end is in place.
 */
#include "sequencer/ui/graphics/drawing/uoffscreen.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/windows/uwindow.h"

CMOBJECT_REGISTER(UOffscreen, UPhysicalDrawDevice, 0)

UOffscreen::UOffscreen(UBitmap* bitmap, UView* view) : target(bitmap) {
    Graphics::IFactory* factory = Graphics::getFactory(true);
    Graphics::IBitmap* image = bitmap ? bitmap->getNativeBitmap() : nullptr;
    if (factory && image) {
        if (Graphics::IDrawDevice* backEnd = factory->createBitmapDevice(image)) {
            setBackEnd(backEnd);
            backEnd->release();
        }
    }
    if (!view || !device) return;
    owner = view;
    // The window field holds windows only; getOwner answers any view.
    if (view->isTypeOf("UWindow")) window = static_cast<UWindow*>(view);
    // The view receives this pointer before the constructor has ended, so the owner and window
    // fields are filled in first.
    view->registerDrawDevice(this, true);
    registered = true;
}

UOffscreen::UOffscreen(const UOffscreen& other)
    : UPhysicalDrawDevice(other), target(other.target), owner(other.owner) {}

UOffscreen::~UOffscreen() {
    if (owner && registered) owner->registerDrawDevice(this, false);
}
