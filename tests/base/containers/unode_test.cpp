/*
 * Tests UNode as a reference-counted tree node: child lists, parent links, paths, collecting
 * nodes, and storing to and restoring from attributes. A parent takes over the reference of a
 * child it accepts, and the child's parent link must be valid only while that parent holds it.
 * Most tests check both directions of the link, since getPath walks upwards and depends on it
 * ending.
 */
#include "sequencer/base/containers/unode.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(UNode, answersEmptyForNodeWithoutChildren) {
    UNode node(ConstString(u"n"));
    UNode other(ConstString(u"x"));
    EXPECT_EQ(node.getChildCount(), 0);
    EXPECT_EQ(node.getChild(0), nullptr);
    EXPECT_EQ(node.indexOfChild(&other), -1);
    // A node that never had children counts itself as one leaf. After its only child has been
    // removed, the same node counts 0, so the two states are not interchangeable.
    EXPECT_EQ(node.countLeaves(), 1);
    auto* child = new UNode(ConstString(u"c"));
    node.addChild(child);
    // Adding a child that is already there reports success but makes no second entry.
    EXPECT_TRUE(node.addChild(child));
    EXPECT_EQ(node.getChildCount(), 1);
    EXPECT_TRUE(node.removeChild(child));
    EXPECT_EQ(node.countLeaves(), 0);
    // removeChild gives the reference back to the caller, who has to release it.
    child->release();
    UNode upper(ConstString(u"Audio")), lower(ConstString(u"audio"));
    EXPECT_FALSE(upper.matches(&lower));
}

// A child that outlives its parent, or that was never taken in, must not point at a node that is
// gone: reading its path would then touch freed memory.
TEST(UNode, childNeverNamesAParentThatDoesNotHoldIt) {
    struct Case {
        const char* what;
        int32 index;
        bool inserted;
    };
    // The parent already holds one child, so index 1 appends and index 2 is refused.
    const Case cases[] = {
        {"index above the count", 2, false},
        {"index at the count", 1, true},
        {"negative index appends", -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* child = new UNode(ConstString(u"c"));
        {
            UNode node(ConstString(u"n"));
            node.addChild(new UNode(ConstString(u"first")));
            EXPECT_EQ(node.insertChild(child, c.index), c.inserted);
            if (c.inserted) {
                EXPECT_EQ(child->getParent(), &node);
                child->addRef(); // keeps the child beyond its parent
            } else {
                EXPECT_EQ(child->getParent(), nullptr);
            }
        }
        EXPECT_EQ(child->getParent(), nullptr);
        String path;
        // With no parent left, the walk must stop at the child itself.
        child->getPath(path, nullptr);
        // One reference remains in each case: the original one if the parent refused the child,
        // the added one if the parent took the original and released it.
        child->release();
    }
}

TEST(UNode, findsPathsAndCollectsInOrder) {
    UNode root(ConstString(u"root"));
    auto* audio = new UNode(ConstString(u"Audio"));
    auto* wave = new UNode(ConstString(u"Wave"));
    root.addChild(audio);
    audio->addChild(wave);
    root.addChild(new UNode(ConstString(u"B")));
    String path;
    wave->getPath(path);
    // The path leaves out the root, and findByPath called on that root accepts it in the same
    // form.
    EXPECT_EQ(std::u16string(path.text16()), u"Audio\\Wave");
    EXPECT_EQ(root.findByPath(path, false), wave);
    // The flag decides what an empty path means: the starting node itself, or nothing.
    EXPECT_EQ(root.findByPath(String(), true), &root);
    EXPECT_EQ(root.findByPath(String(), false), nullptr);
    CmArray out;
    root.collectNodes(out, true, true);
    std::vector<std::u16string> names;
    for (int32 i = 0; i < out.count(); i++)
        names.push_back(static_cast<UNode*>(out.at(i))->getText().text16());
    // The starting node comes first, but below it Wave precedes its parent Audio, so this is not a
    // plain parent-before-child order.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"root", u"Wave", u"Audio", u"B"}));
}

TEST(UNode, roundTripsThroughAttributes) {
    UNode root(ConstString(u"root"));
    root.addChild(new UNode(ConstString(u"Audio")));
    FAttributes tree;
    root.storeAttributes(tree);
    ASSERT_TRUE(tree.convertObjectsForArchive());
    UNode copy;
    copy.restoreAttributes(tree);
    EXPECT_EQ(std::u16string(copy.getText().text16()), u"root");
    ASSERT_EQ(copy.getChildCount(), 1);
    // The original root still holds its own Audio node, so the restored child has to name the copy
    // as its parent.
    EXPECT_EQ(copy.getChild(0)->getParent(), &copy);
}

// A restored node never takes itself or one of its ancestors as a child: the tree would hold
// itself and walking up from the node would never end.
TEST(UNode, restoreLeavesOutItselfAndItsAncestors) {
    auto* root = new UNode(ConstString(u"root"));
    auto* middle = new UNode(ConstString(u"middle"));
    root->addChild(middle);
    auto* node = new UNode(ConstString(u"node"));
    middle->addChild(node);
    {
        auto* leaf = new UNode(ConstString(u"leaf"));
        FAttributes tree;
        // Offers the node itself, its parent, its grandparent and one unrelated node. Only the
        // last may become a child, and the existing parent links must stay as they were.
        for (UNode* child : {node, middle, root, leaf}) tree.addToObjectList("Children", child, false);
        node->restoreAttributes(tree);
        // Drops the test's own reference. The leaf lives on because node now holds it.
        leaf->release();
    }
    EXPECT_EQ(node->getParent(), middle);
    EXPECT_EQ(middle->getParent(), root);
    EXPECT_EQ(root->getParent(), nullptr);
    ASSERT_EQ(node->getChildCount(), 1);
    EXPECT_EQ(std::u16string(node->getChild(0)->getText().text16()), u"leaf");
    String path;
    node->getChild(0)->getPath(path);
    // Walking up from the leaf ends at the root, which shows that no loop was formed.
    EXPECT_EQ(std::u16string(path.text16()), u"middle\\node\\leaf");
    // Releases the whole tree, as each parent holds the reference of its child.
    root->release();
}
