#include "sequencer/win/draw/gdi/gdidraw.h"

namespace win32 {

HPEN CreatePenIndirect(const LOGPEN*) {
    return nullptr;
}

HPEN ExtCreatePen(DWORD, DWORD, const LOGBRUSH*, DWORD, const DWORD*) {
    return nullptr;
}

HBRUSH CreateSolidBrush(COLORREF) {
    return nullptr;
}

BOOL Polyline(HDC, const POINT*, int) {
    return 0;
}

BOOL PolyPolyline(HDC, const POINT*, const DWORD*, DWORD) {
    return 0;
}

} // namespace win32
