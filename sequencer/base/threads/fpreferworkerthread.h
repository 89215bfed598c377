// The preferring worker ("Prefer Worker Thread"): runs jobs in order like `FWorkerThread`, but
// keeps at most one waiting job per owner and can move an owner's job to the front. The
// library offers it; nothing in the program creates one yet.
//
// Owners are reference counted while they have a job waiting or running. The owner of the
// worker ends it with `stopAndDelete`; a job that outlives the stop time-out is left to finish
// on the worker's thread, which then destroys it and deletes the worker (no thread is killed).
// Any thread may post, prefer, pause, resume and cancel.
#pragma once

#include "sequencer/base/threads/flock.h"
#include "sequencer/base/threads/fsyncevent.h"
#include "sequencer/base/threads/fworkerthread.h"

class FUnknown;

class FPreferWorkerThread : public FThread, public IWorkerThread {
public:
    // A null name means "Prefer Worker Thread".
    explicit FPreferWorkerThread(const char8* name = nullptr);
    ~FPreferWorkerThread() override;

    // False, and nothing queued (the caller keeps its task), when owner already has a waiting
    // job, and when the job cannot be queued.
    bool postFor(IWorkerTask* task, FUnknown* owner, uintptr_t value);
    bool post(IWorkerTask* task, uintptr_t value) override;
    // True when owner's job runs now or was moved to the front; false when owner has none.
    bool prefer(FUnknown* owner);
    void stopAndDelete() override;
    // Cancels the running job; the next one waits for `resume`.
    void pause() override;
    void resume() override;
    // Cancels the running job and drops every waiting one; clears the pause.
    virtual void cancelAll();

protected:
    uint32 run() override;

private:
    struct Queue;

    // Cancels and destroys every waiting job, releasing its owner. Under the lock.
    void dropWaiting();

    FSyncEvent workEvent;
    FLock lock{"FLock"};
    Queue* queue;
    // Guarded by the lock.
    bool startPending = true;
    IWorkerTask* current = nullptr;
    FUnknown* currentOwner = nullptr;
    FWorkerEnd end;
    std::atomic<bool> stopping{false};
    std::atomic<bool> paused{false};
};
