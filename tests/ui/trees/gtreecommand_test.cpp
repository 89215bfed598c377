#include "sequencer/ui/trees/gtreecommand.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A pool-like tree: "Audio" with the takes a to e, and an empty "Trash".
class TreeMoveFixture : public ::testing::Test {
protected:
    void SetUp() override {
        tree = new GTree(u"Media", nullptr, GTree::kOwnsObjects);
        audio = tree->addEntry(nullptr, u"Audio", -1);
        trash = tree->addEntry(nullptr, u"Trash", -1);
        for (const char16* name : {u"a", u"b", u"c", u"d", u"e"})
            tree->addEntry(audio, new CmString(name), name, -1);
    }
    void TearDown() override { tree->release(); }

    static std::string namesIn(const GTreeEntry* folder) {
        std::string names;
        for (GTreeEntry* e = folder->getFirstSubEntry(); e; e = e->getNextSibling())
            names += e->getOwnName().text8();
        return names;
    }

    // One action moving the named takes of "Audio" into "Trash", as "Trash Unused Media" does.
    GAction* trashAction(const std::string& names) {
        auto* action = new GAction;
        for (char name : names) {
            GTreeEntry* entry = nullptr;
            for (GTreeEntry* e = audio->getFirstSubEntry(); e; e = e->getNextSibling())
                if (e->getOwnName().text8()[0] == name) entry = e;
            auto* command = new GTreeMoveCommand(tree, entry, trash);
            action->addTarget(command->getInterface(), false);
        }
        return action;
    }

    GTree* tree = nullptr;
    GTreeEntry* audio = nullptr;
    GTreeEntry* trash = nullptr;
};

TEST_F(TreeMoveFixture, UndoPutsEntriesBackAtTheirOldPlacesAndRedoMovesThemAgain) {
    struct Case {
        const char8* moved;
        const char8* audioAfter;
        const char8* trashAfter;
    } cases[] = {
        {"a", "bcde", "a"},
        {"ce", "abd", "ce"},
        {"eba", "cd", "eba"},
        {"abcde", "", "abcde"},
    };
    for (const Case& c : cases) {
        GAction* action = trashAction(c.moved);
        ASSERT_TRUE(action->execute()) << c.moved;
        EXPECT_EQ(namesIn(audio), c.audioAfter) << c.moved;
        EXPECT_EQ(namesIn(trash), c.trashAfter) << c.moved;
        tree->setModified(false);
        ASSERT_TRUE(action->undo()) << c.moved;
        EXPECT_EQ(namesIn(audio), "abcde") << c.moved;
        EXPECT_EQ(namesIn(trash), "") << c.moved;
        EXPECT_TRUE(tree->isModified());
        ASSERT_TRUE(action->redo()) << c.moved;
        EXPECT_EQ(namesIn(audio), c.audioAfter) << c.moved;
        EXPECT_EQ(namesIn(trash), c.trashAfter) << c.moved;
        ASSERT_TRUE(action->undo()) << c.moved;
        EXPECT_EQ(namesIn(audio), "abcde") << c.moved;
        action->release();
    }
}

TEST_F(TreeMoveFixture, AFolderLeftEmptyIsCollapsedAndClosed) {
    GTreeEntry* take = audio->getFirstSubEntry();
    GTreeEntry* folder = tree->addEntry(audio, u"Sub", -1);
    ASSERT_TRUE(tree->moveEntry(take, folder));
    tree->setExpanded(folder, true);
    tree->setOpen(folder, true);
    auto* command = new GTreeMoveCommand(tree, take, trash);
    EXPECT_TRUE(command->getInterface()->perform(0));
    EXPECT_EQ(command->getState(), kActionDone);
    EXPECT_FALSE(folder->isExpanded());
    EXPECT_FALSE(folder->hasFlag(GTreeEntry::kOpen));
    EXPECT_EQ(command->getOtherParent(), folder);
    command->release();
}

TEST_F(TreeMoveFixture, AnEntryLeavingContentsMadeOnDemandIsNotKeptForUndo) {
    audio->setFlag(GTreeEntry::kContentsFetched, true);
    for (bool force : {false, true}) {
        auto* command = new GTreeMoveCommand(tree, audio->getFirstSubEntry(), trash, force);
        EXPECT_TRUE(command->getInterface()->perform(0));
        EXPECT_EQ(command->getState(), force ? kActionDone : kActionVoid) << force;
        command->release();
    }
    EXPECT_EQ(namesIn(trash), "ab");
}

TEST_F(TreeMoveFixture, AnEntryTheTreeLetGoIsLeftAloneWhenUndone) {
    GAction* action = trashAction("b");
    ASSERT_TRUE(action->execute());
    // The folder goes with the entry in it; the command still holds the entry.
    ASSERT_TRUE(tree->removeEntry(trash));
    EXPECT_TRUE(action->undo());
    EXPECT_EQ(namesIn(audio), "acde");
    action->release();
}

} // namespace
