/*
 * Runs queued jobs one at a time on a thread that is started by the first post. Posting adds a
 * record under the queue's lock and signals an event; the loop takes a record, marks it current,
 * executes it unlocked and settles its fate under the lock again. Aborting and stopping work on
 * the same records under that lock, so a job still executing is marked or put back, not freed. At
 * the end either the owner or the thread deletes the object.
 */
#include "sequencer/base/threads/fworkerthread.h"

#include <new>

namespace {

std::atomic<FWorkerThread*> defaultWorker{nullptr};

} // namespace

FWorkerThread::FWorkerThread(const char8* name, int32 level)
    : FThread(name ? name : "Worker Thread"), startLevel(level) {
    setPriority(level);
    FWorkerThread* none = nullptr;
    // Succeeds only while no default is set, so a later worker leaves the existing default in
    // place.
    defaultWorker.compare_exchange_strong(none, this);
}

FWorkerThread::~FWorkerThread() {
    FWorkerThread* self = this;
    defaultWorker.compare_exchange_strong(self, nullptr);
    while (Job* job = static_cast<Job*>(queue.takeFirst())) destroyJob(job);
}

FWorkerThread* FWorkerThread::getDefaultWorker() {
    return defaultWorker.load();
}

void FWorkerThread::setDefaultWorker(FWorkerThread* worker) {
    defaultWorker.store(worker);
}

void FWorkerThread::destroyJob(Job* job) {
    job->task->destroy();
    delete job;
}

bool FWorkerThread::enqueue(IWorkerTask* task, uintptr_t value, bool atFront) {
    if (!task || stopping.load()) return false;
    Job* job = new (std::nothrow) Job{task, value, false, false};
    if (!job) return false;
    {
        FLockGuard guard(queue.getLock());
        if (!(atFront ? queue.prepend(job) : queue.append(job))) {
            delete job;
            return false;
        }
        // A failed start sets this flag again and takes the record back out, so the caller still
        // owns its task and a later post tries again.
        if (startPending) {
            startPending = false;
            start();
            if (getHandle() == 0) {
                // No thread could be made: the job would wait forever.
                if (atFront)
                    queue.takeFirst();
                else
                    queue.takeLast();
                delete job;
                startPending = true;
                return false;
            }
            setPriority(startLevel);
        }
    }
    workEvent.signal();
    return true;
}

bool FWorkerThread::post(IWorkerTask* task, uintptr_t value) {
    return enqueue(task, value, false);
}

bool FWorkerThread::postFirst(IWorkerTask* task, uintptr_t value) {
    return enqueue(task, value, true);
}

void FWorkerThread::pause() {
    if (paused.load()) return;
    // Reset comes before the flag is raised. In the other order, a resume between the two steps
    // would have its signal wiped, and the worker could wait although it is no longer paused.
    resumeEvent.reset();
    paused.store(true);
}

void FWorkerThread::resume() {
    if (!paused.load()) return;
    paused.store(false);
    resumeEvent.signal();
}

void FWorkerThread::abortCurrent(bool discard) {
    FLockGuard guard(queue.getLock());
    if (!current) return;
    Job* job = current;
    job->task->cancel();
    // A job still inside execute is never freed under it: with discard the worker destroys it
    // when it returns, without it the record goes back to the front and runs again.
    if (discard) return;
    if (!queue.prepend(job)) job->dropped = true;
    current = nullptr;
}

void FWorkerThread::finishJob(Job* job) {
    FLockGuard guard(queue.getLock());
    job->running = false;
    // Still current means the job ran to its end or was aborted with discard. Otherwise
    // abortCurrent has let go of it, and the record waits in the queue for another run unless it
    // was marked dropped.
    if (current == job) {
        current = nullptr;
        destroyJob(job);
    } else if (job->dropped) {
        destroyJob(job);
    }
}

uint32 FWorkerThread::run() {
    while (!stopping.load()) {
        if (paused.load()) {
            resumeEvent.wait();
            continue;
        }
        Job* job = nullptr;
        {
            FLockGuard guard(queue.getLock());
            job = static_cast<Job*>(queue.takeFirst());
            if (job) {
                current = job;
                job->running = true;
            }
        }
        if (job) {
            job->task->execute(job->value);
            finishJob(job);
            continue;
        }
        if (stopping.load()) break;
        workEvent.wait();
    }
    // The owner gave the worker up while a job ran: nobody else will delete it. Nothing of
    // the object is touched after this.
    if (end.bodyReturned(queue.getLock())) delete this;
    return 0;
}

void FWorkerThread::stopAndDelete() {
    FWorkerThread* self = this;
    defaultWorker.compare_exchange_strong(self, nullptr);
    // Set before the signals below, so that a worker woken from either wait finds it and leaves
    // the loop.
    stopping.store(true);
    paused.store(false);
    {
        FLockGuard guard(queue.getLock());
        if (current) current->task->cancel();
        while (Job* job = static_cast<Job*>(queue.takeFirst())) {
            job->task->cancel();
            // A record put back by abortCurrent may still be running.
            if (job->running)
                job->dropped = true;
            else
                destroyJob(job);
        }
    }
    workEvent.signal();
    resumeEvent.signal();
    if (!end.waitOrGiveUp(*this, queue.getLock(), kStopTimeout)) return;
    delete this;
}

bool FWorkerEnd::bodyReturned(FLock& lock) {
    FLockGuard guard(lock);
    bodyDone = true;
    return orphaned;
}

bool FWorkerEnd::waitOrGiveUp(FThread& thread, FLock& lock, int32 timeout) {
    if (thread.waitDone(timeout)) return true;
    FLockGuard guard(lock);
    // The body may return between the time-out and this lock: bodyDone is then set, orphaned stays
    // false and the owner deletes. If the owner gets the lock first, bodyReturned later reads
    // orphaned as true and the thread deletes.
    if (bodyDone) return true;
    thread.terminate();
    orphaned = true;
    return false;
}
