// The builders of the named filters hand back a filter only when it took every value they set:
// a filter that refuses one would render with its default in its place.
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
#include "tests/ui/graphics/bitmaps/stubfilter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Takes every value except the one of refusedName, and remembers what it took.
class BuilderProbeFilter : public StubFilter {
public:
    // A refused name is not recorded, so taken lists the accepted names in the order the builder
    // set them.
    tresult setParameter(const char8* name, const FTaggedValue&) override {
        if (refusedName == name) return ::kInvalidArgument;
        taken.push_back(name);
        return kResultOk;
    }

    // Static because the builder creates the filter and sets its values in one call: the test has
    // no instance to configure in between, so the refusal must be chosen before building.
    static inline std::string refusedName;
    std::vector<std::string> taken;
};

IBitmapFilter* createBuilderProbe(const char8*, FUnknown*) {
    return new BuilderProbeFilter;
}

// One builder with fixed arguments. The parameters stand in the order the builder sets them, since
// the test compares them with taken element by element.
struct BuilderCase {
    const char8* filterName;
    std::vector<std::string> parameters;
    std::function<IBitmapFilter*(FUnknown*)> build;
};

TEST(BitmapFilterBuilders, answerAFilterOnlyWhenItTookEveryValue) {
    // Both vectors are captured by reference and handed to the builders by address, so they must
    // live as long as the cases that use them.
    Vector size(2, 10.0, 20.0);
    Vector center(2, 0.25, 0.75);
    const std::vector<BuilderCase> cases = {
        {AdjustHSLFilter::kName,
         {AdjustHSLFilter::kHueOffset, AdjustHSLFilter::kSaturationShift, AdjustHSLFilter::kLuminanceShift},
         [](FUnknown* f) { return makeAdjustHSLFilter(f, 0.1, 0.2, 0.3); }},
        {DesaturateFilter::kName,
         {DesaturateFilter::kGrayFactor, DesaturateFilter::kAlphaFactor},
         [](FUnknown* f) { return makeDesaturateFilter(f, 0.5, 1); }},
        {MirrorFilter::kName,
         {MirrorFilter::kHorizontal, MirrorFilter::kVertical},
         [](FUnknown* f) { return makeMirrorFilter(f, true, false); }},
        {PNMScaleFilter::kName,
         {PNMScaleFilter::kDestinationSize},
         [&](FUnknown* f) { return makePNMScaleFilter(f, &size); }},
        {RotateFilter::kName,
         {RotateFilter::kAngle, RotateFilter::kExtend, RotateFilter::kInterpolation, RotateFilter::kCenter},
         [&](FUnknown* f) { return makeRotateFilter(f, 45, true, true, &center); }},
        {TintFilter::kName,
         {TintFilter::kColor, TintFilter::kFactor},
         [](FUnknown* f) { return makeTintFilter(f, 0xFF336699u, 0.5); }},
    };
    FObject owner;
    BitmapFilterFactory* factory = new BitmapFilterFactory(&owner);
    // FUnknown can be reached through FObject as well as through the interface; the cast settles
    // on the interface.
    FUnknown* asUnknown = static_cast<IBitmapFilterFactory*>(factory);
    for (const BuilderCase& c : cases) {
        SCOPED_TRACE(c.filterName);
        // The built-in entry has to go first: registering a name that is already there keeps the
        // old creator and answers kResultFalse, and the builder would then get the real filter
        // instead of the probe.
        ASSERT_EQ(factory->unregisterFilter(c.filterName), kResultOk);
        ASSERT_EQ(factory->registerFilter(&createBuilderProbe, c.filterName), kResultOk);

        // Every value taken: the filter, with each of the filter's own names set once.
        BuilderProbeFilter::refusedName.clear();
        IBitmapFilter* built = c.build(asUnknown);
        ASSERT_NE(built, nullptr);
        // The cast holds because this name now leads to createBuilderProbe. Comparing whole
        // vectors also catches a parameter set twice or in another order.
        EXPECT_EQ(static_cast<BuilderProbeFilter*>(built)->taken, c.parameters);
        // Zero shows that the reference handed to the caller was the only one left.
        EXPECT_EQ(built->release(), 0u);

        // Any one value refused: no filter.
        for (const std::string& refused : c.parameters) {
            SCOPED_TRACE(refused);
            // Each name gets its turn, so the four values of the rotate filter are refused one by
            // one: a failure of the first setter must count as much as one of the last.
            BuilderProbeFilter::refusedName = refused;
            IBitmapFilter* refusing = c.build(asUnknown);
            EXPECT_EQ(refusing, nullptr);
            if (refusing) refusing->release();
        }
    }
    // The static member outlives the test, so the last refused name is not left behind for later
    // probes.
    BuilderProbeFilter::refusedName.clear();
    EXPECT_EQ(factory->release(), 0u);
}

} // namespace
