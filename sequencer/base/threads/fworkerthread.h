// Worker threads: small jobs run one after another, away from the main thread, in the order
// they were posted. The application makes the default worker ("Worker Thread") at start-up and
// stops it at shutdown; other owners make their own.
//
// The owner creates a worker and ends it with `stopAndDelete`, never with delete while its
// thread runs. A job that ignores its cancel and outlives the stop time-out is never freed
// under it and no thread is killed: the worker is left to finish that job on its own thread,
// which then destroys the job and deletes the worker. Any thread may post, pause and resume;
// jobs run on the worker's thread with no lock held, so they may post further jobs.
#pragma once

#include "sequencer/base/threads/flockedlist.h"
#include "sequencer/base/threads/fsyncevent.h"
#include "sequencer/base/threads/fthread.h"

#include <atomic>
#include <cstdint>

// A job. The worker calls `destroy` exactly once: after `execute` returns, or when it drops
// the job unexecuted.
class IWorkerTask {
public:
    virtual void execute(uintptr_t value) = 0;
    virtual void destroy() = 0;
    // Asks the job to stop early; called on another thread while `execute` may run, so jobs
    // only set a flag that their work loop tests.
    virtual void cancel() = 0;

protected:
    ~IWorkerTask() = default;
};

class IWorkerThread {
public:
    // False when the job could not be queued (no memory); the caller keeps its task.
    virtual bool post(IWorkerTask* task, uintptr_t value) = 0;
    virtual void stopAndDelete() = 0;
    // The running job finishes; the next one waits for `resume`.
    virtual void pause() = 0;
    virtual void resume() = 0;

protected:
    ~IWorkerThread() = default;
};

// The end of a worker's life, which its owner and its thread settle between them: at the stop the
// owner waits for the body to return and deletes the worker; a body still running after the
// time-out is left to finish, and its thread deletes the worker when it returns. Both sides call
// under the worker's own lock, which guards the two flags.
class FWorkerEnd {
public:
    // On the worker's thread, once the body has returned: true when the owner gave the worker up,
    // so that the thread deletes it and touches nothing of it afterwards.
    bool bodyReturned(FLock& lock);
    // On the owner's thread, once the stop is signalled: waits up to timeout milliseconds for the
    // body. True when it has returned and the owner deletes the worker now; false when it still
    // runs and the worker was given up to it (the thread is left running detached).
    bool waitOrGiveUp(FThread& thread, FLock& lock, int32 timeout);

private:
    bool bodyDone = false;
    bool orphaned = false;
};

class FWorkerThread : public FThread, public IWorkerThread {
public:
    // How long `stopAndDelete` waits for a running job to return.
    static constexpr int32 kStopTimeout = 1000;

    // A null name means "Worker Thread". The thread starts with the first post.
    explicit FWorkerThread(const char8* name = nullptr, int32 level = 0);
    ~FWorkerThread() override;

    bool post(IWorkerTask* task, uintptr_t value) override;
    // The job runs next.
    virtual bool postFirst(IWorkerTask* task, uintptr_t value);
    void stopAndDelete() override;
    void pause() override;
    void resume() override;
    // Cancels the running job. Without discard it runs again once it has returned; with
    // discard it is destroyed when it returns.
    void abortCurrent(bool discard);

    // The process-wide default worker; null when none.
    static FWorkerThread* getDefaultWorker();
    static void setDefaultWorker(FWorkerThread* worker);

protected:
    uint32 run() override;

private:
    struct Job {
        IWorkerTask* task;
        uintptr_t value;
        bool running; // execute is under way
        bool dropped; // destroy when it returns, do not run again
    };

    bool enqueue(IWorkerTask* task, uintptr_t value, bool atFront);
    void finishJob(Job* job);
    static void destroyJob(Job* job);

    FSyncEvent workEvent;
    FSyncEvent resumeEvent;
    FLockedList queue;
    // These are guarded by the queue's lock.
    bool startPending = true;
    Job* current = nullptr;
    FWorkerEnd end;
    std::atomic<bool> stopping{false};
    std::atomic<bool> paused{false};
    int32 startLevel;
};
