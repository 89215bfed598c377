#include "sequencer/win/draw/gdi/gdidraw.h"

namespace win32 {

int DrawTextW(HDC, const WCHAR*, int, RECT*, UINT) {
    return 0;
}

COLORREF SetTextColor(HDC, COLORREF) {
    return CLR_INVALID;
}

int SetBkMode(HDC, int) {
    return 0;
}

BOOL GetTextMetricsW(HDC, TEXTMETRICW*) {
    return 0;
}

BOOL GetTextExtentPoint32W(HDC, const WCHAR*, int, SIZE*) {
    return 0;
}

int EnumFontFamiliesExW(HDC, const LOGFONTW*, FONTENUMPROCW, LPARAM, DWORD) {
    return 0;
}

int AddFontResourceExW(const WCHAR*, DWORD, void*) {
    return 0;
}

} // namespace win32
