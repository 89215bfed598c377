// Edit contexts: registration, re-evaluation in the root's update pass (fast and full path, what
// notifies and what does not), following an event into another part or waiting as an orphan,
// following a node, the edit context interface and the walks that survive dependents making and
// destroying contexts.
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/model/edit/context/meditcontext.h"
#include "sequencer/model/edit/events/ieventobject.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/time/tempo/tconstantmaps.h"
#include "tests/support/nodeuserevent.h"
#include "tests/support/timedtestevent.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// An event with its own start, length and offset; a part when asked, the user of a content node
// when one is given, and optionally showing one extra node.
class PlacedEvent : public TimedTestEvent<NodeUserEvent> {
public:
    FOBJECT_TYPE(PlacedEvent, NodeUserEvent)

    PlacedEvent(double start, double length, bool part = true) : TimedTestEvent(start, length), part(part) {}

    CmObject* clone() const override { return new PlacedEvent(start, length, part); }
    bool isPart() const override { return part; }
    MDataNode* getExtraNode(int32 index) const override { return index == 0 ? extra : nullptr; }
    int32 countExtraNodes() const override { return extra ? 1 : 0; }

    MDataNode* extra = nullptr;

private:
    bool part;
};

// The project's tempo track: answers the map it is given.
class EditContextMapTrack : public MTrackEvent {
public:
    FOBJECT_TYPE(EditContextMapTrack, MTrackEvent)
    explicit EditContextMapTrack(TTempoTrack* tempo) : tempo(tempo) {}
    TTempoTrack* getTempoMap() override { return tempo; }

private:
    TTempoTrack* tempo;
};

// Counts change message 1 per sender and may react to it.
class EditContextListener : public FObject {
public:
    void update(FUnknown* changed, int32 message) override {
        if (message == 1) heard.push_back(castToCmObject(changed));
        if (onUpdate) onUpdate();
    }
    int32 count(const CmObject* object) const {
        int32 n = 0;
        for (const CmObject* entry : heard) n += entry == object;
        return n;
    }

    std::vector<CmObject*> heard;
    std::function<void()> onUpdate;
};

int32 editContextEntriesOf(const CmLinkedList& list, const MEditContext* context) {
    int32 n = 0;
    for (CmLinkedListIterator it(&list); !it.isDone();)
        n += it.next() == static_cast<const CmObject*>(context);
    return n;
}

// A project at 120 quarter notes per minute: a track at 1 s (seconds content) holding part A at
// 2 s and part B at 10 s, each with content in seconds; A holds a note at 0.5 s. Edit contexts
// for the root, the track, part A and the note; the listener hears every one. Every node starts
// clean.
class EditContextTest : public ::testing::Test {
public:
    void SetUp() override {
        UpdateHandler::instance(true);
        tempo = new TSingleTempoTrack(120.0f);
        maps = new EditContextMapTrack(tempo);
        root = new MRoot;
        root->setLength(60.0);
        root->setTempoTrack(maps);
        trackList = new MListNode(u"Tracks");
        root->setDataNode(trackList);

        auto* trackNode = new MListNode(u"Track");
        track = new MTrackEvent(trackNode);
        trackNode->release();
        track->setStart(1.0);
        ASSERT_TRUE(trackList->addEvent(track));
        partA = addPart(2.0, u"A");
        partB = addPart(10.0, u"B");
        note = new PlacedEvent(0.5, 0.25, false);
        ASSERT_TRUE(partA->getDataNode()->addEvent(note));

        rootContext = new MEditContext(root);
        trackContext = new MEditContext(rootContext, track);
        partContext = new MEditContext(trackContext, partA);
        noteContext = new MEditContext(partContext, note);
        for (MEditContext* context : contexts()) context->addDependent(&listener);
        // Active, so that node changes wait in the queue with their flags until delivered.
        ASSERT_TRUE(root->activate());
        clean();
    }
    void TearDown() override {
        for (MEditContext* context : contexts()) context->removeDependent(&listener);
        if (noteContext) noteContext->release();
        partContext->release();
        trackContext->release();
        rootContext->release();
        root->setDataNode(nullptr);
        trackList->release();
        root->setTempoTrack(nullptr);
        root->release();
        maps->release();
        tempo->release();
    }

    PlacedEvent* addPart(double start, const char16* name) {
        auto* node = new MListNode(name);
        auto* part = new PlacedEvent(start, 4.0);
        part->setDataNode(node);
        node->release();
        EXPECT_TRUE(track->getDataNode()->addEvent(part));
        return part;
    }
    // The contexts that still live; the listener hears each.
    std::vector<MEditContext*> contexts() const {
        std::vector<MEditContext*> all{rootContext, trackContext, partContext};
        if (noteContext) all.push_back(noteContext);
        return all;
    }
    void dropNoteContext() {
        noteContext->removeDependent(&listener);
        noteContext->release();
        noteContext = nullptr;
    }
    MDataNode* trackNode() const { return track->getDataNode(); }
    static void deliver() { UpdateHandler::instance(true)->deliverDeferedChanges(nullptr); }
    // Delivers what is queued, clears every pending flag and what the listener heard.
    void clean() {
        deliver();
        for (MDataNode* node :
             {static_cast<MDataNode*>(trackList), trackNode(), partA->getDataNode(), partB->getDataNode()})
            node->clearDirty(~0u);
        listener.heard.clear();
    }
    // Moves the note from A into B as the node bookkeeping does: the old node keeps UpdateList.
    void moveNoteIntoB() {
        ASSERT_TRUE(partA->getDataNode()->removeEvent(note));
        ASSERT_TRUE(partB->getDataNode()->addEvent(note));
    }

    TSingleTempoTrack* tempo = nullptr;
    EditContextMapTrack* maps = nullptr;
    MRoot* root = nullptr;
    MListNode* trackList = nullptr;
    MTrackEvent* track = nullptr;
    PlacedEvent* partA = nullptr;
    PlacedEvent* partB = nullptr;
    PlacedEvent* note = nullptr;
    MEditContext* rootContext = nullptr;
    MEditContext* trackContext = nullptr;
    MEditContext* partContext = nullptr;
    MEditContext* noteContext = nullptr;
    EditContextListener listener;
};

TEST_F(EditContextTest, everyEditContextIsRegisteredFromConstructionToDestruction) {
    const int32 before = gEditContexts.count();
    EXPECT_EQ(gEditContexts.indexOfIdentical(rootContext) + 1, gEditContexts.indexOfIdentical(trackContext));
    EXPECT_EQ(MEditContext::findByNode(trackNode()), trackContext);
    EXPECT_EQ(MEditContext::findByObjectAndNode(partA, partA->getDataNode()), partContext);
    EXPECT_EQ(MEditContext::findByObjectAndNode(partA, trackNode()), nullptr);

    auto* copy = static_cast<MEditContext*>(partContext->clone());
    EXPECT_EQ(gEditContexts.count(), before + 1);
    EXPECT_EQ(gEditContexts.getLast(), static_cast<CmObject*>(copy));
    EXPECT_EQ(copy->getParent(), trackContext);
    EXPECT_EQ(copy->getFlags(), 0);
    EXPECT_DOUBLE_EQ(copy->getStart().value, partContext->getStart().value);

    // Collected without reference into a plain list, with one of its own into an owning one.
    CmLinkedList plain;
    EXPECT_TRUE(MEditContext::collectByObject(partA, plain));
    EXPECT_EQ(plain.count(), 2);
    EXPECT_EQ(plain.getFirst(), static_cast<CmObject*>(partContext));
    const int32 refs = copy->getRefCount();
    {
        CmLinkedList owning;
        owning.setOwnership(CmContainer::kOwning);
        EXPECT_TRUE(MEditContext::collectByObject(partA, owning));
        EXPECT_EQ(copy->getRefCount(), refs + 1);
    }
    EXPECT_EQ(copy->getRefCount(), refs);
    CmLinkedList none;
    EXPECT_FALSE(MEditContext::collectByObject(partB, none));

    copy->release();
    EXPECT_EQ(gEditContexts.count(), before);
    EXPECT_EQ(gEditContexts.indexOfIdentical(copy), -1);
}

TEST_F(EditContextTest, theUpdatePassNotifiesOnlyWhenThePlacementChanged) {
    struct Case {
        const char* what;
        std::function<void(EditContextTest&)> change;
        bool force;
        int32 partNotifications;
        double partStart; // the part context's start in project seconds afterwards
    };
    const Case cases[] = {
        {"nothing changed", [](EditContextTest&) {}, false, 0, 3.0},
        {"a dirty track node that moved nothing",
         [](EditContextTest& t) { t.trackNode()->setDirty(MDataNode::UpdateEvents); }, false, 0, 3.0},
        {"the part moved on its track",
         [](EditContextTest& t) {
             t.partA->setStart(4.0);
             t.trackNode()->setDirty(MDataNode::UpdateEvents);
         },
         false, 1, 5.0},
        // A trim moves the start and the offset together: the content stays where it was.
        {"the part's start trimmed",
         [](EditContextTest& t) {
             t.partA->setStart(2.5);
             t.partA->setOffset(0.5);
             t.trackNode()->setDirty(MDataNode::UpdateEvents);
         },
         false, 1, 3.0},
        // Nothing on the chain is dirty, yet the content slid: the origin must follow.
        {"the part's content slid (offset only)", [](EditContextTest& t) { t.partA->setOffset(0.5); }, false,
         1, 2.5},
        {"the part's content changed its domain",
         [](EditContextTest& t) {
             t.partA->getDataNode()->setTimeDomain(TTimeDomain(TTimeDomain::kSamples, 48000.0));
         },
         false, 1, 3.0},
        {"the tempo map changed", [](EditContextTest&) {}, true, 1, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clean();
        c.change(*this);
        MEditContext::updateContextsOfRoot(root, c.force);
        EXPECT_EQ(listener.count(partContext), c.partNotifications);
        EXPECT_NEAR(partContext->localToSeconds(0.0), c.partStart, 1e-9);
        EXPECT_DOUBLE_EQ(partContext->getLastOffset(), partA->getOffset());
        // The same pass again finds nothing new.
        listener.heard.clear();
        MEditContext::updateContextsOfRoot(root, false);
        EXPECT_EQ(listener.count(partContext), 0);
        // Back to the fixture's placement.
        partA->setStart(2.0);
        partA->setOffset(0.0);
        partA->getDataNode()->setTimeDomain(gSecondsDomain);
        trackNode()->setDirty(MDataNode::UpdateEvents);
        MEditContext::updateContextsOfRoot(root, false);
    }

    // Contexts of another project are left alone.
    auto* other = new MRoot;
    clean();
    partA->setOffset(1.0);
    MEditContext::updateContextsOfRoot(other, true);
    other->release();
    EXPECT_TRUE(listener.heard.empty());
    partA->setOffset(0.0);
}

TEST_F(EditContextTest, anEventMovedIntoAnotherPartFollowsItOrWaitsForItsContext) {
    EXPECT_NEAR(noteContext->localToSeconds(0.0), 3.5, 1e-9);

    // No edit context for B yet: the note's context waits, once however often it is updated.
    moveNoteIntoB();
    MEditContext::updateContextsOfRoot(root, false);
    MEditContext::updateContextsOfRoot(root, false);
    EXPECT_EQ(editContextEntriesOf(gOrphanEditContexts, noteContext), 1);
    EXPECT_EQ(noteContext->getParent(), partContext);
    EXPECT_EQ(listener.count(noteContext), 0);

    // A context for B adopts it: parent, placement and one notification.
    auto* contextB = new MEditContext(trackContext, partB);
    EXPECT_EQ(editContextEntriesOf(gOrphanEditContexts, noteContext), 0);
    EXPECT_EQ(noteContext->getParent(), contextB);
    EXPECT_NEAR(noteContext->localToSeconds(0.0), 11.5, 1e-9);
    EXPECT_EQ(listener.count(noteContext), 1);

    // Back into A, whose context exists: the update pass finds it.
    clean();
    ASSERT_TRUE(partB->getDataNode()->removeEvent(note));
    ASSERT_TRUE(partA->getDataNode()->addEvent(note));
    MEditContext::updateContextsOfRoot(root, false);
    EXPECT_EQ(noteContext->getParent(), partContext);
    EXPECT_NEAR(noteContext->localToSeconds(0.0), 3.5, 1e-9);
    EXPECT_EQ(listener.count(noteContext), 1);
    EXPECT_EQ(editContextEntriesOf(gOrphanEditContexts, noteContext), 0);

    // setParent ignores null, the current parent and a context below the context itself.
    listener.heard.clear();
    noteContext->setParent(nullptr);
    noteContext->setParent(partContext);
    partContext->setParent(noteContext);
    EXPECT_EQ(partContext->getParent(), trackContext);
    EXPECT_TRUE(listener.heard.empty());

    // An orphan destroyed while it waits leaves the list (the address sanitiser checks the later
    // walks over it).
    contextB->release();
    clean();
    moveNoteIntoB();
    MEditContext::updateContextsOfRoot(root, false);
    EXPECT_EQ(editContextEntriesOf(gOrphanEditContexts, noteContext), 1);
    dropNoteContext();
    EXPECT_TRUE(gOrphanEditContexts.isEmpty());
    auto* another = new MEditContext(trackContext, partB);
    another->release();
    ASSERT_TRUE(partB->getDataNode()->removeEvent(note));
    ASSERT_TRUE(partA->getDataNode()->addEvent(note));
}

TEST_F(EditContextTest, aContextForANodeAloneFollowsTheNodeAndLetsItGo) {
    auto* node = new MListNode(u"Loose");
    auto* context = new MEditContext(nullptr, node);
    EXPECT_EQ(context->getFlags(), MEditContext::EditContextFollowsNode);
    EXPECT_EQ(context->getDataNode(), node);
    const int32 held = node->getRefCount();
    node->release();
    EXPECT_EQ(node->getRefCount(), held - 1); // the context keeps it alive

    node->setTimeDomain(TTimeDomain(TTimeDomain::kSamples, 44100.0));
    EXPECT_EQ(context->getTimeDomain().type, TTimeDomain::kSeconds);
    node->notifyChanged(1);
    deliver();
    EXPECT_EQ(context->getTimeDomain().type, TTimeDomain::kSamples);
    EXPECT_DOUBLE_EQ(context->getTimeDomain().period, 1.0 / 44100.0);
    // Other senders are ignored.
    context->notify(trackList, 1);
    EXPECT_EQ(context->getDataNode(), node);

    // After a change of the sample rate only contexts in samples are re-evaluated.
    node->setTimeDomain(TTimeDomain(TTimeDomain::kSamples, 48000.0));
    context->addDependent(&listener);
    MEditContext::updateSampleContexts();
    EXPECT_EQ(listener.count(context), 1);
    EXPECT_DOUBLE_EQ(context->getTimeDomain().period, 1.0 / 48000.0);
    EXPECT_EQ(listener.heard.size(), 1u);
    context->removeDependent(&listener);

    // A context made with an object does not follow its node.
    MEditContext withObject(partA, partA->getDataNode());
    EXPECT_EQ(withObject.getFlags(), 0);
    context->release(); // releases the node as well (checked by the address sanitiser)
}

TEST_F(EditContextTest, aContextOfAnExtraNodeKeepsShowingItAfterAnUpdate) {
    auto* lanes = new MListNode(u"Lanes");
    partA->extra = lanes;
    MEditContext context(partA, lanes);
    partA->setStart(3.0);
    context.update(false);
    EXPECT_EQ(context.getDataNode(), lanes);
    // The content node is still followed when it is the context's node.
    MEditContext content(partA, partA->getDataNode());
    content.update(false);
    EXPECT_EQ(content.getDataNode(), partA->getDataNode());
    partA->extra = nullptr;
    lanes->release();
}

TEST_F(EditContextTest, theInterfaceWalksTheChainAndMakesChildContexts) {
    FUnknown* unknown = static_cast<FObject*>(partContext);
    void* obj = nullptr;
    ASSERT_EQ(unknown->queryInterface(IEditContext::iid, &obj), kResultOk);
    auto* edit = static_cast<IEditContext*>(obj);
    EXPECT_EQ(castToMEditContext(edit), partContext);
    EXPECT_EQ(edit->getParentContext(), static_cast<IEditContext*>(trackContext));
    EXPECT_EQ(static_cast<IEditContext*>(rootContext)->getParentContext(), nullptr);
    EXPECT_EQ(edit->getContextObject(), partA->getEventObject());
    EXPECT_NEAR(edit->secondsToTicks(1.5), 1440.0, 1e-9);
    EXPECT_NEAR(edit->ticksToSeconds(960.0), 1.0, 1e-9);

    // A note has no content node: no child. A part has one: a new context owned by the caller.
    EXPECT_EQ(edit->createChildContext(note->getEventObject()), nullptr);
    EXPECT_EQ(edit->createChildContext(nullptr), nullptr);
    EXPECT_EQ(edit->createChildContext(static_cast<FObject*>(trackList)), nullptr);
    IEditContext* child =
        static_cast<IEditContext*>(trackContext)->createChildContext(partB->getEventObject());
    ASSERT_NE(child, nullptr);
    MEditContext* childContext = castToMEditContext(child);
    ASSERT_NE(childContext, nullptr);
    EXPECT_EQ(childContext->getObject(), partB);
    EXPECT_EQ(child->getParentContext(), static_cast<IEditContext*>(trackContext));
    EXPECT_NEAR(childContext->localToSeconds(0.0), 11.0, 1e-9);
    EXPECT_EQ(childContext->getRefCount(), 1);
    child->release();
    edit->release();

    // Plain contexts and look-alikes are no edit contexts.
    MContext plain(root);
    EXPECT_EQ(castToMEditContext(static_cast<FObject*>(&plain)), nullptr);
    class LookAlike : public MContext {
    public:
        FOBJECT_TYPE(MEditContext, MContext)
        using MContext::MContext;
    } lookAlike(root);
    EXPECT_EQ(castToMEditContext(static_cast<FObject*>(&lookAlike)), nullptr);
    EXPECT_EQ(castToMEditContext(nullptr), nullptr);
}

TEST_F(EditContextTest, walksSurviveDependentsThatMakeAndDestroyContexts) {
    // While the part's context tells of its change, a view drops the note's context (registered
    // after it) and makes a new one.
    MEditContext* made = nullptr;
    listener.onUpdate = [&] {
        if (noteContext) dropNoteContext();
        if (!made) made = new MEditContext(partContext, partA);
    };
    partA->setOffset(0.25);
    MEditContext::updateContextsOfRoot(root, false);
    EXPECT_EQ(noteContext, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(listener.count(partContext), 1);
    listener.onUpdate = nullptr;
    made->release();

    // A container event that changed its own content lets every context of it bind again.
    MEditContext second(trackContext, partA);
    partA->setStart(6.0);
    partA->setOffset(0.5);
    listener.heard.clear();
    EXPECT_EQ(MEditContext::rebindContextsOf(partA), 2);
    EXPECT_NEAR(partContext->localToSeconds(0.0), 6.5, 1e-9);
    EXPECT_NEAR(second.localToSeconds(0.0), 6.5, 1e-9);
    EXPECT_DOUBLE_EQ(second.getLastOffset(), 0.5);
    EXPECT_TRUE(listener.heard.empty());
    EXPECT_EQ(MEditContext::rebindContextsOf(nullptr), 0);
    partA->setStart(2.0);
    partA->setOffset(0.0);

    // Two views of the note wait as orphans. While the adoption tells the first one's view, that
    // view drops the second before its turn: the adopting context passes it by.
    clean();
    auto* firstView = new MEditContext(partContext, note);
    auto* secondView = new MEditContext(partContext, note);
    firstView->addDependent(&listener);
    moveNoteIntoB();
    MEditContext::updateContextsOfRoot(root, false);
    ASSERT_EQ(editContextEntriesOf(gOrphanEditContexts, firstView), 1);
    ASSERT_EQ(editContextEntriesOf(gOrphanEditContexts, secondView), 1);
    listener.onUpdate = [&] {
        if (secondView) secondView->release();
        secondView = nullptr;
    };
    auto* contextB = new MEditContext(trackContext, partB);
    listener.onUpdate = nullptr;
    EXPECT_EQ(secondView, nullptr);
    EXPECT_EQ(firstView->getParent(), contextB);
    EXPECT_TRUE(gOrphanEditContexts.isEmpty());
    firstView->removeDependent(&listener);
    firstView->release();
    contextB->release();
    ASSERT_TRUE(partB->getDataNode()->removeEvent(note));
    ASSERT_TRUE(partA->getDataNode()->addEvent(note));
}

TEST(EditOptionTest, automationFollowsEventsReadsAndWritesTheHandedFlag) {
    EXPECT_FALSE(isAutomationFollowingEvents());
    setAutomationFollowingEvents(true);
    EXPECT_FALSE(isAutomationFollowingEvents());
    uint8 preference = 0;
    setAutomationFollowingEventsFlag(&preference);
    setAutomationFollowingEvents(true);
    EXPECT_EQ(preference, 1);
    EXPECT_TRUE(isAutomationFollowingEvents());
    preference = 0;
    EXPECT_FALSE(isAutomationFollowingEvents());
    setAutomationFollowingEventsFlag(nullptr);
}

} // namespace
