// Desktop queries of the seam: monitors, the cursor position, system metrics, the
// double-click time, screen capture and the screen saver.
//
// UI thread only. Headless, the queries answer empty or the documented defaults.
#pragma once

#include "sequencer/win/plat/plattypes.h"

#include <string>
#include <vector>

namespace plat {

struct CursorImage;

struct MonitorInfo {
    Rect monitor; // screen coordinates
    Rect work;    // the monitor less panels and docks (_NET_WORKAREA)
    bool primary = false;
    int32 refreshHz = 0; // 0 when the mode does not say
    std::string name;
};

// An X cursor; 0 is none.
using HCursor = uint32;

// The stock cursors, by their Windows resource numbers.
enum : uint32 {
    IDC_ARROW = 32512,
    IDC_IBEAM = 32513,
    IDC_WAIT = 32514,
    IDC_CROSS = 32515,
    IDC_UPARROW = 32516,
    IDC_SIZENWSE = 32642,
    IDC_SIZENESW = 32643,
    IDC_SIZEWE = 32644,
    IDC_SIZENS = 32645,
    IDC_SIZEALL = 32646,
    IDC_NO = 32648,
    IDC_HAND = 32649,
    IDC_APPSTARTING = 32650,
    IDC_HELP = 32651,
};

// X cursor bitmaps (least significant bit leftmost, rows padded to bytes) made from the
// AND and XOR planes of a Windows cursor (most significant bit leftmost, rows padded to
// 16 bits): AND 1 is transparent; XOR picks white over black. The inverting pixels
// (AND 1, XOR 1) have no X counterpart and show black.
struct CursorBitmaps {
    std::vector<uint8> source; // 1: the foreground (white)
    std::vector<uint8> mask;   // 1: the pixel shows
};
CursorBitmaps cursorBitmapsFromMasks(int32 width, int32 height, const uint8* andPlane, const uint8* xorPlane);

// Cursors live until close (or until destroyCursor); the same stock cursor is made once.
HCursor stockCursor(uint32 id);
HCursor cursorFromMasks(int32 hotX, int32 hotY, int32 width, int32 height, const uint8* andPlane,
                        const uint8* xorPlane);
// Premultiplied ARGB32 pixels, rows of width * 4 bytes; 0 when the server cannot do it.
HCursor cursorFromArgb(int32 hotX, int32 hotY, int32 width, int32 height, const uint32* argb);
// A cursor of an image's premultiplied pixels: ARGB where the server has it, else the AND and
// XOR planes of cursorPlanesFromArgb; 0 for none, or for more than 256 pixels a side.
HCursor cursorFromImage(const CursorImage& image);
// Frees a cursor cursorFromMasks, cursorFromArgb or cursorFromImage made; any other cursor
// (stock, of a file, unknown) is left alone. Were it the current one, the windows fall back
// to their default cursor.
void destroyCursor(HCursor cursor);
// A cursor from the bytes of a Windows cursor file (a cursor resource), made once for the
// same bytes; 0 when the data is no cursor file this seam reads.
HCursor cursorFromFile(const uint8* data, size_t size);
// The cursor of the window under the mouse (of the capture while there is one); answers
// the one before.
HCursor setCursor(HCursor cursor);
// A display counter as on Windows: the cursor shows while it is 0 or above.
int32 showCursor(bool show);

// Cached until the screen layout changes (WM_DISPLAYCHANGE drops the cache).
std::vector<MonitorInfo> monitors();
int32 metric(int32 index);
bool cursorPos(Point& screenPoint);
bool setCursorPos(Point screenPoint);
// XSETTINGS Net/DoubleClickTime, else 500 ms.
uint32 doubleClickTime();
// Pixels of a screen rectangle as premultiplied ARGB32, row by row; the parts outside the
// screen are opaque black. Empty on failure, and for more than 2^28 pixels.
std::vector<uint32> captureScreen(const Rect& rect);
// Keeps the screen saver off while suspended; ends with the connection.
bool suspendScreenSaver(bool suspend);

} // namespace plat
