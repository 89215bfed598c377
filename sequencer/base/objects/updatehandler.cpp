#include "sequencer/base/objects/updatehandler.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace Update {

struct Dependency {
    FUnknown* object;
    IDependent* dependent;
};

struct DeferedChange {
    FUnknown* object;
    int32 message;

    bool operator==(const DeferedChange&) const = default;
};

// One immediate delivery in progress. Its snapshot belongs to the delivering call; other
// threads null the entries of dependents they remove, so every entry is read and written
// under the handler's lock.
struct UpdateData {
    static constexpr int32 kInlineEntries = 32;

    FUnknown* object = nullptr;
    IDependent** entries = inlineEntries;
    int32 count = 0;
    IDependent* inlineEntries[kInlineEntries];
    std::unique_ptr<IDependent*[]> heapEntries;
};

} // namespace Update

namespace {

constexpr int32 kBucketCount = 256;

uint64 addressOf(const FUnknown* object) {
    return reinterpret_cast<uint64>(object);
}

// Bits 12 to 19 of the address: neighbouring objects of one allocation spread over the buckets.
int32 bucketOf(const FUnknown* object) {
    return static_cast<int32>((addressOf(object) >> 12) & 0xFF);
}

// The object's identity: its FUnknown, so one object reached through different interface
// pointers is one key. Null when the object does not answer.
FUnknown* objectIdentityOf(FUnknown* object) {
    if (!object) return nullptr;
    void* unknown = nullptr;
    if (object->queryInterface(FUnknown::iid, &unknown) != kResultOk || !unknown) return nullptr;
    auto* identity = static_cast<FUnknown*>(unknown);
    identity->release();
    return identity;
}

void callChangeDelivered(FUnknown* identity, int32 message) {
    void* object = nullptr;
    if (identity->queryInterface(FObject::iid, &object) != kResultOk || !object) return;
    auto* target = static_cast<FObject*>(object);
    target->release();
    target->onChangeDelivered(message);
}

UpdateHandler* theInstance = nullptr;
std::mutex updateHandlerMutex;

} // namespace

struct UpdateHandler::Change : Update::DeferedChange {};

namespace {

struct ChangeHash {
    size_t operator()(const Update::DeferedChange& change) const {
        return std::hash<uint64>()(addressOf(change.object) ^ (uint64(uint32(change.message)) << 48));
    }
};

} // namespace

struct UpdateHandler::Tables {
    std::vector<Update::Dependency> buckets[kBucketCount];
    std::deque<Update::DeferedChange> queue;
    std::vector<Update::UpdateData*> inProgress;

    using Bucket = std::vector<Update::Dependency>;

    // The first registration of the object in its bucket, or the bucket's end.
    static Bucket::iterator firstOf(Bucket& bucket, FUnknown* identity) {
        const uint64 key = addressOf(identity);
        auto it = std::lower_bound(
            bucket.begin(), bucket.end(), key,
            [](const Update::Dependency& entry, uint64 wanted) { return addressOf(entry.object) < wanted; });
        return it != bucket.end() && it->object == identity ? it : bucket.end();
    }

    bool hasRegistration(FUnknown* identity) {
        Bucket& bucket = buckets[bucketOf(identity)];
        return firstOf(bucket, identity) != bucket.end();
    }
};

UpdateHandler::UpdateHandler() : tables(new Tables) {
    if (!FObject::getUpdateHandler()) FObject::setUpdateHandler(this);
}

UpdateHandler::~UpdateHandler() {
    if (FObject::getUpdateHandler() == static_cast<IUpdateHandler*>(this)) FObject::setUpdateHandler(nullptr);
    delete tables;
}

tresult UpdateHandler::queryInterface(const TUID& id, void** obj) {
    if (id == IUpdateHandler::iid) {
        addRef();
        *obj = static_cast<IUpdateHandler*>(this);
        return kResultOk;
    }
    if (id == IUpdateManager::iid) {
        addRef();
        *obj = static_cast<IUpdateManager*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(id, obj);
}

UpdateHandler* UpdateHandler::instance(bool create) {
    std::lock_guard<std::mutex> guard(updateHandlerMutex);
    if (!theInstance && create && !singletonsDestroyed()) {
        theInstance = new UpdateHandler;
        // The registry releases the handler at exit and clears this pointer.
        addSingleton(reinterpret_cast<FObject**>(&theInstance));
    }
    return theInstance;
}

tresult UpdateHandler::addDependent(FUnknown* object, IDependent* dependent) {
    FUnknown* identity = objectIdentityOf(object);
    if (!identity || !dependent) return kResultFalse;
    FLockGuard guard(lock);
    Tables::Bucket& bucket = tables->buckets[bucketOf(identity)];
    // After every entry of a lower or equal address: registrations of one object keep their order.
    auto position = std::upper_bound(
        bucket.begin(), bucket.end(), addressOf(identity),
        [](uint64 key, const Update::Dependency& entry) { return key < addressOf(entry.object); });
    bucket.insert(position, Update::Dependency{identity, dependent});
    return kResultOk;
}

tresult UpdateHandler::removeDependent(FUnknown* object, IDependent* dependent) {
    FUnknown* identity = objectIdentityOf(object);
    if (!identity && !dependent) return kResultFalse;
    FLockGuard guard(lock);

    // A delivery that is running must not call a dependent that was removed meanwhile.
    for (Update::UpdateData* delivery : tables->inProgress) {
        if (identity && delivery->object != identity) continue;
        for (int32 i = 0; i < delivery->count; ++i) {
            if (!dependent || delivery->entries[i] == dependent) delivery->entries[i] = nullptr;
        }
    }

    auto matches = [&](const Update::Dependency& entry) {
        return (!identity || entry.object == identity) && (!dependent || entry.dependent == dependent);
    };
    if (identity) {
        Tables::Bucket& bucket = tables->buckets[bucketOf(identity)];
        auto first = Tables::firstOf(bucket, identity);
        auto last = std::find_if(first, bucket.end(),
                                 [&](const Update::Dependency& entry) { return entry.object != identity; });
        auto kept = std::remove_if(first, last, matches);
        const bool noneLeft = kept == first;
        bucket.erase(kept, last);
        if (noneLeft) removeQueued(identity);
    } else {
        for (Tables::Bucket& bucket : tables->buckets)
            bucket.erase(std::remove_if(bucket.begin(), bucket.end(), matches), bucket.end());
    }
    return kResultOk;
}

tresult UpdateHandler::triggerUpdates(FUnknown* object, int32 message) {
    return triggerUpdates(object, message, false);
}

tresult UpdateHandler::triggerUpdates(FUnknown* object, int32 message, bool suppressDelivered) {
    FUnknown* identity = objectIdentityOf(object);
    if (!identity) return kResultFalse;

    Update::UpdateData delivery;
    delivery.object = identity;
    {
        FLockGuard guard(lock);
        Tables::Bucket& bucket = tables->buckets[bucketOf(identity)];
        auto first = Tables::firstOf(bucket, identity);
        auto last = std::find_if(first, bucket.end(),
                                 [&](const Update::Dependency& entry) { return entry.object != identity; });
        delivery.count = static_cast<int32>(last - first);
        if (delivery.count > Update::UpdateData::kInlineEntries) {
            // Every dependent hears the change, however many there are.
            delivery.heapEntries.reset(new IDependent*[delivery.count]);
            delivery.entries = delivery.heapEntries.get();
        }
        for (int32 i = 0; i < delivery.count; ++i) delivery.entries[i] = first[i].dependent;
        if (delivery.count > 0) tables->inProgress.push_back(&delivery);
    }

    for (int32 i = 0; i < delivery.count; ++i) {
        // Read under the lock: a removal that returned on another thread is always seen.
        IDependent* dependent;
        {
            FLockGuard guard(lock);
            dependent = delivery.entries[i];
        }
        if (dependent) dependent->update(identity, message);
    }

    if (delivery.count > 0) {
        FLockGuard guard(lock);
        auto& list = tables->inProgress;
        list.erase(std::find(list.begin(), list.end(), &delivery));
    }

    if (!suppressDelivered && message != kDestroyed) callChangeDelivered(identity, message);
    return delivery.count > 0 ? kResultOk : kResultFalse;
}

tresult UpdateHandler::deferUpdates(FUnknown* object, int32 message) {
    FUnknown* identity = objectIdentityOf(object);
    if (!identity) return kResultFalse;
    bool watched;
    {
        FLockGuard guard(lock);
        watched = tables->hasRegistration(identity);
        if (watched) {
            const Update::DeferedChange change{identity, message};
            auto& queue = tables->queue;
            if (std::find(queue.begin(), queue.end(), change) == queue.end()) queue.push_back(change);
        }
    }
    // Nobody watches: the change is delivered at once, outside the lock, so that the object
    // may notify again from its callback without deadlocking another thread.
    if (!watched && message != kDestroyed) callChangeDelivered(identity, message);
    return kResultOk;
}

tresult UpdateHandler::cancelDeferedChanges(FUnknown* object) {
    FUnknown* identity = objectIdentityOf(object);
    if (!identity) return kResultFalse;
    FLockGuard guard(lock);
    removeQueued(identity);
    return kResultOk;
}

void UpdateHandler::removeQueued(FUnknown* identity) {
    auto& queue = tables->queue;
    queue.erase(
        std::remove_if(queue.begin(), queue.end(),
                       [&](const Update::DeferedChange& change) { return change.object == identity; }),
        queue.end());
}

bool UpdateHandler::isBeingDelivered(FUnknown* identity) const {
    for (const Update::UpdateData* delivery : tables->inProgress)
        if (delivery->object == identity) return true;
    return false;
}

void UpdateHandler::requeue(const Change* changes, int32 count) {
    if (count == 0) return;
    FLockGuard guard(lock);
    auto& queue = tables->queue;
    for (int32 i = 0; i < count; ++i) {
        // The same change may have been deferred again meanwhile: it still merges.
        if (std::find(queue.begin(), queue.end(), changes[i]) == queue.end()) queue.push_back(changes[i]);
    }
}

tresult UpdateHandler::deliverDeferedChanges(FUnknown* object) {
    FUnknown* identity = nullptr;
    if (object) {
        identity = objectIdentityOf(object);
        // An object without identity can have nothing queued.
        if (!identity) return kResultOk;
    }

    // Changes of objects whose immediate delivery is running wait for a later call, so
    // notifications of one object never nest through the queue.
    std::vector<Change> postponed;
    // How often each change was delivered by this call: a dependent that defers the change it
    // is hearing again on every delivery must not keep the call running forever.
    std::unordered_map<Change, int32, ChangeHash> delivered;

    while (true) {
        Change change;
        bool busy;
        {
            FLockGuard guard(lock);
            auto& queue = tables->queue;
            auto next = queue.begin();
            if (identity)
                next = std::find_if(queue.begin(), queue.end(), [&](const Update::DeferedChange& queued) {
                    return queued.object == identity;
                });
            if (next == queue.end()) break;
            change = Change{*next};
            queue.erase(next);
            busy = isBeingDelivered(change.object);
        }
        if (!busy) busy = ++delivered[change] > kMaxRedeliveries;
        if (busy)
            postponed.push_back(change);
        else
            triggerUpdates(change.object, change.message);
    }
    requeue(postponed.data(), static_cast<int32>(postponed.size()));
    return kResultOk;
}
