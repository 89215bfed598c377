#include "sequencer/win/draw/gdi/gdidraw.h"

namespace win32 {

int FillRect(HDC, const RECT*, HBRUSH) {
    return 0;
}

BOOL BitBlt(HDC, int, int, int, int, HDC, int, int, DWORD) {
    return 0;
}

BOOL StretchBlt(HDC, int, int, int, int, HDC, int, int, int, int, DWORD) {
    return 0;
}

int SetStretchBltMode(HDC, int) {
    return 0;
}

BOOL SetBrushOrgEx(HDC, int, int, POINT*) {
    return 0;
}

BOOL AlphaBlend(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION) {
    return 0;
}

} // namespace win32
