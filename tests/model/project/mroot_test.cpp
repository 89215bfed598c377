// The project root: its update pass over a small project (which nodes and users it reaches,
// which flags climb, who hears the change), the suspended and loading states, forgetting a node,
// the tempo and signature slots and the length cap; the event-ID table and the stored forms.
#include "sequencer/base/containers/tarray.h"
#include "sequencer/base/objects/fuid.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/archives/frootarchive.h"
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/model/audio/mautofadesetting.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/events/mgroupevent.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/markers/mmarkertrackevent.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/project/mcopymodeflags.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mrootupdater.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtracklist.h"
#include "sequencer/model/time/tempo/mtempotrackevent.h"
#include "tests/support/nodeuserevent.h"
#include "tests/support/outsidetool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr uint32 kContent = MDataNode::UpdateContent;
constexpr uint32 kEvents = MDataNode::UpdateEvents;
constexpr uint32 kName = MDataNode::UpdateName;
constexpr uint32 kInstances = MDataNode::UpdateInstances;
constexpr uint32 kList = MDataNode::UpdateList;
constexpr uint32 kDomain = MDataNode::UpdateDomain;
constexpr uint32 kTrackContent = MDataNode::UpdateTrackContent;

// A node that records what the pass does to it: the flags it holds when the pass flushes it, the
// events it is told changed, and how often the change is delivered.
class PassNode : public MDataNode {
public:
    explicit PassNode(const char16* name) : MDataNode(name) {}

    void eventChanged(MEvent* event, bool contentChanged) override {
        changedEvents.push_back(event);
        MDataNode::eventChanged(event, contentChanged);
    }
    void flushTrackUpdates() override {
        flushes++;
        flagsAtFlush = getUpdateFlags();
        MDataNode::flushTrackUpdates();
    }
    void onChangeDelivered(int32 message) override {
        delivered++;
        MDataNode::onChangeDelivered(message);
    }

    std::vector<MEvent*> changedEvents;
    int32 flushes = 0;
    uint32 flagsAtFlush = 0;
    int32 delivered = 0;
};

int mapTags[2];
TTempoTrack* const kTempoMap = reinterpret_cast<TTempoTrack*>(&mapTags[0]);
TSignatureTrack* const kSignatureMap = reinterpret_cast<TSignatureTrack*>(&mapTags[1]);

// A track that counts its refreshes and the "UpdateDone" messages it hears, and may answer as a
// tempo or signature map.
class PassTrack : public MTrackEvent {
public:
    FOBJECT_TYPE(PassTrack, MTrackEvent)

    explicit PassTrack(MDataNode* node, int32 map = -1) : MTrackEvent(node), map(map) {}

    void pushLoopRangeToTrack() override { refreshes++; }
    int32 handleMessage(FMessage* message) override {
        if (message->isMessage(kUpdateDone))
            doneNodes.push_back(message->getObject(MTrackEvent::kNodeAttribute));
        return MTrackEvent::handleMessage(message);
    }
    TTempoTrack* getTempoMap() override { return map == 0 ? kTempoMap : nullptr; }
    TSignatureTrack* getSignatureMap() override { return map == 1 ? kSignatureMap : nullptr; }

    int32 refreshes = 0;
    std::vector<CmObject*> doneNodes;

private:
    int32 map;
};

// Records each change message by the object that sent it, and may react to it.
class RootListener : public FObject {
public:
    void update(FUnknown* changed, int32 message) override {
        heard.push_back({castToCmObject(changed), message});
        if (onUpdate) onUpdate();
    }
    int32 count(CmObject* object) const {
        int32 n = 0;
        for (const auto& entry : heard) n += entry.first == object && entry.second == 1;
        return n;
    }

    std::vector<std::pair<CmObject*, int32>> heard;
    std::function<void()> onUpdate;
};

// A project: the root, its track-list node, one track with its content node holding one part
// with its node, and an orphan: a part held by a node that no event of the project shows. Every
// node has the listener as dependent.
class UpdatePassTest : public ::testing::Test {
protected:
    void SetUp() override {
        UpdateHandler::instance(true);
        root = new MRoot;
        root->setDataNode(rootNode);
        rootNode->setNodeFlags(MDataNode::NodeTrackList, true);
        track = new PassTrack(trackNode);
        track->setParentNode(rootNode);
        track->setRoot(root);
        part = new StillPart(partNode);
        part->setParentNode(trackNode);
        partNode->setRoot(root);
        orphanPart = new StillPart(partNode);
        orphanPart->setParentNode(orphanNode);
        orphanNode->setRoot(root);
        for (MDataNode* node : nodes()) node->addDependent(&listener);
        root->activate();
        deliver();
        reset();
    }
    void TearDown() override {
        for (MDataNode* node : nodes()) node->removeDependent(&listener);
        orphanPart->release();
        part->release();
        track->setParentNode(nullptr);
        track->release();
        root->release();
        for (MDataNode* node : nodes()) node->release();
    }

    std::vector<PassNode*> nodes() const { return {rootNode, trackNode, partNode, orphanNode}; }
    static void deliver() { UpdateHandler::instance(true)->deliverDeferedChanges(nullptr); }
    void reset() {
        listener.heard.clear();
        for (PassNode* node : nodes()) {
            node->changedEvents.clear();
            node->flushes = node->delivered = 0;
            node->flagsAtFlush = 0;
        }
        track->refreshes = 0;
        track->doneNodes.clear();
    }
    void change(MDataNode* node, uint32 bits) {
        node->setDirty(bits);
        ASSERT_TRUE(root->queueNode(node));
    }

    PassNode* rootNode = new PassNode(u"Tracks");
    PassNode* trackNode = new PassNode(u"Track");
    PassNode* partNode = new PassNode(u"Part");
    PassNode* orphanNode = new PassNode(u"Clipboard");
    MRoot* root = nullptr;
    PassTrack* track = nullptr;
    StillPart* part = nullptr;
    StillPart* orphanPart = nullptr;
    RootListener listener;
};

TEST_F(UpdatePassTest, flagsClimbThroughTheUsersToTheRootNode) {
    struct Case {
        const char* name;
        bool changeTrackNode; // else the part's node changes
        bool trackList;       // the changed node is a track list (a folder's, say)
        uint32 bits;
        uint32 trackNodeFlags; // at the flush; unused when the track node itself changed
        uint32 rootNodeFlags;
        size_t trackNodeEventChanges;
        int32 refreshes;
    } cases[] = {
        {"content", false, false, kContent, kContent, kContent, 0, 1},
        {"events", false, false, kEvents, kEvents, kEvents, 0, 0},
        {"track content", false, false, kTrackContent, kTrackContent, kTrackContent, 0, 0},
        // The parent re-sorts the part, which raises UpdateEvents and, for a track's node,
        // UpdateTrackContent; both climb on to the root's node.
        {"name", false, false, kName, kEvents | kTrackContent, kEvents | kTrackContent, 1, 0},
        {"instances", false, false, kInstances, kEvents | kTrackContent, kEvents | kTrackContent, 1, 0},
        {"domain stays below", false, false, kDomain, 0, 0, 0, 0},
        {"list of a plain node stays below", false, false, kList, 0, 0, 0, 0},
        {"list of a track list climbs", true, true, kList, 0, kList, 0, 0},
        {"track's content", true, false, kContent | kEvents, 0, kContent | kEvents, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PassNode* changed = c.changeTrackNode ? trackNode : partNode;
        changed->setNodeFlags(MDataNode::NodeTrackList, c.trackList);
        // Three changes before the pass are one delivery.
        for (int i = 0; i < 3; ++i) change(changed, c.bits);
        EXPECT_TRUE(changed->hasNodeFlag(MRootUpdater::kNodeQueued));
        deliver();

        EXPECT_FALSE(root->hasPendingUpdates());
        if (!c.changeTrackNode) {
            EXPECT_EQ(trackNode->flagsAtFlush, c.trackNodeFlags);
            EXPECT_EQ(listener.count(partNode), 1);
        }
        EXPECT_EQ(rootNode->flagsAtFlush, c.rootNodeFlags);
        EXPECT_EQ(trackNode->changedEvents.size(), c.trackNodeEventChanges);
        EXPECT_EQ(track->refreshes, c.refreshes);
        // The pass goes upward only: a change of the track's node leaves the part's alone.
        std::vector<PassNode*> reached{rootNode, trackNode};
        if (!c.changeTrackNode) reached.push_back(partNode);
        EXPECT_EQ(partNode->flushes, c.changeTrackNode ? 0 : 1);
        for (PassNode* node : reached) {
            SCOPED_TRACE(node->getName().text8());
            EXPECT_FALSE(node->hasNodeFlag(MRootUpdater::kNodeQueued));
            EXPECT_EQ(node->flushes, 1);
            EXPECT_EQ(node->delivered, 1);
            EXPECT_EQ(node->getUpdateFlags(), 0u);
        }
        EXPECT_EQ(listener.count(trackNode), 1);
        EXPECT_EQ(listener.count(rootNode), 1);
        // The orphan part shares the node but lies outside the project: its holder stays out.
        EXPECT_EQ(orphanNode->flushes, 0);
        EXPECT_EQ(orphanNode->getUpdateFlags(), 0u);
        EXPECT_EQ(listener.count(orphanNode), 0);
        // The track hears that its node's change went out.
        ASSERT_EQ(track->doneNodes.size(), 1u);
        EXPECT_EQ(track->doneNodes[0], trackNode);
        changed->setNodeFlags(MDataNode::NodeTrackList, false);
        reset();
    }
}

// A holder that is queued before its child still carries the bits the child hands it later in
// the same pass: the track refreshes and the root's node hears of the content change.
TEST_F(UpdatePassTest, flagsClimbWhateverTheOrderOfTheQueue) {
    struct Case {
        const char* name;
        bool holderFirst;
    } cases[] = {
        {"child first", false},
        {"holder first", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.holderFirst) change(trackNode, kName);
        change(partNode, kContent);
        if (!c.holderFirst) change(trackNode, kName);
        deliver();
        EXPECT_EQ(trackNode->flagsAtFlush, kName | kContent);
        EXPECT_EQ(rootNode->flagsAtFlush, kEvents | kContent);
        EXPECT_EQ(track->refreshes, 1);
        for (PassNode* node : {rootNode, trackNode, partNode}) {
            SCOPED_TRACE(node->getName().text8());
            EXPECT_EQ(node->flushes, 1);
            EXPECT_EQ(node->delivered, 1);
            EXPECT_EQ(listener.count(node), 1);
        }
        reset();
    }
}

TEST_F(UpdatePassTest, rootLevelTracksReportToTheRootNode) {
    auto* tempoNode = new PassNode(u"Tempo");
    auto* tempo = new PassTrack(tempoNode, 0);
    root->setTempoTrack(tempo);
    ASSERT_TRUE(tempo->isRootLevel());
    EXPECT_FALSE(track->isRootLevel());

    change(tempoNode, kContent | kEvents | kDomain);
    deliver();
    EXPECT_EQ(rootNode->flagsAtFlush, kContent | kEvents);
    EXPECT_EQ(tempo->refreshes, 1);
    EXPECT_EQ(listener.count(rootNode), 1);
    EXPECT_EQ(tempoNode->getUpdateFlags(), 0u);

    root->setTempoTrack(nullptr);
    tempo->release();
    tempoNode->release();
}

TEST_F(UpdatePassTest, aNodeQueuedAgainWhileDeliveredKeepsItsChangeForTheNextPass) {
    bool again = true;
    listener.onUpdate = [&] {
        if (!again) return;
        again = false;
        change(partNode, kEvents);
    };
    change(partNode, kContent);
    deliver();
    // The handler delivers the second request in the same call: one pass each.
    EXPECT_EQ(partNode->flushes, 2);
    EXPECT_EQ(partNode->delivered, 1);
    EXPECT_EQ(partNode->getUpdateFlags(), 0u);
    EXPECT_FALSE(root->hasPendingUpdates());
    listener.onUpdate = nullptr;
}

TEST_F(UpdatePassTest, forgottenNodesLeaveTheQueue) {
    change(partNode, kContent);
    change(trackNode, kEvents);
    root->forgetNode(partNode);
    EXPECT_FALSE(partNode->hasNodeFlag(MRootUpdater::kNodeQueued));
    EXPECT_TRUE(root->hasPendingUpdates());
    deliver();
    EXPECT_EQ(partNode->flushes, 0);
    EXPECT_EQ(listener.count(partNode), 0);
    EXPECT_EQ(trackNode->flushes, 1);
    EXPECT_EQ(rootNode->flagsAtFlush, kEvents);
}

TEST_F(UpdatePassTest, rootsUnderConstructionRefuseChanges) {
    struct Case {
        const char* name;
        bool suspended;
        bool queued;
        size_t updateDone;
        bool rangeCleared;
    } cases[] = {
        {"live", false, true, 1, true},
        {"under construction", true, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root->setUpdatesSuspended(c.suspended);
        track->extendDirtyRange(1.0, 2.0);
        trackNode->setDirty(kEvents);
        EXPECT_EQ(root->queueNode(trackNode), c.queued);
        EXPECT_EQ(trackNode->hasNodeFlag(MRootUpdater::kNodeQueued), c.queued);
        EXPECT_EQ(root->hasPendingUpdates(), c.queued);
        deliver();
        EXPECT_EQ(listener.count(trackNode), c.queued ? 1 : 0);
        EXPECT_EQ(track->doneNodes.size(), c.updateDone);
        double from = 0.0, to = 0.0;
        EXPECT_EQ(track->getDirtyRange(from, to), !c.rangeCleared);
        // A delivered node keeps no flags.
        if (c.queued) {
            EXPECT_EQ(trackNode->getUpdateFlags(), 0u);
        }
        trackNode->clearDirty(~0u);
        track->clearDirtyRange();
        reset();
    }
    root->setUpdatesSuspended(false);
}

TEST(MRootTest, aNewRootQueuesNothingUntilActivated) {
    UpdateHandler::instance(true);
    auto* root = new MRoot;
    auto* node = new MDataNode(u"Tracks");
    root->setDataNode(node);
    EXPECT_EQ(node->getRoot(), root);
    EXPECT_EQ(root->getInstanceCount(), 1u);
    EXPECT_TRUE(root->areUpdatesSuspended());
    // Under construction: the root's event flag 0x4000 says so too.
    EXPECT_EQ(root->getFlags() & 0x4000u, 0x4000u);
    EXPECT_FALSE(root->queueNode(node));
    root->activate();
    EXPECT_EQ(root->getFlags() & 0x4000u, 0u);
    // A stored construction bit does not suspend a live root again.
    FAttributes stored;
    stored.setInt(MEvent::kFlagsKey, 0x4000);
    EXPECT_TRUE(root->restoreAttributes(stored));
    EXPECT_EQ(root->getFlags() & 0x4000u, 0u);
    EXPECT_TRUE(root->queueNode(node));
    EXPECT_TRUE(root->hasPendingUpdates());
    // The root goes while its node still waits: the node leaves the queue unharmed.
    root->release();
    EXPECT_EQ(node->getRoot(), nullptr);
    EXPECT_FALSE(node->hasNodeFlag(MRootUpdater::kNodeQueued));
    UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
    node->release();
}

TEST(MRootTest, tempoAndSignatureTracksAreBoundAndAnswerTheirMaps) {
    auto* root = new MRoot;
    root->setLength(600.0);
    auto* tempoNode = new MDataNode(u"Tempo");
    auto* signatureNode = new MDataNode(u"Signature");
    auto* tempo = new PassTrack(tempoNode, 0);
    auto* signature = new PassTrack(signatureNode, 1);
    EXPECT_EQ(root->getTempoTrack(), nullptr);
    root->setTempoTrack(tempo);
    root->setSignatureTrack(signature);
    EXPECT_EQ(root->getTempoTrack(), kTempoMap);
    EXPECT_EQ(root->getSignatureTrack(), kSignatureMap);
    EXPECT_EQ(tempoNode->getRoot(), root);
    EXPECT_EQ(signatureNode->getRoot(), root);
    EXPECT_EQ(tempo->getLength(), 600.0);
    root->setLength(900.0);
    EXPECT_EQ(signature->getLength(), 900.0);

    // The stored form names both tracks; a restore takes only tracks that answer the map.
    FAttributes tree;
    ASSERT_TRUE(root->storeAttributes(tree));
    EXPECT_EQ(tree.getObject(MRoot::kTempoTrackKey), tempo);
    tempo->release();
    EXPECT_EQ(tree.getObject(MRoot::kSignatureTrackKey), signature);
    signature->release();
    // Tracks of other classes count as missing: the restored root makes its own.
    auto* copy = new MRoot;
    ASSERT_TRUE(copy->restoreAttributes(tree));
    for (MTrackEvent* made : {copy->getTempoTrackEvent(), copy->getSignatureTrackEvent()}) {
        ASSERT_NE(made, nullptr);
        EXPECT_NE(made, tempo);
        EXPECT_NE(made, signature);
    }
    EXPECT_TRUE(copy->getTempoTrackEvent()->isTypeOf("MTempoTrackEvent"));
    EXPECT_TRUE(copy->getSignatureTrackEvent()->isTypeOf("MSignatureTrackEvent"));
    copy->release();

    // A tempo track stored as the signature track is not taken as one.
    auto* realTempo = new MTempoTrackEvent(100.0f);
    FAttributes swapped;
    swapped.setObject(MRoot::kSignatureTrackKey, realTempo, true);
    auto* refused = new MRoot;
    ASSERT_TRUE(refused->restoreAttributes(swapped));
    EXPECT_NE(refused->getSignatureTrackEvent(), realTempo);
    EXPECT_TRUE(refused->getSignatureTrackEvent()->isTypeOf("MSignatureTrackEvent"));
    refused->release();

    // Replacing a track unbinds the old one.
    auto* otherNode = new MDataNode(u"Tempo 2");
    auto* other = new PassTrack(otherNode, 0);
    root->setTempoTrack(other);
    EXPECT_EQ(tempoNode->getRoot(), nullptr);
    EXPECT_EQ(otherNode->getRoot(), root);
    root->release();
    EXPECT_EQ(otherNode->getRoot(), nullptr);
    EXPECT_EQ(signatureNode->getRoot(), nullptr);
    for (CmObject* object :
         std::vector<CmObject*>{other, tempo, signature, otherNode, tempoNode, signatureNode})
        object->release();
}

TEST(MRootTest, lengthIsCappedAtThirtyDays) {
    struct Case {
        const char* name;
        double length;
        double expected;
    } cases[] = {
        {"plain", 100.0, 100.0},
        {"thirty days", 2592000.0, 2592000.0},
        {"beyond", 3000000.0, 2592000.0},
        {"negative", -5.0, 0.0},
        {"not a number", std::nan(""), 0.0},
        {"infinite", std::numeric_limits<double>::infinity(), 2592000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* root = new MRoot;
        root->setStart(10.0);
        root->setLength(c.length);
        EXPECT_EQ(root->getLength(), c.expected);
        EXPECT_EQ(root->getEnd(), 10.0 + c.expected);
        root->release();
    }
}

// The document that holds a root and counts what the root tells it.
class RootLengthDocument : public IProjectDocument {
public:
    void rootChanged(IRoot* root, int32 code) override {
        told.push_back(code);
        lastRoot = root;
    }
    const char16* getTitle() override { return nullptr; }
    void setTitle(const char16*) override {}
    const FNPath* getFilePath() override { return nullptr; }
    void setChanged() override {}
    void filePathChanged(const FNPath&) override {}

    std::vector<int32> told;
    IRoot* lastRoot = nullptr;
};

// The document keeps the project's length in its setup and saves what changed: every length the
// root takes reaches it, a length the root already has does not.
TEST(MRootTest, aChangedLengthTellsTheOwnerDocument) {
    RootLengthDocument document;
    auto* root = new MRoot(&document);
    root->setLength(60.0);
    const struct {
        const char* name;
        double length;
        size_t told;
    } cases[] = {
        {"longer", 120.0, 1},
        {"the same", 120.0, 0},
        {"capped", 4000000.0, 1},
        {"capped again", 5000000.0, 0},
        {"not a number", std::nan(""), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        document.told.clear();
        document.lastRoot = nullptr;
        root->setLength(c.length);
        ASSERT_EQ(document.told.size(), c.told);
        if (c.told) {
            EXPECT_EQ(document.told[0], IProjectDocument::kLengthChanged);
            EXPECT_EQ(document.lastRoot, root->getRootInterface());
        }
    }
    root->setOwnerDocument(nullptr);
    root->release();
}

TEST(MRootTest, isFoundByBothClassNames) {
    for (const char* name : {"MRoot", "Root of Engine"}) {
        SCOPED_TRACE(name);
        const MetaClass* meta = ClassFactory::instance()->findByName(name);
        ASSERT_NE(meta, nullptr);
        FUnknown* made = meta->createInstance();
        ASSERT_NE(made, nullptr);
        CmObject* object = castToCmObject(made);
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(object->isTypeOf("MRoot"));
        EXPECT_TRUE(object->isTypeOf("MEvent"));
        object->release();
    }
}

} // namespace

// The project root as a whole: its event IDs and its stored forms.
namespace {

// A class derived from the root, with a class version of its own far below the root's.
class VersionedRoot : public MRoot {
public:
    CMOBJECT_CLASS(VersionedRoot, MRoot)
    VersionedRoot() : MRoot(static_cast<IProjectDocument*>(nullptr)) {}
};

CMOBJECT_REGISTER(VersionedRoot, MRoot, 1)

// A project whose track list holds a channel track with kept settings and a folder track whose
// own list holds a track of each remaining connection kind and a marker track; a working
// directory, fades on, and event IDs of which the second lies far above what 16 bits hold.
// Made in root when one is given.
MRoot* rootNewProject(MRoot* root = nullptr) {
    if (!root) root = new MRoot(nullptr);
    root->setLength(90.0);
    auto* directory = new FNPath(u"/projects/demo", FPath::kFolder);
    root->setWorkingDirectory(directory);
    directory->release();
    auto* fades = new MAutoFadeSetting;
    fades->flags = MAutoFadeSetting::kAllFades;
    root->setAutoFadeSettings(fades);
    fades->release();
    auto* list = new MTrackList(u"Tracks");
    root->setDataNode(list);
    list->release();
    auto track = [root](const PDeviceConnection& record) {
        auto* made = new MTrackEvent;
        made->setTrack(new MTrack(root, record));
        return made;
    };
    // The lists take over the references.
    MTrackEvent* channel = track(PDeviceConnection("Mixer", 3));
    auto* kept = new FAttributes;
    kept->setInt("Volume", 42);
    channel->getTrack()->setPendingDeviceAttributes(kept);
    EXPECT_TRUE(list->addEvent(channel));
    MTrackEvent* folder = track(PDeviceConnection("Synth"));
    auto* inner = new MTrackList(u"Inner");
    folder->setDataNode(inner);
    inner->release();
    EXPECT_TRUE(list->addEvent(folder));
    EXPECT_TRUE(inner->addEvent(track(PDeviceConnection(FUID(0x1234, 0x5678, 0x9ABC, 0xDEF0)))));
    EXPECT_TRUE(inner->addEvent(track(PDeviceConnection())));
    EXPECT_TRUE(inner->addEvent(new MMarkerTrackEvent(root, u"Cues")));
    TArray<MEvent*> tracks;
    MGroupEvent::collectTracks(list, tracks, false);
    EXPECT_EQ(tracks.total(), 2);
    EXPECT_EQ(root->registerEventID(tracks.at(0)), 1);
    EXPECT_TRUE(root->appendEventID(40001, tracks.at(1)));
    return root;
}

// The tree of tracks below node, one line a track: depth, class, connection record and kept
// settings.
void describeTracks(MDataNode* node, int32 depth, std::vector<MEvent*>& order,
                    std::vector<std::string>& lines) {
    TArray<MEvent*> tracks;
    MGroupEvent::collectTracks(node, tracks, false);
    for (int32 i = 0; i < tracks.total(); ++i) {
        auto* track = static_cast<MTrackEvent*>(tracks.at(i));
        std::string line = std::to_string(depth) + " " + track->getClassName();
        if (MTrack* connection = track->getTrack()) {
            const PDeviceConnection& record = connection->getConnection();
            line += " kind " + std::to_string(record.getKind()) + " '" + record.getName().text8() + "' '" +
                    record.getSecondName().text8() + "' " + std::to_string(record.getNumber());
            int32 volume = -1;
            if (FAttributes* pending = connection->getPendingDeviceAttributes())
                pending->getInt("Volume", volume);
            line += " volume " + std::to_string(volume);
        } else {
            line += " unconnected";
        }
        if (track->getParentNode() != node) line += " in another node";
        order.push_back(track);
        lines.push_back(line);
        MDataNode* content = track->getDataNode();
        if (content && content->isTypeOf("MTrackList")) describeTracks(content, depth + 1, order, lines);
    }
}

std::string rootNarrow(const char16* text) {
    std::string result;
    for (; text && *text; ++text) result += char(*text);
    return result;
}

// The whole project as lines: its tracks, what each event ID names (a track's line or nothing),
// the marker track and the length.
std::vector<std::string> describe(MRoot* root) {
    std::vector<MEvent*> order;
    std::vector<std::string> lines;
    describeTracks(root->getDataNode(), 0, order, lines);
    MTrackEvent* marker = root->getMarkerTrack();
    for (const MRoot::EventID& entry : root->getEventIDs()) {
        const auto at = std::find(order.begin(), order.end(), entry.event);
        std::string named = at != order.end()       ? std::to_string(at - order.begin())
                            : entry.event == marker ? std::string("the marker track")
                                                    : std::string("nothing");
        lines.push_back("ID " + std::to_string(entry.id) + " -> " + named);
    }
    lines.push_back(std::string("marker ") + (marker ? marker->getClassName() : "none") +
                    (marker && marker->getTrack() ? " connected" : "") + " named '" +
                    rootNarrow(marker ? marker->getName() : nullptr) + "'");
    lines.push_back("length " + std::to_string(root->getLength()));
    return lines;
}

std::string saveProject(MRoot* root) {
    FMemoryStream stream;
    stream.setByteOrder(1);
    FRootArchive archive(&stream);
    archive.addRoot("Arrangement1", root);
    EXPECT_TRUE(archive.save(FRootArchive::kProjectType));
    return std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
}

MRoot* loadProject(const std::string& bytes) {
    FMemoryStream stream;
    stream.setByteOrder(1);
    if (!bytes.empty()) stream.writeRaw(bytes.data(), int64(bytes.size()));
    stream.rewind();
    FRootArchive archive(&stream);
    if (!archive.open(FRootArchive::kProjectType)) return nullptr;
    return static_cast<MRoot*>(archive.getRoot("Arrangement1", nullptr, "MRoot"));
}

// The same through the XML form.
std::string saveProjectXml(MRoot* root) {
    FMemoryStream stream;
    FXmlRootArchive writer(&stream, 1);
    writer.addRootReference("Arrangement1", root);
    EXPECT_TRUE(writer.write("Project"));
    return std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
}

MRoot* loadProjectXml(const std::string& xml) {
    FMemoryStream stream;
    stream.writeRaw(xml.data(), int64(xml.size()));
    stream.rewind();
    FXmlRootArchive reader(&stream, 0);
    if (!reader.read("Project")) return nullptr;
    return static_cast<MRoot*>(reader.getRootReference("Arrangement1", "MRoot"));
}

// The IDs with the index of their event among the root's top-level tracks (-1 for others).
std::vector<std::pair<int32, int32>> idsByTrack(MRoot* root) {
    TArray<MEvent*> tracks;
    MGroupEvent::collectTracks(root->getDataNode(), tracks, false);
    std::vector<std::pair<int32, int32>> result;
    for (const MRoot::EventID& entry : root->getEventIDs()) {
        int32 index = -1;
        for (int32 i = 0; i < tracks.total(); ++i)
            if (tracks.at(i) == entry.event) index = i;
        result.emplace_back(entry.id, index);
    }
    return result;
}

std::string fixture(const char* name) {
    std::ifstream file(std::string(MARRICK_SOURCE_DIR "/tests/model/project/fixtures/") + name,
                       std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

} // namespace

// A track whose class takes no part in the event IDs.
class UnnumberedIDTrack : public MTrackEvent {
public:
    bool isExcludedFromEventIDs() const override { return true; }
};

// An event whose class excludes itself gets no ID and no entry; the next event's ID follows as
// if it had not been asked.
TEST(MRootEventIDTest, aClassThatExcludesItselfGetsNoID) {
    auto* root = new MRoot(nullptr);
    auto* list = new MTrackList(u"Tracks");
    root->setDataNode(list);
    list->release();
    auto* plain = new MTrackEvent;
    auto* excluded = new UnnumberedIDTrack;
    ASSERT_TRUE(list->addEvent(plain));
    ASSERT_TRUE(list->addEvent(excluded));
    EXPECT_EQ(root->registerEventID(excluded), 0);
    EXPECT_TRUE(root->getEventIDs().empty());
    EXPECT_EQ(root->registerEventID(plain), 1);
    EXPECT_EQ(root->registerEventID(excluded), 0);
    EXPECT_EQ(root->getEventIDs().size(), 1u);
    root->release();
}

TEST(MRootEventIDTest, idsAscendOnlyGrowAndNeverLeadToADestroyedEvent) {
    auto* root = new MRoot(nullptr);
    auto* list = new MTrackList(u"Tracks");
    root->setDataNode(list);
    list->release();
    MEvent* tracks[3];
    for (MEvent*& track : tracks) {
        track = new MTrackEvent;
        ASSERT_TRUE(list->addEvent(track));
    }
    EXPECT_EQ(root->registerEventID(nullptr), 0);
    EXPECT_EQ(root->registerEventID(tracks[0]), 1);
    EXPECT_EQ(root->registerEventID(tracks[1]), 2);
    EXPECT_EQ(root->registerEventID(tracks[0]), 1);
    EXPECT_EQ(root->registerEventID(tracks[2]), 3);
    // Entries out of order or naming an event twice are refused.
    EXPECT_FALSE(root->appendEventID(2, tracks[2]));
    EXPECT_FALSE(root->appendEventID(9, tracks[1]));

    // The last track leaves the project and loses every other reference: the table still hands
    // out a live event (AddressSanitizer would see a freed one), onlyIfPresent none at all.
    ASSERT_TRUE(list->removeEvent(tracks[2]));
    tracks[2]->release();
    MEvent* gone = root->getEventByID(3, false);
    ASSERT_EQ(gone, tracks[2]);
    EXPECT_FALSE(gone->isSelected());
    EXPECT_EQ(root->getEventByID(3, true), nullptr);
    EXPECT_EQ(root->getEventByID(2, true), tracks[1]);
    EXPECT_EQ(root->getEventByID(7, false), nullptr);

    // A purge drops it; the next ID follows the last remaining entry.
    root->purgeEventIDs();
    EXPECT_EQ(root->getEventByID(3, false), nullptr);
    auto* late = new MTrackEvent;
    ASSERT_TRUE(list->addEvent(late));
    EXPECT_EQ(root->registerEventID(late), 3);
    root->release();
}

TEST(MRootStoreTest, newAndBareRootsGetEveryMemberAndPartialStoresLeaveOutTheirParts) {
    auto* root = new MRoot(nullptr);
    EXPECT_NE(root->getPool(), nullptr);
    ASSERT_NE(root->getTempoTrack(), nullptr);
    EXPECT_NE(root->getSignatureTrack(), nullptr);
    root->setLength(3000000.0);
    EXPECT_EQ(root->getLength(), MRoot::kMaxLength);

    // A tree of the event part alone restores with defaults and unmodified.
    auto* bare = new MRoot;
    bare->setModified();
    FAttributes eventOnly;
    eventOnly.setFloat(MEvent::kLengthKey, 10.0);
    EXPECT_TRUE(bare->restoreAttributes(eventOnly));
    EXPECT_FALSE(bare->isModified());
    EXPECT_NE(bare->getPool(), nullptr);
    EXPECT_NE(bare->getTempoTrack(), nullptr);
    EXPECT_NE(bare->getSignatureTrack(), nullptr);
    EXPECT_EQ(bare->getPool()->getRoot(), bare);
    // Its new marker track is named, can hold markers and is connected like every track.
    for (MRoot* made : {root, bare}) {
        MTrackEvent* marker = made->getMarkerTrack();
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(rootNarrow(marker->getName()), "Marker");
        EXPECT_NE(marker->getDataNode(), nullptr);
        ASSERT_NE(marker->getTrack(), nullptr);
        EXPECT_EQ(marker->getTrack()->getConnection().getKind(), PDeviceConnection::kNone);
    }
    bare->release();

    auto* folder = new FNPath(u"/projects/demo", FPath::kFolder);
    root->setWorkingDirectory(folder);
    folder->release();
    root->registerEventID(root->getTempoTrackEvent());
    struct Case {
        const char* name;
        int32 partial;
        bool files, ids;
    } cases[] = {
        {"everything", 0, true, true},
        {"no project files", CopyModeFlags::kOmitProjectFiles, false, true},
        {"no event IDs", CopyModeFlags::kOmitEventIDs, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CopyModeScope scope(CopyModeFlags::partialStore, c.partial);
        FAttributes tree;
        EXPECT_TRUE(root->storeAttributes(tree));
        EXPECT_EQ(tree.contains(MRoot::kWorkingDirectoryKey), c.files);
        EXPECT_EQ(tree.contains(MRoot::kPoolKey), c.files);
        EXPECT_EQ(tree.contains(MRoot::kEventIDsKey), c.ids);
        EXPECT_TRUE(tree.contains(MRoot::kTempoTrackKey));
    }
    EXPECT_EQ(CopyModeFlags::partialStore, 0);
    root->release();
}

TEST(MRootStoreTest, aProjectRoundTripsThroughTheContainerFileWithWideEventIDs) {
    MRoot* root = rootNewProject();
    const std::string first = saveProject(root);
    ASSERT_EQ(first.substr(0, 4), "RIFF");
    EXPECT_EQ(first.substr(8, 4), "MRCK");
    EXPECT_NE(first.find("ROOT"), std::string::npos);
    EXPECT_NE(first.find("ARCH"), std::string::npos);

    MRoot* back = loadProject(first);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(describe(back), describe(root));
    EXPECT_EQ(idsByTrack(back), (std::vector<std::pair<int32, int32>>{{1, 0}, {40001, 1}}));
    EXPECT_EQ(back->getLength(), 90.0);
    ASSERT_NE(back->getWorkingDirectory(), nullptr);
    EXPECT_EQ(back->getPool()->getRoot(), back);
    EXPECT_EQ(back->getTempoTrackEvent()->getRoot(), back);
    EXPECT_FALSE(back->isModified());
    // The next ID goes on from the wide one.
    auto* late = new MTrackEvent;
    ASSERT_TRUE(back->getDataNode()->addEvent(late));
    EXPECT_EQ(back->registerEventID(late), 40002);
    ASSERT_TRUE(back->getDataNode()->removeEvent(late));
    late->release();
    back->purgeEventIDs();
    // Save, load, save: the same bytes.
    EXPECT_TRUE(saveProject(back) == first);
    back->release();
    root->release();
}

// A new project that was never given a folder has no working directory; saved, it reads back.
TEST(MRootStoreTest, aProjectWithoutWorkingDirectoryReadsBack) {
    MRoot* root = new MRoot(nullptr);
    auto* list = new MTrackList(u"Tracks");
    root->setDataNode(list);
    list->release();
    ASSERT_EQ(root->getWorkingDirectory(), nullptr);
    MRoot* back = loadProject(saveProject(root));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getWorkingDirectory(), nullptr);
    EXPECT_EQ(describe(back), describe(root));
    back->release();
    root->release();
}

// The attribute form written as XML: every track with its connection, the nested lists, the
// marker track and the events the IDs name come back, and the document is one xmllint takes.
TEST(MRootStoreTest, aProjectRoundTripsThroughXml) {
    MRoot* root = rootNewProject();
    // The root's own marker track restores like every track, with its connection.
    EXPECT_EQ(root->registerEventID(root->getMarkerTrack()), 40002);
    const std::string xml = saveProjectXml(root);
    EXPECT_TRUE(passesXmllint(xml)) << xml;

    MRoot* back = loadProjectXml(xml);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(describe(back), describe(root));
    EXPECT_EQ(idsByTrack(back), (std::vector<std::pair<int32, int32>>{{1, 0}, {40001, 1}, {40002, -1}}));
    ASSERT_NE(back->getAutoFadeSettings(), nullptr);
    EXPECT_TRUE(back->getAutoFadeSettings()->isOn());
    ASSERT_NE(back->getWorkingDirectory(), nullptr);
    EXPECT_EQ(back->getPool()->getRoot(), back);
    EXPECT_FALSE(back->isModified());
    // Written again, the document is the same but for the ids the objects are written under.
    auto withoutIds = [](std::string text) {
        for (size_t at = text.find(" ID=\""); at != std::string::npos; at = text.find(" ID=\"", at))
            text.erase(at, text.find('"', at + 5) + 1 - at);
        return text;
    };
    EXPECT_EQ(withoutIds(saveProjectXml(back)), withoutIds(xml));
    back->release();
    root->release();
}

// A project is saved while it is the active one: its root's activation mark is live state and
// comes back from neither stored form, or the read root's activation would skip its tracks.
TEST(MRootStoreTest, aRootSavedWhileActiveReadsBackInactive) {
    MRoot* root = rootNewProject();
    root->setFlag(MEvent::kActive, true);
    {
        SCOPED_TRACE("container file");
        MRoot* back = loadProject(saveProject(root));
        ASSERT_NE(back, nullptr);
        EXPECT_FALSE(back->isActive());
        back->release();
    }
    {
        SCOPED_TRACE("xml");
        MRoot* back = loadProjectXml(saveProjectXml(root));
        ASSERT_NE(back, nullptr);
        EXPECT_FALSE(back->isActive());
        back->release();
    }
    root->setFlag(MEvent::kActive, false);
    root->release();
}

// A project read from either stored form numbers its tracks' connections in list order before
// it is ever activated, whatever indexes the file kept.
TEST(MRootStoreTest, aReadProjectNumbersItsTracksBeforeActivation) {
    auto* root = new MRoot(nullptr);
    auto* list = new MTrackList(u"Tracks");
    root->setDataNode(list);
    list->release();
    for (int32 kept : {7, 3}) {
        auto* track = new MTrackEvent;
        track->setTrack(new MTrack(root, PDeviceConnection("Mixer", kept)));
        track->getTrack()->setMixerIndexDirect(kept + 20);
        ASSERT_TRUE(list->addEvent(track));
    }
    auto indexes = [](MRoot* project) {
        TArray<MEvent*> tracks;
        MGroupEvent::collectTracks(project->getDataNode(), tracks, false);
        std::vector<int32> found;
        for (int32 i = 0; i < tracks.total(); ++i)
            found.push_back(static_cast<MTrackEvent*>(tracks.at(i))->getTrack()->getMixerIndex());
        return found;
    };
    {
        SCOPED_TRACE("container file");
        MRoot* back = loadProject(saveProject(root));
        ASSERT_NE(back, nullptr);
        EXPECT_FALSE(back->isActive());
        EXPECT_EQ(indexes(back), (std::vector<int32>{1, 2}));
        back->release();
    }
    {
        SCOPED_TRACE("xml");
        MRoot* back = loadProjectXml(saveProjectXml(root));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(indexes(back), (std::vector<int32>{1, 2}));
        back->release();
    }
    root->release();
}

TEST(MRootStoreTest, olderVersionsLoadAsWritten) {
    struct Case {
        const char* file;
        std::vector<std::pair<int32, int32>> ids;
    } cases[] = {
        {"root-v2.mrck", {}},
        {"root-v5.mrck", {{1, 0}, {2, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string bytes = fixture(c.file);
        ASSERT_FALSE(bytes.empty());
        MRoot* back = loadProject(bytes);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(idsByTrack(back), c.ids);
        ASSERT_NE(back->getAutoFadeSettings(), nullptr);
        EXPECT_TRUE(back->getAutoFadeSettings()->isOn());
        EXPECT_NE(back->getTempoTrack(), nullptr);
        back->release();
    }
}

// A root of a derived class reads its root part by the version the archive recorded for the
// root itself, not by its own class's.
TEST(MRootStoreTest, aDerivedRootReadsItsRootPartByTheRootsVersion) {
    MRoot* root = rootNewProject(new VersionedRoot);
    MRoot* back = loadProject(saveProject(root));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isTypeOf("VersionedRoot"));
    EXPECT_EQ(describe(back), describe(root));
    EXPECT_EQ(idsByTrack(back), (std::vector<std::pair<int32, int32>>{{1, 0}, {40001, 1}}));
    ASSERT_NE(back->getAutoFadeSettings(), nullptr);
    EXPECT_TRUE(back->getAutoFadeSettings()->isOn());
    back->release();
    root->release();
}

TEST(MRootStoreTest, truncatedAndForgedArchivesFailCleanly) {
    MRoot* root = rootNewProject();
    const std::string good = saveProject(root);
    root->release();
    // Cut anywhere inside the root's data.
    for (size_t cut : {good.size() - 1, good.size() - 6, good.size() / 2, size_t(40)}) {
        SCOPED_TRACE(cut);
        MRoot* back = loadProject(good.substr(0, cut));
        if (back) back->release();
        EXPECT_EQ(back, nullptr);
    }
    // The ID count (the int32 before the two entries at the end) raised beyond the stream.
    std::string forged = good;
    const size_t countAt = forged.rfind(std::string("\0\0\0\x02", 4));
    ASSERT_NE(countAt, std::string::npos);
    forged[countAt] = '\x7F';
    EXPECT_EQ(loadProject(forged), nullptr);
}

// Writes the current form of the project above as root-v6.mrck into the fixtures folder, the
// input from which make_old_roots.py makes the older versions. Run by hand when the layout of a
// part inside the root changes.
TEST(MRootStoreTest, DISABLED_writeCurrentFixture) {
    MRoot* root = rootNewProject();
    const std::string bytes = saveProject(root);
    root->release();
    std::ofstream(std::string(MARRICK_SOURCE_DIR "/tests/model/project/fixtures/root-v6.mrck"),
                  std::ios::binary)
        << bytes;
}

TEST(MRootTest, replacingTheMarkerTrackMarksBothNodesWhileTheOldTrackIsStillHeld) {
    UpdateHandler::instance(true);
    auto* root = new MRoot;
    // Changed nodes wait in the queue with their flags.
    root->setUpdatesSuspended(false);
    auto* oldNode = new MDataNode(u"Old markers");
    auto* newNode = new MDataNode(u"New markers");
    // Kept to look at after the tracks are gone.
    oldNode->addRef();
    newNode->addRef();
    auto* oldTrack = new MTrackEvent;
    oldTrack->setDataNode(oldNode);
    oldNode->release();
    auto* newTrack = new MTrackEvent;
    newTrack->setDataNode(newNode);
    newNode->release();
    root->setMarkerTrack(oldTrack);
    // The root holds the old track's only reference.
    oldTrack->release();
    UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
    oldNode->clearDirty(~0u);
    root->setMarkerTrack(newTrack);
    EXPECT_EQ(root->getMarkerTrack(), newTrack);
    EXPECT_NE(oldNode->getUpdateFlags() & 1024u, 0u);
    EXPECT_EQ(newTrack->getRoot(), root);
    root->setMarkerTrack(nullptr);
    EXPECT_EQ(root->getMarkerTrack(), newTrack);
    newTrack->release();
    root->release();
    UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
    oldNode->release();
    newNode->release();
}
