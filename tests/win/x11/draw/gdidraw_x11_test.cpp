// The GDI-shaped drawing calls on a real X server: the same calls drawn through a window DC and
// through a memory DC give the same colour pixels (read back from the window with XGetImage
// after the window DC is released), and a blit from the screen DC reads what the screen shows.
#include "sequencer/win/draw/core/gdi.h"
#include "sequencer/win/draw/gdi/gdidraw.h"
#include "tests/support/testfonts.h"
#include "tests/win/draw/gdi/gditesting.h"

#include "tests/win/x11/x11fixture.h"
#include "tests/win/x11/x11readback.h"

#include "sequencer/win/plat/window.h"

#include <X11/Xutil.h>

#include <cstring>
#include <vector>

namespace {

// The comma expression calls useTestFonts while the file's globals are initialised, so the fonts
// are chosen before a test draws text.
const bool kTestFonts = (useTestFonts(), true);

constexpr int kGdiDrawWidth = 80;
constexpr int kGdiDrawHeight = 60;

class GdiDrawX11Test : public seamtest::X11Test {
protected:
    void SetUp() override {
        seamtest::X11Test::SetUp();
        // A skip in the base SetUp only returns from that function, so it is checked again here.
        // hwnd then stays 0, which TearDown tests for.
        if (IsSkipped()) return;
        hwnd = makeWindow({100, 100, 100 + kGdiDrawWidth, 100 + kGdiDrawHeight});
        // The server clears a window to its background when it maps it, which would wipe anything
        // drawn earlier.
        waitUntilShown(hwnd);
    }
    void TearDown() override {
        if (hwnd) plat::destroyWindow(hwnd);
        seamtest::X11Test::TearDown();
    }

    // The window's pixels as the server shows them, 0xRRGGBB, rows top-down.
    std::vector<uint32_t> windowPixels() {
        return seamtest::readPixels(tester, hwnd, 0, 0, kGdiDrawWidth, kGdiDrawHeight);
    }

    // Where the window's client (0, 0) is on the screen.
    win32::POINT screenOrigin() {
        Window child;
        int x = 0, y = 0;
        // Asks the server instead of assuming (100, 100), since a window manager may place or
        // frame the window differently. The call needs somewhere to put child even though it is
        // not used.
        XTranslateCoordinates(tester, hwnd, DefaultRootWindow(tester), 0, 0, &x, &y, &child);
        return win32::POINT{x, y};
    }

    plat::HWnd hwnd = 0;
};

// The colour bytes of a memory DC as 0xRRGGBB.
std::vector<uint32_t> colourPixels(const gditesting::MemoryDC& dc) {
    // Rows run top-down as in windowPixels, so equal indexes mean the same pixel: (3, 4) is 4 * 80
    // + 3 = 323. The alpha byte is masked off because the window's pixels come without one.
    std::vector<uint32_t> pixels;
    for (int y = 0; y < dc.height; ++y)
        for (int x = 0; x < dc.width; ++x) pixels.push_back(dc.argb(x, y) & 0xFFFFFF);
    return pixels;
}

// One scene of every kind of call; the objects it makes go again before it returns.
void gdiDrawDrawScene(win32::HDC dc) {
    win32::HBRUSH white = win32::CreateSolidBrush(0xFFFFFF);
    const win32::RECT all{0, 0, kGdiDrawWidth, kGdiDrawHeight};
    FillRect(dc, &all, white);
    win32::DeleteObject(white);

    win32::HBRUSH green = win32::CreateSolidBrush(0x00A000);
    // Right and bottom are exclusive: x 3 to 29 and y 4 to 19 are filled.
    const win32::RECT span{3, 4, 30, 20};
    FillRect(dc, &span, green);
    win32::DeleteObject(green);

    win32::LOGPEN solid;
    // Red sits in the low byte of a GDI colour, so 0x0000FF is red and the 0xFF0000 of the dashed
    // pen below is blue.
    solid.lopnColor = 0x0000FF;
    win32::HPEN red = CreatePenIndirect(&solid);
    win32::HGDIOBJ previousPen = SelectObject(dc, red);
    // The fifth point closes the rectangle at its start; the sixth adds a slanted line to (78,
    // 40).
    const win32::POINT ring[] = {{40, 2}, {70, 2}, {70, 25}, {40, 25}, {40, 2}, {78, 40}};
    Polyline(dc, ring, 6);
    win32::LOGBRUSH blue{win32::BS_SOLID, 0xFF0000, 0};
    // Four units drawn, two left out: from x = 2 the dashes cover 2 to 5, then 8 to 11. Flat caps
    // keep them from growing into the gaps.
    const win32::DWORD dashes[] = {4, 2};
    win32::HPEN dashed =
        ExtCreatePen(win32::PS_GEOMETRIC | win32::PS_USERSTYLE | win32::PS_ENDCAP_FLAT, 1, &blue, 2, dashes);
    SelectObject(dc, dashed);
    const win32::POINT line[] = {{2, 56}, {77, 56}};
    Polyline(dc, line, 2);
    // The first pen goes back in before the deletes, as a GDI object must not be deleted while
    // selected.
    SelectObject(dc, previousPen);
    win32::DeleteObject(red);
    win32::DeleteObject(dashed);

    // A bitmap blitted, stretched and blended.
    gditesting::MemoryDC source(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Red grows with x and green with y, so a swapped or shifted copy shows: (3, 2) is
            // 0xFFB47840. The largest value, 180, still fits its byte.
            const uint32_t value = 0xFF000000u | uint32_t(x * 60) << 16 | uint32_t(y * 60) << 8 | 0x40;
            std::memcpy(source.pixel(x, y), &value, 4);
        }
    BitBlt(dc, 2, 30, 4, 4, source.dc, 0, 0, win32::SRCCOPY);
    SetStretchBltMode(dc, win32::HALFTONE);
    // HALFTONE stretching expects the brush origin to be set after the mode is chosen.
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchBlt(dc, 10, 30, 12, 9, source.dc, 0, 0, 4, 4, win32::SRCCOPY);
    // The constant 128 mixes source and background about half and half; with the last field 0 the
    // source's own alpha bytes play no part.
    AlphaBlend(dc, 24, 30, 8, 8, source.dc, 0, 0, 4, 4, win32::BLENDFUNCTION{win32::AC_SRC_OVER, 0, 128, 0});

    // Text, clipped and moved.
    win32::HRGN clip = win32::CreateRectRgn(0, 0, 76, 52);
    SelectClipRgn(dc, clip);
    // SelectClipRgn works with a copy of the region, so the handle can go at once.
    win32::DeleteObject(clip);
    // SetWorldTransform fails unless the DC is in advanced mode.
    SetGraphicsMode(dc, win32::GM_ADVANCED);
    win32::XFORM by;
    by.eDx = 2;
    by.eDy = 1;
    SetWorldTransform(dc, &by);
    win32::LOGFONTW description;
    description.lfHeight = -14;
    const char16_t face[] = u"Arial";
    // Copies the five letters but not the closing zero, so it relies on lfFaceName starting out
    // zeroed.
    for (int i = 0; face[i]; ++i) description.lfFaceName[i] = face[i];
    win32::HFONT font = CreateFontIndirectW(&description);
    win32::HGDIOBJ previousFont = SelectObject(dc, font);
    SetTextColor(dc, 0x800000);
    SetBkMode(dc, win32::TRANSPARENT);
    // Moved by (2, 1) the box reaches to (82, 53), past the clip at (76, 52), which stays in
    // device units. DT_NOCLIP turns off clipping to the box, so the region alone cuts the
    // right-aligned text.
    win32::RECT box{34, 28, 80, 52};
    DrawTextW(dc, u"Mixer", -1, &box,
              win32::DT_SINGLELINE | win32::DT_NOCLIP | win32::DT_NOPREFIX | win32::DT_RIGHT |
                  win32::DT_BOTTOM);
    SelectObject(dc, previousFont);
    win32::DeleteObject(font);
    const win32::XFORM identity;
    SetWorldTransform(dc, &identity);
    SelectClipRgn(dc, nullptr);
}

TEST_F(GdiDrawX11Test, aWindowDCDrawsTheSamePixelsAsAMemoryDC) {
    gditesting::MemoryDC memory(kGdiDrawWidth, kGdiDrawHeight);
    gdiDrawDrawScene(memory.dc);
    win32::HDC dc = win32::GetDC(win32::toHWND(hwnd));
    ASSERT_NE(dc, nullptr);
    gdiDrawDrawScene(dc);
    ASSERT_EQ(win32::ReleaseDC(win32::toHWND(hwnd), dc), 1);
    const std::vector<uint32_t> expected = colourPixels(memory);
    const std::vector<uint32_t> shown = windowPixels();
    ASSERT_EQ(shown.size(), expected.size());
    int differing = 0;
    // differing counts every mismatch, but only the first five are reported, to keep a broken
    // scene from flooding the log.
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i] != expected[i] && differing++ < 5)
            ADD_FAILURE() << "pixel " << i % kGdiDrawWidth << "," << i / kGdiDrawWidth << ": window "
                          << std::hex << shown[i] << ", memory " << expected[i];
    // (3, 4) is the corner of the green box; without this check two equally blank pictures would
    // pass.
    EXPECT_NE(expected[4 * kGdiDrawWidth + 3], 0xFFFFFFu) << "the scene drew something";
}

TEST_F(GdiDrawX11Test, aCopyOntoAWindowShowsTheColourBytesWhateverTheAlphaBytes) {
    gditesting::MemoryDC source(4, 2);
    win32::HBRUSH green = win32::CreateSolidBrush(0x00FF00);
    const win32::RECT all{0, 0, 4, 2};
    FillRect(source.dc, &all, green); // alpha bytes stay 0
    win32::DeleteObject(green);
    ASSERT_EQ(source.argb(0, 0), 0x0000FF00u);
    win32::HDC window = win32::GetDC(win32::toHWND(hwnd));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(BitBlt(window, 10, 10, 4, 2, source.dc, 0, 0, win32::SRCCOPY));
    // Twice the size: the source's 4 by 2 pixels cover x 20 to 27 and y 10 to 13. The checks at
    // (13, 11) and (27, 13) look at the last pixel of each copy.
    ASSERT_TRUE(StretchBlt(window, 20, 10, 8, 4, source.dc, 0, 0, 4, 2, win32::SRCCOPY));
    ASSERT_EQ(win32::ReleaseDC(win32::toHWND(hwnd), window), 1);
    const std::vector<uint32_t> shown = windowPixels();
    ASSERT_EQ(shown.size(), size_t(kGdiDrawWidth * kGdiDrawHeight));
    EXPECT_EQ(shown[10 * kGdiDrawWidth + 10], 0x00FF00u);
    EXPECT_EQ(shown[11 * kGdiDrawWidth + 13], 0x00FF00u);
    EXPECT_EQ(shown[13 * kGdiDrawWidth + 27], 0x00FF00u);
}

TEST_F(GdiDrawX11Test, aBlitFromTheScreenDCReadsTheScreen) {
    win32::HDC window = win32::GetDC(win32::toHWND(hwnd));
    ASSERT_NE(window, nullptr);
    gdiDrawDrawScene(window);
    ASSERT_EQ(win32::ReleaseDC(win32::toHWND(hwnd), window), 1);
    const std::vector<uint32_t> shown = windowPixels();
    ASSERT_EQ(shown.size(), size_t(kGdiDrawWidth * kGdiDrawHeight));

    // The screen DC counts from the root window's corner, so the blit has to start at the window's
    // place on the screen.
    const win32::POINT origin = screenOrigin();
    win32::HDC screen = win32::GetDC(nullptr);
    gditesting::MemoryDC copy(kGdiDrawWidth, kGdiDrawHeight);
    ASSERT_TRUE(
        BitBlt(copy.dc, 0, 0, kGdiDrawWidth, kGdiDrawHeight, screen, origin.x, origin.y, win32::SRCCOPY));
    win32::ReleaseDC(nullptr, screen);
    EXPECT_EQ(colourPixels(copy), shown);
    // Unlike a FillRect in memory, which leaves the alpha bytes at 0, a copy from the screen sets
    // them to 0xFF.
    EXPECT_EQ(copy.argb(0, 0) >> 24, 0xFFu) << "the screen is opaque";
}

} // namespace
