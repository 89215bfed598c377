// The crossfade preset as the audio edit functions read it from the defaults pool: the input is
// the settings file "Defaults" that a pool of its own loads; the preset's curves and length are
// then read from it. Whatever the file holds, the length is a finite number and the curves are
// made and evaluate to finite values inside their ranges.
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/model/audio/functions/maudioeventgathering.h"
#include "sequencer/model/audio/minterpolator.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cmath>

namespace {

void checkCurve(MInterpolator* curve) {
    if (!curve) fuzz::fail("no crossfade curve");
    const double x0 = curve->getXMin();
    const double x1 = curve->getXMax();
    if (std::isfinite(x0) && std::isfinite(x1))
        for (int32 i = 0; i <= 16; ++i)
            if (!std::isfinite(curve->evaluate(x0 + (x1 - x0) * i / 16.0)))
                fuzz::fail("a crossfade curve evaluates to a non-finite value");
    curve->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::useSettingsFolder();
    fuzz::clearFolder();
    fuzz::writeSettingsFile("Defaults.xml", data, size);
    auto* pool = new FDefaultPool;
    // afterLoad hands the loaded state to the pool's auto-savers (there are none) and drops it.
    if (pool->load()) pool->afterLoad();
    CmObject* object =
        pool->getObject(CrossfadePreset::kGroup, CrossfadePreset::kName, CrossfadePreset::kType, 0);
    FAttributes* preset =
        object && object->isTypeOf("FAttributes") ? static_cast<FAttributes*>(object) : nullptr;
    if (!std::isfinite(crossfadePresetLength(preset))) fuzz::fail("a crossfade length that is not a number");
    checkCurve(crossfadePresetCurve(preset, true));
    checkCurve(crossfadePresetCurve(preset, false));
    pool->release();
    return 0;
}
