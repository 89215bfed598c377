#include "sequencer/model/project/mrootupdater.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/model/edit/mdatanode.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

CMOBJECT_REGISTER(MRootUpdater, CmObject, 0)

namespace {

// The update bits that climb from a node to the nodes holding its users.
constexpr uint32 kCarriedUpward =
    MDataNode::UpdateContent | MDataNode::UpdateEvents | MDataNode::UpdateTrackContent;

MTrackEvent* asTrackEvent(MEvent* event) {
    return event && event->isTypeOf("MTrackEvent") ? static_cast<MTrackEvent*>(event) : nullptr;
}

template <class T> bool contains(const std::vector<T*>& list, T* item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// The handler every object of the process reports to, as the class that can deliver at once
// without the delivered call (the pass makes that call itself, and only for some nodes).
UpdateHandler* currentHandler() {
    IUpdateHandler* handler = FObject::getUpdateHandler();
    if (!handler) return nullptr;
    FObject* object = nullptr;
    if (handler->queryInterface(FObject::iid, reinterpret_cast<void**>(&object)) != kResultOk || !object)
        return nullptr;
    const bool fits = object->isTypeOf("UpdateHandler");
    object->release();
    return fits ? static_cast<UpdateHandler*>(object) : nullptr;
}

} // namespace

MRootUpdater::MRootUpdater(MRoot* root) : root(root) {}

MRootUpdater::~MRootUpdater() {
    if (UpdateHandler* handler = currentHandler()) handler->cancelDeferedChanges(this);
    std::vector<MDataNode*> queued;
    {
        FLockGuard guard(lock);
        queued.swap(nodes);
        for (MDataNode* node : queued) node->setNodeFlags(kNodeQueued, false);
    }
    for (MDataNode* node : queued) node->release();
}

CmObject* MRootUpdater::clone() const {
    return nullptr;
}

bool MRootUpdater::queue(MDataNode* node) {
    if (!node || !root || root->areUpdatesSuspended()) return false;
    {
        FLockGuard guard(lock);
        if (isClimbing && climbing.count(node)) return true;
        if (!node->hasNodeFlag(kNodeQueued)) {
            node->setNodeFlags(kNodeQueued, true);
            node->addRef();
            nodes.push_back(node);
        }
    }
    // Requests before the delivery merge into one: the handler keeps one change per object and
    // message.
    if (!FObject::getUpdateHandler()) UpdateHandler::instance(true);
    if (IUpdateHandler* handler = FObject::getUpdateHandler()) handler->deferUpdates(this, 1);
    return true;
}

void MRootUpdater::forget(MDataNode* node) {
    if (!node) return;
    bool wasQueued = false;
    {
        FLockGuard guard(lock);
        node->setNodeFlags(kNodeQueued, false);
        auto found = std::find(nodes.begin(), nodes.end(), node);
        if (found != nodes.end()) {
            nodes.erase(found);
            wasQueued = true;
        }
    }
    // Released outside the lock: the last reference may run the node's destructor.
    if (wasQueued) node->release();
}

bool MRootUpdater::hasQueuedNodes() const {
    FLockGuard guard(lock);
    return !nodes.empty();
}

void MRootUpdater::deliverChanges() {
    if (!root) return;
    root->addRef();
    // Every node of the pass, each once with one reference: the queued ones first, then the
    // nodes their users lead to, in the order they were reached.
    std::vector<MDataNode*> pass;
    // Tracks whose content changed, each once, with a reference.
    std::vector<MTrackEvent*> refresh;
    MDataNode* rootNode = root->getDataNode();

    root->lockRead();
    {
        FLockGuard guard(lock);
        pass.swap(nodes);
        for (MDataNode* node : pass) node->setNodeFlags(kNodeQueued, false);
        climbing.insert(pass.begin(), pass.end());
        isClimbing = true;
    }
    auto joins = [&](MDataNode* node) {
        FLockGuard guard(lock);
        return climbing.insert(node).second;
    };
    // The bits each node of the pass has handed to the holders of its users so far. A node that
    // gains bits after its walk (a child queued after it hands them on) is walked again for them,
    // so that they climb on whatever the order of the queue; it is still delivered once.
    std::unordered_map<MDataNode*, uint32> walked;
    std::vector<MDataNode*> work(pass);
    constexpr uint32 kWalkedBits =
        kCarriedUpward | MDataNode::UpdateName | MDataNode::UpdateInstances | MDataNode::UpdateList;
    for (size_t i = 0; i < work.size(); ++i) {
        MDataNode* node = work[i];
        const uint32 all = node->getUpdateFlags();
        auto [entry, first] = walked.try_emplace(node, 0u);
        const uint32 bits = all & ~entry->second;
        entry->second |= all;
        if (!first && !bits) continue;
        for (CmLinkedListIterator it(&node->getUsers()); !it.isDone();) {
            auto* user = static_cast<MEvent*>(it.next());
            if (!user || user->getInstanceCount() == 0) continue;
            MTrackEvent* track = asTrackEvent(user);
            if (track && (bits & MDataNode::UpdateContent) && !contains(refresh, track)) {
                track->addRef();
                refresh.push_back(track);
            }
            // The tempo and signature tracks lie in no node: their changes reach the root's.
            const bool rootLevel = track && track->isRootLevel();
            MDataNode* holder = rootLevel ? rootNode : user->getParentNode();
            if (!holder) continue;
            // The holder joins before it is changed, so that its own notification is this pass's.
            if (joins(holder)) {
                holder->addRef();
                pass.push_back(holder);
                work.push_back(holder);
            }
            if (!rootLevel) {
                if (bits & (MDataNode::UpdateName | MDataNode::UpdateInstances))
                    holder->eventChanged(user, false);
                if ((bits & MDataNode::UpdateList) && node->hasNodeFlag(MDataNode::NodeTrackList))
                    holder->setDirty(MDataNode::UpdateList);
            }
            holder->setDirty(bits & kCarriedUpward);
            auto done = walked.find(holder);
            if (done != walked.end() && (holder->getUpdateFlags() & kWalkedBits & ~done->second))
                work.push_back(holder);
        }
    }
    // The root's node may carry flags of its own without being reached.
    if (rootNode && rootNode->getUpdateFlags() != 0 && joins(rootNode)) {
        rootNode->addRef();
        pass.push_back(rootNode);
    }
    {
        FLockGuard guard(lock);
        isClimbing = false;
        climbing.clear();
    }
    // Released before the nodes are told: their delivery takes the writer lock.
    root->unlockRead();

    for (MDataNode* node : pass) node->flushTrackUpdates();
    for (MTrackEvent* track : refresh) track->pushLoopRangeToTrack();
    UpdateHandler* handler = currentHandler();
    for (MDataNode* node : pass)
        if (handler) handler->triggerUpdates(static_cast<FObject*>(node), 1, true);
    // A node queued again meanwhile keeps its flags for the next pass.
    for (MDataNode* node : pass)
        if (!node->hasNodeFlag(kNodeQueued)) node->onChangeDelivered(1);

    for (MTrackEvent* track : refresh) track->release();
    for (MDataNode* node : pass) node->release();
    root->release();
}
