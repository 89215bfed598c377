// Speed of the "GDI+" back end on the drawing core: one frame of 10,000 lines, 1,000 rectangles
// and 500 strings drawn into a 1920 x 1080 bitmap through the back-end draw device (time per
// frame), next to clearing the same pixels with memset (the reference: the least a frame of that
// size can cost); and measuring one string with a face of the font collection. "Time" of the
// frames is milliseconds per frame.
#include "bench/ui/graphics/graphicsbench.h"
#include "sequencer/ui/graphics/gdiplus/gdiplusbitmaps.h"
#include "sequencer/ui/graphics/gdiplus/gdiplusfactory.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/win/draw/gdiplus/gdiplusflat.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using namespace Graphics;

constexpr int32 kWidth = kBenchFrameWidth;
constexpr int32 kHeight = kBenchFrameHeight;

// The factory, a frame-sized bitmap and a 12-pixel face, made once for all runs.
struct GdiPlusSetup {
    GdiPlusSetup() {
        openSeamOnce();
        factory = createGdiPlusFactory();
        if (!factory) return;
        win32::GpBitmap* held = nullptr;
        win32::GdipCreateBitmapFromScan0(kWidth, kHeight, 0, win32::PixelFormat32bppPARGB, nullptr, &held);
        bitmap = new GdiPlusBitmap(held);
        if (IFontFamily* family = factory->getFontCollection()->findFamily(u"Arial"))
            face = family->createFace(12, 0);
    }
    IFactory* factory = nullptr;
    GdiPlusBitmap* bitmap = nullptr;
    IFontFace* face = nullptr;
};

GdiPlusSetup& gdiplusSetup() {
    static GdiPlusSetup once;
    return once;
}

void frame(benchmark::State& state) {
    GdiPlusSetup& s = gdiplusSetup();
    if (!s.factory || !s.face) {
        state.SkipWithError("GDI+ or its fonts did not start");
        return;
    }
    IDrawDevice* device = s.factory->createBitmapDevice(s.bitmap);
    for (auto _ : state) drawBenchFrame(device, s.face);
    device->release();
    state.SetLabel("GdiPlusDrawDevice: 10,000 lines, 1,000 rectangles, 500 strings");
}

// The reference: the frame's pixels cleared once.
void frameMemset(benchmark::State& state) {
    std::vector<uint8_t> pixels(size_t(4) * kWidth * kHeight);
    uint8_t value = 0;
    for (auto _ : state) {
        std::memset(pixels.data(), ++value, pixels.size());
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel("memset of 1920 x 1080 x 4 bytes (reference)");
}

void measureString(benchmark::State& state) {
    GdiPlusSetup& s = gdiplusSetup();
    if (!s.face) {
        state.SkipWithError("no face");
        return;
    }
    double width = 0;
    for (auto _ : state) {
        s.face->measureText(u"Track 12 - Input 3/4", &width);
        benchmark::DoNotOptimize(width);
    }
    state.SetLabel("GdiPlusFontFace::measureText, 20 characters");
}

BENCHMARK(frame)->Unit(benchmark::kMillisecond);
BENCHMARK(frameMemset)->Unit(benchmark::kMillisecond);
BENCHMARK(measureString)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
