// The GDI-shaped calls of the drawing stand-in: device contexts, drawing objects, the screen's
// metrics and colours. Our own declarations with the Win32 names and values; calls outside this
// list are not offered. Every handle (DCs and drawing objects: bitmaps, fonts, pens, brushes,
// regions) lives in one handle table; an unknown or stale handle (one deleted or released
// before) makes a call fail, never touches another object.
//
// - GetDC(hwnd) draws on the window's back buffer; ReleaseDC shows what was drawn through it
//   (addDrawnArea) with plat::presentWindowArea. GetDC(null) is the screen DC: it measures text
//   but has no pixels and takes no bitmap.
// - CreateCompatibleDC makes a memory DC holding the stock 1x1 bitmap and the "System" font at
//   16 px em; SelectObject answers the object it replaces (null on failure). A bitmap is
//   selected into one memory DC at a time. DeleteDC puts the stock objects back and leaves the
//   selected ones alive.
// - DeleteObject fails (FALSE, object kept) while the object is selected into a DC; stock
//   objects are never deleted (TRUE, nothing happens).
// - GetSystemMetrics answers the seam's plat::metric. GetSysColor answers a fixed table of ours
//   (the classic light Windows colours), never the desktop's, so schemes and reference images
//   stay stable; an index outside the table answers 0.
//
// Every call appends a line to the call recorder while it is on. UI thread only.
#pragma once

#include "sequencer/win/draw/core/win32types.h"

#include <cstddef>
#include <string>

typedef struct _cairo cairo_t;

namespace win32 {

namespace core {
class Surface;
struct DCDrawState;
struct PenRecord;
} // namespace core

HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int index);
// 32 bits per pixel, BI_RGB, one plane, rows top-down (a negative height) only; anything else,
// and sizes a memory surface refuses, give null. bits receives the premultiplied BGRA pixels
// (zeroed, stride 4 x width); section and offset must be null and 0. The dc is not used.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, void* section,
                         DWORD offset);
int GetSystemMetrics(int index);
DWORD GetSysColor(int index);
// The record of a bitmap (BITMAP) or a font (LOGFONTW); answers the bytes written, 0 on failure
// (unknown handle, no record for its kind, size too small). With out null it answers the size.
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
// True for the screen DC (GetDC(null)).
bool isScreenDC(HDC dc);
// The drawing state the drawing calls keep for a DC (borrowed, valid while the DC lives and no
// handle is made); null for an unknown DC.
DCDrawState* drawStateOfDC(HDC dc);
// The DC's clip rectangle in DC coordinates; false when it has none (or the DC is unknown).
bool clipOfDC(HDC dc, RECT* out);
// Drawing objects of the drawing calls: a pen from its record, a solid brush, a rectangle
// region. A pen's record (stock pens too), a brush's colour (none: the null brush), a region's
// rectangle; false for another handle.
HGDIOBJ createPenObject(const PenRecord& pen);
HGDIOBJ createBrushObject(COLORREF colour);
HGDIOBJ createRegionObject(const RECT& rect);
bool penRecordOf(HGDIOBJ pen, PenRecord* out);
bool brushColourOf(HGDIOBJ brush, COLORREF* colour, bool* none);
bool regionRectOf(HGDIOBJ region, RECT* out);
// The pen selected into a DC.
HGDIOBJ penOfDC(HDC dc);
// A bitmap handle's surface (borrowed), null for anything else.
Surface* surfaceOfBitmap(HBITMAP bitmap);
// A DC that draws on the target surface of a Cairo context (overlay offscreen images); deleted
// with DeleteDC, which leaves the context alone.
HDC createDCForContext(cairo_t* context);
// A DC that draws on a surface (a GDI+ graphics handing out its pixels), with the surface's
// point that is the DC's (0, 0); it keeps a reference to the surface and goes with DeleteDC.
// Null for a null surface.
HDC createDCForSurface(Surface* surface, POINT origin);
// Tells the window DC's rectangle drawn so far (DC coordinates), presented when the DC is
// released. Nothing for other DCs.
void addDrawnArea(HDC dc, const RECT& area);
// The handle as the call recorder writes it ("dc3", "bitmap7"; "0" for null).
std::string handleName(const void* handle);
// The handles alive (stock objects left out), for tests that look for leaks.
size_t liveHandleCount();

} // namespace core
} // namespace win32
