// Change delivery of a project root: one notification per node and pass, flags that climb to
// the root, the busy cursor of large passes, track numbering by track-list group, the open macro
// and its undo step at the next idle, and saves that make writers on other threads wait.
#include "sequencer/base/containers/tarray.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/model/edit/mcommand.h"
#include "sequencer/model/edit/mdatanode.h"
#include "sequencer/model/edit/meventattributes.h"
#include "sequencer/model/edit/mlistnode.h"
#include "sequencer/model/edit/mmacrocommand.h"
#include "sequencer/model/project/iroot.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mrootupdater.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtracklist.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/graphics/ucursor.h"
#include "sequencer/ui/window/ucontroller.h"
#include "sequencer/ui/window/udesktop.h"
#include "tests/support/nodeuserevent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Runs the deferred delivery at once, so a test can check what dependents heard before and after
// one pass instead of waiting for an idle step.
void deliverAll() {
    UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
}

// Counts the change messages (code 1) an object sends, and may act on each.
class Counter : public FObject {
public:
    // Other message codes are ignored, so the count covers changes alone. It goes up before the
    // callback runs, so a callback that reads it finds the current message included.
    void update(FUnknown*, int32 message) override {
        if (message != 1) return;
        ++heard;
        // Calling an empty std::function throws, so a counter without a callback must skip this
        // and only count.
        if (onUpdate) onUpdate();
    }
    int32 heard = 0;
    std::function<void()> onUpdate;
};

// A list node that records the update flags it carries when the pass prepares it.
class RecordingNode : public MListNode {
public:
    explicit RecordingNode(const char16* name) : MListNode(name) {}
    // The flags are read before the base method runs, because they are gone once the pass is over:
    // the tests find 0 in getUpdateFlags() after delivery.
    void flushTrackUpdates() override {
        flagsAtFlush |= getUpdateFlags();
        MListNode::flushTrackUpdates();
    }
    // Bits pile up over several calls and are not cleared by the pass, so a test must set this
    // back to 0 before it looks at one particular delivery.
    uint32 flagsAtFlush = 0;
};

// A part: an event showing a content node.
class Part : public NodeUserEvent {
public:
    // The event holds the node from here on: SetUp gives up its own reference right after adding
    // the part and goes on using the node.
    explicit Part(MDataNode* node) { setDataNode(node); }
    // These parts are not meant to be copied or moved. A clone is null, the setters ignore their
    // value, and the part stays at 0.0 with length 1.0.
    CmObject* clone() const override { return nullptr; }
    void setStart(double) override {}
    double getStart() const override { return 0.0; }
    void setLength(double) override {}
    double getLength() const override { return 1.0; }
    int32 getStackingKind() const override { return kStackByPriority; }
};

// A project: root → track list → track (its node) → part (its node) → part (its node).
class DeliveryTest : public ::testing::Test {
protected:
    // Builds the chain from the track downwards, joins it to an activated root and drains the
    // queue. The plain pointers kept in the fixture hold no references; they stay valid only as
    // long as the root holds the tree.
    void SetUp() override {
        UpdateHandler::instance(true);
        trackNode = new RecordingNode(u"Track");
        partNode = new RecordingNode(u"Part");
        noteNode = new RecordingNode(u"Note");
        track = new MTrackEvent(trackNode, new MTrack(nullptr, PDeviceConnection("Mixer", 1)));
        // The event holds the connection by now, so the reference from its creation goes. The same
        // pattern follows for the nodes, each released once an event or the root has it.
        track->getTrack()->release();
        trackNode->release();
        ASSERT_TRUE(trackNode->addEvent(new Part(partNode)));
        partNode->release();
        ASSERT_TRUE(partNode->addEvent(new Part(noteNode)));
        noteNode->release();
        root = new MRoot(nullptr);
        auto* list = new MTrackList(u"Tracks");
        root->setDataNode(list);
        list->release();
        // No release follows here, unlike for nodes: the list takes over the reference the event
        // was created with.
        ASSERT_TRUE(list->addEvent(track));
        root->activate();
        // The deepest node must have found the root through all levels before the tests can rely
        // on changes climbing from it.
        ASSERT_EQ(noteNode->getRoot(), root);
        // Building the tree queues changes of its own. They are delivered here and the recorded
        // flags cleared below, so a test starts from an empty queue and sees only what it causes
        // itself.
        deliverAll();
        for (RecordingNode* node : {trackNode, partNode, noteNode}) node->flagsAtFlush = 0;
    }
    void TearDown() override {
        // The root goes first and the last delivery follows, so nothing deferred by this test is
        // left for the next one. The fixture's node pointers must not be used after this.
        root->release();
        deliverAll();
    }

    MRoot* root = nullptr;
    MTrackEvent* track = nullptr;
    RecordingNode* trackNode = nullptr;
    RecordingNode* partNode = nullptr;
    RecordingNode* noteNode = nullptr;
};

// Three renames put the node in the queue, but its dependent hears 1 change, not 3, and hears it
// in the pass rather than in setName().
TEST_F(DeliveryTest, aNodeChangedSeveralTimesBeforeDeliveryNotifiesOnce) {
    Counter counter;
    noteNode->addDependent(&counter);
    for (const char16* name : {u"one", u"two", u"three"}) noteNode->setName(name);
    EXPECT_TRUE(root->hasPendingUpdates());
    EXPECT_EQ(counter.heard, 0);
    deliverAll();
    EXPECT_EQ(counter.heard, 1);
    EXPECT_FALSE(root->hasPendingUpdates());
    EXPECT_EQ(noteNode->getUpdateFlags(), 0u);
    // The counter lives on the stack while the node lives until TearDown, so it has to be detached
    // before the test returns.
    noteNode->removeDependent(&counter);
}

// The change starts at the lowest node. Each node above must carry the same bits when it is
// prepared, while the root's dependents still hear a single message for the whole chain.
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
        Counter rootCounter;
        root->addDependent(&rootCounter);
        // The recorded flags accumulate. Without this reset the bits of the first three cases
        // would already satisfy the last one.
        for (RecordingNode* node : {trackNode, partNode, noteNode}) node->flagsAtFlush = 0;
        // The bits are set directly and the node is queued by hand, so that a case controls
        // exactly which flags climb.
        noteNode->setDirty(c.bits);
        ASSERT_TRUE(root->queueChangedNode(noteNode));
        deliverAll();
        // Only the bits of the case are compared; a node may carry others beside them.
        for (RecordingNode* node : {noteNode, partNode, trackNode})
            EXPECT_EQ(node->flagsAtFlush & c.bits, c.bits);
        // The track list is a plain node that records nothing, so its end state is checked
        // instead: the pass leaves no flag behind on it.
        EXPECT_EQ(root->getDataNode()->getUpdateFlags(), 0u);
        EXPECT_EQ(rootCounter.heard, 1);
        root->removeDependent(&rootCounter);
    }
}

// The pass holds every node it carries until it ends: a node whose only holder was the queue
// is still there when its dependents are told and when it hears that its change was delivered.
TEST_F(DeliveryTest, aNodeTheQueueAloneHoldsLivesUntilThePassEnds) {
    // Static because a local class and a lambda without captures can reach no other local
    // variable. It outlives the test body, so it is cleared before use.
    static std::vector<std::string> log;
    log.clear();
    class Logged : public MListNode {
    public:
        ~Logged() override {
            // The node detaches its watcher itself. It is destroyed inside the delivery, so
            // afterwards the test has no node left on which to call removeDependent().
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
    // The root is set directly and the node joins no list, so nobody but the test and, after the
    // rename, the queue holds a reference.
    node->setRoot(root);
    Counter counter;
    counter.onUpdate = [] { log.push_back("told"); };
    node->addDependent(&counter);
    node->watcher = &counter;
    node->setName(u"changed");
    ASSERT_TRUE(root->hasPendingUpdates());
    // Only what happens from the release on belongs to the expected order.
    log.clear();
    // The last outside reference goes while the node waits in the queue.
    node->release();
    // A node destroyed by the release would have logged it by now, so an empty log shows that the
    // queue's reference keeps it alive.
    EXPECT_TRUE(log.empty());
    deliverAll();
    // The order is the point: dependents are told first, then the node hears of its delivery, and
    // only then does the last reference go.
    EXPECT_EQ(log, (std::vector<std::string>{"told", "delivered", "destroyed"}));
}

// The cursor appears for more than 100 nodes, so 100 and 101 sit on both sides of the limit. An
// open macro or quiet delivery suppresses it, and a cursor that was already shown survives even a
// pass of one node.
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
        Counter counter;
        bool shownDuring = false;
        // The state is sampled from inside the pass, because before and after it the cursor is
        // back to what it was.
        counter.onUpdate = [&] { shownDuring = desktop.isBusyCursorShown(); };
        for (int32 i = 0; i < c.nodes; ++i) {
            auto* node = new MListNode(u"n");
            // Each node gets the root directly, so its rename reaches the queue although it stands
            // in no list. The nodes vector keeps the references from creation.
            node->setRoot(root);
            nodes.push_back(node);
        }
        nodes.back()->addDependent(&counter);
        // In the cases without a macro this stays null, and null is later passed to
        // releaseOpenMacro() as well.
        MMacroCommand* macro = c.macroOpen ? root->getOpenMacro(true) : nullptr;
        root->setQuietDelivery(c.quiet);
        desktop.setBusyCursor(c.shownBefore);
        // Shows that the registered cursor can really be shown here; otherwise the last case would
        // prove nothing.
        ASSERT_EQ(desktop.isBusyCursorShown(), c.shownBefore);
        for (MDataNode* node : nodes) node->setName(u"changed");
        deliverAll();
        EXPECT_EQ(shownDuring, c.shownDuring);
        // The pass must restore the earlier state, not simply switch the cursor off.
        EXPECT_EQ(desktop.isBusyCursorShown(), c.shownBefore);
        // Cursor, quiet mode and macro are put back, since desktop and root are shared by all
        // cases.
        desktop.setBusyCursor(false);
        root->setQuietDelivery(false);
        root->releaseOpenMacro(macro);
        nodes.back()->removeDependent(&counter);
        for (MDataNode* node : nodes) {
            // The root outlives the case, so each node is taken from it before the loop gives up
            // its reference.
            node->setRoot(nullptr);
            node->release();
        }
    }
    // Takes the test's cursor out of the registration again, so that later tests do not find it
    // under this name.
    UCursor::registerCursor(nullptr, "wait");
}

// A pass that runs while delivery is off must leave the node waiting, not drop it. Once delivery
// is on again, the next pass sends the change, and sends it once.
TEST_F(DeliveryTest, disabledDeliveryKeepsNodesQueuedUntilEnabledAgain) {
    Counter counter;
    noteNode->addDependent(&counter);
    root->setUpdatesEnabled(false);
    noteNode->setName(u"changed");
    deliverAll();
    EXPECT_EQ(counter.heard, 0);
    EXPECT_TRUE(root->hasPendingUpdates());
    root->setUpdatesEnabled(true);
    deliverAll();
    EXPECT_EQ(counter.heard, 1);
    EXPECT_FALSE(root->hasPendingUpdates());
    noteNode->removeDependent(&counter);
}

// Track numbering: the connections' mixer indexes in project order, by 'TLID' group from 9
// down to 0 when the project holds more than one track list.
TEST(TrackNumbering, severalTrackListsNumberByGroupFromNineDown) {
    UpdateHandler::instance(true);
    // One track of a case. Its group is stored as the event's 'TLID' attribute, and a track that
    // is not numbered gets the 'TBan' attribute instead of an index.
    struct Track {
        const char* name;
        bool inFolder;
        int64 listId; // -1: none
        bool numbered;
    };
    // In the two-list case group 9 holds b and also d, which has no value and follows b, the first
    // track in its folder. They get 1 and 2. Group 0 holds a and c, since 12 counts as 0, and they
    // get 3 and 4. Listed by track this gives 3, 1, 4, 2. With a single list the 9 of b has no
    // effect.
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
            // A track with -1 gets no attribute at all, which differs from storing 0: in a folder
            // it takes the group of the folder's first track.
            if (t.listId >= 0) track->setAttributeInt(eventAttributeId("TLID"), t.listId);
            if (!t.numbered) track->setAttributeInt(eventAttributeId("TBan"), 1);
            // The folder is made when the first track needs it and reused afterwards, so it stands
            // in the project right behind the outer tracks listed before it.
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
        deliverAll();
        // Building and activating has already been delivered. The list is marked and queued once
        // more, so the indexes are read after a pass that handles a list change in the complete
        // project.
        list->setDirty(MDataNode::UpdateList);
        ASSERT_TRUE(root->queueChangedNode(list));
        deliverAll();
        for (size_t i = 0; i < tracks.size(); ++i) {
            SCOPED_TRACE(c.tracks[i].name);
            // An expected 0 is not compared. That such a track uses up no number shows in the
            // others: c gets 2, not 3.
            if (c.indexes[i] > 0) {
                EXPECT_EQ(tracks[i]->getTrack()->getMixerIndex(), c.indexes[i]);
            }
        }
        root->release();
        deliverAll();
    }
}

// A command that adds to a counter.
class AddCommand : public MCommand {
public:
    // Keeps a reference to the caller's integer. The history holds commands until the root goes,
    // so the integer must live longer than the root.
    AddCommand(int32& value, int32 amount) : value(value), amount(amount) {}
    CmObject* clone() const override { return new AddCommand(value, amount); }
    // doIt() and undoIt() are exact inverses, so the value tells how many commands are in effect
    // at any moment.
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
    // The entry flag says whether the closed macro should reach the history. With no commands it
    // must vanish without a trace.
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
        // Gives the history one entry before the macro opens. Without it undo() would fail for
        // lack of anything to undo, and the refusals below would prove nothing.
        auto* earlier = new AddCommand(value, 100);
        ASSERT_TRUE(MCommand::perform(earlier, u"Before", root));
        earlier->release();
        const int64 before = history->getCurrentPosition();

        MMacroCommand* first = root->getOpenMacro(true);
        // Asking again while the macro is open gives the same object but counts as a second
        // holder, so two releases are needed to close it.
        MMacroCommand* second = root->getOpenMacro(false);
        ASSERT_EQ(first, second);
        for (int32 i = 0; i < c.commands; ++i) {
            auto* command = new AddCommand(value, 1);
            // Runs the command without a history entry of its own, unlike perform() above. The
            // macro then takes over its reference, so no release follows.
            ASSERT_TRUE(MCommand::execute(command));
            first->add(command);
        }
        EXPECT_FALSE(history->undo());
        EXPECT_EQ(value, 100 + c.commands);
        root->releaseOpenMacro(second);
        // One holder is left, so the macro stays open and undo still refuses.
        EXPECT_TRUE(root->hasOpenMacro());
        EXPECT_FALSE(history->undo());
        root->releaseOpenMacro(first);
        EXPECT_FALSE(root->hasOpenMacro());
        // Closing alone does not touch the history; the entry appears only with the idle step
        // below.
        EXPECT_EQ(history->getCurrentPosition(), before);

        controller.idle();
        EXPECT_EQ(history->getCurrentPosition() != before, c.entry);
        GAction* last = history->getUndoAction();
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(String(last->getTitle()), String(c.entry ? u"Record" : u"Before"));
        if (c.entry) {
            // A single undo takes back all three commands, from 103 to 100, and a single redo
            // brings the value back to 103.
            ASSERT_TRUE(history->undo());
            EXPECT_EQ(value, 100);
            ASSERT_TRUE(history->redo());
            EXPECT_EQ(value, 100 + c.commands);
        }
        root->release();
        deliverAll();
    }
}

// Writers on another thread wait while the root is saved, also for what the archive writer
// writes after the root has stored its own members.
class SlowTrack : public MTrackEvent {
public:
    SlowTrack(std::atomic<bool>& written, std::atomic<bool>& sawWriter)
        : MTrackEvent(nullptr, new MTrack(nullptr, PDeviceConnection("Mixer", 1))), written(written),
          sawWriter(sawWriter) {
        getTrack()->release();
    }
    // The two save forms may reach the track through different methods, so both make the same
    // check before the base class writes.
    bool storeAttributes(FAttributes& attributes) override {
        check();
        return MTrackEvent::storeAttributes(attributes);
    }
    bool save(CmArchive& archive) override {
        check();
        return MTrackEvent::save(archive);
    }

private:
    void check() {
        // Looks before and after the pause, so a writer that gets the lock in between is noticed.
        // Three tracks of 20 ms each give it ample time to get in if the lock were free.
        if (written.load()) sawWriter = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (written.load()) sawWriter = true;
    }
    // Both flags belong to the test body, so the root with its tracks has to be released before
    // they go out of scope.
    std::atomic<bool>& written;
    std::atomic<bool>& sawWriter;
};

// Starts a writer on another thread when the save begins, and lets it reach the lock.
class WriterStarter : public IRootListener {
public:
    explicit WriterStarter(MRoot* root) : root(root) {}
    ~WriterStarter() override {
        // Destroying a joinable std::thread ends the program, so a test that leaves early through
        // an assertion must still join it.
        if (writer.joinable()) writer.join();
    }
    void beforeSave(IRoot*) override {
        // Should a save announce itself twice, the second call does nothing: assigning to a thread
        // that is still joinable would end the program too.
        if (writer.joinable()) return;
        writer = std::thread([this] {
            // Set before the lock is requested, so it only says that the writer is about to ask.
            // The short pause after the loop gives it time to reach the lock.
            waiting = true;
            root->lockWrite();
            written = true;
            root->unlockWrite();
        });
        while (!waiting.load()) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    MRoot* root;
    std::thread writer;
    std::atomic<bool> waiting{false};
    std::atomic<bool> written{false};
};

TEST(RootSave, writersOnAnotherThreadWaitForTheWholeSave) {
    UpdateHandler::instance(true);
    struct Case {
        const char* name;
        bool xml;
    } cases[] = {{"project container", false}, {"xml", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* root = new MRoot(nullptr);
        auto* list = new MTrackList(u"Tracks");
        root->setDataNode(list);
        list->release();
        WriterStarter starter(root);
        std::atomic<bool> sawWriter{false};
        for (int32 i = 0; i < 3; ++i) ASSERT_TRUE(list->addEvent(new SlowTrack(starter.written, sawWriter)));
        root->activate();
        root->addRootListener(&starter);
        FMemoryStream stream;
        stream.setByteOrder(1);
        const bool saved = c.xml ? root->writeProjectXml(stream, "Arrangement1", "Project")
                                 : root->writeProjectContainer(stream, "Arrangement1");
        EXPECT_TRUE(saved);
        // Shows that the listener was called and the writer existed during the save; without that,
        // the check that no track saw it would pass for nothing.
        EXPECT_TRUE(starter.waiting.load());
        // The lock is free after the save, so the writer can finish. It must have been delayed,
        // not turned away, which is why written is expected to be true once it has been joined.
        if (starter.writer.joinable()) starter.writer.join();
        EXPECT_TRUE(starter.written.load());
        EXPECT_FALSE(sawWriter.load());
        // The listener is a stack object and must be off the root's list before the root is
        // released.
        root->removeRootListener(&starter);
        root->release();
        deliverAll();
    }
}

} // namespace
