#include "sequencer/ui/graphics/systemcolors.h"

#include "sequencer/win/plat/desktop.h"
#include "sequencer/win/plat/plattypes.h"

namespace {

constexpr uint32 bgr(uint32 red, uint32 green, uint32 blue) {
    return red | (green << 8) | (blue << 16);
}

// Index: the COLOR_ constant.
constexpr uint32 kColors[] = {
    bgr(0xC8, 0xC8, 0xC8), // scroll bar
    bgr(0x00, 0x00, 0x00), // desktop background
    bgr(0x99, 0xB4, 0xD1), // active caption
    bgr(0xBF, 0xCD, 0xDB), // inactive caption
    bgr(0xF0, 0xF0, 0xF0), // menu
    bgr(0xFF, 0xFF, 0xFF), // window
    bgr(0x64, 0x64, 0x64), // window frame
    bgr(0x00, 0x00, 0x00), // menu text
    bgr(0x00, 0x00, 0x00), // window text
    bgr(0x00, 0x00, 0x00), // caption text
    bgr(0xB4, 0xB4, 0xB4), // active border
    bgr(0xF4, 0xF7, 0xFC), // inactive border
    bgr(0xAB, 0xAB, 0xAB), // application workspace
    bgr(0x00, 0x78, 0xD7), // highlight
    bgr(0xFF, 0xFF, 0xFF), // highlighted text
    bgr(0xF0, 0xF0, 0xF0), // button face
    bgr(0xA0, 0xA0, 0xA0), // button shadow
    bgr(0x6D, 0x6D, 0x6D), // grey text
    bgr(0x00, 0x00, 0x00), // button text
    bgr(0x00, 0x00, 0x00), // inactive caption text
    bgr(0xFF, 0xFF, 0xFF), // button highlight
    bgr(0x69, 0x69, 0x69), // 3-D dark shadow
    bgr(0xE3, 0xE3, 0xE3), // 3-D light
    bgr(0x00, 0x00, 0x00), // tooltip text
    bgr(0xFF, 0xFF, 0xE1), // tooltip background
};

} // namespace

uint32 getSystemColor(int32 colour) {
    if (colour < 0 || colour >= static_cast<int32>(sizeof(kColors) / sizeof(kColors[0]))) return 0;
    return kColors[colour];
}

int32 getSystemScrollBarWidth() {
    return plat::metric(plat::SM_CXVSCROLL);
}
