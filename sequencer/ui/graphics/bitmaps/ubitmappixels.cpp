// The pixel, filter and scaling operations of `UBitmap`.
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/ui/graphics/bitmaps/bitmapfilterbuilders.h"
#include "sequencer/ui/graphics/bitmaps/bitmapfilterfactory.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/bitmaps/ubitmapaccessor.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/drawing/vector.h"
#include "sequencer/ui/graphics/graphics.h"

namespace {

FUnknown* filterFactory() {
    Graphics::IFactory* factory = Graphics::getFactory(true);
    return factory ? factory->getBitmapFilterFactory() : nullptr;
}

// The filter's output bitmap with one reference; null when the filter gave none. answered is set
// when the filter answered "Bitmap" at all.
Graphics::IBitmap* runFilter(IBitmapFilter* filter, Graphics::IBitmap* input, bool& answered) {
    answered = false;
    if (!filter || !input) return nullptr;
    if (filter->setParameter(IBitmapFilter::kBitmap, FTaggedValue(static_cast<FUnknown*>(input))) !=
        kResultOk)
        return nullptr;
    FTaggedValue result;
    if (filter->getParameter(IBitmapFilter::kBitmap, result, kFilterOutput) != kResultOk) return nullptr;
    answered = true;
    if (result.getKind() != FTaggedValue::kObject || !result.value.object) return nullptr;
    void* found = nullptr;
    if (result.value.object->queryInterface(Graphics::IBitmap::iid, &found) != kResultOk) return nullptr;
    return static_cast<Graphics::IBitmap*>(found);
}

// filter's result in place of bitmap's image (the filter's reference is released).
bool applyAndRelease(UBitmap& bitmap, IBitmapFilter* filter) {
    if (!filter) return false;
    const bool applied = bitmap.applyFilter(filter);
    filter->release();
    return applied;
}

UBitmap* createAndRelease(UBitmap& bitmap, IBitmapFilter* filter) {
    if (!filter) return nullptr;
    UBitmap* made = bitmap.createFiltered(filter);
    filter->release();
    return made;
}

} // namespace

void UBitmap::setTransparentColor(const UColor& colour) {
    if (!getNativeBitmap() || keyApplied) return;
    const uint32 key = colour.getDeviceARGB();
    {
        UBitmapAccessor pixels(getNativeBitmap(), UBitmapAccessor::kWriteStraight);
        for (uint8* p = pixels.getData(); p; p = pixels.next())
            if (pixels.readPixel(p) == key) p[0] = p[1] = p[2] = p[3] = 0;
    }
    keyApplied = true;
}

bool UBitmap::colorize(const UColor& colour, int32 mode) {
    if (!getNativeBitmap()) return false;
    const uint32 argb = colour.getDeviceARGB();
    // Mode 2 scales alpha by the colour's opacity in its packed form, so that an opaque colour
    // (alpha 0xFF00 from any 8-bit source, 0xFFFF from others) leaves every alpha as it is:
    // dividing the 16-bit channel by 65535 would take 1 off each, and make alpha 1 vanish.
    const uint32 colourAlpha = argb >> 24;
    UBitmapAccessor pixels(getNativeBitmap(), UBitmapAccessor::kWriteStraight);
    const uint8 a = pixels.getChannel(UBitmapAccessor::kAlpha);
    const uint8 r = pixels.getChannel(UBitmapAccessor::kRed);
    const uint8 g = pixels.getChannel(UBitmapAccessor::kGreen);
    const uint8 b = pixels.getChannel(UBitmapAccessor::kBlue);
    for (uint8* p = pixels.getData(); p; p = pixels.next()) {
        if (mode == 1 || mode == 2) {
            if (p[a] == 0) continue;
            p[r] = uint8(argb >> 16);
            p[g] = uint8(argb >> 8);
            p[b] = uint8(argb);
            if (mode == 2) p[a] = uint8(colourAlpha * p[a] / 255);
        } else {
            pixels.writePixel(p, argb);
        }
    }
    return true;
}

bool UBitmap::clear() {
    UBitmapAccessor pixels(getNativeBitmap(), UBitmapAccessor::kWriteStraight);
    for (uint8* p = pixels.getData(); p; p = pixels.next()) p[0] = p[1] = p[2] = p[3] = 0;
    return true;
}

void UBitmap::scaleAlpha(double factor) {
    UBitmapAccessor pixels(getNativeBitmap(), UBitmapAccessor::kWriteStraight);
    const uint8 a = pixels.getChannel(UBitmapAccessor::kAlpha);
    for (uint8* p = pixels.getData(); p; p = pixels.next()) p[a] = uint8(p[a] * factor);
}

bool UBitmap::applyFilter(FUnknown* filterObject) {
    Graphics::IBitmap* input = getNativeBitmap();
    if (!input || !filterObject) return false;
    void* found = nullptr;
    if (filterObject->queryInterface(IBitmapFilter::iid, &found) != kResultOk || !found) return false;
    auto* filter = static_cast<IBitmapFilter*>(found);
    bool answered = false;
    Graphics::IBitmap* output = runFilter(filter, input, answered);
    filter->release();
    if (!answered) return false;
    // The filter answered: its answer replaces the image, also when it is no bitmap.
    if (nativeBitmap) nativeBitmap->release();
    nativeBitmap = nullptr;
    if (!output) return false;
    setNativeBitmap(output);
    output->release();
    return true;
}

UBitmap* UBitmap::createFiltered(FUnknown* filterObject) {
    Graphics::IBitmap* input = getNativeBitmap();
    if (!input || !filterObject) return nullptr;
    void* found = nullptr;
    if (filterObject->queryInterface(IBitmapFilter::iid, &found) != kResultOk || !found) return nullptr;
    auto* filter = static_cast<IBitmapFilter*>(found);
    bool answered = false;
    Graphics::IBitmap* output = runFilter(filter, input, answered);
    filter->release();
    if (!output) return nullptr;
    auto* made = new UBitmap(output);
    output->release();
    made->setAlpha(alpha);
    return made;
}

bool UBitmap::adjustHSL(int32 hue, int32 saturation, int32 luminance) {
    return applyAndRelease(*this, makeAdjustHSLFilter(filterFactory(), hue / 360.0 + 0.5,
                                                      saturation / 200.0 + 0.5, luminance / 200.0 + 0.5));
}

bool UBitmap::desaturate(float gray, float alphaFactor) {
    return applyAndRelease(*this, makeDesaturateFilter(filterFactory(), gray, alphaFactor));
}

UBitmap* UBitmap::createDesaturated(float gray, float alphaFactor) {
    return createAndRelease(*this, makeDesaturateFilter(filterFactory(), gray, alphaFactor));
}

bool UBitmap::tint(const UColor& colour, float factor) {
    return applyAndRelease(*this, makeTintFilter(filterFactory(), colour.getDeviceARGB(), factor));
}

bool UBitmap::tint(const UColor& colour, int32 percent) {
    // The remainder keeps the sign of percent: 150 gives 0.49, -150 gives -0.49.
    return tint(colour, float((percent % 101) / 100.0));
}

bool UBitmap::mirror(bool horizontal, bool vertical) {
    return applyAndRelease(*this, makeMirrorFilter(filterFactory(), horizontal, vertical));
}

UBitmap* UBitmap::createMirrored(bool horizontal, bool vertical) {
    return createAndRelease(*this, makeMirrorFilter(filterFactory(), horizontal, vertical));
}

UBitmap* UBitmap::createRotated(float degrees, bool extend) {
    return createAndRelease(*this, makeRotateFilter(filterFactory(), degrees, extend, true));
}

UBitmap* UBitmap::createScaled(const int32 requested[2], int32 quality) {
    const int32 width = requested[0];
    const int32 height = requested[1];
    // The sizes through the getters, so that a delegating bitmap compares its delegate's.
    const int32 ownWidth = getWidth();
    const int32 ownHeight = getHeight();
    if (width == ownWidth && height == ownHeight) return new UBitmap(*this);
    if (quality == 1) {
        auto* destination = new Vector(2, width, height);
        UBitmap* made = createAndRelease(*this, makePNMScaleFilter(filterFactory(), destination));
        destination->release();
        return made;
    }
    if (quality == 0) {
        if (width * 2 >= ownWidth && height * 2 >= ownHeight) return createScaled(requested, 1);
        // Large reductions: halfway first, so the filter never has to reduce by more than half
        // of what is left; exactly two passes.
        const int32 midpoint[2] = {(width + ownWidth) / 2, (height + ownHeight) / 2};
        UBitmap* halfway = createScaled(midpoint, 1);
        if (!halfway) return nullptr;
        UBitmap* made = halfway->createScaled(requested, 1);
        halfway->release();
        return made;
    }
    // Only an own back-end bitmap is stretched; delegating bitmaps scale their delegate.
    Graphics::IFactory* factory = Graphics::getFactory(true);
    Graphics::IBitmapFactory* bitmaps = factory ? factory->getBitmapFactory() : nullptr;
    if (!nativeBitmap || !bitmaps || width <= 0 || height <= 0) return nullptr;
    const Graphics::Point extent{double(width), double(height)};
    Graphics::IBitmap* image = bitmaps->createBitmap(&extent);
    if (!image) return nullptr;
    Graphics::IDrawDevice* device = factory->createBitmapDevice(image);
    if (!device) {
        image->release();
        return nullptr;
    }
    const Graphics::Rect box{0, 0, double(width), double(height)};
    device->drawBitmapStretched(nativeBitmap, &box, alpha);
    device->release();
    auto* made = new UBitmap(image);
    image->release();
    return made;
}
