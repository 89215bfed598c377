// What the filter tests share: the pixel fixture (a "GDI+" process factory) with the filters of
// its filter factory, set up and read through the filter parameter protocol. Main (test) thread.
#pragma once

#include "tests/ui/graphics/pixelfixture.h"

#include "sequencer/ui/graphics/bitmaps/bitmapfilterfactory.h"

#include <vector>

namespace filtertest {

class FilterTest : public pixeltest::PixelTest {
protected:
    // A new filter of the factory's filter factory (one reference), failing the test when there
    // is none.
    IBitmapFilter* makeFilter(const char8* name);
    // Sets the named parameter and expects it taken.
    static void setFloat(IBitmapFilter* filter, const char8* name, double value);
    static void setInt(IBitmapFilter* filter, const char8* name, uint32 value);
    static void setObject(IBitmapFilter* filter, const char8* name, FUnknown* object);
    // The output bitmap, borrowed from the filter; null when it does not render.
    static Graphics::IBitmap* output(IBitmapFilter* filter);

    // Renders filter (set up already) over a width x height source of straight argb pixels and
    // answers the result's pixels, straight or premultiplied; empty without a result.
    std::vector<uint32> run(IBitmapFilter* filter, int32 width, int32 height, const std::vector<uint32>& argb,
                            bool premultiplied = false);
};

} // namespace filtertest
