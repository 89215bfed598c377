/*
 * Holds the two installed sides as atomic pointers and answers a static default object whenever
 * one is null, so callers need no null check.
 */
#include "sequencer/audio/graph/tree/ienginesides.h"

#include <atomic>

namespace {

IEngineDeviceSide defaultDeviceSide;
IEngineMixerSide defaultMixerSide;

// Read on the audio thread, written on the main thread.
std::atomic<IEngineDeviceSide*> installedDeviceSide{nullptr};
std::atomic<IEngineMixerSide*> installedMixerSide{nullptr};

} // namespace

void setEngineDeviceSide(IEngineDeviceSide* side) {
    installedDeviceSide.store(side, std::memory_order_release);
}

IEngineDeviceSide* engineDeviceSide() {
    // Loaded once into a local: a second load could return null if the side is withdrawn between
    // the test and the return.
    IEngineDeviceSide* side = installedDeviceSide.load(std::memory_order_acquire);
    return side ? side : &defaultDeviceSide;
}

void setEngineMixerSide(IEngineMixerSide* side) {
    installedMixerSide.store(side, std::memory_order_release);
}

IEngineMixerSide* engineMixerSide() {
    IEngineMixerSide* side = installedMixerSide.load(std::memory_order_acquire);
    return side ? side : &defaultMixerSide;
}
