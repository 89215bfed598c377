#include "sequencer/model/project/mrootupdater.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/model/edit/mdatanode.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"

#include <algorithm>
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

} // namespace

MRootUpdater::MRootUpdater(MRoot* root) : root(root) {}

MRootUpdater::~MRootUpdater() {
    if (UpdateHandler* handler = UpdateHandler::instance(false)) handler->cancelDeferedChanges(this);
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
        if (!node->hasNodeFlag(kNodeQueued)) {
            node->setNodeFlags(kNodeQueued, true);
            node->addRef();
            nodes.push_back(node);
        }
    }
    // Requests before the delivery merge into one: the handler keeps one change per object and
    // message.
    if (UpdateHandler* handler = UpdateHandler::instance(true)) handler->deferUpdates(this, 1);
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
    // Every node of the pass, each with one reference: the queued ones first, then the nodes
    // their users lead to, in the order they were reached. The list is also the work list.
    std::vector<MDataNode*> pass;
    std::unordered_set<MDataNode*> inPass;
    // Tracks whose content changed, each once, with a reference.
    std::vector<MTrackEvent*> refresh;
    MDataNode* rootNode = root->getDataNode();

    root->lockRead();
    {
        FLockGuard guard(lock);
        pass.swap(nodes);
        for (MDataNode* node : pass) node->setNodeFlags(kNodeQueued, false);
    }
    inPass.insert(pass.begin(), pass.end());
    for (size_t i = 0; i < pass.size(); ++i) {
        MDataNode* node = pass[i];
        const uint32 bits = node->getUpdateFlags();
        for (CmLinkedListIterator it(&node->getUsers()); !it.isDone();) {
            auto* user = static_cast<MEvent*>(it.next());
            if (!user || user->getInstanceCount() == 0) continue;
            MTrackEvent* track = asTrackEvent(user);
            if (track && (bits & MDataNode::UpdateContent) && !contains(refresh, track)) {
                track->addRef();
                refresh.push_back(track);
            }
            MDataNode* holder = nullptr;
            if (track && track->isRootLevel()) {
                // The tempo and signature tracks lie in no node: their changes reach the root's.
                holder = rootNode;
                if (!holder) continue;
            } else {
                holder = user->getParentNode();
                if (!holder) continue;
                if (bits & (MDataNode::UpdateName | MDataNode::UpdateInstances))
                    holder->eventChanged(user, false);
                if ((bits & MDataNode::UpdateList) && node->hasNodeFlag(MDataNode::NodeTrackList))
                    holder->setDirty(MDataNode::UpdateList);
            }
            holder->setDirty(bits & kCarriedUpward);
            if (inPass.insert(holder).second) {
                holder->addRef();
                pass.push_back(holder);
            }
        }
    }
    // The root's node may carry flags of its own without being reached.
    if (rootNode && rootNode->getUpdateFlags() != 0 && inPass.insert(rootNode).second) {
        rootNode->addRef();
        pass.push_back(rootNode);
    }
    // Released before the nodes are told: their delivery takes the writer lock.
    root->unlockRead();

    for (MDataNode* node : pass) node->flushTrackUpdates();
    for (MTrackEvent* track : refresh) track->pushLoopRangeToTrack();
    UpdateHandler* handler = UpdateHandler::instance(false);
    for (MDataNode* node : pass)
        if (handler) handler->triggerUpdates(static_cast<FObject*>(node), 1, true);
    // A node queued again meanwhile keeps its flags for the next pass.
    for (MDataNode* node : pass)
        if (!node->hasNodeFlag(kNodeQueued)) node->onChangeDelivered(1);

    for (MTrackEvent* track : refresh) track->release();
    for (MDataNode* node : pass) node->release();
    root->release();
}
