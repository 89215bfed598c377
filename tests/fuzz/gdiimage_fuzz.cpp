// Image files from outside as the default "GDI" back end takes them: decoded through its inner
// GDI+ factory into a DIB section, then read through straight and raw locks, written through a
// write lock, and drawn plainly, stretched and blended into another bitmap of the back end.
#include "sequencer/ui/graphics/gdi/gdibitmaps.h"
#include "sequencer/ui/graphics/gdi/gdifactory.h"
#include "sequencer/win/draw/core/imagecodecs.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cstdio>
#include <cstdlib>

using fuzz::fail;

namespace {

using namespace Graphics;

void readAll(IBitmap* bitmap, int32 flags, int32 width, int32 height) {
    IBitmapAccessor* accessor = bitmap->lock(flags);
    if (!accessor) fail("a decoded image does not lock");
    if (accessor->getRowBytes() != width * 4) fail("the rows do not match the image");
    uint32 sum = 0;
    for (int32 y = 0; y < height; ++y) {
        auto* row = static_cast<uint8*>(accessor->getRow(y));
        if (!row) fail("a row of the image is missing");
        for (int32 x = 0; x < width * 4; ++x) sum += row[x];
        if (flags & IBitmap::kWrite) row[0] = uint8(sum);
    }
    if (accessor->getRow(height)) fail("a row past the image");
    accessor->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static IFactory* factory = [] {
        // No input may make the decoders fill a gigabyte.
        win32::core::setImagePixelLimit(uint64_t(1) << 22);
        return createGdiFactory();
    }();
    if (!factory) return 0;
    auto* stream = new FMemoryStream;
    fuzz::fill(*stream, data, size);
    IBitmap* bitmap = factory->getBitmapFactory()->loadStream(static_cast<FObject*>(stream));
    stream->release();
    if (!bitmap) return 0;
    GdiBitmap* image = GdiBitmap::fromUnknown(bitmap);
    if (!image || !image->getHandle() || !image->getPixels()) fail("a loaded image without pixels");
    const int32 width = image->getWidth(), height = image->getHeight();
    if (width <= 0 || height <= 0 || uint64_t(width) * uint64_t(height) > (uint64_t(1) << 28))
        fail("a loaded image of a size out of range");
    readAll(bitmap, 0, width, height);
    readAll(bitmap, IBitmap::kPremultiplied, width, height);
    readAll(bitmap, IBitmap::kWrite, width, height);
    if (!image->hasAlpha()) fail("a write lock left the alpha flag clear");

    const Point targetSize{16, 16};
    IBitmap* target = factory->getBitmapFactory()->createBitmap(&targetSize);
    if (IDrawDevice* device = target ? factory->createBitmapDevice(target) : nullptr) {
        const Rect source{-1, -1, double(width) + 2, double(height) + 2};
        const Point at{3, 3};
        device->drawBitmap(bitmap, &source, &at, 1.0);
        device->drawBitmap(bitmap, &source, &at, 0.5);
        const Rect box{0, 0, 16, 16};
        device->drawBitmapStretched(bitmap, &box, 1.0);
        device->release();
    }
    if (target) target->release();
    bitmap->release();
    return 0;
}
