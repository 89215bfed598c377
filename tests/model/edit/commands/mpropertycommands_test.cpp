// Property commands: each exchange undone and redone through a project's history back to exactly
// the stored model, the colour kinds, void lock edits, the mute state given back as it was,
// merging, what is reported to the node, the paths without an accessor, content-node ownership and
// a macro whose third command fails.
#include "sequencer/model/edit/commands/mpropertycommands.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/ui/commands/gactionnode.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "tests/model/edit/commands/mstoredforms.h"
#include "tests/model/edit/meventtesting.h"
#include "tests/support/bytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

int64 propertyFakeNow = 0;
int64 propertyFakeClock() {
    return propertyFakeNow;
}

// An event that keeps its own name (no content node) and stores it.
class NamedEvent : public AttributeTestEvent {
public:
    explicit NamedEvent(double at) { start = at, length = 1.0; }
    void setName(const char16* text) override { title = text ? text : u""; }
    const char16* getName() const override { return title.text16(); }
    bool storeAttributes(FAttributes& tree) override {
        const bool done = AttributeTestEvent::storeAttributes(tree);
        tree.setString("Title", title.text16());
        tree.setInt("Prio", priority);
        return done;
    }
    String title{u"Plain"};
};

// A list node that counts its change reports and can withhold its write accessor.
class PropertyCountingNode : public MListNode {
public:
    explicit PropertyCountingNode(const char16* name) : MListNode(name) {}
    void eventChanged(MEvent* event, bool contentChanged) override {
        ++changes;
        MListNode::eventChanged(event, contentChanged);
    }
    MAccessor* newAccessor(int32 mode) override {
        return closed && mode == kWrite ? nullptr : MListNode::newAccessor(mode);
    }
    int changes = 0;
    bool closed = false;
};

// A node holding a plain event (own name, priority 3) and a part-like event whose name lives in
// its content node "Part"; both belong to the node.
struct PropertyModel {
    PropertyModel() {
        plain->priority = 3;
        auto* content = new MListNode(u"Part");
        part->setDataNode(content);
        content->release();
        part->start = 4.0;
        EXPECT_TRUE(node->addEvent(plain));
        EXPECT_TRUE(node->addEvent(part));
        node->changes = 0;
        GActionProcessor::setClock(&propertyFakeClock);
        propertyFakeNow = 0;
    }
    ~PropertyModel() {
        GActionProcessor::setClock(nullptr);
        node->release();
    }

    PropertyCountingNode* node = new PropertyCountingNode(u"Node");
    NamedEvent* plain = new NamedEvent(0.0);
    AttributeTestEvent* part = new AttributeTestEvent;
};

class PropertyCommands : public ::testing::Test, public PropertyModel {};

int32 propertyEntriesOf(GActionProcessor* history) {
    int32 n = 0;
    for (GActionNode* e = history->getCurrent(); e && e != history->getRoot(); e = e->getParent()) ++n;
    return n;
}

// Every property exchange performed through a project's history: undo gives exactly the stored
// model from before, redo the one after, twice over.
TEST_F(PropertyCommands, everyExchangeUndoesAndRedoesToTheStoredModel) {
    struct Case {
        const char* edit;
        std::function<MCommand*(PropertyModel&)> make;
    };
    const Case cases[] = {
        {"colour value",
         [](PropertyModel& f) { return new MColorCommand(f.plain, uint32(0xFF8000), f.node); }},
        {"colour index", [](PropertyModel& f) { return new MColorCommand(f.plain, int32(5), f.node); }},
        {"colour removed",
         [](PropertyModel& f) {
             f.plain->setColorIndex(2);
             return new MColorCommand(f.plain, int32(-1), nullptr);
         }},
        {"edit lock", [](PropertyModel& f) { return new MEditLockCommand(f.plain, f.node, 5); }},
        {"mute", [](PropertyModel& f) { return new MMuteCommand(f.plain, f.node, true); }},
        {"priority", [](PropertyModel& f) { return new MPriorityCommand(f.plain, f.node, 9); }},
        {"rename plain", [](PropertyModel& f) { return new MRenameCommand(f.plain, u"Lead", f.node); }},
        {"rename part", [](PropertyModel& f) { return new MRenameCommand(f.part, u"Verse", f.node); }},
        {"event domain",
         [](PropertyModel& f) {
             return new MEventDomainCommand(f.part, TTimeDomain(TTimeDomain::kFrames25, 0.0));
         }},
        {"node domain",
         [](PropertyModel& f) {
             return new MNodeDomainCommand(f.node, TTimeDomain(TTimeDomain::kFrames30, 0.0));
         }},
        {"content node",
         [](PropertyModel& f) {
             auto* other = new MListNode(u"Take 2");
             MCommand* c = new MSetNodeCommand(f.part, f.node, other);
             other->release();
             return c;
         }},
    };
    for (const Case& c : cases) {
        PropertyModel f;
        auto* root = new MRoot;
        MCommand* command = c.make(f);
        const std::string before = modelForm(f.node);
        expectExactUndoRounds(command, root, f.node, before, c.edit);
        root->release();
    }
}

// The event keeps at most one colour attribute; undo brings back the one that was there, with
// its value (an index wins over a value kept beside it).
TEST_F(PropertyCommands, colourCommandsLeaveOneKindAndUndoToTheFormerOne) {
    struct Colour {
        bool indexed;
        int32 index;
        bool valued;
        int32 value;
    };
    struct Case {
        const char* behaviour;
        Colour before;
        std::function<MColorCommand*(MEvent*, MDataNode*)> make;
        Colour applied;
        Colour undone;
    };
    auto byIndex = [](int32 i) {
        return [i](MEvent* e, MDataNode* n) { return new MColorCommand(e, i, n); };
    };
    auto byValue = [](uint32 v) {
        return [v](MEvent* e, MDataNode* n) { return new MColorCommand(e, v, n); };
    };
    const Case cases[] = {
        {"index -1 on an index", {true, 3, false, 0}, byIndex(-1), {false, 0, false, 0}, {true, 3, false, 0}},
        {"index -1 on a value",
         {false, 0, true, 0x112233},
         byIndex(-1),
         {false, 0, false, 0},
         {false, 0, true, 0x112233}},
        {"value on an index",
         {true, 3, false, 0},
         byValue(0x445566),
         {false, 0, true, 0x445566},
         {true, 3, false, 0}},
        {"index on nothing", {false, 0, false, 0}, byIndex(7), {true, 7, false, 0}, {false, 0, false, 0}},
        {"value on both",
         {true, 3, true, 0x112233},
         byValue(0x445566),
         {false, 0, true, 0x445566},
         {true, 3, false, 0}},
    };
    auto expectColour = [](MEvent* e, const Colour& want, const char* what, const char* when) {
        int32 index = 0, value = 0;
        EXPECT_EQ(e->getColorIndex(&index), want.indexed) << what << " " << when;
        if (want.indexed) {
            EXPECT_EQ(index, want.index) << what << " " << when;
        }
        EXPECT_EQ(e->getColor(&value), want.valued) << what << " " << when;
        if (want.valued) {
            EXPECT_EQ(value, want.value) << what << " " << when;
        }
    };
    for (const Case& c : cases) {
        PropertyModel f;
        if (c.before.indexed) f.plain->setAttributeInt(EventAttributes::kColorIndex, c.before.index);
        if (c.before.valued) f.plain->setAttributeInt(EventAttributes::kColor, c.before.value);
        MColorCommand* command = c.make(f.plain, f.node);
        ASSERT_TRUE(MCommand::execute(command)) << c.behaviour;
        expectColour(f.plain, c.applied, c.behaviour, "applied");
        ASSERT_TRUE(MCommand::unexecute(command)) << c.behaviour;
        expectColour(f.plain, c.undone, c.behaviour, "undone");
        ASSERT_TRUE(command->getInterface()->perform(MCommand::kRedo)) << c.behaviour;
        expectColour(f.plain, c.applied, c.behaviour, "redone");
        command->release();
    }
}

// Undoing a mute gives back the state the event had, whatever the command set.
TEST_F(PropertyCommands, muteUndoGivesBackTheEventsOwnFormerState) {
    struct Case {
        bool mutedBefore;
        bool set;
    };
    for (const Case& c : {Case{true, true}, Case{false, false}, Case{false, true}, Case{true, false}}) {
        PropertyModel f;
        f.plain->setMuted(c.mutedBefore);
        auto* command = new MMuteCommand(f.plain, f.node, c.set);
        ASSERT_TRUE(MCommand::execute(command));
        EXPECT_EQ(f.plain->isMuted(), c.set) << c.mutedBefore << c.set;
        ASSERT_TRUE(MCommand::unexecute(command));
        EXPECT_EQ(f.plain->isMuted(), c.mutedBefore) << c.mutedBefore << c.set;
        ASSERT_TRUE(command->getInterface()->perform(MCommand::kRedo));
        EXPECT_EQ(f.plain->isMuted(), c.set) << c.mutedBefore << c.set;
        command->release();
    }
}

// Locking with the mask the event has is void and enters no history entry; another mask undoes
// to exactly the former three flags.
TEST_F(PropertyCommands, aLockEditThatChangesNothingIsDroppedAndAnyOtherUndoesExactly) {
    struct Case {
        int32 flagsBefore;
        int16 mask;
        int32 entries;
    };
    for (const Case& c :
         {Case{MEvent::kPositionLock | MEvent::kFullEditLock, 5, 0},
          Case{MEvent::kPositionLock | MEvent::kFullEditLock, 2, 1}, Case{0, 7, 1}, Case{0, 0, 0}}) {
        PropertyModel f;
        auto* root = new MRoot;
        f.plain->setFlags(uint32(c.flagsBefore) | MEvent::kMuted);
        auto* command = new MEditLockCommand(f.plain, f.node, c.mask);
        const bool performed = MCommand::perform(command, u"Lock", root);
        if (c.entries) {
            EXPECT_TRUE(performed) << c.mask;
        }
        command->release();
        EXPECT_EQ(propertyEntriesOf(root->getActionProcessor()), c.entries) << c.mask;
        EXPECT_EQ(f.plain->getEditLock(), c.mask) << c.mask;
        if (c.entries) {
            ASSERT_TRUE(root->getActionProcessor()->undo());
            EXPECT_EQ(f.plain->getFlags(), uint32(c.flagsBefore) | MEvent::kMuted) << c.mask;
        }
        root->release();
    }
}

// Two colour (or priority) edits of the same event and node inside the merge window become one
// entry whose undo restores the state from before the first; other events stay apart.
TEST_F(PropertyCommands, likeEditsOfOneEventMergeIntoOneEntry) {
    struct Case {
        const char* behaviour;
        std::function<MCommand*(PropertyModel&, int)> make; // the edit number 0 or 1
        int32 entries;
    };
    const Case cases[] = {
        {"two colours",
         [](PropertyModel& f, int k) { return new MColorCommand(f.plain, int32(4 + k), f.node); }, 1},
        {"two priorities",
         [](PropertyModel& f, int k) { return new MPriorityCommand(f.plain, f.node, 10 + k); }, 1},
        {"colours of two events",
         [](PropertyModel& f, int k) {
             return new MColorCommand(k ? static_cast<MEvent*>(f.part) : f.plain, int32(4), f.node);
         },
         2},
        {"colour then priority",
         [](PropertyModel& f, int k) {
             return k ? static_cast<MCommand*>(new MPriorityCommand(f.plain, f.node, 10))
                      : new MColorCommand(f.plain, int32(4), f.node);
         },
         2},
    };
    for (const Case& c : cases) {
        PropertyModel f;
        auto* root = new MRoot;
        GActionProcessor* history = root->getActionProcessor();
        const std::string before = modelForm(f.node);
        for (int k = 0; k < 2; k++) {
            MCommand* command = c.make(f, k);
            EXPECT_TRUE(MCommand::perform(command, u"Edit", root)) << c.behaviour;
            command->release();
            propertyFakeNow += 100;
        }
        EXPECT_EQ(propertyEntriesOf(history), c.entries) << c.behaviour;
        for (int32 k = 0; k < c.entries; k++) ASSERT_TRUE(history->undo()) << c.behaviour;
        EXPECT_EQ(modelForm(f.node), before) << c.behaviour;
        root->release();
    }
}

// What reaches the node, and what a node without a write accessor allows: colour and name go on
// without one, the other edits fail and change nothing.
TEST_F(PropertyCommands, reportsAndTheMissingAccessorPathsFollowTheKindOfEdit) {
    struct Case {
        const char* edit;
        std::function<MCommand*(PropertyModel&)> make;
        int reportsWhenOpen;
        bool runsWhenClosed;
    };
    const Case cases[] = {
        {"rename plain", [](PropertyModel& f) { return new MRenameCommand(f.plain, u"Lead", f.node); }, 1,
         true},
        {"rename part", [](PropertyModel& f) { return new MRenameCommand(f.part, u"Verse", f.node); }, 0,
         true},
        {"colour", [](PropertyModel& f) { return new MColorCommand(f.plain, int32(3), f.node); }, 1, true},
        {"lock", [](PropertyModel& f) { return new MEditLockCommand(f.plain, f.node, 1); }, 1, false},
        {"mute", [](PropertyModel& f) { return new MMuteCommand(f.plain, f.node, true); }, 1, false},
        {"content node",
         [](PropertyModel& f) {
             auto* other = new MListNode(u"Take 2");
             MCommand* c = new MSetNodeCommand(f.part, f.node, other);
             other->release();
             return c;
         },
         1, false},
    };
    for (const Case& c : cases) {
        for (bool closed : {false, true}) {
            PropertyModel f;
            f.node->closed = closed;
            const std::string before = modelForm(f.node);
            MCommand* command = c.make(f);
            const bool ran = command->performStep(MCommand::kExecute);
            EXPECT_EQ(ran, !closed || c.runsWhenClosed) << c.edit << " closed " << closed;
            if (!closed) {
                EXPECT_EQ(f.node->changes, c.reportsWhenOpen) << c.edit;
            }
            if (!ran) {
                EXPECT_EQ(modelForm(f.node), before) << c.edit;
            }
            command->release();
        }
    }
}

// The command holds exactly the content node the event does not use, and releases it at the end.
TEST_F(PropertyCommands, theContentNodeCommandHoldsTheNodeTheEventDoesNotUse) {
    MDataNode* first = part->getDataNode();
    first->addRef();
    auto* second = new MListNode(u"Take 2");
    auto* command = new MSetNodeCommand(part, node, second);
    EXPECT_EQ(second->getRefCount(), 2);
    ASSERT_TRUE(MCommand::execute(command));
    EXPECT_EQ(part->getDataNode(), second);
    EXPECT_EQ(command->getStoredNode(), first);
    EXPECT_EQ(first->getRefCount(), 2); // the test and the command
    ASSERT_TRUE(MCommand::unexecute(command));
    EXPECT_EQ(part->getDataNode(), first);
    EXPECT_EQ(first->getRefCount(), 2);  // the test and the event
    EXPECT_EQ(second->getRefCount(), 2); // the test and the command
    auto* copy = static_cast<MSetNodeCommand*>(command->clone());
    EXPECT_EQ(second->getRefCount(), 3);
    copy->release();
    command->release();
    EXPECT_EQ(second->getRefCount(), 1);
    second->release();
    first->release();
}

// A track connection that may count as connected and counts the domain changes it is told.
class CountingConnection : public MTrack {
public:
    explicit CountingConnection(bool connected) : connected(connected) {}
    bool isActive() const override { return connected; }
    int32 handleMessage(FMessage* message) override {
        if (message && message->isMessage(MNodeDomainCommand::kDomainChanged)) ++told;
        return 1;
    }
    bool connected;
    int told = 0;
};

// Every exchange of a node's domain, undo and redo included, reaches the connection of each track
// that shows the node and is connected; a track that is not connected gets nothing.
TEST_F(PropertyCommands, aNodeDomainChangeTellsTheConnectedTracksThatShowTheNode) {
    auto* content = new MListNode(u"Content");
    auto* connected = new CountingConnection(true);
    auto* idle = new CountingConnection(false);
    auto* shown = new MTrackEvent(content, connected);
    auto* silent = new MTrackEvent(content, idle);
    auto* command = new MNodeDomainCommand(content, TTimeDomain(TTimeDomain::kFrames25, 0.0));
    ASSERT_TRUE(MCommand::execute(command));
    EXPECT_TRUE(content->getTimeDomain().isSameAs(TTimeDomain(TTimeDomain::kFrames25, 0.0)));
    ASSERT_TRUE(MCommand::unexecute(command));
    EXPECT_TRUE(content->getTimeDomain().isSameAs(TTimeDomain()));
    ASSERT_TRUE(command->getInterface()->perform(MCommand::kRedo));
    EXPECT_EQ(connected->told, 3);
    EXPECT_EQ(idle->told, 0);
    command->release();
    shown->release();
    silent->release();
    connected->release();
    idle->release();
    content->release();
}

// A macro whose third command fails takes the first two back: the stored model is as before.
TEST_F(PropertyCommands, aMacroWhoseThirdCommandFailsLeavesTheModelAsBefore) {
    const std::string before = modelForm(node);
    auto* closed = new PropertyCountingNode(u"Closed");
    closed->closed = true;
    auto* macro = new MMacroCommand;
    macro->add(new MColorCommand(plain, int32(6), node));
    macro->add(new MRenameCommand(part, u"Chorus", node));
    macro->add(new MMuteCommand(plain, closed, true)); // no accessor: fails
    EXPECT_FALSE(macro->performStep(MCommand::kExecute));
    EXPECT_EQ(modelForm(node), before);
    macro->release();
    closed->release();
}

// Registration under "MCommand" with creators that make empty commands, which refuse to run;
// copies keep the class and the casts answer only their own class.
TEST_F(PropertyCommands, theFamilyIsRegisteredAndEmptyCommandsRefuseToRun) {
    for (const char8* name :
         {"MColorCommand", "MEditLockCommand", "MMuteCommand", "MPriorityCommand", "MRenameCommand",
          "MEventDomainCommand", "MNodeDomainCommand", "MSetNodeCommand"}) {
        const MetaClass* meta = ClassFactory::instance()->findByName(name);
        ASSERT_NE(meta, nullptr) << name;
        ASSERT_NE(meta->getParent(), nullptr) << name;
        EXPECT_STREQ(meta->getParent()->getClassName(), "MCommand") << name;
        FUnknown* made = meta->createInstance();
        MCommand* command = castToMCommand(made, name);
        ASSERT_NE(command, nullptr) << name;
        EXPECT_FALSE(command->performStep(MCommand::kExecute)) << name;
        auto* copy = static_cast<MCommand*>(command->clone());
        EXPECT_STREQ(copy->getClassName(), name);
        EXPECT_EQ(castToMColorCommand(copy->getInterface()) != nullptr, std::string(name) == "MColorCommand");
        EXPECT_EQ(castToMPriorityCommand(copy->getInterface()) != nullptr,
                  std::string(name) == "MPriorityCommand");
        copy->release();
        made->release();
    }
}

} // namespace
