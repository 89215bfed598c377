// Image files from outside as the GDI+-shaped stand-in takes them: loaded from a COM stream (the
// core's decoders by signature), then read through a lock, drawn stretched and with image
// attributes, cloned, and written back with every encoder when small.
#include "sequencer/foundation/streams/istreamwrapper.h"
#include "sequencer/win/draw/core/imagecodecs.h"
#include "sequencer/win/draw/gdiplus/gdiplusflat.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

using fuzz::fail;

namespace {

using namespace win32;

// Only the lock is held to a result. The draws and the clone ignore their status, so a refusal
// there passes and only a crash or a sanitizer report stops the run.
void exercise(GpBitmap* bitmap, UINT width, UINT height) {
    BitmapData data;
    if (GdipBitmapLockBits(bitmap, nullptr, ImageLockModeRead, PixelFormat32bppPARGB, &data) != Ok)
        fail("a decoded image does not lock");
    // Rows must be packed and run top down: at 4 bytes a pixel, a width of 3 gives a stride of
    // exactly 12, and a negative stride fails too.
    if (data.Width != width || data.Height != height || data.Stride != int(width) * 4)
        fail("the lock does not match the image");
    GdipBitmapUnlockBits(bitmap, &data);

    GpBitmap* target = nullptr;
    GpGraphics* graphics = nullptr;
    // With null pixel data the library allocates the bitmap's memory itself, so the stride of 0 is
    // not used.
    GdipCreateBitmapFromScan0(16, 16, 0, PixelFormat32bppARGB, nullptr, &target);
    GdipGetImageGraphicsContext(target, &graphics);
    GdipDrawImageRectRectI(graphics, bitmap, 0, 0, 16, 16, 0, 0, int(width), int(height), UnitPixel, nullptr,
                           nullptr, nullptr);
    GpImageAttributes* attributes = nullptr;
    GdipCreateImageAttributes(&attributes);
    ColorMatrix matrix;
    for (int i = 0; i < 5; ++i) matrix.m[i][i] = 1;
    // On top of the identity diagonal, alpha is halved and a quarter of red is added to green: a
    // red of 200 adds 50.
    matrix.m[3][3] = 0.5f;
    matrix.m[0][1] = 0.25f;
    GdipSetImageAttributesColorMatrix(attributes, ColorAdjustTypeBitmap, 1, &matrix, nullptr,
                                      ColorMatrixFlagsDefault);
    // The source rectangle reaches one pixel past each edge: for a 10x10 image it spans -1 to 11,
    // so sampling has to cope with positions outside the pixels.
    GdipDrawImageRectRectI(graphics, bitmap, 3, 3, 5, 5, -1, -1, int(width) + 2, int(height) + 2, UnitPixel,
                           attributes, nullptr, nullptr);
    GdipDisposeImageAttributes(attributes);
    // The graphics object draws into the target, so it goes first.
    GdipDeleteGraphics(graphics);
    GdipDisposeImage(target);

    GpBitmap* clone = nullptr;
    if (GdipCloneBitmapAreaI(0, 0, int(width), int(height), PixelFormat32bppPARGB, bitmap, &clone) == Ok)
        GdipDisposeImage(clone);
}

void writeBack(GpBitmap* bitmap) {
    UINT count = 0, size = 0;
    if (GdipGetImageEncodersSize(&count, &size) != Ok || count == 0) return;
    // The size is in bytes and covers the strings the entries point to as well, so it can exceed
    // count entries, and the buffer must outlive their use.
    std::vector<uint8_t> buffer(size);
    auto* encoders = reinterpret_cast<ImageCodecInfo*>(buffer.data());
    if (GdipGetImageEncoders(count, size, encoders) != Ok) fail("the encoder list does not fill");
    for (UINT i = 0; i < count; ++i) {
        FMemoryStream memory;
        auto* stream = new IStreamWrapper(&memory);
        GdipSaveImageToStream(bitmap, stream, &encoders[i].Clsid, nullptr);
        stream->release();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Runs once per process, setting the pixel limit before the first decode.
    static const bool started = [] {
        // No input may make the decoders fill a gigabyte.
        core::setImagePixelLimit(uint64_t(1) << 22);
        GdiplusStartupInput input;
        ULONG_PTR token = 0;
        return GdiplusStartup(&token, &input, nullptr) == Ok;
    }();
    if (!started) return 0;
    FMemoryStream memory;
    fuzz::fill(memory, data, size);
    auto* stream = new IStreamWrapper(&memory);
    GpImage* image = nullptr;
    GpStatus status = GdipLoadImageFromStream(stream, &image);
    stream->release();
    if (status != Ok) {
        if (image) fail("a refused image was handed out");
        return 0;
    }
    UINT width = 0, height = 0;
    PixelFormat format = 0;
    GdipGetImageWidth(image, &width);
    GdipGetImageHeight(image, &height);
    GdipGetImagePixelFormat(image, &format);
    // Widening before multiplying matters: 65536 x 65536 would wrap to 0 in 32 bits and pass.
    if (width == 0 || height == 0 || uint64_t(width) * height > (uint64_t(1) << 28))
        fail("a decoded image of a size out of range");
    if (format != PixelFormat32bppARGB && format != PixelFormat32bppRGB)
        fail("a decoded image in another format");
    auto* bitmap = static_cast<GpBitmap*>(image);
    exercise(bitmap, width, height);
    // A 64x64 image is still written, a 65x64 one (4160 pixels) is not.
    if (uint64_t(width) * height <= 4096) writeBack(bitmap);
    GdipDisposeImage(image);
    return 0;
}
