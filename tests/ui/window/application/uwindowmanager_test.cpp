#include "sequencer/ui/window/application/uwindowmanager.h"

#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/ui/window/application/uwindowlayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Workspaces, areReadBoundedAndWrittenBack) {
    UWindowManager& manager = *UWindowManager::instance();
    manager.setDefaultWorkspaces();
    ASSERT_EQ(manager.countWorkspaces(), 1);
    EXPECT_EQ(manager.getWorkspaceName(0), "Main");
    EXPECT_EQ(manager.getWorkspaceName(1), "");
    EXPECT_FALSE(manager.isPerProjectLayout());

    struct Case {
        const char* behaviour;
        std::vector<const char*> names;
        int64 active;
        std::vector<std::string> expected;
        int32 expectedActive;
    };
    const std::vector<Case> cases = {
        {"as stored", {"Main", "Mix", "Record"}, 2, {"Main", "Mix", "Record"}, 2},
        {"an index beyond the list is the first", {"Main", "Mix"}, 5, {"Main", "Mix"}, 0},
        {"a negative index is the first", {"Main", "Mix"}, -1, {"Main", "Mix"}, 0},
        {"empty names are dropped", {"", "Mix"}, 0, {"Mix"}, 0},
        {"no names give the default", {}, 0, {"Main"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        FAttributes stored;
        for (const char* name : c.names) stored.addToStringList(UWindowManager::kWorkspacesKey, name);
        stored.setInt(UWindowManager::kActiveWorkspaceKey, c.active);
        manager.setWorkspaces(stored);
        std::vector<std::string> names;
        for (int32 i = 0; i < manager.countWorkspaces(); ++i) names.push_back(manager.getWorkspaceName(i));
        EXPECT_EQ(names, c.expected);
        EXPECT_EQ(manager.getActiveWorkspaceIndex(), c.expectedActive);
    }

    FAttributes many;
    for (int i = 0; i < 500; ++i)
        many.addToStringList(UWindowManager::kWorkspacesKey, ("W" + std::to_string(i)).c_str());
    auto* projectLayouts = new FAttributes;
    projectLayouts->setInt("Kept", 7);
    many.setObject(UWindowManager::kProjectLayoutsKey, projectLayouts, true);
    manager.setWorkspaces(many);
    EXPECT_LT(manager.countWorkspaces(), 500) << "a stored list is bounded";
    EXPECT_TRUE(manager.hasChanges());
    manager.refresh();
    EXPECT_FALSE(manager.hasChanges());

    FAttributes written;
    manager.fillWorkspaces(written);
    EXPECT_EQ(written.getListCount(UWindowManager::kWorkspacesKey), manager.countWorkspaces());
    FAttributes* kept = written.getAttributes(UWindowManager::kProjectLayoutsKey);
    ASSERT_NE(kept, nullptr) << "the project-layout settings go back unchanged";
    EXPECT_EQ(kept->getIntValue("Kept"), 7);
    manager.setDefaultWorkspaces();
    manager.refresh();
}

TEST(WindowManagerProject, theActiveDocumentsLayoutsAreHeldUntilTakenBack) {
    UWindowManager& manager = *UWindowManager::instance();
    FObject root;
    manager.setCurrentProject(&root);
    EXPECT_EQ(manager.getCurrentProject(), &root);
    auto* layouts = new UWindowLayout;
    manager.setProjectLayouts(layouts);
    EXPECT_EQ(layouts->getRefCount(), 2);
    CmObject* taken = manager.takeProjectLayouts();
    EXPECT_EQ(taken, layouts);
    EXPECT_EQ(manager.takeProjectLayouts(), nullptr) << "taken once";
    taken->release();
    layouts->release();
    manager.setCurrentProject(nullptr);
    EXPECT_EQ(manager.getCurrentProject(), nullptr);
}

} // namespace
