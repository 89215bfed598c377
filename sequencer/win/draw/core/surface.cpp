#include "sequencer/win/draw/core/surface.h"

namespace win32::core {

double clampCoordinate(double value) {
    return value;
}
Surface* createMemorySurface(int32_t, int32_t) {
    return nullptr;
}
Surface* wrapMemorySurface(uint8_t*, int32_t, int32_t, int32_t) {
    return nullptr;
}
Surface* windowSurface(uint32_t) {
    return nullptr;
}
void retain(Surface*) {}
void release(Surface*) {}
int32_t surfaceWidth(const Surface*) {
    return 0;
}
int32_t surfaceHeight(const Surface*) {
    return 0;
}
bool surfaceHasAlpha(const Surface*) {
    return false;
}
uint8_t* surfacePixels(Surface*) {
    return nullptr;
}
int32_t surfaceStride(const Surface*) {
    return 0;
}
uint32_t surfaceWindow(const Surface*) {
    return 0;
}
cairo_surface_t* surfaceImage(Surface*) {
    return nullptr;
}
cairo_surface_t* surfaceTarget(Surface*) {
    return nullptr;
}
cairo_t* beginDraw(Surface*, const RECT*) {
    return nullptr;
}
void endDraw(Surface*, cairo_t*) {}
void present(Surface*, const RECT&) {}

} // namespace win32::core
