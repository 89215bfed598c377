// The search operations every container shares, over a list and an array of strings.
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/containers/cmstring.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

struct Kind {
    const char* name;
    std::function<CmContainer*()> make;
};

class ContainerSearch : public testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        container.reset(GetParam().make());
        container->setOwnership(CmContainer::kOwning);
    }
    void fill(std::initializer_list<const char8*> texts) {
        for (const char8* text : texts) container->add(new CmString(text));
    }
    std::unique_ptr<CmContainer, void (*)(CmContainer*)> container{nullptr,
                                                                   [](CmContainer* c) { c->release(); }};
};

} // namespace

TEST_P(ContainerSearch, atIsNullOutsideTheEntries) {
    EXPECT_EQ(container->at(0), nullptr);
    fill({"a", "b"});
    EXPECT_EQ(container->at(-1), nullptr);
    EXPECT_EQ(container->at(container->count()), nullptr);
    EXPECT_EQ(container->at(100), nullptr);
    ASSERT_NE(container->at(1), nullptr);
    CmString b("b");
    EXPECT_TRUE(b.isEqual(container->at(1)));
}

TEST_P(ContainerSearch, equalitySearchesFindTheFirstOfEqualEntries) {
    fill({"x", "dup", "y", "dup"});
    CmString dup("dup");
    CmString none("none");
    EXPECT_EQ(container->indexOf(&dup), 1);
    EXPECT_EQ(container->find(&dup), container->at(1));
    EXPECT_EQ(container->countEqual(&dup), 2);
    EXPECT_TRUE(container->containsEqual(&dup));
    // An equal object is not the same object.
    EXPECT_FALSE(container->containsIdentical(&dup));
    EXPECT_TRUE(container->containsIdentical(container->at(3)));

    EXPECT_EQ(container->indexOf(&none), -1);
    EXPECT_EQ(container->find(&none), nullptr);
    EXPECT_EQ(container->countEqual(&none), 0);
    EXPECT_FALSE(container->containsEqual(&none));
}

TEST_P(ContainerSearch, nullQueriesFindNothing) {
    fill({"a"});
    EXPECT_EQ(container->find(nullptr), nullptr);
    EXPECT_FALSE(container->containsEqual(nullptr));
    EXPECT_FALSE(container->containsIdentical(nullptr));
    EXPECT_EQ(container->countEqual(nullptr), 0);
    EXPECT_EQ(container->indexOf(nullptr), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Containers, ContainerSearch,
    testing::Values(Kind{"CmLinkedList", [] { return static_cast<CmContainer*>(new CmLinkedList); }},
                    Kind{"CmArray", [] { return static_cast<CmContainer*>(new CmArray); }}),
    [](const testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });
