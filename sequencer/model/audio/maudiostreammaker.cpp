/*
 * Keeps one process-wide pointer to the maker and forwards both static stream calls to it with
 * their arguments unchanged, answering null while none is installed.
 */
#include "sequencer/model/audio/maudiostreammaker.h"

#include <atomic>

namespace {

// Installed on the main thread at start-up; an atomic so that a disk thread that asks later sees
// the finished maker.
std::atomic<MAudioStreamMaker*> installedStreamMaker{nullptr};

} // namespace

void MAudioStreamMaker::install(MAudioStreamMaker* maker) {
    // Pairs with the acquire load in getInstalled: whoever reads this pointer also sees what was
    // written to the maker before the call.
    installedStreamMaker.store(maker, std::memory_order_release);
}

MAudioStreamMaker* MAudioStreamMaker::getInstalled() {
    return installedStreamMaker.load(std::memory_order_acquire);
}

FObject* MAudioStreamMaker::volumeCurveStream(FObject* source, int64 offset, const MInterpolator* curve,
                                              int64 length) {
    // Loaded once into a local, so the null test and the call use the same maker even when install
    // runs in between.
    MAudioStreamMaker* maker = getInstalled();
    return maker ? maker->makeVolumeCurveStream(source, offset, curve, length) : nullptr;
}

FObject* MAudioStreamMaker::crossfadeStream(FObject* sourceA, int64 offsetA, const MInterpolator* curveA,
                                            int32 lengthA, FObject* sourceB, int64 offsetB,
                                            const MInterpolator* curveB, int32 lengthB, int32 shift,
                                            float gainB) {
    MAudioStreamMaker* maker = getInstalled();
    return maker ? maker->makeCrossfadeStream(sourceA, offsetA, curveA, lengthA, sourceB, offsetB, curveB,
                                              lengthB, shift, gainB)
                 : nullptr;
}
