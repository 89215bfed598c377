// `UBitmap`: the image object of the user interface, as far as the values and views need it
// today: a counted object with a pixel size, the creation flags and a copy of a part. The image
// itself (the back-end bitmap, drawing, loading) arrives with the graphics core.
//
// Reference counted; whoever stores one adds a reference. Main thread.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/values/upoint.h"

class URect;

class UBitmap : public CmObject {
public:
    CMOBJECT_CLASS(UBitmap, CmObject)

    UBitmap() = default;
    // A bitmap of that size; flags are the creation options (bit 0: opaque).
    UBitmap(const UPoint& size, uint32 flags);
    UBitmap(const UBitmap& other);
    UBitmap& operator=(const UBitmap&) = delete;

    CmObject* clone() const override { return new UBitmap(*this); }

    virtual int32 getWidth() const { return size.x; }
    virtual int32 getHeight() const { return size.y; }
    // A new bitmap holding the part of this one inside rect (clipped to the bitmap), with one
    // reference for the caller; null when nothing of rect lies inside.
    virtual UBitmap* copyRect(const URect& rect) const;

    const UPoint& getSize() const { return size; }
    uint32 getFlags() const { return flags; }
    double getAlpha() const { return alpha; }
    void setAlpha(double value) { alpha = value; }

protected:
    double alpha = 1.0;
    UPoint size;
    uint32 flags = 0;
};
