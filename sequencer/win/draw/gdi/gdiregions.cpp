#include "sequencer/win/draw/gdi/gdidraw.h"

namespace win32 {

HRGN CreateRectRgn(int, int, int, int) {
    return nullptr;
}

int SelectClipRgn(HDC, HRGN) {
    return RGN_ERROR;
}

int SetGraphicsMode(HDC, int) {
    return 0;
}

BOOL SetWorldTransform(HDC, const XFORM*) {
    return 0;
}

int SetMapMode(HDC, int) {
    return 0;
}

} // namespace win32
