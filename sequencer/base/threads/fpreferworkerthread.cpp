/*
 * Runs queued tasks one at a time on a worker thread, in posting order unless an owner's job is
 * moved to the front. An accepted job holds its task and a reference on its owner until it has run
 * or is dropped. The lock guards the queue and the record of the running job; the paused and
 * stopping flags steer the loop, and the event makes a sleeping worker look at them again.
 */
#include "sequencer/base/threads/fpreferworkerthread.h"

#include "sequencer/base/objects/fobject.h"

#include <deque>
#include <new>

struct FPreferWorkerThread::Queue {
    struct Pending {
        IWorkerTask* task;
        uintptr_t value;
        FUnknown* owner;
    };

    std::deque<Pending> jobs;

    // Finds waiting jobs only: a running one has left the queue, so its owner may already post the
    // next.
    std::deque<Pending>::iterator findOwner(FUnknown* owner) {
        for (auto it = jobs.begin(); it != jobs.end(); ++it)
            if (it->owner == owner) return it;
        return jobs.end();
    }
};

FPreferWorkerThread::FPreferWorkerThread(const char8* name)
    : FThread(name ? name : "Prefer Worker Thread"), queue(new Queue) {}

FPreferWorkerThread::~FPreferWorkerThread() {
    {
        FLockGuard guard(lock);
        dropWaiting();
    }
    delete queue;
}

// The caller holds the lock. Each job leaves the queue before its task and owner are called.
void FPreferWorkerThread::dropWaiting() {
    while (!queue->jobs.empty()) {
        const Queue::Pending job = queue->jobs.front();
        queue->jobs.pop_front();
        job.task->cancel();
        job.task->destroy();
        if (job.owner) job.owner->release();
    }
}

// On false the task still belongs to the caller; on true the worker or `dropWaiting` destroys it.
bool FPreferWorkerThread::postFor(IWorkerTask* task, FUnknown* owner, uintptr_t value) {
    if (!task || stopping.load()) return false;
    {
        FLockGuard guard(lock);
        if (owner && queue->findOwner(owner) != queue->jobs.end()) return false;
        try {
            queue->jobs.push_back({task, value, owner});
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (owner) owner->addRef();
        if (startPending) {
            startPending = false;
            setPriority(0);
            start();
            if (getHandle() == 0) {
                // The lock has been held since the push, so the last entry is still this job; the
                // next post tries the start again.
                queue->jobs.pop_back();
                if (owner) owner->release();
                startPending = true;
                return false;
            }
        }
    }
    // While paused the job just waits in the queue, and `resume` gives the signal.
    if (!paused.load()) workEvent.signal();
    return true;
}

bool FPreferWorkerThread::post(IWorkerTask* task, uintptr_t value) {
    return postFor(task, nullptr, value);
}

// With A, B, C waiting, preferring C's owner gives C, A, B. Also true when that owner's job is
// already running.
bool FPreferWorkerThread::prefer(FUnknown* owner) {
    if (!owner) return false;
    FLockGuard guard(lock);
    if (currentOwner == owner) return true;
    auto it = queue->findOwner(owner);
    if (it == queue->jobs.end()) return false;
    const Queue::Pending job = *it;
    queue->jobs.erase(it);
    queue->jobs.push_front(job); // erase freed a slot: no allocation that could fail here
    return true;
}

// Cancels the running task but keeps the waiting jobs, unlike `cancelAll`.
void FPreferWorkerThread::pause() {
    {
        FLockGuard guard(lock);
        if (current) current->cancel();
    }
    paused.store(true);
}

void FPreferWorkerThread::resume() {
    if (!paused.load()) return;
    paused.store(false);
    workEvent.signal();
}

void FPreferWorkerThread::cancelAll() {
    paused.store(false);
    {
        FLockGuard guard(lock);
        if (current) current->cancel();
        dropWaiting();
    }
    workEvent.signal();
}

uint32 FPreferWorkerThread::run() {
    while (!stopping.load()) {
        if (paused.load()) {
            workEvent.wait();
            continue;
        }
        Queue::Pending job{nullptr, 0, nullptr};
        {
            FLockGuard guard(lock);
            if (!queue->jobs.empty()) {
                job = queue->jobs.front();
                queue->jobs.pop_front();
                // Recorded under the same lock as the removal, so a cancelling thread finds the
                // job either waiting or running.
                current = job.task;
                currentOwner = job.owner;
            }
        }
        if (job.task) {
            // Runs without the lock, so other threads can post and cancel meanwhile. It is retaken
            // before the task is destroyed, so that no cancel reaches a deleted task through
            // `current`.
            job.task->execute(job.value);
            FLockGuard guard(lock);
            job.task->destroy();
            if (job.owner) job.owner->release();
            current = nullptr;
            currentOwner = nullptr;
            continue;
        }
        if (stopping.load()) break;
        workEvent.wait();
    }
    if (end.bodyReturned(lock)) delete this;
    return 0;
}

void FPreferWorkerThread::stopAndDelete() {
    stopping.store(true);
    paused.store(false);
    {
        FLockGuard guard(lock);
        if (current) current->cancel();
        dropWaiting();
    }
    workEvent.signal();
    // When the wait gives up, the worker may still be using the object, so it is not deleted here;
    // the end of `run` can do that.
    if (isStarted() && !end.waitOrGiveUp(*this, lock, FWorkerThread::kStopTimeout)) return;
    delete this;
}
