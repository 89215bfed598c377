/*
 * Exercises the registry that maps filter names to creator functions: its built-in entries, adding
 * and removing names, creating filters and answering interface queries. Two creators that differ
 * in their tag make recording filters, which tell which creator ran and what name and context it
 * was given. Every test starts with a fresh factory, and the tear-down expects its own release to
 * be the last one, so a test that takes another reference must give it back.
 */
#include "sequencer/ui/graphics/bitmaps/bitmapfilterfactory.h"

#include "sequencer/base/values/ftaggedvalue.h"
#include "tests/ui/graphics/bitmaps/stubfilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A filter that remembers which creator made it and with what.
class RecordingFilter : public StubFilter {
public:
    // The name is copied into a string, while the context stays a bare pointer that serves for
    // comparing identity and takes no reference.
    RecordingFilter(int32 creatorTag, const char8* name, FUnknown* context)
        : creatorTag(creatorTag), name(name), context(context) {}

    int32 creatorTag;
    std::string name;
    FUnknown* context;
};

IBitmapFilter* createFirst(const char8* name, FUnknown* context) {
    return new RecordingFilter(1, name, context);
}

IBitmapFilter* createSecond(const char8* name, FUnknown* context) {
    return new RecordingFilter(2, name, context);
}

// Valid only for filters made by createFirst or createSecond. The cast is unchecked, so a built-in
// filter must not be passed here.
RecordingFilter* filterFactoryRecorded(IBitmapFilter* filter) {
    return static_cast<RecordingFilter*>(filter);
}

// Collects the names in registry order. Every index below the count must have a name, because a
// std::string cannot be built from null.
std::vector<std::string> namesOf(BitmapFilterFactory& factory) {
    std::vector<std::string> names;
    for (int32 i = 0; i < factory.getFilterCount(); i++) names.push_back(factory.getFilterName(i));
    return names;
}

// The order matters, as whole lists are compared. The size also serves as the first index past the
// built-in entries.
const std::vector<std::string> kBuiltinNames = {"AdjustHSL", "Desaturate", "ReplaceColor", "Tint",
                                                "Mirror",    "Rotate",     "PNMScale"};

class BitmapFilterFactoryTest : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so the factory is gone while the owner it
    // points to still exists.
    void TearDown() override { EXPECT_EQ(factory->release(), 0u); }

    FObject owner; // stands in for the back-end factory that owns the filter factory
    BitmapFilterFactory* factory = new BitmapFilterFactory(&owner);
};

TEST_F(BitmapFilterFactoryTest, registersTheBuiltinFiltersInOrder) {
    EXPECT_EQ(namesOf(*factory), kBuiltinNames);
    EXPECT_EQ(factory->getContext(), &owner);
    // The context is kept without a reference: the back-end factory owns the filter factory.
    EXPECT_EQ(owner.getRefCount(), 1);
}

TEST_F(BitmapFilterFactoryTest, namesOutsideTheRegistryAreNull) {
    // With seven built-in names the valid indexes are 0 to 6, so the middle value, 7, is the first
    // one past the end.
    for (int32 index : {-1, int32(kBuiltinNames.size()), 1000})
        EXPECT_EQ(factory->getFilterName(index), nullptr) << index;
}

TEST_F(BitmapFilterFactoryTest, registrationKeepsTheFirstCreatorOfAName) {
    struct Step {
        const char8* name;
        FilterCreator creator;
        tresult expected;
    };
    // The steps build on one another. The second "Blur" is turned down because the first is in
    // place, and "Desaturate" because the constructor registered it. A taken name answers
    // kResultFalse, a null name kInvalidArgument.
    const Step steps[] = {
        {"Blur", &createFirst, kResultOk},          {"Blur", &createSecond, kResultFalse},
        {"blur", &createSecond, kResultOk}, // another name: names compare case-sensitively
        {"Desaturate", &createFirst, kResultFalse}, {nullptr, &createFirst, kInvalidArgument},
    };
    for (const Step& step : steps)
        EXPECT_EQ(factory->registerFilter(step.creator, step.name), step.expected)
            << (step.name ? step.name : "(null)");

    std::vector<std::string> expectedNames = kBuiltinNames;
    expectedNames.push_back("Blur");
    expectedNames.push_back("blur");
    EXPECT_EQ(namesOf(*factory), expectedNames);

    IBitmapFilter* blur = factory->createFilter("Blur");
    ASSERT_NE(blur, nullptr);
    // Tag 1 proves that the refused second registration did not replace the creator.
    EXPECT_EQ(filterFactoryRecorded(blur)->creatorTag, 1);
    blur->release();
}

TEST_F(BitmapFilterFactoryTest, createFilterCallsTheCreatorOfTheExactName) {
    ASSERT_EQ(factory->registerFilter(&createFirst, "Glow"), kResultOk);
    ASSERT_EQ(factory->registerFilter(&createSecond, "GlowMore"), kResultOk);
    // A null creator is accepted at registration; it shows only when the filter is asked for, and
    // createFilter then answers null.
    ASSERT_EQ(factory->registerFilter(nullptr, "Hollow"), kResultOk);

    struct Case {
        const char8* name;
        int32 creatorTag; // 0: no filter
    };
    // The near misses rule out looser matching: "Glo" is a prefix of a registered name, "Glow "
    // has a trailing space, and "GlowMore" must not be taken for the shorter "Glow".
    const Case cases[] = {
        {"Glow", 1},  {"GlowMore", 2}, {"glow", 0}, {"GLOW", 0},  {"Glo", 0},
        {"Glow ", 0}, {"Hollow", 0},   {"", 0},     {nullptr, 0},
    };
    for (const Case& c : cases) {
        IBitmapFilter* filter = factory->createFilter(c.name);
        const char8* label = c.name ? c.name : "(null)";
        if (c.creatorTag == 0) {
            EXPECT_EQ(filter, nullptr) << label;
            continue;
        }
        ASSERT_NE(filter, nullptr) << label;
        EXPECT_EQ(filterFactoryRecorded(filter)->creatorTag, c.creatorTag) << label;
        EXPECT_EQ(filterFactoryRecorded(filter)->name, c.name) << label;
        EXPECT_EQ(filterFactoryRecorded(filter)->context, &owner) << label;
        // The factory keeps no reference to the filters it makes, so the caller's release is the
        // last.
        EXPECT_EQ(filter->release(), 0u) << label;
    }
}

TEST_F(BitmapFilterFactoryTest, unregisterRemovesOnlyThatNameAndKeepsTheOrder) {
    struct Step {
        const char8* name;
        tresult expected;
    };
    // Order counts here too: the second "Tint" fails because the first removed it, and "rotate"
    // fails on its case alone. Two of the seven names go, one from the front and one from the
    // middle, and five stay.
    const Step steps[] = {
        {"Tint", kResultOk},      {"Tint", kResultFalse},  {"rotate", kResultFalse},
        {"Absent", kResultFalse}, {nullptr, kResultFalse}, {"AdjustHSL", kResultOk},
    };
    for (const Step& step : steps)
        EXPECT_EQ(factory->unregisterFilter(step.name), step.expected) << (step.name ? step.name : "(null)");

    EXPECT_EQ(namesOf(*factory),
              (std::vector<std::string>{"Desaturate", "ReplaceColor", "Mirror", "Rotate", "PNMScale"}));
    // A removed name can be registered again, at the end.
    EXPECT_EQ(factory->registerFilter(&createFirst, "Tint"), kResultOk);
    EXPECT_EQ(namesOf(*factory).back(), "Tint");
}

TEST_F(BitmapFilterFactoryTest, answersItsInterfaceAndItsClassChain) {
    IBitmapFilterFactory* asInterface = nullptr;
    // A successful query adds a reference that the caller must release, hence the count of 2
    // below.
    ASSERT_EQ(factory->queryInterface(IBitmapFilterFactory::iid, reinterpret_cast<void**>(&asInterface)),
              kResultOk);
    ASSERT_EQ(asInterface, static_cast<IBitmapFilterFactory*>(factory));
    EXPECT_EQ(factory->getRefCount(), 2);
    // Release through the interface reaches the object's count.
    EXPECT_EQ(asInterface->release(), 1u);

    FObject* asObject = nullptr;
    // Asking the interface for FObject must lead back to the same object, which is why the pointer
    // is compared after a cast to that base.
    ASSERT_EQ(asInterface->queryInterface(FObject::iid, reinterpret_cast<void**>(&asObject)), kResultOk);
    EXPECT_EQ(asObject, static_cast<FObject*>(factory));
    asObject->release();

    // Starts as a non-null value, so that the null found afterwards proves the failed query
    // cleared it.
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->queryInterface(IBitmapFilter::iid, &other), kNoInterface);
    EXPECT_EQ(other, nullptr);

    EXPECT_STREQ(factory->getClassName(), "BitmapFilterFactory");
    // The second argument decides whether base classes count: "FObject" matches with true and
    // fails with false, while the class's own name matches even with false.
    EXPECT_TRUE(factory->isTypeOf("BitmapFilterFactory", false));
    EXPECT_TRUE(factory->isTypeOf("FObject", true));
    EXPECT_FALSE(factory->isTypeOf("FObject", false));
    EXPECT_FALSE(factory->isTypeOf("CmObject", true));
}

} // namespace
