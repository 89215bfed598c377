// The root's side of change delivery: saves that tell their listeners before the read lock and
// make writers on other threads wait for the whole save, time-track changes reaching the
// transport, structure changes that settle the edit in progress's replacements, tracks removed
// outside the history and closed macros that go while the tree is still whole.
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/model/edit/commands/mcommand.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/commands/mreplacecommand.h"
#include "sequencer/model/edit/commands/mtrackcommands.h"
#include "sequencer/model/edit/context/mactiveproject.h"
#include "sequencer/model/edit/context/meditcontext.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/iroot.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtracklist.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "tests/support/stackedtestevent.h"
#include "tests/support/threadstate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

void deliveryDeliverAll() {
    UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
}

// A root whose content node is a track list.
MRoot* deliveryNewProject(MTrackList*& list) {
    auto* root = new MRoot(nullptr);
    list = new MTrackList(u"Tracks");
    root->setDataNode(list);
    list->release();
    return root;
}

// A thread that asks the root for the write lock and notes when it had it; start returns once the
// thread is about to ask.
struct DeliveryWriter {
    void start(MRoot* root) {
        thread = std::thread([this, root] {
            id = threadStateCurrentId();
            asking = true;
            root->lockWrite();
            written = true;
            root->unlockWrite();
        });
        while (!asking.load()) std::this_thread::yield();
    }
    std::atomic<int64> id{0};
    std::atomic<bool> asking{false};
    std::atomic<bool> written{false};
    std::thread thread;
};

// A device track that may act when it is saved or deactivated.
class DeliveryHookTrack : public MTrackEvent {
public:
    DeliveryHookTrack() : MTrackEvent(nullptr, new MTrack(nullptr, PDeviceConnection("Mixer", 1))) {
        getTrack()->release();
    }
    bool storeAttributes(FAttributes& attributes) override {
        if (onSave) onSave();
        return MTrackEvent::storeAttributes(attributes);
    }
    bool save(CmArchive& archive) override {
        if (onSave) onSave();
        return MTrackEvent::save(archive);
    }
    bool deactivate() override {
        if (onDeactivate) onDeactivate();
        return MTrackEvent::deactivate();
    }
    double getOffset() const override {
        if (onOffset) onOffset();
        return MTrackEvent::getOffset();
    }
    std::function<void()> onSave;
    std::function<void()> onDeactivate;
    std::function<void()> onOffset;
};

// Counts the change messages (code 1) an object sends.
class DeliveryCounter : public FObject {
public:
    void update(FUnknown*, int32 message) override {
        if (message == 1) ++heard;
    }
    int32 heard = 0;
};

// Told before every save: counts the calls and checks that the save does not yet hold the read
// lock, so that the listener may take the plain lock (the open macro) or edit: a writer on
// another thread must get the write lock within a second. The writer is joined after the save,
// so a save that holds the lock fails the check instead of hanging.
class SaveListener : public IRootListener {
public:
    explicit SaveListener(MRoot* root) : root(root) {}
    ~SaveListener() override { join(); }
    void beforeSave(IRoot*) override {
        ++told;
        MMacroCommand* macro = root->getOpenMacro(false);
        root->releaseOpenMacro(macro);
        join();
        written = false;
        writer = std::thread([this] {
            root->lockWrite();
            written = true;
            root->unlockWrite();
        });
        for (int32 i = 0; i < 100 && !written.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!written.load()) lockedWhileTold = true;
    }
    void join() {
        if (writer.joinable()) writer.join();
    }
    MRoot* root;
    int32 told = 0;
    bool lockedWhileTold = false;
    std::atomic<bool> written{false};
    std::thread writer;
};

} // namespace

// Each way of saving tells the listeners once, before the read lock is taken.
TEST(RootDelivery, saveListenersAreToldOnceBeforeTheReadLock) {
    UpdateHandler::instance(true);
    struct Case {
        const char* name;
        std::function<bool(MRoot*, FMemoryStream&)> write;
    };
    const Case cases[] = {
        {"project container",
         [](MRoot* root, FMemoryStream& s) { return root->writeProjectContainer(s, "A1"); }},
        {"xml", [](MRoot* root, FMemoryStream& s) { return root->writeProjectXml(s, "A1", "Project"); }},
        {"the root's own binary save",
         [](MRoot* root, FMemoryStream& s) {
             CmBinaryArchive archive(&s, true);
             return root->save(archive);
         }},
        {"the root's own attribute store",
         [](MRoot* root, FMemoryStream&) {
             FAttributes attributes;
             return root->storeAttributes(attributes);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MTrackList* list = nullptr;
        MRoot* root = deliveryNewProject(list);
        ASSERT_TRUE(list->addEvent(new DeliveryHookTrack));
        SaveListener listener(root);
        root->addRootListener(&listener);
        FMemoryStream stream;
        stream.setByteOrder(1);
        EXPECT_TRUE(c.write(root, stream));
        listener.join();
        EXPECT_EQ(listener.told, 1);
        EXPECT_FALSE(listener.lockedWhileTold);
        // A later save tells them again.
        FMemoryStream again;
        again.setByteOrder(1);
        EXPECT_TRUE(c.write(root, again));
        listener.join();
        EXPECT_EQ(listener.told, 2);
        root->removeRootListener(&listener);
        root->release();
        deliveryDeliverAll();
    }
}

// Writers on another thread wait while the root is saved, also for what the archive writer
// writes after the root has stored its own members: a writer that asks while the first track
// is written gets in only after the save.
TEST(RootDelivery, writersOnAnotherThreadWaitForTheWholeSave) {
    UpdateHandler::instance(true);
    for (bool xml : {false, true}) {
        SCOPED_TRACE(xml ? "xml" : "project container");
        MTrackList* list = nullptr;
        MRoot* root = deliveryNewProject(list);
        bool sawWriter = false;
        DeliveryWriter writer;
        std::vector<DeliveryHookTrack*> tracks;
        for (int32 i = 0; i < 3; ++i) {
            auto* track = new DeliveryHookTrack;
            ASSERT_TRUE(list->addEvent(track));
            tracks.push_back(track);
        }
        // The writer either gets through or blocks on the lock; only getting through is wrong.
        const auto writerThrough = [&] {
            return waitUntilSleepingOrDone(writer.id.load(), [&] { return writer.written.load(); });
        };
        tracks[0]->onSave = [&] {
            if (writer.thread.joinable()) return;
            writer.start(root);
            if (writerThrough()) sawWriter = true;
        };
        for (DeliveryHookTrack* track : {tracks[1], tracks[2]})
            track->onSave = [&] {
                if (writerThrough()) sawWriter = true;
            };
        root->activate();
        FMemoryStream stream;
        stream.setByteOrder(1);
        EXPECT_TRUE(xml ? root->writeProjectXml(stream, "Arrangement1", "Project")
                        : root->writeProjectContainer(stream, "Arrangement1"));
        ASSERT_TRUE(writer.thread.joinable());
        writer.thread.join();
        EXPECT_TRUE(writer.written.load());
        EXPECT_FALSE(sawWriter);
        for (DeliveryHookTrack* track : tracks) track->onSave = nullptr;
        root->deactivate();
        root->release();
        deliveryDeliverAll();
    }
}

// A change of the tempo or signature track of the active project reaches the transport, which
// runs on the project's maps, and marks the project modified; an inactive project's change
// marks it modified but leaves the transport alone.
// The edit contexts of the root are updated under the read lock: a writer on another thread
// that asks while a context reads its object waits until the contexts are done.
TEST(RootDelivery, editContextsUpdateWhileWritersOnAnotherThreadWait) {
    UpdateHandler::instance(true);
    deliveryDeliverAll();
    MTrackList* list = nullptr;
    MRoot* root = deliveryNewProject(list);
    root->setUpdatesSuspended(false);
    auto* content = new MListNode(u"Events");
    auto* track = new DeliveryHookTrack;
    track->setDataNode(content);
    content->release();
    ASSERT_TRUE(list->addEvent(track));
    deliveryDeliverAll();
    auto* rootContext = new MEditContext(root);
    auto* context = new MEditContext(rootContext, track);
    bool sawWriter = false;
    DeliveryWriter writer;
    track->onOffset = [&] {
        if (writer.thread.joinable()) return;
        writer.start(root);
        // The writer either gets through or blocks on the lock; only getting through is wrong.
        if (waitUntilSleepingOrDone(writer.id.load(), [&] { return writer.written.load(); }))
            sawWriter = true;
    };
    // A change of the track's content: the context checks its placement.
    content->setDirty(MDataNode::UpdateContent);
    content->notifyChangedLater(1);
    deliveryDeliverAll();
    track->onOffset = nullptr;
    ASSERT_TRUE(writer.thread.joinable()) << "the context read its object";
    writer.thread.join();
    EXPECT_TRUE(writer.written.load());
    EXPECT_FALSE(sawWriter) << "a writer changed the tree while a context read it";
    context->release();
    rootContext->release();
    root->release();
    deliveryDeliverAll();
}

TEST(RootDelivery, aTimeTrackChangeTellsTheTransportAndSetsModified) {
    UpdateHandler::instance(true);
    TGTransport transport;
    struct Case {
        const char* name;
        bool signature;
        bool active;
        bool transportTold;
    } cases[] = {
        {"tempo, active project", false, true, true},
        {"signature, active project", true, true, true},
        {"tempo, inactive project", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MTrackList* list = nullptr;
        MRoot* root = deliveryNewProject(list);
        if (c.active)
            root->activate();
        else
            root->setQueueingChanges(true);
        deliveryDeliverAll();
        root->markSaved();
        ASSERT_FALSE(root->isModified());
        DeliveryCounter counter;
        transport.addDependent(&counter);
        MTrackEvent* track = c.signature ? root->getSignatureTrackEvent() : root->getTempoTrackEvent();
        ASSERT_NE(track, nullptr);
        MDataNode* node = track->getDataNode();
        ASSERT_NE(node, nullptr);
        node->setDirty(MDataNode::UpdateContent | (c.signature ? 0u : 0x400u));
        ASSERT_TRUE(root->queueChangedNode(node));
        deliveryDeliverAll();
        EXPECT_EQ(counter.heard > 0, c.transportTold);
        EXPECT_TRUE(root->isModified());
        transport.removeDependent(&counter);
        if (c.active) root->deactivate();
        root->release();
        deliveryDeliverAll();
    }
}

// A replace in the root's tree marks a structure change without delivering anything; the
// updater's next pass settles the replacements of the edit in progress and the mark goes with
// it. A pass with nothing marked leaves the batch alone.
TEST(RootDelivery, theNextPassAfterAReplaceFinishesTheReplacementBatch) {
    UpdateHandler::instance(true);
    deliveryDeliverAll();
    ReplaceBatch::finish();
    MTrackList* list = nullptr;
    MRoot* root = deliveryNewProject(list);
    root->setUpdatesSuspended(false);
    auto* content = new MListNode(u"Events");
    auto* track = new DeliveryHookTrack;
    track->setDataNode(content);
    content->release();
    ASSERT_TRUE(list->addEvent(track));
    auto* old = new StackedTestEvent(1.0);
    ASSERT_TRUE(content->addEvent(old));
    deliveryDeliverAll();
    // The command takes over the new event.
    auto* command = new MReplaceCommand(content, old, new StackedTestEvent(2.0));
    ASSERT_TRUE(MCommand::execute(command));
    ASSERT_EQ(ReplaceBatch::countCommands(), 1);
    EXPECT_NE(root->getStateFlags() & MRoot::kStructureChangePending, 0u);

    deliveryDeliverAll();
    EXPECT_EQ(ReplaceBatch::countCommands(), 0);
    EXPECT_EQ(root->getStateFlags() & MRoot::kStructureChangePending, 0u);

    // A replace outside any project marks nothing; the root's pass for a change of its own
    // leaves that replace in the batch.
    auto* loose = new MListNode(u"Loose");
    auto* next = new StackedTestEvent(3.0);
    ASSERT_TRUE(loose->addEvent(next));
    auto* second = new MReplaceCommand(loose, next, new StackedTestEvent(4.0));
    ASSERT_TRUE(MCommand::execute(second));
    ASSERT_EQ(ReplaceBatch::countCommands(), 1);
    content->setDirty(MDataNode::UpdateContent);
    deliveryDeliverAll();
    EXPECT_EQ(ReplaceBatch::countCommands(), 1);
    ReplaceBatch::finish();
    second->release();
    loose->release();
    command->release();
    root->release();
    deliveryDeliverAll();
}

// Tracks removed outside the history leave the way the history removes them (from the track
// list: deactivated in the active project, while flag 0x20 stands), and every history entry
// that names them goes; the flag is clear afterwards.
TEST(RootDelivery, tracksRemovedNowLeaveTheHistoryAndAreDeactivatedWhileTheFlagStands) {
    UpdateHandler::instance(true);
    setActiveProjectQuery([](MRoot*) { return true; });
    MTrackList* list = nullptr;
    MRoot* root = deliveryNewProject(list);
    root->activate();
    GActionProcessor* history = root->getActionProcessor();
    auto* gone = new DeliveryHookTrack;
    auto* stays = new DeliveryHookTrack;
    for (DeliveryHookTrack* track : {gone, stays}) {
        auto* insert = new MInsertTrackCommand(track, list, -1);
        ASSERT_TRUE(MCommand::perform(insert, u"Add", root));
        insert->release();
    }
    ASSERT_EQ(list->getEventCount(), 2);
    std::vector<bool> removingWhenDeactivated;
    gone->onDeactivate = [&] { removingWhenDeactivated.push_back(root->isRemovingTracks()); };

    deliveryDeliverAll();
    root->renumberTracks();
    gone->addRef();
    const int32 indexBefore = stays->getTrack()->getMixerIndex();
    root->removeTracksNow({gone});
    // The project's track list is marked by the removal, so the tracks are numbered again.
    EXPECT_EQ(indexBefore, 2);
    EXPECT_EQ(stays->getTrack()->getMixerIndex(), 1);
    EXPECT_EQ(removingWhenDeactivated, std::vector<bool>{true});
    EXPECT_FALSE(root->isRemovingTracks());
    EXPECT_EQ(list->getEventCount(), 1);
    EXPECT_EQ(gone->getParentNode(), nullptr);
    // Only the entry of the remaining track is left to undo.
    ASSERT_TRUE(history->undo());
    EXPECT_EQ(list->getEventCount(), 0);
    EXPECT_FALSE(history->undo());
    gone->onDeactivate = nullptr;
    gone->release();
    root->deactivate();
    root->release();
    setActiveProjectQuery(nullptr);
    deliveryDeliverAll();
}

// Closed macros that wait for the next idle step go with the root while its tree is still
// whole: their commands point into it.
TEST(RootDelivery, closedMacrosGoWhileTheTreeIsStillWhole) {
    UpdateHandler::instance(true);
    // Records, when it goes, whether the root still had its content node.
    class TreeWatch : public MCommand {
    public:
        TreeWatch(MRoot* root, int32& whole) : root(root), whole(whole) {}
        ~TreeWatch() override { whole = root->getDataNode() != nullptr ? 1 : 0; }
        CmObject* clone() const override { return nullptr; }
        bool doIt() override { return true; }
        bool undoIt() override { return true; }
        void getObjects(CmContainer*, CmContainer*) override {}

    private:
        MRoot* root;
        int32& whole;
    };
    MTrackList* list = nullptr;
    MRoot* root = deliveryNewProject(list);
    int32 whole = -1;
    MMacroCommand* macro = root->getOpenMacro(true);
    auto* command = new TreeWatch(root, whole);
    ASSERT_TRUE(MCommand::execute(command));
    macro->add(command);
    root->releaseOpenMacro(macro);
    ASSERT_FALSE(root->hasOpenMacro());
    root->release();
    EXPECT_EQ(whole, 1);
    deliveryDeliverAll();
}
