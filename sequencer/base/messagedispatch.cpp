#include "sequencer/base/messagedispatch.h"

#include <atomic>

namespace {

std::atomic<PostedMessageDispatcher> dispatcher{nullptr};

} // namespace

void setPostedMessageDispatcher(PostedMessageDispatcher newDispatcher) {
    dispatcher.store(newDispatcher, std::memory_order_release);
}

bool dispatchPostedMessages() {
    PostedMessageDispatcher current = dispatcher.load(std::memory_order_acquire);
    if (!current) return false;
    current();
    return true;
}
