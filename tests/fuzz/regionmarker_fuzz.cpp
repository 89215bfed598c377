// Regions of audio clips from outside data, as projects store them: the input is read as a
// region in its binary archive form (`MRegionMarker::load`) and, separately, as an attribute tree
// in its binary form restored into a region. A region read from an archive has finite start and
// length and a clamped snap position inside it; it is then written again and read back.
#include "sequencer/model/audio/mregionmarker.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cmath>
#include <cstdlib>

namespace {

void check(const MRegionMarker& region) {
    if (!std::isfinite(region.getStart()) || !std::isfinite(region.getLength())) std::abort();
    if (region.getLength() >= 0.0 && std::isfinite(region.getSnap())) {
        const double snap = region.getSnapPosition(true);
        if (snap < region.getStart() || snap > region.getStart() + region.getLength()) std::abort();
    }
    if (!region.getName()) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::readBothForms<MRegionMarker>(
        data, size, "MRegionMarker", [] { return new MRegionMarker; },
        [](MRegionMarker& region) {
            check(region);
            fuzz::writeAndReadBack<MRegionMarker>(&region, "MRegionMarker", check);
        },
        [](MRegionMarker& region) {
            if (!region.getName()) std::abort();
            FAttributes again;
            region.storeAttributes(again);
        });
    return 0;
}
