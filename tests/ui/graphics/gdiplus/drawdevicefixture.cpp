/*
 * Builds the bitmaps and devices that drawing tests work on, reads and sets their pixels, and
 * captures the calls an action makes. The pixel helpers share one locked walk over the bitmap,
 * which hands each value to a callback and, in write mode, stores what the callback left there.
 * The two fixtures stack: the base opens the event loop and a factory, and the derived one adds a
 * bitmap with a device drawing into it. Teardown goes the other way: device, bitmap, factory,
 * loop.
 */
#include "tests/ui/graphics/gdiplus/drawdevicefixture.h"

#include "sequencer/ui/graphics/gdiplus/gdiplusbitmaps.h"
#include "sequencer/ui/graphics/gdiplus/gdiplusdrawdevice.h"
#include "sequencer/ui/graphics/gdiplus/gdiplusfactory.h"
#include "sequencer/win/draw/core/callrecorder.h"
#include "sequencer/win/draw/gdiplus/gdiplusflat.h"
#include "sequencer/win/plat/eventloop.h"
#include "tests/support/testfonts.h"

#include <cstring>

namespace gdiplustest {

using namespace Graphics;

GdiPlusBitmap* makeBitmap(int32 width, int32 height) {
    win32::GpBitmap* bitmap = nullptr;
    win32::GdipCreateBitmapFromScan0(width, height, 0, win32::PixelFormat32bppARGB, nullptr, &bitmap);
    return new GdiPlusBitmap(bitmap);
}

namespace {

// Calls visit with each pixel's straight value (writable when write is set).
void visitPixels(GdiPlusBitmap* bitmap, bool write, const std::function<void(int32, int32, uint32&)>& visit) {
    // A null or empty bitmap is visited zero times, so pixelOf answers 0 and the lists come back
    // empty.
    if (!bitmap || !bitmap->getGpBitmap()) return;
    win32::UINT width = 0, height = 0;
    win32::GdipGetImageWidth(bitmap->getGpBitmap(), &width);
    win32::GdipGetImageHeight(bitmap->getGpBitmap(), &height);
    win32::Rect all;
    all.Width = static_cast<win32::INT>(width);
    all.Height = static_cast<win32::INT>(height);
    win32::BitmapData data;
    const win32::UINT mode =
        write ? (win32::ImageLockModeRead | win32::ImageLockModeWrite) : win32::ImageLockModeRead;
    if (win32::GdipBitmapLockBits(bitmap->getGpBitmap(), &all, mode, win32::PixelFormat32bppARGB, &data) !=
        win32::Ok)
        return;
    for (win32::UINT y = 0; y < data.Height; ++y) {
        // Rows are stepped by Stride, which may include padding or be negative. The cast comes
        // before the multiplication, because an unsigned y times a negative stride would wrap.
        auto* row = static_cast<uint8_t*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride;
        for (win32::UINT x = 0; x < data.Width; ++x) {
            uint32 value;
            std::memcpy(&value, row + 4 * x, 4); // B, G, R, A in memory: 0xAARRGGBB little-endian
            visit(static_cast<int32>(x), static_cast<int32>(y), value);
            if (write) std::memcpy(row + 4 * x, &value, 4);
        }
    }
    win32::GdipBitmapUnlockBits(bitmap->getGpBitmap(), &data);
}

} // namespace

uint32 pixelOf(GdiPlusBitmap* bitmap, int32 x, int32 y) {
    uint32 found = 0;
    visitPixels(bitmap, false, [&](int32 px, int32 py, uint32& value) {
        if (px == x && py == y) found = value;
    });
    return found;
}

std::vector<uint32> pixelsOf(GdiPlusBitmap* bitmap) {
    std::vector<uint32> pixels;
    visitPixels(bitmap, false, [&](int32, int32, uint32& value) { pixels.push_back(value); });
    return pixels;
}

void fillBitmap(GdiPlusBitmap* bitmap, uint32 argb) {
    visitPixels(bitmap, true, [&](int32, int32, uint32& value) { value = argb; });
}

std::vector<std::string> pixelsWhere(GdiPlusBitmap* bitmap, const std::function<bool(uint32)>& test) {
    std::vector<std::string> found;
    visitPixels(bitmap, false, [&](int32 x, int32 y, uint32& value) {
        if (test(value)) found.push_back(std::to_string(x) + "," + std::to_string(y));
    });
    return found;
}

std::vector<std::string> callsOf(const std::function<void()>& action) {
    // Calls left from earlier work are dropped first, so the list holds only those of action.
    // Recording ends switched off, so callsOf cannot be nested.
    win32::core::clearRecordedCalls();
    win32::core::setCallRecording(true);
    action();
    win32::core::setCallRecording(false);
    std::vector<std::string> calls = win32::core::recordedCalls();
    win32::core::clearRecordedCalls();
    return calls;
}

std::vector<std::string> namesOf(const std::vector<std::string>& calls) {
    std::vector<std::string> names;
    // "GdipSaveAdd(bitmap,20)" becomes "GdipSaveAdd"; a text without a parenthesis is kept whole,
    // because find then gives npos.
    for (const std::string& call : calls) names.push_back(call.substr(0, call.find('(')));
    return names;
}

void GdiPlusTest::SetUp() {
    ASSERT_FALSE(plat::open(nullptr));
    useTestFonts();
    factory = createGdiPlusFactory();
    ASSERT_NE(factory, nullptr) << "GDI+ did not start";
}

void GdiPlusTest::TearDown() {
    win32::core::setCallRecording(false);
    win32::core::clearRecordedCalls();
    // The factory is null when SetUp failed before or while making it.
    if (factory) factory->release();
    factory = nullptr;
    plat::close();
}

GdiPlusDrawDevice* GdiPlusTest::deviceOn(GdiPlusBitmap* bitmap) {
    IDrawDevice* device = factory->createBitmapDevice(bitmap);
    return device ? GdiPlusDrawDevice::fromUnknown(device) : nullptr;
}

void GdiPlusBitmapDeviceTest::SetUp() {
    GdiPlusTest::SetUp();
    // A failed ASSERT leaves only the base SetUp, so without this check the code below would use a
    // null factory.
    if (HasFatalFailure()) return;
    bitmap = makeBitmap(side, side);
    device = deviceOn(bitmap);
    ASSERT_NE(device, nullptr);
}

void GdiPlusBitmapDeviceTest::TearDown() {
    // The device goes first, since its release ends the drawing into the bitmap.
    if (device) device->release();
    if (bitmap) bitmap->release();
    device = nullptr;
    bitmap = nullptr;
    GdiPlusTest::TearDown();
}

} // namespace gdiplustest
