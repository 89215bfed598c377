// Replaces the allocation, lock and file functions of the C library for this executable only.
// Each replacement counts the call when the calling thread carries the realtime marker and then
// forwards to the C library's own entry: the allocator through glibc's __libc_* entries (which
// never call back into malloc), everything else through the next definition found by dlsym.
#include "tests/mixer/realtime/realtimeinterpose.h"

#include "sequencer/base/threads/frealtimethread.h"

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <new>
#include <pthread.h>
#include <sys/types.h>
#include <unistd.h>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
void* __libc_memalign(size_t, size_t);
}

namespace {

std::atomic<int64_t> counts[RealtimeCalls::kKindCount];
std::atomic<const char*> first{nullptr};

// The stack of the first counted call, written once by the thread that made it and published by
// the depth (release); the reader takes the depth first (acquire).
constexpr int kStackDepth = 48;
void* firstFrames[kStackDepth];
std::atomic<int> firstDepth{0};
// Set while this thread records the stack: what backtrace itself calls is not counted.
thread_local bool recording = false;

// Counting must itself never allocate or lock: a relaxed add and one compare-and-swap. Only the
// first counted call records its stack; backtrace allocates only when first used, and the
// start-up below uses it once.
inline void note(RealtimeCalls::Kind kind, const char* name) {
    if (!FRealtimeThread::isMarked() || recording) return;
    counts[kind].fetch_add(1, std::memory_order_relaxed);
    const char* none = nullptr;
    if (first.compare_exchange_strong(none, name, std::memory_order_relaxed)) {
        recording = true;
        const int depth = backtrace(firstFrames, kStackDepth);
        firstDepth.store(depth > 0 ? depth : 0, std::memory_order_release);
        recording = false;
    }
}

template <typename F> F next(const char* name, const char* version = nullptr) {
    void* f = version ? dlvsym(RTLD_NEXT, name, version) : nullptr;
    if (!f) f = dlsym(RTLD_NEXT, name);
    return reinterpret_cast<F>(f);
}

// Resolved once, before any thread can be marked, so that a marked thread never enters dlsym.
struct Next {
    int (*mutexLock)(pthread_mutex_t*);
    int (*mutexTimedLock)(pthread_mutex_t*, const struct timespec*);
    int (*condWait)(pthread_cond_t*, pthread_mutex_t*);
    int (*condTimedWait)(pthread_cond_t*, pthread_mutex_t*, const struct timespec*);
    int (*rdLock)(pthread_rwlock_t*);
    int (*wrLock)(pthread_rwlock_t*);
    int (*timedRdLock)(pthread_rwlock_t*, const struct timespec*);
    int (*timedWrLock)(pthread_rwlock_t*, const struct timespec*);
    int (*open)(const char*, int, ...);
    int (*open64)(const char*, int, ...);
    int (*openat)(int, const char*, int, ...);
    ssize_t (*read)(int, void*, size_t);
    ssize_t (*write)(int, const void*, size_t);
    ssize_t (*pread)(int, void*, size_t, off_t);
    ssize_t (*pwrite)(int, const void*, size_t, off_t);
    ssize_t (*pread64)(int, void*, size_t, off64_t);
    ssize_t (*pwrite64)(int, const void*, size_t, off64_t);
    int (*fsync)(int);
};

Next resolved;
std::atomic<bool> isResolved{false};

// Filled before main by the constructor below; a call that comes even earlier (another
// initialiser taking a lock) resolves on the spot. Both write the same addresses.
void resolve() {
    Next& r = resolved;
    r.mutexLock = next<decltype(r.mutexLock)>("pthread_mutex_lock");
    r.mutexTimedLock = next<decltype(r.mutexTimedLock)>("pthread_mutex_timedlock");
    r.condWait = next<decltype(r.condWait)>("pthread_cond_wait", "GLIBC_2.3.2");
    r.condTimedWait = next<decltype(r.condTimedWait)>("pthread_cond_timedwait", "GLIBC_2.3.2");
    r.rdLock = next<decltype(r.rdLock)>("pthread_rwlock_rdlock");
    r.wrLock = next<decltype(r.wrLock)>("pthread_rwlock_wrlock");
    r.timedRdLock = next<decltype(r.timedRdLock)>("pthread_rwlock_timedrdlock");
    r.timedWrLock = next<decltype(r.timedWrLock)>("pthread_rwlock_timedwrlock");
    r.open = next<decltype(r.open)>("open");
    r.open64 = next<decltype(r.open64)>("open64");
    r.openat = next<decltype(r.openat)>("openat");
    r.read = next<decltype(r.read)>("read");
    r.write = next<decltype(r.write)>("write");
    r.pread = next<decltype(r.pread)>("pread");
    r.pwrite = next<decltype(r.pwrite)>("pwrite");
    r.pread64 = next<decltype(r.pread64)>("pread64");
    r.pwrite64 = next<decltype(r.pwrite64)>("pwrite64");
    r.fsync = next<decltype(r.fsync)>("fsync");
    isResolved.store(true, std::memory_order_release);
}

__attribute__((constructor(101))) void resolveAtStart() {
    resolve();
    // backtrace loads the unwinder (and allocates) on its first call: never on a marked thread.
    void* frame = nullptr;
    backtrace(&frame, 1);
}

const Next& nextFunctions() {
    if (!isResolved.load(std::memory_order_acquire)) resolve();
    return resolved;
}

mode_t modeOf(int flags, va_list args) {
    return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

} // namespace

namespace RealtimeCalls {

int64_t count(Kind kind) {
    return counts[kind].load();
}
int64_t total() {
    int64_t sum = 0;
    for (auto& c : counts) sum += c.load();
    return sum;
}
void reset() {
    for (auto& c : counts) c.store(0);
    firstDepth.store(0);
    first.store(nullptr);
}
const char* firstName() {
    const char* name = first.load();
    return name ? name : "";
}
int firstStack(void** frames, int max) {
    const int depth = firstDepth.load(std::memory_order_acquire);
    const int n = depth < max ? depth : max;
    for (int i = 0; i < n; ++i) frames[i] = firstFrames[i];
    return n;
}

} // namespace RealtimeCalls

extern "C" {

void* malloc(size_t size) {
    note(RealtimeCalls::kAllocation, "malloc");
    return __libc_malloc(size);
}
void free(void* p) {
    if (p) note(RealtimeCalls::kAllocation, "free");
    __libc_free(p);
}
void* calloc(size_t n, size_t size) {
    note(RealtimeCalls::kAllocation, "calloc");
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t size) {
    note(RealtimeCalls::kAllocation, "realloc");
    return __libc_realloc(p, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    note(RealtimeCalls::kAllocation, "aligned_alloc");
    return __libc_memalign(alignment, size);
}
void* memalign(size_t alignment, size_t size) {
    note(RealtimeCalls::kAllocation, "memalign");
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
    note(RealtimeCalls::kAllocation, "posix_memalign");
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return 22; // EINVAL
    void* p = __libc_memalign(alignment, size);
    if (!p && size) return 12; // ENOMEM
    *out = p;
    return 0;
}

int pthread_mutex_lock(pthread_mutex_t* m) {
    note(RealtimeCalls::kLock, "pthread_mutex_lock");
    return nextFunctions().mutexLock(m);
}
int pthread_mutex_timedlock(pthread_mutex_t* m, const struct timespec* t) {
    note(RealtimeCalls::kLock, "pthread_mutex_timedlock");
    return nextFunctions().mutexTimedLock(m, t);
}
int pthread_cond_wait(pthread_cond_t* c, pthread_mutex_t* m) {
    note(RealtimeCalls::kLock, "pthread_cond_wait");
    return nextFunctions().condWait(c, m);
}
int pthread_cond_timedwait(pthread_cond_t* c, pthread_mutex_t* m, const struct timespec* t) {
    note(RealtimeCalls::kLock, "pthread_cond_timedwait");
    return nextFunctions().condTimedWait(c, m, t);
}
int pthread_rwlock_rdlock(pthread_rwlock_t* l) {
    note(RealtimeCalls::kLock, "pthread_rwlock_rdlock");
    return nextFunctions().rdLock(l);
}
int pthread_rwlock_wrlock(pthread_rwlock_t* l) {
    note(RealtimeCalls::kLock, "pthread_rwlock_wrlock");
    return nextFunctions().wrLock(l);
}
int pthread_rwlock_timedrdlock(pthread_rwlock_t* l, const struct timespec* t) {
    note(RealtimeCalls::kLock, "pthread_rwlock_timedrdlock");
    return nextFunctions().timedRdLock(l, t);
}
int pthread_rwlock_timedwrlock(pthread_rwlock_t* l, const struct timespec* t) {
    note(RealtimeCalls::kLock, "pthread_rwlock_timedwrlock");
    return nextFunctions().timedWrLock(l, t);
}

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = modeOf(flags, args);
    va_end(args);
    note(RealtimeCalls::kFileIO, "open");
    return nextFunctions().open(path, flags, mode);
}
int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = modeOf(flags, args);
    va_end(args);
    note(RealtimeCalls::kFileIO, "open64");
    return nextFunctions().open64(path, flags, mode);
}
int openat(int dir, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = modeOf(flags, args);
    va_end(args);
    note(RealtimeCalls::kFileIO, "openat");
    return nextFunctions().openat(dir, path, flags, mode);
}
ssize_t read(int fd, void* buffer, size_t n) {
    note(RealtimeCalls::kFileIO, "read");
    return nextFunctions().read(fd, buffer, n);
}
ssize_t write(int fd, const void* buffer, size_t n) {
    note(RealtimeCalls::kFileIO, "write");
    return nextFunctions().write(fd, buffer, n);
}
ssize_t pread(int fd, void* buffer, size_t n, off_t at) {
    note(RealtimeCalls::kFileIO, "pread");
    return nextFunctions().pread(fd, buffer, n, at);
}
ssize_t pwrite(int fd, const void* buffer, size_t n, off_t at) {
    note(RealtimeCalls::kFileIO, "pwrite");
    return nextFunctions().pwrite(fd, buffer, n, at);
}
ssize_t pread64(int fd, void* buffer, size_t n, off64_t at) {
    note(RealtimeCalls::kFileIO, "pread64");
    return nextFunctions().pread64(fd, buffer, n, at);
}
ssize_t pwrite64(int fd, const void* buffer, size_t n, off64_t at) {
    note(RealtimeCalls::kFileIO, "pwrite64");
    return nextFunctions().pwrite64(fd, buffer, n, at);
}
int fsync(int fd) {
    note(RealtimeCalls::kFileIO, "fsync");
    return nextFunctions().fsync(fd);
}

} // extern "C"

// The C++ allocation functions go through malloc and free above, so they count there as well;
// replacing them here keeps that true whatever the standard library was built with.
void* operator new(size_t size) {
    if (void* p = malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) {
    return operator new(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return malloc(size ? size : 1);
}
void* operator new(size_t size, std::align_val_t a) {
    void* p = nullptr;
    if (posix_memalign(&p, static_cast<size_t>(a), size ? size : 1) == 0) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size, std::align_val_t a) {
    return operator new(size, a);
}
void operator delete(void* p) noexcept {
    free(p);
}
void operator delete[](void* p) noexcept {
    free(p);
}
void operator delete(void* p, size_t) noexcept {
    free(p);
}
void operator delete[](void* p, size_t) noexcept {
    free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    free(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept {
    free(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept {
    free(p);
}
