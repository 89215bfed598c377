// The drawing side's colour services of the track colours: the kind colours come from the views'
// default scheme ("<kind>TrackDefaultColor", then "otherTrackDefaultColor", else the standard
// grey), and colour sets are read as `UColorSet`s, anything else as an empty set.

#include "sequencer/app/project/ptrackcolorenvironment.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/ucolorset.h"
#include "sequencer/ui/graphics/colors/uscheme.h"

#include <gtest/gtest.h>

namespace {

// Installs the shared services and a default scheme of the test's own, and puts back what was
// there.
class TrackColourServicesScope {
public:
    TrackColourServicesScope() : environment(MTrackEventColorController::getEnvironment()) {
        previous = UScheme::getDefaultScheme();
        if (previous) previous->addRef();
        MTrackEventColorController::setEnvironment(&PTrackColorEnvironment::shared());
    }
    ~TrackColourServicesScope() {
        UScheme::setDefaultScheme(previous);
        if (previous) previous->release();
        MTrackEventColorController::setEnvironment(environment);
    }
    TrackColourServicesScope(const TrackColourServicesScope&) = delete;
    TrackColourServicesScope& operator=(const TrackColourServicesScope&) = delete;

private:
    ITrackColorEnvironment* environment;
    UScheme* previous = nullptr;
};

} // namespace

TEST(TrackColourServices, kindColoursComeFromTheDefaultScheme) {
    TrackColourServicesScope scope;
    struct Case {
        const char* name;
        bool withScheme;
        uint32 deviceColour; // 0: the scheme has none
        uint32 otherColour;  // 0: the scheme has none
        uint32 expected;
    };
    const Case cases[] = {
        {"the kind's colour", true, 0xFF102030, 0xFF405060, 0xFF102030},
        {"the other tracks' colour", true, 0, 0xFF405060, 0xFF405060},
        {"a scheme without either", true, 0, 0, MTrackEventColorController::kStandardDefaultColor},
        {"no scheme", false, 0xFF102030, 0xFF405060, MTrackEventColorController::kStandardDefaultColor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* scheme = new UScheme;
        if (c.deviceColour) scheme->setNamedColor("deviceTrackDefaultColor", UColor(c.deviceColour));
        if (c.otherColour) scheme->setNamedColor("otherTrackDefaultColor", UColor(c.otherColour));
        UScheme::setDefaultScheme(c.withScheme ? scheme : nullptr);
        scheme->release();
        EXPECT_EQ(PTrackColorEnvironment::shared().hasColorScheme(), c.withScheme);
        // A track of no listed kind asks for the device kind's colour.
        EXPECT_EQ(MTrackEventColorController::kindDefaultColor(nullptr), c.expected);
    }
}

TEST(TrackColourServices, colourSetsAreReadAsColourSetsOnly) {
    TrackColourServicesScope scope;
    PTrackColorEnvironment& environment = PTrackColorEnvironment::shared();
    auto* set = new UColorSet(u"Events");
    set->addColor(u"Red", UColor(0xFFFF0000));
    set->addColor(u"Green", UColor(0xFF00FF00));
    auto* other = new CmObject;
    struct Case {
        const char* name;
        FObject* object;
        int32 count;
        int32 indexOfGreen;
    };
    const Case cases[] = {
        {"a colour set", set, 2, 1},
        {"another object", other, 0, -1},
        {"none", nullptr, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(environment.countColors(c.object), c.count);
        EXPECT_EQ(environment.indexOfColor(c.object, 0xFF00FF00), c.indexOfGreen);
        for (int32 index : {-1, 0, 1, 2}) {
            uint32 packed = 0x12345678;
            const bool found = environment.getSetColor(c.object, index, packed);
            EXPECT_EQ(found, index >= 0 && index < c.count) << index;
            EXPECT_EQ(packed, found ? set->getPackedColor(index) : 0x12345678u) << index;
        }
    }
    // Projects have no event colour set yet, and windows no current colour.
    EXPECT_EQ(environment.getEventColorSet(nullptr), nullptr);
    uint32 current = 0;
    EXPECT_FALSE(environment.getCurrentColor(current));
    other->release();
    set->release();
}
