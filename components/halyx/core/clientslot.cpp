#include "components/halyx/core/clientslot.h"

#include <ctime>

namespace halyx {

ProcessClient* ClientSlot::exchange(ProcessClient* next) {
    ProcessClient* previous = client.exchange(next, std::memory_order_seq_cst);
    const uint64 seen = inside.load(std::memory_order_seq_cst);
    if (seen & 1) {
        // A call that loaded the old pointer may still run; the next enter() sees `next`.
        waits.fetch_add(1, std::memory_order_relaxed);
        const timespec step{0, 100000};
        while (inside.load(std::memory_order_seq_cst) == seen) nanosleep(&step, nullptr);
    }
    return previous;
}

} // namespace halyx
