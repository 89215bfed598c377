/*
 * Draws the box by copying one of six stacked frames of a shared, reference-counted bitmap to the
 * left edge of the client area, centred vertically.
 */
#include "sequencer/ui/controls/buttons/ubitmapcheckbox.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"

CMOBJECT_REGISTER_ABSTRACT(UBitmapCheckBox, UCheckBoxBase, 0)

UBitmapCheckBox::UBitmapCheckBox(const URect& frame, UValue* value, const char16* title, UBitmap* bitmap,
                                 bool radio)
    : UCheckBoxBase(frame, value, title), bitmap(bitmap) {
    if (bitmap) bitmap->addRef();
    if (radio) setRadio(true);
    sizeToTitle();
}

UBitmapCheckBox::UBitmapCheckBox(const UBitmapCheckBox& other) : UCheckBoxBase(other), bitmap(other.bitmap) {
    // The copy shares the bitmap and needs its own reference, because both destructors release
    // one.
    if (bitmap) bitmap->addRef();
}

UBitmapCheckBox::~UBitmapCheckBox() {
    if (bitmap) bitmap->release();
}

int32 UBitmapCheckBox::getBoxSize() const {
    return bitmap ? bitmap->getWidth() : 0;
}

// Disabled wins over pressed: checked, disabled and pressed together give 3 + 2 = 5.
int32 UBitmapCheckBox::frameIndex(bool checked, bool enabled, bool pressed) {
    int32 index = checked ? 3 : 0;
    if (!enabled)
        index += 2;
    else if (pressed)
        index += 1;
    return index;
}

void UBitmapCheckBox::drawBox(UDrawDevice& port) {
    if (!bitmap) return;
    const int32 frameHeight = bitmap->getHeight() / kFrameCount;
    // A bitmap less than 6 pixels high divides to a frame height of 0 and draws nothing.
    if (frameHeight <= 0) return;
    const int32 index = frameIndex(isChecked(), isValueEnabled(), isPressedNow());
    const int32 width = bitmap->getWidth();
    const URect source(FRect(0, index * frameHeight, width, (index + 1) * frameHeight));
    // With a client height of 20 and frames 14 high, the box starts at 3.
    const int32 top = (getClientHeight() - frameHeight) / 2;
    const URect destination(FRect(0, top, width, top + frameHeight));
    port.drawBitmap(bitmap, source, destination, 0);
}
