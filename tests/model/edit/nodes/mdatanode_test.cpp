// Data nodes: renaming, the bookkeeping of held events and users, instance counts, priorities,
// the path of update flags to the root's queue and their delivery, attaching and detaching, and
// the stored forms with crafted inputs.
#include "sequencer/base/containers/tarray.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/events/meventfilter.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/mcopymodeflags.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mrootupdater.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/time/signature/tsignaturetrack.h"
#include "sequencer/model/time/tempo/tconstantmaps.h"
#include "sequencer/model/time/tempo/ttempotrack.h"
#include "tests/support/nodeuserevent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// An event with a start, a length, a priority and optionally a content node it is the user of.
class NodeTestEvent : public NodeUserEvent {
public:
    FOBJECT_TYPE(NodeTestEvent, NodeUserEvent)

    explicit NodeTestEvent(double start = 0.0, int32 priority = 0, bool point = false)
        : start(start), priority(priority), point(point) {}
    // Events are reference counted and known to their node by address, so an accidental copy is
    // ruled out and clone() is the way to a second one.
    NodeTestEvent(const NodeTestEvent& other) = delete;

    CmObject* clone() const override { return new NodeTestEvent(start, priority, point); }
    void setStart(double value) override { start = value; }
    double getStart() const override { return start; }
    void setLength(double value) override { length = value; }
    double getLength() const override { return length; }
    int32 getStackingKind() const override { return kStackByPriority; }
    int32 getPriority() const override { return priority; }
    void setPriority(int32 value) override { priority = value; }
    bool isPointEvent() const override { return point; }

private:
    double start;
    // Several expected ranges come from this default: an ordinary event at 10.0 covers 10.0 to
    // 11.0, and one at 150.0 covers 150.0 to 151.0.
    double length = 1.0;
    int32 priority;
    // Selects how far a change reaches: a point event holds until the next one of its class, an
    // ordinary event only over its own length.
    bool point;
};

// A track that records the messages it is sent.
class DataNodeRecordingTrack : public MTrackEvent {
public:
    FOBJECT_TYPE(DataNodeRecordingTrack, MTrackEvent)

    explicit DataNodeRecordingTrack(MDataNode* node) : MTrackEvent(node) {}

    // Records the message first and then passes it on, so that the track's own handling runs as it
    // would without the recording.
    int32 handleMessage(FMessage* message) override {
        if (message->isMessage(MTrackEvent::kUpdateDone)) {
            updateDone++;
            doneNode = message->getObject(MTrackEvent::kNodeAttribute);
        }
        return MTrackEvent::handleMessage(message);
    }

    int32 updateDone = 0;
    // Kept for comparing addresses only; no reference is taken, so it must not be followed once
    // the node may be gone.
    CmObject* doneNode = nullptr;
};

// Node and accessor need each other: the accessor reads the node's vector and the node creates
// accessors. The accessor's bodies therefore come after the node's definition.
class VectorNode;

// Walks a VectorNode in order.
class VectorAccessor : public MAccessor {
public:
    VectorAccessor(VectorNode* node, int32 mode);
    MEvent* next() override;

private:
    VectorNode* node;
    // Position of the event that the next call answers. It stops at the number of events, so calls
    // after the end go on answering null.
    size_t index = 0;
};

// The smallest container: events in insertion order, one reference each.
class VectorNode : public MDataNode {
public:
    FOBJECT_TYPE(VectorNode, MDataNode)

    explicit VectorNode(const char16* name = nullptr) : MDataNode(name) {}
    // The node owns the one reference that came in with addEvent. An event taken out by
    // removeEvent is no longer in the vector, so its reference is not released here.
    ~VectorNode() override {
        for (MEvent* event : events) event->release();
    }

    int32 getEventCount() const override { return int32(events.size()); }
    MAccessor* newAccessor(int32 mode) override { return new VectorAccessor(this, mode); }
    // Takes over the caller's reference. The event is in the vector before eventAdded runs, so the
    // base does its bookkeeping on a node that already holds it. The event must not be null.
    bool addEvent(MEvent* event) override {
        // Stays open until the method returns, so the vector and the base's bookkeeping change
        // under one write access.
        VectorAccessor write(this, kWrite);
        events.push_back(event);
        eventAdded(event);
        return true;
    }
    // On success the reference goes back to the caller, who has to release the event or add it
    // again.
    bool removeEvent(MEvent* event) override {
        VectorAccessor write(this, kWrite);
        // Called before the search and so also for an event this node does not hold; the base
        // itself has to leave such an event's holding node alone.
        eventRemoved(event);
        for (auto it = events.begin(); it != events.end(); ++it)
            if (*it == event) {
                // Erasing invalidates the iterator, so the method has to return without another
                // step of the loop.
                events.erase(it);
                return true;
            }
        return false;
    }
    // Adds a new event and answers it (the node keeps the reference).
    NodeTestEvent* add(double start, int32 priority = 0, bool point = false) {
        auto* event = new NodeTestEvent(start, priority, point);
        addEvent(event);
        return event;
    }

    // Kept in the order of the adds, not by start, and without list links between the events.
    std::vector<MEvent*> events;
};

VectorAccessor::VectorAccessor(VectorNode* node, int32 mode) : MAccessor(node, mode), node(node) {}

MEvent* VectorAccessor::next() {
    return index < node->events.size() ? node->events[index++] : nullptr;
}

std::string dataNodeNameOf(const MDataNode& node) {
    // The copy is a named local so that it lives until the text has been taken over into the
    // std::string.
    String copy(node.getName());
    return copy.text8();
}

// A project root whose updates run, holding a top node (the root is its user) with one track
// whose content node is `content`.
struct DataNodeProject {
    // The top node gets its root before the track enters, so the root has to reach the content
    // node by way of the track. Updates are let run last, when the tree stands.
    DataNodeProject() {
        root->setDataNode(top);
        top->addEvent(track);
        root->activate();
        root->setUpdatesSuspended(false);
    }
    // The top node leaves the root before the root is released. The track needs no release of its
    // own, since its reference went to the top node; the content node still has the reference from
    // its creation.
    ~DataNodeProject() {
        root->setDataNode(nullptr);
        root->release();
        top->release();
        content->release();
    }
    // Delivers the queued changes as the UI idle step would.
    void deliver() { root->getUpdater()->deliverChanges(); }

    MRoot* root = new MRoot;
    VectorNode* top = new VectorNode(u"Tracks");
    VectorNode* content = new VectorNode(u"Content");
    // Must stay below `content`: members are initialised in the order of their declaration, and
    // this initializer reads that pointer.
    DataNodeRecordingTrack* track = new DataNodeRecordingTrack(content);
};

TEST(MDataNodeTest, renamingChangesOnlyForADifferentTextAndCase) {
    struct Case {
        const char16* initial;
        const char16* renamed;
        const char* expected;
        uint32 expectedFlags;
    };
    // The comparison minds case, so Part to part is a change. Null and the empty text count as the
    // same name, so going from one to the other raises nothing, while going from Part to null
    // clears the name and raises both flags.
    const Case cases[] = {
        {u"Part", u"Part", "Part", 0},
        {u"Part", u"part", "part", MDataNode::UpdateEvents | MDataNode::UpdateName},
        {nullptr, u"", "", 0},
        {u"Part", nullptr, "", MDataNode::UpdateEvents | MDataNode::UpdateName},
    };
    for (const Case& c : cases) {
        DataNodeProject project;
        project.content->setName(c.initial);
        // Delivers the changes from the setup and the first name, so that the flags checked below
        // come from the second setName alone.
        project.deliver();
        project.content->setName(c.renamed);
        EXPECT_EQ(dataNodeNameOf(*project.content), c.expected);
        EXPECT_EQ(project.content->getUpdateFlags(), c.expectedFlags);
        EXPECT_EQ(project.content->hasNodeFlag(MDataNode::NodeQueued), c.expectedFlags != 0);
    }
}

TEST(MDataNodeTest, enteringAndLeavingEventsSetHoldingNodeRootAndFlags) {
    struct Case {
        const char* name;
        bool recording;
        bool quiet;
        uint32 expectedFlags;
    };
    // Raised by every entry and exit in the table. UpdateContent comes on top only for an event
    // that is not recording in a node that is not quiet.
    const uint32 always = MDataNode::UpdateEvents | MDataNode::UpdateList | MDataNode::UpdateTrackContent;
    const Case cases[] = {
        {"plain event", false, false, always | MDataNode::UpdateContent},
        {"recording event", true, false, always},
        {"quiet node", false, true, always},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Entering and leaving must raise the same flags; each direction gets a project of its own
        // so that no flags carry over.
        for (bool entering : {true, false}) {
            DataNodeProject project;
            project.content->setNodeFlags(MDataNode::NodeQuiet, c.quiet);
            auto* event = new NodeTestEvent(1.0);
            auto* inner = new VectorNode(u"Inner");
            // The content node is attached while the event is still outside the project, so its
            // root can come only from the event entering.
            event->setDataNode(inner);
            event->setRecording(c.recording);
            project.content->addEvent(event);
            EXPECT_EQ(event->getParentNode(), project.content);
            EXPECT_EQ(inner->getRoot(), project.root);
            if (!entering) {
                // Uses up the flags of the entry, which are the same ones that the removal has to
                // raise again.
                project.deliver();
                project.content->removeEvent(event);
                EXPECT_EQ(event->getParentNode(), nullptr);
                // The removal handed the reference back. On the entering path the event stays with
                // the node and must not be released here.
                event->release();
            }
            EXPECT_EQ(project.content->getUpdateFlags(), c.expectedFlags);
            EXPECT_TRUE(project.content->hasNodeFlag(MDataNode::NodeQueued));
            inner->release();
        }
    }
}

TEST(MDataNodeTest, removingAnEventOfAnotherNodeKeepsItsHoldingNode) {
    VectorNode holder;
    VectorNode other;
    NodeTestEvent* event = holder.add(2.0);
    // VectorNode reports a removal to the base before it looks for the event, so it is the base
    // that must see the event belongs to `holder` and keep its parent.
    EXPECT_FALSE(other.removeEvent(event));
    EXPECT_EQ(event->getParentNode(), &holder);
}

TEST(MDataNodeTest, instanceCountSumsTheUsersInsideTheProject) {
    // A node shared by three part events: two on tracks of the project, one in no node (the
    // clipboard).
    DataNodeProject project;
    VectorNode* shared = new VectorNode(u"Shared");
    NodeTestEvent* onTrack1 = project.content->add(0.0);
    NodeTestEvent* onTrack2 = project.content->add(4.0);
    auto* clipboard = new NodeTestEvent(8.0);
    for (NodeTestEvent* part : {onTrack1, onTrack2, clipboard}) part->setDataNode(shared);

    // The content node has one user, the track. The shared node has three, but the clipboard event
    // lies in no node and adds nothing, so its count is 2.
    EXPECT_EQ(project.content->countInstances(), 1);
    EXPECT_EQ(shared->countInstances(), 2);
    // The count is kept after the first request, which makes the next steps a test of whether the
    // kept value is dropped in time.
    EXPECT_TRUE(shared->hasNodeFlag(MDataNode::NodeCountCached));
    EXPECT_EQ(shared->getPrimaryUser(), onTrack1);

    // Losing a user has to drop the kept count as well, or the old value 2 would be answered.
    onTrack2->setDataNode(nullptr);
    EXPECT_EQ(shared->countInstances(), 1);
    clipboard->release();
    // This flag drops the kept count even though no user has changed; counting anew gives the same
    // 1.
    shared->setDirty(MDataNode::UpdateInstances);
    EXPECT_FALSE(shared->hasNodeFlag(MDataNode::NodeCountCached));
    EXPECT_EQ(shared->countInstances(), 1);
    onTrack1->setDataNode(nullptr);
    EXPECT_EQ(shared->countInstances(), 0);
    shared->release();
}

TEST(MDataNodeTest, priorityRangeKeepsValidValuesAndRenumbersOthersInOrder) {
    struct Case {
        std::vector<int32> priorities;
        std::vector<int32> expected;
        int32 expectedMin;
        int32 expectedMax;
    };
    // Valid priorities run from -0x40000000 to 0x3FFFFFFF and stay as they are, gaps included. One
    // value outside renumbers the whole node by rank, and equal values share a rank: {-0x40000001,
    // 4, 4, -0x40000001} becomes {0, 1, 1, 0}. An empty node answers 0 for both ends.
    const Case cases[] = {
        {{5, 5, 9}, {5, 5, 9}, 5, 9},
        {{-7, 0x40000000, 3}, {0, 2, 1}, 0, 2},
        {{-0x40000001, 4, 4, -0x40000001}, {0, 1, 1, 0}, 0, 1},
        {{0x3FFFFFFF, -0x40000000}, {0x3FFFFFFF, -0x40000000}, -0x40000000, 0x3FFFFFFF},
        {{}, {}, 0, 0},
    };
    for (const Case& c : cases) {
        VectorNode node;
        std::vector<NodeTestEvent*> events;
        for (int32 priority : c.priorities) events.push_back(node.add(1.0, priority));
        // The range is asked for before the single priorities are compared, so that those are read
        // after any renumbering.
        EXPECT_EQ(node.getMaxPriority(), c.expectedMax);
        EXPECT_EQ(node.getMinPriority(), c.expectedMin);
        EXPECT_TRUE(node.hasNodeFlag(MDataNode::NodePriorityCached));
        for (size_t i = 0; i < events.size(); i++) EXPECT_EQ(events[i]->getPriority(), c.expected[i]) << i;
    }
}

TEST(MDataNodeTest, nextPriorityCountsOnFromTheCacheAndAnEntryRescans) {
    VectorNode node;
    node.add(1.0, 12);
    NodeTestEvent* low = node.add(2.0, -3);
    // The largest priority is 12, so the next is 13, and the answer itself moves the kept maximum
    // on. The following request therefore gives 14, and downwards from -3 come -4 and -5.
    EXPECT_EQ(node.nextMaxPriority(), 13);
    // Changing an event behind the node's back shows that the cache, not a scan, answers.
    low->setPriority(40);
    EXPECT_EQ(node.nextMaxPriority(), 14);
    EXPECT_EQ(node.nextMinPriority(), -4);
    EXPECT_EQ(node.nextMinPriority(), -5);
    // A new event drops the cache: the next answer comes from a scan.
    node.add(3.0, 100);
    EXPECT_FALSE(node.hasNodeFlag(MDataNode::NodePriorityCached));
    // The scan now sees 12, 40 and 100, so the next priority is 101. The smallest is 12, because
    // the event that had -3 was set to 40.
    EXPECT_EQ(node.nextMaxPriority(), 101);
    EXPECT_EQ(node.getMinPriority(), 12);
}

TEST(MDataNodeTest, changesReachTheRootQueueAndDeliveryResetsThem) {
    struct Case {
        const char* name;
        bool suspended;
        bool expectQueued;
        int32 expectUpdateDone;
    };
    // A root under construction (being built or read) queues nothing; its nodes drop changes.
    const Case cases[] = {
        {"updates running", false, true, 1},
        {"under construction", true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataNodeProject project;
        project.deliver();
        // The first delivery may already have sent the message, so the counter starts over before
        // the case begins.
        project.track->updateDone = 0;
        project.root->setUpdatesSuspended(c.suspended);
        // The range is set directly on the track, so it is there in both cases, whether or not the
        // root queues the change of the content node.
        project.track->extendDirtyRange(1.0, 2.0);
        project.content->add(3.0);
        EXPECT_EQ(project.content->hasNodeFlag(MDataNode::NodeQueued), c.expectQueued);
        EXPECT_EQ(project.root->hasPendingUpdates(), c.expectQueued);
        EXPECT_EQ(project.content->getUpdateFlags() != 0, c.expectQueued);
        project.deliver();
        EXPECT_EQ(project.content->getUpdateFlags(), 0u);
        EXPECT_FALSE(project.content->hasNodeFlag(MDataNode::NodeQueued));
        EXPECT_EQ(project.track->updateDone, c.expectUpdateDone);
        // Without a message no node has been recorded, so the comparison makes sense only in the
        // running case.
        if (c.expectUpdateDone) {
            EXPECT_EQ(project.track->doneNode, project.content);
        }
        double start = 0.0, end = 0.0;
        // A delivery uses up the track's dirty range. The suspended root had nothing queued and
        // delivered nothing, so there the range set by hand is still present.
        EXPECT_EQ(project.track->getDirtyRange(start, end), c.suspended);
    }
}

// A change in a track's content extends that track's dirty range, in project seconds, by what
// the change covers: an ordinary event its own extent, a lone point event the whole timeline.
TEST(MDataNodeTest, aChangedEventExtendsTheDirtyRangeOfTheTrackThatShowsIt) {
    struct Case {
        const char* name;
        bool point;
        double expectedStart;
        double expectedEnd;
    };
    const Case cases[] = {
        {"ordinary event", false, 10.0, 11.0},
        {"point event without neighbours", true, 0.0, MDataNode::kTimelineEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataNodeProject project;
        project.deliver();
        // Empties the range left by the setup, so that the one read below consists of this change
        // alone.
        project.track->clearDirtyRange();
        // An event at 10.0 with length 1.0 gives 10.0 to 11.0. VectorNode links its events in no
        // list, so the point event finds no neighbour on either side and its change covers the
        // whole timeline.
        NodeTestEvent* event = project.content->add(10.0, 0, c.point);
        double start = -1.0, end = -1.0;
        ASSERT_TRUE(project.track->getDirtyRange(start, end));
        EXPECT_EQ(start, c.expectedStart);
        EXPECT_EQ(end, c.expectedEnd);
        project.deliver();

        // Every later change is reported too, each through the contexts of its moment.
        project.track->clearDirtyRange();
        // Moving the event tells nobody; the node learns of it through eventChanged. The range was
        // cleared before, so the expected 20.0 to 21.0 shows only the place where the event is
        // now.
        event->setStart(20.0);
        project.content->eventChanged(event, false);
        // A second report while the first is still pending must leave the range as it is.
        project.content->eventChanged(event, false);
        ASSERT_TRUE(project.track->getDirtyRange(start, end));
        EXPECT_EQ(start, c.point ? 0.0 : 20.0);
        EXPECT_EQ(end, c.point ? MDataNode::kTimelineEnd : 21.0);
        project.deliver();
    }
}

TEST(MDataNodeTest, attachingDropsEarlierChangesAndLeavingARootUnqueues) {
    DataNodeProject project;
    project.deliver();
    auto* node = new VectorNode(u"Loose");
    // The node has no root yet, so these flags belong to no project and have to be gone once it is
    // attached.
    node->setDirty(MDataNode::UpdateEvents | MDataNode::UpdateName);
    NodeTestEvent* event = node->add(1.0);
    auto* inner = new VectorNode(u"Inner");
    event->setDataNode(inner);
    node->setDirty(0x400);
    node->setRoot(project.root);
    EXPECT_EQ(node->getUpdateFlags(), 0u);
    // The event entered before the node had a root, so attaching the node has to hand the root on
    // to the content node of each event it already holds.
    EXPECT_EQ(inner->getRoot(), project.root);

    node->setName(u"Queued");
    EXPECT_TRUE(node->hasNodeFlag(MDataNode::NodeQueued));
    // Leaving must also take the node out of the root's queue, or the next pass would deliver a
    // node that no longer belongs to the project.
    node->setRoot(nullptr);
    EXPECT_FALSE(node->hasNodeFlag(MDataNode::NodeQueued));
    EXPECT_EQ(inner->getRoot(), nullptr);
    EXPECT_FALSE(project.root->hasPendingUpdates());

    // Moving straight to another root leaves the first root's queue and drops what was pending.
    DataNodeProject other;
    other.deliver();
    node->setRoot(project.root);
    node->setName(u"Moving");
    // No detaching in between: setRoot itself has to leave the old queue before the new root takes
    // over.
    node->setRoot(other.root);
    EXPECT_FALSE(project.root->hasPendingUpdates());
    EXPECT_EQ(node->getUpdateFlags(), 0u);
    EXPECT_EQ(inner->getRoot(), other.root);
    node->setName(u"Moved");
    EXPECT_TRUE(other.root->hasPendingUpdates());
    other.deliver();
    node->setRoot(nullptr);

    // A node released while it is queued lives until the pass has delivered it.
    node->setRoot(project.root);
    node->setName(u"Gone");
    // The event goes with the node below, so it lets go of its content node first and `inner` can
    // then be released.
    event->setDataNode(nullptr);
    inner->release();
    // This is the test's last reference. From here on only the queue keeps the node alive, and the
    // pointer must not be used again.
    node->release();
    EXPECT_TRUE(project.root->hasPendingUpdates());
    project.deliver();
    EXPECT_FALSE(project.root->hasPendingUpdates());
}

TEST(MDataNodeTest, deepDirtyingMarksTheWholeTrackAndEveryContentNode) {
    DataNodeProject project;
    project.deliver();
    auto* part = new NodeTestEvent(1.0);
    auto* inner = new VectorNode(u"Inner");
    part->setDataNode(inner);
    project.content->addEvent(part);
    // The entry of the part has marked nodes as well; it is delivered first so that the exact flag
    // comparison below sees the deep call alone.
    project.deliver();
    project.content->setDirtyDeep(MDataNode::UpdateEvents);
    double start = -1.0, end = -1.0;
    ASSERT_TRUE(project.track->getDirtyRange(start, end));
    EXPECT_EQ(start, 0.0);
    EXPECT_EQ(end, MDataNode::kTimelineEnd);
    // The inner node gets the given flag and no other, and it is queued by itself, since it has
    // its own changes to deliver.
    EXPECT_EQ(inner->getUpdateFlags(), uint32(MDataNode::UpdateEvents));
    EXPECT_TRUE(inner->hasNodeFlag(MDataNode::NodeQueued));
    project.deliver();
    // The part stays in the content node until the project ends, so it gives up the inner node
    // before the test releases it.
    part->setDataNode(nullptr);
    inner->release();
}

TEST(MDataNodeTest, contextChangesRaiseTheirFlagExceptWhileLoading) {
    struct Case {
        bool loading;
        uint32 expectedReset;
    };
    for (const Case& c : {Case{false, MDataNode::UpdateContexts}, Case{true, 0}}) {
        DataNodeProject project;
        project.deliver();
        project.root->setUpdatesSuspended(c.loading);
        // The call succeeds in both cases; only the flag depends on whether the root lets updates
        // run.
        EXPECT_TRUE(project.content->resetContexts());
        EXPECT_EQ(project.content->getUpdateFlags(), c.expectedReset);
        // Updates run again before the second call. In the loading case the node has no flags at
        // this point, so the flag seen at the end can come only from contextsChanged.
        project.root->setUpdatesSuspended(false);
        EXPECT_TRUE(project.content->contextsChanged());
        EXPECT_EQ(project.content->getUpdateFlags(), uint32(MDataNode::UpdateContexts));
    }
}

TEST(MDataNodeTest, pointEventsDirtyUntilTheNextOfTheirClass) {
    struct Case {
        const char* name;
        int32 changed;
        double expectedStart;
        double expectedEnd;
    };
    // Among the points at 100, 200 and 300, a change of the middle one reaches from its
    // predecessor to its successor, 100 to 300. The first has no predecessor and starts at 0.0;
    // the last has no successor and runs to the end of the timeline.
    const Case cases[] = {
        {"between two others", 1, 100.0, 300.0},
        {"first one", 0, 0.0, 200.0},
        {"last one", 2, 200.0, MDataNode::kTimelineEnd},
        {"ordinary event", 3, 150.0, 151.0},
    };
    // The node keeps them in order; list links give the neighbours.
    CmIDLinkedList list;
    std::vector<NodeTestEvent*> events{new NodeTestEvent(100.0, 0, true), new NodeTestEvent(200.0, 0, true),
                                       new NodeTestEvent(300.0, 0, true), new NodeTestEvent(150.0)};
    // Only the three point events are linked. The ordinary one stays outside, as its range comes
    // from its own start and length.
    for (int i = 0; i < 3; i++) list.append(events[i]);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double start = -1.0, end = -1.0;
        MDataNode::getChangeRange(events[c.changed], MDataNode::kTimelineEnd, start, end);
        EXPECT_EQ(start, c.expectedStart);
        EXPECT_EQ(end, c.expectedEnd);
    }
    // As owner the list releases its three events when it removes them. The fourth was never in
    // the list and is released by hand.
    list.setOwnership(CmContainer::kOwning);
    list.removeAll();
    events[3]->release();
}

// A node's binary form read back into a fresh node; false when the load answers false.
bool roundTrip(MDataNode& source, MDataNode& target) {
    FMemoryStream stream;
    {
        // The block ends the writer before the stream is rewound for the reader.
        CmBinaryArchive writer(&stream, true);
        if (!source.save(writer)) return false;
    }
    stream.rewind();
    CmBinaryArchive reader(&stream, false);
    return target.load(reader);
}

// Sets the in-memory clone flag for one scope.
struct InMemoryClone {
    // The flag is shared by all code that reads it and is set back to 0 at the end, not to its
    // earlier value, so these scopes must not be nested. As a scoped object it is also reset when
    // an ASSERT leaves the test early.
    explicit InMemoryClone(bool on) { CopyModeFlags::restoreMode = on ? CopyModeFlags::kCopy : 0; }
    ~InMemoryClone() { CopyModeFlags::restoreMode = 0; }
};

TEST(MDataNodeTest, binaryFormKeepsNameAndLinearDomainInBothForms) {
    struct Case {
        const char16* name;
        int32 type;
        double rate;
    };
    const Case cases[] = {
        {u"Drums", TTimeDomain::kSeconds, 1.0},
        {u"", TTimeDomain::kSamples, 48000.0},
        {u"Bass \u00e9", TTimeDomain::kFrames2997Drop, 0.0},
        {u"Film", TTimeDomain::kFeetFrames35mm, 0.0},
    };
    // Both forms have to keep the same values, so each case runs once with the clone flag off and
    // once with it on.
    for (bool inMemory : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "type " << c.type << (inMemory ? " in memory" : " archive"));
            InMemoryClone flag(inMemory);
            MDataNode source(c.name);
            source.setTimeDomain(TTimeDomain(c.type, c.rate));
            MDataNode target;
            // Set beforehand to show that a load drops the kept priority range, which belonged to
            // the node's earlier content.
            target.setNodeFlags(MDataNode::NodePriorityCached, true);
            ASSERT_TRUE(roundTrip(source, target));
            EXPECT_EQ(dataNodeNameOf(target), dataNodeNameOf(source));
            EXPECT_EQ(target.getTimeDomain().type, c.type);
            // Compared with the source and not with the table, because the frame types are given a
            // rate of 0.0 there and their period comes from the type.
            EXPECT_DOUBLE_EQ(target.getTimeDomain().period, source.getTimeDomain().period);
            EXPECT_FALSE(target.hasNodeFlag(MDataNode::NodePriorityCached));
        }
    }
}

TEST(MDataNodeTest, inMemoryFormNamesLiveMapsByKeyOnly) {
    InMemoryClone flag(true);
    auto* tempo = new TSingleTempoTrack(100.0f);
    auto* signature = new TSimpleSignatureTrack(3, 4);
    for (int32 type : {TTimeDomain::kMusicalTicks, TTimeDomain::kMusicalBars}) {
        SCOPED_TRACE(type);
        MDataNode source(u"Musical");
        source.setTimeDomain(TTimeDomain(tempo, signature, type));
        MDataNode target;
        ASSERT_TRUE(roundTrip(source, target));
        EXPECT_EQ(target.getTimeDomain().type, type);
        // The target must refer to the very same map, not to an equal copy, so addresses are
        // compared; the cast brings the pointer to the type that the domain stores.
        EXPECT_EQ(target.getTimeDomain().tempoTrack, static_cast<TTempoTrack*>(tempo));
        EXPECT_EQ(target.getTimeDomain().signatureTrack, static_cast<TSignatureTrack*>(signature));
    }

    // Once the maps are gone their keys find nothing: the domain reads as seconds, and no address
    // from the bytes is ever followed.
    FMemoryStream stream;
    {
        // The source ends with this block, so only the bytes are left of it when the maps are
        // released.
        MDataNode source(u"Musical");
        source.setTimeDomain(TTimeDomain(tempo, signature));
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(source.save(writer));
    }
    tempo->release();
    signature->release();
    stream.rewind();
    MDataNode target;
    CmBinaryArchive reader(&stream, false);
    // The bytes are complete, but their keys no longer name a living map, so the load answers
    // false and falls back to a domain that needs none.
    EXPECT_FALSE(target.load(reader));
    EXPECT_EQ(target.getTimeDomain().type, TTimeDomain::kSeconds);
    EXPECT_EQ(target.getTimeDomain().tempoTrack, nullptr);
}

// The bytes of the in-memory form: the name record, then the domain.
std::string inMemoryBytes(int32 type, const std::string& tail) {
    FMemoryStream stream;
    String(u"N").writeToStream(stream);
    stream.writeInt32(type);
    // Built with an explicit length, because the bytes may contain zeros that would end a C string
    // early.
    std::string bytes(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
    // The tail is appended as it is, so a case can add a value that is cut short or one that no
    // writer would produce.
    return bytes + tail;
}

// Goes through the stream so that the bytes have the same order and width as those of a real
// record.
std::string doubleBytes(double value) {
    FMemoryStream stream;
    stream.writeDouble(value);
    return std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
}

TEST(MDataNodeTest, craftedInMemoryFormsFailAndKeepTheNode) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The bad rates must be caught before a period is made of them: the reciprocal of 1e-310, for
    // instance, exceeds the largest double, about 1.8e308. The cut forms end inside the rate, the
    // keys, the type or the name.
    const Case cases[] = {
        {"rate 0", inMemoryBytes(TTimeDomain::kSamples, doubleBytes(0.0))},
        {"negative rate", inMemoryBytes(TTimeDomain::kSamples, doubleBytes(-48000.0))},
        {"rate NaN", inMemoryBytes(TTimeDomain::kSamples, doubleBytes(std::nan("")))},
        {"rate infinite", inMemoryBytes(TTimeDomain::kSeconds, doubleBytes(INFINITY))},
        {"rate below the smallest period", inMemoryBytes(TTimeDomain::kSamples, doubleBytes(1e-310))},
        {"rate cut off", inMemoryBytes(TTimeDomain::kSamples, doubleBytes(48000.0).substr(0, 5))},
        {"map keys cut off", inMemoryBytes(TTimeDomain::kMusicalTicks, std::string(12, '\x01'))},
        {"unknown map keys", inMemoryBytes(TTimeDomain::kMusicalTicks, std::string(16, '\x7f'))},
        {"type cut off", inMemoryBytes(0, "").substr(0, 7)},
        {"name cut off", std::string("\x10\0\0\0ab", 6)},
    };
    InMemoryClone flag(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FMemoryStream stream;
        stream.writeRaw(c.bytes.data(), int64(c.bytes.size()));
        stream.rewind();
        MDataNode node(u"Kept");
        // Neither this type nor this rate appears in the failing cases with their own values, so a
        // domain that was partly taken over would show.
        node.setTimeDomain(TTimeDomain(TTimeDomain::kSamples, 44100.0));
        CmBinaryArchive reader(&stream, false);
        EXPECT_FALSE(node.load(reader));
        // Whatever domain the failed load leaves behind must still convert: one unit to seconds
        // has to give a finite number.
        EXPECT_TRUE(std::isfinite(TTimeDomain::convert(node.getTimeDomain(), gSecondsDomain, 1.0)));
        EXPECT_EQ(dataNodeNameOf(node), "Kept");
        // The one case whose bytes are long enough to be read in full. Its keys find no map, so
        // the domain becomes seconds, while the name stays as it was; the other cases keep the old
        // domain too.
        const bool mapsMissing = std::string(c.name) == "unknown map keys";
        EXPECT_EQ(node.getTimeDomain().type, mapsMissing ? TTimeDomain::kSeconds : TTimeDomain::kSamples);
    }
}

TEST(MDataNodeTest, attributeFormWritesNameOnlyWhenSetAndNeedsTheDomain) {
    struct Case {
        const char16* name;
        bool expectName;
    };
    for (const Case& c : {Case{u"Vocals", true}, Case{u"", false}}) {
        MDataNode source(c.name);
        source.setTimeDomain(TTimeDomain(TTimeDomain::kFrames25, 0.0));
        FAttributes attributes;
        ASSERT_TRUE(source.storeAttributes(attributes));
        EXPECT_EQ(attributes.contains("Name"), c.expectName);
        ASSERT_NE(attributes.getAttributes("Domain"), nullptr);
        // The old name shows that a missing Name entry means an empty name: after restoring the
        // form without it, the target is called what the source is called, not Old.
        MDataNode target(u"Old");
        target.setNodeFlags(MDataNode::NodePriorityCached, true);
        EXPECT_TRUE(target.restoreAttributes(attributes));
        EXPECT_EQ(dataNodeNameOf(target), dataNodeNameOf(source));
        EXPECT_EQ(target.getTimeDomain().type, TTimeDomain::kFrames25);
        EXPECT_FALSE(target.hasNodeFlag(MDataNode::NodePriorityCached));
    }
    // Without a domain the restore answers false, yet the name that was there is taken over and
    // the domain stays at its default of seconds. A false answer thus does not mean an unchanged
    // node.
    FAttributes noDomain;
    noDomain.setString("Name", ConstString(u"Only"));
    MDataNode node;
    EXPECT_FALSE(node.restoreAttributes(noDomain));
    EXPECT_EQ(dataNodeNameOf(node), "Only");
    EXPECT_EQ(node.getTimeDomain().type, TTimeDomain::kSeconds);
}

// A track that answers one of the maps, as the project's tempo and signature tracks do.
class DataNodeMapTrack : public MTrackEvent {
public:
    FOBJECT_TYPE(DataNodeMapTrack, MTrackEvent)

    DataNodeMapTrack(TTempoTrack* tempo, TSignatureTrack* signature) : tempo(tempo), signature(signature) {}
    TTempoTrack* getTempoMap() override { return tempo; }
    TSignatureTrack* getSignatureMap() override { return signature; }

private:
    // Plain pointers without a reference: whoever creates the track has to keep the map alive for
    // as long as the track may be asked for it.
    TTempoTrack* tempo;
    TSignatureTrack* signature;
};

TEST(MDataNodeTest, attachingBindsATicksDomainToTheRootMaps) {
    auto* tempo = new TSingleTempoTrack(120.0f);
    auto* signature = new TSimpleSignatureTrack(3, 4);
    // Each track answers one map and null for the other. Both are made once and outlive the
    // project of each case.
    auto* tempoTrack = new DataNodeMapTrack(tempo, nullptr);
    auto* signatureTrack = new DataNodeMapTrack(nullptr, signature);
    struct Case {
        const char* name;
        TTimeDomain domain;
        bool expectBound;
    };
    const Case cases[] = {
        {"ticks", TTimeDomain(nullptr, nullptr, TTimeDomain::kMusicalTicks), true},
        {"bars", TTimeDomain(nullptr, nullptr, TTimeDomain::kMusicalBars), false},
        {"seconds", TTimeDomain(), false},
        {"samples", TTimeDomain(TTimeDomain::kSamples, 48000.0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataNodeProject project;
        project.root->setTempoTrack(tempoTrack);
        project.root->setSignatureTrack(signatureTrack);
        auto* node = new VectorNode(u"Part");
        // The domain is set while the node has no root and with null maps, so any map found
        // afterwards was bound by setRoot.
        node->setTimeDomain(c.domain);
        node->setRoot(project.root);
        const TTimeDomain& domain = node->getTimeDomain();
        EXPECT_EQ(domain.type, c.domain.type);
        // Of the four domains only the one in ticks takes the root's maps. The one in bars stays
        // without them, and the linear types have no use for them.
        EXPECT_EQ(domain.tempoTrack, c.expectBound ? static_cast<TTempoTrack*>(tempo) : nullptr);
        EXPECT_EQ(domain.signatureTrack, c.expectBound ? static_cast<TSignatureTrack*>(signature) : nullptr);
        if (c.expectBound) {
            // At 120 quarters a minute a quarter lasts 0.5 seconds, so 960 ticks for 1.0 second
            // means 480 ticks a quarter. The conversion also proves that the bound tempo map is
            // usable.
            EXPECT_DOUBLE_EQ(TTimeDomain::convert(domain, gSecondsDomain, 960.0), 1.0);
        }
        // Detached before the project's destructor releases the root.
        node->setRoot(nullptr);
        node->release();
    }
    tempoTrack->release();
    signatureTrack->release();
    tempo->release();
    signature->release();
}

// The walks over the event tree end in a tree whose holders loop (A's event shows B and lives in
// A, B's shows A and lives in B), as a forged file can make: before, each of them recursed until
// the stack overflowed. Such a loop lies nowhere in a project: it counts no instance.
class LoopWalkFilter : public MEventFilter {
public:
    explicit LoopWalkFilter(bool acceptAll) : acceptAll(acceptAll) {}
    // Rejecting everything keeps a search going until it has run out of events, and accepting
    // everything makes the collection gather whatever the walk reaches.
    bool accepts(MEvent*) override { return acceptAll; }
    bool acceptAll;
};

TEST(NodeWalkLoops, everyWalkOfALoopOfHoldersEnds) {
    auto* a = new MListNode(u"A");
    auto* b = new MListNode(u"B");
    auto* inA = new StillPart(b); // shows B, lives in A
    auto* inB = new StillPart(a); // shows A, lives in B
    ASSERT_TRUE(a->addEvent(inA));
    ASSERT_TRUE(b->addEvent(inB));

    // Going up from either node leads round the loop and never to a root, so there is nothing to
    // count; the point is that the climb ends at all.
    EXPECT_EQ(a->countInstances(), 0);
    EXPECT_EQ(b->countInstances(), 0);
    EXPECT_EQ(inA->getInstanceCount(), 0u);
    // Both walks down the content come back.
    a->instancesChanged();
    a->setDirtyDeep(MDataNode::UpdateEvents);

    for (bool depthFirst : {true, false}) {
        SCOPED_TRACE(depthFirst ? "depth first" : "level by level");
        LoopWalkFilter none(false);
        // No event matches, so the search cannot stop early on a hit and must find its own way out
        // of the loop.
        EXPECT_EQ(inA->findEvent(none, depthFirst), nullptr);
        LoopWalkFilter all(true);
        TArray<MEvent*> found;
        EXPECT_TRUE(inA->collectEvents(all, found, depthFirst));
        bool reachedB = false;
        // The event inB lives one level below inA, in the node that inA shows. Finding it rules
        // out a walk that ends merely by not going down.
        for (int32 i = 0; i < found.total(); ++i) reachedB = reachedB || found.at(i) == inB;
        EXPECT_TRUE(reachedB) << "the walk reaches the other node's event before it stops";
    }

    // The loop is broken so that everything goes.
    inA->setDataNode(nullptr);
    inB->setDataNode(nullptr);
    a->release();
    b->release();
}

// A list node that counts how often it is told that its place in the project may have changed.
class PlacementCountingNode : public MListNode {
public:
    explicit PlacementCountingNode(const char16* name) : MListNode(name) {}
    // Counts and does not call the base, so the number is that of the calls this node itself
    // received.
    void placementChanged() override { ++told; }
    int told = 0;
};

// An event that enters or leaves a container tells every node below it once, a node shown twice
// too; in a project being read nobody is told.
TEST(MDataNodeTest, theNodesBelowAnEventHearOnceWhenItEntersOrLeavesAProjectThatQueuesChanges) {
    struct Case {
        const char* what;
        bool queueing;
        int told;
    };
    const Case cases[] = {
        {"a project that queues changes", true, 1},
        {"a project being read", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* root = new MRoot;
        auto* list = new MListNode(u"Tracks");
        root->setDataNode(list);
        // Set before anything enters the list, so the whole case runs under one setting.
        root->setQueueingChanges(c.queueing);
        auto* outer = new PlacementCountingNode(u"Outer");
        auto* shared = new PlacementCountingNode(u"Shared");
        // The shared node is shown by two parts of the outer one.
        for (int i = 0; i < 2; ++i) EXPECT_TRUE(outer->addEvent(new StillPart(shared)));
        // The chain is part, outer, two inner parts, shared. The shared node can thus be reached
        // on two paths, and a walk that did not remember it would tell it twice.
        auto* part = new StillPart(outer);
        ASSERT_TRUE(list->addEvent(part));
        EXPECT_EQ(outer->getRoot(), root);
        EXPECT_EQ(shared->getRoot(), root);

        // The first entry has already told both nodes in the queueing case, so the counters start
        // over before each step.
        outer->told = shared->told = 0;
        ASSERT_TRUE(list->removeEvent(part));
        EXPECT_EQ(outer->told, c.told) << "removed";
        EXPECT_EQ(shared->told, c.told) << "removed";
        outer->told = shared->told = 0;
        // The same event goes back in with the reference that the removal handed over, so the test
        // has nothing to release for it.
        ASSERT_TRUE(list->addEvent(part));
        EXPECT_EQ(outer->told, c.told) << "put back";
        EXPECT_EQ(shared->told, c.told) << "put back";

        root->setDataNode(nullptr);
        root->release();
        list->release();
        outer->release();
        shared->release();
    }
}

// Attaching a node to a root tells it; the same root again or leaving it does not.
TEST(MDataNodeTest, aNodeHearsOfItsPlacementWhenItIsAttachedToARoot) {
    auto* root = new MRoot;
    auto* other = new MRoot;
    auto* node = new PlacementCountingNode(u"Node");
    struct Step {
        const char* what;
        MRoot* to;
        int told;
    };
    // The steps build on each other: the second is silent only because the first has set the same
    // root, and the last detaches from the root set by the third. Their order matters.
    const Step steps[] = {
        {"attached", root, 1},
        {"the same root again", root, 0},
        {"moved to another root", other, 1},
        {"detached", nullptr, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Reset for each step, so the expected number is that of this step and not a running
        // total.
        node->told = 0;
        node->setRoot(step.to);
        // Checked in the silent steps too, so that a missing call cannot be explained by a root
        // that was never set.
        EXPECT_EQ(node->getRoot(), step.to);
        EXPECT_EQ(node->told, step.told);
    }
    // The last step has detached the node, so it and the two roots can be released in any order.
    node->release();
    other->release();
    root->release();
}

} // namespace
