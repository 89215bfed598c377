#include "sequencer/foundation/containers/concurrencyiteratorthread.h"

#include "sequencer/base/containers/tarray.h"
#include "sequencer/foundation/containers/cmcontainer.h"

#include <memory>

namespace {

// Offers up to remaining entries from index start on; a refusal sets the stop flag. A negative
// remaining walks to the end.
void walkSlice(const CmContainer& container, CmObjectFilter& filter, std::atomic<bool>& stop, int32 start,
               int32 remaining) {
    std::unique_ptr<CmIterator> iterator(container.newIterator());
    if (!iterator) return;
    if (start > 0) iterator->advance(start);
    while (remaining != 0 && !stop.load(std::memory_order_relaxed) && !iterator->isDone()) {
        CmObject* entry = iterator->next();
        if (!filter.accept(entry)) {
            stop.store(true, std::memory_order_relaxed);
            return;
        }
        if (remaining > 0) --remaining;
    }
}

} // namespace

ConcurrencyIteratorThread::ConcurrencyIteratorThread(const CmContainer* container, CmObjectFilter* filter,
                                                     std::atomic<bool>* stop, int32 start, int32 remaining)
    : FThread("ConcurrencyIteratorThread"), container(container), filter(filter), stop(stop),
      firstIndex(start), remaining(remaining) {}

ConcurrencyIteratorThread::~ConcurrencyIteratorThread() = default;

uint32 ConcurrencyIteratorThread::run() {
    walkSlice(*container, *filter, *stop, firstIndex, remaining);
    return 0;
}

bool forEachConcurrently(const CmContainer& container, CmObjectFilter& filter, int32 threadCount,
                         int32 minimumPerThread) {
    int32 n = threadCount;
    if (n < 1) {
        n = getProcessorInfo().usable;
        if (n < 1) n = 1;
    }
    const int32 total = container.count();
    int32 per = total / n;
    while (per < minimumPerThread && n > 1) {
        --n;
        per = total / n;
    }
    std::atomic<bool> stop{false};
    if (n == 1 || per < minimumPerThread) {
        walkSlice(container, filter, stop, 0, -1);
        return !stop.load();
    }

    TArray<ConcurrencyIteratorThread*> threads(0, 10);
    for (int32 i = 1; i <= n - 1 && !stop.load(std::memory_order_relaxed); ++i) {
        auto* thread =
            new (std::nothrow) ConcurrencyIteratorThread(&container, &filter, &stop, (i - 1) * per, per);
        if (!thread || !threads.add(thread)) {
            delete thread;
            // No thread for this slice: the calling thread walks it, so no entry is skipped.
            walkSlice(container, filter, stop, (i - 1) * per, per);
            continue;
        }
        thread->start();
        if (thread->getHandle() == 0) thread->run();
    }
    if (!stop.load(std::memory_order_relaxed)) walkSlice(container, filter, stop, (n - 1) * per, -1);
    for (int32 i = 0; i < threads.getCount(); ++i) {
        ConcurrencyIteratorThread* thread = threads.at(i);
        thread->waitDone(-1);
        delete thread;
    }
    return !stop.load();
}

bool CmContainer::forEachConcurrently(CmObjectFilter& filter, int32 threadCount,
                                      int32 minimumPerThread) const {
    return ::forEachConcurrently(*this, filter, threadCount, minimumPerThread);
}
