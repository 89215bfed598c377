/*
 * Gets a bitmap its back-end image, from the factory, a loader, a given image or another bitmap,
 * and gets that image onto a device. setNativeBitmap takes the bitmap's own reference and the
 * size, after which the constructors that made or loaded an image drop theirs. For drawing, draw
 * picks the look from the mode and ends in drawWithAlpha, the one place here that calls the back
 * end's draw functions. Copies run the same path backwards: they open an offscreen on the new
 * bitmap and draw the source into it.
 */
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/streams/ipluxstream.h"
#include "sequencer/ui/graphics/bitmaps/bitmapsources.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"
#include "sequencer/ui/graphics/drawing/uoffscreen.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/win/urect.h"

CMOBJECT_REGISTER(UBitmap, CmObject, 0)

namespace {

Graphics::IBitmapFactory* currentBitmapFactory() {
    Graphics::IFactory* factory = Graphics::getFactory(true);
    return factory ? factory->getBitmapFactory() : nullptr;
}

// A new empty back-end bitmap of that size, or null.
Graphics::IBitmap* createImage(int32 width, int32 height) {
    if (width <= 0 || height <= 0) return nullptr;
    Graphics::IBitmapFactory* bitmaps = currentBitmapFactory();
    if (!bitmaps) return nullptr;
    const Graphics::Point extent{double(width), double(height)};
    return bitmaps->createBitmap(&extent);
}

} // namespace

UBitmap::UBitmap(const UPoint& requested, uint32 options) : size(requested) {
    Graphics::IBitmap* image = createImage(requested.x, requested.y);
    if (!image) return;
    if (options != 0) {
        void* format = nullptr;
        // Format flags are an optional interface: an image that does not offer it is kept with the
        // flags it was created with.
        if (image->queryInterface(Graphics::IBitmapFormat::iid, &format) == kResultOk && format) {
            static_cast<Graphics::IBitmapFormat*>(format)->setFormatFlags(static_cast<int32>(options));
            static_cast<Graphics::IBitmapFormat*>(format)->release();
        }
    }
    setNativeBitmap(image);
    // setNativeBitmap has added the bitmap's own reference, so this drops the one createImage
    // handed over; without it the image would outlive the bitmap.
    image->release();
}

UBitmap::UBitmap(Graphics::IBitmap* image) {
    setNativeBitmap(image);
}

UBitmap::UBitmap(FUnknown* location) {
    Graphics::IBitmap* image = location ? loadNativeBitmap(location) : nullptr;
    setNativeBitmap(image);
    if (image) image->release();
}

UBitmap::UBitmap(IPluxStream* stream) {
    Graphics::IBitmap* image = stream ? loadNativeBitmapFromStream(stream) : nullptr;
    setNativeBitmap(image);
    if (image) image->release();
}

// keyApplied is copied because the pixels drawn into the copy are already keyed. The size checks
// go through other's virtual getters, so a class that keeps its image elsewhere can be copied too.
UBitmap::UBitmap(const UBitmap& other)
    : CmObject(other), alpha(other.alpha), size(other.size), keyApplied(other.keyApplied) {
    if (!other.isValid()) return;
    const int32 width = other.getWidth();
    const int32 height = other.getHeight();
    Graphics::IBitmap* image = createImage(width, height);
    if (!image) return;
    setNativeBitmap(image);
    image->release();
    // The inner block ends the offscreen's life before the failure path below can release the
    // image it draws into.
    bool drawn = false;
    {
        UOffscreen offscreen(this, nullptr);
        if (offscreen.getBackEnd()) {
            const URect whole(FRect(0, 0, width, height));
            // Drawing in mode 0 changes nothing of other.
            drawn = const_cast<UBitmap&>(other).draw(&offscreen, whole, whole, kPlain);
        }
    }
    // drawWithAlpha reports success for alpha 0, so copying a bitmap with alpha 0 keeps the new,
    // blank image.
    if (drawn) {
        // An alpha of 0.5 is now in the pixels; keeping 0.5 here as well would draw the copy at a
        // quarter of full strength.
        alpha = 1.0;
        return;
    }
    nativeBitmap->release();
    nativeBitmap = nullptr;
}

UBitmap::~UBitmap() {
    if (nativeBitmap) nativeBitmap->release();
}

void UBitmap::setNativeBitmap(Graphics::IBitmap* image) {
    // Setting the image already held changes neither its count nor the size.
    if (image == nativeBitmap) return;
    // The new reference comes before the old one goes, in case the old image is what keeps the new
    // one alive.
    if (image) image->addRef();
    if (nativeBitmap) nativeBitmap->release();
    nativeBitmap = image;
    if (!image) return;
    Graphics::Point extent;
    image->getSize(&extent);
    // Fractions are cut off: a back-end width of 64.9 gives 64.
    size = UPoint(static_cast<int32>(extent.x), static_cast<int32>(extent.y));
}

tresult UBitmap::queryInterface(const TUID& id, void** obj) {
    if (id == Graphics::IBitmap::iid) {
        // Asked through the virtual getter, so a class that overrides it answers with the image it
        // shows.
        Graphics::IBitmap* image = getNativeBitmap();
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

bool UBitmap::drawFrom(UBitmap* source, const URect& src, const URect& dst, int16 mode) {
    UOffscreen offscreen(this, nullptr);
    offscreen.drawBitmap(source, src, dst, mode);
    return true;
}

// A rect from (10, 20) to (40, 60) gives a 30 x 40 bitmap with the pixel of (10, 20) at (0, 0).
// Source and destination have one size here, so the draw takes the 1:1 branch of drawWithAlpha and
// does not come back to copyRect.
UBitmap* UBitmap::copyRect(const URect& rect) const {
    if (rect.rect.isEmpty() || !isValid()) return nullptr;
    auto* part = new UBitmap(UPoint(rect.rect.getWidth(), rect.rect.getHeight()), 0);
    if (!part->isValid()) {
        part->release();
        return nullptr;
    }
    const FRect moved(0, 0, rect.rect.getWidth(), rect.rect.getHeight());
    // A plain draw changes nothing of this bitmap.
    part->drawFrom(const_cast<UBitmap*>(this), rect, URect(moved), kPlain);
    return part;
}

bool UBitmap::draw(UDrawDevice* device, const URect& source, const URect& destination, int16 mode) {
    // Keying comes before the disabled branch, so that the copy made there already lacks the
    // white. It changes this bitmap's own pixels, and later plain draws show them keyed too.
    if ((mode == kKeyWhite || mode == kKeyWhiteDisabled) && !keyApplied)
        setTransparentColor(UColor(UColor::getStandardColor(1)));
    if (mode == kDisabled || mode == kKeyWhiteDisabled) return drawDisabled(device, source, destination);
    return drawWithAlpha(device, source, destination, alpha);
}

// Desaturating works in place, so it is done on a copy that is thrown away after the draw. The
// copy starts at (0, 0) whatever source's position was, hence the new source rectangle.
bool UBitmap::drawDisabled(UDrawDevice* device, const URect& source, const URect& destination) {
    UBitmap* part = copyRect(source);
    if (!part) return false;
    bool drawn = false;
    if (part->desaturate(0.5f, 0.5f)) {
        const URect whole(FRect(0, 0, source.rect.getWidth(), source.rect.getHeight()));
        drawn = part->drawWithAlpha(device, whole, destination, part->getAlpha());
    }
    part->release();
    return drawn;
}

bool UBitmap::drawWithAlpha(UDrawDevice* device, const URect& source, const URect& destination,
                            double drawAlpha) {
    // Tested before the device and the image, so alpha 0 succeeds even without either.
    if (drawAlpha == 0) return true;
    Graphics::IDrawDevice* backEnd = nullptr;
    // The cast below holds only for this class; another device, or none, leaves backEnd null and
    // the draw answers false.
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
        // With a bitmap 100 wide, a source from 80 to 120 is cut from width 40 to 20; the
        // destination's origin stays, so nothing is scaled.
        if (getWidth() < src.right) from.width -= src.right - getWidth();
        if (getHeight() < src.bottom) from.height -= src.bottom - getHeight();
        const Graphics::Point to{double(dst.left), double(dst.top)};
        return backEnd->drawBitmap(image, &from, &to, drawAlpha) == Graphics::kDone;
    }
    const Graphics::Rect box{double(dst.left), double(dst.top), double(dst.getWidth()),
                             double(dst.getHeight())};
    // The stretching call takes no source rectangle: the whole image can go straight to it, while
    // a part must first become an image of its own.
    if (src == FRect(0, 0, getWidth(), getHeight()))
        return backEnd->drawBitmapStretched(image, &box, drawAlpha) == Graphics::kDone;
    UBitmap* part = copyRect(source);
    if (!part) return false;
    bool drawn = false;
    if (Graphics::IBitmap* partImage = part->getNativeBitmap())
        drawn = backEnd->drawBitmapStretched(partImage, &box, drawAlpha) == Graphics::kDone;
    part->release();
    return drawn;
}

UBitmapAlphaScope::UBitmapAlphaScope(UBitmap* target, float requested)
    : bitmap(target), saved(target ? float(target->getAlpha()) : 1.0f) {
    if (!bitmap) return;
    // Keeps the bitmap alive until the destructor has put its alpha back, even if its other
    // holders let go meanwhile.
    bitmap->addRef();
    if (requested != saved) bitmap->setAlpha(requested);
}

UBitmapAlphaScope::~UBitmapAlphaScope() {
    if (!bitmap) return;
    if (double(saved) != bitmap->getAlpha()) bitmap->setAlpha(saved);
    bitmap->release();
}
