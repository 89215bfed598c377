/*
 * Holds the pixel size and the counted back-end bitmap of an image, and chooses how a part of it
 * reaches a device. Drawing goes from draw to drawWithAlpha, which fetches the device's back end
 * and the image, then picks a 1:1 draw, a stretched draw of the whole image, or a stretched draw
 * of a temporary cut-out. The image is read through the virtual getNativeBitmap, so a subclass
 * that overrides it changes what is drawn and what queryInterface hands out.
 */
#include "sequencer/ui/graphics/ubitmap.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/ui/graphics/udrawdevice.h"
#include "sequencer/win/urect.h"

CMOBJECT_REGISTER(UBitmap, CmObject, 0)

UBitmap::UBitmap(const UPoint& size, uint32 flags) : size(size), flags(flags) {}

UBitmap::UBitmap(Graphics::IBitmap* image) {
    setNativeBitmap(image);
}

UBitmap::UBitmap(const UBitmap& other)
    : CmObject(other), alpha(other.alpha), size(other.size), flags(other.flags) {}

UBitmap::~UBitmap() {
    if (nativeBitmap) nativeBitmap->release();
}

void UBitmap::setNativeBitmap(Graphics::IBitmap* image) {
    if (image == nativeBitmap) return;
    // The new image is referenced before the old one is released, so an image kept alive only
    // through the old one survives the swap.
    if (image) image->addRef();
    if (nativeBitmap) nativeBitmap->release();
    nativeBitmap = image;
    if (!image) return;
    Graphics::Point extent;
    image->getSize(&extent);
    // The back end reports its extent in floating point; the conversion drops any fraction, so
    // 10.9 becomes 10.
    size = UPoint(static_cast<int32>(extent.x), static_cast<int32>(extent.y));
}

tresult UBitmap::queryInterface(const TUID& id, void** obj) {
    if (id == Graphics::IBitmap::iid) {
        Graphics::IBitmap* image = getNativeBitmap();
        // Without an image the answer is given here and the base class is not asked for this id.
        if (!image) {
            *obj = nullptr;
            return kNoInterface;
        }
        image->addRef();
        *obj = image;
        return kResultOk;
    }
    return CmObject::queryInterface(id, obj);
}

UBitmap* UBitmap::copyRect(const URect& rect) const {
    FRect part;
    // Clipping comes first: on a 100 x 50 bitmap the rectangle from (80, 10) to (120, 30) leaves a
    // part of 20 x 20.
    if (!rect.rect.intersection(FRect(0, 0, getWidth(), getHeight()), part) || part.isEmpty()) return nullptr;
    return new UBitmap(UPoint(part.getWidth(), part.getHeight()), flags);
}

bool UBitmap::draw(UDrawDevice* device, const URect& source, const URect& destination, int16 /*mode*/) {
    return drawWithAlpha(device, source, destination, alpha);
}

bool UBitmap::drawWithAlpha(UDrawDevice* device, const URect& source, const URect& destination,
                            double drawAlpha) {
    // Tested before the device and the image, so a fully transparent draw succeeds even with a
    // null device.
    if (drawAlpha == 0) return true;
    Graphics::IDrawDevice* backEnd = nullptr;
    // The type test guards the cast: any other kind of device leaves backEnd null and the draw
    // answers false.
    if (device && device->isTypeOf("UPhysicalDrawDevice"))
        backEnd = static_cast<UPhysicalDrawDevice*>(device)->getBackEnd();
    Graphics::IBitmap* image = getNativeBitmap();
    if (!backEnd || !image) return false;
    const FRect& src = source.rect;
    const FRect& dst = destination.rect;
    if (src.getWidth() == dst.getWidth() && src.getHeight() == dst.getHeight()) {
        // 1:1; only the right and bottom edge of the bitmap cut the source.
        Graphics::Rect from{double(src.left), double(src.top), double(src.getWidth()),
                            double(src.getHeight())};
        // With a 100 wide bitmap and a source from 80 to 120, the width 40 loses 20. The
        // destination is passed as a point only, so the cut source keeps its scale and the rest of
        // the destination is left alone.
        if (getWidth() < src.right) from.width -= src.right - getWidth();
        if (getHeight() < src.bottom) from.height -= src.bottom - getHeight();
        const Graphics::Point to{double(dst.left), double(dst.top)};
        return backEnd->drawBitmap(image, &from, &to, drawAlpha) == Graphics::kDone;
    }
    const Graphics::Rect box{double(dst.left), double(dst.top), double(dst.getWidth()),
                             double(dst.getHeight())};
    // The stretched call takes no source rectangle, so it serves directly only when the source is
    // exactly the whole bitmap.
    if (src == FRect(0, 0, getWidth(), getHeight()))
        return backEnd->drawBitmapStretched(image, &box, drawAlpha) == Graphics::kDone;
    UBitmap* part = copyRect(source);
    if (!part) return false;
    bool drawn = false;
    if (Graphics::IBitmap* partImage = part->getNativeBitmap())
        drawn = backEnd->drawBitmapStretched(partImage, &box, drawAlpha) == Graphics::kDone;
    // Gives back the one reference copyRect handed over, whether or not the draw succeeded.
    part->release();
    return drawn;
}
