/*
 * Holds one dispatcher pointer in an atomic, which one function swaps and the other calls.
 */
#include "sequencer/base/threads/messagedispatch.h"

#include <atomic>

namespace {

std::atomic<PostedMessageDispatcher> dispatcher{nullptr};

} // namespace

PostedMessageDispatcher setPostedMessageDispatcher(PostedMessageDispatcher newDispatcher) {
    return dispatcher.exchange(newDispatcher, std::memory_order_acq_rel);
}

bool dispatchPostedMessages() {
    // Loaded once, so the pointer tested is the pointer called.
    PostedMessageDispatcher current = dispatcher.load(std::memory_order_acquire);
    if (!current) return false;
    current();
    return true;
}
