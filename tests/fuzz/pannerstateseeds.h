// Seeds of the panner-state harness, written by the panner's own state writer: the product's
// default, a balance state, a dual state and a bypassed one.
#pragma once

#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/plugins/panner/pluxstandardpanner.h"

#include <string>

namespace pannerstateseeds {

template <typename Seed> void write(Seed seed) {
    struct Named {
        const char* name;
        Plux::PannerState state;
    };
    const Named states[] = {
        {"default", Plux::PannerState()},
        {"balance-left", {0.25f, 0.5f, Plux::kLawMinus6, Plux::kStereoBalance, 0}},
        {"dual", {0.f, 1.f, Plux::kLawEqualPower, Plux::kStereoDual, 0}},
        {"bypassed", {0.75f, 0.5f, Plux::kLaw0, Plux::kStereoBalance, 1}},
    };
    for (const Named& named : states) {
        FMemoryStream stream;
        Plux::writePannerState(&stream, named.state);
        seed("pannerstate", named.name,
             std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize())));
    }
}

} // namespace pannerstateseeds
