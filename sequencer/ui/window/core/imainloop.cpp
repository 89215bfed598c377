/*
 * Holds the loop in an atomic pointer, whose release store and acquire load show readers
 * everything written before installing.
 */
#include "sequencer/ui/window/core/imainloop.h"

#include <atomic>

namespace {

std::atomic<IMainLoop*> installedMainLoop{nullptr};

} // namespace

IMainLoop* IMainLoop::instance() {
    return installedMainLoop.load(std::memory_order_acquire);
}

void IMainLoop::setInstance(IMainLoop* loop) {
    installedMainLoop.store(loop, std::memory_order_release);
}
