/*
 * Fills a bitmap header and returns what CreateDIBSection makes of it, unchanged.
 */
#include "sequencer/win/draw/core/dibsection.h"

#include "sequencer/win/draw/core/gdi.h"

namespace win32 {

HBITMAP createTopDownDib(HDC dc, LONG width, LONG height, void** bits) {
    BITMAPINFO info;
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height means top-down rows: 20 rows go in as -20.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(dc, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

} // namespace win32
