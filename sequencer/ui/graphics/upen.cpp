/*
 * Copies and compares pens field by field, so a field added to the class must also go into the
 * copy constructor, the assignment and the equality test.
 */
#include "sequencer/ui/graphics/upen.h"

#include "sequencer/base/objects/metaclass.h"

CMOBJECT_REGISTER(UPen, CmObject, 0)

UPen::UPen() = default;

// antialias isn't a parameter and starts as false.
UPen::UPen(const UColor& colour, int32 width, int32 style) : colour(colour), width(width), style(style) {}

UPen::UPen(const UPen& other)
    : CmObject(other), colour(other.colour), width(other.width), style(other.style),
      antialias(other.antialias) {}

UPen& UPen::operator=(const UPen& other) {
    colour = other.colour;
    width = other.width;
    style = other.style;
    antialias = other.antialias;
    return *this;
}

bool UPen::operator==(const UPen& other) const {
    return colour == other.colour && width == other.width && style == other.style &&
           antialias == other.antialias;
}
