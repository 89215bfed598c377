// Change delivery of a project root: one notification per node and pass, flags that climb to
// the root, the busy cursor of large passes, track numbering by track-list group, the open macro
// and its undo step at the next idle. (Saves under the read lock: mrootdelivery_test.cpp.)
#include "sequencer/base/containers/tarray.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/model/edit/commands/mcommand.h"
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/markers/mmarkertrackevent.h"
#include "sequencer/model/project/iroot.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mrootupdater.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtracklist.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/graphics/drawing/ucursor.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "tests/support/nodeuserevent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

void updaterDeliverAll() {
    UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
}

// Counts the change messages (code 1) an object sends, and may act on each.
class UpdaterCounter : public FObject {
public:
    void update(FUnknown*, int32 message) override {
        if (message != 1) return;
        ++heard;
        if (onUpdate) onUpdate();
    }
    int32 heard = 0;
    std::function<void()> onUpdate;
};

// What an object saw of "TestConstraints": how often, and the action and root it named.
struct ConstraintLog {
    void take(FMessage* message) {
        if (!message || !message->isMessage(MTrackEvent::kTestConstraints)) return;
        ++heard;
        action = message->getObject(GAction::kActionAttribute);
        root = message->getObject("Root");
    }
    int32 heard = 0;
    CmObject* action = nullptr;
    CmObject* root = nullptr;
};

// A node that records the update flags it carries when the pass prepares it, and the
// constraint messages it gets.
template <class Base> class Recording : public Base {
public:
    explicit Recording(const char16* name) : Base(name) {}
    void flushTrackUpdates() override {
        flagsAtFlush |= this->getUpdateFlags();
        Base::flushTrackUpdates();
    }
    int32 handleMessage(FMessage* message) override {
        constraints.take(message);
        return Base::handleMessage(message);
    }
    uint32 flagsAtFlush = 0;
    ConstraintLog constraints;
};
using RecordingNode = Recording<MListNode>;
using RecordingList = Recording<MTrackList>;

// A part showing a content node that logs the constraint messages it hears.
class Part : public StillPart {
public:
    explicit Part(MDataNode* node) : StillPart(node) {}
    int32 handleMessage(FMessage* message) override {
        constraints.take(message);
        return NodeUserEvent::handleMessage(message);
    }
    ConstraintLog constraints;
};

// A project: root → track list → track (its node) → part (its node) → part (its node).
class DeliveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        UpdateHandler::instance(true);
        trackNode = new RecordingNode(u"Track");
        partNode = new RecordingNode(u"Part");
        noteNode = new RecordingNode(u"Note");
        track = new MTrackEvent(trackNode, new MTrack(nullptr, PDeviceConnection("Mixer", 1)));
        track->getTrack()->release();
        trackNode->release();
        partEvent = new Part(partNode);
        ASSERT_TRUE(trackNode->addEvent(partEvent));
        partNode->release();
        noteEvent = new Part(noteNode);
        ASSERT_TRUE(partNode->addEvent(noteEvent));
        noteNode->release();
        root = new MRoot(nullptr);
        trackList = new RecordingList(u"Tracks");
        root->setDataNode(trackList);
        trackList->release();
        ASSERT_TRUE(trackList->addEvent(track));
        root->activate();
        ASSERT_EQ(noteNode->getRoot(), root);
        updaterDeliverAll();
        resetFlags();
    }
    void resetFlags() {
        for (RecordingNode* node : {trackNode, partNode, noteNode}) node->flagsAtFlush = 0;
        trackList->flagsAtFlush = 0;
    }
    void TearDown() override {
        root->release();
        updaterDeliverAll();
    }

    MRoot* root = nullptr;
    RecordingList* trackList = nullptr;
    MTrackEvent* track = nullptr;
    RecordingNode* trackNode = nullptr;
    RecordingNode* partNode = nullptr;
    RecordingNode* noteNode = nullptr;
    // The part in the track's node (showing partNode) and the one in partNode (showing noteNode).
    Part* partEvent = nullptr;
    Part* noteEvent = nullptr;
};

TEST_F(DeliveryTest, aNodeChangedSeveralTimesBeforeDeliveryNotifiesOnce) {
    UpdaterCounter counter;
    noteNode->addDependent(&counter);
    for (const char16* name : {u"one", u"two", u"three"}) noteNode->setName(name);
    EXPECT_TRUE(root->hasPendingUpdates());
    EXPECT_EQ(counter.heard, 0);
    updaterDeliverAll();
    EXPECT_EQ(counter.heard, 1);
    EXPECT_FALSE(root->hasPendingUpdates());
    EXPECT_EQ(noteNode->getUpdateFlags(), 0u);
    noteNode->removeDependent(&counter);
}

TEST_F(DeliveryTest, aDeepChangeMarksEveryAncestorAndTheRootSendsOneChange) {
    struct Case {
        const char* name;
        uint32 bits;
    } cases[] = {
        {"content", MDataNode::UpdateContent},
        {"events", MDataNode::UpdateEvents},
        {"track content", MDataNode::UpdateTrackContent},
        {"all three", 0x43},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdaterCounter rootCounter;
        root->addDependent(&rootCounter);
        resetFlags();
        noteNode->setDirty(c.bits);
        ASSERT_TRUE(root->queueChangedNode(noteNode));
        updaterDeliverAll();
        for (RecordingNode* node : {noteNode, partNode, trackNode})
            EXPECT_EQ(node->flagsAtFlush & c.bits, c.bits);
        EXPECT_EQ(trackList->flagsAtFlush & c.bits, c.bits);
        EXPECT_EQ(trackList->getUpdateFlags(), 0u);
        EXPECT_EQ(rootCounter.heard, 1);
        root->removeDependent(&rootCounter);
    }
}

// The pass holds every node it carries until it ends: a node whose only holder was the queue
// is still there when its dependents are told and when it hears that its change was delivered.
TEST_F(DeliveryTest, aNodeTheQueueAloneHoldsLivesUntilThePassEnds) {
    static std::vector<std::string> log;
    log.clear();
    class Logged : public MListNode {
    public:
        ~Logged() override {
            log.push_back("destroyed");
            if (watcher) removeDependent(watcher);
        }
        FObject* watcher = nullptr;
        void onChangeDelivered(int32 message) override {
            log.push_back("delivered");
            MListNode::onChangeDelivered(message);
        }
    };
    auto* node = new Logged;
    node->setRoot(root);
    UpdaterCounter counter;
    counter.onUpdate = [] { log.push_back("told"); };
    node->addDependent(&counter);
    node->watcher = &counter;
    node->setName(u"changed");
    ASSERT_TRUE(root->hasPendingUpdates());
    log.clear();
    // The last outside reference goes while the node waits in the queue.
    node->release();
    EXPECT_TRUE(log.empty());
    updaterDeliverAll();
    EXPECT_EQ(log, (std::vector<std::string>{"told", "delivered", "destroyed"}));
}

TEST_F(DeliveryTest, largePassesShowTheBusyCursorAndRestoreItAfterwards) {
    UController controller;
    UDesktop desktop;
    // A busy cursor of its own: the headless platform has no stock cursors.
    auto* wait = new UCursor;
    UCursor::registerCursor(wait, "wait");
    wait->release();
    struct Case {
        const char* name;
        int32 nodes;
        bool macroOpen;
        bool quiet;
        bool shownBefore;
        bool shownDuring;
    } cases[] = {
        {"100 nodes", 100, false, false, false, false},
        {"101 nodes", 101, false, false, false, true},
        {"101 nodes, a macro open", 101, true, false, false, false},
        {"101 nodes, quiet", 101, false, true, false, false},
        {"a cursor already shown stays", 1, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<MDataNode*> nodes;
        UpdaterCounter counter;
        bool shownDuring = false;
        counter.onUpdate = [&] { shownDuring = desktop.isBusyCursorShown(); };
        for (int32 i = 0; i < c.nodes; ++i) {
            auto* node = new MListNode(u"n");
            node->setRoot(root);
            nodes.push_back(node);
        }
        nodes.back()->addDependent(&counter);
        MMacroCommand* macro = c.macroOpen ? root->getOpenMacro(true) : nullptr;
        root->setQuietDelivery(c.quiet);
        desktop.setBusyCursor(c.shownBefore);
        ASSERT_EQ(desktop.isBusyCursorShown(), c.shownBefore);
        for (MDataNode* node : nodes) node->setName(u"changed");
        updaterDeliverAll();
        EXPECT_EQ(shownDuring, c.shownDuring);
        EXPECT_EQ(desktop.isBusyCursorShown(), c.shownBefore);
        desktop.setBusyCursor(false);
        root->setQuietDelivery(false);
        root->releaseOpenMacro(macro);
        nodes.back()->removeDependent(&counter);
        for (MDataNode* node : nodes) {
            node->setRoot(nullptr);
            node->release();
        }
    }
    UCursor::registerCursor(nullptr, "wait");
}

TEST_F(DeliveryTest, disabledDeliveryKeepsNodesQueuedUntilEnabledAgain) {
    UpdaterCounter counter;
    noteNode->addDependent(&counter);
    root->setUpdatesEnabled(false);
    noteNode->setName(u"changed");
    updaterDeliverAll();
    EXPECT_EQ(counter.heard, 0);
    EXPECT_TRUE(root->hasPendingUpdates());
    root->setUpdatesEnabled(true);
    updaterDeliverAll();
    EXPECT_EQ(counter.heard, 1);
    EXPECT_FALSE(root->hasPendingUpdates());
    noteNode->removeDependent(&counter);
}

// Track numbering: the connections' mixer indexes in project order, by 'TLID' group from 9
// down to 0 when the project holds more than one track list.
TEST(TrackNumbering, severalTrackListsNumberByGroupFromNineDown) {
    UpdateHandler::instance(true);
    struct Track {
        const char* name;
        bool inFolder;
        int64 listId; // -1: none
        bool numbered;
    };
    struct Case {
        const char* name;
        std::vector<Track> tracks;
        std::vector<int32> indexes; // expected mixer index per track, 0 for none
    } cases[] = {
        {"one list: project order",
         {{"a", false, 0, true}, {"b", false, 9, true}, {"c", false, -1, true}},
         {1, 2, 3}},
        {"two lists: 9 before 0, 12 counts as 0, no value takes the folder's first track's",
         {{"a", false, 0, true}, {"b", true, 9, true}, {"c", true, 12, true}, {"d", true, -1, true}},
         {3, 1, 4, 2}},
        {"tracks without a number",
         {{"a", false, 0, false}, {"b", true, 9, true}, {"c", true, 0, true}},
         {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* root = new MRoot(nullptr);
        auto* list = new MTrackList(u"Tracks");
        root->setDataNode(list);
        list->release();
        MTrackList* inner = nullptr;
        std::vector<MTrackEvent*> tracks;
        for (const Track& t : c.tracks) {
            auto* track = new MTrackEvent(nullptr, new MTrack(nullptr, PDeviceConnection("Mixer", 0)));
            track->getTrack()->release();
            if (t.listId >= 0) track->setAttributeInt(eventAttributeId("TLID"), t.listId);
            if (!t.numbered) track->setAttributeInt(eventAttributeId("TBan"), 1);
            if (t.inFolder && !inner) {
                auto* folder = new MTrackEvent;
                inner = new MTrackList(u"Folder");
                folder->setDataNode(inner);
                inner->release();
                ASSERT_TRUE(list->addEvent(folder));
            }
            ASSERT_TRUE((t.inFolder ? inner : list)->addEvent(track));
            tracks.push_back(track);
        }
        root->activate();
        updaterDeliverAll();
        list->setDirty(MDataNode::UpdateList);
        ASSERT_TRUE(root->queueChangedNode(list));
        updaterDeliverAll();
        for (size_t i = 0; i < tracks.size(); ++i) {
            SCOPED_TRACE(c.tracks[i].name);
            if (c.indexes[i] > 0) {
                EXPECT_EQ(tracks[i]->getTrack()->getMixerIndex(), c.indexes[i]);
            }
        }
        root->release();
        updaterDeliverAll();
    }
}

// A command that adds to a counter.
class UpdaterAddCommand : public MCommand {
public:
    UpdaterAddCommand(int32& value, int32 amount) : value(value), amount(amount) {}
    CmObject* clone() const override { return new UpdaterAddCommand(value, amount); }
    bool doIt() override {
        value += amount;
        return true;
    }
    bool undoIt() override {
        value -= amount;
        return true;
    }
    void getObjects(CmContainer*, CmContainer*) override {}

private:
    int32& value;
    int32 amount;
};

// While a macro is open undo refuses; the last holder closes it, and at the next idle step
// its commands become one history entry "Record" (an empty one none).
TEST(OpenMacro, itsCommandsBecomeOneUndoStepRecordAtTheNextIdle) {
    UpdateHandler::instance(true);
    UController controller;
    struct Case {
        const char* name;
        int32 commands;
        bool entry;
    } cases[] = {
        {"an edit that changed nothing", 0, false},
        {"a recording", 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* root = new MRoot(nullptr);
        root->activate();
        GActionProcessor* history = root->getActionProcessor();
        int32 value = 0;
        auto* earlier = new UpdaterAddCommand(value, 100);
        ASSERT_TRUE(MCommand::perform(earlier, u"Before", root));
        earlier->release();
        const int64 before = history->getCurrentPosition();

        MMacroCommand* first = root->getOpenMacro(true);
        MMacroCommand* second = root->getOpenMacro(false);
        ASSERT_EQ(first, second);
        for (int32 i = 0; i < c.commands; ++i) {
            auto* command = new UpdaterAddCommand(value, 1);
            ASSERT_TRUE(MCommand::execute(command));
            first->add(command);
        }
        EXPECT_FALSE(history->undo());
        EXPECT_EQ(value, 100 + c.commands);
        root->releaseOpenMacro(second);
        EXPECT_TRUE(root->hasOpenMacro());
        EXPECT_FALSE(history->undo());
        root->releaseOpenMacro(first);
        EXPECT_FALSE(root->hasOpenMacro());
        EXPECT_EQ(history->getCurrentPosition(), before);

        controller.idle();
        EXPECT_EQ(history->getCurrentPosition() != before, c.entry);
        GAction* last = history->getUndoAction();
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(String(last->getTitle()), String(c.entry ? u"Record" : u"Before"));
        if (c.entry) {
            ASSERT_TRUE(history->undo());
            EXPECT_EQ(value, 100);
            ASSERT_TRUE(history->redo());
            EXPECT_EQ(value, 100 + c.commands);
        }
        root->release();
        updaterDeliverAll();
    }
}

// A node of the root that runs a hook when it hears that its change was delivered.
class HookedNode : public MListNode {
public:
    explicit HookedNode(MRoot* root) : MListNode(u"Hooked") { setRoot(root); }
    void onChangeDelivered(int32 message) override {
        ++delivered;
        MListNode::onChangeDelivered(message);
        if (auto hook = std::move(onDelivered)) hook();
    }
    std::function<void()> onDelivered;
    int32 delivered = 0;
};

// Flushing resets the queued nodes where they are, tells no dependent and climbs nowhere; a
// node queued while they hear of it keeps a delivery of its own.
TEST_F(DeliveryTest, flushResetsTheQueueAndKeepsWhatItsNodesQueueMeanwhile) {
    UpdaterCounter noteCounter, laterCounter;
    noteNode->addDependent(&noteCounter);
    auto* trigger = new HookedNode(root);
    auto* later = new HookedNode(root);
    later->addDependent(&laterCounter);
    // Joining the root counted as a delivery.
    trigger->delivered = later->delivered = 0;
    trigger->onDelivered = [later] { later->setName(u"queued by a delivered hook"); };
    noteNode->setName(u"renamed");
    trigger->setName(u"renamed");
    ASSERT_EQ(root->getUpdater()->countQueuedNodes(), 2u);

    root->flushUpdates();
    EXPECT_EQ(trigger->delivered, 1);
    EXPECT_EQ(noteNode->getUpdateFlags(), 0u);
    EXPECT_FALSE(noteNode->hasNodeFlag(MDataNode::NodeQueued));
    for (MDataNode* node : {static_cast<MDataNode*>(partNode), static_cast<MDataNode*>(trackNode)})
        EXPECT_EQ(node->getUpdateFlags(), 0u);
    EXPECT_EQ(noteCounter.heard, 0);
    EXPECT_EQ(root->getUpdater()->countQueuedNodes(), 1u);

    updaterDeliverAll();
    EXPECT_EQ(laterCounter.heard, 1);
    EXPECT_EQ(later->delivered, 1);
    EXPECT_FALSE(root->hasPendingUpdates());
    EXPECT_EQ(noteCounter.heard, 0);

    noteNode->removeDependent(&noteCounter);
    later->removeDependent(&laterCounter);
    for (HookedNode* node : {trigger, later}) {
        node->setRoot(nullptr);
        node->release();
    }
}

// Renames a node; undone, gives the old name back.
class RenameCommand : public MCommand {
public:
    RenameCommand(MDataNode* node, const char16* name) : node(node), name(name) {}
    CmObject* clone() const override { return new RenameCommand(node, name.text16()); }
    bool doIt() override { return swapName(); }
    bool undoIt() override { return swapName(); }
    void getObjects(CmContainer*, CmContainer*) override {}

private:
    bool swapName() {
        String old = node->getName();
        node->setName(name.text16());
        name = old;
        return true;
    }
    MDataNode* node;
    String name;
};

// A root listener that adds one command after every action, in its target's mode.
class FollowUpProvider : public IRootListener, public IRootCommandProvider {
public:
    FollowUpProvider(int32 mode, int32& value) : mode(mode), value(value) {}
    void beforeSave(IRoot*) override {}
    void provideCommands(IRoot*, MCommandTarget* target) override {
        EXPECT_EQ(target->setMode(mode), 0);
        target->submit(new UpdaterAddCommand(value, 1));
    }

private:
    int32 mode;
    int32& value;
};

// After an action, "TestConstraints" naming the action and the root reaches the queued nodes,
// the events showing them and the nodes holding those events that are queued or marked (node
// flag 0x1), and no node beyond; a listener's commands become part of the action, whether it
// collects them (mode 0) or runs them as it submits them (mode 1).
TEST_F(DeliveryTest, anActionTestsTheChangedNodesAndTakesTheListenersCommandsAsItsOwn) {
    struct Case {
        const char* name;
        int32 mode;
    } cases[] = {{"collected", MCommandTarget::kCollect},
                 {"run on submission", MCommandTarget::kExecuteAndCollect}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32 added = 0;
        FollowUpProvider provider(c.mode, added);
        root->addRootListener(&provider);
        partNode->setNodeFlags(0x1, true);
        for (ConstraintLog* log : {&noteNode->constraints, &partNode->constraints, &trackNode->constraints,
                                   &noteEvent->constraints, &partEvent->constraints})
            *log = ConstraintLog();
        const String before = noteNode->getName();

        auto* rename = new RenameCommand(noteNode, u"renamed");
        ASSERT_TRUE(MCommand::perform(rename, u"Rename", root));
        rename->release();
        GActionProcessor* history = root->getActionProcessor();
        GAction* action = history->getUndoAction();
        ASSERT_NE(action, nullptr);
        for (ConstraintLog* log : {&noteNode->constraints, &noteEvent->constraints, &partNode->constraints,
                                   &partEvent->constraints}) {
            EXPECT_EQ(log->heard, 1);
            EXPECT_EQ(log->action, action);
            EXPECT_EQ(log->root, static_cast<CmObject*>(root));
        }
        EXPECT_EQ(trackNode->constraints.heard, 0);
        EXPECT_EQ(added, 1);

        root->removeRootListener(&provider);
        partNode->setNodeFlags(0x1, false);
        updaterDeliverAll();
        ASSERT_TRUE(history->undo());
        EXPECT_EQ(added, 0);
        EXPECT_EQ(noteNode->getName(), before);
        ASSERT_TRUE(history->redo());
        EXPECT_EQ(added, 1);
        EXPECT_EQ(String(noteNode->getName()), String(u"renamed"));
        ASSERT_TRUE(history->undo());
        updaterDeliverAll();
    }
}

// A root whose marker track lies in no track list (a new root's) takes the first one of its
// track list after a pass, also when a dependent gave the root another track list while the
// pass ran.
TEST_F(DeliveryTest, aRootWithoutAPlacedMarkerTrackTakesTheFirstOneOfItsTrackList) {
    struct Case {
        const char* name;
        bool listReplaced;
    } cases[] = {{"in its track list", false}, {"in the list that replaced it during the pass", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(root->getMarkerTrack(), nullptr);
        ASSERT_EQ(root->getMarkerTrack()->getParentNode(), nullptr);
        auto* marker = new MMarkerTrackEvent(root, u"Markers");
        UpdaterCounter listCounter;
        MDataNode* oldList = root->getDataNode();
        if (c.listReplaced) {
            auto* replacement = new MTrackList(u"Replacement");
            ASSERT_TRUE(replacement->addEvent(marker));
            // The pointer by value: the block that holds it has ended when the pass calls back.
            listCounter.onUpdate = [&, replacement] {
                oldList->removeDependent(&listCounter);
                root->setDataNode(replacement);
                replacement->release();
            };
            oldList->addDependent(&listCounter);
            noteNode->setName(u"renamed");
        } else {
            ASSERT_TRUE(trackList->addEvent(marker));
        }
        updaterDeliverAll();
        EXPECT_EQ(root->getMarkerTrack(), marker);
        // A fresh project, its marker track unplaced, for the next case.
        TearDown();
        SetUp();
    }
}

// Nodes queued from a second thread while the main thread changes their other flags and
// delivers: no queued bit is lost or left behind, so every node can be queued again afterwards.
TEST(CrossThreadQueueing, aSecondThreadQueuesWhileTheMainThreadDelivers) {
    UpdateHandler::instance(true);
    auto* root = new MRoot(nullptr);
    auto* list = new MTrackList(u"Tracks");
    root->setDataNode(list);
    list->release();
    root->activate();
    updaterDeliverAll();
    constexpr int32 kNodes = 64;
    std::vector<MListNode*> nodes;
    for (int32 i = 0; i < kNodes; ++i) {
        auto* node = new MListNode(u"n");
        node->setRoot(root);
        nodes.push_back(node);
    }
    std::atomic<bool> started{false};
    std::atomic<bool> done{false};
    std::thread queuer([&] {
        while (!started.load()) std::this_thread::yield();
        for (int32 round = 0; round < 2000; ++round)
            for (MListNode* node : nodes) root->queueChangedNode(node);
        done = true;
    });
    started = true;
    while (!done.load()) {
        for (MListNode* node : nodes) {
            node->setDirty(MDataNode::UpdateInstances);
            node->countInstances();
            node->setNodeFlags(MDataNode::NodePriorityCached, false);
            node->getMaxPriority();
        }
        updaterDeliverAll();
    }
    queuer.join();
    updaterDeliverAll();
    EXPECT_FALSE(root->hasPendingUpdates());
    for (MListNode* node : nodes) {
        EXPECT_FALSE(node->hasNodeFlag(MDataNode::NodeQueued));
        const uint32 cached = MDataNode::NodeCountCached | MDataNode::NodePriorityCached;
        EXPECT_EQ(node->getNodeFlags() & cached, cached);
        EXPECT_TRUE(root->queueChangedNode(node));
    }
    EXPECT_EQ(root->getUpdater()->countQueuedNodes(), size_t(kNodes));
    updaterDeliverAll();
    for (MListNode* node : nodes) {
        node->setRoot(nullptr);
        node->release();
    }
    root->release();
    updaterDeliverAll();
}

} // namespace
