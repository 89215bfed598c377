// Seeds of the older program and bank files' harness, written by the test writers of their
// layout (tests/support/plugins/legacyfiles.h): a program of parameters and one of opaque data,
// a bank of programs and one of opaque data.
#pragma once

#include "tests/support/plugins/legacyfiles.h"

#include <string>

namespace legacyfileseeds {

template <typename Seed> void write(Seed seed) {
    const std::string program = legacyfiles::programParams("Warm Pad", 0x544C6763, {0.8f, 0.2f});
    seed("legacyfile", "program-params", program);
    seed("legacyfile", "program-chunk", legacyfiles::programChunk("Opaque", 0x544C6763, "state bytes"));
    seed("legacyfile", "bank-params",
         legacyfiles::bankParams(
             0x544C6763, {program, legacyfiles::programParams("Bright Lead", 0x544C6763, {0.5f, 0.9f})}));
    seed("legacyfile", "bank-chunk", legacyfiles::bankChunk(0x544C6763, 3, "bank state bytes"));
}

} // namespace legacyfileseeds
