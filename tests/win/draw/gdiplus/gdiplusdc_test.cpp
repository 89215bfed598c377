// The GDI+-shaped stand-in meeting the core's GDI-shaped side: graphics drawing through a memory
// DC (from the DC's origin on), bitmaps copied to and from core bitmaps, and the DC a graphics
// lends.
#include "sequencer/win/draw/core/dibsection.h"
#include "sequencer/win/draw/core/gdi.h"
#include "sequencer/win/draw/gdi/gdidraw.h"
#include "tests/win/draw/gdiplus/gdiplustesting.h"

#include <cstring>

namespace {

using namespace gdiplustesting;

class GdiplusDC : public GdiplusTest {
protected:
    // Rows run from the top down, so bits points at row 0 and plusDcPixelAt can index straight
    // into it. The caller owns the bitmap and has to delete it.
    HBITMAP dib(int width, int height, void** bits) { return createTopDownDib(nullptr, width, height, bits); }
};

// Rows are width pixels of 4 bytes without padding: at width 8, (3, 2) lies at (2 * 8 + 3) * 4 =
// byte 76. Nothing checks x and y against the bitmap. memcpy reads the value without needing an
// aligned pointer.
uint32_t plusDcPixelAt(void* bits, int width, int x, int y) {
    uint32_t value;
    std::memcpy(&value, static_cast<uint8_t*>(bits) + (size_t(y) * width + x) * 4, 4);
    return value;
}

TEST_F(GdiplusDC, drawsOnTheBitmapSelectedIntoADC) {
    void* bits = nullptr;
    HBITMAP bitmap = dib(8, 8, &bits);
    ASSERT_NE(bitmap, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    // The DC's first bitmap is kept to be selected back at the end, because GDI does not want a
    // bitmap deleted while a DC still holds it.
    HGDIOBJ old = SelectObject(dc, bitmap);
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(GdipCreateFromHDC(dc, &graphics), Ok);
    GpSolidFill* brush = nullptr;
    GdipCreateSolidFill(0xFFFF0000, &brush);
    ASSERT_EQ(GdipFillRectangle(graphics, brush, 2, 2, 3, 3), Ok);
    GdipDeleteGraphics(graphics);
    // Three pixels from 2 on are 2 to 4: (4, 4) is the last one filled, (5, 5) and (1, 2) lie just
    // outside. The zeros also rely on the new bitmap starting out cleared.
    EXPECT_EQ(plusDcPixelAt(bits, 8, 2, 2), 0xFFFF0000u);
    EXPECT_EQ(plusDcPixelAt(bits, 8, 4, 4), 0xFFFF0000u);
    EXPECT_EQ(plusDcPixelAt(bits, 8, 5, 5), 0u);
    EXPECT_EQ(plusDcPixelAt(bits, 8, 1, 2), 0u);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

TEST_F(GdiplusDC, drawsFromTheDCsOrigin) {
    void* bits = nullptr;
    HBITMAP bitmap = dib(8, 8, &bits);
    ASSERT_NE(bitmap, nullptr);
    // The DC's (0, 0) is pixel (3, 2) of the surface, so a fill at the origin has to land there
    // and leave the bitmap's own corner at 0.
    HDC dc = core::createDCForSurface(core::surfaceOfBitmap(bitmap), POINT{3, 2});
    ASSERT_NE(dc, nullptr);
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(GdipCreateFromHDC(dc, &graphics), Ok);
    GpSolidFill* brush = nullptr;
    GdipCreateSolidFill(0xFF00FF00, &brush);
    ASSERT_EQ(GdipFillRectangle(graphics, brush, 0, 0, 1, 1), Ok);
    GdipDeleteGraphics(graphics);
    EXPECT_EQ(plusDcPixelAt(bits, 8, 3, 2), 0xFF00FF00u);
    EXPECT_EQ(plusDcPixelAt(bits, 8, 0, 0), 0u);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

TEST_F(GdiplusDC, startsWithTheClipOfTheDC) {
    void* bits = nullptr;
    HBITMAP bitmap = dib(8, 8, &bits);
    ASSERT_NE(bitmap, nullptr);
    HDC dc = core::createDCForSurface(core::surfaceOfBitmap(bitmap), POINT{1, 1});
    HRGN region = CreateRectRgn(1, 1, 3, 3);
    ASSERT_EQ(SelectClipRgn(dc, region), SIMPLEREGION);
    DeleteObject(region);
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(GdipCreateFromHDC(dc, &graphics), Ok);
    GpSolidFill* brush = nullptr;
    GdipCreateSolidFill(0xFF00FF00, &brush);
    ASSERT_EQ(GdipFillRectangle(graphics, brush, 0, 0, 7, 7), Ok);
    GdipDeleteBrush(brush);
    GdipDeleteGraphics(graphics);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // The region spans 1 to 3 in the DC, right and bottom excluded; the DC's origin of 1
            // moves that to 2 to 4 on the bitmap. The 7 x 7 fill reaches beyond it on all sides,
            // so the clip alone sets these edges.
            const bool inside = x >= 2 && x < 4 && y >= 2 && y < 4;
            EXPECT_EQ(plusDcPixelAt(bits, 8, x, y), inside ? 0xFF00FF00u : 0u) << x << "," << y;
        }
    DeleteDC(dc);
    DeleteObject(bitmap);
}

TEST_F(GdiplusDC, theScreenDCMeasuresButDrawsNothing) {
    HDC screen = GetDC(nullptr);
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(GdipCreateFromHDC(screen, &graphics), Ok);
    GpSolidFill* brush = nullptr;
    GdipCreateSolidFill(0xFF00FF00, &brush);
    // There are no pixels to read back here, so the statuses are the whole check.
    EXPECT_EQ(GdipFillRectangle(graphics, brush, 0, 0, 10, 10), Ok);
    EXPECT_EQ(GdipGraphicsClear(graphics, 0), Ok);
    GdipDeleteGraphics(graphics);
    ReleaseDC(nullptr, screen);
}

TEST_F(GdiplusDC, bitmapsCopyToCoreBitmapsAndBack) {
    struct Case {
        const char* name;
        std::vector<uint32_t> pixels; // straight ARGB
        ARGB background;
        std::vector<uint32_t> copied; // premultiplied in the core bitmap
        PixelFormat backAs;
    };
    // Premultiplying 0x80FF0000 scales red by 128 / 255, from 0xFF to 0x80. Over opaque blue, 255
    // - 128 = 127 or 0x7F of the blue remains and the alpha becomes 0xFF; the empty pixel turns
    // into the background itself.
    const Case cases[] = {
        {"opaque", {0xFF102030, 0xFFFFFFFF}, 0, {0xFF102030, 0xFFFFFFFF}, PixelFormat32bppRGB},
        {"translucent keeps its alpha", {0x80FF0000, 0}, 0, {0x80800000, 0}, PixelFormat32bppPARGB},
        {"over a background", {0x80FF0000, 0}, 0xFF0000FF, {0xFF80007F, 0xFF0000FF}, PixelFormat32bppRGB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GpBitmap* bitmap = nullptr;
        ASSERT_EQ(GdipCreateBitmapFromScan0(2, 1, 0, PixelFormat32bppARGB, nullptr, &bitmap), Ok);
        ASSERT_EQ(writePixels(bitmap, c.pixels), Ok);
        HBITMAP copy = nullptr;
        ASSERT_EQ(GdipCreateHBITMAPFromBitmap(bitmap, &copy, c.background), Ok);
        ASSERT_NE(copy, nullptr);
        BITMAP record;
        ASSERT_GT(GetObjectW(copy, sizeof record, &record), 0);
        EXPECT_EQ(record.bmWidth, 2);
        EXPECT_EQ(plusDcPixelAt(record.bmBits, 2, 0, 0), c.copied[0]);
        EXPECT_EQ(plusDcPixelAt(record.bmBits, 2, 1, 0), c.copied[1]);

        GpBitmap* back = nullptr;
        ASSERT_EQ(GdipCreateBitmapFromHBITMAP(copy, nullptr, &back), Ok);
        // The format follows the alpha: copies that are opaque throughout come back as RGB, the
        // one with translucent pixels as PARGB. Reading as PARGB compares premultiplied values
        // directly with the copied ones.
        EXPECT_EQ(pixelFormatOf(back), c.backAs);
        EXPECT_EQ(readPixels(back, PixelFormat32bppPARGB), c.copied);
        GdipDisposeImage(back);
        GdipDisposeImage(bitmap);
        DeleteObject(copy);
    }
    GpBitmap* none = nullptr;
    EXPECT_EQ(GdipCreateBitmapFromHBITMAP(nullptr, nullptr, &none), InvalidParameter);
}

TEST_F(GdiplusDC, aLentDCDrawsOnTheBitmap) {
    Drawing drawing(4, 4);
    HDC dc = nullptr;
    ASSERT_EQ(GdipGetDC(drawing.graphics, &dc), Ok);
    GpGraphics* throughDC = nullptr;
    ASSERT_EQ(GdipCreateFromHDC(dc, &throughDC), Ok);
    GpSolidFill* brush = nullptr;
    GdipCreateSolidFill(0xFF0000FF, &brush);
    ASSERT_EQ(GdipFillRectangle(throughDC, brush, 1, 1, 1, 1), Ok);
    // The second graphics goes before its DC is handed back, and the pixel is read after the
    // release.
    GdipDeleteGraphics(throughDC);
    ASSERT_EQ(GdipReleaseDC(drawing.graphics, dc), Ok);
    EXPECT_EQ(readPixels(drawing.bitmap)[1 * 4 + 1], 0xFF0000FFu);
}

} // namespace
