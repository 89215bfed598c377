/*
 * Caps the address space at its present size, exhausts what malloc can still give, then raises the
 * cap by the requested amount.
 */
#include "tests/support/littlememory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

bool holdToLittleMoreMemory(size_t more) {
    long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    if (pages <= 0) return false;
    const rlim_t used = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    // The hard limit stays infinite so that the soft one can be raised again afterwards.
    const rlimit held{used, RLIM_INFINITY}, raised{used + static_cast<rlim_t>(more), RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &held) != 0) return false;
    // Each block goes to a volatile so that no optimiser drops an allocation nothing reads.
    void* volatile taken = nullptr;
    // Smaller blocks fill the gaps that larger ones no longer fit.
    for (size_t block : {size_t(1) << 20, size_t(1) << 16, size_t(1) << 12}) {
        do {
            taken = std::malloc(block);
        } while (taken);
    }
    return setrlimit(RLIMIT_AS, &raised) == 0;
}
