#include "sequencer/base/threads/fthread.h"

#include "sequencer/base/threads/fthreadlocal.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Windows-style relative thread priorities, as the level table gives them.
enum RelativePriority : int32 {
    kRelativeIdle = -15,
    kRelativeLowest = -2,
    kRelativeBelowNormal = -1,
    kRelativeNormal = 0,
    kRelativeAboveNormal = 1,
    kRelativeHighest = 2,
    kRelativeTimeCritical = 15,
};

// Column 0: process class normal; column 1: any other class.
constexpr int32 kLevelTable[6][2] = {
    {kRelativeIdle, kRelativeIdle},           {kRelativeBelowNormal, kRelativeLowest},
    {kRelativeNormal, kRelativeBelowNormal},  {kRelativeAboveNormal, kRelativeNormal},
    {kRelativeHighest, kRelativeAboveNormal}, {kRelativeTimeCritical, kRelativeTimeCritical},
};

// The nice value of each relative priority below time critical. Time critical runs
// SCHED_FIFO; when that is refused it takes the strongest nice value.
int32 niceFor(int32 relative) {
    switch (relative) {
    case kRelativeIdle:
        return 19;
    case kRelativeLowest:
        return 10;
    case kRelativeBelowNormal:
        return 5;
    case kRelativeNormal:
        return 0;
    case kRelativeAboveNormal:
        return -5;
    case kRelativeHighest:
        return -10;
    default:
        return -20;
    }
}

// SCHED_FIFO priorities: time-critical threads below "Pro Audio" ones, critical above high.
constexpr int32 kTimeCriticalFifo = 40;
constexpr int32 kProAudioHighFifo = 60;
constexpr int32 kProAudioCriticalFifo = 70;

enum PriorityClass : int32 { kClassNormal, kClassHigh, kClassAboveNormal, kClassBelowNormal };
std::atomic<int32> priorityClass{kClassNormal};

int32 currentThreadId() {
    return static_cast<int32>(gettid());
}

bool setFifo(int32 tid, int32 priority) {
    sched_param param{};
    param.sched_priority = priority;
    if (sched_setscheduler(tid, SCHED_FIFO, &param) == 0) return true;
    // Without privilege the limit may still allow a lower realtime priority.
    rlimit limit{};
    if (errno == EPERM && getrlimit(RLIMIT_RTPRIO, &limit) == 0 && limit.rlim_cur > 0 &&
        limit.rlim_cur < static_cast<rlim_t>(priority)) {
        param.sched_priority = static_cast<int>(limit.rlim_cur);
        return sched_setscheduler(tid, SCHED_FIFO, &param) == 0;
    }
    return false;
}

bool setTimeSharing(int32 tid, int32 nice) {
    const int policy = sched_getscheduler(tid);
    if (policy == SCHED_FIFO || policy == SCHED_RR) {
        sched_param param{};
        if (sched_setscheduler(tid, SCHED_OTHER, &param) != 0) return false;
    }
    return setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) == 0;
}

bool hasNiceCapability() {
    FILE* status = fopen("/proc/self/status", "r");
    if (!status) return false;
    char line[256];
    unsigned long long effective = 0;
    while (fgets(line, sizeof line, status))
        if (strncmp(line, "CapEff:", 7) == 0) effective = strtoull(line + 7, nullptr, 16);
    fclose(status);
    constexpr int kCapSysNice = 23;
    return (effective >> kCapSysNice) & 1;
}

bool realtimePermitted() {
    rlimit limit{};
    if (getrlimit(RLIMIT_RTPRIO, &limit) == 0 && limit.rlim_cur > 0) return true;
    return hasNiceCapability();
}

// The multimedia binding lives from the first thread object to the last. Thread objects are
// made and destroyed on many threads, so its count is guarded.
struct ProAudioBinding {
    std::mutex mutex;
    int32 uses = 0;
    bool bound = false;
    bool failed = false;

    void take() {
        std::lock_guard<std::mutex> guard(mutex);
        if (!bound && !failed) {
            bound = realtimePermitted();
            failed = !bound; // never probed again in this process
        }
        if (bound) ++uses;
    }
    void drop() {
        std::lock_guard<std::mutex> guard(mutex);
        if (bound && --uses == 0) bound = false;
    }
    bool isBound() {
        std::lock_guard<std::mutex> guard(mutex);
        return bound;
    }
};

ProAudioBinding& binding() {
    static ProAudioBinding* instance = new ProAudioBinding; // threads may outlive static destruction
    return *instance;
}

// The processors the process may use: the mask it was started with, read once while the
// program loads and only its first thread runs. The mask of a thread, the main thread's too,
// may be narrowed later (a thread bound to one processor) and tells nothing of what the other
// threads may use.
struct ThreadStartMask {
    cpu_set_t mask;
    bool read = false;
};

const ThreadStartMask& threadStartMask() {
    static const ThreadStartMask start = [] {
        ThreadStartMask made;
        CPU_ZERO(&made.mask);
        made.read = sched_getaffinity(0, sizeof made.mask, &made.mask) == 0;
        return made;
    }();
    return start;
}

// Read while the program loads, before any thread binds itself.
[[maybe_unused]] const ThreadStartMask& threadStartMaskAtLoad = threadStartMask();

bool readProcessMask(cpu_set_t& mask) {
    const ThreadStartMask& start = threadStartMask();
    mask = start.mask;
    return start.read;
}

// The ids of the process's threads in directory order, at most max; -1 when unreadable.
int32 enumerateThreads(uint32* ids, int32 max) {
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return -1;
    int32 count = 0;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        if (count >= max) break;
        ids[count++] = static_cast<uint32>(strtoul(entry->d_name, nullptr, 10));
    }
    closedir(tasks);
    return count;
}

} // namespace

struct ProAudioTask {
    int policy;
    sched_param param;
    int nice;
};

// Shared by the thread object and the running thread: whichever lets go last frees it, so
// a thread that was given up never touches freed memory.
struct FThread::State {
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t changed;
    pthread_t thread{};
    std::atomic<int32> references{2};
    int32 tid = 0;
    bool running = false; // the id is known
    bool resumed = false;
    bool finished = false;
    bool joined = false;

    State() {
        pthread_condattr_t attributes;
        pthread_condattr_init(&attributes);
        pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
        pthread_cond_init(&changed, &attributes);
        pthread_condattr_destroy(&attributes);
    }
    ~State() {
        pthread_cond_destroy(&changed);
        pthread_mutex_destroy(&mutex);
    }
    void release() {
        if (references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    // Reaps or gives up the thread once; the owner's thread only.
    void letGo() {
        if (joined) return;
        pthread_mutex_lock(&mutex);
        const bool ended = finished;
        pthread_mutex_unlock(&mutex);
        if (ended)
            pthread_join(thread, nullptr);
        else
            pthread_detach(thread);
        joined = true;
    }
};

FThread::FThread(const char8* name) : name(name) {
    binding().take();
}

FThread::~FThread() {
    binding().drop();
    if (state) {
        state->letGo();
        state->release();
    }
    delete task;
}

bool FThread::setPriority(int32 newLevel) {
    level = newLevel;
    if (newLevel < kIdle || newLevel > kTimeCritical) return false;
    if (!state) return true;
    return setThreadPriorityLevel(state->tid, newLevel);
}

void FThread::reserved() {}

uint32 FThread::run() {
    return 0;
}

namespace {
std::atomic<ThreadStartHook> threadStartHook{nullptr};
} // namespace

void setThreadStartHook(ThreadStartHook hook) {
    threadStartHook.store(hook);
}

void* FThread::entry(void* argument) {
    if (ThreadStartHook hook = threadStartHook.load()) hook();
    auto* self = static_cast<FThread*>(argument);
    State* state = self->state;
    pthread_mutex_lock(&state->mutex);
    state->tid = currentThreadId();
    state->running = true;
    pthread_cond_broadcast(&state->changed);
    // Created suspended: the owner names it and sets its priority first.
    while (!state->resumed) pthread_cond_wait(&state->changed, &state->mutex);
    pthread_mutex_unlock(&state->mutex);

    const uint32 result = self->run();
    // From here on the thread object may already be gone.
    FThreadLocal::releaseThreadValues();

    pthread_mutex_lock(&state->mutex);
    state->finished = true;
    pthread_cond_broadcast(&state->changed);
    pthread_mutex_unlock(&state->mutex);
    state->release();
    return reinterpret_cast<void*>(static_cast<uintptr_t>(result));
}

bool FThread::start() {
    if (state) return true;
    state = new State;
    if (pthread_create(&state->thread, nullptr, &FThread::entry, this) != 0) {
        delete state;
        state = nullptr;
        return false;
    }
    started = true;
    // The system keeps 15 bytes of a thread name.
    String copy(name);
    char8 shortName[16] = {};
    strncpy(shortName, copy.text8(), 15);
    for (char8& c : shortName)
        if (static_cast<uint8>(c) >= 0x80) c = '?';
    pthread_setname_np(state->thread, shortName);

    pthread_mutex_lock(&state->mutex);
    while (!state->running) pthread_cond_wait(&state->changed, &state->mutex);
    pthread_mutex_unlock(&state->mutex);

    setPriority(level);

    pthread_mutex_lock(&state->mutex);
    state->resumed = true;
    pthread_cond_broadcast(&state->changed);
    pthread_mutex_unlock(&state->mutex);
    return true;
}

bool FThread::setAffinity(int32 newProcessor) {
    processor = newProcessor;
    if (!state) return false;
    cpu_set_t processMask;
    if (!readProcessMask(processMask)) return false;
    cpu_set_t mask;
    if (newProcessor == -1) {
        mask = processMask;
    } else if (newProcessor < 0) {
        return false;
    } else {
        const int32 bit = newProcessor & 63;
        if (!CPU_ISSET(bit, &processMask)) return false;
        CPU_ZERO(&mask);
        CPU_SET(bit, &mask);
    }
    return sched_setaffinity(state->tid, sizeof mask, &mask) == 0;
}

bool FThread::setProAudio(bool enable, bool critical) {
    task = setThreadProAudio(enable, critical, task);
    return setAffinity(processor);
}

bool FThread::waitDone(int32 milliseconds) {
    if (!started || !state) return true;
    if (state->joined) return true;
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    if (milliseconds > 0) {
        deadline.tv_sec += milliseconds / 1000;
        deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
        if (deadline.tv_nsec >= 1000000000L) {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1000000000L;
        }
    }
    pthread_mutex_lock(&state->mutex);
    int result = 0;
    while (!state->finished && result != ETIMEDOUT) {
        if (milliseconds < 0)
            pthread_cond_wait(&state->changed, &state->mutex);
        else
            result = pthread_cond_timedwait(&state->changed, &state->mutex, &deadline);
    }
    const bool ended = state->finished;
    pthread_mutex_unlock(&state->mutex);
    if (ended) state->letGo();
    return ended;
}

void FThread::terminate() {
    if (!state) return;
    state->letGo();
    state->release();
    state = nullptr;
}

ThreadHandle FThread::getHandle() const {
    return state ? state->tid : 0;
}

bool setThreadPriorityLevel(ThreadHandle thread, int32 level) {
    if (thread <= 0 || level < FThread::kIdle || level > FThread::kTimeCritical) return false;
    const int32 column = priorityClass.load() == kClassNormal ? 0 : 1;
    const int32 relative = kLevelTable[level][column];
    if (relative == kRelativeTimeCritical && setFifo(thread, kTimeCriticalFifo)) return true;
    return setTimeSharing(thread, niceFor(relative));
}

bool setThreadScheduling(ThreadHandle thread, int32 policy, int32 priority) {
    if (thread <= 0) return false;
    if (policy != SCHED_OTHER && policy != SCHED_FIFO && policy != SCHED_RR) return false;
    sched_param param{};
    param.sched_priority = policy == SCHED_OTHER ? 0 : priority;
    return sched_setscheduler(thread, policy, &param) == 0;
}

ProAudioTask* setThreadProAudio(bool enable, bool critical, ProAudioTask* previous) {
    const int32 tid = currentThreadId();
    if (previous) {
        sched_setscheduler(tid, previous->policy, &previous->param);
        setpriority(PRIO_PROCESS, static_cast<id_t>(tid), previous->nice);
        delete previous;
    }
    if (!enable || !binding().isBound()) return nullptr;
    auto* task = new ProAudioTask;
    task->policy = sched_getscheduler(tid);
    sched_getparam(tid, &task->param);
    errno = 0;
    task->nice = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
    if (!setFifo(tid, critical ? kProAudioCriticalFifo : kProAudioHighFifo)) {
        // Refused: the thread runs on as if the scheduler were missing.
        delete task;
        return nullptr;
    }
    return task;
}

bool isProAudioAvailable() {
    return binding().isBound();
}

void setHighPriorityClass(bool on) {
    priorityClass = on ? kClassHigh : kClassNormal;
}

void setAboveNormalPriorityClass(bool on) {
    priorityClass = on ? kClassAboveNormal : kClassBelowNormal;
}

bool setPriorityBoost(bool) {
    return false;
}

ProcessorInfo getProcessorInfo() {
    ProcessorInfo info;
    info.processors = static_cast<int32>(sysconf(_SC_NPROCESSORS_CONF));
    cpu_set_t mask;
    if (!readProcessMask(mask)) return info;
    info.usable = CPU_COUNT(&mask);
    for (int32 i = 0; i < 64 && i < info.processors; ++i)
        if (CPU_ISSET(i, &mask)) info.mask |= uint64(1) << i;
    return info;
}

bool isProcessorAvailable(const ProcessorInfo& info, int32 index) {
    if (index < 0 || index >= info.processors || index >= CPU_SETSIZE) return false;
    cpu_set_t mask;
    return readProcessMask(mask) && CPU_ISSET(index, &mask);
}

bool FThreadSnapshot::take() {
    const int32 count = enumerateThreads(known, kMaxKnown);
    if (count < 0) return false;
    knownCount = count;
    return true;
}

void FThreadSnapshot::findNew() {
    uint32 now[kMaxKnown];
    const int32 count = enumerateThreads(now, kMaxKnown);
    if (count <= knownCount) return;
    for (int32 i = 0; i < count && newCount < kMaxNew; ++i) {
        bool isKnown = false;
        for (int32 k = 0; k < knownCount && !isKnown; ++k) isKnown = known[k] == now[i];
        if (!isKnown) found[newCount++] = now[i];
    }
}

ThreadHandle FThreadSnapshot::openNew(int32 index) const {
    if (index < 0 || index >= newCount) return 0;
    char path[64];
    snprintf(path, sizeof path, "/proc/self/task/%u", found[index]);
    // A thread that has ended meanwhile cannot be opened.
    return access(path, F_OK) == 0 ? static_cast<ThreadHandle>(found[index]) : 0;
}
