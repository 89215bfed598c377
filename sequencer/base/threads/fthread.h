// The program's thread class and the process-wide scheduling services around threads.
//
// A subclass overrides `run`; its owner creates the object, calls `start` and, before it
// deletes the object, makes the body return and waits for it (`waitDone`). The thread is
// created suspended, gets its name and priority, and only then runs. No thread is ever
// killed: `terminate` gives the thread up and leaves it running detached.
//
// Priority levels 0..5 map to nice values of the thread; the highest level and "Pro Audio"
// threads use SCHED_FIFO where the system permits it (RLIMIT_RTPRIO or CAP_SYS_NICE). Where
// it is refused, threads keep their normal scheduling, as on a system without the multimedia
// scheduler. `start`, `waitDone` and `terminate` belong to the owner's thread; `setPriority`
// and `setAffinity` may also be called by the thread itself; `setProAudio` only by it.
#pragma once

#include "sequencer/base/objects/ftypes.h"
#include "sequencer/base/strings/fstring.h"

// A thread whose scheduling the program may change: its kernel thread id; 0 for none.
using ThreadHandle = int32;

// What the multimedia registration of a thread changed, to be reverted; null for none.
struct ProAudioTask;

class FThread {
public:
    enum Level : int32 {
        kIdle = 0,
        kLow = 1,
        kNormal = 2,
        kHigh = 3,
        kHigher = 4,
        kTimeCritical = 5,
    };

    explicit FThread(const char8* name);
    virtual ~FThread();

    FThread(const FThread&) = delete;
    FThread& operator=(const FThread&) = delete;

    // Stores the level; before start it is applied by `start`. False for a level outside
    // 0..5 (stored, not applied) and when the system refused it.
    virtual bool setPriority(int32 level);
    virtual void reserved();
    // The thread body; its result is the thread's exit code.
    virtual uint32 run();

    // Creates and resumes the thread; true when it runs (or ran already). False when the system
    // could not make it (out of threads or memory): nothing runs then, `run` is never called and
    // the object is not started; a later `start` tries again.
    bool start();
    // -1: every processor of the process; p >= 0: processor p AND 63. False before start.
    bool setAffinity(int32 processor);
    // Registers the calling thread as "Pro Audio" (or back), then applies the stored processor.
    bool setProAudio(bool enable, bool critical);
    // True when the thread ended within the time (negative: no limit), or never ran.
    bool waitDone(int32 milliseconds);
    // Gives the thread up without killing it: a body that still runs goes on detached, and
    // whatever it uses must stay alive. The handle is dropped; started stays set.
    void terminate();
    ThreadHandle getHandle() const;

    int32 getPriority() const { return level; }
    const String& getName() const { return name; }
    bool isStarted() const { return started; }

private:
    struct State;
    static void* entry(void* argument);

    int32 level = kNormal;
    int32 processor = -1;
    bool started = false;
    State* state = nullptr;
    ProAudioTask* task = nullptr;
    String name;
};

// Runs on every new FThread, on that thread, before its body: the crash handler (which this
// layer may not know) gives each thread its alternate signal stack here. Null for none; set
// during start-up, read by every thread.
using ThreadStartHook = void (*)();
void setThreadStartHook(ThreadStartHook hook);

// Applies a priority level to any thread of the process (the table of `FThread::setPriority`).
bool setThreadPriorityLevel(ThreadHandle thread, int32 level);

// Gives a thread of the process the policy (SCHED_OTHER, SCHED_FIFO or SCHED_RR) and priority
// that another thread reported, so that helpers of a realtime thread run as that thread does.
// No allocation, no lock: a realtime thread may call it for itself. False when the system
// refused it; the thread then keeps its scheduling.
bool setThreadScheduling(ThreadHandle thread, int32 policy, int32 priority);

// Registers the calling thread as a "Pro Audio" thread (critical or high), after reverting
// previous; returns the new task, or null when not enabled or not available.
ProAudioTask* setThreadProAudio(bool enable, bool critical, ProAudioTask* previous);
bool isProAudioAvailable();

// The process priority class selects the column of the level table.
void setHighPriorityClass(bool on);
void setAboveNormalPriorityClass(bool on);
// The system has no priority boost to switch: always false.
bool setPriorityBoost(bool enable);

struct ProcessorInfo {
    int32 processors = 0;
    int32 usable = 0;
    // Bit i: processor i is in the process's mask (processors 0 .. 63).
    uint64 mask = 0;
};
ProcessorInfo getProcessorInfo();
bool isProcessorAvailable(const ProcessorInfo& info, int32 index);

// Finds the threads that appeared between `take` and `findNew`, for example the input thread
// a driver creates. Used by one thread at a time.
class FThreadSnapshot {
public:
    static constexpr int32 kMaxKnown = 256;
    static constexpr int32 kMaxNew = 32;

    bool take();
    void findNew();
    // 0 for an index out of range.
    ThreadHandle openNew(int32 index) const;

    int32 getKnownCount() const { return knownCount; }
    int32 getNewCount() const { return newCount; }

private:
    uint32 known[kMaxKnown] = {};
    int32 knownCount = 0;
    uint32 found[kMaxNew] = {};
    int32 newCount = 0;
};
