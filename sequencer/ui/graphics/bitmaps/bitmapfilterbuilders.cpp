/*
 * Turns a filter name and plain values into a configured filter. Each builder takes the same path:
 * the local createFilter fetches a new filter through the factory's interface, the setters wrap
 * each value in an FTaggedValue and report whether it was taken, and builtOrReleased settles the
 * result. A caller therefore gets a filter that accepted every value given, or null, and never a
 * partly configured one. The source bitmap is not set here and remains for the caller to supply.
 */
#include "sequencer/ui/graphics/bitmaps/bitmapfilterbuilders.h"

#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/ui/graphics/bitmaps/bitmapfilterfactory.h"
#include "sequencer/ui/graphics/drawing/vector.h"
#include "sequencer/ui/graphics/filters/adjusthslfilter.h"
#include "sequencer/ui/graphics/filters/desaturatefilter.h"
#include "sequencer/ui/graphics/filters/mirrorfilter.h"
#include "sequencer/ui/graphics/filters/pnmscalefilter.h"
#include "sequencer/ui/graphics/filters/rotatefilter.h"
#include "sequencer/ui/graphics/filters/tintfilter.h"

namespace {

// Null covers three cases alike: no factory, an object without the filter factory interface, and a
// name for which the factory makes no filter.
IBitmapFilter* createFilter(FUnknown* filterFactory, const char8* name) {
    if (!filterFactory) return nullptr;
    void* found = nullptr;
    if (filterFactory->queryInterface(IBitmapFilterFactory::iid, &found) != kResultOk || !found)
        return nullptr;
    auto* factory = static_cast<IBitmapFilterFactory*>(found);
    IBitmapFilter* filter = factory->createFilter(name);
    // Balances the reference taken by queryInterface; the new filter carries its own reference and
    // is unaffected.
    factory->release();
    return filter;
}

// Each setter answers whether the filter took the value. A filter that refuses one (a name it
// does not know, or a value of another kind) would render with its default in its place, so the
// builders then release it and answer null instead of a filter that does something else.
bool setDouble(IBitmapFilter* filter, const char8* name, double value) {
    return filter->setParameter(name, FTaggedValue(value)) == kResultOk;
}

bool setInteger(IBitmapFilter* filter, const char8* name, int64 value) {
    return filter->setParameter(name, FTaggedValue(value)) == kResultOk;
}

bool setObject(IBitmapFilter* filter, const char8* name, Vector* value) {
    // Going through FObject fixes which FUnknown base the tagged value receives. A null vector
    // stays null through both casts.
    return filter->setParameter(name, FTaggedValue(static_cast<FUnknown*>(static_cast<FObject*>(value)))) ==
           kResultOk;
}

// filter when every value was taken; else null, with filter released.
IBitmapFilter* builtOrReleased(IBitmapFilter* filter, bool allTaken) {
    // The release gives up the only reference the builder holds, so the filter must not be touched
    // after a refusal.
    if (allTaken) return filter;
    filter->release();
    return nullptr;
}

} // namespace

IBitmapFilter* makeAdjustHSLFilter(FUnknown* filterFactory, double hueOffset, double saturationShift,
                                   double luminanceShift) {
    IBitmapFilter* filter = createFilter(filterFactory, AdjustHSLFilter::kName);
    if (!filter) return nullptr;
    // The && chain stops at the first refused value; later setters are skipped, which does no harm
    // as the filter is then released.
    return builtOrReleased(filter,
                           setDouble(filter, AdjustHSLFilter::kHueOffset, hueOffset) &&
                               setDouble(filter, AdjustHSLFilter::kSaturationShift, saturationShift) &&
                               setDouble(filter, AdjustHSLFilter::kLuminanceShift, luminanceShift));
}

IBitmapFilter* makeDesaturateFilter(FUnknown* filterFactory, double grayFactor, double alphaFactor) {
    IBitmapFilter* filter = createFilter(filterFactory, DesaturateFilter::kName);
    if (!filter) return nullptr;
    return builtOrReleased(filter, setDouble(filter, DesaturateFilter::kGrayFactor, grayFactor) &&
                                       setDouble(filter, DesaturateFilter::kAlphaFactor, alphaFactor));
}

IBitmapFilter* makeMirrorFilter(FUnknown* filterFactory, bool horizontal, bool vertical) {
    IBitmapFilter* filter = createFilter(filterFactory, MirrorFilter::kName);
    if (!filter) return nullptr;
    // The flags go through setDouble rather than setInteger because setParameter refuses a value
    // of the wrong kind, and one refusal makes the whole build answer null.
    return builtOrReleased(filter, setDouble(filter, MirrorFilter::kHorizontal, horizontal ? 1.0 : 0.0) &&
                                       setDouble(filter, MirrorFilter::kVertical, vertical ? 1.0 : 0.0));
}

IBitmapFilter* makePNMScaleFilter(FUnknown* filterFactory, Vector* destinationSize) {
    IBitmapFilter* filter = createFilter(filterFactory, PNMScaleFilter::kName);
    if (!filter) return nullptr;
    return builtOrReleased(filter, setObject(filter, PNMScaleFilter::kDestinationSize, destinationSize));
}

IBitmapFilter* makeRotateFilter(FUnknown* filterFactory, double degrees, bool extend, bool interpolation,
                                Vector* center) {
    IBitmapFilter* filter = createFilter(filterFactory, RotateFilter::kName);
    if (!filter) return nullptr;
    // The angle is passed as a fraction of a full turn: 90 degrees becomes 0.25 and -90 becomes
    // -0.25, with no wrapping into one turn here. Without a center the parameter is left untouched
    // and counts as taken, so the filter's own default applies.
    return builtOrReleased(filter,
                           setDouble(filter, RotateFilter::kAngle, degrees / 360.0) &&
                               setDouble(filter, RotateFilter::kExtend, extend ? 1.0 : 0.0) &&
                               setDouble(filter, RotateFilter::kInterpolation, interpolation ? 1.0 : 0.0) &&
                               (!center || setObject(filter, RotateFilter::kCenter, center)));
}

IBitmapFilter* makeTintFilter(FUnknown* filterFactory, uint32 colour, double factor) {
    IBitmapFilter* filter = createFilter(filterFactory, TintFilter::kName);
    if (!filter) return nullptr;
    // Widening the unsigned colour keeps it positive: opaque black 0xFF000000 arrives as
    // 4278190080, with its alpha bits intact.
    return builtOrReleased(filter, setInteger(filter, TintFilter::kColor, int64(colour)) &&
                                       setDouble(filter, TintFilter::kFactor, factor));
}
