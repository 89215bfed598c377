// Bitmaps of the GDI+-shaped stand-in: each keeps its own format through lock, write, unlock
// and lock again; locks convert between the three 32-bit formats; clones copy areas; images draw
// 1:1, with the image attributes' alpha or colour matrix, stretched and onto themselves; sizes
// and lock arguments outside the rules are refused before anything is allocated.
#include "tests/win/draw/gdiplus/gdiplustesting.h"

namespace {

using namespace gdiplustesting;

class GdiplusBitmaps : public GdiplusTest {};

// Each bitmap is written and read back in the format it holds, so no conversion between formats
// hides or causes a difference. For the two alpha formats the pixels must come back bit for bit,
// even colours under alpha 0 or 1, while RGB reads back with alpha 0xFF whatever was written.
TEST_F(GdiplusBitmaps, lockWriteUnlockLockGivesTheWrittenPixelsInEachFormat) {
    struct Case {
        const char* name;
        PixelFormat format;
        // One 0xAARRGGBB value for each pixel, row by row. The bitmaps are 2 by 2, so both lists
        // need four entries.
        std::vector<uint32_t> written;
        std::vector<uint32_t> readBack;
    };
    const Case cases[] = {
        {"straight alpha keeps colours under low alpha",
         PixelFormat32bppARGB,
         {0x01FFFFFF, 0x80402010, 0x00123456, 0xFF000000},
         {0x01FFFFFF, 0x80402010, 0x00123456, 0xFF000000}},
        {"premultiplied keeps its bytes",
         PixelFormat32bppPARGB,
         {0x01010101, 0x80402010, 0x00000000, 0xFFABCDEF},
         {0x01010101, 0x80402010, 0x00000000, 0xFFABCDEF}},
        {"opaque RGB drops the written alpha",
         PixelFormat32bppRGB,
         {0x01FFFFFF, 0x80402010, 0x00123456, 0xFF000000},
         {0xFFFFFFFF, 0xFF402010, 0xFF123456, 0xFF000000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GpBitmap* bitmap = nullptr;
        ASSERT_EQ(GdipCreateBitmapFromScan0(2, 2, 0, c.format, nullptr, &bitmap), Ok);
        EXPECT_EQ(pixelFormatOf(bitmap), c.format);
        ASSERT_EQ(writePixels(bitmap, c.written, c.format), Ok);
        EXPECT_EQ(readPixels(bitmap, c.format), c.readBack);
        // Drawing the bitmap somewhere in between leaves its own pixels alone.
        Drawing target(2, 2);
        // The target's contents do not matter here. The draw runs only to give it a chance to
        // disturb the source, which is then read a second time.
        GdipDrawImageI(target.graphics, bitmap, 0, 0);
        EXPECT_EQ(readPixels(bitmap, c.format), c.readBack);
        GdipDisposeImage(bitmap);
    }
}

TEST_F(GdiplusBitmaps, locksConvertBetweenFormats) {
    struct Case {
        PixelFormat held;
        uint32_t written;
        PixelFormat lockedAs;
        uint32_t read;
    };
    // Premultiplying scales each colour by alpha / 255: 0x80FF8000 gives red 255 * 128 / 255 =
    // 0x80 and green 128 * 128 / 255 = 64.25, so 0x40. Going back, green is 64 * 255 / 128 =
    // 127.5, which must round up to 0x80. Locking straight alpha as RGB drops the alpha and leaves
    // the colours unscaled, and alpha 0 premultiplies every colour to 0.
    const Case cases[] = {
        {PixelFormat32bppARGB, 0x80FF8000, PixelFormat32bppPARGB, 0x80804000},
        {PixelFormat32bppPARGB, 0x80804000, PixelFormat32bppARGB, 0x80FF8000},
        {PixelFormat32bppARGB, 0x80FF8000, PixelFormat32bppRGB, 0xFFFF8000},
        {PixelFormat32bppRGB, 0x12345678, PixelFormat32bppARGB, 0xFF345678},
        {PixelFormat32bppARGB, 0x00FFFFFF, PixelFormat32bppPARGB, 0x00000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.held << " as " << c.lockedAs);
        GpBitmap* bitmap = nullptr;
        ASSERT_EQ(GdipCreateBitmapFromScan0(1, 1, 0, c.held, nullptr, &bitmap), Ok);
        // Written in the held format so that the conversion under test happens only in the read
        // that follows.
        ASSERT_EQ(writePixels(bitmap, {c.written}, c.held), Ok);
        EXPECT_EQ(readPixels(bitmap, c.lockedAs), std::vector<uint32_t>{c.read});
        GdipDisposeImage(bitmap);
    }
}

TEST_F(GdiplusBitmaps, drawingIntoAStraightBitmapKeepsItsUntouchedPixels) {
    Drawing drawing(4, 1);
    // The nearly transparent red has alpha 2, so any blending or clearing of a pixel outside the
    // filled area would show in its value.
    ASSERT_EQ(writePixels(drawing.bitmap, {0x02FF0000, 0x02FF0000, 0x02FF0000, 0x02FF0000}), Ok);
    GpSolidFill* brush = nullptr;
    GdipCreateSolidFill(0xFF00FF00, &brush);
    // Covers only the pixel at x = 3. The brush is opaque, so that pixel becomes the brush colour
    // with nothing of the old red left in it.
    GdipFillRectangle(drawing.graphics, brush, 3, 0, 1, 1);
    std::vector<uint32_t> pixels = readPixels(drawing.bitmap);
    EXPECT_EQ(pixels[0], 0x02FF0000u);
    EXPECT_EQ(pixels[3], 0xFF00FF00u);
}

TEST_F(GdiplusBitmaps, refusesBadSizesAndLocks) {
    GpBitmap* bitmap = nullptr;
    EXPECT_EQ(GdipCreateBitmapFromScan0(0, 5, 0, PixelFormat32bppARGB, nullptr, &bitmap), InvalidParameter);
    EXPECT_EQ(bitmap, nullptr);
    EXPECT_EQ(GdipCreateBitmapFromScan0(-1, 5, 0, PixelFormat32bppARGB, nullptr, &bitmap), InvalidParameter);
    // Refused before any memory is taken.
    EXPECT_EQ(GdipCreateBitmapFromScan0(30000, 30000, 0, PixelFormat32bppARGB, nullptr, &bitmap),
              OutOfMemory);
    // A format refused at creation gives NotImplemented, whereas an unknown format in a lock,
    // tested below, gives InvalidParameter.
    EXPECT_EQ(GdipCreateBitmapFromScan0(5, 5, 0, 0x00021808, nullptr, &bitmap), NotImplemented);

    ASSERT_EQ(GdipCreateBitmapFromScan0(4, 4, 0, PixelFormat32bppARGB, nullptr, &bitmap), Ok);
    BitmapData data;
    struct LockCase {
        const char* name;
        Rect rect;
        UINT flags;
        PixelFormat format;
        GpStatus status;
    };
    // The rectangles are measured against the 4 by 4 bitmap above. The first starts at x = 2 and
    // is 3 wide, so it would end at 5, one past the right edge.
    const LockCase cases[] = {
        {"outside on the right", {2, 0, 3, 1}, ImageLockModeRead, PixelFormat32bppARGB, InvalidParameter},
        {"negative origin", {-1, 0, 1, 1}, ImageLockModeRead, PixelFormat32bppARGB, InvalidParameter},
        {"empty", {0, 0, 0, 1}, ImageLockModeRead, PixelFormat32bppARGB, InvalidParameter},
        {"no mode", {0, 0, 1, 1}, 0, PixelFormat32bppARGB, InvalidParameter},
        {"unknown format", {0, 0, 1, 1}, ImageLockModeRead, 0x1234, InvalidParameter},
        {"caller's buffer",
         {0, 0, 1, 1},
         ImageLockModeRead | ImageLockModeUserInputBuf,
         PixelFormat32bppARGB,
         NotImplemented},
    };
    for (const LockCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GdipBitmapLockBits(bitmap, &c.rect, c.flags, c.format, &data), c.status);
    }
    // None of the refused locks may leave the bitmap locked, so there is nothing to unlock yet.
    EXPECT_EQ(GdipBitmapUnlockBits(bitmap, &data), WrongState);
    Rect part{1, 1, 2, 3};
    ASSERT_EQ(GdipBitmapLockBits(bitmap, &part, ImageLockModeRead, PixelFormat32bppARGB, &data), Ok);
    EXPECT_EQ(data.Width, 2u);
    EXPECT_EQ(data.Height, 3u);
    // The stride belongs to the locked area and not to the whole bitmap: 2 pixels of 4 bytes make
    // 8, where a full row would take 16.
    EXPECT_EQ(data.Stride, 8);
    // A separate structure, so that the refused second lock cannot disturb the data needed to end
    // the first one.
    BitmapData second;
    // A null rectangle asks for the whole bitmap. Only one lock may be held at a time, even when
    // both only read.
    EXPECT_EQ(GdipBitmapLockBits(bitmap, nullptr, ImageLockModeRead, PixelFormat32bppARGB, &second),
              WrongState);
    GpGraphics* graphics = nullptr;
    // A locked bitmap gives out no graphics either, so drawing cannot start while a caller holds
    // the pixels.
    EXPECT_EQ(GdipGetImageGraphicsContext(bitmap, &graphics), WrongState);
    EXPECT_EQ(GdipBitmapUnlockBits(bitmap, &data), Ok);
    GdipDisposeImage(bitmap);
}

// Only the rectangle given to the lock may change at the unlock, even though the locked memory is
// laid out on its own and not as part of the full rows.
TEST_F(GdiplusBitmaps, aLockedRectangleWritesBackOnlyItself) {
    GpBitmap* bitmap = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(3, 2, 0, PixelFormat32bppARGB, nullptr, &bitmap), Ok);
    Rect part{1, 1, 2, 1};
    BitmapData data;
    ASSERT_EQ(GdipBitmapLockBits(bitmap, &part, ImageLockModeWrite, PixelFormat32bppARGB, &data), Ok);
    // The area is a single row, so the stride is not needed to step through it. Index 0 is the
    // bitmap's pixel (1, 1).
    auto* row = static_cast<uint32_t*>(data.Scan0);
    row[0] = 0xFF112233;
    row[1] = 0xFF445566;
    ASSERT_EQ(GdipBitmapUnlockBits(bitmap, &data), Ok);
    // In a bitmap 3 wide, pixel (1, 1) has index 1 * 3 + 1 = 4. The zeros before it show that a
    // new bitmap starts clear and that the write did not spread.
    EXPECT_EQ(readPixels(bitmap), (std::vector<uint32_t>{0, 0, 0, 0, 0xFF112233, 0xFF445566}));
    GdipDisposeImage(bitmap);
}

TEST_F(GdiplusBitmaps, callerMemoryIsDrawnOnInPlace) {
    // The bitmap works directly on this vector, so it must not be resized or destroyed while the
    // bitmap is in use.
    std::vector<uint32_t> memory(4 * 2, 0);
    GpBitmap* bitmap = nullptr;
    // The stride of 16 is in bytes: 4 pixels of 4 bytes each.
    ASSERT_EQ(GdipCreateBitmapFromScan0(4, 2, 16, PixelFormat32bppARGB,
                                        reinterpret_cast<BYTE*>(memory.data()), &bitmap),
              Ok);
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(GdipGetImageGraphicsContext(bitmap, &graphics), Ok);
    GpSolidFill* brush = nullptr;
    GdipCreateSolidFill(0x80FF0000, &brush);
    GdipFillRectangle(graphics, brush, 1, 1, 2, 1);
    // The vector is read with no lock or other call after the fill, so the drawing must already
    // have reached it. The filled pixels are 1 * 4 + 1 = 5 and 6, and half-transparent red over
    // clear pixels stays 0x80FF0000 in straight alpha.
    EXPECT_EQ(memory, (std::vector<uint32_t>{0, 0, 0, 0, 0, 0x80FF0000, 0x80FF0000, 0}));
    // What the caller writes is what the bitmap draws from next.
    memory[0] = 0xFF0000FF;
    Drawing target(4, 2);
    GdipDrawImageI(target.graphics, bitmap, 0, 0);
    EXPECT_EQ(readPixels(target.bitmap)[0], 0xFF0000FFu);
    GdipDeleteGraphics(graphics);
    GdipDisposeImage(bitmap);
}

TEST_F(GdiplusBitmaps, clonesCopyAnAreaIntoTheAskedFormat) {
    GpBitmap* source = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(3, 2, 0, PixelFormat32bppARGB, nullptr, &source), Ok);
    ASSERT_EQ(writePixels(source, {1, 2, 3, 0x80FF0000, 0xFF00FF00, 6}), Ok);
    // Two different values, so that a clone mixing up the two axes would be noticed.
    GdipBitmapSetResolution(source, 72, 144);
    GpBitmap* clone = nullptr;
    // The area starts at x = 0, y = 1, so it takes the entries with index 3 and 4. Premultiplied,
    // 0x80FF0000 becomes 0x80800000, and the opaque green stays as it is.
    ASSERT_EQ(GdipCloneBitmapAreaI(0, 1, 2, 1, PixelFormat32bppPARGB, source, &clone), Ok);
    EXPECT_EQ(pixelFormatOf(clone), PixelFormat32bppPARGB);
    EXPECT_EQ(readPixels(clone, PixelFormat32bppPARGB), (std::vector<uint32_t>{0x80800000, 0xFF00FF00}));
    REAL dpiX = 0, dpiY = 0;
    GdipGetImageHorizontalResolution(clone, &dpiX);
    GdipGetImageVerticalResolution(clone, &dpiY);
    EXPECT_EQ(dpiX, 72);
    EXPECT_EQ(dpiY, 144);
    // Starting at x = 2 with a width of 2 ends at 4, past the source's width of 3. The area is
    // refused and not cut down to fit.
    EXPECT_EQ(GdipCloneBitmapAreaI(2, 0, 2, 1, PixelFormat32bppARGB, source, &clone), InvalidParameter);
    GdipDisposeImage(source);
}

// Makes a straight-alpha bitmap from pixels given row by row, width * height of them. The caller
// owns the result and must dispose of it.
GpBitmap* sourceBitmap(int width, int height, const std::vector<uint32_t>& pixels) {
    GpBitmap* bitmap = nullptr;
    GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &bitmap);
    writePixels(bitmap, pixels);
    return bitmap;
}

TEST_F(GdiplusBitmaps, imagesDrawExactlyOneToOne) {
    GpBitmap* source = sourceBitmap(2, 2, {0xFF102030, 0x80405060, 0x00000000, 0xFFFFFFFF});
    Drawing target(4, 4);
    // Source and destination are both 2 by 2, so no pixel may be resampled or mixed with a
    // neighbour, although no interpolation mode is set.
    ASSERT_EQ(GdipDrawImageRectRectI(target.graphics, source, 1, 1, 2, 2, 0, 0, 2, 2, UnitPixel, nullptr,
                                     nullptr, nullptr),
              Ok);
    std::vector<uint32_t> pixels = readPixels(target.bitmap);
    EXPECT_EQ(pixels[1 * 4 + 1], 0xFF102030u);
    // Blending over a clear pixel must return the half-transparent colour exactly, without
    // rounding loss in its channels.
    EXPECT_EQ(pixels[1 * 4 + 2], 0x80405060u);
    EXPECT_EQ(pixels[2 * 4 + 1], 0u);
    EXPECT_EQ(pixels[2 * 4 + 2], 0xFFFFFFFFu);
    EXPECT_EQ(pixels[0], 0u);
    EXPECT_EQ(pixels[3 * 4 + 3], 0u);
    GdipDisposeImage(source);
}

TEST_F(GdiplusBitmaps, imageAttributesScaleAlphaOrMapColours) {
    struct Case {
        const char* name;
        ColorMatrix matrix;
        uint32_t drawn;
    };
    ColorMatrix half;
    ColorMatrix swapRedBlue;
    // Ones on the diagonal pass every channel through unchanged. The channels are indexed red,
    // green, blue, alpha, followed by the constant term.
    for (int i = 0; i < 5; ++i) half.m[i][i] = swapRedBlue.m[i][i] = 1;
    // Scales alpha alone: 255 * 0.5 = 127.5, which is expected to round up to 0x80 while red stays
    // 0xFF.
    half.m[3][3] = 0.5f;
    swapRedBlue.m[0][0] = swapRedBlue.m[2][2] = 0;
    swapRedBlue.m[0][2] = swapRedBlue.m[2][0] = 1;
    const Case cases[] = {
        {"alpha halved", half, 0x80FF0000},
        {"red and blue swapped", swapRedBlue, 0xFF0000FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GpBitmap* source = sourceBitmap(1, 1, {0xFFFF0000});
        GpImageAttributes* attributes = nullptr;
        ASSERT_EQ(GdipCreateImageAttributes(&attributes), Ok);
        ASSERT_EQ(GdipSetImageAttributesColorMatrix(attributes, ColorAdjustTypeBitmap, 1, &c.matrix, nullptr,
                                                    ColorMatrixFlagsDefault),
                  Ok);
        Drawing target(1, 1);
        ASSERT_EQ(GdipDrawImageRectRectI(target.graphics, source, 0, 0, 1, 1, 0, 0, 1, 1, UnitPixel,
                                         attributes, nullptr, nullptr),
                  Ok);
        EXPECT_EQ(readPixels(target.bitmap)[0], c.drawn);
        GdipDisposeImageAttributes(attributes);
        GdipDisposeImage(source);
    }
}

TEST_F(GdiplusBitmaps, stretchedAndPartialSourcesDrawWhatLiesInside) {
    GpBitmap* source = sourceBitmap(2, 1, {0xFFFF0000, 0xFF0000FF});
    Drawing target(4, 2);
    // Nearest neighbour gives hard edges, so each source pixel becomes a plain block 2 wide and 2
    // high that can be compared exactly.
    GdipSetInterpolationMode(target.graphics, InterpolationModeNearestNeighbor);
    ASSERT_EQ(GdipDrawImageRectRectI(target.graphics, source, 0, 0, 4, 2, 0, 0, 2, 1, UnitPixel, nullptr,
                                     nullptr, nullptr),
              Ok);
    EXPECT_EQ(readPixels(target.bitmap),
              (std::vector<uint32_t>{0xFFFF0000, 0xFFFF0000, 0xFF0000FF, 0xFF0000FF, 0xFFFF0000, 0xFFFF0000,
                                     0xFF0000FF, 0xFF0000FF}));
    // A source reaching past the bitmap draws only the part inside, at its place.
    Drawing partial(4, 1);
    // Source columns -1 to 2 map one to one onto target columns 0 to 3. The bitmap has only
    // columns 0 and 1, which land at 1 and 2, and the rest stays clear.
    ASSERT_EQ(GdipDrawImageRectRectI(partial.graphics, source, 0, 0, 4, 1, -1, 0, 4, 1, UnitPixel, nullptr,
                                     nullptr, nullptr),
              Ok);
    EXPECT_EQ(readPixels(partial.bitmap), (std::vector<uint32_t>{0, 0xFFFF0000, 0xFF0000FF, 0}));
    GdipDisposeImage(source);
}

TEST_F(GdiplusBitmaps, aBitmapDrawsOntoItself) {
    Drawing drawing(2, 1);
    ASSERT_EQ(writePixels(drawing.bitmap, {0xFF112233, 0}), Ok);
    // Source and target are the same pixels here, so the draw has to read the bitmap while it is
    // also the surface being drawn on.
    ASSERT_EQ(GdipDrawImagePointRectI(drawing.graphics, drawing.bitmap, 1, 0, 0, 0, 1, 1, UnitPixel), Ok);
    EXPECT_EQ(readPixels(drawing.bitmap), (std::vector<uint32_t>{0xFF112233, 0xFF112233}));
}

TEST_F(GdiplusBitmaps, drawImageKeepsThePhysicalSize) {
    GpBitmap* source = sourceBitmap(1, 1, {0xFF00FF00});
    GdipBitmapSetResolution(source, 48, 48);
    Drawing target(3, 3);
    // This call takes no destination size, so the size follows from the resolution: one pixel at
    // 48 dpi is 1/48 inch, which is two pixels on a 96 dpi target.
    ASSERT_EQ(GdipDrawImageI(target.graphics, source, 0, 0), Ok);
    EXPECT_EQ(coverage(readPixels(target.bitmap), 3, 3), picture(3, 3, {{0, 0, 1, 1}}));
    GdipDisposeImage(source);
}

TEST_F(GdiplusBitmaps, aGraphicsOutlivingItsBitmapDrawsNothing) {
    GpBitmap* bitmap = nullptr;
    GdipCreateBitmapFromScan0(2, 2, 0, PixelFormat32bppARGB, nullptr, &bitmap);
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(GdipGetImageGraphicsContext(bitmap, &graphics), Ok);
    // Disposes of the bitmap before its graphics, the reverse of the usual order. The graphics
    // must notice this and not reach into the released pixels.
    ASSERT_EQ(GdipDisposeImage(bitmap), Ok);
    GpSolidFill* brush = nullptr;
    GdipCreateSolidFill(0xFF000000, &brush);
    EXPECT_EQ(GdipFillRectangle(graphics, brush, 0, 0, 2, 2), WrongState);
    EXPECT_EQ(GdipGraphicsClear(graphics, 0), WrongState);
    // The handle itself stays valid after its bitmap has gone and still has to be deleted by the
    // caller.
    EXPECT_EQ(GdipDeleteGraphics(graphics), Ok);
}

TEST_F(GdiplusBitmaps, iconsAreNotOffered) {
    // A non-null marker that is never dereferenced. It lets the test see that the refused call
    // sets the pointer to null.
    GpBitmap* bitmap = reinterpret_cast<GpBitmap*>(1);
    EXPECT_EQ(GdipCreateBitmapFromHICON(nullptr, &bitmap), NotImplemented);
    EXPECT_EQ(bitmap, nullptr);
}

} // namespace
