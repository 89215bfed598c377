/*
 * Tests the branching history tree behind undo: linking and removing followers, choosing the
 * active one, rearranging entries and walking branches. Each case describes its tree as text
 * edges, which the Tree helper turns into linked nodes, and states the expected result as text
 * too, either an entry's followers or the actions met on a walk. The helper owns the nodes while
 * the links between them are set by the code under test.
 */
#include "sequencer/ui/commands/gactionnode.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionnodeiterator.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A history tree built from lines "parent child" (the root is "-"); each entry's action is named
// after it. A "*child" makes the child its parent's active follower.
class Tree {
public:
    // Edges are read in order, so a parent has to appear before its children: "A B" needs an
    // earlier "- A". Names must be unique, because a repeated one would replace the earlier node.
    explicit Tree(const std::vector<std::string>& edges) {
        // The root has no action, so walks meet a null action there.
        entries["-"] = std::make_unique<GActionNode>();
        for (const std::string& edge : edges) {
            const size_t space = edge.find(' ');
            std::string child = edge.substr(space + 1);
            const bool makeActive = child[0] == '*';
            if (makeActive) child = child.substr(1);
            GAction* action = new GAction(nullptr, child.c_str());
            entries[child] = std::make_unique<GActionNode>(action);
            // Gives up the creating reference once the node has the action; from here on the tests
            // reach it through the node.
            action->release();
            (*this)[edge.substr(0, space)]->insertChild(entries[child].get(), makeActive, -1);
        }
    }
    // Throws for an unknown name, so a misspelt edge stops the test instead of quietly adding an
    // empty entry.
    GActionNode* operator[](const std::string& name) { return entries.at(name).get(); }
    GActionNode* root() { return (*this)["-"]; }

    // The names of the entry's followers of the entry, "*" before the active one.
    std::string followers(const std::string& name) {
        GActionNode* entry = (*this)[name];
        std::string out;
        for (int32 i = 0; i < entry->countChildren(); ++i) {
            GActionNode* child = entry->getChild(i);
            out += (out.empty() ? "" : " ") + std::string(child == entry->getActiveChild() ? "*" : "") +
                   child->getAction()->getName().text8();
        }
        return out;
    }

    // A walk over the actions, names joined.
    static std::string walk(GActionNode* start, int32 mode) {
        // A null action does not end the walk, because the root yields one first; only isDone()
        // ends it.
        GActionNodeIterator iterator(start, mode);
        std::string out;
        while (!iterator.isDone())
            if (GAction* action = iterator.nextAction()) out += action->getName().text8();
        return out;
    }

private:
    // Nodes stay alive here after they are removed or detached from the tree, so their parent and
    // followers can still be checked.
    std::map<std::string, std::unique_ptr<GActionNode>> entries;
};

// The cases cross the border between one follower and several in both directions. A first follower
// becomes active even when this is not asked for, hence "*B C" after two plain inserts. Removing
// the active D from B, C, D makes B active, the first that remains.
TEST(ActionNode, keepsAnArrayOnlyForTwoOrMoreFollowers) {
    Tree tree({"- A"});
    EXPECT_EQ(tree.root()->countChildren(), 1);
    // With a single follower, index 1 is out of range and must give null.
    EXPECT_EQ(tree.root()->getChild(1), nullptr);

    struct Case {
        const char* what;
        std::vector<std::string> edges;
        const char* removed;   // null: none
        const char* followers; // of A afterwards
    };
    const Case cases[] = {
        {"a second follower fills the array, the new one active", {"- A", "A B", "A *C"}, nullptr, "B *C"},
        {"insert without making active", {"- A", "A B", "A C"}, nullptr, "*B C"},
        {"removing the active of three: the first remaining", {"- A", "A B", "A C", "A *D"}, "D", "*B C"},
        {"removing one of two empties the array", {"- A", "A B", "A *C"}, "B", "*C"},
        {"removing the only follower", {"- A", "A B"}, "B", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree t(c.edges);
        if (c.removed) t["A"]->removeChild(t[c.removed]);
        EXPECT_EQ(t.followers("A"), c.followers);
        if (c.removed) {
            // The removed entry must also lose its link upwards, not just vanish from its parent's
            // list.
            EXPECT_EQ(t[c.removed]->getParent(), nullptr);
        }
    }
}

// Choosing a follower moves the active mark without changing the order. An entry that follows
// elsewhere is refused and the old choice stays, both with one follower and with several.
TEST(ActionNode, setActiveChildChoosesOnlyAmongTheFollowers) {
    struct Case {
        const char* what;
        std::vector<std::string> edges;
        const char* chosen;
        bool result;
        const char* followers; // of A afterwards
    };
    const Case cases[] = {
        {"the active one already", {"- A", "A B"}, "B", true, "*B"},
        {"another follower of the array", {"- A", "A B", "A *C"}, "B", true, "*B C"},
        {"an entry following elsewhere is refused", {"- A", "A B", "A *C", "- Z"}, "Z", false, "B *C"},
        // Linking an entry whose parent is another would leave the tree inconsistent.
        {"without an array, an entry that is no follower is refused",
         {"- A", "A B", "- Z"},
         "Z",
         false,
         "*B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree t(c.edges);
        EXPECT_EQ(t["A"]->setActiveChild(t[c.chosen]), c.result);
        EXPECT_EQ(t.followers("A"), c.followers);
    }
}

// Detaching B from A hands B's followers to A, after those already there: X, B with C and D below
// gives X C D. D becomes active only if B was active before. Moving X under B puts it between B
// and its single follower C, giving B, X, C in a line. A refused operation must leave the
// followers as they were.
TEST(ActionNode, detachAndMoveUnderRearrangeTheTree) {
    struct Case {
        const char* what;
        std::vector<std::string> edges;
        const char* op; // "detach X" or "move X Q"
        bool result;
        std::vector<std::pair<std::string, std::string>> followers; // entry, its followers
    };
    const Case cases[] = {
        {"detach on the active path: its followers take its place",
         {"- A", "A X", "A *B", "B C", "B *D"},
         "detach B",
         true,
         {{"A", "X C *D"}}},
        {"detach off the active path: nothing becomes active",
         {"- A", "A *X", "A B", "B C", "B *D"},
         "detach B",
         true,
         {{"A", "*X C D"}}},
        {"detach of the root refused", {"- A"}, "detach -", false, {{"-", "*A"}}},
        {"move between Q and its active follower",
         {"- A", "A B", "B C", "A *D"},
         "move C D",
         true,
         {{"B", ""}, {"D", "*C"}}},
        {"move onto Q with its follower R",
         {"- A", "A *B", "A X", "B C"},
         "move X B",
         true,
         {{"A", "*B"}, {"B", "*X"}, {"X", "*C"}}},
        {"move onto an entry with two followers refused",
         {"- A", "A B", "A *C", "- Z"},
         "move Z A",
         false,
         {{"A", "B *C"}, {"-", "*A Z"}}},
        {"move onto its own parent refused", {"- A", "A B"}, "move B A", false, {{"A", "*B"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree t(c.edges);
        const std::string op = c.op;
        bool result;
        // The names are cut out by position: in "move X B" the first starts at 5, the space after
        // it is at 6 and the second starts at 7.
        if (op.rfind("detach ", 0) == 0)
            result = t[op.substr(7)]->detach();
        else
            result = t[op.substr(5, op.find(' ', 5) - 5)]->moveUnder(t[op.substr(op.find(' ', 5) + 1)]);
        EXPECT_EQ(result, c.result);
        for (const auto& [entry, followers] : c.followers) EXPECT_EQ(t.followers(entry), followers) << entry;
    }
}

// A mode of 0 or more names a branch, -1 follows the active path and -2 visits the whole tree. In
// the last case the branches are ABE, ABF and ACG, numbered 0 to 2, and 7 falls back to the last.
// The full walk takes the active path A C G, then the side branch B with its active F before E.
TEST(ActionNode, numbersBranchesAndWalksThem) {
    struct Case {
        const char* what;
        std::vector<std::string> edges;
        int32 branches;
        int32 activeBranch;
        std::vector<std::pair<int32, std::string>> walks; // mode, actions from the root
    };
    const Case cases[] = {
        {"two followers of A, the second active",
         {"- A", "A B", "A *C"},
         2,
         1,
         {{0, "AB"}, {1, "AC"}, {-1, "AC"}, {-2, "ACB"}}},
        {"the whole tree: active path first, then side branches as met",
         {"- A", "A B", "A *C", "C D"},
         2,
         1,
         {{-2, "ACDB"}, {-1, "ACD"}}},
        {"depth-first numbering; a missing branch follows the last one below",
         {"- A", "A B", "B E", "B *F", "A *C", "C G"},
         3,
         2,
         {{0, "ABE"}, {1, "ABF"}, {2, "ACG"}, {7, "ACG"}, {-2, "ACGBFE"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree t(c.edges);
        EXPECT_EQ(GActionNode::numberBranches(t.root()), c.branches);
        EXPECT_EQ(GActionNode::getActiveBranch(t.root()), c.activeBranch);
        for (const auto& [mode, actions] : c.walks) EXPECT_EQ(Tree::walk(t.root(), mode), actions) << mode;
    }
}

TEST(ActionNode, iteratorResetsToTheStartAndEntriesLinkTheirActions) {
    Tree t({"- A", "A *B"});
    GActionNodeIterator iterator(t.root(), GActionNodeIterator::kActivePath);
    // The root comes first and has no action, so null here means an entry without one and not the
    // end.
    EXPECT_EQ(iterator.nextAction(), nullptr);
    EXPECT_EQ(iterator.nextAction(), t["A"]->getAction());
    iterator.reset();
    EXPECT_EQ(iterator.nextAction(), nullptr);
    EXPECT_EQ(iterator.nextAction(), t["A"]->getAction());

    GAction* action = t["B"]->getAction();
    EXPECT_EQ(action->getHistoryEntry(), t["B"]);
    // The previous action is that of the parent entry. A follows the root, which has none, so A's
    // previous action is null.
    EXPECT_EQ(action->getPreviousAction(), t["A"]->getAction());
    EXPECT_EQ(t["A"]->getAction()->getPreviousAction(), nullptr);
    EXPECT_EQ(t["A"]->getAction()->getFollowerCount(), 1);
}

} // namespace
