// Selections and viewers: a replacement keeps objects listed before and after alive and is
// framed by one begin and one end notice; a range selection orders its ends; a viewer holds what
// it names and finds contexts in its active one.
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/ui/tools/gselection.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Heard : public IDependent {
    tresult queryInterface(const TUID&, void**) override { return kNoInterface; }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    void update(FUnknown*, int32 message) override { messages.push_back(message); }
    std::vector<int32> messages;
};

TEST(GSelectionTest, aReplacementKeepsSharedObjectsAliveBetweenOneBeginAndOneEnd) {
    auto* kept = new CmObject;
    auto* dropped = new CmObject;
    auto* added = new CmObject;
    GSelection selection;
    EXPECT_TRUE(selection.add(kept));
    EXPECT_TRUE(selection.add(dropped));
    EXPECT_FALSE(selection.add(kept));
    EXPECT_FALSE(selection.add(nullptr));
    kept->release(); // the selection's reference is the last one
    ASSERT_NE(UpdateHandler::instance(true), nullptr);
    Heard heard;
    selection.addDependent(&heard);
    selection.replace({added, kept});
    selection.removeDependent(&heard);
    ASSERT_EQ(selection.count(), 2);
    EXPECT_EQ(selection.getFirst(), added);
    EXPECT_EQ(selection.at(1), kept);
    EXPECT_EQ(kept->getRefCount(), 1);
    EXPECT_FALSE(selection.contains(dropped));
    EXPECT_EQ(dropped->getRefCount(), 1);
    EXPECT_EQ(heard.messages, (std::vector<int32>{GSelection::kBeginChange, GSelection::kEndChange}));
    dropped->release();
    added->release();
}

TEST(GSelectionTest, aRangeSelectionIsOfTheRangeKindWithOrderedEnds) {
    PRangeSelection range(8.0, 3.0);
    EXPECT_TRUE(range.isRangeSelection());
    EXPECT_EQ(range.getKind(), GSelection::kRange);
    EXPECT_DOUBLE_EQ(range.getStart(), 3.0);
    EXPECT_DOUBLE_EQ(range.getEnd(), 8.0);
    EXPECT_FALSE(GSelection().isRangeSelection());
}

} // namespace
