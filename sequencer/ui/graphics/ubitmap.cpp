#include "sequencer/ui/graphics/ubitmap.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/win/urect.h"

CMOBJECT_REGISTER(UBitmap, CmObject, 0)

UBitmap::UBitmap(const UPoint& size, uint32 flags) : size(size), flags(flags) {}

UBitmap::UBitmap(const UBitmap& other)
    : CmObject(other), alpha(other.alpha), size(other.size), flags(other.flags) {}

UBitmap* UBitmap::copyRect(const URect& rect) const {
    FRect part;
    if (!rect.rect.intersection(FRect(0, 0, getWidth(), getHeight()), part) || part.isEmpty()) return nullptr;
    return new UBitmap(UPoint(part.getWidth(), part.getHeight()), flags);
}
