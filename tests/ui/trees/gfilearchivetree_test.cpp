// The tree family installs the factory of archive trees when the program starts: an archive's tree
// is a sorted `GTree` whose root entry carries the archive's root node without holding it.
#include "sequencer/foundation/files/fpath.h"
#include "sequencer/foundation/files/fresourcearchive.h"
#include "sequencer/ui/trees/gfilearchivetree.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"

#include <gtest/gtest.h>

namespace {

TEST(FileArchiveTree, anArchiveGivesATreeOverItsNodesThroughTheInstalledFactory) {
    EXPECT_EQ(FFileArchive::getTreeFactory(), &gMakeFileArchiveTree) << "installed before main";
    auto* archive = new FResourceArchive;
    EXPECT_EQ(archive->getTree(), nullptr) << "no nodes yet";
    FPath entry(u"\\bitmaps\\knob.png", FPath::kFile);
    ASSERT_NE(archive->createNode(&entry), nullptr);
    FFileArchiveNode* root = archive->getRoot();
    ASSERT_NE(root, nullptr);
    const int32 rootReferences = root->getRefCount();

    CmObject* made = archive->getTree();
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->isTypeOf("GTree"));
    auto* tree = static_cast<GTree*>(made);
    EXPECT_EQ(tree->getRoot()->getObject(), root);
    EXPECT_EQ(tree->getFlags(), GTree::kSorted);
    EXPECT_EQ(root->getRefCount(), rootReferences) << "the tree does not hold the nodes";
    EXPECT_EQ(archive->getTree(), made);
    archive->release();
}

} // namespace
