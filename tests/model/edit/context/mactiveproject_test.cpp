// The one answer to "is this node in the active project?": what it says for each project and
// node, and that the insert/remove and the move commands both follow it when they connect and
// disconnect an event.
#include "sequencer/model/edit/context/mactiveproject.h"

#include "sequencer/model/edit/commands/mmovecommand.h"
#include "sequencer/model/edit/commands/mstructurecommands.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/mroot.h"
#include "tests/model/edit/meventtesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

MRoot* activeProjectRoot = nullptr;
bool activeIsNamed(MRoot* root) {
    return root == activeProjectRoot;
}
bool everyProjectActive(MRoot*) {
    return true;
}

using Journal = std::vector<std::string>;

// An event that journals when it is connected to and disconnected from the engine.
class JournalEvent : public AttributeTestEvent {
public:
    explicit JournalEvent(double at) { start = at, length = 1.0; }
    bool activate() override {
        journal.push_back("activate");
        return AttributeTestEvent::activate();
    }
    bool deactivate() override {
        journal.push_back("deactivate");
        return AttributeTestEvent::deactivate();
    }
    Journal take() {
        Journal taken;
        taken.swap(journal);
        return taken;
    }
    Journal journal;
};

class ActiveProject : public ::testing::Test {
public:
    ~ActiveProject() override {
        setActiveProjectQuery(nullptr);
        activeProjectRoot = nullptr;
        for (MListNode* node : {inA, inB, loose}) {
            node->setRoot(nullptr);
            node->release();
        }
        a->release();
        b->release();
    }

    MRoot* a = new MRoot;
    MRoot* b = new MRoot;
    MListNode* inA = withRoot(a);
    MListNode* inB = withRoot(b);
    MListNode* loose = withRoot(nullptr);

private:
    static MListNode* withRoot(MRoot* root) {
        auto* node = new MListNode(u"Node");
        node->setRoot(root);
        return node;
    }
};

// Each case sets the query, then asks about a node and lets an insert (undone again) and an
// inside move act on an event of that node: they connect and disconnect it exactly when the
// answer is yes.
TEST_F(ActiveProject, bothCommandFamiliesConnectEventsExactlyWhereTheAnswerIsYes) {
    struct Case {
        const char* situation;
        MActiveProjectQuery query;
        MRoot* active;
        MListNode* ActiveProject::*node;
        bool answer;
    };
    const std::vector<Case> cases = {
        {"no project manager has answered yet", nullptr, nullptr, &ActiveProject::inA, false},
        {"the node's project is the active one", &activeIsNamed, a, &ActiveProject::inA, true},
        {"another project is the active one", &activeIsNamed, a, &ActiveProject::inB, false},
        {"no project is active", &activeIsNamed, nullptr, &ActiveProject::inA, false},
        {"a node outside any project", &everyProjectActive, nullptr, &ActiveProject::loose, false},
        {"the query was withdrawn", nullptr, a, &ActiveProject::inA, false},
    };
    for (const Case& c : cases) {
        setActiveProjectQuery(c.query);
        activeProjectRoot = c.active;
        MListNode* node = this->*c.node;
        EXPECT_EQ(isInActiveProject(node), c.answer) << c.situation;
        EXPECT_EQ(isActiveProject(node->getRoot()), c.answer) << c.situation;

        auto* event = new JournalEvent(2.0);
        {
            // The node takes the test's reference and hands it back on undo.
            MInsertCommand insert(event, node);
            insert.setFlag(MInsertCommand::OwnsEvent, false);
            ASSERT_TRUE(insert.doIt()) << c.situation;
            EXPECT_EQ(event->take(), c.answer ? Journal{"activate"} : Journal{}) << c.situation;
            ASSERT_TRUE(insert.undoIt()) << c.situation;
            EXPECT_EQ(event->take(), c.answer ? Journal{"deactivate"} : Journal{}) << c.situation;
        }
        ASSERT_TRUE(node->addEvent(event)) << c.situation;
        MMoveInsideCommand move(event, node, 3.0, 1);
        ASSERT_TRUE(move.doIt()) << c.situation;
        EXPECT_EQ(event->take(), c.answer ? (Journal{"deactivate", "activate"}) : Journal{}) << c.situation;
        EXPECT_EQ(event->getStart(), 3.0) << c.situation;
        // Taking it out hands the node's reference back.
        EXPECT_TRUE(node->removeEvent(event)) << c.situation;
        event->release();
    }
    EXPECT_FALSE(isInActiveProject(nullptr));
    setActiveProjectQuery(&everyProjectActive);
    EXPECT_FALSE(isActiveProject(nullptr));
}

} // namespace
