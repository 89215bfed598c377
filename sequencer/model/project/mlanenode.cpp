#include "sequencer/model/project/mlanenode.h"

#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/commands/mmovecommand.h"
#include "sequencer/model/edit/commands/mstructurecommands.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/context/meditcontext.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/project/mlanetrackevent.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/ui/commands/gaction.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace {

TRANSLATED(kLaneWord, "Lane");

// The mark setLanesEnabled leaves on the node besides UpdateList: the lane node's own bit, which
// the views of the track list read as "the lanes were switched".
constexpr uint32 kLanesSwitched = 0x400;
// What the node tells its dependents.
constexpr int32 kLaneNodeChanged = 1;

MTrackEvent* asTrackEvent(MEvent* event) {
    return event && event->isTypeOf("MTrackEvent") ? static_cast<MTrackEvent*>(event) : nullptr;
}

std::vector<MEvent*> entriesOf(MDataNode* node) {
    std::vector<MEvent*> out;
    if (MAccessor* accessor = node ? node->newAccessor(MAccessor::kUnlocked) : nullptr) {
        for (accessor->first(); MEvent* event = accessor->next();) out.push_back(event);
        accessor->release();
    }
    return out;
}

// One above the highest lane in use, at most kMaxLanes: a stored lane index is no count to
// make lanes by.
int32 highestLaneOf(MAccessor* accessor) {
    int32 highest = -1;
    if (!accessor) return 0;
    for (accessor->first(); MEvent* event = accessor->next();)
        highest = std::max(highest, event->getVertical());
    accessor->release();
    return int32(std::min<int64>(int64(highest) + 1, MLaneNode::kMaxLanes));
}

// The one filter the active lane of any node hands to playback.
class ActiveLaneFilter : public MEventFilter {
public:
    bool accepts(MEvent* event) override {
        return !event || event->getParentNode() != node || event->getVertical() == lane;
    }
    int32 lane = 0;
    MDataNode* node = nullptr;
};

ActiveLaneFilter& activeLaneFilter() {
    // Made once, thread-safely, and kept for the life of the process.
    static ActiveLaneFilter* const filter = new ActiveLaneFilter;
    return *filter;
}

// Which lane is active decides what the parent plays, so a change of it reaches the parent's
// playback as an edit of its events does: the content node is marked as holding changed events
// and delivered (at once, or with the update pass of a project queueing its changes), and the
// track's "UpdateDone" rebuilds the play data. The loop range is pushed as before; a track whose
// delivery rebuilds anyway does not rebuild twice for it.
void laneActiveChanged(MTrackEvent* parent) {
    MDataNode* content = parent->getDataNode();
    if (content) content->setDirty(MDataNode::UpdateEvents);
    parent->pushLoopRangeToTrack();
    if (content) content->notifyChanged(1);
}
} // namespace

// MLaneNode

MLaneNode::MLaneNode(const char16* name) : MTrackList(name) {
    setNodeFlags(kLaneNodeFlag, true);
}

MLaneNode::MLaneNode(const MLaneNode& other) : MTrackList(other) {
    setNodeFlags(kLaneNodeFlag, true);
    setNodeFlags(kLanesOn, other.areLanesEnabled());
}

MLaneNode::~MLaneNode() {
    if (FMessenger* messenger = FMessenger::instance()) messenger->cancelMessages(this);
}

bool MLaneNode::isTypeOf(const char8* name, bool checkBases) const {
    return FObject::classNameIs(name, "MLaneNode") || (checkBases && MTrackList::isTypeOf(name, true));
}

MTrackEvent* MLaneNode::getParentTrack() const {
    return asTrackEvent(getPrimaryUser());
}

MLaneTrackEvent* MLaneNode::getLane(int32 index) {
    if (index < 0 || index >= getEventCount()) return nullptr;
    return castToMLaneTrackEvent(getEventAt(index));
}

int32 MLaneNode::handleMessage(FMessage* message) {
    if (!message) return 0;
    if (message->isMessage(kSetupTrackEvents)) {
        setupTrackEvents();
        return 1;
    }
    CmObject* action = message->isMessage(MTrackEvent::kTestConstraints)
                           ? message->getObject(GAction::kActionAttribute)
                           : nullptr;
    if (action && action->isTypeOf("GAction")) {
        MTrackEvent* parent = getParentTrack();
        MDataNode* content = parent ? parent->getDataNode() : nullptr;
        if (areLanesEnabled() && !(content && (content->getUpdateFlags() & UpdateDomain))) {
            setupTrackEvents();
            return MTrackList::handleMessage(message);
        }
        return 1;
    }
    return MTrackList::handleMessage(message);
}

void MLaneNode::setRoot(MRoot* newRoot) {
    MTrackList::setRoot(newRoot);
    if (getRoot() && areLanesEnabled()) {
        if (FMessenger* messenger = FMessenger::instance())
            messenger->postMessage(this, new FMessage(kSetupTrackEvents));
    }
}

void MLaneNode::setLanesEnabled(bool on) {
    if (on == areLanesEnabled()) return;
    setNodeFlags(kLanesOn, on);
    if (getRoot()) {
        if (on)
            setupTrackEvents();
        else
            setActiveLane(nullptr);
    }
    setDirty(UpdateList | kLanesSwitched);
    notifyChanged(kLaneNodeChanged);
}

void MLaneNode::setupTrackEvents() {
    MRoot* owner = getRoot();
    MTrackEvent* parent = getParentTrack();
    if (!owner || !parent || !parent->getDataNode()) return;
    MEditContext* context = owner->getNodeContext(parent->getDataNode(), true);
    if (!context) return;
    setLaneCount(parent, laneCountOf(context));
    context->release();
}

void MLaneNode::setLaneCount(MTrackEvent* parent, int32 used) {
    if (!parent || used < 0) return;
    const int32 wanted = std::min(used, kMaxLanes) + 1;
    if (getEventCount() == wanted) return;
    MAccessor* accessor = newAccessor(MAccessor::kWrite);
    if (!accessor) return;
    auto* writer = static_cast<MTrackListAccessor*>(accessor);
    while (getEventCount() < wanted) {
        const int32 index = getEventCount();
        auto* lane = new MLaneTrackEvent(parent->getDataNode(), parent->getTrack(), index);
        String name;
        name.printf(kLaneNameFormat, String(FTranslatedString::get(kLaneWord)).text8(), index + 1);
        lane->setName(name.text16());
        if (!writer->append(lane)) {
            lane->release();
            break;
        }
    }
    bool removedActive = false;
    while (getEventCount() > wanted) {
        MEvent* last = getEventAt(getEventCount() - 1);
        if (!last || !writer->remove(last)) break;
        removedActive = removedActive || last->isActive();
        last->release();
    }
    accessor->release();
    if (removedActive) laneActiveChanged(parent);
}

void MLaneNode::setActiveLane(MLaneTrackEvent* lane) {
    bool changed = false;
    for (MEvent* entry : entriesOf(this)) {
        MTrackEvent* track = asTrackEvent(entry);
        if (!track) continue;
        const bool wanted = track == lane;
        if (track->isActive() != wanted) {
            track->setActive(wanted);
            changed = true;
        }
    }
    if (changed)
        if (MTrackEvent* parent = getParentTrack()) laneActiveChanged(parent);
}

MLaneTrackEvent* MLaneNode::getActiveLane() {
    for (MEvent* entry : entriesOf(this)) {
        MLaneTrackEvent* lane = castToMLaneTrackEvent(entry);
        if (lane && lane->isActive()) return lane;
    }
    return nullptr;
}

void MLaneNode::onDataNodeChanged(MDataNode* node) {
    if (!node || !areLanesEnabled()) return;
    const uint32 pending = node->getUpdateFlags();
    if (!(pending & (UpdateList | UpdateTrackContent))) return;
    MRoot* owner = getRoot();
    // The root delivers quietly while it is built or read: the lanes wait for the setup message.
    if (!owner || !owner->isQueueingChanges()) return;
    MTrackEvent* parent = getParentTrack();
    if (!parent) return;
    if (!parent->isRecording() || (pending & UpdateList)) setLaneCount(parent, laneCountOf(parent));
}

MEventFilter* MLaneNode::getActiveLaneFilter() {
    MLaneTrackEvent* lane = getActiveLane();
    if (!lane) return nullptr;
    ActiveLaneFilter& filter = activeLaneFilter();
    filter.lane = lane->getLaneIndex();
    filter.node = lane->getDataNode();
    return &filter;
}

void MLaneNode::removeSelectedLanes(CmContainer& selection, MMacroCommand* macro) {
    if (!macro) return;
    // Parent track -> its selected lane indexes, ascending without duplicates.
    std::map<MTrackEvent*, std::set<int32>> table;
    const int32 count = selection.count();
    for (int32 i = 0; i < count; ++i) {
        CmObject* object = selection.at(i);
        auto* event =
            object && object->isTypeOf("MLaneTrackEvent") ? static_cast<MLaneTrackEvent*>(object) : nullptr;
        if (!event) continue;
        if (MTrackEvent* parent = event->getLaneParent()) table[parent].insert(event->getLaneIndex());
    }
    for (auto& [parent, lanes] : table) {
        MDataNode* content = parent->getDataNode();
        for (MEvent* event : entriesOf(content)) {
            const int32 lane = event->getVertical();
            if (lanes.count(lane)) {
                macro->add(new MRemoveCommand(event, content));
                continue;
            }
            const auto below = static_cast<int32>(std::distance(lanes.begin(), lanes.lower_bound(lane)));
            if (below >= 1) macro->add(new MVerticalCommand(event, content, lane - below));
        }
    }
}

// Free functions

MTrackEvent* getDataNodeTrack(MTrackEvent* track) {
    MDataNode* node = track ? track->getDataNode() : nullptr;
    return node ? asTrackEvent(node->getPrimaryUser()) : nullptr;
}

int32 laneCountOf(MContext* context) {
    MDataNode* node = context ? context->getDataNode() : nullptr;
    return node ? highestLaneOf(node->newAccessor(MAccessor::kUnlocked)) : 0;
}

int32 laneCountOf(MTrackEvent* track) {
    // A lane's own accessor shows one lane only: the count is that of all of the content.
    MDataNode* node = track ? track->getDataNode() : nullptr;
    return node ? highestLaneOf(node->newAccessor(MAccessor::kUnlocked)) : 0;
}

MLaneNode* laneNodeOf(MTrackEvent* track) {
    MDataNode* node = track ? track->getLaneNode() : nullptr;
    return node && node->isTypeOf("MLaneNode") ? static_cast<MLaneNode*>(node) : nullptr;
}

void laneNodeFollowsContent(MDataNode* laneNode, MDataNode* sender) {
    if (laneNode && sender && laneNode->isTypeOf("MLaneNode"))
        static_cast<MLaneNode*>(laneNode)->onDataNodeChanged(sender);
}
