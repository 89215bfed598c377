// `UBitmapValue`: a value that holds the bitmap a view shows (an icon, a picture of a device). Its
// boolean state tells whether a bitmap is held: on exactly while one is, so readers may test the
// integer before they use the bitmap. Text and persistence are the boolean base's; a stored or
// set integer cannot turn the value on without a bitmap.
//
// The value holds one reference on its bitmap. Main thread only.
#pragma once

#include "sequencer/ui/values/uvalue.h"

class UBitmap;

class UBitmapValue : public UValue {
public:
    CMOBJECT_CLASS(UBitmapValue, UValue)

    UBitmapValue() = default;
    // Holds the other value's bitmap too.
    UBitmapValue(const UBitmapValue& other);
    ~UBitmapValue() override;

    CmObject* clone() const override { return new UBitmapValue(*this); }

    // Nothing when it is the bitmap held; else holds the new one (a reference), follows it with
    // the on state and announces the change.
    void setBitmap(UBitmap* newBitmap);
    // setBitmap, then the edit report.
    void setBitmapEdited(UBitmap* newBitmap);
    // No reference added.
    UBitmap* getBitmap() const { return bitmap; }

    // The state follows the bitmap alone: integers set or restored change nothing.
    void setValue(int32 value) override;

private:
    UBitmap* bitmap = nullptr;
};
