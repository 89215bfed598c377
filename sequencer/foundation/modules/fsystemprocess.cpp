#include "sequencer/foundation/modules/fsystemprocess.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/threads/fthread.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/modules/iprocesswindows.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// glibc 2.36's header declares these without C linkage for C++; what it includes is already in.
extern "C" {
#include <sys/pidfd.h>
}

extern char** environ;

CMOBJECT_REGISTER(FSystemProcess, CmObject, 0)

// One started child, shared by the object that started it and its clones, and by the monitor
// while it waits for the child to end.
struct SystemProcessRecord {
    std::atomic<int32> references{1};
    int pidfd = -1;
    int32 pid = 0;
    // The following are guarded by the table's lock.
    int32 exitCode = -1;
    bool reaped = false;
    // Set by whoever reports the end (or decides that it goes unreported): at most once.
    bool endClaimed = false;
};

namespace {
constexpr int32 kPassMilliseconds = 200;
constexpr int32 kTerminateGraceMilliseconds = 1000;
// After SIGKILL the child normally ends at once; one that does not is left to the monitor.
constexpr int32 kKillWaitMilliseconds = 5000;
constexpr int32 kMonitorEndWaitMilliseconds = 1000;

// The watched programs, the children waiting to be reaped and the monitor, under one lock.
struct ProcessTable {
    std::mutex lock;
    // Signalled when a report ends and when the monitor ends.
    std::condition_variable reportDone;
    std::vector<FSystemProcess*> watched;
    // Children no object watches any more; each entry holds one reference.
    std::vector<SystemProcessRecord*> unwatched;
    // The object whose end the monitor is reporting right now (outside the lock).
    FSystemProcess* reporting = nullptr;
    // The current (or last, ended) monitor; the table holds one reference.
    MonitorThread* monitor = nullptr;
    bool monitorRunning = false;
    int32 monitorStarts = 0;
};

// Made on first use and never destroyed: a monitor that still waits for a child left running
// may be in a pass while the program exits.
ProcessTable& table() {
    static ProcessTable* instance = new ProcessTable;
    return *instance;
}

thread_local bool onMonitorThread = false;

void eraseWatched(ProcessTable& t, FSystemProcess* process) {
    t.watched.erase(std::remove(t.watched.begin(), t.watched.end(), process), t.watched.end());
}

// Reaps the child when it has ended and records its status; true when it is reaped. Lock held.
bool tryReap(SystemProcessRecord* record) {
    if (record->reaped) return true;
    siginfo_t info{};
    int result;
    do {
        result = waitid(P_PIDFD, static_cast<id_t>(record->pidfd), &info, WEXITED | WNOHANG);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // ECHILD: the child was reaped elsewhere (SIGCHLD ignored); its status is lost.
        if (errno == ECHILD) record->reaped = true;
        return record->reaped;
    }
    if (info.si_pid == 0) return false;
    record->reaped = true;
    record->exitCode = info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
    return true;
}

// True when the child has ended (its descriptor became readable) within the time.
bool waitForEnd(int pidfd, int32 milliseconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        pollfd entry{pidfd, POLLIN, 0};
        int result = ::poll(&entry, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
        if (result > 0) return true;
        if (result == 0) return false;
        if (errno != EINTR) return false;
    }
}

void destroyRecord(SystemProcessRecord* record) {
    if (record->pidfd >= 0) ::close(record->pidfd);
    delete record;
}

void ensureMonitor(ProcessTable& t);

// Keeps watching a child without a listener until it ends, so that it is reaped. Lock held.
void watchUnattended(ProcessTable& t, SystemProcessRecord* record) {
    if (tryReap(record)) return;
    record->references.fetch_add(1, std::memory_order_relaxed);
    t.unwatched.push_back(record);
    ensureMonitor(t);
}

// Drops one reference, lock held; a child nobody refers to any more is handed to the monitor.
void releaseRecordLocked(ProcessTable& t, SystemProcessRecord* record) {
    if (record->references.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    if (tryReap(record)) {
        destroyRecord(record);
        return;
    }
    // The monitor takes over the record from its count of 0.
    watchUnattended(t, record);
}

void releaseRecord(SystemProcessRecord* record) {
    ProcessTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    releaseRecordLocked(t, record);
}

// SIGTERM, then SIGKILL after the grace time; the child is reaped when it ended in time, else
// the monitor reaps it once the last reference is gone. Called without the lock.
void terminateChild(SystemProcessRecord* record) {
    ProcessTable& t = table();
    {
        std::lock_guard<std::mutex> guard(t.lock);
        if (tryReap(record)) return;
    }
    pidfd_send_signal(record->pidfd, SIGTERM, nullptr, 0);
    if (!waitForEnd(record->pidfd, kTerminateGraceMilliseconds)) {
        pidfd_send_signal(record->pidfd, SIGKILL, nullptr, 0);
        waitForEnd(record->pidfd, kKillWaitMilliseconds);
    }
    std::lock_guard<std::mutex> guard(t.lock);
    tryReap(record);
}
} // namespace

// The shared thread that notices ended children; see fsystemprocess.h.
class MonitorThread : public FThread, public FObject {
public:
    FOBJECT_TYPE(MonitorThread, FObject)

    MonitorThread() : FThread("FSystemProcess Monitor Thread") {}

    uint32 run() override {
        onMonitorThread = true;
        while (FSystemProcess::monitorPass()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kPassMilliseconds));
        }
        return 0;
    }
};

namespace {
// Starts a monitor when none runs; an ended one is joined and let go first. Lock held.
void ensureMonitor(ProcessTable& t) {
    if (t.monitorRunning) return;
    if (MonitorThread* old = t.monitor) {
        // Its last pass is over (it only gives up the lock and returns), so joining is short.
        t.monitor = nullptr;
        old->waitDone(-1);
        old->release();
    }
    t.monitor = new MonitorThread;
    t.monitorRunning = true;
    ++t.monitorStarts;
    t.monitor->setPriority(FThread::kIdle);
    // A monitor the system could not make does not count as running: the next start tries again
    // (and the one made then watches every child).
    if (!t.monitor->start()) t.monitorRunning = false;
}

// An ended monitor is joined when the next one starts or by the destructor of the last watched
// program. One that ends after both (its last unattended child ended later, or a listener
// destroyed the last program from the monitor itself) is joined as the program exits, so that no
// ended thread is left behind. It stays in the table (joined), where a later start lets it go;
// a monitor that still runs then, for a child left running, is left alone.
struct MonitorJoinAtExit {
    MonitorJoinAtExit() = default;
    MonitorJoinAtExit(const MonitorJoinAtExit&) = delete;
    MonitorJoinAtExit& operator=(const MonitorJoinAtExit&) = delete;
    ~MonitorJoinAtExit() {
        ProcessTable& t = table();
        std::lock_guard<std::mutex> guard(t.lock);
        // Its last pass is over (it only gives up the lock and returns), so joining is short.
        if (t.monitor && !t.monitorRunning && !onMonitorThread) t.monitor->waitDone(-1);
    }
};
const MonitorJoinAtExit monitorJoinAtExit;
} // namespace

FSystemProcess::FSystemProcess() : executable(new FNPath) {}

FSystemProcess::FSystemProcess(const FNPath& path, ISystemProcessListener* listener, int32 flags)
    : listener(listener), executable(new FNPath(path)), flags(flags) {}

FSystemProcess::~FSystemProcess() {
    ProcessTable& t = table();
    {
        std::unique_lock<std::mutex> guard(t.lock);
        eraseWatched(t, this);
        // A report in progress on the monitor ends before the object goes; the monitor may also
        // be the one destroying it, from the listener.
        if (!onMonitorThread) t.reportDone.wait(guard, [&] { return t.reporting != this; });
    }
    if (record) {
        SystemProcessRecord* own = record;
        bool endHere = started && !(flags & kLeaveRunning);
        {
            std::lock_guard<std::mutex> guard(t.lock);
            own->endClaimed = true;
            // Clones may keep the record for long; the child is reaped when it ends all the same.
            if (started && (flags & kLeaveRunning)) watchUnattended(t, own);
            started = false;
            record = nullptr;
        }
        if (endHere) terminateChild(own);
        releaseRecord(own);
    }
    // Let the monitor end with the last watched program before the object is gone, as a module
    // that is about to unload needs.
    MonitorThread* finished = nullptr;
    {
        std::unique_lock<std::mutex> guard(t.lock);
        if (t.monitor && !onMonitorThread && t.watched.empty() && t.unwatched.empty()) {
            t.reportDone.wait_for(guard, std::chrono::milliseconds(kMonitorEndWaitMilliseconds),
                                  [&] { return !t.monitorRunning; });
            // Whoever takes the ended monitor out of the table joins it.
            if (!t.monitorRunning) {
                finished = t.monitor;
                t.monitor = nullptr;
            }
        }
    }
    if (finished) {
        finished->waitDone(-1);
        finished->release();
    }
    delete executable;
}

CmObject* FSystemProcess::clone() const {
    auto* copy = new FSystemProcess(*executable, listener, flags);
    ProcessTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    copy->started = started;
    if (record) {
        record->references.fetch_add(1, std::memory_order_relaxed);
        copy->record = record;
    }
    return copy;
}

bool FSystemProcess::launch(const CmContainer* arguments) {
    std::string path;
    bool valid = executable->isAbsolute() && FNFileSystem::toNativePath(executable, path);
    std::vector<std::string> texts;
    texts.push_back(path);
    int32 count = arguments ? arguments->count() : 0;
    for (int32 i = 0; valid && i < count; ++i) {
        CmObject* entry = arguments->at(i);
        if (!entry || !entry->isTypeOf("CmString")) {
            valid = false;
            break;
        }
        texts.push_back(utf16ToUtf8(static_cast<CmString*>(entry)->getText16()));
    }
    pid_t pid = 0;
    bool spawned = false;
    if (valid) {
        std::vector<char*> argv;
        for (std::string& text : texts) argv.push_back(text.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attributes;
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
        bool prepared = posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0;
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        prepared = prepared && posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
                   posix_spawnattr_setsigdefault(&attributes, &all) == 0 &&
                   posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
        spawned =
            prepared && posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environ) == 0;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    int pidfd = -1;
    if (spawned) {
        pidfd = pidfd_open(pid, 0);
        if (pidfd < 0) {
            // Without its descriptor the child could be neither watched nor stopped safely.
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
            spawned = false;
        }
    }
    SystemProcessRecord* fresh = nullptr;
    if (spawned) {
        fresh = new SystemProcessRecord;
        fresh->pid = pid;
        fresh->pidfd = pidfd;
    }
    ProcessTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    SystemProcessRecord* previous = record;
    if (fresh) {
        eraseWatched(t, this);
        record = fresh;
        if (listener) {
            t.watched.push_back(this);
            ensureMonitor(t);
        }
        if (previous) {
            previous->endClaimed = true;
            releaseRecordLocked(t, previous);
        }
    }
    started = spawned;
    return spawned;
}

bool FSystemProcess::start(const CmContainer* arguments) {
    if (isStarted() && showWindows()) return false;
    return launch(arguments);
}

bool FSystemProcess::showWindows() {
    int32 pid = 0;
    {
        ProcessTable& t = table();
        std::lock_guard<std::mutex> guard(t.lock);
        // An ended child's id may already belong to another program.
        if (record && !tryReap(record)) pid = record->pid;
    }
    return showProcessWindows(pid);
}

bool FSystemProcess::poll() {
    ISystemProcessListener* report = nullptr;
    {
        ProcessTable& t = table();
        std::lock_guard<std::mutex> guard(t.lock);
        if (!record) return false;
        if (started && listener && tryReap(record) && !record->endClaimed) {
            record->endClaimed = true;
            eraseWatched(t, this);
            report = listener;
        }
    }
    if (report) report->processEnded(this);
    return true;
}

void FSystemProcess::stop() {
    if (!isStarted() || !poll()) return;
    ProcessTable& t = table();
    SystemProcessRecord* ending = nullptr;
    {
        std::lock_guard<std::mutex> guard(t.lock);
        eraseWatched(t, this);
        started = false;
        if (!record) return;
        record->endClaimed = true;
        if (flags & kLeaveRunning) {
            watchUnattended(t, record);
        } else {
            ending = record;
            record = nullptr;
        }
    }
    if (ending) {
        terminateChild(ending);
        releaseRecord(ending);
    }
}

int32 FSystemProcess::getExitCode() {
    ProcessTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    if (!record || !tryReap(record)) return -1;
    return record->exitCode;
}

int32 FSystemProcess::getProcessId() const {
    // The record is taken away under the table's lock when the process is ended.
    ProcessTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    return record ? record->pid : 0;
}

bool FSystemProcess::isStarted() const {
    ProcessTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    return started;
}

bool FSystemProcess::isMonitorRunning() {
    ProcessTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.monitorRunning;
}

int32 FSystemProcess::getMonitorStartCount() {
    ProcessTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.monitorStarts;
}

bool FSystemProcess::monitorPass() {
    ProcessTable& t = table();
    std::unique_lock<std::mutex> guard(t.lock, std::try_to_lock);
    // A busy lock skips the pass.
    if (!guard.owns_lock()) return true;
    for (size_t i = 0; i < t.unwatched.size();) {
        SystemProcessRecord* record = t.unwatched[i];
        if (!tryReap(record)) {
            ++i;
            continue;
        }
        t.unwatched.erase(t.unwatched.begin() + static_cast<std::ptrdiff_t>(i));
        releaseRecordLocked(t, record);
    }
    for (size_t i = 0; i < t.watched.size();) {
        FSystemProcess* process = t.watched[i];
        SystemProcessRecord* record = process->record;
        if (!record || !process->started || !process->listener || !tryReap(record)) {
            ++i;
            continue;
        }
        t.watched.erase(t.watched.begin() + static_cast<std::ptrdiff_t>(i));
        if (record->endClaimed) continue;
        record->endClaimed = true;
        ISystemProcessListener* listener = process->listener;
        t.reporting = process;
        guard.unlock();
        // The listener may stop, start or destroy the object; nothing here touches it after.
        listener->processEnded(process);
        guard.lock();
        t.reporting = nullptr;
        t.reportDone.notify_all();
        // The set may have changed meanwhile.
        i = 0;
    }
    if (!t.watched.empty() || !t.unwatched.empty()) return true;
    t.monitorRunning = false;
    t.reportDone.notify_all();
    return false;
}
