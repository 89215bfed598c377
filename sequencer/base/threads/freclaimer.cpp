#include "sequencer/base/threads/freclaimer.h"

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A slot holds 0 when free, else the epoch its reader read when it entered.
constinit std::atomic<uint64> readerSlots[FReclaimer::kReaderSlots] = {};
// Starts at 1 so that no claimed slot ever holds 0.
constinit std::atomic<uint64> epoch{1};
// Retired and not yet released; read by getPendingCount without the writers' lock.
constinit std::atomic<int32> pendingReclaims{0};

// The calling thread's section depth and the slot its outermost section claimed.
thread_local int32 sectionDepth = 0;
thread_local int32 claimedSlot = 0;

struct Retired {
    void* object;
    FReclaimer::Release release;
    uint64 stamp;
};

// The writers' side. Made on first use and never destroyed: threads may retire and collect
// while static destruction runs.
struct RetiredList {
    std::mutex mutex;
    std::vector<Retired> entries;
};

RetiredList& retiredList() {
    static RetiredList* list = new RetiredList;
    return *list;
}

// The lowest epoch any claimed slot holds; UINT64_MAX when no reader is inside a section.
uint64 oldestReader() {
    uint64 oldest = UINT64_MAX;
    for (const std::atomic<uint64>& slot : readerSlots) {
        const uint64 value = slot.load(std::memory_order_seq_cst);
        if (value != 0 && value < oldest) oldest = value;
    }
    return oldest;
}

} // namespace

FReadSection::FReadSection() {
    if (sectionDepth++ > 0) return;
    // A reader that read the epoch before a retire and claims its slot after the writer
    // scanned the table loads the pointer after the writer unpublished it: it can only see
    // the new record. The seq_cst claim orders its pointer loads after the claim.
    const uint64 current = epoch.load(std::memory_order_seq_cst);
    int32 index = claimedSlot;
    for (;;) {
        uint64 expected = 0;
        if (readerSlots[index].compare_exchange_strong(expected, current, std::memory_order_seq_cst)) break;
        index = (index + 1) % FReclaimer::kReaderSlots;
        if (index == claimedSlot) std::this_thread::yield(); // every slot taken: a full round
    }
    claimedSlot = index;
}

FReadSection::~FReadSection() {
    if (--sectionDepth > 0) return;
    readerSlots[claimedSlot].store(0, std::memory_order_seq_cst);
}

bool FReclaimer::isReading() {
    return sectionDepth > 0;
}

void FReclaimer::retire(void* object, Release release) {
    if (!object || !release) return;
    {
        RetiredList& list = retiredList();
        std::lock_guard<std::mutex> guard(list.mutex);
        // Readers that entered at this epoch or before may hold the object; later ones cannot.
        const uint64 stamp = epoch.fetch_add(1, std::memory_order_seq_cst);
        list.entries.push_back({object, release, stamp});
        pendingReclaims.fetch_add(1, std::memory_order_relaxed);
    }
    collect();
}

int32 FReclaimer::collect() {
    std::vector<Retired> ready;
    {
        RetiredList& list = retiredList();
        std::lock_guard<std::mutex> guard(list.mutex);
        if (list.entries.empty()) return 0;
        const uint64 oldest = oldestReader();
        size_t kept = 0;
        for (Retired& entry : list.entries) {
            if (entry.stamp < oldest)
                ready.push_back(entry);
            else
                list.entries[kept++] = entry;
        }
        list.entries.resize(kept);
        pendingReclaims.fetch_sub(static_cast<int32>(ready.size()), std::memory_order_relaxed);
    }
    // Outside the lock: a release may retire further objects (an inner object's own records).
    for (const Retired& entry : ready) entry.release(entry.object);
    return static_cast<int32>(ready.size());
}

bool FReclaimer::synchronize() {
    if (isReading()) return false;
    const uint64 target = epoch.load(std::memory_order_seq_cst);
    for (;;) {
        collect();
        bool done = true;
        {
            RetiredList& list = retiredList();
            std::lock_guard<std::mutex> guard(list.mutex);
            for (const Retired& entry : list.entries)
                if (entry.stamp < target) done = false;
        }
        if (done) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

int32 FReclaimer::getPendingCount() {
    return pendingReclaims.load(std::memory_order_relaxed);
}
