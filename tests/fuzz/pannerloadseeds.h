// Seeds of the channel panner's older binary form (pannerload_fuzz.cpp), written by the form's
// writer of the tests (tests/support/plugins/olderpannerform.h): centred, panned and bypassed
// forms of versions 1, 2 and 1000, one with the older surround panner and the standard panner's
// state, one naming the downmix class, a version above 1000 and a form cut inside its chunk.
// Included by the seed generator, which passes its writer of one seed file.
#pragma once

#include "sequencer/plugins/panner/pluxstandardpanner.h"
#include "tests/support/plugins/olderpannerform.h"

#include <string>

namespace pannerloadseeds {

template <typename Seed> void write(Seed seed) {
    using olderpannerform::Form;
    FMemoryStream state;
    Plux::PannerState quarter;
    quarter.pan = 0.25f;
    Plux::writePannerState(&state, quarter);
    const auto* bytes = static_cast<const uint8*>(state.getData());
    const std::vector<uint8> componentState(bytes, bytes + state.getSize());
    const std::string legacy = olderpannerform::idStringOf(PluxCtrlPanner::legacySurroundPannerId());
    const std::string downmix = olderpannerform::idStringOf(PluxCtrlPanner::downmixPannerId());
    const struct {
        const char* name;
        Form form;
    } forms[] = {
        {"centred", Form()},
        {"version1", {1, 2, 0.f, 32767.f, {}, {}, 0, -1}},
        {"version1000-bypassed", {1000, 1, 8191.75f, 0.f, {}, {}, 1, -1}},
        {"surround-with-state", {2, 2, 0.f, 0.f, legacy, componentState, 0, -1}},
        {"downmix", {2, 0, 16383.5f, 16383.5f, downmix, componentState, 1, -1}},
        {"version-refused", {1001, 2, 0.f, 0.f, {}, {}, 0, -1}},
        {"cut-in-chunk", {2, 2, 0.f, 0.f, legacy, componentState, 0, 60}},
    };
    for (const auto& entry : forms) {
        const std::string little = olderpannerform::write(entry.form, 0);
        // Even lengths are read little-endian: a byte of filler after an odd one.
        seed("pannerload", entry.name, little.size() % 2 ? little + '\0' : little);
    }
}

} // namespace pannerloadseeds
