// The GDI-shaped calls of the drawing core: one handle table for DCs and drawing objects in
// which a deleted handle never reaches another object, what a new DC holds, selection rules
// that keep objects in use alive, DIB sections whose pixels the core draws on, the screen DC
// that measures without pixels, and the fixed metrics and colours.
#include "sequencer/win/draw/core/gdi.h"

#include "sequencer/win/draw/core/callrecorder.h"
#include "sequencer/win/draw/core/fontcore.h"
#include "sequencer/win/draw/core/surface.h"
#include "tests/support/gdihandlecheck.h"
#include "tests/support/headlessseam.h"
#include "tests/support/testfonts.h"

#include <gtest/gtest.h>

#include <cairo/cairo.h>

#include <string>
#include <vector>

using namespace win32;

namespace {

// Fonts are set up before anything in the process starts fontconfig.
const bool kCoreGdiTestFonts = (useTestFonts(), true);

// Fills the header fields that the refusal table later changes one at a time. The sign of height
// gives the row order: positive is bottom-up, negative top-down, and the core takes the negative
// kind only. The size is stated as the 40 bytes of BITMAPINFOHEADER.
BITMAPINFO dibInfo(LONG width, LONG height, WORD bits = 32) {
    BITMAPINFO info;
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = bits;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// Builds a string up to the first null in the face array, so EXPECT_EQ compares text instead of
// pointers. The array must hold a null, which a record read back through GetObjectW does.
std::u16string faceOf(const LOGFONTW& font) {
    return font.lfFaceName;
}

class GdiTest : public GdiHandleCheckTest {
protected:
    // Takes a positive height and negates it, since CreateDIBSection refuses bottom-up sections. A
    // caller that doesn't draw can leave bits out; the pixel address then goes to a local that is
    // dropped. The caller owns the bitmap and has to delete it, after taking it out of its DC.
    HBITMAP makeDib(LONG width, LONG height, void** bits = nullptr) {
        BITMAPINFO info = dibInfo(width, -height);
        void* ignored = nullptr;
        return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits ? bits : &ignored, nullptr, 0);
    }
};

} // namespace

TEST_F(GdiTest, newMemoryDCHoldsStockBitmapAndSystemFont) {
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(core::surfaceOfDC(dc), nullptr) << "the stock 1x1 bitmap has no pixels to draw on";
    LOGFONTW font;
    ASSERT_TRUE(core::fontOfDC(dc, &font));
    EXPECT_EQ(faceOf(font), u"System");
    // A negative lfHeight gives the character height rather than the cell height, so this is a
    // font of 16 pixels.
    EXPECT_EQ(font.lfHeight, -16);

    HBITMAP dib = makeDib(3, 2);
    ASSERT_NE(dib, nullptr);
    // The stock bitmap is reached by replacing it: SelectObject answers the object that was in the
    // DC, which is then measured as 1 x 1 and later put back.
    HGDIOBJ previous = SelectObject(dc, dib);
    ASSERT_NE(previous, nullptr);
    BITMAP record;
    ASSERT_EQ(GetObjectW(previous, sizeof record, &record), int(sizeof record));
    EXPECT_EQ(record.bmWidth, 1);
    EXPECT_EQ(record.bmHeight, 1);
    EXPECT_EQ(core::surfaceOfDC(dc), core::surfaceOfBitmap(dib));
    // Putting the stock bitmap back takes the DIB out of the DC. The order matters, because
    // DeleteObject on the next line would fail while the DIB was still selected.
    EXPECT_EQ(SelectObject(dc, previous), dib) << "selecting answers the object replaced";
    EXPECT_TRUE(DeleteObject(dib));
    EXPECT_TRUE(DeleteDC(dc));
}

// Deletes one object of each kind, creates new ones of the same kinds so that slots can be reused,
// then tries the old values in each call. A handle therefore has to differ from an earlier one
// even where both name the same slot.
TEST_F(GdiTest, staleHandlesFailEveryCall) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP dib = makeDib(4, 4);
    LOGFONTW description;
    description.lfHeight = -12;
    HFONT font = CreateFontIndirectW(&description);
    ASSERT_TRUE(dc && dib && font);
    ASSERT_TRUE(DeleteDC(dc));
    ASSERT_TRUE(DeleteObject(dib));
    ASSERT_TRUE(DeleteObject(font));

    // The slots are handed out again; the old handles must not reach the new objects.
    HDC newDC = CreateCompatibleDC(nullptr);
    HBITMAP newDib = makeDib(4, 4);
    HFONT newFont = CreateFontIndirectW(&description);
    ASSERT_TRUE(newDC && newDib && newFont);
    EXPECT_NE(newDC, dc);
    EXPECT_NE(newDib, dib);

    LOGFONTW out;
    BITMAP record;
    // The pairs mix one live and one stale handle, so that each argument of SelectObject is
    // checked by itself: first a stale DC with a live bitmap, then a live DC with stale objects.
    EXPECT_EQ(SelectObject(dc, newDib), nullptr);
    EXPECT_EQ(SelectObject(newDC, dib), nullptr);
    EXPECT_EQ(SelectObject(newDC, font), nullptr);
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_FALSE(DeleteObject(dib));
    EXPECT_FALSE(DeleteObject(font));
    EXPECT_EQ(GetObjectW(dib, sizeof record, &record), 0);
    EXPECT_EQ(GetObjectW(font, sizeof out, &out), 0);
    // A null argument makes a memory DC, but a stale one is an error and must not be treated as
    // null.
    EXPECT_EQ(CreateCompatibleDC(dc), nullptr);
    EXPECT_EQ(core::surfaceOfDC(dc), nullptr);
    EXPECT_EQ(core::surfaceOfBitmap(dib), nullptr);
    EXPECT_FALSE(core::fontOfDC(dc, &out));
    EXPECT_EQ(ReleaseDC(nullptr, dc), 0);
    // rfind with start 0 can match at position 0 only, so this is a prefix test: 0 when the name
    // begins with "stale", npos otherwise.
    EXPECT_EQ(core::handleName(dc).rfind("stale", 0), 0u) << core::handleName(dc);
    // A handle of one kind is no handle of another.
    EXPECT_EQ(SelectObject(reinterpret_cast<HDC>(newDib), newFont), nullptr);
    // DCs and drawing objects share one table, yet DeleteObject must leave a DC alone. The DC has
    // to survive this call, as it is used below and deleted with DeleteDC at the end.
    EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(newDC)));
    EXPECT_EQ(core::surfaceOfBitmap(newFont), nullptr);
    // Values no call handed out are looked up, never followed.
    for (uintptr_t garbage : {uintptr_t(1), uintptr_t(0xDEADBEEF), ~uintptr_t(0), (uintptr_t(7) << 32) | 1}) {
        // These values were never created by a call, so reading memory through them could crash.
        // The last has bits set in both 32-bit halves, so a lookup that dropped the upper half
        // would mistake it for 1.
        HGDIOBJ object = reinterpret_cast<HGDIOBJ>(garbage);
        EXPECT_FALSE(DeleteObject(object)) << garbage;
        EXPECT_EQ(SelectObject(newDC, object), nullptr) << garbage;
        EXPECT_FALSE(DeleteDC(reinterpret_cast<HDC>(garbage))) << garbage;
    }

    // Three successful deletes show that none of the refused calls above touched the new objects.
    EXPECT_TRUE(DeleteDC(newDC));
    EXPECT_TRUE(DeleteObject(newDib));
    EXPECT_TRUE(DeleteObject(newFont));
}

// Follows one bitmap and one font through two DCs. A bitmap has at most one holder, a font may
// have several, and DeleteObject fails as long as any DC holds the object. Deleting a DC ends its
// hold but does not delete what it held.
TEST_F(GdiTest, objectsInUseStayAlive) {
    HDC first = CreateCompatibleDC(nullptr);
    HDC second = CreateCompatibleDC(nullptr);
    HBITMAP dib = makeDib(2, 2);
    LOGFONTW description;
    HFONT font = CreateFontIndirectW(&description);
    ASSERT_NE(SelectObject(first, dib), nullptr);
    EXPECT_EQ(SelectObject(second, dib), nullptr) << "a bitmap sits in one DC at a time";
    EXPECT_EQ(SelectObject(first, dib), dib) << "selecting it again where it is changes nothing";
    EXPECT_NE(SelectObject(first, font), nullptr);
    EXPECT_NE(SelectObject(second, font), nullptr) << "fonts are shared";

    // The refused delete must have no effect: the bitmap stays selected, and the next lines still
    // find a surface in the first DC.
    EXPECT_FALSE(DeleteObject(dib)) << "the DC would draw on freed pixels";
    EXPECT_FALSE(DeleteObject(font));
    EXPECT_NE(core::surfaceOfDC(first), nullptr);
    EXPECT_TRUE(DeleteDC(first)) << "deleting a DC lets go of what it held";
    EXPECT_FALSE(DeleteObject(font)) << "still in the second DC";
    // The first DC was deleted without the bitmap being selected out, so this succeeds only if
    // DeleteDC cleared the bitmap's holder.
    EXPECT_NE(SelectObject(second, dib), nullptr) << "free to go into another DC now";
    EXPECT_TRUE(DeleteDC(second));
    EXPECT_TRUE(DeleteObject(dib));
    EXPECT_TRUE(DeleteObject(font));
}

TEST_F(GdiTest, stockObjectsAreSharedAndNeverDeleted) {
    struct Case {
        int index;
        bool exists;
    } cases[] = {
        {WHITE_BRUSH, true}, {LTGRAY_BRUSH, true}, {GRAY_BRUSH, true},       {DKGRAY_BRUSH, true},
        {BLACK_BRUSH, true}, {NULL_BRUSH, true},   {WHITE_PEN, true},        {BLACK_PEN, true},
        {NULL_PEN, true},    {SYSTEM_FONT, true},  {DEFAULT_GUI_FONT, true}, {9, false},
        {-1, false},         {1000, false},
    };
    for (const Case& c : cases) {
        HGDIOBJ object = GetStockObject(c.index);
        EXPECT_EQ(object != nullptr, c.exists) << c.index;
        if (!object) continue;
        EXPECT_EQ(GetStockObject(c.index), object) << c.index;
        // Deleting a stock object answers TRUE but does nothing, so code that deletes whatever it
        // was handed needs no special case. The next call must return the same handle as before.
        EXPECT_TRUE(DeleteObject(object)) << c.index;
        EXPECT_EQ(GetStockObject(c.index), object) << "still there: " << c.index;
    }
    LOGFONTW system;
    ASSERT_EQ(GetObjectW(GetStockObject(SYSTEM_FONT), sizeof system, &system), int(sizeof system));
    EXPECT_EQ(faceOf(system), u"System");
    EXPECT_EQ(system.lfHeight, -16);
}

TEST_F(GdiTest, createDIBSectionTakesOnlyTopDown32Bit) {
    struct Case {
        const char* name;
        BITMAPINFO info;
        UINT usage;
        bool made;
    };
    // 12 is less than the 40 bytes of BITMAPINFOHEADER, so the fields after it can't be relied on
    // and the call must refuse.
    BITMAPINFO shortHeader = dibInfo(4, -4);
    shortHeader.bmiHeader.biSize = 12;
    BITMAPINFO planes = dibInfo(4, -4);
    planes.bmiHeader.biPlanes = 2;
    BITMAPINFO packed = dibInfo(4, -4);
    packed.bmiHeader.biCompression = BI_RLE8;
    // One row is accepted and the others each break one condition. INT32_MIN needs its own row
    // because its positive value does not fit in 32 bits. 30000 x 30000 at 4 bytes a pixel is
    // 3,600,000,000 bytes, more than a signed 32-bit size can hold.
    const Case cases[] = {
        {"top-down 32-bit", dibInfo(4, -3), DIB_RGB_COLORS, true},
        {"bottom-up", dibInfo(4, 3), DIB_RGB_COLORS, false},
        {"24-bit", dibInfo(4, -3, 24), DIB_RGB_COLORS, false},
        {"zero width", dibInfo(0, -3), DIB_RGB_COLORS, false},
        {"negative width", dibInfo(-4, -3), DIB_RGB_COLORS, false},
        {"zero height", dibInfo(4, 0), DIB_RGB_COLORS, false},
        {"most negative height", dibInfo(4, INT32_MIN), DIB_RGB_COLORS, false},
        {"30000 x 30000", dibInfo(30000, -30000), DIB_RGB_COLORS, false},
        {"short header", shortHeader, DIB_RGB_COLORS, false},
        {"two planes", planes, DIB_RGB_COLORS, false},
        {"compressed", packed, DIB_RGB_COLORS, false},
        {"palette usage", dibInfo(4, -3), 1, false},
    };
    for (const Case& c : cases) {
        // Starts as a non-null value, so the check after the call can tell a pointer cleared on
        // failure from one that was never written.
        void* bits = reinterpret_cast<void*>(1);
        HBITMAP dib = CreateDIBSection(nullptr, &c.info, c.usage, &bits, nullptr, 0);
        EXPECT_EQ(dib != nullptr, c.made) << c.name;
        EXPECT_EQ(bits != nullptr, c.made) << c.name << ": bits are cleared on failure";
        if (!dib) continue;
        BITMAP record;
        ASSERT_EQ(GetObjectW(dib, sizeof record, &record), int(sizeof record));
        EXPECT_EQ(record.bmWidth, c.info.bmiHeader.biWidth);
        // The record reports a positive height even though the section was made with a negative
        // one: -3 in the header reads back as 3. Rows of 32-bit pixels need no padding, so a width
        // of 4 gives 16 bytes a row.
        EXPECT_EQ(record.bmHeight, -c.info.bmiHeader.biHeight);
        EXPECT_EQ(record.bmWidthBytes, 4 * record.bmWidth);
        EXPECT_EQ(record.bmBitsPixel, 32);
        EXPECT_EQ(record.bmBits, bits);
        EXPECT_TRUE(DeleteObject(dib));
    }
    EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
    // This header is acceptable by itself, so the refusal comes from the section handle: pixels
    // can't be placed in a caller's file mapping.
    BITMAPINFO info = dibInfo(2, -2);
    int section = 0;
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, nullptr, &section, 0), nullptr);
}

TEST_F(GdiTest, drawingThroughTheDCLandsInTheDIBBits) {
    void* bits = nullptr;
    HBITMAP dib = makeDib(4, 3, &bits);
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_TRUE(dib && dc && bits);
    SelectObject(dc, dib);
    core::Surface* surface = core::surfaceOfDC(dc);
    ASSERT_NE(surface, nullptr);
    // Right and bottom are exclusive, so the box covers x 1 and 2 on row 1. cairo_paint fills the
    // whole clip and the test sets none, so beginDraw has to limit the drawing to the box.
    const RECT box{1, 1, 3, 2};
    cairo_t* cr = core::beginDraw(surface, &box);
    ASSERT_NE(cr, nullptr);
    cairo_set_source_rgb(cr, 0, 1, 0);
    cairo_paint(cr);
    core::endDraw(surface, cr);
    const auto* pixels = static_cast<const uint32_t*>(bits);
    const std::vector<uint32_t> seen(pixels, pixels + 12);
    // Opaque green as cairo stores ARGB32: alpha in the top byte, then red, green and blue. In
    // rows of 4 pixels the box starts at 1 * 4 + 1, so elements 5 and 6 change and the other ten
    // stay 0.
    const uint32_t g = 0xFF00FF00u;
    EXPECT_EQ(seen, (std::vector<uint32_t>{0, 0, 0, 0, 0, g, g, 0, 0, 0, 0, 0}));
    DeleteDC(dc);
    DeleteObject(dib);
}

TEST_F(GdiTest, screenDCMeasuresWithoutPixels) {
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(core::surfaceOfDC(screen), nullptr);
    EXPECT_EQ(core::windowOfDC(screen), 0u);
    HBITMAP dib = makeDib(2, 2);
    EXPECT_EQ(SelectObject(screen, dib), nullptr) << "the screen takes no bitmap";
    EXPECT_FALSE(DeleteDC(screen)) << "the screen DC goes back with ReleaseDC";

    LOGFONTW font;
    ASSERT_TRUE(core::fontOfDC(screen, &font));
    // The negative lfHeight is turned into the positive size that FontSpec takes. Text can be
    // measured through the font alone, with no surface behind the DC.
    core::FontSpec spec{font.lfFaceName, -double(font.lfHeight), 0};
    EXPECT_GT(core::FontCore::instance().measure(spec, u"Marrick", 7), 0);

    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    // The first release ended the handle, so the second finds nothing and answers 0 instead of
    // releasing someone else's DC.
    EXPECT_EQ(ReleaseDC(nullptr, screen), 0) << "released twice";
    DeleteObject(dib);

    HDC memory = CreateCompatibleDC(nullptr);
    // The refusal leaves the memory DC alive, which is why DeleteDC still follows.
    EXPECT_EQ(ReleaseDC(nullptr, memory), 0) << "memory DCs go with DeleteDC";
    DeleteDC(memory);
    EXPECT_EQ(GetDC(toHWND(12345)), nullptr) << "no such window";
}

TEST_F(GdiTest, getObjectAnswersSizesAndRefusesShortBuffers) {
    LOGFONTW description;
    description.lfHeight = -13;
    description.lfWeight = FW_BOLD;
    // Fills all LF_FACESIZE characters, leaving no terminator. The core must end the name itself
    // when it stores the record, or later readers would run past the array.
    for (int i = 0; i < LF_FACESIZE; ++i) description.lfFaceName[i] = u'x'; // no end inside the record
    HFONT font = CreateFontIndirectW(&description);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(GetObjectW(font, 0, nullptr), int(sizeof(LOGFONTW)));
    LOGFONTW out;
    // One byte too few answers 0 and not a partial record. A null buffer, as above, asks for the
    // size needed.
    EXPECT_EQ(GetObjectW(font, sizeof out - 1, &out), 0);
    ASSERT_EQ(GetObjectW(font, sizeof out, &out), int(sizeof out));
    EXPECT_EQ(out.lfHeight, -13);
    EXPECT_EQ(out.lfWeight, FW_BOLD);
    EXPECT_EQ(out.lfFaceName[LF_FACESIZE - 1], 0) << "the name ends inside the record";
    EXPECT_EQ(CreateFontIndirectW(nullptr), nullptr);
    EXPECT_EQ(GetObjectW(GetStockObject(BLACK_PEN), 64, &out), 0) << "pens have no record here";
    EXPECT_EQ(GetObjectW(nullptr, sizeof out, &out), 0);
    DeleteObject(font);
}

TEST_F(GdiTest, systemMetricsComeFromTheSeam) {
    struct Case {
        int index;
        int value;
    } cases[] = {{SM_CXHSCROLL, 17}, {SM_CXVSCROLL, 17}, {SM_CYHSCROLL, 17}, {SM_CXBORDER, 1}};
    for (const Case& c : cases) EXPECT_EQ(GetSystemMetrics(c.index), c.value) << c.index;
}

// Colours are 0x00BBGGRR, with red in the lowest byte: 0xD77800 is blue 0xD7, green 0x78, red 0.
// An index outside the table gives 0, which is also the black of COLOR_WINDOWTEXT, so 0 does not
// by itself signal an error.
TEST_F(GdiTest, systemColoursAreAFixedTable) {
    struct Case {
        int index;
        DWORD colour;
    } cases[] = {
        {COLOR_WINDOW, 0xFFFFFF},
        {COLOR_WINDOWTEXT, 0x000000},
        {COLOR_BTNFACE, 0xF0F0F0},
        {COLOR_HIGHLIGHT, 0xD77800},
        {COLOR_GRAYTEXT, 0x6D6D6D},
        {COLOR_INFOBK, 0xE1FFFF},
        {COLOR_MENUBAR, 0xF0F0F0},
        {-1, 0},
        {31, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(GetSysColor(c.index), c.colour) << c.index;
}

TEST_F(GdiTest, recordsEveryCallWhileRecording) {
    // Made before recording starts, so its creation is absent from the expected list. The handle
    // names are asked for while recording is on and must add no entry either.
    HDC dc = CreateCompatibleDC(nullptr);
    core::setCallRecording(true);
    const std::string name = core::handleName(dc);
    ASSERT_EQ(name.rfind("dc", 0), 0u) << name;
    GetSystemMetrics(SM_CXHSCROLL);
    GetStockObject(SYSTEM_FONT);
    BITMAPINFO info = dibInfo(5, -7);
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const std::string dibName = core::handleName(dib);
    SelectObject(dc, dib);
    GetSysColor(COLOR_WINDOW);
    core::setCallRecording(false);
    GetSystemMetrics(SM_CXBORDER); // not recorded
    // Entries appear in call order with constants as numbers: SM_CXHSCROLL is 21, SYSTEM_FONT is
    // 13 and COLOR_WINDOW is 5. Handles appear by name, so the text does not depend on the raw
    // handle values.
    EXPECT_EQ(core::recordedCalls(),
              (std::vector<std::string>{"GetSystemMetrics(21)", "GetStockObject(13)",
                                        "CreateDIBSection(" + name + ",5,-7,32,0)",
                                        "SelectObject(" + name + "," + dibName + ")", "GetSysColor(5)"}));
    DeleteDC(dc);
    DeleteObject(dib);
}

TEST_F(GdiTest, contextDCDrawsOnTheContextsImage) {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10, 8);
    cairo_surface_set_device_offset(image, 1, 0);
    cairo_t* cr = cairo_create(image);
    cairo_translate(cr, 3, 4);
    HDC dc = core::createDCForContext(cr);
    ASSERT_NE(dc, nullptr);
    // The origin adds the context's translation to the surface's device offset: x is 3 + 1 and y
    // is 4 + 0.
    const POINT origin = core::originOfDC(dc);
    EXPECT_EQ(origin.x, 4) << "the translation and the device offset";
    EXPECT_EQ(origin.y, 4);
    core::Surface* surface = core::surfaceOfDC(dc);
    ASSERT_NE(surface, nullptr);
    // The same address means that the DC draws straight on the context's image and not on a copy.
    EXPECT_EQ(core::surfacePixels(surface), cairo_image_surface_get_data(image));
    EXPECT_EQ(core::surfaceWidth(surface), 10);
    // Selecting the system font answers the system font, which shows that it was already in the
    // new DC.
    EXPECT_EQ(SelectObject(dc, GetStockObject(SYSTEM_FONT)), GetStockObject(SYSTEM_FONT));
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS) << "the context is left alone";
    cairo_destroy(cr);
    cairo_surface_destroy(image);

    struct Case {
        const char* name;
        cairo_surface_t* target;
    } refused[] = {
        {"no pixels to address", cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr)},
        {"an alpha mask", cairo_image_surface_create(CAIRO_FORMAT_A8, 4, 4)},
    };
    for (const Case& c : refused) {
        cairo_t* context = cairo_create(c.target);
        EXPECT_EQ(core::createDCForContext(context), nullptr) << c.name;
        // A refused context still belongs to the test, so both the context and its target are let
        // go here.
        cairo_destroy(context);
        cairo_surface_destroy(c.target);
    }
    EXPECT_EQ(core::createDCForContext(nullptr), nullptr);
}

TEST_F(GdiTest, surfaceDCHoldsItsSurface) {
    core::Surface* surface = core::createMemorySurface(4, 4);
    ASSERT_NE(surface, nullptr);
    HDC dc = core::createDCForSurface(surface, {2, 1});
    ASSERT_NE(dc, nullptr);
    // From here the DC's reference is the only one. If createDCForSurface had not taken its own,
    // the reads below would touch a freed surface.
    core::release(surface); // the DC keeps its own reference
    EXPECT_EQ(core::surfaceOfDC(dc), surface);
    EXPECT_EQ(core::surfaceWidth(core::surfaceOfDC(dc)), 4);
    EXPECT_EQ(core::originOfDC(dc).x, 2);
    EXPECT_EQ(core::originOfDC(dc).y, 1);
    HBITMAP dib = makeDib(2, 2);
    EXPECT_EQ(SelectObject(dc, dib), nullptr) << "its pixels are the surface's";
    EXPECT_EQ(ReleaseDC(nullptr, dc), 0);
    EXPECT_TRUE(DeleteDC(dc));
    DeleteObject(dib);
    EXPECT_EQ(core::createDCForSurface(nullptr, {}), nullptr);
}
