// Starting a back-end window test from a known picture: the whole window filled with one colour
// through a straight window device, so that nothing left over passes for what a test draws.
#pragma once

#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/win/draw/core/win32types.h"
#include "sequencer/win/plat/window.h"

namespace seamtest {

inline void wipeWindow(Graphics::IDeviceFactory* devices, plat::HWnd hwnd, uint32 argb, int32 width,
                       int32 height) {
    Graphics::IDrawDevice* device = devices->createWindowDevice(win32::toHWND(hwnd), nullptr);
    device->setFillColor(argb);
    const Graphics::Rect all{0, 0, double(width), double(height)};
    device->drawRect(&all, 2);
    device->release();
}

} // namespace seamtest
