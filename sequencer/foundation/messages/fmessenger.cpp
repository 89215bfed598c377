#include "sequencer/foundation/messages/fmessenger.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/threads/messagedispatch.h"
#include "sequencer/foundation/messages/fmessage.h"

#include <algorithm>
#include <new>
#include <thread>

namespace {

std::atomic<FMessenger*> currentMessenger{nullptr};
std::atomic<IPeerMessageForwarder*> peerForwarder{nullptr};
// Forwards under way, so that replacing the forwarder can wait until none still uses the old
// one; and how many of them run on this thread (a forwarder may replace itself from inside).
std::atomic<int32> forwardsRunning{0};
thread_local int32 forwardsOnThisThread = 0;

// The entries that the outermost dispatch cycle of this thread releases once it gave its ready
// lock back; null while no cycle runs here. A cycle a delivery runs (a modal loop's) and a cancel
// a delivery makes hand their entries to it, since the outer cycle still holds its lock.
thread_local std::vector<CmObject*>* outermostCycleReleases = nullptr;

void dispatchCurrent() {
    if (FMessenger* messenger = currentMessenger.load(std::memory_order_acquire))
        messenger->dispatchMessages();
}

// Once static data goes, nothing publishes the messenger again.
bool globalMessengerGone = false;

// The one messenger of the process: made while static data is initialised, before any
// start-up procedure runs, and reachable through the idle step's dispatch seam from then on.
struct GlobalMessenger {
    GlobalMessenger() {
        currentMessenger.store(&messenger, std::memory_order_release);
        setPostedMessageDispatcher(&dispatchCurrent);
    }
    ~GlobalMessenger() {
        FMessenger::clearInstance();
        globalMessengerGone = true;
    }

    FMessenger messenger;
};

GlobalMessenger globalMessenger;

FUnknown* messengerService() {
    FMessenger* messenger = FMessenger::instance();
    void* service = nullptr;
    if (!messenger || messenger->queryInterface(IMessengerService::iid, &service) != kResultOk)
        return nullptr;
    return static_cast<IMessengerService*>(service);
}

MetaClass messengerById(nullptr, &messengerService, &IMessengerService::iid, &CmObject::metaClass);

FPostedMessage* entryOf(CmObject* object) {
    return static_cast<FPostedMessage*>(object);
}

bool matches(FPostedMessage* entry, FUnknown* receiver, const char8* id) {
    if (receiver && entry->getReceiver() != receiver) return false;
    return !id || entry->getMessage()->isMessage(id);
}

bool queueHolds(const CmQueue& queue, FUnknown* receiver, const char8* id) {
    for (const CmLink* link = queue.getHead(); link; link = link->next)
        if (matches(entryOf(link->object), receiver, id)) return true;
    return false;
}

} // namespace

FPostedMessage::FPostedMessage(FMessage* message, FUnknown* receiver, int32 delay)
    : delay(delay), message(message), receiver(receiver) {
    if (receiver) receiver->addRef();
}

FPostedMessage::~FPostedMessage() {
    if (message) message->release();
    if (receiver) receiver->release();
}

CmObject* FPostedMessage::clone() const {
    if (message) message->addRef();
    auto* copy = new (std::nothrow) FPostedMessage(message, receiver, delay);
    if (!copy && message) message->release();
    return copy;
}

int32 FPostedMessage::deliver() {
    if (!receiver || !message) return -1;
    void* part = nullptr;
    if (receiver->queryInterface(IMessageReceiver::iid, &part) == kResultOk && part) {
        auto* component = static_cast<IMessageReceiver*>(part);
        int32 result = component->notify(message->getMessageData());
        component->release();
        return result;
    }
    if (CmObject* object = castToCmObject(receiver)) return object->handleMessage(message);
    return -1;
}

FMessenger::FMessenger() : service(this) {}

FMessenger::~FMessenger() {
    dropQueued();
    FLockGuard guard(receiversLock);
    delete groups;
    groups = nullptr;
}

FMessenger* FMessenger::instance() {
    return currentMessenger.load(std::memory_order_acquire);
}

void FMessenger::clearInstance() {
    setPostedMessageDispatcher(nullptr);
    FMessenger* messenger = currentMessenger.exchange(nullptr, std::memory_order_acq_rel);
    if (messenger) messenger->dropQueued();
}

void FMessenger::publish() {
    FMessenger* none = nullptr;
    if (!globalMessengerGone &&
        currentMessenger.compare_exchange_strong(none, &globalMessenger.messenger, std::memory_order_acq_rel))
        setPostedMessageDispatcher(&dispatchCurrent);
}

void FMessenger::dropQueued() {
    std::vector<CmObject*> undelivered;
    {
        FLockGuard readyGuard(readyLock);
        FLockGuard postedGuard(postedLock);
        while (CmObject* entry = posted.get()) undelivered.push_back(entry);
        while (CmObject* entry = ready.get()) undelivered.push_back(entry);
        postedCount.store(0);
    }
    releaseEntries(undelivered);
}

void FMessenger::connectToIdle() {
    if (instance()) setPostedMessageDispatcher(&dispatchCurrent);
}

void FMessenger::setPeerForwarder(IPeerMessageForwarder* forwarder) {
    // Sequentially consistent with the count in forwardToPeers: a forward that read the old
    // forwarder is counted before it read it, so once the count drops to what this thread runs
    // itself, nobody uses the old forwarder any more and its owner may go.
    peerForwarder.store(forwarder);
    while (forwardsRunning.load() > forwardsOnThisThread) std::this_thread::yield();
}

tresult FMessenger::queryInterface(const TUID& iid, void** obj) {
    if (iid == IMessengerService::iid) {
        *obj = static_cast<IMessengerService*>(&service);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

void FMessenger::releaseEntries(std::vector<CmObject*>& entries) {
    if (std::vector<CmObject*>* outer = outermostCycleReleases; outer && outer != &entries) {
        outer->insert(outer->end(), entries.begin(), entries.end());
        entries.clear();
        return;
    }
    for (CmObject* entry : entries) entry->release();
    entries.clear();
}

void FMessenger::forwardToPeers(const char8* name, FMessage* message) {
    forwardsRunning.fetch_add(1);
    forwardsOnThisThread++;
    if (IPeerMessageForwarder* forwarder = peerForwarder.load()) {
        SharedPtr<FMessage> keep(message);
        forwarder->forwardMessage(name, message);
    }
    forwardsOnThisThread--;
    forwardsRunning.fetch_sub(1);
}

void FMessenger::postMessage(FUnknown* receiver, FMessage* message, bool unique, int32 delay) {
    if (!message) return;
    bool queued = false;
    if (receiver) {
        FLockGuard guard(postedLock);
        if (!unique || !queueHolds(posted, receiver, message->getID())) {
            auto* entry = new (std::nothrow) FPostedMessage(message, receiver, delay);
            if (entry && posted.put(entry)) {
                queued = true;
                postedCount.store(posted.count(), std::memory_order_release);
            } else if (entry) {
                // The entry owns the message now; dropping it releases both.
                message->addRef();
                entry->release();
            }
        }
    }
    if (!queued) message->release();
}

bool FMessenger::removeMatching(CmQueue& queue, FUnknown* receiver, FMessage* filter,
                                std::vector<CmObject*>& out) {
    size_t before = out.size();
    const char8* id = filter ? filter->getID() : nullptr;
    for (const CmLink* link = queue.getHead(); link; link = link->next) {
        FPostedMessage* entry = entryOf(link->object);
        if (entry->getReceiver() == receiver && matches(entry, nullptr, id)) out.push_back(entry);
    }
    for (size_t i = before; i < out.size(); ++i) queue.removeObject(out[i]);
    return out.size() > before;
}

void FMessenger::cancelMessages(FUnknown* receiver, FMessage* filter) {
    std::vector<CmObject*> removed;
    {
        FLockGuard readyGuard(readyLock);
        FLockGuard postedGuard(postedLock);
        removeMatching(posted, receiver, filter, removed);
        postedCount.store(posted.count(), std::memory_order_release);
        removeMatching(ready, receiver, filter, removed);
    }
    releaseEntries(removed);
}

bool FMessenger::isMessagePending(FUnknown* receiver, const char8* id) {
    if (!receiver && !id) return postedCount.load(std::memory_order_acquire) > 0;
    FLockGuard readyGuard(readyLock);
    FLockGuard postedGuard(postedLock);
    return queueHolds(posted, receiver, id) || queueHolds(ready, receiver, id);
}

int32 FMessenger::countPosted() {
    return postedCount.load(std::memory_order_acquire);
}

void FMessenger::dispatchMessages() {
    if (suspended.load(std::memory_order_acquire) || postedCount.load(std::memory_order_acquire) == 0) return;
    std::vector<CmObject*> done;
    const bool outermost = outermostCycleReleases == nullptr;
    if (outermost) outermostCycleReleases = &done;
    {
        FLockGuard readyGuard(readyLock);
        {
            FLockGuard postedGuard(postedLock);
            CmQueue carried;
            while (CmObject* object = posted.get()) {
                FPostedMessage* entry = entryOf(object);
                if (entry->delay < 1) {
                    ready.put(entry);
                } else {
                    --entry->delay;
                    carried.put(entry);
                }
            }
            while (CmObject* entry = carried.get()) posted.put(entry);
            postedCount.store(posted.count(), std::memory_order_release);
        }
        // Taken out of the queue before the call, so that a receiver that cancels or releases
        // itself never meets the entry being delivered. A delivered entry may hold the last
        // reference to its receiver or message, whose destructor may take a lock that another
        // thread holds while it cancels messages: the entries are released after the cycle gave
        // the ready lock back. A cycle that a delivery runs (a modal loop's) still leaves the
        // lock to the cycle around it, so its entries wait for the outermost cycle's end; a
        // modal loop keeps what it delivered alive until it returns.
        while (CmObject* object = ready.get()) {
            entryOf(object)->deliver();
            done.push_back(object);
        }
    }
    // An inner cycle's entries go to the outermost cycle's list; the outermost releases its own.
    if (outermost) outermostCycleReleases = nullptr;
    releaseEntries(done);
}

bool FMessenger::setSuspended(bool state) {
    return suspended.exchange(state);
}

bool FMessenger::registerReceiver(const char8* name, CmObject* receiver) {
    if (!name || !receiver) return false;
    FLockGuard guard(receiversLock);
    return receivers.emplace(name, receiver).second;
}

bool FMessenger::unregisterReceiver(const char8* name) {
    if (!name) return false;
    FLockGuard guard(receiversLock);
    auto found = receivers.find(name);
    if (found == receivers.end()) return false;
    CmObject* receiver = found->second;
    receivers.erase(found);
    cancelMessages(receiver);
    return true;
}

int32 FMessenger::sendToNamed(const char8* name, FMessage* message, bool alsoToPeers) {
    if (!name || !message) return 0;
    FLockGuard guard(receiversLock);
    auto found = receivers.find(name);
    if (found == receivers.end()) return 0;
    if (alsoToPeers) forwardToPeers(name, message);
    return found->second->handleMessage(message);
}

void FMessenger::postToNamed(const char8* name, FMessage* message, bool alsoToPeers) {
    if (!message) return;
    CmObject* receiver = nullptr;
    {
        FLockGuard guard(receiversLock);
        auto found = name ? receivers.find(name) : receivers.end();
        if (found != receivers.end()) {
            receiver = found->second;
            if (alsoToPeers) forwardToPeers(name, message);
            postMessage(receiver, message);
        }
    }
    if (!receiver) message->release();
}

int32 FMessenger::createGroup() {
    FLockGuard guard(receiversLock);
    if (!groups) groups = new (std::nothrow) std::vector<std::vector<CmObject*>>;
    if (!groups) return 0;
    groups->emplace_back();
    return int32(groups->size());
}

bool FMessenger::deleteGroup(int32 group) {
    FLockGuard guard(receiversLock);
    if (!groups || group < 1 || group > int32(groups->size())) return false;
    groups->erase(groups->begin() + (group - 1));
    return true;
}

bool FMessenger::addToGroup(int32 group, CmObject* receiver) {
    FLockGuard guard(receiversLock);
    if (!groups || !receiver || group < 1 || group > int32(groups->size())) return false;
    (*groups)[size_t(group - 1)].push_back(receiver);
    return true;
}

bool FMessenger::removeFromGroup(int32 group, CmObject* receiver) {
    FLockGuard guard(receiversLock);
    if (!groups || group < 1 || group > int32(groups->size())) return false;
    auto& members = (*groups)[size_t(group - 1)];
    auto found = std::find(members.begin(), members.end(), receiver);
    if (found == members.end()) return false;
    members.erase(found);
    return true;
}

bool FMessenger::sendToGroup(int32 group, FMessage* message) {
    FLockGuard guard(receiversLock);
    if (!groups) return false;
    if (!message || group < 1 || group > int32(groups->size())) return true;
    // A copy of the member list: a receiver may leave the group while it handles the message.
    std::vector<CmObject*> members = (*groups)[size_t(group - 1)];
    for (CmObject* member : members) member->handleMessage(message);
    return true;
}

void FMessenger::postToGroup(int32 group, FMessage* message) {
    if (!message) return;
    {
        FLockGuard guard(receiversLock);
        if (groups && group >= 1 && group <= int32(groups->size())) {
            for (CmObject* member : (*groups)[size_t(group - 1)]) {
                auto* copy = static_cast<FMessage*>(message->clone());
                if (copy) postMessage(member, copy);
            }
        }
    }
    message->release();
}

void FMessenger::MessengerService::post(FUnknown* receiver, IMessageData* message) {
    FMessage* object = FMessage::fromUnknown(message);
    if (object) owner->postMessage(receiver, object);
}

void FMessenger::MessengerService::cancel(FUnknown* receiver, IMessageData* filter) {
    owner->cancelMessages(receiver, filter ? FMessage::fromUnknown(filter) : nullptr);
}

bool FMessenger::MessengerService::isPending(FUnknown* receiver) {
    return owner->isMessagePending(receiver, nullptr);
}
