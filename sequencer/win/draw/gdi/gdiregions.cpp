// Clip regions (one rectangle in device coordinates, copied into the DC when selected), the
// graphics and mapping modes and the world transform the other calls read through the DC's
// drawing state.
#include "sequencer/win/draw/gdi/gdidraw.h"

#include "sequencer/win/draw/core/callrecorder.h"
#include "sequencer/win/draw/core/gdi.h"
#include "sequencer/win/draw/gdi/gdiraster.h"

#include <algorithm>
#include <cmath>

namespace win32 {

namespace {

bool identity(const core::DCDrawState& state) {
    static const float kIdentity[6] = {1, 0, 0, 1, 0, 0};
    return std::equal(state.transform, state.transform + 6, kIdentity);
}

} // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    if (gdi::recording())
        gdi::record("CreateRectRgn", {gdi::num(left), gdi::num(top), gdi::num(right), gdi::num(bottom)});
    return core::createRegionObject(
        RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)});
}

int SelectClipRgn(HDC dc, HRGN region) {
    if (gdi::recording()) gdi::record("SelectClipRgn", {gdi::handle(dc), gdi::handle(region)});
    core::DCDrawState* state = core::drawStateOfDC(dc);
    if (!state) return RGN_ERROR;
    if (!region) {
        state->hasClip = false;
        return SIMPLEREGION;
    }
    RECT rect;
    if (!core::regionRectOf(region, &rect)) return RGN_ERROR;
    state->hasClip = true;
    state->clip = rect;
    return rect.right <= rect.left || rect.bottom <= rect.top ? NULLREGION : SIMPLEREGION;
}

int SetGraphicsMode(HDC dc, int mode) {
    if (gdi::recording()) gdi::record("SetGraphicsMode", {gdi::handle(dc), gdi::num(mode)});
    core::DCDrawState* state = core::drawStateOfDC(dc);
    if (!state || (mode != GM_COMPATIBLE && mode != GM_ADVANCED)) return 0;
    // Back to the compatible mode only once the transform is the identity again.
    if (mode == GM_COMPATIBLE && !identity(*state)) return 0;
    const int previous = state->graphicsMode;
    state->graphicsMode = mode;
    return previous;
}

BOOL SetWorldTransform(HDC dc, const XFORM* transform) {
    if (gdi::recording()) {
        const XFORM m = transform ? *transform : XFORM{};
        gdi::record("SetWorldTransform",
                    {gdi::handle(dc), core::callArg(m.eM11), core::callArg(m.eM12), core::callArg(m.eM21),
                     core::callArg(m.eM22), core::callArg(m.eDx), core::callArg(m.eDy)});
    }
    core::DCDrawState* state = core::drawStateOfDC(dc);
    if (!state || !transform || state->graphicsMode != GM_ADVANCED) return 0;
    const float values[6] = {transform->eM11, transform->eM12, transform->eM21,
                             transform->eM22, transform->eDx,  transform->eDy};
    for (float value : values)
        if (!std::isfinite(value)) return 0;
    // A transform that flattens everything onto a line or a point has no inverse.
    if (double(values[0]) * values[3] - double(values[1]) * values[2] == 0) return 0;
    std::copy(values, values + 6, state->transform);
    return 1;
}

int SetMapMode(HDC dc, int mode) {
    if (gdi::recording()) gdi::record("SetMapMode", {gdi::handle(dc), gdi::num(mode)});
    core::DCDrawState* state = core::drawStateOfDC(dc);
    if (!state || mode != MM_TEXT) return 0;
    const int previous = state->mapMode;
    state->mapMode = mode;
    return previous;
}

} // namespace win32
