// The device layer finds the component through the registry, by category and name.
#include <gtest/gtest.h>

#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "tests/halyx/halyxcontract.h"

namespace {

// The found field answers for findComponent and createInstance alike, so a key that one of them
// accepts and the other refuses fails the test.
struct HalyxLookup {
    const char8* category;
    const char8* name;
    bool found;
};

class HalyxRegistration : public testing::TestWithParam<HalyxLookup> {};

} // namespace

TEST_P(HalyxRegistration, findsTheManagerByExactCategoryAndNameInAnyCase) {
    const HalyxLookup& c = GetParam();
    FComponentRegistry& registry = FComponentRegistry::instance();
    EXPECT_EQ(registry.findComponent(c.category, String(c.name)) != nullptr, c.found);
    FUnknown* made = registry.createInstance(nullptr, c.category, String(c.name));
    ASSERT_EQ(made != nullptr, c.found);
    // A miss ends here, after createInstance has also had to give null. Only the hits go on to use
    // the object.
    if (!made) return;
    void* manager = nullptr;
    ASSERT_EQ(made->queryInterface(IHalyxManager::iid, &manager), kResultOk);
    // The manager now lives on the reference that queryInterface gave, so the one from
    // createInstance can go. The last release below gives back the second.
    made->release();
    auto* halyx = static_cast<IHalyxManager*>(manager);
    ASSERT_EQ(halyx->initialize(nullptr), kResultOk);
    String error;
    IHalyxDevice* device = halyx->openDevice("Halyx Dummy", &error);
    ASSERT_NE(device, nullptr) << utf8(error);
    EXPECT_EQ(halyx->closeDevice(device), 0);
    EXPECT_EQ(halyx->terminate(), kResultOk);
    halyx->release();
}

// Letter case is free in the name but not in the category. A trailing blank counts as a
// difference, and a part of the name, such as "Manager", is not enough.
INSTANTIATE_TEST_SUITE_P(Lookups, HalyxRegistration,
                         testing::Values(HalyxLookup{"Halyx", "Device Manager", true},
                                         HalyxLookup{"Halyx", "device manager", true},
                                         HalyxLookup{"Halyx", "DEVICE MANAGER", true},
                                         HalyxLookup{"halyx", "Device Manager", false},
                                         HalyxLookup{"HALYX", "Device Manager", false},
                                         HalyxLookup{"Halyx", "Device Manager ", false},
                                         HalyxLookup{"Halyx", "Manager", false}));
