/*
 * Builds the shared drawing load from loop indices alone, without random numbers or kept state, so
 * repeated frames issue identical calls and their times can be compared.
 */
#include "bench/ui/graphics/graphicsbench.h"

#include "sequencer/win/plat/eventloop.h"

#include <cstdlib>

using namespace Graphics;

bool openSeamOnce() {
    // The static initialiser runs once; later calls return the first result even if DISPLAY has
    // changed.
    static const bool withDisplay = plat::open(std::getenv("DISPLAY") ? "" : nullptr);
    return withDisplay;
}

void drawBenchFrame(IDrawDevice* device, IFontFace* face) {
    device->setFillColor(0xFFFFFFFFu);
    const Rect all{0, 0, kBenchFrameWidth, kBenchFrameHeight};
    device->drawRect(&all, 2);
    device->setStrokeColor(0xFF202020u);
    for (int32 i = 0; i < 10000; ++i) {
        const double x = (i * 37) % kBenchFrameWidth + 0.5, y = (i * 53) % kBenchFrameHeight + 0.5;
        const Point from{x, y};
        // Cycles through 40 across, 30 down and 12 down: i = 1 runs from (37.5, 53.5) to (37.5,
        // 83.5).
        const Point to{x + (i % 3 == 0 ? 40 : 0), y + (i % 3 == 1 ? 30 : (i % 3 == 2 ? 12 : 0))};
        device->drawLine(&from, &to);
    }
    for (int32 i = 0; i < 1000; ++i) {
        // The unsigned product wraps, and the shift leaves 24 bits, so alpha stays 0xFF: i = 1
        // gives 0xFF9E3779.
        device->setFillColor(0xFF000000u | uint32(i * 2654435761u >> 8));
        // Subtracting the size before the modulo keeps whole rectangles inside the frame: left is
        // at most 1859, right 1919.
        const Rect r{double((i * 97) % (kBenchFrameWidth - 60)), double((i * 61) % (kBenchFrameHeight - 40)),
                     60, 40};
        device->drawRect(&r, 3);
    }
    for (int32 i = 0; i < 500; ++i) {
        const Rect box{double((i * 131) % (kBenchFrameWidth - 200)),
                       double((i * 71) % (kBenchFrameHeight - 20)), 200, 20};
        device->drawText(u"Track 12 - Input 3/4", &box, face, 0xFF000000u, 5);
    }
}
