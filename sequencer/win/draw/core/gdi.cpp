#include "sequencer/win/draw/core/gdi.h"

namespace win32 {

HDC GetDC(HWND) {
    return nullptr;
}
int ReleaseDC(HWND, HDC) {
    return 0;
}
HDC CreateCompatibleDC(HDC) {
    return nullptr;
}
BOOL DeleteDC(HDC) {
    return 0;
}
HGDIOBJ SelectObject(HDC, HGDIOBJ) {
    return nullptr;
}
BOOL DeleteObject(HGDIOBJ) {
    return 0;
}
HGDIOBJ GetStockObject(int) {
    return nullptr;
}
HBITMAP CreateDIBSection(HDC, const BITMAPINFO*, UINT, void**, void*, DWORD) {
    return nullptr;
}
int GetSystemMetrics(int) {
    return 0;
}
DWORD GetSysColor(int) {
    return 0;
}
int GetObjectW(HGDIOBJ, int, void*) {
    return 0;
}
HFONT CreateFontIndirectW(const LOGFONTW*) {
    return nullptr;
}

namespace core {

Surface* surfaceOfDC(HDC) {
    return nullptr;
}
POINT originOfDC(HDC) {
    return {};
}
uint32_t windowOfDC(HDC) {
    return 0;
}
bool fontOfDC(HDC, LOGFONTW*) {
    return false;
}
Surface* surfaceOfBitmap(HBITMAP) {
    return nullptr;
}
HDC createDCForContext(cairo_t*) {
    return nullptr;
}
void addDrawnArea(HDC, const RECT&) {}
std::string handleName(const void*) {
    return "0";
}
size_t liveHandleCount() {
    return 0;
}

} // namespace core
} // namespace win32
