// The drawing calls of the GDI-shaped stand-in: pens and brushes, lines and fills, blits and
// alpha blends, text with its metrics and the font list, clip regions and world transforms.
// Our own declarations with the Win32 names and values; DCs, objects and fonts are the core's
// (draw/core/gdi.h, which also has CreateFontIndirectW), and every call draws through the
// core's surfaces, so it works the same on a memory DC and on a window DC (whose drawn box
// is presented when the DC is released).
//
// How pixels come out:
// - Colour bytes only: every call but the blits makes a coverage and blends its colour into
//   the blue, green and red bytes; the alpha bytes of a 32-bit bitmap stay as they were.
//   BitBlt and StretchBlt copy all four bytes; AlphaBlend composites OVER (alpha included).
// - Solid pens of at most 1 pixel step through the line with integer arithmetic and leave out
//   the last point of a Polyline; other pens (dashed, styled, wider) stroke through a mask
//   without antialiasing with the points at pixel centres. FillRect fills [left, right) x
//   [top, bottom).
// - The world transform (GM_ADVANCED) moves by whole pixels exactly; any other transform goes
//   through the mask path. The clip region is a rectangle in device coordinates.
// - Text draws with the core's FontCore: DrawTextW places it with integer arithmetic from the
//   font's GetTextMetricsW and GetTextExtentPoint32W numbers.
// - A blit whose source is the screen DC (GetDC(null)) reads the screen.
//
// Every call appends a line to the call recorder while it is on. UI thread only.
#pragma once

#include "sequencer/win/draw/core/gdi.h"
#include "sequencer/win/draw/core/win32types.h"

namespace win32 {

using ULONG_PTR = uintptr_t;
using LPARAM = intptr_t;

// Pens.
struct LOGPEN {
    UINT lopnStyle = 0;
    POINT lopnWidth; // x is the width; 0 is one pixel
    COLORREF lopnColor = 0;
};

struct LOGBRUSH {
    UINT lbStyle = 0;
    COLORREF lbColor = 0;
    ULONG_PTR lbHatch = 0;
};

enum : DWORD {
    PS_SOLID = 0,
    PS_DASH = 1,
    PS_DOT = 2,
    PS_DASHDOT = 3,
    PS_DASHDOTDOT = 4,
    PS_NULL = 5,
    PS_INSIDEFRAME = 6,
    PS_USERSTYLE = 7,
    PS_STYLE_MASK = 0x0000000F,
    PS_ENDCAP_ROUND = 0x00000000,
    PS_ENDCAP_SQUARE = 0x00000100,
    PS_ENDCAP_FLAT = 0x00000200,
    PS_ENDCAP_MASK = 0x00000F00,
    PS_JOIN_ROUND = 0x00000000,
    PS_JOIN_BEVEL = 0x00001000,
    PS_JOIN_MITER = 0x00002000,
    PS_JOIN_MASK = 0x0000F000,
    PS_COSMETIC = 0x00000000,
    PS_GEOMETRIC = 0x00010000,
    PS_TYPE_MASK = 0x000F0000,
};

// Brush styles (LOGBRUSH.lbStyle): pens and brushes here are solid.
enum : UINT { BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = 1 };

// Raster operations: blits copy.
enum : DWORD { SRCCOPY = 0x00CC0020 };

// Stretch modes.
enum : int { BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4 };

// AlphaBlend.
struct BLENDFUNCTION {
    BYTE BlendOp = 0;
    BYTE BlendFlags = 0;
    BYTE SourceConstantAlpha = 0;
    BYTE AlphaFormat = 0;
};
enum : BYTE { AC_SRC_OVER = 0x00, AC_SRC_ALPHA = 0x01 };

// DrawTextW formats.
enum : UINT {
    DT_TOP = 0x00000000,
    DT_LEFT = 0x00000000,
    DT_CENTER = 0x00000001,
    DT_RIGHT = 0x00000002,
    DT_VCENTER = 0x00000004,
    DT_BOTTOM = 0x00000008,
    DT_SINGLELINE = 0x00000020,
    DT_NOCLIP = 0x00000100,
    DT_NOPREFIX = 0x00000800,
};

// Background modes.
enum : int { TRANSPARENT = 1, OPAQUE = 2 };
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Region results of SelectClipRgn.
enum : int { RGN_ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };

// Graphics and mapping modes.
enum : int { GM_COMPATIBLE = 1, GM_ADVANCED = 2 };
enum : int { MM_TEXT = 1 };

// A world transform: x' = x * eM11 + y * eM21 + eDx, y' = x * eM12 + y * eM22 + eDy.
struct XFORM {
    float eM11 = 1;
    float eM12 = 0;
    float eM21 = 0;
    float eM22 = 1;
    float eDx = 0;
    float eDy = 0;
};

// Font enumeration: the callback gets each family's LOGFONTW and TEXTMETRICW, the font type
// and the caller's value; answering 0 stops the enumeration.
enum : DWORD { RASTER_FONTTYPE = 0x0001, DEVICE_FONTTYPE = 0x0002, TRUETYPE_FONTTYPE = 0x0004 };
enum : BYTE { ANSI_CHARSET = 0 };
using FONTENUMPROCW = int (*)(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD fontType, LPARAM value);

// AddFontResourceExW.
enum : DWORD { FR_PRIVATE = 0x10, FR_NOT_ENUM = 0x20 };

// Pens and brushes. A pen's width 0 or 1 draws one pixel; CreatePenIndirect takes PS_SOLID,
// PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL and PS_INSIDEFRAME (drawn as solid).
// ExtCreatePen takes cosmetic (width 1) and geometric pens with a solid brush, end cap and
// join, and PS_USERSTYLE with 1 to 16 dash lengths in pixels (on, off, on, ...); widths up to
// 1,000,000. Wide pens of CreatePenIndirect have round ends and joins.
HPEN CreatePenIndirect(const LOGPEN* pen);
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles);
HBRUSH CreateSolidBrush(COLORREF colour);

// Lines with the selected pen; each polyline needs at least 2 points.
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL PolyPolyline(HDC dc, const POINT* points, const DWORD* counts, DWORD polylines);
// Fills the rectangle with the brush (not the selected one); a brush value from 1 to
// COLOR_MENUBAR + 1 is a system colour index + 1.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);

// Blits (SRCCOPY only). The source is a memory, window or screen DC; source pixels outside the
// source surface leave the destination as it was.
BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop);
// Scales the source rectangle onto the destination rectangle: HALFTONE filters bilinearly, the
// other modes take the nearest pixel. Negative sizes mirror.
BOOL StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop);
// Answers the previous mode, 0 on failure.
int SetStretchBltMode(HDC dc, int mode);
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* previous);
// Composites the source OVER the destination with the constant alpha; with AC_SRC_ALPHA the
// source's own (premultiplied) alpha counts, without it the source is opaque. Scales as
// StretchBlt does; sizes must be positive.
BOOL AlphaBlend(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, BLENDFUNCTION blend);

// Text: one line of text (count -1: up to the terminating 0) in the DC's font and text colour,
// placed in the rectangle as the format says: x = left, right - cx or (left + right - cx) / 2;
// y = top, bottom - tmHeight or (top + bottom - tmHeight) / 2; baseline at y + tmAscent. In
// OPAQUE mode (the default) the text's cell (cx x tmHeight) is painted white first. Without
// DT_NOPREFIX, "&&" shows one '&' and a single '&' is left out; without DT_NOCLIP the text is
// clipped to the rectangle. Answers the text height (DT_VCENTER, DT_BOTTOM: the offset from
// the rectangle's top to the text's bottom), 0 on failure.
int DrawTextW(HDC dc, const WCHAR* text, int count, RECT* rect, UINT format);
// Answer the previous value; CLR_INVALID and 0 on failure.
COLORREF SetTextColor(HDC dc, COLORREF colour);
int SetBkMode(HDC dc, int mode);

// Clip regions: rectangles in device coordinates. SelectClipRgn copies the region (null: no
// clip) and answers its kind, RGN_ERROR on failure.
HRGN CreateRectRgn(int left, int top, int right, int bottom);
int SelectClipRgn(HDC dc, HRGN region);
// Modes and the world transform: SetGraphicsMode answers the previous mode (0 on failure;
// GM_COMPATIBLE only with an identity transform), SetWorldTransform needs GM_ADVANCED,
// SetMapMode takes MM_TEXT only and answers the previous mode.
int SetGraphicsMode(HDC dc, int mode);
BOOL SetWorldTransform(HDC dc, const XFORM* transform);
int SetMapMode(HDC dc, int mode);

// Fonts (CreateFontIndirectW is the core's). Metrics of the DC's font: tmAscent and tmDescent
// are the face's win ascent and descent scaled to the em and rounded up, tmHeight their sum,
// tmExternalLeading the line gap alike. The screen DC measures too.
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
// cx: the text's advance width in whole pixels; cy: tmHeight.
BOOL GetTextExtentPoint32W(HDC dc, const WCHAR* text, int count, SIZE* size);
// Calls back once per family, the Windows names first; an empty lfFaceName lists every
// family, a name only that family. Answers the last callback result (0 when none was made).
int EnumFontFamiliesExW(HDC dc, const LOGFONTW* font, FONTENUMPROCW callback, LPARAM value, DWORD flags);
// Adds a font file for this process only (FR_PRIVATE must be given); answers the number of
// families it brings, 0 on failure. reserved must be null.
int AddFontResourceExW(const WCHAR* path, DWORD flags, void* reserved);

} // namespace win32
