// The GDI-shaped calls of the drawing stand-in: device contexts, drawing objects, the screen's
// metrics and colours. Our own declarations with the Win32 names and values; calls outside this
// list are not offered. Every handle (DCs and drawing objects) lives in one handle table; an
// unknown or stale handle makes a call fail. A new DC's font is "System" at 16 px em; GetDC(null)
// is the screen DC, which measures but has no pixels. Every call is recorded while the call
// recorder is on. UI thread only.
#pragma once

#include "sequencer/win/draw/core/win32types.h"

typedef struct _cairo cairo_t;

namespace win32 {

namespace core {
class Surface;
}

HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int index);
// Top-down rows when the header's height is negative; 32 bits per pixel only. bits receives the
// pixels (zeroed); section and offset must be null and 0.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, void* section,
                         DWORD offset);
int GetSystemMetrics(int index);
DWORD GetSysColor(int index);
// The record of a bitmap (BITMAP) or a font (LOGFONTW); answers the bytes written, 0 on failure.
int GetObjectW(HGDIOBJ object, int size, void* out);
HFONT CreateFontIndirectW(const LOGFONTW* description);

namespace core {

// What the other stand-ins need of a DC: the surface it draws on (the selected bitmap's, or the
// window's; null for the screen DC and a memory DC without bitmap, borrowed), its origin in that
// surface, its window (0 for none) and its current font.
Surface* surfaceOfDC(HDC dc);
POINT originOfDC(HDC dc);
uint32_t windowOfDC(HDC dc);
bool fontOfDC(HDC dc, LOGFONTW* out);
// A bitmap handle's surface (borrowed), null for anything else.
Surface* surfaceOfBitmap(HBITMAP bitmap);
// A DC that draws on the target surface of a Cairo context (overlay offscreen images); deleted
// with DeleteDC, which leaves the context alone.
HDC createDCForContext(cairo_t* context);
// Tells the window DC's rectangle drawn so far, presented when the DC is released.
void addDrawnArea(HDC dc, const RECT& area);

} // namespace core
} // namespace win32
