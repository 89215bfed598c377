// The marker commands: a hidden current marker track gives way to a newly inserted one, appended
// to the track list when it holds markers and taken back out on undo, with every reference on it
// released exactly once whatever state the command ends in.
#include "sequencer/model/markers/mmarkercommands.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/model/edit/commands/mtrackcommands.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/markers/mmarkertrackevent.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtracklist.h"
#include "tests/model/edit/meventtesting.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A project whose root keeps a hidden current marker track, with a new marker track in its list.
struct ActivationProject {
    explicit ActivationProject(bool hiddenHoldsMarkers) {
        root->setDataNode(list);
        list->release();
        hidden = castToMarkerTrack(root->getMarkerTrack());
        hidden->addRef();
        if (hiddenHoldsMarkers) {
            EXPECT_TRUE(hidden->getDataNode()->addEvent(new AttributeTestEvent));
        }
        fresh = new MMarkerTrackEvent(root, u"Fresh");
        EXPECT_TRUE(list->addEvent(fresh));
    }
    ~ActivationProject() {
        root->setDataNode(nullptr);
        root->release();
        hidden->release();
    }
    // The references the hidden track must carry: the test's, the root's while it is current and
    // the track list's while it stands there.
    int32 expectedReferences() const {
        return 1 + (root->getMarkerTrack() == hidden ? 1 : 0) + (hidden->getParentNode() ? 1 : 0);
    }

    MRoot* root = new MRoot(nullptr);
    MTrackList* list = new MTrackList(u"Tracks");
    MMarkerTrackEvent* hidden = nullptr;
    MMarkerTrackEvent* fresh = nullptr;
};

// Runs the steps on the command: 'd' execute, 'u' undo, 'r' redo; false at the first that fails.
bool activationRun(MCommand* command, const char* steps) {
    for (const char* step = steps; *step; ++step) {
        bool ok = false;
        switch (*step) {
        case 'd':
            ok = MCommand::execute(command);
            break;
        case 'u':
            ok = MCommand::unexecute(command);
            break;
        case 'r':
            ok = command->performStep(MCommand::kRedo);
            break;
        }
        if (!ok) return false;
    }
    return true;
}

TEST(ActivateFromHidden, everyStateSwitchesTracksAndLeavesTheReferencesRight) {
    struct Case {
        const char* steps;
        bool hiddenHoldsMarkers;
        bool freshCurrent;
        bool hiddenListed;
    } cases[] = {
        {"", true, false, false},    {"d", true, true, true},       {"du", true, false, false},
        {"dur", true, true, true},   {"durur", true, true, true},   {"duru", true, false, false},
        {"", false, false, false},   {"d", false, true, false},     {"du", false, false, false},
        {"dur", false, true, false}, {"duru", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("steps \"") + c.steps + "\", markers " +
                     (c.hiddenHoldsMarkers ? "yes" : "no"));
        ActivationProject p(c.hiddenHoldsMarkers);
        auto* command = new MActivateFromHiddenCommand(p.root, p.hidden, p.fresh);
        ASSERT_TRUE(activationRun(command, c.steps));
        EXPECT_EQ(p.root->getMarkerTrack(), c.freshCurrent ? p.fresh : p.hidden);
        EXPECT_EQ(p.hidden->getParentNode(), c.hiddenListed ? p.list : nullptr);
        EXPECT_EQ(p.list->getEventCount(), c.hiddenListed ? 2 : 1);
        // A copy holds references of its own; it goes first, then the command itself.
        command->clone()->release();
        command->release();
        EXPECT_EQ(p.hidden->getRefCount(), p.expectedReferences());
    }
}

TEST(ActivateFromHidden, withoutATrackItFailsAndChangesNothing) {
    ActivationProject p(true);
    struct Case {
        const char* name;
        MRoot* root;
        MTrackEvent* previous;
        MTrackEvent* fresh;
    } cases[] = {
        {"no previous track", p.root, nullptr, p.fresh},
        {"no new track", p.root, p.hidden, nullptr},
        {"no root", nullptr, p.hidden, p.fresh},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* command = new MActivateFromHiddenCommand(c.root, c.previous, c.fresh);
        EXPECT_FALSE(MCommand::execute(command));
        EXPECT_EQ(p.root->getMarkerTrack(), p.hidden);
        EXPECT_EQ(p.hidden->getParentNode(), nullptr);
        command->release();
        EXPECT_EQ(p.hidden->getRefCount(), p.expectedReferences());
    }
}

TEST(ActivateFromHidden, isACommandByNameAndReportsThePreviousTrack) {
    CmObject* made = castToCmObject(ClassFactory::instance()->createInstance("MActivateFromHiddenCommand"));
    ASSERT_NE(made, nullptr);
    for (const char* name : {"MActivateFromHiddenCommand", "MCommand", "CmObject", "FObject"})
        EXPECT_TRUE(made->isTypeOf(name)) << name;
    EXPECT_FALSE(made->isTypeOf("MMacroCommand"));
    EXPECT_FALSE(MCommand::execute(static_cast<MCommand*>(made)));
    made->release();

    ActivationProject p(false);
    auto* command = new MActivateFromHiddenCommand(p.root, p.hidden, p.fresh);
    CmArray nodes;
    CmArray objects;
    command->getObjects(&nodes, &objects);
    EXPECT_EQ(nodes.count(), 0);
    ASSERT_EQ(objects.count(), 1);
    EXPECT_EQ(objects.at(0), p.hidden);
    command->release();
}

} // namespace
