// Speed of the bitmap filters "AdjustHSL", "Tint" and "PNMScale" on a 1024 x 1024 bitmap of the
// "GDI+" back end, in source megapixels per second, each next to its reference: the same walk
// over the same locks copying every pixel unchanged (the least a pixel filter costs on these
// bitmaps). Each row shows our figure ("Mpixel/s"), the reference ("copy Mpixel/s") and their
// ratio. Every run makes the result bitmap anew, as a caller that changes a parameter does.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/ui/graphics/bitmaps/bitmapfilterfactory.h"
#include "sequencer/ui/graphics/bitmaps/ubitmapaccessor.h"
#include "sequencer/ui/graphics/drawing/vector.h"
#include "sequencer/ui/graphics/graphics.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace Graphics;

constexpr int32 kSide = 1024;
constexpr double kMegapixels = double(kSide) * kSide / 1e6;

// A "GDI+" factory with its filter factory and a source bitmap of varied colours and alphas.
struct FilterSetup {
    FilterSetup() {
        factory = createFactory(ConstString("GDI+"));
        if (!factory) return;
        FUnknown* unknown = factory->getBitmapFilterFactory();
        if (unknown) unknown->queryInterface(IBitmapFilterFactory::iid, reinterpret_cast<void**>(&filters));
        const Point size{kSide, kSide};
        source = factory->getBitmapFactory()->createBitmap(&size);
        if (!source) return;
        UBitmapAccessor pixels(source, UBitmapAccessor::kWriteStraight);
        for (uint8* p = pixels.getData(); p; p = pixels.next()) {
            const uint32 x = pixels.getX(), y = pixels.getY();
            pixels.writePixel(p, (0x80u + (x ^ y) % 0x80u) << 24 | (x & 0xFF) << 16 | (y & 0xFF) << 8 |
                                     ((x + y) & 0xFF));
        }
    }
    IFactory* factory = nullptr;
    IBitmapFilterFactory* filters = nullptr;
    IBitmap* source = nullptr;
};

FilterSetup& filterSetup() {
    static FilterSetup once;
    return once;
}

// One copy of every source pixel into a new bitmap through the two accessors, in mode.
void copyWalk(IBitmap* source, uint32 readMode, uint32 writeMode) {
    const Point size{kSide, kSide};
    IBitmap* target = filterSetup().factory->getBitmapFactory()->createBitmap(&size);
    {
        UBitmapAccessor from(source, readMode);
        UBitmapAccessor to(target, writeMode);
        uint8* in = from.getData();
        uint8* out = to.getData();
        while (in && out) {
            to.writePixel(out, from.readPixel(in));
            in = from.next();
            out = to.next();
        }
    }
    target->release();
}

// Megapixels per second of the copy walk, timed over a few runs.
double copyRate(uint32 readMode, uint32 writeMode) {
    const int32 runs = 8;
    const auto start = std::chrono::steady_clock::now();
    for (int32 i = 0; i < runs; i++) copyWalk(filterSetup().source, readMode, writeMode);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return runs * kMegapixels / took.count();
}

// Runs the named filter, set up by prepare, once per iteration over the source.
template <typename Prepare>
void runFilter(benchmark::State& state, const char8* name, bool premultiplied, Prepare prepare) {
    FilterSetup& s = filterSetup();
    IBitmapFilter* filter = s.filters ? s.filters->createFilter(name) : nullptr;
    if (!s.source || !filter) {
        state.SkipWithError("GDI+ or its filters did not start");
        return;
    }
    prepare(filter);
    const FTaggedValue bitmap(static_cast<FUnknown*>(s.source));
    FTaggedValue out;
    int64 runs = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        runs++;
        // Setting the source again drops the cached result, so each read renders.
        filter->setParameter("Bitmap", bitmap);
        if (filter->getParameter("Bitmap", out, kFilterOutput) != kResultOk) {
            state.SkipWithError("the filter rendered nothing");
            break;
        }
        benchmark::DoNotOptimize(out.value.object);
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    filter->release();
    const double ours = runs * kMegapixels / took.count();
    const double reference =
        premultiplied ? copyRate(UBitmapAccessor::kReadPremultiplied, UBitmapAccessor::kWritePremultiplied)
                      : copyRate(UBitmapAccessor::kReadStraight, UBitmapAccessor::kWriteStraight);
    state.counters["Mpixel/s"] = ours;
    state.counters["copy Mpixel/s"] = reference;
    state.counters["ratio"] = ours / reference;
}

void adjustHsl(benchmark::State& state) {
    runFilter(state, "AdjustHSL", true, [](IBitmapFilter* filter) {
        filter->setParameter("hueOffset", FTaggedValue(0.6));
        filter->setParameter("saturationShift", FTaggedValue(0.4));
        filter->setParameter("luminanceShift", FTaggedValue(0.7));
    });
    state.SetLabel("1024 x 1024, hue, saturation and lightness shifted");
}

void tint(benchmark::State& state) {
    runFilter(state, "Tint", false, [](IBitmapFilter* filter) {
        filter->setParameter("color", FTaggedValue(int64(0xFF2080FFu)));
        filter->setParameter("factor", FTaggedValue(0.75));
    });
    state.SetLabel("1024 x 1024, factor 0.75");
}

void pnmScale(benchmark::State& state) {
    runFilter(state, "PNMScale", true, [](IBitmapFilter* filter) {
        auto* size = new Vector(2, 768, 768);
        filter->setParameter("destinationSize", FTaggedValue(static_cast<IVectorValue*>(size)));
        size->release();
    });
    state.SetLabel("1024 x 1024 to 768 x 768 (source pixels)");
}

BENCHMARK(adjustHsl)->Name("AdjustHSL")->Unit(benchmark::kMillisecond);
BENCHMARK(tint)->Name("Tint")->Unit(benchmark::kMillisecond);
BENCHMARK(pnmScale)->Name("PNMScale")->Unit(benchmark::kMillisecond);

} // namespace
