// The DIB section every caller of the stand-in makes: 32 bits per pixel, BI_RGB, one plane, rows
// top-down, which is the one form CreateDIBSection takes. Not a Win32 call: it fills the
// BITMAPINFO the callers would otherwise each write out.
#pragma once

#include "sequencer/win/draw/core/win32types.h"

namespace win32 {

// CreateDIBSection for width x height; bits receives the pixels (null on failure).
HBITMAP createTopDownDib(HDC dc, LONG width, LONG height, void** bits);

} // namespace win32
