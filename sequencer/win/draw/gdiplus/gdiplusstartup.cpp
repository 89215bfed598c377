#include "sequencer/win/draw/gdiplus/gdiplusflat.h"

namespace win32 {

GpStatus GdiplusStartup(ULONG_PTR*, const GdiplusStartupInput*, GdiplusStartupOutput*) {
    return NotImplemented;
}
void GdiplusShutdown(ULONG_PTR) {}

} // namespace win32

namespace win32::gdiplustest {
int liveStartups() {
    return 0;
}
void setStartupFails(bool) {}
} // namespace win32::gdiplustest
