/*
 * Exercises the FNode tree: unique sibling names, paths, traversal, parent links and storing
 * through attributes, and then FNodeID, which holds a path as a list of components. Parents take
 * over the creation reference of the children added to them, so most nodes are created with new
 * and never released by the test. Where a child is to outlive its parent or its removal, the test
 * adds a reference first.
 */
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/containers/fnode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> namesOf(CmArray& nodes) {
    std::vector<std::string> names;
    for (int32 i = 0; i < nodes.count(); i++) names.push_back(static_cast<FNode*>(nodes.at(i))->getName());
    return names;
}

} // namespace

TEST(FNode, numbersClashingSiblingNames) {
    FNode parent("Root", nullptr);
    auto* a = new FNode("Track", nullptr);
    auto* b = new FNode("Track", nullptr);
    auto* c = new FNode("Track", nullptr);
    parent.addChild(a);
    parent.addChild(b);
    parent.addChild(c);
    EXPECT_STREQ(a->getName(), "Track");
    // A clash adds the lowest free number, starting at 2. Renaming b to "Track" ignores its own
    // old name and gives "Track 2" again. "Track 3" is taken by c, and the number is appended to
    // the whole name: "Track 3 2".
    EXPECT_STREQ(b->getName(), "Track 2");
    EXPECT_STREQ(c->getName(), "Track 3");
    b->setName("Track");
    EXPECT_STREQ(b->getName(), "Track 2");
    b->setName("Track 3");
    EXPECT_STREQ(b->getName(), "Track 3 2");
    b->setName("");
    EXPECT_STREQ(b->getName(), "");
    FNode alone("Kept", nullptr);
    // An empty name is accepted for a node that has a parent, but ignored for one without.
    alone.setName("");
    EXPECT_STREQ(alone.getName(), "Kept");
}

TEST(FNode, buildsAndResolvesPaths) {
    FNode root("R", nullptr);
    auto* a = new FNode("A", nullptr);
    auto* b = new FNode("B", nullptr);
    root.addChild(a);
    a->addChild(b);
    String path;
    b->getPath(path);
    // The path leaves out the node at the top, so it can be passed back to findNode on the root.
    EXPECT_EQ(std::string(path.text8()), "A\\B");
    a->getPath(path);
    EXPECT_EQ(std::string(path.text8()), "A");
    EXPECT_EQ(root.findNode("A\\B", false), b);
    // The byte 0xA5 also separates components. The literal is split because B is a hex digit and
    // would otherwise become part of the escape.
    EXPECT_EQ(root.findNode("A\xA5"
                            "B",
                            false),
              b);
    // An empty path means the node itself only if the second argument is true. A trailing
    // separator leaves an empty last component, which matches nothing.
    EXPECT_EQ(root.findNode("", true), &root);
    EXPECT_EQ(root.findNode("", false), nullptr);
    EXPECT_EQ(root.findNode("A\\", false), nullptr);
    EXPECT_TRUE(root.isAncestorOf(b));
    EXPECT_FALSE(b->isAncestorOf(&root));
}

TEST(FNode, countsLeavesAndCollectsChildrenAfterTheirDescendants) {
    FNode root("root", nullptr);
    auto* a = new FNode("A", nullptr);
    root.addChild(a);
    a->addChild(new FNode("A1", nullptr));
    a->addChild(new FNode("A2", nullptr));
    root.addChild(new FNode("B", nullptr));
    CmArray out;
    root.collectNodes(out, true, true);
    // The starting node comes first; below it a node follows its descendants, so A stands after A1
    // and A2.
    EXPECT_EQ(namesOf(out), (std::vector<std::string>{"root", "A1", "A2", "A", "B"}));
    EXPECT_EQ(root.countLeaves(), 3);
    auto* only = new FNode("only", nullptr);
    auto* child = new FNode("c", nullptr);
    only->addChild(child);
    child->addRef();
    EXPECT_TRUE(only->removeChild(child));
    EXPECT_EQ(child->getParent(), nullptr);
    // A node without children counts no leaves, not even itself. removeChild has cleared the
    // parent link but released nothing, so the child still has two references to give back.
    EXPECT_EQ(only->countLeaves(), 0);
    child->release();
    child->release();
    only->release();
}

TEST(FNode, clearsParentOfChildThatOutlivesIt) {
    auto* parent = new FNode("P", nullptr);
    auto* child = new FNode("C", nullptr);
    parent->addChild(child);
    child->addRef();
    parent->release();
    // A destroyed parent must reset the link in a surviving child, or getParent would return a
    // dangling pointer.
    EXPECT_EQ(child->getParent(), nullptr);
    child->release();
}

TEST(FNode, roundTripsThroughAttributes) {
    FNode root("Devices", nullptr);
    root.addChild(new FNode("Mixer", nullptr));
    root.addChild(new FNode("Ports", nullptr));
    FAttributes tree;
    root.storeAttributes(tree);
    ASSERT_TRUE(tree.convertObjectsForArchive());
    FNode copy;
    copy.restoreAttributes(tree);
    EXPECT_STREQ(copy.getName(), "Devices");
    ASSERT_EQ(copy.countChildren(), 2);
    EXPECT_STREQ(copy.childAt(1)->getName(), "Ports");
    // The parent link has to lead to the copy, not to the stored root.
    EXPECT_EQ(copy.childAt(1)->getParent(), &copy);
}

TEST(FNodeID, readsPathsInEitherByteOrder) {
    FNodeID id;
    id.addComponent("Devices");
    id.addComponent("Mixer");
    String path;
    ASSERT_TRUE(id.readPath(path, true));
    EXPECT_EQ(std::string(path.text8()), "Devices\\Mixer");
    // With false as second argument only the last component is read.
    ASSERT_TRUE(id.readPath(path, false));
    EXPECT_EQ(std::string(path.text8()), "Mixer");

    FNodeID little;
    little.setByteOrder(0);
    little.addComponent("Devices");
    little.addComponent("Mixer");
    // The order is switched after the components are in, and the path must still read the same.
    little.setByteOrder(1);
    ASSERT_TRUE(little.readPath(path, true));
    EXPECT_EQ(std::string(path.text8()), "Devices\\Mixer");

    FNodeID empty, other;
    EXPECT_TRUE(empty.isEqualTo(other));
    EXPECT_FALSE(empty.isEqualTo(id));
    FNodeID copy(id);
    EXPECT_TRUE(copy.isEqualTo(id));
    String untouched("keep");
    // A failed read must leave the caller's string as it was.
    EXPECT_FALSE(empty.readPath(untouched, true));
    EXPECT_EQ(std::string(untouched.text8()), "keep");
}
