/*
 * Wraps the Linux calls that set up an audio thread and its memory: real-time priority, processor
 * affinity, denormal flushing and page locking. Setters report a refusal as false, so the caller
 * can carry on without the privilege. Nothing is kept between calls except the replaceable
 * real-time request.
 */
#include "components/halyx/core/scheduling.h"

#include "sequencer/base/objects/sanitizer.h"

#include <atomic>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace halyx {

namespace {

// While null, applyRealtimeScheduling() asks the system itself.
std::atomic<RealtimeRequest> realtimeRequest{nullptr};

bool hasCapability(int32 capability) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    // Capabilities are spread over 32-bit words: CAP_IPC_LOCK, number 14, is bit 14 of word 0.
    // Only the effective set counts, since that is what the kernel checks.
    return (data[CAP_TO_INDEX(capability)].effective & CAP_TO_MASK(capability)) != 0;
}

} // namespace

bool applyRealtimeScheduling(pthread_t thread, int32 priority) {
    // A replacement follows the pthread convention, where 0 means granted.
    if (RealtimeRequest request = realtimeRequest.load(std::memory_order_acquire))
        return request(thread, priority) == 0;
    sched_param param{};
    param.sched_priority = priority;
    return pthread_setschedparam(thread, SCHED_FIFO, &param) == 0;
}

void setRealtimeRequestForTests(RealtimeRequest request) {
    realtimeRequest.store(request, std::memory_order_release);
}

ThreadScheduling readCurrentScheduling() {
    ThreadScheduling result;
    int policy = SCHED_OTHER;
    sched_param param{};
    // If the query fails, the result keeps its default values.
    if (pthread_getschedparam(pthread_self(), &policy, &param) == 0) {
        result.policy = policy;
        result.priority = param.sched_priority;
    }
    return result;
}

// With 8 configured processors, 7 pins the thread to the last one, 8 is refused, and any negative
// number allows all of them again.
bool setThreadProcessor(pthread_t thread, int32 processor) {
    cpu_set_t set;
    CPU_ZERO(&set);
    const long count = sysconf(_SC_NPROCESSORS_CONF);
    if (processor >= 0) {
        if (processor >= count) return false;
        CPU_SET(processor, &set);
    } else {
        for (long i = 0; i < count && i < CPU_SETSIZE; ++i) CPU_SET(i, &set);
    }
    return pthread_setaffinity_np(thread, sizeof(set), &set) == 0;
}

// The control register belongs to the calling thread, so each audio thread must call this itself.
// The OR keeps the rounding mode and other bits; on other architectures nothing changes.
void enableDenormalFlushing() {
#if defined(__x86_64__) || defined(__i386__)
    // FTZ (bit 15) and DAZ (bit 6).
    _mm_setcsr(_mm_getcsr() | 0x8040);
#elif defined(__aarch64__)
    uint64_t fpcr;
    asm volatile("mrs %0, fpcr" : "=r"(fpcr));
    // Bit 24 is FZ, the flush-to-zero mode.
    fpcr |= (1ull << 24);
    asm volatile("msr fpcr, %0" : : "r"(fpcr));
#endif
}

bool mayLockAllMemory() {
    // With MCL_FUTURE every later allocation counts against RLIMIT_MEMLOCK, and one that would
    // pass it fails (malloc answers null). Lock only where nothing can run into that limit.
    rlimit limit{};
    if (getrlimit(RLIMIT_MEMLOCK, &limit) == 0 && limit.rlim_cur == RLIM_INFINITY) return true;
    // With a finite limit the capability decides, because a process holding it is exempt from
    // RLIMIT_MEMLOCK.
    return hasCapability(CAP_IPC_LOCK);
}

bool lockProcessMemory() {
#if SEQ_SANITIZED
    // The sanitizers' shadow memory is too large to lock.
    return false;
#else
    // The check must come first: a successful mlockall() would already bind later allocations to
    // the limit.
    return mayLockAllMemory() && mlockall(MCL_CURRENT | MCL_FUTURE) == 0;
#endif
}

} // namespace halyx
