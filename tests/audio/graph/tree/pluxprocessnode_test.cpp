/*
 * Checks how process nodes keep their tree consistent: linking, moving and removing children, and
 * passing set-up calls down from parent to child. Most tests build a small tree on the stack with
 * heap-allocated children, call the parent and then look at the child. Two helper nodes make the
 * traffic visible, one by logging calls and one by changing the tree during a walk. Reference
 * counts matter throughout, since parent and test each hold their own reference to a child. The
 * last test covers creating graph classes by name.
 */
#include "sequencer/audio/graph/tree/pluxprocessnode.h"

#include "sequencer/base/objects/metaclass.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A node that records the set-up calls it receives.
class RecordingNode : public PluxProcessNode {
public:
    // Without a list the node logs nothing but still remembers its latest root.
    explicit RecordingNode(std::vector<const char*>* calls = nullptr) : calls(calls) {}

    void setRoot(PluxProcessNode* node) override {
        root = node;
        note("setRoot");
        PluxProcessNode::setRoot(node);
    }
    void startProcessing() override {
        note("start");
        PluxProcessNode::startProcessing();
    }
    void reset() override {
        note("reset");
        PluxProcessNode::reset();
    }
    void refresh() override {
        note("refresh");
        PluxProcessNode::refresh();
    }

    PluxProcessNode* root = nullptr;

private:
    void note(const char* what) {
        if (calls) calls->push_back(what);
    }
    // Not owned: the list must outlive the node, so the test that uses it declares it before the
    // parent, which is destroyed first.
    std::vector<const char*>* calls;
};

// Removes itself from its parent while the parent walks its children.
class LeavingNode : public PluxProcessNode {
public:
    // Removal drops the parent's reference, so nothing here touches the node after that call. The
    // parent check lets a later refresh of a detached node merely count.
    void refresh() override {
        ++refreshes;
        if (getParent()) getParent()->removeChild(this);
    }
    int32 refreshes = 0;
};

TEST(PluxProcessNodeTest, addChildKeepsEachChildOnceAndIgnoresNull) {
    PluxProcessNode parent;
    auto* child = new PluxProcessNode;
    parent.addChild(child);
    parent.addChild(child);
    parent.addChild(nullptr);
    EXPECT_EQ(parent.countChildren(), 1);
    EXPECT_EQ(child->getParent(), &parent);
    // The parent holds one reference of its own.
    EXPECT_EQ(child->getRefCount(), 2);
    child->release();
}

TEST(PluxProcessNodeTest, childMovedToAnotherParentLeavesTheFirst) {
    PluxProcessNode first;
    PluxProcessNode second;
    auto* child = new PluxProcessNode;
    first.addChild(child);
    second.addChild(child);
    EXPECT_FALSE(first.containsChild(child));
    EXPECT_TRUE(second.containsChild(child));
    EXPECT_EQ(child->getParent(), &second);
    // One reference is the test's and one is the second parent's. A count of 3 would mean the
    // first parent had kept its own.
    EXPECT_EQ(child->getRefCount(), 2);
    child->release();
}

TEST(PluxProcessNodeTest, childAddedLaterGetsTopmostRootAndCurrentSetUpFirst) {
    PluxProcessNode top;
    auto* middle = new PluxProcessNode;
    top.addChild(middle);
    top.setSampleRate(48000.0);
    top.setBlockSize(256, 128);
    auto* late = new RecordingNode;
    middle->addChild(late);
    // The root is the top of the whole tree, not middle, the direct parent.
    EXPECT_EQ(late->root, &top);
    EXPECT_EQ(late->getBlockSize(), 256);
    EXPECT_EQ(late->getSubBlockSize(), 128);
    EXPECT_DOUBLE_EQ(late->getSampleRate(), 48000.0);
    EXPECT_DOUBLE_EQ(late->getSamplePeriod(), 1.0 / 48000.0);
    // The sub-block period is the plain reciprocal of the sub-block size, 1/128 = 0.0078125, and
    // does not involve the sample rate.
    EXPECT_DOUBLE_EQ(late->getSubBlockPeriod(), 1.0 / 128.0);
    late->release();
    middle->release();
}

TEST(PluxProcessNodeTest, nonPositiveRatesAndSubBlocksLeaveTheirReciprocalsZero) {
    struct Case {
        double rate;
        int32 subBlock;
        double period;
        double subPeriod;
    };
    // Zero and negative inputs must both give 0 rather than an infinite or negative reciprocal;
    // the last row shows the normal case, with 1/64 = 0.015625.
    const Case cases[] = {{0.0, 0, 0.0, 0.0}, {-1.0, -4, 0.0, 0.0}, {44100.0, 64, 1.0 / 44100.0, 1.0 / 64.0}};
    for (const Case& c : cases) {
        PluxProcessNode node;
        node.setSampleRate(c.rate);
        node.setBlockSize(128, c.subBlock);
        EXPECT_DOUBLE_EQ(node.getSamplePeriod(), c.period) << c.rate;
        EXPECT_DOUBLE_EQ(node.getSubBlockPeriod(), c.subPeriod) << c.subBlock;
    }
}

TEST(PluxProcessNodeTest, inactiveNodeStopsStartButPassesResetAndRingPosition) {
    std::vector<const char*> calls;
    PluxProcessNode parent;
    auto* child = new RecordingNode(&calls);
    parent.addChild(child);
    // Adding the child already logged its setRoot call, which would otherwise appear in the
    // comparison below.
    calls.clear();
    parent.setActive(false);
    parent.startProcessing();
    parent.reset();
    parent.setRingSize(2);
    parent.setRingPosition(1);
    EXPECT_EQ(calls, (std::vector<const char*>{"reset"}));
    EXPECT_EQ(child->getRingPosition(), 1);
    EXPECT_EQ(child->getRingSize(), 2);
    // The child keeps its own flag.
    EXPECT_TRUE(child->isActive());
    child->release();
}

TEST(PluxProcessNodeTest, childThatRemovesItselfDoesNotEndTheWalk) {
    PluxProcessNode parent;
    auto* leaving = new LeavingNode;
    auto* stays = new LeavingNode;
    auto* last = new RecordingNode;
    parent.addChild(leaving);
    parent.addChild(last);
    parent.addChild(stays);
    // Keeps the node alive for the checks after it leaves: creation, addChild and this call make 3
    // references, the removal leaves 2, and the two releases below use those up.
    leaving->addRef();
    parent.refresh();
    EXPECT_EQ(leaving->refreshes, 1);
    EXPECT_EQ(leaving->getParent(), nullptr);
    EXPECT_FALSE(parent.containsChild(leaving));
    // The walk went on past the shrunken list instead of reading beyond it.
    EXPECT_EQ(stays->refreshes, 1);
    leaving->release();
    leaving->release();
    last->release();
    stays->release();
}

TEST(PluxProcessNodeTest, removedChildBecomesItsOwnRoot) {
    PluxProcessNode parent;
    auto* child = new RecordingNode;
    parent.addChild(child);
    EXPECT_EQ(child->root, &parent);
    EXPECT_TRUE(parent.removeChild(child));
    // Removal passes the child itself as the new root, so it no longer refers to the old tree.
    EXPECT_EQ(child->root, child);
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_FALSE(parent.removeChild(child));
    child->release();
}

TEST(PluxProcessNodeTest, destroyedParentLeavesNoChildPointingAtIt) {
    auto* parent = new PluxProcessNode;
    auto* child = new PluxProcessNode;
    parent->addChild(child);
    // This drops the only reference to the parent and destroys it, while the child lives on
    // through the test's own reference.
    parent->release();
    EXPECT_EQ(child->getParent(), nullptr);
    child->release();
}

TEST(PluxProcessNodeTest, graphClassesAreCreatableByTheirRegisteredNames) {
    struct Case {
        const char* name;
        const char* base;
    };
    const Case cases[] = {
        {"PluxProcessNode", "CmObject"},        {"PluxProcessUnit", "PluxProcessNode"},
        {"PluxProcessRoot", "PluxProcessNode"}, {"PluxOperator", "PluxProcessNode"},
        {"PluxProcessTimer", "CmObject"},
    };
    for (const Case& c : cases) {
        FUnknown* made = ClassFactory::instance()->createInstance(c.name);
        // A fatal check, because the lines after it use the pointer; a failure ends the test and
        // skips the remaining rows.
        ASSERT_NE(made, nullptr) << c.name;
        CmObject* object = castToCmObject(made);
        ASSERT_NE(object, nullptr) << c.name;
        EXPECT_STREQ(object->getClassName(), c.name);
        EXPECT_TRUE(object->isTypeOf(c.base)) << c.name;
        made->release();
    }
}

} // namespace
