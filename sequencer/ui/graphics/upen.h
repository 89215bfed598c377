// `UPen`: a line style for draw devices: colour, width, dash style and antialias flag. A small
// value object held by value in schemes and draw devices.
//
// Main thread.
#pragma once

#include "sequencer/ui/graphics/ucolor.h"

class UPen : public CmObject {
public:
    CMOBJECT_CLASS(UPen, CmObject)

    // Line styles: solid, dotted.
    enum Style : int32 { kSolid = 0, kDotted = 1 };

    // Black (palette entry 0), width 1, solid.
    UPen();
    explicit UPen(const UColor& colour, int32 width = 1, int32 style = kSolid);
    UPen(const UPen& other);
    UPen& operator=(const UPen& other);
    bool operator==(const UPen& other) const;
    bool operator!=(const UPen& other) const { return !(*this == other); }

    CmObject* clone() const override { return new UPen(*this); }

    const UColor& getColor() const { return colour; }
    void setColor(const UColor& value) { colour = value; }
    int32 getWidth() const { return width; }
    void setWidth(int32 value) { width = value; }
    int32 getStyle() const { return style; }
    void setStyle(int32 value) { style = value; }
    bool isAntialias() const { return antialias; }
    void setAntialias(bool state) { antialias = state; }

private:
    UColor colour;
    int32 width = 1;
    int32 style = kSolid;
    bool antialias = false;
};
