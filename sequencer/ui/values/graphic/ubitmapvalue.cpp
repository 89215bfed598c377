/*
 * Keeps a counted bitmap and the on flag in step by passing bitmap changes through setBitmap.
 */
#include "sequencer/ui/values/graphic/ubitmapvalue.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"

CMOBJECT_REGISTER(UBitmapValue, UValue, 0)

UBitmapValue::UBitmapValue(const UBitmapValue& other) : UValue(other) {
    // When the other value has no bitmap, setBitmap returns early, so the flag must already be off
    // here.
    setFlag(kBoolOn, false);
    setBitmap(other.bitmap);
}

UBitmapValue::~UBitmapValue() {
    if (bitmap) bitmap->release();
    bitmap = nullptr;
}

void UBitmapValue::setBitmap(UBitmap* newBitmap) {
    if (newBitmap == bitmap) return;
    // The new reference is taken before the old one is released.
    if (newBitmap) newBitmap->addRef();
    UBitmap* previous = bitmap;
    bitmap = newBitmap;
    setFlag(kBoolOn, bitmap != nullptr);
    if (previous) previous->release();
    notifyChanged(kChanged);
}

void UBitmapValue::setBitmapEdited(UBitmap* newBitmap) {
    setBitmap(newBitmap);
    valueEdited();
}

void UBitmapValue::setValue(int32) {}
