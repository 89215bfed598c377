// While the model duplicates objects it sets bit 0 of its store-filter mask: time domains then
// write their type without the tempo and signature maps.
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/model/project/mcopymodeflags.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/tempo/tconstantmaps.h"

#include <gtest/gtest.h>

namespace {

// Sets the mask for one store and clears it again, as the copying code does.
class StoreFilter {
public:
    explicit StoreFilter(int32 mask) { storeFilterMask = mask; }
    ~StoreFilter() { storeFilterMask = 0; }
    StoreFilter(const StoreFilter&) = delete;
    StoreFilter& operator=(const StoreFilter&) = delete;
};

TEST(TimeStoreFilterTest, bitZeroLeavesTheMapsOutOfTheAttributeForm) {
    auto* tempo = new TSingleTempoTrack(120.0f);
    auto* signature = new TSimpleSignatureTrack(3, 4);
    struct Case {
        const char* name;
        int32 mask;
        bool musical;
        bool maps;
    } cases[] = {
        {"no filter", 0, true, true},
        {"bit 0", kStoreNoTimeMaps, true, false},
        {"other bits only", 0x6, true, true},
        {"bit 0 among others", 0x7, true, false},
        {"a linear domain keeps its period", kStoreNoTimeMaps, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTime time =
            c.musical ? TTime(tempo, signature, 960.0) : TTime(TTimeDomain::kSamples, 48000.0, 96000.0);
        FAttributes stored;
        {
            StoreFilter filter(c.mask);
            ASSERT_TRUE(time.storeAttributes(stored));
        }
        FAttributes* set = stored.getAttributes("Domain");
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->getIntValue("Type"), time.domain.type);
        EXPECT_EQ(stored.getFloatValue("Time"), time.value);
        EXPECT_EQ(set->contains(MRoot::kTempoTrackKey), c.maps);
        EXPECT_EQ(set->contains(MRoot::kSignatureTrackKey), c.maps);
        EXPECT_EQ(set->contains("Period"), !c.musical);
    }
    tempo->release();
    signature->release();
}

} // namespace
