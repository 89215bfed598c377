// Speed of the default "GDI" back end on the drawing core: the same frame as the GDI+ one
// (10,000 lines, 1,000 rectangles and 500 strings into a 1920 x 1080 bitmap, milliseconds per
// frame; compare with the GDI+ frame and the memset reference), and one full-window paint through
// the GDI window device: the frame drawn into the shared back buffer and copied to an 800 x 600
// window (skipped without a display).
#include "bench/ui/graphics/graphicsbench.h"
#include "sequencer/ui/graphics/gdi/gdibitmaps.h"
#include "sequencer/ui/graphics/gdi/gdifactory.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/window.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Graphics;

constexpr int32 kWindowWidth = 800;
constexpr int32 kWindowHeight = 600;

int64 quietProc(plat::HWnd hwnd, uint32 message, uint64 wParam, int64 lParam) {
    return plat::defWindowProc(hwnd, message, wParam, lParam);
}

// The factory, a frame-sized bitmap, a 12-pixel face and (with a display) a window, made once
// for all runs.
struct GdiSetup {
    GdiSetup() {
        const bool display = openSeamOnce();
        factory = createGdiFactory();
        if (!factory) return;
        const Point size{kBenchFrameWidth, kBenchFrameHeight};
        bitmap = factory->getBitmapFactory()->createBitmap(&size);
        if (IFontFamily* family = factory->getFontCollection()->findFamily(u"Arial"))
            face = family->createFace(12, 0);
        if (!display || !plat::registerClass("GdiBench", &quietProc)) return;
        plat::CreateParams params;
        params.cls = "GdiBench";
        params.title = u"GDI bench";
        params.style = plat::WS_POPUP | plat::WS_VISIBLE;
        params.client = plat::Rect{0, 0, kWindowWidth, kWindowHeight};
        window = plat::createWindow(params);
    }
    IFactory* factory = nullptr;
    IBitmap* bitmap = nullptr;
    IFontFace* face = nullptr;
    plat::HWnd window = 0;
};

GdiSetup& gdiSetup() {
    static GdiSetup once;
    return once;
}

void gdiFrame(benchmark::State& state) {
    GdiSetup& s = gdiSetup();
    if (!s.factory || !s.bitmap || !s.face) {
        state.SkipWithError("the GDI back end or its fonts did not start");
        return;
    }
    IDrawDevice* device = s.factory->createBitmapDevice(s.bitmap);
    for (auto _ : state) drawBenchFrame(device, s.face);
    device->release();
    state.SetLabel("GdiDrawDevice: 10,000 lines, 1,000 rectangles, 500 strings");
}

void gdiWindowPaint(benchmark::State& state) {
    GdiSetup& s = gdiSetup();
    if (!s.factory || !s.face || !s.window) {
        state.SkipWithError("no display");
        return;
    }
    IDeviceFactory* devices = nullptr;
    s.factory->queryInterface(IDeviceFactory::iid, reinterpret_cast<void**>(&devices));
    const Rect whole{0, 0, kWindowWidth, kWindowHeight};
    for (auto _ : state) {
        IDrawDevice* device = devices->createWindowDevice(win32::toHWND(s.window), &whole);
        drawBenchFrame(device, s.face);
        // Ending the device copies the area to the window and shows it.
        device->release();
    }
    devices->release();
    state.SetLabel("GdiDrawDevice on an 800 x 600 window, back-buffered: the frame, copy and present");
}

BENCHMARK(gdiFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(gdiWindowPaint)->Unit(benchmark::kMillisecond);

} // namespace
