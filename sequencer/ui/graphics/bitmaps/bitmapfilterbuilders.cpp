#include "sequencer/ui/graphics/bitmaps/bitmapfilterbuilders.h"

#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/ui/graphics/bitmaps/bitmapfilterfactory.h"
#include "sequencer/ui/graphics/drawing/vector.h"

namespace {

IBitmapFilter* createFilter(FUnknown* filterFactory, const char8* name) {
    if (!filterFactory) return nullptr;
    void* found = nullptr;
    if (filterFactory->queryInterface(IBitmapFilterFactory::iid, &found) != kResultOk || !found)
        return nullptr;
    auto* factory = static_cast<IBitmapFilterFactory*>(found);
    IBitmapFilter* filter = factory->createFilter(name);
    factory->release();
    return filter;
}

void setDouble(IBitmapFilter* filter, const char8* name, double value) {
    filter->setParameter(name, FTaggedValue(value));
}

void setObject(IBitmapFilter* filter, const char8* name, Vector* value) {
    filter->setParameter(name, FTaggedValue(static_cast<FUnknown*>(static_cast<FObject*>(value))));
}

} // namespace

IBitmapFilter* makeAdjustHSLFilter(FUnknown* filterFactory, double hueOffset, double saturationShift,
                                   double luminanceShift) {
    IBitmapFilter* filter = createFilter(filterFactory, "AdjustHSL");
    if (!filter) return nullptr;
    setDouble(filter, "hueOffset", hueOffset);
    setDouble(filter, "saturationShift", saturationShift);
    setDouble(filter, "luminanceShift", luminanceShift);
    return filter;
}

IBitmapFilter* makeDesaturateFilter(FUnknown* filterFactory, double grayFactor, double alphaFactor) {
    IBitmapFilter* filter = createFilter(filterFactory, "Desaturate");
    if (!filter) return nullptr;
    setDouble(filter, "grayFactor", grayFactor);
    setDouble(filter, "alphaFactor", alphaFactor);
    return filter;
}

IBitmapFilter* makeMirrorFilter(FUnknown* filterFactory, bool horizontal, bool vertical) {
    IBitmapFilter* filter = createFilter(filterFactory, "Mirror");
    if (!filter) return nullptr;
    setDouble(filter, "horizontal", horizontal ? 1.0 : 0.0);
    setDouble(filter, "vertical", vertical ? 1.0 : 0.0);
    return filter;
}

IBitmapFilter* makePNMScaleFilter(FUnknown* filterFactory, Vector* destinationSize) {
    IBitmapFilter* filter = createFilter(filterFactory, "PNMScale");
    if (!filter) return nullptr;
    setObject(filter, "destinationSize", destinationSize);
    return filter;
}

IBitmapFilter* makeRotateFilter(FUnknown* filterFactory, double degrees, bool extend, bool interpolation,
                                Vector* center) {
    IBitmapFilter* filter = createFilter(filterFactory, "Rotate");
    if (!filter) return nullptr;
    setDouble(filter, "angle", degrees / 360.0);
    setDouble(filter, "extend", extend ? 1.0 : 0.0);
    setDouble(filter, "interpolation", interpolation ? 1.0 : 0.0);
    if (center) setObject(filter, "center", center);
    return filter;
}

IBitmapFilter* makeTintFilter(FUnknown* filterFactory, uint32 colour, double factor) {
    IBitmapFilter* filter = createFilter(filterFactory, "Tint");
    if (!filter) return nullptr;
    filter->setParameter("color", FTaggedValue(int64(colour)));
    setDouble(filter, "factor", factor);
    return filter;
}
